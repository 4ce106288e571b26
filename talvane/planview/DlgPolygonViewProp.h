// "Polygon View Properties": where the shape view's window lies, how much of
// the model it shows, its grid and its snaps.
#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

namespace talvane::planview {

// The settings the dialog shows and gives back.
struct PolygonViewSettings
{
    double originX = 0.0; // model coordinates of the window's lower left
    double originY = 0.0;
    double totalX = 0.0; // the scrollable extent
    double totalY = 0.0;
    double viewableX = 0.0; // the model extent the window shows
    double viewableY = 0.0;
    bool showGrid = true;
    double gridResolution = 1.0;
    double cadSnapRadius = 0.0; // feet
    double polygonSnapRadius = 0.0; // feet
    // The snap kinds (kSnapCad, kSnapPolygon, kSnapGrid) in the order they
    // are tried, 0 for an unused place.
    std::array<int, 3> snapOrder{};
};

// The zoom that makes the window show the new viewable extent: the ratio of
// the widths when they differ (the larger of both ratios when the heights
// differ too), else of the heights, else 1.
double ViewableZoomFactor(double oldX, double newX, double oldY, double newY);

}

class CDlgPolygonViewProp : public QDialog
{
    Q_OBJECT
public:
    CDlgPolygonViewProp(const talvane::planview::PolygonViewSettings& settings, QWidget* parent);

    // The settings as the dialog holds them now.
    talvane::planview::PolygonViewSettings Settings() const;
    QDoubleSpinBox* OriginX() const { return m_originX; }
    QDoubleSpinBox* OriginY() const { return m_originY; }
    QDoubleSpinBox* ViewableX() const { return m_viewX; }
    QDoubleSpinBox* ViewableY() const { return m_viewY; }
    QDoubleSpinBox* GridResolution() const { return m_grid; }
    QDoubleSpinBox* CadRadius() const { return m_cadRadius; }
    QDoubleSpinBox* PolygonRadius() const { return m_polygonRadius; }
    QCheckBox* ShowGrid() const { return m_showGrid; }
    // The priority box of a snap kind (0 "No Snap", 1-3 "1st" to "3rd").
    QComboBox* Priority(int kind) const;

    // Refuses (with a message) two kinds given the same priority.
    void accept() override;

private:
    talvane::planview::PolygonViewSettings m_in;
    QDoubleSpinBox* m_originX = nullptr;
    QDoubleSpinBox* m_originY = nullptr;
    QDoubleSpinBox* m_viewX = nullptr;
    QDoubleSpinBox* m_viewY = nullptr;
    QDoubleSpinBox* m_grid = nullptr;
    QDoubleSpinBox* m_cadRadius = nullptr;
    QDoubleSpinBox* m_polygonRadius = nullptr;
    QCheckBox* m_showGrid = nullptr;
    std::array<QComboBox*, 3> m_priority{};
};
