#include "talvane/uikit/PrintPage.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace talvane {

bool PrintOnePage(const QString& title, const PagePainter& paint, bool preview)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    auto run = [&paint](QPrinter* p) {
        QPainter painter(p);
        paint(painter, painter.viewport());
    };
    if (preview) {
        QPrintPreviewDialog dialog(&printer);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, run);
        return dialog.exec() == QDialog::Accepted;
    }
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    run(&printer);
    return true;
}

}
