// The office test building in a fresh project folder, read through the
// Tamsel32 stand-in with the real Parsek32 and keyword table file, and the
// look-ups the tests name keywords and components by.
#pragma once

#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/tamsel32/Tamsel32.h"

#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace tamsel::testing {

namespace fs = std::filesystem;

constexpr int kSpace = 8;
constexpr int kWindow = 12;

// The global index of a command's keyword named `name` (0 for none).
inline int keywordNamed(int command, const std::string& name)
{
    return Modax_GetKeywordIndexByName(command, name.c_str());
}

inline int positionNamed(int command, const std::string& name)
{
    for (int i = 0; i < BDLExpGetCommandNumOccurences(command); ++i)
        if (const char* n = Modax_GetComponentName(command, i); n && name == n)
            return i;
    return -1;
}

class OfficeModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* f : {"office.inp", "office-materials.inc", "user.lib"})
            fs::copy_file(fs::path(OFFICE_DATA) / f, dir.path() / f);
    }
    int read(const char* input = "office.inp", int maxDependencies = 12)
    {
        TamselInitFileDirInfo(dir.path().c_str(), TALVANE_ENGINE_DIR, input, 0);
        return ReadParsekInputFile(0, 0, maxDependencies, 1, 0, nullptr);
    }
    // Reads the office building and starts Modax32 on its tables.
    void readAndStartModax()
    {
        ASSERT_EQ(read(), 0);
        ASSERT_NE(BDLDataValid(), 0);
        Modax_SetBlockSource(&GetBDLStruct);
        ASSERT_EQ(Modax32_Init(""), 1);
    }
    talvane::testing::TempDir dir{"tamsel"};
};

} // namespace tamsel::testing
