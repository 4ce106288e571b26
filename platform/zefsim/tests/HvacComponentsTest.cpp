// Component models of the systems and plant simulation, each checked against
// a case worked by hand (the working is in the comments) or against the
// published tables of ASHRAE Handbook of Fundamentals (2017), chapter 1.
#include <cmath>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "HvacFixtures.h"
#include "engine/Coils.h"
#include "engine/Curves.h"
#include "engine/Economics.h"
#include "engine/EconomicsLifeCycle.h"
#include "engine/Fans.h"
#include "engine/Hvac.h"
#include "engine/Plant.h"
#include "engine/Psychrometrics.h"
#include "engine/RunCalendar.h"

namespace zefsim::engine {
namespace {

// ---- psychrometrics ---------------------------------------------------------------

// Saturation pressures of ASHRAE Fundamentals 2017, ch. 1, Table 3 (kPa).
TEST(Psychrometrics, SaturationPressureMatchesTheHandbookTable)
{
    struct Row
    {
        double t, kPa;
    };
    const std::vector<Row> table = {{-40, 0.012850}, {-10, 0.25987}, {0, 0.61121}, {10, 1.2282}, {20, 2.3392},
        {25, 3.1699}, {30, 4.2467}, {50, 12.352}, {100, 101.42}};
    for (const Row& r : table) {
        SCOPED_TRACE(r.t);
        EXPECT_NEAR(psychro::saturationPressure(r.t) / 1000.0, r.kPa, r.kPa * 5e-4);
        EXPECT_NEAR(psychro::saturationTemperature(r.kPa * 1000.0), r.t, 0.02);
    }
    EXPECT_THROW(psychro::saturationPressure(250.0), std::invalid_argument);
}

// Saturated air at 101.325 kPa, Table 2: humidity ratio, enthalpy (kJ/kg da)
// and the dry-air volume (m3/kg da). The table includes the enhancement factor,
// which the ideal-gas relations leave out (about +0.4 % on Ws).
TEST(Psychrometrics, SaturatedAirMatchesTheHandbookTable)
{
    struct Row
    {
        double t, ws, hs, va;
    };
    const std::vector<Row> table = {
        {0, 0.003789, 9.475, 0.7734}, {20, 0.014758, 57.544, 0.8301}, {30, 0.027329, 100.006, 0.8585}};
    for (const Row& r : table) {
        SCOPED_TRACE(r.t);
        const double ws = psychro::saturationHumidityRatio(r.t);
        EXPECT_NEAR(ws, r.ws, r.ws * 6e-3);
        EXPECT_NEAR(psychro::enthalpy(r.t, r.ws) / 1000.0, r.hs, 0.1);
        EXPECT_NEAR(psychro::specificVolume(r.t, 0.0), r.va, 5e-4);
        EXPECT_NEAR(psychro::relativeHumidity(r.t, ws), 1.0, 1e-12);
    }
}

// Handbook example (ch. 1, "moist air property tables" example 2, worked here):
// 30 C dry bulb, 25 C wet bulb at 101.325 kPa. Ws* = 0.621945 * 3.1699 /
// (101.325 - 3.1699) = 0.020086; W = ((2501 - 2.326*25) * 0.020086 - 1.006 * 5)
// / (2501 + 1.86*30 - 4.186*25) = 44.037 / 2452.15 = 0.017959;
// h = 1.006*30 + 0.017959 * (2501 + 1.86*30) = 30.18 + 45.92 = 76.10 kJ/kg.
TEST(Psychrometrics, WetBulbExampleWorkedByHand)
{
    const double w = psychro::humidityRatioFromWetBulb(30.0, 25.0);
    EXPECT_NEAR(w, 0.017959, 2e-5);
    EXPECT_NEAR(psychro::enthalpy(30.0, w) / 1000.0, 76.10, 0.05);
    EXPECT_NEAR(psychro::wetBulb(30.0, w), 25.0, 1e-4);
    // Saturated air: the wet bulb is the dry bulb; below freezing over ice.
    EXPECT_NEAR(psychro::wetBulb(15.0, psychro::saturationHumidityRatio(15.0)), 15.0, 1e-4);
    EXPECT_NEAR(psychro::wetBulb(-5.0, psychro::saturationHumidityRatio(-5.0)), -5.0, 1e-4);
    // Moist air density at 20 C, 50 %: (1 + W) / v.
    const double w50 = psychro::humidityRatioFromRh(20.0, 0.5);
    EXPECT_NEAR(w50, 0.621945 * 1169.6 / (101325 - 1169.6), 1e-5);
    EXPECT_NEAR(psychro::density(20.0, w50), 1.199, 0.002);
    EXPECT_NEAR(psychro::pressureAtElevation(1500.0), 84556.0, 30.0); // Table 1: 84.556 kPa
    EXPECT_NEAR(psychro::temperatureFromEnthalpy(psychro::enthalpy(23.0, 0.009), 0.009), 23.0, 1e-12);
    // Table 2 hs at 20 C; the missing enhancement factor moves the answer by about 0.04 K.
    EXPECT_NEAR(psychro::saturationTemperatureFromEnthalpy(57544.0), 20.0, 0.05);
}

// ---- curves -----------------------------------------------------------------------

TEST(Curves, EachFormEvaluatesItsPolynomial)
{
    struct Case
    {
        int type;
        std::array<double, 6> c;
        double x, y, expected;
    };
    const std::vector<Case> cases = {
        {1, {2, 3}, 4, 0, 2 + 12}, // linear
        {2, {1, 2, 0, 3}, 2, 5, 1 + 4 + 15}, // bi-linear uses c4 for y
        {3, {1, 2, 3}, 2, 0, 1 + 4 + 12}, // quadratic
        {5, {1, 2, 3, 4}, 2, 0, 1 + 4 + 12 + 32}, // cubic uses c4 for x^3
        {4, {1, 2, 3, 4, 5, 6}, 2, 3, 1 + 4 + 12 + 12 + 45 + 36}, // bi-quadratic
        {11, {0, 1}, 10, 0, 10}, // CUBIC-T is a cubic
        {13, {0, 0, 1}, 3, 0, 9}, // QUADRATIC-DT is a quadratic
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type);
        Curve curve;
        curve.type = k.type;
        curve.c = k.c;
        EXPECT_DOUBLE_EQ(curve.evaluate(k.x, k.y), k.expected);
    }
    Curve bad;
    bad.name = "BAD-CURVE";
    bad.type = 15;
    try {
        bad.evaluate(1);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("BAD-CURVE"), std::string::npos);
    }
}

// A chiller's capacity and EIR curves of the leaving chilled water (44 F) and
// entering condenser water (85 F) are normalised to 1 at that point. The
// coefficients below were chosen so: capacity 0.25871 + 0.02218*44
// - 0.0001*44^2 + 0.0002*85 - 0.00003*85^2 + 0.00002*44*85
// = 0.25871 + 0.97592 - 0.1936 + 0.017 - 0.21675 + 0.0748 = 0.91608 ... is
// not 1, so c1 is set to 1 - (the rest) = 1 - 0.65737 = 0.34263.
TEST(Curves, ChillerCurveIsOneAtItsReferencePoint)
{
    Curve cap;
    cap.type = 8; // BI-QUADRATIC-T: both inputs temperatures
    cap.c = {0.34263, 0.02218, -0.0001, 0.0002, -0.00003, 0.00002};
    EXPECT_NEAR(cap.evaluate(44.0, 85.0), 1.0, 1e-12);
    // 44 F = 6.6667 C, 85 F = 29.4444 C.
    EXPECT_NEAR(cap.evaluateSi((44.0 - 32.0) / 1.8, (85.0 - 32.0) / 1.8), 1.0, 1e-12);
    // Colder chilled water lowers the capacity: at 40 F, 85 F the change is
    // 0.02218*(-4) - 0.0001*(40^2 - 44^2) + 0.00002*(-4)*85 = -0.08872 + 0.0336 - 0.0068.
    EXPECT_NEAR(cap.evaluate(40.0, 85.0), 1.0 - 0.08872 + 0.0336 - 0.0068, 1e-12);
    // BI-QUADRATIC-DT&T: the first input is a difference (K -> F difference).
    Curve dt;
    dt.type = 9;
    dt.c = {0, 1, 0, 0, 0, 0};
    EXPECT_NEAR(dt.evaluateSi(10.0, 0.0), 18.0, 1e-12);
    // Limits clamp the result; -999 means "no limit".
    Curve lim;
    lim.type = 1;
    lim.c = {0, 1};
    lim.outputMin = 0.2;
    lim.outputMax = -999.0;
    EXPECT_DOUBLE_EQ(lim.evaluate(0.1), 0.2);
    EXPECT_DOUBLE_EQ(lim.evaluate(5.0), 5.0);
    EXPECT_DOUBLE_EQ(unityCurve().evaluate(123.0), 1.0);
}

