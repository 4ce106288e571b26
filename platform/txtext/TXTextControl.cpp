/*
 * Lays an HTML document out at a fixed 96 dots per inch and paints slices of it as pages, with
 * zoom and print resolution applied only as painter scales. Setters that change page geometry,
 * fonts, headers or footers end in relayout(), which gives the document its page size and then
 * refreshes the scroll ranges. Header and footer heights feed BodyHeight(), which sets both the
 * page breaks and the slice PaintPage() cuts out. The screen's page view and Print() share
 * PaintPage(), so both show the same breaks.
 */
#include "TXTextControl.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

using namespace txtext;

namespace {

// The gap between pages and around them in page view (screen pixels).
constexpr int kPageGap = 12;
// The space between a header (footer) and the body (layout units).
constexpr double kHeaderGap = 6.0;
// The page number used to measure a header or footer.
constexpr int kWidestPageNumber = 9999;

const char* alignAttribute(int code)
{
    switch (code) {
    case kAlignRight:
        return "right";
    case kAlignCenter:
        return "center";
    case kAlignJustify:
        return "justify";
    default:
        return "left";
    }
}

// Accepts exactly one kind bit. A combination such as 3 would pass the test against m_kinds but is
// no valid key of m_tables.
bool isKind(int kind) { return kind == kHeader || kind == kFirstHeader || kind == kFooter || kind == kFirstFooter; }

} // namespace

// No undo history is kept. The viewport does not fill its own background because paintEvent()
// covers all of it.
CTXTextControl::CTXTextControl(QWidget* parent) : QAbstractScrollArea(parent), m_doc(std::make_unique<QTextDocument>())
{
    m_doc->setUndoRedoEnabled(false);
    SetDefaultFont(m_face, m_points);
    viewport()->setAutoFillBackground(false);
}

// Defined here because the header only forward-declares QTextDocument, and the unique_ptr needs
// the complete type to delete it.
CTXTextControl::~CTXTextControl() = default;

bool CTXTextControl::LoadFile(const QString& path, int format)
{
    if (format != kFormatHtml)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // readAll() can return part of the data after an error, so the state is checked before the
    // document is replaced.
    if (file.error() != QFileDevice::NoError)
        return false;
    SetHtml(QString::fromUtf8(bytes));
    return true;
}

void CTXTextControl::SetHtml(const QString& html)
{
    m_doc->setHtml(html);
    relayout();
}

QString CTXTextControl::ToPlainText() const { return m_doc->toPlainText(); }

void CTXTextControl::SetDefaultFont(const QString& face, int points)
{
    m_face = face;
    // A size of zero or less keeps the previous one.
    m_points = points > 0 ? points : m_points;
    QFont font(m_face);
    font.setPointSize(m_points);
    m_doc->setDefaultFont(font);
    relayout();
}

bool CTXTextControl::SetViewMode(int mode, int textWidth, int textHeight)
{
    if (mode != kModePageView && mode != kModeNormalView)
        return false;
    // The height is only checked, and only for page view; page breaks come from the page size and
    // margins.
    if (textWidth <= 0 || (mode == kModePageView && textHeight <= 0))
        return false;
    m_mode = mode;
    m_textWidth = textWidth;
    relayout();
    return true;
}

bool CTXTextControl::SetZoom(int percent)
{
    if (percent < kMinZoom || percent > kMaxZoom)
        return false;
    // No relayout is needed: zoom scales the painting and the scroll ranges, so line and page
    // breaks are the same at every zoom.
    m_zoom = percent;
    updateScrollBars();
    viewport()->update();
    return true;
}

bool CTXTextControl::SetPageSize(QSize twips)
{
    // Checked against the margins now set, so when both change, the order of the calls matters.
    // With left and right margins of 720, a width of 1440 is refused and 1441 accepted.
    if (twips.width() <= m_margins.left() + m_margins.right() || twips.height() <= m_margins.top() + m_margins.bottom())
        return false;
    m_pageSize = twips;
    relayout();
    return true;
}

bool CTXTextControl::SetPageMargins(QMargins twips)
{
    if (twips.left() < 0 || twips.top() < 0 || twips.right() < 0 || twips.bottom() < 0 ||
        m_pageSize.width() <= twips.left() + twips.right() || m_pageSize.height() <= twips.top() + twips.bottom())
        return false;
    m_margins = twips;
    relayout();
    return true;
}

