// The reference office through READ_BDL and the simulation data file with
// the keywords of sizing, heat recovery and user curve fits: the VAV system
// sized coincident and non-coincident, the lobby's packaged unit with a
// sizing ratio, an enthalpy wheel and its own cooling EIR curve; what the
// systems part makes of each, a year of the systems and the sizing results
// read back through Tallex. The loads run once: none of these keywords
// changes them.
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <string>

#include <gtest/gtest.h>

#include "Parsek32.h"
#include "RoadSupport.h"
#include "Tallex.h"
#include "TestSupport.h"
#include "common/testing/TempDir.h"
#include "engine/Loads.h"
#include "engine/Psychrometrics.h"
#include "engine/StdBuilding.h"
#include "engine/StdSystems.h"
#include "engine/StdUnits.h"
#include "stdfile/StdFile.h"

namespace zefsim::engine {
namespace {

namespace fs = std::filesystem;
using namespace talvane::road;

// The single-zone system of a name.
const HvacSystem& unitOf(const HvacModel& m, const std::string& name)
{
    const auto it = std::ranges::find_if(m.singleZone, [&](const HvacSystem& s) { return s.name == name; });
    EXPECT_NE(it, m.singleZone.end()) << name;
    return it == m.singleZone.end() ? m.singleZone.front() : *it;
}
std::size_t unitIndex(const HvacModel& m, const std::string& name)
{
    return std::size_t(&unitOf(m, name) - m.singleZone.data());
}

const SystemSizingResult* sizingOf(const HvacModel& m, const std::string& system)
{
    const auto it = std::ranges::find_if(m.sizing, [&](const SystemSizingResult& s) { return s.system == system; });
    return it == m.sizing.end() ? nullptr : &*it;
}

class SystemSizingRoad : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir_ = new talvane::testing::TempDir("system-sizing");
        original_ = new std::string(copyReference(dir_->path()));
        base_ = new stdfile::StdFile(dataOf("base", *original_));
        translation_ = new StdTranslation(buildingFromStd(*base_));
        weather_ = new WeatherYear(weatherIn(dir_->path()));
        loads_ = new LoadsResults(simulateLoads(translation_->building, *weather_));
    }
    static void TearDownTestSuite()
    {
        delete loads_;
        delete weather_;
        delete translation_;
        delete base_;
        delete original_;
        delete dir_;
    }

    // READ_BDL of the input; its data file decoded.
    static stdfile::StdFile dataOf(const std::string& name, const std::string& input)
    {
        const fs::path folder = dir_->path();
        std::ofstream(folder / (name + ".inp")) << input;
        const std::vector<std::uint8_t> bytes = readBdl(folder, name + ".inp");
        EXPECT_TRUE(!bytes.empty()) << talvane::testing::readFile(folder / (name + ".BDL"));
        return stdfile::decodeStdFile(bytes);
    }
    // The office with `edit` applied: the systems part's translation of it.
    static StdHvac hvacOf(const std::string& name, void (*edit)(std::string&))
    {
        std::string text = *original_;
        edit(text);
        const stdfile::StdFile data = dataOf(name, text);
        EXPECT_TRUE(buildingFromStd(data).ok());
        return hvacFromStd(data, translation_->building, *loads_, *weather_);
    }

    static talvane::testing::TempDir* dir_;
    static std::string* original_;
    static stdfile::StdFile* base_;
    static StdTranslation* translation_;
    static WeatherYear* weather_;
    static LoadsResults* loads_;
};
talvane::testing::TempDir* SystemSizingRoad::dir_ = nullptr;
std::string* SystemSizingRoad::original_ = nullptr;
stdfile::StdFile* SystemSizingRoad::base_ = nullptr;
StdTranslation* SystemSizingRoad::translation_ = nullptr;
WeatherYear* SystemSizingRoad::weather_ = nullptr;
LoadsResults* SystemSizingRoad::loads_ = nullptr;

const std::string kVav = "   TYPE         = VAVS\n";
const std::string kLobby = "\"Lobby PSZ\" = SYSTEM\n   TYPE         = PSZ";

// Coincident sizing (what the data file gives: it does not carry
// SIZING-OPTION, whose dictionary default is COINCIDENT) takes the largest
// hourly sum of the two zones' loads, at most the sum of their own peaks; the
// VAV fan follows it, at most the boxes' sum, the boxes keep their zones' own
// peaks. A sizing ratio scales what the simulation sizes; a size the user
// gives stands.
TEST_F(SystemSizingRoad, CoincidentSizingIsAtMostTheSumOfTheZonesPeaksAndRatiosScaleIt)
{
    const StdHvac base = hvacOf("sizing-base", [](std::string&) {});
    const StdHvac ratio = hvacOf("ratio", [](std::string& t) {
        replaceOnce(
            t, kLobby, kLobby + "\n   SIZING-RATIO = 1.5\n   COOL-SIZING-RATI = 1.2\n   HEAT-SIZING-RATI = 1.2");
    });
    const StdHvac givenFlow = hvacOf("given",
        [](std::string& t) { replaceOnce(t, kLobby, kLobby + "\n   SIZING-RATIO = 1.5\n   SUPPLY-FLOW = 1000"); });
    for (const StdHvac* h : {&base, &ratio, &givenFlow})
        ASSERT_TRUE(h->ok()) << h->problems.front();

    const SystemSizingResult* c = sizingOf(base.model, "Floor 2 VAV");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->options.coincident);
    EXPECT_GT(c->peaks.cooling, 0.0);
    EXPECT_LE(c->peaks.cooling, c->nonCoincidentCooling);
    EXPECT_LE(c->peaks.heating, c->nonCoincidentHeating);
    const VavSystem& vav = base.model.vav.front();
    double boxes = 0;
    for (const VavZone& z : vav.zones)
        boxes += z.maxFlow;
    EXPECT_NEAR(vav.supplyFan.designFlow, c->supplyFlow, 1e-12);
    EXPECT_LE(c->supplyFlow, boxes * (1 + 1e-12));
    EXPECT_NEAR(vav.chilledWaterCapacity, c->coolingCapacity, 1e-9);
    std::printf("Floor 2 VAV: coincident cooling peak %.2f kW of the zones' %.2f kW; fan %.4f m3/s of the boxes' "
                "%.4f m3/s\n",
        c->peaks.cooling / 1e3, c->nonCoincidentCooling / 1e3, c->supplyFlow, boxes);

    // The lobby's unit: its flow, sized to its cooling or its heating, scales by 1.5 x 1.2;
    // given, it stands whatever the ratio.
    const HvacSystem& lobby = unitOf(base.model, "Lobby PSZ");
    EXPECT_NEAR(unitOf(ratio.model, "Lobby PSZ").supplyFlow, 1.5 * 1.2 * lobby.supplyFlow, 1e-6 * lobby.supplyFlow);
    EXPECT_NEAR(unitOf(givenFlow.model, "Lobby PSZ").supplyFlow, 1000 * 0.00047194745, 1e-9);
    ASSERT_NE(sizingOf(givenFlow.model, "Lobby PSZ"), nullptr);
    EXPECT_TRUE(sizingOf(givenFlow.model, "Lobby PSZ")->flowGiven);
    EXPECT_NEAR(sizingOf(ratio.model, "Lobby PSZ")->options.ratio, 1.5, 1e-6);
}

// A user curve named by COOL-EIR-FT replaces the engine's: a constant 1.25
// makes the lobby's compressor draw 1.25 times as much in every hour; one
// capped by OUTPUT-MAX 1.5 gives 1.5; one that goes negative is taken as 0,
// named once in the cautions.
TEST_F(SystemSizingRoad, AUserCoolingEirCurveScalesTheUnitsCompressorPower)
{
    const StdHvac base = hvacOf("curve-base", [](std::string&) {});
    const StdHvac scaled = hvacOf("curve-scaled", [](std::string& t) {
        replaceOnce(t, kLobby,
            "\"Lobby EIR\" = CURVE-FIT\n   TYPE = BI-QUADRATIC-T\n   COEFFICIENTS = ( 1.25, 0, 0, 0, 0, 0 ) ..\n" +
                kLobby + "\n   COOL-EIR-FT = \"Lobby EIR\"");
    });
    const StdHvac capped = hvacOf("curve-capped", [](std::string& t) {
        replaceOnce(t, kLobby,
            "\"Lobby EIR\" = CURVE-FIT\n   TYPE = BI-QUADRATIC-T\n   OUTPUT-MAX = 1.5\n"
            "   COEFFICIENTS = ( 2, 0, 0, 0, 0, 0 ) ..\n" +
                kLobby + "\n   COOL-EIR-FT = \"Lobby EIR\"");
    });
    const StdHvac negative = hvacOf("curve-negative", [](std::string& t) {
        replaceOnce(t, kLobby,
            "\"Lobby EIR\" = CURVE-FIT\n   TYPE = QUADRATIC-T\n   COEFFICIENTS = ( -1, 0, 0 ) ..\n" + kLobby +
                "\n   COOL-EIR-FT = \"Lobby EIR\"");
    });
    for (const StdHvac* h : {&base, &scaled, &capped, &negative})
        ASSERT_TRUE(h->ok()) << h->problems.front();

    const auto lobbyCooling = [&](const StdHvac& h, std::vector<std::string>* cautions = nullptr) {
        const HvacRunResults r = simulateHvac(h.model, *loads_, *weather_);
        if (cautions)
            *cautions = r.cautions;
        return r.singleZone[unitIndex(h.model, "Lobby PSZ")];
    };
    const SystemResults b = lobbyCooling(base);
    const SystemResults s = lobbyCooling(scaled);
    const SystemResults c = lobbyCooling(capped);
    std::vector<std::string> cautions;
    const SystemResults z = lobbyCooling(negative, &cautions);
    ASSERT_GT(sum(b.coolingElectric), 0.0);
    EXPECT_NEAR(sum(s.coolingElectric), 1.25 * sum(b.coolingElectric), 1e-9 * sum(b.coolingElectric));
    EXPECT_NEAR(sum(c.coolingElectric), 1.5 * sum(b.coolingElectric), 1e-9 * sum(b.coolingElectric));
    EXPECT_NEAR(sum(s.coolingCoilTotal), sum(b.coolingCoilTotal), 1e-9 * sum(b.coolingCoilTotal)); // the same cooling
    EXPECT_EQ(sum(z.coolingElectric), 0.0);
    ASSERT_EQ(cautions.size(), 1u);
    EXPECT_NE(cautions.front().find("curve COOL-EIR-FT of SYSTEM Lobby PSZ gave a negative value"), std::string::npos)
        << cautions.front();
}

