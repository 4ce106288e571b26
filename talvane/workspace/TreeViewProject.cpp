/*
 * Builds the project tree of one module from the tree definition and the loaded model, and turns
 * selections, menu choices, double-clicks and F2 into the active object and service calls.
 * LoadModuleTree reads the definition when needed, empties the tree and starts a recursion that
 * walks definition nodes and creates an item for each component found; components left over are
 * then added below the root. Items carry a key, an absolute component reference, a command and a
 * pointer to their definition node, so that definition has to outlive them. Selecting an item
 * makes its component the active object. BuildItemMenu, OnDoubleClick and keyPressEvent store what
 * was clicked in member fields, and OnCommand acts on those fields, so they must be set first.
 */
#include "talvane/workspace/TreeViewProject.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/QVTextFile.h"
#include "common/TextFunctions.h"
#include "common/UIStringData.h"
#include "formbook/Formbook.h"
#include "modax/Modax32.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/HelpTopics.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/workspace/NUVBDBDialog.h"
#include "talvane/workspace/TreeBitmaps.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace talvane::workspace {

namespace {

constexpr int kItemCommandRole = Qt::UserRole + 2; // the component's command (0: none)
constexpr int kItemNodeRole = Qt::UserRole + 3; // the definition node the item was made from

constexpr int kGlassTypeCommand = 7;
constexpr int kFirstHourlyReportCommand = 21;
constexpr int kSecondHourlyReportCommand = 22;

// The parent of a component (absolute references; 0 for none).
int ParentOf(int reference) { return BDLExpGetParentReference(reference); }

// Puts a in the upper 32 bits and b in the lower 32, so that a pair can serve as one key: Pack(2,
// 5) is 2 * 4294967296 + 5. The cast to unsigned keeps a negative b from spreading its sign bits
// over a.
long long Pack(int a, int b) { return (static_cast<long long>(a) << 32) | static_cast<unsigned>(b); }

std::string UIText(int group, int index)
{
    // A null text becomes an empty string here, because callers join the results with + and
    // constructing a std::string from null is undefined.
    const char* text = GetUIString(group, index);
    return text ? text : "";
}

// The text with its first occurrence of marker ("%s", "%d") replaced: UI
// strings are data, never handed to printf as formats.
std::string FillIn(std::string text, std::string_view marker, const std::string& value)
{
    // A text without the marker comes back unchanged, and a second marker in the text stays as it
    // is.
    if (const auto at = text.find(marker); at != std::string::npos)
        text.replace(at, marker.size(), value);
    return text;
}

std::string TypeName(int command)
{
    const char* name = GetComponentTypeName(command);
    return name ? name : "";
}

// The icons of the 144 images, made once.
const QIcon& IconOf(int image)
{
    static std::array<QIcon, kTreeImageCount> icons;
    static std::array<bool, kTreeImageCount> made{};
    // An image number outside the range takes the nearest valid one, so both arrays are indexed
    // within bounds.
    const int i = std::clamp(image, 0, kTreeImageCount - 1);
    if (!made[static_cast<std::size_t>(i)]) {
        icons[static_cast<std::size_t>(i)] = TreeIcon(i);
        made[static_cast<std::size_t>(i)] = true;
    }
    return icons[static_cast<std::size_t>(i)];
}

} // namespace

// The one shared set of handlers, built at the first call. A handler may be empty, so the callers
// in this code test it before use and fall back to a default or a status text.
ProjectTreeServices& TreeServices()
{
    static ProjectTreeServices services;
    return services;
}

namespace {

// The status text goes to the frame the tree tells what changed (nowhere
// without one) unless the services show it.
void ShowStatusText(QObject* frame, const std::string& text)
{
    // The frame receives a bare pointer into text, which callers often pass as a temporary, so a
    // receiver that wants to keep the text has to copy it before the call returns.
    if (TreeServices().statusText)
        TreeServices().statusText(text);
    else if (frame)
        talvane::SendMessage(frame, talvane::msg::kSetStatusText, 0, reinterpret_cast<qintptr>(text.c_str()));
}

void SayNotAvailable(QObject* frame, const char* what)
{
    ShowStatusText(frame, std::string(what) + " is not available yet.");
}

// Opens the local help page of a topic (the start page for a topic the map
// does not name).
void OpenHelpPage(QObject* frame, unsigned topic)
{
    // The topic map is loaded again for each request, so nothing is kept between calls. A map that
    // cannot be read is reported and ends the request.
    const std::string folder = talvane::common::GetProgramDirectory() + talvane::shell::kHelpFolder;
    talvane::shell::HelpTopicMap map;
    try {
        map.Load(folder + talvane::shell::kHelpTopicMapFile);
    } catch (const CQVFileException& e) {
        ReportTextFileError(e);
        return;
    }
    const std::string page = map.Page(topic);
    if (page.empty()) {
        ShowStatusText(frame, "There is no help page for this topic.");
        return;
    }
    // A page may name a place within it, as in "walls.htm#layers". The two parts are set
    // separately, because fromLocalFile would take the # as part of the file name. Without a # the
    // position is npos and substr returns the whole page name.
    const auto hash = page.find('#');
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(folder + page.substr(0, hash)));
    if (hash != std::string::npos)
        url.setFragment(QString::fromStdString(page.substr(hash + 1)));
    QDesktopServices::openUrl(url);
}

} // namespace

// The ID from the global table is preferred once it has been filled in (above 0); until then the
// fixed constant stands in. Selection and OnActiveComponentChanged both go through here, so that
// they agree on the type of the project object.
int ProjectComponentID()
{
    const int id = shell::GlobalIDs().corvane.Project;
    return id > 0 ? id : kProjectComponent;
}

// ---- Icons ----

