/*
 * Draws a text listing line by line in a scroll area, where the vertical scroll value is the
 * number of the top line and the horizontal one counts columns. The document is indexed in slices:
 * indexSlice() reads one, sliceIndexed() decides when the next runs, and afterIndexing() publishes
 * new reports, resizes the scroll bars and settles any jump still waiting. The follow timer and a
 * focus change lead to CheckFileChanged(), which sends growth of the file down that same path.
 * Painting, hit testing and printing take their text from displayLine(), which caches expanded
 * lines, so the cache must be dropped whenever the text behind a line number changes.
 */
#include "skimlet/app/SimOutputView.h"

#include "common/MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QProgressDialog>
#include <QScrollBar>

#include <algorithm>

namespace talvane::skimlet {
namespace {

// In pixels. paintEvent() adds it and positionAt() takes it off again, so both must use the same
// value.
constexpr int kLeftMargin = 4;
// In lines. displayLine() empties the whole cache on reaching this, which bounds memory without
// tracking which lines were used last.
constexpr std::size_t kLineCacheLimit = 4096;
constexpr int kTabWidth = 8;

// Runs a long search or print with a cancellable progress box that appears
// only when the work takes a while.
class LongWork
{
public:
    LongWork(QWidget* parent, const QString& label) : m_dialog(label, "Cancel", 0, 1000, parent)
    {
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(500);
        m_dialog.setValue(0);
    }
    // Takes the share done (0 to 1) and returns false once Cancel was pressed, which the caller
    // must treat as a request to stop.
    bool step(double done)
    {
        // 0.5 becomes 500, and 1.0 is held at 999: a QProgressDialog resets itself at its maximum,
        // and the work may still go on, as when a search starts its second round.
        m_dialog.setValue(std::clamp(static_cast<int>(done * 1000), 0, 999));
        QApplication::processEvents();
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
};

} // namespace

QFont ListingFont(double pointSize)
{
    QFont font(kListingFont);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(pointSize);
    return font;
}

CSimOutputView::CSimOutputView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(true);
    QPalette palette = viewport()->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Window, Qt::white);
    viewport()->setPalette(palette);
    setFrameShape(QFrame::StyledPanel); // the client edge
    // Nothing is measured yet (the scroll bars are set when the view is
    // sized or a listing is read): the font configuration may still be being
    // read.
    setZoomFont(kDefaultZoomStep);

    // An interval of zero fires whenever the event loop has nothing else waiting, so slices
    // alternate with input and painting.
    m_indexTimer.setInterval(0);
    connect(&m_indexTimer, &QTimer::timeout, this, &CSimOutputView::indexSlice);
    m_followTimer.setInterval(kFollowIntervalMs);
    connect(&m_followTimer, &QTimer::timeout, this, &CSimOutputView::CheckFileChanged);
}

CSimOutputView::~CSimOutputView() = default;

// Resets everything derived from the previous listing and indexes the first slice, but emits no
// signal and leaves the scroll bars alone. On failure the path is cleared, which also makes
// CheckFileChanged() return at once.
bool CSimOutputView::OpenListing(const QString& path, QString* error)
{
    m_opened = false;
    std::string why;
    if (!m_doc.open(path.toStdString(), &why)) {
        if (error)
            *error = QString::fromStdString(why);
        m_path.clear();
        return false;
    }
    m_path = path;
    m_lineCache.clear();
    m_headersSeen = 0;
    m_reportNames.clear();
    m_currentReport.clear();
    m_components.clear();
    m_firstReportShown = false;
    m_positioned = false;
    m_anchor = m_cursor = {};
    m_moreAfterOpening = m_doc.indexMore(kFirstIndexSlice);
    m_opened = true;
    return true;
}

// Uses the slice already indexed if OpenListing() has just opened this path. Clearing m_opened
// afterwards makes a second load of the same path open the file afresh.
bool CSimOutputView::LoadListing(const QString& path, QString* error)
{
    if (!(m_opened && path == m_path) && !OpenListing(path, error))
        return false;
    m_opened = false;
    // Must go out before sliceIndexed(), which can emit reportsAdded(); the other way round the
    // receiver would empty the list it had just filled.
    emit reportsReset();
    verticalScrollBar()->setValue(0);
    sliceIndexed(m_moreAfterOpening);
    m_followTimer.start();
    return true;
}

