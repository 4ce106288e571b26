// Fuzzes the Screen Data reader with the BDL keyword tables loaded: any file
// gives forms (loaded or not) or a reported error, never a crash.
#include "common/MessageBox.h"
#include "platform/kevrin32/Kevrin32.h"
#include "talvane/sheets/DataFormData.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        SetMessageBoxHandler([](const MessageBoxRequest&) { return reply::kOk; });
        RDKEY_LoadKeywordFile(TALVANE_ENGINE_DIR "/BDLKEY.BIN");
        return (std::filesystem::temp_directory_path() / ("dataform-fuzz-" + std::to_string(getpid()) + ".txt"))
            .string();
    }();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    CDataFormData forms(CDataFormData::kBDL);
    forms.Read(path);
    for (const auto& type : forms.ComponentTypes())
        forms.FindComponentType(type->moduleMask, type->type, type->subtype);
    std::remove(path.c_str());
    return 0;
}
