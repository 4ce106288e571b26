// The VTK objects that draw the document's 3-D components: per component a
// surface actor and an outline actor (a tube along the closed outline),
// kept in step with the component's colours, radius and visibility.
#pragma once

#include "talvane/view3d/ObjectData.h"

#include <vtkSmartPointer.h>

#include <unordered_map>
#include <vector>

class vtkActor;
class vtkProp;
class vtkRenderer;
class vtkTubeFilter;

namespace talvane::view3d {

class SceneActors
{
public:
    explicit SceneActors(vtkRenderer* renderer) : m_renderer(renderer) { }
    ~SceneActors() { Clear(); }
    SceneActors(const SceneActors&) = delete;
    SceneActors& operator=(const SceneActors&) = delete;

    // Makes the actors of every component and adds them to the renderer
    // (outline-only sets add their outline, hidden).
    void Build(CQV2Doc3D& document);
    // Removes every actor from the renderer.
    void Clear();
    // Carries changed colours, radii and visibility over to the actors.
    void Sync();
    bool Empty() const { return m_entries.empty() && m_merged.empty(); }

    CVtkComponentData* ComponentOf(vtkProp* prop) const;
    vtkActor* SurfaceOf(const CVtkComponentData* component) const;
    vtkActor* OutlineOf(const CVtkComponentData* component) const;

private:
    struct Entry
    {
        CVtkComponentData* component;
        vtkSmartPointer<vtkTubeFilter> tube;
        vtkSmartPointer<vtkActor> outline, surface;
        unsigned revision;
    };
    void apply(Entry& e);
    void buildMerged(CBDLObjectData& set);

    // The outlines of an outline-only set, drawn as one actor (they show
    // only while the view turns, all together).
    struct Merged
    {
        CBDLObjectData* set;
        vtkSmartPointer<vtkActor> actor;
    };

    vtkRenderer* m_renderer;
    std::vector<Entry> m_entries;
    std::vector<Merged> m_merged;
    std::unordered_map<const vtkProp*, std::size_t> m_byProp;
    std::unordered_map<const CVtkComponentData*, std::size_t> m_byComponent;
};

}