// Indexes one slice, for the timer as well as for a grown or reopened file. When nothing is
// indexed yet it takes the size of a first slice.
void CSimOutputView::indexSlice()
{
    const std::size_t lastBefore = m_doc.lineCount();
    const bool more = m_doc.indexMore(m_doc.indexedBytes() == 0 ? kFirstIndexSlice : kIndexSlice);
    // The unfinished last line may have grown.
    if (lastBefore > 0)
        m_lineCache.erase(lastBefore - 1);
    sliceIndexed(more);
}

// Before the first paint, further slices are held back until that paint or a timeout, whichever
// comes first; after it the index timer runs until nothing is left. m_indexingWaits keeps repeated
// calls from setting up more than one timeout.
void CSimOutputView::sliceIndexed(bool more)
{
    if (more) {
        if (!m_painted) {
            if (!m_indexingWaits) {
                m_indexingWaits = true;
                QTimer::singleShot(kFirstPaintWaitMs, this, [this] { startWaitingIndexing(); });
            }
        } else if (!m_indexTimer.isActive()) {
            m_indexTimer.start();
        }
    } else {
        m_indexTimer.stop();
        m_indexingWaits = false;
    }
    afterIndexing();
}

// Resumes at m_headersSeen, so each call handles just the headers that are new. An undecided last
// header is left uncounted and looked at again after the next slice.
void CSimOutputView::afterIndexing()
{
    const auto& headers = m_doc.headers();
    QStringList added;
    bool currentGrew = false;
    for (; m_headersSeen < headers.size(); ++m_headersSeen) {
        const ReportHeader& header = headers[m_headersSeen];
        // The last header waits for the line after it, which says whether it continues a report.
        if (m_headersSeen + 1 == headers.size() && header.line + 1 >= m_doc.lineCount() && !m_doc.indexComplete())
            break;
        const QString name = QString::fromStdString(header.name);
        // Another component page of the report on show makes its component list out of date; the
        // list is fetched once, after the loop.
        if (name == m_currentReport && header.componentPage)
            currentGrew = true;
        if (!header.pageFirst || header.continued)
            continue;
        // A report that occurs several times, even in different case, is listed once, at its first
        // place in the file.
        if (!m_reportNames.contains(name, Qt::CaseInsensitive)) {
            m_reportNames << name;
            added << name;
        }
    }
    if (!added.isEmpty())
        emit reportsAdded(added);
    // Must be read before updateScrollBars() raises the maximum. With value and maximum both 500,
    // forty new lines make the maximum 540, and the view would no longer seem to be at the end.
    const bool atBottom = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
    updateScrollBars();

    if (m_pendingLine > 0) {
        applyPendingLine();
    } else if (!m_firstReportShown) {
        // Tried once, whether or not a report was found, so that a later slice does not carry the
        // user off to one. A waiting line takes precedence and sets this flag itself.
        m_firstReportShown = true;
        if (!m_reportNames.isEmpty()) {
            emit reportChosen(m_reportNames.front());
            OnReportSelected(m_reportNames.front());
        }
        m_positioned = true;
    } else if (atBottom && verticalScrollBar()->value() != 0) {
        // Reading the end of a growing listing: keep showing its end.
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    }
    if (currentGrew) {
        m_components = m_doc.componentsOf(m_currentReport.toStdString());
        emit componentsChanged(componentsOfCurrentReport());
    }
    viewport()->update();
}

void CSimOutputView::applyPendingLine()
{
    const auto wanted = static_cast<std::uint64_t>(m_pendingLine - 1);
    if (wanted >= m_doc.lineCount() && !m_doc.indexComplete())
        return; // the index has not reached it yet
    const std::size_t count = m_doc.lineCount();
    const int target = static_cast<int>(std::min<std::uint64_t>(wanted, count == 0 ? 0 : count - 1));
    // A scroll bar clamps its value to its range, so the range must cover the indexed lines first.
    // Near the end the clamp still applies: with 3000 lines and 40 visible, a jump to the last
    // line stops at 2960.
    updateScrollBars();
    verticalScrollBar()->setValue(target);
    m_pendingLine = 0;
    m_firstReportShown = true;
    m_positioned = true;
    viewport()->update();
}

// Lines below 1 count as 1. isPositioned() stays false until the jump has been made.
void CSimOutputView::goToLine(qint64 line)
{
    m_pendingLine = std::max<qint64>(1, line);
    m_positioned = false;
    applyPendingLine();
}

