// The default look of the 3-D view: fill and border colours of the twenty
// geometry kinds on a black and on a white background, the outline
// thickness of each kind, and the other keys of the INI section
// [Default3DGeometryViewSettings] (light intensities, the share of a glass
// colour given to window overhangs and fins).
#pragma once

#include <array>
#include <functional>
#include <string_view>

namespace talvane::view3d {

inline constexpr int kGeometryKindCount = 20;

struct Rgb
{
    double r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct ViewDefaults
{
    std::array<Rgb, kGeometryKindCount> fillBlack, fillWhite, borderBlack, borderWhite;
    std::array<double, kGeometryKindCount> borderThickness{};
    bool loaded = false;

    // The built-in tables.
    static ViewDefaults BuiltIn();
    // Background 1 is white; every other value takes the black table.
    const Rgb& Fill(int kind, int background) const
    {
        return background == 1 ? fillWhite.at(kind) : fillBlack.at(kind);
    }
    const Rgb& Border(int kind, int background) const
    {
        return background == 1 ? borderWhite.at(kind) : borderBlack.at(kind);
    }
};

inline constexpr const char* kDefaultsSection = "Default3DGeometryViewSettings";

// Reads an integer key of the section, giving the default when the key is
// missing (and 0 when it is not a number).
using IntSettingReader = std::function<int(std::string_view key, int defaultValue)>;

// Replaces every table entry with its key's value: colours in thousandths,
// thicknesses in hundredths; a missing key keeps the entry.
void LoadDefault3DGeometryViewSettings(ViewDefaults& defaults, const IntSettingReader& read);
// The program's tables, loaded from its INI file on first use.
const ViewDefaults& DefaultViewSettings();
void LoadDefault3DGeometryViewSettings();

// Intensities (0-1) of the camera light and the Right, Left, Bottom and Top
// lights from the section, and the window shade share (0-1).
struct LightDefaults
{
    double camera = 1.0, right = 0.4, left = 0.4, bottom = 0.4, top = 0.4;
};
LightDefaults ReadLightDefaults(const IntSettingReader& read);
double ReadWindowShadeShare(const IntSettingReader& read);
// Readers over the program's INI file.
IntSettingReader ProgramSettingsReader();

}
