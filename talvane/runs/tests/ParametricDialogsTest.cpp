// The parametric runs dialog and its grid dialog on the reference office
// with three runs: what they show and what their edits do.
#include "talvane/runs/ParametricDialogs.h"
#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/runs/RunFiles.h"
#include "talvane/uikit/QVGridCtrl.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace talvane::runs;
using talvane::testing::TempDir;

namespace {

// Each run names the run before it as its base: "Lobby Lights" on "Better Glass", that on "Low
// Lights". The inheritance and delete checks below rest on this chain. The first two runs change
// every space or window (ALL), the third a list of one space.
const char* kRuns = R"(       1,
	PARAMETRIC_RUN , "Low Lights",  "1",       "",        TRUE ,  "",
		PARAMETRIC_COMPONENT , "Lights",  BDLCOMKEY , SPACE            , ALL  ,
			PARAMETRIC_KEYWORD , LIGHTING-W/AREA ,      -1,      0.8,
	PARAMETRIC_RUN , "Better Glass", "2",      "",        TRUE ,  "Low Lights",
		PARAMETRIC_COMPONENT , "Glass",   BDLCOMKEY , WINDOW           , ALL  ,
			PARAMETRIC_KEYWORD , GLASS-TYPE ,      -1, "Window Glass",
	PARAMETRIC_RUN , "Lobby Lights",  "3",       "",        TRUE ,  "Better Glass",
		PARAMETRIC_COMPONENT , "Lobby",   BDLCOMKEY , SPACE        , LIST , 1, "Lobby",
			PARAMETRIC_KEYWORD , LIGHTING-W/AREA ,      -1,      0.6,
PARAMETRIC_END ,)";

// Where the screenshots go when the test is run by hand.
void saveShot(QWidget& widget, const char* name)
{
    // An unset or empty variable saves nothing, so an ordinary run leaves no pictures behind.
    if (const char* folder = std::getenv("TALVANE_SHOTS"); folder && *folder)
        widget.grab().save(QString(folder) + "/" + name);
}

} // namespace

// Qt Test calls initTestCase once, then init before each test slot. The slots share one object:
// the folders and the message handler last for the whole run, while the run list is read again and
// the shown messages are cleared every time. A slot may therefore edit or delete runs without
// upsetting the next.
class ParametricDialogsTest : public QObject
{
    Q_OBJECT
private:
    TempDir program{"param-program"};
    TempDir project{"param-project"};
    ParametricRunList list;
    std::vector<std::string> shown;
    // Stands in for the message boxes: each question is answered Yes and its text kept, so a test
    // can look at the last message through shown.back(). No box waits for a person.
    talvane::common::ScopedMessageBoxHandler handler{[this](const MessageBoxRequest& r) {
        shown.push_back(r.text);
        return reply::kYes;
    }};

private slots:
    // Steps build on each other: the strings and keywords are loaded first, the project's files
    // are copied before the input is read from their folder, and Modax gets its block source
    // before it is initialised.
    void initTestCase()
    {
        QCOMPARE(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1);
        QCOMPARE(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1);
        // The override outlasts this function, so cleanupTestCase ends it with an empty path. The
        // INI starts with nothing but an empty section.
        talvane::common::OverrideProgramPath(program.path() / "talvane");
        std::ofstream(program.path() / "talvane.INI") << "[paths]\n";
        for (const char* f : {"reference.inp", "office-materials.inc", "user.lib"})
            fs::copy_file(fs::path(REFERENCE_DATA) / f, project.path() / f);
        TamselInitFileDirInfo(project.path().c_str(), TALVANE_ENGINE_DIR, "reference.inp", 0);
        QCOMPARE(ReadParsekInputFile(0, 0, 12, 1, 0, nullptr), 0);
        Modax_SetBlockSource(&GetBDLStruct);
        Modax32_Init("");
    }
    void cleanupTestCase() { talvane::common::OverrideProgramPath({}); }
    void init()
    {
        shown.clear();
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // Read opens the file.
        std::ofstream(project.path() / "x.prd") << kRuns;
        QCOMPARE(list.Read((project.path() / "x.prd").string(), ParametricHost{}), 1);
    }

