/*
 * Builds the loads part of the simulation data file from the commands held in the work array.
 * LDLBUILD carries one LoadsBuild through the whole run: early steps fill its report requests,
 * title and run periods, then the schedule data and the table of section builders are written one
 * after another while counts and base pointers are recorded in it. The header record is composed
 * from those values and written last. Command values are fetched through resolvedValues, which
 * works on a copy, and large section buffers are recycled through a small store in the context
 * caches. A positive abort count ends the build at several checkpoints.
 */
#include "data/LoadsBuilder.h"

#include "bdl/BDLKeys.h"
#include "common/Calendar.h"
#include "control/ComponentData.h"
#include "control/ComponentReaders.h"
#include "control/Diagnostics.h"
#include "control/KeywordValues.h"
#include "control/Listings.h"
#include "control/MainRoutine.h"
#include "control/Pending.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "control/Tokenizer.h"
#include "data/Geometry.h"
#include "data/GeometryData.h"
#include "data/GlassType.h"
#include "data/InteriorWallData.h"
#include "data/ReportData.h"
#include "data/ScheduleData.h"
#include "data/ShadeData.h"
#include "data/SpaceData.h"
#include "data/StdWriter.h"
#include "data/SurfaceData.h"
#include "data/SystemsData.h"
#include "data/UndergroundData.h"
#include "data/WeightingFactors.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <utility>

