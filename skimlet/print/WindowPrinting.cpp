// The printing library: a window's printer and Qt's print dialogs. The viewer
// opens it on first use (see skimlet/app/WindowPrinting.h).
#include "skimlet/app/WindowPrinting.h"

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <cstdint>

namespace talvane::skimlet {
namespace {

// Qt's print dialog counts pages in int, so a larger count is capped at INT32_MAX before the cast
// and cannot turn negative.
int clampedPages(std::size_t count) { return static_cast<int>(std::min<std::size_t>(count, INT32_MAX)); }

// One printer serves every call except printToPdf, so the paper, margins or printer chosen in one
// dialog are still set when the next opens. Page numbers in a listing count from 0, while the
// dialogs count from 1.
class QtWindowPrinting final : public WindowPrinting
{
public:
    QtWindowPrinting() : m_printer(QPrinter::HighResolution)
    {
        m_printer.setPageSize(QPageSize(QPageSize::Letter));
        m_printer.setPageOrientation(QPageLayout::Landscape);
    }

    void print(const PrintListing& listing) override
    {
        const std::size_t count = listing.pageCount;
        if (count == 0)
            return;
        m_printer.setDocName(listing.documentName);
        QPrintDialog dialog(&m_printer, listing.window);
        dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage);
        dialog.setMinMax(1, clampedPages(count));
        dialog.setFromTo(1, clampedPages(count));
        if (dialog.exec() != QDialog::Accepted)
            return;
        std::size_t first = 0;
        // Cannot wrap below zero, because an empty listing has already returned.
        std::size_t last = count - 1;
        if (m_printer.printRange() == QPrinter::PageRange) {
            // Raising the value to 1 before the cast keeps an unset page, which Qt reports as 0,
            // from wrapping to a huge index. With 10 pages, a choice of 3 to 50 gives first = 2
            // and last = 9.
            first = static_cast<std::size_t>(std::max(1, m_printer.fromPage())) - 1;
            last = std::min(count, static_cast<std::size_t>(std::max(1, m_printer.toPage()))) - 1;
        } else if (m_printer.printRange() == QPrinter::CurrentPage) {
            first = last = listing.currentPage;
        }
        std::vector<std::size_t> pages;
        for (std::size_t page = first; page <= last; ++page)
            pages.push_back(page);
        listing.printPages(m_printer, pages);
    }

    void printCurrentPage(const PrintListing& listing) override
    {
        if (listing.pageCount == 0)
            return;
        m_printer.setDocName(listing.documentName);
        QPrintDialog dialog(&m_printer, listing.window);
        if (dialog.exec() == QDialog::Accepted)
            listing.printPages(m_printer, {listing.currentPage});
    }

    void preview(const PrintListing& listing, std::size_t pages) override
    {
        if (listing.pageCount == 0)
            return;
        m_printer.setDocName(listing.documentName);
        QPrintPreviewDialog dialog(&m_printer, listing.window);
        // The dialog may ask for a repaint many times, for instance after a layout change, so the
        // page list is built afresh on each request. Holding listing by reference works because
        // exec() below blocks until the dialog closes.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&listing, pages](QPrinter* target) {
            std::vector<std::size_t> shown;
            // Stops at the page limit or the listing's end, whichever comes first: from page 8 of
            // 10 with a limit of 5, pages 8 and 9 are shown.
            for (std::size_t page = listing.currentPage; page < listing.pageCount && shown.size() < pages; ++page)
                shown.push_back(page);
            listing.printPages(*target, shown);
        });
        dialog.exec();
    }

    void setup(QWidget* parent) override
    {
        QPageSetupDialog dialog(&m_printer, parent);
        dialog.exec();
    }

    int printAfterDialog(const PrintListing& listing, QWidget* parent, const std::vector<std::size_t>& pages) override
    {
        m_printer.setDocName(listing.documentName);
        QPrintDialog dialog(&m_printer, parent);
        // The caller has already fixed the pages, so the optional range and current-page choices
        // are cleared.
        dialog.setOptions(QAbstractPrintDialog::PrintDialogOptions());
        if (dialog.exec() != QDialog::Accepted)
            return 0;
        return listing.printPages(m_printer, pages);
    }

    int printToPdf(const PrintListing& listing, const std::vector<std::size_t>& pages, const QString& file) override
    {
        // A separate printer keeps the PDF format and file name out of later paper printing; only
        // the page layout is carried over from the shared one.
        QPrinter pdf(QPrinter::HighResolution);
        pdf.setOutputFormat(QPrinter::PdfFormat);
        pdf.setOutputFileName(file);
        pdf.setPageLayout(m_printer.pageLayout());
        pdf.setDocName(listing.documentName);
        return listing.printPages(pdf, pages);
    }

private:
    QPrinter m_printer;
};

} // namespace
} // namespace talvane::skimlet

// C linkage keeps the symbol name unmangled for lookup at run time, and default visibility exports
// it even when the library is built with hidden symbols. Nothing here keeps the returned object.
extern "C" __attribute__((visibility("default"))) talvane::skimlet::WindowPrinting* skimlet_make_window_printing()
{
    return new talvane::skimlet::QtWindowPrinting;
}
