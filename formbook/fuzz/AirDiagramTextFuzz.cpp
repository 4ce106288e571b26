// The air-system diagram text reader on any bytes: a text that is not a valid
// definition file must be refused with a message, never crash, hang or fail
// in a way the reader did not foresee ("Unexpected error"); a text that is
// accepted must survive its cache unchanged. Names resolve against the
// keyword tables and building database of the build.
#include "common/MessageBox.h"
#include "common/QVArchive.h"
#include "formbook/AirSystemDiagrams.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

const std::string& InputPath()
{
    static const std::string path = [] {
        RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE);
        BDX_InitCorvane(TALVANE_CORVANE_FILE, 0, 0, 0);
        SetMessageBoxHandler([](const MessageBoxRequest& box) {
            // (The other messages quote the text read, which may hold anything.)
            if (box.text == "Unexpected error Reading Screen Data")
                __builtin_trap();
            return IDOK;
        });
        return (std::filesystem::temp_directory_path() / ("airdiag-fuzz-" + std::to_string(getpid()) + ".txt"))
            .string();
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = InputPath();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    if (size > 0) // an empty input may come without a buffer
        std::fwrite(data, 1, size, out);
    std::fclose(out);
    CAirSystemDiagramData root;
    if (ParseAirSystemDiagramDefinitions(root, path)) {
        CQVArchive stored;
        root.Serialize(stored, kCacheStructureVersion);
        CQVArchive again(stored.GetBuffer(), "again.bin");
        CAirSystemDiagramData back;
        back.Serialize(again, kCacheStructureVersion);
        if (!(back == root))
            __builtin_trap();
    }
    std::remove(path.c_str());
    return 0;
}
