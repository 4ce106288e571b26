/*
 * Converts values from one data status to another by walking a component's keywords and elements,
 * picking the values whose status qualifies and storing each one again through SetValueRequest.
 * Going through that request means a converted value gets the same checks, logging and server
 * processing as one set by the host. Both conversions stop at the first value that cannot be read
 * or stored and answer -1; values converted before that point keep their new status. ReadDefault
 * supplies the default values and can also be called on its own.
 */
#include "expr/StatusConversion.h"

#include "expr/Engine.h"
#include "expr/Evaluator.h"
#include "expr/OwnValues.h"
#include "expr/TableView.h"
#include "expr/ValueAccess.h"
#include "expr/ValueStore.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace parsek::expr {

namespace {

// The longest default text ReadDefault hands out, in characters without the closing NUL.
constexpr std::size_t kMaxDefaultText = 143;

// What one conversion stores: the status, and either an expression text,
// a text value or raw words.
struct Conversion
{
    std::int32_t status = 0;
    // When this is not empty it wins over both the text and the words.
    std::string expression;
    std::string text;
    bool isText = false;
    std::vector<Word> words;
};

// Stores one value through the set-value request, leaving the host's
// request block as it was; true when the request stored it.
bool setValue(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r, const Conversion& c)
{
    BDLRequestBlock* block = requestBlock(ctx);
    if (block == nullptr)
        return false;
    // SetValueRequest takes its arguments from this same block and overwrites its error records
    // and result, so the whole block is copied first.
    const auto saved = std::make_unique<BDLRequestBlock>(*block);
    block->requestCode = static_cast<std::int32_t>(Request::SetValue);
    block->arg1 = a;
    block->arg2 = k;
    block->arg3 = e;
    block->arg4 = r;
    block->arg6 = c.status;
    block->arg8 = 1; // checks on
    block->arg9 = 0;
    std::memset(block->exprText, 0, sizeof block->exprText);
    if (!c.expression.empty()) {
        const std::size_t n = std::min<std::size_t>(c.expression.size(), kExprTextBytes);
        std::memcpy(block->exprText, c.expression.data(), n);
        // A text length above zero makes SetValueRequest compile the text as an expression; the
        // two plain branches below therefore pass 0.
        block->arg5 = static_cast<std::int32_t>(n);
        block->arg7 = 0;
        block->result = 1;
    } else if (c.isText) {
        // One byte stays free so that the zeroed field still ends in a NUL, which is where the
        // request stops reading the text.
        const std::size_t n = std::min<std::size_t>(c.text.size(), kExprTextBytes - 1);
        std::memcpy(block->exprText, c.text.data(), n);
        block->arg5 = 0;
        block->arg7 = 0;
        block->result = static_cast<std::int32_t>(n);
    } else {
        const std::size_t n = std::min<std::size_t>(c.words.size(), kExprTextBytes / 4);
        std::memcpy(block->exprText, c.words.data(), n * 4);
        block->arg5 = 0;
        block->arg7 = 1; // raw words
        // The count of raw words is at least 1, matching the lower limit the request applies when
        // it reads them.
        block->result = static_cast<std::int32_t>(std::max<std::size_t>(n, 1));
    }
    const std::int32_t result = SetValueRequest(ctx);
    // The call depth is the one word carried over the restore. The request's error records are
    // lost with it, so the caller learns of a failure only through the answer.
    const std::int32_t depth = block->callDepth;
    *block = *saved;
    block->callDepth = depth;
    return result != 0;
}

std::int32_t tableOf(ParsekContext& ctx, std::int32_t a, std::int32_t r)
{
    // Answers 0 for a command without a type keyword, which ReadDefault takes as its first table.
    return ctx.command(a).typeCount() != 0 ? TypeOrdinal(ctx, a, r) : 0;
}

// The elements of keyword k that hold values: text one, others the number
// in use.
std::int32_t elementsInUse(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t r)
{
    // A text may fill several words but is visited once, as a whole, at element 0.
    if (keywordType(ctx, k) == 4)
        return 1;
    // A list is visited as far as its present length; a negative length counts as empty.
    if (isListType(keywordType(ctx, k)))
        return std::max(ListLength(ctx, a, k, r, false, 0, false), 0);
    return elementCount(ctx, k);
}

template <class Visit> void forEachKeywordValue(ParsekContext& ctx, std::int32_t a, std::int32_t r, Visit&& visit)
{
    // FirstKeyword moves to the keyword set of the component's type, and a count without the other
    // sets keeps the walk inside it.
    const std::int32_t first = FirstKeyword(ctx, a, r);
    const std::int32_t count = KeywordCount(ctx, a, false);
    for (std::int32_t k = first; k < first + count; ++k) {
        // The number of elements is taken once for each keyword, before the visits that may store
        // into it. A visit that answers false ends the whole walk, not just this keyword.
        const std::int32_t elements = elementsInUse(ctx, a, k, r);
        for (std::int32_t e = 0; e < elements; ++e)
            if (!visit(k, e))
                return;
    }
}

std::vector<std::int32_t> componentsOf(ParsekContext& ctx, std::int32_t a, std::int32_t r)
{
    // A given reference is passed on without a check against the command's range;
    // StatusWordPosition sorts out wrong ones later.
    if (r >= 1)
        return {r};
    std::vector<std::int32_t> out;
    std::int32_t first = 0, count = 0;
    componentRange(ctx, a, first, count);
    for (std::int32_t x = first; x < first + count; ++x)
        out.push_back(x);
    return out;
}

} // namespace

