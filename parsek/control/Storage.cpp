/*
 * Hands out a run's integer work array from the front and holds small helpers for packing names
 * and calling the host. The next-free index in ctx.ia is the shared state: it names the last word
 * in use, appends start one past it, and a reset for a new input must come before they start
 * again.
 */
#include "control/Storage.h"

#include "control/Diagnostics.h"

#include <algorithm>
#include <limits>

namespace parsek {

// The sum is 64-bit so that a huge n cannot wrap. The high-water mark rises before the tests, so
// it also records a request that fails.
void STORECHK(ParsekContext& ctx, std::int32_t n)
{
    auto& ia = ctx.ia;
    const std::int64_t need = static_cast<std::int64_t>(ia.nextFree()) + n + 10; // a reserve of 10 words
    ia.raiseHighWater(need);
    // The array itself is the hard limit even when checking is turned off or
    // the capacity in force was set above it.
    const bool overCapacity = ia.nominalCapacity() != 0 && need >= ia.capacityInForce();
    // The reserve cancels out here: with 1000 words and next-free 990, n = 10 still fits and n =
    // 11 does not.
    const bool overArray = need > static_cast<std::int64_t>(ia.size()) + 10;
    if (!overCapacity && !overArray)
        return;
    workArrayFull(ctx, need, overCapacity ? ia.capacityInForce() : static_cast<std::int64_t>(ia.size()));
}

std::int32_t STOREPUT(ParsekContext& ctx, WordsIn source, std::int32_t n)
{
    STORECHK(ctx, n);
    const std::int32_t count = std::clamp<std::int32_t>(n, 0, static_cast<std::int32_t>(source.size()));
    COPYWORDS(source, ctx.ia.span(ctx.ia.nextFree() + 1, count), count);
    // Words past the source are 0, not what an earlier read left there.
    if (n > count)
        ctx.ia.zero(ctx.ia.nextFree() + 1 + count, n - count);
    // Moved by n, not count, so the zeroed tail belongs to the block too.
    ctx.ia.setNextFree(ctx.ia.nextFree() + n);
    return n;
}

void NAMEPACK(ParsekContext& ctx, WordsOut destination, std::int32_t length, std::int32_t maximum)
{
    if (length > maximum) {
        const char* cls = maximum == 32 ? "U-NAME" : maximum == 16 ? "MACRO-NAME" : "LITERAL";
        std::array<Word, 3> clsWords{};
        packText(cls, clsWords);
        const Word max[1] = {maximum};
        DIAGMSG2(ctx, Msg2::NameTruncated, clsWords, max);
    }
    const auto& token = ctx.reader.card.token;
    // A name that is too long is reported above but still packed, cut to maximum characters.
    const std::int32_t n = std::max(0, std::min({length, maximum, static_cast<std::int32_t>(token.size())}));
    const std::int32_t words = std::min<std::int32_t>(maximum / 4, static_cast<std::int32_t>(destination.size()));
    // The first n characters, blank-filled, four a word (as PACKCHARS packs them).
    for (std::int32_t j = 0; j < words; ++j) {
        if (4 * j >= n) {
            destination[static_cast<std::size_t>(j)] = kBlankWord;
            continue;
        }
        std::uint32_t w = 0;
        // Runs from the last character down so the first lands in the low byte: "AB" gives
        // 0x20204241.
        for (std::int32_t k = 3; k >= 0; --k) {
            const std::int32_t at = 4 * j + k;
            const char ch = at < n ? firstChar(token[static_cast<std::size_t>(at)]) : ' ';
            w = (w << 8) | static_cast<unsigned char>(ch);
        }
        destination[static_cast<std::size_t>(j)] = static_cast<Word>(w);
    }
}

void RUNRESET(ParsekContext& ctx, std::int32_t reserve)
{
    ctx.ia.resetAllocation();
    // Only checks that the reserve fits the emptied array; next-free does not move.
    STORECHK(ctx, reserve);
    ctx.tables.symbolControl[0] = 0;
    ctx.caches.symbolIndex.invalidate();
    ctx.caches.likeChains.invalidate();
    ctx.caches.keywordPlans.invalidate();
    ctx.tables.paramTable[0] = 0;
    ctx.tables.paramTable[1] = kParamCapacity;
    ctx.reader.diag.classCount.fill(0);
    ctx.tables.reportRequest.fill(0);
}

// A null function answers 0, which the caller cannot tell from a real 0.
int CALLHOST1(int (*function)(int), int argument) { return function ? function(argument) : 0; }

int CALLHOST4(int (*function)(int, int, int, int), int a, int b, int c, int d)
{
    return function ? function(a, b, c, d) : 0;
}

int MSGBOX(ParsekContext& ctx, std::string_view text, std::string_view caption, unsigned style)
{
    return ctx.host().messageBox(text, caption, style);
}

} // namespace parsek
