/*
 * Finds a keyword's value in the work array through StatusWordPosition and copies words between
 * there and a ValueBuffer. RetrieveValue picks the value word and the buffer kind, appends single
 * words itself and hands lists and multi-word values to the Transfer functions, which share
 * transferWords. List elements take one more step, since the value word holds only the position of
 * their storage; ReserveListStorage enlarges that storage by building a new block after the last
 * word in use. Writes through transferWords raise valuesChanged in the expression state. Number
 * parsing stands apart and shares only the library's separators.
 */
#include "expr/ValueAccess.h"

#include "expr/TableView.h"

#include "common/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace parsek::expr {

namespace {

// With the NUL that appendText adds, a text value takes at most 144 bytes.
constexpr std::int32_t kMaxTextChars = 143;

std::int32_t valueLength(const ParsekContext& ctx, std::int32_t a) { return ctx.command(a).valueLength(); }

bool isMarker(const ParsekContext& ctx, Word w) { return IsMarkerValue(ctx, w) != 0; }

// The list storage named by the value word at pos, lying whole in the work
// array; an invalid view when there is none.
ListView listStorage(const ParsekContext& ctx, std::int64_t pos)
{
    // The marker test comes first so that a marker word is not followed as a list position.
    const Word p = iaWord(ctx, pos);
    return isMarker(ctx, p) ? ListView{} : listBlockIn(ctx, p);
}

// An empty buffer takes on the kind; a filled one must already have it. On a mismatch the callers
// append nothing, yet RetrieveValue still returns the value's status.
bool acceptsKind(ValueBuffer& buffer, ValueKind kind)
{
    if (buffer.used() == 0 && buffer.elements() == 0) {
        buffer.setKind(kind);
        return true;
    }
    return buffer.kind() == kind;
}

void appendWord(ValueBuffer& buffer, Word w) { buffer.AppendBytes(&w, 4); }

void transferWords(ParsekContext& ctx, std::int32_t pos, ValueBuffer& buffer, std::int32_t k, Direction direction,
    std::int32_t element, std::int32_t listElement, ValueKind kind)
{
    const std::int32_t type = keywordType(ctx, k);
    if (direction == Direction::Read && !acceptsKind(buffer, kind))
        return;
    // With kind Bytes a list keyword skips this branch, so the value words themselves are moved,
    // not the elements they lead to.
    if (isListType(type) && kind != ValueKind::Bytes) {
        if (!listStorage(ctx, pos).valid())
            return;
        if (direction == Direction::Read) {
            const ListView list = listStorage(ctx, pos);
            if (listElement < 0) {
                for (const Word w : list.elements())
                    appendWord(buffer, w);
            } else if (listElement < list.inUse()) {
                appendWord(buffer, list.element(listElement));
            }
            return;
        }
        exprState(ctx).valuesChanged = true;
        const ListRec list = listBlockAt(ctx, iaWord(ctx, pos));
        // Ten words written to a list with 6 allocated store 6 and set the number in use to 6; an
        // empty buffer sets it to 0.
        if (listElement < 0) {
            // The number in use becomes the number of elements written.
            const std::int32_t n = std::min(buffer.used() / 4, list.allocated());
            for (std::int32_t i = 0; i < n; ++i)
                list.element(i) = buffer.word(i);
            list.inUseWord() = n;
        } else if (listElement < list.allocated()) {
            list.element(listElement) = buffer.word(0);
            // Writing one element can only raise the number in use: index 4 in a list with 2 in
            // use makes it 5, and elements 2 and 3 keep whatever they held.
            if (list.inUse() < listElement + 1)
                list.inUseWord() = listElement + 1;
        }
        return;
    }
    // Only the sign of element matters here: pos must already be the address of the wanted
    // element.
    const std::int32_t words = element < 0 ? std::max(keywordOf(ctx, k).valueCount(), 0) : 1;
    if (!iaHolds(ctx, pos, words))
        return;
    if (direction == Direction::Read) {
        for (std::int32_t i = 0; i < words; ++i)
            appendWord(buffer, iaWord(ctx, pos + i));
        return;
    }
    exprState(ctx).valuesChanged = true;
    // Ints and Reals use whole words only, while Bytes may end inside a word. From 6 bytes, Bytes
    // fills the second word with 2 bytes and two zero bytes; Ints stores 0 there. Target words
    // beyond the buffer are zeroed, not left alone.
    const std::int32_t have = kind == ValueKind::Bytes ? buffer.used() : buffer.used() / 4 * 4;
    for (std::int32_t i = 0; i < words; ++i) {
        Word w = 0;
        if (4 * i < have)
            std::memcpy(&w, buffer.data() + 4 * i, static_cast<std::size_t>(std::min(4, have - 4 * i)));
        iaSet(ctx, pos + i, w);
    }
}

std::string trimmedText(std::string text, std::size_t limit)
{
    if (text.size() > limit)
        text.resize(limit);
    // For an all-blank text find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
    // text is erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

void appendText(ValueBuffer& out, const std::string& text)
{
    if (!acceptsKind(out, ValueKind::Bytes))
        return;
    out.AppendBytes(text.c_str(), static_cast<std::int32_t>(text.size()) + 1);
}

} // namespace

std::string bufferText(const ValueBuffer& buffer)
{
    if (buffer.empty())
        return {};
    const auto* p = reinterpret_cast<const char*>(buffer.data());
    // The length is bounded by used(), so bytes without a NUL are not read past their end.
    return std::string(p, strnlen(p, static_cast<std::size_t>(buffer.used())));
}

void TransferInts(ParsekContext& ctx, std::int32_t pos, ValueBuffer& buffer, std::int32_t k, Direction direction,
    std::int32_t element, std::int32_t listElement)
{
    transferWords(ctx, pos, buffer, k, direction, element, listElement, ValueKind::Ints);
}

void TransferReals(ParsekContext& ctx, std::int32_t pos, ValueBuffer& buffer, std::int32_t k, Direction direction,
    std::int32_t element, std::int32_t listElement)
{
    transferWords(ctx, pos, buffer, k, direction, element, listElement, ValueKind::Reals);
}

void TransferBytes(ParsekContext& ctx, std::int32_t pos, ValueBuffer& buffer, std::int32_t k, Direction direction,
    std::int32_t element, std::int32_t listElement)
{
    transferWords(ctx, pos, buffer, k, direction, element, listElement, ValueKind::Bytes);
}

std::int32_t RetrieveValue(ParsekContext& ctx, std::int32_t a, std::int32_t k, ValueBuffer& out, std::int32_t r,
    std::int32_t e, std::int32_t arrayNo)
{
    // For parameters r is the parameter index, and e and arrayNo are ignored. Any k other than the
    // name and type keys reads the value, with 5 returned for a number and 6 for a symbol.
    if (a == kParameterCommand) {
        const ParamRow<Word> row = parameterRow(ctx, r);
        if (k < 0 || !row.valid())
            return 0;
        if (k == kKeyName) {
            appendText(out, unpackTrimmed(row.name()));
            return 5;
        }
        if (k == kKeyParamType) {
            if (acceptsKind(out, ValueKind::Ints))
                appendWord(out, row.numeric());
            return 5;
        }
        if (row.numeric() != 1) {
            appendText(out, unpackTrimmed(row.symbolName()));
            return 6;
        }
        if (acceptsKind(out, ValueKind::Reals))
            appendWord(out, row.number());
        return 5;
    }
    if (a < 1 || a > commandCount(ctx) || k < 0)
        return 0;
    const std::int32_t symbolType = ctx.command(a).kindCode();
    if (symbolType != 0 && !isComponentOf(ctx, a, r))
        return 0;
    if (k == kKeyParent) {
        // The parent reference may be stored negative, so its sign is dropped. Without a parent a
        // 0 is still appended and 0 returned.
        const std::int32_t parent = symbolType != 0 ? std::abs(componentOf(ctx, r).parent()) : 0;
        const Word symbol = parent > 0 ? componentOf(ctx, parent).nameSymbol() : 0;
        if (acceptsKind(out, ValueKind::Ints))
            appendWord(out, symbol);
        return parent > 0 ? 16 : 0;
    }
    if (k == kKeyName) {
        if (symbolType == 0 || arrayNo != 2)
            return 0;
        appendText(out, symbolName(ctx, componentOf(ctx, r).nameSymbol()));
        return 16;
    }
    const std::int32_t type = keywordType(ctx, k);
    // A list has a single set of value words, so e does not move the status position; a negative e
    // starts at element 0.
    const std::int32_t s = StatusWordPosition(ctx, a, k, isListType(type) ? 0 : std::max(e, 0), r);
    if (s == 0)
        return 0;
    const std::int32_t length = valueLength(ctx, a);
    std::int32_t status = dataStatus(iaWord(ctx, s));
    const bool list = isListType(type);
    if (list && isMarker(ctx, iaWord(ctx, s + length)))
        status = 0;
    // The remainder of a negative status word is negative (-1 % 32 is -1), so it lands here too.
    // The buffer still receives an empty text or one zero word, and the status is returned
    // unchanged.
    if (status < 1 || status > 15) {
        if (type == 4)
            appendText(out, {});
        else if (acceptsKind(out, isNumericType(type) ? ValueKind::Reals : ValueKind::Ints))
            appendWord(out, 0);
        return status;
    }
    // The condition groups as (list but not type 20) or arrayNo 1. With s = 100 and length 5,
    // value word 1 is at 105 and value word 2 at 110.
    const std::int32_t word = (list && type != 20) || arrayNo == 1 ? 1 : 2;
    const std::int32_t pos = s + word * length;
    const std::int32_t count = keywordOf(ctx, k).valueCount();
    // Value word 1 of an expression holds a position, not characters, so that case falls through
    // to the integer reads below.
    if (type == 4 && !(isExpressionStatus(status) && arrayNo == 1)) {
        const std::int32_t perElement = keywordOf(ctx, k).minimum();
        // With minimum 2 and count 8, one element reads 2 words (8 characters), while e = -1 reads
        // all 8 words.
        const std::int32_t words = e < 0 || perElement < 1 ? count : std::min(perElement, count);
        std::string text;
        for (std::int32_t i = 0; i < words && iaHolds(ctx, pos + i); ++i)
            text += unpackText(WordsIn(&ctx.ia[pos + i], 1), 4);
        appendText(out, trimmedText(text, kMaxTextChars));
        return status;
    }
    const std::int32_t listElement = list ? e : -1;
    if (list || (count > 1 && e < 0) || type == 4) {
        const std::int32_t element = list || e < 0 ? -1 : 0;
        if (isExpressionStatus(status) && arrayNo == 1)
            TransferInts(ctx, pos, out, k, Direction::Read, element, listElement);
        else if (isNumericType(type))
            TransferReals(ctx, pos, out, k, Direction::Read, element, listElement);
        else
            TransferInts(ctx, pos, out, k, Direction::Read, element, listElement);
        return status;
    }
    const ValueKind kind =
        isNumericType(type) && !(isExpressionStatus(status) && arrayNo == 1) ? ValueKind::Reals : ValueKind::Ints;
    if (acceptsKind(out, kind))
        appendWord(out, iaWord(ctx, pos));
    return status;
}

std::int32_t ListLength(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t r, bool capacity,
    std::int32_t newLength, bool position)
{
    const std::int32_t type = keywordType(ctx, k);
    if (type <= 10)
        return keywordOf(ctx, k).valueCount();
    // These types are above 10 but still report the fixed count from the keyword row, and
    // newLength has no effect on them.
    if (type == 14 || type == 17 || type == 19)
        return keywordOf(ctx, k).valueCount();
    const std::int32_t s = StatusWordPosition(ctx, a, k, 0, r);
    if (s == 0)
        return 0;
    const std::int32_t pos = s + valueLength(ctx, a);
    if (position)
        return pos;
    if (!listStorage(ctx, pos).valid())
        return 0;
    // Only the count changes, not the elements, and it is capped: asking for 12 with 8 allocated
    // sets and returns 8. Here capacity is ignored.
    if (newLength >= 0) {
        const ListRec list = listBlockAt(ctx, iaWord(ctx, pos));
        const std::int32_t n = std::min(newLength, list.allocated());
        list.inUseWord() = n;
        return n;
    }
    const ListView list = listStorage(ctx, pos);
    return capacity ? list.allocated() : list.inUse();
}

std::int32_t ReserveListStorage(
    ParsekContext& ctx, std::int32_t pos, std::int32_t n, std::int32_t length, bool fresh, std::int32_t at)
{
    if (n < 0 || !iaHolds(ctx, pos))
        return 0;
    const ListView old = listStorage(ctx, pos);
    const std::int32_t oldCapacity = old.allocated();
    const std::int64_t size = ListRec::blockWords(static_cast<std::int64_t>(oldCapacity) + n);
    const std::int64_t last = ctx.ia.nextFree();
    const std::int64_t limit =
        std::min<std::int64_t>(ctx.ia.capacityInForce() > 0 ? ctx.ia.capacityInForce() : ctx.ia.size(), ctx.ia.size());
    // nextFree() is used as the last word taken, so the block covers last + 1 to last + size. With
    // last 100 and size 12 it ends at 112, which needs a limit of at least 113.
    if (last < 0 || last + size >= limit)
        return 0;
    const auto p = static_cast<std::int32_t>(ListRec::positionFrom(last + 1));
    const ListRec block{ctx.ia.span(static_cast<std::int32_t>(last + 1), static_cast<std::int32_t>(size))};
    std::ranges::fill(block.words(), 0);
    // A fresh block drops the old elements but still counts the old capacity: 8 allocated plus n =
    // 4 gives 12 zeroed elements.
    if (!fresh && old.valid()) {
        block.inUseWord() = old.inUse();
        std::ranges::copy(old.slots(), block.slots().begin());
    }
    block.allocatedWord() = oldCapacity + n;
    const std::int32_t target = at >= 1 ? at : pos;
    iaSet(ctx, target, p);
    // Value word 2 must name the block as well, because RetrieveValue reads type 20 lists through
    // it unless arrayNo is 1.
    iaSet(ctx, static_cast<std::int64_t>(target) + length, p);
    ctx.ia.setNextFree(static_cast<std::int32_t>(last + size));
    ctx.ia.raiseHighWater(last + size);
    return 1;
}

NumberSeparators& LibraryNumberSeparators()
{
    // A local static is set up on the first call, so static initialisers elsewhere can call this
    // in any order. The reference is writable, so replaced separators apply to later callers.
    static NumberSeparators separators = [] {
        const talvane::common::NumberTextSettings user = talvane::common::ReadNumberTextSettings();
        return NumberSeparators{user.thousandsSeparator, user.decimalSeparator};
    }();
    return separators;
}

namespace {

// The user's separators are read when the library is loaded.
[[maybe_unused]] const NumberSeparators& separatorsAtLoad = LibraryNumberSeparators();

} // namespace

float ParseLocaleNumber(std::string_view text, const NumberSeparators& separators)
{
    text = text.substr(0, std::min<std::size_t>(text.size(), 128));
    text = text.substr(0, text.find('\0'));
    std::string clean;
    for (std::size_t i = 0; i < text.size();) {
        const std::string_view rest = text.substr(i);
        // Thousands separators are dropped wherever they stand and are tested first, so they win
        // if both are the same. With "." and "," the text "1.234,5" becomes "1234.5".
        if (!separators.thousands.empty() && rest.starts_with(separators.thousands)) {
            i += separators.thousands.size();
        } else if (!separators.decimal.empty() && rest.starts_with(separators.decimal)) {
            clean += '.';
            i += separators.decimal.size();
        } else {
            clean += text[i++];
        }
    }
    std::size_t i = clean.find_first_not_of(" \t");
    if (i == std::string::npos)
        return 0.0f;
    bool negative = false;
    if (clean[i] == '+' || clean[i] == '-') {
        negative = clean[i] == '-';
        ++i;
    }
    // from_chars takes no plus sign but would accept a second minus, "inf" or "nan"; requiring a
    // digit or point here turns those into 0.
    if (i >= clean.size() || !(std::isdigit(static_cast<unsigned char>(clean[i])) || clean[i] == '.'))
        return 0.0f;
    double value = 0.0;
    const auto [end, error] = std::from_chars(clean.data() + i, clean.data() + clean.size(), value);
    // The bound lies just below the largest float, about 3.4e38, so the narrowing cast cannot
    // overflow.
    if (error != std::errc() || !std::isfinite(value) || std::fabs(value) > 3.0e38)
        return 0.0f;
    return static_cast<float>(negative ? -value : value);
}

} // namespace parsek::expr
