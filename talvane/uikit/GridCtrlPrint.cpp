// The grid control: printing and drawing to a rectangle.
#include "talvane/uikit/GridCtrl.h"

#include "talvane/uikit/GridLogic.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>
#include <ctime>
#include <optional>

namespace talvane {

namespace gl = gridlogic;

namespace {
// The alphabet the print font is measured with (its first 52 characters).
constexpr const char* kMeasureText = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";

// Rounds to the nearest integer instead of truncating. A zero divisor yields -1, so a device
// reporting zero width gives a negative paperHeight, which OnPrint refuses.
int MulDiv(int a, int b, int c) { return c == 0 ? -1 : static_cast<int>(std::lround(double(a) * b / c)); }

// Makes org the logical point that lands in the top left corner of the page. The window size stays
// the same, so only the position changes and never the scale. A negative org.y therefore pushes
// content down the page.
void SetOrigin(QPainter* dc, QPoint org, const CGridCtrl::PrintLayout& p)
{
    dc->setWindow(org.x(), org.y(), p.paperWidth, p.paperHeight);
}

// Local time in the current C locale's own date and time format, used by the footer.
QString CurrentDateTimeText()
{
    const std::time_t now = std::time(nullptr);
    char buf[128] = {};
    std::tm tmNow{};
    localtime_r(&now, &tmNow);
    std::strftime(buf, sizeof buf, "%c", &tmNow);
    return QString::fromLocal8Bit(buf);
}
}

// Works out the page geometry once per job and leaves it in m_print, where OnPrint and its helpers
// read it. Everything in m_print except the device and page counts is in logical units, which
// OnPrint maps onto the device through the painter's window and viewport.
void CGridCtrl::OnBeginPrinting(QPainter* dc, CPrintInfo* info)
{
    // An inactive painter has no device to measure.
    if (!dc || !info || !dc->device())
        return;
    QPaintDevice* dev = dc->device();
    const int printerDpiX = dev->logicalDpiX();
    const int printerDpiY = dev->logicalDpiY();
    const int screenDpiX = logicalDpiX();
    const int screenDpiY = logicalDpiY();

    m_PrinterFont = QFont(QStringLiteral("Arial"));
    m_PrinterFont.setPixelSize(10);
    m_PrinterFont.setWeight(QFont::Normal);
    const QFontMetrics fm(m_PrinterFont, dev);
    const QString measure = QString::fromLatin1(kMeasureText).left(52);
    // Start from a fresh layout so that nothing carries over from an earlier job.
    m_print = PrintLayout();
    m_print.charHeight = fm.height();
    // Average width of a letter, in whole units. Horizontal margins are counted in this unit,
    // while header, footer and gap are counted in charHeight.
    m_print.charWidth = fm.horizontalAdvance(measure) / 52;
    m_print.deviceWidth = dev->width();
    m_print.deviceHeight = dev->height();
    const int marginWidth = m_print.charWidth * (m_nLeftMargin + m_nRightMargin);

    if (m_bWysiwygPrinting) {
        // Converts device pixels to screen pixels, then keeps three quarters of them, so the grid
        // prints at 4/3 of its screen size. For example, 4800 pixels at 600 dpi with a 96 dpi
        // screen give 768, then 576 logical units across the paper.
        m_print.paperWidth = m_print.deviceWidth * screenDpiX / printerDpiX * 3 / 4;
        m_print.paperHeight = m_print.deviceHeight * screenDpiY / printerDpiY * 3 / 4;
    } else {
        // Here the paper is made as wide as the grid plus its margins, so the output is scaled to
        // one page across. The height follows the device's proportions: 1000 units wide on a 4800
        // by 6600 device gives 1375.
        m_print.paperWidth = marginWidth + GetVirtualWidth();
        m_print.paperHeight = MulDiv(m_print.paperWidth, m_print.deviceHeight, m_print.deviceWidth);
    }
    // What remains for body rows once the header, the footer, a gap beside each and the fixed rows
    // are taken off. The fixed rows are subtracted because they are repeated on every page.
    m_print.pageHeight = m_print.paperHeight - (m_nHeaderHeight + m_nFooterHeight + 2 * m_nGap) * m_print.charHeight -
        GetFixedRowHeight();
    m_print.pagesDown = gl::CountPages(m_arRowHeights, m_nFixedRows, m_print.pageHeight);
    // Fixed columns are repeated on each page too, so they don't count as room for the scrolling
    // columns.
    m_print.pageWidth = m_print.paperWidth - GetFixedColumnWidth() - marginWidth;
    m_print.pagesAcross = m_bWysiwygPrinting ? gl::CountPages(m_arColWidths, m_nFixedCols, m_print.pageWidth) : 1;
    info->minPage = 1;
    info->maxPage = m_print.pagesDown * m_print.pagesAcross;
    info->curPage = 1;
}

// Draws one page, info->curPage, and needs the m_print and m_PrinterFont set by OnBeginPrinting.
// The parts are drawn in turn by moving the origin, so each helper can lay out its cells from
// zero. The order matters because every move of org builds on the one before, up to the footer,
// which sets it afresh.
void CGridCtrl::OnPrint(QPainter* dc, CPrintInfo* info)
{
    if (!dc || !info || m_print.paperWidth <= 0 || m_print.paperHeight <= 0)
        return;
    dc->save();
    dc->setFont(m_PrinterFont);
    dc->setViewport(0, 0, m_print.deviceWidth, m_print.deviceHeight);
    const int cw = m_print.charWidth;
    const int ch = m_print.charHeight;
    QPoint org(-(m_nLeftMargin * cw), 0);
    SetOrigin(dc, org, m_print);

    info->rectDraw = QRect(0, 0, m_print.paperWidth - (m_nLeftMargin + m_nRightMargin) * cw, ch * m_nHeaderHeight);
    PrintHeader(dc, info);

    // Logical y 0 is now the top of the first body row, below the header, the gap and the space
    // kept for the fixed rows.
    org.ry() -= ch * m_nHeaderHeight + m_nGap * ch + GetFixedRowHeight();
    SetOrigin(dc, org, m_print);

    // At least 1, since it is a divisor on the next line.
    const int across = std::max(1, m_print.pagesAcross);
    // Pages run across first, then down. With 3 pages across, page 5 gives pageRow (5 + 2) / 3 = 2
    // and pageCol 5 - 3 = 2.
    const int pageRow = (info->curPage + across - 1) / across;
    const int pageCol = info->curPage - (pageRow - 1) * across;
    m_print.printRow = gl::PageStart(m_arRowHeights, m_nFixedRows, m_print.pageHeight, pageRow);
    m_print.printCol = gl::PageStart(m_arColWidths, m_nFixedCols, m_print.pageWidth, pageCol);

    dc->setPen(QPen(Qt::black, 0));
    PrintRowButtons(dc, info);

    // Move back up so that y 0 is the top of the fixed rows.
    org.ry() += GetFixedRowHeight();
    SetOrigin(dc, org, m_print);
    // The headings start at the left margin and include the fixed columns, so their width limit is
    // widened for this step. It must be put back afterwards, as the body and the later pages use
    // the narrower value.
    m_print.pageWidth += GetFixedColumnWidth();
    // On the first page across, the headings run from column 0 in one pass, fixed columns
    // included. On the others PrintColumnHeadings draws the fixed columns itself and then
    // continues at printCol.
    if (pageCol == 1) {
        const int saved = m_print.printCol;
        m_print.printCol = 0;
        PrintColumnHeadings(dc, info);
        m_print.printCol = saved;
    } else {
        PrintColumnHeadings(dc, info);
    }
    m_print.pageWidth -= GetFixedColumnWidth();

    // The body starts to the right of the fixed columns and below the fixed rows.
    org -= QPoint(GetFixedColumnWidth(), GetFixedRowHeight());
    SetOrigin(dc, org, m_print);

    // The body.
    dc->setPen(QPen(Qt::black, 0));
    QRect rect;
    // QRect edges are inclusive, so a bottom of -1 makes the first row start at 0. A 20 unit row
    // then covers 0 to 19 and the next one starts at 20.
    rect.setBottom(-1);
    for (int row = m_print.printRow; row < m_nRows; ++row) {
        rect.setTop(rect.bottom() + 1);
        rect.setBottom(rect.top() + GetRowHeight(row) - 1);
        if (rect.bottom() > m_print.pageHeight)
            break;
        rect.setRight(-1);
        for (int col = m_print.printCol; col < m_nCols; ++col) {
            rect.setLeft(rect.right() + 1);
            rect.setRight(rect.left() + GetColumnWidth(col) - 1);
            if (rect.right() > m_print.pageWidth)
                break;
            PrintedLines lines;
            lines.fromLeft = col == 0;
            lines.fromTop = row == m_print.printRow;
            // Only grid row 0 needs its own top line; later rows use the bottom line of the row
            // above.
            if (row == 0)
                lines.topY = rect.top();
            if (col == 0)
                lines.leftX = rect.left();
            PrintCellAndLines(dc, row, col, rect, lines);
        }
    }

    // Only top and bottom change; left and right are still those set for the header.
    info->rectDraw.setBottom(ch * m_nFooterHeight);
    info->rectDraw.setTop(0);
    // Puts y 0 at the footer's height above the bottom of the paper. With paperHeight 1000,
    // charHeight 12 and a 2 line footer, org.y is -976, so the footer fills the last 24 units.
    org = QPoint(-(m_nLeftMargin * cw), ch * m_nFooterHeight - m_print.paperHeight);
    SetOrigin(dc, org, m_print);
    PrintFooter(dc, info);
    dc->restore();
}

// Draws the cell first and its lines over it. Each cell draws its bottom and right edges; top and
// left edges are added only when the caller fills in topY or leftX. A position without a cell
// still gets its lines.
void CGridCtrl::PrintCellAndLines(QPainter* dc, int row, int col, const QRect& rect, const PrintedLines& lines)
{
    if (CGridCellBase* cell = GetCell(row, col))
        cell->PrintCell(dc, row, col, rect);
    // Width 0 is a cosmetic pen, one device pixel wide whatever the window scaling.
    dc->setPen(QPen(Qt::black, 0));
    if (m_nGridLines == GVL_BOTH || m_nGridLines == GVL_HORZ) {
        // Unless the cell starts the line, reach one unit back to join the neighbour's right edge.
        const int left = lines.fromLeft ? rect.left() : rect.left() - 1;
        dc->drawLine(left, rect.bottom(), rect.right(), rect.bottom());
        if (lines.topY)
            dc->drawLine(left, *lines.topY, rect.right(), *lines.topY);
    }
    if (m_nGridLines == GVL_BOTH || m_nGridLines == GVL_VERT) {
        const int top = lines.fromTop ? rect.top() : rect.top() - 1;
        dc->drawLine(rect.right(), top, rect.right(), rect.bottom());
        if (lines.leftX)
            dc->drawLine(*lines.leftX, top, *lines.leftX, rect.bottom());
    }
}

void CGridCtrl::OnEndPrinting(QPainter*, CPrintInfo*) { m_PrinterFont = QFont(); }

// Runs a whole job: OnBeginPrinting, one OnPrint per page, then OnEndPrinting. The device is
// borrowed and must not have another painter active on it.
bool CGridCtrl::Print(QPagedPaintDevice* device)
{
    if (!device)
        return false;
    QPainter painter;
    if (!painter.begin(device))
        return false;
    CPrintInfo info;
    OnBeginPrinting(&painter, &info);
    for (int page = info.minPage; page <= info.maxPage; ++page) {
        // The device already starts on a blank page, so a new one is asked for only between pages.
        // If that fails, the remaining pages are dropped but the job is still closed properly.
        if (page > info.minPage && !device->newPage())
            break;
        info.curPage = page;
        OnPrint(&painter, &info);
    }
    OnEndPrinting(&painter, &info);
    return painter.end();
}

// Draws within the rectDraw prepared by OnPrint: caption centred, application name on the right,
// and a rule along the bottom.
void CGridCtrl::PrintHeader(QPainter* dc, CPrintInfo* info)
{
    QString caption;
    // The nearest ancestor with a title supplies the caption; the grid's own window title is not
    // looked at.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (!w->windowTitle().isEmpty()) {
            caption = w->windowTitle();
            break;
        }
    }
    const QString title = QGuiApplication::applicationDisplayName();
    QFont bold = m_PrinterFont;
    bold.setWeight(QFont::Bold);
    dc->save();
    dc->setFont(bold);
    dc->setPen(Qt::black);
    dc->setBackgroundMode(Qt::TransparentMode);
    if (!caption.isEmpty())
        dc->drawText(info->rectDraw, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    if (!title.isEmpty())
        dc->drawText(info->rectDraw, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, title);
    dc->setPen(QPen(Qt::black, 0));
    dc->drawLine(info->rectDraw.left(), info->rectDraw.bottom(), info->rectDraw.right(), info->rectDraw.bottom());
    dc->restore();
}

