/*
 * Measures every item's text and raises the minimum width of the list view where the list would be
 * too narrow. The minimum is never lowered, so a list stays wide after its long items are removed.
 */
#include "talvane/uikit/ComboWidth.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>

#include <algorithm>

namespace talvane {

int GetComboWidestItemWidth(const QComboBox* box)
{
    if (!box)
        return -1;
    const QFontMetrics metrics(box->font());
    const int frame = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
    const int scrollBar = box->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, box);
    int widest = -1;
    // A text of 100 pixels with a frame of 1 and a scroll bar of 16 gives 118.
    for (int i = 0; i < box->count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(box->itemText(i)) + 2 * frame);
    return widest + scrollBar;
}

int AdjustComboDroppedWidth(QComboBox* box, int width)
{
    if (!box)
        return -1;
    if (width <= 0)
        width = std::max(box->height(), box->sizeHint().height());
    const int widest = GetComboWidestItemWidth(box);
    // The list is as wide as the box at least, or as its own minimum.
    const int dropped = std::max(box->width(), box->view()->minimumWidth());
    if (widest > 0 && width > 0 && dropped < widest)
        box->view()->setMinimumWidth(widest);
    return widest;
}

}
