// One page printed through the printer dialog, or shown in the print
// preview: the views that print a single page (the plan, the diagram panes)
// give the painting and the title.
#pragma once

#include <QString>

#include <functional>

class QPainter;
class QRect;

namespace talvane {

using PagePainter = std::function<void(QPainter&, const QRect& page)>;

// Asks for a printer and prints the page, or shows it in the preview; false
// when the person cancelled.
bool PrintOnePage(const QString& title, const PagePainter& paint, bool preview);

}