// Counterpart of PrintHeader, with the rule along the top. It relies on OnPrint having moved both
// the origin and rectDraw to the foot of the page.
void CGridCtrl::PrintFooter(QPainter* dc, CPrintInfo* info)
{
    const QString page = QString::asprintf("Page %d of %d", info->curPage, info->maxPage);
    const QString date = CurrentDateTimeText();
    dc->save();
    dc->setPen(QPen(Qt::black, 0));
    dc->drawLine(info->rectDraw.left(), info->rectDraw.top(), info->rectDraw.right(), info->rectDraw.top());
    QFont bold = m_PrinterFont;
    bold.setWeight(QFont::Bold);
    dc->setFont(bold);
    dc->setBackgroundMode(Qt::TransparentMode);
    if (!page.isEmpty())
        dc->drawText(info->rectDraw, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, page);
    if (!date.isEmpty())
        dc->drawText(info->rectDraw, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, date);
    dc->restore();
}

void CGridCtrl::PrintColumnHeadings(QPainter* dc, CPrintInfo*)
{
    dc->save();
    dc->setFont(m_PrinterFont);
    bool first = true;
    QRect rect;
    rect.setBottom(-1);
    for (int row = 0; row < m_nFixedRows; ++row) {
        rect.setTop(rect.bottom() + 1);
        rect.setBottom(rect.top() + GetRowHeight(row) - 1);
        rect.setRight(-1);
        // True when printCol lies past the fixed columns, so they have to be drawn first. rect is
        // passed by reference, which lets the second call carry on where the fixed columns ended.
        if (m_print.printCol >= m_nFixedCols) {
            const bool saved = first;
            PrintFixedRowCells(0, m_nFixedCols, row, rect, dc, first);
            first = saved;
        }
        PrintFixedRowCells(m_print.printCol, m_nCols, row, rect, dc, first);
    }
    dc->restore();
}

