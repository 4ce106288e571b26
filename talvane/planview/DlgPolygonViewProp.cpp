/*
 * Edits a copy of the polygon view settings in a modal form. The constructor fills the widgets
 * from the settings it is given, and from then on the widgets hold the edited values. Settings
 * starts from the stored copy and overlays what the widgets show, so fields without a widget pass
 * through unchanged. The three priority boxes are read together by Places, both to build the snap
 * order and to let accept refuse a place used twice. Nothing is written back to the caller's
 * settings; the caller has to ask for them.
 */
#include "talvane/planview/DlgPolygonViewProp.h"

#include "talvane/planview/PlanViewMath.h"
#include "talvane/planview/ShapeSnap.h"

#include "common/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace talvane::planview;

namespace {
// Every number field of the dialog is made here, so they share the same rounding and limits
// behaviour.
QDoubleSpinBox* spin(QWidget* parent, double low, double high, double value, int decimals = 2)
{
    auto* box = new QDoubleSpinBox(parent);
    // Decimals and range come before the value, because QDoubleSpinBox rounds and clamps in
    // setValue. With its default maximum of 99.99, a value of 250 set first would be cut to 99.99.
    box->setDecimals(decimals);
    box->setRange(low, high);
    box->setValue(value);
    // Value changes are signalled when an entry is finished, not for each typed digit.
    box->setKeyboardTracking(false);
    return box;
}
}

CDlgPolygonViewProp::CDlgPolygonViewProp(const PolygonViewSettings& s, QWidget* parent) : QDialog(parent), m_in(s)
{
    setObjectName("CDlgPolygonViewProp");
    setWindowTitle(tr("Polygon View Properties"));
    auto* top = new QVBoxLayout(this);

    auto* origin = new QGroupBox(tr("Origin of lower-left of view"), this);
    auto* og = new QHBoxLayout(origin);
    og->addWidget(new QLabel(tr("X:"), origin));
    m_originX = spin(origin, -kMaxCoordinate, kMaxCoordinate, s.originX);
    og->addWidget(m_originX);
    og->addWidget(new QLabel(tr("Y:"), origin));
    m_originY = spin(origin, -kMaxCoordinate, kMaxCoordinate, s.originY);
    og->addWidget(m_originY);
    top->addWidget(origin);

    auto* extents = new QGroupBox(tr("View extents"), this);
    auto* eg = new QGridLayout(extents);
    eg->addWidget(new QLabel(tr("X"), extents), 0, 1);
    eg->addWidget(new QLabel(tr("Y"), extents), 0, 2);
    eg->addWidget(new QLabel(tr("Total"), extents), 1, 0);
    // The totals are plain labels: they cannot be edited and come back from Settings through m_in.
    eg->addWidget(new QLabel(QString::number(s.totalX, 'f', 2), extents), 1, 1);
    eg->addWidget(new QLabel(QString::number(s.totalY, 'f', 2), extents), 1, 2);
    eg->addWidget(new QLabel(tr("Viewable"), extents), 2, 0);
    // Each viewable extent lies between 1 and its total.
    m_viewX = spin(extents, 1.0, ViewableExtentLimit(s.totalX), s.viewableX);
    m_viewY = spin(extents, 1.0, ViewableExtentLimit(s.totalY), s.viewableY);
    eg->addWidget(m_viewX, 2, 1);
    eg->addWidget(m_viewY, 2, 2);
    top->addWidget(extents);

    auto* grid = new QHBoxLayout;
    m_showGrid = new QCheckBox(tr("Show Grid:"), this);
    // Right to left puts the check box after its text, beside the grid resolution.
    m_showGrid->setLayoutDirection(Qt::RightToLeft);
    m_showGrid->setChecked(s.showGrid);
    grid->addWidget(m_showGrid);
    grid->addWidget(new QLabel(tr("Grid resolution:"), this));
    // The lower limit is one step of the two decimals, so the resolution can never be 0.
    m_grid = spin(this, 0.01, 10000.0, s.gridResolution);
    grid->addWidget(m_grid);
    top->addLayout(grid);

    auto* snaps = new QHBoxLayout;
    auto* ranges = new QGroupBox(tr("Snap Ranges"), this);
    auto* rg = new QGridLayout(ranges);
    rg->addWidget(new QLabel(tr("CAD Vertices:"), ranges), 0, 0);
    // A radius may be 0, unlike the grid resolution.
    m_cadRadius = spin(ranges, 0.0, 1000.0, s.cadSnapRadius);
    rg->addWidget(m_cadRadius, 0, 1);
    rg->addWidget(new QLabel(tr("Polygon Vertices:"), ranges), 1, 0);
    m_polygonRadius = spin(ranges, 0.0, 1000.0, s.polygonSnapRadius);
    rg->addWidget(m_polygonRadius, 1, 1);
    snaps->addWidget(ranges);
    auto* priority = new QGroupBox(tr("Snap Priority"), this);
    auto* pg = new QGridLayout(priority);
    const char* kinds[3] = {"CAD:", "Polygon:", "Grid:"};
    // Index k is the snap kind less one (0 CAD, 1 polygon, 2 grid), and serves the label, the box,
    // its row and the entry in SnapPlaces alike. Reordering the labels alone would tie boxes to
    // the wrong kinds.
    for (int k = 0; k < 3; ++k) {
        pg->addWidget(new QLabel(tr(kinds[k]), priority), k, 0);
        auto* box = new QComboBox(priority);
        // The item's index is the place itself, 0 for no snap and 1 to 3 for the order, so Places
        // can return currentIndex as it is. Items must not be sorted or inserted.
        box->addItems({tr("No Snap"), tr("1st"), tr("2nd"), tr("3rd")});
        box->setCurrentIndex(SnapPlacesOf(s.snapOrder)[k]);
        m_priority[k] = box;
        pg->addWidget(box, k, 1);
    }
    snaps->addWidget(priority);
    top->addLayout(snaps);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* done = new QPushButton(tr("Done"), this);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    done->setDefault(true);
    buttons->addWidget(done);
    buttons->addWidget(cancel);
    top->addLayout(buttons);
    connect(done, &QPushButton::clicked, this, &CDlgPolygonViewProp::accept);
    connect(cancel, &QPushButton::clicked, this, &CDlgPolygonViewProp::reject);
}