// The lobby's DX coil with a bypass factor curve (1.3 times the rated), a
// sensible capacity curve and a cycling loss (PLF = 1 - 0.25 (1 - PLR)): the
// year runs, every hour balances, the same zone loads are met; the coil's
// cycling costs energy for its cooling.
TEST_F(SystemSizingRoad, DxCoilCurvesRunAYearAndTheHoursBalance)
{
    const StdHvac base = hvacOf("dx-base", [](std::string&) {});
    const StdHvac curves = hvacOf("dx-curves", [](std::string& t) {
        replaceOnce(t, kLobby,
            "\"Lobby BF\" = CURVE-FIT\n   TYPE = BI-QUADRATIC-T\n   COEFFICIENTS = ( 1.3, 0, 0, 0, 0, 0 ) ..\n"
            "\"Lobby BF PLR\" = CURVE-FIT\n   TYPE = LINEAR\n   COEFFICIENTS = ( 1, 0 ) ..\n"
            "\"Lobby CLOSS\" = CURVE-FIT\n   TYPE = LINEAR\n   COEFFICIENTS = ( 0.75, 0.25 ) ..\n" +
                kLobby +
                "\n   COIL-BF-FT = \"Lobby BF\"\n   COIL-BF-FPLR = \"Lobby BF PLR\"\n"
                "   COOL-CLOSS-FPLR = \"Lobby CLOSS\"");
    });
    const StdHvac sensible = hvacOf("dx-sensible", [](std::string& t) {
        replaceOnce(t, kLobby,
            "\"Lobby SH\" = CURVE-FIT\n   TYPE = BI-QUADRATIC-T\n   COEFFICIENTS = ( 1.1, 0, 0, 0, 0, 0 ) ..\n" +
                kLobby + "\n   COOL-SH-FT = \"Lobby SH\"\n   COIL-BF = 0.15");
    });
    for (const StdHvac* h : {&base, &curves, &sensible})
        ASSERT_TRUE(h->ok()) << h->problems.front();
    // A rated point that cannot be: the run stops naming the system and keyword.
    const StdHvac allBypassed =
        hvacOf("dx-bf-one", [](std::string& t) { replaceOnce(t, kLobby, kLobby + "\n   COIL-BF = 1"); });
    const StdHvac tooSensible = hvacOf("dx-sh-big", [](std::string& t) {
        replaceOnce(t, kLobby, kLobby + "\n   COOLING-CAPACITY = 60000\n   COOL-SH-CAP = 70000");
    });
    for (const auto& [h, message] : {std::pair{&allBypassed, "SYSTEM Lobby PSZ: COIL-BF must be below 1"},
             std::pair{&tooSensible, "SYSTEM Lobby PSZ: COOL-SH-CAP is more than the cooling capacity (60000"}}) {
        ASSERT_FALSE(h->ok()) << message;
        EXPECT_NE(h->problems.front().find(message), std::string::npos) << h->problems.front();
    }
    const DxCoolingCoil& coil = unitOf(curves.model, "Lobby PSZ").coolingCoil;
    ASSERT_TRUE(coil.bypassFT && coil.bypassPlr && coil.cyclingLoss);
    EXPECT_NEAR(unitOf(sensible.model, "Lobby PSZ").coolingCoil.ratedBypassFactor.value_or(0), 0.15, 1e-6);
    ASSERT_TRUE(unitOf(sensible.model, "Lobby PSZ").coolingCoil.sensibleFT);

    const auto lobby = [&](const StdHvac& h) {
        return simulateHvac(h.model, *loads_, *weather_).singleZone[unitIndex(h.model, "Lobby PSZ")];
    };
    const SystemResults b = lobby(base);
    for (const StdHvac* h : {&curves, &sensible}) {
        const SystemResults s = lobby(*h);
        for (std::size_t k = 0; k < s.zoneLoad.size(); ++k) {
            const double tolerance = 1e-6 * (1 + std::abs(s.zoneLoad[k]));
            ASSERT_NEAR(s.zoneLoadMet[k] + s.unmet[k], s.zoneLoad[k], tolerance) << k;
            ASSERT_NEAR(s.coolingCoil[k] - s.heatingCoil[k],
                s.zoneLoadMet[k] + s.baseboard[k] + s.outsideAirLoad[k] + s.fanHeat[k], tolerance)
                << k;
            ASSERT_GE(s.coolingElectric[k], 0.0) << k;
        }
        EXPECT_NEAR(sum(s.zoneLoadMet), sum(b.zoneLoadMet), 1e-3 * std::abs(sum(b.zoneLoadMet)) + 1.0);
    }
    const SystemResults c = lobby(curves);
    EXPECT_GT(std::abs(sum(c.coolingCoilTotal) - sum(b.coolingCoilTotal)), 0.0); // a new sensible split
    EXPECT_GT(sum(c.coolingElectric), sum(b.coolingElectric) * (sum(c.coolingCoilTotal) / sum(b.coolingCoilTotal)));
    std::printf("lobby DX: total cooling %.0f kWh, compressor %.0f kWh; with the curves %.0f kWh, %.0f kWh\n",
        sum(b.coolingCoilTotal) / 1e3, sum(b.coolingElectric) / 1e3, sum(c.coolingCoilTotal) / 1e3,
        sum(c.coolingElectric) / 1e3);
}

// The floor-2 VAV's zones with reverse-acting dampers (REHEAT-DELTA-T 30 F):
// no listing line names the thermostat; in the year's heating hours the boxes
// take more air than at their minimum for the same heat, and every hour of
// every box and of the air handler balances.
TEST_F(SystemSizingRoad, ReverseActingDampersTakeMoreAirInHeating)
{
    const StdHvac base = hvacOf("reverse-base", [](std::string&) {});
    const StdHvac reverse = hvacOf("reverse", [](std::string& t) {
        replaceOnce(t, "   TERMINAL-TYPE = SVAV ..",
            "   TERMINAL-TYPE = SVAV\n   THERMOSTAT-TYPE = REVERSE-ACTION\n   REHEAT-DELTA-T = 30 ..");
    });
    for (const StdHvac* h : {&base, &reverse})
        ASSERT_TRUE(h->ok()) << h->problems.front();
    for (const std::string& n : reverse.notes)
        EXPECT_EQ(n.find("REVERSE-ACTION"), std::string::npos) << n;
    const VavSystem& vav = reverse.model.vav.front();
    ASSERT_EQ(vav.zones.size(), 2u);
    for (const VavZone& z : vav.zones) {
        EXPECT_TRUE(z.reverseAction);
        EXPECT_NEAR(z.maxReheatRise, 30.0 / 1.8, 1e-5);
    }
    const VavResults a = simulateHvac(base.model, *loads_, *weather_).vav.front();
    const VavResults b = simulateHvac(reverse.model, *loads_, *weather_).vav.front();
    double heatA = 0, heatB = 0, airA = 0, airB = 0;
    int opened = 0;
    for (std::size_t h = 0; h < b.flow.size(); ++h) {
        double air = 0;
        for (std::size_t i = 0; i < b.zones.size(); ++i) {
            const VavZoneResults& z = b.zones[i];
            ASSERT_NEAR(z.airCooling[h] - z.reheat[h] - z.baseboard[h] - z.boxFanHeat[h] + z.unmet[h], z.load[h],
                1e-6 * (1 + std::abs(z.load[h])))
                << h;
            air += z.airCooling[h];
            if (z.load[h] < 0 && a.zones[i].flow[h] > 0) {
                heatA += a.zones[i].reheat[h] - a.zones[i].airCooling[h];
                heatB += z.reheat[h] - z.airCooling[h];
                airA += a.zones[i].flow[h];
                airB += z.flow[h];
                opened += z.flow[h] > a.zones[i].flow[h] * (1 + 1e-9);
            }
        }
        ASSERT_NEAR(b.coolingCoil[h] - b.preheat[h] + b.coolingShortfall[h], air + b.outsideAirLoad[h] + b.fanHeat[h],
            1e-6 * (1 + std::abs(air)))
            << h;
    }
    EXPECT_GT(opened, 0);
    EXPECT_GT(airB, airA);
    EXPECT_NEAR(heatB, heatA, 1e-6 * heatA); // the same heat to the zones
    std::printf(
        "floor 2 in heating: %d box-hours opened past the minimum; air %.0f against %.0f m3/s-h\n", opened, airB, airA);
}

// The floor-2 system as a dual-duct system with its own hot-deck fan: each
// deck's fan draws its design power times its curve at its deck's share of
// its design flow, every hour; by default (and for a cycling fan) in
// proportion to its deck's air, by HFAN-CONTROL's curve (speed control draws
// less than in proportion at part flow, inlet vanes more), or by the curve
// FAN-EIR-FPLR or HFAN-EIR-FPLR names. The air handler balances every hour.
const std::string kDeckFanCurve =
    "\"Deck Fan\" = CURVE-FIT\n   TYPE         = QUADRATIC\n   COEFFICIENTS = ( 0.2, 0, 0.8 ) ..\n";
const std::string kDualFan =
    "   TYPE         = DDS\n   DDS-TYPE     = DUAL-FAN\n   HSUPPLY-STATIC = 2\n   HSUPPLY-EFF  = 0.5\n";

TEST_F(SystemSizingRoad, DualFanDualDuctRunsEachDeckFanByItsCurve)
{
    using Fraction = double (*)(double);
    const Fraction proportional = [](double x) { return x; };
    const Fraction speed = [](double x) { return 0.0013 + 0.1470 * x + 0.9506 * x * x - 0.0998 * x * x * x; };
    const Fraction inlet = [](double x) { return 0.35071 + 0.30850 * x - 0.54137 * x * x + 0.87198 * x * x * x; };
    const Fraction given = [](double x) { return 0.2 + 0.8 * x * x; };
    // Low speed at half flow draws 1/8 (fan laws); cycling below it, between the speeds above.
    const Fraction twoSpeed = [](double x) { return x <= 0.5 ? 0.125 * x / 0.5 : 0.125 + 0.875 * (x - 0.5) / 0.5; };
    struct Case
    {
        const char* name;
        void (*edit)(std::string&);
        Fraction cold, hot;
    };
    const Case cases[] = {
        {"dual-fan", [](std::string& t) { replaceOnce(t, kVav, kDualFan); }, proportional, proportional},
        {"dual-fan-cycling", [](std::string& t) { replaceOnce(t, kVav, kDualFan + "   HFAN-CONTROL = CYCLING\n"); },
            proportional, proportional},
        {"dual-fan-speed", [](std::string& t) { replaceOnce(t, kVav, kDualFan + "   HFAN-CONTROL = SPEED\n"); },
            proportional, speed},
        {"dual-fan-inlet",
            [](std::string& t) {
                replaceOnce(t, kVav, kDualFan + "   FAN-CONTROL  = SPEED\n   HFAN-CONTROL = INLET\n");
            },
            speed, inlet},
        {"dual-fan-curves",
            [](std::string& t) {
                replaceOnce(t, kLobby, kDeckFanCurve + kLobby);
                replaceOnce(t, kVav,
                    kDualFan +
                        "   HFAN-CONTROL = SPEED\n   FAN-EIR-FPLR = \"Deck Fan\"\n   HFAN-EIR-FPLR = \"Deck Fan\"\n");
            },
            given, given},
        {"dual-fan-two-speed",
            [](std::string& t) {
                replaceOnce(t, kVav, kDualFan + "   FAN-CONTROL  = TWO-SPEED\n   HFAN-CONTROL = TWO-SPEED\n");
            },
            twoSpeed, twoSpeed},
    };
    double proportionalHot = 0, speedHot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const StdHvac dual = hvacOf(c.name, c.edit);
        ASSERT_TRUE(dual.ok()) << dual.problems.front();
        for (const std::string& n : dual.notes)
            EXPECT_EQ(n.find("DUAL-FAN"), std::string::npos) << n;
        const VavSystem& dds = dual.model.vav.front();
        ASSERT_GT(dds.hotDeckFan.designFlow, 0.0);
        EXPECT_NEAR(dds.hotDeckFan.pressureRise, 2 * 249.0889, 1e-3);
        const VavResults r = simulateHvac(dual.model, *loads_, *weather_).vav.front();
        const double coldDesign = dds.supplyFan.designPower(), hotDesign = dds.hotDeckFan.designPower();
        double hotEnergy = 0, hotAtFull = 0;
        int partFlow = 0;
        for (std::size_t h = 0; h < r.flow.size(); ++h) {
            if (r.flow[h] <= 0)
                continue;
            double cold = 0, hot = 0, air = 0;
            for (const VavZoneResults& z : r.zones) {
                cold += z.coldDeckFraction[h] * z.flow[h];
                hot += (1 - z.coldDeckFraction[h]) * z.flow[h];
                air += z.airCooling[h];
            }
            const double xc = cold / dds.supplyFan.designFlow, xh = hot / dds.hotDeckFan.designFlow;
            const double hotPower = xh > 0 ? hotDesign * c.hot(std::min(xh, 1.0)) : 0.0;
            ASSERT_NEAR(r.fanPower[h] - dds.exhaustFanPower,
                (xc > 0 ? coldDesign * c.cold(std::min(xc, 1.0)) : 0.0) + hotPower, 1e-6 * r.fanPower[h])
                << h;
            ASSERT_NEAR(r.fanHeat[h], r.fanPower[h] - dds.exhaustFanPower, 1e-6 * r.fanPower[h]) << h;
            ASSERT_NEAR(r.coolingCoil[h] - r.preheat[h] + r.coolingShortfall[h],
                air + r.outsideAirLoad[h] + r.fanHeat[h], 1e-6 * (1 + std::abs(air)))
                << h;
            hotEnergy += hotPower;
            hotAtFull += hotDesign * std::min(xh, 1.0);
            partFlow += xh > 0.05 && xh < 0.95;
        }
        EXPECT_GT(partFlow, 100); // the hot deck runs at part flow for many hours
        if (c.hot == speed) {
            EXPECT_LT(hotEnergy, 0.8 * hotAtFull); // well below in proportion
            speedHot = hotEnergy;
        } else if (c.hot == proportional) {
            EXPECT_NEAR(hotEnergy, hotAtFull, 1e-6 * hotAtFull);
            proportionalHot = hotEnergy;
        } else if (c.hot == inlet) {
            EXPECT_GT(hotEnergy, hotAtFull);
        } else if (c.hot == twoSpeed) {
            EXPECT_LT(hotEnergy, hotAtFull); // the low speed below half flow saves on in proportion
        }
        std::printf("%s: hot-deck fan %.0f kWh (%.0f kWh in proportion to its air), fans %.0f kWh\n", c.name,
            hotEnergy / 1e3, hotAtFull / 1e3, sum(r.fanPower) / 1e3);
    }
    EXPECT_LT(speedHot, proportionalHot);

    // FAN-EIR-FPLR named as the control without its curve: the run fails naming it.
    const StdHvac noCurve = hvacOf("dual-fan-no-curve",
        [](std::string& t) { replaceOnce(t, kVav, kDualFan + "   HFAN-CONTROL = FAN-EIR-FPLR\n"); });
    ASSERT_FALSE(noCurve.ok());
    EXPECT_NE(noCurve.problems.front().find("SYSTEM Floor 2 VAV: HFAN-CONTROL FAN-EIR-FPLR names no curve: give "
                                            "HFAN-EIR-FPLR"),
        std::string::npos)
        << noCurve.problems.front();
}

