/*
 * Writes values into the work array; StoreValue sends parameters, names and defaults to their own
 * routines. For a component's keyword, four parallel arrays of valueLength words hold the status,
 * the word assigned (an expression's or the value itself), the value in force and a saved value. A
 * store works out the positions and the words, checks them and reserves list storage before it
 * writes, so a refused value is not stored. CopyValue fills the same arrays from another component
 * or from the defaults.
 */
#include "expr/ValueStore.h"

#include "expr/Engine.h"
#include "expr/ErrorReport.h"
#include "expr/TableView.h"
#include "expr/ValueAccess.h"
#include "expr/ValueChecks.h"

#include "control/Pending.h"
#include "control/Tables.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace parsek::expr {

namespace {

constexpr std::int32_t kNameChars = 32;
constexpr std::int32_t kInitialListElements = 5;

std::int32_t valueLength(const ParsekContext& ctx, std::int32_t a) { return ctx.command(a).valueLength(); }

// The text a buffer holds (up to its first NUL).
std::string textOf(const ValueBuffer* value) { return value != nullptr ? bufferText(*value) : std::string(); }

// The words to store for n numeric or symbolic values: raw words, or the
// one value the text gives.
std::vector<Word> valueWords(
    ParsekContext& ctx, const ValueBuffer* value, bool raw, std::int32_t type, std::int32_t k, std::int32_t n)
{
    std::vector<Word> words;
    if (value == nullptr)
        return words;
    if (raw) {
        for (std::int32_t i = 0; i < n; ++i)
            words.push_back(value->word(i));
        return words;
    }
    // Text gives a single word whatever n is, so the write loops in StoreValue stop at the shorter
    // of positions and words.
    const std::string text = textOf(value);
    if (isNumericType(type))
        words.push_back(realWord(ParseLocaleNumber(text, LibraryNumberSeparators())));
    else
        words.push_back(SymbolIndexByName(ctx, text, KeywordSymbolType(ctx, k)));
    return words;
}

// Text blank-padded to the words it fills.
std::vector<Word> textWords(const std::string& text, std::int32_t words)
{
    std::vector<Word> out(static_cast<std::size_t>(std::max(words, 0)), kBlankWord);
    packText(text.substr(0, out.size() * 4), out);
    return out;
}

// A parent of 0 detaches the component. Markers and indexes below 1 name no component and are
// passed over, so a caller can hand in whatever word is stored.
void setParentOf(ParsekContext& ctx, Word symbol, std::int32_t parent)
{
    if (symbol < 1 || IsMarkerValue(ctx, symbol) != 0)
        return;
    const std::int32_t component = ComponentOfSymbol(ctx, CommandOfSymbol(ctx, symbol), symbol);
    ComponentRec rec = componentRec(ctx, component);
    if (component > 0 && rec.valid())
        rec.parent() = parent;
}

bool checkValue(ParsekContext& ctx, const StoreArgs& args, std::int32_t type, Word w, std::int32_t element)
{
    ValueBuffer one;
    one.setKind(isNumericType(type) ? ValueKind::Reals : ValueKind::Ints);
    one.AppendBytes(&w, 4);
    if (isSymbolicType(type)) {
        if (CheckAssignment(ctx, &one, args.keyword, args.command, element, args.reference) == 0)
            return false;
        if (IsTypeKeyword(ctx, args.command, args.keyword) != 0 &&
            CheckTypeCompatibility(ctx, &one, args.keyword, args.command, element, args.reference) == 0)
            return false;
        return true;
    }
    if (isNumericType(type) && IsMarkerValue(ctx, w) == 0)
        return CheckRange(ctx, &one, args.keyword, args.command, element, args.reference) != 0;
    return true;
}

std::int32_t storeParameter(ParsekContext& ctx, const StoreArgs& args)
{
    const ParamRow<Word> row = parameterRow(ctx, args.reference);
    if (!row.valid() || args.value == nullptr)
        return 0;
    if (row.numeric() == 1) {
        row.number() =
            args.raw ? args.value->word(0) : realWord(ParseLocaleNumber(textOf(args.value), LibraryNumberSeparators()));
    } else {
        const std::vector<Word> words = textWords(textOf(args.value).substr(0, kNameChars), 8);
        std::copy(words.begin(), words.end(), row.symbolName().begin());
    }
    exprState(ctx).valuesChanged = true;
    return args.status == 11 ? 11 : 5;
}

// Renames the symbol in place, so values that refer to it by index follow the new name. Names are
// cut at 32 characters, and a null value blanks the name.
std::int32_t storeName(ParsekContext& ctx, const StoreArgs& args)
{
    const std::int32_t symbol = componentOf(ctx, args.reference).nameSymbol();
    if (symbol >= 1 && symbol <= symbolCount(ctx)) {
        const std::int32_t pos = gridPosition(symbol);
        if (iaHolds(ctx, pos, 8)) {
            const std::vector<Word> words = textWords(textOf(args.value).substr(0, kNameChars), 8);
            std::copy(words.begin(), words.end(), ctx.ia.span(pos, 8).begin());
        }
    }
    return 16;
}

} // namespace

