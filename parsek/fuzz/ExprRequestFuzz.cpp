// Drives the expression engine's dispatcher with random requests over the
// office test building's tables: set-value requests of every status, raw
// and typed values, checked or not, on real and made-up indexes, each read
// back afterwards. The building is read once; its words are restored before
// every input.
#include "bdl/BDLKeys.h"
#include "control/RunSetup.h"
#include "expr/Engine.h"
#include "expr/ErrorReport.h"
#include "expr/TableView.h"
#include "expr/ValueAccess.h"

#include "OfficeSnapshot.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace parsek;
using namespace parsek::fuzz;

namespace {

namespace fs = std::filesystem;

// Hands out the input piece by piece without owning it. Past the end it gives zeros instead of
// failing, so a request begun on the last byte is still filled in completely.
class Bytes
{
public:
    Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) { }
    bool empty() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::int32_t word()
    {
        // Gathers the bytes lowest first in an unsigned word, so the top byte can be shifted in
        // without signed overflow: 01 02 00 00 gives 513.
        std::uint32_t w = 0;
        for (int i = 0; i < 4; ++i)
            w |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return static_cast<std::int32_t>(w);
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// A value for the text field: a number, a marker, a symbol or raw bytes.
void fillText(BDLRequestBlock& rb, Bytes& in, std::int32_t symbols)
{
    // Clears the whole field, so no text of the previous request remains behind the words copied
    // in below.
    std::memset(rb.exprText, 0, sizeof rb.exprText);
    const std::uint8_t form = in.byte() % 6;
    Word words[8]{};
    for (Word& w : words) {
        switch (form) {
        case 0:
            // The byte is taken as signed, giving -96 to 95.25 in steps of 0.75; byte 0xFC is -4
            // and gives -3.
            w = realWord(static_cast<float>(static_cast<std::int8_t>(in.byte())) * 0.75f);
            break;
        case 1:
            w = in.word();
            break;
        case 2:
            w = (in.byte() % 5 == 0) ? kMarkRequired : kMarkNoDefault;
            break;
        case 3:
            // The mask drops the sign bit, so the remainder cannot be negative and the index stays
            // within 1 to symbols. With no symbols it is 0, which also avoids dividing by zero.
            w = symbols > 0 ? 1 + static_cast<std::int32_t>(in.word() & 0x7fffffff) % symbols : 0;
            break;
        default:
            // Forms 4 and 5 both come here. The low byte falls in 0x60 to 0x7F and the other three
            // are spaces; an input byte of 1 gives 0x61, the letter a.
            w = static_cast<Word>(0x20202020u | (in.byte() & 0x1fu) | 0x40u);
            break;
        }
    }
    std::memcpy(rb.exprText, words, sizeof words);
    // Form 5 lays a number-like sample with its closing zero over the start of the words; what
    // follows the zero stays as filled above.
    if (form == 5) {
        const char* samples[] = {"72.5", "1,5", "  -3e2x", "nan", "99999999999", "1.234,5"};
        const char* text = samples[in.byte() % 6];
        std::memcpy(rb.exprText, text, std::strlen(text) + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Snapshot snapshot;
    static ParsekContext& ctx = building(snapshot);

    // Comes before the counts are read, so that they describe the restored building and not what
    // the last input made of it.
    restore(ctx, snapshot);

    BDLRequestBlock& rb = *requestBlock(ctx);
    const std::int32_t commands = expr::commandCount(ctx);
    const std::int32_t symbols = expr::symbolCount(ctx);
    Bytes in(data, size);
    for (int n = 0; n < 64 && !in.empty(); ++n) {
        // The bytes are drawn in a fixed order, so adding or moving a draw changes what every
        // saved input means.
        const std::uint8_t pick = in.byte();
        static constexpr std::int32_t kCodes[] = {13, 13, 13, 13, 13, 13, 1, 2, 3, 10, 29, 40, 0, 13, 13, 13};
        const std::int32_t code = kCodes[pick % 16];
        // Runs up to two past the last command, so indexes just out of range are tried as well.
        const std::int32_t a = 1 + in.byte() % (commands + 2);
        std::int32_t first = 0, count = 0;
        expr::componentRange(ctx, a, first, count);
        const std::int32_t firstKeyword = ctx.command(a).firstKeywordRow() - ctx.command(1).firstKeywordRow() + 1;
        const std::int32_t keywords = std::max(expr::KeywordCount(ctx, a, true), 1);
        const std::uint8_t kPick = in.byte();
        // Below 200 the pick is a keyword of the command; from 200 to 229 it is any number from
        // -9999 to 9999; above that, even picks give 0 and odd ones 9992, 9994, 9996 or 9998 (231
        // % 8 is 7, giving 9998).
        const std::int32_t k = kPick < 200 ? firstKeyword + kPick % keywords
            : kPick < 230                  ? static_cast<std::int32_t>(in.word() % 10000)
                                           : (kPick % 2 == 0 ? 0 : 9991 + kPick % 8);
        const std::int32_t e = static_cast<std::int32_t>(in.byte() % 9) - 1;
        const std::uint8_t rPick = in.byte();
        // A command without components always takes the raw word, which also keeps count = 0 out
        // of the remainder.
        const std::int32_t r = rPick < 220 && count > 0 ? first + rPick % count : static_cast<std::int32_t>(in.word());
        rb.requestCode = code == 10 ? 10 : code;
        rb.arg1 = code == 10 ? expr::kParameterCommand : a;
        rb.arg2 = k;
        rb.arg3 = e;
        rb.arg4 = r;
        rb.arg5 = in.byte() % 16 == 0 ? 3 : 0;
        const std::uint8_t st = in.byte();
        // Gives -1 to 15, and for the top sixteen byte values 999 to 1015: 240 % 17 is 2, giving
        // 1001.
        rb.arg6 = st % 17 - 1 + (st >= 240 ? 1000 : 0);
        rb.arg7 = in.byte() % 3 != 0;
        rb.arg8 = in.byte() % 4 != 0;
        rb.arg9 = in.byte() % 8 == 0;
        rb.result = 1 + in.byte() % 12;
        fillText(rb, in, symbols);
        const std::int32_t depth = rb.callDepth;
        bdlexpglobalfunc(ctx);
        // After every request the call depth must be back where it was, the error count within its
        // records and the work array's free position within its size.
        if (rb.callDepth != depth || expr::countErrors(rb) > kErrorRecords || ctx.ia.nextFree() > ctx.ia.size())
            __builtin_trap();
        // Reads back with a even when the request used kParameterCommand. The results are not
        // compared; the calls only have to survive the same indexes.
        for (const int arrayNo : {1, 2}) {
            ValueBuffer out;
            expr::RetrieveValue(ctx, a, k, out, r, e, arrayNo);
        }
        expr::ListLength(ctx, a, k, r, false, -1, false);
    }
    return 0;
}
