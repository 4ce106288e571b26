// Fuzz target of the BDL defaults reader: any bytes as the defaults text file,
// read against a small keyword table of its own. The reader may refuse the
// input (CQVFileException, CQVIOException), never crash or hang.
#include "formbook/BDLDefaults.h"
#include "formbook/tests/DefaultsFixtureTable.h"

#include "common/IOException.h"
#include "common/QVArchive.h"
#include "common/QVTextFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path scratch(const char* name)
{
    return std::filesystem::temp_directory_path() / ("defaults-fuzz-" + std::to_string(::getpid()) + "-" + name);
}

struct Setup
{
    Setup() { defaultstest::loadFixtureTable(scratch("BDLKEY.BIN")); }
    ~Setup()
    {
        std::error_code error;
        std::filesystem::remove(scratch("BDLKEY.BIN"), error);
        std::filesystem::remove(scratch("BDLDefaults.txt"), error);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Setup setup;
    const std::filesystem::path text = scratch("BDLDefaults.txt");
    {
        std::ofstream out(text, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CBDLDefaultCommandArray root;
    try {
        formbook::ParseDefaultsText(text.string(), root);
    } catch (const CQVFileException&) {
    } catch (const CQVIOException&) {
    }
    // Whatever was read survives the cache body unchanged.
    CQVArchive stored;
    root.SerializeBody(stored, 2);
    CQVArchive loading(stored.GetBuffer(), "fuzz");
    CBDLDefaultCommandArray loaded;
    loaded.SerializeBody(loading, 2);
    if (!(loaded == root))
        __builtin_trap();
    return 0;
}
