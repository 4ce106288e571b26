// The data-form definitions (reading, errors, finding a form) and the details
// tab on the office building.
#include "common/ProgramSettings.h"
#include "platform/corvane32/Corvane32.h"
#include "talvane/propscreens/BoundControls.h"
#include "talvane/services/DisplayState.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/sheets/DataFormData.h"
#include "talvane/sheets/DataFormView.h"
#include "talvane/tests/OfficeScreens.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/WindowMessage.h"
#include "talvane/workspace/TreeViewProject.h"

#include <QSplitter>
#include <QtTest>

#include <fstream>

using namespace talvane;
using namespace propscreens_test;

// The tests share one loaded building, one INI configuration and the two form stores, so each sets
// the files and the active object it needs. office.boxes collects the reports that would have been
// message boxes, and an empty list stands for a read without complaint.
class DataFormTest : public QObject
{
    Q_OBJECT
    OfficeScreens office;

    std::string write(const std::string& name, const std::string& text)
    {
        const auto path = office.dir.path() / name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be read as soon as the path is returned. An existing file of the same
        // name is overwritten.
        std::ofstream(path) << text;
        return path.string();
    }
    void activateFirstSpace()
    {
        // Position 0 is the first space. The previous object is cleared before the new one is set,
        // so nothing of an earlier test stays active.
        const int reference = Modax_GetReferenceIndex(kSpace, 0);
        SetActiveBDLReference(reference, 0);
        ClearActiveObject();
        SetActiveObject(kActiveObjectBDL, kSpace, reference);
    }

private slots:
    void initTestCase()
    {
        // The text metrics are fixed before any view is laid out.
        SetScreenTextMetrics({7, 16});
        QVERIFY(office.load());
        // The building database with its project, as the program starts it.
        QVERIFY(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0));
        std::string misses;
        // The IDs come from the database opened above, and creating the project needs one of them,
        // so these steps keep their order. The name given here is expected again in the title that
        // treeRootShowsAndEditsTheProject checks.
        LoadCorvaneIDs(misses);
        QVERIFY(shell::GlobalIDs().corvane.Project > 0);
        QVERIFY(BDX_CreateObject(shell::GlobalIDs().corvane.Project, "Project 1", nullptr, 0, 0, 0, 0, 0, 0));
    }
    void init()
    {
        // Qt Test runs init before each test function and each data row. Emptying the two shared
        // stores makes the next view read its files again instead of using forms of the previous
        // test.
        office.boxes.clear();
        BDLFormData().Empty();
        BuildingDatabaseFormData().Empty();
    }
    void readsFormsAndFindsThem();
    void badFilesStayUnloaded_data();
    void badFilesStayUnloaded();
    void viewListsArrayElementsOnRows();
    void unloadedFileIsSaidAgainByTheNextView();
    void shippedFormsLoad();
    void detailsTabOfTheModuleViewShowsTheForm();
    void buildingDatabaseValuesAreEditedInTheForm();
    void databaseFormsAreReadWhenADatabaseObjectIsShown();
    void treeRootShowsAndEditsTheProject();
};

