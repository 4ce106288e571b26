#include "platform/spread/Spread.h"

#include "talvane/uikit/InPlaceEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace talvane;

namespace {

// A sheet that answers the text-tip query for column 2 only, with a text
// longer than any fixed buffer would take.
class TipSheet : public TSpread
{
protected:
    void OnTextTipFetch(SpreadTextTip& tip) override
    {
        if (tip.col != 2)
            return;
        tip.show = true;
        tip.text = QString(" Width %1,%2 ").arg(tip.col).arg(tip.row) + QString(2000, QLatin1Char('w'));
    }
};

// A window holding a sheet of `cols` × `rows` data cells, each holding "c,r",
// with an edit box beside it to take the focus away.
struct Fixture
{
    QWidget owner;
    TSpread* sheet;
    QLineEdit* other;

    explicit Fixture(int cols = 5, int rows = 6, TSpread* made = nullptr)
    {
        sheet = made ? made : new TSpread;
        sheet->setParent(&owner);
        other = new QLineEdit(&owner);
        auto* layout = new QVBoxLayout(&owner);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(sheet);
        layout->addWidget(other);
        sheet->SetMaxCols(cols);
        sheet->SetMaxRows(rows);
        sheet->SetColWidth(0, 40);
        sheet->SetColWidth(SS_ALL, 60);
        sheet->SetRowHeightPx(SS_ALL, 20);
        sheet->SetRowHeightPx(0, 20);
        for (int c = 1; c <= cols; ++c)
            for (int r = 1; r <= rows; ++r)
                sheet->SetText(c, r, QString("%1,%2").arg(c).arg(r));
        owner.resize(420, 320);
        owner.show();
        QApplication::setActiveWindow(&owner);
        sheet->setFocus();
        QCoreApplication::processEvents();
    }

    QPoint centre(int col, int row) const
    {
        QRect r;
        sheet->GetCellPixelRect(col, row, &r);
        return r.center();
    }
    void click(int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(sheet->viewport(), Qt::LeftButton, mods, centre(col, row));
    }
};

QString column(TSpread* s, int col)
{
    QStringList out;
    for (int r = 1; r <= s->GetMaxRows(); ++r)
        out << s->GetText(col, r);
    return out.join(QLatin1Char('|'));
}

}

