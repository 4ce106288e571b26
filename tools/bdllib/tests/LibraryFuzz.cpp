// Fuzz target: the library reader must refuse any malformed text with a
// LibraryError, never crash or hang.
#include "tools/bdllib/Library.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        bdllib::parseLibrary(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.dat");
    } catch (const bdllib::LibraryError&) {
    }
    return 0;
}
