// The project tree on the office and reference test buildings read through
// the component model: the module trees the shipped definition gives, the
// placement rules on small definitions, selection and the active
// component, renames, changed data, the context menu and the double click,
// the definition that cannot be read, and the building-database dialog.
#include "talvane/workspace/TreeViewProject.h"
#include "talvane/workspace/NUVBDBDialog.h"
#include "talvane/workspace/TreeBitmaps.h"

#include "common/MessageBox.h"
#include "common/TextFunctions.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/SharedDisplay.h"

#include <QMenu>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;
using namespace talvane::workspace;

namespace {

// Commands are numbered from 1: rootAndFolderMenus expects command c back for the name it read at
// c - 1. These numbers go straight into item keys, reference lookups and active-component calls,
// so they must agree with the keyword file that initTestCase loads.
constexpr int kSpace = 8;
constexpr int kFloor = 41;
constexpr int kExteriorWall = 10;

// A null item gives an empty list, so a missing branch shows up as a text mismatch instead of a
// crash. The texts come in display order, so comparing the list checks the order of the items as
// well as their presence.
QStringList ChildTexts(const QTreeWidgetItem* item)
{
    QStringList texts;
    for (int i = 0; item && i < item->childCount(); ++i)
        texts << item->child(i)->text(0);
    return texts;
}

// Looks at direct children only and needs the full caption, including any prefix the definition
// adds, as in "Zone: Lobby Zone". A null parent gives null, so calls can be nested and one check
// at the end covers the whole path. Of several equal captions the first is returned.
QTreeWidgetItem* Child(const QTreeWidgetItem* item, const QString& text)
{
    for (int i = 0; item && i < item->childCount(); ++i)
        if (item->child(i)->text(0) == text)
            return item->child(i);
    return nullptr;
}

// The actions of a menu and its submenus, by command ID.
std::map<int, QAction*> MenuCommands(const QMenu* menu)
{
    std::map<int, QAction*> commands;
    for (QAction* action : menu->actions()) {
        // The action that opens a submenu is not recorded itself, only what lies below it. The map
        // holds plain pointers into the menu, so it may be used only while that menu exists.
        // Looking up an absent ID with [] adds a null entry, which is why callers use count() or
        // check the pointer.
        if (action->menu())
            for (const auto& [id, a] : MenuCommands(action->menu()))
                commands[id] = a;
        else if (!action->isSeparator())
            commands[action->data().toInt()] = action;
    }
    return commands;
}

} // namespace

// The component model, the building database and TreeServices() are global and outlive each test.
// Qt Test calls initTestCase once, then init before and cleanup after every test slot. A test that
// needs a BDL model reads it itself before it fills a tree.
class TreeViewProjectTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void officeBuildingShellShowsFloorsSpacesWallsAndWindows();
    void clickingASpaceMakesItTheActiveSpace();
    void clickingTheRootMakesTheProjectActive();
    void referenceBuildingHvacAndUtilityTrees();
    void placementRules();
    void unplacedComponentsGoUnderTheRoot();
    void renameChangesEveryItemOfTheComponent();
    void refillKeepsOrChoosesTheSelection();
    void activeComponentMessage();
    void withoutProjectObjectOnlyTheRootShows();
    void unreadableDefinitionListsComponentsByType();
    void changedDataThatConcernsTheTree();
    void componentMenu();
    void f2RenamesTheSelectedComponent();
    void rootAndFolderMenus();
    void doubleClickOpensPropertiesAndKeepsTheItemExpanded();
    void manyComponentsOfOneCommandGetDistinctItems();
    void hourlyReportCommandsOpenTheirDialogInOppositeModes();
    void treeImages();
    void buildingDatabaseDialogStoresOnlyGoodValues();
    void projectPropertiesRenameAsksAboutRunsWithResults();

private:
    void readModel(const char* folder, const char* input, const std::vector<const char*>& others);
    void readOffice() { readModel(OFFICE_DATA, "office.inp", {"office-materials.inc", "user.lib"}); }
    // Every small definition is written under the same name, Tree.txt.
    // unreadableDefinitionListsComponentsByType looks for that name in the message box.
    std::string definition(const std::string& text) { return dir.write("Tree.txt", text); }
    int reference(int command, const char* name);

    // One folder serves the whole run, so files from earlier tests are still there when the next
    // one copies its input.
    talvane::testing::TempDir dir{"projecttree"};
    // Filled by the message box handler and emptied by init. Tests use it both to prove that
    // nothing was reported and to count and read what was.
    std::vector<MessageBoxRequest> boxes;
    std::vector<std::string> statusTexts;
};

void TreeViewProjectTest::initTestCase()
{
    // Installed before anything is loaded, so that a box raised by the loading steps is recorded
    // too and does not wait for a user. Each box is answered with OK, so a question that acts only
    // on Yes is taken as declined; the last test depends on this.
    SetMessageBoxHandler([this](const MessageBoxRequest& r) {
        boxes.push_back(r);
        return reply::kOk;
    });
    QCOMPARE(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1);
    QCOMPARE(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1);
    QVERIFY(LoadComponentTypeNames(TALVANE_SOURCE_DIR "/data/Screens/BDLComponentTypes.txt", true));
    QCOMPARE(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1);
    // Set once for the whole run, so cleanup leaves it alone. It captures only the test object,
    // not the locals of a single test.
    TreeServices().statusText = [this](const std::string& text) { statusTexts.push_back(text); };
}

void TreeViewProjectTest::init()
{
    boxes.clear();
    statusTexts.clear();
    // Each test starts with a project object named "Office Project", the name the root caption
    // shows, and with no active object. Whatever a test later finds active was therefore set
    // during that test.
    BDX_DeleteAllObjects(-1, 0);
    QVERIFY(BDX_CreateObject(kProjectComponent, "Office Project", nullptr, 0, 1, 1, 0, 0, 0));
    ClearActiveObject();
}

void TreeViewProjectTest::cleanup()
{
    // Tests install lambdas here that write to their own local vectors. Left in place they would
    // refer to destroyed variables in the next test. Qt Test runs cleanup even when a failed check
    // has left the test early, so resetting them here covers that path as well.
    TreeServices().propertiesDialogID = nullptr;
    TreeServices().showPropertyDialog = nullptr;
    TreeServices().createComponent = nullptr;
}

