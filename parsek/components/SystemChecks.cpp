/*
 * Works on the value arrays of a component once the standard module has run on it. Each
 * component's block holds a header and then three arrays of equal length, the third being the
 * values in force. ZONEMOD compares those values between zones, SYSTEMMOD dumps all three arrays,
 * and CMPBUILD turns report numbers into flags behind them and in the shared report-request table.
 * None of them does anything in default-only mode.
 */
#include "components/SystemChecks.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/Listings.h"
#include "control/Tables.h"
#include "data/SystemsData.h"

#include <algorithm>
#include <cmath>

namespace parsek {

namespace {

// A report-list value as a whole number: code-words resolve to integers,
// numeric keywords hold REALs.
std::int32_t reportNumber(Word w)
{
    if (!VALSET(w))
        return 0;
    // A REAL read as a whole number falls far outside this range, so the size tells the two apart:
    // 3.0 has the bits 1077936128 and goes on to the REAL branch, while a plain 3 is returned
    // here.
    if (w >= -100000 && w <= 100000)
        return w;
    const float f = REALVIEW(w);
    // The fraction is cut off, and a value that is not finite or is too large counts as 0, no
    // report.
    return std::isfinite(f) && std::fabs(f) < 1.0e6f ? static_cast<std::int32_t>(f) : 0;
}

} // namespace

void SYSTEMMOD(ParsekContext& ctx, std::int32_t component, std::int32_t kind, TypeMode mode)
{
    if (mode != TypeMode::CheckOnly ||
        stdfile::reportarray::word(systemsState(ctx).IREPRT, stdfile::reportarray::ValueDumps) != 1)
        return;
    const std::int32_t block = componentBlock(ctx, component, kind);
    const std::int32_t length = ctx.command(kind).valueLength();
    const std::int32_t base = block + ctx.command(kind).headerWords() + 1;
    if (block > 0 && length > 0 && ctx.ia.contains(base, 3 * length))
        ARRDUMP(ctx, "ValArray After  Exps", ctx.ia.span(base, 3 * length), 3 * length);
}

void ZONEMOD(ParsekContext& ctx, std::int32_t component, std::int32_t kind, TypeMode mode)
{
    if (mode == TypeMode::DefaultOnly)
        return;
    const SystemsState& s = systemsState(ctx);
    const std::int32_t block = componentBlock(ctx, component, kind);
    const std::int32_t length = ctx.command(kind).valueLength();
    if (block <= 0 || s.zoneSpace < 1 || s.zoneSpace > length)
        return;
    // The space in the third array: with block 100, 5 header words, length 10 and zoneSpace 3 this
    // is 100 + 5 + 20 + 3 = 128.
    const std::int32_t spaceAt = block + ctx.command(kind).headerWords() + 2 * length + s.zoneSpace;
    const Word space = ctx.ia[spaceAt];
    if (!VALSET(space))
        return;
    const std::int32_t first = ctx.command(kind).firstComponent();
    // All zones of the kind are compared, whether their rows stand before or after this one; those
    // without a block are passed over.
    for (std::int32_t z = first; z < first + ctx.command(kind).componentCount(); ++z) {
        const std::int32_t other = componentBlock(ctx, z, kind);
        if (z == component || other <= 0)
            continue;
        if (ctx.ia[other + ctx.command(kind).headerWords() + 2 * length + s.zoneSpace] != space)
            continue;
        const std::int32_t spaceComponent = referencedComponent(ctx, space, bdl::Cmd::SPACE);
        DIAGMSG2(ctx, Msg2::AlreadyAttached, ctx.commandName(bdl::Cmd::SPACE), componentName(ctx, spaceComponent),
            ctx.commandName(kind), componentName(ctx, z));
        // Once this value is unset, the other zone no longer finds a match when its own turn
        // comes, so one zone of the pair keeps the space.
        ctx.ia[spaceAt] = kMarkRequired;
        return;
    }
}

void CMPBUILD(ParsekContext& ctx, std::int32_t component, std::int32_t kind, TypeMode mode)
{
    if (mode == TypeMode::DefaultOnly)
        return;
    const std::int32_t length = ctx.command(kind).valueLength();
    // The flags need one word per value behind the arrays, so a kind without that room is left
    // alone.
    if (length <= 0 || ctx.command(kind).extraWords() < length)
        return;
    const std::int32_t block = componentBlock(ctx, component, kind);
    if (block <= 0)
        return;
    // The values in force, resolved, behind the three arrays (value k at to + k - 1).
    const std::int32_t to = VALCOPY3(ctx, component, kind, 1);
    if (to <= 0 || !ctx.ia.contains(to, length))
        return;
    ZEROMARKS(ctx.ia.span(to, length), length);
    REFRESOLVE(ctx, keysOf(ctx, component, kind), ValueArrays{to - 1 - length, length});
    // The numbers are taken out first because the flags later overwrite the same words.
    std::vector<std::int32_t> items(static_cast<std::size_t>(length));
    for (std::int32_t i = 0; i < length; ++i)
        items[static_cast<std::size_t>(i)] = reportNumber(ctx.ia[to + i]);
    const auto item = [&](std::int32_t k) { return k <= length ? items[static_cast<std::size_t>(k - 1)] : 0; };
    std::vector<std::int32_t> flags(static_cast<std::size_t>(length), 0);
    const auto set = [&](std::int32_t k) {
        if (k >= 1 && k <= length)
            flags[static_cast<std::size_t>(k - 1)] = 1;
    };
    // Verification reports 1-15 (16: 1-14), summary reports (flags 16-30;
    // 16: all of them), report options 1-5 (flags 31-35; 10: all).
    for (std::int32_t k = 1; k <= 15; ++k) {
        // A 0 here is only skipped and later entries still count, unlike in the two lists below.
        // Number 16 leaves flag 15 alone, which is set only when 15 is named.
        const std::int32_t n = item(k);
        if (n >= 1 && n <= 15)
            set(n);
        else if (n == 16)
            for (std::int32_t f = 1; f <= 14; ++f)
                set(f);
    }
    // The list ends at its first 0: with 3, 0, 7 in items 16 to 18, flag 3 + 15 = 18 is set and
    // the 7 is never read.
    for (std::int32_t k = 16; k <= 30 && item(k) != 0; ++k) {
        const std::int32_t n = item(k);
        if (n >= 1 && n <= 15)
            set(n + 15);
        else if (n == 16)
            for (std::int32_t f = 16; f <= 30; ++f)
                set(f);
    }
    for (std::int32_t k = 31; k <= 35 && item(k) != 0; ++k) {
        const std::int32_t n = item(k);
        if (n >= 1 && n <= 5)
            set(n + 30);
        else if (n == 10)
            for (std::int32_t f = 31; f <= 35; ++f)
                set(f);
    }
    for (std::int32_t i = 0; i < length; ++i)
        ctx.ia[to + i] = flags[static_cast<std::size_t>(i)];
    // The table is overwritten from its first word, not merged, so a later report component
    // replaces these flags; words past length keep what they held.
    for (std::int32_t i = 0; i < std::min(length, kReportRequestWords); ++i)
        ctx.tables.reportRequest[static_cast<std::size_t>(i)] = flags[static_cast<std::size_t>(i)];
}

} // namespace parsek
