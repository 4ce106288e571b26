/*
 * Builds one-zone test buildings in memory: bestestCase picks the constructions by mass, the floor
 * boundary and glass by edition, and a thermostat unless the space floats freely. addSouthOverhang
 * then works on such a building and finds the south wall and its two windows by position, so the
 * order in which bestestCase lists them must hold.
 */
#include "BestestCases.h"

namespace zefsim::engine::bestest {
namespace {

Material layer(const char* name, double thickness, double conductivity, double density, double specificHeat)
{
    Material m;
    m.name = name;
    m.thickness = thickness;
    m.conductivity = conductivity;
    m.density = density;
    m.specificHeat = specificHeat;
    return m;
}

// Sets the resistance alone; thickness, conductivity, density and specific heat keep the defaults
// of Material.
Material insulation(const char* name, double resistance)
{
    Material m;
    m.name = name;
    m.resistance = resistance;
    return m;
}

Surface surface(const char* name, const Construction& c, double area, double tilt, double azimuth)
{
    Surface s;
    s.name = name;
    s.construction = c;
    s.area = area;
    s.tilt = tilt;
    s.azimuth = azimuth;
    return s;
}

} // namespace

Building bestestCase(bool highMass, bool freeFloat, Edition edition)
{
    const bool y2020 = edition == Edition::y2020;
    Construction wall{"wall", {}, {}}, roof{"roof", {}, {}}, floor{"floor", {}, {}};
    if (highMass) {
        // Layers run from the outside in, so the heavy concrete faces the room behind the foam.
        wall.layers = {layer("wood siding", 0.009, 0.14, 530, 900), layer("foam insulation", 0.0615, 0.040, 10, 1400),
            layer("concrete block", 0.100, 0.51, 1400, 1000)};
        floor.layers = {insulation("floor insulation", 25.175), layer("concrete slab", 0.080, 1.13, 1400, 1000)};
    } else {
        wall.layers = {layer("wood siding", 0.009, 0.14, 530, 900), layer("fibreglass quilt", 0.066, 0.040, 12, 840),
            layer("plasterboard", 0.012, 0.16, 950, 840)};
        floor.layers = {insulation("floor insulation", 25.075), layer("timber flooring", 0.025, 0.14, 650, 1200)};
    }
    roof.layers = {layer("roof deck", 0.019, 0.14, 530, 900), layer("fibreglass quilt", 0.1118, 0.040, 12, 840),
        layer("plasterboard", 0.010, 0.16, 950, 840)};

    Space space;
    // The tests look up their results by this name, so a changed spelling breaks the lookup.
    space.name = highMass ? (freeFloat ? "900FF" : "900") : (freeFloat ? "600FF" : "600");
    space.floorArea = 48;
    space.volume = 129.6;
    // The south wall must stay first and the floor last, as both are reached by position. Areas
    // follow from an 8 by 6 m plan 2.7 m high: 8 x 2.7 = 21.6, 6 x 2.7 = 16.2.
    space.surfaces = {surface("south wall", wall, 21.6, 90, 180), surface("east wall", wall, 16.2, 90, 90),
        surface("north wall", wall, 21.6, 90, 0), surface("west wall", wall, 16.2, 90, 270),
        surface("roof", roof, 48, 0, 0), surface("floor", floor, 48, 180, 0)};
    // Height of each surface's middle: the roof at 2.7, the floor at 0, walls halfway at 1.35.
    for (Surface& s : space.surfaces)
        s.height = s.tilt == 0 ? 2.7 : s.tilt == 180 ? 0.0 : 1.35;
    Surface& f = space.surfaces.back();
    if (y2020) {
        f.sunExposed = false;
        f.windExposed = false;
    } else {
        f.boundary = Boundary::constantTemperature;
        f.boundaryTemperature = 10;
    }

    GlassType glass;
    glass.name = "double clear";
    glass.panes = 2;
    glass.paneThickness = y2020 ? 0.003048 : 0.003175;
    glass.solarTransmittance = y2020 ? 0.834 : 0.86156;
    glass.solarReflectance = y2020 ? 0.075 : 0.07846;
    glass.conductivity = y2020 ? 1.00 : 1.06;
    glass.emissivity = 0.84;
    glass.gapWidth = y2020 ? 0.012 : 0.013;
    space.windows = {Window{"south window 1", 0, 6.0, glass}, Window{"south window 2", 0, 6.0, glass}};

    space.gains = {InternalGain{"other", 200.0, 0.6, Schedule::constant(1.0)}};
    space.infiltrationAirChanges = 0.5;
    if (!freeFloat)
        space.thermostat = Thermostat{};

    Building b;
    // Read the name before the space is moved from below.
    b.name = "BESTEST " + space.name;
    b.groundReflectance = 0.2;
    b.spaces.push_back(std::move(space));
    return b;
}

void addSouthOverhang(Building& b)
{
    // Throws if the building has no space. Each call appends another overhang.
    Space& s = b.spaces.at(0);
    s.surfaces.at(0).polygon = {{0, 0, 0}, {8, 0, 0}, {8, 0, 2.7}, {0, 0, 2.7}};
    // Each window is 3 m by 2 m, matching its 6.0 area.
    s.windows.at(0).polygon = {{0.5, 0, 0.2}, {3.5, 0, 0.2}, {3.5, 0, 2.2}, {0.5, 0, 2.2}};
    s.windows.at(1).polygon = {{4.5, 0, 0.2}, {7.5, 0, 0.2}, {7.5, 0, 2.2}, {4.5, 0, 2.2}};
    // Negative y points outdoors, so the shade reaches 1 m out from the wall's top edge.
    b.shades.push_back(Shade{"overhang", {{0, 0, 2.7}, {8, 0, 2.7}, {8, -1, 2.7}, {0, -1, 2.7}}, 0, {}, {}});
}

} // namespace zefsim::engine::bestest