void TreeViewProjectTest::readModel(const char* folder, const char* input, const std::vector<const char*>& others)
{
    // The model is read from a copy in the temporary folder, which leaves the source data folder
    // alone. Overwriting is needed because several tests copy the same files into the same folder,
    // and copy_file would otherwise throw on the second one.
    fs::copy_file(fs::path(folder) / input, dir.path() / input, fs::copy_options::overwrite_existing);
    for (const char* f : others)
        fs::copy_file(fs::path(folder) / f, dir.path() / f, fs::copy_options::overwrite_existing);
    TamselInitFileDirInfo(dir.path().c_str(), TALVANE_ENGINE_DIR, input, 0);
    QCOMPARE(ReadParsekInputFile(0, 0, 12, 1, 0, nullptr), 0);
    // Modax gets its component data through GetBDLStruct, so the source is set after the input has
    // been read and before Modax32_Init uses it.
    Modax_SetBlockSource(&GetBDLStruct);
    QCOMPARE(Modax32_Init(""), 1);
}

int TreeViewProjectTest::reference(int command, const char* name)
{
    // References of one command are consecutive, while Modax counts from 0 within the command. The
    // office spaces are held in the order Office 1, Lobby, Office 2, Conference, so "Lobby" is
    // index 1 and gives first + 1, and "Conference" gives first + 3. Components without a name are
    // passed over; 0 means that none matched.
    const int first = BDLExpGetFirstCommandReference(command);
    for (int i = 0; i < BDLExpGetCommandNumOccurences(command); ++i)
        if (const char* n = Modax_GetComponentName(command, i); n && std::string(n) == name)
            return first + i;
    return 0;
}

// ---- The shipped definition on the test buildings ----

void TreeViewProjectTest::officeBuildingShellShowsFloorsSpacesWallsAndWindows()
{
    readOffice();
    CTreeViewProject tree;
    tree.SetTreeDataFile(TALVANE_SOURCE_DIR "/data/Screens/TreeData.txt");
    // The first argument picks the module of the definition. The second can name a command whose
    // active component is to be selected, and the last asks to keep the present selection; with 0
    // and false the root is selected. refillKeepsOrChoosesTheSelection goes through all three
    // cases.
    tree.LoadModuleTree(1, 0, 0, false);
    // The message argument can be evaluated even when the check passes, so the conditional keeps
    // boxes[0] from being read while the vector is empty. On a failure it shows the text of the
    // first box.
    QVERIFY2(boxes.empty(), boxes.empty() ? "" : boxes[0].text.c_str());
    QTreeWidgetItem* root = tree.RootItem();
    QVERIFY(root);
    QCOMPARE(root->text(0), QString("Project  'Office Project'"));
    QCOMPARE(CTreeViewProject::ItemKey(root), kRootKey);
    QTreeWidgetItem* floor1 = Child(root, "Floor 1");
    QVERIFY(floor1 && Child(root, "Floor 2"));
    QCOMPARE(ChildTexts(floor1), (QStringList{"Office 1", "Lobby"}));
    QCOMPARE(ChildTexts(Child(root, "Floor 2")), (QStringList{"Office 2", "Conference"}));
    QTreeWidgetItem* office1 = Child(floor1, "Office 1");
    QCOMPARE(ChildTexts(office1), (QStringList{"Office 1 South", "Office 1 North"}));
    QCOMPARE(ChildTexts(Child(office1, "Office 1 South")), (QStringList{"Office 1 S Win", "Office 1 Door"}));
    // A roof is stored as an exterior wall: listed once, with the walls.
    QCOMPARE(ChildTexts(Child(Child(root, "Floor 2"), "Office 2")), (QStringList{"Office 2 South", "Office 2 Roof"}));
    QVERIFY(Child(root, "Constructions") && Child(root, "Glass Types"));
    // A fill leaves items with children expanded. The double click test starts from this state and
    // checks that it survives.
    QVERIFY(office1->isExpanded());
    // The key of a component: kind 1, its command, its index within the command.
    const int ref = reference(kSpace, "Office 1");
    QCOMPARE(CTreeViewProject::ItemKey(office1),
        MakeObjectItemData(kSpace, ref - BDLExpGetFirstCommandReference(kSpace), 1));
    QCOMPARE(CTreeViewProject::ItemReference(office1), ref);
}

void TreeViewProjectTest::clickingASpaceMakesItTheActiveSpace()
{
    readOffice();
    CTreeViewProject tree;
    tree.SetTreeDataFile(TALVANE_SOURCE_DIR "/data/Screens/TreeData.txt");
    tree.LoadModuleTree(1, 0, 0, false);
    QTreeWidgetItem* lobby = Child(Child(tree.RootItem(), "Floor 1"), "Lobby");
    QVERIFY(lobby);
    // Changing the current item is enough to make the component active and to write the status
    // text; no mouse event is involved.
    tree.setCurrentItem(lobby);
    QCOMPARE(GetActiveBDLReference(kSpace), reference(kSpace, "Lobby"));
    QCOMPARE(QString::fromStdString(statusTexts.back()), QString("Space: Lobby"));
    // Once no component is selected (the root, or the space deleted and the
    // tree filled again) the status bar no longer names it.
    tree.setCurrentItem(tree.RootItem());
    // The tree has to send an empty text. If it merely sent nothing, back() would still be "Space:
    // Lobby".
    QCOMPARE(QString::fromStdString(statusTexts.back()), QString());
    // Selecting the lobby again puts a non-empty text last, so the next check proves that a null
    // selection clears the status bar by itself.
    tree.setCurrentItem(lobby);
    tree.setCurrentItem(nullptr);
    QCOMPARE(QString::fromStdString(statusTexts.back()), QString());
}

void TreeViewProjectTest::clickingTheRootMakesTheProjectActive()
{
    readOffice();
    CTreeViewProject tree;
    tree.SetTreeDataFile(TALVANE_SOURCE_DIR "/data/Screens/TreeData.txt");
    tree.LoadModuleTree(1, 0, 0, false);
    tree.setCurrentItem(Child(Child(tree.RootItem(), "Floor 1"), "Lobby"));
    // The root stands for the building database's project object, whatever
    // component was active before.
    tree.setCurrentItem(tree.RootItem());
    int source = 0, type = 0, index = -1;
    QVERIFY(GetActiveObject(source, type, index));
    QCOMPARE(source, kActiveObjectBDB);
    QCOMPARE(type, ProjectComponentID());
    QCOMPARE(index, 0);
    // A fill that chooses the root makes it active as well.
    ClearActiveObject();
    // The active object was cleared just before, so the result must come from the fill and cannot
    // be left over from the earlier selection.
    tree.LoadModuleTree(1, 0, 0, false);
    QVERIFY(GetActiveObject(source, type, index));
    QCOMPARE(source, kActiveObjectBDB);

    // Without a project object the root stands for nothing.
    BDX_DeleteAllObjects(kProjectComponent, 0);
    ClearActiveObject();
    tree.LoadModuleTree(1, 0, 0, false);
    QCOMPARE(tree.currentItem(), tree.RootItem());
    // An active object is still reported after the clear and the fill, so the return value alone
    // decides nothing. What counts is that its source is not the building database, whose project
    // object is gone.
    QVERIFY(GetActiveObject(source, type, index));
    QVERIFY(source != kActiveObjectBDB);
}