namespace parsek {

namespace {

using namespace bdl::Cmd;
using LB = LoadsBuild;

// The sections after the schedule data, in the order the loads program
// reads them. Builders not built yet write their section empty.
const std::array<LoadsSection, 18> gSections = {{
    {"WFLDL", &LB::NWF, &LB::IWFB, WFLDL},
    {"WPLDATA", &LB::NWPAR, &LB::IWPB, WPLDATA},
    {"CNLDATA", &LB::NCONS, &LB::ICB1, &CNLDATA},
    {"CNLDATA", &LB::NCONS, &LB::ICB2, &constructionsWithoutFilm},
    {"GTLDATA", &LB::NGT, &LB::IGTB, glassTypeSection},
    {"WLLDATA", &LB::NWL, &LB::IWLB, windowLayerSection},
    {"GEOMDATA", &LB::NGEO, &LB::IGEOB, GEOMDATA},
    {"SHDBUILD", &LB::NSHTOT, &LB::ISHADB, &SHDBUILD},
    {"WDLDATA", &LB::NWIN, &LB::IWINB, &windowData},
    {"WDLDATA", &LB::NDOOR, &LB::IDRB, &doorData},
    {"EWLDATA", &LB::NEW, &LB::IEWB, &EWLDATA},
    {"UGBUILD", &LB::NUG, &LB::IUGB, &UGBUILD},
    {"SPBUILD", &LB::NSP, &LB::ISPB, &SPBUILD},
    {"SPBUILD", &LB::NIWP, &LB::IIWPB, &spaceWallPointers},
    {"FLLDATA", &LB::NFL, &LB::IFLB, &FLLDATA},
    {"IWDATA", &LB::NIW, &LB::IIWB, &IWDATA},
    {"RPTDATA", &LB::NRB, &LB::IRB, &RPTDATA},
    {"RPTDATA", &LB::NHRP, &LB::IHRP, &hourlyReports},
}};

// The sections the build goes through: the table, or a test's own for the
// time of a ScopedLoadsSections.
std::span<const LoadsSection> gInForce = gSections;

bool hasComponent(const ParsekContext& ctx, std::int32_t kind) { return ctx.command(kind).componentCount() > 0; }

// A negative component count is taken as none, so the result can serve as a loop limit or a header
// count.
std::int32_t components(const ParsekContext& ctx, std::int32_t kind)
{
    return std::max(0, ctx.command(kind).componentCount());
}

// Value k of a list, counted from 1. A position outside the list yields the required mark instead
// of reading past the end, so callers need no length check of their own.
Word at(const std::vector<Word>& v, std::int32_t k)
{
    return k >= 1 && k <= static_cast<std::int32_t>(v.size()) ? v[static_cast<std::size_t>(k - 1)] : kMarkRequired;
}

// Integer part of a real held in a word, 0 for unset or non-finite values. The limits of 2.0e9 lie
// inside the 32-bit range, so the cast is defined. A plus of 0.1 rescues whole numbers stored
// slightly low: 11.99999 gives 12, not 11.
std::int32_t truncated(Word realValue, float plus = 0.0f)
{
    if (!VALSET(realValue))
        return 0;
    const float v = REALVIEW(realValue) + plus;
    return std::isfinite(v) ? static_cast<std::int32_t>(std::clamp(std::trunc(v), -2.0e9f, 2.0e9f)) : 0;
}

// Clears three marks only. kMarkSimCalc is not among them and passes through, which valueTable
// depends on.
void zeroMarkers(std::vector<Word>& v)
{
    for (Word& w : v)
        if (w == kMarkRequired || w == kMarkUnused || w == kMarkNoDefault)
            w = 0;
}

void tooMany(ParsekContext& ctx, std::int32_t kind, std::int32_t maximum)
{
    ctx.reader.current.kind = kind;
    ctx.reader.current.component = 0;
    const Word m[1] = {maximum};
    DIAGMSG2(ctx, Msg2::ItemMaximumExceeded, m);
}

// Must run before the section builders: it fills the report request table that builderDumps
// consults. The leading words go to the shared table, RPTLIST works with them there, and the copy
// back brings whatever it leaves into the header's table.
void reportRequests(ParsekContext& ctx, LoadsBuild& b)
{
    const std::int32_t kind = LOADS_REPORT;
    const std::int32_t length = std::min(ctx.command(kind).valueLength(), kReportWords);
    const std::int32_t from = VALPOS(ctx, 0, kind, 1);
    b.IREPRT.fill(0);
    // IREPRT is zeroed first, so a missing command, an empty one or a range outside the work array
    // leaves all requests at 0.
    if (hasComponent(ctx, kind) && length > 0 && ctx.ia.contains(from, length))
        for (std::int32_t i = 0; i < length; ++i)
            b.IREPRT[static_cast<std::size_t>(i)] = ctx.ia[from + i];
    std::copy_n(b.IREPRT.begin(), kReportRequestWords, ctx.tables.reportRequest.begin());
    RPTLIST(ctx);
    std::copy_n(ctx.tables.reportRequest.begin(), kReportRequestWords, b.IREPRT.begin());
}

// Starts with the five title lines of the run, ten words each, and then lets words of the TITLE
// command replace them one by one.
void runTitle(ParsekContext& ctx, LoadsBuild& b)
{
    for (std::size_t line = 0; line < 5; ++line)
        packText(ctx.run.main.titleLines[line], WordsOut(b.title.data() + 10 * line, 10));
    if (!hasComponent(ctx, TITLE))
        return;
    // A kind code of 0 means the values are addressed through component 0 and not through a
    // numbered component; valueTable makes the same choice.
    const std::int32_t component = ctx.command(TITLE).kindCode() != 0 ? ctx.command(TITLE).firstComponent() : 0;
    const std::int32_t block = componentBlock(ctx, component, TITLE);
    const std::int32_t length = ctx.command(TITLE).valueLength();
    const std::int32_t base = block + ctx.command(TITLE).headerWords();
    for (std::int32_t k = 1; k <= std::min<std::int32_t>(length, 50); ++k) {
        // The low five bits of the first word group hold a state for value k, and the value itself
        // lies two groups further on, at base + 2 * length + k. Only states 5 to 8 replace the
        // run's title word. The limit of 50 is the size of the title table, 5 lines of 10 words.
        const std::int32_t s = BITSGET(1, 5, ctx.ia[base + k]);
        if (s >= 5 && s <= 8)
            b.title[static_cast<std::size_t>(k - 1)] = ctx.ia[base + 2 * length + k];
    }
}

// Checks the numbers of design days and run periods and stores the run periods behind the slots
// reserved for the design days, which designDays fills later. At this stage NRP counts the run
// periods alone.
void runPeriods(ParsekContext& ctx, LoadsBuild& b)
{
    const std::int32_t periods = components(ctx, RUN_PERIOD);
    b.NDESDY = components(ctx, DESIGN_DAY);
    b.NRP = periods;
    b.runPeriods.fill(0);
    // At least one run period or design day is required, except for LDSTYP 3.
    if (b.NRP + b.NDESDY < 1 && b.LDSTYP != 3) {
        ctx.reader.current.kind = RUN_PERIOD;
        const Word one[1] = {1};
        DIAGMSG2(ctx, Msg2::ThereLeastRunPeriodsDesignDays, one);
        ctx.reader.current.kind = 0;
        return;
    }
    // Both limits are checked before anything is stored, because the slot arithmetic below and in
    // designDays relies on them.
    if (b.NDESDY > kDesignDaySlots) {
        tooMany(ctx, DESIGN_DAY, kDesignDaySlots);
        return;
    }
    if (b.NRP + b.NDESDY > kRunPeriodSlots) {
        tooMany(ctx, RUN_PERIOD, kRunPeriodSlots);
        return;
    }
    const std::int32_t first = ctx.command(RUN_PERIOD).firstComponent();
    const std::int32_t length = std::min(ctx.command(RUN_PERIOD).valueLength(), 6);
    for (std::int32_t r = 0; r < periods; ++r) {
        const std::vector<Word> v = resolvedValues(ctx, first + r, RUN_PERIOD);
        // Six words to a slot, counted after the design days: with two of these the first run
        // period starts at index 12. The length was cut to 6 so that a longer value list cannot
        // run into the next slot.
        for (std::int32_t k = 1; k <= length; ++k)
            b.runPeriods[static_cast<std::size_t>(6 * (b.NDESDY + r) + k - 1)] = truncated(at(v, k), 0.1f);
    }
}

// A table of REAL values 1..L of the one component of a command, with the
// given values replaced by their integer parts stored as integers.
template <std::size_t N>
void valueTable(ParsekContext& ctx, std::int32_t kind, std::array<Word, N>& table,
    std::initializer_list<std::int32_t> integers, bool keepSimulated)
{
    // Leaves an all-zero table when the command is absent; otherwise copies as many values as both
    // the list and the table hold.
    table.fill(0);
    if (!hasComponent(ctx, kind))
        return;
    const std::int32_t component = ctx.command(kind).kindCode() != 0 ? ctx.command(kind).firstComponent() : 0;
    std::vector<Word> v = resolvedValues(ctx, component, kind);
    for (const std::int32_t k : integers) {
        const Word w = at(v, k);
        // Marks are skipped here since they are not reals to be truncated, and zeroMarkers then
        // clears three of them. With keepSimulated, a kMarkSimCalc word at an integer position
        // reaches the table unchanged.
        if (k > static_cast<std::int32_t>(v.size()) || (keepSimulated && w == kMarkSimCalc) || !VALSET(w))
            continue;
        v[static_cast<std::size_t>(k - 1)] = truncated(w);
    }
    zeroMarkers(v);
    std::copy_n(v.begin(), std::min(v.size(), N), table.begin());
}

// Stores a kind for every holiday set, but dates only for kind 3, whose MONTHS and DAYS lists are
// read in parallel.
void holidays(ParsekContext& ctx, LoadsBuild& b)
{
    const std::int32_t count = components(ctx, HOLIDAYS);
    if (count > kHolidaySets) {
        tooMany(ctx, HOLIDAYS, kHolidaySets);
        return;
    }
    const std::int32_t first = ctx.command(HOLIDAYS).firstComponent();
    for (std::int32_t h = 0; h < count; ++h) {
        const std::vector<Word> v = resolvedValues(ctx, first + h, HOLIDAYS);
        namespace P = bdl::Pos::HOLIDAYS;
        const std::int32_t kind = VALSET(at(v, P::TYPE)) ? at(v, P::TYPE) : 0;
        b.holidayKinds[static_cast<std::size_t>(h)] = kind;
        if (kind != 3)
            continue;
        const ListView firstList = listBlockIn(ctx, at(v, P::MONTHS)), secondList = listBlockIn(ctx, at(v, P::DAYS));
        const std::int32_t n = firstList.inUse();
        // Checked before any date is stored, because each set owns exactly kHolidayDates places
        // and a longer list would spill into those of the next set.
        if (n > kHolidayDates) {
            ctx.reader.current.component = first + h;
            tooMany(ctx, HOLIDAYS, kHolidayDates);
            continue;
        }
        b.holidayCounts[static_cast<std::size_t>(h)] = n;
        const std::int32_t m = secondList.inUse();
        for (std::int32_t d = 1; d <= n; ++d) {
            // Set h starts at h * kHolidayDates. The first list decides how many dates there are;
            // where the second is shorter, the missing entries become 0.
            const auto slot = static_cast<std::size_t>(h * kHolidayDates + d - 1);
            b.holidayFirst[slot] = truncated(firstList.element(d - 1), 0.1f);
            b.holidaySecond[slot] = d <= m ? truncated(secondList.element(d - 1), 0.1f) : 0;
        }
    }
}

// Fills the design day table and the leading run period slots. It must follow runPeriods, which
// sets NDESDY and stores the run period whose year is borrowed here.
void designDays(ParsekContext& ctx, LoadsBuild& b)
{
    namespace P = bdl::Pos::DESIGN_DAY;
    b.designDays.fill(0);
    const std::int32_t first = ctx.command(DESIGN_DAY).firstComponent();
    // The third word of the first run period, just behind the design day slots: index 14 when
    // there are two design days.
    const std::int32_t year = b.runPeriods[static_cast<std::size_t>(6 * b.NDESDY + 2)];
    bool anyKind1 = false;
    for (std::int32_t d = 0; d < b.NDESDY; ++d) {
        std::vector<Word> v = resolvedValues(ctx, first + d, DESIGN_DAY);
        // Bringing the list to its full length first makes the fixed positions read below valid,
        // and clearing the marks lets unset values count as 0.
        v.resize(kDesignDayWords, 0);
        zeroMarkers(v);
        anyKind1 = anyKind1 || v[P::TYPE - 1] == 1;
        const auto days = [](std::int32_t month) { return talvane::common::calendar::daysInMonth(month); };
        // Month and day are forced into the calendar, the day after the month because its upper
        // limit depends on it.
        const std::int32_t m = std::clamp(truncated(v[P::MONTH - 1]), 1, 12);
        const std::int32_t t = std::clamp(truncated(v[P::DAY - 1]), 1, days(m));
        std::int32_t m2 = m, t2 = t + truncated(v[P::NUMBER_OF_DAYS - 1]) - 1;
        // Carries the end date over month ends: January 30 with 5 days starts as day 34 and
        // becomes February 3. The year is not crossed, so December 30 with 5 days ends on December
        // 31.
        for (int i = 0; i < 12; ++i) {
            if (t2 > days(m2)) {
                t2 -= days(m2);
                ++m2;
            }
            if (m2 > 12) {
                m2 = 12;
                t2 = 31;
            }
        }
        const std::array<std::int32_t, 6> slot = {m, t, year, m2, t2, year};
        std::ranges::copy(slot, b.runPeriods.begin() + 6 * d);
        std::ranges::copy(v, b.designDays.begin() + kDesignDayWords * d);
    }
    // With all design day slots in use, a day of type 1 and first word other than 1 in the first
    // slot, the first two days trade places. Dates and values are swapped together, since both
    // tables are matched by slot number.
    if (anyKind1 && b.NDESDY == kDesignDaySlots && b.designDays[0] != 1) {
        std::swap_ranges(b.runPeriods.begin(), b.runPeriods.begin() + 6, b.runPeriods.begin() + 6);
        std::swap_ranges(
            b.designDays.begin(), b.designDays.begin() + kDesignDayWords, b.designDays.begin() + kDesignDayWords);
    }
    // From here on NRP includes the design days, and the header and the dump both use this total.
    // Doing it earlier would upset the limit checks in runPeriods.
    b.NRP += b.NDESDY;
}

// Labelled integers, `perLine` to a line, each " NAME  =" and the value in
// `width` columns.
void labelledLines(ParsekContext& ctx, std::initializer_list<std::pair<std::string_view, std::int32_t>> items,
    std::size_t perLine, int width)
{
    // Names are padded or cut to six characters so that the columns line up. A line goes out after
    // every perLine items and the remainder at the end: 21 items at 8 to a line give lines of 8, 8
    // and 5.
    std::string line;
    std::size_t n = 0;
    for (const auto& [name, value] : items) {
        std::string label(name);
        label.resize(6, ' ');
        line += " " + label + "=" + formatI(value, width);
        if (++n % perLine == 0) {
            listingRecord(ctx, line);
            line.clear();
        }
    }
    if (!line.empty())
        listingRecord(ctx, line);
}

// The builders' dump of the loads header: counts, base pointers, lengths
// and the fixed tables.
void dumpHeader(ParsekContext& ctx, const LoadsBuild& b)
{
    labelledLines(ctx,
        {{"NDESDY", b.NDESDY}, {"NVECT", b.NVECT}, {"NSCHED", b.NSCHED}, {"NWF", b.NWF}, {"NWPAR", b.NWPAR},
            {"NCONS", b.NCONS}, {"NGT", b.NGT}, {"NWL", b.NWL}, {"NGEO", b.NGEO}, {"NGSHAD", b.NGSHAD},
            {"NWIN", b.NWIN}, {"NDOOR", b.NDOOR}, {"NEW", b.NEW}, {"NUG", b.NUG}, {"NSP", b.NSP}, {"NIWP", b.NIWP},
            {"NIW", b.NIW}, {"NFL", b.NFL}, {"NRB", b.NRB}, {"NHRP", b.NHRP}, {"LENGTH", b.LENGTH}},
        8, 5);
    labelledLines(ctx,
        {{"ISCB", b.ISCB}, {"IWFB", b.IWFB}, {"IWPB", b.IWPB}, {"ICB1", b.ICB1}, {"ICB2", b.ICB2}, {"IGTB", b.IGTB},
            {"IWLB", b.IWLB}, {"IGEOB", b.IGEOB}, {"ISHADB", b.ISHADB}, {"IWINB", b.IWINB}, {"IDRB", b.IDRB},
            {"IEWB", b.IEWB}, {"IUGB", b.IUGB}, {"ISPB", b.ISPB}, {"IIWPB", b.IIWPB}, {"IIWB", b.IIWB},
            {"IFLB", b.IFLB}, {"IRB", b.IRB}, {"IHRP", b.IHRP}},
        4, 10);
    labelledLines(ctx,
        {{"LWF", kLWF}, {"LGT", kLGT}, {"LWINL", kLWINL}, {"LSHADE", kLSHADE}, {"LWNDW", kLWNDW}, {"LDOOR", kLDOOR},
            {"LEW", kLEW}, {"LUG", kLUG}, {"LSPACE", kLSPACE}, {"LIW", kLIW}, {"LFL", kLFL}, {"LRBF", kLRBF},
            {"LHRF", kLHRF}, {"LDSTYP", b.LDSTYP}, {"NOTH", b.NOTH}, {"NITH", b.NITH}, {"LMTB", kLMTB},
            {"NSHTOT", b.NSHTOT}},
        8, 5);
    const auto dump = [&ctx](std::string_view title, WordsIn words, std::int32_t n) { ARRDUMP(ctx, title, words, n); };
    dump("ISPLST", b.ISPLST, b.NSP);
    dump("ISPLOC", b.ISPLOC, b.NSP);
    dump("LOADS-REPORT", b.IREPRT, kReportWords);
    dump("SITE-PARAMETERS", b.site, kSiteWords);
    dump("BUILD-PARAMETERS", b.building, kBuildingWords);
    dump("DESIGN-DAY", b.designDays, kDesignDaySlots * kDesignDayWords);
    // Joined in the order in which loadsHeader places the four tables: counts, kinds, second list,
    // first list.
    std::vector<Word> holidays;
    for (const auto* part : {&b.holidayCounts, &b.holidayKinds})
        holidays.insert(holidays.end(), part->begin(), part->end());
    for (const auto* part : {&b.holidaySecond, &b.holidayFirst})
        holidays.insert(holidays.end(), part->begin(), part->end());
    dump("HOLIDAYS", holidays, static_cast<std::int32_t>(holidays.size()));
    std::string run = " ";
    for (std::size_t w = 0; w < 7; ++w)
        run += unpackText(WordsIn(&b.runId[w], 1), 4);
    std::ranges::replace(run, '\0', ' '); // words the run never set
    run += " RUN" + formatI(static_cast<std::int32_t>(REALVIEW(b.runId[7])), 2);
    listingRecord(ctx, run);
    // NRP already includes the design days here, so their slots are listed too; the limit keeps
    // the length within the table.
    dump("RUN-PERIOD", b.runPeriods, std::min(6 * b.NRP, kRunPeriodSlots * 6));
}

// Seven words of the run's header and, in the eighth, the run number as a real, which is why
// dumpHeader reads that word back through REALVIEW.
void runIdentification(ParsekContext& ctx, LoadsBuild& b)
{
    b.runId.fill(0);
    std::copy_n(ctx.run.main.headerWords.begin(), 7, b.runId.begin());
    b.runId[7] = realWord(static_cast<float>(ctx.run.main.runNumber[1]));
}

} // namespace

// Returns the fixed table even while a ScopedLoadsSections has put another one in force.
std::span<const LoadsSection> loadsSections() { return gSections; }

// Remembers the sections in force and the destructor puts them back, so nested scopes must end in
// reverse order. Only a span is kept: the caller's table must outlive the scope.
ScopedLoadsSections::ScopedLoadsSections(std::span<const LoadsSection> sections) : saved_(gInForce)
{
    gInForce = sections;
}

ScopedLoadsSections::~ScopedLoadsSections() { gInForce = saved_; }

// Meaningful only after reportRequests has filled the request table for this run.
bool builderDumps(const ParsekContext& ctx) { return ctx.tables.reportRequest[31] == 1; }

void dumpSection(ParsekContext& ctx, std::string_view title, WordsIn words)
{
    if (builderDumps(ctx) && !words.empty())
        ARRDUMP(ctx, title, words, static_cast<std::int32_t>(words.size()));
}

// Returns an empty vector with room for at least the given number of words. If the kept capacities
// are 70000, 90000 and 200000, a request for 80000 takes the 90000 one and leaves the largest for
// a bigger section.
std::vector<Word> sectionWords(ParsekContext& ctx, std::size_t words)
{
    // The smallest kept buffer that holds the section.
    auto& spares = ctx.caches.sectionSpares;
    std::vector<Word> v;
    auto best = spares.end();
    for (auto it = spares.begin(); it != spares.end(); ++it)
        if (it->capacity() >= words && (best == spares.end() || it->capacity() < best->capacity()))
            best = it;
    if (best != spares.end()) {
        // The buffer leaves the store before use, so two sections cannot share it; reserve then
        // has nothing to do, and allocates only when no kept buffer was large enough.
        v.swap(*best);
        spares.erase(best);
    }
    v.reserve(words);
    return v;
}

// Takes back a section's buffer for sectionWords to hand out again. Buffers below 65536 words are
// not kept, and at most three are held at a time.
void keepSectionWords(ParsekContext& ctx, std::vector<Word>&& words)
{
    constexpr std::size_t kKept = 3;
    constexpr std::size_t kWorthKeeping = 64 * 1024; // words
    auto& spares = ctx.caches.sectionSpares;
    if (words.capacity() < kWorthKeeping)
        return;
    // Clearing drops the contents but not the capacity, which is what the store is kept for.
    words.clear();
    if (spares.size() < kKept) {
        spares.push_back(std::move(words));
        return;
    }
    const auto smallest = std::ranges::min_element(
        spares, [](const std::vector<Word>& a, const std::vector<Word>& b) { return a.capacity() < b.capacity(); });
    // In a full store the new buffer replaces the smallest one, and only if it is larger, so the
    // store drifts towards the biggest buffers.
    if (smallest->capacity() < words.capacity())
        *smallest = std::move(words);
}

std::vector<Word> resolvedValues(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    std::vector<Word> v;
    resolvedValues(ctx, component, kind, v);
    return v;
}

// Copies a component's values out of its block and has REFRESOLVE work on that copy. Callers get a
// list of the command's value length even when there is nothing to read; it then consists of
// required marks.
void resolvedValues(ParsekContext& ctx, std::int32_t component, std::int32_t kind, std::vector<Word>& v)
{
    const CommandRec cmd = ctx.command(kind);
    const std::int32_t length = std::max(0, cmd.valueLength());
    const std::int32_t block = componentBlock(ctx, component, kind);
    // The values follow the header words and two groups of length words each, the layout runTitle
    // also relies on.
    const std::int32_t from = block + cmd.headerWords() + 2 * length + 1;
    if (block <= 0 || length == 0 || !ctx.ia.contains(from, length)) {
        v.assign(static_cast<std::size_t>(length), kMarkRequired);
        return;
    }
    // A copy resolved in the scratch area at the top of the work array would
    // need this room: without it the work array is full.
    if (const std::int32_t limit = scratchLimit(ctx); limit - length <= ctx.ia.nextFree() + 1)
        workArrayFull(ctx, static_cast<std::int64_t>(ctx.ia.nextFree()) + 1 + length, limit);
    const WordsIn given = std::as_const(ctx.ia).span(from, length);
    v.assign(given.begin(), given.end());
    KeywordSet keys{cmd.firstKeywordRow(), cmd.keywordsPerSet()};
    // A negative type count means the command has several keyword sets laid end to end, with
    // KEYVIEW giving the set from 1. With a first row of 100 and 20 keywords to a set, set 3
    // starts at row 140.
    if (cmd.typeCount() < 0)
        keys.firstRow += (KEYVIEW(ctx, component, kind) - 1) * keys.count;
    if (keys.firstRow > 0 && keys.count > 0)
        REFRESOLVE(ctx, keys, std::span<Word>(v));
}

// Lays the finished LoadsBuild out as one record of fixed length plus two words for each space.
// Fields not set here stay 0 from the initial fill.
std::vector<Word> loadsHeader(const LoadsBuild& b)
{
    namespace H = stdfile::loadsheader;
    const std::int32_t nsp = std::max(0, b.NSP);
    std::vector<Word> h(static_cast<std::size_t>(kLoadsHeaderFixedWords + 2 * nsp), 0);
    const stdfile::RecordView r(h);
    const std::pair<stdfile::IntWordsField, std::int32_t> words[] = {{H::LENGTH, b.LENGTH}, {H::NVECT, b.NVECT},
        {H::NSCHED, b.NSCHED}, {H::NWF, b.NWF}, {H::NWPAR, b.NWPAR}, {H::NCONS, b.NCONS}, {H::NGT, b.NGT},
        {H::NGEO, b.NGEO}, {H::NGSHAD, b.NGSHAD}, {H::NEWX, b.NEWX}, {H::NWIN, b.NWIN}, {H::NDOOR, b.NDOOR},
        {H::NEW, b.NEW}, {H::NUG, b.NUG}, {H::NSP, b.NSP}, {H::NIWP, b.NIWP}, {H::NIW, b.NIW}, {H::NFL, b.NFL},
        {H::NWL, b.NWL}, {H::NRB, b.NRB}, {H::NHRP, b.NHRP}, {H::NDESDY, b.NDESDY}, {H::ISCB, b.ISCB},
        {H::IWFB, b.IWFB}, {H::IWPB, b.IWPB}, {H::ICB1, b.ICB1}, {H::ICB2, b.ICB2}, {H::IGTB, b.IGTB},
        {H::IGEOB, b.IGEOB}, {H::ISHADB, b.ISHADB}, {H::IWINB, b.IWINB}, {H::IDRB, b.IDRB}, {H::IEWB, b.IEWB},
        {H::IUGB, b.IUGB}, {H::ISPB, b.ISPB}, {H::IIWPB, b.IIWPB}, {H::IIWB, b.IIWB}, {H::IFLB, b.IFLB},
        {H::IWLB, b.IWLB}, {H::IRB, b.IRB}, {H::IHRP, b.IHRP}, {H::LWF, kLWF}, {H::LCONS, kLCONS}, {H::LGT, kLGT},
        {H::LSHADE, kLSHADE}, {H::LWNDW, kLWNDW}, {H::LDOOR, kLDOOR}, {H::LEW, kLEW}, {H::LUG, kLUG},
        {H::LSPACE, kLSPACE}, {H::LIW, kLIW}, {H::LFL, kLFL}, {H::LRBF, kLRBF}, {H::LHRF, kLHRF}, {H::LWINL, kLWINL},
        {H::NRP, b.NRP}, {H::LDSTYP, b.LDSTYP}, {H::NOTH, b.NOTH}, {H::NITH, b.NITH}, {H::LMTB, kLMTB},
        {H::NSHTOT, b.NSHTOT}};
    for (const auto& [field, value] : words)
        r.setInt(field, value);
    // The tables, each the size of its field.
    const auto put = [&r](const auto& f, WordsIn table) {
        // The table must match its field exactly, since the copy is bounded by the table and not
        // by the field. The assertion checks this only in builds that keep assertions.
        assert(static_cast<int>(table.size()) == f.count);
        std::ranges::copy(table, r.span(f).begin());
    };
    put(H::RunId, b.runId);
    put(H::Title, b.title);
    put(H::IREPRT, b.IREPRT);
    put(H::Site, b.site);
    put(H::Building, b.building);
    put(H::DesignDays, b.designDays);
    put(H::RunPeriods, b.runPeriods);
    put(H::HolidayDayCounts, b.holidayCounts);
    put(H::HolidayKinds, b.holidayKinds);
    put(H::HolidaySecondList, b.holidaySecond);
    put(H::HolidayFirstList, b.holidayFirst);
    // ISPLST, then ISPLOC, NSP words each.
    const stdfile::PointerField isplst = stdfile::pointerField("ISPLST", H::ISPLST.word, nsp);
    const stdfile::IntField isploc = stdfile::intField("ISPLOC", H::ISPLST.word + nsp, nsp);
    for (std::int32_t i = 0; i < nsp; ++i) {
        const auto k = static_cast<std::size_t>(i);
        r.setInt(isplst, k < b.ISPLST.size() ? b.ISPLST[k] : 0, i);
        r.setInt(isploc, k < b.ISPLOC.size() ? b.ISPLOC[k] : 0, i);
    }
    return h;
}

// Every early return leaves the header record unwritten, as it comes after all the checks.
void LDLBUILD(ParsekContext& ctx)
{
    LoadsBuild b;
    b.LDSTYP = std::clamp(ctx.run.programVariant, 1, 3);
    // Runs first because the report, building and site values read further down come from these
    // commands.
    for (const std::int32_t kind : {LOADS_REPORT, BUILD_PARAMETERS, SITE_PARAMETERS})
        defaultNamelessCommand(ctx, kind);
    // LDSTYP 3 may run without a space; the other two variants stop here with a diagnostic.
    if (b.LDSTYP != 3 && components(ctx, SPACE) < 1) {
        ctx.reader.current.kind = SPACE;
        DIAGMSG2(ctx, Msg2::CommandRequired, ctx.commandName(SPACE));
        ctx.reader.current.kind = 0;
        return;
    }
    reportRequests(ctx, b);
    defaultFloor(ctx);
    b.NFL = components(ctx, FLOOR);
    GEOMALL(ctx);
    // The weighting factors are built only after clean geometry, but the title and the run periods
    // are processed regardless, so run period errors are still reported before the return below.
    if (ctx.reader.diag.abortCount == 0)
        WFBUILD(ctx, b, 1);
    runTitle(ctx, b);
    runPeriods(ctx, b);
    if (ctx.reader.diag.abortCount > 0)
        return;

    // The schedule data, then the section table; each base pointer is the
    // one before it plus the words of the section before it.
    const ScheduleCounts s = SCHDATA(ctx);
    b.NVECT = s.NVECT;
    b.NSCHED = s.NSCHED;
    b.ISCB = s.LDAY + 1;
    // Positions are running sums. With LDAY = 100 and LSCH = 20 the schedules start at 101 and the
    // first table section at 121.
    std::int32_t base = b.ISCB + s.LSCH;
    std::string_view lastNoted;
    for (const LoadsSection& section : gInForce) {
        // Set before the builder is called, so a builder that receives b already finds its own
        // base and the counts of the sections before it.
        b.*section.base = base;
        SectionData data;
        if (section.build)
            data = section.build(ctx, b);
        else if (section.routine != lastNoted)
            notBuilt(ctx, std::string(section.routine) + " (its loads section is written empty)");
        lastNoted = section.routine;
        if (data.words.empty())
            data.count = 0;
        // Rows may share a count field, as the two CNLDATA rows share NCONS; the later row's count
        // is the one that stays.
        b.*section.count = data.count;
        writeStdSection(ctx, data.count, data.words, data.markersZeroed);
        // An empty section still takes up one word: after base 121 a section of 30 words leads to
        // 151 and an empty one then to 152. The size has to be read before the next statement
        // gives the buffer away.
        base += std::max<std::int32_t>(1, static_cast<std::int32_t>(data.words.size()));
        keepSectionWords(ctx, std::move(data.words));
    }
    // The position just past the last section.
    b.LENGTH = base;
    if (ctx.reader.diag.abortCount > 0)
        return;

    // The time zone is the one site value turned into an integer, and its simulation mark is kept;
    // for the building parameters positions 4 to 7 are converted.
    valueTable(ctx, SITE_PARAMETERS, b.site, {bdl::Pos::SITE_PARAMETERS::TIME_ZONE}, true);
    valueTable(ctx, BUILD_PARAMETERS, b.building, {4, 5, 6, 7}, false);
    holidays(ctx, b);
    designDays(ctx, b);
    runIdentification(ctx, b);
    if (ctx.reader.diag.abortCount > 0)
        return;
    // The record needs the base pointers, the counts and LENGTH, which are complete only once all
    // sections have been written.
    writeStdRecord(ctx, loadsHeader(b));
    if (builderDumps(ctx))
        dumpHeader(ctx, b);
}

} // namespace parsek
