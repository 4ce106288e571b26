// A small writer of simulation data files (.STD) for the tests, word by word
// from the file's layouts (not the processor's writers): one space of
// exterior surfaces and windows, constant schedules, and the ideal system
// when the space has a thermostat.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Building.h"

namespace zefsim::engine::testing {

using Words = std::vector<std::int32_t>;

// The parts of the file before framing, so that tests can change single
// words: LOADS sections (count, data), LOADS header, SYSTEMS records.
struct StdParts
{
    std::vector<std::pair<Words, Words>> sections;
    Words header;
    std::vector<Words> systems; // records between the two separators
    std::vector<std::uint8_t> bytes() const;
};

// Response factors of layers from the engine's own conduction model: its
// answers to a unit triangular pulse at each face.
ResponseFactors pulseResponse(const std::vector<Material>& layers, double tolerance = 1e-9);

// The building's first space as the processor would write it. Every surface
// is an exterior wall (the floor one tilted 180 degrees) or, at a constant
// temperature, an underground surface, every gain an
// equipment load of schedule value 1, and the thermostat, when present,
// constant set points of a SUM system.
StdParts stdPartsOf(const Building& building, int year);

std::int32_t realWord(float v);

// Design days as the processor writes them: NDESDY, the design-day table
// (TYPE a code, temperatures in F) and the first run-period slots holding
// their dates, the year's run period moved after them.
struct DesignDayWords
{
    int type; // 1 heating, 2 cooling
    float high, range, wetBulb; // F
    int month, day, lastMonth, lastDay;
};
void addDesignDays(StdParts& parts, const std::vector<DesignDayWords>& days);

} // namespace zefsim::engine::testing
