// The library's C exports as a host calls them: no export leaves a file
// open, whether it succeeds, fails or ends in the fatal stop.
#include "Parsek32.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using parsek::test::openDescriptorCount;

TEST(Exports, NoDescriptorLeftOpenAfterAnyExport)
{
    parsek::test::ScratchDir dir;
    fs::create_directories(dir.path() / "key");
    fs::create_directories(dir.path() / "proj");
    parsek::test::writeKeyTable(dir.path() / "key" / "BDLKEY.BIN", parsek::test::smallKeyTable());
    std::ofstream(dir.path() / "proj" / "job.inp") << "STOP ..\n";
    std::ofstream(dir.path() / "user.lib") << "\n";

    EXPECT_EQ(GetBDLStruct(), nullptr);
    const int before = openDescriptorCount();
    BDLPointerBlock* block = INIT_BDL();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GetBDLStruct(), block);
    EXPECT_EQ(openDescriptorCount(), before);
    block->words[0] = 1; // quiet
    parsek::test::setRunNames(*block, (dir.path() / "key").string() + "/", (dir.path() / "proj").string() + "/",
        "job.inp", (dir.path() / "user.lib").string());

    EXPECT_EQ(SETUP_BDL(), 0);
    EXPECT_EQ(openDescriptorCount(), before);
    EXPECT_EQ(block->words[262], 2);
    EXPECT_EQ(block->symbolControl[0], 2);
    EXPECT_EQ(READ_BDL(), 0);
    EXPECT_EQ(openDescriptorCount(), before);
    // An imported input holds commands only: STOP is none, nor is the END of
    // the closing card in this small table.
    EXPECT_EQ(IMPORT_BDL(), 2);
    EXPECT_EQ(openDescriptorCount(), before);
    EXPECT_EQ(QV_Parsek(), 0);
    EXPECT_EQ(openDescriptorCount(), before);
    block->requestBlock[0] = 3;
    EXPECT_EQ(BDLEXPGLOBAL(), 0);
    EXPECT_EQ(openDescriptorCount(), before);

    // A damaged keyword table file ends in the fatal stop inside SETUP_BDL.
    {
        std::ofstream key(dir.path() / "key" / "BDLKEY.BIN", std::ios::binary | std::ios::app);
        key << "garbage";
    }
    auto table = parsek::test::smallKeyTable();
    table.defaults.pop_back();
    table.end = 100000000;
    parsek::test::writeKeyTable(dir.path() / "key" / "BDLKEY.BIN", table);
    EXPECT_EQ(SETUP_BDL(), -1);
    EXPECT_EQ(openDescriptorCount(), before);

    // A missing input file fails READ_BDL's set-up.
    fs::remove(dir.path() / "proj" / "job.inp");
    EXPECT_EQ(READ_BDL(), -1);
    EXPECT_EQ(openDescriptorCount(), before);
}

} // namespace
