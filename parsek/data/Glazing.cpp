/*
 * Collects the layers of a window from the work array and hands them to glazingConductance.
 * windowLayerOrigins turns the window's layer list into array positions, and GLAZUVAL reads pane
 * and gap values from there, scaling most of them with keywordUnitFactor, which finds the
 * keyword's unit class through keywordRowAt. The layers are told apart by their place in the list
 * alone: panes and gaps alternate, beginning and ending with a pane.
 */
#include "data/Glazing.h"

#include "control/Tables.h"

#include <algorithm>
#include <cmath>

namespace parsek {

namespace {

constexpr std::int32_t kWindowLayerKind = 92;
constexpr int kFirstListKeyword = 64; // WINDOW-LAYERS positions 1-9: keywords 64-72
constexpr int kListPositions = 9;

} // namespace

std::int32_t keywordRowAt(const ParsekContext& ctx, std::int32_t kind, int position)
{
    const auto cmd = ctx.command(kind);
    const std::int32_t first = cmd.firstKeywordRow();
    if (first <= 0)
        return 0;
    for (std::int32_t row = first; row < first + cmd.keywordsPerSet(); ++row) {
        const KeywordRec k = keywordRec(ctx, row);
        if (!k.valid())
            break;
        // A count below 1 is treated as one value. A record at position 32 with 8 values covers 32
        // to 39, so position 35 finds it.
        const std::int32_t pos = k.position(), count = std::max<std::int32_t>(1, k.valueCount());
        if (position >= pos && position < pos + count)
            return row;
    }
    return 0;
}

float keywordUnitFactor(const ParsekContext& ctx, std::int32_t kind, int position)
{
    if (ctx.tables.unitSystem[0] != 0)
        return 1.0f;
    const std::int32_t row = keywordRowAt(ctx, kind, position);
    // Unit classes count from 1; 0 stands for no keyword record here and ends in a factor of 1.
    const std::int32_t uc = row > 0 ? keywordAt(ctx, row).unitClass() : 0;
    if (uc < 1 || uc > kUnitClasses)
        return 1.0f;
    const float f = ctx.tables.unitFactors[static_cast<std::size_t>(uc - 1)];
    // A zero table entry would wipe out the value, so it counts as no conversion.
    return f != 0.0f ? f : 1.0f;
}

std::vector<std::int32_t> windowLayerOrigins(ParsekContext& ctx, std::int32_t windowBase)
{
    std::vector<std::int32_t> origins;
    const auto cmd = ctx.command(kWindowLayerKind);
    for (int i = 0; i < kListPositions; ++i) {
        // The word is used as a symbol row, so the list must not yet hold resolved ordinals.
        const Word w = ctx.ia[windowBase + kFirstListKeyword + i];
        if (!VALSET(w) || w <= 0)
            continue;
        const SymbolRec s = symbolRec(ctx, w);
        if (!s.valid())
            continue;
        // Ordinals start at 1: with the first component at 40, ordinal 3 is component 42.
        const ComponentRec c = componentRec(ctx, cmd.firstComponent() + s.ordinal() - 1);
        if (!c.valid() || c.block() <= 0)
            continue;
        origins.push_back(c.block() + cmd.headerWords() + 2 * cmd.valueLength());
    }
    return origins;
}

bool GLAZUVAL(ParsekContext& ctx, std::int32_t windowBase, float& conductance, float solarTransmittance,
    float& shadingCoefficient)
{
    // Cleared first so that both early returns leave 0 in the outputs.
    conductance = 0.0f;
    shadingCoefficient = 0.0f;
    // The set entries in order: a hole in the list is never read as a layer.
    const std::vector<std::int32_t> origins = windowLayerOrigins(ctx, windowBase);
    // n panes need n - 1 gaps, so the count must be odd: 3 is pane, gap, pane, while 2 would end
    // on a gap.
    if (origins.empty() || origins.size() % 2 == 0)
        return false;
    // Unset values count as 0. The two solar properties are taken as they stand, without a unit
    // factor.
    auto si = [&](std::int32_t origin, int k) -> double {
        const Word w = ctx.ia[origin + k];
        if (!VALSET(w))
            return 0.0;
        const double v = REALVIEW(w);
        return k == layerkw::kSolarTrans || k == layerkw::kSolarReflFront
            ? v
            : v * keywordUnitFactor(ctx, kWindowLayerKind, k);
    };
    std::vector<GlazingPane> panes;
    std::vector<GlazingGap> gaps;
    for (std::size_t i = 0; i < origins.size(); ++i) {
        const std::int32_t o = origins[i];
        if (i % 2 == 0) {
            panes.push_back(
                GlazingPane{si(o, layerkw::kSolarTrans), si(o, layerkw::kSolarReflFront), si(o, layerkw::kEmissFront),
                    si(o, layerkw::kEmissBack), si(o, layerkw::kThickness), si(o, layerkw::kConductivity)});
        } else {
            GlazingGap gap;
            gap.width = si(o, layerkw::kThickness);
            // Each coefficient is read at its own position, so it gets the factor of the keyword
            // that covers it.
            for (int k = 0; k < layerkw::kGasCount; ++k)
                gap.gas[static_cast<std::size_t>(k)] = si(o, layerkw::kGasFirst + k);
            gaps.push_back(gap);
        }
    }
    const auto result = glazingConductance(panes, gaps, solarTransmittance);
    if (!result)
        return false;
    conductance = static_cast<float>(result->conductance);
    shadingCoefficient = static_cast<float>(result->shadingCoefficient);
    return true;
}

} // namespace parsek
