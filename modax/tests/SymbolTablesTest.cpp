// The Symbols and HourlySeries tables, their text files and their caches.
#include "modax/Modax32.h"
#include "modax/Symbols.h"

#include "common/MessageBox.h"
#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;

void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

class SymbolTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        quiet = std::make_unique<talvane::common::ScopedMessageBoxHandler>(
            [](const MessageBoxRequest&) { return reply::kOk; });
        // The library's INI file is named relative to the library's folder.
        const std::string ini = Modax_GetIniFileName();
        folder = ini.substr(0, ini.rfind('/') + 1);
        write(dir.path() / "Modax32.INI", "[files]\nBDLKeyFile=BDLKEY.BIN\n");
        // Without processor tables the start fails, but the INI name is taken.
        Modax32_Init(fs::relative(dir.path() / "Modax32.INI", folder).c_str());
        ASSERT_TRUE(fs::equivalent(Modax_GetIniFileName(), dir.path() / "Modax32.INI"));
        write(dir.path() / "BDLKEY.BIN", "keys");
        write(dir.path() / "Symbols.txt",
            "; display names\n\"A\", 108, 1, \"Conditioned\"\n\"B\", 108, 2, \"Plenum\"\n"
            "\"C\", 12, 70000, \"Big\"\n\"END_SYMBOL_TABLE\"\n");
        write(dir.path() / "HourlySeries.txt",
            "\"S\", 2068, 1, \"Zone temperature\"\n\"S\", 2010, 3, \"Outdoor dry-bulb\"\n\"END_SYMBOL_TABLE\"\n");
    }
    void TearDown() override { Modax32_Init("Modax32.INI"); }
    std::string symbol(int value, int type)
    {
        char text[64] = "?";
        return Modax32_GetSymbolString(value, type, text) ? text : "";
    }
    // Changes a file's text, keeping its size and time.
    void replaceKeepingStatus(const fs::path& path, const std::string& text)
    {
        const auto time = fs::last_write_time(path);
        ASSERT_EQ(fs::file_size(path), text.size());
        write(path, text);
        fs::last_write_time(path, time);
    }
    talvane::testing::TempDir dir{"modaxsym"};
    std::unique_ptr<talvane::common::ScopedMessageBoxHandler> quiet;
    std::string folder;
};

TEST_F(SymbolTables, ReadsTheTextFilesAndMapsReportTypes)
{
    ASSERT_EQ(Modax32_LoadSymbolData(1, dir.path().c_str()), 1);
    EXPECT_TRUE(fs::exists(dir.path() / "Symbols.bin"));
    EXPECT_EQ(symbol(2, 108), "Plenum");
    EXPECT_EQ(symbol(3, 108), "");
    EXPECT_EQ(symbol(-1, 108), "");
    CBDLSymTypeArray* array = nullptr;
    EXPECT_EQ(Modax32_GetSymbolTypeArray(array, 108), 1);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->GetSize(), 2);
    for (const auto& [reportType, key] : {std::pair{68, 2068}, {2068, 0}, {10, 2010}, {2010, 2010}, {5002, 0}}) {
        EXPECT_EQ(Modax32_GetHourlyResultSeriesArray(array, reportType), key ? 1 : 0) << reportType;
        EXPECT_EQ(array ? array->GetKey() : 0, key) << reportType;
    }
}

TEST_F(SymbolTables, TheCacheServesUntilTheKeywordFileChanges)
{
    ASSERT_EQ(Modax32_LoadSymbolData(1, dir.path().c_str()), 1);
    EXPECT_EQ(symbol(70000, 12), "Big"); // read from the text
    replaceKeepingStatus(dir.path() / "Symbols.txt",
        "; display names\n\"A\", 108, 1, \"Conditioned\"\n\"B\", 108, 2, \"Attics\"\n"
        "\"C\", 12, 70000, \"Big\"\n\"END_SYMBOL_TABLE\"\n");
    ASSERT_EQ(Modax32_LoadSymbolData(1, dir.path().c_str()), 1);
    EXPECT_EQ(symbol(2, 108), "Plenum"); // from the cache, which keeps 16 bits
    EXPECT_EQ(symbol(70000 % 65536, 12), "Big");
    EXPECT_EQ(symbol(70000, 12), "");

    const auto key = dir.path() / "BDLKEY.BIN";
    fs::last_write_time(key, fs::last_write_time(key) + std::chrono::seconds(5));
    ASSERT_EQ(Modax32_LoadSymbolData(1, dir.path().c_str()), 1);
    EXPECT_EQ(symbol(2, 108), "Attics"); // the text file read again
    EXPECT_EQ(symbol(70000, 12), "Big");
}

TEST_F(SymbolTables, EmptyTablesDamagedCachesAndBadText)
{
    write(dir.path() / "Symbols.txt", "\"END_SYMBOL_TABLE\"\n\"A\", 108, 1, \"Conditioned\"\n");
    ASSERT_EQ(Modax32_LoadSymbolData(1, dir.path().c_str()), 1);
    CBDLSymTypeArray* array = nullptr;
    EXPECT_EQ(Modax32_GetSymbolTypeArray(array, 108), 0);
    EXPECT_EQ(fs::file_size(dir.path() / "Symbols.bin"),
        2 * (1 + 11 + 4 + 4) + 2u - 1u); // two headers ("Symbols.txt", "BDLKEY.BIN") and no arrays
    // A damaged cache is rebuilt from the text.
    write(dir.path() / "HourlySeries.bin", "damaged");
    ASSERT_EQ(Modax32_LoadSymbolData(1, dir.path().c_str()), 1);
    EXPECT_EQ(Modax32_GetHourlyResultSeriesArray(array, 10), 1);

    // A type that is no number: the reader's error with file, line and column.
    write(dir.path() / "Symbols.txt", "\"A\", x, 1, \"N\"\n\"END_SYMBOL_TABLE\"\n");
    std::vector<std::string> shown;
    talvane::common::ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
        shown.push_back(r.text);
        return reply::kOk;
    });
    EXPECT_EQ(Modax32_LoadSymbolData(1, dir.path().c_str()), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("Symbols.txt"), std::string::npos) << shown[0];
    EXPECT_EQ(Modax32_GetSymbolTypeArray(array, 108), 0);
    // Without a keyword file there is nothing to check a cache against.
    fs::remove(dir.path() / "BDLKEY.BIN");
    fs::remove(dir.path() / "HourlySeries.bin");
    EXPECT_EQ(Modax32_LoadSymbolData(0, dir.path().c_str()), 0);
}

} // namespace
