// The standard building-envelope test cases 600, 900, 600FF and 900FF, a
// year each with both weather files, against the published ranges of the
// reference programs; and the energy balance of every run.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "BestestCases.h"
#include "engine/Loads.h"

namespace zefsim::engine::bestest {
namespace {

const std::filesystem::path kWeatherDir = TALVANE_WEATHER_DIR;

struct Range
{
    double low, high;
};

enum class Check {
    required, // the acceptance range (or the reference range where no acceptance range exists)
    reference, // inside the reference programs' range today: kept there
};

struct Output
{
    const char* name;
    Range range;
    Check check;
    double (*value)(const std::map<std::string, SpaceResults>&);
};

const SpaceResults& of(const std::map<std::string, SpaceResults>& r, const char* name) { return r.at(name); }

// Reference programs' minimum - maximum (and 2020 acceptance ranges where
// published); loads MWh, peaks kW, temperatures C.
const Output k2020[] = {
    {"600 annual heating (acceptance 3.75-4.98)", {3.75, 4.98}, Check::required,
        [](const auto& r) { return of(r, "600").annualHeating / 1e6; }},
    {"600 annual cooling (acceptance 5.00-6.83)", {5.00, 6.83}, Check::required,
        [](const auto& r) { return of(r, "600").annualCooling / 1e6; }},
    {"600 peak heating", {3.020, 3.359}, Check::reference,
        [](const auto& r) { return of(r, "600").peakHeating / 1e3; }},
    {"600 peak cooling", {5.422, 6.481}, Check::reference,
        [](const auto& r) { return of(r, "600").peakCooling / 1e3; }},
    {"900 annual heating (acceptance 1.04-2.28)", {1.04, 2.28}, Check::required,
        [](const auto& r) { return of(r, "900").annualHeating / 1e6; }},
    {"900 annual cooling (reference range)", {2.267, 2.714}, Check::required,
        [](const auto& r) { return of(r, "900").annualCooling / 1e6; }},
    {"900 peak heating", {2.443, 2.778}, Check::reference,
        [](const auto& r) { return of(r, "900").peakHeating / 1e3; }},
    {"900 peak cooling", {2.556, 3.376}, Check::reference,
        [](const auto& r) { return of(r, "900").peakCooling / 1e3; }},
    {"600FF maximum", {62.37, 68.36}, Check::reference, [](const auto& r) { return of(r, "600FF").maxTemperature; }},
    {"600FF minimum", {-13.84, -9.90}, Check::reference, [](const auto& r) { return of(r, "600FF").minTemperature; }},
    {"600FF mean", {24.26, 26.10}, Check::reference, [](const auto& r) { return of(r, "600FF").meanTemperature; }},
    {"900FF maximum", {43.25, 46.00}, Check::reference, [](const auto& r) { return of(r, "900FF").maxTemperature; }},
    {"900FF minimum", {0.60, 2.16}, Check::reference, [](const auto& r) { return of(r, "900FF").minTemperature; }},
    {"900FF mean", {24.46, 25.69}, Check::reference, [](const auto& r) { return of(r, "900FF").meanTemperature; }},
};

const Output k2001[] = {
    {"600 annual heating", {4.296, 5.709}, Check::reference,
        [](const auto& r) { return of(r, "600").annualHeating / 1e6; }},
    {"600 annual cooling", {6.137, 7.964}, Check::reference,
        [](const auto& r) { return of(r, "600").annualCooling / 1e6; }},
    {"600 peak heating", {3.437, 4.354}, Check::reference,
        [](const auto& r) { return of(r, "600").peakHeating / 1e3; }},
    {"600 peak cooling", {5.965, 6.827}, Check::reference,
        [](const auto& r) { return of(r, "600").peakCooling / 1e3; }},
    {"900 annual heating", {1.170, 2.041}, Check::reference,
        [](const auto& r) { return of(r, "900").annualHeating / 1e6; }},
    {"900 annual cooling", {2.132, 3.415}, Check::reference,
        [](const auto& r) { return of(r, "900").annualCooling / 1e6; }},
    {"900 peak heating", {2.850, 3.797}, Check::reference,
        [](const auto& r) { return of(r, "900").peakHeating / 1e3; }},
    {"900 peak cooling", {2.888, 3.871}, Check::reference,
        [](const auto& r) { return of(r, "900").peakCooling / 1e3; }},
    {"600FF maximum", {64.9, 69.5}, Check::reference, [](const auto& r) { return of(r, "600FF").maxTemperature; }},
    {"600FF minimum", {-18.8, -15.6}, Check::reference, [](const auto& r) { return of(r, "600FF").minTemperature; }},
    {"600FF mean", {24.2, 25.9}, Check::reference, [](const auto& r) { return of(r, "600FF").meanTemperature; }},
    {"900FF maximum", {41.8, 44.8}, Check::reference, [](const auto& r) { return of(r, "900FF").maxTemperature; }},
    {"900FF minimum", {-6.4, -1.6}, Check::reference, [](const auto& r) { return of(r, "900FF").minTemperature; }},
    {"900FF mean", {24.5, 25.9}, Check::reference, [](const auto& r) { return of(r, "900FF").meanTemperature; }},
};

void runEdition(Edition edition, const char* weatherFile, const Output* outputs, std::size_t count)
{
    WeatherYear weather = readEpw(kWeatherDir / weatherFile);
    std::map<std::string, SpaceResults> results;
    for (bool highMass : {false, true})
        for (bool freeFloat : {false, true}) {
            LoadsResults r = simulateLoads(bestestCase(highMass, freeFloat, edition), weather);
            ASSERT_FALSE(r.stopped);
            ASSERT_EQ(r.spaces.size(), 1u);
            const SpaceResults& s = r.spaces[0];
            // Heat in through every path minus heat out equals the change in
            // stored heat plus the ideal system's energy, within 1 %.
            EXPECT_LT(std::fabs(s.balance.residual()), 0.01 * s.balance.grossFlow()) << s.name;
            // Each path is really there.
            EXPECT_GT(s.balance.solarEntering, 0) << s.name;
            EXPECT_LT(s.balance.infiltration, 0) << s.name;
            EXPECT_LT(s.balance.opaqueOutside, 0) << s.name;
            EXPECT_GT(s.balance.internalGains, 0) << s.name;
            results[s.name] = s;
        }
    std::printf("\n%s\n| output | ours | reference range | |\n|---|---:|---|---|\n", weatherFile);
    for (std::size_t i = 0; i < count; ++i) {
        const Output& o = outputs[i];
        double v = o.value(results);
        bool inside = v >= o.range.low && v <= o.range.high;
        std::printf(
            "| %s | %.3f | %.3f - %.3f | %s |\n", o.name, v, o.range.low, o.range.high, inside ? "inside" : "OUTSIDE");
        EXPECT_TRUE(inside) << weatherFile << ": " << o.name << " = " << v;
    }
}

TEST(Bestest, Cases2020With725650TYCST) { runEdition(Edition::y2020, "725650TYCST.epw", k2020, std::size(k2020)); }

TEST(Bestest, Cases2001WithDRYCOLDTMY) { runEdition(Edition::y2001, "DRYCOLDTMY.epw", k2001, std::size(k2001)); }

TEST(Bestest, FreeFloatHasNoLoadsAndThermostatHoldsTheBand)
{
    WeatherYear weather = readEpw(kWeatherDir / "725650TYCST.epw");
    LoadsResults ff = simulateLoads(bestestCase(false, true, Edition::y2020), weather);
    EXPECT_EQ(ff.spaces[0].annualHeating, 0);
    EXPECT_EQ(ff.spaces[0].annualCooling, 0);
    LoadsResults controlled = simulateLoads(bestestCase(false, false, Edition::y2020), weather);
    const SpaceResults& s = controlled.spaces[0];
    for (int h = 0; h < kHoursPerYear; ++h) {
        ASSERT_GE(s.airTemperature[h], 20.0 - 1e-6) << h;
        ASSERT_LE(s.airTemperature[h], 27.0 + 1e-6) << h;
        ASSERT_FALSE(s.heatingLoad[h] > 0 && s.coolingLoad[h] > 0) << h;
        // A load only when the air sits at a set point.
        if (s.heatingLoad[h] > 0) {
            ASSERT_NEAR(s.airTemperature[h], 20.0, 1e-6) << h;
        }
        if (s.coolingLoad[h] > 0) {
            ASSERT_NEAR(s.airTemperature[h], 27.0, 1e-6) << h;
        }
    }
    // Set points the wrong way round are refused, naming the space.
    Building crossed = bestestCase(false, false, Edition::y2020);
    crossed.spaces[0].thermostat->heatingSetpoint = Schedule::constant(28.0);
    try {
        simulateLoads(crossed, weather);
        ADD_FAILURE() << "crossed set points accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("space \"600\""), std::string::npos) << e.what();
    }
    // The free-floating space leaves the band both ways.
    EXPECT_LT(ff.spaces[0].minTemperature, 20.0);
    EXPECT_GT(ff.spaces[0].maxTemperature, 27.0);
}