std::size_t CSimOutputView::topLine() const { return static_cast<std::size_t>(verticalScrollBar()->value()); }

void CSimOutputView::CheckFileChanged()
{
    // m_busy turns away a nested call, for instance from a slot connected to one of the signals
    // emitted below.
    if (m_busy || m_path.isEmpty())
        return;
    m_busy = true;
    switch (m_doc.refresh()) {
    case CSimOutputDoc::Change::none:
        break;
    case CSimOutputDoc::Change::grown:
        indexSlice();
        break;
    case CSimOutputDoc::Change::reopened: {
        // Read afresh, keeping the place and the report the user was on.
        const std::size_t top = topLine();
        const QString report = m_currentReport;
        m_lineCache.clear();
        m_headersSeen = 0;
        m_reportNames.clear();
        m_components.clear();
        // The old positions would mark unrelated text in the new file.
        m_anchor = m_cursor = {};
        emit reportsReset();
        m_firstReportShown = true;
        m_pendingLine = static_cast<qint64>(top) + 1;
        indexSlice();
        // The report is kept if the slice just indexed names it again; otherwise no report is
        // current and the component list is emptied.
        if (!report.isEmpty() && m_reportNames.contains(report)) {
            m_currentReport = report;
            m_components = m_doc.componentsOf(report.toStdString());
            emit reportChosen(report);
            emit componentsChanged(componentsOfCurrentReport());
        } else {
            m_currentReport.clear();
            emit componentsChanged({});
        }
        emit statusMessage("The listing was read afresh: the file was replaced or cut short.");
        break;
    }
    case CSimOutputDoc::Change::vanished:
        emit statusMessage("The listing file is gone; the text read so far stays shown.");
        break;
    }
    m_busy = false;
}

// Empty for fewer than two components, as there is nothing to choose between. GoToComponent() uses
// the same threshold.
QStringList CSimOutputView::componentsOfCurrentReport() const
{
    QStringList texts;
    if (m_components.size() >= 2)
        for (const auto& entry : m_components)
            texts << QString::fromStdString(entry.text);
    return texts;
}

void CSimOutputView::OnReportSelected(const QString& name)
{
    m_currentReport = name;
    m_components = m_doc.componentsOf(name.toStdString());
    emit componentsChanged(componentsOfCurrentReport());
    GoToComponent(m_components.size() >= 2 ? 0 : -1);
}

// An index outside the list, such as -1, means the first header of the current report. Without
// such a header the view stays where it is.
void CSimOutputView::GoToComponent(int index)
{
    std::optional<std::size_t> line;
    if (index >= 0 && m_components.size() >= 2 && static_cast<std::size_t>(index) < m_components.size())
        line = m_components[static_cast<std::size_t>(index)].line;
    else
        line = m_doc.firstHeaderOf(m_currentReport.toStdString());
    if (!line)
        return;
    updateScrollBars();
    verticalScrollBar()->setValue(static_cast<int>(*line > kJumpContextLines ? *line - kJumpContextLines : 0));
    m_positioned = true;
    viewport()->update();
}

// Searches by byte offset in the file and turns the match back into a line and column. The search
// starts at the selection, or at the top visible line when there is none.
bool CSimOutputView::findText(const QString& text, bool matchCase, bool forward)
{
    const QByteArray needle = text.toUtf8();
    if (needle.isEmpty() || !m_doc.isOpen())
        return false;
    auto offsetOf = [&](const TextPosition& position) { return m_doc.lineOffset(position.line) + position.column; };
    const TextPosition start = hasSelection() ? std::min(m_anchor, m_cursor) : TextPosition{topLine(), 0};
    std::uint64_t from = offsetOf(start);
    if (forward && hasSelection())
        ++from;
    const FindOptions options{matchCase, forward};
    const std::string_view pattern(needle.constData(), static_cast<std::size_t>(needle.size()));
    LongWork work(this, "Finding \"" + text + "\"...");
    auto progress = [&](double done) { return work.step(done); };
    auto found = m_doc.find(pattern, from, options, progress);
    if (!found) // go round once
        found = m_doc.find(pattern, forward ? 0 : m_doc.knownSize(), options, progress);
    if (!found)
        return false;
    // The match may lie beyond the indexed part, and its line is known only once the index has
    // passed it. The loop's condition does the work.
    while (m_doc.indexedBytes() <= *found && m_doc.indexMore(kIndexSlice)) { }
    // Widens the scroll range for the lines just indexed. It may scroll by itself, so reveal() has
    // to come later.
    afterIndexing();
    const std::size_t line = m_doc.lineAt(*found);
    const auto column = static_cast<std::size_t>(*found - m_doc.lineOffset(line));
    m_anchor = {line, column};
    m_cursor = {line, column + static_cast<std::size_t>(needle.size())};
    reveal(m_anchor);
    viewport()->update();
    return true;
}