QComboBox* CDlgPolygonViewProp::Priority(int kind) const
{
    // Kinds count from 1 here but the array from 0: kind 3, the grid, is m_priority[2]. A kind
    // outside 1 to 3 gives null.
    return kind >= 1 && kind <= 3 ? m_priority[kind - 1] : nullptr;
}

PolygonViewSettings CDlgPolygonViewProp::Settings() const
{
    // Values read from the boxes carry their two decimals, so an origin of 1.234 comes back as
    // 1.23 even if nobody touched it.
    PolygonViewSettings s = m_in;
    s.originX = m_originX->value();
    s.originY = m_originY->value();
    s.viewableX = m_viewX->value();
    s.viewableY = m_viewY->value();
    s.showGrid = m_showGrid->isChecked();
    s.gridResolution = m_grid->value();
    s.cadSnapRadius = m_cadRadius->value();
    s.polygonSnapRadius = m_polygonRadius->value();
    s.snapOrder = SnapOrderOf(Places());
    return s;
}

SnapPlaces CDlgPolygonViewProp::Places() const
{
    SnapPlaces places{};
    for (int k = 0; k < 3; ++k)
        places[k] = m_priority[k]->currentIndex();
    return places;
}

void CDlgPolygonViewProp::accept()
{
    // The result is a kind from 1 to 3, or 0 when no place is taken twice, which ends the test.
    // The focus goes to that kind's box and the dialog stays open.
    if (const int kind = SecondKindOnTakenPlace(Places())) {
        ShowMessageBox(kSnapPlaceTakenMessage, {}, mbox::kOk | mbox::kIconWarning);
        m_priority[kind - 1]->setFocus();
        return;
    }
    QDialog::accept();
}