// Case 600 with its gain on a schedule whose week changes on July 1 (day
// 182): on through June 30, off after; the year's gains are the first
// half's, and the balance still closes.
TEST(Bestest, ScheduleWeeksFollowTheirDates)
{
    const WeatherYear weather = readEpw(kWeatherDir / "725650TYCST.epw");
    Building b = bestestCase(false, false, Edition::y2020);
    InternalGain& gain = b.spaces.at(0).gains.at(0);
    const double firstHalf = gain.power * 181 * 24; // Wh
    gain.schedule.later = {{182, Schedule::constant(0.0).days}};
    const SpaceResults r = simulateLoads(b, weather).spaces[0];
    EXPECT_NEAR(r.balance.internalGains, firstHalf, 1e-6 * firstHalf);
    EXPECT_LT(std::fabs(r.balance.residual()), 0.01 * r.balance.grossFlow());
}

// Case 600 with the 1 m overhang over the whole south wall at the roof of
// case 610: less solar, so less cooling and a little more heating; the same
// overhang letting half the sun through by its schedule lands between. A
// shade whose polygon cannot cast a shadow is named and changes nothing.
TEST(Bestest, SouthOverhangCutsTheCoolingAndKeepsTheBalance)
{
    const WeatherYear weather = readEpw(kWeatherDir / "725650TYCST.epw");
    Building b = bestestCase(false, false, Edition::y2020);
    addSouthOverhang(b);
    Shade overhang = b.shades.at(0);
    b.shades.clear();
    const SpaceResults open = simulateLoads(b, weather).spaces[0];
    b.shades = {overhang, Shade{"bow tie", {{0, -1, 0}, {2, -1, 0}, {0, -1, 1}, {1, -1, 1}}, 0, {}, {}}};
    const LoadsResults shadedRun = simulateLoads(b, weather);
    ASSERT_EQ(shadedRun.warnings.size(), 1u);
    EXPECT_NE(shadedRun.warnings[0].find("shade \"bow tie\""), std::string::npos) << shadedRun.warnings[0];
    const SpaceResults& shaded = shadedRun.spaces[0];
    overhang.transmittanceSchedule = Schedule::constant(0.5);
    b.shades = {overhang};
    const SpaceResults half = simulateLoads(b, weather).spaces[0];
    std::printf("cooling MWh open %.3f half %.3f shaded %.3f; heating %.3f %.3f %.3f\n", open.annualCooling / 1e6,
        half.annualCooling / 1e6, shaded.annualCooling / 1e6, open.annualHeating / 1e6, half.annualHeating / 1e6,
        shaded.annualHeating / 1e6);
    EXPECT_LT(shaded.annualCooling, 0.9 * open.annualCooling);
    EXPECT_GT(shaded.annualCooling, 0.5 * open.annualCooling);
    EXPECT_GT(shaded.annualHeating, open.annualHeating);
    EXPECT_LT(half.annualCooling, open.annualCooling);
    EXPECT_GT(half.annualCooling, shaded.annualCooling);
    for (const SpaceResults* r : {&shaded, &half}) {
        EXPECT_LT(std::fabs(r->balance.residual()), 0.01 * r->balance.grossFlow());
        EXPECT_LT(r->balance.solarEntering, open.balance.solarEntering);
        for (double t : r->airTemperature)
            ASSERT_TRUE(std::isfinite(t));
    }
}