void DataFormTest::readsFormsAndFindsThem()
{
    CDataFormData data(CDataFormData::kBDL);
    // The text mixes what the reader has to accept: a comment line, fields parted by spaces or by
    // commas, an element in brackets, and empty group names and tooltips.
    const std::string path = write("forms.txt",
        "; the forms of the test\n"
        "HDR_COMP SPACE -1 4\n"
        "  HDR_GROUP \"Loads\"\n"
        "    LIGHTING-W/AREA 1 2 \"Lighting\" \"Lighting power\"\n"
        "    EQUIPMENT-W/AREA[2] 0 2 \"Equipment\" \"\"\n"
        "  HDR_GROUP \"\"\n"
        "    AREA 1, 0, \"Area\", \"Floor area\"\n"
        "HDR_COMP SPACE 2 8\n"
        "  HDR_GROUP \"Only type 2\"\n"
        "    AREA 1 0 \"Area\" \"\"\n"
        "HDR_COMP FLOOR -1 0\n"
        "  HDR_GROUP \"Never\"\n"
        "HDR_ENDOFDATA\n");
    // A last token that begins with HDR_END ends the file.
    const int read = data.Read(path);
    // The message is chosen by a condition because front() must not be called on an empty list.
    QVERIFY2(office.boxes.empty(),
        office.boxes.empty() ? "" : qPrintable(QString::fromStdString(office.boxes.front()).replace('\n', ' ')));
    QCOMPARE(read, 1);
    QCOMPARE(int(data.ComponentTypes().size()), 3);
    const CDFDComponentType* any = data.ComponentTypes()[0].get();
    QCOMPARE(any->type, kSpace);
    QCOMPARE(int(any->groups.size()), 2);
    const CDFDProperty& equipment = *any->groups[0]->properties[1];
    // The file counts elements from 1 and dbid from 0, so EQUIPMENT-W/AREA[2] is expected as
    // element 1.
    QCOMPARE(equipment.databaseId, dbid(kSpace, "EQUIPMENT-W/AREA", 1));
    QCOMPARE(equipment.editable, 0);
    QCOMPARE(any->groups[0]->properties[0]->label, std::string("Lighting"));
    QCOMPARE(any->groups[1]->properties[0]->tooltip, std::string("Floor area"));

    // The index is looked up by name in the keyword table, the same source the reader has to agree
    // with.
    const int floor = RDKEYGetBDLCommandIndex("FLOOR", 1);
    struct Case
    {
        int mask, type, subtype;
        const CDFDComponentType* found;
    };
    // Mask 8 passes over the first form, since 4 & 8 is 0, and reaches the second, which takes
    // subtype 2 but not 3. The last case sets every bit, yet ~0 & 0 is still 0.
    const Case cases[] = {
        {4, kSpace, 7, any}, // subtype -1 serves every subtype
        {8, kSpace, 2, data.ComponentTypes()[1].get()}, {8, kSpace, 3, nullptr},
        {1, kSpace, 2, nullptr}, // no shared module bit
        {~0, floor, -1, nullptr}, // mask 0 never matches
    };
    for (const Case& c : cases)
        QCOMPARE(data.FindComponentType(c.mask, c.type, c.subtype), c.found);
}

void DataFormTest::badFilesStayUnloaded_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("box"); // what the report says, empty for none
    // HDR_EDN does not begin with HDR_END, so the file has no end. Read only returns 0 for this;
    // the message for the user comes from the view, as unloadedFileIsSaidAgainByTheNextView shows.
    QTest::newRow("misspelt last header") << "HDR_COMP SPACE -1 1\nHDR_GROUP \"\"\n AREA 1 0 \"Area\" \"\"\nHDR_EDN\n"
                                          << "";
    QTest::newRow("no end") << "HDR_COMP SPACE -1 1\nHDR_GROUP \"\"\n AREA 1 0 \"Area\" \"\"\n"
                            << "";
    // The report quotes the header word that starts the line, not the unknown component name.
    QTest::newRow("unknown component") << "HDR_COMP NO-SUCH-THING -1 1\nHDR_END\n"
                                       << "Invalid line header: 'HDR_COMP'";
    QTest::newRow("unknown property") << "HDR_COMP SPACE -1 1\nHDR_GROUP \"\"\n  NO-SUCH-KEY 1 0 \"x\" \"\"\nHDR_END\n"
                                      << "Invalid key: 'NO-SUCH-KEY'";
    QTest::newRow("element out of range")
        << "HDR_COMP SPACE -1 1\nHDR_GROUP \"\"\n  AREA 1 0 \"x\" \"\"\n  AREA[99999999999] 1 0 \"x\" \"\"\nHDR_END\n"
        << "Invalid key: 'AREA[99999999999]'";
}