// Draws columns firstCol up to but not including endCol of one fixed row, starting just right of
// rect. Both rect and first are updated for the caller.
void CGridCtrl::PrintFixedRowCells(int firstCol, int endCol, int row, QRect& rect, QPainter* dc, bool& first)
{
    for (int col = firstCol; col < endCol; ++col) {
        rect.setLeft(rect.right() + 1);
        rect.setRight(rect.left() + GetColumnWidth(col) - 1);
        // pageWidth includes the fixed columns here, because OnPrint widens it around the
        // headings.
        if (rect.right() > m_print.pageWidth)
            break;
        PrintedLines lines;
        lines.fromLeft = col == 0;
        lines.fromTop = row == 0;
        if (row == 0)
            lines.topY = rect.top();
        if (first)
            lines.leftX = rect.left() - 1;
        first = false;
        PrintCellAndLines(dc, row, col, rect, lines);
    }
}

// Draws the fixed columns beside the body, column by column, from printRow down. It uses the same
// row start and height limit as the body loop in OnPrint, and the two must stay in step or the row
// headings won't line up with their rows.
void CGridCtrl::PrintRowButtons(QPainter* dc, CPrintInfo*)
{
    dc->save();
    dc->setFont(m_PrinterFont);
    bool firstCell = true;
    QRect rect;
    rect.setRight(-1);
    for (int col = 0; col < m_nFixedCols; ++col) {
        rect.setLeft(rect.right() + 1);
        rect.setRight(rect.left() + GetColumnWidth(col) - 1);
        rect.setBottom(-1);
        for (int row = m_print.printRow; row < m_nRows; ++row) {
            rect.setTop(rect.bottom() + 1);
            rect.setBottom(rect.top() + GetRowHeight(row) - 1);
            if (rect.bottom() > m_print.pageHeight)
                break;
            PrintedLines lines;
            lines.fromLeft = col == 0;
            lines.fromTop = row == m_print.printRow;
            if (firstCell)
                lines.topY = rect.top() - 1;
            if (col == 0)
                lines.leftX = rect.left();
            PrintCellAndLines(dc, row, col, rect, lines);
            firstCell = false;
        }
    }
    dc->restore();
}

