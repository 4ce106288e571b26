#include "view3d/SceneActors.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTriangleFilter.h>
#include <vtkTubeFilter.h>

namespace talvane::view3d {

namespace {

constexpr int kTubeSides = 6;

}

void SceneActors::Build(CQV2Doc3D& document)
{
    Clear();
    for (auto& set : document.objectSets)
        for (auto& c : set->components) {
            const PolygonCells& cells = c->cells;
            auto points = vtkSmartPointer<vtkPoints>::New();
            points->SetNumberOfPoints(static_cast<vtkIdType>(cells.points.size()));
            for (std::size_t i = 0; i < cells.points.size(); ++i)
                points->SetPoint(static_cast<vtkIdType>(i), cells.points[i].x, cells.points[i].y, cells.points[i].z);

            auto lines = vtkSmartPointer<vtkCellArray>::New();
            lines->InsertNextCell(static_cast<vtkIdType>(cells.outline.size()));
            for (int id : cells.outline)
                lines->InsertCellPoint(id);
            auto outlineData = vtkSmartPointer<vtkPolyData>::New();
            outlineData->SetPoints(points);
            outlineData->SetLines(lines);

            Entry e{c.get(), vtkSmartPointer<vtkTubeFilter>::New(), vtkSmartPointer<vtkActor>::New(), nullptr, 0};
            e.tube->SetInputData(outlineData);
            e.tube->SetNumberOfSides(kTubeSides);
            e.tube->SetRadius(c->radius);
            auto outlineMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
            outlineMapper->SetInputConnection(e.tube->GetOutputPort());
            e.outline->SetMapper(outlineMapper);
            m_renderer->AddActor(e.outline);

            if (!set->outlineOnly) {
                auto polys = vtkSmartPointer<vtkCellArray>::New();
                for (const auto& polygon : cells.polygons) {
                    polys->InsertNextCell(static_cast<vtkIdType>(polygon.size()));
                    for (int id : polygon)
                        polys->InsertCellPoint(id);
                }
                auto surfaceData = vtkSmartPointer<vtkPolyData>::New();
                surfaceData->SetPoints(points);
                surfaceData->SetPolys(polys);
                auto surfaceMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
                if (cells.triangulate) {
                    auto triangles = vtkSmartPointer<vtkTriangleFilter>::New();
                    triangles->SetInputData(surfaceData);
                    triangles->Update();
                    surfaceMapper->SetInputData(triangles->GetOutput());
                } else {
                    surfaceMapper->SetInputData(surfaceData);
                }
                surfaceMapper->SetColorModeToDefault();
                e.surface = vtkSmartPointer<vtkActor>::New();
                e.surface->SetMapper(surfaceMapper);
                m_renderer->AddActor(e.surface);
            }
            const std::size_t at = m_entries.size();
            m_byProp[e.outline.Get()] = at;
            if (e.surface)
                m_byProp[e.surface.Get()] = at;
            m_byComponent[c.get()] = at;
            m_entries.push_back(std::move(e));
            apply(m_entries.back());
        }
}

void SceneActors::Clear()
{
    for (Entry& e : m_entries) {
        m_renderer->RemoveActor(e.outline);
        if (e.surface)
            m_renderer->RemoveActor(e.surface);
    }
    m_entries.clear();
    m_byProp.clear();
    m_byComponent.clear();
}

void SceneActors::apply(Entry& e)
{
    const CVtkComponentData& c = *e.component;
    if (e.tube->GetRadius() != c.radius)
        e.tube->SetRadius(c.radius);
    e.outline->GetProperty()->SetColor(c.outlineColor.r, c.outlineColor.g, c.outlineColor.b);
    e.outline->SetVisibility(c.outlineVisible);
    if (e.surface) {
        e.surface->GetProperty()->SetColor(c.surfaceColor.r, c.surfaceColor.g, c.surfaceColor.b);
        e.surface->SetVisibility(c.surfaceVisible);
    }
    e.revision = c.revision;
}

void SceneActors::Sync()
{
    for (Entry& e : m_entries) {
        const CVtkComponentData& c = *e.component;
        if (e.revision != c.revision || e.outline->GetVisibility() != static_cast<int>(c.outlineVisible) ||
            (e.surface && e.surface->GetVisibility() != static_cast<int>(c.surfaceVisible)))
            apply(e);
    }
}

CVtkComponentData* SceneActors::ComponentOf(vtkProp* prop) const
{
    const auto it = m_byProp.find(prop);
    return it == m_byProp.end() ? nullptr : m_entries[it->second].component;
}

vtkActor* SceneActors::SurfaceOf(const CVtkComponentData* component) const
{
    const auto it = m_byComponent.find(component);
    return it == m_byComponent.end() ? nullptr : m_entries[it->second].surface.Get();
}

vtkActor* SceneActors::OutlineOf(const CVtkComponentData* component) const
{
    const auto it = m_byComponent.find(component);
    return it == m_byComponent.end() ? nullptr : m_entries[it->second].outline.Get();
}

}
