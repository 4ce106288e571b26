// The create component dialog: the name of a new BDL component, its parent,
// how it is made (new, linked to an existing one, a copy of one) and its
// TYPE, or a library entry to make it from. It only gathers and checks the
// choices; the frame creates the components. CDlgMultCreateName names the
// components of a family when a copy or a link makes two or more.
#pragma once

#include "talvane/components/ComponentCreation.h"
#include "talvane/propscreens/QVDialog.h"
#include "talvane/services/BDLValueOps.h"

#include <vector>

class CQVCtrlSpread;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgCreateComponent : public CQVDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 31605;
    // Pending messages shown at the first show.
    static constexpr int kNoMessage = -1;
    static constexpr int kMissingParent = 0;
    static constexpr int kLimitReached = 1;

    CDlgCreateComponent(int command, int initialMode, QWidget* parent, int parentRef);

    // The choices after OK.
    talvane::components::CreateChoice Choice() const;
    int MessageState() const { return m_messageState; }
    int Mode() const { return m_mode; }
    QLineEdit* NameEdit() const { return m_nameEdit; }
    QComboBox* ParentCombo() const { return m_parentCombo; }
    QComboBox* ModeCombo() const { return m_modeCombo; }
    QComboBox* TypeCombo() const { return m_typeCombo; }
    QComboBox* SourceCombo() const { return m_sourceCombo; }
    QCheckBox* ChildrenBox() const { return m_childrenBox; }
    QCheckBox* AssignmentsBox() const { return m_assignmentsBox; }
    QPushButton* LibraryButton() const { return m_libraryButton; }

    // The library dialog's answer as the library button takes it (tests
    // call it in place of the dialog): accepted with the entry chosen, or
    // cancelled.
    void TakeLibraryChoice(bool accepted, int library, int entryKey, int entry, int category, const std::string& name);
    // Shows the pending message and cancels the dialog (done at the first show).
    void ShowPendingMessage();

public slots:
    void accept() override;
    void OnModeChanged(int index);
    void OnSourceChanged(int index);
    void OnLibrary();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void addRow(const QString& label, QWidget* field, QLabel** labelOut = nullptr);
    void showModeRows();
    void countSourceFamily();
    void refuse(const std::string& text, QWidget* focus);

    int m_command = 0;
    int m_mode = 0;
    int m_parentRef = 0;
    bool m_hasParentTypes = false;
    int m_messageState = kNoMessage;
    int m_limit = 0;
    bool m_firstShow = true;
    std::string m_defaultName;
    int m_nameCheck = 0;
    int m_resultingRef = 0;
    int m_library = -1, m_entryKey = -1, m_entry = -1, m_category = -1;
    std::string m_entryName;
    int m_typeKeyword = 0;
    int m_typeValue = 0;
    int m_source = 0;
    int m_sourceChildren = 0, m_sourceAssignments = 0;
    int m_children = 0, m_assignments = 0;

    QLineEdit* m_nameEdit = nullptr;
    QComboBox* m_parentCombo = nullptr;
    QComboBox* m_modeCombo = nullptr;
    QComboBox* m_typeCombo = nullptr;
    QComboBox* m_sourceCombo = nullptr;
    QCheckBox* m_childrenBox = nullptr;
    QCheckBox* m_assignmentsBox = nullptr;
    QPushButton* m_libraryButton = nullptr;
    QLabel* m_typeLabel = nullptr;
    QLabel* m_sourceLabel = nullptr;
    QLabel* m_modeLabel = nullptr;
    class QFormLayout* m_form = nullptr;
};

// The names of the components one create command makes, in the name sheet:
// a row per component to create (its type indented by its depth, the
// component it comes from, its new name, filled with the default one).
class CDlgMultCreateName : public CQVDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 31617;
    CDlgMultCreateName(
        int newCount, std::vector<talvane::components::ComponentCreationRecord>& records, QWidget* parent);
    CQVCtrlSpread* Sheet() const { return m_sheet; }

public slots:
    void accept() override;

private:
    std::vector<talvane::components::ComponentCreationRecord>& m_records;
    // What the sheet shows and takes, one for each record.
    std::vector<BDLCreateRecord> m_sheetRecords;
    CQVCtrlSpread* m_sheet = nullptr;
};
