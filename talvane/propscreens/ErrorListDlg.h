// "Rules Evaluation Error List": the errors of a rule evaluation, one row
// each, with a button that opens the property screen of the item the
// selected error concerns.
#pragma once

#include "talvane/propscreens/ErrorListModel.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;

class CErrorListDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDialogId = 379;
    static constexpr int kListId = 1029;
    static constexpr int kNavigateId = 1093;

    // Shows the property screen of the item over the parent; false when the
    // item has no property screen.
    using PropertyScreenHook = std::function<bool(const talvane::propscreens::ErrorTarget&, QWidget* parent)>;

    // Null columns: "Error Code" and "Message".
    explicit CErrorListDlg(
        talvane::propscreens::ErrorTable errors, const CHeaderInfo* columns = nullptr, QWidget* parent = nullptr);

    // Without a hook no item has a property screen: navigating names the item
    // in a message box instead.
    void SetPropertyScreenHook(PropertyScreenHook hook) { m_propertyScreen = std::move(hook); }

    const talvane::propscreens::ErrorListModel& Model() const { return m_model; }
    QTreeWidget* List() const { return m_list; }
    QPushButton* NavigateButton() const { return m_navigate; }
    // -1 when no row was selected.
    int SelectedRow() const { return m_selectedRow; }

signals:
    // Emitted before the property screen is looked for.
    void navigateRequested(long databaseID, long reference);

public slots:
    void OnNavigate();

private:
    void OnItemChanged();
    void fillList();

    talvane::propscreens::ErrorListModel m_model;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_navigate = nullptr;
    PropertyScreenHook m_propertyScreen;
    int m_selectedRow = -1;
};

// ---- The BDL processor's errors --------------------------------------------

namespace talvane::shell {
struct BDLErrorStore;
}
class QLabel;
class QTreeWidgetItem;

// "BDL Error Manager": every stored error of the BDL processor in a tree of
// component types, components and messages; the selected error's input line
// with its underline; and the component's property dialog, after which the
// component is checked again and the tree rebuilt.
class CDlgBDLErrors : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kTreeId = 1254;
    // The longest message text the tree shows before "...".
    static constexpr std::size_t kTreeTextLength = 50;

    // The store: the project document's, unless one is given.
    CDlgBDLErrors(QWidget* parent, const char* title, std::vector<talvane::shell::BDLErrorStore>* store = nullptr);
    ~CDlgBDLErrors() override;

    // Opens the component's property dialog over the parent: true when the
    // person changed it (OK). Tests install their own.
    using EditHook = std::function<bool(int command, int reference, QWidget* parent)>;
    static EditHook SetEditHook(EditHook hook);

    QTreeWidget* Tree() const { return m_tree; }
    QLabel* MessageText() const { return m_message; }
    QLabel* InputText() const { return m_input; }
    QPushButton* EditButton() const { return m_edit; }
    QPushButton* CollapseButton() const { return m_collapse; }
    int SelectedError() const { return m_selected; }

    void RebuildErrorTree();
    // As a click on the node.
    void OnClickNode(QTreeWidgetItem* item);
    void OnEditComponent();
    void OnCollapseAll();

private:
    void addErrorsOf(int command, std::vector<int>& done);
    void applyExpandState();
    void showNoError(int textIndex);

    std::vector<talvane::shell::BDLErrorStore>* m_store = nullptr;
    QTreeWidget* m_tree = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_inputLabel = nullptr;
    QLabel* m_input = nullptr;
    QLabel* m_errorLabel = nullptr;
    QLabel* m_message = nullptr;
    QPushButton* m_collapse = nullptr;
    QPushButton* m_edit = nullptr;
    QPushButton* m_close = nullptr;
    int m_expandState = 2;
    int m_selected = -1;
    QTreeWidgetItem* m_selectFirst = nullptr;
    std::vector<std::pair<QTreeWidgetItem*, int>> m_typeNodes;
    std::vector<std::pair<QTreeWidgetItem*, std::string>> m_componentNodes;
    std::vector<std::pair<QTreeWidgetItem*, std::string>> m_errorNodes;
};

// The pictures of the error tree's component-type nodes (the tree's own
// component pictures) and of its error nodes, normal and selected.
inline constexpr int kTypeNodeBitmap = 188;
inline constexpr int kTypeNodeSelectedBitmap = 189;
inline constexpr int kErrorNodeBitmap = 668;
inline constexpr int kErrorNodeSelectedBitmap = 669;
// Draws the error nodes' pictures once (the tree draws them when it is built).
void RegisterErrorTreeBitmaps();

// The error callback that keeps the processor's errors (severity 2, a
// warning, is only counted) in the store given; 0.
int StoreBDLError(int severity);
void SetBDLErrorStoreTarget(std::vector<talvane::shell::BDLErrorStore>* store);