// ---- coils and fans ---------------------------------------------------------------

DxCoolingCoil packagedCoil()
{
    DxCoolingCoil coil;
    coil.name = "PSZ-1 DX";
    coil.ratedCapacity = 35000.0; // W (10 tons)
    coil.ratedShr = 0.75;
    coil.ratedEir = 0.30; // COP 3.33
    coil.ratedAirFlow = 1.65; // m3/s, about 47 L/s per kW
    return coil;
}

TEST(Coils, DxCoilAtRatedConditionsReturnsItsRatingAndItsBypassFactor)
{
    const DxCoolingCoil coil = packagedCoil();
    const CoilRating rating = rateCoil(coil);
    // A packaged coil at about 400 cfm/ton: bypass factor typically 0.05-0.25
    // (Carrier handbook, Table 62), apparatus dew point 8-14 C.
    EXPECT_GT(rating.bypassFactor, 0.02);
    EXPECT_LT(rating.bypassFactor, 0.3);
    EXPECT_GT(rating.apparatusDewPoint, 8.0);
    EXPECT_LT(rating.apparatusDewPoint, 14.0);
    const AirState rated{26.7, psychro::humidityRatioFromWetBulb(26.7, 19.4)};
    const CoolingCoilResult r = operateCoil(coil, rating, rated, rating.massFlow, 35.0, 1e9);
    EXPECT_NEAR(r.totalCapacity, 35000.0, 1e-6);
    EXPECT_NEAR(r.sensibleCapacity, 0.75 * 35000.0, 0.5);
    EXPECT_NEAR(r.power, 0.30 * 35000.0, 1e-6);
    EXPECT_DOUBLE_EQ(r.partLoadRatio, 1.0);
    // Leaving air: h_in - Q / m and on the mixing line of entering air and the dew point.
    EXPECT_NEAR(psychro::enthalpy(r.leaving.t, r.leaving.w),
        psychro::enthalpy(rated.t, rated.w) - 35000.0 / rating.massFlow, 1e-6);
    EXPECT_NEAR(r.leaving.w,
        r.bypassFactor * rated.w + (1 - r.bypassFactor) * psychro::saturationHumidityRatio(r.apparatusDewPoint), 1e-9);
}

// At a high site (83.5 kPa, about 1,600 m, a Denver-like altitude) the air
// at the coil's apparatus dew point is saturated at that pressure, where it
// holds a fifth more water than at sea level: the coil leaves the same
// entering air wetter than at sea level, on the line from the entering air to
// that dew point, with the enthalpy its capacity takes.
TEST(Coils, DxCoilDriesTheAirToItsDewPointAtTheSitesPressure)
{
    const DxCoolingCoil coil = packagedCoil();
    const CoilRating rating = rateCoil(coil);
    const AirState entering{26.7, 0.011};
    const CoolingCoilResult sea = operateCoil(coil, rating, entering, rating.massFlow, 35.0, 1e9);
    for (const double pressure : {psychro::kStandardPressure, 83500.0}) {
        const CoolingCoilResult r = operateCoil(coil, rating, entering, rating.massFlow, 35.0, 1e9, pressure);
        const double wadp = psychro::saturationHumidityRatio(r.apparatusDewPoint, pressure);
        EXPECT_NEAR(psychro::relativeHumidity(r.apparatusDewPoint, wadp, pressure), 1.0, 1e-9) << pressure;
        EXPECT_NEAR(psychro::enthalpy(r.apparatusDewPoint, wadp),
            psychro::enthalpy(entering.t, entering.w) - r.totalCapacity / (rating.massFlow * (1 - r.bypassFactor)), 1.0)
            << pressure;
        EXPECT_NEAR(r.leaving.w, r.bypassFactor * entering.w + (1 - r.bypassFactor) * wadp, 1e-9) << pressure;
        EXPECT_NEAR(psychro::enthalpy(r.leaving.t, r.leaving.w),
            psychro::enthalpy(entering.t, entering.w) - r.totalCapacity / rating.massFlow, 1e-6)
            << pressure;
        if (pressure < psychro::kStandardPressure) {
            EXPECT_GT(r.leaving.w, sea.leaving.w + 3e-4); // less dried
            EXPECT_LT(r.leaving.w, entering.w);
        } else
            EXPECT_DOUBLE_EQ(r.leaving.w, sea.leaving.w); // sea level: the default
    }
}

TEST(Coils, DxCoilFollowsItsCurvesAndPartLoad)
{
    DxCoolingCoil coil = packagedCoil();
    // Capacity curve of outdoor dry bulb only (bi-quadratic in F, y coefficient):
    // 1 at 95 F, 1 - 0.005 * 9 = 0.955 at 104 F (40 C).
    coil.capacityFT.type = 8;
    coil.capacityFT.c = {1.0 + 0.005 * 95.0, 0, 0, -0.005, 0, 0};
    coil.eirFT.type = 8;
    coil.eirFT.c = {1.0 - 0.01 * 95.0, 0, 0, 0.01, 0, 0}; // 1.09 at 104 F
    coil.eirPlr.type = 3;
    coil.eirPlr.c = {0.2, 0.8, 0}; // cycling loss: 20 % of the power at no load
    coil.eirPlrGiven = true;
    const CoilRating rating = rateCoil(coil);
    const AirState rated{26.7, psychro::humidityRatioFromWetBulb(26.7, 19.4)};
    const CoolingCoilResult full = operateCoil(coil, rating, rated, rating.massFlow, 40.0, 1e9);
    EXPECT_NEAR(full.totalCapacity, 35000.0 * 0.955, 1e-6);
    EXPECT_NEAR(full.power, 35000.0 * 0.955 * 0.30 * 1.09, 1e-6);
    const CoolingCoilResult half = operateCoil(coil, rating, rated, rating.massFlow, 40.0, 0.5 * full.sensibleCapacity);
    EXPECT_NEAR(half.partLoadRatio, 0.5, 1e-12);
    EXPECT_NEAR(half.sensible, 0.5 * full.sensibleCapacity, 1e-9);
    EXPECT_NEAR(half.power, full.power * (0.2 + 0.8 * 0.5), 1e-9);
    // Dry air (dew point near 4 C, below the apparatus dew point): sensible only.
    const CoolingCoilResult dry = operateCoil(coil, rating, {30.0, 0.005}, rating.massFlow, 35.0, 1e9);
    EXPECT_NEAR(dry.sensibleCapacity, dry.totalCapacity, 1.0);
    EXPECT_DOUBLE_EQ(dry.leaving.w, 0.005);
    // More air, a larger bypass factor: BF = BF_rated ^ (m_rated / m).
    const CoolingCoilResult more = operateCoil(coil, rating, rated, 1.5 * rating.massFlow, 35.0, 1e9);
    EXPECT_NEAR(more.bypassFactor, std::pow(rating.bypassFactor, 1.0 / 1.5), 1e-12);
    // A rated point with no dew point: far too much capacity for the air.
    DxCoolingCoil bad = packagedCoil();
    bad.ratedAirFlow = 0.2;
    EXPECT_THROW(rateCoil(bad), std::invalid_argument);
}

