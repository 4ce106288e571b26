/*
 * Checks that a resizable dialog moves and stretches its anchored children, keeps a minimum size
 * and corrects stored placements, and that the list dialog fills in defaults and restores its
 * placement per section. init and cleanup surround each test, or each data row, with fixed text
 * metrics and a program path inside a fresh temporary directory. Dialogs are initialised by being
 * shown, so geometry is checked after show. RunResizableDialogTest needs a QApplication to exist
 * already, since the tests create widgets.
 */
#include "talvane/uikit/ResizableDialog.h"
#include "talvane/uikit/DlgDisplayList.h"
#include "talvane/uikit/ScreenMetrics.h"

#include "common/ProgramSettings.h"
#include "common/testing/TempDir.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace talvane;

namespace {

// Three children with one kind of anchoring each. The constructor places them and OnInitDialog
// anchors them, so the margins to keep are those of the 300 x 200 layout.
class AnchoredDialog : public CResizableDialog
{
public:
    QPushButton* fixed = nullptr;
    QPlainTextEdit* stretched = nullptr;
    QPushButton* centred = nullptr;
    AnchoredDialog()
    {
        // This size is also the one the dialog may not shrink below later.
        resize(300, 200);
        fixed = new QPushButton("fixed", this);
        fixed->setGeometry(10, 10, 60, 20);
        stretched = new QPlainTextEdit(this);
        stretched->setGeometry(10, 40, 280, 120);
        centred = new QPushButton("OK", this);
        centred->setGeometry(120, 170, 60, 20);
    }

protected:
    bool OnInitDialog() override
    {
        CResizableDialog::OnInitDialog();
        // The first anchor holds the child's top-left corner, the second its bottom-right. Equal
        // anchors move a child without resizing it; different ones stretch it.
        AddAnchor(fixed, kAnchorTopLeft, kAnchorTopLeft);
        AddAnchor(stretched, kAnchorTopLeft, kAnchorBottomRight);
        AddAnchor(centred, kAnchorBottomCentre, kAnchorBottomCentre);
        return true;
    }
};

}

class ResizableDialogTest : public QObject
{
    Q_OBJECT
    std::unique_ptr<talvane::testing::TempDir> m_dir;

private slots:
    void init()
    {
        // Sizes derived from text metrics then do not vary with the fonts of the machine.
        SetScreenTextMetrics({7, 16});
        m_dir = std::make_unique<talvane::testing::TempDir>("uikit-dialog");
        talvane::common::OverrideProgramPath(m_dir->path() / "talvane");
    }
    void cleanup()
    {
        // The override goes before the directory, so the program path does not point into a
        // deleted one.
        talvane::common::OverrideProgramPath({});
        m_dir.reset();
        ResetScreenTextMetrics();
    }

    void anchorsKeepTheirMarginsAndTheDialogKeepsItsInitialSize()
    {
        AnchoredDialog dialog;
        dialog.show();
        QVERIFY(dialog.IsInitialised());
        QCOMPARE(dialog.MinTrackSize(), QSize(300, 200));
        // Grows by 100 x 60. The stretched field takes all of it (280 to 380, 120 to 180), while
        // the centred button moves half the width and the full height: 120 + 50 = 170, 170 + 60 =
        // 230.
        dialog.resize(400, 260);
        QCOMPARE(dialog.size(), QSize(400, 260));
        QCOMPARE(dialog.fixed->geometry(), QRect(10, 10, 60, 20));
        QCOMPARE(dialog.stretched->geometry(), QRect(10, 40, 380, 180)); // margins 10 and 40 kept
        QCOMPARE(dialog.centred->geometry(), QRect(170, 230, 60, 20)); // centred at the bottom
        // QRect's bottomRight is the last pixel inside, so a 400 x 260 dialog gives 399, 259.
        QCOMPARE(dialog.GripperRect().bottomRight(), QPoint(399, 259));
        QVERIFY(dialog.IsGripperShown());
        dialog.resize(100, 100); // never smaller than at initialisation
        QCOMPARE(dialog.size(), QSize(300, 200));
        dialog.showMaximized();
        QVERIFY(!dialog.IsGripperShown());
    }

