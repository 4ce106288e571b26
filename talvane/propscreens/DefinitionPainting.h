// The drawn items of a screen definition: the value texts of STATIC items,
// the labels with their rules, the lines and rectangles, and the label and
// units texts beside a control, painted the same way by every property
// dialog. The active CASE chain is walked as the controls were made, so the
// painting shows the branch the current values select.
#pragma once

#include <QPoint>

#include <map>
#include <string>
#include <vector>

class QPainter;
class QWidget;
struct CSKCase;
struct CSKControl;

namespace talvane::propscreens {

// The value text of a STATIC item: label text + value + suffix, and a space
// and the units label when asked for; "" when the value reads as nothing.
std::string StaticValueText(const CSKControl& control);

// The cases of the active chain from a root: the root, then the nested case
// in force at each level. The pairs the conditions read are appended to the
// two lists (each once).
std::vector<const CSKCase*> ActiveCaseChain(
    const CSKCase& root, std::vector<long>& depCommands, std::vector<long>& depKeywords);

// Whether the child with the control ID is a bound control that shows "not
// applicable" (its label is then grey).
bool ChildIsNotApplicable(const QWidget* dialog, int controlId);

struct PaintLevel
{
    const CSKCase* root = nullptr;
    QPoint origin; // where the level's (0, 0) lies in the painted window
};

// Paints the STATIC texts, labels, lines and rectangles of a level's active
// chain. The last text drawn for each STATIC item is kept in lastTexts (the
// dialog's own record; the definitions are never written).
void PaintLevelTexts(QPainter& painter, const QWidget* dialog, const PaintLevel& level,
    std::map<const CSKControl*, std::string>& lastTexts);

// The label and units texts of a bound control at its rectangle.
void PaintControlLabel(QPainter& painter, const QWidget* control, const CSKControl& definition, bool notApplicable);

} // namespace talvane::propscreens