void DataFormTest::badFilesStayUnloaded()
{
    QFETCH(QString, text);
    QFETCH(QString, box);
    CDataFormData data(CDataFormData::kBDL);
    // The return value and the state kept in the object have to agree that nothing was loaded.
    QCOMPARE(data.Read(write("bad.txt", text.toStdString())), 0);
    QCOMPARE(data.Loaded(), 0);
    // Rows without an expected report end here, once it is certain that none was made.
    if (box.isEmpty()) {
        QVERIFY(office.boxes.empty());
        return;
    }
    QCOMPARE(int(office.boxes.size()), 1);
    const QString report = QString::fromStdString(office.boxes.front());
    QVERIFY2(report.contains(box), qPrintable(report));
    // The place: the file and the line of the bad name.
    QVERIFY2(report.contains("bad.txt"), qPrintable(report));
    const int line = box.contains("[") ? 4 : box.contains("key") ? 3 : 1;
    QVERIFY2(report.contains(QString::number(line)), qPrintable(report));
    // A file that does not exist gives 0 too, here on an object that has already failed once.
    QCOMPARE(data.Read((office.dir.path() / "missing.txt").string()), 0);
}

void DataFormTest::viewListsArrayElementsOnRows()
{
    activateFirstSpace();
    // A file with only an end line is valid and holds no forms, so any report has to come from the
    // other file. Both paths are set before the view looks for them.
    WriteINIString("files", "BDBScreenFile", write("bdb.txt", "HDR_END\n").c_str());
    // Mask 63 has bits 0 to 5 set, so the form serves modules 0 to 5. EQUIPMENT-W/AREA has no
    // index and spreads over all its defined elements, while LIGHTING-W/AREA[1] asks for one.
    WriteINIString("files", "BDLScreenFile",
        write("bdl.txt",
            "HDR_COMP SPACE -1 63\n"
            "  HDR_GROUP \"Internal loads\"\n"
            "    EQUIPMENT-W/AREA 1 2 \"Equipment\" \"Equipment power\"\n"
            "    LIGHTING-W/AREA[1] 1 2 \"Lighting\" \"Lighting power\"\n"
            "HDR_END\n")
            .c_str());
    CDataFormView view(nullptr, workspace::kModuleLoads);
    view.resize(700, 500);
    view.OnInitialUpdate();
    QVERIFY2(office.boxes.empty(), office.boxes.empty() ? "" : office.boxes.front().c_str());
    QVERIFY(view.Definition());
    const CDFDProperty& equipment = *view.Definition()->groups[0]->properties[0];
    const CDFDProperty& lighting = *view.Definition()->groups[0]->properties[1];
    // One row (and control) per defined element, then the single element.
    const int elements =
        Modax_ArrayOrListMaxOrNumDefined(kSpace, keywordNamed(kSpace, "EQUIPMENT-W/AREA"), 0, -1, 0, -1, 0);
    QVERIFY(elements >= 1);
    QCOMPARE(equipment.elementCount, elements);
    QCOMPARE(equipment.firstControlId, talvane::sheets::kFirstFormControlId);
    // Control IDs run on without a gap: with three equipment elements at F, F + 1 and F + 2,
    // lighting starts at F + 3.
    QCOMPARE(lighting.firstControlId, equipment.firstControlId + elements);
    QCOMPARE(lighting.elementCount, 1);
    for (int k = 0; k < elements; ++k) {
        auto* edit = qobject_cast<CQVCtrlEdit*>(GetDlgItem(view.Canvas(), equipment.firstControlId + k));
        QVERIFY(edit);
        QCOMPARE(edit->DatabaseId(), dbid(kSpace, "EQUIPMENT-W/AREA", k));
        // The elements share the height between the two properties evenly. If lighting is 60 lower
        // and there are three elements, the one with k = 2 lies 60 * 2 / 3 = 40 below the first.
        QCOMPARE(edit->y(), equipment.rowY + k * (lighting.rowY - equipment.rowY) / elements);
    }
    auto* light = qobject_cast<CQVCtrlEdit*>(GetDlgItem(view.Canvas(), lighting.firstControlId));
    QVERIFY(light);
    float value = 0;
    int reserved = 0;
    Modax_RetrieveFloat(dbid(kSpace, "LIGHTING-W/AREA"), value, reserved, 0, 1);
    QCOMPARE(light->text().toDouble(), double(value));
    // A value changed in another tab shows when the tab is entered again.
    const float changed = value + 2.0f;
    QVERIFY(BDLSetData(kSpace, keywordNamed(kSpace, "LIGHTING-W/AREA"), &changed, Modax_GetReferenceIndex(kSpace, 0), 0,
                1, 0, 5, 0, 1, 0, 0, 1, 1, 1) != 0);
    view.EnterTab();
    QCOMPARE(light->text().toDouble(), double(changed));
    // grab renders the canvas without showing a window. The picture goes to the test directory,
    // and to a second place if the environment variable names one.
    view.Canvas()->grab().save(QString::fromStdString((office.dir.path() / "form.png").string()));
    if (qEnvironmentVariableIsSet("DATAFORM_SHOT"))
        view.Canvas()->grab().save(qEnvironmentVariable("DATAFORM_SHOT"));
}

