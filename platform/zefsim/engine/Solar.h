// Sun position, incidence on surfaces and irradiance on tilted surfaces.
//
// Angles inside are radians. Directions are unit vectors in a site frame:
// x east, y north, z up. Surface azimuths are measured from north, clockwise
// (east 90, south 180, west 270); tilt is the angle between the surface's
// outward normal and the zenith (0 a roof facing up, 90 a wall, 180 a floor
// facing down).
#pragma once

#include <array>

namespace zefsim::engine {

struct WeatherSite;

using Vector3 = std::array<double, 3>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180.0;
// Solar constant (W/m2) of the World Radiation Centre scale as used by
// Spencer's extraterrestrial series.
constexpr double kSolarConstant = 1367.0;

// Declination (radians) on day n (1-365) at `hour` (0-24, local), Spencer
// (1971) Fourier series, as given by Iqbal (1983) eq. 1.3.1 and Duffie &
// Beckman, "Solar Engineering of Thermal Processes", eq. 1.6.1b.
double solarDeclination(int dayOfYear, double hour = 12.0);
// Equation of time (minutes), Spencer (1971), Duffie & Beckman eq. 1.5.3.
double equationOfTime(int dayOfYear, double hour = 12.0);
// Extraterrestrial normal irradiance (W/m2), Spencer (1971), Duffie & Beckman eq. 1.4.1b.
double extraterrestrialNormal(int dayOfYear);
// Apparent solar time (hours) of a local standard time: standard time +
// 4 min per degree of longitude east of the time zone's meridian + the
// equation of time (Duffie & Beckman eq. 1.5.2).
double solarTime(double standardHour, int dayOfYear, double longitudeDeg, double timeZoneHours);

struct SunPosition
{
    bool up = false; // the sun is above the horizon during some of the hour
    double cosZenith = 0;
    double zenith = kPi / 2; // radians
    double azimuth = 0; // radians from north, clockwise
    Vector3 direction{0, 0, 0}; // towards the sun
    double sunlitFraction = 0; // part of the hour with the sun up
};

// The sun for an instant given by its hour angle (radians, negative before
// solar noon), latitude (radians) and declination (radians).
SunPosition sunAt(double hourAngle, double latitude, double declination);

// The sun for the weather hour ending at `hourEnding` (1-24, local standard
// time) of day n: its position at the midpoint of the hour, or, in the hours
// of sunrise and sunset, at the midpoint of the part of the hour when the sun
// is up (weather files give the radiation of the whole hour, which in those
// hours falls only in that part).
SunPosition sunForHour(const WeatherSite& site, int dayOfYear, int hourEnding);

// Outward unit normal of a surface from its tilt and azimuth (degrees).
Vector3 surfaceNormal(double tiltDeg, double azimuthDeg);
double dot(const Vector3& a, const Vector3& b);

struct TiltedIrradiance
{
    double beam = 0; // W/m2 on the surface
    double skyDiffuse = 0;
    double groundReflected = 0;
    double cosIncidence = 0; // of the beam, 0 when the surface faces away
    double total() const { return beam + skyDiffuse + groundReflected; }
};

// Irradiance on a tilted surface from the hour's direct normal, diffuse
// horizontal and global horizontal radiation. Sky diffuse: the anisotropic
// model of Perez, Ineichen, Seals, Michalsky and Stewart, "Modeling daylight
// availability and irradiance components from direct and global irradiance",
// Solar Energy 44(5), 1990 (circumsolar, horizon-brightening and isotropic
// parts; coefficients of its Table 6). Ground-reflected: isotropic with view
// factor (1 - cos tilt)/2.
TiltedIrradiance tiltedIrradiance(const SunPosition& sun, const Vector3& normal, double tiltDeg, double directNormal,
    double diffuseHorizontal, double globalHorizontal, double groundReflectance, int dayOfYear);

} // namespace zefsim::engine