// A curve of constant value k (quadratic: ratios; bi-quadratic of temperatures).
Curve flat(double k, bool temperatures)
{
    Curve c;
    c.name = "flat";
    c.type = temperatures ? 8 : 3;
    c.c = {k, 0, 0, 0, 0, 0};
    return c;
}

// The bypass factor, sensible heat and cycling loss curves: each flat at 1
// gives the coil without them (at the rated flow, where the held transfer
// units give the rated bypass factor); off 1, each worked by hand.
TEST(Coils, DxCoilBypassSensibleAndCyclingCurves)
{
    const DxCoolingCoil plain = packagedCoil();
    const CoilRating rating = rateCoil(plain);
    const AirState rated{26.7, psychro::humidityRatioFromWetBulb(26.7, 19.4)};
    const AirState warm{29.0, rated.w}; // drier relative to its dry bulb: off the rated point
    const double m = rating.massFlow;

    DxCoolingCoil unit = packagedCoil();
    unit.bypassFT = flat(1, true);
    unit.bypassFF = flat(1, false);
    unit.bypassPlr = flat(1, false);
    unit.cyclingLoss = flat(1, false);
    for (const AirState& in : {rated, warm})
        for (const double load : {1e9, 9000.0}) {
            SCOPED_TRACE(in.t + load);
            const CoolingCoilResult a = operateCoil(plain, rating, in, m, 35.0, load);
            const CoolingCoilResult b = operateCoil(unit, rating, in, m, 35.0, load);
            EXPECT_NEAR(b.bypassFactor, a.bypassFactor, 1e-12);
            EXPECT_NEAR(b.total, a.total, 1e-6);
            EXPECT_NEAR(b.power, a.power, 1e-6);
            EXPECT_NEAR(b.sensible, a.sensible, 1e-6);
            EXPECT_NEAR(b.leaving.w, a.leaving.w, 1e-12);
        }
    // At the rated point a flat sensible curve gives the rated sensible capacity, as the dew point does.
    DxCoolingCoil unitSensible = packagedCoil();
    unitSensible.sensibleFT = flat(1, true);
    EXPECT_NEAR(operateCoil(unitSensible, rating, rated, m, 35.0, 1e9).sensibleCapacity,
        operateCoil(plain, rating, rated, m, 35.0, 1e9).sensibleCapacity, 0.5);

    // Bypass factor 1.5 times the rated: the dew point from h_in - Q / (m (1 - BF)),
    // the leaving air on its line, the total capacity as before.
    DxCoolingCoil bf = packagedCoil();
    bf.bypassFT = flat(1.5, true);
    const CoolingCoilResult a = operateCoil(plain, rating, rated, m, 35.0, 1e9);
    const CoolingCoilResult b = operateCoil(bf, rating, rated, m, 35.0, 1e9);
    EXPECT_NEAR(b.bypassFactor, 1.5 * rating.bypassFactor, 1e-12);
    const double hin = psychro::enthalpy(rated.t, rated.w);
    EXPECT_NEAR(b.apparatusDewPoint,
        psychro::saturationTemperatureFromEnthalpy(hin - 35000.0 / (m * (1 - b.bypassFactor))), 1e-9);
    EXPECT_NEAR(b.leaving.w,
        b.bypassFactor * rated.w + (1 - b.bypassFactor) * psychro::saturationHumidityRatio(b.apparatusDewPoint), 1e-9);
    EXPECT_NEAR(b.total, a.total, 1e-6);
    EXPECT_GT(std::abs(b.sensibleCapacity - a.sensibleCapacity), 100.0); // the split moves with it

    // A flow curve replaces the held transfer units: flat, 1.5 times the air keeps the rated factor.
    DxCoolingCoil ff = packagedCoil();
    ff.bypassFF = flat(1, false);
    EXPECT_NEAR(operateCoil(ff, rating, rated, 1.5 * m, 35.0, 1e9).bypassFactor, rating.bypassFactor, 1e-12);

    // Of the part-load ratio, BF = BF_rated (0.5 + 0.5 PLR): the ratio and the
    // capacity it sets agree, and a unit at part load by-passes less.
    DxCoolingCoil plr = packagedCoil();
    plr.bypassPlr = Curve{"plr", 1, {0.5, 0.5, 0, 0, 0, 0}, {}, {}};
    const CoolingCoilResult p = operateCoil(plr, rating, rated, m, 35.0, 9000.0);
    EXPECT_GT(p.partLoadRatio, 0.2);
    EXPECT_LT(p.partLoadRatio, 0.9);
    EXPECT_NEAR(p.bypassFactor, rating.bypassFactor * (0.5 + 0.5 * p.partLoadRatio), 1e-9);
    EXPECT_NEAR(p.partLoadRatio * p.sensibleCapacity, 9000.0, 1e-6);

    // Sensible capacity 0.9 of the rated by the curve, plus m cp (1 - BF) (29 - 26.7)
    // for the warmer entering air; the leaving air holds h_in - Q / m.
    DxCoolingCoil sh = packagedCoil();
    sh.sensibleFT = flat(0.9, true);
    const CoolingCoilResult s = operateCoil(sh, rating, warm, m, 35.0, 1e9);
    const double cp = psychro::kCpAir + psychro::kCpVapour * warm.w;
    EXPECT_NEAR(s.sensibleCapacity, 0.9 * 0.75 * 35000.0 + m * cp * (1 - s.bypassFactor) * (29.0 - 26.7), 1e-6);
    EXPECT_NEAR(s.leaving.t, 29.0 - s.sensibleCapacity / (m * cp), 1e-9);
    EXPECT_NEAR(
        psychro::enthalpy(s.leaving.t, s.leaving.w), psychro::enthalpy(warm.t, warm.w) - s.totalCapacity / m, 1e-6);
    // Dry entering air: sensible only, whatever the curve.
    EXPECT_NEAR(operateCoil(sh, rating, {30.0, 0.005}, m, 35.0, 1e9).leaving.w, 0.005, 1e-12);

    // Cycling loss PLF = 1 - 0.2 (1 - PLR): at half load the unit runs 0.5 / 0.9
    // of the hour; below COOL-CLOSS-MIN 0.6 the factor stays at PLF(0.6) = 0.92.
    DxCoolingCoil cl = packagedCoil();
    cl.cyclingLoss = Curve{"closs", 1, {0.8, 0.2, 0, 0, 0, 0}, {}, {}};
    const CoolingCoilResult full = operateCoil(cl, rating, rated, m, 35.0, 1e9);
    const CoolingCoilResult half = operateCoil(cl, rating, rated, m, 35.0, 0.5 * full.sensibleCapacity);
    EXPECT_NEAR(half.power, full.power * 0.5 / 0.9, 1e-6);
    EXPECT_NEAR(half.total, 0.5 * full.total, 1e-6); // the cooling is the same; only the energy grows
    cl.cyclingLossMinimum = 0.6;
    EXPECT_NEAR(
        operateCoil(cl, rating, rated, m, 35.0, 0.5 * full.sensibleCapacity).power, full.power * 0.5 / 0.92, 1e-6);
    // A curve falling to 0 cannot draw more than the full-load power.
    cl.cyclingLoss = flat(0, false);
    EXPECT_NEAR(operateCoil(cl, rating, rated, m, 35.0, 0.5 * full.sensibleCapacity).power, full.power, 1e-6);

    // A rated bypass factor given: the rating takes it, the dew point on its line.
    DxCoolingCoil given = packagedCoil();
    given.ratedBypassFactor = 0.2;
    const CoilRating gr = rateCoil(given);
    EXPECT_DOUBLE_EQ(gr.bypassFactor, 0.2);
    EXPECT_NEAR(operateCoil(given, gr, rated, gr.massFlow, 35.0, 1e9).bypassFactor, 0.2, 1e-12);
    EXPECT_NEAR(
        gr.apparatusDewPoint, psychro::saturationTemperatureFromEnthalpy(hin - 35000.0 / (gr.massFlow * 0.8)), 1e-9);
    given.ratedBypassFactor = 1.0;
    EXPECT_THROW(rateCoil(given), std::invalid_argument);
}

