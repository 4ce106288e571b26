// Shown instead of deleting a vertex when components lie on an edge the
// deletion would remove: the parent and child of every such location with
// its edge number (ChildVertexLocations). The vertex stays whatever the
// person does here.
#pragma once

#include "talvane/geometry/Z2Polygon.h"

#include <QDialog>

#include <functional>
#include <string>

class QTreeWidget;

class CDlgChildVertexLocation : public QDialog
{
    Q_OBJECT
public:
    // label(command, reference) names a component ("Space:  'Office 1'").
    using LabelFunction = std::function<std::string(int command, int reference)>;
    CDlgChildVertexLocation(
        int vertexCount, const talvane::geometry::CZ2Polygon& polygon, LabelFunction label, QWidget* parent);

    QTreeWidget* List() const { return m_list; }
    // The four lines around the list, as shown (an empty one stays blank).
    QString Line(int i) const;

private:
    QTreeWidget* m_list;
    QString m_lines[4];
};
