// The outside air a zone's people and floor ask for, hour by hour, and the
// bounds a demand-controlled system holds it in.
#include <limits>
#include <memory>

#include <gtest/gtest.h>

#include "engine/DemandVentilation.h"

namespace zefsim::engine {
namespace {

// A space of 100 m2 standing for three alike, with four people on a schedule
// of 0.5 on weekdays' working hours (9-17) and none otherwise, and two more
// on a second "people" gain at all hours (a gain with no people adds none).
Space officeOfThree()
{
    Space s;
    s.floorArea = 100;
    s.multiplier = 3;
    InternalGain people;
    people.name = "people";
    people.people = 4;
    people.schedule = Schedule::constant(0.0);
    for (int kind = 1; kind <= 5; ++kind)
        for (int hour = 9; hour < 17; ++hour)
            people.schedule.days[std::size_t(kind)][std::size_t(hour)] = 0.5;
    s.gains.push_back(people);
    InternalGain guards = people;
    guards.people = 2;
    guards.schedule = Schedule::constant(1.0);
    s.gains.push_back(guards);
    InternalGain lights;
    lights.name = "lights";
    lights.power = 1000;
    s.gains.push_back(lights);
    return s;
}

TEST(DemandVentilation, AZoneAsksForItsPeopleAndFloorTimesItsMultiplier)
{
    const Space s = officeOfThree();
    std::vector<int> kinds(365);
    for (std::size_t d = 0; d < kinds.size(); ++d)
        kinds[d] = int(d % 7); // day 0 a Sunday
    kinds[1] = kHolidayKind; // the Monday a holiday
    int made = 0;
    const auto hoursOf = [&](const Schedule& schedule) {
        ++made;
        return std::make_shared<const std::vector<float>>(scheduleHours(schedule, kinds));
    };
    const ZoneVentilationRates rates{0.01, 0.0005}; // m3/s a person, m3/s a m2
    DemandAir air;
    addZone(air, s, rates, hoursOf);
    air.design = 1.0;
    ASSERT_TRUE(air.present);
    EXPECT_EQ(made, 2); // one for each group of people
    const double areaPart = 0.0005 * 100 * 3;
    EXPECT_DOUBLE_EQ(air.areaPart, areaPart);
    struct Hour
    {
        std::size_t hour;
        double people; // of the three spaces
    };
    for (const Hour& h : {Hour{2 * 24 + 10, (4 * 0.5 + 2) * 3}, Hour{2 * 24 + 3, 2 * 3}, Hour{1 * 24 + 10, 2 * 3},
             Hour{0 * 24 + 10, 2 * 3}, Hour{362 * 24 + 16, (4 * 0.5 + 2) * 3}}) {
        SCOPED_TRACE(h.hour);
        EXPECT_NEAR(air.at(h.hour), 0.01 * h.people + areaPart, 1e-12);
    }
    // A second zone adds its floor and people.
    addZone(air, s, {0.0, 0.001}, hoursOf);
    EXPECT_NEAR(air.at(2 * 24 + 3), 0.01 * 6 + areaPart + 0.3, 1e-12);
    // A rate per person on a space with nobody: the area part alone.
    Space empty = s;
    for (InternalGain& g : empty.gains)
        g.people = 0;
    DemandAir none;
    addZone(none, empty, rates, hoursOf);
    none.design = 1.0;
    EXPECT_TRUE(none.people.empty());
    EXPECT_DOUBLE_EQ(none.at(2 * 24 + 10), areaPart);
}

TEST(DemandVentilation, TheHoursMinimumStaysBetweenTheAreaPartAndTheDesign)
{
    struct Case
    {
        double asked, areaPart, design, exhaust, minimum;
    };
    const Case cases[] = {
        {0.2, 0.1, 0.5, 0.0, 0.2}, // as asked
        {0.05, 0.1, 0.5, 0.0, 0.1}, // never below the area part
        {0.8, 0.1, 0.5, 0.0, 0.5}, // never above the design
        {0.8, 0.6, 0.5, 0.0, 0.5}, // an area part above the design: the design
        {0.2, 0.1, 0.5, 0.3, 0.3}, // the exhaust made up
        {0.2, 0.0, 0.0, 0.0, 0.0}, // no design outside air: none
    };
    const auto always = std::make_shared<const std::vector<float>>(std::vector<float>(8760, 1.0f));
    for (const Case& c : cases) {
        DemandAir air;
        air.present = true;
        air.areaPart = c.areaPart;
        air.design = c.design;
        air.exhaust = c.exhaust;
        air.people.push_back({c.asked - c.areaPart, always}); // below the area part: a negative share, as asked
        EXPECT_DOUBLE_EQ(air.at(100), c.minimum) << c.asked << " " << c.areaPart << " " << c.design;
    }
    DemandAir bad;
    bad.people.push_back({-0.1, always});
    EXPECT_FALSE(bad.valid());
    bad.people.front().flow = 0.1;
    bad.design = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(bad.valid());
}

} // namespace
} // namespace zefsim::engine