TEST(Coils, HeatingCoilsByTheirSource)
{
    HeatingCoil furnace;
    furnace.name = "FURNACE";
    furnace.source = HeatingSource::furnace;
    furnace.capacity = 10000.0;
    furnace.efficiency = 0.8;
    furnace.auxiliaryPower = 200.0;
    // Half load: 5000 W of heat for 10000 / 0.8 * 0.5 = 6250 W of fuel.
    HeatingCoilResult r = operateHeatingCoil(furnace, 5000.0);
    EXPECT_DOUBLE_EQ(r.delivered, 5000.0);
    EXPECT_DOUBLE_EQ(r.fuel, 6250.0);
    EXPECT_DOUBLE_EQ(r.electric, 100.0);
    // A part-load curve 0.1 + 0.9 PLR: 12500 * 0.55 = 6875 W.
    furnace.hirPlr.type = 1;
    furnace.hirPlr.c = {0.1, 0.9};
    furnace.hirPlrGiven = true;
    EXPECT_DOUBLE_EQ(operateHeatingCoil(furnace, 5000.0).fuel, 6875.0);
    // Capacity caps the output; a hot-water coil hands its load to the plant.
    HeatingCoil hw;
    hw.name = "HW";
    hw.source = HeatingSource::hotWater;
    hw.capacity = 4000.0;
    r = operateHeatingCoil(hw, 9000.0);
    EXPECT_DOUBLE_EQ(r.delivered, 4000.0);
    EXPECT_DOUBLE_EQ(r.hotWater, 4000.0);
    EXPECT_DOUBLE_EQ(r.electric + r.fuel, 0.0);
    hw.capacity = 0;
    EXPECT_THROW(operateHeatingCoil(hw, 1.0), std::invalid_argument);
}

TEST(Fans, PowerFromFlowPressureAndEfficiency)
{
    Fan fan;
    fan.name = "SUPPLY";
    fan.designFlow = 2.0;
    fan.pressureRise = 500.0;
    fan.efficiency = 0.6;
    // 2 m3/s * 500 Pa / 0.6 = 1666.67 W.
    EXPECT_NEAR(operateFan(fan, 1.0).power, 2.0 * 500.0 / 0.6, 1e-9);
    // Variable volume by the fan laws: power as the cube of the flow fraction,
    // never below the minimum flow.
    fan.partLoad.type = 5;
    fan.partLoad.c = {0, 0, 0, 1};
    fan.minimumFlowFraction = 0.3;
    EXPECT_NEAR(operateFan(fan, 0.5).power, 1666.6667 * 0.125, 1e-3);
    EXPECT_NEAR(operateFan(fan, 0.1).power, 1666.6667 * 0.027, 1e-3);
    EXPECT_DOUBLE_EQ(operateFan(fan, 0.0).power, 0.0);
    fan.motorInAirStream = false;
    const FanResult r = operateFan(fan, 1.0);
    EXPECT_NEAR(r.heatToAir, 0.9 * r.power, 1e-9);
    fan.efficiency = 0;
    EXPECT_THROW(operateFan(fan, 1.0), std::invalid_argument);
}

// The fan controls' part-load curves: full power (within the fits' 1 %) at
// full flow; at a quarter of the flow a fan throttled by dampers or vanes at
// full speed still draws most of its power, far above in proportion to its air.
TEST(Fans, ControlCurvesGiveTheirPublishedFractions)
{
    struct Case
    {
        Curve curve;
        double atQuarter;
    };
    const Case cases[] = {
        {proportionalFanCurve(), 0.25},
        {inletVaneFanCurve(), 0.35071 + 0.30850 * 0.25 - 0.54137 * 0.0625 + 0.87198 * 0.015625},
        {dischargeDamperFanCurve(), 0.37073 + 0.97250 * 0.25 - 0.34259 * 0.0625},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.curve.name);
        EXPECT_NEAR(c.curve.evaluate(1.0), 1.0, 0.011);
        EXPECT_NEAR(c.curve.evaluate(0.25), c.atQuarter, 1e-12);
    }
    EXPECT_GT(inletVaneFanCurve().evaluate(0.25), 0.4);
    EXPECT_GT(dischargeDamperFanCurve().evaluate(0.25), 0.59);
}

// A two-speed fan by hand: 1000 W at design (1 m3/s against 500 Pa at 0.5).
// At half flow, low speed: (1/2)^3 = 125 W by the fan laws; below it the fan
// cycles at low speed (a quarter of the flow: half the hour, 62.5 W); above
// it cycles between the speeds (three quarters: half the hour at each,
// (125 + 1000) / 2 = 562.5 W). The motor in the air stream: all of it heat.
TEST(Fans, TwoSpeedFanCyclesAtLowSpeedThenBetweenTheSpeeds)
{
    Fan fan;
    fan.name = "two-speed";
    fan.designFlow = 1.0;
    fan.pressureRise = 500.0;
    fan.efficiency = 0.5;
    fan.partLoad = proportionalFanCurve();
    fan.twoSpeed = true;
    const std::pair<double, double> hourWatts[] = {
        {0.0, 0.0}, {0.1, 25.0}, {0.25, 62.5}, {0.5, 125.0}, {0.75, 562.5}, {0.9, 825.0}, {1.0, 1000.0}, {1.3, 1000.0}};
    for (const auto& [fraction, watts] : hourWatts) {
        SCOPED_TRACE(fraction);
        const FanResult r = operateFan(fan, fraction);
        EXPECT_NEAR(r.power, watts, 1e-9);
        EXPECT_NEAR(r.heatToAir, watts, 1e-9);
    }
    // Never above the power in proportion to the air, never below the cube law.
    for (double x = 0.05; x < 1.0; x += 0.05) {
        EXPECT_LE(twoSpeedFanFraction(x), x + 1e-12) << x;
        EXPECT_GE(twoSpeedFanFraction(x), x * x * x - 1e-12) << x;
    }
}

// ---- plant ------------------------------------------------------------------------

TEST(Plant, BoilerFuelFromEfficiencyAndPartLoad)
{
    Boiler boiler;
    boiler.name = "BOILER-1";
    boiler.capacity = 100000.0;
    boiler.efficiency = 0.8;
    boiler.auxiliaryPower = 400.0;
    // Over capacity: 100 kW delivered, 50 kW unmet, 125 kW of fuel.
    BoilerResult r = operateBoiler(boiler, 150000.0);
    EXPECT_DOUBLE_EQ(r.delivered, 100000.0);
    EXPECT_DOUBLE_EQ(r.unmet, 50000.0);
    EXPECT_DOUBLE_EQ(r.fuel, 125000.0);
    EXPECT_DOUBLE_EQ(r.electric, 400.0);
    // Quarter load on a curve 0.1 + 0.9 PLR: 125 kW x 0.325 = 40.625 kW.
    boiler.hirPlr.type = 1;
    boiler.hirPlr.c = {0.1, 0.9};
    boiler.hirPlrGiven = true;
    r = operateBoiler(boiler, 25000.0);
    EXPECT_NEAR(r.fuel, 40625.0, 1e-9);
    EXPECT_DOUBLE_EQ(r.partLoadRatio, 0.25);
    EXPECT_DOUBLE_EQ(operateBoiler(boiler, 0.0).fuel, 0.0);
    boiler.efficiency = 0;
    EXPECT_THROW(operateBoiler(boiler, 1.0), std::invalid_argument);
}

