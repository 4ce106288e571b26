/*
 * Links ratchets and block charges to the utility rates that use them, and checks the order of
 * block sizes and limits. ECOMOD picks the work by command: a rate walks its reference lists and,
 * through its block charges, their ratchets and season links, while a block charge is checked by
 * itself. Both read their values through valuesInForce and report what they find as diagnostics.
 */
#include "components/EconomicsModule.h"

#include "bdl/BDLKeys.h"
#include "bdlfile/DataBlock.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/Tables.h"
#include "data/EconomicsChecks.h"
#include "data/SystemsData.h"

#include <algorithm>
#include <vector>

namespace parsek {

namespace {

using namespace bdl::Cmd;
namespace BC = bdl::Pos::BLOCK_CHARGE;

// A block's keywords lie 31 positions after the same keywords of the block before, so block 3 is
// reached with a shift of 62.
constexpr std::int32_t kBlocks = 5, kEntries = 10, kBlockStride = 31;

// The components a list of reference values names, up to its first unset entry.
std::vector<std::int32_t> listed(
    ParsekContext& ctx, const std::vector<Word>& values, std::int32_t from, std::int32_t n, std::int32_t kind)
{
    // Positions count from 1. An unset word ends the list, but a set word that gives no component
    // is passed over: A, unresolved, B, unset, C yields A and B.
    std::vector<std::int32_t> out;
    for (std::int32_t k = from; k < from + n && k <= static_cast<std::int32_t>(values.size()); ++k) {
        const Word w = values[static_cast<std::size_t>(k - 1)];
        if (!VALSET(w))
            break;
        if (const std::int32_t c = referencedComponent(ctx, w, kind); c > 0)
            out.push_back(c);
    }
    return out;
}

std::int32_t symbolOf(ParsekContext& ctx, std::int32_t component)
{
    const ComponentRec r = componentRec(ctx, component);
    return r.valid() ? r.nameSymbol() : 0;
}

void utilityRate(ParsekContext& ctx, std::int32_t rate)
{
    namespace UR = bdl::Pos::UTILITY_RATE;
    const std::vector<Word> v = valuesInForce(ctx, rate, UTILITY_RATE);
    // A ratchet the rate names itself is linked with symbol 0; one reached through a block charge
    // carries that charge's symbol.
    for (const std::int32_t r : listed(ctx, v, UR::RATCHETS, 15, RATCHET))
        RALINK(ctx, 1, r, rate, 0);
    for (const std::int32_t r : listed(ctx, v, UR::RATCHETS_2, 15, RATCHET))
        RALINK(ctx, 1, r, rate, 0);
    const std::vector<std::int32_t> charges = listed(ctx, v, UR::BLOCK_CHARGES, 20, BLOCK_CHARGE);
    for (const std::int32_t b : charges) {
        const std::int32_t bSymbol = symbolOf(ctx, b);
        BCLINK(ctx, 1, b, rate, bSymbol);
        const std::vector<Word> bv = valuesInForce(ctx, b, BLOCK_CHARGE);
        for (const std::int32_t r : listed(ctx, bv, BC::RATCHETS, 5, RATCHET))
            RALINK(ctx, 1, r, rate, bSymbol);
        // Each link that is set must name another charge of this same rate that links back. If A
        // names B, either of B's two link words may name A; B's values are read only once B is
        // found in the rate's list.
        for (std::int32_t k = BC::TOU_SEASON_LINK; k < BC::TOU_SEASON_LINK + 2; ++k) {
            const std::int32_t linked = referencedComponent(ctx, bv[static_cast<std::size_t>(k - 1)], BLOCK_CHARGE);
            if (linked <= 0)
                continue;
            const auto bName = componentName(ctx, b), lName = componentName(ctx, linked);
            if (linked == b) {
                DIAGMSG2(ctx, Msg2::BlockChargeTouSeasonLinkedItself, bName);
            } else if (std::ranges::find(charges, linked) == charges.end()) {
                DIAGMSG2(ctx, Msg2::BlockChargeTouSeasonLinkReferences, bName, lName);
            } else {
                const std::vector<Word> lv = valuesInForce(ctx, linked, BLOCK_CHARGE);
                bool back = false;
                for (std::int32_t j = BC::TOU_SEASON_LINK; j < BC::TOU_SEASON_LINK + 2; ++j)
                    back = back || referencedComponent(ctx, lv[static_cast<std::size_t>(j - 1)], BLOCK_CHARGE) == b;
                if (!back)
                    DIAGMSG2(ctx, Msg2::BlockChargesBothTouSeasonLinked, bName, lName);
            }
        }
    }
}

void blockCharge(ParsekContext& ctx, std::int32_t charge)
{
    const std::vector<Word> v = valuesInForce(ctx, charge, BLOCK_CHARGE);
    const auto value = [&](std::int32_t k) {
        return k >= 1 && k <= static_cast<std::int32_t>(v.size()) ? v[static_cast<std::size_t>(k - 1)] : kMarkNoDefault;
    };
    const bool cumulative = value(BC::BLOCKS_ARE) == bdl::Row::BLOCKS_ARE_CUMULATIVE;
    // Starting at -1 lets a first size or limit of 0 pass. Equal neighbours pass too: 100, 300,
    // 300 is in order, while 100, 50 is reported.
    float previousSize = -1.0f, previousLimit = -1.0f;
    for (std::int32_t b = 1; b <= kBlocks; ++b) {
        const std::int32_t shift = kBlockStride * (b - 1);
        const bool limitSum = value(BC::BLOCK1_TYPE + shift) == bdl::Row::BLOCK_TYPE_KWH_KW_LIMITSUM;
        for (std::int32_t i = 1; i <= kEntries; ++i) {
            const Word size = value(BC::BLOCKS_1 + shift + i - 1);
            // An unset first size ends the whole check, later blocks included; an unset size
            // further on ends just this block.
            if (!VALSET(size)) {
                if (i == 1)
                    return;
                break;
            }
            if (cumulative) {
                // The first break in the order ends the check, so one call draws at most one of
                // the two messages.
                if (REALVIEW(size) < previousSize) {
                    DIAGMSG2(ctx, Msg2::WhenBlocksCumulativeEachSuccessiveSize);
                    return;
                }
                previousSize = REALVIEW(size);
            }
            const Word limit = value(BC::LIMITS_1 + shift + i - 1);
            // An unset limit is stepped over, and the last one set stays the measure for the next.
            if (limitSum && VALSET(limit)) {
                if (REALVIEW(limit) < previousLimit) {
                    DIAGMSG2(ctx, Msg2::WhenBlockxTypeKwhKwLimitsum);
                    return;
                }
                previousLimit = REALVIEW(limit);
            }
        }
    }
}

} // namespace

void ECOMOD(ParsekContext& ctx, std::int32_t component, std::int32_t kind, TypeMode mode)
{
    if (mode == TypeMode::DefaultOnly || component <= 0 || componentBlock(ctx, component, kind) <= 0)
        return;
    // A component of another command passes through without any work.
    if (kind == UTILITY_RATE)
        utilityRate(ctx, component);
    else if (kind == BLOCK_CHARGE)
        blockCharge(ctx, component);
}

} // namespace parsek
