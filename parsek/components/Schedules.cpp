/*
 * Three positional commands are parsed here into component blocks in the shared word store ctx.ia.
 * The calls nest as the input does: SCHEDRD calls WEEKSCHRD for an inline week, which calls
 * DAYSCHRD for an inline day, and the inner reader hands back a name symbol that is stored like a
 * typed reference. They share one token stream, so a token that belongs to an inner reader goes
 * back with TOKBACK before the call. The latest TYPE travels by reference in lastType. Day and
 * week readers collect into a local array whose gaps hold kMarkRequired, fill gaps from the liked
 * component, then copy to the block.
 */
#include "components/Schedules.h"

#include "bdl/BDLKeys.h"
#include "components/CommandReaders.h"
#include "control/ComponentData.h"
#include "control/ComponentReaders.h"
#include "control/Diagnostics.h"
#include "control/KeywordTables.h"
#include "control/KeywordValues.h"
#include "control/LibraryFetch.h"
#include "control/Storage.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "control/Tokenizer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace parsek {

namespace {

using namespace bdl::Cmd;
using bdlkey::kStatusDefault;
using bdlkey::kStatusInputExpression;
using bdlkey::kStatusLiked;

constexpr std::int32_t kHours = 24;
constexpr std::int32_t kDaySlots = 10;
constexpr std::int32_t kWeekDaySlots = 8; // MON..HOL must be given

// A component's three value arrays in a block at S (the block begins at
// S + 1): status(k), value(k) given, third(k) in force.
struct Block
{
    ParsekContext& ctx;
    std::int32_t s;
    BlockLayout lay;
    // Index k counts from 1 in the three arrays, so p() is the word before status(1). With a
    // header of 4 words and a length of 27, status(1) is at s + 5, value(1) at s + 32 and third(1)
    // at s + 59.
    std::int32_t p() const { return s + lay.header; }
    Word& status(std::int32_t k) const { return ctx.ia[p() + k]; }
    Word& value(std::int32_t k) const { return ctx.ia[p() + lay.length + k]; }
    Word& third(std::int32_t k) const { return ctx.ia[p() + 2 * lay.length + k]; }
    ValueArrays arrays() const { return {p(), lay.length}; }
    // Replaces the five-bit code only; the other bits of the status word are kept.
    void setStatus(std::int32_t k, std::int32_t code) const { status(k) = BITSPUT(1, 5, code, status(k)); }
    std::int32_t code(std::int32_t k) const { return BITSGET(1, 5, status(k)); }
    // Zeroes the whole block and then marks the values as missing. The given values start as
    // kMarkRequired, which is how later steps tell "not given" from a real 0. The caller chooses
    // the start of the values in force.
    void clear(Word third3) const
    {
        // Room must be checked before the first write, because the block lies beyond the space
        // claimed so far.
        STORECHK(ctx, lay.total());
        for (std::int32_t i = 1; i <= lay.total(); ++i)
            ctx.ia[s + i] = 0;
        for (std::int32_t k = 1; k <= lay.length; ++k) {
            value(k) = kMarkRequired;
            third(k) = third3;
        }
    }
};

// Gives blanks for an invalid symbol, so NEEDNAME and the messages get a defined name in either
// case.
std::array<Word, kNameWords> symbolName(const ParsekContext& ctx, std::int32_t symbol)
{
    std::array<Word, kNameWords> name{};
    name.fill(kBlankWord);
    const SymbolRec rec = symbolRec(ctx, symbol);
    if (rec.valid())
        std::copy_n(rec.name().begin(), kNameWords, name.begin());
    return name;
}

// Ordinals count from 1 within a kind: with a first component of 40, ordinal 3 is component 42.
// The result is 0 when the symbol is invalid or names no component yet.
std::int32_t componentOfSymbol(const ParsekContext& ctx, std::int32_t kind, std::int32_t symbol)
{
    const SymbolRec rec = symbolRec(ctx, symbol);
    return rec.valid() && rec.ordinal() > 0 ? ctx.command(kind).firstComponent() + rec.ordinal() - 1 : 0;
}

// Tests the token class as well as the text, so a word token that merely spells the delimiter does
// not match.
bool delimiterIs(const ParsekContext& ctx, std::string_view d)
{
    return ctx.reader.card.delimTok && tokuEquals(ctx, d);
}

// An inline component: "Day Schedule" and its number in 4 columns, or
// "Week Schedule" and its number in 3.
std::int32_t inlineComponent(ParsekContext& ctx, std::int32_t kind, std::int32_t& symbol)
{
    const bool day = kind == DAY_SCHEDULE;
    char text[40];
    // The number is the count of components of this kind plus one: with 6 day schedules present
    // the name is "Day Schedule" followed by "   7".
    std::snprintf(text, sizeof text, day ? "Day Schedule%4d" : "Week Schedule%3d",
        static_cast<int>(ctx.command(kind).componentCount() + 1));
    std::array<Word, kNameWords> name{};
    packText(text, name);
    symbol = SYMDEF(ctx, name, ctx.command(kind).kindCode());
    const SymbolRec rec = symbolRec(ctx, symbol);
    const std::int32_t ordinal = rec.valid() ? rec.ordinal() : 0;
    // An ordinal above 0 means the generated name already belongs to a component, which is then
    // used again; otherwise a new component is made for the symbol.
    return ordinal > 0 ? ctx.command(kind).firstComponent() + ordinal - 1 : NEWCOMP(ctx, kind, symbol);
}

// The symbol of the component being read: the command loop's, whose name
// must not be blank (named 1), or a new inline component's (named 0).
std::int32_t componentSymbol(ParsekContext& ctx, std::int32_t kind, int named, std::int32_t& component)
{
    std::int32_t symbol = 0;
    if (named == 1) {
        const ComponentRec rec = componentRec(ctx, component);
        symbol = rec.valid() && component > 0 ? rec.nameSymbol() : 0;
        NEEDNAME(ctx, symbolName(ctx, symbol));
    } else {
        // Sets both the caller's component number and the symbol. The inline readers work with the
        // number and exchange it for the symbol when they return.
        component = inlineComponent(ctx, kind, symbol);
    }
    return symbol;
}

// A single item, or a parenthesised list of at most `most` items; `item`
// reads the current token and returns false when the list cannot go on.
// False after the diagnostic when the list is not whole.
template <class Item> bool readItems(ParsekContext& ctx, std::int32_t most, Item item)
{
    // The first token decides the form. A token other than "(" is itself the item, so `item` must
    // work on the current token and not fetch one. In a list, the closing parenthesis is consumed
    // here.
    auto& c = ctx.reader.card;
    GETTOKEN(ctx);
    if (!delimiterIs(ctx, "(")) {
        if (c.endCmd) {
            DIAGMSG1(ctx, Msg1::InsufficientData);
            return false;
        }
        return item();
    }
    std::int32_t count = 0;
    for (;;) {
        GETTOKEN(ctx);
        if (c.endCmd) {
            DIAGMSG1(ctx, Msg1::ListNotClosed);
            return false;
        }
        if (delimiterIs(ctx, ")"))
            break;
        // Tested before the item is read, so a list of exactly `most` items passes and the next
        // item stops it.
        if (count >= most) {
            const Word m[1] = {most};
            DIAGMSG2(ctx, Msg2::ListTooLong, m);
            return false;
        }
        ++count;
        if (!item())
            return false;
    }
    if (count == 0) {
        DIAGMSG1(ctx, Msg1::EmptyList);
        return false;
    }
    return true;
}

// A number or a list of numbers, checked against a range (none when both
// limits are 0); nothing, with the command to be skipped, when anything was
// wrong (the diagnostic is given).
std::optional<std::vector<float>> numberList(ParsekContext& ctx, std::int32_t most, float lo, float hi, bool integer)
{
    std::vector<float> out;
    bool bad = false;
    const bool whole = readItems(ctx, most, [&]() {
        float v = 0.0f;
        if (!parseBdlNumber(tokenString(ctx), v)) {
            DIAGMSG1(ctx, Msg1::BadNumericValue);
            bad = true;
            // A bad number still returns true so that the rest of the list is read and its other
            // errors are reported too. The bad flag makes the whole result empty at the end.
            return true;
        }
        // Rounds to the nearest integer, halves away from zero, before the range test: 24.4
        // becomes 24 and passes a limit of 24, while 24.5 becomes 25 and fails.
        if (integer)
            v = v >= 0.0f ? std::floor(v + 0.5f) : std::ceil(v - 0.5f);
        if ((lo != 0.0f || hi != 0.0f) && (v < lo || v > hi)) {
            const Word l[1] = {realWord(lo)}, h[1] = {realWord(hi)};
            DIAGMSG2(ctx, Msg2::ValueNotBetween, l, h);
            bad = true;
        }
        out.push_back(v);
        return true;
    });
    if (!whole || bad)
        return std::nullopt;
    return out;
}

// A day code or a list of at most two (codes 1-14).
std::optional<std::vector<std::int32_t>> dayList(ParsekContext& ctx)
{
    std::vector<std::int32_t> out;
    const bool whole = readItems(ctx, 2, [&]() {
        // Preset to the marker, so a word for which BUILTINCODE stores no code is recognised by
        // the test below.
        Word code = kMarkRequired;
        BUILTINCODE(ctx, 1, 0, code);
        if (code == kMarkRequired) {
            DIAGMSG1(ctx, Msg1::IllegalCodeword);
            return false;
        }
        out.push_back(code);
        return true;
    });
    if (!whole)
        return std::nullopt;
    return out;
}

// The first and last day slot of a day code.
std::pair<std::int32_t, std::int32_t> slotsOf(std::int32_t code)
{
    switch (code) {
    case 9: // WD
        return {1, 5};
    case 10: // WE
        return {6, 7};
    case 11: // WEH
        return {6, 8};
    case 12: // ALL
        return {1, 8};
    case 13: // HDD
        return {9, 9};
    case 14: // CDD
        return {10, 10};
    default:
        return {code, code};
    }
}

// The keyword row of a command's keyword with the given value position.
std::int32_t keywordRowAt(const ParsekContext& ctx, std::int32_t kind, std::int32_t position)
{
    const std::int32_t first = ctx.command(kind).firstKeywordRow();
    // Searches by value position, since rows need not be in position order. With no match the
    // first row of the set is returned, so callers should pass a position that the table has.
    for (std::int32_t k = 0; k < ctx.command(kind).keywordsPerSet(); ++k)
        if (keywordAt(ctx, first + k).position() == position)
            return first + k;
    return first;
}

// A component name as a reference of the keyword at the position: its
// symbol, or nothing after MSG1 90 when the token is no name.
std::optional<Word> reference(ParsekContext& ctx, std::int32_t kind, std::int32_t position)
{
    // A number is refused here because it could otherwise be looked up as a name.
    float v = 0.0f;
    if (ctx.reader.card.endCmd || ctx.reader.card.delimTok || parseBdlNumber(tokenString(ctx), v)) {
        DIAGMSG1(ctx, Msg1::IllegalSymbol);
        return std::nullopt;
    }
    return SYMVALUE(ctx, keywordRowAt(ctx, kind, position));
}

// The common start of DAY-SCHEDULE and WEEK-SCHEDULE after the block is
// cleared: LIKE, then TYPE (read, inherited, or MSG1 108). Returns the liked
// component (0: none), or nothing when the command is to end.
struct Start
{
    bool ok = true;
    std::int32_t liked = 0;
};
// The sources of TYPE are tried in a fixed order: the command's own TYPE, the liked component's,
// then the enclosing TYPE in lastType. The one that is found is also written to lastType, so
// inline components read later inherit it. LIKE must be handled first because the second source
// depends on it.
Start commonStart(ParsekContext& ctx, const Block& b, std::int32_t component, std::int32_t kind, std::int32_t& lastType)
{
    Start st;
    const LikeResult like = LIKEHDL(ctx, ctx.command(kind).kindCode(), kind, component, false);
    if (like.error != 0) {
        SKIPCMD(ctx);
        st.ok = false;
        return st;
    }
    if (like.liked > 0)
        st.liked = componentOfSymbol(ctx, kind, like.liked);
    // A kind without types has no TYPE to read, so word 1 stays kMarkRequired and lastType is
    // unchanged.
    if (ctx.command(kind).typeCount() == 0)
        return st;
    // Looks one token ahead and puts it back, because CMDTYPE reads the TYPE keyword itself and,
    // without TYPE, the token belongs to the caller's loop.
    GETTOKEN(ctx);
    const bool typeGiven = tokuIs(ctx, "TYPE");
    TOKBACK(ctx);
    if (typeGiven) {
        std::int32_t type = 0, error = 0;
        const KeywordSet keys{ctx.command(kind).firstKeywordRow(), ctx.command(kind).keywordsPerSet()};
        error = static_cast<std::int32_t>(CMDTYPE(ctx, component, kind, keys, b.arrays(), type));
        if (error != 0) {
            SKIPCMD(ctx);
            st.ok = false;
            return st;
        }
        lastType = b.value(1);
        return st;
    }
    if (st.liked > 0) {
        const std::int32_t likedBlock = componentBlock(ctx, st.liked, kind);
        // Takes the type in force, not the given one, so a type that the liked component itself
        // inherited or had by default is passed on. The same layout fits because both are of one
        // kind.
        const Word t = likedBlock > 0 ? Block{ctx, likedBlock, b.lay}.third(1) : kMarkRequired;
        if (VALSET(t)) {
            b.value(1) = b.third(1) = t;
            b.setStatus(1, kStatusLiked);
            lastType = t;
            return st;
        }
    }
    // Named day and week schedules start with lastType 0, so this branch serves inline
    // definitions; a named one without TYPE or a liked type ends in the message below.
    if (lastType >= 1) {
        b.value(1) = b.third(1) = lastType;
        b.setStatus(1, kStatusInput);
        return st;
    }
    DIAGMSG1(ctx, Msg1::TypeRequired);
    SKIPCMD(ctx);
    st.ok = false;
    return st;
}

} // namespace

