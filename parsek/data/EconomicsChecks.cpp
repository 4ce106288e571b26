/*
 * Keeps one owner number in the header of each BLOCK-CHARGE or RATCHET component and reports those
 * claimed by two owners or by none. Linking calls write the number through a shared template, and
 * a mode 2 call only reads it. The mode 2 pass therefore has to follow all linking, or it would
 * report components that are claimed later.
 */
#include "data/EconomicsChecks.h"

#include "bdl/BDLKeys.h"
#include "bdlfile/DataBlock.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/Tables.h"
#include "data/SystemsData.h"

#include <algorithm>
#include <vector>

namespace parsek {

namespace {

using namespace bdl::Cmd;

using bdlkey::kOwnerHeaderWord;

Word* ownerWord(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    const std::int32_t block = componentBlock(ctx, component, kind);
    // A kind whose header is too short has no owner word, and the offset would land on other data.
    if (block <= 0 || ctx.command(kind).headerWords() < kOwnerHeaderWord || !ctx.ia.contains(block + kOwnerHeaderWord))
        return nullptr;
    return &ctx.ia[block + kOwnerHeaderWord];
}

std::array<Word, 8> symbolName(ParsekContext& ctx, std::int32_t symbol)
{
    std::array<Word, 8> name{};
    // Symbol 0 or an invalid record leaves the name all blanks.
    name.fill(kBlankWord);
    const SymbolRec s = symbol > 0 ? symbolRec(ctx, symbol) : SymbolRec{};
    if (s.valid())
        std::copy_n(s.name().begin(), 8, name.begin());
    return name;
}

} // namespace

std::int32_t ownerOf(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    const Word* w = ownerWord(ctx, component, kind);
    // 0 stands both for unclaimed and for a component without an owner word.
    return w ? *w : 0;
}

namespace {

// The owner word of a BLOCK-CHARGE or RATCHET: mode 2 reports one that
// nothing owns; otherwise the first UTILITY-RATE to name it owns it and a
// later one is reported by `conflict`.
template <class Conflict>
void linkOwner(ParsekContext& ctx, int mode, std::int32_t component, std::int32_t kind, std::int32_t owner,
    Msg2 unowned, Conflict conflict)
{
    Word* w = ownerWord(ctx, component, kind);
    if (!w)
        return;
    const auto name = componentName(ctx, component);
    if (mode == 2) {
        if (*w == 0)
            DIAGMSG2(ctx, unowned, name);
    } else if (*w <= 0 || *w == owner) {
        *w = owner;
    } else {
        conflict(name, componentName(ctx, *w));
    }
}

} // namespace

void BCLINK(ParsekContext& ctx, int mode, std::int32_t blockCharge, std::int32_t owner, std::int32_t)
{
    linkOwner(ctx, mode, blockCharge, BLOCK_CHARGE, owner, Msg2::NotReferencedByRate,
        [&](const auto& name, const auto& other) { DIAGMSG2(ctx, Msg2::AlreadyReferenced, name, other); });
}

void RALINK(ParsekContext& ctx, int mode, std::int32_t ratchet, std::int32_t owner, std::int32_t via)
{
    linkOwner(ctx, mode, ratchet, RATCHET, owner, Msg2::NotReferencedByRateOrCharge,
        [&](const auto& name, const auto& other) {
            // A nonzero via is a symbol number, and it changes only the message, not the
            // ownership.
            if (via == 0)
                DIAGMSG2(ctx, Msg2::AlreadyReferencedByCharges, name, other);
            else
                DIAGMSG2(ctx, Msg2::AlreadyReferencedCannotAlso, name, other, symbolName(ctx, via));
        });
}

} // namespace parsek
