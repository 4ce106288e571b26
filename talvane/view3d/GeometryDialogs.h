// The geometry dialogs: the listing of every polygon of the building, the
// components left out of the 3-D view for bad geometry, and the child
// locations that keep a vertex of a polygon from being deleted.
#pragma once

#include "geometry/GeometrySource.h"
#include "view3d/GeometryListing.h"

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

class CDlgChildVertexLocation : public QDialog
{
    Q_OBJECT
public:
    CDlgChildVertexLocation(int vertexCount, const std::vector<ChildVertexReference>& references,
        const std::function<std::string(int command)>& typeName,
        const std::function<std::string(int command, int reference)>& name, QWidget* parent = nullptr);
    QTreeWidget* List() const { return m_list; }
    // The four lines drawn around the list (an empty one is not drawn) and
    // where each starts.
    struct Line
    {
        QString text;
        QPoint at;
    };
    std::vector<Line> Lines() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_vertexCount;
    QTreeWidget* m_list;
};

}