void CSimOutputView::reveal(const TextPosition& position)
{
    const std::size_t top = topLine();
    const auto visible = static_cast<std::size_t>(std::max(1, visibleLines()));
    if (position.line < top || position.line >= top + visible)
        verticalScrollBar()->setValue(static_cast<int>(position.line > visible / 3 ? position.line - visible / 3 : 0));
    const int columns = std::max(1, viewport()->width() / charWidth() - 2);
    const int left = horizontalScrollBar()->value();
    const int column = static_cast<int>(std::min<std::size_t>(position.column, 1 << 30));
    if (column < left || column >= left + columns)
        horizontalScrollBar()->setValue(std::max(0, column - columns / 3));
}

// Step 6 is 105 percent, so 8 points become 8.4; step 0 would give 0.8 and is raised to 1. The
// prepared glyphs belong to the old font and are dropped for paintEvent() to make again.
void CSimOutputView::setZoomFont(int index)
{
    m_zoom = std::clamp(index, 0, 12);
    m_font = ListingFont(std::max(1.0, kListingPointSize * kZoomSteps[m_zoom] / 100.0));
    m_fixedPitch.reset();
}

void CSimOutputView::SetZoom(int index, bool redraw)
{
    setZoomFont(index);
    updateScrollBars();
    if (redraw)
        viewport()->update();
}

void CSimOutputView::StepZoom(int step, bool redraw)
{
    // A step beyond either end is ignored.
    const int next = m_zoom + step;
    if (next < 0 || next > 12)
        return;
    SetZoom(next, redraw);
}

// Covers the lines indexed so far; lines added later are not selected.
void CSimOutputView::selectAll()
{
    const std::size_t count = m_doc.lineCount();
    if (count == 0)
        return;
    m_anchor = {0, 0};
    m_cursor = {count - 1, static_cast<std::size_t>(m_doc.line(count - 1).size())};
    viewport()->update();
}

std::optional<QString> CSimOutputView::selectedText() const
{
    if (!hasSelection())
        return std::nullopt;
    const TextPosition first = std::min(m_anchor, m_cursor);
    const TextPosition last = std::max(m_anchor, m_cursor);
    const std::uint64_t from = m_doc.lineOffset(first.line) + first.column;
    const std::uint64_t to = m_doc.lineOffset(last.line) + last.column;
    // Judged from offsets alone, so a huge selection is refused before any of its lines is read.
    if (to > from && to - from > kMaxCopyBytes)
        return std::nullopt;
    QString text;
    for (std::size_t line = first.line; line <= last.line; ++line) {
        const std::string raw = m_doc.line(line);
        const std::size_t begin = line == first.line ? std::min(first.column, raw.size()) : 0;
        const std::size_t end = line == last.line ? std::min(last.column, raw.size()) : raw.size();
        // A form feed is put back before a line that starts a page, so page breaks survive the
        // copy.
        if (line != first.line)
            text += m_doc.lineStartsPage(line) ? "\n\f" : "\n";
        if (end > begin)
            text += QString::fromUtf8(raw.data() + begin, static_cast<qsizetype>(end - begin));
    }
    return text;
}

void CSimOutputView::copy()
{
    if (!hasSelection())
        return;
    const auto text = selectedText();
    // An empty selection has already returned, so no text here means it was too large.
    if (!text) {
        ShowMessageBox("The selection is too large to copy (more than 64 MB). Select less text.", "Skimlet",
            mbox::kOk | mbox::kIconWarning);
        return;
    }
    QApplication::clipboard()->setText(*text);
}

std::size_t CSimOutputView::currentPage() const
{
    const std::size_t count = m_doc.lineCount();
    if (count == 0)
        return 0;
    const std::size_t middle = std::min(count - 1, topLine() + static_cast<std::size_t>(visibleLines() / 2));
    return m_doc.pageOfLine(middle);
}

