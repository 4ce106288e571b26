// The pop-up menus of the air-side diagrams, shown through one function that
// tests replace (they pick an item or dismiss the menu).
#pragma once

#include <QPoint>

#include <functional>

class QAction;
class QMenu;

namespace talvane::diagrams {

// Shows the menu at the global point; the chosen action, null when the menu
// was dismissed.
QAction* RunDiagramMenu(QMenu& menu, const QPoint& global);
using DiagramMenuRunner = std::function<QAction*(QMenu&, const QPoint&)>;
// Replaces the menu loop (null: the menu's own).
void SetDiagramMenuRunner(DiagramMenuRunner runner);

} // namespace talvane::diagrams
