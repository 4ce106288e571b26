/*
 * Fills colour schemes and light sets with default rows, paints the 3-D objects from those rows,
 * and checks and stores what a user edits. Init3DViewColorsAndLights has to run before painting or
 * building the legend, because both read the rows it puts in the database. SchemeChoice then
 * selects one option per facet type, and ApplyFacetColors and LegendRows use it to find the same
 * database components. The data status links defaults and edits: saving marks changed values as
 * the user's, and later default passes leave those alone.
 */
#include "talvane/view3d/ColorSchemes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace talvane::view3d {

namespace {

// The rows a scheme can hold (the size of its array properties).
constexpr int kMaxGridRows = 100;
// These two numbers go to ComponentsOf, which returns the names that become the row labels of the
// by-component schemes.
constexpr int kCmdConstruction = 6;
constexpr int kCmdGlassType = 7;

// The size test comes first because std::equal runs over the length of a and would read past a
// shorter b. The lambda takes unsigned char because std::tolower is undefined for negative values,
// which a plain char can hold.
bool sameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

// Relies on ColorChannel counting up from 0 without gaps, so index must stay within 0 to 11.
ColorChannel channel(int index) { return static_cast<ColorChannel>(index); }

// Writes a colour unless the user set it.
void writeDefault(ColorDatabase& db, int i, int first, int row, const Rgb& c)
{
    const double values[3] = {c.r, c.g, c.b};
    // The status is tested per channel, not per colour. If the user changed only red, red stays
    // and green and blue still take the default.
    for (int k = 0; k < 3; ++k)
        if (db.Status(i, channel(first + k), row) != kStatusUser)
            db.SetValue(i, channel(first + k), row, values[k], kStatusDefault);
}

void setRowByColors(ColorDatabase& db, int i, int row, const std::string& label, const Rgb& fillBlack,
    const Rgb& frameBlack, const Rgb& fillWhite, const Rgb& frameWhite)
{
    // The label is written without a status test, so it follows the current model even in a row
    // whose colours the user set. The offsets 0, 3, 6 and 9 below are the first channels of the
    // four colours in ColorChannel.
    db.SetRowLabel(i, row, label);
    writeDefault(db, i, 0, row, fillBlack);
    writeDefault(db, i, 3, row, frameBlack);
    writeDefault(db, i, 6, row, fillWhite);
    writeDefault(db, i, 9, row, frameWhite);
}

void setRowsBySurface(ColorDatabase& db, int i, const std::vector<SurfaceRow>& rows, const ViewDefaults& d)
{
    db.SetNumGridRows(i, static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The default colours are indexed by geometry kind, not by row. Row 2 of the wall scheme
        // is "Roofs" with kind 7, so it takes fillBlack[7].
        const int k = rows[r].kind;
        setRowByColors(db, i, static_cast<int>(r), rows[r].label, d.fillBlack[k], d.borderBlack[k], d.fillWhite[k],
            d.borderWhite[k]);
    }
}

void setRowsByComponents(ColorDatabase& db, int i, const std::vector<std::string>& names)
{
    // Names past the limit get no row: 103 constructions give 100 rows, and the last three are
    // never matched when painting.
    const int n = std::min(static_cast<int>(names.size()), kMaxGridRows);
    db.SetNumGridRows(i, n);
    for (int r = 0; r < n; ++r) {
        const Rgb c = PaletteColor(r);
        // One palette colour serves as fill and frame on both backgrounds, so a default row looks
        // the same on black and on white.
        setRowByColors(db, i, r, names[r], c, c, c, c);
    }
}

void paint(CVtkComponentData& c, const Rgb& fill, const Rgb& frame)
{
    c.surfaceColor = fill;
    // A highlighted component keeps the outline it has now, and only its surface changes. The
    // revision below goes up in either case.
    if (!c.highlighted)
        c.outlineColor = frame;
    ++c.revision;
}

// Nothing is clamped here. A share of 0.5 turns {1, 0.4, 0} into {0.5, 0.2, 0}.
Rgb scaled(const Rgb& c, double f) { return {c.r * f, c.g * f, c.b * f}; }

// The rows of a scheme by component that carry a name, the last match
// winning.
std::optional<ColorRow> matchingRow(const ColorDatabase& db, int i, int rows, const std::string& name, int background)
{
    std::optional<ColorRow> found;
    for (int r = 0; r < rows; ++r) {
        const auto label = db.RowLabel(i, r);
        if (!label || !sameIgnoringCase(*label, name))
            continue;
        // A later match replaces an earlier one only if its colours can be read, so an unreadable
        // duplicate does not hide a good row.
        if (auto row = ReadColorRow(db, i, r, background))
            found = row;
    }
    return found;
}

// Joins components to rows by name: the component's assigned name is looked up in the model and
// then compared with the row labels. A component without a name, or whose name has no readable
// row, keeps its colours.
void colorByComponents(CQV2Doc3D& doc, const ColorDatabase& db, const ComponentNames& model, int i,
    const std::vector<int>& kinds, double pieceShare, int background)
{
    const int rows = db.NumGridRows(i);
    for (int kind : kinds) {
        CBDLObjectData* set = doc.Find3DObjectSet(kind);
        if (!set)
            continue;
        // Only overhangs and fins are scaled by pieceShare; the windows in the same pass get the
        // row's full colours.
        const bool piece = kind == kKindWindowOverhang || kind == kKindWindowFin;
        for (auto& c : set->components) {
            const auto name = model.AssignedName(set->command, c->reference);
            if (!name)
                continue;
            if (const auto row = matchingRow(db, i, rows, *name, background)) {
                if (piece)
                    paint(*c, scaled(row->fill, pieceShare), scaled(row->frame, pieceShare));
                else
                    paint(*c, row->fill, row->frame);
            }
        }
    }
}

void colorBySurface(CQV2Doc3D& doc, const ColorDatabase& db, int i, const std::vector<SurfaceRow>& rows, int background)
{
    const int n = db.NumGridRows(i);
    // Rows and kinds are paired by position and the label is not consulted, so rows must have the
    // order used when the defaults were written. If the database holds fewer rows, the remaining
    // kinds keep their colours.
    for (int r = 0; r < static_cast<int>(rows.size()) && r < n; ++r) {
        CBDLObjectData* set = doc.Find3DObjectSet(rows[r].kind);
        if (!set)
            continue;
        if (const auto row = ReadColorRow(db, i, r, background))
            for (auto& c : set->components)
                paint(*c, row->fill, row->frame);
    }
}

}