// Each section of defaults is four arrays of d words: plain status, plain value, user status and
// user value. The user pair follows the plain pair until a user default, status 7 or 8, is stored;
// from then on plain stores leave it alone.
std::int32_t StoreDefault(ParsekContext& ctx, const StoreArgs& args)
{
    const std::int32_t a = args.command, k = args.keyword;
    const std::int32_t type = keywordType(ctx, k);
    const std::int32_t d = ctx.command(a).defaultLength();
    const std::int32_t offset = keywordOf(ctx, k).position();
    const std::int32_t block = ctx.command(a).defaultArrays();
    if (!keywordOfCommand(ctx, a, k) || d < 1 || block < 1 || offset < 1 || offset > d || args.value == nullptr)
        return 0;
    const std::int32_t tables = ctx.command(a).typeCount() < -1 ? -ctx.command(a).typeCount() : 1;
    // For a default the reference carries the section, one per TYPE table; a number outside 1 to
    // tables falls back to section 1.
    const std::int32_t table = args.reference >= 1 && args.reference <= tables ? args.reference : 1;
    // base lies one word before the section because offsets count from 1: block 1000, d 50 and
    // section 2 give 1199, so offset 1 is word 1200.
    const std::int64_t base = static_cast<std::int64_t>(block) - 1 + 4LL * d * (table - 1);
    if (!iaHolds(ctx, base + 1, 4LL * d))
        return 0;
    const bool userDefault = args.status == 7 || args.status == 8;
    const bool expression = args.status == 2 || args.status == 8;

    std::vector<Word> words;
    if (type == 4) {
        // count is in bytes here and is rounded up to words: 10 bytes take (10 + 3) / 4 = 3 words.
        const std::int32_t n = std::clamp((args.count + 3) / 4, 1, keywordOf(ctx, k).valueCount());
        words = textWords(textOf(args.value), n);
    } else if (isSymbolicType(type) || expression) {
        words = valueWords(ctx, args.value, args.raw || expression, type, k, 1);
    } else if (isNumericType(type) && !isListType(type)) {
        words = valueWords(ctx, args.value, args.raw, type, k, 1);
        if (args.check && IsMarkerValue(ctx, words[0]) == 0 && !checkValue(ctx, args, type, words[0], 0))
            return 0;
    } else {
        return 0;
    }
    const std::int32_t element =
        type == 4 ? 0 : std::clamp(args.element, 0, std::max(keywordOf(ctx, k).valueCount() - 1, 0));
    // The last word must stay inside the array: offset 48 with three words ends at 50, which fits
    // d = 50 but not d = 49.
    if (offset + element + static_cast<std::int32_t>(words.size()) - 1 > d)
        return 0;
    const std::int64_t plain = base + offset + element;
    const std::int64_t user = plain + 2LL * d;
    const bool userHeld = dataStatus(iaWord(ctx, user)) == 7 || dataStatus(iaWord(ctx, user)) == 8;
    const auto put = [&](std::int64_t statusPos) {
        iaSet(ctx, statusPos, args.status);
        for (std::size_t i = 0; i < words.size(); ++i)
            iaSet(ctx, statusPos + d + static_cast<std::int64_t>(i), words[i]);
    };
    if (userDefault) {
        put(user);
        // A marker stored as a user default withdraws it: status and words are copied back from
        // the plain default, so later plain stores reach the user pair again.
        if (args.status == 7 && IsMarkerValue(ctx, words[0]) != 0) {
            iaSet(ctx, user, iaWord(ctx, plain));
            for (std::size_t i = 0; i < words.size(); ++i)
                iaSet(ctx, user + d + static_cast<std::int64_t>(i),
                    iaWord(ctx, plain + d + static_cast<std::int64_t>(i)));
        }
    } else {
        put(plain);
        if (!userHeld)
            put(user);
    }
    exprState(ctx).valuesChanged = true;
    return args.status;
}