// The floor-2 VAV system's one supply fan by its FAN-CONTROL: each hour it
// draws its design power times its control's fraction at the system's share
// of its design flow; left to the default (or SPEED) the variable-speed fit,
// INLET and DISCHARGE their throttling curves, TWO-SPEED low speed at half
// flow. A two-speed fan draws less than in proportion to its air; inlet vanes
// more; the year's figures keep the controls' order.
TEST_F(SystemSizingRoad, VavSupplyFanRunsByItsControl)
{
    using Fraction = double (*)(double);
    struct Case
    {
        const char* name;
        const char* control; // the FAN-CONTROL line, empty for the default
        Fraction fraction;
    };
    const Case cases[] = {
        {"vav-default", "", [](double x) { return 0.0013 + 0.1470 * x + 0.9506 * x * x - 0.0998 * x * x * x; }},
        {"vav-inlet", "   FAN-CONTROL  = INLET\n",
            [](double x) { return 0.35071 + 0.30850 * x - 0.54137 * x * x + 0.87198 * x * x * x; }},
        {"vav-discharge", "   FAN-CONTROL  = DISCHARGE\n",
            [](double x) { return 0.37073 + 0.97250 * x - 0.34259 * x * x; }},
        {"vav-two-speed", "   FAN-CONTROL  = TWO-SPEED\n",
            [](double x) { return x <= 0.5 ? 0.25 * x : 1.75 * x - 0.75; }},
    };
    std::map<std::string, double> energy;
    double inProportion = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        static std::string control; // the edit is a plain function
        control = c.control;
        const StdHvac h = hvacOf(c.name, [](std::string& t) { replaceOnce(t, kVav, kVav + control); });
        ASSERT_TRUE(h.ok()) << h.problems.front();
        const VavSystem& vav = h.model.vav.front();
        ASSERT_FALSE(vav.constantFan);
        const VavResults r = simulateHvac(h.model, *loads_, *weather_).vav.front();
        const double design = vav.supplyFan.designPower();
        double total = 0, proportional = 0;
        int partFlow = 0;
        for (std::size_t hr = 0; hr < r.flow.size(); ++hr) {
            if (r.flow[hr] <= 0)
                continue;
            const double x = std::min(1.0, r.flow[hr] / vav.supplyFan.designFlow);
            const double expected = design * c.fraction(x);
            ASSERT_NEAR(r.fanPower[hr] - vav.exhaustFanPower, expected, 1e-6 * r.fanPower[hr]) << hr;
            total += expected;
            proportional += design * x;
            partFlow += x > 0.05 && x < 0.95;
        }
        EXPECT_GT(partFlow, 100);
        energy[c.name] = total;
        inProportion = proportional;
        std::printf(
            "%s: supply fan %.0f kWh (%.0f kWh in proportion to its air)\n", c.name, total / 1e3, proportional / 1e3);
    }
    EXPECT_LT(energy["vav-two-speed"], inProportion);
    EXPECT_GT(energy["vav-inlet"], inProportion);
    EXPECT_LT(energy["vav-default"], energy["vav-inlet"]);
    EXPECT_LT(energy["vav-inlet"], energy["vav-discharge"]);
}

// The lobby's packaged unit with a FAN-CONTROL that varies its air: each
// runs; every hour its fan draws its design power times its control's
// fraction at the hour's air (at least MIN-FLOW-RATIO, a two-speed fan's low
// speed), its coils balance, and over the year it meets the loads the same
// unit at constant air meets with less fan energy. Demand-controlled
// ventilation without its zone's rates is not known: the run fails naming
// it. Its minimum outside air is held as the air falls, or (MIN-OA-METHOD
// FRAC-OF-HOURLY-FLOW) a share of the hour's air.
TEST_F(SystemSizingRoad, AUnitsFanControlVariesItsAir)
{
    using Fraction = double (*)(double);
    struct Case
    {
        const char* control;
        Fraction fraction;
        double minimum;
    };
    const Case cases[] = {
        {"SPEED", [](double x) { return 0.0013 + 0.1470 * x + 0.9506 * x * x - 0.0998 * x * x * x; }, 0.3},
        {"INLET", [](double x) { return 0.35071 + 0.30850 * x - 0.54137 * x * x + 0.87198 * x * x * x; }, 0.3},
        {"DISCHARGE", [](double x) { return 0.37073 + 0.97250 * x - 0.34259 * x * x; }, 0.3},
        {"TWO-SPEED", [](double x) { return x <= 0.5 ? 0.25 * x : 1.75 * x - 0.75; }, 0.5},
    };
    const StdHvac constantAir = hvacOf("unit-fan-constant", [](std::string&) {});
    ASSERT_TRUE(constantAir.ok()) << constantAir.problems.front();
    const std::size_t lobby = unitIndex(constantAir.model, "Lobby PSZ");
    const SystemResults base = simulateHvac(constantAir.model, *loads_, *weather_).singleZone[lobby];
    const auto metOf = [](const SystemResults& r, bool cooling) {
        double met = 0;
        for (double q : r.zoneLoadMet)
            met += cooling ? std::max(0.0, q) : std::max(0.0, -q);
        return met;
    };
    static std::string control; // the edit is a plain function
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        control = c.control;
        const StdHvac h = hvacOf(std::string("unit-fan-") + c.control,
            [](std::string& t) { replaceOnce(t, kLobby, kLobby + "\n   FAN-CONTROL  = " + control); });
        ASSERT_TRUE(h.ok()) << h.problems.front();
        const HvacSystem& unit = unitOf(h.model, "Lobby PSZ");
        ASSERT_NEAR(unit.minimumFlowFraction, c.minimum, 1e-6); // the data file holds a float
        const SystemResults r = simulateHvac(h.model, *loads_, *weather_).singleZone[lobby];
        ASSERT_EQ(r.supplyFlowFraction.size(), r.zoneLoad.size());
        const double design = unit.supplyFan.designPower();
        double fan = 0, baseFan = 0;
        int partFlow = 0;
        for (std::size_t hr = 0; hr < r.zoneLoad.size(); ++hr) {
            const double x = r.supplyFlowFraction[hr];
            baseFan += base.fanHeat[hr];
            fan += r.fanHeat[hr];
            if (r.fanHeat[hr] <= 0) {
                ASSERT_EQ(x, 0.0) << hr;
                continue;
            }
            ASSERT_GE(x, c.minimum - 1e-6) << hr;
            ASSERT_LE(x, 1.0) << hr;
            partFlow += x < 0.95;
            ASSERT_NEAR(r.fanHeat[hr], design * c.fraction(x), 1e-6 * design) << hr;
            ASSERT_NEAR(r.outsideAirFraction[hr] * x, unit.outsideAirFraction, 1e-9) << hr; // the design's air
            ASSERT_NEAR(r.coolingCoil[hr] - r.heatingCoil[hr] + r.naturalVentilation[hr],
                r.zoneLoadMet[hr] + r.baseboard[hr] + r.outsideAirLoad[hr] + r.fanHeat[hr], 1e-6 * design)
                << hr;
            ASSERT_NEAR(r.zoneLoadMet[hr] + r.unmet[hr], r.zoneLoad[hr], 1e-6) << hr;
        }
        EXPECT_GT(partFlow, 1000);
        EXPECT_LT(fan, baseFan);
        EXPECT_NEAR(metOf(r, true), metOf(base, true), 0.01 * metOf(base, true));
        EXPECT_NEAR(metOf(r, false), metOf(base, false), 0.01 * metOf(base, false));
        std::printf("Lobby PSZ FAN-CONTROL %s: fan %.0f kWh (constant air %.0f kWh); met cooling %.0f / %.0f kWh, "
                    "heating %.0f / %.0f kWh; unit's electricity %.0f / %.0f kWh; unmet hours %d / %d\n",
            c.control, fan / 1e3, baseFan / 1e3, metOf(r, true) / 1e3, metOf(base, true) / 1e3, metOf(r, false) / 1e3,
            metOf(base, false) / 1e3, r.annualElectric / 1e3, base.annualElectric / 1e3, r.unmetHours, base.unmetHours);
    }

    // MIN-OA-METHOD FRAC-OF-HOURLY-FLOW: the outside air a fixed share of the hour's air.
    const StdHvac hourly = hvacOf("unit-fan-hourly-oa", [](std::string& t) {
        replaceOnce(t, kLobby, kLobby + "\n   FAN-CONTROL  = SPEED\n   MIN-OA-METHOD = FRAC-OF-HOURLY-FLOW");
    });
    ASSERT_TRUE(hourly.ok()) << hourly.problems.front();
    const HvacSystem& hourlyUnit = unitOf(hourly.model, "Lobby PSZ");
    ASSERT_TRUE(hourlyUnit.outsideAirOfHourlyFlow);
    const SystemResults hourlyAir = simulateHvac(hourly.model, *loads_, *weather_).singleZone[lobby];
    int lowAir = 0;
    for (std::size_t hr = 0; hr < hourlyAir.zoneLoad.size(); ++hr)
        if (hourlyAir.fanHeat[hr] > 0) {
            ASSERT_DOUBLE_EQ(hourlyAir.outsideAirFraction[hr], hourlyUnit.outsideAirFraction) << hr;
            lowAir += hourlyAir.supplyFlowFraction[hr] < 0.95;
        }
    EXPECT_GT(lowAir, 1000);

    struct Refused
    {
        const char* name;
        const char* edit;
        const char* message;
    };
    static std::string edit;
    for (const Refused& c : {
             Refused{"unit-fan-no-curve", "\n   FAN-CONTROL  = FAN-EIR-FPLR",
                 "SYSTEM Lobby PSZ: FAN-CONTROL FAN-EIR-FPLR names no curve: give FAN-EIR-FPLR"},
             Refused{"unit-dcv", "\n   MIN-OA-METHOD = DCV-ZONE-SENSORS",
                 "SYSTEM Lobby PSZ of TYPE PSZ: MIN-OA-METHOD DCV-ZONE-SENSORS: ZONE Lobby Zone gives no "
                 "OA-FLOW/PER or OA-FLOW/AREA"},
         }) {
        SCOPED_TRACE(c.name);
        edit = c.edit;
        const StdHvac h = hvacOf(c.name, [](std::string& t) { replaceOnce(t, kLobby, kLobby + edit); });
        ASSERT_FALSE(h.ok());
        EXPECT_NE(h.problems.front().find(c.message), std::string::npos) << h.problems.front();
    }
    const StdHvac cycling = hvacOf(
        "unit-fan-cycling", [](std::string& t) { replaceOnce(t, kLobby, kLobby + "\n   FAN-CONTROL  = CYCLING"); });
    ASSERT_TRUE(cycling.ok()) << cycling.problems.front();
    EXPECT_EQ(unitOf(cycling.model, "Lobby PSZ").minimumFlowFraction, 1.0);
}