int GetComponentTreeImage(int command, int kind, int reference)
{
    // The kind is settled first, because the command of a folder node is just its number and would
    // otherwise be looked up as a component type.
    if (kind == kTreeNodeFolder)
        return 42;
    if (kind == kTreeNodeBDB)
        return command == kProjectComponent ? 28 : 36;
    if (kind != kTreeNodeBDL)
        return 36;
    // Three commands choose by their TYPE.
    if (command == 64 || command == 71 || command == 89) {
        // The model is addressed by the position within the command, counted from 0: with first =
        // 50, reference 53 is occurrence 3. A missing command, a reference below first, a missing
        // TYPE keyword or a failed read all end in the general image 36.
        const int first = BDLExpGetFirstCommandReference(command);
        const int typeKeyword = BDLExpGetTypeCommandKeywordIdx(command);
        long type = -1;
        int reserved = 0;
        if (first <= 0 || reference < first || typeKeyword <= 0 ||
            Modax_RetrieveLong(
                Modax_ComKeyArrToDBID(command, typeKeyword, -1), type, reserved, reference - first, -1, 0) == 0)
            return 36;
        if (command == 64) {
            // Indexed by the type itself, so entry 0 is a filler that the range test never lets
            // through: type 1 gives 58, type 2 gives 62 and type 9 gives 60.
            static constexpr std::array<int, 10> loops = {36, 58, 62, 56, 56, 62, 56, 66, 64, 60};
            return type >= 1 && type <= 9 ? loops[static_cast<std::size_t>(type)] : 36;
        }
        if (command == 71) {
            if (type == 0 || type == 1 || type == 5 || type == 6)
                return 132;
            return type == 2 || type == 8 ? 130 : 36;
        }
        if (type == 1 || type == 2 || (type >= 5 && type <= 10) || type == 14)
            return 84;
        if (type == 3 || type == 13)
            return 80;
        return type == 4 ? 82 : 36;
    }
    // Pairs of command and image, searched in order. A command without a pair, such as 9, falls
    // through to image 36.
    static const std::array<std::pair<int, int>, 61> images = {
        {{1, 94}, {2, 92}, {3, 90}, {4, 32}, {5, 4}, {6, 96}, {7, 102}, {8, 34}, {10, 14}, {12, 40}, {13, 22}, {14, 38},
            {17, 52}, {18, 50}, {19, 98}, {20, 100}, {21, 48}, {22, 48}, {24, 46}, {28, 54}, {33, 12}, {38, 18},
            {39, 44}, {40, 78}, {41, 16}, {42, 0}, {47, 104}, {48, 20}, {55, 34}, {59, 50}, {60, 90}, {61, 120},
            {63, 30}, {65, 8}, {66, 2}, {67, 126}, {68, 10}, {69, 142}, {70, 134}, {72, 136}, {73, 116}, {74, 118},
            {75, 74}, {76, 76}, {77, 122}, {78, 124}, {79, 86}, {80, 26}, {81, 50}, {82, 128}, {83, 114}, {84, 24},
            {85, 112}, {86, 6}, {87, 88}, {88, 50}, {90, 108}, {91, 110}, {92, 106}, {93, 138}, {94, 140}}};
    for (const auto& [c, image] : images)
        if (c == command)
            return image;
    return 36;
}

} // namespace talvane::workspace

using namespace talvane::workspace;

// ---- The view ----

CTreeViewProject::CTreeViewProject(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("ProjectTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(kTreeImageSize, kTreeImageSize));
    setExpandsOnDoubleClick(true);
    // Both preferences are read once, when the view is made, so a later change in the settings
    // does not reach an existing view.
    m_doubleClickToEdit = GetINIInt("preferences", "DoubleClickToEdit", 1) != 0;
    m_enableSaveToLibrary = GetINIInt("preferences", "EnableSaveToLibrary", 0) != 0;
    // The signal also fires when code calls setCurrentItem, so selections made by the program and
    // by the user take the same path. Setting the item that is already current emits nothing.
    connect(this, &QTreeWidget::currentItemChanged, this, [this] { OnSelectionChanged(); });
    m_messages.on(
        kActiveObjectChangedMessage, [this](quintptr w, qintptr l) { return OnActiveComponentChanged(w, l) ? 1 : 0; });
    // The command number is in the low 16 bits of the first parameter, as in a Win32 WM_COMMAND;
    // the upper bits are masked off. OnDoubleClick reaches OnCommand by this way.
    m_messages.on(talvane::msg::kWmCommand, [this](quintptr w, qintptr) {
        OnCommand(static_cast<int>(w & 0xFFFF));
        return 0;
    });
}

CTreeViewProject::~CTreeViewProject() = default;

// Registered messages are taken out first and go no further; all other events keep the normal tree
// behaviour.
bool CTreeViewProject::event(QEvent* event)
{
    if (m_messages.dispatch(event))
        return true;
    return QTreeWidget::event(event);
}

// No item gives key 0, so callers may pass currentItem() without testing it.
std::uint32_t CTreeViewProject::ItemKey(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kItemKeyRole).toUInt() : 0;
}

int CTreeViewProject::ItemReference(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kItemReferenceRole).toInt() : 0;
}

// Clearing marks the definition as not loaded, which makes the next LoadModuleTree read the new
// path once model data is valid. The items on screen are not rebuilt here.
void CTreeViewProject::SetTreeDataFile(const std::string& path)
{
    m_treeDataFile = path;
    m_treeData.Clear();
}

bool CTreeViewProject::ReadTreeDefinition()
{
    // A path given through SetTreeDataFile wins over the settings file.
    const std::string path =
        m_treeDataFile.empty() ? GetINIString("files", "TreeDataFile", "Screens/TreeData.txt", true) : m_treeDataFile;
    if (m_treeData.Read(path.c_str()))
        return true;
    // Shown once per failure, not at every refill; the tree then lists the
    // components by type so that every one stays reachable.
    const std::string message = FillIn(UIText(10, 65), "%s", path);
    // The message and the reader's report together identify a failure: the same one again stays
    // quiet, while another path or another syntax error is shown. The box holds just the message,
    // since the reader has already shown its own report.
    if (message + m_treeData.LastError() != m_lastReadError) {
        m_lastReadError = message + m_treeData.LastError();
        ShowMessageBox(message);
    }
    return false;
}

// Fills the tree for a module and sets the selection. A nonzero keepIfFilled leaves a filled tree
// untouched, whatever module is passed, and at most selects. keepSelection restores the previous
// item after a refill; without it the active component of command is selected, or else the root.
void CTreeViewProject::LoadModuleTree(int module, int command, int keepIfFilled, bool keepSelection)
{
    // Nothing to arrange before a model is loaded.
    if (!m_treeData.IsLoaded() && BDLDataValid() != 0)
        ReadTreeDefinition();
    if (!keepIfFilled)
        m_filled = false;
    if (!m_filled) {
        std::uint32_t selectedKey = 0;
        int selectedReference = 0;
        // The key and reference are copied out before clear() deletes the items they come from.
        if (keepSelection) {
            selectedKey = ItemKey(currentItem());
            selectedReference = ItemReference(currentItem());
        } else {
            // The active object is reset before its item disappears, and without a frame to
            // notify, because the selection made at the end announces the new one.
            SetActiveObject(0, 0, 0, static_cast<QObject*>(nullptr), 0);
        }
        m_module = module;
        // While this is set OnSelectionChanged returns at once. Otherwise clearing and refilling
        // would change the active object for items that exist just in passing.
        m_filling = true;
        setUpdatesEnabled(false);
        // The three registry lists run in parallel and hold pointers to definition nodes, so they
        // are emptied together with the items.
        m_registryKeys.clear();
        m_registryReferences.clear();
        m_registryNodes.clear();
        m_root = nullptr;
        clear();
        if (module >= 0)
            FillModuleTree();
        // The caches hold absolute references, which hold good just as long as the model does not
        // change. Dropping them here makes the next fill look at the model again.
        ClearFillCaches();
        setUpdatesEnabled(true);
        // Still within the filling phase, so putting the old selection back neither sets the
        // active object again nor changes the status text.
        if (keepSelection)
            SelectKey(selectedKey, selectedReference);
        m_filling = false;
        // Set for a negative module too: an empty tree then counts as filled, with m_root left
        // null.
        m_filled = true;
    }
    // Runs after m_filling is cleared, so this selection does reach OnSelectionChanged and is
    // announced.
    if (!keepSelection)
        SelectActiveComponent(command);
}

