// The rich-text control of the building report: an HTML document laid out on
// pages of a given size and margins, shown either as those pages (page view)
// or as one page without a bottom (normal view), zoomed, with headers and
// footers made of one-row tables whose cells may hold a page-number field,
// and printed page by page.
//
// Sizes are given in twips (1440 per inch). On screen the document is laid
// out at 96 dots per inch and scaled by the zoom.
#pragma once

#include <QAbstractScrollArea>
#include <QMargins>
#include <QSize>
#include <QString>

#include <map>
#include <memory>
#include <vector>

class QPainter;
class QPrinter;
class QTextDocument;

namespace txtext {

inline constexpr int kTwipsPerInch = 1440;
inline constexpr double kLayoutDpi = 96.0;
inline double TwipsToLayout(int twips) { return twips * kLayoutDpi / kTwipsPerInch; }

// View modes.
inline constexpr int kModePageView = 8;
inline constexpr int kModeNormalView = 512;

// Load formats.
inline constexpr int kFormatHtml = 6;

// The zoom the control accepts, in percent.
inline constexpr int kMinZoom = 10;
inline constexpr int kMaxZoom = 400;

// Header and footer kinds (bits of the kinds in use).
inline constexpr int kHeader = 1; // header of every page but the first
inline constexpr int kFirstHeader = 2;
inline constexpr int kFooter = 4; // footer of every page but the first
inline constexpr int kFirstFooter = 8;
inline constexpr int kEveryHeaderFooter = 15;

// Paragraph alignment codes of header and footer cells.
inline constexpr int kAlignLeft = 1;
inline constexpr int kAlignRight = 2;
inline constexpr int kAlignCenter = 3;
inline constexpr int kAlignJustify = 4;

// One cell of a header or footer table.
struct HeaderFooterCell
{
    QString text;
    int widthPercent = 0; // of the table's width
    QString face;
    int points = 8;
    int align = kAlignLeft;
};

} // namespace txtext

class CTXTextControl : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit CTXTextControl(QWidget* parent = nullptr);
    ~CTXTextControl() override;

    // Loads a file; only HTML (kFormatHtml) is read. False when the file
    // cannot be read or the format is another; the document stays as it was.
    bool LoadFile(const QString& path, int format);
    void SetHtml(const QString& html);
    QString ToPlainText() const;
    const QTextDocument& Document() const { return *m_doc; }

    // The font of text that names none.
    void SetDefaultFont(const QString& face, int points);

    int GetMode() const { return m_mode; }
    // Switches between page view (text area width x height) and normal view
    // (height -1). False for another mode or an empty width.
    bool SetViewMode(int mode, int textWidth, int textHeight);

    int Zoom() const { return m_zoom; }
    // False outside kMinZoom..kMaxZoom; the zoom then stays.
    bool SetZoom(int percent);

    // Page size and margins in twips. A page without room for text (the
    // margins as wide or high as the page) is refused.
    bool SetPageSize(QSize twips);
    QSize PageSize() const { return m_pageSize; }
    bool SetPageMargins(QMargins twips);
    QMargins PageMargins() const { return m_margins; }
    // The pages the document takes in page view.
    int PageCount() const;

    // The header and footer kinds in use (bits k...Header/Footer).
    void SetHeaderFooterKinds(int kinds);
    int HeaderFooterKinds() const { return m_kinds; }
    // Puts a one-row table into the header or footer of the kind (replacing
    // what it held). Its ID (2 or more); 0 for an unknown kind or a kind not
    // in use, no cells, or widths that are not positive.
    int InsertHeaderFooterTable(int kind, const std::vector<txtext::HeaderFooterCell>& cells);
    // Replaces the last character of a cell's text (row 1, columns from 1)
    // with the page number. Its field ID; 0 when the table or cell does not
    // exist.
    int InsertPageNumberField(int kind, int table, int row, int column);
    // The kind shown as the header (footer) of a page (from 1); 0 for none.
    int HeaderKindOfPage(int page) const;
    int FooterKindOfPage(int page) const;
    // The texts of the cells of the header or footer of a page as printed
    // (fields filled in); empty when the page shows none.
    std::vector<QString> HeaderTexts(int page) const;
    std::vector<QString> FooterTexts(int page) const;
    // The cell rectangles (layout units, relative to the text area's left)
    // of a kind's table.
    std::vector<std::pair<double, double>> CellSpans(int kind) const;

    // The body's share of a page (layout units): below the header and above
    // the footer within the margins.
    double BodyHeight() const;
    QSizeF PageSizeLayout() const;

    // Draws one page (from 1) at the scale (1 = layout units) with its top
    // left at the painter's origin.
    void PaintPage(QPainter& painter, int page, double scale) const;
    // Prints pages from..to (1-based, clamped) on the printer, one sheet each.
    // False when nothing could be printed.
    bool Print(QPrinter& printer, int from = 1, int to = -1) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Table
    {
        int id = 0;
        std::vector<txtext::HeaderFooterCell> cells;
        std::map<int, int> fields; // column -> field ID
    };
    const Table* tableOfKind(int kind) const;
    std::unique_ptr<QTextDocument> headerFooterDocument(const Table& table, int page) const;
    double headerFooterHeight(bool header) const;
    std::vector<QString> texts(int kind, int page) const;
    void relayout();
    void updateScrollBars();
    double scale() const { return m_zoom / 100.0; }

    std::unique_ptr<QTextDocument> m_doc;
    int m_mode = txtext::kModePageView;
    int m_zoom = 100;
    QSize m_pageSize{15840, 12240};
    QMargins m_margins{720, 720, 720, 720};
    int m_textWidth = 14400; // twips; the normal view's width
    int m_kinds = 0;
    int m_nextID = 2;
    std::map<int, Table> m_tables; // by kind
    QString m_face = QStringLiteral("Courier New");
    int m_points = 10;
};