const std::vector<SurfaceRow>& WallSurfaceRows()
{
    // The order is part of the stored data, since row r in the database belongs to entry r here.
    // Reordering the entries would give saved user colours to other surfaces.
    static const std::vector<SurfaceRow> rows = {{"Exterior Walls", 4}, {"Interior Walls", 5}, {"Roofs", 7},
        {"Underground Walls", 6}, {"Exterior Floors", 9}, {"Interior Floors", 10}, {"Ceilings", 8},
        {"Underground Floors", 11}};
    return rows;
}

const std::vector<SurfaceRow>& WindowSurfaceRows()
{
    static const std::vector<SurfaceRow> rows = {{"Windows", 12}, {"Window Overhangs", 14}, {"Window Fins", 15}};
    return rows;
}

Rgb PaletteColor(int row)
{
    static constexpr Rgb kPalette[10] = {{0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {1, 0, 1},
        {0.6, 0, 0.8}, {1, 0.4, 0}, {1, 0.6, 0.8}, {0.4, 0.2, 0.2}};
    // Row 12 is clamped to index 9 and gets {0.4, 0.2, 0.2}; a negative row would get the first
    // entry, blue.
    return kPalette[std::clamp(row, 0, 9)];
}

bool ValidColorValue(double value) { return std::isfinite(value) && value >= 0 && value <= 1; }

std::optional<ColorRow> ReadColorRow(const ColorDatabase& db, int i, int row, int background)
{
    // Background 1 reads the channels for white, 6 to 11; any other number reads those for black,
    // 0 to 5.
    const int fillFirst = background == 1 ? 6 : 0;
    const int frameFirst = background == 1 ? 9 : 3;
    double v[6];
    for (int k = 0; k < 3; ++k) {
        const auto fill = db.Value(i, channel(fillFirst + k), row);
        const auto frame = db.Value(i, channel(frameFirst + k), row);
        if (!fill || !frame || !ValidColorValue(*fill) || !ValidColorValue(*frame))
            return std::nullopt;
        v[k] = *fill;
        v[3 + k] = *frame;
    }
    ColorRow r;
    // A missing label does not make the row unreadable; it becomes an empty string.
    r.label = db.RowLabel(i, row).value_or("");
    r.fill = {v[0], v[1], v[2]};
    r.frame = {v[3], v[4], v[5]};
    return r;
}

void Init3DViewColorsAndLights(
    ColorDatabase& db, const ComponentNames& model, const ViewDefaults& d, const std::array<int, kLightCount>& lights)
{
    // The type and the option together decide how the rows are built. A component missing either
    // one is skipped, and a pair outside the four below keeps the rows it has.
    for (int i = 0; i < db.FacetColorCount(); ++i) {
        const auto type = db.FacetType(i);
        const auto option = db.ColorOption(i);
        if (!type || !option)
            continue;
        if (*type == 0 && *option == kOptionWallsBySurface)
            setRowsBySurface(db, i, WallSurfaceRows(), d);
        else if (*type == 0 && *option == kOptionWallsByConstruction)
            setRowsByComponents(db, i, model.ComponentsOf(kCmdConstruction));
        else if (*type == 1 && *option == kOptionWindowsBySurface)
            setRowsBySurface(db, i, WindowSurfaceRows(), d);
        else if (*type == 1 && *option == kOptionWindowsByGlassType)
            setRowsByComponents(db, i, model.ComponentsOf(kCmdGlassType));
    }
    // Every light set gets the same five defaults, set 0 included. The status is checked per
    // light, so one edited light does not hold back the others.
    for (int j = 0; j < db.LightSetCount(); ++j)
        for (int l = 0; l < kLightCount; ++l)
            if (db.IntensityStatus(j, l) != kStatusUser)
                db.SetIntensity(j, l, lights[l], kStatusDefault);
}

SchemeChoice SchemeChoice::FromDatabase(const ColorDatabase& db)
{
    SchemeChoice c;
    for (int i = 0; i < db.FacetColorCount(); ++i) {
        const auto type = db.FacetType(i);
        if (!type || c.IndexOf(*type) >= 0)
            continue;
        // The position is kept as an offset because each insert may invalidate iterators. The
        // three vectors are parallel and must grow at the same place. Types arriving as 1, 0, 1
        // give {1}, then {0, 1}, and the last is skipped as known.
        const auto at = std::lower_bound(c.facetTypes.begin(), c.facetTypes.end(), *type) - c.facetTypes.begin();
        c.facetTypes.insert(c.facetTypes.begin() + at, *type);
        // A missing option is stored as -1. An empty optional never equals -1, so such an entry
        // matches no component later.
        c.chosenOption.insert(c.chosenOption.begin() + at, db.ColorOption(i).value_or(-1));
        c.legendFlag.insert(c.legendFlag.begin() + at, 1);
    }
    return c;
}

int SchemeChoice::IndexOf(int facetType) const
{
    const auto it = std::find(facetTypes.begin(), facetTypes.end(), facetType);
    return it == facetTypes.end() ? -1 : static_cast<int>(it - facetTypes.begin());
}

void ApplyFacetColors(CQV2Doc3D& doc, const ColorDatabase& db, const ComponentNames& model, const SchemeChoice& choice,
    double windowShadeShare)
{
    const int background = doc.settings.background;
    for (std::size_t t = 0; t < choice.facetTypes.size(); ++t)
        for (int i = 0; i < db.FacetColorCount(); ++i) {
            // An empty optional is unequal to any int, so components without a type or option drop
            // out here without a separate test.
            if (db.FacetType(i) != choice.facetTypes[t] || db.ColorOption(i) != choice.chosenOption[t])
                continue;
            // The wall and window options have distinct numbers, so the option alone selects the
            // painter.
            switch (choice.chosenOption[t]) {
            case kOptionWallsBySurface:
                colorBySurface(doc, db, i, WallSurfaceRows(), background);
                break;
            case kOptionWindowsBySurface:
                colorBySurface(doc, db, i, WindowSurfaceRows(), background);
                break;
            // The braces limit the scope of kinds; without them the later case labels would jump
            // past its initialisation, which C++ forbids.
            case kOptionWallsByConstruction: {
                std::vector<int> kinds;
                for (const SurfaceRow& r : WallSurfaceRows())
                    kinds.push_back(r.kind);
                colorByComponents(doc, db, model, i, kinds, 1.0, background);
                break;
            }
            case kOptionWindowsByGlassType:
                colorByComponents(doc, db, model, i, {kKindWindow, kKindWindowOverhang, kKindWindowFin},
                    windowShadeShare, background);
                break;
            default:
                break;
            }
        }
    // Side faces take the colours of the wall the opening sits in.
    for (int kind : {kKindWindowSetback, kKindDoorSetback})
        if (CBDLObjectData* set = doc.Find3DObjectSet(kind))
            for (auto& c : set->components) {
                const int parent = model.ParentOf(c->reference);
                if (!parent)
                    continue;
                if (const CVtkComponentData* wall = doc.Find3DComponent(model.CommandOf(parent), parent)) {
                    c->surfaceColor = wall->surfaceColor;
                    c->outlineColor = wall->outlineColor;
                    ++c->revision;
                }
            }
}

std::optional<std::array<double, kLightCount>> LightIntensities(const ColorDatabase& db, int lightSet)
{
    for (int j = 0; j < db.LightSetCount(); ++j) {
        if (db.LightType(j) != lightSet)
            continue;
        std::array<double, kLightCount> result{};
        for (int l = 0; l < kLightCount; ++l) {
            const auto v = db.Intensity(j, l);
            // One missing intensity rejects the whole set, so the caller never receives a partly
            // filled array. Stored values are percentages: 75 becomes 0.75.
            if (!v)
                return std::nullopt;
            result[l] = *v * 0.01;
        }
        return result;
    }
    return std::nullopt;
}

std::vector<ColorRow> LegendRows(const ColorDatabase& db, const SchemeChoice& choice, int background)
{
    std::vector<ColorRow> rows;
    for (std::size_t t = 0; t < choice.facetTypes.size(); ++t) {
        if (!choice.legendFlag[t])
            continue;
        for (int i = 0; i < db.FacetColorCount(); ++i) {
            // Selects components by the same test as ApplyFacetColors, so the legend shows the
            // schemes in use. Rows come out by ascending facet type, then in row order.
            if (db.FacetType(i) != choice.facetTypes[t] || db.ColorOption(i) != choice.chosenOption[t])
                continue;
            const int n = std::min(db.NumGridRows(i), kMaxGridRows);
            for (int r = 0; r < n; ++r)
                if (auto row = ReadColorRow(db, i, r, background))
                    rows.push_back(*row);
        }
    }
    return rows;
}

std::vector<ColorRow> DefaultColourRows(const std::vector<int>& kindsShown, const ViewDefaults& d, int background)
{
    // Kinds in the by-surface tables count as painted whichever option is chosen.
    std::vector<int> painted = {kKindWindowSetback, kKindDoorSetback}; // in their wall's colours
    for (const auto* rows : {&WallSurfaceRows(), &WindowSurfaceRows()})
        for (const SurfaceRow& r : *rows)
            painted.push_back(r.kind);
    std::vector<ColorRow> out;
    // Walking all kinds in number order makes the result independent of the order of kindsShown
    // and lists a repeated kind once.
    for (int kind = 0; kind < kGeometryKindCount; ++kind) {
        if (std::find(kindsShown.begin(), kindsShown.end(), kind) == kindsShown.end() ||
            std::find(painted.begin(), painted.end(), kind) != painted.end())
            continue;
        out.push_back({std::string(KindDisplayName(kind)) + "s", d.Fill(kind, background), d.Border(kind, background)});
    }
    return out;
}

const char* LightName(int light)
{
    static constexpr const char* kNames[kLightCount] = {"Viewer", "Top", "Bottom", "Left", "Right"};
    // An unknown light gives an empty string, not null, so the result can be appended to a
    // std::string.
    return light >= 0 && light < kLightCount ? kNames[light] : "";
}

std::string SaveLightIntensities(ColorDatabase& db, int lightSet, const std::array<std::string, kLightCount>& texts)
{
    if (lightSet == 0)
        return "Light set 0 is the standard set and cannot be changed.";
    int target = -1;
    // The search starts at the second component, so the first is never a target.
    for (int j = 1; j < db.LightSetCount() && target < 0; ++j)
        if (db.LightType(j) == lightSet)
            target = j;
    if (target < 0)
        return "There is no light set " + std::to_string(lightSet) + " to save.";
    std::array<int, kLightCount> values{};
    for (int l = 0; l < kLightCount; ++l) {
        std::string text = texts[l];
        // For blank text find_first_not_of returns npos and everything is erased. The empty text
        // then becomes NAN below and is refused. Text such as "50x" is refused because strtod
        // stops before its end.
        text.erase(0, text.find_first_not_of(" \t"));
        text.erase(text.find_last_not_of(" \t") + 1);
        char* end = nullptr;
        const double v = text.empty() ? NAN : std::strtod(text.c_str(), &end);
        if (!std::isfinite(v) || (end && *end) || v < 0 || v > 100)
            return std::string("The intensity of the ") + LightName(l) +
                " light must be a number from 0 to 100, not \"" + texts[l] + "\".";
        values[l] = static_cast<int>(v);
    }
    // Writing starts only after all five texts have passed, so a refusal leaves the set untouched.
    // Equal values are not rewritten, which keeps their default status and lets later defaults
    // still reach them.
    for (int l = 0; l < kLightCount; ++l)
        if (db.Intensity(target, l) != values[l])
            db.SetIntensity(target, l, values[l], kStatusUser);
    return {};
}

std::string SaveFacetColors(
    ColorDatabase& db, int facetType, int option, const std::vector<std::array<double, kColorChannels>>& rows)
{
    int target = -1;
    for (int i = 0; i < db.FacetColorCount() && target < 0; ++i)
        if (db.FacetType(i) == facetType && db.ColorOption(i) == option)
            target = i;
    if (target < 0)
        return "Unknown Facet Type.";
    // Only rows present on both sides are checked and saved; surplus rows in either are ignored.
    const int n = std::min<int>(db.NumGridRows(target), static_cast<int>(rows.size()));
    for (int r = 0; r < n; ++r)
        for (double v : rows[r])
            if (!ValidColorValue(v))
                return "Row " + std::to_string(r + 1) + " has a colour value outside 0 to 1.";
    // All values are checked before the first write, so a refused save changes nothing. The
    // comparison is exact: even a tiny rounding difference would mark a value as the user's.
    for (int r = 0; r < n; ++r)
        for (int k = 0; k < kColorChannels; ++k)
            if (db.Value(target, channel(k), r) != rows[r][k])
                db.SetValue(target, channel(k), r, rows[r][k], kStatusUser);
    return {};
}

}
