// Where an edited plan polygon comes from and goes back to: a POLYGON
// component of the BDL model (given directly or through the POLYGON keyword
// of a FLOOR or SPACE, or the WIDTH x DEPTH rectangle of one), or the wizard
// data of the building database (the footprint of the shell and its custom
// zones). Both stores are reached through small interfaces, so that the
// loading and the all-or-nothing saving can be checked without the
// component model.
#pragma once

#include "talvane/geometry/Z2Polygon.h"

#include <array>
#include <string>

namespace talvane::planview {

inline constexpr int kFloorCommand = 41;
inline constexpr int kSpaceCommand = 8;
inline constexpr int kPolygonCommand = 40;
inline constexpr int kExteriorWallCommand = 10;
inline constexpr int kInteriorWallCommand = 13;
inline constexpr int kUndergroundWallCommand = 14;
// The value of an unset number.
inline constexpr float kUnsetValue = -99999.0f;
// Data statuses written by a save: a user value, and unset.
inline constexpr int kStatusUser = 5;
inline constexpr int kStatusUnset = 0;
// SHAPE code of a component drawn by a POLYGON.
inline constexpr int kShapePolygon = 2;

// The keyword indexes the polygon store reads and writes.
struct PolygonKeywords
{
    std::array<int, geometry::kVertexLimit> vertex{}; // V1 ... V120 of POLYGON
    int floorPolygon = 0, floorWidth = 0, floorDepth = 0, floorShape = 0;
    int spacePolygon = 0, spaceWidth = 0, spaceDepth = 0, spaceShape = 0;
    int spaceX = 0, spaceY = 0, spaceAzimuth = 0, spaceLocation = 0;
    int exteriorWallLocation = 0, interiorWallLocation = 0, undergroundWallLocation = 0;
};

// The component model as the polygon store sees it.
class BDLPolygonModel
{
public:
    virtual ~BDLPolygonModel() = default;
    // The command of a component (0 for none) and a command's active one.
    virtual int CommandOf(int reference) const = 0;
    virtual int ActiveReference(int command) const = 0;
    // Reads one element of a number keyword: its data status, 0 when
    // nothing was read.
    virtual int ReadNumber(int command, int keyword, int reference, int element, float& value) const = 0;
    // Reads a symbol (code-word or reference) keyword: its data status.
    virtual int ReadSymbol(int command, int keyword, int reference, int& symbol) const = 0;
    // The numeric value of a code-word symbol.
    virtual int SymbolValue(int symbol) const = 0;
    virtual bool IsUnset(float value) const = 0;
    virtual bool IsExpressionStatus(int status) const = 0;
    // The POLYGON named by a symbol (0 none) and the symbol of a component.
    virtual int PolygonOfSymbol(int symbol) const = 0;
    virtual int SymbolOf(int reference) const = 0;
    virtual int FirstReference(int command) const = 0;
    virtual int Occurrences(int command) const = 0;
    virtual int ParentOf(int reference) const = 0;
    // The number of set vertex keywords of a POLYGON.
    virtual int NumPolygonVertices(int polygonReference) const = 0;
    // Stores one element of a number keyword with a data status; false
    // when the model refused it.
    virtual bool WriteNumber(int command, int keyword, int reference, int element, float value, int status) = 0;
    // A FLOOR or SPACE drawn as a WIDTH x DEPTH rectangle gets a POLYGON of
    // its own when its shape is first saved: the new POLYGON's reference (0
    // when none could be made), then, once its vertices are written, the
    // component's SHAPE and POLYGON name it (false when refused).
    virtual int CreatePolygonFor(int source) = 0;
    // Why the component cannot be switched over to a POLYGON of its own
    // (other components are LIKE it and would take the POLYGON with their
    // own WIDTH and DEPTH); empty when it can.
    virtual std::string PolygonRefusal(int source) const = 0;
    // A component as lists name it: its type, two blanks and its name in
    // single quotes ("Space:  'Office 1'").
    virtual std::string ComponentLabel(int command, int reference) const = 0;
    virtual bool UsePolygon(int source, int polygonReference) = 0;
};

// Loads a BDL polygon: source < 1 is the active POLYGON; a FLOOR or SPACE
// through its POLYGON keyword or its WIDTH x DEPTH rectangle. With placed,
// a SPACE's polygon is put into floor coordinates (X, Y, AZIMUTH). False
// for fewer than three vertices or a placed polygon that is not a SPACE's.
bool LoadBDLPolygon(
    geometry::CZ2Polygon& polygon, const BDLPolygonModel& model, const PolygonKeywords& kw, int source, bool placed);

// Puts a placed SPACE polygon back into the space's own coordinates: the
// placement's turn undone about its pivot, then its shift.
void UnplacePolygon(geometry::CZ2Polygon& polygon);

// Collects the children whose LOCATION lies on an edge of the polygon.
void CollectVertexReferences(geometry::CZ2Polygon& polygon, const BDLPolygonModel& model, const PolygonKeywords& kw);

// Why a save did not happen.
enum class SaveResult {
    Saved,
    TooFewVertices, // fewer than three
    NoPolygon, // no POLYGON component holds the vertices
    EdgeReferenced, // a child's location names an edge the polygon lost
    Refused, // the model refused a value: everything was put back
    NotSwitchable, // a rectangle component others are LIKE: nothing written
};

// Writes the polygon's vertices V1..Vn and unsets the POLYGON's vertices
// beyond them. All or nothing: every vertex value and data status is read
// first, and when the model refuses any write they are written back. A
// FLOOR or SPACE without a POLYGON gets one (its reference is stored in the
// polygon) and is switched over to it once the vertices stand.
SaveResult SaveBDLPolygon(geometry::CZ2Polygon& polygon, BDLPolygonModel& model, const PolygonKeywords& kw);

// ---- The wizard data of the building database ----

inline constexpr int kMaxCustomZones = 200;
inline constexpr int kStatusUserDefined = 7;

class WizardPolygonData
{
public:
    virtual ~WizardPolygonData() = default;
    // The footprint of the active shell.
    virtual bool ReadFootprintCount(int& n) const = 0;
    virtual bool ReadFootprintVertex(int i, float& x, float& y) const = 0;
    virtual bool WriteFootprintCount(int n, int status) = 0;
    virtual bool WriteFootprintVertex(int i, float x, float y, int status) = 0;
    // After a footprint save: ZoningCurrent 0, BldgCoordReset back to its
    // default, the roof-end gable flags reset and the wizard rules run.
    virtual bool AfterFootprintSave() = 0;
    // The custom zones of the active shell (1-based zone numbers).
    virtual int ZoneCount() const = 0;
    virtual bool ActivateZone(int zone) = 0;
    virtual bool ReadZoneCount(int& n) const = 0;
    virtual bool ReadZoneVertex(int i, float& x, float& y) const = 0;
    virtual bool WriteZoneCount(int n, int status) = 0;
    virtual bool WriteZoneVertex(int i, float x, float y, int status) = 0;
    virtual bool DefaultZoneVertex(int i) = 0;
    virtual bool ResetZoningCurrent() = 0;
    // Whether the shell exists and takes another zone, and the creation.
    virtual bool HasShell() const = 0;
    virtual bool CanCreateZone() const = 0;
    virtual bool CreateZone() = 0;
    // Deletes custom zone (1-based) with its data; false when it cannot.
    virtual bool DeleteZone(int /*zone*/) { return false; }
};

// Loads the footprint (source 0) or custom zone 1..200; a source above 200
// has no vertices. False when a count or a vertex pair cannot be read (the
// load stops there) or the count is above the vertex limit.
bool LoadWizardPolygon(geometry::CZ2Polygon& polygon, const WizardPolygonData& data, int source);
// Saves the footprint or a custom zone; false (reported) when any write is
// refused.
bool SaveWizardPolygon(const geometry::CZ2Polygon& polygon, WizardPolygonData& data);

// The zone number a new zone gets (the number of zones so far), -1 with
// its message when no zone can be added.
int GetParentForNewZone(const WizardPolygonData& data);
// Creates a custom zone with no vertices: its 1-based number, 0 when none
// was created (with its message).
int CreateNewZone(WizardPolygonData& data);

}
