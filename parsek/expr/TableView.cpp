/*
 * Reads the command, keyword, symbol, parameter and component tables and works out where a
 * component's values lie in the IA array. Lookups by number answer a record of zeros, an empty row
 * or 0 when the number is out of range, so callers can read fields without testing first.
 * StatusWordPosition is the centre: it joins a component's block position with a keyword's index
 * in the block, and the type, status and expression queries build on the position it answers.
 * Command and keyword numbers, component references and IA positions count from 1, which leaves 0
 * free to mean none.
 */
#include "expr/TableView.h"

#include "control/Tables.h"

#include <algorithm>
#include <array>

namespace parsek::expr {

namespace {

// Stands in for rows that do not exist. The records are views of words they do not own, so this
// row must be static to outlive them.
constexpr std::array<Word, kGridRowWords> kZeroRow{};

// Compares a packed name of n words with text blank-padded to n x 4 characters.
bool nameEquals(WordsIn packed, std::string_view text, std::size_t chars)
{
    // A text longer than the field never matches; it is not cut to fit.
    if (text.size() > chars || packed.size() * 4 < chars)
        return false;
    const std::string stored = unpackText(packed, chars);
    for (std::size_t i = 0; i < chars; ++i) {
        // Blanks stand in for the missing end, so a 4-character text matches a 16-character field
        // only if the other 12 are blank.
        const char want = i < text.size() ? text[i] : ' ';
        if (stored[i] != want)
            return false;
    }
    return true;
}

} // namespace

std::int32_t symbolCount(const ParsekContext& ctx) { return std::max(ctx.tables.symbolControl[0], 0); }

bool isNumericType(std::int32_t t) { return t == 1 || t == 5 || t == 6 || t == 7 || t == 11 || t == 15 || t == 16; }
bool isSymbolicType(std::int32_t t) { return t == 2 || t == 3 || t == 8 || t == 10 || t == 12 || t == 13 || t == 18; }
// Together the three tests make 11, 15 and 16 numeric lists and 12, 13 and 18 symbolic lists.
bool isListType(std::int32_t t) { return t > 10; }

bool iaHolds(const ParsekContext& ctx, std::int64_t pos, std::int64_t n) { return ctx.ia.contains(pos, n); }

Word iaWord(const ParsekContext& ctx, std::int64_t pos)
{
    // The 64-bit position is checked before it is narrowed, so callers may add offsets without a
    // range test of their own. Outside the array the answer is 0, which reads as status 0.
    return ctx.ia.contains(pos) ? ctx.ia[static_cast<std::int32_t>(pos)] : 0;
}

void iaSet(ParsekContext& ctx, std::int64_t pos, Word w)
{
    // A write outside the array is dropped without a sign to the caller.
    if (ctx.ia.contains(pos))
        ctx.ia[static_cast<std::int32_t>(pos)] = w;
}

std::int32_t commandCount(const ParsekContext& ctx) { return std::clamp(ctx.commandCount(), 0, kMaxCommands); }

KeywordRec keywordOf(const ParsekContext& ctx, std::int32_t k)
{
    // The reserved numbers up to kKeyParent have no row in the keyword table.
    if (k <= 0 || (k >= kKeyReservedFirst && k <= kKeyParent))
        return KeywordRec{kZeroRow};
    const KeywordRec rec = keywordRec(ctx, keywordNumberRow(ctx, k));
    return rec.valid() ? rec : KeywordRec{kZeroRow};
}

std::int32_t keywordType(const ParsekContext& ctx, std::int32_t k)
{
    // The name has to be answered before the row lookup; it counts as text.
    if (k == kKeyName)
        return 4;
    return keywordOf(ctx, k).valueType();
}

std::string keywordName(const ParsekContext& ctx, std::int32_t k)
{
    if (k <= 0 || (k >= kKeyReservedFirst && k <= kKeyParent))
        return {};
    const KeywordRec rec = keywordRec(ctx, keywordNumberRow(ctx, k));
    return rec.valid() ? unpackTrimmed(rec.name()) : std::string();
}

std::int32_t parameterCount(const ParsekContext& ctx)
{
    return std::clamp(ctx.tables.paramTable[0], 0, kParamCapacity);
}

ParamRow<Word> parameterRow(ParsekContext& ctx, std::int32_t p)
{
    if (p < 1 || p > parameterCount(ctx))
        return {};
    return ctx.paramRow(p);
}

void componentRange(const ParsekContext& ctx, std::int32_t a, std::int32_t& first, std::int32_t& count)
{
    // Parameters have no component rows; their table entries 1 to count play that part.
    if (a == kParameterCommand) {
        first = 1;
        count = parameterCount(ctx);
        return;
    }
    // The command number is not checked here, so callers must pass one from 1 to commandCount. The
    // first reference can be 0 for a command without components.
    first = ctx.command(a).firstComponent();
    count = std::max(ctx.command(a).componentCount(), 0);
}

bool isComponentOf(const ParsekContext& ctx, std::int32_t a, std::int32_t r)
{
    if (a < 1 || a > commandCount(ctx))
        return false;
    std::int32_t first = 0, count = 0;
    componentRange(ctx, a, first, count);
    // The end is summed in 64 bits so that a large first reference cannot overflow.
    return first > 0 && r >= first && static_cast<std::int64_t>(r) < static_cast<std::int64_t>(first) + count;
}

ComponentView componentOf(const ParsekContext& ctx, std::int32_t r)
{
    const ComponentView rec = gridRec<ComponentView>(ctx, r);
    return rec.valid() ? rec : ComponentView{WordsIn(kZeroRow).first(kComponentRowWords)};
}

std::int32_t blockPosition(ParsekContext& ctx, std::int32_t a, std::int32_t r)
{
    if (a < 1 || a > commandCount(ctx) || a == kParameterCommand || r < 1)
        return 0;
    // A command of kind 0 has one block for the whole command, so the reference is not held
    // against a range; for the others it must name one of the command's components.
    if (ctx.command(a).kindCode() != 0 && !isComponentOf(ctx, a, r))
        return 0;
    return ownBlockPosition(ctx, a, r);
}

std::int32_t ownBlockPosition(const ParsekContext& ctx, std::int32_t a, std::int32_t r)
{
    // For kind 0 the command's first-component field holds the block position itself. Neither the
    // command nor the reference is checked here, which is what blockPosition adds.
    if (ctx.command(a).kindCode() == 0)
        return std::max(ctx.command(a).firstComponent(), 0);
    return std::max(componentOf(ctx, r).block(), 0);
}

SymbolRec symbolOf(const ParsekContext& ctx, std::int32_t s)
{
    if (s < 1 || s > symbolCount(ctx))
        return SymbolRec{kZeroRow};
    const SymbolRec rec = symbolRec(ctx, s);
    return rec.valid() ? rec : SymbolRec{kZeroRow};
}

std::string symbolName(const ParsekContext& ctx, std::int32_t s)
{
    if (s < 1 || s > symbolCount(ctx))
        return {};
    const SymbolRec rec = symbolRec(ctx, s);
    return rec.valid() ? unpackTrimmed(rec.name()) : std::string();
}

std::int32_t IsSymbolicKeyword(const ParsekContext& ctx, std::int32_t k)
{
    return k > 0 && isSymbolicType(keywordType(ctx, k)) ? 1 : 0;
}

std::int32_t KeywordSymbolType(const ParsekContext& ctx, std::int32_t k)
{
    // For a symbolic keyword the minimum field holds the symbol type it accepts, not a lower
    // limit.
    return IsSymbolicKeyword(ctx, k) ? keywordOf(ctx, k).minimum() : 0;
}

std::int32_t CommandSymbolType(const ParsekContext& ctx, std::int32_t a)
{
    return a >= 1 && a <= commandCount(ctx) ? ctx.command(a).kindCode() : 0;
}

std::int32_t KeywordTargetCommand(const ParsekContext& ctx, std::int32_t k)
{
    const std::int32_t type = KeywordSymbolType(ctx, k);
    if (type == 0)
        return 0;
    for (std::int32_t a = 1; a <= commandCount(ctx); ++a)
        if (ctx.command(a).kindCode() == type)
            return a;
    return 0;
}

std::int32_t ComponentOfSymbol(ParsekContext& ctx, std::int32_t a, std::int32_t s)
{
    if (a < 1 || a > commandCount(ctx) || s < 1)
        return 0;
    std::int32_t first = 0, count = 0;
    componentRange(ctx, a, first, count);
    if (first < 1 || a == kParameterCommand)
        return 0;
    // The component rows are searched in order, so the first one with this name symbol is taken.
    for (std::int32_t r = first; r < first + count; ++r)
        if (componentOf(ctx, r).nameSymbol() == s)
            return r;
    return 0;
}

std::int32_t CommandOfSymbol(ParsekContext& ctx, std::int32_t s)
{
    const std::int32_t type = symbolOf(ctx, s).kindCode();
    if (type == 0)
        return 0;
    for (std::int32_t a = 1; a <= commandCount(ctx); ++a) {
        if (ctx.command(a).kindCode() != type)
            continue;
        // For kinds 1 to 98 the first command of that kind is taken even if no component carries
        // the symbol. For other kinds the command must own a component of that name, or the search
        // goes on to the next.
        if (type >= 1 && type <= 98)
            return a;
        if (ComponentOfSymbol(ctx, a, s) != 0)
            return a;
    }
    return 0;
}

std::int32_t KeywordCount(const ParsekContext& ctx, std::int32_t a, bool all)
{
    if (a < 1 || a > commandCount(ctx))
        return 0;
    const std::int32_t perTable = std::max(ctx.command(a).keywordsPerSet(), 0);
    const std::int32_t typeSwitch = ctx.command(a).typeCount();
    // A type count below -1 means that many keyword sets, one for each type. With 30 keywords a
    // set and a type count of -4 the answer is 120 with all and 30 without. The limit of 1000
    // bounds the product.
    if (all && typeSwitch < -1)
        return perTable * std::min(-typeSwitch, 1000);
    return perTable;
}

bool keywordOfCommand(const ParsekContext& ctx, std::int32_t a, std::int32_t k)
{
    if (a < 1 || a > commandCount(ctx) || k < 1)
        return false;
    const std::int64_t first = firstKeywordNumber(ctx, a);
    // The keywords of every set count as the command's own, whatever type a component has.
    return first >= 1 && k >= first && k < first + KeywordCount(ctx, a, true);
}

std::int32_t TypeOrdinal(ParsekContext& ctx, std::int32_t a, std::int32_t r)
{
    if (a < 1 || a > commandCount(ctx) || ctx.command(a).typeCount() == 0 || r < 1)
        return 0;
    const std::int32_t typeKeyword = firstKeywordNumber(ctx, a);
    // The type keyword is the first of the first set, and its status position does not depend on
    // the type. That keeps this lookup from needing its own result.
    const std::int32_t s = StatusWordPosition(ctx, a, typeKeyword, 0, r);
    if (s == 0)
        return 0;
    // A value word lies two value lengths behind its status word; for the type keyword it holds a
    // symbol number.
    const std::int32_t symbol = iaWord(ctx, s + 2 * static_cast<std::int64_t>(ctx.command(a).valueLength()));
    const std::int32_t ordinal = symbolOf(ctx, symbol).ordinal();
    // An ordinal of -999 means that the symbol has none.
    return ordinal == -999 ? 0 : ordinal;
}

std::int32_t FirstKeyword(ParsekContext& ctx, std::int32_t a, std::int32_t r)
{
    if (a < 1 || a > commandCount(ctx))
        return 0;
    const std::int32_t first = firstKeywordNumber(ctx, a);
    const std::int32_t tables = -ctx.command(a).typeCount();
    if (tables > 1 && r > 0) {
        const std::int32_t t = TypeOrdinal(ctx, a, r);
        // With first keyword 201, 30 keywords a set and type 3 the answer is 2 x 30 + 201 = 261. A
        // type that is unset or beyond the sets falls back to the first set.
        if (t >= 1 && t <= tables)
            return (t - 1) * ctx.command(a).keywordsPerSet() + first;
    }
    return first;
}

std::int32_t KeywordIndexByName(ParsekContext& ctx, std::int32_t a, std::int32_t r, std::string_view name)
{
    const std::int32_t first = FirstKeyword(ctx, a, r);
    if (first < 1)
        return 0;
    const std::int32_t count = KeywordCount(ctx, a, false);
    for (std::int32_t k = first; k < first + count; ++k) {
        const KeywordRec rec = keywordRec(ctx, keywordNumberRow(ctx, k));
        if (!rec.valid() || !nameEquals(rec.name(), name, 16))
            continue;
        std::int32_t found = k;
        // Neighbouring keywords with the same position are names for one value. Stepping back to
        // the first of them gives each such name the same index, and the walk stays inside the
        // set.
        while (found > first && keywordOf(ctx, found).position() == keywordOf(ctx, found - 1).position())
            --found;
        return found;
    }
    return 0;
}

std::int32_t SymbolIndexByName(const ParsekContext& ctx, std::string_view name, std::int32_t type)
{
    for (std::int32_t s = 1; s <= symbolCount(ctx); ++s) {
        const SymbolRec rec = symbolRec(ctx, s);
        // A row outside the table ends the search.
        if (!rec.valid())
            break;
        // A type of 0 or less accepts symbols of every kind.
        if ((type <= 0 || rec.kindCode() == type) && nameEquals(rec.name(), name, 32))
            return s;
    }
    return 0;
}

std::int32_t ParameterIndexByName(const ParsekContext& ctx, std::string_view name)
{
    for (std::int32_t p = 1; p <= parameterCount(ctx); ++p) {
        if (nameEquals(ctx.paramRow(p).name(), name, 32))
            return p;
    }
    return 0;
}

std::int32_t IsTypeKeyword(const ParsekContext& ctx, std::int32_t a, std::int32_t k)
{
    if (a < 1 || a > commandCount(ctx) || ctx.command(a).typeCount() == 0)
        return 0;
    const std::int32_t typeKeyword = firstKeywordNumber(ctx, a);
    if (k == typeKeyword)
        return 1;
    const std::int32_t perTable = ctx.command(a).keywordsPerSet();
    const std::int32_t tables = -ctx.command(a).typeCount();
    if (tables <= 1 || perTable <= 0 || k < typeKeyword)
        return 0;
    const std::int32_t diff = k - typeKeyword;
    // Each set opens with its own copy of the type keyword. With first keyword 201, 30 a set and 4
    // sets, 261 qualifies (60 / 30 = 2), while 321 does not (120 / 30 = 4 is past the last set).
    return diff % perTable == 0 && diff / perTable < tables ? 1 : 0;
}

std::int32_t IsMarkerValue(const ParsekContext& ctx, Word w)
{
    for (std::size_t i = 0; i < ctx.tables.markers.size(); ++i)
        if (ctx.tables.markers[i] == w)
            return static_cast<std::int32_t>(i) + 1;
    return 0;
}

std::int32_t ValueIndex(const ParsekContext& ctx, std::int32_t a, std::int32_t k)
{
    // A command may share another's keyword positions (SPACE-CONDITIONS
    // those of SPACE's conditions): its blocks hold its values from index 1
    // on, as the reader stores them.
    const std::int32_t first = firstKeywordNumber(ctx, a);
    const std::int32_t perSet = ctx.command(a).keywordsPerSet();
    if (first < 1 || perSet < 1 || k < first)
        return keywordOf(ctx, k).position();
    // Finds the first keyword of k's set and counts positions from it. With first 201 and 30 a
    // set, k 265 belongs to the set that starts at 261; positions 12 and 8 then give index 5.
    const std::int32_t setFirst = first + (k - first) / perSet * perSet;
    return keywordOf(ctx, k).position() - keywordOf(ctx, setFirst).position() + 1;
}

std::int32_t StatusWordPosition(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r)
{
    if (a < 1 || k < 1 || r < 1 || !keywordOfCommand(ctx, a, k))
        return 0;
    const std::int32_t base = blockPosition(ctx, a, r);
    const std::int32_t offset = ValueIndex(ctx, a, k);
    const std::int32_t length = ctx.command(a).valueLength();
    // A keyword whose index lies beyond the command's value length has no word in the block.
    if (base <= 0 || offset < 1 || length < 1 || offset > length)
        return 0;
    const std::int32_t type = keywordType(ctx, k);
    const std::int32_t count = keywordOf(ctx, k).valueCount();
    std::int64_t delta = 0;
    // Only these types have a status word for each element. For a list, or an element out of
    // range, the position of element 0 is answered, not 0.
    if ((type == 1 || type == 2 || type == 3 || type == 5 || type == 6 || type == 7 || type == 8 || type == 10) &&
        count > 1 && e > 0 && e < count) {
        delta = e;
    } else if (type == 4) {
        // For text the minimum field holds the words of one element. With 8 words and 2 an
        // element, element 3 starts 6 words on, and element 4 falls back to the first.
        const std::int32_t perElement = keywordOf(ctx, k).minimum();
        if (perElement > 0 && perElement < count && e > 0 && e < count / perElement)
            delta = static_cast<std::int64_t>(e) * perElement;
    }
    if (offset + delta > length)
        return 0;
    const std::int64_t pos =
        static_cast<std::int64_t>(base) + std::max(ctx.command(a).headerWords(), 0) + offset + delta;
    // The room behind the status word is checked as well, so a caller may add two value lengths to
    // reach the value. Block 5000, 2 header words and index 5 give position 5007.
    if (!iaHolds(ctx, pos, 3 * static_cast<std::int64_t>(length) + 1))
        return 0;
    return static_cast<std::int32_t>(pos);
}

std::int32_t HasExpressionStatus(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r)
{
    const std::int32_t s = StatusWordPosition(ctx, a, k, e, r);
    return s != 0 && isExpressionStatus(dataStatus(iaWord(ctx, s))) ? 1 : 0;
}

std::int32_t ParentCommand(const ParsekContext& ctx, std::int32_t a)
{
    if (a < 1 || a > commandCount(ctx))
        return 0;
    const std::int32_t parentCode = ctx.command(a).parentLink();
    if (parentCode <= 0)
        return 0;
    std::int32_t found = 0;
    for (std::int32_t c = 1; c <= commandCount(ctx); ++c) {
        if (ctx.command(c).ownLink() != parentCode)
            continue;
        // A second match, or a parent with several keyword sets, leaves the parent ambiguous and
        // is answered with 0.
        if (found != 0 || ctx.command(c).typeCount() < -1)
            return 0;
        found = c;
    }
    return found;
}

void SetDataStatus(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r, std::int32_t st)
{
    // Status 0 is refused too, so this cannot make a value undefined.
    if (st < 1 || st > 15)
        return;
    const std::int32_t s = StatusWordPosition(ctx, a, k, e, r);
    if (s == 0)
        return;
    std::int32_t words = 1;
    if (keywordType(ctx, k) == 4)
        words = std::clamp(keywordOf(ctx, k).minimum(), 1, ctx.command(a).valueLength());
    for (std::int32_t i = 0; i < words; ++i)
        iaSet(ctx, s + i, (iaWord(ctx, s + i) & ~0x7F) | st);
}

std::int32_t CommandOfReference(const ParsekContext& ctx, std::int32_t r)
{
    // Relies on command 1 having the lowest component references.
    if (r < 1 || r < ctx.command(1).firstComponent())
        return 0;
    for (std::int32_t a = 1; a <= commandCount(ctx); ++a) {
        if (ctx.command(a).kindCode() == 0 || a == kParameterCommand)
            continue;
        const std::int32_t first = ctx.command(a).firstComponent();
        // Measures by capacity and not by the components in use, so a slot still free also names
        // its command, unlike in isComponentOf.
        const std::int32_t slots = ctx.command(a).capacity();
        if (first > 0 && slots > 0 && r >= first &&
            static_cast<std::int64_t>(r) < static_cast<std::int64_t>(first) + slots)
            return a;
    }
    return 0;
}

} // namespace parsek::expr
