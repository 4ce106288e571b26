// The listing view: draws the lines of a CSimOutputDoc without ever holding
// the whole text, indexes the file in slices between events, follows it as it
// grows, finds text, zooms, selects and copies, and prints pages.
#pragma once

#include "skimlet/app/FixedPitchText.h"
#include "skimlet/core/SimOutputDoc.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QPagedPaintDevice;

namespace talvane::skimlet {

// Zoom steps in percent, index 0-12; the default is step 6.
inline constexpr int kZoomSteps[] = {10, 25, 50, 75, 85, 95, 105, 125, 150, 200, 250, 300, 400};
inline constexpr int kDefaultZoomStep = 6;
// The listing font and its size at 100 percent.
inline constexpr const char* kListingFont = "Courier New";
inline constexpr double kListingPointSize = 8.0;
// How long indexing beyond the first slice waits for the first paint.
inline constexpr int kFirstPaintWaitMs = 100;
// How often the file is looked at while the window is open.
inline constexpr int kFollowIntervalMs = 250;
// A jump to a report shows this many lines above its header (about an inch).
inline constexpr int kJumpContextLines = 8;
// The largest selection that is copied to the clipboard.
inline constexpr std::uint64_t kMaxCopyBytes = 64ull * 1024 * 1024;

// The listing font at a size.
QFont ListingFont(double pointSize);

struct TextPosition
{
    std::size_t line = 0;
    std::size_t column = 0;
    bool operator==(const TextPosition&) const = default;
    bool operator<(const TextPosition& other) const
    {
        return line != other.line ? line < other.line : column < other.column;
    }
};

class CSimOutputView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit CSimOutputView(QWidget* parent = nullptr);
    ~CSimOutputView() override;

    // Opens a listing; false (and a message naming the file and the cause)
    // when it cannot be opened. The first slice is indexed at once.
    bool LoadListing(const QString& path, QString* error);
    // Opens a listing and indexes its first slice, measuring no text and
    // telling nothing: LoadListing of the same path then shows it.
    bool OpenListing(const QString& path, QString* error = nullptr);
    const QString& listingPath() const { return m_path; }
    const CSimOutputDoc& document() const { return m_doc; }

    // Scrolls so that line `line` (from 1) is the top line; a line not indexed
    // yet is scrolled to as soon as the index reaches it.
    void goToLine(qint64 line);
    std::size_t topLine() const;
    // True once the listing is shown where it was asked to be: on the given
    // line of a positioned open, else on its first report (or its start).
    bool isPositioned() const { return m_positioned; }

    // Looks at the file on disk now (the frame calls it on gaining the focus and
    // on the main program's check command; a timer calls it as well).
    void CheckFileChanged();

    // Report and component navigation (the frame's two lists).
    QStringList reportNames() const { return m_reportNames; }
    QStringList componentsOfCurrentReport() const;
    void OnReportSelected(const QString& name);
    void GoToComponent(int index);
    const QString& currentReport() const { return m_currentReport; }

    // Finds text from the cursor; selects and shows it. False when not found.
    bool findText(const QString& text, bool matchCase, bool forward);

    void SetZoom(int index, bool redraw = true);
    void StepZoom(int step, bool redraw = true);
    int zoomIndex() const { return m_zoom; }

    void selectAll();
    bool hasSelection() const { return !(m_anchor == m_cursor); }
    // The selected text, or nothing when there is no selection or it is too large.
    std::optional<QString> selectedText() const;
    void copy();

    // "Page %d of %d" for the status bar, or empty before there are pages.
    QString pageIndicator() const;
    // The page (from 0) around the middle of the view.
    std::size_t currentPage() const;

    // Prints listing pages (from 0), each starting a new sheet; a page longer
    // than a sheet goes on over the next. Returns the sheets printed.
    int printPages(QPagedPaintDevice& printer, const std::vector<std::size_t>& pages);

signals:
    // New entries for the Report list (file order).
    void reportsAdded(const QStringList& names);
    // The Report list must be emptied (the file was reopened).
    void reportsReset();
    // The view chose a report (first report after loading).
    void reportChosen(const QString& name);
    void componentsChanged(const QStringList& components);
    void statusMessage(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void indexSlice();
    // After a slice is indexed: more to index, or not.
    void sliceIndexed(bool more);
    // After the first paint (or the wait for it): indexing goes on.
    void startWaitingIndexing();
    void afterIndexing();
    void updateScrollBars();
    void setZoomFont(int index);
    void applyPendingLine();
    QString displayLine(std::size_t line) const;
    TextPosition positionAt(const QPoint& point) const;
    int lineHeight() const;
    int charWidth() const;
    int visibleLines() const;
    void reveal(const TextPosition& position);

    CSimOutputDoc m_doc;
    QString m_path;
    QTimer m_indexTimer;
    QTimer m_followTimer;
    // Indexing beyond the first slice waits for the window's first paint (or
    // kFirstPaintWaitMs), so that a large listing shows its first page first.
    bool m_painted = false;
    bool m_indexingWaits = false;
    bool m_busy = false;
    // Opened by OpenListing, not shown yet; whether its first slice left more.
    bool m_opened = false;
    bool m_moreAfterOpening = false;

    int m_zoom = kDefaultZoomStep;
    QFont m_font;
    // The listing font's glyphs for lines drawn without shaping, made at the
    // first paint in this font (and at this resolution: the window may move
    // to another screen).
    std::optional<FixedPitchText> m_fixedPitch;
    int m_fixedPitchDpi = 0;
    int m_maxColumns = 132;

    // Lines already read, so repainting reads nothing again.
    mutable std::unordered_map<std::size_t, QString> m_lineCache;

    // Report index as shown in the frame's lists.
    std::size_t m_headersSeen = 0;
    QStringList m_reportNames;
    QString m_currentReport;
    std::vector<ComponentEntry> m_components;

    qint64 m_pendingLine = 0; // a positioned open waiting for the index
    bool m_positioned = false;
    bool m_firstReportShown = false;

    TextPosition m_anchor;
    TextPosition m_cursor;
};

} // namespace talvane::skimlet
