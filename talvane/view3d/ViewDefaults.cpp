/*
 * Supplies the colours, outline thicknesses and light intensities of the 3-D view from built-in
 * integers overlaid with integer settings. Colours are scaled by 1000 and thicknesses by 100 in
 * both directions: a current value is turned into the integer default for the reader, and the
 * answer is scaled back. One table serves the whole program; it starts with the built-in values
 * and is read from the settings at the first DefaultViewSettings call. Light and shade percentages
 * are read afresh at each call and kept nowhere here.
 */
#include "talvane/view3d/ViewDefaults.h"

#include "common/ProgramSettings.h"

#include <cstdio>
#include <string>

namespace talvane::view3d {

namespace {

// BuiltIn copies the four triples, in this order, to fillBlack, fillWhite, borderBlack and
// borderWhite. The row number is the geometry kind, so the order of the rows must follow the kind
// numbers.
struct Row
{
    int fb[3], fw[3], bb[3], bw[3], thickness;
};

// Thousandths; thickness in hundredths.
constexpr Row kBuiltIn[kGeometryKindCount] = {
    {{90, 180, 168}, {787, 1000, 1000}, {219, 361, 361}, {412, 760, 760}, 10},
    {{128, 219, 128}, {787, 1000, 787}, {250, 419, 250}, {560, 787, 560}, 10},
    {{277, 277, 277}, {301, 301, 301}, {477, 477, 477}, {200, 200, 200}, 10},
    {{361, 361, 361}, {211, 211, 211}, {560, 560, 560}, {109, 109, 109}, 10},
    {{638, 600, 579}, {638, 600, 579}, {439, 400, 340}, {439, 400, 340}, 20},
    {{910, 910, 910}, {910, 910, 910}, {702, 702, 702}, {702, 702, 702}, 10},
    {{361, 361, 0}, {470, 470, 0}, {560, 560, 0}, {671, 671, 0}, 20},
    {{310, 250, 219}, {310, 250, 219}, {611, 528, 451}, {611, 528, 451}, 20},
    {{800, 800, 800}, {800, 800, 800}, {600, 600, 600}, {600, 600, 600}, 10},
    {{528, 458, 388}, {528, 458, 388}, {709, 620, 541}, {709, 620, 541}, 10},
    {{728, 728, 728}, {728, 728, 728}, {490, 490, 490}, {490, 490, 490}, 10},
    {{231, 231, 0}, {321, 321, 0}, {412, 412, 0}, {528, 528, 0}, 10},
    {{200, 740, 1000}, {200, 740, 1000}, {78, 549, 779}, {78, 549, 779}, 10},
    {{400, 277, 0}, {698, 486, 0}, {698, 486, 0}, {859, 749, 211}, 10},
    {{128, 340, 509}, {128, 340, 509}, {149, 477, 671}, {149, 477, 671}, 10},
    {{128, 340, 509}, {128, 340, 509}, {149, 477, 671}, {149, 477, 671}, 10},
    {{259, 187, 0}, {400, 277, 0}, {451, 321, 0}, {698, 486, 0}, 10},
    {{259, 187, 0}, {400, 277, 0}, {451, 321, 0}, {698, 486, 0}, 10},
    {{638, 600, 579}, {638, 600, 579}, {439, 400, 340}, {439, 400, 340}, 5},
    {{638, 600, 579}, {638, 600, 579}, {439, 400, 340}, {439, 400, 340}, 5},
};

Rgb thousandths(const int (&v)[3]) { return {v[0] * 0.001, v[1] * 0.001, v[2] * 0.001}; }

// Gives a reference so that the loader can write the channel in place: 0 is red, 1 green, and
// other numbers blue.
double& component(Rgb& c, int i) { return i == 0 ? c.r : i == 1 ? c.g : c.b; }

// The stored thousandths of a value; the small bias keeps 0.09 (held as
// 0.08999...) at 90 rather than 89.
int toUnits(double value, double scale) { return static_cast<int>(value * scale + (value >= 0 ? 1e-7 : -1e-7)); }

ViewDefaults& programDefaults()
{
    static ViewDefaults defaults = ViewDefaults::BuiltIn();
    return defaults;
}

}

// Leaves loaded false, which is what makes DefaultViewSettings read the settings later. A
// thickness of 20 becomes 0.2.
ViewDefaults ViewDefaults::BuiltIn()
{
    ViewDefaults d;
    for (int k = 0; k < kGeometryKindCount; ++k) {
        d.fillBlack[k] = thousandths(kBuiltIn[k].fb);
        d.fillWhite[k] = thousandths(kBuiltIn[k].fw);
        d.borderBlack[k] = thousandths(kBuiltIn[k].bb);
        d.borderWhite[k] = thousandths(kBuiltIn[k].bw);
        d.borderThickness[k] = kBuiltIn[k].thickness * 0.01;
    }
    return d;
}

// Missing keys keep what the table holds now, not the built-in value, so a second load does not
// bring back the built-in colour of a key removed in between. For example, the red fill of kind 12
// on black is key FillColorB12R; its built-in 0.2 is offered as 200, and an answer of 250 is
// stored as 0.25.
void LoadDefault3DGeometryViewSettings(ViewDefaults& d, const IntSettingReader& read)
{
    static constexpr char kLetters[3] = {'R', 'G', 'B'};
    struct Table
    {
        const char* pattern;
        std::array<Rgb, kGeometryKindCount>* entries;
    };
    const Table tables[4] = {{"FillColorB%d%c", &d.fillBlack}, {"FillColorW%d%c", &d.fillWhite},
        {"BorderColorB%d%c", &d.borderBlack}, {"BorderColorW%d%c", &d.borderWhite}};
    char key[40];
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < kGeometryKindCount; ++k)
            for (const Table& t : tables) {
                // The longest key made in this function, such as BorderThickness19, has 17
                // characters and fits the buffer.
                std::snprintf(key, sizeof key, t.pattern, k, kLetters[c]);
                double& value = component((*t.entries)[k], c);
                value = read(key, toUnits(value, 1000)) * 0.001;
            }
    for (int k = 0; k < kGeometryKindCount; ++k) {
        std::snprintf(key, sizeof key, "BorderThickness%d", k);
        d.borderThickness[k] = read(key, toUnits(d.borderThickness[k], 100)) * 0.01;
    }
    d.loaded = true;
}

