// The library's C exports as a host calls them: no export leaves a file
// open, whether it succeeds, fails or ends in the fatal stop.
#include "Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>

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

std::int32_t word(const std::string& bytes, std::size_t at)
{
    std::int32_t w;
    std::memcpy(&w, bytes.data() + at, 4);
    return w;
}

void setWord(std::string& bytes, std::size_t at, std::int32_t w) { std::memcpy(bytes.data() + at, &w, 4); }

// The processor and the keyword lookup library read the keyword table file
// through one reader: every damaged file is refused by both, with a message,
// and the good one is loaded by both.
TEST(Exports, ProcessorAndLookupLibraryRefuseTheSameKeywordFiles)
{
    parsek::test::ScratchDir dir;
    fs::create_directories(dir.path() / "key");
    fs::create_directories(dir.path() / "proj");
    const fs::path key = dir.path() / "key" / "BDLKEY.BIN";
    fs::copy_file(TALVANE_BDLKEY_FILE, key);
    fs::copy_file(fs::path(TALVANE_BDLKEY_FILE).parent_path() / "ZAZUVI.DAT", dir.path() / "key" / "ZAZUVI.DAT");
    std::ofstream(dir.path() / "proj" / "job.inp") << "STOP ..\n";
    std::ofstream(dir.path() / "user.lib") << "\n";
    BDLPointerBlock* block = INIT_BDL();
    block->words[0] = 1;
    parsek::test::setRunNames(*block, (dir.path() / "key").string() + "/", (dir.path() / "proj").string() + "/",
        "job.inp", (dir.path() / "user.lib").string());
    const std::string good = parsek::test::readFile(key);

    // The file's records, found by their length words (so that the offsets
    // follow the keyword file as the language grows). Record 2 holds the
    // eleven header words; record 3 the rows.
    std::vector<std::size_t> recordEnds;
    for (std::size_t at = 0; at + 4 <= good.size();) {
        at += 4 + static_cast<std::size_t>(word(good, at)) + 4;
        recordEnds.push_back(at);
    }
    ASSERT_GE(recordEnds.size(), 3u);
    ASSERT_EQ(recordEnds.back(), good.size());
    const std::size_t kHeader = recordEnds[0] + 4, kTables = recordEnds[1] + 4;
    ASSERT_EQ(word(good, kHeader - 4), 44);
    const std::int32_t symbolRows = word(good, kHeader + 4),
                       keywordRows = word(good, kHeader + 12) - word(good, kHeader + 16) + 1;
    const std::size_t command1 = kTables + 4 * 16 * static_cast<std::size_t>(symbolRows + keywordRows);
    struct Case
    {
        std::string what;
        std::function<void(std::string&)> damage;
    };
    std::vector<Case> cases = {
        {"units word 2", [=](std::string& b) { setWord(b, kHeader, 2); }},
        {"expression storage from INT_MIN", [=](std::string& b) { setWord(b, kHeader + 32, INT32_MIN); }},
        {"negative symbol maximum", [=](std::string& b) { setWord(b, kHeader + 8, -5); }},
        {"next-free word below the tables", [=](std::string& b) { setWord(b, kHeader + 40, 1000); }},
        {"default tables inside the keyword rows",
            [&](std::string& b) {
                setWord(b, kHeader + 24, word(b, kHeader + 24) - 16);
                setWord(b, kHeader + 28, word(b, kHeader + 28) - 16);
            }},
        {"command 1 without keywords starting before the keyword table",
            [&](std::string& b) {
                setWord(b, command1 + 4 * 8, 1);
                setWord(b, command1 + 4 * 9, 0);
            }},
        {"alias of a missing command", [&](std::string& b) { setWord(b, command1 + 24 * 4 + 4 * 11, -9999); }},
        {"TYPE count of INT_MIN", [&](std::string& b) { setWord(b, command1 + 7 * 24 * 4 + 4 * 23, INT32_MIN); }},
    };
    // Every cut within the last three records.
    ASSERT_GE(recordEnds.size(), 4u);
    for (std::size_t cut = recordEnds[recordEnds.size() - 4]; cut < good.size(); ++cut) {
        // Cuts at the end of one of the last two records leave a whole,
        // shorter file (tested below); all others are damaged.
        if (cut == recordEnds[recordEnds.size() - 3] || cut == recordEnds[recordEnds.size() - 2])
            continue;
        cases.push_back({"cut at byte " + std::to_string(cut), [cut](std::string& b) { b.resize(cut); }});
    }
    for (const auto& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        std::ofstream(key, std::ios::binary | std::ios::trunc) << bytes;
        EXPECT_EQ(RDKEY_LoadKeywordFile(key.c_str()), 0) << c.what;
        EXPECT_NE(std::string(RDKEY_GetLastError()).find("BDLKEY.BIN"), std::string::npos) << c.what;
        EXPECT_EQ(SETUP_BDL(), -1) << c.what;
        EXPECT_NE(parsek::test::readFile(dir.path() / "proj" / "job.BDL").find("The keyword table file is damaged"),
            std::string::npos)
            << c.what;
    }
    // A file cut at the end of one of its last two records, or whole, loads.
    for (const std::size_t cut : {recordEnds[recordEnds.size() - 3], recordEnds[recordEnds.size() - 2], good.size()}) {
        std::ofstream(key, std::ios::binary | std::ios::trunc) << good.substr(0, cut);
        EXPECT_EQ(RDKEY_LoadKeywordFile(key.c_str()), 1) << cut;
        EXPECT_EQ(SETUP_BDL(), 0) << cut;
    }
}

} // namespace