QSizeF CTXTextControl::PageSizeLayout() const
{
    return {TwipsToLayout(m_pageSize.width()), TwipsToLayout(m_pageSize.height())};
}

double CTXTextControl::BodyHeight() const
{
    // The default page has 12240 - 1440 = 10800 twips between its margins, or 720 units. A header
    // and footer of 26 units each leave 668; at 400 each the difference would be -80, and the body
    // gets 72.
    const double text = TwipsToLayout(m_pageSize.height() - m_margins.top() - m_margins.bottom());
    // A header and footer never take the whole page: the body keeps a tenth.
    return std::max(text / 10, text - headerFooterHeight(true) - headerFooterHeight(false));
}

int CTXTextControl::PageCount() const { return std::max(1, m_doc->pageCount()); }

void CTXTextControl::SetHeaderFooterKinds(int kinds)
{
    // Tables of kinds switched off stay in m_tables and show again once their bit is set.
    m_kinds = kinds & kEveryHeaderFooter;
    relayout();
}

int CTXTextControl::InsertHeaderFooterTable(int kind, const std::vector<HeaderFooterCell>& cells)
{
    if (!isKind(kind) || !(m_kinds & kind) || cells.empty())
        return 0;
    for (const HeaderFooterCell& c : cells)
        if (c.widthPercent <= 0)
            return 0;
    // A fresh table has no fields, so replacing a table drops its page numbers, and the old ID is
    // no longer accepted by InsertPageNumberField(). Tables and fields draw their IDs from one
    // counter, which starts at 2, so 0 can mean failure.
    Table table;
    table.id = m_nextID++;
    table.cells = cells;
    m_tables[kind] = std::move(table);
    relayout();
    return m_tables[kind].id;
}

int CTXTextControl::InsertPageNumberField(int kind, int table, int row, int column)
{
    const auto it = m_tables.find(kind);
    if (it == m_tables.end() || it->second.id != table || row != 1 || column < 1 ||
        column > static_cast<int>(it->second.cells.size()))
        return 0;
    const int id = m_nextID++;
    // Fields are keyed by column: a second insertion in the same cell replaces the ID and does not
    // cut another character from the text.
    it->second.fields[column] = id;
    relayout();
    return id;
}

// Null both for a kind not in use and for one in use that has no table yet; callers treat the two
// alike.
const CTXTextControl::Table* CTXTextControl::tableOfKind(int kind) const
{
    if (!(m_kinds & kind))
        return nullptr;
    const auto it = m_tables.find(kind);
    return it == m_tables.end() ? nullptr : &it->second;
}

// Page 1 falls back to the ordinary header when the first-page kind is off or has no table.
// FooterKindOfPage() follows the same rule.
int CTXTextControl::HeaderKindOfPage(int page) const
{
    if (page == 1 && tableOfKind(kFirstHeader))
        return kFirstHeader;
    return page >= 1 && tableOfKind(kHeader) ? kHeader : 0;
}

int CTXTextControl::FooterKindOfPage(int page) const
{
    if (page == 1 && tableOfKind(kFirstFooter))
        return kFirstFooter;
    return page >= 1 && tableOfKind(kFooter) ? kFooter : 0;
}

std::vector<QString> CTXTextControl::texts(int kind, int page) const
{
    std::vector<QString> out;
    const Table* table = kind ? tableOfKind(kind) : nullptr;
    if (!table)
        return out;
    for (std::size_t i = 0; i < table->cells.size(); ++i) {
        QString text = table->cells[i].text;
        // The stored text keeps its placeholder character; the number is put in on a copy for each
        // page, so "Page #" reads "Page 3" on page 3. headerFooterDocument() makes the same
        // substitution, and the two must stay in step.
        if (table->fields.count(static_cast<int>(i) + 1)) {
            if (!text.isEmpty())
                text.chop(1);
            text += QString::number(page);
        }
        out.push_back(text);
    }
    return out;
}

std::vector<QString> CTXTextControl::HeaderTexts(int page) const { return texts(HeaderKindOfPage(page), page); }
std::vector<QString> CTXTextControl::FooterTexts(int page) const { return texts(FooterKindOfPage(page), page); }