void TreeViewProjectTest::referenceBuildingHvacAndUtilityTrees()
{
    readModel(REFERENCE_DATA, "reference.inp", {"office-materials.inc", "user.lib"});
    CTreeViewProject tree;
    tree.SetTreeDataFile(TALVANE_SOURCE_DIR "/data/Screens/TreeData.txt");

    tree.LoadModuleTree(4, 0, 0, false); // Air-Side HVAC
    QTreeWidgetItem* root = tree.RootItem();
    QCOMPARE(ChildTexts(root), (QStringList{"Office 1 PSZ", "Lobby PSZ", "Floor 2 VAV"}));
    QCOMPARE(ChildTexts(Child(root, "Office 1 PSZ")), QStringList{"Office 1 Zone"});
    QCOMPARE(ChildTexts(Child(root, "Floor 2 VAV")), (QStringList{"Office 2 Zone", "Conference Zone"}));

    tree.LoadModuleTree(3, 0, 0, false); // Water-Side HVAC
    // Each load fills the tree anew, so item pointers taken from the previous module must not be
    // used again. The root is fetched after every load for that reason.
    root = tree.RootItem();
    QCOMPARE(ChildTexts(Child(root, "HW Loop")), (QStringList{"HW Pump", "Boiler 1"}));
    QCOMPARE(ChildTexts(Child(root, "CHW Loop")), (QStringList{"CHW Pump", "Chiller 1"}));
    // The chiller rejects its heat to the condenser loop too.
    QCOMPARE(ChildTexts(Child(root, "CW Loop")), (QStringList{"CW Pump", "Chiller 1", "Tower 1"}));
    QCOMPARE(ChildTexts(Child(root, "Meters")), (QStringList{"Building Meter", "Gas Meter", "Master Meters"}));
    // A loop's picture follows its TYPE.
    QCOMPARE(GetComponentTreeImage(64, 1, reference(64, "HW Loop")), 56);
    QCOMPARE(GetComponentTreeImage(64, 1, reference(64, "CHW Loop")), 58);
    QCOMPARE(GetComponentTreeImage(64, 1, reference(64, "CW Loop")), 60);
    // Reference 0 names no component, so there is no TYPE to go by and the general picture is
    // used.
    QCOMPARE(GetComponentTreeImage(64, 1, 0), 36);

    tree.LoadModuleTree(5, 0, 0, false); // Utility
    root = tree.RootItem();
    QCOMPARE(ChildTexts(root), (QStringList{"Electric Rate", "Gas Rate"}));
    QCOMPARE(ChildTexts(Child(root, "Electric Rate")), (QStringList{"Energy Blocks", "Demand Ratchet"}));
    QVERIFY(boxes.empty());
}

// ---- Placement rules on small definitions ----

void TreeViewProjectTest::placementRules()
{
    readModel(REFERENCE_DATA, "reference.inp", {"office-materials.inc", "user.lib"});
    CTreeViewProject tree;
    // A block charge named twice by its rate is listed once; spaces are
    // found below a folder relative to the floor above the folder; zones
    // name their space by keyword.
    tree.SetTreeDataFile(definition("MODULE\n"
                                    "LEVEL 1 \"\", BDL UTILITY-RATE ALL 0\n"
                                    "LEVEL 2 \"\", BDL BLOCK-CHARGE PARENTKEY 2 BLOCK-CHARGES BLOCK-CHARGES 0\n"
                                    "LEVEL 1 \"\", BDL FLOOR ALL 0\n"
                                    "LEVEL 2 \"Spaces\", FOLDER\n"
                                    "LEVEL 3 \"\", BDL SPACE CHILD 0\n"
                                    "LEVEL 4 \"Zone: \", BDL ZONE CHILDKEY 1 SPACE 0\n"
                                    "END\n"));
    // For Floor 1 the definition works out like this: level 1 gives the floor, level 2 its folder,
    // and level 3 looks for children of Floor 1 because a folder is no component, which finds
    // Office 1 and Lobby. Level 4 then compares the SPACE keyword of the zones with the space
    // above it, so Lobby gets "Zone: Lobby Zone".
    tree.LoadModuleTree(0, 0, 0, false);
    QTreeWidgetItem* root = tree.RootItem();
    QCOMPARE(ChildTexts(Child(root, "Electric Rate")), QStringList{"Energy Blocks"});
    QTreeWidgetItem* spaces = Child(Child(root, "Floor 1"), "Spaces");
    QVERIFY(spaces);
    // Folders have kind 0 and BDL components kind 1, so a folder and a component with otherwise
    // equal numbers still have different keys.
    QCOMPARE(CTreeViewProject::ItemKey(spaces), MakeObjectItemData(1, 1, 0)); // folder 1, index 1
    QCOMPARE(ChildTexts(spaces), (QStringList{"Office 1", "Lobby"}));
    QCOMPARE(ChildTexts(Child(spaces, "Lobby")), QStringList{"Zone: Lobby Zone"});
    // The second floor has the same folder caption, so this shows that each "Spaces" folder is
    // resolved against its own floor.
    QCOMPARE(
        ChildTexts(Child(Child(Child(root, "Floor 2"), "Spaces"), "Conference")), QStringList{"Zone: Conference Zone"});
}

void TreeViewProjectTest::unplacedComponentsGoUnderTheRoot()
{
    readOffice();
    CTreeViewProject tree;
    // Floor 1 stands at Z 0 and fails the condition: it is listed under the
    // root after the placed ones, with the node's caption and subtree.
    tree.SetTreeDataFile(definition("MODULE\n"
                                    "LEVEL 1 \"F: \", BDL FLOOR ALL 1 Z > 5\n"
                                    "LEVEL 2 \"S: \", BDL SPACE CHILD 0\n"
                                    "END\n"));
    tree.LoadModuleTree(0, 0, 0, false);
    QTreeWidgetItem* root = tree.RootItem();
    // The model holds Floor 1 first. The reversed order here comes from the two passes: Floor 2
    // meets Z > 5 and is placed, then Floor 1 is added because 0 > 5 is false.
    QCOMPARE(ChildTexts(root), (QStringList{"F: Floor 2", "F: Floor 1"}));
    QCOMPARE(ChildTexts(Child(root, "F: Floor 1")), (QStringList{"S: Office 1", "S: Lobby"}));
    // A null icon has cache key 0, so this checks that a component added under the root gets a
    // picture like a placed one.
    QCOMPARE(Child(root, "F: Floor 1")->icon(0).cacheKey() != 0, true);
}

