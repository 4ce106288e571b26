// The electricity of lights and equipment on the meters, hour by hour, as
// worked by hand from their schedules and the day kinds of the year,
// holidays included: the meters count what the heat balance took.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/Loads.h"
#include "engine/StdSystems.h"

namespace zefsim::engine {
namespace {

// A year of still, dark weather at 20 C.
WeatherYear steadyWeather()
{
    WeatherYear w;
    w.hours.resize(kHoursPerYear);
    for (std::size_t h = 0; h < w.hours.size(); ++h) {
        WeatherHour& x = w.hours[h];
        x.hour = int(h % 24) + 1;
        x.dryBulb = x.dewPoint = 20.0;
        x.pressure = 101325;
        x.horizontalInfrared = 5.670374419e-8 * std::pow(293.15, 4);
    }
    return w;
}

// A room on one floor that lets no heat out.
Space closedRoom()
{
    Space s;
    s.name = "room";
    s.floorArea = 9;
    s.volume = 27;
    Surface floor;
    floor.name = "floor";
    floor.construction.layers = {{"slab", 0.1, 1.0, 2000, 1000, 0}};
    floor.area = 9;
    floor.tilt = 180;
    floor.boundary = Boundary::adiabatic;
    s.surfaces.push_back(floor);
    return s;
}

TEST(StdSystems, LightsAndEquipmentGoOnTheMetersByTheirSchedulesHolidaysIncluded)
{
    Building b;
    b.year = 2001; // 1 January 2001 is a Monday
    b.holidays = {185}; // 4 July 2001, a Wednesday
    Space s = closedRoom();
    Schedule byDay; // 0.1 x the day kind (Sunday 0 .. Saturday 0.6, holiday 0.7)
    for (int kind = 0; kind < 8; ++kind)
        byDay.days[std::size_t(kind)].fill(0.1 * kind);
    s.gains.push_back({"lights", 1000.0, 0.6, byDay});
    s.gains.push_back({"task lights", 200.0, 0.6, Schedule::constant(1.0)});
    s.gains.push_back({"equipment 1", 500.0, 0.6, Schedule::constant(1.0)});
    s.gains.push_back({"people", 300.0, 0.6, Schedule::constant(1.0)}); // no electricity
    b.spaces.push_back(s);
    const LoadsResults loads = simulateLoads(b, steadyWeather());
    EnergyMeters m;
    meterInternalGains(m, loads);
    const auto& lights = m.hourly(Fuel::electricity, EndUse::areaLighting);
    EXPECT_NEAR(lights[0], 100.0, 1e-9); // Monday
    EXPECT_NEAR(lights[24 + 5], 200.0, 1e-9); // Tuesday 6:00
    EXPECT_NEAR(lights[6 * 24], 0.0, 1e-9); // Sunday 7 January
    EXPECT_NEAR(lights[5 * 24 + 23], 600.0, 1e-9); // Saturday 6 January, last hour
    EXPECT_NEAR(lights[184 * 24 + 11], 700.0, 1e-9); // the holiday, not its Wednesday's 300
    EXPECT_NEAR(lights[185 * 24 + 11], 400.0, 1e-9); // Thursday 5 July
    EXPECT_NEAR(m.hourly(Fuel::electricity, EndUse::taskLighting)[100], 200.0, 1e-9);
    const FuelSummary e = m.summary(Fuel::electricity);
    // A week of lights: 24 h x 100 W x (0 + 1 + ... + 6) = 50.4 kWh; 52
    // weeks and Monday 31 December; the holiday adds 24 h x 100 W x (7 - 3).
    EXPECT_NEAR(e.annual[std::size_t(EndUse::areaLighting)], 52 * 50.4 + 2.4 + 9.6, 1e-6);
    EXPECT_NEAR(e.annual[std::size_t(EndUse::miscEquipment)], 8760 * 0.5, 1e-6);
    EXPECT_NEAR(e.annualTotal, 52 * 50.4 + 2.4 + 9.6 + 8760 * 0.7, 1e-6);
    // The meters and the heat balance agree: the gains less the people's.
    EXPECT_NEAR(e.annualTotal * 1000.0 + 8760 * 300.0, loads.spaces[0].balance.internalGains, 1e-6 * 8760 * 2000.0);
}

// A gas source burns its full power on the fuel meter (miscellaneous
// equipment) and draws no electricity; equipment with a latent share draws
// its whole power; only the sensible parts warm the room.
TEST(StdSystems, AGasSourceGoesOnTheFuelMeterAtItsFullPower)
{
    Building b;
    b.year = 2001;
    Space s = closedRoom();
    s.multiplier = 2;
    InternalGain gas{"source", 300.0, 0.6, Schedule::constant(1.0)};
    gas.metered = 1000.0;
    gas.fuel = true;
    InternalGain equipment{"equipment 1", 400.0, 0.6, Schedule::constant(0.5)};
    equipment.metered = 500.0;
    s.gains.push_back(gas);
    s.gains.push_back(equipment);
    b.spaces.push_back(s);
    const LoadsResults loads = simulateLoads(b, steadyWeather());
    EnergyMeters m;
    meterInternalGains(m, loads);
    const FuelSummary fuel = m.summary(Fuel::naturalGas), elec = m.summary(Fuel::electricity);
    const double btuPerWh = 3.4121416;
    EXPECT_NEAR(fuel.annual[std::size_t(EndUse::miscEquipment)], 2 * 8760 * 1000.0 * btuPerWh, 1e-3 * 8760);
    EXPECT_NEAR(fuel.annualTotal, fuel.annual[std::size_t(EndUse::miscEquipment)], 1e-6);
    EXPECT_NEAR(elec.annualTotal, 2 * 8760 * 0.25, 1e-6); // 500 W at half, kWh
    EXPECT_NEAR(loads.spaces[0].balance.internalGains, 2 * 8760 * (300.0 + 200.0), 1e-6 * 8760 * 1000.0);
}

// A hot-water source draws its full power of hot water by its schedule, for
// each of the alike rooms the space stands for; only its sensible part warms
// the room, and it draws no electricity.
TEST(StdSystems, AHotWaterSourceDrawsHotWaterNotElectricity)
{
    Building b;
    b.year = 2001; // 1 January 2001 is a Monday
    Space s = closedRoom();
    s.multiplier = 3;
    Schedule weekdays = Schedule::constant(1.0);
    weekdays.days[0].fill(0.0); // Sundays
    InternalGain source{"hot-water source", 800.0, 0.0, weekdays};
    source.hotWater = 2000.0;
    s.gains.push_back(source);
    b.spaces.push_back(s);
    const LoadsResults loads = simulateLoads(b, steadyWeather());
    EXPECT_NEAR(loads.gainElectricity[10].hotWater, 3 * 2000.0, 1e-9); // Monday
    EXPECT_NEAR(loads.gainElectricity[6 * 24 + 10].hotWater, 0.0, 1e-9); // Sunday
    EnergyMeters m;
    meterInternalGains(m, loads);
    EXPECT_NEAR(m.summary(Fuel::electricity).annualTotal, 0.0, 1e-9);
    // 313 days of 24 h at 800 W warm each of the three rooms.
    EXPECT_NEAR(loads.spaces[0].balance.internalGains, 3 * 313 * 24 * 800.0, 1e-6 * 3 * 313 * 24 * 800.0);
}

} // namespace
} // namespace zefsim::engine
