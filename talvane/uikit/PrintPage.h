// Printing of the views: one print job through the printer dialog or the
// print preview, starting from the page set-up the person chose with Print
// Setup. The views that print a single page (the plan, the diagram panes)
// give only the painting and the title.
#pragma once

#include <QString>

#include <functional>

class QDialog;
class QPainter;
class QPrinter;
class QRect;
class QWidget;

namespace talvane {

using PagePainter = std::function<void(QPainter&, const QRect& page)>;
using PrinterPainter = std::function<void(QPrinter&)>;

// Asks for a printer and prints the page, or shows it in the preview; false
// when the person cancelled.
bool PrintOnePage(const QString& title, const PagePainter& paint, bool preview);

// A print job of a view: the printer starts in the given orientation (true:
// landscape) unless Print Setup chose one, then the print dialog (or the
// preview, which paints as often as it needs) runs; paint draws every page.
// False when the person cancelled.
bool RunPrintJob(
    QWidget* parent, const QString& title, const PrinterPainter& paint, bool preview, bool landscape = false);

// Print Setup: the page set-up dialog over the program's printer settings,
// which every later print job starts from. False when cancelled.
bool RunPrintSetup(QWidget* parent);
// Gives the printer the paper, orientation, margins and printer chosen by
// Print Setup (nothing before the first set-up).
void ApplyPrintSetup(QPrinter& printer);
// Forgets the chosen set-up (tests).
void ResetPrintSetup();

// Runs the print, preview and page set-up dialogs modally; tests replace it
// (the dialog's exec result is the answer). Returns the previous runner.
using PrintDialogRunner = std::function<int(QDialog&)>;
PrintDialogRunner SetPrintDialogRunner(PrintDialogRunner runner);

}