void DAYSCHRD(ParsekContext& ctx, std::int32_t& component, int named, std::int32_t& lastType)
{
    auto& c = ctx.reader.card;
    const std::int32_t kind = DAY_SCHEDULE;
    // The block is laid out at the free end of the store but not yet claimed. Only complete()
    // moves nextFree past it, so after skip() the next block starts at the same place.
    const Block b{ctx, ctx.ia.nextFree(), blockLayout(ctx, kind)};
    // Word 27 is the last one handled; the bound also keeps k within the local array h, whose
    // entries are 0 to 27.
    const std::int32_t nk = std::min<std::int32_t>(b.lay.length, 27);
    const std::int32_t symbol = componentSymbol(ctx, kind, named, component);
    if (component > 0)
        componentRow(ctx, component).block() = b.s;
    b.clear(0);
    // Indexed like the block: h[1] is the type, h[2] to h[25] are hours 1 to 24, and h[26] and
    // h[27] are SCALE and BIAS.
    std::array<Word, 28> h{};
    h.fill(kMarkRequired);
    // The block is complete (values in force, space claimed) even when the
    // command failed at its TYPE.
    const auto complete = [&]() {
        for (std::int32_t k = 1; k <= nk; ++k)
            b.third(k) = h[static_cast<std::size_t>(k)];
        ctx.ia.setNextFree(b.s + b.lay.total());
        if (named == 0)
            component = symbol;
    };
    const Start st = commonStart(ctx, b, component, kind, lastType);
    if (!st.ok) {
        complete();
        return;
    }
    h[1] = b.value(1);

    enum class Data { Values, Temperatures, Radiations };
    // Kept from one hour group to the next, so a group that gives bare numbers is checked against
    // the range of the kind named before it. It also picks the default type after the loop.
    Data data = Data::Values;
    bool hourTwice = false;
    const auto hourSet = [&](std::int32_t hour) { return h[static_cast<std::size_t>(hour + 1)] != kMarkRequired; };
    const auto allHours = [&]() {
        for (std::int32_t hour = 1; hour <= kHours; ++hour)
            if (!hourSet(hour))
                return false;
        return true;
    };
    // A skipped DAY-SCHEDULE claims no space and leaves no component block.
    const auto skip = [&]() {
        SKIPCMD(ctx);
        if (component > 0 && named == 1)
            componentRow(ctx, component).block() = 0;
        if (named == 0)
            component = symbol;
    };
    // A set of two rows starting at the row of position 26; this relies on the row of position 27
    // coming next.
    KeywordSet scaleBias{keywordRowAt(ctx, kind, 26), 2};
    for (;;) {
        GETTOKEN(ctx);
        if (c.endCmd)
            break;
        const bool hours = delimiterIs(ctx, "(") || tokuIs(ctx, "HOURS");
        if (!hours) {
            // SCALE = and BIAS = (accepted, without effect).
            std::int32_t items = 0;
            // The origin is moved by 25, so the first keyword of the two-row set lands in word 26
            // and the second in word 27.
            const ValueArrays shifted{b.p() + 25, b.lay.length};
            if (KEYVALUE(ctx, scaleBias, shifted, items) == 0) {
                // An unknown keyword: its "= value" goes with it.
                DIAGMSG1(ctx, Msg1::UnknownKeyword);
                GETTOKEN(ctx);
                if (tokuIs(ctx, "="))
                    GETTOKEN(ctx);
                else
                    TOKBACK(ctx);
            } else
                for (std::int32_t k : {26, 27})
                    h[static_cast<std::size_t>(k)] = b.value(k);
            continue;
        }
        // numberList fetches its own first token, so the parenthesis must go back; the word HOURS
        // is simply consumed.
        if (delimiterIs(ctx, "("))
            TOKBACK(ctx);
        const auto range = numberList(ctx, 2, 1.0f, 24.0f, true);
        if (!range) {
            skip();
            return;
        }
        // A single hour makes front and back the same element, so one number means a range of one
        // hour.
        const auto first = static_cast<std::int32_t>(range->front());
        const auto last = static_cast<std::int32_t>(range->back());
        // A range cannot run past midnight: 18 to 6 gives -11 hours and is refused, so it has to
        // be given as two groups.
        if (last - first + 1 < 1) {
            DIAGMSG1(ctx, Msg1::StartingHourGreaterEndingHour);
            skip();
            return;
        }
        // Reported once for a command. Reading goes on, and the later values replace the earlier
        // ones for the hours named twice.
        if (!hourTwice)
            for (std::int32_t hour = first; hour <= last; ++hour)
                if (hourSet(hour)) {
                    DIAGMSG1(ctx, Msg1::HourReferencedTwice);
                    hourTwice = true;
                    break;
                }
        GETTOKEN(ctx);
        if (c.endCmd) {
            DIAGMSG1(ctx, Msg1::InsufficientData);
            skip();
            return;
        }
        // Either the parenthesis or a bare number is the start of the data and is put back for
        // numberList; a keyword is consumed and only sets the kind of data.
        if (delimiterIs(ctx, "(")) {
            TOKBACK(ctx);
        } else if (tokuIs(ctx, "VALUES")) {
        } else if (tokuIs(ctx, "TEMPERATURES") || tokuIs(ctx, "TEMP")) {
            data = Data::Temperatures;
        } else if (tokuIs(ctx, "RADIATIONS") || tokuIs(ctx, "RADT")) {
            data = Data::Radiations;
        } else {
            float v = 0.0f;
            if (!parseBdlNumber(tokenString(ctx), v)) {
                DIAGMSG1(ctx, Msg1::UnknownKeyword);
                skip();
                return;
            }
            TOKBACK(ctx);
        }
        const auto values = data == Data::Values ? numberList(ctx, kHours, -1000.0f, 1000.0f, false)
            : data == Data::Temperatures         ? numberList(ctx, kHours, -50.0f, 100.0f, false)
                                                 : numberList(ctx, kHours, 0.0f, 1200.0f, false);
        if (!values) {
            skip();
            return;
        }
        const auto n = static_cast<std::int32_t>(values->size());
        // One value is spread over the whole range, otherwise the counts must match: hours 9 to 12
        // take 1 value or 4, and with 4 values hour 10 gets the one at index 1.
        if (n != 1 && n != last - first + 1) {
            DIAGMSG1(ctx, Msg1::IncorrectAmountHourlyData);
            skip();
            return;
        }
        for (std::int32_t hour = first; hour <= last; ++hour) {
            h[static_cast<std::size_t>(hour + 1)] =
                realWord((*values)[static_cast<std::size_t>(n == 1 ? 0 : hour - first)]);
            b.setStatus(hour + 1, kStatusInput);
        }
        // An inline day has no end mark of its own, so it stops once the 24 hours are filled and
        // leaves the remaining tokens to the enclosing reader. A named one reads on to the end of
        // the command.
        if (named == 0 && allHours())
            break;
    }
    // Fills gaps only, so what the command gave wins over LIKE. It must come before the check for
    // missing hours, because inherited hours count as present.
    if (st.liked > 0) {
        const std::int32_t likedBlock = componentBlock(ctx, st.liked, kind);
        if (likedBlock > 0) {
            const Block liked{ctx, likedBlock, b.lay};
            for (std::int32_t k = 1; k <= nk; ++k)
                if (h[static_cast<std::size_t>(k)] == kMarkRequired) {
                    h[static_cast<std::size_t>(k)] = liked.third(k);
                    b.setStatus(k, kStatusLiked);
                }
        }
    }
    // Only a message: the block is still completed, with kMarkRequired left in the missing hours.
    if (!allHours())
        DIAGMSG1(ctx, Msg1::InsufficientData);
    // Copied before the defaults below, so the given array keeps the SCALE and BIAS numbers while
    // the values in force get kMarkUnused.
    for (std::int32_t k = 1; k <= nk; ++k)
        b.value(k) = h[static_cast<std::size_t>(k)];
    // With no type from the command, LIKE or the enclosing component, the kind of data read last
    // decides it; plain values give the fraction type.
    if (h[1] == kMarkRequired) {
        b.setStatus(1, kStatusDefault);
        h[1] = data == Data::Temperatures ? bdl::Row::SCHEDULE_TYPE_TEMPERATURE
            : data == Data::Radiations    ? bdl::Row::SCHEDULE_TYPE_RADIATION
                                          : bdl::Row::SCHEDULE_TYPE_FRACTION;
    }
    // SCALE and BIAS are read but have no effect.
    for (const std::int32_t k : {26, 27}) {
        if (k > nk)
            continue;
        const std::size_t i = static_cast<std::size_t>(k);
        if (h[i] == kMarkRequired) {
            b.setStatus(k, kStatusDefault);
        } else if (b.code(k) == kStatusInput || b.code(k) == kStatusInputExpression) {
            const KeywordRec kw = keywordAt(ctx, scaleBias.firstRow + (k - 26));
            std::array<Word, 8> unused{};
            packText("*UNUSED*", unused);
            const Word form[1] = {0};
            DIAGMSG2(ctx, Msg2::WarningTextEcho, symbolName(ctx, symbol), kw.name(), unused, form);
        }
        h[i] = kMarkUnused;
    }
    complete();
}

