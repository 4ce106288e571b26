/*
 * Works on whole components in the work array: it places their variable-length lists, attaches the
 * children their name lists give, turns symbol indices into ordinals and marks the values another
 * component supplies. componentBlock finds the block, the component's TYPE picks the keyword set,
 * and the plan kept for that set says which positions need work. VARDATA must run while the side
 * table still holds the command's lists, because it replaces their locators by positions in the
 * work array. Resolving rewrites values in place, so it has to follow whatever still needs symbol
 * indices. UNDEFCHK walks the symbol table instead of a component.
 */
#include "control/ComponentData.h"

#include "control/Diagnostics.h"
#include "control/OneBased.h"
#include "control/Storage.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"

#include <algorithm>

namespace parsek {

namespace {

// Symbol rows count from 1 to symbolControl[0], so a word that passes can be handed to symbolAt.
// Zero and negative words, side-table locators among them, are turned away.
bool validSymbol(const ParsekContext& ctx, Word w) { return VALSET(w) && w > 0 && w <= ctx.tables.symbolControl[0]; }

// The component a symbol names, created when the name is only referenced.
std::int32_t namedComponent(ParsekContext& ctx, std::int32_t symbol)
{
    // Kind 0 means that no command has the symbol's kind code; nothing is created then.
    const std::int32_t kind = CMDFIND(ctx, &CommandRec::kindCode, symbolAt(ctx, symbol).kindCode());
    if (kind == 0)
        return 0;
    // Components of a kind lie in a row by ordinal: with a first component of 40, ordinal 3 gives
    // 42. Without an ordinal the symbol has no component yet, and NEWCOMP makes one.
    const std::int32_t ordinal = symbolAt(ctx, symbol).ordinal();
    if (ordinal > 0)
        return ctx.command(kind).firstComponent() + ordinal - 1;
    return NEWCOMP(ctx, kind, symbol);
}

} // namespace

// For a component without a block the base is the header length alone, since the block position is
// 0. VARDATA tests for that before it touches the arrays.
ValueArrays arraysOf(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    const std::int32_t block = componentBlock(ctx, component, kind);
    return {block + ctx.command(kind).headerWords(), ctx.command(kind).valueLength()};
}

KeywordSet keysOf(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    KeywordSet keys{ctx.command(kind).firstKeywordRow(), ctx.command(kind).keywordsPerSet()};
    // A negative type count means one keyword set per TYPE, laid end to end: with 20 keywords a
    // set, TYPE code 3 starts 40 rows after the first set. Otherwise every TYPE shares the first
    // set.
    if (ctx.command(kind).typeCount() < 0)
        keys.firstRow += (KEYVIEW(ctx, component, kind) - 1) * keys.count;
    return keys;
}

// The result is at least 1, also when there is no block or no readable TYPE, so keysOf cannot step
// back before the first set.
std::int32_t KEYVIEW(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    if (ctx.command(kind).typeCount() == 0)
        return 1;
    const std::int32_t block = componentBlock(ctx, component, kind);
    if (block <= 0)
        return 1;
    const ValueArrays a{block + ctx.command(kind).headerWords(), ctx.command(kind).valueLength()};
    // The TYPE is the value of index 1, taken from the values in force, one array length past the
    // values given. It must still be a symbol index: an ordinal would be looked up as some
    // unrelated symbol.
    const Word type = ctx.ia[a.valuePos(1) + a.length];
    if (!validSymbol(ctx, type))
        return 1;
    return std::max(1, symbolAt(ctx, type).ordinal());
}

void VARDATA(ParsekContext& ctx, std::int32_t kind, std::int32_t component, SideTableAfter after)
{
    auto& st = ctx.reader.sideTable;
    const KeywordSet keys = keysOf(ctx, component, kind);
    const ValueArrays a = arraysOf(ctx, component, kind);
    if (a.base > ctx.command(kind).headerWords() && a.length > 0) {
        const KeywordPlan& plan = keywordPlan(ctx, keys);
        const auto inArrays = [&a](const PlannedKeyword& kw) { return kw.index >= 1 && kw.index <= a.length; };
        for (const std::int32_t slot : plan.transfers) {
            const PlannedKeyword& kw = plan.keywords[static_cast<std::size_t>(slot)];
            const std::int32_t type = kw.type;
            const std::int32_t index = kw.index;
            if (!inArrays(kw))
                continue;
            // Slots count from 0, the current keyword from 1.
            ctx.reader.current.keyword = slot + 1;
            Word& third = ctx.ia[a.valuePos(index) + a.length];
            // Compared without negating: a value of minus zero has the bits of
            // INT32_MIN, whose negation overflows.
            const bool locator = third < 0 && third >= -(kSideTableWords - 1);
            if (locator && (type == 11 || type == 12 || type == 13 || type == 15 || type == 16 || type == 18)) {
                // A locator of -5 means: words[4] and words[5] hold the count and the items start
                // at words[6]. The clamp keeps a bad count from reading past the table's end.
                const std::int32_t at = -third;
                // The side table holds the count, the count again and the
                // items from its locator on.
                const std::int32_t count = std::clamp(OneBased(st.words)[at], 0, kSideTableWords - at - 1);
                STORECHK(ctx, static_cast<std::int32_t>(ListRec::blockWords(count)));
                const Word p = placeList(ctx,
                    std::span<const Word>(st.words).subspan(
                        static_cast<std::size_t>(at + 1), static_cast<std::size_t>(count)));
                // Both the value given and the value in force take the new position, since the
                // locator means nothing once the side table is emptied.
                ctx.ia[a.valuePos(index)] = p;
                third = p;
            } else if (type == 20 && locator) {
                const std::int32_t at = -third;
                const std::int32_t count = std::clamp(OneBased(st.words)[at], 0, kSideTableWords - at - 1);
                for (std::int32_t i = 0; i < count; ++i) {
                    const Word s = st.words[static_cast<std::size_t>(at + 1 + i)];
                    // A word that is no symbol is passed over, and the names after it still count.
                    if (validSymbol(ctx, s))
                        SETPARENT(ctx, namedComponent(ctx, s), kind, ParentClaim::Propose);
                }
                ctx.ia[a.valuePos(index)] = 0;
                third = 0;
            } else if (type == 10) {
                ctx.commandRow(kind).currentComponent() = component;
                // Type 10 keeps its names in consecutive indexes of the arrays, not in the side
                // table; here the first word that is no symbol ends the list. The names stay in
                // place.
                for (std::int32_t i = 0; i < kw.count && index + i <= a.length; ++i) {
                    const Word s = ctx.ia[a.valuePos(index + i) + a.length];
                    if (!validSymbol(ctx, s))
                        break;
                    SETPARENT(ctx, namedComponent(ctx, s), kind, ParentClaim::Propose);
                }
            }
        }
        // The walk over the set leaves its last keyword with values in the
        // arrays current.
        for (std::size_t k = plan.keywords.size(); k-- > 0;)
            if (inArrays(plan.keywords[k])) {
                ctx.reader.current.keyword = static_cast<std::int32_t>(k) + 1;
                break;
            }
    }
    if (after == SideTableAfter::Empty || (keys.count == 0 && ctx.reader.current.readingMode != 0))
        st.empty();
}

namespace {

const std::vector<ResolveStep>& resolveSteps(const KeywordPlan& plan, std::int32_t length, bool metric)
{
    // The steps depend on the array length and the unit system besides the keyword set, so each
    // such pair has its own kept list.
    for (const ResolveSteps& kept : plan.resolves)
        if (kept.length == length && kept.metric == metric)
            return kept.steps;
    ResolveSteps made{length, metric, {}};
    std::int32_t handled = 0;
    for (const PlannedKeyword& kw : plan.keywords) {
        const std::int32_t index = kw.index;
        const std::int32_t type = kw.type;
        // A keyword that starts at or below the last index covered is skipped, so no word is
        // resolved twice. A second pass would take an ordinal for a symbol index or convert a
        // number again.
        if (index <= handled || index < 1 || index > length)
            continue;
        const std::int32_t last = std::min(index + kw.count - 1, length);
        handled = last;
        // Types 2, 3, 8 and 10 hold symbol indices. Conversion needs metric input and a unit class
        // from 3 to kUnitClasses, and leaves types 4 and 6 alone.
        ResolveStep step;
        if (type == 2 || type == 3 || type == 8 || type == 10)
            step = {index, last, 0, true};
        else if (metric && type != 4 && type != 6 && kw.unitClass > 2 && kw.unitClass <= kUnitClasses)
            step = {index, last, kw.unitClass, false};
        else
            continue; // nothing to do (a unit class without a factor converts nothing)
        // Each word is resolved on its own: a step that continues the one
        // before it with the same work joins it, so that a component's values
        // take a few passes, not one a keyword.
        if (!made.steps.empty() && made.steps.back().last + 1 == step.first &&
            made.steps.back().references == step.references && made.steps.back().unitClass == step.unitClass)
            made.steps.back().last = step.last;
        else
            made.steps.push_back(step);
    }
    return plan.resolves.emplace_back(std::move(made)).steps;
}

// One step of a resolution on the values it covers. The symbol rows are read
// through a constant view: resolving changes the values, not the table.
inline void resolveRange(ParsekContext& ctx, const ResolveStep& step, std::span<Word> range)
{
    // Words that are unset or outside the symbol table keep their value.
    if (step.references) {
        const ParsekContext& c = ctx;
        const std::int32_t symbols = c.tables.symbolControl[0];
        for (Word& w : range)
            if (VALSET(w) && w > 0 && w <= symbols)
                w = symbolAt(c, w).ordinal();
    } else {
        UNITCONV(ctx, range, bdlkey::UnitDirection::ToMetric, step.unitClass, static_cast<std::int32_t>(range.size()));
    }
}

} // namespace

// Works in place and is not repeatable: a second call on the same arrays would look up ordinals as
// symbols and convert metric values again.
void REFRESOLVE(ParsekContext& ctx, const KeywordSet& keys, const ValueArrays& arrays)
{
    const bool metric = ctx.tables.unitSystem[0] != 0;
    for (const ResolveStep& step : resolveSteps(keywordPlan(ctx, keys), arrays.length, metric))
        resolveRange(ctx, step, ctx.ia.span(arrays.valuePos(step.first), step.last - step.first + 1));
}

void REFRESOLVE(ParsekContext& ctx, const KeywordSet& keys, std::span<Word> values)
{
    const bool metric = ctx.tables.unitSystem[0] != 0;
    const auto length = static_cast<std::int32_t>(values.size());
    // A step over indexes 4 to 6 becomes the three words from values[3] on.
    for (const ResolveStep& step : resolveSteps(keywordPlan(ctx, keys), length, metric))
        resolveRange(ctx, step,
            values.subspan(
                static_cast<std::size_t>(step.first - 1), static_cast<std::size_t>(step.last - step.first + 1)));
}

void KEYCOPY(ParsekContext& ctx, const KeywordSet& keys, const ValueArrays& target, const ValueArrays& source,
    std::int32_t shift)
{
    for (const PlannedKeyword& kw : keywordPlan(ctx, keys).keywords) {
        for (std::int32_t i = kw.index; i < kw.index + kw.count; ++i) {
            const std::int32_t t = i + shift;
            // Both sides are checked because the shift can carry an index out of the target: with
            // a shift of 10, source index 3 marks target index 13.
            if (i < 1 || i > source.length || t < 1 || t > target.length)
                continue;
            Word& status = ctx.ia[target.statusPos(t)];
            const std::int32_t own = BITSGET(1, 5, status);
            const std::int32_t supplied = BITSGET(1, 5, ctx.ia[source.statusPos(i)]);
            // These are the codes that keptAsGiven in the default fill treats as the component's
            // own input.
            const bool given = (own >= 3 && own <= 6) || (own >= 11 && own <= 15);
            // The fill from a named component passes over these source codes too, so the mark and
            // the fill agree on what the source did not supply.
            const bool defaulted = supplied == 1 || supplied == 2 || supplied == 7 || supplied == 8;
            if (!given && !defaulted && VALSET(ctx.ia[source.valuePos(i)]))
                status = BITSPUT(6, 6, 1, status);
        }
    }
}

bool UNDEFCHK(ParsekContext& ctx)
{
    bool any = false;
    // The predefined rows of the keyword table file are never "referenced".
    for (std::int32_t s = ctx.tables.symbolControl[2] + 1; s <= ctx.tables.symbolControl[0]; ++s) {
        const SymbolRec rec = symbolRec(ctx, s);
        if (!rec.valid() || rec.definedLine() != 0 || rec.kindCode() >= 100)
            continue;
        // The current kind is set before the message goes out and, like the component, is cleared
        // after the loop, so no later message inherits it.
        ctx.reader.current.kind = CMDFIND(ctx, &CommandRec::kindCode, rec.kindCode());
        ctx.reader.current.component = 0;
        const Word line[1] = {rec.referencedLine()};
        DIAGMSG2(ctx, Msg2::UndefinedName, rec.name(), line);
        any = true;
    }
    ctx.reader.current.kind = 0;
    ctx.reader.current.component = 0;
    return any;
}

// The component must have a block. With a block at 1000, 5 header words, arrays of 20 and r = 1,
// the result is 1000 + 5 + 60 + 1 = 1066.
std::int32_t VALPOS(ParsekContext& ctx, std::int32_t component, std::int32_t kind, std::int32_t r)
{
    return componentBlock(ctx, component, kind) + ctx.command(kind).headerWords() +
        3 * ctx.command(kind).valueLength() + r;
}

// Takes the values in force, one array length past those given. No room is requested here: the
// caller must hold as many words from the returned position on as the arrays are long.
std::int32_t VALCOPY3(ParsekContext& ctx, std::int32_t component, std::int32_t kind, std::int32_t r)
{
    const ValueArrays a = arraysOf(ctx, component, kind);
    const std::int32_t to = VALPOS(ctx, component, kind, r);
    for (std::int32_t i = 1; i <= a.length; ++i)
        ctx.ia[to + i - 1] = ctx.ia[a.valuePos(i) + a.length];
    return to;
}

} // namespace parsek