void DataFormTest::unloadedFileIsSaidAgainByTheNextView()
{
    activateFirstSpace();
    WriteINIString("files", "BDBScreenFile", write("bdb.txt", "HDR_END\n").c_str());
    WriteINIString("files", "BDLScreenFile",
        write("bdl.txt", "HDR_COMP SPACE -1 63\n HDR_GROUP \"\"\n  AREA 1 0 \"Area\" \"\"\nHDR_EDN\n").c_str());
    // Each view is destroyed at the end of its pass, and the stores are not emptied between
    // passes. One report after the first view and two after the second prove that a failed read is
    // not remembered as done.
    for (int view = 1; view <= 2; ++view) {
        CDataFormView form(nullptr, workspace::kModuleLoads);
        form.OnInitialUpdate();
        QCOMPARE(int(office.boxes.size()), view);
        QVERIFY(QString::fromStdString(office.boxes.back()).startsWith("Error loading BDL screen data from file"));
    }
}

void DataFormTest::shippedFormsLoad()
{
    // Every name of the shipped forms is known to the keyword tables.
    CDataFormData data(CDataFormData::kBDL);
    const int read = data.Read(TALVANE_SOURCE_DIR "/data/Screens/BDLScreens.txt");
    QVERIFY2(office.boxes.empty(), office.boxes.empty() ? "" : office.boxes.front().c_str());
    QCOMPARE(read, 1);
    // FindComponentType takes a mask, so the module number is turned into its bit.
    QVERIFY(data.FindComponentType(1 << workspace::kModuleLoads, kSpace, -1));
    // Every command with a workspace spreadsheet has a form in some module.
    const CSKQVSpreadConfig* config = nullptr;
    int configs = 0;
    // The loop ends at the first index without a configuration. The mask sets one bit per module,
    // so a count of 6 would give 63, and a failure names the component type that has no form.
    for (; Formbook_GetSpreadConfig(&config, 266, configs) && config; ++configs)
        QVERIFY2(data.FindComponentType((1 << workspace::kModuleCount) - 1, config->commandIndex, -1),
            GetComponentTypeName(config->commandIndex));
    // Without a lower limit the loop above would also pass when it found no configuration and
    // checked nothing.
    QVERIFY(configs >= 30);
    CDataFormData database(CDataFormData::kBuildingDatabase);
    QCOMPARE(database.Read(TALVANE_SOURCE_DIR "/data/Screens/BDBScreens.txt"), 1);
}

void DataFormTest::detailsTabOfTheModuleViewShowsTheForm()
{
    // The shipped forms, through the module's tab view as the frame makes it.
    activateFirstSpace();
    WriteINIString("files", "BDBScreenFile", TALVANE_SOURCE_DIR "/data/Screens/BDBScreens.txt");
    WriteINIString("files", "BDLScreenFile", TALVANE_SOURCE_DIR "/data/Screens/BDLScreens.txt");
    // The registration and the switch both come before the tab view is made, since it builds its
    // tabs from them.
    talvane::sheets::RegisterDataFormTab();
    // The details tabs are shown when their switch is on (off by default).
    WriteINIInt("preferences", "DisplayLoadsDetailsTab", 1);
    QVERIFY(workspace::IsMainTabRegistered(workspace::MainTabKind::DataForm, workspace::kModuleLoads));
    CViewMainTab tabs(workspace::kModuleLoads, {});
    tabs.resize(800, 700);
    const int index = tabs.FindTab(workspace::MainTabKind::DataForm);
    QVERIFY(index >= 0);
    // The page is asked for only after its tab is current, because GetActiveTabView returns the
    // page of the current tab.
    tabs.setCurrentIndex(index);
    auto* form = qobject_cast<CDataFormView*>(tabs.GetActiveTabView());
    QVERIFY(form);
    QVERIFY2(office.boxes.empty(), office.boxes.empty() ? "" : office.boxes.front().c_str());
    QVERIFY(form->Definition());
    QCOMPARE(form->Definition()->type, kSpace);
    if (qEnvironmentVariableIsSet("DATAFORM_TAB_SHOT")) {
        tabs.show();
        QTest::qWait(50);
        tabs.grab().save(qEnvironmentVariable("DATAFORM_TAB_SHOT"));
    }
    // Takes back the registration made above, so it does not carry over into later tests.
    workspace::UnregisterMainTab(workspace::MainTabKind::DataForm);
}