// The lobby's unit with FAN-CONTROL SPEED and INDOOR-FAN-MODE INTERMITTENT:
// its fan is off in the deadband; below what its minimum air gives at its
// supply's limit it runs at that air for a share of the hour (its fan at the
// minimum air's power times the share), above it its air follows the load.
// Over the year it meets the loads the same unit whose fan runs on
// (CONTINUOUS) meets, with less fan energy.
TEST_F(SystemSizingRoad, AVariableAirUnitsFanCyclesWithItsCoils)
{
    const StdHvac runsOn = hvacOf("unit-fan-continuous", [](std::string& t) {
        replaceOnce(t, kLobby, kLobby + "\n   FAN-CONTROL  = SPEED\n   INDOOR-FAN-MODE = CONTINUOUS");
    });
    const StdHvac cycles = hvacOf("unit-fan-intermittent", [](std::string& t) {
        replaceOnce(t, kLobby, kLobby + "\n   FAN-CONTROL  = SPEED\n   INDOOR-FAN-MODE = INTERMITTENT");
    });
    ASSERT_TRUE(runsOn.ok()) << runsOn.problems.front();
    ASSERT_TRUE(cycles.ok()) << cycles.problems.front();
    const HvacSystem& unit = unitOf(cycles.model, "Lobby PSZ");
    ASSERT_TRUE(unit.fanCycles);
    ASSERT_FALSE(unitOf(runsOn.model, "Lobby PSZ").fanCycles);
    const double least = unit.minimumFlowFraction;
    ASSERT_NEAR(least, 0.3, 1e-6);
    const std::size_t lobby = unitIndex(cycles.model, "Lobby PSZ");
    const SystemResults on = simulateHvac(runsOn.model, *loads_, *weather_).singleZone[lobby];
    const SystemResults r = simulateHvac(cycles.model, *loads_, *weather_).singleZone[lobby];
    ASSERT_EQ(r.supplyFlowFraction.size(), r.zoneLoad.size());
    const auto speed = [](double x) { return 0.0013 + 0.1470 * x + 0.9506 * x * x - 0.0998 * x * x * x; };
    const double design = unit.supplyFan.designPower();
    double fan = 0, onFan = 0, met[2] = {0, 0}, onMet[2] = {0, 0};
    int cycled = 0, off = 0, followed = 0;
    for (std::size_t hr = 0; hr < r.zoneLoad.size(); ++hr) {
        fan += r.fanHeat[hr];
        onFan += on.fanHeat[hr];
        met[r.zoneLoadMet[hr] < 0] += std::abs(r.zoneLoadMet[hr]);
        onMet[on.zoneLoadMet[hr] < 0] += std::abs(on.zoneLoadMet[hr]);
        ASSERT_NEAR(r.zoneLoadMet[hr] + r.unmet[hr], r.zoneLoad[hr], 1e-6) << hr;
        const double x = r.supplyFlowFraction[hr];
        if (r.fanHeat[hr] <= 0) {
            ASSERT_EQ(x, 0.0) << hr;
            ASSERT_EQ(r.outsideAirLoad[hr], 0.0) << hr;
            off += on.fanHeat[hr] > 0;
            continue;
        }
        ASSERT_NE(r.zoneLoad[hr] + r.baseboard[hr], 0.0) << hr; // never in the deadband
        ASSERT_LE(x, 1.0) << hr;
        // Cycling at the minimum air: the fan at its power there times the share of the hour.
        const bool cycling = x < least - 1e-9;
        cycled += cycling;
        followed += !cycling && x > least + 1e-6;
        const double expected = cycling ? design * speed(least) * x / least : design * speed(x);
        ASSERT_NEAR(r.fanHeat[hr], expected, 1e-6 * design) << hr;
        ASSERT_NEAR(r.coolingCoil[hr] - r.heatingCoil[hr] + r.naturalVentilation[hr],
            r.zoneLoadMet[hr] + r.baseboard[hr] + r.outsideAirLoad[hr] + r.fanHeat[hr], 1e-6 * design)
            << hr;
    }
    EXPECT_GT(cycled, 500);
    EXPECT_GT(followed, 100);
    EXPECT_GT(off, 100);
    EXPECT_LT(fan, onFan);
    EXPECT_NEAR(met[0], onMet[0], 0.01 * onMet[0]);
    EXPECT_NEAR(met[1], onMet[1], 0.01 * onMet[1]);
    std::printf("Lobby PSZ FAN-CONTROL SPEED, INTERMITTENT (CONTINUOUS): fan %.0f (%.0f) kWh; met cooling %.0f (%.0f), "
                "heating %.0f (%.0f) kWh; unit's electricity %.0f (%.0f) kWh; unmet hours %d (%d); hours cycling %d, "
                "above the minimum %d, off %d\n",
        fan / 1e3, onFan / 1e3, met[0] / 1e3, onMet[0] / 1e3, met[1] / 1e3, onMet[1] / 1e3, r.annualElectric / 1e3,
        on.annualElectric / 1e3, r.unmetHours, on.unmetHours, cycled, followed, off);
}

// The floor-2 VAV system's minimum outside air by MIN-OA-METHOD: by default
// a flow held as the air falls (its share rises); FRAC-OF-HOURLY-FLOW a fixed
// share of the hour's air; demand-controlled ventilation with no zone's
// rates fails the run naming them.
TEST_F(SystemSizingRoad, VavMinimumOutsideAirByMethod)
{
    const StdHvac design = hvacOf("vav-oa-design", [](std::string&) {});
    const StdHvac hourly = hvacOf("vav-oa-hourly",
        [](std::string& t) { replaceOnce(t, kVav, kVav + "   MIN-OA-METHOD = FRAC-OF-HOURLY-FLOW\n"); });
    ASSERT_TRUE(design.ok()) << design.problems.front();
    ASSERT_TRUE(hourly.ok()) << hourly.problems.front();
    const VavSystem& d = design.model.vav.front();
    const VavSystem& v = hourly.model.vav.front();
    ASSERT_EQ(d.minOutsideAirShare, 0.0);
    ASSERT_NEAR(v.minOutsideAirShare, d.minOutsideAirFlow / d.supplyFan.designFlow, 1e-12);
    const VavResults rd = simulateHvac(design.model, *loads_, *weather_).vav.front();
    const VavResults rv = simulateHvac(hourly.model, *loads_, *weather_).vav.front();
    int partFlow = 0;
    double oaDesign = 0, oaHourly = 0;
    for (std::size_t h = 0; h < rd.flow.size(); ++h) {
        if (rd.flow[h] <= 0 || rv.flow[h] <= 0)
            continue;
        ASSERT_NEAR(rd.outsideAirFraction[h] * rd.flow[h], d.minOutsideAirFlow, 1e-9) << h;
        ASSERT_NEAR(rv.outsideAirFraction[h], v.minOutsideAirShare, 1e-12) << h;
        partFlow += rv.flow[h] < 0.95 * v.supplyFan.designFlow;
        oaDesign += rd.outsideAirFraction[h] * rd.flow[h];
        oaHourly += rv.outsideAirFraction[h] * rv.flow[h];
    }
    EXPECT_GT(partFlow, 100);
    EXPECT_LT(oaHourly, oaDesign); // less outside air at part flow
    const StdHvac dcv = hvacOf(
        "vav-oa-dcv", [](std::string& t) { replaceOnce(t, kVav, kVav + "   MIN-OA-METHOD = DCV-RETURN-SENSOR\n"); });
    ASSERT_FALSE(dcv.ok());
    EXPECT_NE(dcv.problems.front().find("SYSTEM Floor 2 VAV of TYPE VAVS: MIN-OA-METHOD DCV-RETURN-SENSOR: none of "
                                        "its zones gives OA-FLOW/PER or OA-FLOW/AREA"),
        std::string::npos)
        << dcv.problems.front();
}

// The floor-2 VAV system's boxes reheat by a gas duct furnace each
// (ZONE-HEAT-SOURCE FURNACE): every hour the boxes' reheat burns its heat
// times the system's FURNACE-HIR (1/0.8 by default; a VAVS takes no
// FURNACE-HIR, a PVAVS does) and asks nothing of the hot-water loop, which
// then carries the central coil alone; the boxes deliver the same heat as on
// hot water.
TEST_F(SystemSizingRoad, VavBoxesReheatByFurnace)
{
    struct Case
    {
        const char* name;
        const char* type;
        const char* extra;
        double hir;
    };
    static std::string from, water, furnace; // the edits are plain functions
    from = kVav + "   HEAT-SOURCE  = HOT-WATER\n   ZONE-HEAT-SOURCE = HOT-WATER\n";
    for (const Case c : {Case{"reheat-furnace", "VAVS", "", 1.25},
             Case{"reheat-furnace-hir", "PVAVS", "   FURNACE-HIR  = 1.5\n", 1.5}}) {
        SCOPED_TRACE(c.name);
        const std::string type = std::string("   TYPE         = ") + c.type + "\n   HEAT-SOURCE  = HOT-WATER\n";
        water = type + "   ZONE-HEAT-SOURCE = HOT-WATER\n";
        furnace = type + "   ZONE-HEAT-SOURCE = FURNACE\n" + c.extra;
        const StdHvac onWater =
            hvacOf(std::string(c.name) + "-water", [](std::string& t) { replaceOnce(t, from, water); });
        const StdHvac onFurnace = hvacOf(c.name, [](std::string& t) { replaceOnce(t, from, furnace); });
        ASSERT_TRUE(onWater.ok()) << onWater.problems.front();
        ASSERT_TRUE(onFurnace.ok()) << onFurnace.problems.front();
        const VavResults base = simulateHvac(onWater.model, *loads_, *weather_).vav.front();
        const VavResults r = simulateHvac(onFurnace.model, *loads_, *weather_).vav.front();
        double reheat = 0, baseReheat = 0;
        for (std::size_t h = 0; h < r.flow.size(); ++h) {
            double boxes = 0, baseBoxes = 0;
            for (const VavZoneResults& z : r.zones)
                boxes += z.reheat[h];
            for (const VavZoneResults& z : base.zones)
                baseBoxes += z.reheat[h];
            ASSERT_NEAR(r.fuel[h] - base.fuel[h], c.hir * boxes, 1e-6 * (1 + r.fuel[h])) << h;
            ASSERT_NEAR(r.hotWater[h], base.hotWater[h] - baseBoxes, 1e-6 * (1 + base.hotWater[h])) << h;
            reheat += boxes;
            baseReheat += baseBoxes;
        }
        EXPECT_GT(reheat, 0.0);
        EXPECT_NEAR(reheat, baseReheat, 1e-9 * baseReheat);
        std::printf("%s: boxes' reheat %.0f kWh, gas %.0f kWh\n", c.name, reheat / 1e3, sum(r.fuel) / 1e3);
    }
}

// Office 2 and the conference room, two zones of the VAV system, joined by
// an open partition (INT-WALL-TYPE AIR): the loads part's air through it
// reaches the systems, which carry each zone's moisture to the other, so
// the two zones' air after the coils draws together; the hand-off is marked
// (every space a system serves).
TEST_F(SystemSizingRoad, AnOpenPartitionDrawsTwoZonesAirTogether)
{
    std::string text = *original_;
    replaceOnce(text,
        "\"Conference W Win\" = WINDOW\n   GLASS-TYPE   = \"Single Clear 1/4in\"\n   WIDTH        = 12\n"
        "   HEIGHT       = 4 ..\n",
        "\"Conference W Win\" = WINDOW\n   GLASS-TYPE   = \"Single Clear 1/4in\"\n   WIDTH        = 12\n"
        "   HEIGHT       = 4 ..\n\"Conference Office 2\" = INTERIOR-WALL\n   NEXT-TO      = \"Office 2\"\n"
        "   INT-WALL-TYPE = AIR\n   CONSTRUCTION = \"Open Cons\"\n   AREA         = 250 ..\n");
    replaceOnce(text, "\"Window Glass\" = GLASS-TYPE",
        "\"Open Cons\" = CONSTRUCTION\n   TYPE = U-VALUE\n   U-VALUE = 1.0 ..\n\"Window Glass\" = GLASS-TYPE");
    const stdfile::StdFile data = dataOf("open-partition", text);
    const StdTranslation open = buildingFromStd(data);
    ASSERT_TRUE(open.ok()) << open.problems.front();
    const LoadsResults loads = simulateLoads(open.building, *weather_);
    const StdHvac hvac = hvacFromStd(data, open.building, loads, *weather_);
    ASSERT_TRUE(hvac.ok()) << hvac.problems.front();
    const auto index = [](const LoadsResults& r, const std::string& name) {
        return std::size_t(std::ranges::find(r.spaces, name, &SpaceResults::name) - r.spaces.begin());
    };
    const std::size_t office = index(loads, "Office 2"), conference = index(loads, "Conference");
    ASSERT_LT(std::max(office, conference), loads.spaces.size());
    ASSERT_EQ(loads.spaces[conference].openingAir.size(), 1u);
    EXPECT_EQ(loads.spaces[conference].openingAir[0].otherSpace, office);
    ASSERT_EQ(loads.spaces[office].openingAir.size(), 1u);
    const VavSystem& vav = hvac.model.vav.front();
    ASSERT_TRUE(vav.servedSpaces);
    EXPECT_EQ(std::count(vav.servedSpaces->begin(), vav.servedSpaces->end(), 1), 4);

    const StdHvac base = hvacOf("closed-partition", [](std::string&) {});
    const HvacRunResults closedRun = simulateHvac(base.model, *loads_, *weather_);
    const HvacRunResults openRun = simulateHvac(hvac.model, loads, *weather_);
    const auto gap = [&](const HvacRunResults& r) {
        double sum = 0;
        const HourSeries<float>&a = r.zoneHumidityRatio[office], &b = r.zoneHumidityRatio[conference];
        for (std::size_t h = 0; h < a.size() && h < b.size(); ++h)
            sum += std::abs(double(a[h]) - double(b[h]));
        return sum / double(std::max<std::size_t>(a.size(), 1));
    };
    const double closedGap = gap(closedRun), openGap = gap(openRun);
    EXPECT_GT(closedGap, 0.0);
    EXPECT_LT(openGap, 0.8 * closedGap);
    std::printf("office 2 and conference: mean humidity gap %.6f kg/kg closed, %.6f open\n", closedGap, openGap);
}

