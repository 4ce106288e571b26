// The drawings of a project are kept in the building database: one CADFile
// component per drawing with its file location (relative to the project
// file where the two share a folder) and its placement, and each floor's
// DiagData names the CADFile laid under that floor. These functions read the
// drawings back when a project is opened and store their locations when it
// is saved. The database is reached through CADFileStore, which the program
// fills from the building database and the tests by hand.
#pragma once

#include "talvane/planview/DocumentGeometry.h"

#include <functional>
#include <string>
#include <vector>

namespace talvane::planview {

// Units and placement of a drawing as its CADFile component keeps them.
struct CADPlacement
{
    int scaleUnits = 0;
    double scaleValue = 0.0;
    double originX = 0.0;
    double originY = 0.0;
    double azimuth = 0.0;
};

class CADFileStore
{
public:
    virtual ~CADFileStore() = default;
    virtual int NumCADFiles() const = 0;
    // Name, FileName and FilePathOffset of CADFile i.
    virtual std::string Name(int i) const = 0;
    virtual std::string FileName(int i) const = 0;
    virtual int FilePathOffset(int i) const = 0;
    // False unless all five values are set.
    virtual bool Placement(int i, CADPlacement& placement) const = 0;
    // Writes FileName and FilePathOffset (user-defined); false when refused.
    virtual bool SetFileLocation(int i, const std::string& fileName, int offset) = 0;
    // The CADFile component name the floor's DiagData names, empty for none.
    virtual std::string FloorCADFile(int floorReference) const = 0;
    // Creates a CADFile for the drawing and assigns it to the floor's
    // DiagData; the new component's name, empty when none could be made.
    virtual std::string AssignNewCADFile(int /*floorReference*/, const std::string& /*drawingPath*/) { return {}; }
    // Takes back what AssignNewCADFile did: the created CADFile goes and the
    // floor's DiagData names the previous one again.
    virtual void UndoNewCADFile(int /*floorReference*/, const std::string& /*created*/, const std::string& /*previous*/)
    {
    }
    // Writes ScaleUnits, ScaleValue, OriginX, OriginY and Azimuth of CADFile
    // i (user-defined); false when any write is refused.
    virtual bool SetPlacement(int /*i*/, const CADPlacement& /*placement*/) { return false; }
    // Names the CADFile (empty: none) in the floor's DiagData; false when
    // the floor has no DiagData or the write is refused.
    virtual bool SetFloorCADFile(int /*floorReference*/, const std::string& /*name*/) { return false; }
    // Whether the floor names diagram data (C-DIAGRAM-DATA) that exists.
    virtual bool FloorHasDiagramData(int /*floorReference*/) const { return true; }
    // The layer visibility flags the floor's diagram data keeps (ShowCADLayer,
    // 1 shown, 0 hidden, by layer index); false when it has none.
    virtual bool FloorLayerFlags(int /*floorReference*/, std::vector<int>& /*flags*/) const { return false; }
    virtual bool SetFloorLayerFlags(int /*floorReference*/, const std::vector<int>& /*flags*/) { return false; }
};

// The index of the CADFile component of that name, -1 for none.
int FindCADFileComponent(const CADFileStore& store, const std::string& name);

// Gives the drawing the units, scale, origin and azimuth of its component.
void ApplyCADPlacement(quillet::CadDrawing& drawing, const CADPlacement& placement);

// What a load found wrong: one line per drawing that is missing or could not
// be read, naming its path.
struct CADFileLoadResult
{
    int loaded = 0;
    std::vector<std::string> problems;
};

// Where a drawing that is missing when a project opens may be now: asked
// with the path it was looked for at; the path of the file chosen, empty
// when the user passes it over.
using LocateMissingDrawing = std::function<std::string(const std::string& missingPath)>;

// Frees the document's drawings and reads every CADFile component with a
// name and a file name again: the full path from the stored one and the
// project's path, else the stored file name as it stands when that exists.
// A drawing that moved there gets its new location stored. A drawing that
// is missing or cannot be read is left out and named in the result (and in a
// message box when report is set); the others still load. With locate, a
// missing drawing is looked for there first: the file chosen is read for the
// same component and its location stored.
CADFileLoadResult LoadCADFiles(CDocumentGeometry& document, CADFileStore& store, const std::string& projectPath,
    bool report = true, const LocateMissingDrawing& locate = {});

// The project's store of drawing links and the path of its project file,
// set once by the program (none in tests of the view alone: drawings are
// then kept for the session only).
struct ProjectCADLinks
{
    CADFileStore* store = nullptr;
    std::function<std::string()> projectPath;
};
ProjectCADLinks& ProjectCADFileLinks();

// Stores the drawing's location for the project in the CADFile component of
// that name; false when the drawing or the project has no real path yet or
// the component does not exist.
bool StoreCADFilePath(
    CADFileStore& store, const std::string& drawingPath, const std::string& projectPath, const std::string& name);
// The same for every loaded drawing that exists (before a project is saved,
// as its path may be new); the number stored.
int StoreCADFilePaths(CDocumentGeometry& document, CADFileStore& store, const std::string& projectPath);

}