void DataFormTest::buildingDatabaseValuesAreEditedInTheForm()
{
    const int project = BDX_GetDBComponentID("Project");
    QVERIFY(project > 0);
    ClearActiveObject();
    // This time the active object comes from the building database, so the view has to look among
    // those forms and not the BDL ones.
    SetActiveObject(kActiveObjectBDB, project, 0);
    WriteINIString("files", "BDLScreenFile", write("bdl.txt", "HDR_END\n").c_str());
    WriteINIString("files", "BDBScreenFile",
        write("bdb.txt",
            "HDR_COMP Project -1 63\n"
            "  HDR_GROUP \"Project\"\n"
            "    MaxExpDeps 1 0 \"Dependencies\" \"Most expression dependencies\"\n"
            "    Name 1 0 \"Name\" \"\"\n"
            "HDR_END\n")
            .c_str());
    CDataFormView view(nullptr, workspace::kModuleLoads);
    view.resize(700, 500);
    view.OnInitialUpdate();
    QVERIFY2(office.boxes.empty(), office.boxes.empty() ? "" : office.boxes.front().c_str());
    QVERIFY(view.Definition());
    const CDFDProperty& depth = *view.Definition()->groups[0]->properties[0];
    auto* edit = qobject_cast<CQVCtrlEdit*>(GetDlgItem(view.Canvas(), depth.firstControlId));
    QVERIFY(edit);
    QVERIFY(!edit->isReadOnly());
    const long id = BDX_GetDatabaseID("MaxExpDeps", project, 0, 0);
    // Despite its name, the call is used here to fetch: it fills text with the stored value.
    // Reading past the control shows what really reached the object.
    auto stored = [&] {
        std::string text;
        int status = 0;
        BDX_SetDataStringAndStatus(id, text, status, 0, -1, 0, 0, 0, 0, 0, 0);
        return text;
    };
    QCOMPARE(edit->text().toStdString(), stored());
    if (qEnvironmentVariableIsSet("DATAFORM_BDB_SHOT"))
        view.Canvas()->grab().save(qEnvironmentVariable("DATAFORM_BDB_SHOT"));

    // A typed value is written to the object; one out of range is refused and
    // the stored one shows again.
    for (const auto& [typed, kept] : {std::pair{"42", "42"}, std::pair{"5000", "42"}}) {
        // Selecting everything makes the typed digits replace the old ones; without it, 5000 typed
        // after 42 could become 425000. The accepted value has to come first, as it is what the
        // refused one falls back to.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return);
        // QTRY_COMPARE runs the event loop and tries again until the values match or time runs
        // out, so the write need not be finished when the key click returns.
        QTRY_COMPARE(stored(), std::string(kept));
        QCOMPARE(edit->text().toStdString(), std::string(kept));
    }
    ClearActiveObject();
}

void DataFormTest::databaseFormsAreReadWhenADatabaseObjectIsShown()
{
    // A view made for a BDL component (as at start-up, before the building
    // database may be loaded) does not read the building database's forms.
    activateFirstSpace();
    WriteINIString("files", "BDLScreenFile", write("bdl.txt", "HDR_END\n").c_str());
    // The misspelt end makes this file fail whenever it is read, so the absence of a report below
    // proves that it was left alone.
    WriteINIString("files", "BDBScreenFile", write("bdb.txt", "HDR_COMP Project -1 63\nHDR_EDN\n").c_str());
    CDataFormView view(nullptr, workspace::kModuleLoads);
    view.OnInitialUpdate();
    QVERIFY(office.boxes.empty());
    // Shown for the project, they are read, and a failure is said once.
    ClearActiveObject();
    SetActiveObject(kActiveObjectBDB, BDX_GetDBComponentID("Project"), 0);
    // The first message brings the read and its report. The second finds the same object active
    // and must not report again, hence the count of 1.
    talvane::SendMessage(&view, kActiveObjectChangedMessage, 0, 0);
    talvane::SendMessage(&view, kActiveObjectChangedMessage, 0, 0);
    QCOMPARE(office.boxes.size(), std::size_t(1));
    QVERIFY(QString::fromStdString(office.boxes[0]).startsWith("Error loading Corvane screen data"));
    ClearActiveObject();
}