void CTreeViewProject::ClearFillCaches()
{
    m_children.clear();
    m_childrenBuilt.clear();
    m_referrers.clear();
    m_referrersBuilt.clear();
    m_listed.clear();
}

// Gives the caption of the root: a fixed text when there is no project, else a prefix, two spaces
// and the name in single quotes.
std::string CTreeViewProject::ProjectItemText() const
{
    int status = 0;
    const corvane::BDObject* project = BDX_GetObject(kProjectComponent, &status, 0, 0, 0);
    if (!project)
        return UIText(10, 9);
    // The project's name (it follows a Save As), else its object's.
    std::string name;
    const long nameID = talvane::shell::GlobalIDs().corvane.Project_Name;
    // Despite its name the call fetches the value: it fills the string behind the pointer. A
    // missing ID, a failed read and an empty name all fall back to the object's own name.
    if (nameID <= 0 || !BDX_SetDataString(nameID, &name, 1, 0, -1, 0, 0, 0, 0, nullptr) || name.empty())
        name = project->GetName();
    return UIText(10, 8) + "  '" + name + "'";
}

namespace {

// A definition made from the model when the file cannot be read: one
// caption per command that has components, listing them all.
std::unique_ptr<CQVTreeNode> FlatDefinition()
{
    // The result has the same shape as a definition read from the file, so the fill and the menus
    // need no second path. It has two levels: a folder with the type name, and below it an ALL
    // node without a caption, whose items show the bare component names.
    auto root = std::make_unique<CQVTreeNode>();
    const int commands = RDKEYGetNumCommands();
    for (int c = 1; c <= commands; ++c) {
        if (BDLExpGetCommandNumOccurences(c) <= 0 || BDLExpGetFirstCommandReference(c) <= 0)
            continue;
        auto caption = std::make_unique<CQVTreeNode>();
        caption->caption = TypeName(c);
        auto list = std::make_unique<CQVTreeNode>();
        list->kind = kTreeNodeBDL;
        list->command = c;
        list->selectionMode = kTreeSelectAll;
        caption->children.push_back(std::move(list));
        root->children.push_back(std::move(caption));
    }
    return root;
}

} // namespace

void CTreeViewProject::FillModuleTree()
{
    int status = 0;
    const bool hasProject = BDX_GetObject(kProjectComponent, &status, 0, 0, 0) != nullptr;
    auto* root = new QTreeWidgetItem;
    root->setText(0, QString::fromStdString(ProjectItemText()));
    root->setIcon(0, IconOf(GetComponentTreeImage(kProjectComponent, kTreeNodeBDB, 0)));
    // The root gets a different key when there is no project, so the tests for kRootKey that open
    // the project dialog or update the caption do not match it.
    root->setData(0, kItemKeyRole, hasProject ? kRootKey : kNoProjectRootKey);
    root->setData(0, kItemReferenceRole, 0);
    addTopLevelItem(root);
    m_root = root;
    if (!hasProject)
        return;
    const CQVTreeNode* definition = nullptr;
    if (m_treeData.IsLoaded()) {
        definition = m_treeData.GetModule(m_module);
        if (!definition) {
            ShowMessageBox(UIText(10, 66));
            return;
        }
    } else {
        if (BDLDataValid() == 0)
            return;
        // Kept in a member because the items and the registry point into it. The previous one may
        // be replaced here since LoadModuleTree has already removed the items and registry entries
        // that used it.
        m_flatDefinition = FlatDefinition();
        definition = m_flatDefinition.get();
    }
    InsertChildItems(root, definition, 0);
    // This pass has to follow InsertChildItems, since it adds what m_listed does not contain, and
    // that set is filled as items are inserted.
    m_handledCommands.clear();
    AddUnplacedComponents(definition);
    expandAll();
}

// First step of a recursion through InsertNodeItems and InsertComponentItem and back. Each round
// goes one level down in the definition, not in the model, so it ends at the definition's depth
// even if components refer to each other in a circle.
void CTreeViewProject::InsertChildItems(QTreeWidgetItem* parentItem, const CQVTreeNode* node, int parentReference)
{
    for (const auto& child : node->children)
        InsertNodeItems(parentItem, child.get(), parentReference);
}

// Lists the components of command that have the given parent. The first request for a command
// sorts all its components by parent in one pass, and later ones are plain lookups. With
// references 40, 41 and 42 and parents 12, 12 and 15, asking for 12 gives 40 and 41. Parent 0
// gives the components that have none.
const std::vector<int>& CTreeViewProject::ChildrenOf(int command, int parentReference)
{
    if (!m_childrenBuilt[command]) {
        // Marked before the scan, so a command without components is not scanned again. It also
        // means a list is complete once returned: callers loop over it while deeper calls add the
        // lists of other commands, so the container must not move its elements when it grows.
        m_childrenBuilt[command] = true;
        const int first = BDLExpGetFirstCommandReference(command);
        const int count = first > 0 ? BDLExpGetCommandNumOccurences(command) : 0;
        for (int i = 0; i < count; ++i)
            m_children[Pack(command, ParentOf(first + i))].push_back(first + i);
    }
    static const std::vector<int> none;
    const auto it = m_children.find(Pack(command, parentReference));
    return it == m_children.end() ? none : it->second;
}

// The reverse lookup for CHILDKEY: the components whose keyword element names parentReference. As
// in ChildrenOf, the first request scans all components of the keyword's command and files each
// under the component it names.
const std::vector<int>& CTreeViewProject::ReferrersOf(long keywordElement, int namedCommand, int parentReference)
{
    // The command that owns the keyword is taken from the database ID; these are the components
    // that do the naming, while namedCommand is the type being named.
    const int command = Modax_DBIDToCommand(keywordElement);
    if (!m_referrersBuilt[keywordElement]) {
        m_referrersBuilt[keywordElement] = true;
        const int first = BDLExpGetFirstCommandReference(command);
        const int count = first > 0 ? BDLExpGetCommandNumOccurences(command) : 0;
        for (int i = 0; i < count; ++i) {
            const int named = Modax_RetrieveAssignedComponentRef(keywordElement, namedCommand, i, -1);
            // The remainder is at most 99,999,999 and so fits the int that Pack takes;
            // 1,234,567,890 becomes 34,567,890. The lookup below must form its key in the same
            // way.
            if (named > 0)
                m_referrers[Pack(static_cast<int>(keywordElement % 100000000), named)].push_back(first + i);
        }
    }
    static const std::vector<int> none;
    const auto it = m_referrers.find(Pack(static_cast<int>(keywordElement % 100000000), parentReference));
    return it == m_referrers.end() ? none : it->second;
}