    void treeShowsRunsAndSelectionsAndRefusesIncompleteItems()
    {
        // Runs and components are counted from 0 in Select, and a component of -1 means the run
        // itself: Select(2, 0) is the first component of the third run.
        CDlgParametricRuns dialog(list);
        dialog.show();
        QTreeWidget* tree = dialog.Tree();
        QCOMPARE(tree->topLevelItemCount(), 3);
        // A run's node reads "label - name"; a component's node below it has the title alone.
        QCOMPARE(tree->topLevelItem(1)->text(0), QString("2 - Better Glass"));
        QCOMPARE(tree->topLevelItem(2)->child(0)->text(0), QString("Lobby"));
        saveShot(dialog, "parametric-runs-run.png");

        QVERIFY(dialog.Select(2, 0));
        QVERIFY(dialog.KeywordGrid());
        QCOMPARE(dialog.KeywordGrid()->GetItemText(1, 0), QString("LIGHTING-W/AREA"));
        // The panel shows 0.6 with four decimals, the side-by-side grid further down with three.
        QCOMPARE(dialog.KeywordGrid()->GetItemText(1, 2), QString("0.6000"));
        saveShot(dialog, "parametric-runs-component.png");

        // A new selection without a type is incomplete: leaving it is refused.
        dialog.OnAddComponent();
        // The new component follows "Lobby" in the third run and becomes the selected one, which
        // is why the next call counts as leaving it.
        QCOMPARE(dialog.SelectedComponent(), 1);
        QVERIFY(!dialog.Select(0, -1));
        QCOMPARE(shown.back(), FormatUIString(39, 22));
        // The selection is completed step by step: type 12 (WINDOW), a keyword in row 1, then its
        // value. Row 1 is the first keyword row, and choosing a keyword there creates the entry in
        // the run list at once.
        dialog.ChooseComponentType(12);
        dialog.ChooseKeyword(1, "GLASS-TYPE");
        QCOMPARE(list.Run(2).components[1]->keywords.size(), std::size_t{1});
        // GLASS-TYPE takes a name in quotes and gets kind 3; the numeric changes in the editor's
        // tests use kind 2.
        QCOMPARE(list.Run(2).components[1]->keywords[0]->valueKind, 3);
        dialog.SetValueText(1, "Window Glass");
        QVERIFY(dialog.Select(0, -1));

        // The label rule, through the panel.
        QVERIFY(dialog.Select(2, -1));
        // Label "1a" would sort the third run before run 2, on which it is based. The edit is
        // refused and the old label stays.
        QVERIFY(!dialog.ApplyLabelEdit("1a"));
        QVERIFY(QString::fromStdString(shown.back()).startsWith("Unable to perform the run label change."));
        QCOMPARE(list.Run(2).label, std::string("3"));

        // Deleting run 2: run 3 is then based on run 1.
        QVERIFY(dialog.Select(1, -1));
        // Deletes the selected middle run. The run based on it takes over the deleted run's own
        // base, so no pointer to the deleted run is left; the former third run is now at index 1.
        dialog.OnDelete();
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.Run(1).baseRun, &list.Run(0));
    }

    void newRunsAndTypeChoice()
    {
        ParametricRunList empty;
        CDlgParametricRuns dialog(empty);
        dialog.show();
        // With no runs there is nothing to select, so the tree starts disabled.
        QVERIFY(!dialog.Tree()->isEnabled());
        dialog.OnAddRun();
        QCOMPARE(empty.Run(0).label, std::string("1"));
        QCOMPARE(empty.Run(0).name, std::string("Run #1"));
        dialog.OnAddComponent();
        dialog.ChooseComponentType(8);
        // A fresh selection of type 8 (SPACE) takes in all four spaces of the office. Unchecking
        // one turns "all" into a list of the remaining three.
        QCOMPARE(empty.Run(0).components[0]->componentNames.size(), std::size_t{4});
        dialog.SetComponentChecked("Lobby", false);
        QCOMPARE(empty.Run(0).components[0]->allComponents, 0);
        QCOMPARE(empty.Run(0).components[0]->componentNames.size(), std::size_t{3});
        dialog.ChooseKeyword(1, "LIGHTING-W/AREA");
        dialog.SetValueText(1, "0.8");
        QCOMPARE(empty.Run(0).components[0]->keywords[0]->numericValue, 0.8f);
        // Keywords belong to a component type, so changing from spaces to windows drops the
        // lighting change made above.
        dialog.ChooseComponentType(12);
        QVERIFY(empty.Run(0).components[0]->keywords.empty());
    }

    // A type picked in the combo box, Check All and Clear All rebuild the
    // panel from inside the signal of the control they replace: the old
    // control lives until its signal is over.
    void thePanelsOwnControlsRebuildIt()
    {
        ParametricRunList empty;
        CDlgParametricRuns dialog(empty);
        dialog.show();
        dialog.OnAddRun();
        dialog.OnAddComponent();
        // Both lookups search the dialog anew on each call, because a rebuild replaces the
        // controls and an earlier pointer would be out of date. The type list is known by having
        // an entry with data 8.
        const auto typeList = [&dialog]() -> QComboBox* {
            for (QComboBox* combo : dialog.findChildren<QComboBox*>())
                if (combo->findData(8) >= 0)
                    return combo;
            return nullptr;
        };
        const auto button = [&dialog](const std::string& text) -> QPushButton* {
            for (QPushButton* b : dialog.findChildren<QPushButton*>())
                if (b->text() == QString::fromStdString(text))
                    return b;
            return nullptr;
        };
        CParametricComponent& component = *empty.Run(0).components[0];

        // QPointer becomes null when its object is destroyed, which lets the test tell a control
        // that is still alive from one already deleted.
        QPointer<QComboBox> picked = typeList();
        QVERIFY(picked);
        // Stops one entry short of SPACE so that the key press makes the change. Setting the index
        // from code does not send the combo box's activated signal; a key press does.
        picked->setCurrentIndex(picked->findData(8) - 1);
        QTest::keyClick(picked, Qt::Key_Down); // picks SPACE, as a person does
        QVERIFY(picked); // still there while Qt returns from its signal
        QCOMPARE(component.command, 8);
        // Deletions put off with deleteLater wait for the event loop, which is not running here.
        // Sending those events by hand carries them out now, so the old control must be gone on
        // the next line.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!picked);
        QVERIFY(typeList());
        QCOMPARE(typeList()->currentData().toInt(), 8);

        // String 18 is Check All, leaving four names, and 19 is Clear All, leaving none. The
        // button is looked up inside the loop since the first pass has already replaced both.
        for (const int uiIndex : {18, 19}) {
            QPointer<QPushButton> b = button(FormatUIString(39, uiIndex));
            QVERIFY(b);
            QTest::mouseClick(b, Qt::LeftButton);
            QVERIFY(b);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!b);
            QCOMPARE(component.componentNames.size(), uiIndex == 18 ? std::size_t{4} : std::size_t{0});
            QVERIFY(button(FormatUIString(39, uiIndex)));
        }
    }

    void gridDialogShowsEveryRunAndRemembersItsPlace()
    {
        {
            // This dialog ends with its own scope, before the placement is written below, so
            // nothing it does on closing can come after that write.
            CDlgParamRunsSpread dialog(list, nullptr);
            dialog.show();
            // Lets the events that follow show() run before the grid is read.
            QTest::qWait(20);
            talvane::CQVGridCtrl* grid = dialog.Grid();
            // Five fixed columns, 0 to 4, then one for each run: run index 0 is in column 5, index
            // 2 in column 7.
            QCOMPARE(grid->GetColumnCount(), 8);
            QCOMPARE(grid->GetItemText(0, 5), QString("Low Lights"));
            QCOMPARE(grid->GetItemText(1, 2), QString("LIGHTING-W/AREA"));
            QCOMPARE(grid->GetItemText(1, 5), QString("0.800"));
            // Run 2 inherits the lighting of run 1.
            QCOMPARE(grid->GetItemText(1, 6), QString("0.800"));
            // Colour alone tells an inherited value from the run's own, as both cells read 0.800.
            QCOMPARE(grid->GetItemFgColour(1, 6), talvane::MakeRgb(200, 150, 255));
            QCOMPARE(grid->GetItemFgColour(1, 5), talvane::MakeRgb(255, 0, 255));
            saveShot(dialog, "parametric-grid.png");
            // Row 3 is the Lobby's lighting change, after the rows of the first two runs. Column 7
            // less the five fixed ones gives run 2, and the change is in its component 0.
            dialog.DoubleClickCell(3, 7);
            QCOMPARE(dialog.Choice().run, 2);
            QCOMPARE(dialog.Choice().component, 0);
        }
        // A stored placement larger than the screen opens inset 10 pixels.
        QVERIFY(WriteINIString(kParamGridPlacementSection, kParamGridPlacementEntry, "-50,-50,9000,9000,1,0"));
        CDlgParamRunsSpread dialog(list, nullptr);
        dialog.show();
        QTest::qWait(20);
        const QRect desktop = dialog.DesktopRect();
        // Only the corner is checked: the stored -50 must give way to the desktop's own edge plus
        // 10.
        QCOMPARE(dialog.GetPlacement().left, desktop.left() + 10);
        QCOMPARE(dialog.GetPlacement().top, desktop.top() + 10);
    }
};

// QTEST_MAIN creates the QApplication that widgets need and runs the slots. The .moc line after it
// is required because a Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(ParametricDialogsTest)
#include "ParametricDialogsTest.moc"
