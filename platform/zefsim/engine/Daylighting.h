// Daylighting: the daylight at a space's reference points hour by hour, the
// glare its windows give there, and the lighting control that dims the
// space's lights by it.
//
// Method (split flux, as in the BRE daylight-factor method of Hopkinson,
// Petherbridge and Longmore, "An empirical formula for the computation of
// the indirect component of daylight factor", Trans. Illum. Eng. Soc. 19,
// 1954):
// - sky component: the light a reference point's horizontal work plane gets
//   straight from the sky through each window, integrated over the window's
//   polygon (triangles cut into small elements, each its solid angle times
//   the sky's luminance in its direction times the glass's angular
//   transmittance) for the CIE standard overcast sky, L = Lz (1 + 2 sin a) / 3
//   (Moon and Spencer 1942). This daylight factor depends on the geometry
//   only and is worked out once; each hour it is scaled by the sky diffuse
//   illuminance the window's plane gets this hour (the anisotropic sky of
//   Solar.h, after the shades outside) over the ratio of plane to horizontal
//   illuminance the overcast sky would give that plane;
// - internally reflected component: the flux through the windows, split
//   into the downward part (sky and sun, first reflected by the floor and
//   the lower half of the walls) and the upward part (ground-reflected,
//   first reflected by the ceiling and the upper half of the walls), spread
//   over the room's inside area A: E = (Fdown Rfw + Fup Rcw) / (A (1 - R)),
//   R the area-weighted mean reflectance; the sun's beam counts only here;
// - light from radiation by luminous efficacies: beam 95, sky diffuse 120,
//   ground-reflected 110 lm/W (round values of the measured means reviewed by
//   Littlefair, "The luminous efficacy of daylight: a review", Lighting Res.
//   Technol. 17(4), 1985);
// - glare: the daylight glare index of Hopkinson (the Cornell formula,
//   Hopkinson 1972, "Glare from daylighting in buildings", Applied
//   Ergonomics 3), G = 10 log10 sum 0.478 Lw^1.6 Omega^0.8 / (Lb + 0.07
//   omega^0.5 Lw), with omega the window's solid angle, Omega that solid
//   angle weighted by Guth's position index (IES Lighting Handbook), Lw the
//   window's luminance (the light it transmits over pi) and Lb the
//   background's (the internally reflected illuminance over pi).
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Solar.h"

namespace zefsim::engine {

enum class LightControl { continuous, continuousOff, stepped };

// A daylighting reference point: where the daylight is measured, the part
// of the space's lights it controls, its set point and how it dims.
struct DaylightPoint
{
    Vector3 position{}; // site frame, the unit of the windows' polygons
    double zoneFraction = 1; // part of the space's lighting it controls
    double setPoint = 538; // lux
    LightControl control = LightControl::continuous;
};

struct Daylighting
{
    std::vector<DaylightPoint> points; // one or two
    double minPowerFraction = 0.3; // a continuous dimmer's power at its least light
    double minLightFraction = 0.2; // its least light
    int steps = 1; // of a stepped control
    double stepProbability = 1; // that a stepped control is switched as the daylight asks
    // Set: the windows' shades close when the glare index at a point
    // exceeds it.
    std::optional<double> maxGlare;
    double viewAzimuth = 0; // degrees from north, clockwise: the occupants' line of sight (glare)
};

// Luminous efficacies, lm/W.
inline constexpr double kBeamEfficacy = 95, kSkyEfficacy = 120, kGroundEfficacy = 110;

enum class SkyDistribution { uniform, cieOvercast };

// Illuminance on the horizontal plane at `point` from the sky seen through
// `polygon` (a convex window whose outward normal is `normal`), as a
// fraction of the sky's unobstructed horizontal illuminance; the glass's
// transmittance by cosine of incidence over its normal value is
// `angular` (none: an open hole).
double skyDaylightFactor(const Vector3& point, const std::vector<Vector3>& polygon, const Vector3& normal,
    SkyDistribution sky, const std::function<double(double)>& angular = {});
// The sky's illuminance on an unobstructed plane of this outward normal
// over its horizontal illuminance (a vertical plane under the overcast sky:
// 0.396).
double planeSkyRatio(const Vector3& normal, SkyDistribution sky);

// Guth's position index of a glare source at `alpha` degrees from the
// vertical (the plane through the line of sight and the source) and `beta`
// degrees from the line of sight.
double guthPositionIndex(double alphaDeg, double betaDeg);
struct GlareView
{
    double solidAngle = 0; // sr, the window seen from the point
    double weighted = 0; // sr, each part over its position index squared
};
// A window seen from `point` looking horizontally towards `viewAzimuth`
// (degrees from north, clockwise); only what lies in front of the eye counts.
GlareView glareView(
    const Vector3& point, const std::vector<Vector3>& polygon, const Vector3& normal, double viewAzimuthDeg);
struct GlareSource
{
    double luminance = 0; // cd/m2
    GlareView view;
};
// The daylight glare index of the sources against a background luminance
// (cd/m2); 0 with no source that gives light.
double daylightGlareIndex(std::span<const GlareSource> sources, double background);

// The fraction of a point's lights' power the control draws with
// `daylight` lux at a set point of `setPoint` lux.
double lightingPowerFraction(const Daylighting& d, LightControl control, double setPoint, double daylight);
// The space's lights' power fraction from its points' daylight.
double spaceLightingFraction(const Daylighting& d, std::span<const double> illuminance);

// A window's light in an hour: its incident radiation (W/m2, after the
// shades outside), the glass's beam transmittance at the hour's incidence
// over its normal value, and its visible transmittance at normal incidence
// with the shades and switching of the hour.
struct WindowLight
{
    double sky = 0, ground = 0, beam = 0;
    double beamAngular = 0;
    double visible = 0;
};

// The fixed part of a space's daylight: the daylight factors and glare
// views of each window at each point, and the room's reflectances.
class DaylightModel
{
public:
    struct Window
    {
        std::string name;
        std::vector<Vector3> polygon;
        Vector3 normal{};
        double area = 0; // m2 of glass
        double diffuseAngular = 1; // diffuse transmittance over the normal one
        std::function<double(double)> angular; // transmittance by cosine of incidence over the normal one
    };
    struct Room
    {
        double lowerArea = 0, lowerReflectance = 0; // floor and the lower half of the walls
        double upperArea = 0, upperReflectance = 0; // ceiling and the upper half
        double windowArea = 0; // takes no light back
    };
    DaylightModel() = default;
    // Throws std::invalid_argument naming the window without a polygon.
    DaylightModel(const Daylighting& daylighting, std::vector<Window> windows, const Room& room);
    bool empty() const { return points_ == 0; }
    // The hour's illuminance (lux) at each point, and the glare index: the
    // larger of the points'.
    void hour(std::span<const WindowLight> light, std::span<double> illuminance, double& glare) const;
    const Daylighting& daylighting() const { return daylighting_; }

private:
    Daylighting daylighting_;
    std::size_t points_ = 0;
    std::vector<Window> windows_;
    std::vector<double> factor_; // [point * windows + window]: overcast daylight factor
    std::vector<double> planeRatio_; // of each window
    std::vector<GlareView> views_; // [point * windows + window]
    double lowerWeight_ = 0, upperWeight_ = 0; // reflectance over (A (1 - R)), 1/m2
    mutable std::vector<GlareSource> sources_;
};

} // namespace zefsim::engine
