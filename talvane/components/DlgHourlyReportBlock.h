// The hourly report block dialog: a tree of the HOURLY-REPORT components
// with their REPORT-BLOCKs (and the blocks no report uses) and, beside it,
// the values of the one chosen: a report's name, schedule, option and
// blocks, or a block's name, variable type, component and variables. Every
// change goes to the model at once; there is no Cancel.
#pragma once

#include "talvane/propscreens/QVDialog.h"

#include <memory>
#include <vector>

class QComboBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class CQVCtrlComboBox;
class CQVCtrlEdit;
struct CSKControl;

class CDlgHourlyReportBlock : public CQVDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 31900;
    static constexpr int kDeleteId = 31901;
    static constexpr int kTreeId = 31902;
    static constexpr int kNewReportId = 31903;
    static constexpr int kNewBlockId = 31904;
    static constexpr int kReportNameId = 31905;
    static constexpr int kScheduleId = 31906;
    static constexpr int kBlockListId = 31907;
    static constexpr int kBlockNameId = 31908;
    static constexpr int kVariableTypeId = 31909;
    static constexpr int kComponentId = 31910;
    static constexpr int kVariableListId = 31911;
    static constexpr int kOptionId = 31912;

    // startWithReport: show the active HOURLY-REPORT first (else the active
    // REPORT-BLOCK); centre: centred on the screen.
    CDlgHourlyReportBlock(bool startWithReport, QWidget* parent, bool centre);
    ~CDlgHourlyReportBlock() override;

    // 22, 21, or 0 when neither command has components.
    int CurrentKind() const { return m_kind; }
    int ShownReference() const { return m_shown; }
    QTreeWidget* Tree() const { return m_tree; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* NewReportButton() const { return m_newReport; }
    QPushButton* NewBlockButton() const { return m_newBlock; }
    // The field controls of the kind shown (null when not made).
    QListWidget* BlockList() const { return m_blockList; }
    QListWidget* VariableList() const { return m_variableList; }
    QComboBox* VariableTypeCombo() const { return m_typeCombo; }
    QComboBox* ComponentCombo() const { return m_componentCombo; }
    bool HasFieldControls() const { return !m_fields.empty(); }

    // Rebuilds the tree: with useActive the active component of the start
    // kind is selected, otherwise the one selected before.
    void FillComponentTree(bool useActive);
    // Shows the active component of the current kind.
    void ShowActiveComponent();
    // A check mark of either list changed (item of m_blockList or m_variableList).
    void OnBlockCheckChange(QListWidgetItem* item);
    void OnHourlyVariableCheckChange(QListWidgetItem* item);
    void OnVariableTypeChosen(int index);
    void OnComponentChosen(int index);
    void OnNewComponent(int command);
    void OnDeleteComponent();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void selectionChanged();
    void destroyFields();
    void createFields();
    void refreshFields();
    void fillBlockList();
    void fillVariableList();
    void fillTypeCombo();
    void fillComponentCombo();
    void changed(long databaseId);
    int metricX(int units) const;
    int metricY(int units) const;

    bool m_startWithReport;
    bool m_centre;
    bool m_filling = false;
    int m_kind = 0;
    int m_shown = 0;
    QTreeWidget* m_tree = nullptr;
    QPushButton* m_newReport = nullptr;
    QPushButton* m_newBlock = nullptr;
    QPushButton* m_delete = nullptr;
    // The field controls of the kind shown, with their labels.
    std::vector<QWidget*> m_fields;
    std::vector<std::unique_ptr<CSKControl>> m_definitions;
    std::vector<std::string> m_labels;
    CQVCtrlEdit* m_nameEdit = nullptr;
    CQVCtrlComboBox* m_schedule = nullptr;
    CQVCtrlComboBox* m_option = nullptr;
    QListWidget* m_blockList = nullptr;
    QComboBox* m_typeCombo = nullptr;
    QComboBox* m_componentCombo = nullptr;
    QListWidget* m_variableList = nullptr;
};
