// The project tree: the components of the current input module arranged as
// the tree definition prescribes, under a root item naming the project.
// Selecting an item makes its component the program's active one; when
// another window changes the active component (message 0x801E) the tree
// selects its item. The frame refills the tree when the module changes or
// when changed data touch what it shows, and renames single items otherwise.
//
// Every item carries its key (kind x 10,000,000 + command x 10,000 + index,
// kind 0 root or folder, 1 BDL component, 2 building-database object) and,
// for a component, its absolute reference: the key's index part holds four
// digits, so past 9,999 components of one command only the reference tells
// two components apart, and items are found by both.
#pragma once

#include "talvane/uikit/WindowMessage.h"
#include "talvane/workspace/TreeData.h"

#include <QPoint>
#include <QPointer>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class QMenu;

namespace talvane::workspace {

// Item data roles.
inline constexpr int kItemKeyRole = Qt::UserRole; // the item key
inline constexpr int kItemReferenceRole = Qt::UserRole + 1; // the component's absolute reference (0: none)

// Item keys of the root.
inline constexpr std::uint32_t kRootKey = 10000; // kind 0, command 1, index 0
inline constexpr std::uint32_t kNoProjectRootKey = 0;

// Context-menu command IDs.
inline constexpr int kTreeHelpCommand = 32831;
inline constexpr int kTreePropertiesCommand = 32832;
inline constexpr int kTreeAddAnotherCommand = 32833;
inline constexpr int kTreeFirstCreateCommand = 32836;
inline constexpr int kTreeLastCreateCommand = 32869;
inline constexpr int kTreeDeleteCommand = 32870;
inline constexpr int kTreeRenameCommand = 32871;
inline constexpr int kTreeSaveToLibraryCommand = 32872;
inline constexpr int kTreeImportGlazingCommand = 32873;
// The child component types the keyword tables are asked for.
inline constexpr int kMaxChildTypes = 10;
// The dialog of the hourly report blocks (commands 21 and 22).
inline constexpr int kHourlyReportDialogID = 31900;
// The wizard-screen dialog of the building database's project object.
inline constexpr int kProjectComponent = 1;

// What the tree asks of the rest of the program. The frame installs the
// commands it carries out; one that nobody installed says in the status bar
// that it is not available yet.
struct ProjectTreeServices
{
    std::function<void(int command, QWidget* parent, int parentReference)> createComponent;
    std::function<void(int command)> deleteComponent;
    std::function<void(int command)> renameComponent;
    std::function<void(int command)> saveComponentToLibrary;
    std::function<void(QWidget* parent)> importWindowReportFile;
    // Opens the help page of a topic (unset: the local help page).
    std::function<void(unsigned helpID)> showHelpTopic;
    // The property screen of a BDL command (tab: its first page, -1 a plain
    // dialog); false when it could not be shown.
    std::function<bool(int dialogID, int tab, int command, QWidget* parent)> showPropertyDialog;
    // The property screen of a command: its definition ID (0: none) and
    // in tab its first page (-1: a plain dialog). Unset: the screen
    // definitions' own answer.
    std::function<int(int* tab, int command)> propertiesDialogID;
    // The hourly report block dialog (mode 0 for command 21, 1 for 22).
    std::function<bool(int mode, QWidget* parent)> showHourlyReportBlock;
    // Shows a text in the main frame's status bar (unset: the tree's notify
    // target gets it as the frame's status-text message).
    std::function<void(const std::string& text)> statusText;
    // Save Project As (after the project's name changed).
    std::function<void()> saveProjectAs;
    // The runs of the project that have results (for the question after a
    // rename of the project).
    std::function<int()> runsWithResults;
};
ProjectTreeServices& TreeServices();

// Image index of an item: its normal picture (the selected picture is the
// next index).
int GetComponentTreeImage(int command, int kind, int reference);

// The building database's project component: the root item stands for its
// object 0, which selecting the root makes the active object.
int ProjectComponentID();

} // namespace talvane::workspace

