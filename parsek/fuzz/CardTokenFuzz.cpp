// Feeds arbitrary bytes as a BDL input file through the card reader and the
// tokenizer, converting every token as a number too.
#include "control/CardReader.h"
#include "control/Diagnostics.h"
#include "control/Tokenizer.h"

#include "FuzzInput.h"
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

using namespace parsek;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string dir = [] {
        const auto d = std::filesystem::temp_directory_path() / ("parsek-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    static ParsekContext ctx(200000);
    fuzz::startInput(ctx, dir, data, size);
    try {
        NEXTCARD(ctx);
        for (int n = 0; n < 20000 && !ctx.reader.card.eofSeen; ++n) {
            GETTOKEN(ctx);
            float value = 0.0f;
            TOKNUM(ctx, ctx.reader.card.tokenWords, ctx.reader.card.tokLen, n % 2, value);
            if (n % 7 == 0) {
                TOKBACK(ctx);
                TOKBACK(ctx);
            }
        }
    } catch (const FatalStop&) {
    }
    ctx.reader.streams.closeAll();
    return 0;
}
