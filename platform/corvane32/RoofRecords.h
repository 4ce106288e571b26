// Roof geometry records of the building database: the points, surfaces and
// zones of a roof that the wizard's geometry builds and the roof dialogs and
// the floor-plan view read. Every index taken from a caller is checked: an
// index outside a list gives a default point or null, never a read past its end.
#pragma once

#include "common/RuntimeClass.h"

#include <string>
#include <vector>

// A point in three dimensions.
struct Roof3DPoint
{
    double x = 0;
    double y = 0;
    double z = 0;

    Roof3DPoint() = default;
    Roof3DPoint(double px, double py, double pz) : x(px), y(py), z(pz) { }

    void Clear() { x = y = z = 0; }
    bool operator==(const Roof3DPoint&) const = default;
};

// A line of a roof surface (ridge, hip, eave ...); used by the geometry only.
struct CRoofLine
{
    Roof3DPoint start;
    Roof3DPoint end;
    int type = 0;
};

// One plane of a roof. Vertices 0 and 1 are its edge points.
class CRoofSurface : public CObject
{
public:
    CRoofSurface();
    explicit CRoofSurface(const std::string& name);
    CRoofSurface(const CRoofSurface&) = default;
    CRoofSurface& operator=(const CRoofSurface&) = default;
    ~CRoofSurface() override;

    // Forgets the geometry: every list emptied, the points and values zeroed;
    // the names stay. The edge points are gone until the vertices are sized again.
    void Clear();

    const std::string& Name() const { return m_name; }
    void PolyName(const std::string& name) { m_polyName = name; }
    const std::string& PolyName() const { return m_polyName; }

    void RoofZoneVert(long vertex) { m_roofZoneVert = vertex; }
    long RoofZoneVert() const { return m_roofZoneVert; }
    void Azimuth(float degrees) { m_azimuth = degrees; }
    float Azimuth() const { return m_azimuth; }
    void GableX(float x) { m_gableX = x; }
    float GableX() const { return m_gableX; }
    void GableY(float y) { m_gableY = y; }
    float GableY() const { return m_gableY; }
    double GableArea() const { return m_gableArea; }

    // Appends a segment index; returns its position.
    int AddMissingSegIdx(int index);
    void RemoveSegIdxs() { m_segIdxs.clear(); }
    const std::vector<int>& SegIdxs() const { return m_segIdxs; }

    void SetEdgePoint1(const Roof3DPoint& p) { setVertex(0, p); }
    void SetEdgePoint2(const Roof3DPoint& p) { setVertex(1, p); }
    Roof3DPoint GetEdgePoint1() const { return vertex(0); }
    Roof3DPoint GetEdgePoint2() const { return vertex(1); }

    void SetProjectionMinimumVertex(const Roof3DPoint& p) { m_points[4] = p; }
    Roof3DPoint GetMinProjectionVertex() const { return m_points[4]; }
    void SetProjectionMaximumVertex(const Roof3DPoint& p) { m_points[5] = p; }
    Roof3DPoint GetMaxProjectionVertex() const { return m_points[5]; }

    int NumVertices() const { return static_cast<int>(m_vertices.size()); }
    int NumPolyVertices() const { return static_cast<int>(m_polyVertices.size()); }
    // Polygon vertex i, or a default point outside the list.
    Roof3DPoint GetPolyVertex(int i) const;
    // Appends a polygon vertex; returns its position.
    int AddPolyVertex(const Roof3DPoint& p);

private:
    Roof3DPoint vertex(int i) const;
    void setVertex(int i, const Roof3DPoint& p);

    std::string m_name;
    [[maybe_unused]] int m_flag = 0; // the geometry's own
    std::string m_polyName;
    std::vector<int> m_segIdxs;
    std::vector<Roof3DPoint> m_vertices;
    std::vector<Roof3DPoint> m_polyVertices;
    Roof3DPoint m_points[6];
    std::vector<double> m_values;
    long m_roofZoneVert = 0;
    float m_azimuth = 0;
    float m_gableX = 0;
    float m_gableY = 0;
    double m_gableArea = 0;
    std::vector<CRoofLine> m_lines;
};

// The roof over one floor polygon: its surfaces (not owned) and outline.
class CRoofZone : public CObject
{
public:
    CRoofZone() = default;
    CRoofZone(const CRoofZone&) = default;
    CRoofZone& operator=(const CRoofZone&) = default;
    ~CRoofZone() override = default;

    void Name(const std::string& name) { m_name = name; }
    const std::string& Name() const { return m_name; }
    void PolyName(const std::string& name) { m_polyName = name; }
    const std::string& PolyName() const { return m_polyName; }
    void RoofFloorVertIdx(long index) { m_roofFloorVertIdx = index; }
    long RoofFloorVertIdx() const { return m_roofFloorVertIdx; }

    void SetVolumeUnderRoofZone(double v) { m_volumeUnderRoofZone = v; }
    double GetVolumeUnderRoofZone() const { return m_volumeUnderRoofZone; }
    void SetPeakHeight(double h) { m_peakHeight = h; }
    double GetPeakHeight() const { return m_peakHeight; }
    void SetPolyArea(double a) { m_polyArea = a; }
    double GetPolyArea() const { return m_polyArea; }
    void SetSumOfGableAreas(double a) { m_sumOfGableAreas = a; }
    double GetSumOfGableAreas() const { return m_sumOfGableAreas; }

    // -1 for null; otherwise appends the surface and returns its position.
    int AddSurface(CRoofSurface* surface);
    // The surface at i, or null outside the list.
    CRoofSurface* GetSurface(int i) const;
    int NumSurfaces() const { return static_cast<int>(m_surfaces.size()); }

    // Appends a vertex; returns its position.
    int AddVertex(const Roof3DPoint& p) { return add(m_vertices, p); }
    // Inserts at i; past the end the list first grows with default points to
    // i. A negative index changes nothing.
    void InsertVertex(int i, const Roof3DPoint& p) { insert(m_vertices, i, p); }
    // Vertex i, or a default point outside the list.
    Roof3DPoint GetVertex(int i) const { return at(m_vertices, i); }
    int NumVertices() const { return static_cast<int>(m_vertices.size()); }

    int AddPolyVertex(const Roof3DPoint& p) { return add(m_polyVertices, p); }
    void InsertPolyVertex(int i, const Roof3DPoint& p) { insert(m_polyVertices, i, p); }
    Roof3DPoint GetPolyVertex(int i) const { return at(m_polyVertices, i); }
    int NumPolyVertices() const { return static_cast<int>(m_polyVertices.size()); }

private:
    static int add(std::vector<Roof3DPoint>& list, const Roof3DPoint& p);
    static void insert(std::vector<Roof3DPoint>& list, int i, const Roof3DPoint& p);
    static Roof3DPoint at(const std::vector<Roof3DPoint>& list, int i);

    long m_roofFloorVertIdx = 0;
    std::string m_name;
    std::string m_polyName;
    std::vector<CRoofSurface*> m_surfaces;
    std::vector<Roof3DPoint> m_vertices;
    std::vector<Roof3DPoint> m_polyVertices;
    double m_volumeUnderRoofZone = 0;
    double m_peakHeight = 0;
    double m_polyArea = 0;
    double m_sumOfGableAreas = 0;
    [[maybe_unused]] int m_reserved = 0; // the geometry's own
};