std::int32_t ReadDefault(ParsekContext& ctx, bool userHalf, std::int32_t a, std::int32_t k, ValueBuffer* out,
    std::int32_t e, std::int32_t table)
{
    if (exprState(ctx).block == nullptr || a < 1 || a > commandCount(ctx) || k < 1 || !keywordOfCommand(ctx, a, k))
        return 0;
    const std::int32_t type = keywordType(ctx, k);
    // List keywords have no default that can be read here.
    if (isListType(type) || e < 0)
        return 0;
    const std::int32_t d = ctx.command(a).defaultLength();
    const std::int32_t block = ctx.command(a).defaultArrays();
    const std::int32_t tables = ctx.command(a).typeCount() < -1 ? -ctx.command(a).typeCount() : 1;
    // A table number out of range, 0 included, falls back to the first table.
    const std::int32_t section = table >= 1 && table <= tables ? table : 1;
    const std::int32_t offset = keywordOf(ctx, k).position() + e;
    if (d < 1 || block < 1 || offset < 1 || offset > d)
        return 0;
    // Each table takes 4 x d words: plain statuses, plain values, user statuses, user values. With
    // block 1000, d 10, table 2, the user half and offset 3, the status is at 999 + 40 + 20 + 3 =
    // 1062 and its value at 1072.
    const std::int64_t statusAt =
        static_cast<std::int64_t>(block) - 1 + 4LL * d * (section - 1) + (userHalf ? 2LL * d : 0) + offset;
    const Word status = iaWord(ctx, statusAt);
    if (out == nullptr)
        return status;
    const std::int64_t valueAt = statusAt + d;
    const std::int32_t code = dataStatus(status);
    // An expression default holds the position of its expression in the value word, so that word
    // is handed out whatever the keyword's type.
    if (code == 2 || code == 8) {
        const Word w = iaWord(ctx, valueAt);
        out->AppendBytes(&w, 4);
    } else if (type == 4) {
        const std::int32_t words = std::max(keywordOf(ctx, k).valueCount(), 1);
        std::string text;
        // The text may not run past the d words of its half into the next one.
        for (std::int32_t i = 0; i < words && static_cast<std::int64_t>(offset) + i <= d; ++i) {
            const Word w = iaWord(ctx, valueAt + i);
            text.append(reinterpret_cast<const char*>(&w), 4);
        }
        // The text ends at its first NUL or at the length limit, then loses its trailing blanks.
        // An all-blank text becomes empty, since npos + 1 wraps to 0.
        text = text.substr(0, std::min(text.find('\0'), kMaxDefaultText));
        text.erase(text.find_last_not_of(' ') + 1);
        out->setKind(ValueKind::Bytes);
        out->AppendBytes(text.data(), static_cast<std::int32_t>(text.size()));
        const char nul = '\0';
        out->AppendBytes(&nul, 1);
    } else {
        const Word w = iaWord(ctx, valueAt);
        out->setKind(isNumericType(type) ? ValueKind::Reals : ValueKind::Ints);
        out->AppendBytes(&w, 4);
    }
    return status;
}