// The lobby and Office 1, each on its own packaged unit, joined by an open
// partition: a humid gain in the lobby reaches Office 1 through it, so
// Office 1's air is wetter and its coil condenses more over the year than
// beside a lobby without it; both units' hours balance, and the zones'
// shared air settles (no caution).
TEST_F(SystemSizingRoad, AHumidLobbyWetsTheZoneOfTheSystemNextDoor)
{
    struct Year
    {
        double office = 0, lobby = 0; // kWh condensed (latent) by each unit's coil
        double officeHumidity = 0; // mean kg/kg
    };
    const auto yearOf = [&](const char* name, bool humid) {
        std::string text = *original_;
        replaceOnce(text, "   NEXT-TO      = \"Office 1\"\n   CONSTRUCTION = \"Partition Cons\"",
            "   NEXT-TO      = \"Office 1\"\n   INT-WALL-TYPE = AIR\n   CONSTRUCTION = \"Open Cons\"");
        replaceOnce(text, "\"Window Glass\" = GLASS-TYPE",
            "\"Open Cons\" = CONSTRUCTION\n   TYPE = U-VALUE\n   U-VALUE = 1.0 ..\n\"Window Glass\" = GLASS-TYPE");
        if (humid)
            replaceOnce(text, "   AREA/PERSON  = 100 ..", "   AREA/PERSON  = 100\n   PEOPLE-HG-LAT = 1500 ..");
        const stdfile::StdFile data = dataOf(name, text);
        const StdTranslation t = buildingFromStd(data);
        EXPECT_TRUE(t.ok()) << (t.problems.empty() ? "" : t.problems.front());
        const LoadsResults loads = simulateLoads(t.building, *weather_);
        const StdHvac hvac = hvacFromStd(data, t.building, loads, *weather_);
        EXPECT_TRUE(hvac.ok()) << (hvac.problems.empty() ? "" : hvac.problems.front());
        EXPECT_TRUE(hvac.model.otherSystemsAir);
        const HvacRunResults r = simulateHvac(hvac.model, loads, *weather_);
        EXPECT_TRUE(r.cautions.empty()) << (r.cautions.empty() ? "" : r.cautions.front());
        Year y;
        for (const char* unit : {"Office 1 PSZ", "Lobby PSZ"}) {
            const SystemResults& s = r.singleZone[unitIndex(hvac.model, unit)];
            double latent = 0;
            for (std::size_t h = 0; h < s.zoneLoad.size(); ++h) {
                latent += s.coolingCoilTotal[h] - s.coolingCoil[h];
                EXPECT_NEAR(s.coolingCoil[h] - s.heatingCoil[h] + s.naturalVentilation[h],
                    s.zoneLoadMet[h] + s.baseboard[h] + s.outsideAirLoad[h] + s.fanHeat[h],
                    1e-6 * (1 + std::abs(s.zoneLoad[h])))
                    << unit << " " << h;
            }
            (std::string(unit) == "Lobby PSZ" ? y.lobby : y.office) = latent / 1000.0;
        }
        const auto office =
            std::size_t(std::ranges::find(loads.spaces, "Office 1", &SpaceResults::name) - loads.spaces.begin());
        const HourSeries<float>& w = r.zoneHumidityRatio.at(office);
        for (std::size_t h = 0; h < w.size(); ++h)
            y.officeHumidity += w[h] / double(w.size());
        return y;
    };
    const Year dry = yearOf("open-lobby", false), humid = yearOf("open-humid-lobby", true);
    EXPECT_GT(humid.office, dry.office + 50.0);
    EXPECT_GT(humid.officeHumidity, dry.officeHumidity + 1e-4);
    std::printf("office 1 coil latent %.0f -> %.0f kWh, lobby %.0f -> %.0f kWh, office 1 mean %.5f -> %.5f kg/kg\n",
        dry.office, humid.office, dry.lobby, humid.lobby, dry.officeHumidity, humid.officeHumidity);
}

// An enthalpy wheel on the lobby's outside air (and a sensible plate on the
// VAV system's): read as given, it cuts the
// unit's heating and the hours still balance; a run by schedule without
// its schedule fails naming the system and keywords.
TEST_F(SystemSizingRoad, HeatRecoveryCutsTheHeatingAndTheHoursBalance)
{
    const StdHvac base = hvacOf("erv-base", [](std::string&) {});
    const StdHvac wheel = hvacOf("erv-wheel", [](std::string& t) {
        replaceOnce(t, kLobby,
            kLobby +
                "\n   MIN-OUTSIDE-AIR = 0.3\n   RECOVER-EXHAUST = YES\n   ERV-RECOVER-TYPE = ENTHALPY-WHEEL\n"
                "   ERV-SENSIBLE-EFF = 0.7\n   ERV-LATENT-EFF = 0.6");
    });
    const StdHvac plain =
        hvacOf("erv-plain", [](std::string& t) { replaceOnce(t, kLobby, kLobby + "\n   MIN-OUTSIDE-AIR = 0.3"); });
    const StdHvac unscheduled = hvacOf("erv-unscheduled", [](std::string& t) {
        replaceOnce(t, kLobby, kLobby + "\n   RECOVER-EXHAUST = YES\n   ERV-RUN-CTRL = ERV-SCHEDULE");
    });
    for (const StdHvac* h : {&base, &wheel, &plain})
        ASSERT_TRUE(h->ok()) << h->problems.front();
    EXPECT_FALSE(unitOf(base.model, "Lobby PSZ").heatRecovery.present);
    const AirHeatRecovery& erv = unitOf(wheel.model, "Lobby PSZ").heatRecovery;
    EXPECT_TRUE(erv.present);
    EXPECT_NEAR(erv.sensibleEffectiveness, 0.7, 1e-6);
    EXPECT_NEAR(erv.latentEffectiveness, 0.6, 1e-6);
    ASSERT_FALSE(unscheduled.ok());
    EXPECT_NE(unscheduled.problems.front().find("SYSTEM Lobby PSZ: ERV-RUN-CTRL ERV-SCHEDULE names no ERV-RUN-SCH"),
        std::string::npos)
        << unscheduled.problems.front();

    const HvacRunResults p = simulateHvac(plain.model, *loads_, *weather_);
    const HvacRunResults w = simulateHvac(wheel.model, *loads_, *weather_);
    const SystemResults& ps = p.singleZone[unitIndex(plain.model, "Lobby PSZ")];
    const SystemResults& ws = w.singleZone[unitIndex(wheel.model, "Lobby PSZ")];
    for (std::size_t h = 0; h < ws.zoneLoad.size(); ++h) {
        const double tolerance = 1e-6 * (1 + std::abs(ws.zoneLoad[h]));
        ASSERT_NEAR(ws.zoneLoadMet[h] + ws.unmet[h], ws.zoneLoad[h], tolerance) << h;
        ASSERT_NEAR(ws.coolingCoil[h] - ws.heatingCoil[h],
            ws.zoneLoadMet[h] + ws.baseboard[h] + ws.outsideAirLoad[h] + ws.fanHeat[h], tolerance)
            << h;
    }
    EXPECT_GT(sum(ws.heatRecovered), 0.0); // a heating climate: over the year it warms the outside air
    EXPECT_LT(sum(ws.heatingCoil), sum(ps.heatingCoil));
    EXPECT_GT(sum(ws.fanPower), sum(ps.fanPower)); // its pressure drops
    std::printf("lobby heating %.0f kWh without the wheel, %.0f kWh with it; recovered %.0f kWh\n",
        sum(ps.heatingCoil) / 1e3, sum(ws.heatingCoil) / 1e3, sum(ws.heatRecovered) / 1e3);

    // A sensible plate on the VAV system's outside air against its return air:
    // every hour of its air handler balanced, the hot water of its preheat and
    // reheat less.
    const StdHvac vavPlate = hvacOf("erv-vav",
        [](std::string& t) { replaceOnce(t, kVav, kVav + "   RECOVER-EXHAUST = YES\n   ERV-SENSIBLE-EFF = 0.6\n"); });
    ASSERT_TRUE(vavPlate.ok()) << vavPlate.problems.front();
    const HvacRunResults v = simulateHvac(vavPlate.model, *loads_, *weather_);
    const VavResults& vr = v.vav.front();
    for (std::size_t h = 0; h < vr.flow.size(); ++h) {
        double air = 0;
        for (const VavZoneResults& z : vr.zones)
            air += z.airCooling[h];
        ASSERT_NEAR(vr.coolingCoil[h] - vr.preheat[h] + vr.coolingShortfall[h],
            air + vr.outsideAirLoad[h] + vr.fanHeat[h], 1e-6 * (1 + std::abs(air)))
            << h;
    }
    EXPECT_GT(sum(vr.heatRecovered), 0.0);
    EXPECT_LT(sum(vr.hotWater), sum(p.vav.front().hotWater));
}

// Frost and run control on both systems: the lobby's plate (0.85, electric
// heat) preheats its outside air and runs while outside and zone air are
// 10 F apart; the VAV system's plate would preheat its exhaust, runs by the
// occupancy schedule and holds the outside air it warms to the supply
// temperature. On the coldest day the VAV system's plate runs, the lobby's
// preheat appears, on its heating electricity; every hour of both systems
// balances, and the VAV system's hot water against the same plate without
// frost control differs by its central coil's heat and the preheat, hour by
// hour. (The VAV system's return air is dry in this weather, its frost point
// far below the exhaust leaving its core: it needs no preheat.)
TEST_F(SystemSizingRoad, FrostPreheatIsOnTheMetersAndTheHoursBalanceOnAColdDay)
{
    const std::string lobbyPlate = kLobby +
        "\n   HEAT-SOURCE = ELECTRIC\n   MIN-OUTSIDE-AIR = 0.3\n   RECOVER-EXHAUST = YES\n"
        "   ERV-SENSIBLE-EFF = 0.85\n   ERV-RUN-CTRL = OA-EXHAUST-DT\n   OA-EXHAUST-DT = 10";
    const std::string vavPlate = kVav +
        "   RECOVER-EXHAUST = YES\n   ERV-SENSIBLE-EFF = 0.85\n   ERV-RUN-CTRL = ERV-SCHEDULE\n"
        "   ERV-RUN-SCH = \"Occ Sch\"\n   ERV-TEMP-CTRL = FIXED-SETPT\n";
    static std::string lobbyFrost, vavFrost, lobbyNone, vavNone;
    lobbyFrost = lobbyPlate + "\n   ERV-FROST-CTRL = PREHEAT-OA";
    vavFrost = vavPlate + "   ERV-FROST-CTRL = PREHEAT-EXHAUST\n";
    lobbyNone = lobbyPlate;
    vavNone = vavPlate;
    const StdHvac frost = hvacOf("erv-frost", [](std::string& t) {
        replaceOnce(t, kLobby, lobbyFrost);
        replaceOnce(t, kVav, vavFrost);
    });
    const StdHvac none = hvacOf("erv-no-frost", [](std::string& t) {
        replaceOnce(t, kLobby, lobbyNone);
        replaceOnce(t, kVav, vavNone);
    });
    ASSERT_TRUE(frost.ok()) << frost.problems.front();
    ASSERT_TRUE(none.ok()) << none.problems.front();
    using R = AirHeatRecovery;
    const R& lobby = unitOf(frost.model, "Lobby PSZ").heatRecovery;
    EXPECT_EQ(lobby.frost, R::Frost::preheatOutside);
    EXPECT_EQ(lobby.run, R::Run::temperatureDifference);
    EXPECT_NEAR(lobby.temperatureThreshold, 10 / 1.8, 1e-6);
    const R& vav = frost.model.vav.front().heatRecovery;
    EXPECT_EQ(vav.frost, R::Frost::preheatExhaust);
    EXPECT_EQ(vav.run, R::Run::scheduled);
    EXPECT_EQ(vav.temperature, R::Temperature::fixedSetpoint);
    ASSERT_EQ(vav.schedule.size(), 8760u);
    EXPECT_NE(std::count(vav.schedule.begin(), vav.schedule.end(), 0), 0);

    // The capacity controls and a wheel's purge, read as given (a plate has no purge).
    const StdHvac wheel = hvacOf("erv-wheel-capacity", [](std::string& t) {
        replaceOnce(t, kLobby,
            kLobby +
                "\n   RECOVER-EXHAUST = YES\n   ERV-RECOVER-TYPE = SENSIBLE-WHEEL\n   ERV-PURGE = 0.05\n"
                "   ERV-CAP-CTRL = BYPASS-EXHAUST\n   ERV-FROST-CTRL = USE-CAP-CTRL\n   ERV-RUN-CTRL = OA-EXHAUST-DH");
        replaceOnce(t, kVav,
            kVav +
                "   RECOVER-EXHAUST = YES\n   ERV-PURGE = 0.05\n   ERV-CAP-CTRL = TRIM-ECONOMIZER\n"
                "   ERV-TEMP-CTRL = MIXED-AIR-RESET\n");
    });
    ASSERT_TRUE(wheel.ok()) << wheel.problems.front();
    const R& lobbyWheel = unitOf(wheel.model, "Lobby PSZ").heatRecovery;
    EXPECT_EQ(lobbyWheel.capacity, R::Capacity::bypassExhaust);
    EXPECT_EQ(lobbyWheel.frost, R::Frost::capacityControl);
    EXPECT_EQ(lobbyWheel.run, R::Run::enthalpyDifference);
    EXPECT_NEAR(lobbyWheel.purge, 0.05, 1e-6);
    const R& vavTrim = wheel.model.vav.front().heatRecovery;
    EXPECT_EQ(vavTrim.capacity, R::Capacity::trimEconomiser);
    EXPECT_EQ(vavTrim.temperature, R::Temperature::mixedAirReset);
    EXPECT_EQ(vavTrim.purge, 0.0);

    const HvacRunResults f = simulateHvac(frost.model, *loads_, *weather_);
    const HvacRunResults n = simulateHvac(none.model, *loads_, *weather_);
    // The coldest day the VAV system's plate runs.
    std::size_t coldest = 0;
    for (std::size_t h = 0; h < weather_->hours.size(); ++h)
        if (vav.schedule[h] != 0 && weather_->hours[h].dryBulb < weather_->hours[coldest].dryBulb)
            coldest = h;
    const std::size_t first = coldest / 24 * 24;
    const SystemResults& ls = f.singleZone[unitIndex(frost.model, "Lobby PSZ")];
    const VavResults& vf = f.vav.front();
    const VavResults& vn = n.vav.front();
    double lobbyPreheat = 0, vavPreheat = 0;
    for (std::size_t h = first; h < first + 24; ++h) {
        lobbyPreheat += ls.recoveryPreheat[h];
        vavPreheat += vf.recoveryPreheat[h];
    }
    std::printf("coldest day from hour %zu (%.1f C): lobby preheat %.2f kWh, VAV exhaust preheat %.2f kWh; year %.1f "
                "and %.1f kWh\n",
        first, weather_->hours[coldest].dryBulb, lobbyPreheat / 1e3, vavPreheat / 1e3, sum(ls.recoveryPreheat) / 1e3,
        sum(vf.recoveryPreheat) / 1e3);
    EXPECT_GT(lobbyPreheat, 0.0);
    // Without frost control the plate gives the outside air more in those hours.
    const SystemResults& ln = n.singleZone[unitIndex(none.model, "Lobby PSZ")];
    for (std::size_t h = first; h < first + 24; ++h)
        if (ls.recoveryPreheat[h] > 0) {
            EXPECT_GT(ln.heatRecovered[h], ls.heatRecovered[h]) << h;
        }
    for (std::size_t h = 0; h < ls.zoneLoad.size(); ++h) {
        const double tolerance = 1e-6 * (1 + std::abs(ls.zoneLoad[h]));
        ASSERT_NEAR(ls.zoneLoadMet[h] + ls.unmet[h], ls.zoneLoad[h], tolerance) << h;
        ASSERT_NEAR(ls.coolingCoil[h] - ls.heatingCoil[h],
            ls.zoneLoadMet[h] + ls.baseboard[h] + ls.outsideAirLoad[h] + ls.fanHeat[h], tolerance)
            << h;
        // The preheat's electricity is the unit's heating electricity with its coil's.
        ASSERT_NEAR(ls.heatingElectric[h], ls.heatingCoil[h] + ls.recoveryPreheat[h], tolerance) << h;
    }
    // The VAV system's plate runs only in its schedule's hours.
    bool ran = false;
    for (std::size_t h = 0; h < vf.flow.size(); ++h) {
        if (vav.schedule[h] == 0) {
            ASSERT_EQ(vf.heatRecovered[h], 0.0) << h;
        }
        ran = ran || vf.heatRecovered[h] != 0;
    }
    EXPECT_TRUE(ran);
    for (std::size_t h = 0; h < vf.flow.size(); ++h) {
        double air = 0;
        for (const VavZoneResults& z : vf.zones)
            air += z.airCooling[h];
        const double tolerance = 1e-6 * (1 + std::abs(air));
        ASSERT_NEAR(vf.coolingCoil[h] - vf.preheat[h] + vf.coolingShortfall[h],
            air + vf.outsideAirLoad[h] + vf.fanHeat[h], tolerance)
            << h;
        // Hot water: the central coil's and the frost preheat's (the zones' reheat is the same).
        ASSERT_NEAR(vf.hotWater[h] - vn.hotWater[h], vf.preheat[h] + vf.recoveryPreheat[h] - vn.preheat[h],
            1e-6 * (1 + vf.hotWater[h]))
            << h;
    }
}