class CTreeViewProject : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CTreeViewProject(QWidget* parent = nullptr);
    ~CTreeViewProject() override;

    // Fills the tree for a module: keepIfFilled leaves a tree that shows the
    // module as it is; keepSelection selects the same component again after
    // the fill, otherwise the active component of command (else the root).
    void LoadModuleTree(int module, int command, int keepIfFilled, bool keepSelection);
    int LoadedModule() const { return m_module; }
    bool IsFilled() const { return m_filled; }

    // Whether the current module's tree depends on one of the modified
    // values (the model's modification list: a count, then records of seven
    // ints: [1] command, [2] keyword number, [4] reference).
    bool TreeShowsChangedData(const int* modifications);
    // Renews the text of every item of the component (after a rename).
    void UpdateComponentItem(int command, int reference);
    // Renews the root's text (after the project was renamed).
    void UpdateProjectItem();
    // Message 0x801E: selects the item of key lParam, or with 0 the item of
    // the active component; true when an item was selected.
    bool OnActiveComponentChanged(quintptr wParam, qintptr lParam);
    // Selects the active component of command, else the root.
    void SelectActiveComponent(int command);

    // The window told of the active object the tree selects and sent the
    // status texts (the frame sets itself; none: nobody is told).
    void SetNotifyTarget(QObject* target) { m_notify = target; }

    // The tree definition the tree reads (the configured file unless set).
    void SetTreeDataFile(const std::string& path);
    const CQVTreeData& TreeData() const { return m_treeData; }

    // Builds the context menu of an item (null: the current item); null
    // when the item gets none. The menu's actions carry their command IDs
    // as data; the caller owns the menu.
    QMenu* BuildItemMenu(QTreeWidgetItem* item);
    // Carries out a context-menu command.
    void OnCommand(int id);
    // The double click on an item: true when it opened the item's
    // properties (the item then keeps its expanded state).
    bool OnDoubleClick(QTreeWidgetItem* item);
    // Component types the last menu offered for creation, in entry order.
    const std::vector<int>& OfferedTypes() const { return m_offered; }
    int ParentReferenceForCreation() const { return m_parentReference; }

    // Switches the context menu and double click consult ([preferences]
    // DoubleClickToEdit, EnableSaveToLibrary, and whether property screens
    // fit the screen); read from the settings at construction.
    void SetDoubleClickToEdit(bool on) { m_doubleClickToEdit = on; }
    void SetEnableSaveToLibrary(bool on) { m_enableSaveToLibrary = on; }
    void SetPopupsFit(bool on) { m_popupsFit = on; }

    // Items of a key (and of a reference when it is not 0), depth first.
    QTreeWidgetItem* FindItem(std::uint32_t key, int reference = 0) const;
    // The first item whose component is (command, absolute reference).
    QTreeWidgetItem* FindComponentItem(int command, int reference) const;
    static std::uint32_t ItemKey(const QTreeWidgetItem* item);
    static int ItemReference(const QTreeWidgetItem* item);
    QTreeWidgetItem* RootItem() const { return m_root; }

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // F2 renames the selected component (its Rename / Link command).
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FillModuleTree();
    // Fills the tree with one flat list per command when the definition
    // cannot be read.
    void FillFlatLists();
    void InsertChildItems(QTreeWidgetItem* parentItem, const CQVTreeNode* node, int parentReference);
    void InsertNodeItems(QTreeWidgetItem* parentItem, const CQVTreeNode* node, int parentReference);
    QTreeWidgetItem* InsertComponentItem(
        QTreeWidgetItem* parentItem, int reference, const CQVTreeNode* node, int first);
    void AddUnplacedComponents(const CQVTreeNode* node);
    std::string GetItemText(const CQVTreeNode* node, int reference) const;
    std::string ProjectItemText() const;
    bool SelectKey(std::uint32_t key, int reference);
    void OnSelectionChanged();
    const CQVTreeNode* RegisteredNode(std::uint32_t key, int reference) const;
    bool ChildrenShowChangedData(const CQVTreeNode* node, int parentCommand, const int* modifications) const;
    void OpenProperties();
    void OpenProjectDialog();
    bool ReadTreeDefinition();
    // References of the components of command whose parent is each parent
    // (built once per fill).
    const std::vector<int>& ChildrenOf(int command, int parentReference);
    // References of the components that the keyword element (a database ID
    // of the node's command) names parentReference with.
    const std::vector<int>& ReferrersOf(long keywordElement, int namedCommand, int parentReference);
    void ClearFillCaches();

    CQVTreeData m_treeData;
    // The definition made from the model when the file cannot be read.
    std::unique_ptr<CQVTreeNode> m_flatDefinition;
    std::string m_treeDataFile;
    int m_module = -1;
    QTreeWidgetItem* m_root = nullptr;
    bool m_filled = false;
    bool m_filling = false;
    std::string m_lastReadError; // the read failure last shown
    // The item registry: keys and the definition nodes items were made from.
    std::vector<std::uint32_t> m_registryKeys;
    std::vector<int> m_registryReferences;
    std::vector<const CQVTreeNode*> m_registryNodes;
    std::vector<int> m_handledCommands;
    // Caches of one fill: children by (command, parent), referrers by
    // (keyword element, named reference), and the components listed.
    std::unordered_map<long long, std::vector<int>> m_children;
    std::unordered_map<int, bool> m_childrenBuilt;
    std::unordered_map<long long, std::vector<int>> m_referrers;
    std::unordered_map<long, bool> m_referrersBuilt;
    std::unordered_set<long long> m_listed;

    // Context-menu state.
    int m_clickedCommand = 0;
    int m_clickedKind = 0;
    int m_clickedReference = 0;
    std::uint32_t m_clickedKey = 0;
    unsigned m_helpID = 0;
    int m_dialogID = 0;
    int m_dialogTab = 0;
    int m_addAnotherCommand = 0;
    int m_parentReference = 0;
    std::vector<int> m_offered;

    bool m_doubleClickToEdit = true;
    bool m_enableSaveToLibrary = false;
    bool m_popupsFit = true;
    QPointer<QObject> m_notify;
    talvane::MessageMap m_messages;
};