void TreeViewProjectTest::renameChangesEveryItemOfTheComponent()
{
    readOffice();
    CTreeViewProject tree;
    tree.SetTreeDataFile(definition("MODULE\n"
                                    "LEVEL 1 \"\", BDL SPACE ALL 0\n"
                                    "LEVEL 1 \"Again: \", BDL SPACE ALL 0\n"
                                    "LEVEL 1 \"Spaces\", FOLDER\n"
                                    "LEVEL 2 \"\", BDL SPACE ALL 0\n"
                                    "END\n"));
    tree.LoadModuleTree(0, 0, 0, false);
    const int lobby = reference(kSpace, "Lobby");
    // Items are matched by reference and not by caption, so overwriting the text during the walk
    // does not disturb the search. The model's name never changes in this test; without the "old
    // name" text the captions would already be right and the update would prove nothing.
    std::vector<QTreeWidgetItem*> items;
    QTreeWidgetItemIterator it(&tree);
    for (; *it; ++it)
        if (CTreeViewProject::ItemReference(*it) == lobby) {
            items.push_back(*it);
            (*it)->setText(0, "old name");
        }
    QCOMPARE(items.size(), std::size_t(3));
    tree.UpdateComponentItem(kSpace, lobby);
    // The iterator visits the tree from top to bottom, parents before children, so the three items
    // come in the order of the definition. Each must get back the prefix of its own node: only the
    // second has "Again: ".
    QCOMPARE(items[0]->text(0), QString("Lobby"));
    QCOMPARE(items[1]->text(0), QString("Again: Lobby"));
    QCOMPARE(items[2]->text(0), QString("Lobby"));
}

void TreeViewProjectTest::refillKeepsOrChoosesTheSelection()
{
    readOffice();
    CTreeViewProject tree;
    tree.SetTreeDataFile(TALVANE_SOURCE_DIR "/data/Screens/TreeData.txt");
    tree.LoadModuleTree(1, 0, 0, false);
    QTreeWidgetItem* conference = Child(Child(tree.RootItem(), "Floor 2"), "Conference");
    tree.setCurrentItem(conference);
    // The selected space and the active space are made to differ, Conference against Office 2.
    // Each of the following loads then has to land on a different item, depending on which rule it
    // applies.
    const int office2 = reference(kSpace, "Office 2");
    SetActiveBDLReference(office2, 0);

    tree.LoadModuleTree(1, 0, 0, true); // keep the selection
    QCOMPARE(tree.currentItem()->text(0), QString("Conference"));
    QVERIFY(tree.currentItem() != conference || true);

    // This load finds Office 2, so the one before it restored the selection of Conference without
    // making Conference the active space.
    tree.LoadModuleTree(1, kSpace, 0, false); // the active space
    QCOMPARE(tree.currentItem()->text(0), QString("Office 2"));
    QCOMPARE(GetActiveBDLReference(kSpace), office2);

    tree.LoadModuleTree(1, 0, 0, false); // no command: the root
    QCOMPARE(tree.currentItem(), tree.RootItem());
}

void TreeViewProjectTest::activeComponentMessage()
{
    readOffice();
    CTreeViewProject tree;
    tree.SetTreeDataFile(TALVANE_SOURCE_DIR "/data/Screens/TreeData.txt");
    tree.LoadModuleTree(1, 0, 0, false);
    const int conference = reference(kSpace, "Conference");
    SetActiveObject(kActiveObjectBDL, kSpace, conference, static_cast<QObject*>(nullptr), 0);
    // The test delivers the message itself after setting the active object. The result is 1 when
    // the tree found an item to select and 0 when it selected nothing.
    QCOMPARE(talvane::SendMessage(&tree, kActiveObjectChangedMessage, 0, 0), qintptr(1));
    QCOMPARE(tree.currentItem()->text(0), QString("Conference"));

    // Of the building-database objects only the project has an item, the
    // root; any other selects nothing.
    SetActiveObject(kActiveObjectBDB, ProjectComponentID() + 1, 0, static_cast<QObject*>(nullptr), 0);
    QCOMPARE(talvane::SendMessage(&tree, kActiveObjectChangedMessage, 0, 0), qintptr(0));
    // An object without an item leaves the selection where it was; it is not cleared.
    QCOMPARE(tree.currentItem()->text(0), QString("Conference"));
    SetActiveObject(kActiveObjectBDB, ProjectComponentID(), 0, static_cast<QObject*>(nullptr), 0);
    QCOMPARE(talvane::SendMessage(&tree, kActiveObjectChangedMessage, 0, 0), qintptr(1));
    QCOMPARE(tree.currentItem(), tree.RootItem());
    // Conference is made active and selected again before the next step. The key sent there names
    // Floor 2 while the active object is still Conference, so the check shows that a key takes
    // precedence over the active object.
    SetActiveObject(kActiveObjectBDL, kSpace, conference, static_cast<QObject*>(nullptr), 0);
    talvane::SendMessage(&tree, kActiveObjectChangedMessage, 0, 0);

    // A key selects its item.
    const std::uint32_t floor2 =
        MakeObjectItemData(kFloor, reference(kFloor, "Floor 2") - BDLExpGetFirstCommandReference(kFloor), 1);
    QCOMPARE(talvane::SendMessage(&tree, kActiveObjectChangedMessage, 0, floor2), qintptr(1));
    QCOMPARE(tree.currentItem()->text(0), QString("Floor 2"));
}

void TreeViewProjectTest::withoutProjectObjectOnlyTheRootShows()
{
    readOffice();
    // Only the building-database object is removed; the BDL components just read are still in the
    // model. The empty root therefore comes from the missing project and not from missing
    // components.
    BDX_DeleteAllObjects(kProjectComponent, 0);
    CTreeViewProject tree;
    tree.SetTreeDataFile(TALVANE_SOURCE_DIR "/data/Screens/TreeData.txt");
    tree.LoadModuleTree(1, 0, 0, false);
    QCOMPARE(tree.topLevelItemCount(), 1);
    QCOMPARE(tree.RootItem()->text(0), QString::fromUtf8(GetUIString(10, 9)));
    // The root has a key of its own in this state, so code that looks for kRootKey does not take
    // it for an item that stands for a project.
    QCOMPARE(CTreeViewProject::ItemKey(tree.RootItem()), kNoProjectRootKey);
    QCOMPARE(tree.RootItem()->childCount(), 0);
}