// HEAT-SOURCE GAS-HEAT-PUMP on the lobby's packaged unit: its heating and
// cooling on the gas meter, the compressor drawing no electricity, the hours
// balanced.
TEST_F(SystemSizingRoad, AGasHeatPumpPutsTheLobbysCompressorOnTheGasMeter)
{
    const StdHvac gas =
        hvacOf("ghp", [](std::string& t) { replaceOnce(t, kLobby, kLobby + "\n   HEAT-SOURCE = GAS-HEAT-PUMP"); });
    const StdHvac central = hvacOf("ghp-vav", [](std::string& t) {
        replaceOnce(t, kVav + "   HEAT-SOURCE  = HOT-WATER\n", kVav + "   HEAT-SOURCE  = GAS-HEAT-PUMP\n");
    });
    ASSERT_TRUE(gas.ok()) << gas.problems.front();
    ASSERT_TRUE(central.ok()) << central.problems.front();
    EXPECT_TRUE(unitOf(gas.model, "Lobby PSZ").gasEngine.present);
    const HvacRunResults r = simulateHvac(gas.model, *loads_, *weather_);
    const SystemResults& s = r.singleZone[unitIndex(gas.model, "Lobby PSZ")];
    EXPECT_GT(sum(s.fuel), 0.0);
    EXPECT_GT(sum(s.coolingFuel), 0.0);
    EXPECT_EQ(sum(s.coolingElectric), 0.0);
    for (std::size_t h = 0; h < s.zoneLoad.size(); ++h)
        ASSERT_NEAR(s.coolingCoil[h] - s.heatingCoil[h],
            s.zoneLoadMet[h] + s.baseboard[h] + s.outsideAirLoad[h] + s.fanHeat[h],
            1e-6 * (1 + std::abs(s.zoneLoad[h])))
            << h;
    // The engine's cooling fuel on the gas meter's space cooling, once.
    const double gasCooling = r.meters.summary(Fuel::naturalGas).annual[std::size_t(EndUse::spaceCooling)];
    EXPECT_NEAR(
        gasCooling * stdunits::kBtuPerHour, sum(s.coolingFuel) + sum(r.plant.chillerFuel), 1e-6 * sum(s.coolingFuel));
}

// The reference office's VAV system with a gas heat pump on its central
// coil, as water-loop heat pumps each on a gas engine, and as fan coils each
// heating with one, for a year: the engine's fuel is on the gas meter's space
// heating (and, on the water-loop units, its cooling), every hour of the air
// handler and of the units balances, and the gas-heated coils ask the boiler
// for nothing.
TEST_F(SystemSizingRoad, AGasHeatPumpOnACentralCoilAndOnWaterLoopUnitsRunsAYear)
{
    const StdHvac central = hvacOf("ghp-vav-year", [](std::string& t) {
        replaceOnce(t, kVav + "   HEAT-SOURCE  = HOT-WATER\n", kVav + "   HEAT-SOURCE  = GAS-HEAT-PUMP\n");
    });
    ASSERT_TRUE(central.ok()) << central.problems.front();
    const HvacRunResults r = simulateHvac(central.model, *loads_, *weather_);
    ASSERT_EQ(r.vav.size(), 1u);
    const VavResults& v = r.vav.front();
    EXPECT_TRUE(central.model.vav.front().gasEngine.present);
    EXPECT_GT(sum(v.fuel), 0.0);
    EXPECT_EQ(sum(v.heatingElectric), 0.0); // the boxes' reheat is hot water, the compressor the engine's
    double reheat = 0;
    for (std::size_t h = 0; h < v.flow.size(); ++h) {
        double air = 0;
        for (const VavZoneResults& z : v.zones) {
            air += z.airCooling[h];
            reheat += z.reheat[h];
        }
        ASSERT_NEAR(v.coolingCoil[h] - v.preheat[h] + v.coolingShortfall[h], air + v.outsideAirLoad[h] + v.fanHeat[h],
            1e-6 * (1 + std::abs(air)))
            << h;
    }
    EXPECT_GT(sum(v.preheat), 0.0);
    EXPECT_NEAR(sum(v.hotWater), reheat, 1e-6 * reheat); // the central coil's heat is not the boiler's
    // The gas meter's space heating: the engine's, the boiler's and the packaged units' fuel, once.
    double heatingGas = sum(r.plant.boilerFuel) + sum(v.fuel);
    for (const SystemResults& s : r.singleZone)
        heatingGas += sum(s.fuel);
    EXPECT_NEAR(sum(r.meters.hourly(Fuel::naturalGas, EndUse::spaceHeating)), heatingGas, 1e-9 * heatingGas);
    std::printf("central gas heat pump: heat %.0f kWh, gas %.0f kWh, resistance %.0f kWh, boiler gas %.0f kWh\n",
        sum(v.preheat) / 1e3, sum(v.fuel) / 1e3, sum(v.supplementaryElectric) / 1e3, sum(r.plant.boilerFuel) / 1e3);

    const StdHvac loop = hvacOf("ghp-wlhp-year", [](std::string& t) {
        replaceOnce(
            t, kVav + "   HEAT-SOURCE  = HOT-WATER\n", "   TYPE         = HP\n   HEAT-SOURCE  = GAS-HEAT-PUMP\n");
    });
    ASSERT_TRUE(loop.ok()) << loop.problems.front();
    ASSERT_EQ(loop.model.zonal.size(), 1u);
    for (const HvacSystem& u : loop.model.zonal.front().units)
        EXPECT_TRUE(u.gasEngine.present && u.waterLoop) << u.name;
    const HvacRunResults w = simulateHvac(loop.model, *loads_, *weather_);
    const SystemResults& z = w.zonal.front();
    EXPECT_GT(sum(z.fuel), 0.0);
    EXPECT_GT(sum(z.coolingFuel), 0.0);
    EXPECT_EQ(sum(z.coolingElectric), 0.0);
    for (std::size_t h = 0; h < z.zoneLoad.size(); ++h) {
        ASSERT_NEAR(z.zoneLoadMet[h] + z.unmet[h], z.zoneLoad[h], 1e-6 * (1 + std::abs(z.zoneLoad[h]))) << h;
        ASSERT_NEAR(z.coolingCoil[h] - z.heatingCoil[h],
            z.zoneLoadMet[h] + z.baseboard[h] + z.outsideAirLoad[h] + z.fanHeat[h],
            1e-6 * (1 + std::abs(z.zoneLoad[h])))
            << h;
        if (z.heatingCoil[h] > 0 && z.coolingCoil[h] == 0) {
            ASSERT_LT(z.loopHeat[h], 0.0) << h; // heating takes heat from the loop
        }
    }
    // Fan coils: chilled water from the plant, heat from a gas heat pump in each unit.
    const StdHvac fanCoils = hvacOf("ghp-fc-year", [](std::string& t) {
        replaceOnce(
            t, kVav + "   HEAT-SOURCE  = HOT-WATER\n", "   TYPE         = FC\n   HEAT-SOURCE  = GAS-HEAT-PUMP\n");
    });
    ASSERT_TRUE(fanCoils.ok()) << fanCoils.problems.front();
    const SystemResults fc = simulateHvac(fanCoils.model, *loads_, *weather_).zonal.front();
    EXPECT_GT(sum(fc.fuel), 0.0);
    EXPECT_GT(sum(fc.chilledWater), 0.0);
    EXPECT_EQ(sum(fc.hotWater), 0.0);
    for (std::size_t h = 0; h < fc.zoneLoad.size(); ++h)
        ASSERT_NEAR(fc.coolingCoil[h] - fc.heatingCoil[h],
            fc.zoneLoadMet[h] + fc.baseboard[h] + fc.outsideAirLoad[h] + fc.fanHeat[h],
            1e-6 * (1 + std::abs(fc.zoneLoad[h])))
            << h;
    std::printf("water-loop gas heat pumps: heat %.0f kWh, heating gas %.0f kWh, cooling gas %.0f kWh, "
                "loop make-up %.0f kWh\n",
        sum(z.heatingCoil) / 1e3, sum(z.fuel) / 1e3, sum(z.coolingFuel) / 1e3, sum(z.hotWater) / 1e3);
    double coolingGas = sum(w.plant.chillerFuel) + sum(z.coolingFuel);
    for (const SystemResults& s : w.singleZone)
        coolingGas += sum(s.coolingFuel);
    EXPECT_NEAR(sum(w.meters.hourly(Fuel::naturalGas, EndUse::spaceCooling)), coolingGas, 1e-9 * coolingGas);
}

