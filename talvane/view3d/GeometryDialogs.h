// The geometry dialogs: the listing of every polygon of the building and the
// components left out of the 3-D view for bad geometry. (The child locations
// that keep a vertex from being deleted are the plan view's dialog.)
#pragma once

#include "talvane/geometry/GeometrySource.h"
#include "talvane/view3d/GeometryListing.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QTreeWidget;

namespace talvane::view3d {

// Scales a design-unit width or height by the font (7 units an average
// character wide, 16 a character high).
int ScaledWidth(const QWidget* widget, int units);
int ScaledHeight(const QWidget* widget, int units);

class CDlgGeometryList : public QDialog
{
    Q_OBJECT
public:
    CDlgGeometryList(const geometry::GeometrySource& source, QWidget* parent = nullptr);
    QTreeWidget* List() const { return m_list; }

private:
    QTreeWidget* m_list;
};

class CDlgGeometryErrors : public QDialog
{
    Q_OBJECT
public:
    CDlgGeometryErrors(const std::vector<InvalidGeometry>& invalid, QWidget* parent = nullptr);
    QTreeWidget* List() const { return m_list; }

private:
    QTreeWidget* m_list;
};

}