void WEEKSCHRD(ParsekContext& ctx, std::int32_t& component, int named, std::int32_t& lastType)
{
    auto& c = ctx.reader.card;
    const std::int32_t kind = WEEK_SCHEDULE;
    const Block b{ctx, ctx.ia.nextFree(), blockLayout(ctx, kind)};
    // Word 1 is the type, so slot i lives in word i + 1 and the block has room for length - 1
    // slots. The array w keeps ten slots even when the block is shorter, hence the bound wherever
    // the block is written.
    const std::int32_t slotsInBlock = std::min(kDaySlots, b.lay.length - 1);
    b.clear(0);
    // Claimed before anything is read, unlike in DAYSCHRD: an inline day starts at nextFree and
    // would otherwise overwrite this block.
    ctx.ia.setNextFree(b.s + b.lay.total()); // inline DAY-SCHEDULEs follow the block
    const std::int32_t symbol = componentSymbol(ctx, kind, named, component);
    std::array<Word, kDaySlots + 1> w{};
    w.fill(kMarkRequired);
    const auto complete = [&]() {
        if (component > 0)
            componentRow(ctx, component).block() = b.s;
        for (std::int32_t i = 1; i <= slotsInBlock; ++i)
            b.third(i + 1) = w[static_cast<std::size_t>(i)];
        if (named == 0)
            component = symbol;
    };
    const Start st = commonStart(ctx, b, component, kind, lastType);
    if (!st.ok) {
        complete();
        return;
    }
    if (st.liked > 0 && named == 1 && component > 0)
        componentRow(ctx, component).liked() = st.liked;
    // Ends the command without attaching the block to the component. The claimed space is not
    // given back, as inline days may already lie behind it.
    const auto failed = [&]() {
        SKIPCMD(ctx);
        if (named == 0)
            component = symbol;
    };
    bool dayTwice = false;
    bool ended = false;
    for (;;) {
        GETTOKEN(ctx);
        if (c.endCmd)
            break;
        if (!delimiterIs(ctx, "(") && !tokuIs(ctx, "DAYS")) {
            DIAGMSG1(ctx, Msg1::UnknownKeyword);
            failed();
            return;
        }
        if (delimiterIs(ctx, "("))
            TOKBACK(ctx);
        const auto days = dayList(ctx);
        if (!days) {
            failed();
            return;
        }
        const std::int32_t firstSlot = slotsOf(days->front()).first;
        const std::int32_t lastSlot = slotsOf(days->back()).second;
        // Codes above 8 are groups, and a pair is meant to be two single days. After the message
        // the pair is still used, from the first slot of the one to the last slot of the other.
        if (days->size() == 2 && (days->front() > 8 || days->back() > 8))
            DIAGMSG1(ctx, Msg1::MixedParameterTypes);
        if (!dayTwice)
            for (std::int32_t s = firstSlot; s <= lastSlot; ++s)
                if (w[static_cast<std::size_t>(s)] != kMarkRequired) {
                    DIAGMSG1(ctx, Msg1::DayReferencedTwice);
                    dayTwice = true;
                    break;
                }
        GETTOKEN(ctx);
        if (c.endCmd) {
            DIAGMSG1(ctx, Msg1::InsufficientData);
            // The day group has no schedule. The flag skips the LIKE merge and the check for
            // missing days, so the same command gets no second message for it.
            ended = true;
            break;
        }
        Word day = kMarkRequired;
        std::int32_t status = kStatusInput;
        if (delimiterIs(ctx, "(") || tokuIs(ctx, "TYPE")) {
            // The token goes back because it opens the inline definition, and DAYSCHRD looks for
            // TYPE itself.
            TOKBACK(ctx);
            std::int32_t inlineDay = 0;
            // On return inlineDay holds the name symbol, the same kind of value that a reference
            // gives. lastType may have changed too, so the next inline day inherits the TYPE used
            // most recently.
            DAYSCHRD(ctx, inlineDay, 0, lastType);
            day = inlineDay;
        } else {
            if (tokuIs(ctx, "DAY-SCHEDULE") || tokuIs(ctx, "D-SCH"))
                GETTOKEN(ctx);
            const auto ref = reference(ctx, kind, 2);
            if (!ref) {
                failed();
                return;
            }
            day = *ref;
            if (day == kMarkRequired)
                status = kStatusDefault;
        }
        for (std::int32_t s = firstSlot; s <= lastSlot; ++s) {
            w[static_cast<std::size_t>(s)] = day;
            if (s <= slotsInBlock)
                b.setStatus(s + 1, status);
        }
        // An inline week ends as soon as slots 1 to 8 are filled. Design-day slots therefore have
        // to be given before the last of those; otherwise they take the value of slot 1 below.
        if (named == 0 &&
            std::all_of(w.begin() + 1, w.begin() + 1 + kWeekDaySlots, [](Word x) { return x != kMarkRequired; }))
            break;
        // An inline day that was skipped or cut short has already reached the end of the command,
        // and another GETTOKEN would read beyond it.
        if (c.endCmd)
            break;
    }
    if (!ended) {
        // Copied before the LIKE merge, so the given array holds this command's own days and the
        // inherited ones appear among the values in force.
        for (std::int32_t i = 1; i <= slotsInBlock; ++i)
            b.value(i + 1) = w[static_cast<std::size_t>(i)];
        const std::int32_t likedBlock = st.liked > 0 ? componentBlock(ctx, st.liked, kind) : 0;
        if (likedBlock > 0) {
            const Block liked{ctx, likedBlock, b.lay};
            for (std::int32_t i = 1; i <= slotsInBlock; ++i)
                if (w[static_cast<std::size_t>(i)] == kMarkRequired) {
                    w[static_cast<std::size_t>(i)] = liked.third(i + 1);
                    b.setStatus(i + 1, kStatusLiked);
                }
        } else if (std::any_of(
                       w.begin() + 1, w.begin() + 1 + kWeekDaySlots, [](Word x) { return x == kMarkRequired; })) {
            DIAGMSG1(ctx, Msg1::InsufficientData);
        }
    }
    // A missing HDD or CDD takes the day of slot 1. This comes after the LIKE merge so that an
    // inherited design day is preferred.
    for (const std::int32_t s : {9, 10})
        if (s <= slotsInBlock && w[static_cast<std::size_t>(s)] == kMarkRequired) {
            w[static_cast<std::size_t>(s)] = w[1];
            b.setStatus(s + 1, kStatusDefault);
        }
    complete();
}