// Finds the components that belong at one definition node below one parent and inserts an item for
// each. A BDB node adds nothing, and a BDL node whose command has no components adds nothing
// either.
void CTreeViewProject::InsertNodeItems(QTreeWidgetItem* parentItem, const CQVTreeNode* node, int parentReference)
{
    if (node->kind == kTreeNodeBDB)
        return;
    if (node->kind == kTreeNodeFolder) {
        // A folder is inserted once, even if nothing will appear below it. It receives the
        // reference of the component above, which it hands on to its own children.
        InsertComponentItem(parentItem, parentReference, node, 0);
        return;
    }
    const int first = BDLExpGetFirstCommandReference(node->command);
    const int count = first > 0 ? BDLExpGetCommandNumOccurences(node->command) : 0;
    if (count <= 0)
        return;
    // Prevents a component from appearing twice below the same parent through the same node, for
    // instance when two keywords name it. It may still appear at other places in the tree.
    std::vector<int> listed;
    auto list = [&](int reference) {
        if (std::find(listed.begin(), listed.end(), reference) != listed.end())
            return;
        listed.push_back(reference);
        InsertComponentItem(parentItem, reference, node, first);
    };
    switch (node->selectionMode) {
    case kTreeSelectParentKey: {
        // The components the parent's keywords name, keyword by keyword (a
        // list keyword names one in each of its elements).
        const int parentCommand = BDLExpGetCommandFromReference(parentReference);
        const int parentFirst = BDLExpGetFirstCommandReference(parentCommand);
        if (parentReference <= 0 || parentFirst <= 0)
            return;
        for (std::size_t k = 0; k < node->keywords.size(); ++k) {
            const long whole = node->keywords[k];
            for (int e = 0; e < node->keywordSizes[k]; ++e) {
                // Goes from the whole-keyword ID to the ID of one element. A keyword of size 3 is
                // read at offsets 0, 1 and 2 from whole - kModaxWholeKeyword.
                const long id = whole - kModaxWholeKeyword + e;
                const int named =
                    Modax_RetrieveAssignedComponentRef(id, node->command, parentReference - parentFirst, -1);
                // A result of 0 or below means that this element names no component.
                if (named > 0)
                    list(named);
            }
        }
        return;
    }
    case kTreeSelectChild:
        // Below the root or a top folder parentReference is 0, so this lists the components
        // without a parent.
        for (const int reference : ChildrenOf(node->command, parentReference))
            if (node->conditions.AllTrue(reference))
                list(reference);
        return;
    case kTreeSelectChildKey: {
        if (parentReference <= 0)
            return;
        const int parentCommand = BDLExpGetCommandFromReference(parentReference);
        // The matches of all keywords are collected before anything is inserted, so the items come
        // out in reference order and not keyword by keyword.
        std::vector<int> linked;
        for (std::size_t k = 0; k < node->keywords.size(); ++k)
            for (int e = 0; e < node->keywordSizes[k]; ++e) {
                const auto& referrers =
                    ReferrersOf(node->keywords[k] - kModaxWholeKeyword + e, parentCommand, parentReference);
                linked.insert(linked.end(), referrers.begin(), referrers.end());
            }
        // Sorting puts equal references side by side, which unique needs: 44, 41, 44 becomes 41,
        // 44. A component occurs repeatedly when several of its elements name the same parent.
        std::sort(linked.begin(), linked.end());
        linked.erase(std::unique(linked.begin(), linked.end()), linked.end());
        for (const int reference : linked)
            if (node->conditions.AllTrue(reference))
                list(reference);
        return;
    }
    // ALL lands here and ignores the parent: the full set that meets the conditions is listed
    // below each parent item.
    default:
        for (int i = 0; i < count; ++i)
            if (node->conditions.AllTrue(first + i))
                list(first + i);
        return;
    }
}

// Creates one item, records it and then fills in what lies below it. For a component, first must
// be the first reference of the node's command; for a folder it is not used.
QTreeWidgetItem* CTreeViewProject::InsertComponentItem(
    QTreeWidgetItem* parentItem, int reference, const CQVTreeNode* node, int first)
{
    const bool component = node->kind == kTreeNodeBDL;
    // A component's key holds its position from 0, so reference 57 with first 50 gives index 7.
    // Folders have the fixed index 1 and are told apart by the number in node->command.
    const int index = component ? reference - first : 1;
    const std::uint32_t key = MakeObjectItemData(node->command, index, node->kind);
    const int itemReference = component ? reference : 0;
    // The three lists must grow together, since RegisteredNode uses one index for all of them.
    m_registryKeys.push_back(key);
    m_registryReferences.push_back(itemReference);
    m_registryNodes.push_back(node);
    if (component)
        m_listed.insert(Pack(node->command, reference));
    // Constructing the item with a parent appends it there and gives the parent ownership, so
    // clear() on the tree deletes it.
    auto* item = new QTreeWidgetItem(parentItem);
    item->setText(0, QString::fromStdString(GetItemText(node, itemReference)));
    item->setIcon(0, IconOf(GetComponentTreeImage(node->command, node->kind, itemReference)));
    item->setData(0, kItemKeyRole, key);
    item->setData(0, kItemReferenceRole, itemReference);
    item->setData(0, kItemCommandRole, component ? node->command : 0);
    // A plain pointer stored as a number, which UpdateComponentItem turns back to rebuild the
    // text. It stays usable only as long as the definition does.
    item->setData(0, kItemNodeRole, QVariant::fromValue(reinterpret_cast<qulonglong>(node)));
    // The nodes below see this component, or for a folder the component
    // above it, as their parent.
    InsertChildItems(item, node, reference);
    return item;
}

// Adds below the root the components that no place in the definition accepted, for example because
// a condition failed or no parent refers to them, so that they can still be reached. Commands that
// the definition does not name are not added.
void CTreeViewProject::AddUnplacedComponents(const CQVTreeNode* node)
{
    for (const auto& child : node->children) {
        if (child->kind != kTreeNodeBDL || child->command <= 0 ||
            std::find(m_handledCommands.begin(), m_handledCommands.end(), child->command) != m_handledCommands.end())
            continue;
        // The first node met for a command decides the caption and the nested nodes of its
        // leftovers; later nodes of that command are passed over.
        m_handledCommands.push_back(child->command);
        const int first = BDLExpGetFirstCommandReference(child->command);
        const int count = first > 0 ? BDLExpGetCommandNumOccurences(child->command) : 0;
        // m_listed is asked anew for each component, because inserting one leftover may also place
        // others of the same command below it.
        for (int i = 0; i < count; ++i)
            if (!m_listed.count(Pack(child->command, first + i)))
                InsertComponentItem(m_root, first + i, child.get(), first);
    }
    // The siblings are handled before their subtrees, so a node higher up is preferred. Nodes
    // passed over above are still entered here, since their children may name other commands.
    for (const auto& child : node->children)
        AddUnplacedComponents(child.get());
}