    // Exactly six whole numbers make a placement. Negative ones are valid, since a window can lie
    // left of or above the origin.
    void placementText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("six") << "10,20,310,220,1,0" << true;
        QTest::newRow("negative") << "-5,-8,300,200,3,2" << true;
        QTest::newRow("five") << "10,20,310,220,1" << false;
        QTest::newRow("seven") << "10,20,310,220,1,0,9" << false;
        QTest::newRow("word") << "10,20,wide,220,1,0" << false;
        QTest::newRow("empty") << "" << false;
    }
    void placementText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const auto placement = ParsePlacement(text.toStdString());
        // A mismatch leaves the function here, so the optional is dereferenced below only when it
        // holds a value.
        QCOMPARE(placement.has_value(), valid);
        if (valid)
            QCOMPARE(QString::fromStdString(FormatPlacement(*placement)), text);
    }

    void offDesktopPlacementsAreCorrected()
    {
        // Centring gives (1000 - 300) / 2 = 350 and (700 - 200) / 2 = 250. The last pixel of this
        // desktop is 999, 699, so the cut-down rectangle ends at 989, 659. One side too long is
        // enough for that: 1600 is too wide although 500 would fit in height.
        const QRect desktop(0, 0, 1000, 700);
        QCOMPARE(CorrectPlacementRect(QRect(100, 100, 300, 200), desktop), QRect(100, 100, 300, 200));
        // Partly off but smaller: centred with its size.
        QCOMPARE(CorrectPlacementRect(QRect(900, 600, 300, 200), desktop), QRect(350, 250, 300, 200));
        // Touching the edge is not strictly inside.
        QCOMPARE(CorrectPlacementRect(QRect(0, 100, 300, 200), desktop), QRect(350, 250, 300, 200));
        // From a larger screen: the desktop less 10 at three sides and 40 below.
        QCOMPARE(CorrectPlacementRect(QRect(50, 50, 1600, 500), desktop), QRect(QPoint(10, 10), QPoint(989, 659)));
    }

    void listDialogShowsItsLinesWithTheDefaults()
    {
        const QStringList three{"first error", "second error", "third error"};
        // Null texts and zero sizes ask for the defaults, which the checks below spell out; only
        // the label and the list are given.
        CDlgDisplayList dialog(nullptr, 0, 0, "Errors found:", nullptr, nullptr, &three);
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QString("List Display"));
        QCOMPARE(dialog.Section(), QString("Display List Dialog"));
        QCOMPARE(dialog.Button()->text(), QString("Done"));
        QCOMPARE(dialog.Label()->text(), QString("Errors found:"));
        // Separators stand between the lines only, so three lines give three blocks and no empty
        // one at the end.
        QCOMPARE(dialog.ListText(), QString("first error\r\nsecond error\r\nthird error"));
        QCOMPARE(dialog.ListField()->blockCount(), 3);
        QVERIFY(dialog.ListField()->isReadOnly());
        QCOMPARE(dialog.size(), QSize(450, 300));
        // Unlike in AnchoredDialog, the minimum is smaller than the size the dialog opens with.
        QCOMPARE(dialog.MinTrackSize(), QSize(300, 200));
        // The button follows the bottom-right corner, the field stretches.
        const QRect button = dialog.Button()->geometry();
        const QRect field = dialog.ListField()->geometry();
        // Grown by a relative amount and compared with the rectangles taken before, so the test
        // does not depend on the exact layout.
        dialog.resize(dialog.width() + 40, dialog.height() + 30);
        QCOMPARE(dialog.Button()->geometry(), button.translated(40, 30));
        QCOMPARE(dialog.ListField()->geometry().size(), field.size() + QSize(40, 30));
        dialog.Button()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        const QStringList one{"only"};
        // These dialogs are never shown: the list text is there without initialisation.
        QCOMPARE(CDlgDisplayList(nullptr, 0, 0, nullptr, nullptr, nullptr, &one).ListText(), QString("only"));
        QCOMPARE(CDlgDisplayList().ListText(), QString("(no list provided)"));
        // An empty list reads the same as a missing one.
        const QStringList none;
        QCOMPARE(
            CDlgDisplayList(nullptr, 0, 0, nullptr, nullptr, nullptr, &none).ListText(), QString("(no list provided)"));
    }

    void listDialogWiderThanTheScreenIsCut()
    {
        CDlgDisplayList dialog("Wide", 100000, 100);
        dialog.show();
        QCOMPARE(dialog.width(), dialog.DesktopRect().width() - 50);
    }

    void listDialogPlacementRoundTripsPerSection()
    {
        // A dialog made only to ask for the desktop area; the positions below are relative to it.
        const QRect desktop = CDlgDisplayList().DesktopRect();
        {
            CDlgDisplayList a("Section A");
            a.show();
            // Stored as edges, not as a size: left 30 and width 420 give a right edge of 450, top
            // 40 and height 310 a bottom edge of 350.
            a.setGeometry(desktop.left() + 30, desktop.top() + 40, 420, 310);
            a.close();
        }
        {
            CDlgDisplayList b("Section B");
            b.show();
            // Differs from A in every value, so sections that shared one entry would be noticed.
            b.setGeometry(desktop.left() + 60, desktop.top() + 70, 400, 280);
            b.close();
        }
        const std::string savedA = GetINIString("Section A", "Window Size", "", false);
        QCOMPARE(QString::fromStdString(savedA),
            QString("%1,%2,%3,%4,1,0")
                .arg(desktop.left() + 30)
                .arg(desktop.top() + 40)
                .arg(desktop.left() + 450)
                .arg(desktop.top() + 350));
        CDlgDisplayList a("Section A");
        a.show();
        QCOMPARE(a.geometry(), QRect(desktop.left() + 30, desktop.top() + 40, 420, 310));
        CDlgDisplayList b("Section B");
        b.show();
        QCOMPARE(b.geometry(), QRect(desktop.left() + 60, desktop.top() + 70, 400, 280));
    }

    void listDialogIgnoresABadPlacementAndCorrectsAnOffDesktopOne()
    {
        CDlgDisplayList computed("Computed");
        computed.show();
        // The geometry chosen with nothing stored, to which a rejected placement has to fall back.
        const QRect natural = computed.geometry();
        computed.hide();

        // Five numbers instead of six, so the text does not parse and is ignored as a whole.
        WriteINIString("Short", "Window Size", "10,10,400,300,1");
        CDlgDisplayList shortOne("Short");
        shortOne.show();
        QCOMPARE(shortOne.geometry(), natural);

        const QRect desktop = shortOne.DesktopRect();
        // 400 wide and 300 high, with 300 of the width past the right edge. It would fit the
        // desktop, so it is centred with its size kept.
        const std::string off = FormatPlacement(
            {desktop.right() - 100, desktop.top() + 20, desktop.right() + 300, desktop.top() + 320, 1, 0});
        WriteINIString("Off", "Window Size", off.c_str());
        CDlgDisplayList offOne("Off");
        offOne.show();
        QCOMPARE(offOne.geometry(),
            QRect(
                desktop.left() + (desktop.width() - 400) / 2, desktop.top() + (desktop.height() - 300) / 2, 400, 300));
    }
};

// Lets a main elsewhere run these tests; the result is 0 when all pass.
int RunResizableDialogTest(int argc, char** argv)
{
    ResizableDialogTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ResizableDialogTest.moc"
