/*
 * Sets up the data panel with the palette's window background and scales its default size to the
 * screen.
 */
#include "talvane/workspace/BDLDataBar.h"

#include "talvane/uikit/ScreenMetrics.h"

CBDLDataBar::CBDLDataBar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Data Window"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
}

QSize CBDLDataBar::DefaultSize() { return QSize(talvane::ScaleX(220), talvane::ScaleY(100)); }