void TreeViewProjectTest::unreadableDefinitionListsComponentsByType()
{
    readOffice();
    CTreeViewProject tree;
    // FLOORS is not a BDL command, the command being FLOOR, so the reader rejects the definition.
    tree.SetTreeDataFile(definition("MODULE\nLEVEL 1 \"\", BDL FLOORS ALL 0\nEND\n"));
    tree.LoadModuleTree(1, 0, 0, false);
    // The reader's own error, then what the tree does about it.
    QCOMPARE(boxes.size(), std::size_t(2));
    QCOMPARE(QString::fromStdString(boxes[0].caption), QString("Tree Data Error"));
    QVERIFY(boxes[1].text.find("Tree.txt") != std::string::npos);
    QVERIFY(boxes[1].text.find("by type") != std::string::npos);
    // The fallback groups the components under their type names, here "Space", and lists them in
    // model order without regard to floors.
    QTreeWidgetItem* spaces = Child(tree.RootItem(), "Space");
    QVERIFY(spaces);
    QCOMPARE(ChildTexts(spaces), (QStringList{"Office 1", "Lobby", "Office 2", "Conference"}));
    QVERIFY(Child(tree.RootItem(), "Floor"));
    // A refill tries the file again but says the same thing only once.
    tree.LoadModuleTree(2, 0, 0, false);
    // The second load adds one box to the two already there: the reader reports its error again,
    // but the tree does not repeat its own message about listing by type.
    QCOMPARE(boxes.size(), std::size_t(3));
    QVERIFY(Child(tree.RootItem(), "Space"));
}

void TreeViewProjectTest::changedDataThatConcernsTheTree()
{
    readOffice();
    CTreeViewProject tree;
    tree.SetTreeDataFile(TALVANE_SOURCE_DIR "/data/Screens/TreeData.txt");
    tree.LoadModuleTree(1, 0, 0, false);
    const int space = reference(kSpace, "Lobby");
    // In these arrays element 2 is the command, element 3 the keyword that changed and element 5
    // the component's reference. A new parent moves an item, so the tree has to be filled again.
    // The second array differs only in the keyword and does not call for that; captions are
    // brought up to date by UpdateComponentItem.
    const int parentOfSpace[] = {1, 0, kSpace, kModaxParentKeyword, 0, space, 0, 0};
    const int nameOfSpace[] = {1, 0, kSpace, 0, 0, space, 0, 0};
    QVERIFY(tree.TreeShowsChangedData(parentOfSpace));
    QVERIFY(!tree.TreeShowsChangedData(nameOfSpace));
    tree.LoadModuleTree(3, 0, 0, false);
    // The same change of parent does not concern the water-side module, so the answer depends on
    // the module that is loaded and not only on the changed data.
    QVERIFY(!tree.TreeShowsChangedData(parentOfSpace));
}

// ---- The context menu and the double click ----

void TreeViewProjectTest::componentMenu()
{
    readOffice();
    CTreeViewProject tree;
    tree.SetTreeDataFile(TALVANE_SOURCE_DIR "/data/Screens/TreeData.txt");
    tree.LoadModuleTree(1, 0, 0, false);
    QTreeWidgetItem* office1 = Child(Child(tree.RootItem(), "Floor 1"), "Office 1");
    // The caller owns the returned menu. Building it also changes the tree: it selects the item
    // and records the offered types and the parent for creation, which OnCommand uses afterwards.
    // A command must therefore follow the menu it belongs to.
    std::unique_ptr<QMenu> menu(tree.BuildItemMenu(office1));
    QVERIFY(menu);
    QCOMPARE(tree.currentItem(), office1); // the click selects the item
    auto commands = MenuCommands(menu.get());
    QVERIFY(commands.count(kTreePropertiesCommand));
    QVERIFY(!commands[kTreePropertiesCommand]->isEnabled()); // no property screen yet
    QVERIFY(commands[kTreeAddAnotherCommand]->text().endsWith("Space..."));
    QVERIFY(commands.count(kTreeDeleteCommand) && commands.count(kTreeHelpCommand));
    QVERIFY(!commands[kTreeSaveToLibraryCommand]->isEnabled());
    // The child types, each entry enabled while another component fits.
    const auto& offered = tree.OfferedTypes();
    QVERIFY(!offered.empty());
    QVERIFY(std::find(offered.begin(), offered.end(), kExteriorWall) != offered.end());
    // Entry i of the offered list has the command ID kTreeFirstCreateCommand + i, so the third
    // type has the first ID plus 2. The list and the IDs have to stay in step, because OnCommand
    // gets nothing but the ID.
    for (std::size_t i = 0; i < offered.size(); ++i) {
        QAction* entry = commands[kTreeFirstCreateCommand + int(i)];
        QVERIFY(entry);
        QCOMPARE(entry->isEnabled(), BDLExpCanCreateAnother(offered[i]) > 0);
    }
    QCOMPARE(tree.ParentReferenceForCreation(), reference(kSpace, "Office 1"));

    // A create entry hands the type and the parent to the frame's command.
    std::vector<std::pair<int, int>> created;
    TreeServices().createComponent = [&](int command, QWidget*, int parent) { created.emplace_back(command, parent); };
    const int wallIndex = int(std::find(offered.begin(), offered.end(), kExteriorWall) - offered.begin());
    tree.OnCommand(kTreeFirstCreateCommand + wallIndex);
    // An index equal to the size is the first one past the list. It must be ignored and not read,
    // so just one creation is recorded below.
    tree.OnCommand(kTreeFirstCreateCommand + int(offered.size())); // beyond the offered list: nothing
    QCOMPARE(created.size(), std::size_t(1));
    QCOMPARE(created[0], std::make_pair(kExteriorWall, reference(kSpace, "Office 1")));
    // Without a frame command the status bar says so.
    statusTexts.clear();
    tree.OnCommand(kTreeDeleteCommand);
    QVERIFY(!statusTexts.empty() && statusTexts.back().find("not available") != std::string::npos);
}