QString CSimOutputView::pageIndicator() const
{
    const std::size_t pages = m_doc.pageCount();
    if (pages == 0)
        return {};
    QString text = QString("Page %1 of %2").arg(currentPage() + 1).arg(pages);
    if (!m_doc.indexComplete())
        text += " (reading)";
    return text;
}

// At least 1, as is charWidth(), because other methods divide by them.
int CSimOutputView::lineHeight() const { return std::max(1, QFontMetrics(m_font).lineSpacing()); }

int CSimOutputView::charWidth() const { return std::max(1, QFontMetrics(m_font).horizontalAdvance(QLatin1Char('M'))); }

int CSimOutputView::visibleLines() const { return std::max(1, viewport()->height() / lineHeight()); }

// With 1000 lines and 40 visible the maximum is 960, which puts the last line at the bottom.
// Sideways, 132 columns with room for 100 give a maximum of 33, one column to spare.
void CSimOutputView::updateScrollBars()
{
    const std::size_t count = m_doc.lineCount();
    const auto visible = static_cast<std::size_t>(visibleLines());
    const std::size_t maximum = count > visible ? count - visible : 0;
    verticalScrollBar()->setRange(0, static_cast<int>(std::min<std::size_t>(maximum, INT32_MAX)));
    verticalScrollBar()->setPageStep(static_cast<int>(visible));
    verticalScrollBar()->setSingleStep(1);
    const int columns = std::max(1, (viewport()->width() - kLeftMargin) / charWidth());
    horizontalScrollBar()->setRange(0, std::max(0, m_maxColumns - columns + 1));
    horizontalScrollBar()->setPageStep(columns);
}

// Returns the line as drawn, by value, because a later call may empty the cache.
QString CSimOutputView::displayLine(std::size_t line) const
{
    if (const auto it = m_lineCache.find(line); it != m_lineCache.end())
        return it->second;
    const QString raw = QString::fromUtf8(m_doc.line(line));
    QString text;
    text.reserve(raw.size());
    for (const QChar c : raw) {
        // Fills up to the next multiple of eight: after 5 characters a tab adds 3 spaces, after 8
        // it adds 8.
        if (c == QLatin1Char('\t'))
            text += QString(kTabWidth - text.size() % kTabWidth, QLatin1Char(' '));
        else if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            text += QChar(0x00B7); // a control character of a damaged or binary file
        else
            text += c;
    }
    if (m_lineCache.size() >= kLineCacheLimit)
        m_lineCache.clear();
    m_lineCache.emplace(line, text);
    // The widest line read so far sets the horizontal range, up to a fixed cap. The scroll bars
    // are not touched here, since this also runs during painting.
    if (text.size() > m_maxColumns)
        const_cast<CSimOutputView*>(this)->m_maxColumns = static_cast<int>(std::min<qsizetype>(text.size(), 1 << 20));
    return text;
}

// Reached from both the first paint and the timeout. Whichever comes first clears m_indexingWaits,
// so the other finds nothing to start.
void CSimOutputView::startWaitingIndexing()
{
    m_painted = true;
    if (std::exchange(m_indexingWaits, false) && !m_indexTimer.isActive() && !m_doc.indexComplete())
        m_indexTimer.start();
}

void CSimOutputView::paintEvent(QPaintEvent*)
{
    // Queued rather than called, so that indexing resumes after this paint event has ended.
    if (!m_painted)
        QTimer::singleShot(0, this, [this] { startWaitingIndexing(); });
    QPainter painter(viewport());
    painter.setFont(m_font);
    const int height = lineHeight();
    const int width = charWidth();
    const int ascent = QFontMetrics(m_font).ascent();
    const int left = kLeftMargin - horizontalScrollBar()->value() * width;
    const std::size_t top = topLine();
    const std::size_t count = m_doc.lineCount();
    // The cursor may lie before the anchor when the user drags backwards, so the two are put in
    // order first.
    const TextPosition first = std::min(m_anchor, m_cursor);
    const TextPosition last = std::max(m_anchor, m_cursor);
    const int columnsBefore = m_maxColumns;
    if (!m_fixedPitch || m_fixedPitchDpi != viewport()->logicalDpiY()) {
        m_fixedPitch.emplace(painter.font());
        m_fixedPitchDpi = viewport()->logicalDpiY();
    }
    for (std::size_t line = top; line < count; ++line) {
        const int y = static_cast<int>(line - top) * height;
        if (y > viewport()->height())
            break;
        const QString text = displayLine(line);
        if (hasSelection() && first.line <= line && line <= last.line) {
            const auto from = static_cast<int>(line == first.line ? first.column : 0);
            // A line the selection runs past is marked one column beyond its text, which stands
            // for the line break and makes a selected empty line visible.
            const auto to = static_cast<int>(line == last.line ? last.column : text.size() + 1);
            if (to > from)
                painter.fillRect(left + from * width, y, (to - from) * width, height, palette().highlight());
        }
        if (line != 0 && m_doc.lineStartsPage(line)) {
            painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
            painter.drawLine(0, y, viewport()->width(), y);
        }
        painter.setPen(Qt::black);
        // A line that draw() does not take is drawn by the ordinary, slower text path.
        if (!m_fixedPitch->draw(painter, QPointF(left, y + ascent), text, viewport()->width()))
            painter.drawText(left, y + ascent, text);
    }
    // displayLine() met a wider line. Changing the scroll bars may cause layout and repainting, so
    // it waits until the paint is over.
    if (m_maxColumns != columnsBefore)
        QTimer::singleShot(0, this, &CSimOutputView::updateScrollBars);
}