class SpreadTest : public QObject
{
    Q_OBJECT
private slots:
    void cellTypesHoldOnlyWhatTheyCan()
    {
        Fixture f;
        TSpread* s = f.sheet;

        // Edit cell: typing is limited, a longer text set by the program is kept whole.
        QVERIFY(s->SetTypeEdit(1, 1, 4));
        QCOMPARE(s->GetCellType(1, 1), SpreadCellType::Edit);
        QVERIFY(!s->EnterText(1, 1, "abcde"));
        QCOMPARE(s->GetText(1, 1), QString("1,1"));
        QVERIFY(s->EnterText(1, 1, "abcd"));
        QVERIFY(s->SetText(1, 1, "a longer name"));
        QCOMPARE(s->GetText(1, 1), QString("a longer name"));
        // The editor takes no more than the limit, or than a longer stored text.
        QVERIFY(QTest::qWaitForWindowActive(&f.owner));
        for (const char* text : {"ab", "a longer name"}) {
            s->SetText(1, 1, text);
            s->SetActiveCell(1, 1);
            QTest::keyClick(s, Qt::Key_F2);
            auto* editor = qobject_cast<CInPlaceEdit*>(s->GetCell(1, 1)->GetEditWnd());
            QVERIFY(editor);
            QTest::keyClicks(editor, "xyz");
            QCOMPARE(editor->text().size(), std::max<qsizetype>(4, qstrlen(text)));
            QTest::keyClick(editor, Qt::Key_Escape);
        }
        QCOMPARE(s->GetText(1, 1), QString("a longer name"));

        // Float cell: 3 digits, 2 decimals, range -10 .. 500.
        QVERIFY(s->SetTypeFloat(2, SS_ALL, 3, 2, -10.0, 500.0));
        QCOMPARE(s->GetCellType(2, 4), SpreadCellType::Float);
        struct FloatCase
        {
            const char* text;
            bool taken;
            const char* shown;
        };
        const FloatCase floats[] = {
            {"12.346", true, "12.35"}, // rounded to the decimals
            {" -9.5 ", true, "-9.50"}, {"500", true, "500.00"}, {"500.004", true, "500.00"}, // rounds into the range
            {"500.01", false, "500.00"}, // above the range: the old value stays
            {"-10.01", false, "500.00"}, {"abc", false, "500.00"}, {"", true, ""}, // no value
        };
        for (const FloatCase& c : floats) {
            QCOMPARE(s->EnterText(2, 1, c.text), c.taken);
            QCOMPARE(s->GetText(2, 1), QString(c.shown));
        }
        double v = 0.0;
        QVERIFY(!s->GetFloat(2, 1, &v)); // empty: no number
        QVERIFY(s->SetFloat(2, 1, 0.125));
        QVERIFY(s->GetFloat(2, 1, &v));
        QCOMPARE(v, 0.13);
        QVERIFY(!s->SetFloat(2, 1, 1e6)); // 7 digits, beyond the range as well
        QVERIFY(s->SetTypeFloat(2, 2, 3, 0, -1e6, 1e6));
        QVERIFY(!s->SetText(2, 2, "1000")); // 4 digits
        QVERIFY(s->SetText(2, 2, "999"));

        // Integer cell: 0 .. 9999999, no fractions.
        QVERIFY(s->SetTypeInteger(3, 1, 0, 9999999));
        QVERIFY(s->SetText(3, 1, "12"));
        long long n = 0;
        QVERIFY(s->GetInteger(3, 1, &n));
        QCOMPARE(n, 12LL);
        for (const char* bad : {"1.5", "-1", "10000000", "x"})
            QVERIFY2(!s->EnterText(3, 1, bad), bad);
        QCOMPARE(s->GetValue(3, 1), QString("12"));

        // Combo: TAB-separated items chosen by index.
        QVERIFY(s->SetTypeComboBox(4, 1, "North\tSouth\tEast"));
        QCOMPARE(s->GetComboIndex(4, 1), -1);
        QCOMPARE(s->GetValue(4, 1), QString());
        QVERIFY(s->SetValue(4, 1, "2"));
        QCOMPARE(s->GetText(4, 1), QString("East"));
        QCOMPARE(s->GetValue(4, 1), QString("2"));
        QVERIFY(!s->SetValue(4, 1, "3"));
        QCOMPARE(s->GetComboIndex(4, 1), 2);
        QVERIFY(s->SetText(4, 1, "South"));
        QCOMPARE(s->GetComboIndex(4, 1), 1);
        QVERIFY(!s->EnterText(4, 1, "West")); // not an item
        QVERIFY(!s->SetText(4, 1, "south")); // the case counts: not an item, nothing changes
        QCOMPARE(s->GetComboIndex(4, 1), 1);
        s->ClearData(4, 1);
        QCOMPARE(s->GetComboIndex(4, 1), -1);

        // Check box: the label is its text, "1" / "0" its value; a click on the box toggles.
        QSignalSpy ended(s, &TSpread::editEnded);
        QVERIFY(s->SetTypeCheckBox(5, 2, "Zone 1"));
        QCOMPARE(s->GetText(5, 2), QString("Zone 1"));
        QCOMPARE(s->GetValue(5, 2), QString("0"));
        QVERIFY(s->SetValue(5, 2, "1"));
        QCOMPARE(s->GetValue(5, 2), QString("1"));
        QRect cell;
        QVERIFY(s->GetCellPixelRect(5, 2, &cell));
        auto* check = dynamic_cast<CGridCellCheck*>(s->GetCell(2, 5));
        QVERIFY(check);
        QTest::mouseClick(s->viewport(), Qt::LeftButton, {}, check->BoxRect(cell).center());
        QCOMPARE(s->GetValue(5, 2), QString("0"));
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.at(0), (QList<QVariant>{5, 2, true}));
        QTest::keyClick(s, Qt::Key_Space);
        QCOMPARE(s->GetValue(5, 2), QString("1"));