std::string CTreeViewProject::GetItemText(const CQVTreeNode* node, int reference) const
{
    // The caption is a prefix of the name: "Wall: " and "North" give "Wall: North". A component
    // without a name shows its type name after the caption, and a folder shows the caption alone.
    std::string text = node->caption;
    if (node->kind != kTreeNodeBDL || reference == 0)
        return text;
    const int first = BDLExpGetFirstCommandReference(node->command);
    const char* name = first > 0 ? Modax_GetComponentName(node->command, reference - first) : nullptr;
    if (name && *name)
        text += name;
    else if (node->command >= 1 && node->command <= RDKEYGetNumCommands())
        text += TypeName(node->command);
    return text;
}

// ---- Finding and selecting items ----

namespace {

// Tests an item before its children and the children in display order, so the topmost match is
// returned when a component is listed at several places.
template <typename Match> QTreeWidgetItem* FindDepthFirst(QTreeWidgetItem* item, const Match& match)
{
    if (!item)
        return nullptr;
    if (match(item))
        return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* found = FindDepthFirst(item->child(i), match))
            return found;
    return nullptr;
}

} // namespace

// With reference 0 the key alone decides; otherwise both must agree.
QTreeWidgetItem* CTreeViewProject::FindItem(std::uint32_t key, int reference) const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (QTreeWidgetItem* found = FindDepthFirst(topLevelItem(i), [&](const QTreeWidgetItem* item) {
                return ItemKey(item) == key && (reference == 0 || ItemReference(item) == reference);
            }))
            return found;
    return nullptr;
}

QTreeWidgetItem* CTreeViewProject::FindComponentItem(int command, int reference) const
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        if (QTreeWidgetItem* found = FindDepthFirst(topLevelItem(i), [&](const QTreeWidgetItem* item) {
                return ItemReference(item) == reference && item->data(0, kItemCommandRole).toInt() == command;
            }))
            return found;
    return nullptr;
}

// Tries key and reference together, then the key alone. References shift when a command's first
// reference moves: an item saved as index 2 with reference 52 has reference 55 once the first one
// goes from 50 to 53, and the key still finds index 2.
bool CTreeViewProject::SelectKey(std::uint32_t key, int reference)
{
    QTreeWidgetItem* item = reference > 0 ? FindItem(key, reference) : nullptr;
    if (!item)
        item = FindItem(key);
    if (!item)
        return false;
    setCurrentItem(item);
    scrollToItem(item);
    return true;
}

bool CTreeViewProject::OnActiveComponentChanged(quintptr, qintptr lParam)
{
    // A nonzero parameter is itself an item key. Zero means that the active object has to be
    // looked up and its item found.
    if (lParam != 0)
        return SelectKey(static_cast<std::uint32_t>(lParam), 0);
    int source = 0, type = 0, index = 0;
    if (!GetActiveObject(source, type, index))
        return false;
    // Of the building-database objects only the project has an item: the root.
    if (source == kActiveObjectBDB) {
        if (!m_root || ItemKey(m_root) != kRootKey || type != ProjectComponentID() || index != 0)
            return false;
        setCurrentItem(m_root);
        scrollToItem(m_root);
        return true;
    }
    if (source != kActiveObjectBDL)
        return false;
    // For a BDL object the type is the command and the index is the absolute reference, the same
    // values that OnSelectionChanged passes to SetActiveObject.
    QTreeWidgetItem* item = FindComponentItem(type, index);
    if (!item)
        return false;
    setCurrentItem(item);
    scrollToItem(item);
    return true;
}

void CTreeViewProject::SelectActiveComponent(int command)
{
    if (command > 0) {
        const int active = GetActiveBDLReference(command);
        const int first = BDLExpGetFirstCommandReference(command);
        // Requires a valid active component of this command; without one, or without an item for
        // it, the root is selected.
        if (first > 0 && active >= first)
            if (QTreeWidgetItem* item = FindComponentItem(command, active)) {
                setCurrentItem(item);
                scrollToItem(item);
                return;
            }
    }
    if (m_root) {
        m_root->setExpanded(true);
        setCurrentItem(m_root);
    } else {
        // With no root there is nothing to select and no signal will come, so the active object is
        // cleared directly.
        SetActiveObject(0, 0, 0, m_notify.data(), 1);
    }
}

void CTreeViewProject::OnSelectionChanged()
{
    if (m_filling)
        return;
    QTreeWidgetItem* item = currentItem();
    // The status bar names the active component only while one is selected:
    // a component deleted, or the root or a folder chosen, leaves it empty.
    if (!item) {
        // Only the text is cleared; the active object is left as it is.
        ShowStatusText(m_notify.data(), std::string());
        return;
    }
    const std::uint32_t key = ItemKey(item);
    int kind = GetItemDataSource(key);
    const int reference = ItemReference(item);
    int command = item->data(0, kItemCommandRole).toInt();
    if (key == kRootKey) {
        // The root stands for the project: its building-database object is
        // the one the details tab shows and edits.
        SetActiveObject(kActiveObjectBDB, ProjectComponentID(), 0, m_notify.data(), 1);
        ShowStatusText(m_notify.data(), std::string());
        return;
    }
    // Folders and the root of a tree without a project arrive here. What becomes active is taken
    // from the key, and a key without a command is announced with kind 0.
    if (kind != kTreeNodeBDL || reference <= 0) {
        command = GetItemDataCommand(key);
        if (command <= 0)
            kind = 0;
        SetActiveObject(kind, command, GetItemDataIndex(key), m_notify.data(), 1);
        ShowStatusText(m_notify.data(), std::string());
        return;
    }
    SetActiveObject(kActiveObjectBDL, command, reference, m_notify.data(), 1);
    // Say in the status bar which component is now the active one.
    ShowStatusText(m_notify.data(), TypeName(command) + ": " + item->text(0).toStdString());
}

// ---- Renaming ----

void CTreeViewProject::UpdateComponentItem(int command, int reference)
{
    // Rewrites the text of the items in place, so a rename keeps the expansion and the selection.
    // A reference that cannot belong to the command is ignored.
    const int first = BDLExpGetFirstCommandReference(command);
    if (first <= 0 || reference < first)
        return;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        // The whole tree is walked with an explicit stack and not stopped at the first match,
        // because a component can have an item at several places.
        std::vector<QTreeWidgetItem*> stack{topLevelItem(i)};
        while (!stack.empty()) {
            QTreeWidgetItem* item = stack.back();
            stack.pop_back();
            if (ItemReference(item) == reference && item->data(0, kItemCommandRole).toInt() == command) {
                const auto* node = reinterpret_cast<const CQVTreeNode*>(item->data(0, kItemNodeRole).toULongLong());
                if (node)
                    item->setText(0, QString::fromStdString(GetItemText(node, reference)));
            }
            for (int c = 0; c < item->childCount(); ++c)
                stack.push_back(item->child(c));
        }
    }
}

