#include "components/ResetScheduleReader.h"

#include "bdl/BDLKeys.h"
#include "components/CommandReaders.h"
#include "control/ComponentData.h"
#include "control/Defaults.h"
#include "control/Diagnostics.h"
#include "control/KeywordValues.h"
#include "control/LibraryFetch.h"
#include "control/Storage.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "control/Tokenizer.h"
#include "data/ResetSchedule.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace parsek {

namespace {

using bdl::Cmd::DAY_SCHEDULE;

// The reader's own keyword table: value type 2 is a code-word (TYPE, as the
// DAY-SCHEDULE's TYPE), 1 a number; every keyword takes one value.
struct ResetKeyword
{
    std::string_view name;
    std::string_view shortName;
    std::int32_t unitClass;
    float minimum, maximum;
};
constexpr std::array<ResetKeyword, 9> kKeywords = {{
    {"TYPE", "", 0, 0.0f, 0.0f},
    {"OUTSIDE-HI", "O-H", 8, -20.0f, 120.0f},
    {"OUTSIDE-LO", "O-L", 8, -20.0f, 120.0f},
    {"SUPPLY-HI", "S-H", 1, 0.0f, 120.0f},
    {"SUPPLY-LO", "S-L", 1, 0.0f, 120.0f},
    {"SUPPLY-HI-TEMP", "S-H-T", 1, 0.0f, 120.0f},
    {"SUPPLY-LO-TEMP", "S-L-T", 1, 0.0f, 120.0f},
    {"SUPPLY-HI-RATIO", "S-H-R", 1, 0.0f, 120.0f},
    {"SUPPLY-LO-RATIO", "S-L-R", 1, 0.0f, 120.0f},
}};
constexpr std::int32_t kKeywordCount = static_cast<std::int32_t>(kKeywords.size());
// Keywords 1-5 are defaulted; 6-9 are aliases of 4 and 5.
constexpr std::int32_t kDefaultedKeywords = 5;
constexpr std::int32_t kSupplyHi = 4, kSupplyLo = 5;
constexpr std::int32_t kFirstHourWord = 6, kLastHourWord = 25;
constexpr std::int32_t kMarkerWord = 26, kBiasWord = 27;

// The DAY-SCHEDULE keyword row named TYPE (0 when the tables have none).
std::int32_t typeRowOfDaySchedule(const ParsekContext& ctx)
{
    const auto cmd = ctx.command(DAY_SCHEDULE);
    std::array<Word, 4> type{};
    packText("TYPE", type);
    for (std::int32_t r = cmd.firstKeywordRow(); r > 0 && r < cmd.firstKeywordRow() + cmd.keywordsPerSet(); ++r)
        if (const KeywordRec k = keywordRec(ctx, r); k.valid() && WORDSEQ(k.name(), type, 4))
            return r;
    return 0;
}

// Writes the reader's table into the grid rows from `first` on.
void placeKeywordRows(ParsekContext& ctx, std::int32_t first)
{
    const std::int32_t typeRow = typeRowOfDaySchedule(ctx);
    ctx.caches.keywordPlans.invalidate();
    for (std::int32_t i = 0; i < kKeywordCount; ++i) {
        const ResetKeyword& k = kKeywords[static_cast<std::size_t>(i)];
        const KeywordRow row = keywordRow(ctx, first + i);
        std::ranges::fill(row.words(), 0);
        if (i == 0 && typeRow > 0) {
            // TYPE takes its code-word list from the DAY-SCHEDULE's TYPE.
            const KeywordRec from = keywordAt(ctx, typeRow);
            std::ranges::copy(from.words(), row.words().begin());
        } else {
            row.valueType() = i == 0 ? 2 : 1;
            row.minimum() = realWord(k.minimum);
            row.maximum() = realWord(k.maximum);
        }
        packText(k.name, row.name());
        packText(k.shortName, row.abbreviation());
        row.unitClass() = k.unitClass;
        row.valueCount() = 1;
        row.position() = i + 1;
    }
}

std::array<Word, kNameWords> nameOf(ParsekContext& ctx, std::int32_t component)
{
    std::array<Word, kNameWords> name{};
    name.fill(kBlankWord);
    const ComponentRec r = componentRec(ctx, component);
    if (const SymbolRec s = r.valid() ? symbolRec(ctx, r.nameSymbol()) : SymbolRec{}; s.valid())
        std::copy_n(s.name().begin(), kNameWords, name.begin());
    return name;
}

} // namespace