void DataFormTest::treeRootShowsAndEditsTheProject()
{
    // As a person does it: the details tab follows the project tree, and the
    // tree's root brings up the project's own form.
    WriteINIString("files", "BDBScreenFile", TALVANE_SOURCE_DIR "/data/Screens/BDBScreens.txt");
    WriteINIString("files", "BDLScreenFile", TALVANE_SOURCE_DIR "/data/Screens/BDLScreens.txt");
    activateFirstSpace();
    // The splitter is the parent of the tree and the view and deletes both when it leaves scope.
    QSplitter window;
    auto* tree = new CTreeViewProject(&window);
    auto* view = new CDataFormView(&window, workspace::kModuleShell);
    // The data file is named before the tree is loaded from it.
    tree->SetTreeDataFile(TALVANE_SOURCE_DIR "/data/Screens/TreeData.txt");
    tree->LoadModuleTree(workspace::kModuleShell, kSpace, 0, false);
    window.resize(1000, 560);
    view->OnInitialUpdate();
    // The item is made current before the message is sent, because the message makes the view look
    // again at what is active.
    auto select = [&](QTreeWidgetItem* item) {
        tree->setCurrentItem(item);
        talvane::SendMessage(view, kActiveObjectChangedMessage, 0, 0);
    };
    select(tree->currentItem());
    QVERIFY(view->Definition());
    QCOMPARE(view->Definition()->type, kSpace);

    select(tree->RootItem());
    QVERIFY2(office.boxes.empty(), office.boxes.empty() ? "" : office.boxes.front().c_str());
    QVERIFY(view->Definition());
    QCOMPARE(view->Definition()->type, workspace::ProjectComponentID());
    QCOMPARE(view->Title(), QString("Details of Project - Project 1"));

    // Its values take typing, and the tree's next item shows a BDL form again.
    const CDFDProperty* depth = nullptr;
    // The property is searched by its label, so the test does not depend on its place in the
    // shipped file. The pointer belongs to the form now shown and is not used after the selection
    // changes.
    for (const auto& group : view->Definition()->groups)
        for (const auto& p : group->properties)
            if (p->label == "Max. Dependencies")
                depth = p.get();
    QVERIFY(depth);
    auto* edit = qobject_cast<CQVCtrlEdit*>(GetDlgItem(view->Canvas(), depth->firstControlId));
    QVERIFY(edit && !edit->isReadOnly());
    const long id = BDX_GetDatabaseID("MaxExpDeps", workspace::ProjectComponentID(), 0, 0);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "37");
    QTest::keyClick(edit, Qt::Key_Return);
    // The lambda stands inside the macro so that each new try reads the stored value again.
    QTRY_COMPARE(
        [&] {
            std::string text;
            int status = 0;
            BDX_SetDataStringAndStatus(id, text, status, 0, -1, 0, 0, 0, 0, 0, 0);
            return text;
        }(),
        std::string("37"));
    if (qEnvironmentVariableIsSet("DATAFORM_TREE_SHOT")) {
        window.show();
        QTest::qWait(50);
        window.grab().save(qEnvironmentVariable("DATAFORM_TREE_SHOT"));
    }
    select(tree->RootItem()->child(0));
    // The first child may have no form at all; what counts is that the project's form is gone.
    QVERIFY(!view->Definition() || view->Definition()->type != workspace::ProjectComponentID());
    ClearActiveObject();
}

// The test class has Q_OBJECT in a source file, so its generated moc code is included below, after
// the class is complete.
QTEST_MAIN(DataFormTest)
#include "DataFormTest.moc"
