/*
 * Turns a building into the words of a simulation data file and frames them into bytes. stdPartsOf
 * fills records at fixed word numbers, converts SI values to the file's units, and lays the
 * records out as sections whose sizes it sums into the header's base pointers. Its wall response
 * factors come from pulseResponse, which drives the engine's conduction model. addDesignDays may
 * then change the header in place. StdParts::bytes comes last, since it frames the parts as they
 * stand and recomputes no count or pointer.
 */
#include "StdTestFile.h"

#include <bit>
#include <cmath>
#include <map>
#include <numbers>
#include <string>

#include "bdlfile/Framing.h"
#include "engine/Conduction.h"
#include "stdfile/StdLayout.h"

namespace zefsim::engine::testing {
namespace {

constexpr double kFoot = 0.3048, kSquareFoot = kFoot * kFoot, kCubicFoot = kSquareFoot * kFoot;
// W/(m2 K) in one Btu/(h ft2 F); dividing by it gives the file's unit.
constexpr double kUValue = 5.678263;
double fahrenheit(double c) { return c * 1.8 + 32.0; }

// Fills words 1 to 8 with a name cut or blank-padded to 32 characters, so data words can start at
// 9.
void putName(Words& record, const std::string& name)
{
    std::string padded = name.substr(0, 32);
    padded.resize(32, ' ');
    for (int w = 0; w < 8; ++w) {
        std::uint32_t word = 0;
        for (int b = 0; b < 4; ++b)
            word |= std::uint32_t(static_cast<unsigned char>(padded[std::size_t(4 * w + b)])) << (8 * b);
        record[std::size_t(w)] = static_cast<std::int32_t>(word);
    }
}
// Word numbers count from one here and in put, as in the file's layouts, hence the word - 1. The
// value is narrowed to a 32-bit real.
void putReal(Words& record, int word, double v) { record[std::size_t(word - 1)] = realWord(static_cast<float>(v)); }
void put(Words& record, int word, std::int32_t v) { record[std::size_t(word - 1)] = v; }

// Pairs a section's count record (records, total words) with its data.
std::pair<Words, Words> section(int count, const Words& data)
{
    // An empty section still holds one zero word and says so in its length, so the base pointers
    // after it move on by one.
    if (count == 0)
        return {{0, 1}, {0}};
    return {{count, static_cast<std::int32_t>(data.size())}, data};
}

} // namespace

// Keeps the float's bit pattern instead of converting its value: 1.0f becomes 1065353216, not 1.
std::int32_t realWord(float v) { return std::bit_cast<std::int32_t>(v); }

// The order is fixed: count and data of each section, the header, a separator, the systems
// records, a separator. Without a thermostat the two separators stand next to each other.
std::vector<std::uint8_t> StdParts::bytes() const
{
    std::vector<std::uint8_t> out;
    for (const auto& [c, d] : sections) {
        bdlkey::appendWordFrame<std::uint8_t>(out, c);
        bdlkey::appendWordFrame<std::uint8_t>(out, d);
    }
    bdlkey::appendWordFrame<std::uint8_t>(out, header);
    const Words separator = {0, 0};
    bdlkey::appendWordFrame<std::uint8_t>(out, separator);
    for (const Words& r : systems)
        bdlkey::appendWordFrame<std::uint8_t>(out, r);
    bdlkey::appendWordFrame<std::uint8_t>(out, separator);
    return out;
}

ResponseFactors pulseResponse(const std::vector<Material>& layers, double tolerance)
{
    ConductionModel model(layers);
    ResponseFactors rf;
    // Two histories, both starting from rest: one sees the pulse on the outside face, the other on
    // the inside face.
    ConductionModel::State outside = model.steadyState(0, 0), inside = outside;
    for (int j = 0; j < 400; ++j) {
        const double pulse = j == 0 ? 1.0 : 0.0;
        ConductionModel::Flux in, out;
        // Fluxes are read before advance takes the hour's pulse into the history. The in and out
        // pair is used again for the inside state, so x and y must be stored first.
        model.fluxes(outside, in, out);
        rf.x.push_back(in.at(pulse, 0));
        rf.y.push_back(out.at(pulse, 0));
        model.advance(outside, pulse, 0);
        model.fluxes(inside, in, out);
        rf.z.push_back(-out.at(0, pulse));
        model.advance(inside, 0, pulse);
        // Stops once the latest terms of all three series are negligible, after four terms at the
        // earliest and 400 at the latest.
        if (j > 2 && std::abs(rf.x.back()) < tolerance && std::abs(rf.y.back()) < tolerance &&
            std::abs(rf.z.back()) < tolerance)
            break;
    }
    return rf;
}

StdParts stdPartsOf(const Building& building, int year)
{
    const Space& space = building.spaces.at(0);
    StdParts p;
    // Day data: one day of 1.0 every hour; one SCHEDULE of it all year.
    Words day(24, realWord(1.0f));
    Words schedule(25, 0);
    putName(schedule, "ALWAYS ON");
    put(schedule, 9, 1);
    // 38 is the place of the schedule's word 14, where the THRU entry starts, counted on from the
    // 24 day words.
    put(schedule, 11, 24 + 13 + 1);
    put(schedule, 13, 1);
    put(schedule, 14, 12), put(schedule, 15, 31); // THRU DEC 31, day offset 0 for every day type

    // Constructions: one record per construction, both sections alike.
    Words constructions;
    // Construction name to the one-based word where its record starts. Surfaces sharing a name
    // share the first one's record, so different layers need different names.
    std::map<std::string, int> constructionOffset;
    for (const Surface& s : space.surfaces) {
        if (constructionOffset.count(s.construction.name))
            continue;
        const ResponseFactors rf = pulseResponse(s.construction.layers);
        const int m = static_cast<int>(rf.x.size());
        // Factors start at word 19, three to a term, so m terms end at 3m + 18: with m = 4 the
        // last z is in word 30, the record's last.
        Words r(std::size_t(3 * m + 18), 0);
        putName(r, s.construction.name);
        put(r, 9, 3 * m + 18);
        put(r, 10, 1); // TYPE LAYERS
        putReal(r, 11, s.outsideAbsorptance);
        put(r, 12, 3);
        double u = 0;
        // A unit pulse in each hour adds up to a steady unit difference, so the sum of the y
        // factors is the steady transmittance.
        for (double y : rf.y)
            u += y;
        putReal(r, 13, u / kUValue);
        put(r, 14, m);
        for (int j = 0; j < m; ++j) {
            putReal(r, 19 + 3 * j, rf.x[std::size_t(j)] / kUValue);
            putReal(r, 20 + 3 * j, rf.y[std::size_t(j)] / kUValue);
            putReal(r, 21 + 3 * j, rf.z[std::size_t(j)] / kUValue);
        }
        constructionOffset[s.construction.name] = static_cast<int>(constructions.size()) + 1;
        constructions.insert(constructions.end(), r.begin(), r.end());
    }

    // One glass type: the glazing's normal transmittance and its outer pane's absorptance.
    Words glass(136, 0);
    const GlassType& g = space.windows.empty() ? GlassType{} : space.windows.front().glass;
    {
        putName(glass, g.name);
        put(glass, 42, g.panes);
        const double t = g.solarTransmittance, r = g.solarReflectance, a = 1 - t - r;
        // Two panes add up the reflections between them. With t = 0.8 and r = 0.1 each pane
        // absorbs 0.1, the pair transmits 0.64 / 0.99 = 0.646, and the outer pane absorbs 0.1 (1 +
        // 0.08 / 0.99) = 0.108. A pane count other than one is treated as two.
        const double tSys = g.panes == 1 ? t : t * t / (1 - r * r);
        const double a1 = g.panes == 1 ? a : a * (1 + t * r / (1 - r * r));
        putReal(glass, 48, g.gapWidth * 1000.0);
        putReal(glass, 62, g.emissivity);
        putReal(glass, 119, a1);
        putReal(glass, 125, tSys);
    }

    Words windows, walls, buried;
    int nEw = 0, nUg = 0;
    for (std::size_t k = 0; k < space.surfaces.size(); ++k) {
        const Surface& s = space.surfaces[k];
        if (s.boundary == Boundary::constantTemperature) { // on the ground
            Words u(48, 0);
            putName(u, s.name);
            putReal(u, 14, s.area / kSquareFoot);
            put(u, 15, constructionOffset[s.construction.name]);
            putReal(u, 18, s.insideAbsorptance);
            putReal(u, 46, s.azimuth * std::numbers::pi / 180.0);
            putReal(u, 47, s.tilt * std::numbers::pi / 180.0);
            buried.insert(buried.end(), u.begin(), u.end());
            ++nUg;
            continue;
        }
        ++nEw;
        Words w(144, 0);
        putName(w, s.name);
        int count = 0;
        // Windows are gathered wall by wall, so those of one wall lie together and its first
        // offset and count are enough to find them.
        for (const Window& win : space.windows) {
            if (win.surface != k)
                continue;
            Words r(333, 0);
            putName(r, win.name);
            put(r, 13, 0); // glass-type block offset
            putReal(r, 22, 1.0); // MULTIPLIER
            putReal(r, 120, win.area / kSquareFoot);
            // Taken before the insert, so it points at this window: after one earlier window of
            // 333 words it is 334. A wall without windows keeps 0.
            if (count++ == 0)
                put(w, 12, static_cast<std::int32_t>(windows.size()) + 1);
            windows.insert(windows.end(), r.begin(), r.end());
        }
        put(w, 13, count);
        put(w, 21, 1);
        put(w, 22, constructionOffset[s.construction.name]);
        putReal(w, 23, s.outsideEmissivity);
        putReal(w, 29, s.insideAbsorptance);
        putReal(w, 32, 1.0);
        putReal(w, 36, s.height / kFoot); // Z; HEIGHT 0 puts the centre there
        putReal(w, 99, s.area / kSquareFoot);
        // Tilt comes before azimuth here, while the underground record has azimuth first; both are
        // in radians.
        putReal(w, 139, s.tilt * std::numbers::pi / 180.0);
        putReal(w, 140, s.azimuth * std::numbers::pi / 180.0);
        walls.insert(walls.end(), w.begin(), w.end());
    }

    Words sp(272, 0);
    putName(sp, space.name);
    put(sp, 9, nEw);
    put(sp, 10, nEw ? 1 : 0);
    put(sp, 11, nUg);
    put(sp, 12, nUg ? 1 : 0);
    putReal(sp, 15 + 6, space.floorArea / kSquareFoot);
    putReal(sp, 15 + 7, space.volume / kCubicFoot);
    // The three gain arrays stand side by side, five words each: power from word 84, schedule from
    // 89, multiplier from 94. A sixth power would land on the first schedule, so later gains are
    // left out.
    for (std::size_t k = 0; k < space.gains.size() && k < 5; ++k) {
        putReal(sp, 15 + 69 + int(k), space.gains[k].power / 1000.0);
        put(sp, 15 + 74 + int(k), 1);
        putReal(sp, 15 + 79 + int(k), 1.0);
    }
    put(sp, 15 + 32, 1); // INF-METHOD AIR-CHANGE
    putReal(sp, 15 + 38, space.infiltrationAirChanges);
    putReal(sp, 15 + 151, 1.0), putReal(sp, 15 + 152, 1.0);
    Words floor(17, 0);
    putName(floor, "Default Floor");
    put(floor, 9, 1), put(floor, 10, 1);

    const int nCons = static_cast<int>(constructionOffset.size());
    const int nWin = static_cast<int>(space.windows.size());
    p.sections = {section(1, day), section(1, schedule), section(0, {}), section(0, {}), section(nCons, constructions),
        section(nCons, constructions), section(nWin ? 1 : 0, glass), section(0, {}), section(0, {}), section(0, {}),
        section(nWin, windows), section(0, {}), section(nEw, walls), section(nUg, buried), section(1, sp),
        section(0, {}), section(1, floor), section(0, {}), section(0, {}), section(0, {})};

    Words& h = p.header;
    h.assign(623 + 2, 0);
    // Counts in header words 2-22, in section order where a section has one.
    const int countWord[20] = {2, 3, 4, 5, 6, 6, 7, 19, 8, 623, 11, 12, 13, 14, 15, 16, 18, 17, 20, 21};
    for (int k = 0; k < 20; ++k)
        if (countWord[k] != 623)
            h[std::size_t(countWord[k] - 1)] = p.sections[std::size_t(k)].first[0];
    // Base pointers as running sums of the sections' W, then LENGTH.
    const int baseWord[20] = {0, 23, 24, 25, 26, 27, 28, 39, 29, 30, 31, 32, 33, 34, 35, 36, 38, 37, 40, 41};
    // The first section starts at word 1 and has no pointer. Its 24 words put the schedules at 25,
    // their 25 words put the next section at 50, and that empty one puts the following at 51.
    int base = 1 + p.sections[0].first[1];
    for (int k = 1; k < 20; ++k) {
        h[std::size_t(baseWord[k] - 1)] = base;
        base += p.sections[std::size_t(k)].first[1];
    }
    // One more than the total number of data words.
    h[0] = base;
    // Record lengths for header words 42 to 55; those of records built above must change along
    // with the sizes given there.
    const int lengths[] = {35, 14, 136, 15, 333, 112, 144, 48, 272, 67, 17, 13, 50, 57};
    for (int i = 0; i < 14; ++i)
        h[std::size_t(41 + i)] = lengths[i];
    h[283] = 1; // NRP
    const Words period = {1, 1, year, 12, 31, year};
    std::copy(period.begin(), period.end(), h.begin() + 284);
    h[374] = 1; // LDSTYP
    h[377] = 7; // LMTB
    h[623] = 0; // ISPLST
    h[624] = 1; // ISPLOC

    if (space.thermostat) {
        Words zone(322, 0);
        putName(zone, space.name + " ZONE");
        put(zone, 15, 1);
        // One value is read from each set point schedule, so a varying schedule would be written
        // as constant: 20 C becomes 68 F.
        putReal(zone, 11 + 10, fahrenheit(space.thermostat->coolingSetpoint.atFirstWeek(0, 1)));
        putReal(zone, 12 + 10, fahrenheit(space.thermostat->heatingSetpoint.atFirstWeek(0, 1)));
        put(zone, stdfile::zoneblock::Space.word, 1); // the space, first in SPACE order
        Words system(1139, 0);
        putName(system, "IDEAL");
        put(system, 9, 1);
        put(system, 21, 1); // SUM
        Words sysHeader(111, 0);
        sysHeader[1] = 1, sysHeader[2] = 1, sysHeader[4] = 322, sysHeader[6] = 1139;
        // The systems memory: one curve-fit word, the zone, the system.
        sysHeader[12] = 1, sysHeader[8] = 2, sysHeader[9] = 2 + 322, sysHeader[10] = 2 + 322 + 1139; // ICURVE IZ IS IP
        // With the zone at word 2 and the system at 324, the last word in use is 324 + 1139 - 1 =
        // 1462 and the next block starts at 1463.
        sysHeader[0] = sysHeader[9] + 1139 - 1, sysHeader[11] = sysHeader[0] + 1, sysHeader[7] = 500; // LASTW IATT LPR
        // Each data record follows its own count and length pair, and the systems header closes
        // the list.
        p.systems = {{0, 1}, {0}, {1, 322}, zone, {1, 1139}, system, {0, 1}, {0}, sysHeader};
    }
    return p;
}

// Call this once, on a header already filled by stdPartsOf: it takes the first run-period slot to
// be the year's, which after a call holds a design day.
void addDesignDays(StdParts& p, const std::vector<DesignDayWords>& days)
{
    auto word = [&](const stdfile::Field& f, int offset = 0) -> std::int32_t& { return p.header[f.word - 1 + offset]; };
    const int n = int(days.size());
    // The year is read and its run period moved before the loop overwrites the first slot. With
    // two design days, their dates take slots 0 and 1, the year's period slot 2, and NRP is 3.
    const int year = word(stdfile::loadsheader::RunPeriods, 2);
    std::copy_n(&word(stdfile::loadsheader::RunPeriods), stdfile::kRunPeriodWords,
        &word(stdfile::loadsheader::RunPeriods, n * stdfile::kRunPeriodWords));
    word(stdfile::loadsheader::NDESDY) = n;
    word(stdfile::loadsheader::NRP) = n + 1;
    for (int d = 0; d < n; ++d) {
        const DesignDayWords& x = days[std::size_t(d)];
        const int base = d * stdfile::kDesignDayWords;
        namespace P = bdl::Pos::DESIGN_DAY;
        // Positions within a design day count from one, the offset passed to word from zero, hence
        // the - 1.
        word(stdfile::loadsheader::DesignDays, base + P::TYPE - 1) = x.type;
        word(stdfile::loadsheader::DesignDays, base + P::DRYBULB_HIGH - 1) = realWord(x.high);
        word(stdfile::loadsheader::DesignDays, base + P::DRYBULB_RANGE - 1) = realWord(x.range);
        word(stdfile::loadsheader::DesignDays, base + P::WETBULB_AT_HIGH - 1) = realWord(x.wetBulb);
        const std::int32_t slot[] = {x.month, x.day, year, x.lastMonth, x.lastDay, year};
        std::copy_n(slot, 6, &word(stdfile::loadsheader::RunPeriods, d * stdfile::kRunPeriodWords));
    }
}

} // namespace zefsim::engine::testing
