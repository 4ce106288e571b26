// The exported interface of the shared library, end to end.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "ResultFileWriter.h"
#include "Tallex.h"
#include "TestSupport.h"

namespace {

// The handler is a plain function without a context argument, so the messages land in a global.
// Nothing empties it, so the size check below counts on that test being its only user.
std::vector<std::string> g_messages;
void collect(const char* text, const char* caption) { g_messages.push_back(std::string(caption) + ": " + text); }

const std::string kFolder = std::string(TALLEX_PROGRAM_DIR) + "/";

TEST(Exports, CatalogueQueries)
{
    ASSERT_EQ(TLX_LoadNHRList(kFolder.c_str()), 0);
    // Starting from -1 shows that the zeros expected below were written by the call.
    int items = -1, key1 = -1, key2 = -1, length = -1, type = -1;
    ASSERT_EQ(TLX_GetNumItemsAndKeyIDs(2305005, &items, &key1, &key2), 1);
    EXPECT_EQ(items, 13);
    EXPECT_EQ(key1, 0);
    EXPECT_EQ(key2, 0);
    ASSERT_EQ(TLX_GetNumItemsLengthTypeAndKeyIDs(2201053, &items, &length, &type, &key1, &key2), 1);
    EXPECT_EQ(items, 1);
    EXPECT_EQ(length, 1);
    EXPECT_EQ(type, 1);
    EXPECT_EQ(key1, 2010);
    EXPECT_EQ(key2, 2019);
    items = -7;
    EXPECT_EQ(TLX_VBGetNumItemsAndKeyIDs(2399999, &items, &key1, &key2), 0);
    EXPECT_EQ(items, -7); // nothing written on a miss
}

// Runs one path through the library: write a report file and a key object file with the same base
// name, load the key objects, take a component name from them and use that name as the key of a
// result query.
TEST(Exports, ResultsKeyObjectsAndMessagesThroughTheLibrary)
{
    tallex::test::ScratchDir dir;
    std::string base = dir.file("Office - Baseline");
    zefsim::ReportFileWriter erp("ZS-1.0");
    for (auto [rate, bill] : {std::pair{"ELEC RATE", 1200.0f}, std::pair{"GAS RATE", 300.0f}}) {
        int32_t i = erp.beginReport(3005, "UTILITY RATE", rate);
        erp.restartRecord(i);
        std::vector<zefsim::Word> row(13, zefsim::floatWord(0));
        // Index 12 is the 13th word of the row, which result 3005013 asks for by its code 13.
        row[12] = zefsim::floatWord(bill);
        erp.dataRecord(i, 1, row);
        erp.endRecord(i);
    }
    ASSERT_TRUE(erp.write(base + ".erp"));
    zefsim::KeyObjectFileWriter nhk;
    nhk.add(2005, "UTILITY-RATE", {{"ELEC RATE", 3}, {"GAS RATE", 4}});
    ASSERT_TRUE(nhk.write(base + ".NHK"));

    ASSERT_EQ(TLX_LoadNHKData(base.c_str()), 0);
    ASSERT_EQ(TLX_GetNumComponents(2005, 3), 1);
    char name[33];
    // Object 4 is GAS RATE; 8 is the length of that name without its closing zero.
    ASSERT_EQ(TLX_GetComponentName(2005, 4, 0, name, sizeof name), 8);
    float bill = 0;
    ASSERT_EQ(TLX_GetSingleResult(kFolder.c_str(), base.c_str(), 3005013, &bill, 1, name, nullptr), 1);
    EXPECT_EQ(bill, 300.0f);
    MultResultsType qs[2] = {};
    qs[0].ResultID = qs[1].ResultID = 3005013;
    std::strcpy(qs[0].Name, "ELEC RATE");
    std::strcpy(qs[1].Name, "GAS RATE");
    float bills[2];
    ASSERT_EQ(TLX_VBGetMultipleResult(kFolder.c_str(), base.c_str(), 2, bills, 2, 2, qs), 2);
    EXPECT_EQ(bills[0], 1200.0f);
    EXPECT_EQ(bills[1], 300.0f);
    char version[9];
    EXPECT_EQ(TLX_GetResultFileZEF2Version((base + ".erp").c_str(), version, sizeof version), 6);

    // Installed just before the failing load, so the messages of the calls above do not count.
    TLX_SetMessageHandler(&collect);
    tallex::test::writeText(dir.path() / "bad.NHK", "KEYOBJ 2005 \"rate\" 1\n");
    EXPECT_EQ(TLX_VBLoadNHKData(dir.file("bad").c_str()), -2);
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_NE(g_messages[0].find("Unexpected Error Reading NHK File: "), std::string::npos);
    // Taken out again so that later tests do not add to g_messages.
    TLX_SetMessageHandler(nullptr);
    EXPECT_EQ(TLX_GetDayOfWeek(2000, 1, 1, 1), 7);
}

TEST(Exports, HourlyQueryWithoutFilterArgument)
{
    tallex::test::ScratchDir dir;
    std::string base = dir.file("run");
    zefsim::HourlyFileWriter w(2001);
    w.addBlock({{"EM1", 2085, {20}}});
    float v[] = {42.0f};
    // Hour 1 of 1 January fills index 0. No other hour is written, so the rest of the year must
    // come back as missing, not as the 0 the vector starts with.
    w.addHour(2001, 1, 1, 1, v);
    ASSERT_TRUE(w.write(base + ".sin"));
    std::vector<float> values(8760, 0.0f);
    HourlyKeyType* noKey = nullptr;
    ASSERT_EQ(
        TLX_VBGetSingleHourlyResult(kFolder.c_str(), base.c_str(), 4, 2085, 20, values.data(), 8760, "EM1", noKey),
        8760);
    EXPECT_EQ(values[0], 42.0f);
    EXPECT_EQ(values[1], TLX_MISSING_VALUE);
}

// A result file that is a folder, a pipe or a huge sparse file is refused
// with a failure code at once: the call neither waits on the pipe, nor reads
// gigabytes, nor lets an exception through to the host.
TEST(Exports, ResultFilesThatAreNoFilesAreRefused)
{
    namespace fs = std::filesystem;
    tallex::test::ScratchDir dir;
    struct Case
    {
        const char* what;
        std::function<void(const fs::path&)> make;
        int result; // of the hourly and the report query
    };
    const Case cases[] = {
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, TLX_ERR_NO_FILE},
        {"pipe", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); }, TLX_ERR_NO_FILE},
        {"huge",
            [](const fs::path& p) {
                // The temporary stream closes at the end of this statement, so the byte is in the
                // file before it is resized.
                std::ofstream(p).put('x');
                // The cast makes the shift 64-bit: 64 << 30 is 2 to the power 36, too large for a
                // 32-bit int.
                fs::resize_file(p, std::uintmax_t(64) << 30);
            },
            TLX_ERR_READ},
    };
    std::vector<float> values(8760);
    for (const Case& c : cases) {
        const std::string base = dir.file(c.what);
        // The hourly query reads the .sin file and the report query the .srp file, so both get the
        // same bad object.
        c.make(base + ".sin");
        c.make(base + ".srp");
        EXPECT_EQ(TLX_VBGetSingleHourlyResult(
                      kFolder.c_str(), base.c_str(), 4, 2085, 20, values.data(), 8760, "EM1", nullptr),
            c.result)
            << c.what;
        EXPECT_EQ(
            TLX_GetSingleResult(kFolder.c_str(), base.c_str(), 2305001, values.data(), 1, nullptr, nullptr), c.result)
            << c.what;
    }
}

} // namespace