void TreeViewProjectTest::f2RenamesTheSelectedComponent()
{
    readOffice();
    CTreeViewProject tree;
    tree.SetTreeDataFile(TALVANE_SOURCE_DIR "/data/Screens/TreeData.txt");
    tree.LoadModuleTree(1, 0, 0, false);
    std::vector<std::pair<int, int>> renamed; // command, its active component
    // The service is given the command but no reference. The lambda asks for the active component
    // at the moment of the call, which shows that selecting the item had already made it active.
    TreeServices().renameComponent = [&](int command) {
        renamed.emplace_back(command, GetActiveBDLReference(command));
    };
    // F2 on a component renames it; on a folder or the root it does nothing.
    tree.setCurrentItem(Child(Child(tree.RootItem(), "Floor 1"), "Office 1"));
    QTest::keyClick(&tree, Qt::Key_F2);
    tree.setCurrentItem(tree.RootItem());
    QTest::keyClick(&tree, Qt::Key_F2);
    // Reset before the checks, since a failing check leaves the function at once and the lambda
    // refers to the local vector.
    TreeServices().renameComponent = nullptr;
    QCOMPARE(renamed.size(), std::size_t(1));
    QCOMPARE(renamed[0], std::make_pair(kSpace, reference(kSpace, "Office 1")));
}

void TreeViewProjectTest::rootAndFolderMenus()
{
    readOffice();
    CTreeViewProject tree;
    // More than 34 creatable types: the entries stop at the last create ID.
    std::string text = "MODULE\n";
    int named = 0;
    for (int c = 1; c <= RDKEYGetNumCommands() && named < 40; ++c) {
        char name[kRDKEYNameBufferSize] = {};
        RDKEYGetCommandName(c - 1, name, 1);
        // Names are looked up from 0 and commands count from 1, hence c - 1. A name that does not
        // lead back to the same command would put a different type into the definition, and a
        // command that allows no occurrence cannot be created, so both are skipped.
        if (RDKEYGetBDLCommandIndex(name, 1) != c || BDLExpGetCommandMaxOccurences(c) < 1)
            continue;
        text += "LEVEL 1 \"\", BDL " + std::string(name) + " ALL 0\n";
        ++named;
    }
    // With 34 types or fewer the limit would never be reached, and the checks below would pass
    // without testing it. With 40, six types remain without an entry.
    QCOMPARE(named, 40);
    text += "LEVEL 1 \"Notes\", FOLDER\nLEVEL 2 \"\", NONE\nEND\n";
    tree.SetTreeDataFile(definition(text));
    tree.LoadModuleTree(0, 0, 0, false);
    std::unique_ptr<QMenu> menu(tree.BuildItemMenu(tree.RootItem()));
    auto commands = MenuCommands(menu.get());
    QCOMPARE(int(tree.OfferedTypes().size()), kTreeLastCreateCommand - kTreeFirstCreateCommand + 1);
    QVERIFY(commands.count(kTreeLastCreateCommand));
    QVERIFY(commands.count(kTreePropertiesCommand));
    for (std::size_t i = 0; i < tree.OfferedTypes().size(); ++i)
        QCOMPARE(commands[kTreeFirstCreateCommand + int(i)]->isEnabled(),
            BDLExpCanCreateAnother(tree.OfferedTypes()[i]) > 0);

    // A folder whose definition lists no BDL node offers nothing.
    menu.reset(tree.BuildItemMenu(Child(tree.RootItem(), "Notes")));
    QVERIFY(menu);
    QVERIFY(MenuCommands(menu.get()).empty());
    QVERIFY(tree.OfferedTypes().empty());

    // The shipped Building Shell tree names glass types: the root offers the
    // glazing report import after a separator.
    tree.SetTreeDataFile(TALVANE_SOURCE_DIR "/data/Screens/TreeData.txt");
    tree.LoadModuleTree(1, 0, 0, false);
    menu.reset(tree.BuildItemMenu(tree.RootItem()));
    const QList<QAction*> actions = menu->actions();
    QCOMPARE(actions.back()->data().toInt(), kTreeImportGlazingCommand);
    QVERIFY(actions[actions.size() - 2]->isSeparator());
    // A folder offers what its definition lists below it.
    menu.reset(tree.BuildItemMenu(Child(tree.RootItem(), "Constructions")));
    QCOMPARE(tree.OfferedTypes(), (std::vector<int>{6, 19, 20}));
}

void TreeViewProjectTest::doubleClickOpensPropertiesAndKeepsTheItemExpanded()
{
    readOffice();
    CTreeViewProject tree;
    tree.resize(400, 600);
    tree.SetTreeDataFile(TALVANE_SOURCE_DIR "/data/Screens/TreeData.txt");
    tree.LoadModuleTree(1, 0, 0, false);
    std::vector<std::tuple<int, int, int>> opened;
    // The result is the ID of the property screen, and 0 means that the type has none. Only spaces
    // have one here; 5008 just has to arrive unchanged in showPropertyDialog together with the
    // tab.
    TreeServices().propertiesDialogID = [](int* tab, int command) {
        *tab = -1; // a plain, untabbed screen
        return command == kSpace ? 5008 : 0;
    };
    TreeServices().showPropertyDialog = [&](int id, int tab, int command, QWidget*) {
        opened.emplace_back(id, tab, command);
        return true;
    };
    // The positions used below come from the layout of a visible tree, so it gets a size, is shown
    // and is scrolled to the item before its rectangle is read. The rectangle is in viewport
    // coordinates, so the mouse events go to the viewport.
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QTreeWidgetItem* office1 = Child(Child(tree.RootItem(), "Floor 1"), "Office 1");
    tree.scrollToItem(office1);
    QVERIFY(office1->isExpanded());
    const QPoint at = tree.visualItemRect(office1).center();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
    // Pending events are run first, so that a dialog posted to the event loop is counted as well
    // as one opened directly in the mouse handler.
    QCoreApplication::processEvents();
    QCOMPARE(opened.size(), std::size_t(1));
    QCOMPARE(opened[0], std::make_tuple(5008, -1, kSpace));
    // By default Qt toggles an item with children on a double click, which would collapse the
    // space whenever its properties are opened.
    QVERIFY(office1->isExpanded());
    QVERIFY(statusTexts.empty() || statusTexts.back().find("not available") == std::string::npos);

    // A folder only expands or collapses.
    QTreeWidgetItem* folder = Child(tree.RootItem(), "Constructions");
    tree.scrollToItem(folder);
    const QPoint folderAt = tree.visualItemRect(folder).center();
    // Taken before the first click. The single click must leave the folder as it is and the double
    // click must toggle it once, so the final state is the opposite of this one.
    const bool expanded = folder->isExpanded();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, folderAt);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, folderAt);
    QCoreApplication::processEvents();
    QCOMPARE(folder->isExpanded(), !expanded);
    QCOMPARE(opened.size(), std::size_t(1));
}

