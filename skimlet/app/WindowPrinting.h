// A window's printing: its printer set-up and the print, preview and set-up
// dialogs. They live in a library of their own (with Qt's printing library),
// loaded the first time the user prints, previews or sets up the printer, so
// that starting the viewer loads no printing code.
#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPagedPaintDevice;
class QWidget;

namespace talvane::skimlet {

// What a window prints.
struct PrintListing
{
    QWidget* window = nullptr; // the dialogs' parent
    QString documentName; // the print job's name: the listing's path
    std::size_t pageCount = 0;
    std::size_t currentPage = 0;
    // Puts the given listing pages on the device; returns the sheets printed.
    std::function<int(QPagedPaintDevice&, const std::vector<std::size_t>&)> printPages;
};

class WindowPrinting
{
public:
    virtual ~WindowPrinting() = default;
    // "Print...": the print dialog with a page range or the current page, then those pages.
    virtual void print(const PrintListing& listing) = 0;
    // "Print Page": the print dialog, then the current page.
    virtual void printCurrentPage(const PrintListing& listing) = 0;
    // "Print Preview": up to `pages` pages from the current one.
    virtual void preview(const PrintListing& listing, std::size_t pages) = 0;
    // "Print Setup...".
    virtual void setup(QWidget* parent) = 0;
    // The print dialog (no page options) over `parent`, then the given pages;
    // the sheets printed, 0 when cancelled.
    virtual int printAfterDialog(
        const PrintListing& listing, QWidget* parent, const std::vector<std::size_t>& pages) = 0;
    // The given pages to a PDF file with this window's page set-up, no
    // dialog; the sheets printed, 0 when the file cannot be written.
    virtual int printToPdf(const PrintListing& listing, const std::vector<std::size_t>& pages, const QString& file) = 0;
};

// The printing library: looked for beside the running program, then on the
// loader's search path (the build's library folder).
inline constexpr const char* kPrintingLibrary = "libskimlet_print.so";
// The library's one export: `WindowPrinting* (*)()`, a new window's printing.
inline constexpr const char* kPrintingFactory = "skimlet_make_window_printing";

// A new window's printing (Letter, landscape); the library is loaded once and
// stays. Null, with the reason in *error, when the library cannot be loaded.
std::unique_ptr<WindowPrinting> MakeWindowPrinting(QString* error);
// The same from the library at `path` alone.
std::unique_ptr<WindowPrinting> MakeWindowPrintingFrom(const std::string& path, QString* error);

} // namespace talvane::skimlet
