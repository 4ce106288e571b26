// The moisture of the spaces' air: the latent gains, the outdoor air and the
// air through openings, against a steady state worked by hand and the
// balance of water over a year.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/Loads.h"
#include "engine/Psychrometrics.h"

#include "CubeRoom.h"

namespace zefsim::engine {
namespace {

constexpr double kSigma = 5.670374419e-8;

// A year at 20 C and a dew point of 10 C, then 30 C and 20 C in the second
// half of each day, dark and still.
WeatherYear weather(bool swinging)
{
    WeatherYear w;
    w.hours.resize(kHoursPerYear);
    for (std::size_t h = 0; h < w.hours.size(); ++h) {
        WeatherHour& x = w.hours[h];
        x.hour = int(h % 24) + 1;
        const bool warm = swinging && x.hour > 12;
        x.dryBulb = warm ? 30.0 : 20.0;
        x.dewPoint = warm ? 20.0 : 10.0;
        x.pressure = 101325;
        x.horizontalInfrared = kSigma * std::pow(x.dryBulb + 273.15, 4);
    }
    return w;
}

// A 3 x 3 x 3 m room held at 22 C, its faces letting no heat out, half an
// air change an hour of outdoor air.
Space room(const std::string& name, double latentWatts)
{
    Construction faces;
    faces.layers = {{"insulation", 0, 0, 0, 0, 1.0}};
    Space s = testing::cubeRoom(name, faces, [](int) { return Boundary::adiabatic; });
    s.infiltrationAirChanges = 0.5;
    if (latentWatts > 0) {
        InternalGain people;
        people.name = "people";
        people.power = 200;
        people.latent = latentWatts;
        s.gains = {people};
    }
    Thermostat t;
    t.heatingSetpoint = t.coolingSetpoint = Schedule::constant(22.0);
    s.thermostat = t;
    return s;
}

// Steady: the water the gains give leaves with the outdoor air, so the room
// is above the outdoor humidity ratio by G / (h_fg m), m the air exchanged.
TEST(Moisture, LatentGainsRaiseTheAirByWhatTheOutdoorAirCarriesAway)
{
    Building b;
    b.spaces = {room("WET", 100.0), room("DRY", 0.0), room("SEALED", 0.0)};
    b.spaces[2].infiltrationAirChanges = 0;
    const LoadsResults r = simulateLoads(b, weather(false));
    const double outdoor = psychro::humidityRatio(psychro::saturationPressure(10.0), 101325);
    const double density = 101325 / (287.055 * (22.0 + 273.15));
    const double exchanged = 0.5 * 27 / 3600.0 * density; // kg/s
    const double rise = 100.0 / 2.501e6 / exchanged;
    EXPECT_NEAR(r.spaces[0].humidityRatio.back() - outdoor, rise, 0.01 * rise);
    EXPECT_NEAR(r.spaces[1].humidityRatio.back(), outdoor, 1e-6);
    // The outdoor air let in and the hour's pressure, held for the systems'
    // moisture balance and the relative humidity; none for a sealed space.
    ASSERT_EQ(r.spaces[0].infiltrationAir.size(), std::size_t(kHoursPerYear));
    EXPECT_NEAR(r.spaces[0].infiltrationAir[100], exchanged, 0.01 * exchanged);
    double none = 0; // the space without infiltration lets in no air
    for (std::size_t h = 0; h < r.spaces[2].infiltrationAir.size(); ++h)
        none += r.spaces[2].infiltrationAir[h];
    EXPECT_EQ(none, 0.0);
    ASSERT_EQ(r.pressure.size(), std::size_t(kHoursPerYear));
    EXPECT_EQ(r.pressure[100], 101325.0f);
    EXPECT_FLOAT_EQ(r.spaces[0].latentGain[100], 100.0f);
    // The sensible side is the gain's alone: the latent part is not heat in the air.
    EXPECT_NEAR(r.spaces[0].balance.internalGains, 200.0 * kHoursPerYear, 1e-6 * 200.0 * kHoursPerYear);
}

// Over a year of changing outdoor air, with an opening between a room with
// a wet gain and one without: water in = water out + stored, in each room
// and between them.
TEST(Moisture, WaterBalanceClosesThroughOpenings)
{
    Building b;
    b.spaces = {room("WET", 150.0), room("DRY", 0.0)};
    b.spaces[1].thermostat->heatingSetpoint = b.spaces[1].thermostat->coolingSetpoint = Schedule::constant(18.0);
    b.spaces[0].airOpenings = {{"door", 1, 2.0, 2.0}};
    b.spaces[1].airOpenings = {{"door", 0, 2.0, 2.0}};
    const LoadsResults r = simulateLoads(b, weather(true));
    const double gains = 150.0 / 2.501e6 * 3600.0 * kHoursPerYear; // kg
    EXPECT_NEAR(r.spaces[0].moisture.gains, gains, 1e-9 * gains);
    for (const SpaceResults& s : r.spaces) {
        const MoistureBalance& m = s.moisture;
        const double gross = std::fabs(m.gains) + std::fabs(m.infiltration) + std::fabs(m.interzone);
        EXPECT_LT(std::fabs(m.residual()), 1e-6 * gross) << s.name;
    }
    // The dry room takes water from the wet one through the door.
    EXPECT_GT(r.spaces[1].moisture.interzone, 0.05 * gains);
    EXPECT_NEAR(r.spaces[0].moisture.interzone, -r.spaces[1].moisture.interzone,
        0.02 * r.spaces[1].moisture.interzone); // each side sees the other's air of the hour before
    const double outdoorDry = psychro::humidityRatio(psychro::saturationPressure(10.0), 101325);
    EXPECT_GT(r.spaces[1].humidityRatio[5000], outdoorDry);
}

// More water than the air can hold: the air stays saturated and the rest
// is counted as condensed, the balance still closing.
TEST(Moisture, AirAboveSaturationCondensesTheRest)
{
    Building b;
    b.spaces = {room("STEAM", 2000.0)};
    const LoadsResults r = simulateLoads(b, weather(false));
    const double saturated = psychro::saturationHumidityRatio(22.0, 101325);
    EXPECT_NEAR(r.spaces[0].humidityRatio.back(), saturated, 1e-4 * saturated);
    const MoistureBalance& m = r.spaces[0].moisture;
    EXPECT_GT(m.condensed, 0.5 * m.gains);
    EXPECT_LT(std::fabs(m.residual()), 1e-6 * m.gains);
}

} // namespace
} // namespace zefsim::engine
