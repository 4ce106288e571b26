/*
 * Finds the heat exchange in the gap between a Trombe wall and its glazing, and the air flow its
 * vents let through.
 */
#include "TrombeWall.h"

#include <algorithm>
#include <cmath>

#include "PhysicalConstants.h"

namespace zefsim::engine {
using namespace constants;

TrombeGap trombeGap(const TrombeWall& t, double glazingFace, double wallFace)
{
    GapLayer cavity;
    cavity.width = t.gapWidth;
    const double glassEmissivity = t.glazing.panes.empty() ? 0.84 : t.glazing.panes.back().backEmissivity;
    const GapConductance c = gapConductance(cavity, glassEmissivity, t.wallEmissivity, glazingFace, wallFace);
    TrombeGap g;
    // Two equal films in series through the gap air must add up to the face-to-face value: 2c and
    // 2c give c.
    g.glazingToAir = g.wallToAir = 2.0 * c.convective;
    g.glazingToWall = c.radiative;
    return g;
}

double trombeVentFlow(const TrombeWall& t, double gapAir, double spaceAir)
{
    // Flow needs gap air warmer than the space, which also keeps the root's argument from going
    // negative.
    if (!(t.ventArea > 0) || gapAir <= spaceAir || spaceAir >= t.ventCloseAbove)
        return 0.0;
    const double room = spaceAir + kKelvinOffset;
    return kVentDischargeCoefficient * t.ventArea * std::sqrt(kGravity * t.ventHeight * (gapAir - spaceAir) / room);
}

} // namespace zefsim::engine
