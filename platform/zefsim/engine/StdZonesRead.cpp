// The ZONE records: each system's zones, a zone's space of the loads part,
// its sizing peaks, outside air, exhaust and baseboards.
#include "StdHvacRead.h"

namespace zefsim::engine::hvacread {
// The header gives both the number of zone records and the words in each; systemZones numbers
// zones by the same two values, so its indices fit this list.
std::vector<WordView> zoneRecords(const stdfile::StdFile& f)
{
    return systemsRecords(f, stdfile::kZones, stdfile::systemsheader::NZONE, stdfile::systemsheader::NCZD);
}

// The zones of each system, in slot order, as indices into the zone records:
// a system's zone-assignment blocks follow all system blocks, one NZD-word
// block per zone whose first word is the zone block's address.
std::vector<std::vector<std::size_t>> systemZones(const stdfile::StdFile& f)
{
    const WordView& h = f.systems.header.view;
    const int nsys = h.i(stdfile::systemsheader::NSYS), nss = h.i(stdfile::systemsheader::NSS);
    const std::int64_t nzd = h.i(stdfile::systemsheader::NZD), iz = h.i(stdfile::systemsheader::IZ);
    const std::int64_t ncz = h.i(stdfile::systemsheader::NCZD), nzone = h.i(stdfile::systemsheader::NZONE);
    const Section& s = f.systems.sections[stdfile::kSystems];
    const auto systems = systemRecords(f);
    std::vector<std::vector<std::size_t>> out(systems.size());
    // Word offset of the first zone-assignment block, past all system blocks: 3 systems of 200
    // words put it at 600. Negative counts are clamped first, since as unsigned numbers they would
    // become huge.
    std::uint64_t at = std::uint64_t(std::max(nsys, 0)) * std::uint64_t(std::max(nss, 0));
    for (std::size_t k = 0; k < systems.size(); ++k) {
        const int zones = systems[k].word(kSystemZoneCountWord);
        // `at` runs on from one system to the next, so each system's zone count also decides where
        // the following system's blocks begin. The loop stops at the end of the section if the
        // counts reach past it.
        for (int z = 0; z < zones && nzd > 0 && at < s.data.size(); ++z, at += std::uint64_t(nzd)) {
            const std::int64_t address = s.data[std::size_t(at)];
            // Turns an address into a record index: with IZ 1000 and NCZD 50, 1100 is zone 2,
            // while 1110 starts no record and is dropped. A dropped block adds no zone, but the
            // offset still moves past it. The test for `ncz` must come first, as it guards the
            // division.
            if (ncz > 0 && address >= iz && (address - iz) % ncz == 0 && (address - iz) / ncz < nzone)
                out[k].push_back(std::size_t((address - iz) / ncz));
        }
    }
    return out;
}

// Returns nothing only when the zone record or its space cannot be found. Later errors are passed
// to problem() and reading goes on, so a returned zone does not mean that its data were free of
// errors.
std::optional<HvacTranslator::ZoneSizing> HvacTranslator::zone(
    std::size_t index, const std::string& system, const WordView& sys)
{
    if (index >= zoneRecords_.size()) {
        problem("ERROR: SYSTEM " + system + ": a zone of the system is missing from the zone data.");
        return std::nullopt;
    }
    const WordView& v = zoneRecords_[index];
    const std::string user = "ZONE " + name(v) + " (SYSTEM " + system + ")";
    const int ordinal = zoneSpaceOrdinal(file_, index, building_.spaces);
    // The ordinal counts from 1 and must fit both lists, because `z.space` indexes the loads
    // results as well as the building's spaces.
    if (ordinal < 1 || std::size_t(ordinal) > loads_.spaces.size() || std::size_t(ordinal) > building_.spaces.size()) {
        problem("ERROR: " + user + " names no SPACE of the simulation data.");
        return std::nullopt;
    }
    ZoneSizing z;
    z.space = std::size_t(ordinal - 1);
    z.name = name(v);
    // cfm a person, cfm a square foot.
    z.ventilation.perPerson = std::max(0.0, numberOr(v, kZoneValue, P::ZONE::OA_FLOW_PER, 0.0)) * kCfm;
    // 0.15 cfm a square foot comes to about 0.00076 m3/s a square metre.
    z.ventilation.perArea = std::max(0.0, numberOr(v, kZoneValue, P::ZONE::OA_FLOW_AREA, 0.0)) * kCfm / kSquareFoot;
    const SpaceResults& s = loads_.spaces[z.space];
    // The larger of the two peaks is taken, for cooling here and for heating below.
    z.peakCooling = std::max(s.peakCooling, s.sizingCooling);
    z.peakHeating = std::max(s.peakHeating, s.sizingHeating);
    // Refrigerated cases in the zone cool its air by their case load on
    // their schedule: the cooling peak less what they surely take at any
    // hour, the heating peak with the most they take.
    for (const RefrigerationSystem& r : refrigeration_.systems)
        for (const RefrigerationCircuit& c : r.circuits) {
            if (c.zoneSpace != z.space)
                continue;
            // Without a schedule the cases take their full load in every hour, so least and most
            // are equal. The test for an empty schedule is also needed because minmax has no
            // result for an empty range.
            double least = c.caseLoad, most = c.caseLoad;
            if (!c.schedule.empty()) {
                const auto [lo, hi] = std::ranges::minmax(c.schedule);
                // Hours past the schedule's end take nothing.
                least = c.schedule.size() < std::size_t(kHoursPerYear) ? 0.0 : c.caseLoad * lo;
                most = c.caseLoad * hi;
            }
            // Case load 1000 W on a full-year schedule from 0.6 to 1: a cooling peak of 5000 W
            // falls to 4400 W and a heating peak of 3000 W rises to 4000 W. Several circuits add
            // up, and the cooling peak never goes below 0.
            z.peakCooling = std::max(0.0, z.peakCooling - std::max(0.0, least));
            z.peakHeating += std::max(0.0, most);
        }
    if (const auto t = number(v, kZoneValue, P::ZONE::DESIGN_COOL_T))
        z.coolSet = celsius(*t);
    // Must be read before the baseboards, whose outdoor reset takes this set point as its
    // zero-output temperature.
    if (const auto t = number(v, kZoneValue, P::ZONE::DESIGN_HEAT_T))
        z.heatSet = celsius(*t);
    if (const auto f = given(v, kZoneValue, P::ZONE::ASSIGNED_FLOW))
        z.assignedFlow = *f * kCfm;
    if (const auto r = given(v, kZoneValue, P::ZONE::MIN_FLOW_RATIO))
        z.minFlowRatio = *r;
    if (const auto flow = given(v, kZoneValue, P::ZONE::EXHAUST_FLOW)) {
        // Set before the fan data are checked, so the flow stands even when they are refused and
        // no fan power is worked out.
        z.exhaustFlow = *flow * kCfm;
        const double rise = numberOr(v, kZoneValue, P::ZONE::EXHAUST_STATIC, 0.5) * kInchWater;
        const double efficiency = numberOr(v, kZoneValue, P::ZONE::EXHAUST_EFF, 0.5);
        // The negated tests also refuse NaN, and an efficiency of 0 never reaches the division.
        // Flow times pressure rise over efficiency gives watts: 500 cfm at 0.5 inch of water and
        // efficiency 0.5 draws about 59 W.
        if (!(rise >= 0) || !(efficiency > 0 && efficiency <= 1))
            problem(
                "ERROR: " + user + ": EXHAUST-STATIC must not be negative and EXHAUST-EFF must be above 0, at most 1.");
        else
            z.exhaustFanPower = z.exhaustFlow * rise / efficiency;
    }
    if (const auto rating = number(v, kZoneValue, P::ZONE::BASEBOARD_RATING); rating && *rating != 0) {
        // Heating capacities may be given negative (heat out of the system).
        const double capacity = std::abs(*rating) * kBtuPerHour;
        // The rating belongs to the zone, but the heat source is read from the system's record and
        // so is the same for all its zones.
        const int source = plantSource(
            code(sys, kSystemValue, P::SYSTEM::BASEBOARD_SOURCE), user + "'s baseboards", "BASEBOARD-SOURCE");
        Baseboard& b = z.baseboard;
        b.outdoorReset = code(v, kZoneValue, P::ZONE::BASEBOARD_CTRL) == C::BASEBOARD_CTRL_OUTDOOR_RESET;
        // With outdoor reset, the two ends of the line: full output at the coldest outdoor
        // temperature, none at the zone's heating set point.
        b.fullOutputOutdoor = outdoor_.coldest;
        b.zeroOutputOutdoor = z.heatSet;
        const std::string heater = "baseboards of " + building_.spaces[z.space].name;
        if (source == C::BASEBOARD_SOURCE_NONE)
            note(user + ": BASEBOARD-RATING with the system's BASEBOARD-SOURCE NONE: the baseboards give no heat.");
        else if (source == C::BASEBOARD_SOURCE_ELECTRIC || source == C::BASEBOARD_SOURCE_HOT_WATER ||
            source == C::BASEBOARD_SOURCE_FURNACE) {
            b.heater = heatingCoil(source, heater, capacity, sys);
            // Keyed by the zone record's index, not by its space.
            if (b.heater.source == HeatingSource::hotWater)
                zoneBaseboardWater_[index] = b.heater.capacity;
        } else
            problem("ERROR: SYSTEM " + system + ": BASEBOARD-SOURCE code " + std::to_string(source) +
                " is not one of the list (ELECTRIC, HOT-WATER, FURNACE, STEAM, DHW-LOOP, GAS-HYDRONIC, NONE).");
    }
    return z;
}

} // namespace zefsim::engine::hvacread