// Fills dest from component source, or from the defaults of its TYPE when source is 0 or less.
// notCopied is set for a list default and for a default symbol whose component is still to come
// from the library.
std::int32_t CopyValue(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t dest,
    std::int32_t source, bool& notCopied)
{
    notCopied = false;
    const std::int32_t to = StatusWordPosition(ctx, a, k, std::max(e, 0), dest);
    if (to == 0 || a == kParameterCommand)
        return 0;
    const std::int32_t length = valueLength(ctx, a);
    std::int32_t status = 0;
    if (source > 0) {
        const std::int32_t from = StatusWordPosition(ctx, a, k, std::max(e, 0), source);
        if (from == 0)
            return 0;
        // Both the assigned word and the value in force are copied, so an expression arrives
        // together with its latest result.
        iaSet(ctx, to + length, iaWord(ctx, from + length));
        iaSet(ctx, to + 2LL * length, iaWord(ctx, from + 2LL * length));
        // The copy gets status 10 for an expression and 9 otherwise, whatever status the source
        // had.
        status = isExpressionStatus(dataStatus(iaWord(ctx, from))) ? 10 : 9;
    } else {
        if (isListType(keywordType(ctx, k))) {
            notCopied = true;
            return 0;
        }
        const std::int32_t d = ctx.command(a).defaultLength();
        const std::int32_t block = ctx.command(a).defaultArrays();
        const std::int32_t offset = keywordOf(ctx, k).position() + std::max(e, 0);
        const std::int32_t tables = ctx.command(a).typeCount() < -1 ? -ctx.command(a).typeCount() : 1;
        const std::int32_t ordinal = tables >= 2 ? TypeOrdinal(ctx, a, dest) : 1;
        const std::int32_t section = ordinal >= 1 && ordinal <= tables ? ordinal : 1;
        if (d < 1 || block < 1 || offset < 1 || offset > d)
            return 0;
        // Same layout as in StoreDefault: block 1000, d 50, section 2 and offset 3 give status
        // word 1202 and value word 1252.
        const std::int64_t plain = static_cast<std::int64_t>(block) - 1 + 4LL * d * (section - 1) + offset;
        status = dataStatus(iaWord(ctx, plain));
        const Word w = iaWord(ctx, plain + d);
        if (isExpressionStatus(status)) {
            iaSet(ctx, to + length, w);
        } else if (isSymbolicType(keywordType(ctx, k)) && w >= 1 && w <= symbolCount(ctx) &&
            symbolOf(ctx, w).libraryLink() > 0) {
            notCopied = true;
        } else {
            iaSet(ctx, to + 2LL * length, w);
        }
    }
    if (status >= 1)
        SetDataStatus(ctx, a, k, std::max(e, 0), dest, status);
    exprState(ctx).valuesChanged = true;
    return status;
}

