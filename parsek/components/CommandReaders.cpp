#include "components/CommandReaders.h"
#include "control/ComponentData.h"

#include "control/Defaults.h"
#include "control/Diagnostics.h"
#include "control/HeaderWords.h"
#include "control/LibraryFetch.h"
#include "control/Pending.h"
#include "control/Storage.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "control/Tokenizer.h"

#include <algorithm>

namespace parsek {

namespace {

// Places a block of T words at the next-free position, its first `zeroed`
// words 0 (the caller writes the others at once); returns P.
std::int32_t placeBlock(ParsekContext& ctx, std::int32_t words, std::int32_t zeroed)
{
    STORECHK(ctx, words);
    const std::int32_t p = ctx.ia.nextFree();
    // A short run (a header: the words after it are written at once) is
    // filled in place; a long one skips the words the mapping still has at 0.
    constexpr std::int32_t kShortRun = 64;
    if (zeroed > kShortRun)
        ctx.ia.zero(p + 1, zeroed);
    else if (zeroed > 0)
        std::ranges::fill(ctx.ia.span(p + 1, zeroed), 0);
    ctx.ia.setNextFree(p + words);
    return p;
}

std::array<Word, kNameWords> componentName(ParsekContext& ctx, std::int32_t component)
{
    std::array<Word, kNameWords> name{};
    name.fill(kBlankWord);
    const ComponentRec r = componentRec(ctx, component);
    const SymbolRec s = r.valid() && component > 0 ? symbolRec(ctx, r.nameSymbol()) : SymbolRec{};
    if (s.valid())
        std::copy_n(s.name().begin(), kNameWords, name.begin());
    return name;
}

// LIKE and LIBRARY-ENTRY at the start of the keyword list: the liked
// component is recorded; copying its values is the defaulting's work.
// False when the LIKE clause had a reference error and the command is skipped.
bool likeHead(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    const LikeResult like = LIKEHDL(ctx, ctx.command(kind).kindCode(), kind, component, true);
    if (like.error != 0) {
        SKIPCMD(ctx);
        return false;
    }
    ComponentRec r = componentRec(ctx, component);
    if (like.liked > 0 && r.valid() && component > 0)
        r.liked() = ctx.command(kind).firstComponent() + symbolRec(ctx, like.liked).ordinal() - 1;
    return true;
}

void readBody(ParsekContext& ctx, std::int32_t component, std::int32_t kind, bool withLike)
{
    const BlockLayout lay = blockLayout(ctx, kind);
    const bool named = ctx.command(kind).kindCode() != 0;
    std::int32_t block = componentBlock(ctx, component, kind);
    if (block == 0) {
        if (named && !componentRec(ctx, component).valid())
            return; // a component a full kind refused has no row to hold a block
        // The value arrays and the extra words are set by VALINIT below:
        // only the header needs zeroing first.
        block = placeBlock(ctx, lay.total(), lay.length > 0 ? lay.header : lay.total());
        if (named)
            componentRec(ctx, component).block() = block;
        else
            ctx.commandRow(kind).firstComponent() = block;
    }
    const ValueArrays arrays{block + lay.header, lay.length};
    VALINIT(ctx, kind, arrays.base, lay.length);
    if (withLike && !likeHead(ctx, component, kind))
        return;
    KeywordSet keys{ctx.command(kind).firstKeywordRow(), ctx.command(kind).keywordsPerSet()};
    std::int32_t type = 0;
    CMDTYPE(ctx, component, kind, keys, arrays, type);
    if (ctx.command(kind).typeCount() < 0 && type > 0 && type <= ctx.tables.symbolControl[0]) {
        const std::int32_t ordinal = std::max(1, symbolAt(ctx, type).ordinal());
        keys.firstRow += (ordinal - 1) * keys.count;
    }
    CMDKEYS(ctx, 0, keys, arrays);
    if (lay.header > 0)
        std::ranges::fill(ctx.ia.span(block + 1, lay.header), 0);
}

bool isForCode(const ParsekContext& ctx)
{
    struct Code
    {
        const char* longForm;
        const char* shortForm;
    };
    static constexpr Code kCodes[] = {
        {"TROMBE-WALL-NV", "T-W-NV"}, {"TROMBE-WALL-V", "T-W-V"}, {"INTERIOR-WALL", "I-W"}};
    for (const auto& code : kCodes) {
        std::array<Word, 4> longWords{}, shortWords{};
        packText(code.longForm, longWords);
        packText(code.shortForm, shortWords);
        if (WORDSEQ(ctx.reader.card.toku, longWords, 4) || (WORDSEQ(ctx.reader.card.toku, shortWords, 4)))
            return true;
    }
    return false;
}

} // namespace

void CMDREAD(ParsekContext& ctx, std::int32_t component, std::int32_t kind, int nameRequired)
{
    if (nameRequired == 1)
        NEEDNAME(ctx, componentName(ctx, component));
    readBody(ctx, component, kind, true);
}

void LIBCMD(ParsekContext& ctx, std::int32_t component, std::int32_t kind) { readBody(ctx, component, kind, false); }

void FORCMD(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    auto& c = ctx.reader.card;
    NEEDNAME(ctx, componentName(ctx, component));
    GETTOKEN(ctx);
    if (c.endCmd) {
        DIAGMSG1(ctx, Msg1::InsufficientData);
        return;
    }
    if (tokuIs(ctx, "FOR")) {
        GETTOKEN(ctx);
        if (c.endCmd) {
            DIAGMSG1(ctx, Msg1::InsufficientData);
            return;
        }
        if (!isForCode(ctx))
            DIAGMSG1(ctx, Msg1::UnknownCommand);
    } else {
        TOKBACK(ctx);
    }
    const BlockLayout lay = blockLayout(ctx, kind);
    STORECHK(ctx, lay.total());
    const std::int32_t block = ctx.ia.nextFree();
    const ValueArrays arrays{block + lay.header, lay.length};
    VALINIT(ctx, kind, arrays.base, lay.length);
    const KeywordSet keys{ctx.command(kind).firstKeywordRow(), ctx.command(kind).keywordsPerSet()};
    CMDKEYS(ctx, 0, keys, arrays);
    const std::int32_t d = ctx.command(kind).defaultLength();
    DFTFILL(ctx,
        FillArgs{kind, keys.firstRow, keys.count, arrays.base, ctx.command(kind).defaultArrays() + 3 * d - 1,
            kFillDefault, 0, lay.length, d});
    ComponentRec r = componentRec(ctx, component);
    if (r.valid() && component > 0)
        r.block() = block;
    if (lay.header >= 3) {
        ctx.ia[block + wallparametersheader::kValueCount] = lay.length;
        ctx.ia[block + wallparametersheader::kFirstKeyword] = keys.firstRow;
        ctx.ia[block + wallparametersheader::kKeywordCount] = keys.count;
    }
    ctx.ia.setNextFree(block + lay.total());
    ctx.run.wallParamsLength += lay.length + 5;
}

} // namespace parsek