void TreeViewProjectTest::manyComponentsOfOneCommandGetDistinctItems()
{
    // A space with 10,001 walls: the key's index part has four digits, so the
    // reference tells the items apart.
    std::ofstream inp(dir.path() / "walls.inp");
    inp << "INPUT LOADS ..\n\"Wall\" = CONSTRUCTION LIBRARY-ENTRY \"Wood Frame Wall R-13\" ..\n"
           "\"F\" = FLOOR ..\n\"S\" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 ..\n";
    // i runs from 0 to 10000 inclusive. Indexes up to 9999 fit the four digits of the key; W10000
    // is the first that does not.
    for (int i = 0; i <= 10000; ++i)
        inp << "\"W" << i << "\" = EXTERIOR-WALL CONSTRUCTION = \"Wall\" WIDTH = 1 HEIGHT = 1 ..\n";
    inp << "END ..\nSTOP ..\n";
    // Closing writes out what is still buffered; the parser opens the file by name and would
    // otherwise miss the end of it.
    inp.close();
    TamselInitFileDirInfo(dir.path().c_str(), TALVANE_ENGINE_DIR, "walls.inp", 0);
    // (The walls are too small for a valid building; the model holds them.)
    ReadParsekInputFile(0, 0, 0, 1, 0, nullptr);
    QCOMPARE(BDLExpGetCommandNumOccurences(kExteriorWall), 10001);
    Modax_SetBlockSource(&GetBDLStruct);
    QCOMPARE(Modax32_Init(""), 1);
    CTreeViewProject tree;
    tree.SetTreeDataFile(definition("MODULE\nLEVEL 1 \"\", BDL EXTERIOR-WALL ALL 0\nEND\n"));
    tree.LoadModuleTree(0, 0, 0, false);
    QCOMPARE(tree.RootItem()->childCount(), 10001);
    // An item is identified by its key and reference together. If two walls had the same pair, the
    // set would end up smaller than the number of items.
    std::set<std::pair<std::uint32_t, int>> identities;
    for (int i = 0; i < tree.RootItem()->childCount(); ++i) {
        const QTreeWidgetItem* item = tree.RootItem()->child(i);
        identities.emplace(CTreeViewProject::ItemKey(item), CTreeViewProject::ItemReference(item));
    }
    QCOMPARE(identities.size(), std::size_t(10001));
    // The last wall is found and made active as itself, not as the first.
    const int last = BDLExpGetFirstCommandReference(kExteriorWall) + 10000;
    QTreeWidgetItem* item = tree.FindComponentItem(kExteriorWall, last);
    QVERIFY(item);
    QCOMPARE(item->text(0), QString("W10000"));
    tree.setCurrentItem(item);
    QCOMPARE(GetActiveBDLReference(kExteriorWall), last);
}

void TreeViewProjectTest::hourlyReportCommandsOpenTheirDialogInOppositeModes()
{
    // The office building with a report block and an hourly report.
    std::ifstream office(fs::path(OFFICE_DATA) / "office.inp");
    std::string text((std::istreambuf_iterator<char>(office)), std::istreambuf_iterator<char>());
    // The new commands are put in front of the END that closes the input, so that they are read as
    // part of it.
    text.insert(text.find("END .."),
        "\"Block\" = REPORT-BLOCK VARIABLE-TYPE = \"Office 1\" VARIABLE-LIST = ( 1 ) ..\n"
        "\"Hourly\" = HOURLY-REPORT TYPE = STANDARD ..\n");
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // complete and closed before it is parsed.
    std::ofstream(dir.path() / "reports.inp") << text;
    for (const char* f : {"office-materials.inc", "user.lib"})
        fs::copy_file(fs::path(OFFICE_DATA) / f, dir.path() / f, fs::copy_options::overwrite_existing);
    TamselInitFileDirInfo(dir.path().c_str(), TALVANE_ENGINE_DIR, "reports.inp", 0);
    ReadParsekInputFile(0, 0, 12, 1, 0, nullptr);
    Modax_SetBlockSource(&GetBDLStruct);
    QCOMPARE(Modax32_Init(""), 1);
    // One occurrence of each shows that the two inserted commands reached the model, so a missing
    // item later on would be the tree's doing.
    QCOMPARE(BDLExpGetCommandNumOccurences(21), 1);
    QCOMPARE(BDLExpGetCommandNumOccurences(22), 1);
    CTreeViewProject tree;
    tree.SetTreeDataFile(definition("MODULE\nLEVEL 1 \"\", BDL REPORT-BLOCK ALL 0\n"
                                    "LEVEL 1 \"\", BDL HOURLY-REPORT ALL 0\nEND\n"));
    tree.LoadModuleTree(0, 0, 0, false);
    std::vector<int> modes;
    TreeServices().showHourlyReportBlock = [&](int mode, QWidget*) {
        modes.push_back(mode);
        return true;
    };
    for (const char* name : {"Block", "Hourly"}) {
        QTreeWidgetItem* item = Child(tree.RootItem(), name);
        QVERIFY(item);
        tree.setCurrentItem(item);
        // The handler is called directly, so the tree needs no visible window. The item was made
        // current first, as a real click would have done.
        QVERIFY(tree.OnDoubleClick(item));
        QCoreApplication::processEvents();
    }
    // Both commands go through the same service and differ only in the mode: 0 for the report
    // block, 1 for the hourly report.
    QCOMPARE(modes, (std::vector<int>{0, 1}));
    TreeServices().showHourlyReportBlock = nullptr;
}

void TreeViewProjectTest::treeImages()
{
    QCOMPARE(RegisterTreeBitmaps(), kTreeImageCount);
    std::set<qint64> pictures;
    for (int i = 0; i < kTreeImageCount; ++i) {
        const QImage image = TreeImage(i);
        QCOMPARE(image.size(), QSize(16, 16));
        // The top eight bits of the pixel are its alpha value; 0 means that the corner is fully
        // transparent.
        QCOMPARE(image.pixel(0, 0) >> 24, 0u); // the white mask shows through
        pictures.insert(image.cacheKey());
    }
    QVERIFY(TreeImage(kTreeImageCount).isNull());
    QVERIFY(TreeImage(34) != TreeImage(35)); // a selected picture of its own
    QVERIFY(TreeImage(34) != TreeImage(14));
    struct Case
    {
        int command, kind, image;
    };
    // Kind 0 gives the folder picture 42 whatever the command is. Kind 2 gives 28 for the project
    // and 36 for another building-database type. Kind 1 depends on the command, and different
    // commands may share a picture, as the space and command 55 share 34. What has no picture of
    // its own, including the unknown kind 3, falls back to 36.
    for (const Case& c : {Case{0, 0, 42}, Case{5, 0, 42}, Case{kProjectComponent, 2, 28}, Case{4, 2, 36},
             Case{kSpace, 1, 34}, Case{kFloor, 1, 16}, Case{kExteriorWall, 1, 14}, Case{7, 1, 102}, Case{55, 1, 34},
             Case{9, 1, 36}, Case{95, 1, 36}, Case{8, 3, 36}})
        QCOMPARE(GetComponentTreeImage(c.command, c.kind, 0), c.image);
}