void CTreeViewProject::UpdateProjectItem()
{
    int status = 0;
    if (!BDX_GetObject(kProjectComponent, &status, 0, 0, 0))
        return;
    const QString text = QString::fromStdString(ProjectItemText());
    for (int i = 0; i < topLevelItemCount(); ++i) {
        std::vector<QTreeWidgetItem*> stack{topLevelItem(i)};
        while (!stack.empty()) {
            QTreeWidgetItem* item = stack.back();
            stack.pop_back();
            // Only the root of a tree that was filled with a project has this key.
            if (ItemKey(item) == kRootKey)
                item->setText(0, text);
            for (int c = 0; c < item->childCount(); ++c)
                stack.push_back(item->child(c));
        }
    }
}

// ---- Changed data ----

bool CTreeViewProject::ChildrenShowChangedData(
    const CQVTreeNode* node, int parentCommand, const int* modifications) const
{
    // Looks for an edited value that decides where components are placed. ALL nodes do not depend
    // on a parent and are left out; the range test relies on CHILD, PARENTKEY and CHILDKEY having
    // consecutive values.
    for (const auto& child : node->children) {
        const CQVTreeNode* n = child.get();
        if (n->kind == kTreeNodeBDL && n->command > 0 && n->selectionMode >= kTreeSelectChild &&
            n->selectionMode <= kTreeSelectChildKey) {
            std::vector<int> keywords;
            int command = n->command;
            // A CHILD place depends on the parent keyword of the node's own command, and CHILDKEY
            // on its listed keywords. PARENTKEY keywords belong to the component above, so the
            // command to compare changes to parentCommand.
            if (n->selectionMode == kTreeSelectChild) {
                keywords.push_back(kModaxParentKeyword);
            } else {
                for (const long id : n->keywords)
                    keywords.push_back(Modax_DBIDToKeyword(id));
                if (n->selectionMode == kTreeSelectParentKey)
                    command = parentCommand;
            }
            const int count = modifications[0];
            for (int r = 0; r < count; ++r) {
                // The array starts with the number of records, followed by 7 integers for each.
                // Record 2 starts at 1 + 14 = 15, so its command is at 16 and its keyword at 17.
                const int* record = modifications + 1 + 7 * r;
                if (record[1] == command && std::find(keywords.begin(), keywords.end(), record[2]) != keywords.end())
                    return true;
            }
        }
        // Folders stand for the component above them.
        const int below = n->kind == kTreeNodeBDL ? n->command : parentCommand;
        if (ChildrenShowChangedData(n, below, modifications))
            return true;
    }
    return false;
}

bool CTreeViewProject::TreeShowsChangedData(const int* modifications)
{
    // The same choice as in the fill: the module from the file, or else the definition made from
    // the model.
    const CQVTreeNode* definition = m_treeData.IsLoaded() ? m_treeData.GetModule(m_module) : m_flatDefinition.get();
    if (!definition) {
        ShowMessageBox("Error retrieving tree data for this module.");
        return false;
    }
    if (!modifications || modifications[0] <= 0)
        return false;
    // The top nodes have no component above them, hence parent command 0.
    return ChildrenShowChangedData(definition, 0, modifications);
}

// ---- Context menu and commands ----

const CQVTreeNode* CTreeViewProject::RegisteredNode(std::uint32_t key, int reference) const
{
    // The first entry with the key wins, and reference 0 accepts any reference. The index is
    // shared by the three parallel lists.
    for (std::size_t i = 0; i < m_registryKeys.size(); ++i)
        if (m_registryKeys[i] == key && (reference == 0 || m_registryReferences[i] == reference))
            return m_registryNodes[i];
    return nullptr;
}

