/*
 * Works out the parent ordinals for the meters of one command in three passes over one vector:
 * take a parent from the keyword value or the component tree, walk the chains to find loops, then
 * clear the looped entries. Ordinals count from 1 in component order, so entry i - 1 belongs to
 * component first + i - 1. Errors go out through meterError, which moves the reader's current kind
 * and component; both are 0 on return.
 */
#include "data/MeterParents.h"

#include "bdl/BDLKeys.h"
#include "control/Diagnostics.h"
#include "control/Tables.h"
#include "control/Words.h"
#include "data/LoadsBuilder.h"
#include "data/WallCheckShared.h"

#include <algorithm>
#include <string>

namespace parsek {

namespace {

std::string nameOf(ParsekContext& ctx, std::int32_t component)
{
    const auto words = componentName(ctx, component);
    return unpackTrimmed(WordsIn(words.data(), words.size()));
}

std::int32_t componentCount(const ParsekContext& ctx, std::int32_t kind)
{
    // A kind past the end of the command table counts as having no components.
    return kind <= ctx.commandCount() ? std::max(0, ctx.command(kind).componentCount()) : 0;
}

// The ordinal (1..n) of `component` among the components of `kind`; 0 when
// it is not one of them.
std::int32_t ordinalIn(const ParsekContext& ctx, std::int32_t kind, std::int32_t component)
{
    // The components of a kind are numbered consecutively: with first 40 and n 3, component 41
    // gives 2 and component 43 gives 0.
    const std::int32_t first = ctx.command(kind).firstComponent();
    const std::int32_t n = componentCount(ctx, kind);
    return component >= first && component < first + n ? component - first + 1 : 0;
}

void meterError(ParsekContext& ctx, std::int32_t kind, std::int32_t component, const std::string& what)
{
    ctx.reader.current.kind = kind;
    ctx.reader.current.component = component;
    const std::string text = unpackTrimmed(ctx.commandName(kind)) + " " + nameOf(ctx, component) + ": " + what;
    // At four characters a word, 32 words hold 128 characters, so longer text is cut to fit.
    std::vector<Word> words(32, 0);
    packText(text.substr(0, 128), words);
    DIAGMSG2(ctx, Msg2::EngineMessage, words);
}

} // namespace

std::vector<std::int32_t> meterParents(ParsekContext& ctx, std::int32_t kind)
{
    const std::int32_t other = kind == bdl::Cmd::ELEC_METER ? bdl::Cmd::FUEL_METER : bdl::Cmd::ELEC_METER;
    const std::int32_t position =
        kind == bdl::Cmd::ELEC_METER ? bdl::Pos::ELEC_METER::ELEC_METER : bdl::Pos::FUEL_METER::FUEL_METER;
    const std::int32_t n = componentCount(ctx, kind);
    const std::int32_t first = n > 0 ? ctx.command(kind).firstComponent() : 0;
    std::vector<std::int32_t> parent(static_cast<std::size_t>(n), 0);
    std::vector<Word> values;
    for (std::int32_t i = 1; i <= n; ++i) {
        const std::int32_t component = first + i - 1;
        resolvedValues(ctx, component, kind, values);
        const Word named =
            position <= static_cast<std::int32_t>(values.size()) ? values[static_cast<std::size_t>(position - 1)] : 0;
        // Only 1..n is taken as an ordinal; any other value, 0 included, counts as no keyword and
        // falls through to the tree.
        if (named >= 1 && named <= n) {
            parent[static_cast<std::size_t>(i - 1)] = named;
            continue;
        }
        // No parent keyword: the meter the component stands under, if any.
        const ComponentRec r = componentRec(ctx, component);
        const std::int32_t up = r.valid() ? std::abs(r.parent()) : 0;
        if (up <= 0)
            continue;
        // A component above that is neither kind of meter is no error: the entry stays 0.
        if (const std::int32_t o = ordinalIn(ctx, kind, up); o > 0)
            parent[static_cast<std::size_t>(i - 1)] = o;
        else if (ordinalIn(ctx, other, up) > 0)
            meterError(ctx, kind, component,
                "its parent meter " + nameOf(ctx, up) + " is a " + unpackTrimmed(ctx.commandName(other)));
    }
    // A chain of parents that comes back to a meter: each meter on the loop
    // is named, and left without a parent.
    std::vector<bool> onLoop(static_cast<std::size_t>(n), false);
    for (std::int32_t i = 1; i <= n; ++i) {
        std::int32_t p = parent[static_cast<std::size_t>(i - 1)];
        // The step limit ends a chain that runs into a loop without i on it. With parents 2, 3, 2,
        // meter 2 goes to 3 and back to 2, so it is on the loop, as is meter 3; meter 1 circles
        // until the steps run out and keeps its parent.
        for (std::int32_t steps = 0; p > 0 && p != i && steps < n; ++steps)
            p = parent[static_cast<std::size_t>(p - 1)];
        if (p == i) {
            onLoop[static_cast<std::size_t>(i - 1)] = true;
            meterError(ctx, kind, first + i - 1, "its parent meters loop back to it");
        }
    }
    // Clearing waits until all walks are done: an entry zeroed earlier would break the chain for
    // the other meters on that loop, and they would go unreported.
    for (std::int32_t i = 1; i <= n; ++i)
        if (onLoop[static_cast<std::size_t>(i - 1)])
            parent[static_cast<std::size_t>(i - 1)] = 0;
    ctx.reader.current.kind = 0;
    ctx.reader.current.component = 0;
    return parent;
}

} // namespace parsek