std::vector<std::pair<double, double>> CTXTextControl::CellSpans(int kind) const
{
    std::vector<std::pair<double, double>> spans;
    const Table* table = tableOfKind(kind);
    if (!table)
        return spans;
    const double total = TwipsToLayout(m_pageSize.width() - m_margins.left() - m_margins.right());
    double left = 0;
    for (const HeaderFooterCell& c : table->cells) {
        // Widths adding up to more than 100 percent are cut at the right edge. On 960 units, cells
        // of 50, 30 and 40 percent span 0-480, 480-768 and 768-960.
        const double right = std::min(total, left + c.widthPercent * total / 100);
        spans.emplace_back(left, right);
        left = right;
    }
    return spans;
}

std::unique_ptr<QTextDocument> CTXTextControl::headerFooterDocument(const Table& table, int page) const
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDocumentMargin(0);
    doc->setTextWidth(TwipsToLayout(m_pageSize.width() - m_margins.left() - m_margins.right()));
    QString html = QStringLiteral("<table width=\"100%\" cellspacing=\"0\" cellpadding=\"1\"><tr>");
    int column = 1;
    for (const HeaderFooterCell& c : table.cells) {
        QString text = c.text;
        if (table.fields.count(column)) {
            if (!text.isEmpty())
                text.chop(1);
            text += QString::number(page);
        }
        // Face and text are plain strings, so they are escaped to keep characters such as < or &
        // from being read as markup.
        html +=
            QStringLiteral("<td width=\"%1%\"><p align=\"%2\" style=\"font-family:'%3'; font-size:%4pt\">%5</p></td>")
                .arg(c.widthPercent)
                .arg(QLatin1String(alignAttribute(c.align)))
                .arg(c.face.toHtmlEscaped())
                .arg(c.points)
                .arg(text.toHtmlEscaped());
        ++column;
    }
    html += QStringLiteral("</tr></table>");
    doc->setHtml(html);
    return doc;
}

// Takes the taller of the ordinary and first-page kinds, since the document has one page size and
// every page must give the body the same height. Measuring with a wide number keeps the result
// independent of the page drawn. The gap is included; without a table the height is 0.
double CTXTextControl::headerFooterHeight(bool header) const
{
    double height = 0;
    const int kinds[2] = {header ? kHeader : kFooter, header ? kFirstHeader : kFirstFooter};
    for (int kind : kinds)
        if (const Table* table = tableOfKind(kind))
            height = std::max(height, headerFooterDocument(*table, kWidestPageNumber)->size().height() + kHeaderGap);
    return height;
}

void CTXTextControl::relayout()
{
    // Qt's own document margin would add to the page margins, so it is cleared. The page size set
    // next is the text area alone, and it is what makes the document break into pages.
    m_doc->setDocumentMargin(0);
    const double width = TwipsToLayout(m_pageSize.width() - m_margins.left() - m_margins.right());
    m_doc->setPageSize(QSizeF(width, BodyHeight()));
    updateScrollBars();
    viewport()->update();
}

void CTXTextControl::updateScrollBars()
{
    const double s = scale();
    QSize content;
    if (m_mode == kModePageView) {
        // Page heights are rounded up to whole pixels just as in paintEvent(); both must agree or
        // the last page could not be scrolled fully into view. Three default pages at 100 percent
        // need 3 * (816 + 12) + 12 = 2496 pixels.
        const QSizeF page = PageSizeLayout() * s;
        content = QSize(int(std::ceil(page.width())) + 2 * kPageGap,
            PageCount() * (int(std::ceil(page.height())) + kPageGap) + kPageGap);
    } else {
        content = QSize(int(std::ceil(TwipsToLayout(m_textWidth) * s)) + 2 * kPageGap,
            int(std::ceil(m_doc->size().height() * s)) + 2 * kPageGap);
    }
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
}

