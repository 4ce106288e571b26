// Fuzzes what the library manager reads from disk. The first byte chooses:
// even, the rest is a library text file read with a forced load (any result,
// never a crash); odd, the rest is the cache file, which must either be
// trusted whole or ignored and rebuilt, so the load always succeeds.
#include "LibraryManager.h"

#include "common/testing/TempDir.h"
#include "platform/kevrin32/Kevrin32.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

struct Scratch
{
    Scratch()
    {
        if (RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE) != 1)
            std::abort();
        dir.write("Kitbin32.INI",
            "[paths]\nzef2Path=\n[files]\nbdlkeyfile=KEY.BIN\nzazuvibinfile=CACHE.BIN\n"
            "[libraries]\nLib1=LIB.DAT\n");
        dir.write("KEY.BIN", "key");
    }
    talvane::testing::TempDir dir{"kitbin-fuzz"};
};

const std::string kLibrary = "$LIBRARY-NAME Fuzz\n$UNITS ENGLISH\n$LIBRARY-ENTRY Brick                           "
                             "MATERIAL        Materials\n$Brick\n   THICKNESS = 0.3\n   ..\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Scratch scratch;
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const bool cacheMode = (data[0] & 1) != 0;
    scratch.dir.write("LIB.DAT", cacheMode ? kLibrary : rest);
    scratch.dir.write("CACHE.BIN", cacheMode ? rest : std::string());
    kitbin::LibraryManager kitbin(scratch.dir.path() / "Kitbin32.INI", scratch.dir.folder());
    const int result = kitbin.InitLibraryData(cacheMode ? 0 : 1, 0, nullptr);
    if (cacheMode && (result != 1 || kitbin.GetNumberOfLibraries() != 1))
        std::abort();
    return 0;
}
