/*
 * Finds where the sun stands in a weather hour and how much radiation then reaches a tilted
 * surface. sunForHour turns the clock hour into hour angles through solarTime, cuts them to the
 * sunlit span and passes its midpoint to sunAt. The SunPosition it returns goes with a
 * surfaceNormal into tiltedIrradiance, whose normal and tiltDeg must describe the same surface:
 * the beam uses one, the view factors the other. No state is kept between calls.
 */
#include "Solar.h"

#include <algorithm>
#include <cmath>

#include "Weather.h"

namespace zefsim::engine {
namespace {

// Day angle (radians) of Spencer's series.
double dayAngle(int dayOfYear, double hour) { return 2.0 * kPi * (dayOfYear - 1 + (hour - 12.0) / 24.0) / 365.0; }

} // namespace

double solarDeclination(int dayOfYear, double hour)
{
    double g = dayAngle(dayOfYear, hour);
    return 0.006918 - 0.399912 * std::cos(g) + 0.070257 * std::sin(g) - 0.006758 * std::cos(2 * g) +
        0.000907 * std::sin(2 * g) - 0.002697 * std::cos(3 * g) + 0.00148 * std::sin(3 * g);
}

double equationOfTime(int dayOfYear, double hour)
{
    double g = dayAngle(dayOfYear, hour);
    // 229.18 turns the series' radians into minutes of time: 4 minutes per degree times 180/pi.
    return 229.18 *
        (0.000075 + 0.001868 * std::cos(g) - 0.032077 * std::sin(g) - 0.014615 * std::cos(2 * g) -
            0.04089 * std::sin(2 * g));
}

double extraterrestrialNormal(int dayOfYear)
{
    double g = dayAngle(dayOfYear, 12.0);
    return kSolarConstant *
        (1.000110 + 0.034221 * std::cos(g) + 0.001280 * std::sin(g) + 0.000719 * std::cos(2 * g) +
            0.000077 * std::sin(2 * g));
}

double solarTime(double standardHour, int dayOfYear, double longitudeDeg, double timeZoneHours)
{
    double meridian = 15.0 * timeZoneHours;
    // East is positive for both longitude and zone: at -74 degrees in zone -5 the meridian is -75,
    // so the sun runs 4 minutes ahead before the equation of time.
    return standardHour + (4.0 * (longitudeDeg - meridian) + equationOfTime(dayOfYear, standardHour)) / 60.0;
}

SunPosition sunAt(double hourAngle, double latitude, double declination)
{
    SunPosition sun;
    // Direction of the sun in the site frame (Duffie & Beckman eq. 1.6.5 for
    // the zenith; the horizontal components follow from the same rotation).
    double cd = std::cos(declination), sd = std::sin(declination);
    double cl = std::cos(latitude), sl = std::sin(latitude);
    double ch = std::cos(hourAngle), sh = std::sin(hourAngle);
    double up = cl * cd * ch + sl * sd;
    // Hour angles before noon are negative, so the minus sign puts the morning sun in the east.
    double east = -cd * sh;
    double north = sd * cl - cd * ch * sl;
    sun.direction = {east, north, up};
    // Rounding can carry the sum just past 1, where acos would give NaN.
    sun.cosZenith = std::clamp(up, -1.0, 1.0);
    sun.zenith = std::acos(sun.cosZenith);
    sun.azimuth = std::atan2(east, north);
    if (sun.azimuth < 0)
        sun.azimuth += 2 * kPi;
    sun.up = up > 0;
    sun.sunlitFraction = sun.up ? 1.0 : 0.0;
    return sun;
}

SunPosition sunForHour(const WeatherSite& site, int dayOfYear, int hourEnding)
{
    double latitude = site.latitude * kDegree;
    double midHour = hourEnding - 0.5;
    double declination = solarDeclination(dayOfYear, midHour);
    // Hour angles (radians) at the start and end of the hour.
    double solarStart = solarTime(hourEnding - 1.0, dayOfYear, site.longitude, site.timeZone);
    double w0 = (solarStart - 12.0) * 15.0 * kDegree;
    double w1 = w0 + 15.0 * kDegree;
    // Sunset hour angle (Duffie & Beckman eq. 1.6.10); polar day and night.
    double c = -std::tan(latitude) * std::tan(declination);
    // At latitude 70 and declination 23.45 degrees c is about -1.19: the sun never sets and ws is
    // pi. A ws of 0 leaves every hour without a sunlit span.
    double ws = c <= -1.0 ? kPi : c >= 1.0 ? 0.0 : std::acos(c);
    // The sunlit part of the hour; the hour angles are brought within a day of noon.
    auto wrap = [](double w) {
        while (w > kPi)
            w -= 2 * kPi;
        while (w < -kPi)
            w += 2 * kPi;
        return w;
    };
    // Both ends move by the same shift, so the hour stays 15 degrees wide and w1 may pass pi.
    double shift = wrap(w0) - w0;
    double a = std::max(w0 + shift, -ws), b = std::min(w1 + shift, ws);
    // With ws at 178 degrees, an hour from 179 to 194 is empty here; a turn back it runs from -181
    // to -166, sunlit from -178 on.
    if (b <= a) {
        // Crossing midnight: try the other side.
        a = std::max(w0 + shift - 2 * kPi, -ws);
        b = std::min(w1 + shift - 2 * kPi, ws);
    }
    if (b <= a) {
        SunPosition down = sunAt(w0 + 7.5 * kDegree, latitude, declination);
        down.up = false;
        down.sunlitFraction = 0;
        return down;
    }
    SunPosition sun = sunAt(0.5 * (a + b), latitude, declination);
    // An hour from 75 to 90 degrees with sunset at 80 gives a third, with the sun placed at 77.5.
    sun.sunlitFraction = (b - a) / (w1 - w0);
    // At the sunlit midpoint the sun is up by construction; guard the rounding.
    if (sun.cosZenith <= 0) {
        sun.cosZenith = 1e-6;
        sun.up = true;
    }
    return sun;
}

Vector3 surfaceNormal(double tiltDeg, double azimuthDeg)
{
    double t = tiltDeg * kDegree, a = azimuthDeg * kDegree;
    return {std::sin(t) * std::sin(a), std::sin(t) * std::cos(a), std::cos(t)};
}

double dot(const Vector3& a, const Vector3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

namespace {

// Perez et al. (1990), Table 6: brightness coefficients by sky clearness bin.
struct PerezBin
{
    double upper, f11, f12, f13, f21, f22, f23;
};
constexpr PerezBin kPerezBins[8] = {
    {1.065, -0.008, 0.588, -0.062, -0.060, 0.072, -0.022},
    {1.230, 0.130, 0.683, -0.151, -0.019, 0.066, -0.029},
    {1.500, 0.330, 0.487, -0.221, 0.055, -0.064, -0.026},
    {1.950, 0.568, 0.187, -0.295, 0.109, -0.152, 0.014},
    {2.800, 0.873, -0.392, -0.362, 0.226, -0.462, 0.001},
    {4.500, 1.132, -1.237, -0.412, 0.288, -0.823, 0.056},
    {6.200, 1.060, -1.600, -0.359, 0.264, -1.127, 0.131},
    {1e300, 0.678, -0.327, -0.250, 0.156, -1.377, 0.251},
};

// Relative optical air mass, Kasten and Young (1989).
double airMass(double zenith)
{
    // The cap keeps the base of the power positive; a negative one would give NaN. At 90 degrees
    // the air mass is about 38.
    double zd = std::min(zenith / kDegree, 90.0);
    return 1.0 / (std::cos(zd * kDegree) + 0.50572 * std::pow(96.07995 - zd, -1.6364));
}

} // namespace

TiltedIrradiance tiltedIrradiance(const SunPosition& sun, const Vector3& normal, double tiltDeg, double directNormal,
    double diffuseHorizontal, double globalHorizontal, double groundReflectance, int dayOfYear)
{
    TiltedIrradiance out;
    double cosTilt = std::cos(tiltDeg * kDegree), sinTilt = std::sin(tiltDeg * kDegree);
    double cosIncidence = sun.up ? dot(sun.direction, normal) : 0.0;
    out.cosIncidence = std::max(0.0, cosIncidence);
    out.beam = sun.up ? directNormal * out.cosIncidence : 0.0;
    out.groundReflected = globalHorizontal * groundReflectance * 0.5 * (1.0 - cosTilt);
    double isotropicView = 0.5 * (1.0 + cosTilt);
    // Clearness divides by the diffuse radiation, so none must return here, with beam and ground
    // parts already set.
    if (diffuseHorizontal <= 0)
        return out;
    if (!sun.up) {
        out.skyDiffuse = diffuseHorizontal * isotropicView;
        return out;
    }
    // Sky clearness and brightness (Perez et al. 1990, eqs. 1 and 2), zenith in radians.
    double z = sun.zenith;
    double kappaZ3 = 1.041 * z * z * z;
    // Diffuse 100, direct 500 and a zenith of 60 degrees give (6 + 1.196) / 2.196, about 3.28: the
    // row bounded by 4.5.
    double clearness = ((diffuseHorizontal + directNormal) / diffuseHorizontal + kappaZ3) / (1.0 + kappaZ3);
    double brightness = airMass(z) * diffuseHorizontal / extraterrestrialNormal(dayOfYear);
    const PerezBin* bin = &kPerezBins[7];
    // Rows ascend by upper bound, so the first one above the clearness is its bin.
    for (const PerezBin& candidate : kPerezBins)
        if (clearness < candidate.upper) {
            bin = &candidate;
            break;
        }
    double f1 = std::max(0.0, bin->f11 + bin->f12 * brightness + bin->f13 * z);
    double f2 = bin->f21 + bin->f22 * brightness + bin->f23 * z;
    double a = std::max(0.0, cosIncidence);
    // The floor, about 0.087, keeps a / b from growing without limit as the sun nears the horizon.
    double b = std::max(std::cos(85.0 * kDegree), sun.cosZenith);
    // For a flat roof with the sun above that floor a equals b and sinTilt is 0, so the result is
    // diffuseHorizontal itself.
    out.skyDiffuse = diffuseHorizontal * ((1.0 - f1) * isotropicView + f1 * a / b + f2 * sinTilt);
    // f2 can be negative and outweigh the other parts on a steep surface.
    out.skyDiffuse = std::max(0.0, out.skyDiffuse);
    return out;
}

} // namespace zefsim::engine