// Switchable glazing on the test case's south windows: the solar the
// windows let in is, hour by hour, the clear glass's and the switched
// glass's in the proportion the control sets; switched always, it is the
// switched glass's; never, nothing changes.
TEST(Bestest, SwitchableGlazingBlendsItsTwoGlassesByItsControl)
{
    const WeatherYear weather = readEpw(kWeatherDir / "725650TYCST.epw");
    const Building clear = bestestCase(false, false, Edition::y2020);
    GlassType dark = clear.spaces[0].windows.at(0).glass;
    dark.name = "dark";
    dark.solarTransmittance = 0.3;
    dark.solarReflectance = 0.2;
    Building darkened = clear;
    for (Window& w : darkened.spaces[0].windows)
        w.glass = dark;
    const SpaceResults clearRun = simulateLoads(clear, weather).spaces[0];
    const SpaceResults darkRun = simulateLoads(darkened, weather).spaces[0];
    const auto switching = [&](Window::SwitchControl control, double low, double high) {
        Building b = clear;
        for (Window& w : b.spaces[0].windows) {
            w.switched = dark;
            w.switchControl = control;
            w.switchLow = low;
            w.switchHigh = high;
        }
        return simulateLoads(b, weather).spaces[0];
    };
    using C = Window::SwitchControl;
    const SpaceResults never = switching(C::outsideTemperature, 1000, 1000);
    const SpaceResults always = switching(C::outsideTemperature, -1000, -1000);
    // The outdoor air between -1e6 and 1e6 C: half switched every hour.
    const SpaceResults half = switching(C::outsideTemperature, -1e6, 1e6);
    const SpaceResults sunny = switching(C::incidentSolar, 300, 300);
    EXPECT_DOUBLE_EQ(never.annualCooling, clearRun.annualCooling);
    EXPECT_NEAR(always.balance.solarEntering, darkRun.balance.solarEntering, 1e-9 * darkRun.balance.solarEntering);
    EXPECT_NEAR(always.annualCooling, darkRun.annualCooling, 0.01 * darkRun.annualCooling);
    const double mid = 0.5 * (clearRun.balance.solarEntering + darkRun.balance.solarEntering);
    EXPECT_NEAR(half.balance.solarEntering, mid, 1e-4 * mid);
    EXPECT_LT(darkRun.balance.solarEntering, clearRun.balance.solarEntering);
    EXPECT_LT(darkRun.annualCooling, 0.9 * clearRun.annualCooling);
    // Switched only in the sunny hours: less solar and cooling than clear,
    // more than dark.
    EXPECT_LT(sunny.balance.solarEntering, clearRun.balance.solarEntering);
    EXPECT_GT(sunny.balance.solarEntering, darkRun.balance.solarEntering);
    EXPECT_LT(sunny.annualCooling, clearRun.annualCooling);
    for (const SpaceResults* r : {&always, &half, &sunny})
        EXPECT_LT(std::fabs(r->balance.residual()), 0.01 * r->balance.grossFlow());
}