// The VAV system as fan coils on the reference office's chilled-water loop,
// and with that loop made a two-pipe one (TYPE PIPE2): four pipes give both
// waters every hour; on two pipes no hour has both, the year's zone hours
// still balance, and more of the load is unmet.
TEST_F(SystemSizingRoad, FanCoilsOnATwoPipeLoopTakeOneWaterAnHour)
{
    const auto fanCoils = [](std::string& t) {
        replaceOnce(t, kVav + "   HEAT-SOURCE  = HOT-WATER\n", "   TYPE         = FC\n   HEAT-SOURCE  = HOT-WATER\n");
    };
    const StdHvac four = hvacOf("fc-four", fanCoils);
    const StdHvac two = hvacOf("fc-two", [](std::string& t) {
        replaceOnce(t, kVav + "   HEAT-SOURCE  = HOT-WATER\n", "   TYPE         = FC\n   HEAT-SOURCE  = HOT-WATER\n");
        replaceOnce(t, "\"CHW Loop\" = CIRCULATION-LOOP\n   TYPE         = CHW",
            "\"CHW Loop\" = CIRCULATION-LOOP\n   TYPE         = PIPE2");
    });
    ASSERT_TRUE(four.ok()) << four.problems.front();
    ASSERT_TRUE(two.ok()) << two.problems.front();
    ASSERT_EQ(four.model.zonal.size(), 1u);
    ASSERT_EQ(two.model.zonal.size(), 1u);
    EXPECT_FALSE(four.model.zonal.front().twoPipe);
    EXPECT_TRUE(two.model.zonal.front().twoPipe);
    const SystemResults f = simulateHvac(four.model, *loads_, *weather_).zonal.front();
    const SystemResults t = simulateHvac(two.model, *loads_, *weather_).zonal.front();
    std::size_t both = 0;
    for (std::size_t h = 0; h < t.zoneLoad.size(); ++h) {
        ASSERT_FALSE(t.chilledWater[h] > 0 && t.hotWater[h] > 0) << h;
        both += f.chilledWater[h] > 0 && f.hotWater[h] > 0 ? 1 : 0;
        ASSERT_NEAR(t.zoneLoadMet[h] + t.unmet[h], t.zoneLoad[h], 1e-6 * (1 + std::abs(t.zoneLoad[h]))) << h;
    }
    EXPECT_GT(both, 0u); // the office's two zones do ask for both at once
    EXPECT_GT(t.unmetHours, f.unmetHours);
}

// Heating-only units with a heat pump (electric or on a gas engine): the
// compressor sized to the units' heating, since they have no cooling coil to
// size it by; a year runs and every hour balances.
TEST_F(SystemSizingRoad, HeatingOnlyUnitsHeatWithAHeatPumpOfTheirHeatingsSize)
{
    for (const char* source : {"HEAT-PUMP", "GAS-HEAT-PUMP"})
        for (const char* type : {"UHT", "UVT", "HVSYS", "FPH"}) {
            const std::string what = std::string(type) + " " + source;
            std::string text = *original_;
            replaceOnce(text, kVav + "   HEAT-SOURCE  = HOT-WATER\n",
                std::string("   TYPE         = ") + type + "\n   HEAT-SOURCE  = " + source + "\n");
            const StdHvac h = hvacFromStd(
                dataOf(std::string("ho-") + type + source, text), translation_->building, *loads_, *weather_);
            ASSERT_TRUE(h.ok()) << what << ": " << h.problems.front();
            ASSERT_EQ(h.model.zonal.size(), 1u) << what;
            for (const HvacSystem& u : h.model.zonal.front().units) {
                EXPECT_GT(u.heatPump.ratedCapacity, 1.0) << what;
                EXPECT_EQ(u.gasEngine.present, std::string(source) == "GAS-HEAT-PUMP") << what;
            }
            const SystemResults z = simulateHvac(h.model, *loads_, *weather_).zonal.front();
            EXPECT_GT(sum(z.heatingCoil), 0.0) << what;
            EXPECT_GT(std::string(source) == "GAS-HEAT-PUMP" ? sum(z.fuel) : sum(z.heatingElectric), 0.0) << what;
            for (std::size_t k = 0; k < z.zoneLoad.size(); ++k)
                ASSERT_NEAR(z.coolingCoil[k] - z.heatingCoil[k],
                    z.zoneLoadMet[k] + z.baseboard[k] + z.outsideAirLoad[k] + z.fanHeat[k],
                    1e-6 * (1 + std::abs(z.zoneLoad[k])))
                    << what << " hour " << k;
        }
}

// SIZING-OPTION reaches the engine: NON-COINCIDENT sizes a system of several
// zones from the sum of its zones' own peaks, which is never below the
// coincident peak the default takes.
TEST_F(SystemSizingRoad, SizingOptionNonCoincidentTakesTheZonesOwnPeaks)
{
    const StdHvac coincident = hvacOf("coincident", [](std::string&) {});
    const StdHvac nonCoincident = hvacOf(
        "non-coincident", [](std::string& t) { replaceOnce(t, kVav, kVav + "   SIZING-OPTION = NON-COINCIDENT\n"); });
    ASSERT_TRUE(coincident.ok()) << coincident.problems.front();
    ASSERT_TRUE(nonCoincident.ok()) << nonCoincident.problems.front();
    const SystemSizingResult* c = sizingOf(coincident.model, "Floor 2 VAV");
    const SystemSizingResult* n = sizingOf(nonCoincident.model, "Floor 2 VAV");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(c->options.coincident);
    EXPECT_FALSE(n->options.coincident);
    EXPECT_NEAR(n->peaks.cooling, n->nonCoincidentCooling, 1e-6 * n->nonCoincidentCooling);
    EXPECT_GT(n->peaks.cooling, c->peaks.cooling);
}

// The sizing results in the listing and in the systems report, read back
// through Tallex.
TEST_F(SystemSizingRoad, TheSizingResultsReachTheListingAndTheSystemsReport)
{
    const StdHvac check =
        hvacOf("report", [](std::string& t) { replaceOnce(t, kVav, kVav + "   HEAT-SIZING-RATI = 1.3\n"); });
    ASSERT_TRUE(check.ok()) << check.problems.front();
    const stdfile::StdFile data = dataOf("report", [&] {
        std::string t = *original_;
        replaceOnce(t, kVav, kVav + "   HEAT-SIZING-RATI = 1.3\n");
        return t;
    }());
    ResultFileSet files;
    Listing listing("reference office");
    const std::string base = (dir_->path() / "report-run").string();
    const auto failed = addStdHvacRun(data, translation_->building, *loads_, *weather_, base, files, listing);
    ASSERT_TRUE(failed.empty()) << failed.front();
    std::string error;
    ASSERT_TRUE(files.commit(error)) << error;
    EXPECT_NE(listing.text().find("SYSTEM Floor 2 VAV SIZING: COINCIDENT, SIZING-RATIO 1.00, COOL-SIZING-RATI 1.00, "
                                  "HEAT-SIZING-RATI 1.30"),
        std::string::npos)
        << listing.text();

    const SystemSizingResult* s = sizingOf(check.model, "Floor 2 VAV");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(TLX_LoadNHKData(base.c_str()), 0);
    std::array<float, 8> words{};
    for (int k = 0; k < 8; ++k)
        ASSERT_EQ(TLX_GetSingleResult(
                      kCatalogue.c_str(), base.c_str(), 2201019 + k, &words[std::size_t(k)], 1, "Floor 2 VAV", nullptr),
            1)
            << k;
    EXPECT_EQ(words[0], 1.0f);
    EXPECT_NEAR(words[1], s->peaks.cooling / 1e3, 1e-3 * s->peaks.cooling / 1e3);
    EXPECT_NEAR(words[2], s->peaks.heating / 1e3, 1e-3 * s->peaks.heating / 1e3 + 1e-6);
    EXPECT_NEAR(words[3], s->nonCoincidentCooling / 1e3, 1e-3 * s->nonCoincidentCooling / 1e3);
    EXPECT_EQ(words[5], 1.0f);
    EXPECT_EQ(words[6], 1.0f);
    EXPECT_NEAR(words[7], 1.3f, 1e-6);

    // The zone air's humidity as the coils leave it, month by month: the
    // lobby unit's January mean humidity ratio is the mean of its hours.
    const HvacRunResults r = simulateHvac(check.model, *loads_, *weather_);
    const SystemResults& lobby = r.singleZone[unitIndex(check.model, "Lobby PSZ")];
    const double january =
        std::accumulate(lobby.returnHumidityRatio.begin(), lobby.returnHumidityRatio.begin() + 31 * 24, 0.0) /
        (31 * 24);
    std::array<float, 12> w{}, mean{}, high{};
    ASSERT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 2201064, w.data(), 12, "Lobby PSZ", nullptr), 12);
    ASSERT_EQ(
        TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 2201065, mean.data(), 12, "Lobby PSZ", nullptr), 12);
    ASSERT_EQ(
        TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 2201066, high.data(), 12, "Lobby PSZ", nullptr), 12);
    EXPECT_NEAR(w[0], january, 1e-6 * january);
    for (std::size_t m = 0; m < 12; ++m) {
        EXPECT_GT(mean[m], 0.0f) << m;
        EXPECT_LE(mean[m], high[m]) << m;
        EXPECT_LE(high[m], 100.0f) << m;
    }
    EXPECT_GT(w[6], w[0]); // July's air is wetter than January's in Boston
    ASSERT_EQ(TLX_GetSingleResult(kCatalogue.c_str(), base.c_str(), 2201064, w.data(), 12, "Floor 2 VAV", nullptr), 12);
    EXPECT_GT(w[0], 0.0f);
}

using stdunits::kCfm;

// A system's demand-controlled minimum outside air each hour of the year (empty: none).
std::vector<double> hoursOf(const DemandAir& air)
{
    std::vector<double> hours;
    for (std::size_t h = 0; air.present && h < 8760; ++h)
        hours.push_back(air.at(h));
    return hours;
}
const std::string kLobbyZone = "\"Lobby Zone\" = ZONE\n   TYPE         = CONDITIONED\n";
const std::string kOffice2Zone = "\"Office 2 Zone\" = ZONE\n   TYPE         = CONDITIONED\n";

