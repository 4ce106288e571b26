// The dialog-definition text reader on any bytes: a text that is not a valid
// definition file must be refused with a file exception (a fault with its
// position, or the end of the file before END), never crash or hang. Names
// resolve against the keyword tables and building database of the build.
#include "common/IOException.h"
#include "common/MessageBox.h"
#include "common/QVTextFile.h"
#include "formbook/DialogDefinitions.h"
#include "formbook/Records.h"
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
        SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
        return (std::filesystem::temp_directory_path() / ("dialogtext-fuzz-" + std::to_string(getpid()) + ".txt"))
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
    try {
        CScrnKeyData root;
        ReadDialogDefinitionText(root, path, 1);
    } catch (const CQVFileException&) {
    } catch (const CQVIOException&) {
    }
    std::remove(path.c_str());
    return 0;
}