namespace zefsim::engine {

using namespace hvacread;

std::vector<std::optional<ZoneSystemControl>> zoneSystemControls(const stdfile::StdFile& file)
{
    // One entry a zone record, in record order; a zone that no system lists stays empty. Without
    // system data the list itself is empty, so callers must check its size before indexing.
    std::vector<std::optional<ZoneSystemControl>> out;
    if (!systemsPresent(file))
        return out;
    out.resize(zoneRecords(file).size());
    const auto systems = systemRecords(file);
    const auto zones = systemZones(file);
    for (std::size_t k = 0; k < systems.size() && k < zones.size(); ++k) {
        ZoneSystemControl c;
        c.system = name(systems[k]);
        c.systemType = systems[k].i(stdfile::systemblock::Type);
        c.fanSchedule = code(systems[k], kSystemValue, P::SYSTEM::FAN_SCHEDULE);
        // Any code but STAY_OFF counts as night cycling.
        c.nightCycle = code(systems[k], kSystemValue, P::SYSTEM::NIGHT_CYCLE_CTRL) != C::NIGHT_CYCLE_CTRL_STAY_OFF;
        // Each zone gets its own copy of the system's settings; if two systems list the same zone,
        // the later one stands.
        for (std::size_t z : zones[k])
            if (z < out.size())
                out[z] = c;
    }
    return out;
}

int zoneSpaceOrdinal(const stdfile::StdFile& file, std::size_t zoneIndex, const std::vector<Space>& spaces)
{
    // The one zone record, taken at its place: callers ask zone by zone, and
    // the list of every zone record made at each call grew with the square
    // of the building.
    if (!systemsPresent(file))
        return 0;
    const WordView& h = file.systems.header.view;
    const int count = h.i(stdfile::systemsheader::NZONE), words = h.i(stdfile::systemsheader::NCZD);
    const Section& records = file.systems.sections[stdfile::kZones];
    // All of this must hold before the record is cut out below: the index within the header's
    // count, and the record's last word within the section.
    if (words <= 0 || count <= 0 || zoneIndex >= std::size_t(count) ||
        (zoneIndex + 1) * std::size_t(words) > records.data.size())
        return 0;
    const WordView zone(records.data.subspan(zoneIndex * std::size_t(words), std::size_t(words)));
    const WordView& lh = file.loads.header.view;
    const std::int64_t nsp = lh.i(stdfile::loadsheader::NSP);
    // A zone names its space by command order, while the result is the ordinal found in a table in
    // the loads header. Entry `command` lies NSP words past the fixed part: with 10 spaces,
    // command 3 is read at fixed words + 13. Words count from 1, so the last valid one equals the
    // header's size.
    const int command = zone.word(stdfile::zoneblock::Space.word); // ordinal in SPACE command order
    if (command >= 1 && command <= nsp) {
        const std::int64_t word = stdfile::kLoadsHeaderFixedWords + nsp + command;
        return word <= std::int64_t(lh.words().size()) ? lh.word(int(word)) : 0;
    }
    // A number out of range gives 0, which the caller takes as no space; only a zone with no
    // number at all goes on to the match by name.
    if (command != 0)
        return 0;
    const std::string name = zone.text(stdfile::zoneblock::Name);
    // The first space with the zone's own name is taken, and its index is raised by 1 to match the
    // ordinals above.
    for (std::size_t k = 0; k < spaces.size(); ++k)
        if (spaces[k].name == name)
            return int(k) + 1;
    return 0;
}

} // namespace zefsim::engine
