/*
 * Drives the grid control from outside, through its methods and through simulated mouse and key
 * events, and checks cells, selection, scrolling, editing, clipboard, sorting and printing. An
 * owner window records what the grid reports and can refuse edits, while a recording paint device
 * keeps the texts and pen colours of a printed page. Most interactive tests start from a shown
 * fixture with cells of known size, so pixel positions can be worked out by hand. Tests that only
 * need the model build a bare grid. Work the grid posts to itself has to be delivered before its
 * effect is checked.
 */
#include "talvane/uikit/GridCtrl.h"

#include "common/MessageBox.h"
#include "talvane/uikit/InPlaceEdit.h"
#include "talvane/uikit/InPlaceList.h"
#include "talvane/uikit/SysColors.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <vector>

using namespace talvane;

namespace {

// The window that holds a grid: it records the grid's notifications and can
// veto the edit notifications.
class Owner : public QWidget
{
public:
    // One notification as it arrived: its code and the cell it names, with -1 for row and column
    // when no cell is meant.
    struct Note
    {
        int code;
        int row;
        int col;
    };
    std::vector<Note> notes;
    // Counts the requests for a cell's text in virtual mode. These and the cache hints stay out of
    // the notes.
    int dispInfoQueries = 0;
    std::vector<CGridCellRange> hints;
    bool vetoBegin = false;
    bool vetoEnd = false;
    MessageMap messages;

    Owner()
    {
        // The header's code tells which structure the parameter really points to, so the two
        // special codes must be handled before the cast to NM_GRIDVIEW. A return of -1 refuses an
        // edit; 0 lets it go on.
        messages.on(msg::kWmNotify, [this](quintptr, qintptr l) -> qintptr {
            auto* hdr = reinterpret_cast<NotifyHeader*>(l);
            if (hdr->code == GVN_GETDISPINFO) {
                auto* info = reinterpret_cast<GV_DISPINFO*>(l);
                info->item.strText = QString("owner %1,%2").arg(info->item.row).arg(info->item.col);
                ++dispInfoQueries;
                return 0;
            }
            if (hdr->code == GVN_ODCACHEHINT) {
                hints.push_back(reinterpret_cast<GV_CACHEHINT*>(l)->range);
                return 0;
            }
            auto* nm = reinterpret_cast<NM_GRIDVIEW*>(l);
            // Noted before the veto is looked at, so a refused edit notification is recorded as
            // well.
            notes.push_back({hdr->code, nm->iRow, nm->iColumn});
            if (hdr->code == GVN_BEGINLABELEDIT && vetoBegin)
                return -1;
            if (hdr->code == GVN_ENDLABELEDIT && vetoEnd)
                return -1;
            return 0;
        });
    }
    bool event(QEvent* e) override { return messages.dispatch(e) || QWidget::event(e); }
    bool saw(int code, int row, int col) const
    {
        for (const Note& n : notes)
            if (n.code == code && n.row == row && n.col == col)
                return true;
        return false;
    }
};

// A class that is no cell.
class CNotACell : public CObject
{
    TALVANE_DECLARE_DYNCREATE(CNotACell)
};
// It can be created by its runtime class just as a cell can, so only its base class gives a reason
// to refuse it.
TALVANE_IMPLEMENT_DYNCREATE(CNotACell, CObject)

// A cell that records the font height it prints with.
class CFontProbeCell : public CGridCell
{
    TALVANE_DECLARE_DYNCREATE(CFontProbeCell)
public:
    // Static because the grid creates the cells itself from the runtime class. It outlives a test,
    // so init() empties it before each one.
    static inline std::vector<int> printed;
    bool PrintCell(QPainter* dc, int row, int col, QRect rect) override
    {
        // Reads the font as it stands at the moment of printing; after the print the grid may have
        // the usual font back.
        printed.push_back(GetFontHeight(*GetFont()));
        return CGridCell::PrintCell(dc, row, col, rect);
    }
};
TALVANE_IMPLEMENT_DYNCREATE(CFontProbeCell, CGridCell)

// A paint device that records every text drawn on it.
class RecordingEngine : public QPaintEngine
{
public:
    QStringList texts;
    QList<QColor> colours; // the pen of each text
    QColor pen;
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) { }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // The painter reports a change of pen here before it draws with it. The colour is kept until
    // the next change, so drawTextItem can store it beside the text.
    void updateState(const QPaintEngineState& s) override
    {
        if (s.state() & QPaintEngine::DirtyPen)
            pen = s.pen().color();
    }
    // Pictures, polygons and paths are swallowed: only texts matter to these tests.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { }
    void drawPath(const QPainterPath&) override { }
    void drawTextItem(const QPointF&, const QTextItem& item) override
    {
        texts << item.text();
        colours << pen;
    }
    // Finds the first text that matches exactly. For a text that was never drawn the index is -1
    // and the result an invalid colour, which equals neither black nor red, so a missing text
    // fails the comparison.
    QColor colourOf(const QString& text) const { return colours.value(texts.indexOf(text)); }
    Type type() const override { return QPaintEngine::User; }
};

class RecordingDevice : public QPaintDevice
{
public:
    // Mutable because paintEngine() is const but has to hand out a pointer through which the
    // painter changes the engine.
    mutable RecordingEngine engine;
    QPaintEngine* paintEngine() const override { return &engine; }

protected:
    // Describes a page of 8 by 11 inches at 300 dots per inch: 2400 / 300 = 8 and 3300 / 300 = 11,
    // with 203 and 279 millimetres to match. The values have to agree with one another, since a
    // print layout may use pixels, millimetres or resolution.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return 2400;
        case PdmHeight:
            return 3300;
        case PdmWidthMM:
            return 203;
        case PdmHeightMM:
            return 279;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 300;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0x7FFFFFFF;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 0;
        }
    }
};

// A grid of rows × columns with texts "r,c", one fixed row and one fixed
// column, every row 20 and every column 60 pixels, inside an owner window.
struct Fixture
{
    Owner owner;
    // Owned by the owner window, which becomes its parent through the layout and deletes it.
    CGridCtrl* grid;

    explicit Fixture(int rows = 10, int cols = 5, int fixedRows = 1, int fixedCols = 1, QSize size = QSize(400, 300))
    {
        grid = new CGridCtrl(rows, cols, fixedRows, fixedCols, &owner);
        auto* layout = new QVBoxLayout(&owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(grid);
        for (int r = 0; r < rows; ++r) {
            grid->SetRowHeight(r, 20);
            for (int c = 0; c < cols; ++c)
                grid->SetItemText(r, c, QString("%1,%2").arg(r).arg(c));
        }
        for (int c = 0; c < cols; ++c)
            grid->SetColumnWidth(c, 60);
        // Size, show and focus come before the events are processed, so that the layout has given
        // the grid its real size when a test asks for a cell's position. With the default sizes
        // the cells cover 300 by 200 pixels of a 400 by 300 window, which leaves free space to the
        // right and below.
        owner.resize(size);
        owner.show();
        QApplication::setActiveWindow(&owner);
        grid->setFocus();
        QCoreApplication::processEvents();
    }

    // The middle of a cell in viewport coordinates, as the mouse tests need it. It follows the
    // scroll position, so it has to be asked for again after scrolling.
    QPoint centre(int row, int col) const
    {
        QRect r;
        grid->GetCellRect(row, col, &r);
        return r.center();
    }
    // Lists the selected cells row by row, the order in which tests build their expected lists.
    // Fixed cells are asked too, so a header that got selected by mistake would show up.
    std::vector<CCellID> selected() const
    {
        std::vector<CCellID> out;
        for (int r = 0; r < grid->GetRowCount(); ++r)
            for (int c = 0; c < grid->GetColumnCount(); ++c)
                if (grid->IsCellSelected(r, c))
                    out.push_back(CCellID(r, c));
        return out;
    }
};

// The macro has to be a string literal, because it is joined with the slash at compile time.
QString dataPath(const char* name) { return QStringLiteral(UIKIT_TEST_DATA "/") + name; }

}

class GridCtrlTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { CFontProbeCell::printed.clear(); }

    // ---- Model -----------------------------------------------------------------------

    void countsAndFixedRowsGiveFixedState()
    {
        CGridCtrl g(0, 0);
        QVERIFY(g.SetRowCount(5));
        QVERIFY(g.SetColumnCount(3));
        QVERIFY(g.SetFixedRowCount(1));
        for (int c = 0; c < 3; ++c) {
            QCOMPARE(g.GetItemState(0, c), GVIS_FIXED | GVIS_FIXEDROW);
            QCOMPARE(g.GetItemBkColour(0, c), kDefaultColor);
            QCOMPARE(g.GetItemFgColour(0, c), kDefaultColor);
            QCOMPARE(g.GetCell(0, c)->GetDefaultCell(), g.GetDefaultCell(true, false));
            QCOMPARE(g.GetItemState(1, c), 0u);
        }
        // New rows take the normal default height, new columns the fixed-column default width.
        QCOMPARE(g.GetRowHeight(4), g.GetDefaultCell(false, false)->GetHeight());
        QCOMPARE(g.GetColumnWidth(2), g.GetDefaultCell(false, true)->GetWidth());

        // Negative counts and sizes are refused.
        QVERIFY(!g.SetRowCount(-1));
        QVERIFY(!g.SetColumnWidth(1, -5));
        QCOMPARE(g.GetRowCount(), 5);

        // Fixed rows and rows keep each other in step: asking for three fixed rows makes a two-row
        // grid grow to three, and shrinking the grid to one row leaves one fixed row.
        CGridCtrl small(2, 2);
        QVERIFY(small.SetFixedRowCount(3));
        QCOMPARE(small.GetRowCount(), 3);
        QVERIFY(small.SetRowCount(1));
        QCOMPARE(small.GetFixedRowCount(), 1);
    }

    void virtualModeAsksOnEveryRead()
    {
        Owner owner;
        CGridCtrl g(0, 0, 0, 0, &owner);
        g.SetVirtualMode(true);
        g.SetRowCount(100);
        g.SetColumnCount(4);
        QCOMPARE(g.GetItemText(7, 2), QString("owner 7,2"));
        // The second read of the same cell asks again, which makes two queries: texts are not kept
        // in virtual mode.
        QCOMPARE(g.GetItemText(7, 2), QString("owner 7,2"));
        QCOMPARE(owner.dispInfoQueries, 2);
        // With no stored cell to write to, setting a text is refused.
        QVERIFY(!g.SetItemText(7, 2, "x"));
        // Painting tells the owner the range it is about to ask for, then ends the hint.
        g.resize(200, 100);
        g.show();
        QImage img(g.viewport()->size(), QImage::Format_RGB32);
        {
            QPainter p(&img);
            g.OnDraw(&p, img.rect());
        }
        // One drawing sends exactly two hints: the visible range before the texts are asked for,
        // and a range of -1 when it is over.
        QCOMPARE(owner.hints.size(), size_t(2));
        QCOMPARE(owner.hints[0], g.GetVisibleNonFixedCellRange());
        QCOMPARE(owner.hints[1], CGridCellRange(-1, -1, -1, -1));
        QVERIFY(owner.dispInfoQueries > 2);
        const int ownerQueries = owner.dispInfoQueries;

        int calls = 0;
        // The callback takes the owner's place. Its second argument is the value registered with
        // it, here 1000, so cell 3,1 answers 3 * 10 + 1 + 1000 = 1031.
        g.SetCallbackFunc(
            [&calls](GV_DISPINFO* info, qintptr l) {
                ++calls;
                info->item.strText = QString::number(info->item.row * 10 + info->item.col + l);
            },
            1000);
        QCOMPARE(g.GetItemText(3, 1), QString("1031"));
        QCOMPARE(g.GetItemText(3, 1), QString("1031"));
        QCOMPARE(calls, 2);
        QCOMPARE(owner.dispInfoQueries, ownerQueries); // the callback answers now
    }

    void switchingVirtualModeStartsEmpty()
    {
        CGridCtrl g(3, 3);
        g.SetItemText(1, 1, "stored");
        g.SetVirtualMode(true);
        // Switching virtual mode drops the rows, and the same holds on the way back. Counts have
        // to be set again after each switch before cells can be used.
        QCOMPARE(g.GetRowCount(), 0);
        g.SetRowCount(10);
        g.SetColumnCount(2);
        g.SetVirtualMode(false); // no row objects exist for the virtual rows
        QCOMPARE(g.GetRowCount(), 0);
        QVERIFY(g.GetCell(5, 1) == nullptr);
        g.SetRowCount(2);
        g.SetColumnCount(2);
        QVERIFY(g.SetItemText(1, 1, "again"));
    }

    void setModifiedFalseClearsEveryCell()
    {
        CGridCtrl g(4, 4, 1, 1);
        g.SetItemText(1, 1, "a");
        g.SetItemText(2, 3, "b");
        QVERIFY(g.GetItemState(1, 1) & GVIS_MODIFIED);
        QVERIFY(g.GetModified());
        // Clears the flag in the cells themselves, headers included, not just the one for the
        // whole grid.
        g.SetModified(false);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                QVERIFY(!(g.GetItemState(r, c) & GVIS_MODIFIED));
    }

    void setCellTypeRefusesNonCellsAndKeepsAttributes()
    {
        CGridCtrl g(3, 3, 1, 1);
        g.SetItemText(1, 1, "keep");
        // Kept to show that a refused change leaves the very same cell object in place. It must
        // not be used after the accepted change further down, which puts another object there.
        CGridCellBase* before = g.GetCell(1, 1);
        QVERIFY(!g.SetCellType(1, 1, TALVANE_RUNTIME_CLASS(CNotACell)));
        QCOMPARE(g.GetCell(1, 1), before);
        QVERIFY(!g.SetCellType(9, 9, TALVANE_RUNTIME_CLASS(CGridCellCombo)));
        QVERIFY(g.SetCellType(1, 1, TALVANE_RUNTIME_CLASS(CGridCellCombo)));
        QVERIFY(dynamic_cast<CGridCellCombo*>(g.GetCell(1, 1)));
        QCOMPARE(g.GetItemText(1, 1), QString("keep"));
    }

    // ---- Geometry, scrolling, painting -------------------------------------------------

    void cellRectsAndHitTests()
    {
        CGridCtrl g(3, 3);
        g.resize(300, 200);
        g.SetColumnWidth(0, 50);
        g.SetColumnWidth(1, 60);
        g.SetColumnWidth(2, 0);
        QRect r;
        QVERIFY(g.GetCellRect(1, 1, &r));
        QCOMPARE(r.left(), 50);
        // Column 1 starts at 50 and is 60 wide, so its last pixel is 50 + 60 - 1 = 109. Pixel 110
        // would belong to column 2, which has no width.
        QCOMPARE(r.right(), 109);
        QCOMPARE(g.GetCellFromPt(QPoint(110, 5)).col, -1); // the hidden column is never hit
        QCOMPARE(g.GetCellFromPt(QPoint(109, 5)).col, 1);
    }

    void expandColumnsToFitSpreadsSparePixels()
    {
        CGridCtrl g(2, 3);
        g.resize(100, 100);
        g.show();
        // The sums below hold only for a viewport of exactly 100 pixels, so a frame or scroll bar
        // taking some of them is ruled out first.
        QCOMPARE(g.viewport()->width(), 100);
        for (int c = 0; c < 3; ++c)
            g.SetColumnWidth(c, 30);
        // The columns take 90 of 100 pixels. Each gets 10 / 3 = 3 more, and the pixel left over
        // goes to the first: 34, 33, 33.
        g.ExpandColumnsToFit();
        QCOMPARE(g.GetColumnWidth(0), 34);
        QCOMPARE(g.GetColumnWidth(1), 33);
        QCOMPARE(g.GetColumnWidth(2), 33);
        g.SetColumnWidth(0, 36);
        g.SetColumnWidth(1, 37);
        g.SetColumnWidth(2, 37);
        // Now the columns are 10 pixels too wide together, 36 + 37 + 37 = 110. Each gives up 3,
        // and the first gives up the odd one as well: 32, 34, 34.
        g.ExpandColumnsToFit();
        QCOMPARE(g.GetColumnWidth(0), 32);
        QCOMPARE(g.GetColumnWidth(1), 34);
        QCOMPARE(g.GetColumnWidth(2), 34);
    }

    void ensureVisibleEndsOnAColumnWiderThanTheWindow()
    {
        Fixture f(5, 4, 1, 1, QSize(200, 150));
        f.grid->SetColumnWidth(3, 500);
        // A column of 500 pixels cannot fit in a 200 pixel window, so no scroll position shows all
        // of it. The call has to settle all the same, with the column's left edge right beside the
        // fixed column.
        f.grid->EnsureVisible(2, 3);
        QRect r;
        QVERIFY(f.grid->GetCellRect(2, 3, &r));
        QCOMPARE(r.left(), f.grid->GetFixedColumnWidth());
        // A cell in view moves nothing.
        f.grid->SetScrollPos32(SB_HORZ, 0);
        f.grid->EnsureVisible(1, 1);
        QCOMPARE(f.grid->GetScrollPos32(SB_HORZ), 0);
        // There is no column 9 in a grid of four, so the call fails instead of sizing something
        // else.
        QVERIFY(!f.grid->AutoSizeColumn(9));
        f.grid->SetColumnWidth(2, 0);
        QVERIFY(!f.grid->AutoSizeColumn(2)); // a hidden column stays hidden
        QCOMPARE(f.grid->GetColumnWidth(2), 0);
    }

    void wheelScrollsLinesPerNotch()
    {
        Fixture f(40, 3, 1, 0, QSize(300, 200));
        f.grid->SetWheelScrollLines(3);
        QVERIFY(f.grid->GetScrollMax(SB_VERT) > 0);
        f.grid->SetScrollPos32(SB_VERT, 200);
        // An angle of 240 is two notches of 120. At three lines a notch that is six rows of 20
        // pixels, so the position goes from 200 up to 80.
        QWheelEvent down(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
            Qt::NoScrollPhase, false);
        QApplication::sendEvent(f.grid->viewport(), &down);
        QCOMPARE(f.grid->GetScrollPos32(SB_VERT), 200); // posted, not yet run
        QCoreApplication::sendPostedEvents(f.grid);
        QCOMPARE(f.grid->GetScrollPos32(SB_VERT), 200 - 6 * 20);
    }

    void scrollBarsFollowTheContent()
    {
        Fixture f(3, 3, 1, 1, QSize(400, 300));
        QCOMPARE(f.grid->GetScrollMax(SB_VERT), 0);
        QCOMPARE(f.grid->GetScrollMax(SB_HORZ), 0);
        QVERIFY(!f.grid->verticalScrollBar()->isVisible());
        f.grid->SetRowCount(50);
        QVERIFY(f.grid->GetScrollMax(SB_VERT) > 0);
        QVERIFY(f.grid->verticalScrollBar()->isVisible());
        // Page down near the end stops at the maximum the bar allows.
        for (int i = 0; i < 100; ++i)
            f.grid->OnVScroll(SB_PAGEDOWN);
        // The position must agree with the maximum of the real scroll bar, not just with the
        // grid's own range; otherwise the two would drift apart at the end of the content.
        QCOMPARE(f.grid->GetScrollPos32(SB_VERT), f.grid->verticalScrollBar()->maximum());
        QCOMPARE(f.grid->GetTopleftNonFixedCell().row > 1, true);

        // Rows added while drawing is held (a sheet filled anew) reach the
        // bars once drawing goes on again.
        Fixture g(3, 3, 1, 1, QSize(400, 300));
        g.grid->SetRedraw(false);
        g.grid->SetRowCount(50);
        QCOMPARE(g.grid->GetScrollMax(SB_VERT), 0);
        g.grid->SetRedraw(true);
        QVERIFY(g.grid->GetScrollMax(SB_VERT) > 0);
        QVERIFY(g.grid->verticalScrollBar()->isVisible());
    }

    void renderMatchesGoldenGridLines()
    {
        CGridCtrl g(4, 3);
        g.resize(200, 100);
        g.SetGridLineColor(MakeRgb(0, 0, 255));
        g.SetGridBkColor(MakeRgb(128, 128, 128));
        g.GetDefaultCell(false, false)->SetBackClr(MakeRgb(255, 255, 255));
        for (int c = 0; c < 3; ++c)
            g.SetColumnWidth(c, 40 + 10 * c);
        for (int r = 0; r < 4; ++r)
            g.SetRowHeight(r, 15 + 3 * r);
        QImage img(200, 100, QImage::Format_RGB32);
        // Black is none of the three colours set above, so a pixel left undrawn stands out.
        img.fill(Qt::black);
        {
            QPainter p(&img);
            g.OnDraw(&p, img.rect());
        }
        const QString golden = dataPath("grid-lines.png");
        // With the variable set, the picture just drawn becomes the expected one, and the
        // comparison below then compares it with itself. A new picture therefore has to be looked
        // at before it is kept.
        if (qEnvironmentVariableIsSet("TALVANE_UPDATE_GOLDEN"))
            img.save(golden);
        QImage expected(golden);
        QVERIFY2(!expected.isNull(), "missing golden image");
        // Images of different formats never compare equal, whatever their pixels, so the loaded
        // file is first brought to the format of the drawn one.
        QCOMPARE(img, expected.convertToFormat(QImage::Format_RGB32));
        // Spot checks that do not depend on the file.
        QCOMPARE(img.pixelColor(39, 5), QColor(0, 0, 255)); // right edge of column 0
        QCOMPARE(img.pixelColor(10, 14), QColor(0, 0, 255)); // bottom edge of row 0
        QCOMPARE(img.pixelColor(10, 5), QColor(255, 255, 255));
        // The columns are 40, 50 and 60 wide and end at 150, so x = 190 shows the grid's
        // background.
        QCOMPARE(img.pixelColor(190, 5), QColor(128, 128, 128)); // right of the cells
    }

    // ---- Selection and keyboard --------------------------------------------------------

    void shiftDownExtendsTheSelection()
    {
        // Three steps from row 2 end on row 5. Normally only column 2 is selected; in list mode
        // each row is selected over all its non-fixed columns, 1 to 4.
        for (bool listMode : {false, true}) {
            Fixture f;
            f.grid->SetListMode(listMode);
            QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, Qt::NoModifier, f.centre(2, 2));
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(f.grid, Qt::Key_Down, Qt::ShiftModifier);
            QCOMPARE(f.grid->GetFocusCell(), CCellID(5, 2));
            std::vector<CCellID> expected;
            for (int r = 2; r <= 5; ++r)
                for (int c = listMode ? 1 : 2; c <= (listMode ? 4 : 2); ++c)
                    expected.push_back(CCellID(r, c));
            QVERIFY(f.selected() == expected);
        }
    }

    void tabWrapsAtTheEndOfARow()
    {
        Fixture f;
        f.grid->SetFocusCell(2, 4);
        QTest::keyClick(f.grid, Qt::Key_Tab);
        // Wraps to column 1, not 0, since the fixed column takes no focus. Shift+Tab goes the same
        // way back.
        QCOMPARE(f.grid->GetFocusCell(), CCellID(3, 1));
        QTest::keyClick(f.grid, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(f.grid->GetFocusCell(), CCellID(2, 4));
        f.grid->SetFocusCell(9, 4);
        QTest::keyClick(f.grid, Qt::Key_Tab);
        QCOMPARE(f.grid->GetFocusCell(), CCellID(9, 4)); // the last cell keeps the focus
    }

    void tabWrapScrollsBackToTheLeft()
    {
        Fixture f(10, 12, 1, 1);
        f.grid->SetFocusCell(2, 11);
        f.grid->EnsureVisible(2, 11);
        // Twelve columns of 60 pixels need 720 in a window of 400, so the last one is reached only
        // by scrolling. Without this check the zero at the end would prove nothing.
        QVERIFY(f.grid->GetScrollPos32(SB_HORZ) > 0);
        QTest::keyClick(f.grid, Qt::Key_Tab);
        QCOMPARE(f.grid->GetFocusCell(), CCellID(3, 1));
        QCOMPARE(f.grid->GetScrollPos32(SB_HORZ), 0);
    }

    void singleRowListModeAndDisabledSelection()
    {
        Fixture f;
        f.grid->SetListMode(true);
        f.grid->SetSingleRowSelection(true);
        QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, Qt::NoModifier, f.centre(2, 2));
        QTest::keyClick(f.grid, Qt::Key_Down, Qt::ShiftModifier);
        // With single row selection Shift does not extend: the selection moves along with the
        // focus and covers row 3 alone.
        QCOMPARE(f.grid->GetSelectedCellRange(), CGridCellRange(3, 1, 3, 4));

        Fixture g;
        g.grid->EnableSelection(false);
        g.grid->SetFocusCell(2, 2);
        QTest::keyClick(g.grid, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(g.grid->GetFocusCell(), CCellID(3, 2)); // the focus still moves
        g.grid->SelectAllNonFixedCells();
        QVERIFY(g.selected().empty());
        QCOMPARE(g.grid->GetSelectedCount(), 0);
    }

    void navigationSkipsHiddenRowsAndColumns()
    {
        Fixture f;
        f.grid->SetColumnWidth(4, 0);
        f.grid->SetRowHeight(8, 0);
        f.grid->SetRowHeight(9, 0);
        f.grid->SetFocusCell(7, 1);
        QTest::keyClick(f.grid, Qt::Key_Down);
        // The rows below are both hidden, so there is nowhere to go and the focus stays, rather
        // than landing on a row without height.
        QCOMPARE(f.grid->GetFocusCell(), CCellID(7, 1));
        QTest::keyClick(f.grid, Qt::Key_End);
        // End stops at column 3, the last one that has a width.
        QCOMPARE(f.grid->GetFocusCell(), CCellID(7, 3));
    }

    void ctrlClickDeselectsOneCell()
    {
        Fixture f;
        QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, Qt::NoModifier, f.centre(2, 2));
        QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, f.centre(4, 3));
        // Shift+click selects the rectangle from the first click to this one: rows 2 to 4 by
        // columns 2 to 3, six cells.
        QCOMPARE(f.selected().size(), size_t(6));
        QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, Qt::ControlModifier, f.centre(3, 3));
        QVERIFY(!f.grid->IsCellSelected(3, 3));
        QCOMPARE(f.selected().size(), size_t(5));
        // The focus goes to the clicked cell even though the click took it out of the selection.
        QCOMPARE(f.grid->GetFocusCell(), CCellID(3, 3));
    }

    void selectAllOfMoreThan65535Rows()
    {
        // Row numbers here go past what 16 bits can hold. 65537 would wrap round to 1, so a narrow
        // type anywhere in the selection would give wrong counts or ranges.
        CGridCtrl g(70000, 3, 1, 1);
        g.SelectAllNonFixedCells();
        QCOMPARE(g.GetSelectedCount(), 69999 * 2);
        QCOMPARE(g.GetSelectedCellRange(), CGridCellRange(1, 1, 69999, 2));
        // A range of -1 on all sides stands for no cells and clears the selection.
        g.SetSelectedRange(-1, -1, -1, -1);
        QCOMPARE(g.GetSelectedCount(), 0);
        QVERIFY(!g.IsCellSelected(65537, 1));
    }

    void selectionIsDrawnAndReportedFromItsRanges()
    {
        Fixture f;
        f.grid->SelectAllNonFixedCells();
        f.grid->SetSelectedRange(2, 2, 3, 3, false, false); // deselect a block
        // The whole area is 9 rows by 4 columns, 36 cells; the 2 by 2 hole leaves 32.
        QCOMPARE(f.grid->GetSelectedCount(), 9 * 4 - 4);
        QVERIFY(f.grid->GetItemState(4, 2) & GVIS_SELECTED);
        // The selected bit in a cell's state is answered from the ranges, so it has to be gone for
        // the cells in the hole.
        QVERIFY(!(f.grid->GetItemState(2, 2) & GVIS_SELECTED));
        QVERIFY(!(f.grid->GetItemState(0, 0) & GVIS_SELECTED));
        // The cells are painted as the selection says, not as they last were.
        const auto colourAt = [&](int row, int col) {
            QRect r;
            f.grid->GetCellRect(row, col, &r);
            // Takes a fresh picture of the viewport each time. Two pixels in from the corner lies
            // on the cell's background, clear of the centre where its text would be.
            return f.grid->viewport()->grab().toImage().pixelColor(r.topLeft() + QPoint(2, 2));
        };
        const QColor highlight = PaletteColor(QPalette::Highlight);
        QCOMPARE(colourAt(4, 2), highlight);
        QVERIFY(colourAt(2, 2) != highlight);
        f.grid->SetSelectedRange(-1, -1, -1, -1);
        QVERIFY(colourAt(4, 2) != highlight);

        // Cells that go with a shrinking grid leave the selection; growing it
        // back brings none of them back.
        f.grid->SelectAllNonFixedCells();
        f.grid->SetRowCount(5);
        f.grid->SetColumnCount(3);
        // Five rows and three columns, less one fixed row and one fixed column, leave 4 by 2
        // cells.
        QCOMPARE(f.grid->GetSelectedCount(), 4 * 2);
        f.grid->SetRowCount(10);
        f.grid->SetColumnCount(5);
        QCOMPARE(f.grid->GetSelectedCount(), 4 * 2);
        QVERIFY(!f.grid->IsCellSelected(7, 3));
        QCOMPARE(f.grid->GetSelectedCellRange(), CGridCellRange(1, 1, 4, 2));
    }

    // ---- Mouse -------------------------------------------------------------------------

    void draggingADividerHidesOrNarrowsTheColumn()
    {
        for (bool allowHide : {true, false}) {
            Fixture f;
            f.grid->EnableColumnHide(allowHide);
            QWidget* vp = f.grid->viewport();
            // Columns 0 and 1 are 60 wide each, so the last pixel of column 1 is 119.
            const QPoint divider(60 + 60 - 1, 5); // right edge of column 1, in the fixed row
            QVERIFY(f.grid->IsOverColumnDivider(divider));
            QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, divider);
            QCOMPARE(f.grid->GetMouseMode(), int(CGridCtrl::MOUSE_SIZING_COL));
            // Pulls the divider to x = 30, well left of where column 1 begins at 60; its width
            // would come out negative if it were not held back.
            QTest::mouseMove(vp, QPoint(30, 5));
            QVERIFY(f.grid->GetTrackingLine() >= 61); // the line stays right of the column's edge
            QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(30, 5));
            // The same drag ends in two ways: the column disappears where hiding is allowed, and
            // otherwise keeps one pixel so that it can still be taken hold of.
            QCOMPARE(f.grid->GetColumnWidth(1), allowHide ? 0 : 1);
        }
        // Press and release at the same place keeps the width.
        Fixture f;
        QTest::mousePress(f.grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(119, 5));
        QTest::mouseRelease(f.grid->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(119, 5));
        QCOMPARE(f.grid->GetColumnWidth(1), 60);
        // Over the non-fixed cells there is no divider.
        QVERIFY(!f.grid->IsOverColumnDivider(QPoint(119, 50)));
    }

    void doubleClickOnADividerAutoSizes()
    {
        Fixture f;
        f.grid->SetItemText(3, 1, "a much longer text than sixty pixels hold");
        // The width is taken from the cell itself, not written down as a number, because it
        // depends on the font of the machine. The check that follows makes sure the column really
        // has to grow.
        const int expected = f.grid->GetCell(3, 1)->GetCellExtent(nullptr).width();
        QVERIFY(expected > 60);
        QWidget* vp = f.grid->viewport();
        QTest::mouseMove(vp, QPoint(120, 5)); // just right of the divider: column 2's left edge
        // The pointer is on column 2 here, but the divider it is near belongs to column 1, and
        // that is the column the double click sizes.
        QCOMPARE(f.grid->GetMouseMode(), int(CGridCtrl::MOUSE_OVER_COL_DIVIDE));
        QTest::mouseDClick(vp, Qt::LeftButton, Qt::NoModifier, QPoint(120, 5));
        QCOMPARE(f.grid->GetColumnWidth(1), expected);
    }

    void clicksAreNotified()
    {
        Fixture f(4, 3, 1, 1);
        QWidget* vp = f.grid->viewport();
        // Four rows end at y = 80 and three columns at x = 180, so this point lies past the cells
        // and is reported as -1, -1.
        QTest::mouseClick(vp, Qt::RightButton, Qt::NoModifier, QPoint(390, 290));
        QVERIFY(f.owner.saw(NM_RCLICK, -1, -1));
        QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, f.centre(2, 2));
        QVERIFY(f.owner.saw(GVN_SELCHANGING, 2, 2));
        QVERIFY(f.owner.saw(GVN_SELCHANGED, 2, 2));
        QVERIFY(f.owner.saw(NM_CLICK, 2, 2));
    }

    void titleTipShowsOnlyForTextThatDoesNotFit()
    {
        Fixture f;
        f.grid->SetItemText(2, 1, "a text much wider than its sixty pixel column");
        QTest::mouseMove(f.grid->viewport(), f.centre(2, 2));
        // The short text "2,2" fits its column, so no tip appears.
        QVERIFY(!f.grid->GetTitleTip()->isVisible());
        QTest::mouseMove(f.grid->viewport(), f.centre(2, 1));
        QVERIFY(f.grid->GetTitleTip()->isVisible());
        QVERIFY(f.grid->GetTitleTip()->Text().contains("sixty pixel"));
        QTest::keyClick(f.grid, Qt::Key_Right);
        // A key press takes the tip away, as the focus may leave the cell it belongs to.
        QVERIFY(!f.grid->GetTitleTip()->isVisible());
    }

    // ---- Editing and clipboard ---------------------------------------------------------

    void copyGivesTabsAndLineFeeds()
    {
        Fixture f;
        f.grid->SetItemText(1, 1, "a");
        f.grid->SetItemText(1, 2, "b");
        f.grid->SetItemText(2, 1, "c");
        f.grid->SetItemText(2, 2, "d");
        f.grid->SetSelectedRange(1, 1, 2, 2);
        f.grid->OnEditCopy();
        // Tabs stand between fields and line feeds between rows; none follows the last one.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("a\tb\nc\td"));
        // Only the corners selected: the others give empty fields.
        f.grid->SetSelectedRange(1, 1, 1, 1);
        f.grid->SetSelectedRange(2, 2, 2, 2, false, true);
        // Selecting 2,2 replaced the earlier selection, so 1,1 is added again through its state
        // bit. The copy still covers the rectangle around both cells, with nothing in the two
        // fields that are not selected.
        f.grid->SetItemState(1, 1, f.grid->GetItemState(1, 1) | GVIS_SELECTED);
        QCOMPARE(f.grid->GetSelectionText(), QString("a\t\n\td"));
        // A hidden column adds no field.
        f.grid->SetSelectedRange(1, 1, 2, 3);
        f.grid->SetColumnWidth(2, 0);
        QCOMPARE(f.grid->GetSelectionText(), QString("a\t1,3\nc\t2,3"));
    }

    void pasteFillsFromTheFocusCell()
    {
        Fixture f;
        // One line is split by a comma and the other by a tab, and both must be understood. The
        // closing line break must not count as a third, empty row, which would wipe cell 3,1.
        QGuiApplication::clipboard()->setText("1,2\r\n3\t4\r\n");
        f.grid->SetFocusCell(1, 1);
        QVERIFY(f.grid->IsEditPasteEnabled());
        f.grid->OnEditPaste();
        QCOMPARE(f.grid->GetItemText(1, 1), QString("1"));
        QCOMPARE(f.grid->GetItemText(1, 2), QString("2"));
        QCOMPARE(f.grid->GetItemText(2, 1), QString("3"));
        QCOMPARE(f.grid->GetItemText(2, 2), QString("4"));
        QCOMPARE(f.grid->GetItemText(3, 1), QString("3,1"));
        // Read-only target: nothing happens and Paste is disabled.
        f.grid->SetItemState(5, 1, f.grid->GetItemState(5, 1) | GVIS_READONLY);
        f.grid->SetFocusCell(5, 1);
        QVERIFY(!f.grid->IsEditPasteEnabled());
        f.grid->OnEditPaste();
        QCOMPARE(f.grid->GetItemText(5, 1), QString("5,1"));
    }

    void vetoesKeepTheOldText()
    {
        Fixture f;
        // Filling the fixture marked its cells as modified. That is cleared first, or the later
        // check on the modified flag could not tell whether the refused change had set it.
        f.grid->SetModified(false);
        f.owner.vetoEnd = true;
        QVERIFY(!f.grid->ChangeCellText(2, 2, "new"));
        QCOMPARE(f.grid->GetItemText(2, 2), QString("2,2"));
        QVERIFY(!(f.grid->GetItemState(2, 2) & GVIS_MODIFIED));
        f.owner.vetoEnd = false;
        f.owner.vetoBegin = true;
        f.grid->SetFocusCell(2, 2);
        // Delete asks for permission with a begin-edit notification, although it opens no editor,
        // so a veto there keeps the text.
        QTest::keyClick(f.grid, Qt::Key_Delete);
        QCOMPARE(f.grid->GetItemText(2, 2), QString("2,2"));
        f.owner.vetoBegin = false;
        QTest::keyClick(f.grid, Qt::Key_Delete);
        QCOMPARE(f.grid->GetItemText(2, 2), QString());
        QVERIFY(f.grid->GetItemState(2, 2) & GVIS_MODIFIED);
    }

    void downEndsTheEditAndOpensTheCellBelow()
    {
        Fixture f;
        // Keyboard focus works only in an active window, so the typing waits until the window is
        // one.
        QVERIFY(QTest::qWaitForWindowActive(&f.owner));
        f.grid->SetFocusCell(2, 1);
        QTest::keyClick(f.grid, Qt::Key_X);
        auto* editor = f.grid->viewport()->findChild<CInPlaceEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QString("x")); // the typed letter replaces the text
        QTest::keyClick(editor, Qt::Key_Y);
        QTest::keyClick(editor, Qt::Key_Down);
        QCOMPARE(f.grid->GetItemText(2, 1), QString("xy"));
        QCOMPARE(f.grid->GetFocusCell(), CCellID(3, 1));
        QVERIFY(f.grid->IsItemEditing(3, 1));
        QVERIFY(f.owner.saw(GVN_ENDLABELEDIT, 2, 1));
        // Escape restores the text and the unchanged text sends no end-edit.
        f.owner.notes.clear();
        // Asked for through the cell, not by searching the viewport: the editor that just closed
        // is deleted later and might still be found there.
        auto* next = qobject_cast<CInPlaceEdit*>(f.grid->GetCell(3, 1)->GetEditWnd());
        QVERIFY(next);
        // An editor opened by an arrow key starts with its whole text selected, so typing replaces
        // it.
        QCOMPARE(next->selectedText(), QString("3,1"));
        QTest::keyClick(next, Qt::Key_Z);
        QTest::keyClick(next, Qt::Key_Escape);
        QCOMPARE(f.grid->GetItemText(3, 1), QString("3,1"));
        QVERIFY(!f.owner.saw(GVN_ENDLABELEDIT, 3, 1));
        QVERIFY(!f.grid->IsItemEditing(3, 1));
    }

    void clickingTheFocusCellEditsOnRelease()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.owner));
        QWidget* vp = f.grid->viewport();
        // The first click only moves the focus to the cell. A press on a cell that already has it
        // merely prepares an edit, and the release opens the editor; a drag can still begin in
        // between.
        QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, f.centre(3, 2));
        QVERIFY(!f.grid->IsItemEditing(3, 2));
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, f.centre(3, 2));
        QCOMPARE(f.grid->GetMouseMode(), int(CGridCtrl::MOUSE_PREPARE_EDIT));
        QVERIFY(!f.grid->IsItemEditing(3, 2));
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, f.centre(3, 2));
        QVERIFY(f.grid->IsItemEditing(3, 2));
        auto* editor = qobject_cast<CInPlaceEdit*>(f.grid->GetCell(3, 2)->GetEditWnd());
        QVERIFY(editor);
        QCOMPARE(editor->cursorPosition(), 3); // caret after the text
        QTest::keyClick(editor, Qt::Key_Left); // arrows stay in a mouse-started edit
        QVERIFY(f.grid->IsItemEditing(3, 2));
        QTest::keyClick(editor, Qt::Key_Left, Qt::ControlModifier);
        QVERIFY(!f.grid->IsItemEditing(3, 2)); // Ctrl+arrow ends it and edits the next cell
        QCOMPARE(f.grid->GetFocusCell(), CCellID(3, 1));
        QVERIFY(f.grid->IsItemEditing(3, 1));
        // A read-only cell takes no edit from typing.
        f.grid->SetItemState(5, 2, f.grid->GetItemState(5, 2) | GVIS_READONLY);
        f.grid->SetFocusCell(5, 2);
        QTest::keyClick(f.grid, Qt::Key_Q);
        QVERIFY(!f.grid->IsItemEditing(5, 2));
    }

    void editorsOpenByTheirStartingKey()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.owner));
        f.grid->SetFocusCell(2, 3);
        QTest::keyClick(f.grid, Qt::Key_Backspace);
        auto* editor = f.grid->viewport()->findChild<CInPlaceEdit*>();
        QVERIFY(editor);
        // Backspace opens the editor on "2,3" and takes effect at once, leaving "2,".
        QCOMPARE(editor->text(), QString("2,")); // the last character is gone
        // Typing past the cell widens the editor up to the grid's right edge.
        for (int i = 0; i < 80; ++i)
            QTest::keyClick(editor, Qt::Key_W);
        // Eighty letters need far more than the 60 pixels of the column, so the editor has to
        // grow; the next check holds it inside the viewport.
        QVERIFY(editor->width() > 60);
        QVERIFY(editor->geometry().right() <= f.grid->viewport()->width() - 1);
        QTest::keyClick(editor, Qt::Key_Return);
        // Case is ignored because the simulated key may type a small or a capital letter.
        QVERIFY(f.grid->GetItemText(2, 3).endsWith("WWW", Qt::CaseInsensitive));
        QCOMPARE(f.grid->GetFocusCell(), CCellID(2, 3)); // Return stays
    }

    void titleTipPassesPressesOn()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.owner));
        f.grid->SetItemText(2, 1, "a text much wider than its sixty pixel column");
        QTest::mouseMove(f.grid->viewport(), f.centre(2, 2));
        QTest::mouseMove(f.grid->viewport(), f.centre(2, 1));
        CTitleTip* tip = f.grid->GetTitleTip();
        QVERIFY(tip->isVisible());
        // The tip is a window with its own origin, so the middle of the cell is translated by way
        // of screen coordinates.
        const QPoint onTip = tip->mapFromGlobal(f.grid->viewport()->mapToGlobal(f.centre(2, 1)));
        QTest::mouseClick(tip, Qt::LeftButton, Qt::NoModifier, onTip);
        QVERIFY(!tip->isVisible());
        // The tip hands the press on to the grid as a posted event, so the cell knows about it
        // only after this call.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(f.grid->GetFocusCell(), CCellID(2, 1)); // the press reached the cell
        QVERIFY(f.owner.saw(NM_CLICK, 2, 1));
        // A second press within the double-click time arrives as a double click.
        QTest::mouseMove(f.grid->viewport(), f.centre(2, 2));
        QTest::mouseMove(f.grid->viewport(), f.centre(2, 1));
        QVERIFY(tip->isVisible());
        QTest::mouseClick(tip, Qt::LeftButton, Qt::NoModifier, onTip);
        QCoreApplication::sendPostedEvents();
        QVERIFY(f.owner.saw(NM_DBLCLK, 2, 1));
    }

    void openEditsEndBeforeRowsGoOrMove()
    {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(&f.owner));
        f.grid->SetFocusCell(8, 1);
        QTest::keyClick(f.grid, Qt::Key_K);
        QVERIFY(f.grid->IsItemEditing(8, 1));
        f.grid->SetRowCount(5); // the edited row goes
        // The editor goes by deferred deletion, which normally waits for the event loop.
        // Delivering those events here lets the next check see whether it is really gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.grid->viewport()->findChild<CInPlaceEdit*>() == nullptr);

        f.grid->SetFocusCell(2, 1);
        QTest::keyClick(f.grid, Qt::Key_K);
        QVERIFY(f.grid->IsItemEditing(2, 1));
        f.grid->SetItemText(1, 1, "z");
        // Column 1 holds "z", the typed "k", "3,1" and "4,1". Digits sort before letters, so the
        // order becomes "3,1", "4,1", "k", "z", with "k" in row 3. Had the edit not been stored
        // first, the old "2,1" would have been sorted to the top.
        f.grid->SortColumnByText(1, true); // the typed text is stored before the rows move
        QCOMPARE(f.grid->GetItemText(3, 1), QString("k"));
        QCOMPARE(f.grid->GetItemText(4, 1), QString("z"));
        for (int r = 0; r < 5; ++r)
            QVERIFY(!f.grid->IsItemEditing(r, 1));
    }

    void comboCellDropsEightLinesForMoreThanTwenty()
    {
        // The two counts lie on either side of the limit: 20 options still show four lines, 21
        // show eight.
        for (int options : {20, 21}) {
            Fixture f;
            QVERIFY(f.grid->SetCellType(2, 2, TALVANE_RUNTIME_CLASS(CGridCellCombo)));
            auto* cell = static_cast<CGridCellCombo*>(f.grid->GetCell(2, 2));
            QStringList list;
            for (int i = 0; i < options; ++i)
                list << QString("option number %1 with quite a long name").arg(i);
            cell->SetOptions(list);
            f.grid->SetFocusCell(2, 2);
            f.grid->OnEditCell(2, 2, QPoint(-1, -1), VK_LBUTTON);
            auto* combo = f.grid->viewport()->findChild<CInPlaceList*>();
            QVERIFY(combo);
            QCOMPARE(combo->VisibleLines(), options > 20 ? 8 : 4);
            // The long option names would ask for more room than this, so the list's width has to
            // be capped.
            QVERIFY(combo->DroppedWidth() <= 200);
            QCOMPARE(combo->count(), options);
            combo->setCurrentIndex(3);
            // Ending the edit writes the chosen option into the cell and closes the list.
            combo->EndEdit();
            QCOMPARE(f.grid->GetItemText(2, 2), list[3]);
            QVERIFY(!f.grid->IsItemEditing(2, 2));
        }
    }

    void colourCellRing()
    {
        Fixture f;
        QVERIFY(f.grid->SetCellType(1, 1, TALVANE_RUNTIME_CLASS(CGridColorCell)));
        f.grid->SetColumnWidth(1, 10);
        auto* cell = static_cast<CGridColorCell*>(f.grid->GetCell(1, 1));
        QImage img(f.grid->viewport()->size(), QImage::Format_RGB32);
        QPainter p(&img);
        f.grid->OnDraw(&p, img.rect());
        QCOMPARE(cell->RingWidth(), 3);
        // The fixture had written "1,1" here, but a cell of this type without a colour answers
        // with its own word.
        QCOMPARE(cell->GetText(), QString("Undefined"));
        // The cell refuses to open an editor of its own.
        QVERIFY(!cell->Edit(1, 1, QRect(), QPoint(), 8, 1));
    }

    void copyWholeGridIncludesHeadersAndTellsTheUser()
    {
        Fixture f(3, 3, 1, 1);
        // A lone dash is copied as "0", as the expected text shows, while the cell keeps what it
        // had.
        f.grid->SetItemText(1, 1, "- ");
        std::vector<std::string> shown;
        // Takes the message box, notes its text and answers OK; otherwise the test would stand
        // waiting for a user.
        common::ScopedMessageBoxHandler boxes([&shown](const MessageBoxRequest& r) {
            shown.push_back(r.text);
            return reply::kOk;
        });
        f.grid->CopyWholeGrid();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("0,0\t0,1\t0,2\n1,0\t0\t1,2\n2,0\t2,1\t2,2"));
        QCOMPARE(f.grid->GetItemText(1, 1), QString("- "));
        // The copy covers the whole grid, headers too, yet must leave no selection behind.
        QCOMPARE(f.grid->GetSelectedCount(), 0);
        QCOMPARE(shown, std::vector<std::string>{"Grid copied to Clipboard."});
    }

    void holdingThePointerBelowScrollsAndExtends()
    {
        Fixture f(40, 3, 1, 1, QSize(300, 200));
        QVERIFY(QTest::qWaitForWindowActive(&f.owner));
        QWidget* vp = f.grid->viewport();
        QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, f.centre(2, 1));
        // Moves only the cursor; no move event is sent to the grid. While the button is held the
        // grid has to look at the pointer's position by itself and keep scrolling.
        QCursor::setPos(vp->mapToGlobal(QPoint(90, vp->height() + 30)));
        // Ten rows fit in the window, so row 15 can be reached only by scrolling. The macro keeps
        // trying for a while, as the scrolling takes time.
        QTRY_VERIFY(f.grid->GetFocusCell().row >= 15);
        QVERIFY(f.grid->GetScrollPos32(SB_VERT) > 0);
        QVERIFY(f.grid->IsCellSelected(5, 1));
        QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, QPoint(90, vp->height() - 1));
        const int row = f.grid->GetFocusCell().row;
        QTest::qWait(100);
        QCOMPARE(f.grid->GetFocusCell().row, row); // the release stops it
    }

    // ---- Sorting -----------------------------------------------------------------------

    void headerClicksSortBothWays()
    {
        Fixture f(4, 2, 1, 0);
        f.grid->SetHeaderSort(true);
        f.grid->SetItemText(1, 0, "b");
        f.grid->SetItemText(2, 0, "a");
        f.grid->SetItemText(3, 0, "c");
        QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, Qt::NoModifier, f.centre(0, 0));
        QCOMPARE(f.grid->GetItemText(1, 0) + f.grid->GetItemText(2, 0) + f.grid->GetItemText(3, 0), QString("abc"));
        // Row 1 now holds what was row 2, the row with "a", and its second column came along.
        QCOMPARE(f.grid->GetItemText(1, 1), QString("2,1")); // whole rows move
        QCOMPARE(f.grid->GetItemText(0, 0), QString("0,0"));
        QTest::mouseClick(f.grid->viewport(), Qt::LeftButton, Qt::NoModifier, f.centre(0, 0));
        QCOMPARE(f.grid->GetItemText(1, 0) + f.grid->GetItemText(2, 0) + f.grid->GetItemText(3, 0), QString("cba"));
        QCOMPARE(f.grid->GetSortColumn(), 0);
        // A changed text can break the order, so the grid no longer claims to be sorted by that
        // column.
        QVERIFY(f.grid->ChangeCellText(2, 0, "z"));
        QCOMPARE(f.grid->GetSortColumn(), -1);
    }

    // ---- Printing ----------------------------------------------------------------------

    void printPagesFooterAndHeader()
    {
        QWidget frame;
        // The title is set on the outermost window, two levels above the grid, and the page header
        // has to find it there.
        frame.setWindowTitle("Component List");
        auto* inner = new QWidget(&frame);
        auto* grid = new CGridCtrl(2, 3, 1, 1, inner);
        for (int c = 0; c < 3; ++c)
            grid->SetColumnWidth(c, 100);
        RecordingDevice dev;
        CPrintInfo info;
        {
            QPainter p(&dev);
            grid->OnBeginPrinting(&p, &info);
        }
        // Held by reference, so that the checks after later calls to OnBeginPrinting see the new
        // layout. The page height below is a copy and stays as first measured.
        const auto& layout = grid->GetPrintLayout();
        QCOMPARE(layout.pagesAcross, 1);
        const int page = layout.pageHeight;
        QVERIFY(page > 40);
        // Rows just over half a page: two to a page, five rows make three pages.
        grid->SetRowCount(6);
        // With a page height of 400, for example, each row takes 199: two fill 398, and a third
        // has to go on the next page.
        for (int r = 1; r < 6; ++r)
            grid->SetRowHeight(r, page / 2 - 1);
        {
            QPainter p(&dev);
            grid->OnBeginPrinting(&p, &info);
            QCOMPARE(info.maxPage, 3);
            // The caller chooses the page, and has to do so between beginning and printing; the
            // page count is known only once printing has begun.
            info.curPage = 1;
            grid->OnPrint(&p, &info);
            grid->OnEndPrinting(&p, &info);
        }
        QVERIFY(dev.engine.texts.contains("Page 1 of 3"));
        QVERIFY(dev.engine.texts.contains("Component List"));

        // At screen scale a wide grid spills over pages across.
        grid->SetColumnCount(40);
        grid->EnableWysiwygPrinting(true);
        {
            QPainter p(&dev);
            grid->OnBeginPrinting(&p, &info);
        }
        QVERIFY(layout.pagesAcross > 1);
        // Pages run down and across, so the total is the product of the two.
        QCOMPARE(info.maxPage, layout.pagesDown * layout.pagesAcross);
    }

    void printsToAPdf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("grid.pdf");
        Fixture f(60, 4, 1, 1);
        {
            // The writer lives in a block of its own, so the file is finished and closed before it
            // is read back.
            QPdfWriter pdf(path);
            QVERIFY(f.grid->Print(&pdf));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == "%PDF-");
    }

    void printedColoursFollowTheCells()
    {
        CGridCtrl g(3, 3, 1, 1);
        g.GetDefaultCell(false, false)->SetTextClr(MakeRgb(0, 0, 255));
        g.SetItemText(1, 1, "same");
        g.SetItemFgColour(1, 1, MakeRgb(0, 0, 255)); // equal to the default: prints black
        g.SetItemText(1, 2, "red");
        g.SetItemFgColour(1, 2, MakeRgb(255, 0, 0));
        g.SetItemText(2, 1, "plain");
        RecordingDevice dev;
        CPrintInfo info;
        QPainter p(&dev);
        g.OnBeginPrinting(&p, &info);
        g.OnPrint(&p, &info);
        QCOMPARE(dev.engine.colourOf("same"), QColor(Qt::black));
        QCOMPARE(dev.engine.colourOf("red"), QColor(Qt::red));
        QCOMPARE(dev.engine.colourOf("plain"), QColor(Qt::black));
        g.SetPrintColour(false);
        // The earlier records have to go, because colourOf takes the first match and would find
        // the red from the previous print.
        dev.engine.texts.clear();
        dev.engine.colours.clear();
        g.OnPrint(&p, &info);
        QCOMPARE(dev.engine.colourOf("red"), QColor(Qt::black));
    }

    void cellsTakeUnsetAttributesFromTheirDefaultCell()
    {
        CGridCtrl g(3, 3);
        CGridCellBase* cell = g.GetCell(1, 1);
        QCOMPARE(cell->GetFormat(), 0x8824u);
        QCOMPARE(cell->GetDefaultCell(), g.GetDefaultCell(false, false));
        g.GetDefaultCell(true, false)->SetMargin(11);
        cell->SetState(cell->GetState() | GVIS_FIXED | GVIS_FIXEDROW);
        QCOMPARE(cell->GetDefaultCell(), g.GetDefaultCell(true, false));
        // The margin was never set on the cell. It is looked up in whichever default cell its
        // state points to, so turning the cell into a fixed-row cell changes the answer at once.
        QCOMPARE(cell->GetMargin(), 11u);
        QVERIFY(cell->IsDefaultFont());
        // A default text colour of blue draws a cell's text blue.
        cell->SetState(0);
        g.GetDefaultCell(false, false)->SetTextClr(MakeRgb(0, 0, 255));
        QFont big("DejaVu Sans");
        big.setPixelSize(30);
        g.SetItemFont(1, 1, &big);
        g.SetItemText(1, 1, "MMM");
        QImage img(100, 40, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        QVERIFY(cell->Draw(&p, 1, 1, QRect(0, 0, 100, 40), true));
        p.end();
        int blue = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                blue += img.pixelColor(x, y) == QColor(0, 0, 255);
        // Only pure blue pixels count; the smoothed edges of letters have mixed colours. At 30
        // pixels the strokes are thick enough to leave plenty.
        QVERIFY(blue > 50);
    }

    void drawToRectAtHalfSizeHalvesTheFonts()
    {
        CGridCtrl g(0, 0);
        // The type has to be set while the grid is empty, since the cells are created from it when
        // rows and columns are added.
        g.SetDefaultCellType(TALVANE_RUNTIME_CLASS(CFontProbeCell));
        QFont font("DejaVu Sans");
        font.setPixelSize(20);
        g.SetGridFont(font);
        g.SetRowCount(2);
        g.SetColumnCount(2);
        for (int i = 0; i < 2; ++i) {
            g.SetRowHeight(i, 40);
            g.SetColumnWidth(i, 80);
        }
        QImage img(200, 200, QImage::Format_RGB32);
        QPainter p(&img);
        // The cells cover 160 by 80 pixels and are drawn into 80 by 40, half the size each way, so
        // a font height of 20 must arrive as 10.
        g.DrawToRect(&p, QRect(0, 0, 80, 40));
        QCOMPARE(CFontProbeCell::printed.size(), size_t(4));
        for (int h : CFontProbeCell::printed)
            QCOMPARE(h, 10);
        // The smaller font is used for the drawing alone; the cell's own font keeps its height.
        QCOMPARE(GetFontHeight(*g.GetItemFont(1, 1)), 20);
    }
};

// Supplies a main function and the application object, so these tests run as a program of their
// own.
QTEST_MAIN(GridCtrlTest)
#include "GridCtrlTest.moc"
