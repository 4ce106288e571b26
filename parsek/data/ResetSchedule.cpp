/*
 * Prepares the state the systems side works from and answers questions about it later. SYSINIT
 * fills the report-variable limits, turns keyword numbers into value positions, clears the reset
 * marks and stores the table faults it finds. It must therefore run before the other functions
 * that use that state: blocksHoldTheirValues reads the stored faults instead of checking again,
 * and marks set earlier would be lost. A fault is only logged at set-up; it becomes an error once
 * a command with components needs the block.
 */
#include "data/ResetSchedule.h"

#include "bdl/BDLKeys.h"
#include "control/Diagnostics.h"
#include "control/Tables.h"
#include "data/EconomicsData.h"
#include "data/PlantData.h"
#include "data/SystemsData.h"

#include <algorithm>

namespace parsek {

namespace {

using namespace bdl::Cmd;

// Report-variable pairs 8..27 of the systems side: symbol type and the
// largest report-variable number.
constexpr std::int32_t kReportPairs[20][2] = {{152, 10}, {114, 20}, {10, 320}, {19, 101}, {0, 0}, {0, 0}, {62, 50},
    {61, 20}, {63, 36}, {64, 36}, {65, 36}, {66, 30}, {67, 20}, {68, 36}, {69, 15}, {85, 22}, {86, 22}, {87, 21},
    {88, 21}, {92, 20}};
// Counts all pairs in the table, the seven before kReportPairs included, so it must stay at 7 plus
// the number of rows there.
constexpr std::int32_t kReportPairCount = 27;

// The keyword record of keyword number n of a command's first set.
KeywordRec keywordOf(const ParsekContext& ctx, std::int32_t kind, std::int32_t n)
{
    const std::int32_t first = ctx.command(kind).firstKeywordRow();
    // A missing keyword row or a number outside the first set gives an empty record, so callers
    // test valid() before using it.
    if (first <= 0 || n < 1 || n > ctx.command(kind).keywordsPerSet())
        return KeywordRec{};
    return keywordRec(ctx, first + n - 1);
}

// The value position of keyword number n (0 when the command has no such keyword).
std::int32_t positionOf(const ParsekContext& ctx, std::int32_t kind, std::int32_t n)
{
    const KeywordRec k = keywordOf(ctx, kind, n);
    return k.valid() ? k.position() : 0;
}

} // namespace

std::vector<std::pair<std::int32_t, std::string>> blockLengthFaults(ParsekContext& ctx)
{
    std::vector<std::pair<std::int32_t, std::string>> faults;
    const auto name = [&](std::int32_t kind) { return unpackTrimmed(ctx.commandName(kind)); };
    for (const PlantCommand& p : PLTCMD) {
        // The plant table may name commands the loaded keyword tables do not have; these are
        // passed over before their command record is read.
        if (p.kind > ctx.commandCount())
            continue;
        const std::int32_t need = plantBlockNeed(ctx, p);
        // A block exactly as long as needed is accepted; only a shorter one is a fault.
        if (need > p.length)
            faults.emplace_back(p.kind,
                "the plant block of " + name(p.kind) + " holds " + std::to_string(p.length) +
                    " words, its values need " + std::to_string(need));
    }
    for (const std::int32_t kind : {RATCHET, BLOCK_CHARGE, UTILITY_RATE, BASELINE, COMPONENT_COST}) {
        if (kind > ctx.commandCount())
            continue;
        // The length of an economics block comes from the keyword tables themselves, as the
        // command's extra words, and must cover the name words plus all values.
        const std::int32_t stride = ctx.command(kind).extraWords();
        const std::int32_t need = kEconomicsNameWords + ctx.command(kind).valueLength();
        if (stride < need)
            faults.emplace_back(kind,
                "the economics block of " + name(kind) + " holds " + std::to_string(stride) +
                    " words, its name and values need " + std::to_string(need));
    }
    return faults;
}

bool blocksHoldTheirValues(ParsekContext& ctx, bool economics)
{
    bool sound = true;
    const CurrentCommand saved = ctx.reader.current;
    // Goes through the faults stored by SYSINIT, each holding a command and its text. Several may
    // be refused in one call, since the loop does not stop at the first.
    for (const auto& [kind, text] : systemsState(ctx).tableFaults) {
        const bool economicsKind = kind == RATCHET || kind == BLOCK_CHARGE || kind == UTILITY_RATE ||
            kind == BASELINE || kind == COMPONENT_COST;
        // Each call handles one side only, plant or economics, and a short block does no harm
        // while its command has no components.
        if (economicsKind != economics || ctx.command(kind).componentCount() <= 0)
            continue;
        ctx.reader.current.kind = kind;
        ctx.reader.current.component = 0;
        // The message takes eight words of name, while four are copied from the command name; the
        // rest must be blank.
        std::array<Word, 8> name{};
        name.fill(kBlankWord);
        std::copy_n(ctx.commandName(kind).begin(), 4, name.begin());
        DIAGMSG2(ctx, Msg2::InsufficientDataFor, name);
        ctx.host().log("Keyword tables: " + text + ".");
        sound = false;
    }
    ctx.reader.current = saved;
    return sound;
}

void SYSINIT(ParsekContext& ctx)
{
    SystemsState& s = systemsState(ctx);
    s.systemsParamsKind = SYSTEMS_PARAMS;
    auto& r = ctx.tables.reportLimits;
    r[0] = kReportPairCount;
    // Row i becomes pair i + 8. Row 0 goes to words 15 and 16 and row 19 to words 53 and 54, which
    // leaves the first seven pairs, words 1 to 14, as they were.
    for (int i = 0; i < 20; ++i) {
        r[static_cast<std::size_t>(1 + 2 * (i + 7))] = kReportPairs[i][0];
        r[static_cast<std::size_t>(2 + 2 * (i + 7))] = kReportPairs[i][1];
    }
    s.NSS0 = kBaseNSS;
    s.NZD0 = kBaseNZD;

    // Value lengths: the system's up to its last keyword's position, the
    // zone's to the last value its last keyword covers.
    const KeywordRec lastSystem = keywordOf(ctx, SYSTEM, ctx.command(SYSTEM).keywordsPerSet());
    // Position plus value count less one is the last value covered: a last keyword at position 40
    // with 3 values gives 42. Without a valid record the length is 0.
    s.systemValueLength = lastSystem.valid() ? lastSystem.position() + lastSystem.valueCount() - 1 : 0;
    const KeywordRec lastZone = keywordOf(ctx, ZONE, ctx.command(ZONE).keywordsPerSet());
    s.zoneValueLength = lastZone.valid() ? lastZone.position() + lastZone.valueCount() - 1 : 0;

    // The fixed keywords become value positions once; the flag, not the
    // numbers themselves, says that they are converted.
    if (!s.converted) {
        s.returnAirPath = positionOf(ctx, SYSTEM, bdl::KwNum::SYSTEM::RETURN_AIR_PATH);
        s.controlZone = positionOf(ctx, SYSTEM, bdl::KwNum::SYSTEM::CONTROL_ZONE);
        s.ductZone = positionOf(ctx, SYSTEM, bdl::KwNum::SYSTEM::DUCT_ZONE);
        s.terminalType = positionOf(ctx, ZONE, bdl::KwNum::ZONE::TERMINAL_TYPE);
        // Kept as one less than the value position, unlike its neighbours, so a missing keyword
        // gives -1 here and 0 in the others.
        s.casework = positionOf(ctx, ZONE, bdl::KwNum::ZONE::CASEWORK) - 1;
        s.inducedAirZone = positionOf(ctx, ZONE, bdl::KwNum::ZONE::INDUCED_AIR_ZONE);
        s.zoneSpace = positionOf(ctx, ZONE, bdl::KwNum::ZONE::SPACE);
        s.converted = true;
    }
    // Cleared on each call, outside the conversion flag, so marks from an earlier run do not carry
    // over.
    s.resetMarks.fill(0);
    s.secondMarks.fill(0);

    // Every block must hold its command's values; a keyword table that
    // breaks this is named now and refused when such a block is built.
    s.tableFaults = blockLengthFaults(ctx);
    for (const auto& [kind, text] : s.tableFaults)
        ctx.host().log("Keyword tables: " + text + ".");
}

bool markResetSchedule(ParsekContext& ctx, std::int32_t ordinal)
{
    SystemsState& s = systemsState(ctx);
    // Ordinals below 1 are refused with the same message as those beyond the table.
    if (ordinal < 1 || ordinal > kResetMarks) {
        const Word maximum[1] = {kResetMarks};
        DIAGMSG2(ctx, Msg2::ItemMaximumExceeded, maximum);
        return false;
    }
    // The ordinal is the index itself, so element 0 is not used and the array needs kResetMarks +
    // 1 elements.
    s.resetMarks[static_cast<std::size_t>(ordinal)] = 1;
    return true;
}

bool isResetSchedule(ParsekContext& ctx, std::int32_t ordinal)
{
    const SystemsState& s = systemsState(ctx);
    // Out-of-range ordinals are simply not reset schedules; unlike marking, asking gives no
    // message.
    return ordinal >= 1 && ordinal <= kResetMarks && s.resetMarks[static_cast<std::size_t>(ordinal)] != 0;
}

} // namespace parsek
