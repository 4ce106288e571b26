/*
 * Adds symbols and components to the tables while the engine runs. CreateComponent passes the name
 * through CheckNewComponent, then fills a symbol row, a value block at the free end of the work
 * array and a component record that ties the two together. CreatePredefinedSymbol uses the same
 * check but makes only a symbol, linked to an entry of a library index. The checks come before the
 * first change, so a refused name leaves the tables as they were.
 */
#include "expr/ComponentCreation.h"

#include "expr/DependencyLists.h"
#include "expr/Engine.h"
#include "expr/ServerCalls.h"
#include "expr/TableView.h"
#include "expr/TextCase.h"

#include "control/DefaultsState.h"

#include "control/Tables.h"

#include <algorithm>
#include <cctype>

namespace parsek::expr {

namespace {

constexpr std::size_t kSymbolNameChars = 32;

std::string upper(std::string_view s) { return expr::upperCopy(s); }

// Cuts to 32 characters before dropping trailing blanks, so names that differ only after character
// 32 are equal; an all-blank name becomes empty.
std::string trimmed(std::string_view s)
{
    std::string out(s.substr(0, std::min(s.size(), kSymbolNameChars)));
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::int32_t resolvedCommand(const ParsekContext& ctx, std::int32_t a)
{
    // A negative capacity marks an alias: -12 redirects to command 12. Only one step is followed.
    if (a >= 1 && a <= commandCount(ctx) && ctx.command(a).capacity() < 0)
        return -ctx.command(a).capacity();
    return a;
}

} // namespace

std::int32_t SymbolNameInUse(const ParsekContext& ctx, std::string_view name, std::int32_t skip)
{
    const std::string wanted = trimmed(name);
    for (std::int32_t s = 1; s <= symbolCount(ctx); ++s) {
        if (s == skip || symbolName(ctx, s) != wanted)
            continue;
        // Symbol 5 answers 5, or -6 when its library link is positive, so a caller asking whether
        // a name is taken must test for nonzero, not for a positive answer.
        return symbolOf(ctx, s).libraryLink() > 0 ? -s - 1 : s;
    }
    return 0;
}

std::int32_t CommandNameMatch(const ParsekContext& ctx, std::string_view name)
{
    if (name.empty() || name.size() > 16)
        return 0;
    const std::string wanted = upper(name);
    for (std::int32_t a = 1; a <= commandCount(ctx); ++a) {
        if (upper(unpackTrimmed(ctx.command(a).name())) == wanted)
            return a;
        // Both names are tried command by command, so an earlier command's short name wins over a
        // later command's full name.
        if (wanted.size() <= 8 && upper(unpackTrimmed(ctx.command(a).abbreviation())) == wanted)
            return a;
    }
    return 0;
}

std::int32_t CheckNewComponent(ParsekContext& ctx, std::int32_t a, std::string_view name)
{
    a = resolvedCommand(ctx, a);
    if (a < 1 || a > commandCount(ctx))
        return -4;
    if (SymbolNameInUse(ctx, name, 0) != 0)
        return -2;
    if (CommandNameMatch(ctx, trimmed(name)) != 0)
        return -3;
    if (ctx.command(a).componentCount() >= ctx.command(a).capacity())
        return -4;
    if (ctx.tables.symbolControl[0] >= ctx.tables.symbolControl[1] && ctx.tables.symbolControl[1] > 0)
        return -5;
    // Three words per value (a status and two value words) plus header and extra words. 20 values
    // with a 4-word header and no extra take 64 words, so with nextFree at 900 the limit must be
    // above 974.
    const std::int64_t words = 3LL * ctx.command(a).valueLength() + ctx.command(a).headerWords() +
        std::max<std::int32_t>(ctx.command(a).extraWords(), 0);
    const std::int64_t limit = ctx.ia.capacityInForce() > 0 ? ctx.ia.capacityInForce() : ctx.ia.size();
    if (ctx.ia.nextFree() + words + 10 >= limit)
        return -6;
    return a;
}

std::int32_t CreateComponent(
    ParsekContext& ctx, std::int32_t a, std::int32_t parent, std::int32_t like, std::string_view name)
{
    a = CheckNewComponent(ctx, a, name);
    if (a < 1)
        return a;
    auto command = ctx.commandRow(a);
    const std::int32_t s = ctx.tables.symbolControl[0] + 1;
    SymbolRow symbol = symbolRow(ctx, s);
    if (!symbol.valid())
        return -5;
    ctx.tables.symbolControl[0] = s;
    std::fill(symbol.name().begin(), symbol.name().end(), kBlankWord);
    packText(trimmed(name), symbol.name());
    symbol.kindCode() = command.kindCode();
    symbol.definedLine() = 1;
    symbol.referencedLine() = 1;
    symbol.ordinal() = command.componentCount() + 1;
    symbol.libraryLink() = 0;
    symbol.categories() = 0;
    symbol.librarySlot() = 0;

    const std::int32_t length = command.valueLength();
    const std::int32_t header = command.headerWords();
    const std::int32_t extra = std::max<std::int32_t>(command.extraWords(), 0);
    // The words of the block start at block + 1, and nextFree is later set to its last word, so
    // the next block follows without a gap.
    const std::int32_t block = ctx.ia.nextFree();
    for (std::int32_t i = 1; i <= header + 3 * length + extra; ++i)
        iaSet(ctx, block + i, 0);
    for (std::int32_t i = 1; i <= length; ++i) {
        iaSet(ctx, block + header + length + i, ctx.tables.markers[0]);
        iaSet(ctx, block + header + 2 * length + i, ctx.tables.markers[2]);
    }
    ctx.ia.setNextFree(block + header + 3 * length + extra);
    ctx.ia.raiseHighWater(ctx.ia.nextFree());

    // Taken before the count is raised: a first component of 30 with 4 components present gives
    // reference 34.
    const std::int32_t r = command.firstComponent() + command.componentCount();
    ComponentRec rec = componentRec(ctx, r);
    rec.nameSymbol() = s;
    rec.block() = block;
    rec.liked() = like;
    rec.parent() = parent;
    rec.flags() = 2;
    ++command.componentCount();
    command.currentComponent() = r;
    return a;
}

std::int32_t FindPredefined(const ParsekContext& ctx, std::string_view name, std::int32_t type, std::int32_t list)
{
    const LibraryIndex& index = list == 1 ? ctx.run.libraries.standard : ctx.run.libraries.user;
    const std::string wanted = trimmed(name);
    for (std::int32_t i = 1; i <= index.count; ++i) {
        // A row has the name in words 0 to 7 and the type in word 8; the search ends at a row
        // whose first nine words are not all present.
        const auto at = static_cast<std::size_t>(i - 1) * kLibraryRowWords;
        if (at + 9 > index.rows.size())
            break;
        std::string entry = unpackText(WordsIn(index.rows.data() + at, 8), kSymbolNameChars);
        entry.erase(entry.find_last_not_of(' ') + 1);
        if (index.rows[at + 8] == type && entry == wanted)
            return i;
    }
    return 0;
}

std::int32_t CreatePredefinedSymbol(ParsekContext& ctx, std::string_view name, std::int32_t type)
{
    std::int32_t a = 0;
    for (std::int32_t c = 1; c <= commandCount(ctx) && a == 0; ++c)
        if (ctx.command(c).kindCode() == type)
            a = c;
    if (a == 0 || CheckNewComponent(ctx, a, name) < 1)
        return 0;
    // The standard library is searched first, so its entry hides a user entry of the same name and
    // type.
    std::int32_t list = 1;
    std::int32_t record = FindPredefined(ctx, name, type, 1);
    if (record == 0) {
        list = 2;
        record = FindPredefined(ctx, name, type, 2);
    }
    if (record == 0)
        return 0;
    const std::int32_t s = ctx.tables.symbolControl[0] + 1;
    SymbolRow symbol = symbolRow(ctx, s);
    if (!symbol.valid())
        return 0;
    ctx.tables.symbolControl[0] = s;
    std::fill(symbol.name().begin(), symbol.name().end(), kBlankWord);
    packText(trimmed(name), symbol.name());
    symbol.kindCode() = type;
    symbol.definedLine() = 1;
    symbol.referencedLine() = 1;
    symbol.ordinal() = 0;
    // Both links are negative, and the base tells the lists apart: record 3 becomes -3 for the
    // user library and -(3 + kLibraryLinkBase) for the standard one.
    symbol.libraryLink() = list == 2 ? -record : -(record + kLibraryLinkBase);
    symbol.categories() = 0;
    symbol.librarySlot() = 0;
    auto& lowest = exprState(ctx).lowestCreatedSymbol;
    if (lowest < 1 || lowest > s)
        lowest = s;
    // The entry is fetched by the component server's pending-fetch pass.
    const std::int32_t current = currentList(ctx);
    if (callDepth(ctx) == 0)
        serveEntries(ctx, {ServerEntry{1, 1, 3, false}});
    // Puts back the list that was current before serving, so that later dependencies still go to
    // the list being filled.
    setCurrentList(ctx, current);
    return s;
}

} // namespace parsek::expr