// Builds the menu for an item and stores in the member fields what OnCommand will need. A null
// item means the current one. Null is returned where no menu applies; otherwise the caller owns
// the menu.
QMenu* CTreeViewProject::BuildItemMenu(QTreeWidgetItem* item)
{
    if (!item)
        item = currentItem();
    if (!item)
        return nullptr;
    m_clickedKey = ItemKey(item);
    m_clickedKind = GetItemDataSource(m_clickedKey);
    m_clickedReference = ItemReference(item);
    m_clickedCommand = m_clickedKind == kTreeNodeBDL && m_clickedReference > 0 ? item->data(0, kItemCommandRole).toInt()
                                                                               : GetItemDataCommand(m_clickedKey);
    // Everything left from an earlier menu is reset, so a command cannot act on the values of
    // another item. m_parentReference stays 0 except where the child submenu is shown.
    m_helpID = 0;
    m_dialogID = 0;
    m_dialogTab = 0;
    m_addAnotherCommand = 0;
    m_parentReference = 0;
    m_offered.clear();
    // Selecting the item also makes its component the active one, through OnSelectionChanged.
    setCurrentItem(item);
    // A folder needs a number above 0. The captions made by FlatDefinition keep command 0 and
    // therefore have no menu.
    if (!(m_clickedKind == kTreeNodeBDL || (m_clickedKind == kTreeNodeFolder && m_clickedCommand > 0)))
        return nullptr;

    auto* menu = new QMenu(this);
    // Create commands are numbered in the order of m_offered: the entry with ID
    // kTreeFirstCreateCommand + 2 creates m_offered[2]. Each use of nextId must therefore go with
    // one push_back.
    int nextId = kTreeFirstCreateCommand;
    auto add = [menu](QMenu* to, int id, const std::string& text, bool enabled) {
        QAction* action = (to ? to : menu)->addAction(QString::fromStdString(text));
        action->setData(id);
        action->setEnabled(enabled);
        return action;
    };
    // Offers creation of a command from a root or folder menu.
    auto offer = [&](int command) {
        // Refuses a command that is already offered or for which no ID is left, and tells the
        // caller so. A type that has reached its limit still gets an entry, but a disabled one.
        if (command <= 0 || nextId > kTreeLastCreateCommand ||
            std::find(m_offered.begin(), m_offered.end(), command) != m_offered.end())
            return false;
        add(nullptr, nextId++, UIText(10, 70) + TypeName(command) + "...", BDLExpCanCreateAnother(command) > 0);
        m_offered.push_back(command);
        return true;
    };

    if (m_clickedKind == kTreeNodeBDL) {
        m_helpID = GetComponentTypeHelpID(m_clickedCommand);
        if (m_clickedCommand == kFirstHourlyReportCommand || m_clickedCommand == kSecondHourlyReportCommand) {
            m_dialogID = kHourlyReportDialogID;
            m_dialogTab = m_clickedCommand == kFirstHourlyReportCommand ? 1 : 0;
        } else {
            // A handler in the services takes precedence over Formbook. Both can also set the tab,
            // and an ID of 0 disables the Properties entry.
            auto& lookUp = TreeServices().propertiesDialogID;
            m_dialogID = lookUp ? lookUp(&m_dialogTab, m_clickedCommand)
                                : Formbook_GetPropertiesDialogID(&m_dialogTab, m_clickedCommand);
        }
        add(nullptr, kTreePropertiesCommand, UIText(10, 68), m_popupsFit && m_dialogID != 0);
        menu->addSeparator();
        // A type that can occur just once gets no entry for another one.
        if (BDLExpGetCommandMaxOccurences(m_clickedCommand) > 1) {
            m_addAnotherCommand = m_clickedCommand;
            add(nullptr, kTreeAddAnotherCommand, UIText(10, 67) + TypeName(m_clickedCommand) + "...",
                BDLExpCanCreateAnother(m_clickedCommand) > 0);
        }
        std::array<int, kMaxChildTypes> children{};
        // The clamp keeps the loop within the array whatever count is returned, including a
        // negative one.
        const int childCount = std::clamp(
            RDKEY_LoadChildComponentTypes(m_clickedCommand, children.data(), kMaxChildTypes), 0, kMaxChildTypes);
        if (childCount > 0) {
            auto* submenu = new QMenu(QString::fromStdString(UIText(10, 71)), menu);
            for (int i = 0; i < childCount && nextId <= kTreeLastCreateCommand; ++i) {
                add(submenu, nextId++, UIText(10, 69) + TypeName(children[static_cast<std::size_t>(i)]) + "...",
                    BDLExpCanCreateAnother(children[static_cast<std::size_t>(i)]) > 0);
                m_offered.push_back(children[static_cast<std::size_t>(i)]);
            }
            if (!submenu->isEmpty()) {
                // Components created from this submenu get the clicked component as their parent;
                // OnCommand passes the reference on.
                m_parentReference = m_clickedReference;
                menu->addMenu(submenu);
            }
        }
        add(nullptr, kTreeSaveToLibraryCommand, UIText(10, 154), m_enableSaveToLibrary);
        // Every component can take a new name; the link list is offered
        // only where the component can be linked.
        add(nullptr, kTreeRenameCommand, UIText(10, 101), m_clickedReference > 0);
        add(nullptr, kTreeDeleteCommand, UIText(10, 72), true);
        menu->addSeparator();
        add(nullptr, kTreeHelpCommand, UIText(10, 73), m_helpID != 0);
        return menu;
    }

    // The root, or a folder.
    const bool isRoot = m_clickedKey == kRootKey;
    const CQVTreeNode* definition = nullptr;
    if (isRoot) {
        add(nullptr, kTreePropertiesCommand, UIText(10, 68), m_popupsFit);
        menu->addSeparator();
        definition = m_treeData.IsLoaded() ? m_treeData.GetModule(m_module) : m_flatDefinition.get();
    } else {
        // A folder offers the types directly below its own definition node, which is found by key
        // alone because folders have reference 0.
        definition = RegisteredNode(m_clickedKey, 0);
    }
    if (definition) {
        // Counts the entries at the top, so that a separator is drawn later only if there is
        // something above it.
        int offeredHere = 0;
        for (const auto& child : definition->children)
            if (child->kind == kTreeNodeBDL && offer(child->command))
                ++offeredHere;
        if (isRoot) {
            // The deeper nodes: each node's children, then each child's subtree.
            bool separated = false;
            // Collects the types deeper in the definition for the root menu. Folder nodes offer
            // nothing themselves but are still entered. It is a std::function because a lambda
            // held in an auto variable cannot name itself.
            std::function<void(const CQVTreeNode*)> walk = [&](const CQVTreeNode* node) {
                for (const auto& child : node->children) {
                    // Repeats the tests of offer beforehand, so the separator is added only when
                    // an entry is certain to follow.
                    if (child->kind != kTreeNodeBDL || child->command <= 0 || nextId > kTreeLastCreateCommand ||
                        std::find(m_offered.begin(), m_offered.end(), child->command) != m_offered.end())
                        continue;
                    if (!separated && offeredHere > 0) {
                        menu->addSeparator();
                        separated = true;
                    }
                    offer(child->command);
                }
                for (const auto& child : node->children)
                    walk(child.get());
            };
            for (const auto& child : definition->children)
                walk(child.get());
        }
    }
    // Reached for the root and folders alone, as the component menu has returned by now. The
    // import entry appears when this type is among those offered.
    if (std::find(m_offered.begin(), m_offered.end(), kGlassTypeCommand) != m_offered.end()) {
        menu->addSeparator();
        add(nullptr, kTreeImportGlazingCommand, UIText(10, 219), true);
    }
    return menu;
}

void CTreeViewProject::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // A menu opened from the keyboard has no useful mouse position, so it applies to the current
    // item.
    QTreeWidgetItem* item = event->reason() == QContextMenuEvent::Mouse ? itemAt(event->pos()) : currentItem();
    if (!item)
        return;
    // The menu must live until the chosen action's number has been read, since the action belongs
    // to it. It is deleted at the end of this function, before the view would do so as its parent.
    std::unique_ptr<QMenu> menu(BuildItemMenu(item));
    if (!menu)
        return;
    const QRect rect = visualItemRect(item);
    // Opens the menu just right of the item's text and icon, so the name stays readable.
    const QPoint at = viewport()->mapToGlobal(
        QPoint(rect.left() + fontMetrics().horizontalAdvance(item->text(0)) + iconSize().width() + 8, rect.top()));
    if (QAction* chosen = menu->exec(at))
        OnCommand(chosen->data().toInt());
}

void CTreeViewProject::OnCommand(int id)
{
    ProjectTreeServices& services = TreeServices();
    // Create commands form a range and are turned back into an index of m_offered. A number in the
    // range without an entry in the last menu is ignored.
    if (id >= kTreeFirstCreateCommand && id <= kTreeLastCreateCommand) {
        const std::size_t i = static_cast<std::size_t>(id - kTreeFirstCreateCommand);
        if (i >= m_offered.size())
            return;
        if (services.createComponent)
            services.createComponent(m_offered[i], this, m_parentReference);
        else
            SayNotAvailable(m_notify.data(), "Creating components");
        return;
    }
    switch (id) {
    case kTreeHelpCommand:
        if (m_helpID == 0)
            return;
        if (services.showHelpTopic)
            services.showHelpTopic(m_helpID);
        else
            OpenHelpPage(m_notify.data(), m_helpID);
        setFocus();
        return;
    case kTreePropertiesCommand:
        OpenProperties();
        return;
    case kTreeAddAnotherCommand:
        if (m_addAnotherCommand <= 0)
            return;
        // Parent 0: unlike the submenu entries, adding another one passes no parent.
        if (services.createComponent)
            services.createComponent(m_addAnotherCommand, this, 0);
        else
            SayNotAvailable(m_notify.data(), "Creating components");
        return;
    case kTreeDeleteCommand:
    case kTreeRenameCommand:
    case kTreeSaveToLibraryCommand: {
        // The handlers receive the command but not the reference, so the component meant has to be
        // the active one by then; selecting its item sees to that.
        if (Modax_IsValidBDLCommand(m_clickedCommand) == 0)
            return;
        const auto& handler = id == kTreeDeleteCommand ? services.deleteComponent
            : id == kTreeRenameCommand                 ? services.renameComponent
                                                       : services.saveComponentToLibrary;
        if (handler)
            handler(m_clickedCommand);
        else
            SayNotAvailable(m_notify.data(),
                id == kTreeDeleteCommand       ? "Deleting components"
                    : id == kTreeRenameCommand ? "Renaming and linking components"
                                               : "Saving components to the library");
        return;
    }
    case kTreeImportGlazingCommand:
        if (services.importWindowReportFile)
            services.importWindowReportFile(this);
        else
            SayNotAvailable(m_notify.data(), "Importing glazing reports");
        return;
    default:
        return;
    }
}

