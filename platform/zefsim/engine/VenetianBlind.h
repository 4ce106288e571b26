// A venetian blind between two panes: flat slats of equal width, evenly
// spaced, all at one angle, whose faces reflect and transmit diffusely.
//
// Method: the slat radiosity model (Parmelee and Aubele, "The shading of
// sunlit glass: an analysis of the effect of uniformly spaced flat opaque
// slats", ASHVE Transactions 58, 1952; in the form of Simmler, Fischer and
// Winkelmann's slat model, Lawrence Berkeley National Laboratory, 1996, as
// ISO 15099:2003 section 6.3 gives it). One cell of the blind is taken in the
// profile plane: the two slats that bound it and the two openings between
// their edges, a convex quadrilateral. Each slat face is cut into segments;
// the view factors between segments and openings are Hottel's crossed
// strings. The beam entering the cell either passes between the slats
// untouched (the beam-beam part, wholly by the geometry) or falls on the
// segments it reaches, which reflect and transmit it diffusely; what a slat
// transmits leaves its other face, which by the blind's periodicity is the
// facing slat's same segment seen from this cell. The segments' radiosities
// are solved together; what reaches the far opening is the beam-diffuse
// transmittance, what returns to the near one the reflectance, the rest is
// absorbed. Diffuse light and long-wave radiation are the same problem with
// a uniform diffuse source on the near opening.
//
// Slat angle: the angle of a slat, from its outer edge to its room-side
// edge, to the downward vertical, degrees: 90 the slats level (fully open),
// 0 and 180 the slats upright (closed); below 90 the room-side edge is lower.
// A slat's front face is its upper face. The slats' thickness and curvature
// are not taken into the optics. A blind that covers only part of the
// glazing (`cover` below 1) is the blind on that part and an open gap on
// the rest, their properties weighted by area.
#pragma once

#include "Solar.h"

namespace zefsim::engine {

// A slat's face properties: its transmittance and the reflectances of its
// front (upper) and back (lower) faces.
struct SlatOptics
{
    double transmittance = 0;
    double frontReflectance = 0.7, backReflectance = 0.7;
};

struct VenetianBlind
{
    double slatWidth = 0.025; // m
    double slatSeparation = 0.02; // m, between two slats' edges
    double slatAngle = 90; // degrees, as above
    double cover = 1; // fraction of the glazing the blind covers
    // The ranges a control moves the slats and the cover within.
    double slatAngleMin = 0, slatAngleMax = 180;
    double coverMin = 0, coverMax = 1;
    SlatOptics beamSolar; // the slat under the direct sun
    SlatOptics diffuseSolar; // the slat under diffuse light
    // Long wave: the slat's transmittance and the reflectances of its faces
    // (1 - emissivity - transmittance).
    SlatOptics longWave{0, 0.1, 0.1};
};

// The blind under a beam at a profile angle (radians, the sun's elevation
// in the plane normal to the glazing and to the slats; positive from above)
// arriving from outside (`fromInside`: from the room side).
struct BlindBeamOptics
{
    double beamBeam = 0; // passes between the slats untouched
    double beamDiffuse = 0; // transmitted after the slats scatter it
    double reflectance = 0; // back towards the side the light comes from, diffuse
    double absorptance = 0;
};
BlindBeamOptics blindBeam(const VenetianBlind& b, double profile, bool fromInside = false);

// The blind under uniform diffuse light (or long-wave radiation with
// `longWave`) from outside or from the room side.
struct BlindDiffuseOptics
{
    double transmittance = 0;
    double reflectance = 0;
    double absorptance = 0;
};
BlindDiffuseOptics blindDiffuse(const VenetianBlind& b, bool fromInside = false, bool longWave = false);

// Why a blind cannot be simulated (slat width or separation not above 0, an
// angle outside 0-180, a cover outside 0-1, slat optics outside 0-1 or
// summing above 1); empty when it can.
const char* venetianBlindDefect(const VenetianBlind& b);

// The beam's profile angle (radians) on a glazing of outward normal `n`
// for the sun in direction `sun` (both unit vectors, z up).
double profileAngle(const Vector3& sun, const Vector3& n);

} // namespace zefsim::engine
