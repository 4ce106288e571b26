// Sizing of a combo box's drop-down list to its widest item.
#pragma once

class QComboBox;

namespace talvane {

// The width the drop-down list needs to show every item whole: the widest
// item text in the box's own font plus twice the frame width, plus the width
// of a vertical scroll bar (an empty box: the scroll bar's width - 1); -1
// for no box.
int GetComboWidestItemWidth(const QComboBox* box);
// Widens the drop-down list to GetComboWidestItemWidth when it is narrower
// and width is positive (not positive: the box's height stands in for it).
// Returns the width computed; -1 for no box.
int AdjustComboDroppedWidth(QComboBox* box, int width);

}
