// Fuzz target of the BDL defaults reader: any bytes as the defaults text file,
// read against a small keyword table of its own. The reader may refuse the
// input (CQVFileException, CQVIOException), never crash or hang.
#include "formbook/BDLDefaults.h"
#include "formbook/fuzz/FuzzInput.h"
#include "formbook/tests/DefaultsFixtureTable.h"

#include "common/IOException.h"
#include "common/QVArchive.h"
#include "common/QVTextFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace {

std::filesystem::path scratch(const char* name) { return fuzzinput::ScratchPath("defaults", name); }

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
    if (!fuzzinput::WriteInput(text, data, size))
        return 0;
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