void SCHEDRD(ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    auto& c = ctx.reader.card;
    const Block b{ctx, ctx.ia.nextFree(), blockLayout(ctx, kind)};
    b.clear(kMarkRequired);
    // Inline weeks, their days and the three lists are placed after this block, so it is claimed
    // before any of them is read.
    ctx.ia.setNextFree(b.s + b.lay.total());
    const ComponentRec rec = componentRec(ctx, component);
    const std::int32_t symbol = rec.valid() && component > 0 ? rec.nameSymbol() : 0;
    NEEDNAME(ctx, symbolName(ctx, symbol));
    if (component > 0)
        componentRow(ctx, component).block() = b.s;
    std::int32_t lastType = 0;
    {
        std::int32_t type = 0, error = 0;
        const KeywordSet keys{ctx.command(kind).firstKeywordRow(), ctx.command(kind).keywordsPerSet()};
        error = static_cast<std::int32_t>(CMDTYPE(ctx, component, kind, keys, b.arrays(), type));
        // The schedule's own type is the start value that inline weeks, and through them inline
        // days, inherit.
        lastType = type;
        if (error != 0) {
            if (error == 2)
                DIAGMSG1(ctx, Msg1::TypeRequired);
            SKIPCMD(ctx);
            return;
        }
    }
    std::vector<Word> months, days, weeks;
    std::int32_t previousKey = 0;
    const KeywordSet second{ctx.command(kind).firstKeywordRow() + 1, 1};
    for (;;) {
        GETTOKEN(ctx);
        if (c.endCmd)
            break;
        if (tokuIs(ctx, "THRU")) {
            // A 53rd range is refused: the 52 read stay as they are.
            const bool refused = static_cast<std::int32_t>(weeks.size()) >= kMaxThruRanges;
            // A refused range is still parsed in full, including an inline week, so that the token
            // stream stays in step; it is just not added to the lists.
            if (refused) {
                const Word m[1] = {kMaxThruRanges};
                DIAGMSG2(ctx, Msg2::ItemMaximumExceeded, m);
            }
            std::int32_t month = 0, day = 0, error = 0;
            GETTOKEN(ctx);
            RDDATE(ctx, month, day, error);
            // An error of 1 lets reading go on; a higher one gives the command up.
            if (error > 1) {
                SKIPCMD(ctx);
                return;
            }
            // A factor of 32 exceeds the longest month, so keys sort like dates: 31 January is 63
            // and 1 February is 65. Equal dates are also out of sequence. After the message the
            // range is kept.
            const std::int32_t key = month * 32 + day;
            if (key <= previousKey)
                DIAGMSG1(ctx, Msg1::DatesNotInSequence);
            previousKey = key;
            GETTOKEN(ctx);
            if (c.endCmd) {
                DIAGMSG1(ctx, Msg1::InsufficientData);
                return;
            }
            Word week = kMarkRequired;
            if (delimiterIs(ctx, "(") || tokuIs(ctx, "TYPE")) {
                TOKBACK(ctx);
                std::int32_t inlineWeek = 0;
                WEEKSCHRD(ctx, inlineWeek, 0, lastType);
                week = inlineWeek;
                // A week that fills its eight slots stops before the end of the command. Having
                // reached the end, it was incomplete, and the schedule is left without its lists.
                if (c.endCmd)
                    return;
            } else {
                if (tokuIs(ctx, "WEEK-SCHEDULE") || tokuIs(ctx, "W-SCH"))
                    GETTOKEN(ctx);
                const auto ref = reference(ctx, kind, 5);
                if (!ref) {
                    SKIPCMD(ctx);
                    return;
                }
                week = *ref;
            }
            if (!refused) {
                months.push_back(realWord(static_cast<float>(month)));
                days.push_back(realWord(static_cast<float>(day)));
                weeks.push_back(week);
            }
            continue;
        }
        std::int32_t items = 0;
        // The origin is moved by 1 so that the single keyword of this set, the second row of the
        // command, lands in word 2. A result of 0 means the token was not that keyword.
        if (KEYVALUE(ctx, second, ValueArrays{b.p() + 1, b.lay.length}, items) != 0) {
            b.setStatus(2, kStatusInput);
            continue;
        }
        if (c.endCmd)
            break;
        DIAGMSG1(ctx, Msg1::ExpectedThru);
        SKIPCMD(ctx);
        return;
    }
    const auto n = static_cast<std::int32_t>(weeks.size());
    if (n < 1) {
        DIAGMSG1(ctx, Msg1::InsufficientData);
        return;
    }
    // Room for the three lists is checked in one step before the first is placed.
    STORECHK(ctx, 3 * static_cast<std::int32_t>(ListRec::blockWords(n)));
    // Runs before the lists are stored, so the assignments to words 3 to 5 below have the last
    // word.
    componentReaders().typeModule(ctx, component, kind, 0, TypeMode::DefaultOnly);
    // The lists run in parallel: entry i of months and days is the last date for entry i of weeks.
    // Given value and value in force share one stored list.
    for (const auto* list : {&months, &days, &weeks}) {
        const std::int32_t k = list == &months ? 3 : list == &days ? 4 : 5;
        b.setStatus(k, kStatusInput);
        b.value(k) = b.third(k) = placeList(ctx, *list);
    }
}

void namedWeekSchedule(ParsekContext& ctx, std::int32_t component, std::int32_t)
{
    // Starts at 0 for each named command, so no TYPE carries over from an earlier one. The
    // component number is a local copy, which a named read leaves unchanged.
    std::int32_t lastType = 0;
    WEEKSCHRD(ctx, component, 1, lastType);
}

void namedDaySchedule(ParsekContext& ctx, std::int32_t component, std::int32_t)
{
    std::int32_t lastType = 0;
    DAYSCHRD(ctx, component, 1, lastType);
}

} // namespace parsek
