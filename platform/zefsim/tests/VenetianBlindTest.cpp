// The slat model of a venetian blind and a stack that holds one: hand
// figures of the geometry, energy kept, and the stack's two-flux sums
// against the net-radiation sums where the blind scatters nothing.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/VenetianBlind.h"
#include "engine/WindowLayers.h"

namespace {

using namespace zefsim::engine;
constexpr double kDeg = 3.14159265358979323846 / 180.0;

VenetianBlind aluminium(double angle)
{
    VenetianBlind b;
    b.slatWidth = 0.025;
    b.slatSeparation = 0.02;
    b.slatAngle = angle;
    b.beamSolar = {0.0, 0.7, 0.5};
    b.diffuseSolar = {0.0, 0.7, 0.5};
    b.longWave = {0.0, 0.1, 0.1};
    return b;
}

TEST(VenetianBlind, BeamThroughTheSlatsIsTheGeometrys)
{
    // tau = max(0, 1 - w |sin(tilt + profile)| / (s cos profile)), tilt =
    // angle - 90: worked by hand for w = 25 mm, s = 20 mm.
    const struct
    {
        double angle, profile, beamBeam;
    } cases[] = {
        {90, 0, 1.0}, // level slats, the sun along them
        {90, 30, 1.0 - 0.025 * 0.5 / (0.02 * std::cos(30 * kDeg))}, // 0.2783
        {90, 45, 0.0}, // w sin 45 > s cos 45: just blocked
        {45, 45, 1.0}, // room edge low by 45: the sun along the slats
        {135, 20, 0.0}, // room edge high: blocks the high sun
        {0, 0, 0.0}, // closed (w > s)
        {180, 30, 0.0},
        {0, -30, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " profile " << c.profile);
        EXPECT_NEAR(blindBeam(aluminium(c.angle), c.profile * kDeg).beamBeam, c.beamBeam, 1e-9);
    }
    // Half covered: half the glazing open.
    VenetianBlind half = aluminium(0);
    half.cover = 0.5;
    EXPECT_NEAR(blindBeam(half, 10 * kDeg).beamBeam, 0.5, 1e-9);
}

TEST(VenetianBlind, EnergyIsKeptAndDiffuseIsReciprocal)
{
    // Faces unlike and slats that transmit: every part accounted for, and
    // diffuse light passes the same both ways (reciprocity).
    VenetianBlind b = aluminium(90);
    b.beamSolar = {0.15, 0.6, 0.3};
    b.diffuseSolar = {0.1, 0.65, 0.35};
    for (double angle : {0.0, 30.0, 75.0, 90.0, 120.0, 180.0})
        for (double profile : {-60.0, -10.0, 0.0, 25.0, 70.0}) {
            SCOPED_TRACE(testing::Message() << "angle " << angle << " profile " << profile);
            b.slatAngle = angle;
            for (bool inside : {false, true}) {
                const BlindBeamOptics o = blindBeam(b, profile * kDeg, inside);
                EXPECT_NEAR(o.beamBeam + o.beamDiffuse + o.reflectance + o.absorptance, 1.0, 1e-9);
                for (double x : {o.beamBeam, o.beamDiffuse, o.reflectance, o.absorptance})
                    EXPECT_GE(x, -1e-12);
            }
            const BlindDiffuseOptics out = blindDiffuse(b), in = blindDiffuse(b, true);
            EXPECT_NEAR(out.transmittance + out.reflectance + out.absorptance, 1.0, 1e-9);
            EXPECT_NEAR(in.transmittance + in.reflectance + in.absorptance, 1.0, 1e-9);
            EXPECT_NEAR(out.transmittance, in.transmittance, 1e-9);
        }
}

TEST(VenetianBlind, ClosedBlackSlatsStopTheSunOpenOnesScatterIt)
{
    VenetianBlind black = aluminium(0);
    black.beamSolar = black.diffuseSolar = {0, 0, 0};
    const BlindBeamOptics shut = blindBeam(black, 20 * kDeg);
    EXPECT_NEAR(shut.beamBeam + shut.beamDiffuse, 0.0, 1e-12);
    EXPECT_NEAR(shut.absorptance, 1.0, 1e-9);
    // White slats absorb nothing: what does not pass straight between them
    // is scattered, part on into the room, part back.
    VenetianBlind white = aluminium(90);
    white.beamSolar = white.diffuseSolar = {0, 1, 1};
    const BlindBeamOptics open = blindBeam(white, 30 * kDeg);
    EXPECT_NEAR(open.absorptance, 0.0, 1e-9);
    EXPECT_GT(open.beamDiffuse, 0.1);
    EXPECT_GT(open.reflectance, 0.1);
    EXPECT_NEAR(open.beamDiffuse + open.reflectance, 1.0 - open.beamBeam, 1e-9);
    // The sky seen through tilted slats: less than through level ones.
    EXPECT_LT(blindDiffuse(aluminium(30)).transmittance, blindDiffuse(aluminium(90)).transmittance);
    // Faults named.
    VenetianBlind bad = aluminium(90);
    bad.slatWidth = 0;
    EXPECT_NE(std::string(venetianBlindDefect(bad)), "");
    bad = aluminium(200);
    EXPECT_NE(std::string(venetianBlindDefect(bad)), "");
    bad = aluminium(90);
    bad.diffuseSolar = {0.5, 0.6, 0.1};
    EXPECT_NE(std::string(venetianBlindDefect(bad)), "");
}

TEST(VenetianBlind, ProfileAngleOfAVerticalGlazing)
{
    // South-facing glazing (normal -y... any horizontal normal): the sun at
    // altitude 30 straight ahead gives 30; 60 degrees off to the side,
    // tan(profile) = tan(30) / cos(60).
    const double alt = 30 * kDeg, off = 60 * kDeg;
    const Vector3 n{0, -1, 0};
    const Vector3 ahead{0, -std::cos(alt), std::sin(alt)};
    EXPECT_NEAR(profileAngle(ahead, n), alt, 1e-12);
    const Vector3 side{std::cos(alt) * std::sin(off), -std::cos(alt) * std::cos(off), std::sin(alt)};
    EXPECT_NEAR(profileAngle(side, n), std::atan(std::tan(alt) / std::cos(off)), 1e-12);
}

LayeredGlazing glassBlindGlass(const VenetianBlind& b)
{
    LayeredGlazing g;
    PaneLayer clear;
    clear.transmittance = 0.834;
    clear.frontReflectance = clear.backReflectance = 0.075;
    PaneLayer blind;
    blind.name = "blind";
    blind.thickness = 1e-4;
    blind.conductivity = 1e3;
    blind.transmittance = 0;
    blind.frontReflectance = blind.backReflectance = 0;
    blind.blind = b;
    g.panes = {clear, blind, clear};
    g.gaps = {GapLayer{"a", 0.02, {}}, GapLayer{"b", 0.02, {}}};
    return g;
}

TEST(VenetianBlind, StackWithABlindBetweenPanes)
{
    // A blind covering nothing: the two-flux sums give the panes' own
    // net-radiation figures at every angle.
    VenetianBlind none = aluminium(45);
    none.cover = 0;
    const LayeredGlazing open = glassBlindGlass(none);
    LayeredGlazing twoPanes;
    twoPanes.panes = {open.panes[0], open.panes[2]};
    twoPanes.gaps = {GapLayer{}};
    const ScatteringStack stack(open);
    for (double theta : {0.0, 30.0, 60.0, 85.0}) {
        const LayerStackOptics a = stack.at(theta * kDeg, 10 * kDeg), b = layeredOpticsAt(twoPanes, theta * kDeg);
        EXPECT_NEAR(a.transmittance, b.transmittance, 1e-9) << theta;
        EXPECT_NEAR(a.beamTransmittance, a.transmittance, 1e-12) << theta; // nothing scattered
        EXPECT_NEAR(a.absorbed[0], b.absorbed[0], 1e-9) << theta;
        EXPECT_NEAR(a.absorbed[1], 0.0, 1e-12) << theta;
        EXPECT_NEAR(a.absorbed[2], b.absorbed[1], 1e-9) << theta;
    }
    // The blind down: less passes, the blind takes some, all accounted for
    // whichever side the light comes from.
    const LayeredGlazing shaded = glassBlindGlass(aluminium(135)); // room edge high: against the sun
    EXPECT_EQ(layeredGlazingDefect(shaded), "");
    const ScatteringStack s(shaded);
    for (double theta : {0.0, 40.0, 70.0}) {
        const LayerStackOptics o = s.at(theta * kDeg, 40 * kDeg), plain = layeredOpticsAt(twoPanes, theta * kDeg);
        EXPECT_LT(o.transmittance, 0.7 * plain.transmittance) << theta;
        EXPECT_GT(o.absorbed[1], 0.0);
        EXPECT_LT(o.beamTransmittance, o.transmittance); // some leaves the slats diffuse
        double sum = o.transmittance + o.reflectance;
        for (double x : o.absorbed)
            sum += x;
        EXPECT_NEAR(sum, 1.0, 1e-9) << theta;
    }
    for (bool inside : {false, true}) {
        const LayerStackOptics d = s.diffuse(inside);
        double sum = d.transmittance + d.reflectance;
        for (double x : d.absorbed)
            sum += x;
        EXPECT_NEAR(sum, 1.0, 1e-9);
    }
    // The rating: a lower solar heat gain coefficient than the bare panes.
    EXPECT_LT(rateGlazing(shaded).shgc, rateGlazing(twoPanes).shgc - 0.1);
    // A blind is a layer between panes, not outside them.
    LayeredGlazing outside = shaded;
    std::swap(outside.panes[0], outside.panes[1]);
    EXPECT_NE(layeredGlazingDefect(outside).find("between panes"), std::string::npos);
}

} // namespace
