// A full disk through the exports as a host calls them: each file of the run
// is either written whole or left as it was before the run, the files that
// lost data are named, and the export reports failure. A run file that is a
// symbolic link is replaced itself; the file it names is never written.
#include "Parsek32.h"

#include "TestSupport.h"
#include "common/testing/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using parsek::test::readFile;

const std::vector<std::string> kRunFiles = {"Parsek.OUT", "office.BDL", "office.CTL", "office.LOG", "office.STD"};

class FullDisk : public ::testing::Test
{
protected:
    FullDisk() : cwd(fs::current_path()), heldLog(std::clog.rdbuf(said.rdbuf()))
    {
        parsek::test::copyTestData("office", dir.path());
        block = INIT_BDL();
        block->words[0] = 1; // quiet: the failure must be told all the same
        parsek::test::setRunIn(*block, dir.path(), "office.inp");
        // Include files are named relative to the folder the input is read in.
        fs::current_path(dir.path());
    }
    ~FullDisk() override
    {
        fs::current_path(cwd);
        std::clog.rdbuf(heldLog);
    }

    static std::string oldText(const std::string& name) { return "old " + name + "\n"; }
    void markOld()
    {
        for (const auto& name : kRunFiles)
            talvane::testing::writeFile(dir.path() / name, oldText(name));
    }
    bool named(const std::string& name) const
    {
        return said.str().find((dir.path() / name).string()) != std::string::npos;
    }
    bool temporaryFilesLeft() const
    {
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename().string().find(".talvane-tmp.") != std::string::npos)
                return true;
        return false;
    }

    parsek::test::ScratchDir dir;
    fs::path cwd;
    std::ostringstream said; // the headless host's boxes and log lines
    std::streambuf* heldLog;
    BDLPointerBlock* block = nullptr;
};

TEST_F(FullDisk, EachFileThatDoesNotFitIsNamedAndLeftAsItWas)
{
    ASSERT_EQ(SETUP_BDL(), 0);
    ASSERT_EQ(READ_BDL(), 0);
    std::map<std::string, std::uintmax_t> size;
    for (const auto& name : kRunFiles)
        size[name] = fs::file_size(dir.path() / name);
    ASSERT_GT(size["office.BDL"], 5000u);

    // With the largest file size allowed just below one file's size, that
    // file and every larger one fail; the smaller ones are written whole.
    int kinds = 0;
    int toldInListing = 0;
    for (const auto& failing : kRunFiles) {
        if (size[failing] < 64)
            continue; // too small to fail while the old contents fit
        ++kinds;
        markOld();
        said.str("");
        int result = 0;
        {
            talvane::testing::FileSizeLimit limit(size[failing] - 1);
            result = READ_BDL();
        }
        EXPECT_NE(result, 0) << failing;
        for (const auto& name : kRunFiles) {
            const std::string now = readFile(dir.path() / name);
            if (size[name] >= size[failing]) {
                EXPECT_EQ(now, oldText(name)) << failing << ": " << name;
                EXPECT_TRUE(named(name)) << failing << ": " << name << "\n" << said.str();
            } else {
                EXPECT_NE(now, oldText(name)) << failing << ": " << name;
                EXPECT_FALSE(named(name)) << failing << ": " << name;
            }
        }
        EXPECT_FALSE(temporaryFilesLeft()) << failing;
        // A listing and a log that fit tell of the loss, and the run stops.
        if (size["office.BDL"] < size[failing]) {
            ++toldInListing;
            const std::string listing = readFile(dir.path() / "office.BDL");
            EXPECT_NE(
                listing.find("ERROR: Cannot write the file: \n" + (dir.path() / failing).string()), std::string::npos)
                << listing;
            EXPECT_NE(listing.find("PROGRAM EXECUTION TERMINATED"), std::string::npos);
        }
        if (size["office.LOG"] < size[failing]) {
            EXPECT_NE(readFile(dir.path() / "office.LOG").find("*** CANNOT WRITE " + (dir.path() / failing).string()),
                std::string::npos);
        }
    }
    EXPECT_GE(kinds, 3);
    // The listing tells of a loss only when a larger file fails while it fits;
    // the office's listing (with its passed-over steps) can be the largest.
    if (std::ranges::any_of(kRunFiles, [&](const std::string& n) { return size[n] > size["office.BDL"]; })) {
        EXPECT_GE(toldInListing, 1);
    }

    // Room again: the next run is clean.
    said.str("");
    EXPECT_EQ(READ_BDL(), 0);
    EXPECT_EQ(fs::file_size(dir.path() / "office.BDL"), size["office.BDL"]);
    EXPECT_EQ(said.str().find("Cannot write"), std::string::npos) << said.str();
}

TEST_F(FullDisk, SetupFailsWhenItsFilesDoNotFit)
{
    // Parsek.OUT, written and closed first, and the control file.
    const std::pair<rlim_t, const char*> cases[] = {{20, "Parsek.OUT"}, {256, "office.CTL"}};
    for (const auto& [bytes, file] : cases) {
        markOld();
        said.str("");
        int result = 0;
        {
            talvane::testing::FileSizeLimit limit(bytes);
            result = SETUP_BDL();
        }
        EXPECT_NE(result, 0) << file;
        EXPECT_EQ(readFile(dir.path() / file), oldText(file));
        EXPECT_TRUE(named(file)) << said.str();
        EXPECT_NE(said.str().find("The file has reached the largest size allowed."), std::string::npos);
        EXPECT_FALSE(temporaryFilesLeft()) << file;
    }
}

TEST_F(FullDisk, LinkedRunFilesAreReplacedNotWrittenThrough)
{
    parsek::test::ScratchDir outside;
    for (const auto& name : kRunFiles) {
        talvane::testing::writeFile(outside.path() / name, oldText(name));
        fs::remove(dir.path() / name);
        fs::create_symlink(outside.path() / name, dir.path() / name);
    }
    ASSERT_EQ(SETUP_BDL(), 0) << said.str();
    ASSERT_EQ(READ_BDL(), 0) << said.str();
    for (const auto& name : kRunFiles) {
        EXPECT_EQ(readFile(outside.path() / name), oldText(name)) << name;
        EXPECT_FALSE(fs::is_symlink(dir.path() / name)) << name;
        EXPECT_TRUE(fs::is_regular_file(dir.path() / name)) << name;
        EXPECT_NE(readFile(dir.path() / name), oldText(name)) << name;
    }
    EXPECT_FALSE(temporaryFilesLeft());
}

} // namespace