std::int32_t InstallUserDefaults(ParsekContext& ctx, std::int32_t a, std::int32_t r)
{
    if (a < 1 || a > commandCount(ctx) || KeywordCount(ctx, a, false) < 1)
        return 0;
    std::int32_t converted = 0;
    bool failed = false;
    for (const std::int32_t x : componentsOf(ctx, a, r)) {
        const std::int32_t table = tableOf(ctx, a, x);
        forEachKeywordValue(ctx, a, x, [&](std::int32_t k, std::int32_t e) {
            const std::int32_t pos = StatusWordPosition(ctx, a, k, e, x);
            // A value without a status word counts as status 0 and is passed over.
            const std::int32_t status = pos != 0 ? dataStatus(iaWord(ctx, pos)) : 0;
            if (status != 7 && status != 8)
                return true;
            Conversion c;
            // A defaulted plain value (7) becomes a user value (5), a defaulted expression (8) a
            // user expression (6).
            c.status = status == 7 ? 5 : 6;
            ValueBuffer value;
            const std::int32_t defaultStatus = ReadDefault(ctx, true, a, k, &value, e, table);
            if (status == 8) {
                // The expression's text is copied from the default so that the store compiles it
                // anew for this component. Without an expression status the text stays empty and
                // the conversion fails.
                if (isExpressionStatus(dataStatus(defaultStatus)))
                    c.expression = CopyExpressionPart(ctx, 1, value.word(0));
                failed = c.expression.empty();
            } else if (keywordType(ctx, k) == 4) {
                c.isText = true;
                c.text = bufferText(value);
                failed = defaultStatus == 0 || c.text.empty();
            } else {
                c.words = {value.word(0)};
                failed = defaultStatus == 0 || value.used() < 4;
            }
            // A failed read skips the store, and the false answer below ends the walk.
            if (!failed && setValue(ctx, a, k, e, x, c))
                ++converted;
            else
                failed = true;
            return !failed;
        });
        if (failed)
            return -1;
    }
    return converted;
}

std::int32_t FreezeExpressions(ParsekContext& ctx, std::int32_t a, std::int32_t r, bool user, bool library)
{
    std::int32_t converted = 0;
    const std::int32_t firstCommand = a >= 1 ? a : 1;
    // A command number above the count leaves an empty range, so the answer is then 0 and not -1.
    const std::int32_t lastCommand = a >= 1 ? std::min(a, commandCount(ctx)) : commandCount(ctx);
    for (std::int32_t c = firstCommand; c <= lastCommand; ++c) {
        if (c == kParameterCommand || KeywordCount(ctx, c, false) < 1)
            continue;
        bool failed = false;
        for (const std::int32_t x : componentsOf(ctx, c, r)) {
            forEachKeywordValue(ctx, c, x, [&](std::int32_t k, std::int32_t e) {
                const std::int32_t pos = StatusWordPosition(ctx, c, k, e, x);
                const std::int32_t status = pos != 0 ? dataStatus(iaWord(ctx, pos)) : 0;
                if (!((user && status == 6) || (library && status == 4)))
                    return true;
                ValueBuffer value;
                // The evaluated value has to be fetched before the store, which replaces the
                // expression and releases its dependency list.
                RetrieveValue(ctx, c, k, value, x, e, 2);
                Conversion conv;
                // The origin of the value is kept: a user expression (6) becomes 5, a library
                // expression (4) becomes 3.
                conv.status = status == 6 ? 5 : 3;
                if (keywordType(ctx, k) == 4) {
                    conv.isText = true;
                    conv.text = bufferText(value);
                } else {
                    conv.words = {value.word(0)};
                }
                // An expression that yields no value at all cannot be frozen and ends the request.
                failed = value.used() == 0 || !setValue(ctx, c, k, e, x, conv);
                if (!failed)
                    ++converted;
                return !failed;
            });
            if (failed)
                return -1;
        }
    }
    return converted;
}

} // namespace parsek::expr