void CTreeViewProject::OpenProperties()
{
    ProjectTreeServices& services = TreeServices();
    // The root: a folder numbered 1 shares its command part, not its key.
    if (m_clickedKey == kRootKey) {
        OpenProjectDialog();
        return;
    }
    if (m_clickedKind != kTreeNodeBDL || m_dialogID == 0)
        return;
    if (m_dialogID == kHourlyReportDialogID) {
        // The mode counts the other way round from m_dialogTab: the first report command has mode
        // 0 but tab 1.
        const int mode = m_clickedCommand == kFirstHourlyReportCommand ? 0 : 1;
        // A handler that returns false is treated like a missing one, and the status text says so.
        if (!services.showHourlyReportBlock || !services.showHourlyReportBlock(mode, this))
            SayNotAvailable(m_notify.data(), "The hourly report block dialog");
        return;
    }
    // The screen shows the active component: the one clicked becomes it.
    if (m_clickedReference > 0)
        SetActiveObject(kActiveObjectBDL, m_clickedCommand, m_clickedReference, m_notify.data(), 1);
    // A tabbed screen or a plain one: both are the property screens' to show.
    if (!services.showPropertyDialog || !services.showPropertyDialog(m_dialogID, m_dialogTab, m_clickedCommand, this))
        SayNotAvailable(m_notify.data(), "The property screens");
}

void CTreeViewProject::OpenProjectDialog()
{
    const int numTabs = GetINIInt("preferences", "NumProjectDialogTabs", 3);
    const long nameID = BDX_GetDatabaseID("Project:Name", 0, 0, 0);
    // The name is read before and after the dialog, because only a changed name leads to the
    // question about saving.
    std::string before;
    if (nameID > 0)
        BDX_SetDataString(nameID, &before, 1, 0, 0, 0, 0, 0, 0, nullptr);
    std::vector<long> extra;
    // When compliance analysis is turned off, the ID of the rules field is handed to the dialog;
    // an ID of 0 or below is left out.
    if (GetINIInt("preferences", "EnableComplianceAnalysis", 1) == 0) {
        const long rules = BDX_GetDatabaseID("Project:ComplianceRules", 0, 0, 0);
        if (rules > 0)
            extra.push_back(rules);
    }
    CNUVBDBDialog dialog(kProjectComponent, 0, this, numTabs, "ProjectInput", extra);
    dialog.setWindowTitle(QString::fromStdString(UIText(27, 0)));
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::string after;
    if (nameID > 0)
        BDX_SetDataString(nameID, &after, 1, 0, 0, 0, 0, 0, 0, nullptr);
    // Done after each accepted dialog, before the names are compared.
    UpdateProjectItem();
    if (after == before)
        return;
    // Without a handler the count is 0 and no question is asked.
    const int runs = TreeServices().runsWithResults ? TreeServices().runsWithResults() : 0;
    if (runs <= 0)
        return;
    // The four texts are joined first, so the number replaces the first %d in whichever of them it
    // stands.
    const std::string question =
        FillIn(UIText(27, 2) + UIText(27, 3) + UIText(27, 4) + UIText(27, 5), "%d", std::to_string(runs));
    if (ShowMessageBox(question, {}, mbox::kYesNo | mbox::kIconQuestion) == reply::kYes && TreeServices().saveProjectAs)
        TreeServices().saveProjectAs();
}

// Returns true when the double-click opens properties and false when the tree should treat it as
// usual. The item must be the current one, so that the active object matches it.
bool CTreeViewProject::OnDoubleClick(QTreeWidgetItem* item)
{
    if (!m_doubleClickToEdit || !m_popupsFit || !item || item != currentItem())
        return false;
    const std::uint32_t key = ItemKey(item);
    m_clickedKey = key;
    m_clickedKind = GetItemDataSource(key);
    m_clickedReference = ItemReference(item);
    m_clickedCommand = m_clickedKind == kTreeNodeBDL && m_clickedReference > 0 ? item->data(0, kItemCommandRole).toInt()
                                                                               : GetItemDataCommand(key);
    // Of the folder items only the root has properties; the others return false and so expand or
    // collapse.
    if (m_clickedKind == kTreeNodeFolder) {
        if (key != kRootKey)
            return false;
    } else if (m_clickedKind == kTreeNodeBDL) {
        m_dialogTab = 0;
        if (m_clickedCommand == kFirstHourlyReportCommand || m_clickedCommand == kSecondHourlyReportCommand) {
            m_dialogID = kHourlyReportDialogID;
            m_dialogTab = m_clickedCommand == kFirstHourlyReportCommand ? 1 : 0;
        } else {
            auto& lookUp = TreeServices().propertiesDialogID;
            m_dialogID = lookUp ? lookUp(&m_dialogTab, m_clickedCommand)
                                : Formbook_GetPropertiesDialogID(&m_dialogTab, m_clickedCommand);
        }
        if (m_dialogID == 0)
            return false;
    } else {
        return false;
    }
    // Posted and not called, so the mouse event can finish before a dialog opens. The fields set
    // above have to stay unchanged until the command arrives.
    talvane::PostMessage(this, talvane::msg::kWmCommand, kTreePropertiesCommand, 0);
    return true;
}

void CTreeViewProject::keyPressEvent(QKeyEvent* event)
{
    QTreeWidgetItem* item = currentItem();
    // Only F2 without modifiers and with a current item is taken; other keys keep their normal
    // effect in the tree.
    if (event->key() != Qt::Key_F2 || event->modifiers() != Qt::NoModifier || !item) {
        QTreeWidget::keyPressEvent(event);
        return;
    }
    // Accepted before the item is examined, so F2 on the root or a folder does nothing and is not
    // passed on.
    event->accept();
    const int command = item->data(0, kItemCommandRole).toInt();
    if (GetItemDataSource(ItemKey(item)) != kTreeNodeBDL || ItemReference(item) <= 0)
        return;
    // Fills in the fields that BuildItemMenu would have set, as OnCommand reads them and no menu
    // was opened.
    m_clickedKey = ItemKey(item);
    m_clickedKind = kTreeNodeBDL;
    m_clickedReference = ItemReference(item);
    m_clickedCommand = command;
    OnCommand(kTreeRenameCommand);
}

void CTreeViewProject::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    // A handled double-click does not reach QTreeWidget, so opening properties does not also
    // expand or collapse the item.
    if (item && OnDoubleClick(item)) {
        event->accept();
        return;
    }
    QTreeWidget::mouseDoubleClickEvent(event);
}