// The lobby's packaged unit with demand-controlled ventilation (its zone's
// sensor): the lobby's six people (600 ft2 at 100 ft2 a person) by the
// occupancy schedule ask Vbz = Rp people + Ra area each hour; the unit's
// outside air is that (a flow, whatever the air of a unit whose fan control
// varies it), never below the area part, never above its design minimum.
// At noon of a weekday (half of them there) with Rp 2 cfm and Ra 0.01
// cfm/ft2: 3 x 2 + 600 x 0.01 = 12 cfm, the mixed air that share of the
// outdoor air. Over the year less outside air than at the design minimum and
// less heating in its coil; the zone's loads met as before.
TEST_F(SystemSizingRoad, AUnitsDemandControlledOutsideAirFollowsItsPeople)
{
    struct Case
    {
        const char* name;
        double perPerson; // cfm
        const char* fan; // the unit's FAN-CONTROL line (none: constant air)
    };
    const Case cases[] = {
        {"unit-dcv-low", 2.0, ""}, {"unit-dcv-high", 10.0, ""}, {"unit-dcv-speed", 2.0, "\n   FAN-CONTROL  = SPEED"}};
    const StdHvac fixed = hvacOf("unit-dcv-design", [](std::string&) {});
    ASSERT_TRUE(fixed.ok()) << fixed.problems.front();
    const std::size_t lobby = unitIndex(fixed.model, "Lobby PSZ");
    const SystemResults base = simulateHvac(fixed.model, *loads_, *weather_).singleZone[lobby];
    const auto sumOf = [](const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); };
    const auto metOf = [](const SystemResults& r, bool cooling) {
        double met = 0;
        for (double q : r.zoneLoadMet)
            met += cooling ? std::max(0.0, q) : std::max(0.0, -q);
        return met;
    };
    static std::string rates, fan; // the edit is a plain function
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rates = "   OA-FLOW/PER  = " + std::to_string(c.perPerson) + "\n   OA-FLOW/AREA = 0.01\n";
        fan = c.fan;
        const StdHvac h = hvacOf(c.name, [](std::string& t) {
            replaceOnce(t, kLobby, kLobby + "\n   MIN-OA-METHOD = DCV-ZONE-SENSORS" + fan);
            replaceOnce(t, kLobbyZone, kLobbyZone + rates);
        });
        ASSERT_TRUE(h.ok()) << h.problems.front();
        const HvacSystem& unit = unitOf(h.model, "Lobby PSZ");
        const std::vector<double> demand = hoursOf(unit.demandOutsideAir);
        ASSERT_EQ(demand.size(), 8760u);
        const double design = unit.outsideAirFraction * unit.supplyFlow; // the lobby has no exhaust
        const double areaPart = 600 * 0.01 * kCfm;
        const auto asked = [&](double share) { return std::min(design, (c.perPerson * 6 * share + 6.0) * kCfm); };
        ASSERT_GT(design, areaPart);
        // The first weekday: occupancy 0 at 2 a.m., 0.9 at 10 a.m., 0.5 at noon.
        std::size_t day = 0;
        while (day < 365 && demand[day * 24 + 12] <= areaPart * (1 + 1e-6))
            ++day;
        ASSERT_LT(day, 14u);
        const std::size_t noon = day * 24 + 12;
        EXPECT_NEAR(demand[day * 24 + 1], areaPart, 1e-6 * design);
        EXPECT_NEAR(demand[day * 24 + 9], asked(0.9), 1e-6 * design);
        EXPECT_NEAR(demand[noon], asked(0.5), 1e-6 * design);
        if (c.perPerson == 2.0) {
            ASSERT_LT(16.8 * kCfm, design);
            EXPECT_NEAR(demand[noon], 12 * kCfm, 1e-6 * design);
        } else {
            ASSERT_GT((10 * 6 * 0.9 + 6) * kCfm, design); // capped at the design minimum
            EXPECT_DOUBLE_EQ(demand[day * 24 + 9], design);
        }

        const SystemResults r = simulateHvac(h.model, *loads_, *weather_).singleZone[lobby];
        // The noon hour by hand: the outside-air share of the hour's air (a
        // variable air's by its flow), the mixed air between the zone's and
        // the outdoor air by it.
        ASSERT_GT(r.fanHeat[noon], 0.0);
        const auto airOf = [&](std::size_t hr) {
            return (r.supplyFlowFraction.empty() ? 1.0 : r.supplyFlowFraction[hr]) * unit.supplyFlow;
        };
        ASSERT_EQ(r.supplyFlowFraction.empty(), *c.fan == 0);
        const double flow = airOf(noon);
        const double f = asked(0.5) / flow;
        EXPECT_NEAR(r.outsideAirFraction[noon], f, 1e-6);
        const WeatherHour& wh = weather_->hours[noon];
        const double tz = loads_->spaces[unit.zone].airTemperature[noon];
        const double pressure = wh.pressure > 0 ? wh.pressure : psychro::kStandardPressure;
        const double wo =
            psychro::humidityRatio(psychro::saturationPressure(std::min(wh.dewPoint, wh.dryBulb)), pressure);
        const double mixedT = (1 - f) * tz + f * wh.dryBulb;
        const double mixedW = (1 - f) * r.returnHumidityRatio[noon] + f * wo;
        const double capacityRate =
            flow / psychro::specificVolume(mixedT, mixedW) * (psychro::kCpAir + psychro::kCpVapour * mixedW);
        EXPECT_NEAR(r.outsideAirLoad[noon], capacityRate * (mixedT - tz), 1e-6 * std::abs(r.outsideAirLoad[noon]));
        std::printf("Lobby PSZ DCV Rp %.0f cfm: noon of day %zu outside air %.1f cfm of %.1f (design %.1f cfm), "
                    "zone %.2f C, outdoor %.2f C, mixed %.2f C\n",
            c.perPerson, day + 1, f * flow / kCfm, flow / kCfm, design / kCfm, tz, wh.dryBulb, mixedT);

        double outside = 0, baseOutside = 0;
        for (std::size_t hr = 0; hr < r.zoneLoad.size(); ++hr) {
            ASSERT_GE(demand[hr], areaPart * (1 - 1e-9)) << hr;
            ASSERT_LE(demand[hr], design * (1 + 1e-12)) << hr;
            ASSERT_NEAR(r.zoneLoadMet[hr] + r.unmet[hr], r.zoneLoad[hr], 1e-6) << hr;
            if (r.fanHeat[hr] <= 0)
                continue;
            ASSERT_NEAR(r.outsideAirFraction[hr] * airOf(hr), std::min(airOf(hr), demand[hr]), 1e-9) << hr;
            outside += r.outsideAirFraction[hr] * airOf(hr);
            baseOutside += base.outsideAirFraction[hr] * unit.supplyFlow;
        }
        EXPECT_LT(outside, baseOutside);
        // Less cold outside air to warm in winter.
        EXPECT_LT(sumOf(r.heatingCoil), sumOf(base.heatingCoil));
        EXPECT_LE(r.unmetHours, base.unmetHours);
        EXPECT_NEAR(metOf(r, true), metOf(base, true), 0.01 * metOf(base, true));
        EXPECT_NEAR(metOf(r, false), metOf(base, false), 0.01 * metOf(base, false));
        std::printf("Lobby PSZ DCV Rp %.0f cfm%s: outside air %.0f of %.0f m3/s-h; heating coil %.0f / %.0f kWh, "
                    "cooling coil %.0f / %.0f kWh, electricity %.0f / %.0f kWh\n",
            c.perPerson, *c.fan ? " (FAN-CONTROL SPEED)" : "", outside, baseOutside, sumOf(r.heatingCoil) / 1e3,
            sumOf(base.heatingCoil) / 1e3, sumOf(r.coolingCoilTotal) / 1e3, sumOf(base.coolingCoilTotal) / 1e3,
            r.annualElectric / 1e3, base.annualElectric / 1e3);
    }
}

// The floor-2 VAV system with demand-controlled ventilation by its return
// air's sensor, against its design minimum outside air over the year: the
// same sum of its zones' Vbz as their own sensors (the system's ventilation
// efficiency taken as 1), held between the area part and the design minimum;
// every hour its outside air is that. Less outside air over the year: less
// preheat in winter; in hot hours less cooling in the coil, in cool hours
// (the outside air below the return, no economiser) more; the zones' loads
// met as before. A dry-bulb economiser still opens above the hour's minimum.
TEST_F(SystemSizingRoad, VavDemandControlledVentilationOverAYear)
{
    static const auto edit = [](std::string& t, const char* method) {
        replaceOnce(t, kVav, kVav + "   MIN-OA-METHOD = " + method + "\n");
        replaceOnce(t, kOffice2Zone, kOffice2Zone + "   OA-FLOW/PER  = 5\n   OA-FLOW/AREA = 0.06\n");
    };
    const StdHvac fixed = hvacOf("vav-dcv-design", [](std::string&) {});
    const StdHvac ret = hvacOf("vav-dcv-return", [](std::string& t) { edit(t, "DCV-RETURN-SENSOR"); });
    const StdHvac zones = hvacOf("vav-dcv-zones", [](std::string& t) { edit(t, "DCV-ZONE-SENSORS"); });
    for (const StdHvac* h : {&fixed, &ret, &zones})
        ASSERT_TRUE(h->ok()) << h->problems.front();
    const VavSystem& d = fixed.model.vav.front();
    const VavSystem& v = ret.model.vav.front();
    const std::vector<double> demand = hoursOf(v.demandOutsideAir);
    ASSERT_EQ(demand.size(), 8760u);
    EXPECT_EQ(demand, hoursOf(zones.model.vav.front().demandOutsideAir));
    EXPECT_FALSE(d.demandOutsideAir.present);
    const double areaPart = (1000 + 500) * 0.06 * kCfm; // Office 2 and the conference room (LIKE its zone)
    const auto [least, most] = std::ranges::minmax(demand);
    EXPECT_NEAR(least, areaPart, 1e-6 * areaPart); // nobody in at night
    EXPECT_GT(most, areaPart);
    EXPECT_LE(most, d.minOutsideAirFlow * (1 + 1e-12));

    const HvacRunResults runD = simulateHvac(fixed.model, *loads_, *weather_);
    const HvacRunResults runV = simulateHvac(ret.model, *loads_, *weather_);
    const VavResults& rd = runD.vav.front();
    const VavResults& rv = runV.vav.front();
    double oaDesign = 0, oaDemand = 0, preheatDesign = 0, preheatDemand = 0;
    double hotDesign = 0, hotDemand = 0, coolDesign = 0, coolDemand = 0;
    int hot = 0, cool = 0;
    for (std::size_t h = 0; h < rv.flow.size(); ++h) {
        preheatDesign += rd.preheat[h];
        preheatDemand += rv.preheat[h];
        if (rv.flow[h] <= 0)
            continue;
        ASSERT_NEAR(rv.outsideAirFraction[h] * rv.flow[h], std::min(rv.flow[h], demand[h]), 1e-9) << h;
        oaDesign += rd.outsideAirFraction[h] * rd.flow[h];
        oaDemand += rv.outsideAirFraction[h] * rv.flow[h];
        const double outdoor = weather_->hours[h].dryBulb;
        if (outdoor > 28.0) {
            ++hot;
            hotDesign += rd.coolingCoilTotal[h];
            hotDemand += rv.coolingCoilTotal[h];
        } else if (outdoor > 10.0 && outdoor < 18.0 && rd.coolingCoil[h] > 0 && rv.coolingCoil[h] > 0) {
            ++cool;
            coolDesign += rd.coolingCoil[h];
            coolDemand += rv.coolingCoil[h];
        }
    }
    EXPECT_LT(oaDemand, oaDesign);
    EXPECT_LT(preheatDemand, preheatDesign);
    ASSERT_GT(hot, 20);
    EXPECT_LT(hotDemand, hotDesign);
    ASSERT_GT(cool, 20);
    EXPECT_GT(coolDemand, coolDesign);
    EXPECT_LE(rv.unmetHours, rd.unmetHours);

    const StdHvac economiser = hvacOf("vav-dcv-economiser", [](std::string& t) {
        edit(t, "DCV-RETURN-SENSOR");
        replaceOnce(t, kVav, kVav + "   OA-CONTROL   = OA-TEMP\n");
    });
    ASSERT_TRUE(economiser.ok()) << economiser.problems.front();
    ASSERT_EQ(hoursOf(economiser.model.vav.front().demandOutsideAir), demand);
    const VavResults re = simulateHvac(economiser.model, *loads_, *weather_).vav.front();
    int opened = 0;
    for (std::size_t h = 0; h < re.flow.size(); ++h)
        if (re.flow[h] > 0) {
            const double least = std::min(re.flow[h], demand[h]);
            ASSERT_GE(re.outsideAirFraction[h] * re.flow[h], least * (1 - 1e-9)) << h;
            opened += re.outsideAirFraction[h] * re.flow[h] > 1.5 * least;
        }
    EXPECT_GT(opened, 100);
    std::printf(
        "Floor 2 VAV DCV-RETURN-SENSOR: outside air %.0f of %.0f m3/s-h; preheat %.0f / %.0f kWh; cooling "
        "coil in %d hot hours %.0f / %.0f kWh, sensible in %d cool hours %.0f / %.0f kWh; unmet hours %d / %d\n",
        oaDemand, oaDesign, preheatDemand / 1e3, preheatDesign / 1e3, hot, hotDemand / 1e3, hotDesign / 1e3, cool,
        coolDemand / 1e3, coolDesign / 1e3, rv.unmetHours, rd.unmetHours);
}

// People who give the space no heat (PEOPLE-HG-SENS and PEOPLE-HG-LAT 0) are
// still there to be ventilated: the lobby's unit with demand-controlled
// ventilation asks for the same outside air as when they are warm.
TEST_F(SystemSizingRoad, PeopleWhoGiveNoHeatAreStillVentilated)
{
    static const auto demandControlled = [](std::string& t) {
        replaceOnce(t, kLobby, kLobby + "\n   MIN-OA-METHOD = DCV-ZONE-SENSORS");
        replaceOnce(t, kLobbyZone, kLobbyZone + "   OA-FLOW/PER  = 2\n   OA-FLOW/AREA = 0.01\n");
    };
    std::string warmText = *original_, coldText = *original_;
    demandControlled(warmText);
    demandControlled(coldText);
    replaceOnce(
        coldText, "   AREA/PERSON  = 100 ..", "   AREA/PERSON  = 100\n   PEOPLE-HG-SENS = 0\n   PEOPLE-HG-LAT = 0 ..");
    const stdfile::StdFile warm = dataOf("dcv-people-warm", warmText), cold = dataOf("dcv-people-cold", coldText);
    const StdTranslation tw = buildingFromStd(warm), tc = buildingFromStd(cold);
    ASSERT_TRUE(tw.ok() && tc.ok());
    const auto lobby = std::ranges::find_if(tc.building.spaces, [](const Space& s) { return s.name == "Lobby"; });
    ASSERT_NE(lobby, tc.building.spaces.end());
    const auto people = std::ranges::find_if(lobby->gains, [](const InternalGain& g) { return g.name == "people"; });
    ASSERT_NE(people, lobby->gains.end());
    EXPECT_EQ(people->power, 0.0);
    EXPECT_EQ(people->latent, 0.0);
    EXPECT_NEAR(people->people, 6.0, 1e-9);
    const StdHvac hw = hvacFromStd(warm, tw.building, *loads_, *weather_);
    const StdHvac hc = hvacFromStd(cold, tc.building, *loads_, *weather_);
    ASSERT_TRUE(hw.ok() && hc.ok());
    const std::vector<double> asked = hoursOf(unitOf(hc.model, "Lobby PSZ").demandOutsideAir);
    ASSERT_EQ(asked.size(), 8760u);
    ASSERT_EQ(asked, hoursOf(unitOf(hw.model, "Lobby PSZ").demandOutsideAir));
    EXPECT_GT(std::ranges::max(asked), 600 * 0.01 * kCfm * 1.5);
}

} // namespace
} // namespace zefsim::engine