void CTXTextControl::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void CTXTextControl::PaintPage(QPainter& painter, int page, double s) const
{
    const QSizeF size = PageSizeLayout();
    painter.save();
    painter.scale(s, s);
    painter.fillRect(QRectF(QPointF(0, 0), size), Qt::white);
    const double left = TwipsToLayout(m_margins.left());
    const double top = TwipsToLayout(m_margins.top());
    const double width = size.width() - left - TwipsToLayout(m_margins.right());
    const double bottom = size.height() - TwipsToLayout(m_margins.bottom());
    const double headerHeight = headerFooterHeight(true);
    const double footerHeight = headerFooterHeight(false);
    const QPen rule(Qt::black, 0.75);
    if (const Table* header = tableOfKind(HeaderKindOfPage(page))) {
        painter.save();
        painter.translate(left, top);
        headerFooterDocument(*header, page)->drawContents(&painter);
        painter.setPen(rule);
        // The rule runs through the middle of the gap: with a height of 26 it lies at 23, three
        // units above the body.
        painter.drawLine(QPointF(0, headerHeight - kHeaderGap / 2), QPointF(width, headerHeight - kHeaderGap / 2));
        painter.restore();
    }
    const double body = BodyHeight();
    painter.save();
    painter.translate(left, top + headerHeight);
    // The document is one tall strip, moved up by the pages before this one. With a body of 694,
    // page 3 shows 1388 to 2082. The clip is set after this shift, so it is in document
    // coordinates, and it keeps neighbouring pages' lines out of the margins.
    painter.translate(0, -(page - 1) * body);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, (page - 1) * body, width, body);
    context.palette.setColor(QPalette::Text, Qt::black);
    painter.setClipRect(context.clip);
    m_doc->documentLayout()->draw(&painter, context);
    painter.restore();
    if (const Table* footer = tableOfKind(FooterKindOfPage(page))) {
        painter.save();
        // footerHeight includes the gap, so adding it back puts the content's top below the rule.
        // With bottom 768 and height 26, the body ends at 742, the rule is at 745 and the content
        // starts at 748.
        painter.translate(left, bottom - footerHeight + kHeaderGap);
        painter.setPen(rule);
        painter.drawLine(QPointF(0, -kHeaderGap / 2), QPointF(width, -kHeaderGap / 2));
        headerFooterDocument(*footer, page)->drawContents(&painter);
        painter.restore();
    }
    painter.restore();
}

bool CTXTextControl::Print(QPrinter& printer, int from, int to) const
{
    const int count = PageCount();
    from = std::max(1, from);
    // An end below 1 means the last page. A range starting past the last page is refused before
    // the printer is started.
    to = to < 1 ? count : std::min(to, count);
    if (from > to)
        return false;
    // The origin becomes the paper's corner, because PaintPage() adds the margins itself.
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QSizeF page = PageSizeLayout();
    // The smaller ratio fits the whole page on the paper without distorting it.
    const double s = std::min(paper.width() / page.width(), paper.height() / page.height());
    for (int p = from; p <= to; ++p) {
        // begin() has already opened the first sheet, so only later pages ask for a new one.
        if (p > from && !printer.newPage())
            return false;
        PaintPage(painter, p, s);
    }
    return painter.end();
}

void CTXTextControl::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const double s = scale();
    const int dx = horizontalScrollBar()->value();
    const int dy = verticalScrollBar()->value();
    if (m_mode == kModeNormalView) {
        painter.fillRect(viewport()->rect(), Qt::white);
        painter.translate(kPageGap - dx, kPageGap - dy);
        painter.scale(s, s);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = QRectF(dx / s, dy / s, viewport()->width() / s, viewport()->height() / s);
        context.palette.setColor(QPalette::Text, Qt::black);
        m_doc->documentLayout()->draw(&painter, context);
        return;
    }
    painter.fillRect(viewport()->rect(), QColor(128, 128, 128));
    const QSizeF page = PageSizeLayout() * s;
    const int pageHeight = int(std::ceil(page.height()));
    // Centres a page narrower than the view but keeps at least the gap: a 1056-pixel page in a
    // 1300-pixel view starts at 122.
    const int x = std::max(kPageGap, (viewport()->width() - int(page.width())) / 2) - dx;
    for (int p = 1; p <= PageCount(); ++p) {
        const int y = kPageGap + (p - 1) * (pageHeight + kPageGap) - dy;
        // Pages wholly out of view are skipped, which saves building their header and footer
        // documents.
        if (y > viewport()->height() || y + pageHeight < 0)
            continue;
        painter.save();
        painter.translate(x, y);
        // The shadow is drawn first, so the page covers all but its right and bottom edges.
        painter.fillRect(QRectF(3, 3, page.width(), page.height()), QColor(64, 64, 64));
        PaintPage(painter, p, s);
        painter.restore();
    }
}
