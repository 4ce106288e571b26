// Solar geometry, sky model, glazing optics and conduction, each checked
// against an independent reference: closed-form cases, published worked
// examples and tables, or a second method computed here in double precision.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Conduction.h"
#include "engine/Glazing.h"
#include "engine/Matrix.h"
#include "engine/Solar.h"
#include "engine/Weather.h"

namespace zefsim::engine {
namespace {

// ---- conduction -------------------------------------------------------------------

Material slab(double thickness, double k, double rho, double c)
{
    Material m;
    m.name = "slab";
    m.thickness = thickness;
    m.conductivity = k;
    m.density = rho;
    m.specificHeat = c;
    return m;
}

TEST(Conduction, SteadyStateGivesTheSeriesConductance)
{
    Material r;
    r.name = "insulation";
    r.resistance = 25.075;
    std::vector<std::vector<Material>> constructions = {
        {slab(0.009, 0.14, 530, 900), slab(0.066, 0.040, 12, 840), slab(0.012, 0.16, 950, 840)},
        {r, slab(0.080, 1.13, 1400, 1000)},
        {slab(0.1, 0.51, 1400, 1000), r},
        {r},
    };
    for (const auto& layers : constructions) {
        double resistance = 0;
        for (const Material& m : layers)
            resistance += m.resistance > 0 ? m.resistance : m.thickness / m.conductivity;
        ConductionModel model(layers);
        EXPECT_NEAR(model.conductance(), 1.0 / resistance, 1e-12);
        // From any start, holding 20 C outside and 0 C inside for long
        // enough reaches the steady flux at both faces.
        ConductionModel::State s = model.steadyState(-5, 30);
        ConductionModel::Flux in, out;
        for (int h = 0; h < 2000; ++h) {
            model.fluxes(s, out, in);
            model.advance(s, 20, 0);
        }
        model.fluxes(s, out, in);
        EXPECT_NEAR(in.at(20, 0), 20.0 / resistance, 1e-9 + 1e-9 / resistance);
        EXPECT_NEAR(out.at(20, 0), 20.0 / resistance, 1e-9 + 1e-9 / resistance);
    }
    EXPECT_THROW(ConductionModel({Material{"nothing"}}), std::invalid_argument);
}

// Inside-face flux of a homogeneous slab, initially at 0 C, whose outside
// face rises linearly to 1 C over the first hour and stays there while the
// inside face stays at 0 C: the classical series solution for a step
// (Carslaw and Jaeger, "Conduction of Heat in Solids", 3.3),
// q(t) = k/L [1 + 2 sum (-1)^n exp(-n^2 pi^2 a t / L^2)], integrated over the ramp.
double rampResponse(double k, double L, double alpha, double t, double ramp)
{
    double a = std::min(t, ramp);
    double q = a;
    for (int n = 1; n < 400; ++n) {
        double lambda = n * n * kPi * kPi * alpha / (L * L);
        q += 2.0 * (n % 2 ? -1.0 : 1.0) / lambda * (std::exp(-lambda * (t - a)) - std::exp(-lambda * t));
    }
    return k / L * q / ramp;
}

TEST(Conduction, TransientMatchesTheSeriesSolution)
{
    struct Case
    {
        double thickness, k, rho, c;
    };
    for (Case c : {Case{0.1, 0.51, 1400, 1000}, Case{0.2, 1.13, 2000, 900}, Case{0.066, 0.040, 12, 840}}) {
        ConductionModel model({slab(c.thickness, c.k, c.rho, c.c)});
        double alpha = c.k / (c.rho * c.c);
        ConductionModel::State s = model.steadyState(0, 0);
        double peak = c.k / c.thickness;
        for (int h = 1; h <= 48; ++h) {
            ConductionModel::Flux in, out;
            model.fluxes(s, out, in);
            double q = in.at(1.0, 0.0);
            model.advance(s, 1.0, 0.0);
            EXPECT_NEAR(q, rampResponse(c.k, c.thickness, alpha, h * 3600.0, 3600.0), 0.01 * peak)
                << "thickness " << c.thickness << " hour " << h;
        }
    }
}

TEST(Conduction, StoredHeatChangeEqualsNetFlux)
{
    ConductionModel model({slab(0.009, 0.14, 530, 900), slab(0.0615, 0.04, 10, 1400), slab(0.1, 0.51, 1400, 1000)});
    ConductionModel::State s = model.steadyState(0, 0);
    double net = 0, before = model.storedHeat(s);
    // A smooth daily cycle; the end-of-step fluxes sum to the stored change
    // over whole cycles to within the trapezoid error.
    for (int h = 1; h <= 24 * 20; ++h) {
        double to = 10 * std::sin(2 * kPi * h / 24.0), ti = 20;
        ConductionModel::Flux in, out;
        model.fluxes(s, out, in);
        if (h > 24 * 10)
            net += (out.at(to, ti) - in.at(to, ti)) * 3600.0;
        else if (h == 24 * 10)
            before = model.storedHeat(s), net = 0;
        model.advance(s, to, ti);
        if (h == 24 * 10)
            before = model.storedHeat(s);
    }
    EXPECT_NEAR(net, model.storedHeat(s) - before, 1e-6 * std::fabs(before) + 1.0);
}

// ---- solar geometry --------------------------------------------------------------

TEST(Solar, PublishedWorkedExamples)
{
    // Duffie & Beckman, Example 1.5.1: Madison (89.4 W, Central time), 3
    // February, 10:30 standard time: E = -13.5 min, solar time 10:19.
    EXPECT_NEAR(equationOfTime(34), -13.5, 0.2);
    EXPECT_NEAR(solarTime(10.5, 34, -89.4, -6.0), 10.0 + 19.0 / 60.0, 0.5 / 60.0);
    // Example 1.6.1: latitude 43, declination -14, hour angle -22.5; a
    // surface tilted 45 facing 15 degrees west of south: incidence 35.
    SunPosition sun = sunAt(-22.5 * kDegree, 43 * kDegree, -14 * kDegree);
    // (The book gives cos = 0.818, rounded, and 35 degrees.)
    EXPECT_NEAR(dot(sun.direction, surfaceNormal(45, 195)), 0.818, 0.0015);
    // Solar noon: the zenith angle is latitude minus declination, the sun due south.
    SunPosition noon = sunAt(0, 40 * kDegree, 10 * kDegree);
    EXPECT_NEAR(noon.zenith / kDegree, 30.0, 1e-9);
    EXPECT_NEAR(noon.azimuth / kDegree, 180.0, 1e-9);
    // Afternoon sun stands in the west.
    EXPECT_GT(sunAt(45 * kDegree, 40 * kDegree, 0).azimuth / kDegree, 180.0);
}

// The sun's declination and equation of time by a second algorithm: the
// low-precision solar coordinates of the U.S. Naval Observatory (Astronomical
// Almanac), from the Julian day of year 2001.
void usnoSun(int dayOfYear, double& declinationDeg, double& equationMinutes)
{
    double d = 2451911.0 + (dayOfYear - 1) - 2451545.0; // 12:00 UT
    double g = (357.529 + 0.98560028 * d) * kDegree;
    double q = 280.459 + 0.98564736 * d;
    double l = (q + 1.915 * std::sin(g) + 0.020 * std::sin(2 * g)) * kDegree;
    double e = (23.439 - 0.00000036 * d) * kDegree;
    double ra = std::atan2(std::cos(e) * std::sin(l), std::cos(l)) / kDegree / 15.0; // hours
    declinationDeg = std::asin(std::sin(e) * std::sin(l)) / kDegree;
    double eq = std::fmod(q / 15.0 - ra, 24.0);
    if (eq > 12)
        eq -= 24;
    if (eq < -12)
        eq += 24;
    equationMinutes = eq * 60.0;
}

TEST(Solar, AgreesWithASecondAlgorithm)
{
    // Spencer's series describes an average year of its time; against the
    // almanac coordinates of 2001 it differs by less than a day's motion of
    // the sun: within a minute of time (a quarter degree of hour angle) and
    // half a degree of declination.
    for (int n = 1; n <= 365; ++n) {
        double declination, equation;
        usnoSun(n, declination, equation);
        ASSERT_NEAR(solarDeclination(n) / kDegree, declination, 0.5) << "day " << n;
        ASSERT_NEAR(equationOfTime(n), equation, 1.0) << "day " << n;
    }
    // Incidence by the closed form of Duffie & Beckman eq. 1.6.2 against the
    // vector form, over many positions and surfaces.
    for (double lat : {-35.0, 0.0, 39.8, 64.0})
        for (double dec : {-23.4, 0.0, 15.0})
            for (double w = -150; w <= 150; w += 25)
                for (double tilt : {0.0, 30.0, 90.0, 135.0})
                    for (double gammaSouth : {-90.0, 0.0, 15.0, 180.0}) {
                        double p = lat * kDegree, d = dec * kDegree, h = w * kDegree, b = tilt * kDegree,
                               g = gammaSouth * kDegree;
                        double closed = std::sin(d) * std::sin(p) * std::cos(b) -
                            std::sin(d) * std::cos(p) * std::sin(b) * std::cos(g) +
                            std::cos(d) * std::cos(p) * std::cos(b) * std::cos(h) +
                            std::cos(d) * std::sin(p) * std::sin(b) * std::cos(g) * std::cos(h) +
                            std::cos(d) * std::sin(b) * std::sin(g) * std::sin(h);
                        // Duffie & Beckman's surface azimuth is from south, west positive.
                        Vector3 normal = surfaceNormal(tilt, 180.0 + gammaSouth);
                        ASSERT_NEAR(dot(sunAt(h, p, d).direction, normal), closed, 1e-12);
                    }
}

TEST(Solar, SunlitPartsOfTheHoursAddUpToTheDayLength)
{
    WeatherSite site;
    site.latitude = 39.83;
    site.longitude = -104.65;
    site.timeZone = -7;
    for (int n : {1, 80, 172, 266, 355}) {
        double total = 0;
        for (int h = 1; h <= 24; ++h) {
            SunPosition s = sunForHour(site, n, h);
            total += s.sunlitFraction;
            if (s.up) {
                ASSERT_GT(s.cosZenith, 0.0);
            } else {
                ASSERT_EQ(s.sunlitFraction, 0.0);
            }
        }
        // Day length 2 ws / 15 (Duffie & Beckman eq. 1.6.11), declination at noon.
        double ws = std::acos(-std::tan(site.latitude * kDegree) * std::tan(solarDeclination(n)));
        EXPECT_NEAR(total, 2.0 * ws / kDegree / 15.0, 0.05) << "day " << n;
    }
}

// ---- sky model -------------------------------------------------------------------

TEST(Sky, PerezLimits)
{
    SunPosition sun = sunAt(-30 * kDegree, 40 * kDegree, 10 * kDegree);
    // A horizontal surface sees exactly the diffuse horizontal radiation.
    TiltedIrradiance flat = tiltedIrradiance(sun, surfaceNormal(0, 0), 0, 800, 120, 700, 0.2, 150);
    EXPECT_NEAR(flat.skyDiffuse, 120, 1e-9);
    EXPECT_NEAR(flat.groundReflected, 0, 1e-12);
    EXPECT_NEAR(flat.beam, 800 * sun.cosZenith, 1e-9);
    // A face looking straight down sees only the ground.
    TiltedIrradiance down = tiltedIrradiance(sun, surfaceNormal(180, 0), 180, 800, 120, 700, 0.2, 150);
    EXPECT_NEAR(down.skyDiffuse, 0, 1e-9);
    EXPECT_NEAR(down.groundReflected, 0.2 * 700, 1e-9);
    EXPECT_EQ(down.beam, 0);
    // Clear sky: a wall facing the sun gets more than the isotropic sky
    // (circumsolar), one facing away less than its isotropic share plus the
    // horizon band.
    TiltedIrradiance toward = tiltedIrradiance(sun, surfaceNormal(90, sun.azimuth / kDegree), 90, 850, 90, 700, 0, 150);
    EXPECT_GT(toward.skyDiffuse, 0.5 * 90);
    // Night: no beam, diffuse isotropic.
    SunPosition night = sunAt(kPi, 40 * kDegree, 0);
    TiltedIrradiance dark = tiltedIrradiance(night, surfaceNormal(90, 180), 90, 0, 10, 10, 0.2, 150);
    EXPECT_EQ(dark.beam, 0);
    EXPECT_NEAR(dark.skyDiffuse, 5, 1e-12);
}

// The brightness coefficients of Perez, Ineichen, Seals, Michalsky and Stewart,
// "Modeling daylight availability and irradiance components from direct and
// global irradiance", Solar Energy 44(5), 1990, Table 6, copied here from the
// paper: upper clearness of the bin, then f11 f12 f13 f21 f22 f23.
struct PublishedPerezBin
{
    double upper, f11, f12, f13, f21, f22, f23;
};
constexpr PublishedPerezBin kPublishedPerez[8] = {
    {1.065, -0.008, 0.588, -0.062, -0.060, 0.072, -0.022},
    {1.230, 0.130, 0.683, -0.151, -0.019, 0.066, -0.029},
    {1.500, 0.330, 0.487, -0.221, 0.055, -0.064, -0.026},
    {1.950, 0.568, 0.187, -0.295, 0.109, -0.152, 0.014},
    {2.800, 0.873, -0.392, -0.362, 0.226, -0.462, 0.001},
    {4.500, 1.132, -1.237, -0.412, 0.288, -0.823, 0.056},
    {6.200, 1.060, -1.600, -0.359, 0.264, -1.127, 0.131},
    {1e300, 0.678, -0.327, -0.250, 0.156, -1.377, 0.251},
};

// One hour's sky, set up by hand from the clearness, brightness and zenith
// wanted: the sun due south at zenith z, the radiation that gives them on day
// `kDay`, and the sky model's answer on a few surfaces.
struct PerezSky
{
    static constexpr int kDay = 100;
    double z, diffuse, direct;
    SunPosition sun;