TEST(Plant, ChillerAtReferenceAndOffReference)
{
    ElectricChiller chiller;
    chiller.name = "CHILLER-1";
    chiller.referenceCapacity = 500000.0;
    chiller.referenceCop = 5.5;
    chiller.capacityFT.type = 8;
    chiller.capacityFT.c = {0.34263, 0.02218, -0.0001, 0.0002, -0.00003, 0.00002}; // 1 at 44 F / 85 F
    chiller.eirFT.type = 8;
    chiller.eirFT.c = {1.0 - 0.012 * 85.0, 0, 0, 0.012, 0, 0}; // 1 at 85 F, 1.12 at 95 F
    chiller.eirPlr.type = 3;
    chiller.eirPlr.c = {0.2, 0.8, 0};
    chiller.eirPlrGiven = true;
    chiller.minimumUnloadRatio = 0.25;
    const double chw = (44.0 - 32.0) / 1.8, cw85 = (85.0 - 32.0) / 1.8, cw95 = (95.0 - 32.0) / 1.8;
    // Reference point, full load: reference capacity and capacity / COP.
    ChillerResult r = operateChiller(chiller, 500000.0, chw, cw85);
    EXPECT_NEAR(r.capacity, 500000.0, 1e-6);
    EXPECT_NEAR(r.power, 500000.0 / 5.5, 1e-6);
    EXPECT_NEAR(r.condenserHeat, 500000.0 * (1 + 1 / 5.5), 1e-6);
    // 95 F condenser water: capacity changes by 0.0002*10 - 0.00003*(95^2 - 85^2)
    // + 0.00002*44*10 = -0.0432; half load, EIR 1.12, power fraction 0.2 + 0.8*0.5.
    r = operateChiller(chiller, 0.5 * 500000.0 * 0.9568, chw, cw95);
    EXPECT_NEAR(r.capacity, 500000.0 * 0.9568, 1e-6);
    EXPECT_NEAR(r.partLoadRatio, 0.5, 1e-12);
    EXPECT_NEAR(r.power, 500000.0 * 0.9568 / 5.5 * 1.12 * 0.6, 1e-6);
    // Below the minimum unloading ratio: the power of 25 % load (0.2 + 0.8*0.25 = 0.4).
    r = operateChiller(chiller, 25000.0, chw, cw85);
    EXPECT_NEAR(r.power, 500000.0 / 5.5 * 0.4, 1e-6);
    EXPECT_DOUBLE_EQ(r.delivered, 25000.0);
    // Over capacity: the rest is unmet.
    r = operateChiller(chiller, 600000.0, chw, cw85);
    EXPECT_NEAR(r.unmet, 100000.0, 1e-6);
}

TEST(Plant, CoolingTowerApproachAndFanCycling)
{
    CoolingTower tower;
    tower.name = "TOWER-1";
    tower.designHeat = 1.0e6;
    tower.designApproach = 4.0;
    tower.fanPower = 10000.0;
    tower.setpoint = 29.44;
    struct Case
    {
        double heat, wetBulb, leaving, fraction;
    };
    const std::vector<Case> cases = {
        {1.0e6, 27.0, 31.0, 1.0}, // design heat, hot day: 27 + 4, fan flat out
        {1.0e6, 24.0, 29.44, 1.0e6 / (1.0e6 * 5.44 / 4.0)}, // could reach 28: holds 29.44, fan 73.5 %
        {0.5e6, 27.0, 29.44, 0.5e6 / (1.0e6 * 2.44 / 4.0)}, // 29 at full fan: fan 82 %
        {0.0, 20.0, 29.44, 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.heat);
        const TowerResult r = operateTower(tower, k.heat, k.wetBulb);
        EXPECT_NEAR(r.leavingWater, k.leaving, 1e-9);
        EXPECT_NEAR(r.fanFraction, k.fraction, 1e-9);
        EXPECT_NEAR(r.fanPower, 10000.0 * k.fraction, 1e-6);
    }
}

TEST(Plant, PumpPowerFromHeadFlowAndEfficiency)
{
    Pump pump;
    pump.name = "CHW-PUMP";
    pump.designFlow = 0.01; // m3/s
    pump.head = 30.0; // m
    pump.efficiency = 0.7;
    pump.motorEfficiency = 0.9;
    // rho g H Q / (eta_p eta_m) = 998.2 * 9.80665 * 30 * 0.01 / 0.63 = 4661.4 W.
    EXPECT_NEAR(pumpPower(pump, 1.0), 4661.4, 0.1);
    pump.control = PumpControl::variableSpeed;
    pump.partLoad.type = 5;
    pump.partLoad.c = {0, 0, 0, 1};
    EXPECT_NEAR(pumpPower(pump, 0.5), 4661.4 / 8.0, 0.02);
    EXPECT_DOUBLE_EQ(pumpPower(pump, 0.0), 0.0);
    pump.head = 0;
    EXPECT_THROW(pumpPower(pump, 1.0), std::invalid_argument);
}

// ---- economics --------------------------------------------------------------------

BlockRun energyBlocks(std::vector<double> sizes, std::vector<double> costs, BlockType type = BlockType::energy)
{
    return {type, std::move(sizes), std::move(costs)};
}

// 2001: 1 January is a Monday. A flat 2 kWh each hour: January 1488 kWh, February 1344 kWh.
TEST(Economics, BlockChargePricesAKnownMonthExactly)
{
    const std::vector<double> use(8760, 2.0);
    UtilityRate rate;
    rate.name = "ELEC-RATE";
    rate.monthCharges.fill(10.0);
    BlockCharge bc;
    bc.name = "BLOCKS";
    bc.runs = {energyBlocks({500, 1000, kAllAbove}, {0.10, 0.08, 0.06})};
    rate.blockCharges = {bc};
    // January: 10 + 500 x 0.10 + 988 x 0.08 = 10 + 50 + 79.04 = 139.04;
    // February: 10 + 50 + 844 x 0.08 = 127.52.
    AnnualBill bill = priceYear(rate, use, 2001);
    EXPECT_NEAR(bill.months[0].use, 1488.0, 1e-9);
    EXPECT_NEAR(bill.months[0].total, 139.04, 1e-9);
    EXPECT_NEAR(bill.months[1].total, 127.52, 1e-9);
    // The same blocks given as cumulative upper ends price the same.
    rate.blockCharges[0].cumulative = true;
    rate.blockCharges[0].runs = {energyBlocks({500, 1500, kAllAbove}, {0.10, 0.08, 0.06})};
    EXPECT_NEAR(priceYear(rate, use, 2001).months[0].total, 139.04, 1e-9);
    // The third block is reached at 1500 kWh: 3 kWh an hour gives 2232 kWh in
    // January: 50 + 80 + 732 x 0.06 = 173.92 (+ 10).
    EXPECT_NEAR(priceYear(rate, std::vector<double>(8760, 3.0), 2001).months[0].total, 183.92, 1e-9);
    // Tax and surcharge on top: 139.04 x 1.02 x 1.05.
    rate.surcharge = 0.02;
    rate.taxRate = 0.05;
    EXPECT_NEAR(priceYear(rate, use, 2001).months[0].total, 139.04 * 1.02 * 1.05, 1e-9);
    // A minimum monthly charge raises a small bill.
    rate.surcharge = rate.taxRate = 0;
    rate.useMinimumCharge = true;
    rate.minimumMonthlyCharges.fill(150.0);
    bill = priceYear(rate, use, 2001);
    EXPECT_NEAR(bill.months[0].total, 150.0, 1e-9);
    EXPECT_NEAR(bill.months[0].minimumAdjustment, 150.0 - 139.04, 1e-9);
}