std::int32_t StoreValue(ParsekContext& ctx, const StoreArgs& args)
{
    const std::int32_t a = args.command, k = args.keyword, r = args.reference, e = args.element;
    if (a == kParameterCommand && k == kKeyParamValue && args.value != nullptr)
        return storeParameter(ctx, args);
    // A reference below command 1's first component, given with a default status, is no component
    // but the section number for StoreDefault.
    if (a >= 1 && k >= 1 && r < ctx.command(1).firstComponent() && isDefaultStatus(args.status))
        return StoreDefault(ctx, args);
    if (a == kParameterCommand || a < 1 || a > commandCount(ctx) || k < 0 || r < 1)
        return 0;
    if (k == kKeyName)
        return ctx.command(a).kindCode() != 0 && isComponentOf(ctx, a, r) ? storeName(ctx, args) : 0;

    const std::int32_t type = keywordType(ctx, k);
    const bool list = isListType(type);
    const std::int32_t length = valueLength(ctx, a);
    const std::int32_t count = std::max(keywordOf(ctx, k).valueCount(), 1);
    const std::int32_t first = StatusWordPosition(ctx, a, k, 0, r);
    if (first == 0 || type == 0)
        return 0;

    // The status words (and value elements) the store addresses.
    std::vector<std::int32_t> positions;
    if (list) {
        positions.push_back(first);
    } else if (type == 4) {
        // For text, minimum() is not a limit but the words of one element: 24 words with 8 each
        // make elements 0 to 2, and e = 3 is refused. A negative e addresses the whole text.
        const std::int32_t perElement = keywordOf(ctx, k).minimum();
        const bool one = e >= 0 && perElement >= 1 && perElement < count;
        if (one && e >= count / perElement)
            return 0;
        const std::int32_t start = one ? StatusWordPosition(ctx, a, k, e, r) : first;
        const std::int32_t words = one ? perElement : count;
        // Stepping back by the value's index finds the origin of the array, so the loop can stop
        // at length instead of running into the next of the four arrays.
        const std::int32_t arrayStart = first - ValueIndex(ctx, a, k);
        for (std::int32_t i = 0; i < words && start + i - arrayStart <= length; ++i)
            positions.push_back(start + i);
    } else if (e >= 0) {
        if (e >= count)
            return 0;
        positions.push_back(StatusWordPosition(ctx, a, k, e, r));
    } else {
        const std::int32_t n = std::clamp(args.count, 1, count);
        for (std::int32_t i = 0; i < n; ++i)
            positions.push_back(StatusWordPosition(ctx, a, k, i, r));
    }

    const bool hasValue = args.value != nullptr;
    const bool expression = args.status >= 0 && isExpressionStatus(args.status);
    if (expression && hasValue && list)
        return 0;

    // The words to write, checked before anything changes.
    std::vector<Word> words;
    // For an expression, value holds the expression's own word and exprValue its result; the
    // result is what gets checked.
    if (hasValue && !expression) {
        if (type == 4)
            words = textWords(textOf(args.value), static_cast<std::int32_t>(positions.size()));
        else
            words = valueWords(ctx, args.value, args.raw, type, k,
                list ? (e < 0 ? std::max(args.count, 1) : 1) : static_cast<std::int32_t>(positions.size()));
    } else if (expression && args.exprValue != nullptr) {
        if (type == 4)
            words = textWords(textOf(args.exprValue), static_cast<std::int32_t>(positions.size()));
        else
            words = valueWords(ctx, args.exprValue, true, type, k, static_cast<std::int32_t>(positions.size()));
    }
    if (args.check && type != 4) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::int32_t element =
                list ? (e < 0 ? static_cast<std::int32_t>(i) : e) : (e < 0 ? static_cast<std::int32_t>(i) : e);
            // A marker from an expression is not a result to check; the saved value takes its
            // place below.
            if (!(expression && IsMarkerValue(ctx, words[i]) != 0) && !checkValue(ctx, args, type, words[i], element))
                return 0;
        }
    }
    // A list gets storage before its status changes: nothing is stored when
    // the work array is full.
    if (list && hasValue && !expression) {
        // Storing element 7 needs room for 8, and a request for less than 5 is raised to 5.
        const std::int32_t needed =
            std::max(e < 0 ? static_cast<std::int32_t>(words.size()) : e + 1, kInitialListElements);
        const std::int32_t capacity = ListLength(ctx, a, k, r, true, -1, false);
        const bool none = IsMarkerValue(ctx, iaWord(ctx, first + length)) != 0 || capacity == 0;
        // ReserveListStorage is asked for what is missing: a block of 5 that needs 8 asks for 3, a
        // list without a block for all 8.
        if ((none || capacity < needed) &&
            ReserveListStorage(ctx, first + length, needed - (none ? 0 : capacity), length, none, 0) == 0)
            return 0;
    }

    std::int32_t stored = dataStatus(iaWord(ctx, first));
    if (args.status >= 0) {
        // The part of the word below 128 is replaced and the part above it kept: 261 is 2 * 128 +
        // 5, so status 9 makes it 265.
        for (const std::int32_t pos : positions)
            iaSet(ctx, pos, args.status + iaWord(ctx, pos) / 128 * 128);
        stored = args.status;
    }
    auto& state = exprState(ctx);
    // Puts the saved value back in force; for a list no value is moved, so at most its status
    // changes.
    if (args.restore) {
        if (!list)
            for (const std::int32_t pos : positions)
                iaSet(ctx, pos + 2 * length, iaWord(ctx, pos + 3 * length));
        state.valuesChanged = true;
        return stored;
    }
    if (!hasValue && args.exprValue == nullptr) {
        if (args.status == 0) {
            for (const std::int32_t pos : positions) {
                // The component is detached first, because the marker written next erases the
                // symbol that leads to it.
                if (type == 10)
                    setParentOf(ctx, iaWord(ctx, pos + length), 0);
                iaSet(ctx, pos + length, ctx.tables.markers[0]);
                iaSet(ctx, pos + 2 * length, ctx.tables.markers[0]);
            }
            state.valuesChanged = true;
        } else if (!list) {
            // With no value and a nonzero status the present value is saved, from the assigned
            // word or from the value in force as saveFrom says; a later restore reads it back.
            const std::int32_t from = args.saveFrom == 1 ? 1 : 2;
            for (const std::int32_t pos : positions)
                iaSet(ctx, pos + 3 * length, iaWord(ctx, pos + from * length));
        }
        return stored;
    }
    state.valuesChanged = true;
    if (expression) {
        if (hasValue)
            for (const std::int32_t pos : positions)
                iaSet(ctx, pos + length, args.value->word(0));
        for (std::size_t i = 0; i < positions.size() && i < words.size(); ++i) {
            const std::int32_t pos = positions[i];
            // A marker result falls back to the saved value. Text is exempt, since its words are
            // characters and not markers.
            iaSet(ctx, pos + 2 * length,
                IsMarkerValue(ctx, words[i]) != 0 && type != 4 ? iaWord(ctx, pos + 3 * length) : words[i]);
        }
        return stored;
    }
    if (list) {
        ValueBuffer buffer;
        for (const Word w : words)
            buffer.AppendBytes(&w, 4);
        if (isNumericType(type))
            TransferReals(ctx, first + length, buffer, k, Direction::Write, -1, e);
        else
            TransferInts(ctx, first + length, buffer, k, Direction::Write, -1, e);
        return stored;
    }
    // Detaching comes before the write: done afterwards, storing the same component again would
    // clear the parent just set.
    if (type == 10 && !positions.empty())
        setParentOf(ctx, iaWord(ctx, positions.front() + length), 0);
    // A plain value is both the assigned word and the value in force, so the two arrays get the
    // same word.
    for (std::size_t i = 0; i < positions.size() && i < words.size(); ++i) {
        iaSet(ctx, positions[i] + length, words[i]);
        iaSet(ctx, positions[i] + 2 * length, words[i]);
        if (type == 10)
            setParentOf(ctx, words[i], r);
    }
    return stored;
}

} // namespace parsek::expr
