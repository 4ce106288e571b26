/*
 * Runs print jobs and the page set-up dialog around one set-up remembered in memory for the whole
 * process. An accepted set-up dialog stores a printer name and page layout, and each later job
 * copies them into a fresh QPrinter before its own dialog opens. The three dialogs all run through
 * one replaceable runner.
 */
#include "talvane/uikit/PrintPage.h"

#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <optional>

namespace talvane {

namespace {

struct PrintSetup
{
    QString printerName;
    QPageLayout layout;
};

// An empty optional means that no set-up has been accepted yet.
std::optional<PrintSetup>& chosenSetup()
{
    static std::optional<PrintSetup> setup;
    return setup;
}

PrintDialogRunner& dialogRunner()
{
    static PrintDialogRunner runner;
    return runner;
}

int runDialog(QDialog& dialog) { return dialogRunner() ? dialogRunner()(dialog) : dialog.exec(); }

} // namespace

// Passing an empty runner brings back plain exec().
PrintDialogRunner SetPrintDialogRunner(PrintDialogRunner runner)
{
    PrintDialogRunner old = std::move(dialogRunner());
    dialogRunner() = std::move(runner);
    return old;
}

void ApplyPrintSetup(QPrinter& printer)
{
    const std::optional<PrintSetup>& setup = chosenSetup();
    if (!setup)
        return;
    if (!setup->printerName.isEmpty())
        printer.setPrinterName(setup->printerName);
    printer.setPageLayout(setup->layout);
}

void ResetPrintSetup() { chosenSetup().reset(); }

bool RunPrintSetup(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    ApplyPrintSetup(printer);
    QPageSetupDialog dialog(&printer, parent);
    if (runDialog(dialog) != QDialog::Accepted)
        return false;
    // Reached only on acceptance, so cancelling keeps the earlier set-up.
    chosenSetup() = PrintSetup{printer.printerName(), printer.pageLayout()};
    return true;
}

bool RunPrintJob(QWidget* parent, const QString& title, const PrinterPainter& paint, bool preview, bool landscape)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    if (landscape)
        printer.setPageOrientation(QPageLayout::Landscape);
    // Comes after the landscape argument because the stored layout carries its own orientation,
    // which has to win.
    ApplyPrintSetup(printer);
    if (preview) {
        QPrintPreviewDialog dialog(&printer, parent);
        dialog.setWindowTitle(title.isEmpty() ? dialog.windowTitle() : title + QObject::tr(" - Print Preview"));
        // Capturing paint by reference holds because the dialog runs and ends inside this call.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, [&paint](QPrinter* p) { paint(*p); });
        return runDialog(dialog) == QDialog::Accepted;
    }
    QPrintDialog dialog(&printer, parent);
    if (runDialog(dialog) != QDialog::Accepted)
        return false;
    paint(printer);
    return true;
}

bool PrintOnePage(const QString& title, const PagePainter& paint, bool preview)
{
    return RunPrintJob(
        nullptr, title,
        [&paint](QPrinter& printer) {
            // The painter ends with the lambda, which finishes the document; each preview repaint
            // gets a new one.
            QPainter painter(&printer);
            paint(painter, painter.viewport());
        },
        preview);
}

}
