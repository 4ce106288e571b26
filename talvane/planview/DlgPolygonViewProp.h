// "Polygon View Properties": where the shape view's window lies, how much of
// the model it shows, its grid and its snaps. The window shows the settings
// and the snap places; what they mean is PolygonViewModel's.
#pragma once

#include "talvane/planview/PolygonViewModel.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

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
    talvane::planview::SnapPlaces Places() const;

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