TEST(Economics, UndefinedBlocksAndUnpricedTypesAreErrors)
{
    UtilityRate rate;
    rate.name = "ELEC-RATE";
    BlockCharge bc;
    bc.name = "SHORT-BLOCKS";
    bc.runs = {energyBlocks({500, 1000}, {0.10, 0.08})}; // nothing said above 1500 kWh
    rate.blockCharges = {bc};
    try {
        priceYear(rate, std::vector<double>(8760, 3.0), 2001); // 2232 kWh in January
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("ELEC-RATE"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("SHORT-BLOCKS"), std::string::npos);
    }
    // Within the blocks it prices: 1 kWh/h, 744 kWh = 500 x 0.10 + 244 x 0.08.
    EXPECT_NEAR(priceYear(rate, std::vector<double>(8760, 1.0), 2001).months[0].total, 50 + 19.52, 1e-9);
    rate.blockCharges[0].ratchets = {3};
    EXPECT_THROW(priceYear(rate, std::vector<double>(8760, 1.0), 2001), std::invalid_argument);
    EXPECT_THROW(priceYear(rate, std::vector<double>(10, 1.0), 2001), std::invalid_argument);
}

// On-peak: weekdays, hours 10-17 (schedule value 1); off-peak the rest (2).
// January 2001 has 23 weekdays: 184 on-peak hours, 560 off-peak.
TEST(Economics, TimeOfUsePeriodsPriceTheirOwnHours)
{
    Schedule tou = Schedule::constant(2.0);
    for (int day = 1; day <= 5; ++day)
        for (int hour = 10; hour <= 17; ++hour)
            tou.days[day][hour - 1] = 1.0;
    UtilityRate rate;
    rate.name = "TOU";
    BlockCharge on, off;
    on.name = "ON-PEAK";
    on.schedule = off.schedule = tou;
    on.flag = 1.0;
    off.flag = 2.0;
    on.runs = {energyBlocks({kAllAbove}, {0.20})};
    off.runs = {energyBlocks({kAllAbove}, {0.05})};
    rate.blockCharges = {on, off};
    // 368 kWh x 0.20 + 1120 kWh x 0.05 = 73.60 + 56.00.
    EXPECT_NEAR(priceYear(rate, std::vector<double>(8760, 2.0), 2001).months[0].total, 129.60, 1e-9);
}

// Demand 100 kW in January (one hour), 50 kW otherwise; 10 $/kW; a ratchet
// of 80 % over 12 months: February bills 80 kW, and so on to December.
TEST(Economics, RatchetHoldsTheBillingDemand)
{
    std::vector<double> use(8760, 50.0);
    use[300] = 100.0;
    UtilityRate rate;
    rate.name = "DEMAND";
    Ratchet r;
    r.name = "R80";
    r.fraction = 0.8;
    r.months = 12;
    rate.ratchets = {r};
    BlockCharge bc;
    bc.name = "KW";
    bc.ratchets = {0};
    bc.runs = {energyBlocks({kAllAbove}, {10.0}, BlockType::demand)};
    rate.blockCharges = {bc};
    AnnualBill bill = priceYear(rate, use, 2001);
    EXPECT_NEAR(bill.months[0].total, 1000.0, 1e-9);
    EXPECT_NEAR(bill.months[1].total, 800.0, 1e-9);
    EXPECT_NEAR(bill.months[11].total, 800.0, 1e-9);
    EXPECT_NEAR(bill.months[1].billingDemand, 80.0, 1e-9);
    EXPECT_NEAR(bill.peakDemand, 100.0, 1e-9);
    // A 3-month ratchet lets go in May.
    rate.ratchets[0].months = 3;
    bill = priceYear(rate, use, 2001);
    EXPECT_NEAR(bill.months[3].total, 800.0, 1e-9);
    EXPECT_NEAR(bill.months[4].total, 500.0, 1e-9);

    // A run from October to March of the next year: its January comes after
    // its December, whose 100 kW hold it; its October has no month before;
    // April to September, no day of the run, are not billed.
    std::vector<double> winter(8760, 0.0);
    for (int h = 0; h < 8760; ++h)
        winter[std::size_t(h)] = h < 90 * 24 || h >= 273 * 24 ? 50.0 : 0.0;
    winter[334 * 24 + 10] = 100.0; // 1 December
    rate.monthCharges.fill(5.0);
    const std::vector<int> kinds = dayKindsOfYear(2026, {});
    const std::vector<RunPeriod> run = {{273, 364, 2026, false}, {0, 89, 2027, false}};
    bill = priceYear(rate, winter, kinds, run);
    EXPECT_NEAR(bill.months[0].billingDemand, 80.0, 1e-9);
    EXPECT_NEAR(bill.months[9].billingDemand, 50.0, 1e-9);
    EXPECT_NEAR(bill.months[11].billingDemand, 100.0, 1e-9);
    EXPECT_EQ(bill.months[3].total, 0.0);
    EXPECT_NEAR(bill.months[2].total, 5.0 + 800.0, 1e-9); // December within three months
    // Taken as a whole year from January, January would see no December and
    // April would be billed the fixed charge and a ratchet of March's demand.
    const AnnualBill year = priceYear(rate, winter, kinds);
    EXPECT_NEAR(year.months[0].billingDemand, 50.0, 1e-9);
    EXPECT_NEAR(year.months[3].total, 5.0 + 400.0, 1e-9);
}

// KWH/KW blocks: the first 200 kWh per kW of demand at 0.10, the rest at 0.05.
// A flat 2 kW: January 400 kWh x 0.10 + 1088 kWh x 0.05 = 40 + 54.40.
TEST(Economics, KwhPerKwBlocksScaleWithDemand)
{
    UtilityRate rate;
    rate.name = "HOURS-USE";
    BlockCharge bc;
    bc.name = "HU";
    bc.runs = {energyBlocks({200, kAllAbove}, {0.10, 0.05}, BlockType::kwhPerKw)};
    rate.blockCharges = {bc};
    EXPECT_NEAR(priceYear(rate, std::vector<double>(8760, 2.0), 2001).months[0].total, 94.40, 1e-9);
    // KWH/KW-LIMITSUM: the first block ends at 200 kWh/kW x 2 kW = 400 kWh
    // but no higher than its limit of 300 kWh: 300 x 0.10 + 1188 x 0.05.
    rate.blockCharges[0].runs[0].type = BlockType::kwhPerKwLimitSum;
    rate.blockCharges[0].runs[0].limits = {300.0, 0.0};
    EXPECT_NEAR(priceYear(rate, std::vector<double>(8760, 2.0), 2001).months[0].total, 30.0 + 59.40, 1e-9);
    // A limit above the demand's block leaves it as it is.
    rate.blockCharges[0].runs[0].limits = {5000.0, 0.0};
    EXPECT_NEAR(priceYear(rate, std::vector<double>(8760, 2.0), 2001).months[0].total, 94.40, 1e-9);
}

