/*
 * Fills, clears and reads the point, index and surface lists of a roof. Adders append and hand
 * back the new position, while point readers return a copy, or a default point for an index
 * outside the list. A zone's two point lists go through the same static helpers, so both follow
 * the same index rules.
 */
#include "platform/corvane32/RoofRecords.h"

namespace {

constexpr int kEdgePoints = 2;

} // namespace

// Starts with two default vertices, so both edge points exist before either one is set.
CRoofSurface::CRoofSurface() : m_vertices(kEdgePoints) { }

CRoofSurface::CRoofSurface(const std::string& name) : m_name(name), m_vertices(kEdgePoints) { }

CRoofSurface::~CRoofSurface() { Clear(); }

void CRoofSurface::Clear()
{
    m_segIdxs.clear();
    m_vertices.clear();
    m_polyVertices.clear();
    for (Roof3DPoint& p : m_points)
        p.Clear();
    m_values.clear();
    m_lines.clear();
    m_gableArea = 0;
}

int CRoofSurface::AddMissingSegIdx(int index)
{
    m_segIdxs.push_back(index);
    return static_cast<int>(m_segIdxs.size()) - 1;
}

Roof3DPoint CRoofSurface::GetPolyVertex(int i) const
{
    if (i < 0 || i >= NumPolyVertices())
        return {};
    return m_polyVertices[static_cast<std::size_t>(i)];
}

int CRoofSurface::AddPolyVertex(const Roof3DPoint& p)
{
    m_polyVertices.push_back(p);
    return NumPolyVertices() - 1;
}

Roof3DPoint CRoofSurface::vertex(int i) const
{
    if (i < 0 || i >= NumVertices())
        return {};
    return m_vertices[static_cast<std::size_t>(i)];
}

void CRoofSurface::setVertex(int i, const Roof3DPoint& p)
{
    // After Clear the edge points come back on the next write.
    if (i >= NumVertices())
        m_vertices.resize(static_cast<std::size_t>(i) + 1);
    m_vertices[static_cast<std::size_t>(i)] = p;
}

int CRoofZone::AddSurface(CRoofSurface* surface)
{
    if (!surface)
        return -1;
    // Keeps the bare pointer, so the surface has to outlive its use through the zone.
    m_surfaces.push_back(surface);
    return NumSurfaces() - 1;
}

CRoofSurface* CRoofZone::GetSurface(int i) const
{
    if (i < 0 || i >= NumSurfaces())
        return nullptr;
    return m_surfaces[static_cast<std::size_t>(i)];
}

int CRoofZone::add(std::vector<Roof3DPoint>& list, const Roof3DPoint& p)
{
    list.push_back(p);
    return static_cast<int>(list.size()) - 1;
}

void CRoofZone::insert(std::vector<Roof3DPoint>& list, int i, const Roof3DPoint& p)
{
    if (i < 0)
        return;
    const auto at = static_cast<std::size_t>(i);
    // An index equal to the size simply appends. With 2 points and i = 5 the list grows to 6:
    // points 2 to 4 are default ones and p lands at 5.
    if (at >= list.size()) {
        list.resize(at + 1);
        list[at] = p;
        return;
    }
    list.insert(list.begin() + i, p);
}

Roof3DPoint CRoofZone::at(const std::vector<Roof3DPoint>& list, int i)
{
    if (i < 0 || static_cast<std::size_t>(i) >= list.size())
        return {};
    return list[static_cast<std::size_t>(i)];
}
