// The reference office building read into the model the diagrams draw: its
// input copied into a scratch folder, then the build's keyword, library,
// UI-string and building-database files loaded around it.
#pragma once

#include "common/UIStringData.h"
#include "kitbin/Kitbin32.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <filesystem>
#include <string>

// Empty when the building is read and the model ready; otherwise what failed.
inline std::string LoadReferenceModel(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    for (const char* f : {"reference.inp", "office-materials.inc", "user.lib"})
        fs::copy_file(fs::path(REFERENCE_DATA) / f, folder / f, fs::copy_options::overwrite_existing);
    if (RDKEY_LoadKeywordFile(TALVANE_ENGINE_DIR "/BDLKEY.BIN") != 1)
        return "the keyword file did not load";
    Kitbin_InitLibraryData(1, 0, TALVANE_ENGINE_DIR "/");
    TamselInitFileDirInfo(folder.c_str(), TALVANE_ENGINE_DIR, "reference.inp", 0);
    if (ReadParsekInputFile(0, 0, 12, 1, 0, nullptr) != 0)
        return "the reference building read with errors";
    Modax_SetBlockSource(&GetBDLStruct);
    BDLExpResetModStruct();
    if (Modax32_Init("") != 1)
        return "the model did not start";
    if (LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt") != 1)
        return "the UI strings did not load";
    if (BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0) != 1)
        return "the building database did not start";
    return {};
}
