/*
 * Turns the document's component data into VTK actors and keeps the two in step. Build gives each
 * component of an ordinary set a tube outline and a surface, and each outline-only set one merged
 * line actor; Sync then copies over later changes of colour, radius and visibility. Two maps lead
 * from a prop or a component to its index in m_entries, so a picked prop can be traced to its
 * component. Entries and merged actors keep plain pointers into the document, so Sync may run only
 * while those objects live; Clear reads none of them and may run after they are gone.
 */
#include "talvane/view3d/SceneActors.h"

#include <vtkActor.h>
#include <vtkCellArray.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPropCollection.h>
#include <vtkProperty.h>
#include <vtkRenderer.h>
#include <vtkTriangleFilter.h>
#include <vtkTubeFilter.h>

namespace talvane::view3d {

namespace {

constexpr int kTubeSides = 6;

// Adds a prop the renderer does not hold yet. (The renderer's own AddActor
// first searches its whole list, which makes building a large scene take
// time in the square of its size.)
void addNew(vtkRenderer* renderer, vtkActor* actor)
{
    renderer->GetViewProps()->AddItem(actor);
    // AddViewProp also makes this link besides listing the prop, so it has to be made by hand when
    // the list is filled directly.
    actor->AddConsumer(renderer);
}

}

void SceneActors::Build(CQV2Doc3D& document)
{
    // A repeated Build starts from nothing; otherwise the renderer would keep the earlier actors
    // beside the new ones.
    Clear();
    for (auto& set : document.objectSets) {
        if (set->outlineOnly) {
            buildMerged(*set);
            continue;
        }
        for (auto& c : set->components) {
            const PolygonCells& cells = c->cells;
            // Outline and surface share this one point list, and the ids in both kinds of cell
            // index into it. A four-sided polygon drawn on both sides has 8 points, while its
            // outline still runs over 5 ids, the first repeated to close the loop.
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
            addNew(m_renderer, e.outline);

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
                // The triangles are made once, here. The mapper receives the filter's output as
                // plain data, with no pipeline link, so a later change to the points would not
                // reach it.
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
                addNew(m_renderer, e.surface);
            }
            // The index is taken before the entry is appended, so it is the place the entry will
            // have. Both props lead to it, which lets a hit on the tube or on the surface find the
            // same component.
            const std::size_t at = m_entries.size();
            m_byProp[e.outline.Get()] = at;
            if (e.surface)
                m_byProp[e.surface.Get()] = at;
            m_byComponent[c.get()] = at;
            m_entries.push_back(std::move(e));
            // The stored entry is used because e was moved from just above. This first call also
            // records the component's current revision in place of the 0 set at creation.
            apply(m_entries.back());
        }
    }
}

// Joins the outlines of a whole set into one point list and one cell array. Ids are shifted by the
// number of points already present: after a first component with 4 points, id 2 of the second
// becomes 6. The shift comes from the point count, not the outline length, since a polygon drawn
// on both sides has twice as many points as corners.
void SceneActors::buildMerged(CBDLObjectData& set)
{
    // Sets without components get no merged actor, which is why front() can be called on the set
    // here and in Sync.
    if (set.components.empty())
        return;
    auto points = vtkSmartPointer<vtkPoints>::New();
    auto lines = vtkSmartPointer<vtkCellArray>::New();
    for (auto& c : set.components) {
        const vtkIdType base = points->GetNumberOfPoints();
        for (const Point3& p : c->cells.points)
            points->InsertNextPoint(p.x, p.y, p.z);
        lines->InsertNextCell(static_cast<vtkIdType>(c->cells.outline.size()));
        for (int id : c->cells.outline)
            lines->InsertCellPoint(base + id);
    }
    auto data = vtkSmartPointer<vtkPolyData>::New();
    data->SetPoints(points);
    data->SetLines(lines);
    // Plain lines, not tubes: these outlines are shown only while the view
    // turns, where a tube of every edge made each frame several times
    // slower to draw.
    const CVtkComponentData& first = *set.components.front();
    auto mapper = vtkSmartPointer<vtkPolyDataMapper>::New();
    mapper->SetInputData(data);
    Merged m{&set, vtkSmartPointer<vtkActor>::New()};
    m.actor->SetMapper(mapper);
    m.actor->PickableOff();
    m.actor->GetProperty()->SetColor(first.outlineColor.r, first.outlineColor.g, first.outlineColor.b);
    m.actor->SetVisibility(first.outlineVisible);
    addNew(m_renderer, m.actor);
    // This index lies beyond m_entries, so ComponentOf answers null for it, while its presence in
    // the map tells Clear that the actor belongs to this scene.
    m_byProp[m.actor.Get()] = static_cast<std::size_t>(-1);
    m_merged.push_back(std::move(m));
}

void SceneActors::Clear()
{
    if (m_entries.empty() && m_merged.empty())
        return;
    // The renderer keeps its other props (compass, letters); ours go in one
    // pass rather than one search of the list each.
    std::vector<vtkSmartPointer<vtkProp>> others;
    vtkPropCollection* props = m_renderer->GetViewProps();
    vtkCollectionSimpleIterator it;
    props->InitTraversal(it);
    while (vtkProp* prop = props->GetNextProp(it))
        if (!m_byProp.count(prop))
            others.emplace_back(prop);
    // The smart pointers in others keep the foreign props alive while the renderer lets go of its
    // whole list.
    m_renderer->RemoveAllViewProps();
    for (auto& prop : others)
        m_renderer->AddViewProp(prop);
    m_entries.clear();
    m_merged.clear();
    m_byProp.clear();
    m_byComponent.clear();
}

void SceneActors::apply(Entry& e)
{
    const CVtkComponentData& c = *e.component;
    // A new radius makes the tube filter run again at the next render; the colour and visibility
    // changes below leave the geometry alone.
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
    // Merged actors have no stored revision, so the first component's colour is copied on each
    // call and stands for the whole set.
    for (Merged& m : m_merged) {
        const CVtkComponentData& first = *m.set->components.front();
        if (m.actor->GetVisibility() != static_cast<int>(first.outlineVisible))
            m.actor->SetVisibility(first.outlineVisible);
        m.actor->GetProperty()->SetColor(first.outlineColor.r, first.outlineColor.g, first.outlineColor.b);
    }
    for (Entry& e : m_entries) {
        const CVtkComponentData& c = *e.component;
        // Visibility is compared as well as the revision because CViewGeometry::SetMovingDisplay
        // switches the flags without raising it.
        if (e.revision != c.revision || e.outline->GetVisibility() != static_cast<int>(c.outlineVisible) ||
            (e.surface && e.surface->GetVisibility() != static_cast<int>(c.surfaceVisible)))
            apply(e);
    }
}

CVtkComponentData* SceneActors::ComponentOf(vtkProp* prop) const
{
    const auto it = m_byProp.find(prop);
    return it == m_byProp.end() || it->second >= m_entries.size() ? nullptr : m_entries[it->second].component;
}

vtkActor* SceneActors::SurfaceOf(const CVtkComponentData* component) const
{
    // Components of outline-only sets are not in this map, so they give null here and in
    // OutlineOf.
    const auto it = m_byComponent.find(component);
    return it == m_byComponent.end() ? nullptr : m_entries[it->second].surface.Get();
}

vtkActor* SceneActors::OutlineOf(const CVtkComponentData* component) const
{
    const auto it = m_byComponent.find(component);
    return it == m_byComponent.end() ? nullptr : m_entries[it->second].outline.Get();
}

}