// PrintCell takes no font, so the scaled font is set on the cell itself for the call and the
// remembered height is put back afterwards. The scaled height is truncated: 13 at 0.5 becomes 6.
bool CGridCtrl::DrawScaledCell(QPainter* dc, int row, int col, QRect rect, float scale)
{
    const QFont* itemFont = GetItemFont(row, col);
    const int remembered = itemFont ? GetFontHeight(*itemFont) : 0;
    CGridCellBase* cell = GetCell(row, col);
    if (!cell || !cell->GetFont())
        return false;
    QFont font = *cell->GetFont();
    SetFontHeight(font, static_cast<int>(remembered * scale));
    cell->SetFont(&font);
    const bool ok = cell->PrintCell(dc, row, col, rect);
    SetFontHeight(font, remembered);
    cell->SetFont(&font);
    return ok;
}

// Draws rows r1 to r2 and columns c1 to c2, end values excluded, stretched to fill rect. A
// negative value in either pair selects all rows or all columns. It needs none of the page layout
// in m_print.
void CGridCtrl::DrawToRect(QPainter* dc, QRect rect, int r1, int r2, int c1, int c2)
{
    if (!dc)
        return;
    if (r1 < 0 || r2 < 0) {
        r1 = 0;
        r2 = m_nRows;
    }
    if (c1 < 0 || c2 < 0) {
        c1 = 0;
        c2 = m_nCols;
    }
    const long long totalH = gl::SumSizes(m_arRowHeights, r1, r2);
    const long long totalW = gl::SumSizes(m_arColWidths, c1, c2);
    if (totalH <= 0 || totalW <= 0)
        return;
    // The two directions scale independently, so proportions may change. Fonts follow the
    // horizontal scale.
    const float vScale = float(rect.height()) / float(totalH);
    const float hScale = float(rect.width()) / float(totalW);
    dc->save();
    // x and y hold the last unit already used, so a cell begins one further on. With rect.left()
    // 10, a 40 wide column and scale 0.5, x is 9, right is 29 and the cell covers 10 to 29.
    int y = rect.top() - 1;
    for (int row = r1; row < r2 && row < m_nRows; ++row) {
        const float scaledH = GetRowHeight(row) * vScale;
        int x = rect.left() - 1;
        const int bottom = y + static_cast<int>(scaledH);
        for (int col = c1; col < c2 && col < m_nCols; ++col) {
            const int right = x + static_cast<int>(GetColumnWidth(col) * hScale);
            DrawScaledCell(dc, row, col, QRect(QPoint(x + 1, y + 1), QPoint(right, bottom)), hScale);
            dc->setPen(QPen(Qt::black, 0));
            if (m_nGridLines == GVL_BOTH || m_nGridLines == GVL_HORZ) {
                dc->drawLine(col == c1 ? x + 1 : x, bottom, right, bottom);
                if (row == r1)
                    dc->drawLine(col == c1 ? x + 1 : x, y + 1, right, y + 1);
            }
            if (m_nGridLines == GVL_BOTH || m_nGridLines == GVL_VERT) {
                const int top = row == r1 ? rect.top() : y;
                dc->drawLine(right, top, right, bottom);
                if (col == c1)
                    dc->drawLine(x + 1, top, x + 1, bottom);
            }
            // Continue from the truncated edge just used, so neighbouring cells meet without gaps
            // or overlap.
            x = right;
        }
        y = bottom;
    }
    dc->restore();
    // This clears the font OnBeginPrinting prepared, so don't call DrawToRect between that and the
    // last OnPrint of a job.
    m_PrinterFont = QFont();
}

}
