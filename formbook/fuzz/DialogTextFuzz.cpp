// The dialog-definition text reader on any bytes: a text that is not a valid
// definition file must be refused with a file exception (a fault with its
// position, or the end of the file before END), never crash or hang. Names
// resolve against the keyword tables and building database of the build.
#include "common/IOException.h"
#include "common/QVTextFile.h"
#include "formbook/DialogDefinitions.h"
#include "formbook/Records.h"
#include "formbook/fuzz/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

const std::string& InputPath()
{
    static const std::string path = [] {
        fuzzinput::LoadBuildTables([](const MessageBoxRequest&) { return reply::kOk; });
        return fuzzinput::ScratchPath("dialogtext", "input.txt").string();
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = InputPath();
    if (!fuzzinput::WriteInput(path, data, size))
        return 0;
    try {
        CScrnKeyData root;
        ReadDialogDefinitionText(root, path, 1);
    } catch (const CQVFileException&) {
    } catch (const CQVIOException&) {
    }
    std::remove(path.c_str());
    return 0;
}