// A seasonal time-of-use rate: winter (season 1) through 31 May and from
// 1 October, summer (season 2) between; in each, period 1 is on-peak
// (weekdays, hours 10-17) and period 2 off-peak. 2 kWh each hour.
// June 2001 (1 June a Friday) has 21 weekdays: 168 on-peak hours, 552
// off-peak. By hand: 168 x 2 x 0.30 + 552 x 2 x 0.10 = 100.80 + 110.40.
TEST(Economics, SeasonalTimeOfUsePricesAMonthAsWorkedByHand)
{
    const auto week = [](double season) {
        Schedule w = Schedule::constant(season + 0.2);
        for (int day = 1; day <= 5; ++day)
            for (int hour = 10; hour <= 17; ++hour)
                w.days[std::size_t(day)][std::size_t(hour - 1)] = season + 0.1;
        return w;
    };
    RateSchedule seasons;
    seasons.weeks = {{151, week(1)}, {273, week(2)}, {365, week(1)}}; // THRU 31 May, 30 September, 31 December
    UtilityRate rate;
    rate.name = "SEASONAL-TOU";
    rate.monthCharges.fill(12.0);
    rate.taxRate = 0.05;
    const auto charge = [&](const char* name, double flag, double cost) {
        BlockCharge bc;
        bc.name = name;
        bc.schedule = seasons;
        bc.flag = flag;
        bc.runs = {energyBlocks({kAllAbove}, {cost})};
        return bc;
    };
    rate.blockCharges = {charge("SUMMER-ON", 2.1, 0.30), charge("SUMMER-OFF", 2.2, 0.10),
        charge("WINTER-ON", 1.1, 0.15), charge("WINTER-OFF", 1.2, 0.05)};
    const std::vector<double> use(8760, 2.0);
    const AnnualBill bill = priceYear(rate, use, 2001);
    EXPECT_NEAR(bill.months[5].blockCost, 100.80 + 110.40, 1e-9);
    EXPECT_NEAR(bill.months[5].taxCost, (12.0 + 211.20) * 0.05, 1e-9);
    EXPECT_NEAR(bill.months[5].total, (12.0 + 211.20) * 1.05, 1e-9);
    // January at winter prices: 23 weekdays, 184 on-peak hours, 560 off-peak.
    EXPECT_NEAR(bill.months[0].blockCost, 184 * 2 * 0.15 + 560 * 2 * 0.05, 1e-9);
    // A whole flag takes the whole season: summer at one price is the
    // summer use at that price, and nothing in winter.
    rate.blockCharges = {charge("SUMMER", 2.0, 0.20)};
    const AnnualBill summer = priceYear(rate, use, 2001);
    EXPECT_NEAR(summer.months[5].blockCost, 720 * 2 * 0.20, 1e-9);
    EXPECT_NEAR(summer.months[0].blockCost, 0.0, 1e-12);
}

// Block charges linked across a season change share their blocks: with the
// seasons changing on 15 May, May's winter charge takes 15/31 and the
// summer one 16/31 of the block sizes. 2 kWh each hour: 720 kWh in winter
// days, 768 in summer ones.
TEST(Economics, SeasonLinkedBlocksAreProratedOverAMonthThatSpansTheSeasons)
{
    RateSchedule seasons;
    seasons.weeks = {{135, Schedule::constant(1.0)}, {365, Schedule::constant(2.0)}}; // THRU 15 May
    UtilityRate rate;
    rate.name = "SEASONS";
    BlockCharge winter, summer;
    winter.name = "WINTER";
    summer.name = "SUMMER";
    winter.schedule = summer.schedule = seasons;
    winter.flag = 1.0;
    summer.flag = 2.0;
    winter.runs = {energyBlocks({500, kAllAbove}, {0.10, 0.05})};
    summer.runs = {energyBlocks({500, kAllAbove}, {0.20, 0.08})};
    rate.blockCharges = {winter, summer};
    const std::vector<double> use(8760, 2.0);
    // Unlinked: each takes its full first block.
    EXPECT_NEAR(
        priceYear(rate, use, 2001).months[4].blockCost, 500 * 0.10 + 220 * 0.05 + 500 * 0.20 + 268 * 0.08, 1e-9);
    rate.blockCharges[0].seasonLinked = rate.blockCharges[1].seasonLinked = true;
    const double w = 500.0 * 15 / 31, s = 500.0 * 16 / 31;
    const AnnualBill bill = priceYear(rate, use, 2001);
    EXPECT_NEAR(bill.months[4].blockCost, w * 0.10 + (720 - w) * 0.05 + s * 0.20 + (768 - s) * 0.08, 1e-9);
    // A month wholly in one season takes that season's full blocks.
    EXPECT_NEAR(bill.months[6].blockCost, 500 * 0.20 + (1488 - 500) * 0.08, 1e-9);
}

// A component's life-cycle cost by hand at 3 % over 25 years:
// initial 10000 + 2000 + 50 x 20 = 13000; maintenance 500 a year x UPV
// (1.03^25 = 2.0937779, UPV = 17.413148) = 8706.57; replaced (8000) at
// years 10 and 20: 8000 / 1.3439164 + 8000 / 1.8061112 = 5952.75 + 4429.41;
// the second replacement has half its life left at year 25: 4000 / 2.0937779
// = 1910.42 off. Total 30178.31. A year's bills of 20000: 348262.95.
TEST(Economics, ComponentLifeCycleCostAsWorkedByHand)
{
    ComponentCost c;
    c.name = "CHILLER COST";
    c.firstCost = 10000;
    c.laborCost = 2000;
    c.unitCost = 50;
    c.quantity = 20;
    c.life = 10;
    c.maintenance = 500;
    c.replaceCost = 8000;
    const LifeCycle lc = lifeCycle({c}, 20000.0, LifeCycleTerms{});
    ASSERT_EQ(lc.components.size(), 1u);
    const ComponentLifeCycle& r = lc.components[0];
    EXPECT_NEAR(r.initial, 13000.0, 1e-9);
    EXPECT_NEAR(r.maintenance, 8706.57, 0.01);
    EXPECT_NEAR(r.replacements, 5952.75 + 4429.41, 0.01);
    EXPECT_NEAR(r.residual, 1910.42, 0.01);
    EXPECT_NEAR(r.total, 30178.31, 0.01);
    EXPECT_NEAR(lc.energy, 348262.95, 0.01);
    EXPECT_NEAR(lc.total, 30178.31 + 348262.95, 0.02);
    // A life of 0 lasts the study; a life that ends with the study is
    // neither replaced nor worth anything after it; no discounting: plain sums.
    struct Case
    {
        double life;
        double rate;
        double total;
    };
    for (const Case k : {Case{0, 0.03, 13000 + 8706.573846}, Case{25, 0.03, 13000 + 8706.573846},
             Case{10, 0.0, 13000 + 500 * 25 + 2 * 8000 - 4000}}) {
        c.life = k.life;
        EXPECT_NEAR(lifeCycle({c}, 0.0, LifeCycleTerms{k.rate, 25}).total, k.total, 1e-5) << k.life << " " << k.rate;
    }
    c.maintenance = -1;
    EXPECT_THROW(lifeCycle({c}, 0.0, LifeCycleTerms{}), std::invalid_argument);
}

// ---- system loop ------------------------------------------------------------------

struct PszFixture
{
    HvacSystem system;
    LoadsResults loads;
    WeatherYear weather = fixtures::weatherHours({30.0, -5.0, 30.0}, 15.0, -10.0);

    PszFixture()
    {
        system.name = "PSZ-1";
        system.supplyFlow = 1.0;
        system.outsideAirFraction = 0.2;
        system.supplyFan = {"PSZ-1 FAN", 1.0, 400.0, 0.5}; // 800 W, motor in the air
        system.coolingCoil = packagedCoil();
        system.heatingCoil.name = "PSZ-1 FURNACE";
        system.heatingCoil.source = HeatingSource::furnace;
        system.heatingCoil.capacity = 20000.0;
        system.heatingCoil.efficiency = 0.8;
        SpaceResults zone;
        zone.name = "ZONE-1";
        // Hour 1 cooling 5 kW at 24 C; hour 2 heating 3 kW at 21 C; hour 3 a cooling load beyond the coil.
        zone.coolingLoad = {5000.0, 0.0, 100000.0};
        zone.heatingLoad = {0.0, 3000.0, 0.0};
        zone.airTemperature = {24.0, 21.0, 24.0};
        loads.spaces = {zone};
    }
};

