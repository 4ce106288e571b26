// Fuzzes the keyword table file reader and the Kevrin32 lookups built on it:
// any byte string must give a table or a KeyTableError, never a crash.
#include "platform/kevrin32/Dictionary.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        auto image = bdlkey::parseKeyTable(std::as_bytes(std::span<const uint8_t>(data, size)), "fuzz");
        kevrin::Dictionary d(std::move(image), "fuzz");
        for (int c = 1; c <= d.numCommands(); ++c) {
            d.firstKeyword(c, 1);
            d.keywordIndex(c, "TYPE", -1);
            d.parents(c);
            d.children(c);
        }
        for (int k = 1; k <= d.numKeywords(); ++k)
            d.keyword(k);
        d.symbolIndex(100, "YES");
        d.unitLabel(8, true);
    } catch (const bdlkey::KeyTableError&) {
    }
    return 0;
}
