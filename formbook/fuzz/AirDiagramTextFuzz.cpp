// The air-system diagram text reader on any bytes: a text that is not a valid
// definition file must be refused with a message, never crash, hang or fail
// in a way the reader did not foresee ("Unexpected error"); a text that is
// accepted must survive its cache unchanged. Names resolve against the
// keyword tables and building database of the build.
#include "common/QVArchive.h"
#include "formbook/AirSystemDiagrams.h"
#include "formbook/fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const std::string& InputPath()
{
    static const std::string path = [] {
        fuzzinput::LoadBuildTables([](const MessageBoxRequest& box) {
            // (The other messages quote the text read, which may hold anything.)
            if (box.text == "Unexpected error Reading Screen Data")
                __builtin_trap();
            return reply::kOk;
        });
        return fuzzinput::ScratchPath("airdiag", "input.txt").string();
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = InputPath();
    if (!fuzzinput::WriteInput(path, data, size))
        return 0;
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