TEST(SystemLoop, PackagedSingleZoneBalancesEveryHour)
{
    PszFixture fx;
    const SystemResults r = simulateSystem(fx.system, fx.loads, fx.weather);
    // Hour 1 by hand: mixed air 0.8 x 24 + 0.2 x 30 = 25.2 C; W = 0.8 x 0.0093 +
    // 0.2 x 0.010649 (15 C dew point) = 0.009570; v = 287.042 x 298.35 x
    // (1 + 1.607858 x 0.00957) / 101325 = 0.85820 m3/kg, m = 1.16523 kg/s;
    // m cp = 1.16523 x (1006 + 1860 x 0.00957) = 1192.97 W/K; outside air
    // 1192.97 x 0.2 x 6 = 1431.6 W; coil 5000 + 1431.6 + 800 = 7231.6 W.
    EXPECT_NEAR(r.outsideAirLoad[0], 1431.6, 0.5);
    EXPECT_NEAR(r.coolingCoil[0], 7231.6, 0.5);
    EXPECT_NEAR(r.unmet[0], 0.0, 1e-6);
    EXPECT_GT(r.coolingCoilTotal[0], r.coolingCoil[0]); // some moisture removed
    // Hour 2: the furnace heats the cold mixed air too; fuel = heat / 0.8.
    EXPECT_LT(r.outsideAirLoad[1], 0.0);
    EXPECT_NEAR(r.heatingCoil[1], 3000.0 - r.outsideAirLoad[1] - 800.0, 1e-6);
    EXPECT_NEAR(r.fuel[1], r.heatingCoil[1] / 0.8, 1e-6);
    // Hour 3: the coil runs flat out and the rest is unmet.
    EXPECT_GT(r.unmet[2], 50000.0);
    EXPECT_EQ(r.unmetHours, 1);
    for (std::size_t h = 0; h < 3; ++h) {
        SCOPED_TRACE(h);
        // Coil net cooling = zone load met + outside air + fan heat; met + unmet = zone load.
        EXPECT_NEAR(r.coolingCoil[h] - r.heatingCoil[h], r.zoneLoadMet[h] + r.outsideAirLoad[h] + r.fanHeat[h], 1e-6);
        EXPECT_NEAR(r.zoneLoadMet[h] + r.unmet[h], r.zoneLoad[h], 1e-9);
    }
}

// A cycling fan runs (with its outside air) the share of the hour the coil
// needs at full output; an hour without a load runs nothing.
TEST(SystemLoop, CyclingFanRunsTheShareOfTheHourTheCoilNeeds)
{
    PszFixture fx;
    fx.system.type = static_cast<int>(SystemType::PTAC);
    fx.system.fanCycles = true;
    fx.loads.spaces[0].coolingLoad.push_back(0.0);
    fx.loads.spaces[0].heatingLoad.push_back(0.0);
    fx.loads.spaces[0].airTemperature.push_back(22.0);
    fx.weather.hours.push_back(fx.weather.hours[0]);
    const SystemResults cycling = simulateSystem(fx.system, fx.loads, fx.weather);
    fx.system.fanCycles = false;
    const SystemResults constant = simulateSystem(fx.system, fx.loads, fx.weather);
    // Hour 1: x = 5000 / (S - OA - fan) of the full-load sensible capacity S.
    const double x = cycling.fanPower[0] / 800.0;
    EXPECT_GT(x, 0.1);
    EXPECT_LT(x, 1.0);
    EXPECT_NEAR(cycling.outsideAirLoad[0], x * constant.outsideAirLoad[0], 1e-9);
    EXPECT_NEAR(cycling.heatingCoil[1] + cycling.outsideAirLoad[1] + cycling.fanHeat[1], 3000.0, 1e-6);
    EXPECT_DOUBLE_EQ(cycling.fanPower[2], 800.0); // beyond the coil: the fan runs all hour
    EXPECT_DOUBLE_EQ(cycling.fanPower[3], 0.0);
    EXPECT_DOUBLE_EQ(constant.fanPower[3], 800.0);
    for (std::size_t h = 0; h < 4; ++h) {
        SCOPED_TRACE(h);
        EXPECT_NEAR(cycling.coolingCoil[h] - cycling.heatingCoil[h],
            cycling.zoneLoadMet[h] + cycling.outsideAirLoad[h] + cycling.fanHeat[h], 1e-6);
        EXPECT_NEAR(cycling.zoneLoadMet[h] + cycling.unmet[h], cycling.zoneLoad[h], 1e-9);
    }
    EXPECT_NEAR(cycling.unmet[0], 0.0, 1e-6);
}

// A heat pump at the rated point gives its capacity at its COP; as it gets
// colder the capacity falls along its curve, the resistance heat makes up the
// rest, and below the lockout only the resistance heat runs. The capacity
// curve here falls by 2 % a degree F from the rated 47 F: c = 1 + 0.02 (T - 47).
TEST(Coils, HeatPumpHeatingFollowsItsCurvesAndLocksOut)
{
    HeatPumpHeatingCoil hp;
    hp.name = "HP";
    hp.ratedCapacity = 10000.0;
    hp.ratedCop = 3.0;
    hp.capacityFT.type = 7; // quadratic of a temperature
    hp.capacityFT.c = {1.0 - 0.02 * 47.0, 0.02, 0.0, 0.0, 0.0, 0.0};
    hp.minimumOutdoor = -10.0;
    hp.supplementaryCapacity = 5000.0;
    const HeatPumpHeatingResult rated = operateHeatPumpHeating(hp, 5000.0, 8.3333333333);
    EXPECT_NEAR(rated.compressorCapacity, 10000.0, 1e-6);
    EXPECT_NEAR(rated.compressorPower, 5000.0 / 3.0, 1e-6);
    EXPECT_EQ(rated.supplementary, 0.0);
    // -1.1111 C = 30 F: capacity 1 - 0.34 = 0.66.
    const HeatPumpHeatingResult cold = operateHeatPumpHeating(hp, 9000.0, -1.1111111111);
    EXPECT_NEAR(cold.compressorCapacity, 6600.0, 1e-6);
    EXPECT_NEAR(cold.supplementary, 2400.0, 1e-6);
    EXPECT_NEAR(cold.delivered, 9000.0, 1e-6);
    const HeatPumpHeatingResult locked = operateHeatPumpHeating(hp, 9000.0, -15.0);
    EXPECT_EQ(locked.compressorPower, 0.0);
    EXPECT_NEAR(locked.delivered, 5000.0, 1e-9);
}

// A heat-pump unit heats through its heat pump, its resistance heat on the
// meter of supplementary heat.
TEST(SystemLoop, HeatPumpUnitMetersItsSupplementaryHeat)
{
    PszFixture fx;
    fx.system.heatPumpHeating = true;
    fx.system.heatPump.name = "HP";
    fx.system.heatPump.ratedCapacity = 2000.0; // too small at -5 C for hour 2
    fx.system.heatPump.supplementaryCapacity = 10000.0;
    const SystemResults r = simulateSystem(fx.system, fx.loads, fx.weather);
    EXPECT_NEAR(r.heatingCoil[1], 3000.0 - r.outsideAirLoad[1] - 800.0, 1e-6);
    EXPECT_NEAR(r.heatingElectric[1], 2000.0 / 3.0, 1e-6);
    EXPECT_NEAR(r.supplementaryElectric[1], r.heatingCoil[1] - 2000.0, 1e-6);
    EXPECT_EQ(r.fuel[1], 0.0);
    EXPECT_NEAR(r.electric[1], r.fanPower[1] + r.heatingElectric[1] + r.supplementaryElectric[1], 1e-9);
}

TEST(SystemLoop, UnsupportedSystemTypesFailNamingTheType)
{
    PszFixture fx;
    fx.system.type = 10; // a code the dictionary reserves
    try {
        simulateSystem(fx.system, fx.loads, fx.weather);
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("PSZ-1"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("system type *SYS-10 cannot be simulated yet"), std::string::npos);
    }
    EXPECT_EQ(systemTypeName(26), "EVAP-COOL");
    EXPECT_EQ(systemTypeName(99), "type 99");
    fx.system.type = static_cast<int>(SystemType::PSZ);
    fx.system.heatPumpHeating = true; // with no heat pump given
    EXPECT_THROW(simulateSystem(fx.system, fx.loads, fx.weather), std::invalid_argument);
    fx.system.heatPumpHeating = false;
    fx.system.zone = 4;
    EXPECT_THROW(simulateSystem(fx.system, fx.loads, fx.weather), std::invalid_argument);
}

} // namespace
} // namespace zefsim::engine
