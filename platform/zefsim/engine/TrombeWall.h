// A Trombe wall: a massive wall behind glazing, an air gap between them;
// the vented kind has two vents through the wall, low and high, by which
// the gap's air flows into the space when it is the warmer.
//
// The layers of an hour, outside in: the glazing (WindowLayers.h: its outer
// and inner faces, its panes' solar shared between them); the gap's air, a
// node without mass; the wall's outer face, whose construction conducts by
// the engine's response method. Methods:
// - the gap: convection between each face and the gap's air by the
//   vertical-cavity correlation of ISO 15099:2003 (the cavity's
//   conductance Nu k / d taken as two films of 2 Nu k / d in series through
//   the air), long-wave exchange between glazing and wall as parallel
//   plates;
// - the vents: stack-driven flow through two equal openings in series with
//   the neutral plane midway, Q = Cd A sqrt(g H (Tgap - Troom) / Troom),
//   Cd = 0.65 (ASHRAE Handbook of Fundamentals, "Ventilation and
//   infiltration", natural ventilation through openings); a one-way damper:
//   no flow when the gap is not the warmer (no reverse thermosiphon at
//   night), and the vents closed when the space is at or above
//   `ventCloseAbove`;
// - solar: what the glazing transmits (by angle, the net-radiation optics
//   of its layers) falls on the wall, which absorbs it by its construction's
//   absorptance, what it reflects coming back once from the glazing's
//   inside (diffuse back reflectance).
#pragma once

#include "WindowLayers.h"

namespace zefsim::engine {

inline constexpr double kVentDischargeCoefficient = 0.65;

struct TrombeWall
{
    LayeredGlazing glazing;
    double gapWidth = 0.1; // m, glazing to wall
    double wallEmissivity = 0.9; // the wall's face toward the glazing
    double ventArea = 0; // m2 of each of the two vents; 0: unvented
    double ventHeight = 2.0; // m between the vents' centres
    double ventCloseAbove = 1e9; // C of the space's air
};

// Conductances of the gap at the temperatures of the hour before (C), W/(m2 K):
// glazing's inner face to the gap's air, the wall's face to the gap's air,
// and glazing to wall by long-wave radiation.
struct TrombeGap
{
    double glazingToAir = 0, wallToAir = 0, glazingToWall = 0;
};
TrombeGap trombeGap(const TrombeWall& t, double glazingFace, double wallFace);

// The air the vents carry (m3/s) at the gap's and the space's air (C).
double trombeVentFlow(const TrombeWall& t, double gapAir, double spaceAir);

} // namespace zefsim::engine