    PerezSky(double clearness, double brightness, double zenith) : z(zenith)
    {
        // Extraterrestrial normal irradiance, Spencer's series at noon, and the
        // air mass of Kasten and Young (1989), both written out here.
        const double g = 2.0 * kPi * (kDay - 1) / 365.0;
        const double io = 1367.0 *
            (1.000110 + 0.034221 * std::cos(g) + 0.001280 * std::sin(g) + 0.000719 * std::cos(2 * g) +
                0.000077 * std::sin(2 * g));
        const double zd = z * 180.0 / kPi;
        const double m = 1.0 / (std::cos(z) + 0.50572 * std::pow(96.07995 - zd, -1.6364));
        diffuse = brightness * io / m; // brightness = m D / Io
        const double k = 1.041 * z * z * z; // clearness = ((D + I)/D + k)/(1 + k)
        direct = diffuse * (clearness * (1.0 + k) - k - 1.0);
        sun.up = true;
        sun.zenith = z;
        sun.cosZenith = std::cos(z);
        sun.azimuth = kPi;
        sun.direction = {0.0, -std::sin(z), std::cos(z)};
        sun.sunlitFraction = 1.0;
    }
    // Sky diffuse on a surface of the given tilt and azimuth (degrees).
    double on(double tilt, double azimuth) const
    {
        const double t = tilt * kPi / 180.0, a = azimuth * kPi / 180.0;
        const Vector3 n{std::sin(t) * std::sin(a), std::sin(t) * std::cos(a), std::cos(t)};
        return tiltedIrradiance(sun, n, tilt, direct, diffuse, diffuse + direct * sun.cosZenith, 0.0, kDay).skyDiffuse;
    }
    // The circumsolar and horizon coefficients F1 and F2 the model used, read
    // back from a wall facing the sun and one facing away: the away wall sees
    // D ((1 - F1)/2 + F2), the sunny one D F1 tan z more.
    std::pair<double, double> f1f2() const
    {
        const double away = on(90, 0), toward = on(90, 180);
        const double f1 = (toward - away) / (diffuse * std::tan(z));
        return {f1, away / diffuse - 0.5 * (1.0 - f1)};
    }
};

// Every coefficient of every clearness bin, read back point by point: at
// three (brightness, zenith) points of a bin F1 = f11 + f12 brightness + f13 z
// and F2 likewise, which gives the six coefficients.
TEST(Sky, PerezCoefficientsMatchThePublishedTable)
{
    const double clearness[8] = {1.03, 1.15, 1.36, 1.72, 2.4, 3.6, 5.3, 8.0};
    const double d0 = 0.15, d1 = 0.25, z0 = 0.5, z1 = 1.0;
    for (int i = 0; i < 8; ++i) {
        const auto [a1, a2] = PerezSky(clearness[i], d0, z0).f1f2();
        const auto [b1, b2] = PerezSky(clearness[i], d1, z0).f1f2();
        const auto [c1, c2] = PerezSky(clearness[i], d0, z1).f1f2();
        const double f12 = (b1 - a1) / (d1 - d0), f13 = (c1 - a1) / (z1 - z0);
        const double f22 = (b2 - a2) / (d1 - d0), f23 = (c2 - a2) / (z1 - z0);
        const PublishedPerezBin& p = kPublishedPerez[i];
        EXPECT_NEAR(a1 - f12 * d0 - f13 * z0, p.f11, 1e-9) << "bin " << i + 1;
        EXPECT_NEAR(f12, p.f12, 1e-9) << "bin " << i + 1;
        EXPECT_NEAR(f13, p.f13, 1e-9) << "bin " << i + 1;
        EXPECT_NEAR(a2 - f22 * d0 - f23 * z0, p.f21, 1e-9) << "bin " << i + 1;
        EXPECT_NEAR(f22, p.f22, 1e-9) << "bin " << i + 1;
        EXPECT_NEAR(f23, p.f23, 1e-9) << "bin " << i + 1;
    }
}

// One sky value per clearness bin on a roof tilted 40 degrees facing
// south-west, computed here from the model's formula and the published table.
// The clearnesses lie just inside the bins' edges, so that a clearness
// computed a little off puts the hour into the neighbouring bin.
TEST(Sky, PerezSkyValuePerClearnessBin)
{
    const double clearness[8] = {1.064, 1.066, 1.499, 1.949, 2.799, 2.801, 6.199, 6.201};
    const double brightness = 0.2, zenith = 0.7, tilt = 40, azimuth = 225;
    for (int i = 0; i < 8; ++i) {
        const PerezSky sky(clearness[i], brightness, zenith);
        const PublishedPerezBin& p = kPublishedPerez[i];
        const double f1 = std::max(0.0, p.f11 + p.f12 * brightness + p.f13 * zenith);
        const double f2 = p.f21 + p.f22 * brightness + p.f23 * zenith;
        const double t = tilt * kPi / 180.0, a = azimuth * kPi / 180.0;
        // Incidence of the sun (due south at the zenith angle) on the roof.
        const double cosIncidence = std::sin(t) * std::sin(zenith) * -std::cos(a) + std::cos(t) * std::cos(zenith);
        const double expected = sky.diffuse *
            ((1.0 - f1) * 0.5 * (1.0 + std::cos(t)) +
                f1 * std::max(0.0, cosIncidence) / std::max(std::cos(85.0 * kPi / 180.0), std::cos(zenith)) +
                f2 * std::sin(t));
        EXPECT_NEAR(sky.on(tilt, azimuth), expected, 1e-9 * sky.diffuse) << "bin " << i + 1;
    }
}

// Annual irradiance on the walls and roof of a building in Denver by a second
// sky model, Hay and Davies (1980) as given by Duffie & Beckman eq. 2.16.4,
// with the incidence from the closed form of eq. 1.6.2: the two anisotropic
// models agree on annual totals to a few per cent.
TEST(Sky, AnnualTotalsAgreeWithHayDavies)
{
    WeatherYear w = readEpw(std::filesystem::path(TALVANE_WEATHER_DIR) / "DRYCOLDTMY.epw");
    struct Face
    {
        double tilt, azimuth, perez = 0, hay = 0;
    };
    Face faces[] = {{90, 0}, {90, 90}, {90, 180}, {90, 270}, {0, 0}};
    double ghi = 0;
    for (int h = 0; h < kHoursPerYear; ++h) {
        const WeatherHour& x = w.hours[h];
        int n = h / 24 + 1;
        SunPosition sun = sunForHour(w.site, n, x.hour);
        ghi += x.globalHorizontal;
        double io = extraterrestrialNormal(n);
        double anisotropy = std::min(1.0, x.directNormal / io);
        for (Face& f : faces) {
            f.perez += tiltedIrradiance(sun, surfaceNormal(f.tilt, f.azimuth), f.tilt, x.directNormal,
                x.diffuseHorizontal, x.globalHorizontal, 0.2, n)
                           .total();
            double b = f.tilt * kDegree;
            double cosTheta = sun.up ? std::max(0.0, dot(sun.direction, surfaceNormal(f.tilt, f.azimuth))) : 0.0;
            double rb = sun.up ? cosTheta / std::max(sun.cosZenith, std::cos(85 * kDegree)) : 0.0;
            f.hay += x.directNormal * cosTheta +
                x.diffuseHorizontal * (anisotropy * rb + (1 - anisotropy) * 0.5 * (1 + std::cos(b))) +
                x.globalHorizontal * 0.2 * 0.5 * (1 - std::cos(b));
        }
    }
    // Perez's horizon band, which Hay-Davies lacks, adds most on the north
    // wall (only diffuse reaches it).
    for (const Face& f : faces) {
        std::printf("tilt %.0f azimuth %.0f: Perez %.0f, Hay-Davies %.0f kWh/m2\n", f.tilt, f.azimuth, f.perez / 1e3,
            f.hay / 1e3);
        if (f.tilt == 90 && f.azimuth == 0) {
            EXPECT_GT(f.perez, f.hay);
            EXPECT_LT(f.perez, 1.2 * f.hay);
        } else {
            EXPECT_NEAR(f.perez / f.hay, 1.0, 0.08) << "tilt " << f.tilt << " azimuth " << f.azimuth;
        }
    }
    // The horizontal total returns the file's global horizontal radiation.
    EXPECT_NEAR(faces[4].perez / ghi, 1.0, 0.02);
    // South gets most, north least; east and west in between.
    EXPECT_GT(faces[2].perez, faces[1].perez);
    EXPECT_GT(faces[1].perez, faces[0].perez);
    EXPECT_GT(faces[3].perez, faces[0].perez);
}

// ---- glazing ---------------------------------------------------------------------

TEST(Glazing, DerivedConstantsMatchThePublishedGlass)
{
    // The clear glass of the envelope test cases: 3.175 mm with normal
    // transmittance 0.86156 and reflectance 0.07846 is published with index
    // of refraction 1.526 and extinction coefficient 0.0196 /mm.
    PaneOptics pane = paneOpticsFromNormal(0.86156, 0.07846);
    EXPECT_NEAR(pane.refractiveIndex, 1.526, 0.002);
    EXPECT_NEAR(pane.absorptionDepth, 0.0196 * 3.175, 0.001);
    // Normal incidence returns the pane's own properties; two panes follow
    // the closed form T^2 / (1 - R^2).
    Optical one = paneAt(pane, 0);
    EXPECT_NEAR(one.transmittance, 0.86156, 1e-9);
    EXPECT_NEAR(one.reflectance, 0.07846, 1e-9);
    StackOptics two = stackAt(pane, 2, 0);
    EXPECT_NEAR(two.transmittance, 0.86156 * 0.86156 / (1 - 0.07846 * 0.07846), 1e-9);
    EXPECT_THROW(paneOpticsFromNormal(0.9, 0.2), std::invalid_argument);
    EXPECT_THROW(paneOpticsFromNormal(0.0, 0.1), std::invalid_argument);
}

// Two panes by following light packets through the four faces and two
// glass layers until no energy is left: a second method for the closed forms.
StackOptics traceTwoPanes(const PaneOptics& pane, double incidence)
{
    double ct = std::sqrt(1.0 - std::pow(std::sin(incidence) / pane.refractiveIndex, 2));
    double tau = std::exp(-pane.absorptionDepth / ct);
    double ci = std::cos(incidence), n = pane.refractiveIndex;
    double rs = std::pow((ci - n * ct) / (ci + n * ct), 2), rp = std::pow((n * ci - ct) / (n * ci + ct), 2);
    StackOptics out;
    for (double r : {rs, rp}) {
        // Light arriving at face f (0-3) moving right (0) or left (1), bounce
        // round after bounce round; media: glass between faces 0 and 1, the
        // gap between 1 and 2, glass between 2 and 3.
        double arrive[4][2] = {{1, 0}, {0, 0}, {0, 0}, {0, 0}};
        double t = 0, refl = 0, a[2] = {0, 0};
        for (int round = 0; round < 100000; ++round) {
            double next[4][2] = {};
            double left = 0;
            auto travel = [&](int face, int dir, double e) {
                // Leaves face `face` moving `dir` through the medium beyond it.
                if (dir == 0 && face == 3) {
                    t += e;
                    return;
                }
                if (dir == 1 && face == 0) {
                    refl += e;
                    return;
                }
                int medium = dir == 0 ? face : face - 1;
                if (medium != 1) {
                    a[medium / 2] += e * (1 - tau);
                    e *= tau;
                }
                next[dir == 0 ? face + 1 : face - 1][dir] += e;
            };
            for (int f = 0; f < 4; ++f)
                for (int dir = 0; dir < 2; ++dir) {
                    double e = arrive[f][dir];
                    if (e == 0)
                        continue;
                    travel(f, 1 - dir, r * e);
                    travel(f, dir, (1 - r) * e);
                }
            for (int f = 0; f < 4; ++f)
                for (int dir = 0; dir < 2; ++dir) {
                    arrive[f][dir] = next[f][dir];
                    left += next[f][dir];
                }
            if (left < 1e-18)
                break;
        }
        out.transmittance += 0.5 * t;
        out.reflectance += 0.5 * refl;
        out.absorbed[0] += 0.5 * a[0];
        out.absorbed[1] += 0.5 * a[1];
    }
    return out;
}

TEST(Glazing, ClosedFormsAgreeWithTracedLight)
{
    for (auto [t, r] : {std::pair{0.86156, 0.07846}, std::pair{0.834, 0.075}}) {
        PaneOptics pane = paneOpticsFromNormal(t, r);
        for (double deg = 0; deg <= 85; deg += 5) {
            StackOptics closed = stackAt(pane, 2, deg * kDegree);
            StackOptics traced = traceTwoPanes(pane, deg * kDegree);
            ASSERT_NEAR(closed.transmittance, traced.transmittance, 1e-9) << deg;
            ASSERT_NEAR(closed.reflectance, traced.reflectance, 1e-9) << deg;
            ASSERT_NEAR(closed.absorbed[0], traced.absorbed[0], 1e-9) << deg;
            ASSERT_NEAR(closed.absorbed[1], traced.absorbed[1], 1e-9) << deg;
            ASSERT_NEAR(
                closed.transmittance + closed.reflectance + closed.absorbed[0] + closed.absorbed[1], 1.0, 1e-12);
        }
        EXPECT_NEAR(stackAt(pane, 2, kPi / 2).transmittance, 0.0, 1e-12);
        // Hemispherical values: between those at 50 and 65 degrees, and the
        // table interpolates between whole degrees.
        GlazingTable table(pane, 2);
        EXPECT_LT(table.diffuse().transmittance, stackAt(pane, 2, 50 * kDegree).transmittance);
        EXPECT_GT(table.diffuse().transmittance, stackAt(pane, 2, 65 * kDegree).transmittance);
        EXPECT_NEAR(
            table.at(std::cos(37.5 * kDegree)).transmittance, stackAt(pane, 2, 37.5 * kDegree).transmittance, 1e-4);
    }
}

TEST(Matrix, ExponentialAndSolve)
{
    // exp of a rotation generator is the rotation.
    Matrix m(2, 2);
    m(0, 1) = -1.0;
    m(1, 0) = 1.0;
    Matrix e = exponential(m);
    EXPECT_NEAR(e(0, 0), std::cos(1.0), 1e-14);
    EXPECT_NEAR(e(1, 0), std::sin(1.0), 1e-14);
    // A stiff diagonal one.
    Matrix d(2, 2);
    d(0, 0) = -200.0;
    d(1, 1) = 3.0;
    Matrix f = exponential(d);
    EXPECT_NEAR(f(0, 0) / std::exp(-200.0), 1.0, 1e-10);
    EXPECT_NEAR(f(1, 1), std::exp(3.0), 1e-11);
    // Pivoting needed: a zero in the first diagonal place.
    Matrix a(3, 3);
    double values[3][3] = {{0, 2, 1}, {1, 1, 1}, {2, 1, 3}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a(i, j) = values[i][j];
    LuSolver lu;
    ASSERT_TRUE(lu.factor(a));
    std::vector<double> x = {7, 6, 13}; // solution 1, 2, 3
    lu.solve(x);
    EXPECT_NEAR(x[0], 1, 1e-12);
    EXPECT_NEAR(x[1], 2, 1e-12);
    EXPECT_NEAR(x[2], 3, 1e-12);
}

// The solver works only through the non-zero entries: a matrix of the heat
// balances' kind (pairs of faces, then a dense block) whose row exchanges
// come after zeros were passed over, solved for a known answer.
TEST(Physics, SparseSolveWithLateRowExchangesFindsTheKnownAnswer)
{
    const std::size_t n = 7;
    Matrix a(n, n);
    // Face pairs (0, 1), (2, 3): the outer face meets only its inner one;
    // the inner faces and the air (4-6) meet everything inside. Small
    // diagonals force exchanges in the later columns.
    const double values[7][7] = {
        {2, 5, 0, 0, 0, 0, 0},
        {1, 0.1, 0, 3, 0.2, 0, 4},
        {0, 0, 0.5, 6, 0, 0, 0},
        {0, 2, 1, 0.05, 0, 3, 1},
        {0, 0, 0, 0, 0.01, 7, 2},
        {0, 3, 0, 1, 5, 0.3, 0},
        {0, 1, 0, 2, 1, 0, 9},
    };
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            a(i, j) = values[i][j];
    const std::vector<double> answer = {1, -2, 3, 0.5, -1, 2, 4};
    std::vector<double> b(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j)
            b[i] += a(i, j) * answer[j];
    LuSolver lu;
    lu.reserve(n);
    ASSERT_TRUE(lu.factor(a));
    for (int round = 0; round < 2; ++round) { // the factors serve again
        std::vector<double> x = b;
        lu.solve(x);
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_NEAR(x[i], answer[i], 1e-12) << i;
    }
    // Factoring another matrix of the same size replaces the pattern.
    Matrix identity = Matrix::identity(n);
    ASSERT_TRUE(lu.factor(identity));
    std::vector<double> x = b;
    lu.solve(x);
    EXPECT_EQ(x, b);
}

} // namespace
} // namespace zefsim::engine