IntSettingReader ProgramSettingsReader()
{
    return [](std::string_view key, int defaultValue) { return GetINIInt(kDefaultsSection, key, defaultValue); };
}

const ViewDefaults& DefaultViewSettings()
{
    // The flag, set at the end of a load, keeps later calls from reading the settings again.
    if (!programDefaults().loaded)
        LoadDefault3DGeometryViewSettings();
    return programDefaults();
}

void LoadDefault3DGeometryViewSettings()
{
    // Fills the same object that DefaultViewSettings hands out, so references taken earlier see
    // the new values.
    LoadDefault3DGeometryViewSettings(programDefaults(), ProgramSettingsReader());
}

LightDefaults ReadLightDefaults(const IntSettingReader& read)
{
    // Percentages become factors, 40 giving 0.4; the intensities are not limited to the range 0 to
    // 1 here.
    LightDefaults l;
    l.camera = read("CameraLightIntensityPercent", 100) * 0.01;
    l.right = read("RightLightIntensityPercent", 40) * 0.01;
    l.left = read("LeftLightIntensityPercent", 40) * 0.01;
    l.bottom = read("BottomLightIntensityPercent", 40) * 0.01;
    l.top = read("TopLightIntensityPercent", 40) * 0.01;
    return l;
}

double ReadWindowShadeShare(const IntSettingReader& read) { return read("WindowShadeColorPercent", 55) * 0.01; }

}