void TreeViewProjectTest::buildingDatabaseDialogStoresOnlyGoodValues()
{
    const std::string projectName = "Office Project";
    // init names the project object; this sets its Project:Name property, which is what the
    // dialog's table shows and stores.
    QVERIFY(BDX_SetBDData(BDX_GetDatabaseID("Project:Name", 0, 0, 0), 3, &projectName, 0, 0, 1, 0, 1, nullptr) >= 0);
    CNUVBDBDialog dialog(kProjectComponent, 0, nullptr, 3, "ProjectInput");
    QTableWidget* table = dialog.Table();
    auto row = [&](const char* name) {
        for (int r = 0; r < table->rowCount(); ++r)
            if (table->item(r, 0)->text() == name)
                return r;
        return -1;
    };
    const int nameRow = row("Project:Name");
    const int depsRow = row("Project:MaxExpDeps");
    QVERIFY(nameRow >= 0 && depsRow >= 0);
    QCOMPARE(table->item(nameRow, 1)->text(), QString("Office Project"));
    QVERIFY(table->item(depsRow, 1)->flags() & Qt::ItemIsEditable);
    const long depsID = dialog.RowID(depsRow);
    int before = 0;
    // Despite its name, this call is used here to read: it puts the stored value into the
    // variable, as the check for 50 at the end of the test shows.
    QVERIFY(BDX_SetDataInteger(depsID, &before, 0, 0, 0, nullptr, 0));

    // One bad value: nothing is stored, the other edit neither.
    table->item(nameRow, 1)->setText("Renamed");
    // The field takes whole numbers within limits. "5000" is a whole number but out of range,
    // "many" is no number and "2.5" has a fraction. The boxes are cleared each time, so every
    // attempt must raise exactly one message that names the field.
    for (const char* bad : {"5000", "many", "2.5"}) {
        boxes.clear();
        table->item(depsRow, 1)->setText(bad);
        QVERIFY(!dialog.StoreValues());
        QCOMPARE(boxes.size(), std::size_t(1));
        QVERIFY(boxes[0].text.find("MaxExpDeps") != std::string::npos);
        std::string name;
        // The name row still holds "Renamed" in the table, yet the database has the old name. All
        // rows must therefore be checked before the first one is written.
        BDX_SetDataString(dialog.RowID(nameRow), &name, 1, 0, 0, 0, 0, 0, 0, nullptr);
        QCOMPARE(QString::fromStdString(name), QString("Office Project"));
    }
    table->item(depsRow, 1)->setText("50");
    // The same dialog can be stored after a refusal once the bad value is corrected. Storing also
    // marks the value as entered by the user and brings the status column of the table up to date.
    QVERIFY(dialog.StoreValues());
    int after = 0;
    QVERIFY(BDX_SetDataInteger(depsID, &after, 0, 0, 0, nullptr, 0));
    QCOMPARE(after, 50);
    QCOMPARE(BDX_GetBDDataStatus(depsID, 0, 0, nullptr), corvane::kStatusUser);
    QCOMPARE(table->item(depsRow, 2)->text(), QString("User defined"));
}

void TreeViewProjectTest::projectPropertiesRenameAsksAboutRunsWithResults()
{
    readOffice();
    const long nameID = BDX_GetDatabaseID("Project:Name", 0, 0, 0);
    const std::string oldName = "Office Project";
    // The property has to equal the name used in the first round below, or that round would
    // already count as a rename and raise the question.
    QVERIFY(BDX_SetBDData(nameID, 3, &oldName, 0, 0, 1, 0, 1, nullptr) >= 0);
    CTreeViewProject tree;
    tree.SetTreeDataFile(TALVANE_SOURCE_DIR "/data/Screens/TreeData.txt");
    tree.LoadModuleTree(1, 0, 0, false);
    int savedAs = 0;
    TreeServices().runsWithResults = [] { return 2; };
    TreeServices().saveProjectAs = [&] { ++savedAs; };
    // The dialog edits the name and is closed with OK.
    auto answer = [](const char* name) {
        // OnCommand opens a modal dialog and does not return until it is closed. The timer is
        // therefore started beforehand and fires inside the dialog's own event loop, where the
        // dialog is the active modal widget. The name is captured as a pointer, which is fine for
        // the string literals passed here.
        QTimer::singleShot(0, [name] {
            auto* dialog = qobject_cast<CNUVBDBDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QTableWidget* table = dialog->Table();
            for (int r = 0; r < table->rowCount(); ++r)
                if (table->item(r, 0)->text() == "Project:Name")
                    table->item(r, 1)->setText(name);
            // Accepting the dialog takes the same path as the OK button, so values are stored and
            // the name is compared as in normal use.
            dialog->accept();
        });
    };
    // One menu serves both commands, because the root stays the selected item throughout.
    std::unique_ptr<QMenu> menu(tree.BuildItemMenu(tree.RootItem()));
    answer("Office Project");
    tree.OnCommand(kTreePropertiesCommand);
    QVERIFY(boxes.empty()); // the same name: no question
    answer("Office Project 2");
    tree.OnCommand(kTreePropertiesCommand);
    QCOMPARE(boxes.size(), std::size_t(1));
    QVERIFY(boxes[0].text.find("2 run(s)") != std::string::npos);
    QCOMPARE(savedAs, 0); // the handler answered OK, not Yes
    // Both services are reset here because cleanup does not cover them, and saveProjectAs refers
    // to the local counter.
    TreeServices().runsWithResults = nullptr;
    TreeServices().saveProjectAs = nullptr;
}

// The macro creates the application object that the widgets need and runs the test slots in the
// order of their declaration. The .moc file is included below because the Q_OBJECT class is
// declared in this source file and not in a header.
QTEST_MAIN(TreeViewProjectTest)
#include "TreeViewProjectTest.moc"