void CMD74RD(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    static_cast<void>(kind); // the command loop passes the DAY-SCHEDULE kind
    const ComponentRec rec = componentRec(ctx, component);
    if (component <= 0 || !rec.valid()) {
        SKIPCMD(ctx);
        return;
    }
    const BlockLayout lay = blockLayout(ctx, DAY_SCHEDULE);
    const std::int32_t L = lay.length, H = lay.header, B = lay.total();
    NEEDNAME(ctx, nameOf(ctx, component));
    if (L < kBiasWord) {
        // Keyword tables whose DAY-SCHEDULE cannot hold the reset words.
        const Word most[1] = {L};
        DIAGMSG2(ctx, Msg2::ItemMaximumExceeded, most);
        SKIPCMD(ctx);
        return;
    }
    // The reset mark of this DAY-SCHEDULE; one past the table is refused.
    const std::int32_t ordinal = component - ctx.command(DAY_SCHEDULE).firstComponent() + 1;
    if (!markResetSchedule(ctx, ordinal)) {
        SKIPCMD(ctx);
        return;
    }

    const LikeResult like = LIKEHDL(ctx, ctx.command(DAY_SCHEDULE).kindCode(), DAY_SCHEDULE, component, false);
    if (like.error != 0) {
        SKIPCMD(ctx);
        return;
    }
    std::int32_t likedValues = 0; // the liked component's values in force
    if (like.liked > 0) {
        const SymbolRec liked = symbolAt(ctx, like.liked);
        const std::int32_t likedComponent = ctx.command(DAY_SCHEDULE).firstComponent() + liked.ordinal() - 1;
        const std::int32_t likedBlock = componentBlock(ctx, likedComponent, DAY_SCHEDULE);
        likedValues = likedBlock > 0 ? likedBlock + H + 2 * L : 0;
        if (!isResetSchedule(ctx, liked.ordinal())) {
            const Word line[1] = {liked.referencedLine() != 0 ? liked.referencedLine() : liked.definedLine()};
            std::array<Word, 4> kindName{};
            std::copy_n(ctx.commandName(DAY_SCHEDULE).begin(), 4, kindName.begin());
            DIAGMSG2(ctx, Msg2::ReferencedAsOtherKind, line, kindName);
        }
    }

    // The block at next-free, the five default words (status codes, then
    // values) past it, and the keyword table on the grid rows after them.
    // Next-free stays past all of it while the keywords are read, so that
    // nothing stored meanwhile lands in the block.
    const std::int32_t p = ctx.ia.nextFree();
    const std::int32_t defaults = p + B;
    const std::int32_t firstRow = (defaults + 2 * kDefaultedKeywords) / kGridRowWords + 2;
    const std::int32_t scratchEnd = gridPosition(firstRow + kKeywordCount) - 1;
    STORECHK(ctx, scratchEnd - p);
    ctx.ia.setNextFree(scratchEnd);
    std::ranges::fill(ctx.ia.span(p + 1, B), 0);
    placeKeywordRows(ctx, firstRow);

    const ValueArrays arrays{p + H, L};
    const auto status = [&](std::int32_t k) -> Word& { return ctx.ia[arrays.statusPos(k)]; };
    const auto given = [&](std::int32_t k) -> Word& { return ctx.ia[arrays.valuePos(k)]; };
    const auto inForce = [&](std::int32_t k) -> Word& { return ctx.ia[arrays.valuePos(k) + L]; };
    VALINIT(ctx, DAY_SCHEDULE, arrays.base, L);
    CMDKEYS(ctx, 0, KeywordSet{firstRow, kKeywordCount}, arrays);
    const bool metric = ctx.tables.unitSystem[0] != 0; // metric input
    if (metric && like.liked == 0 && (given(kSupplyHi) != kMarkRequired || given(kSupplyLo) != kMarkRequired))
        DIAGMSG2(ctx, Msg2::ForMetircInputSupplyHiTemp);

    // The aliases move to SUPPLY-HI and SUPPLY-LO, status and all.
    bool celsius = false;
    for (std::int32_t i = 1; i <= 4; ++i) {
        const std::int32_t from = kDefaultedKeywords + i, to = i % 2 == 1 ? kSupplyHi : kSupplyLo;
        if (given(from) == kMarkRequired)
            continue;
        given(to) = given(from);
        inForce(to) = inForce(from);
        status(to) = status(from);
        given(from) = inForce(from) = kMarkRequired;
        status(from) = 0;
        if (metric && i <= 2)
            celsius = true;
    }
    const Word kvrt = packWord("KVRT");
    if (celsius)
        inForce(kMarkerWord) = kvrt;

    if (like.liked > 0 && likedValues > 0) {
        const bool supplyGiven = given(kSupplyHi) != kMarkRequired || given(kSupplyLo) != kMarkRequired;
        DFTFILL(ctx,
            FillArgs{DAY_SCHEDULE, firstRow, kDefaultedKeywords, arrays.base, likedValues, kFillLike, like.liked, L});
        // Supply temperatures in degrees Celsius taken from the liked
        // component stay marked as such.
        if (!supplyGiven && ctx.ia[likedValues + kMarkerWord] == kvrt)
            celsius = true;
    } else {
        // TYPE RESET-TEMP; the four limits have no default.
        for (std::int32_t k = 1; k <= kDefaultedKeywords; ++k) {
            ctx.ia[defaults + k] = BITSPUT(1, 5, bdlkey::kStatusDefault, 0);
            ctx.ia[defaults + kDefaultedKeywords + k] = k == 1 ? bdl::Row::SCHEDULE_TYPE_RESET_TEMP : kMarkRequired;
        }
        const std::int32_t own = componentRec(ctx, component).nameSymbol();
        FillArgs fill{DAY_SCHEDULE, firstRow, kDefaultedKeywords, arrays.base, defaults + kDefaultedKeywords,
            kFillDefault, own, L, kDefaultedKeywords};
        DFTFILL(ctx, fill);
    }
    ctx.reader.current.keyword = 0;
    for (const std::int32_t k : {kMarkerWord, kBiasWord})
        status(k) = BITSPUT(1, 5, bdlkey::kStatusDefault, status(k));
    if (celsius) {
        inForce(kMarkerWord) = kvrt;
    } else {
        given(kMarkerWord) = inForce(kMarkerWord) = realWord(1.0f);
    }
    given(kBiasWord) = inForce(kBiasWord) = realWord(0.0f);

    if (REALVIEW(inForce(2)) <= REALVIEW(inForce(3)))
        DIAGMSG1(ctx, Msg1::OutSideHiNotGreaterOut);
    for (std::int32_t k = kFirstHourWord; k <= kLastHourWord; ++k)
        given(k) = inForce(k) = realWord(0.0f);

    componentRow(ctx, component).block() = p;
    // The scratch words go back to free storage unless something was stored
    // after them meanwhile.
    if (ctx.ia.nextFree() == scratchEnd)
        ctx.ia.setNextFree(p + B);
}

} // namespace parsek
