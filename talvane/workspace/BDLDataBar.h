// The "Data Window" bar at the bottom of the main frame: an empty, resizable
// panel the frame docks when the data window is switched on.
#pragma once

#include <QSize>
#include <QWidget>

class CBDLDataBar : public QWidget
{
    Q_OBJECT
public:
    explicit CBDLDataBar(QWidget* parent = nullptr);

    // The bar's size when first docked: 220 × 100 in screen text units.
    static QSize DefaultSize();
    QSize sizeHint() const override { return DefaultSize(); }
};
