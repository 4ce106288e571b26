/*
 * Checks how a plant component fits with others of its own command: a secondary loop against the
 * loop it names, and a photovoltaic generator against the other generators. Both read the values
 * in force and return quietly when a value they depend on is unset. The loop check only reports,
 * while the generator check also changes the component it was called for.
 */
#include "components/PlantChecks.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/Tables.h"
#include "data/Glazing.h"
#include "data/SpaceData.h"
#include "data/WallCheckShared.h"

#include <algorithm>
#include <array>

namespace parsek {

namespace {

// The 8-word name of a symbol (blanks when the word names none).
std::array<Word, 8> symbolName(const ParsekContext& ctx, Word symbol)
{
    std::array<Word, 8> name;
    name.fill(kBlankWord);
    // Unset and non-positive words never reach the symbol table; the name then stays blank, so a
    // message can still be written.
    const SymbolRec s = VALSET(symbol) && symbol > 0 ? symbolRec(ctx, symbol) : SymbolRec{};
    if (s.valid())
        std::copy_n(s.name().begin(), 8, name.begin());
    return name;
}

// The 16-character name of the keyword whose values cover a position.
std::array<Word, 4> keywordNameAt(const ParsekContext& ctx, std::int32_t kind, std::int32_t position)
{
    std::array<Word, 4> name{kBlankWord, kBlankWord, kBlankWord, kBlankWord};
    if (const std::int32_t row = keywordRowAt(ctx, kind, position); row > 0)
        std::copy_n(keywordAt(ctx, row).name().begin(), 4, name.begin());
    return name;
}

} // namespace

void loopCompatibilityCheck(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    namespace P = bdl::Pos::CIRCULATION_LOOP;
    const ComponentValues self = valuesOf(ctx, kind, component);
    const Word subtype = valueWord(ctx, self, P::SUBTYPE), primary = valueWord(ctx, self, P::PRIMARY_LOOP);
    if (!VALSET(subtype) || !VALSET(primary) || symbolCode(ctx, subtype) != bdl::Code::LOOP_SUBTYPE_SECONDARY)
        return;
    // A loop named before it is defined has no values yet: nothing to compare.
    const ComponentValues named = referenced(ctx, kind, primary);
    if (!named.valid())
        return;
    const auto namedName = symbolName(ctx, primary);
    const auto primaryKeyword = keywordNameAt(ctx, kind, P::PRIMARY_LOOP);
    const Word namedSubtype = valueWord(ctx, named, P::SUBTYPE);
    // An unset subtype in the named loop is not reported. The last argument is the symbol row of
    // PRIMARY, because symbolName needs a symbol position and not a code.
    if (VALSET(namedSubtype) && symbolCode(ctx, namedSubtype) != bdl::Code::LOOP_SUBTYPE_PRIMARY)
        DIAGMSG2(ctx, Msg2::CannotSpecifiedDueIncorrectValidHave, namedName, primaryKeyword,
            keywordNameAt(ctx, kind, P::SUBTYPE), symbolName(ctx, bdl::Row::LOOP_SUBTYPE_PRIMARY));
    const Word type = valueWord(ctx, self, P::TYPE), namedType = valueWord(ctx, named, P::TYPE);
    // Independent of the subtype test, so one loop can get both messages. Here the expected value
    // shown is this loop's own TYPE.
    if (VALSET(type) && VALSET(namedType) && symbolCode(ctx, namedType) != symbolCode(ctx, type))
        DIAGMSG2(ctx, Msg2::CannotSpecifiedDueIncorrectValidHave, namedName, primaryKeyword,
            keywordNameAt(ctx, kind, P::TYPE), symbolName(ctx, type));
}

void generatorAttachmentCheck(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    namespace P = bdl::Pos::ELEC_GENERATOR;
    const ComponentValues self = valuesOf(ctx, kind, component);
    const Word attached = valueWord(ctx, self, P::ATTACHED_TO);
    if (!VALSET(attached) ||
        symbolCode(ctx, valueWord(ctx, self, P::TYPE)) != bdl::Code::ELEC_GENERATOR_TYPE_PHOTOVOLTAIC)
        return;
    const std::int32_t first = ctx.command(kind).firstComponent();
    // Components of a command are numbered without gaps: a first of 12 and a count of 3 cover 12
    // to 14. Generators both before and after this one are looked at.
    for (std::int32_t other = first; other < first + ctx.command(kind).componentCount(); ++other) {
        if (other == component || componentRec(ctx, other).nameSymbol() <= 0)
            continue;
        const ComponentValues held = valuesOf(ctx, kind, other);
        // The other generator's TYPE is not looked at, so one of any type blocks the photovoltaic
        // one.
        if (!held.valid() || valueWord(ctx, held, P::ATTACHED_TO) != attached)
            continue;
        DIAGMSG2(ctx, Msg2::AlreadyAttached, componentName(ctx, component), symbolName(ctx, attached),
            ctx.commandName(kind), componentName(ctx, other));
        // The component being checked gives way and the other keeps its attachment. Once this is
        // unset, a later check of the other no longer finds a conflict with this one. The first
        // match ends the search, so there is at most one message.
        ctx.ia[self.origin + P::ATTACHED_TO] = kMarkRequired;
        return;
    }
}

} // namespace parsek