void CSimOutputView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void CSimOutputView::keyPressEvent(QKeyEvent* event)
{
    // Tested first, or the plain Home case below would take Ctrl+Home as well.
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->key() == Qt::Key_Home) {
            verticalScrollBar()->setValue(0);
            return;
        }
        if (event->key() == Qt::Key_End) {
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
            return;
        }
    }
    if (event->key() == Qt::Key_Home) {
        horizontalScrollBar()->setValue(0);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// Points above, below or beyond the text give the nearest line and column.
TextPosition CSimOutputView::positionAt(const QPoint& point) const
{
    const std::size_t count = m_doc.lineCount();
    if (count == 0)
        return {};
    const std::size_t line =
        std::min(count - 1, topLine() + static_cast<std::size_t>(std::max(0, point.y()) / lineHeight()));
    const int width = charWidth();
    // Adding half a character rounds to the nearest gap between characters: at width 8, 19 pixels
    // into the text gives column 2 and 21 pixels gives column 3.
    const int column = horizontalScrollBar()->value() + std::max(0, point.x() - kLeftMargin + width / 2) / width;
    const auto length = static_cast<std::size_t>(displayLine(line).size());
    return {line, std::min(static_cast<std::size_t>(column), length)};
}

void CSimOutputView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_cursor = positionAt(event->position().toPoint());
    // With Shift the old anchor stays, so the click extends the selection; without it the
    // selection becomes empty.
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = m_cursor;
    viewport()->update();
}

void CSimOutputView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_cursor = positionAt(event->position().toPoint());
    viewport()->update();
}

void CSimOutputView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    CheckFileChanged();
}

// Returns 0 if there is nothing to print or the printer cannot be started. After a cancel it
// returns the sheets begun so far.
int CSimOutputView::printPages(QPagedPaintDevice& printer, const std::vector<std::size_t>& pages)
{
    if (pages.empty())
        return 0;
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const QFont font = ListingFont(kListingPointSize);
    painter.setFont(font);
    // Measured for the printer, whose resolution differs from the screen's; the font size is that
    // of 100 percent, whatever the zoom.
    const QFontMetrics metrics(font, &printer);
    const int height = std::max(1, metrics.lineSpacing());
    const int sheetHeight = printer.pageLayout().paintRectPixels(printer.logicalDpiY()).height();
    LongWork work(this, "Printing...");
    // Starting the painter opens the first sheet, so newPage() is called only for those after it.
    int sheets = 1;
    int y = 0;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (!work.step(static_cast<double>(i) / static_cast<double>(pages.size())))
            break;
        if (i != 0) {
            printer.newPage();
            ++sheets;
            y = 0;
        }
        for (std::size_t line = m_doc.firstLineOfPage(pages[i]); line < m_doc.endLineOfPage(pages[i]); ++line) {
            // With a sheet height of 3000 and lines of 50, the 60th line just fits and the 61st
            // starts a new sheet.
            if (y + height > sheetHeight) {
                printer.newPage();
                ++sheets;
                y = 0;
            }
            painter.drawText(0, y + metrics.ascent(), displayLine(line));
            y += height;
        }
    }
    painter.end();
    return sheets;
}

} // namespace talvane::skimlet