// A night setback (heating to 10 C from 23:00 to 07:00, 20 C otherwise):
// the heating falls by about a third, less so for the heavy building, whose
// mass keeps the night warmer and must be warmed again; the morning's
// recovery is the year's heating peak; cooling barely moves.
TEST(Bestest, NightSetbackSavesLessWithMass)
{
    const WeatherYear w = readEpw(std::filesystem::path(TALVANE_WEATHER_DIR) / "725650TYCST.epw");
    double ratio[2] = {0, 0};
    for (const bool heavy : {false, true}) {
        Building b = bestestCase(heavy, false, Edition::y2020);
        const SpaceResults held = simulateLoads(b, w).spaces[0];
        for (auto& day : b.spaces[0].thermostat->heatingSetpoint.days)
            for (std::size_t h = 0; h < 24; ++h)
                day[h] = h < 7 || h == 23 ? 10.0 : 20.0;
        const SpaceResults setback = simulateLoads(b, w).spaces[0];
        ratio[heavy] = setback.annualHeating / held.annualHeating;
        EXPECT_GT(ratio[heavy], 0.5) << "heavy " << heavy;
        EXPECT_LT(ratio[heavy], 0.8) << "heavy " << heavy;
        EXPECT_GT(setback.peakHeating, 1.2 * held.peakHeating) << "heavy " << heavy;
        EXPECT_EQ(setback.peakHeatingHour % 24, 7) << "heavy " << heavy; // the hour ending 08:00
        EXPECT_NEAR(setback.annualCooling, held.annualCooling, 0.1 * held.annualCooling) << "heavy " << heavy;
        EXPECT_LT(std::abs(setback.balance.residual()), 0.01 * setback.balance.grossFlow()) << "heavy " << heavy;
    }
    EXPECT_GT(ratio[1], ratio[0]);
}

} // namespace
} // namespace zefsim::engine::bestest