        // Button: a click reports the cell; a locked button does nothing.
        QSignalSpy pressed(s, &TSpread::buttonClicked);
        QVERIFY(s->SetTypeButton(5, 4, "Details"));
        QCOMPARE(s->GetText(5, 4), QString("Details"));
        f.click(5, 4);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.at(0), (QList<QVariant>{5, 4}));
        s->SetLock(5, 4, true);
        f.click(5, 4);
        f.click(5, 4);
        QCOMPARE(pressed.count(), 1);
    }

    void aLongComboListOffersEveryItem()
    {
        Fixture f;
        QStringList items;
        for (int i = 0; i < 4000; ++i)
            items << QString("Component name number %1").arg(i, 4, 10, QLatin1Char('0'));
        const QString joined = items.join(QLatin1Char('\t'));
        QVERIFY(joined.size() > 65500);
        QVERIFY(f.sheet->SetTypeComboBox(1, 1, joined));
        QVERIFY(f.sheet->SetValue(1, 1, "3999"));
        QCOMPARE(f.sheet->GetText(1, 1), items.last());
    }

    void coloursAndLocks()
    {
        Fixture f;
        TSpread* s = f.sheet;
        QVERIFY(s->SetColor(2, SS_ALL, MakeRgb(1, 2, 3), MakeRgb(4, 5, 6)));
        for (int r = 1; r <= 6; ++r) {
            RgbColor back = 0, fore = 0;
            QVERIFY(s->GetColor(2, r, &back, &fore));
            QCOMPARE(back, MakeRgb(1, 2, 3));
            QCOMPARE(fore, MakeRgb(4, 5, 6));
        }
        RgbColor back = 0;
        QVERIFY(s->GetColor(3, 1, &back, nullptr));
        QCOMPARE(back, kDefaultColor);

        QVERIFY(s->SetLock(3, SS_ALL, true));
        QVERIFY(s->GetLock(3, 6));
        QVERIFY(!s->GetLock(2, 6));
        QVERIFY(!s->EnterText(3, 2, "typed"));
        QVERIFY(QTest::qWaitForWindowActive(&f.owner));
        s->SetActiveCell(3, 2);
        QTest::keyClick(s, Qt::Key_X); // no editor opens on a locked cell
        QVERIFY(!s->viewport()->findChild<CInPlaceEdit*>());
        QCOMPARE(s->GetText(3, 2), QString("3,2"));
        QVERIFY(s->SetLock(3, 2, false));
        QVERIFY(s->EnterText(3, 2, "typed"));
    }

    void hiddenAndFrozenLines()
    {
        Fixture f(30, 40);
        TSpread* s = f.sheet;
        // A hidden column is never hit and comes back with its width.
        QVERIFY(s->SetColHidden(2, true));
        QVERIFY(s->IsColHidden(2));
        QCOMPARE(s->GetColumnWidth(2), 0);
        QCOMPARE(s->GetColWidth(2), 60);
        int col = 0, row = 0;
        QVERIFY(s->GetCellFromPixel(QPoint(40 + 60 + 1, 30), &col, &row));
        QCOMPARE(col, 3);
        QVERIFY(s->SetColWidth(2, 70)); // remembered while hidden
        QVERIFY(s->SetColHidden(2, false));
        QCOMPARE(s->GetColumnWidth(2), 70);
        QVERIFY(s->SetRowHidden(3, true));
        QVERIFY(s->GetCellFromPixel(QPoint(50, 20 + 2 * 20 + 1), &col, &row));
        QCOMPARE(row, 4);
        QVERIFY(s->SetRowHidden(3, false));
        QCOMPARE(s->GetRowHeight(3), 20);
        // The row-header column can be hidden too.
        s->SetRowHeadersShown(false);
        QCOMPARE(s->GetColumnWidth(0), 0);
        s->SetRowHeadersShown(true);
        QCOMPARE(s->GetColumnWidth(0), 40);

        // Two frozen columns and one frozen row stay while the rest scrolls.
        s->SetFrozenCols(2);
        s->SetFrozenRows(1);
        QVERIFY(s->SetTopLeftCell(20, 25));
        int tlCol = 0, tlRow = 0;
        s->GetTopLeftCell(&tlCol, &tlRow);
        QCOMPARE(tlCol, 20);
        QCOMPARE(tlRow, 25);
        QRect r;
        QVERIFY(s->GetCellPixelRect(1, 1, &r));
        QCOMPARE(r.topLeft(), QPoint(40, 20));
        QVERIFY(s->GetCellPixelRect(2, 25, &r));
        QCOMPARE(r.topLeft(), QPoint(40 + 60, 20 + 20));
        QVERIFY(s->GetCellPixelRect(20, 1, &r));
        QCOMPARE(r.left(), 40 + 60 + 70); // column 2 is 70 wide now
        QVERIFY(!s->GetCellPixelRect(3, 3, &r)); // scrolled away
        QVERIFY(s->GetCellFromPixel(QPoint(45, 45), &col, &row));
        QCOMPARE(col, 1);
        QCOMPARE(row, 25);
        // Frozen cells are ordinary cells: they edit and select.
        QVERIFY(!s->IsCellFixed(1, 1));
        QVERIFY(s->EnterText(1, 1, "frozen"));
        f.click(1, 25);
        QVERIFY(s->IsCellSelected(25, 1));
        // Keyboard moves from the last frozen column to the next one, scrolled into view.
        QVERIFY(QTest::qWaitForWindowActive(&f.owner));
        s->SetActiveCell(2, 25);
        QTest::keyClick(s, Qt::Key_Right);
        int ac = 0, ar = 0;
        QVERIFY(s->GetActiveCell(&ac, &ar));
        QCOMPARE(ac, 3);
        QVERIFY(s->GetCellPixelRect(3, 25, &r));
        QCOMPARE(r.left(), 40 + 60 + 70);
        s->SetTopLeftCell(20, 25);
        // Painting with frozen lines draws the frozen cells where they stand.
        QImage image(s->viewport()->size(), QImage::Format_RGB32);
        s->SetColor(1, 25, MakeRgb(200, 0, 0), MakeRgb(0, 0, 0));
        {
            QPainter p(&image);
            s->OnDraw(&p, image.rect());
        }
        QCOMPARE(image.pixelColor(f.centre(1, 25) + QPoint(20, 0)), QColor(200, 0, 0));
    }

    void sortingByALine()
    {
        Fixture f(3, 5);
        TSpread* s = f.sheet;
        s->SetTypeFloat(1, SS_ALL, 5, 1, -1000, 1000);
        const char* numbers[] = {"3", "1", "", "2", "1"};
        const char* names[] = {"c", "a", "blank", "b", "a2"};
        for (int r = 1; r <= 5; ++r) {
            QVERIFY(s->SetText(1, r, numbers[r - 1]));
            s->SetText(2, r, names[r - 1]);
        }
        s->SetRowHidden(1, true); // the "c" row
        s->SetActiveCell(2, 1);

        QVERIFY(s->Sort(SpreadSortBy::Rows, 1, SpreadSortOrder::Ascending));
        // Numbers by value (equal ones keep their order), texts after them.
        QCOMPARE(column(s, 2), QString("a|a2|b|c|blank"));
        QCOMPARE(column(s, 1), QString("1.0|1.0|2.0|3.0|"));
        int col = 0, row = 0;
        QVERIFY(s->GetActiveCell(&col, &row));
        QCOMPARE(s->GetText(col, row), QString("c")); // the active cell moved with its line
        QVERIFY(s->IsRowHidden(4));
        QVERIFY(!s->IsRowHidden(1));
        QCOMPARE(s->GetRowHeight(4), 0);

        QVERIFY(s->Sort(SpreadSortBy::Rows, 1, SpreadSortOrder::Descending));
        QCOMPARE(column(s, 2), QString("blank|c|b|a|a2"));
        // A text line sorts by its characters.
        QVERIFY(s->Sort(SpreadSortBy::Rows, 2, SpreadSortOrder::Ascending));
        QCOMPARE(column(s, 2), QString("a|a2|b|blank|c"));

        // Columns reorder by a row (a transposed sheet).
        Fixture t(3, 2);
        t.sheet->SetTypeInteger(SS_ALL, 1, 0, 100);
        const char* keys[] = {"30", "10", "20"};
        for (int c = 1; c <= 3; ++c)
            QVERIFY(t.sheet->SetText(c, 1, keys[c - 1]));
        QVERIFY(t.sheet->Sort(SpreadSortBy::Columns, 1, SpreadSortOrder::Ascending));
        QCOMPARE(t.sheet->GetText(1, 1), QString("10"));
        QCOMPARE(t.sheet->GetText(1, 2), QString("2,2"));
        QCOMPARE(t.sheet->GetText(3, 2), QString("1,2"));
        QVERIFY(!t.sheet->Sort(SpreadSortBy::Columns, 9, SpreadSortOrder::Ascending));
    }

    void selectionBlocks()
    {
        Fixture f;
        TSpread* s = f.sheet;
        const std::vector<SpreadBlock> blocks{{1, 1, 2, 2}, {4, 3, 5, 4}};
        s->SetMultiSelBlocks(blocks);
        QCOMPARE(s->GetMultiSelBlocks(), blocks);
        QVERIFY(s->IsCellSelected(2, 2));
        QVERIFY(s->IsCellSelected(4, 5));
        QVERIFY(!s->IsCellSelected(3, 3));
        QCOMPARE(s->GetSelectedCount(), 8);

        // Whole rows and columns come back as such.
        const std::vector<SpreadBlock> lines{{SS_ALL, 3, SS_ALL, 3}, {2, SS_ALL, 2, SS_ALL}};
        s->SetMultiSelBlocks(lines);
        QCOMPARE(s->GetMultiSelBlocks(), lines);

        // Ctrl+click adds a block; Ctrl+click on a selected cell cuts it out.
        s->SetMultiSelBlocks({{1, 1, 2, 2}});
        f.click(5, 6, Qt::ControlModifier);
        QCOMPARE(s->GetMultiSelBlocks(), (std::vector<SpreadBlock>{{1, 1, 2, 2}, {5, 6, 5, 6}}));
        f.click(1, 1, Qt::ControlModifier);
        QVERIFY(!s->IsCellSelected(1, 1));
        int cells = 0;
        for (const SpreadBlock& b : s->GetMultiSelBlocks()) {
            QVERIFY(!(b.col <= 1 && b.col2 >= 1 && b.row <= 1 && b.row2 >= 1));
            cells += (b.col2 - b.col + 1) * (b.row2 - b.row + 1);
        }
        QCOMPARE(cells, s->GetSelectedCount());
        QCOMPARE(cells, 4);
        // A plain click starts over with one block.
        f.click(3, 3);
        QCOMPARE(s->GetMultiSelBlocks(), (std::vector<SpreadBlock>{{3, 3, 3, 3}}));
        s->ClearSelection();
        QVERIFY(s->GetMultiSelBlocks().empty());
        QCOMPARE(s->GetSelectedCount(), 0);
        // Blocks beyond the sheet are cut to it, empty ones left out.
        s->SetMultiSelBlocks({{4, 5, 9, 9}, {7, 7, 8, 8}});
        QCOMPARE(s->GetMultiSelBlocks(), (std::vector<SpreadBlock>{{4, 5, 5, 6}}));
        // Fewer rows drop the blocks' lost rows.
        s->SetMaxRows(5);
        QCOMPARE(s->GetMultiSelBlocks(), (std::vector<SpreadBlock>{{4, 5, 5, 5}}));
    }

    void editEndedAndLeavingCellSignals()
    {
        Fixture f;
        TSpread* s = f.sheet;
        QVERIFY(QTest::qWaitForWindowActive(&f.owner));
        QSignalSpy ended(s, &TSpread::editEnded);
        QSignalSpy leaving(s, &TSpread::leavingCell);

        s->SetActiveCell(1, 1);
        QCOMPARE(leaving.count(), 0); // nothing was active before
        s->SetActiveCell(2, 1);
        QCOMPARE(leaving.count(), 1);
        QCOMPARE(leaving.takeFirst(), (QList<QVariant>{1, 1, 2, 1}));

        // A typed edit ends with Return: changed.
        QTest::keyClick(s, Qt::Key_X);
        auto* editor = s->viewport()->findChild<CInPlaceEdit*>();
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(s->GetText(2, 1), QString("x"));
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.takeFirst(), (QList<QVariant>{2, 1, true}));
        // Escape ends it unchanged.
        QTest::keyClick(s, Qt::Key_Y);
        editor = qobject_cast<CInPlaceEdit*>(s->GetCell(1, 2)->GetEditWnd());
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Escape);
        QCOMPARE(s->GetText(2, 1), QString("x"));
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.takeFirst(), (QList<QVariant>{2, 1, false}));
        // The editor taking the focus is no leaving.
        QCOMPARE(leaving.count(), 0);

        // Arrow keys and clicks move the active cell once each.
        QTest::keyClick(s, Qt::Key_Right);
        QCOMPARE(leaving.count(), 1);
        QCOMPARE(leaving.takeFirst(), (QList<QVariant>{2, 1, 3, 1}));
        f.click(4, 5);
        QCOMPARE(leaving.count(), 1);
        QCOMPARE(leaving.takeFirst(), (QList<QVariant>{3, 1, 4, 5}));

        // The focus leaving the sheet: -1, -1; also from an open editor.
        f.other->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(leaving.count(), 1);
        QCOMPARE(leaving.takeFirst(), (QList<QVariant>{4, 5, -1, -1}));
        s->setFocus();
        QTest::keyClick(s, Qt::Key_Z);
        QVERIFY(s->IsItemEditing(5, 4));
        f.other->setFocus();
        QCoreApplication::processEvents();
        QCOMPARE(ended.count(), 1); // the edit ends as the focus goes
        QCOMPARE(ended.takeFirst(), (QList<QVariant>{4, 5, true}));
        QCOMPARE(leaving.count(), 1);
        QCOMPARE(leaving.takeFirst(), (QList<QVariant>{4, 5, -1, -1}));
    }

    void textTipsAreATypedQuery()
    {
        auto* sheet = new TipSheet;
        Fixture f(5, 6, sheet);
        QVERIFY(!sheet->FetchTextTip(2, 3)); // tips off
        const QFont font("Sans", 9);
        sheet->SetTextTipsEnabled(true, 500, &font, MakeRgb(255, 255, 225), MakeRgb(0, 0, 0));
        QVERIFY(!sheet->GetTitleTips());
        QCOMPARE(sheet->GetTextTipDelay(), 500);
        const std::optional<QString> tip = sheet->FetchTextTip(2, 3);
        QVERIFY(tip);
        QVERIFY(tip->startsWith(" Width 2,3 "));
        QCOMPARE(tip->size(), 11 + 2000); // whole, however long
        QVERIFY(!sheet->FetchTextTip(1, 3)); // the owner gave none
        QVERIFY(!sheet->FetchTextTip(9, 3)); // no such cell
    }

    void clipboardBlockRoundTrip()
    {
        Fixture f;
        TSpread* s = f.sheet;
        const gridclip::CellBlock block = s->GetBlockTexts({1, 1, 3, 2});
        QCOMPARE(block.rows, 2);
        QCOMPARE(block.cols, 3);
        QVERIFY(TSpread::PutCellsOnClipboard(block));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), QString("1,1\t2,1\t3,1\n1,2\t2,2\t3,2\n"));
        const QByteArray payload = data->data(gridclip::kCellRecordsMimeType);
        QVERIFY(payload.size() >= 12);
        auto u32 = [&payload](int at) {
            return quint32(quint8(payload[at])) | quint32(quint8(payload[at + 1])) << 8 |
                quint32(quint8(payload[at + 2])) << 16 | quint32(quint8(payload[at + 3])) << 24;
        };
        QCOMPARE(u32(0), 6u);
        QCOMPARE(u32(4), 2u);
        QCOMPARE(u32(8), 3u);
        std::string error;
        const auto back = TSpread::GetCellsFromClipboard(&error);
        QVERIFY2(back, error.c_str());
        QCOMPARE(back->cells[5].text, std::string("3,2"));

        // A paste beyond the sheet's edge fills only the part inside; a locked
        // cell keeps its value.
        s->SetLock(5, 6, true);
        QCOMPARE(s->PasteBlockTexts(4, 5, *back), 3);
        QCOMPARE(s->GetText(4, 5), QString("1,1"));
        QCOMPARE(s->GetText(5, 5), QString("2,1"));
        QCOMPARE(s->GetText(4, 6), QString("1,2"));
        QCOMPARE(s->GetText(5, 6), QString("5,6"));

        // The sheet's own Ctrl+C and Ctrl+V use the same forms.
        QVERIFY(QTest::qWaitForWindowActive(&f.owner));
        s->SetMultiSelBlocks({{2, 3, 3, 3}});
        s->SetActiveCell(2, 3);
        QTest::keyClick(s, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("2,3\t3,3\n"));
        s->SetActiveCell(1, 1);
        QTest::keyClick(s, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(s->GetText(1, 1), QString("2,3"));
        QCOMPARE(s->GetText(2, 1), QString("3,3"));
        // With its own clipboard off the sheet leaves copying to its owner.
        s->SetOwnClipboard(false);
        s->SetActiveCell(1, 4);
        QTest::keyClick(s, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(s->GetText(1, 4), QString("1,4"));
    }

    void malformedClipboardCellsAreRefusedWhole()
    {
        Fixture f;
        TSpread* s = f.sheet;
        // A header claiming 6 cells with the records of only one behind it,
        // and a plain-text form that would have pasted.
        QByteArray payload;
        for (quint32 v : {6u, 2u, 3u, 1u})
            payload.append(reinterpret_cast<const char*>(&v), 4);
        payload.append("A");
        auto* data = new QMimeData;
        data->setData(gridclip::kCellRecordsMimeType, payload);
        data->setText("P\tQ\n");
        QGuiApplication::clipboard()->setMimeData(data);

        std::string error;
        QVERIFY(!TSpread::GetCellsFromClipboard(&error));
        QVERIFY(!error.empty());
        QVERIFY(QTest::qWaitForWindowActive(&f.owner));
        s->SetActiveCell(1, 1);
        QTest::keyClick(s, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(s->GetText(1, 1), QString("1,1"));
        QCOMPARE(s->GetText(2, 1), QString("2,1"));
    }
};

QTEST_MAIN(SpreadTest)
#include "SpreadTest.moc"
