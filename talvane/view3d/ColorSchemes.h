// The colour schemes and light sets the project keeps in its building
// database (FacetColor and Light3D components), their default rows, and how
// they colour the 3-D objects and set the lights.
#pragma once

#include "talvane/view3d/ObjectData.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace talvane::view3d {

// The twelve colour values of a row: fill and frame on black, fill and
// frame on white, each R, G, B.
enum class ColorChannel {
    FacetBlkR,
    FacetBlkG,
    FacetBlkB,
    FrameBlkR,
    FrameBlkG,
    FrameBlkB,
    FacetWhtR,
    FacetWhtG,
    FacetWhtB,
    FrameWhtR,
    FrameWhtG,
    FrameWhtB,
};
inline constexpr int kColorChannels = 12;

// Data status of a value set by the user, and of a default.
inline constexpr int kStatusUser = 7;
inline constexpr int kStatusDefault = 1;

// The schemes' options.
inline constexpr int kOptionWallsBySurface = 0;
inline constexpr int kOptionWallsByConstruction = 1;
inline constexpr int kOptionWindowsBySurface = 10;
inline constexpr int kOptionWindowsByGlassType = 11;
// The lights in a light set's order.
inline constexpr int kLightCount = 5; // Viewer, Top, Bottom, Left, Right

// What the schemes need of the building database; i is the component's
// position among the FacetColor (or Light3D) components.
class ColorDatabase
{
public:
    virtual ~ColorDatabase() = default;
    virtual int FacetColorCount() const = 0;
    virtual std::optional<int> FacetType(int i) const = 0;
    virtual std::optional<int> ColorOption(int i) const = 0;
    virtual std::string FacetTypeText(int i) const = 0;
    virtual std::string ColorOptionText(int i) const = 0;
    virtual int NumGridRows(int i) const = 0;
    virtual void SetNumGridRows(int i, int rows) = 0;
    virtual std::optional<std::string> RowLabel(int i, int row) const = 0;
    virtual void SetRowLabel(int i, int row, const std::string& label) = 0;
    virtual std::optional<double> Value(int i, ColorChannel channel, int row) const = 0;
    virtual int Status(int i, ColorChannel channel, int row) const = 0;
    virtual bool SetValue(int i, ColorChannel channel, int row, double value, int status) = 0;

    virtual int LightSetCount() const = 0;
    virtual std::optional<int> LightType(int j) const = 0;
    virtual std::string LightTypeText(int j) const = 0;
    virtual std::optional<int> Intensity(int j, int light) const = 0;
    virtual int IntensityStatus(int j, int light) const = 0;
    virtual bool SetIntensity(int j, int light, int percent, int status) = 0;
};

// What the by-component schemes read of the BDL model.
class ComponentNames
{
public:
    virtual ~ComponentNames() = default;
    // The names of the components of a command (6 constructions, 7 glass
    // types) in model order.
    virtual std::vector<std::string> ComponentsOf(int command) const = 0;
    // The name a component's CONSTRUCTION (walls) or GLASS-TYPE (windows)
    // names; nullopt when it names none.
    virtual std::optional<std::string> AssignedName(int command, int reference) const = 0;
    // The parent of a component (0 none) and its command.
    virtual int ParentOf(int reference) const = 0;
    virtual int CommandOf(int reference) const = 0;
};

struct SurfaceRow
{
    const char* label;
    int kind;
};
// The rows of the by-surface schemes.
const std::vector<SurfaceRow>& WallSurfaceRows(); // option 0
const std::vector<SurfaceRow>& WindowSurfaceRows(); // option 10
// The palette of the by-component schemes; rows from the tenth on take the
// last entry.
Rgb PaletteColor(int row);

struct ColorRow
{
    std::string label;
    Rgb fill, frame; // of the background in use
};

// A colour value a user may store: a finite number from 0 to 1.
bool ValidColorValue(double value);
// Reads a row's fill and frame of the background; nullopt when any of the
// six values is missing or outside 0-1 (such a row is skipped, never drawn).
std::optional<ColorRow> ReadColorRow(const ColorDatabase& db, int i, int row, int background);

// Writes the default rows of every scheme (keeping values the user set)
// and the default intensities of every light set (camera, top, bottom,
// left, right in percent), keeping the user's.
void Init3DViewColorsAndLights(ColorDatabase& db, const ComponentNames& model, const ViewDefaults& defaults,
    const std::array<int, kLightCount>& lights);

// The view's choice of schemes and light set.
struct SchemeChoice
{
    std::vector<int> facetTypes; // ascending, each once
    std::vector<int> chosenOption; // per facet type
    std::vector<int> legendFlag; // per facet type
    int lightSet = 0;
    // Lists the facet types of the database with the first option of each.
    static SchemeChoice FromDatabase(const ColorDatabase& db);
    int IndexOf(int facetType) const;
};

// Colours every object of the document by the chosen schemes.
void ApplyFacetColors(CQV2Doc3D& document, const ColorDatabase& db, const ComponentNames& model,
    const SchemeChoice& choice, double windowShadeShare);
// The five intensities (0-1; camera, top, bottom, left, right) of the light
// set; nullopt when no Light3D component has that Type (the lights then
// keep theirs).
std::optional<std::array<double, kLightCount>> LightIntensities(const ColorDatabase& db, int lightSet);

// The rows of the colour legend: every row of the chosen option of each
// facet type whose legend flag is set.
std::vector<ColorRow> LegendRows(const ColorDatabase& db, const SchemeChoice& choice, int background);
// The rows of the kinds shown (geometry kinds) that no colour scheme paints:
// each is drawn in its default colours ("Floors", "Spaces", ...), so the
// legend names them too.
std::vector<ColorRow> DefaultColourRows(const std::vector<int>& kindsShown, const ViewDefaults& d, int background);

// Saving a light set's intensities from the texts a user typed: light set 0
// is fixed and never written; a text that is not a whole number from 0 to
// 100 refuses the save and names the light. Returns the refusal ("" saved).
std::string SaveLightIntensities(ColorDatabase& db, int lightSet, const std::array<std::string, kLightCount>& texts);
// Saving a scheme's colours (twelve per row) as the user chose them;
// values outside 0-1 refuse the save. Returns the refusal ("" saved).
std::string SaveFacetColors(
    ColorDatabase& db, int facetType, int option, const std::vector<std::array<double, kColorChannels>>& rows);
// The names of the lights in a set's order.
const char* LightName(int light);

}
