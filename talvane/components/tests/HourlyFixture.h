// The office test building with hourly reports and report blocks added, and
// a small table of hourly variables for spaces and the global family.
#pragma once

#include "modax/Symbols.h"
#include "talvane/tests/OfficeScreens.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace hourly_test {

// Two blocks used by reports (one of them by both), two used by none.
inline constexpr const char* kHourlyInput = R"(
"Space Temps" = REPORT-BLOCK
   VARIABLE-TYPE = "Office 2"
   VARIABLE-LIST = (8, 6) ..
"Shared" = REPORT-BLOCK
   VARIABLE-TYPE = GLOBAL
   VARIABLE-LIST = (1, 2) ..
"Globals" = REPORT-BLOCK
   VARIABLE-TYPE = GLOBAL
   VARIABLE-LIST = (3) ..
"Unused" = REPORT-BLOCK
   VARIABLE-TYPE = GLOBAL
   VARIABLE-LIST = (1) ..
"Hourly A" = HOURLY-REPORT
   TYPE = STANDARD
   REPORT-BLOCK = ("Space Temps", "Shared") ..
"Hourly B" = HOURLY-REPORT
   TYPE = STANDARD
   REPORT-BLOCK = ("Shared") ..
)";

// The variables of spaces (report type 70) and of the global family (114).
inline constexpr const char* kSeries = "\"S\", 1070, 6, \"Space temperature\"\n"
                                       "\"S\", 1070, 7, \"*Hidden\"\n"
                                       "\"S\", 1070, 8, \"Space load\"\n"
                                       "\"S\", 1070, 9, \"Lights\"\n"
                                       "\"S\", 2114, 1, \"Dry-bulb\"\n"
                                       "\"S\", 2114, 2, \"Wet-bulb\"\n"
                                       "\"S\", 2114, 3, \"Wind speed\"\n"
                                       "\"END_SYMBOL_TABLE\"\n";

// Loads the office with the hourly components (withHourly) and the
// variable table: true when it all worked.
inline bool loadHourlyOffice(propscreens_test::OfficeScreens& office, bool withHourly = true)
{
    if (!office.load())
        return false;
    std::ifstream in(office.dir.path() / "office.inp");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (withHourly)
        text.insert(text.rfind("END .."), kHourlyInput);
    std::ofstream(office.dir.path() / "hourly.inp") << text;
    if (!office.read("hourly.inp"))
        return false;
    // The tables are read with a settings file that names a keyword file
    // for their caches, then the library's own settings are taken back.
    const auto& d = office.dir.path();
    std::ofstream(d / "Symbols.txt") << "\"END_SYMBOL_TABLE\"\n";
    std::ofstream(d / "HourlySeries.txt") << kSeries;
    std::ofstream(d / "Modax32.INI") << "[files]\nBDLKeyFile=BDLKEY.BIN\n";
    std::filesystem::copy_file(TALVANE_ENGINE_DIR "/BDLKEY.BIN", d / "BDLKEY.BIN");
    const std::string ini = Modax_GetIniFileName();
    const std::string folder = ini.substr(0, ini.rfind('/') + 1);
    Modax32_Init(std::filesystem::relative(d / "Modax32.INI", folder).c_str());
    const int loaded = Modax32_LoadSymbolData(0, d.c_str());
    Modax32_Init(ini.substr(folder.size()).c_str());
    return loaded == 1;
}

// Loads the variable table the program ships, with the library's shipped
// settings, from a copy of the engine folder's files in `folder`: true when
// the table loaded and its cache was written.
inline bool loadShippedSeries(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    for (const char* name : {"HourlySeries.txt", "BDLKEY.BIN"})
        fs::copy_file(fs::path(TALVANE_ENGINE_DIR) / name, folder / name, fs::copy_options::overwrite_existing);
    Modax32_Init("Modax32.INI");
    Modax32_LoadSymbolData(0, folder.c_str());
    CBDLSymTypeArray* spaces = nullptr;
    return Modax32_GetHourlyResultSeriesArray(spaces, 70) == 1 && fs::exists(folder / "HourlySeries.bin");
}

} // namespace hourly_test
