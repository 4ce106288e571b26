// Every number the program's own tables fix for the BDL language, checked against the
// generated keyword table file through the same reader the lookups use.
// The facts are written out here on purpose (not taken from the generated
// header): a change of the definition that moves one of them must fail.
#include "tools/bdlkeyc/tests/TestTables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace bdltest {

// The table is loaded on the first call and kept in a function-local static, so all tests share
// one copy. The reference stays valid until the program ends, and so the tests can hold on to it.
// If load throws, the static stays uninitialised and the next call tries again.
const kevrin::Dictionary& english()
{
    static const kevrin::Dictionary d = kevrin::Dictionary::load(TALVANE_BDLKEY_FILE);
    return d;
}
// Works like english() but has its own static and its own file, so a test that asks for only one
// of the two dictionaries doesn't load the other.
const kevrin::Dictionary& metric()
{
    static const kevrin::Dictionary d = kevrin::Dictionary::load(TALVANE_BDLKEYM_FILE);
    return d;
}

// Turns a keyword name into its table entry, or nullptr when the command has no such keyword.
// Callers that dereference the result should assert on it first, so that a missing name is
// reported as a failed fact and not as a crash.
const kevrin::KeywordInfo* keyword(const kevrin::Dictionary& d, int command, const std::string& name, int set)
{
    // Keyword numbers count from 1, which leaves 0 free to mean that the name was not found.
    const int k = d.keywordIndex(command, name, set);
    return k ? d.keyword(k) : nullptr;
}

// Gives the 1-based position of the keyword in the value array of its command. A missing keyword
// gives 0, which no expected position equals, so a plain EXPECT_EQ on the result also catches the
// missing name.
int position(const kevrin::Dictionary& d, int command, const std::string& name)
{
    const kevrin::KeywordInfo* k = keyword(d, command, name);
    return k ? k->position() : 0;
}

// Reads one word of a command's default arrays. There are four arrays of N words for each TYPE
// code, one group after the other. t and p count from 1 but k counts from 0 to 3; a larger k would
// run into the group of the next TYPE. The command number must exist, as the entry is dereferenced
// unchecked.
int32_t defaultArrayWord(const kevrin::Dictionary& d, int command, int t, int k, int p)
{
    const auto w = d.command(command)->row();
    // Both values are held as 64-bit integers, so the offset computed from them is 64-bit too and
    // can't overflow an int on the way.
    const int64_t P = w.defaultArrays(), N = w.defaultLength();
    // With N = 27, t = 2, k = 1 and p = 3 this reads word P + 27 * (4 + 1) + 2 = P + 137, the
    // third word of the second array of TYPE 2.
    return d.image().defaultWord(P + N * (4 * (t - 1) + k) + p - 1);
}

} // namespace bdltest

namespace {

using bdltest::english;

// Re-encodes a single-byte label as UTF-8 so that it can be compared with the expected text. ASCII
// bytes pass through unchanged; for a higher byte its value is used directly as the code point and
// written as two bytes. An empty string stays empty.
std::string fromCp1252(const std::string& s)
{
    std::string out;
    // The loop variable must be unsigned: where plain char is signed, a byte such as 0xB0 would be
    // negative, pass the test against 0x80 and be copied without conversion.
    for (unsigned char c : s) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // For a byte of 0x80 or more, c >> 6 is 2 or 3, so the lead byte is 0xC2 or 0xC3 and
            // two bytes are always enough. The degree sign 0xB0 becomes 0xC2 followed by 0x80 |
            // 0x30 = 0xB0.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

#include "tools/bdlkeyc/tests/UnitLabels.inc"

// Checks the pairing in both directions, number to name and name to number, because a name that
// also occurs at another command could pass the first check and still be looked up wrongly.
TEST(TableFacts, CommandNumbersAndNames)
{
    struct Fact
    {
        int number;
        const char* name;
    };
    const Fact facts[] = {
        {1, "SCHEDULE"},
        {2, "WEEK-SCHEDULE"},
        {3, "DAY-SCHEDULE"},
        {4, "SITE-PARAMETERS"},
        {5, "BUILDING-SHADE"},
        {6, "CONSTRUCTION"},
        {7, "GLASS-TYPE"},
        {8, "SPACE"},
        {10, "EXTERIOR-WALL"},
        {12, "WINDOW"},
        {13, "INTERIOR-WALL"},
        {14, "UNDERGROUND-WALL"},
        {16, "SET-DEFAULT"},
        {17, "DESIGN-DAY"},
        {18, "LOADS-REPORT"},
        {19, "LAYERS"},
        {20, "MATERIAL"},
        {21, "REPORT-BLOCK"},
        {22, "HOURLY-REPORT"},
        {23, "TITLE"},
        {24, "RUN-PERIOD"},
        {28, "PARAMETER"},
        {33, "DOOR"},
        {37, "WALL-PARAMETERS"},
        {38, "FIXED-SHADE"},
        {39, "HOLIDAYS"},
        {40, "POLYGON"},
        {41, "FLOOR"},
        {42, "BUILD-PARAMETERS"},
        {43, "SCHEDULE-QV"},
        {44, "WEEK-SCHEDULE-QV"},
        {45, "DAY-SCHEDULE-QV"},
        {46, "RUN-PERIOD-QV"},
        {47, "GLASS-TYPE-CODE"},
        {48, "SYSTEM"},
        {55, "ZONE"},
        {59, "SYSTEMS-REPORT"},
        {61, "CURVE-FIT"},
        {63, "PUMP"},
        {64, "CIRCULATION-LOOP"},
        {65, "CHILLER"},
        {66, "BOILER"},
        {67, "DW-HEATER"},
        {68, "HEAT-REJECTION"},
        {70, "ELEC-GENERATOR"},
        {71, "THERMAL-STORAGE"},
        {72, "HEAT-EXCHANGER"},
        {75, "ELEC-METER"},
        {76, "FUEL-METER"},
        {77, "STEAM-METER"},
        {78, "CHW-METER"},
        {79, "MASTER-METERS"},
        {81, "PLANT-REPORT"},
        {82, "GROUND-LOOP-HX"},
        {83, "LUMINAIRE-TYPE"},
        {84, "LIGHTING-SYSTEM"},
        {85, "LAMP-TYPE"},
        {87, "BASELINE"},
        {88, "ECONOMICS-REPORT"},
        {89, "UTILITY-RATE"},
        {90, "BLOCK-CHARGE"},
        {92, "WINDOW-LAYER"},
        {93, "COMPLIANCE"},
    };
    const auto& d = english();
    // The total covers the numbers missing from the list above as well, such as 9, 11 and 15, so
    // adding or dropping any command fails here even when the listed ones keep their numbers.
    EXPECT_EQ(d.numCommands(), 102);
    for (const Fact& f : facts) {
        // An ASSERT leaves the test at once, which keeps the next line from dereferencing a null
        // entry.
        ASSERT_NE(d.command(f.number), nullptr) << f.number;
        EXPECT_EQ(d.command(f.number)->name, f.name) << "command " << f.number;
        EXPECT_EQ(d.commandIndex(f.name), f.number) << f.name;
    }
    // Names of at most 13 characters where the writers append "-QV".
    for (int c : {1, 2, 3, 24})
        EXPECT_LE(d.command(c)->name.size(), 13u);
    // Commands the refrigeration writer and the generators look up by name.
    for (const char* name : {"REFG-SYSTEM", "CONDENSER", "SUBCOOLER", "REFG-CIRCUIT", "SUCTION-GROUP", "DESUPERHEATER",
             "COMPRESSOR", "PROCESS-LOAD", "COMPLIANCE-DHW"})
        EXPECT_NE(d.commandIndex(name), 0) << name;
}

// Pins three numbers of the command rows: the kind code, the processing class and, for aliases,
// the link to the command they stand for. Each list holds pairs that start with the command
// number.
TEST(TableFacts, KindCodesClassesAndAliases)
{
    const auto& d = english();
    const std::pair<int, int> kinds[] = {{2, 75}, {3, 74}, {7, 54}, {8, 70}, {10, 20}, {12, 50}, {13, 46}, {14, 40},
        {33, 55}, {48, 10}, {55, 19}, {63, 61}, {64, 62}, {65, 63}, {66, 64}, {67, 65}, {68, 66}, {70, 68}, {71, 69},
        {75, 85}, {76, 86}, {77, 87}, {78, 88}, {89, 5}, {90, 6}, {91, 7}};
    for (auto [c, kind] : kinds)
        EXPECT_EQ(d.command(c)->row().kindCode(), kind) << "kind code of command " << c;
    // A vector and not an array, because the long run of commands that share class 57 is appended
    // below.
    std::vector<std::pair<int, int>> classes = {{1, 1}, {2, 2}, {3, 3}, {24, 5}, {8, 10}, {12, 14}, {16, 18}, {28, 21},
        {33, 33}, {37, 37}, {48, 50}, {55, 52}, {101, 54}, {11, 12}, {15, 17}, {35, 35}, {36, 36}, {14, 16}};
    // Commands 63 to 80 all have class 57, and so does 82. Number 81, a report command, lies
    // between them and is left out on purpose, so the range can't simply be extended to 82.
    for (int c = 63; c <= 80; ++c)
        classes.emplace_back(c, 57);
    classes.emplace_back(82, 57);
    for (auto [c, cls] : classes)
        EXPECT_EQ(d.command(c)->row().processingClass(), cls) << "class of command " << c;
    // Each pair is the alias and its target. Number 43, SCHEDULE-QV, stands for 1, SCHEDULE.
    const std::pair<int, int> aliases[] = {
        {11, 10}, {15, 14}, {35, 10}, {36, 10}, {43, 1}, {44, 2}, {45, 3}, {46, 24}, {101, 3}};
    for (auto [c, target] : aliases) {
        // An alias row keeps its target as a negative number in the capacity field, so 43 holds -1
        // there. The sign is what tells an alias from a real capacity.
        EXPECT_EQ(d.command(c)->row().capacity(), -target) << "alias " << c;
        // The reader has to turn that negative number into a plain target; code that skips aliases
        // relies on it by comparing target with the command's own number.
        EXPECT_EQ(d.command(c)->target, target);
    }
    // No command uses kind 99 (report codes) or 71.
    for (int c = 1; c <= d.numCommands(); ++c) {
        EXPECT_NE(d.command(c)->row().kindCode(), 99);
        EXPECT_NE(d.command(c)->row().kindCode(), 71);
    }
}

// Fixes where each keyword's value sits in the array of its command. A position is the 1-based
// first word and len the number of words from there: VALUES of DAY-SCHEDULE starts at 2 with 24
// words, fills 2 to 25, and so SCALE follows at 26.
TEST(TableFacts, ValuePositions)
{
    struct Fact
    {
        int command;
        const char* keyword;
        int pos;
        int type; // 0: not checked
        int len; // 0: not checked
        // Zero can't mark this field as unchecked, because 0 is a real expected value: the TYPE
        // rows below demand it.
        int uc; // -1: not checked
    };
    // Only the irregular positions are spelled out. Those that follow a pattern, for walls,
    // openings and polygon vertices, are appended after the list and run through the same loop.
    std::vector<Fact> facts = {
        // schedules
        {1, "TYPE", 1, 2, 1, 0},
        {1, "GROUP", 2, 0, 0, -1},
        {1, "MONTH", 3, 0, 0, -1},
        {1, "DAY", 4, 0, 0, -1},
        {1, "WEEK-SCHEDULES", 5, 0, 0, -1},
        {2, "TYPE", 1, 2, 1, 0},
        {2, "DAY-SCHEDULES", 2, 0, 10, -1},
        {3, "TYPE", 1, 2, 1, 0},
        {3, "VALUES", 2, 1, 24, -1},
        {3, "SCALE", 26, 0, 0, -1},
        {3, "BIAS", 27, 0, 0, -1},
        // constructions and glazing
        {6, "TYPE", 1, 2, 1, 0},
        {6, "ABSORPTANCE", 2, 1, 1, -1},
        {6, "ROUGHNESS", 3, 0, 1, -1},
        {6, "WALL-PARAMETERS", 4, 0, 1, -1},
        {6, "U-VALUE", 5, 1, 1, 6},
        {6, "LAYERS", 6, 0, 1, -1},
        {7, "TYPE", 1, 2, 1, 0},
        {7, "GLASS-TYPE-CODE", 2, 0, 1, -1},
        {7, "SHADING-COEF", 3, 1, 1, -1},
        {7, "GLASS-CONDUCT", 4, 1, 1, 6},
        {7, "VIS-TRANS", 5, 1, 1, -1},
        {7, "NUMBER-OF-PANES", 19, 0, 1, -1},
        {19, "INSIDE-FILM-RES", 1, 0, 1, -1},
        {19, "MATERIAL", 2, 0, 10, -1},
        {19, "THICKNESS", 12, 0, 10, -1},
        {20, "THICKNESS", 1, 1, 1, -1},
        {20, "CONDUCTIVITY", 2, 1, 1, -1},
        {20, "DENSITY", 3, 1, 1, -1},
        {20, "SPECIFIC-HEAT", 4, 1, 1, -1},
        {20, "RESISTANCE", 5, 1, 1, -1},
        {92, "TYPE", 1, 2, 1, 0},
        {92, "VIS-TRANS", 12, 0, 1, -1},
        {92, "IR-TRANS", 21, 0, 1, -1},
        {92, "EMISS-FRONT", 22, 0, 1, -1},
        {92, "EMISS-BACK", 23, 0, 1, -1},
        {92, "SLAT-ANGLE-MIN", 25, 0, 1, -1},
        {92, "SLAT-ANGLE-MAX", 26, 0, 1, -1},
        {92, "BLIND-COVER-MIN", 27, 0, 1, -1},
        {92, "BLIND-COVER-MAX", 28, 0, 1, -1},
        {92, "SLAT-SEPARATION", 30, 0, 1, -1},
        {92, "THICKNESS", 31, 0, 1, -1},
        {92, "GAS-COND", 32, 0, 1, -1},
        {92, "GAS-PR-T", 39, 0, 1, -1},
        {92, "SLAT-ANGLE", 40, 0, 1, -1},
        {92, "BLIND-COVER", 41, 0, 1, -1},
        {47, "NLAYER", 17, 0, 1, -1},
        {47, "GAPS-THICK", 18, 0, 4, -1},
        {47, "GAPS-COND", 22, 0, 4, -1},
        {47, "GAPS-DPR", 50, 0, 4, -1},
        {47, "TSOL", 54, 0, 11, -1},
        {47, "TVIS", 65, 0, 11, -1},
        {47, "ABS-1", 76, 0, 11, -1},
        {47, "ABS-5", 120, 0, 11, -1},
        {47, "RBSOL-HEMI", 131, 0, 1, -1},
        {47, "RBVIS-HEMI", 132, 0, 1, -1},
        {47, "SHDCOF", 133, 0, 1, -1},
        {47, "PANES-TIR", 134, 0, 5, -1},
        {47, "PANES-EMIS-F", 139, 0, 5, -1},
        {47, "PANES-EMIS-B", 144, 0, 5, -1},
        {47, "PANES-THICK", 149, 0, 5, -1},
        {47, "PANES-COND", 154, 0, 5, -1},
        {47, "U-CENTER", 162, 0, 1, -1},
        // SPACE
        {8, "X", 1, 1, 1, 15},
        {8, "Y", 2, 1, 1, 15},
        {8, "Z", 3, 1, 1, 15},
        {8, "AZIMUTH", 4, 1, 1, -1},
        {8, "HEIGHT", 5, 1, 1, -1},
        {8, "AREA", 6, 1, 1, 9},
        {8, "VOLUME", 7, 1, 1, 10},
        {8, "WIDTH", 11, 1, 1, -1},
        {8, "DEPTH", 12, 1, 1, -1},
        {8, "SPACE-CONDITIONS", 13, 0, 1, -1},
        {8, "FLOOR-WEIGHT", 14, 1, 1, 27},
        {8, "FURN-FRACTION", 16, 0, 1, -1},
        {8, "WEIGHTING-FACTOR", 17, 0, 1, -1},
        {8, "ZONE-TYPE", 18, 2, 1, 0},
        {8, "LIGHTING-KW", 58, 0, 5, -1},
        {8, "TASK-LIGHTING-KW", 68, 0, 1, -1},
        {8, "EQUIPMENT-KW", 69, 0, 5, -1},
        {8, "LIGHTING-W/AREA", 91, 0, 5, -1},
        {8, "TASK-LT-W/AREA", 96, 0, 1, -1},
        {8, "EQUIPMENT-W/AREA", 97, 0, 5, -1},
        {8, "FURN-WEIGHT", 102, 0, 1, 27},
        {8, "DAYLIGHTING", 103, 0, 1, -1},
        {8, "LIGHT-REF-POINT1", 104, 0, 3, -1},
        {8, "LIGHT-REF-POINT2", 107, 0, 3, -1},
        {8, "LIGHT-SET-POINT1", 112, 0, 1, -1},
        {8, "VIEW-AZIMUTH", 116, 0, 1, -1},
        {8, "MULTIPLIER", 151, 0, 1, -1},
        {8, "SUNSPACE", 153, 0, 1, -1},
        {8, "POLYGON", 186, 0, 1, -1},
        {8, "LIGHTING-SYSTEM", 187, 0, 5, -1},
        {8, "NO-OF-LUMINAIRES", 192, 0, 5, -1},
        {8, "LTG-CAVITY-DEPTH", 197, 0, 5, -1},
        {8, "WORK-PLANE-HT", 202, 0, 1, -1},
        {8, "ELEC-ILLUMINANCE", 203, 0, 5, -1},
        {8, "LTG-SPEC-METHOD", 208, 0, 1, -1},
        // walls: origin K+1..K+3, height, width, azimuth, tilt, location, polygon (K = 12, 13, 8)
        {10, "CONSTRUCTION", 1, 0, 1, -1},
        {10, "MULTIPLIER", 11, 0, 1, -1},
        {10, "SHADING-SURFACE", 22, 0, 1, -1},
        {13, "NEXT-TO", 1, 3, 1, -1},
        {13, "AREA", 2, 1, 1, 9},
        {13, "CONSTRUCTION", 3, 0, 1, -1},
        {13, "INT-WALL-TYPE", 12, 2, 1, -1},
        {14, "AREA", 1, 1, 1, 9},
        {14, "CONSTRUCTION", 2, 0, 1, -1},
        {14, "MULTIPLIER", 7, 0, 1, -1},
        // openings: X, Y, HEIGHT, WIDTH, SETBACK from base 11 (window) or 9 (door); devices from 32 / 14
        {12, "GLASS-TYPE", 1, 0, 1, -1},
        {12, "WIN-SPEC-METHOD", 8, 0, 1, -1},
        {12, "FRAME-WIDTH", 9, 0, 1, -1},
        {12, "MULTIPLIER", 10, 0, 1, -1},
        {12, "GLASS-TYPE-SW", 28, 0, 1, -1},
        {12, "SWITCH-CONTROL", 29, 0, 1, -1},
        {12, "SWITCH-SET-LO", 30, 0, 1, -1},
        {12, "SWITCH-SET-HI", 31, 0, 1, -1},
        {12, "STRUCTURE", 64, 0, 9, -1},
        {12, "SLAT-CTRL", 75, 0, 1, -1},
        {12, "COVER-CTRL", 79, 0, 1, -1},
        {33, "CONSTRUCTION", 1, 0, 1, -1},
        {33, "MULTIPLIER", 8, 0, 1, -1},
        // shades
        {5, "X", 6, 0, 1, -1},
        {5, "Y", 7, 0, 1, -1},
        {5, "Z", 8, 0, 1, -1},
        {38, "X-REF", 6, 0, 1, -1},
        {38, "Y-REF", 7, 0, 1, -1},
        {38, "Z-REF", 8, 0, 1, -1},
        // floors, site, run
        {41, "MULTIPLIER", 1, 0, 1, -1},
        {41, "X", 2, 0, 1, -1},
        {41, "Y", 3, 0, 1, -1},
        {41, "Z", 4, 0, 1, -1},
        {41, "AZIMUTH", 5, 0, 1, -1},
        {41, "POLYGON", 7, 0, 1, -1},
        {41, "WIDTH", 12, 0, 1, -1},
        {41, "DEPTH", 13, 0, 1, -1},
        {42, "AZIMUTH", 1, 0, 1, -1},
        {42, "X-REF", 8, 0, 1, -1},
        {42, "Y-REF", 9, 0, 1, -1},
        {4, "TIME-ZONE", 3, 0, 1, -1},
        {17, "TYPE", 1, 2, 1, 0},
        {17, "MONTH", 10, 0, 1, -1},
        {17, "DAY", 11, 0, 1, -1},
        {17, "NUMBER-OF-DAYS", 15, 0, 1, -1},
        {24, "BEGIN-MONTH", 1, 0, 1, -1},
        {24, "BEGIN-DAY", 2, 0, 1, -1},
        {24, "BEGIN-YEAR", 3, 0, 1, -1},
        {24, "END-MONTH", 4, 0, 1, -1},
        {24, "END-DAY", 5, 0, 1, -1},
        {24, "END-YEAR", 6, 0, 1, -1},
        {39, "TYPE", 1, 2, 1, 0},
        {39, "MONTHS", 2, 0, 0, -1},
        {39, "DAYS", 3, 0, 0, -1},
        // titles and reports
        {23, "LINE-1", 1, 4, 10, -1},
        {23, "LINE-2", 11, 4, 10, -1},
        {23, "LINE-3", 21, 4, 10, -1},
        {23, "LINE-4", 31, 4, 10, -1},
        {23, "LINE-5", 41, 4, 10, -1},
        {21, "VARIABLE-TYPE", 1, 0, 1, -1},
        {21, "VARIABLE-LIST", 2, 0, 0, -1},
        {22, "TYPE", 1, 2, 1, 0},
        {22, "REPORT-BLOCK", 39, 0, 0, -1},
        {18, "VERIFICATION", 1, 0, 15, -1},
        {18, "SUMMARY", 16, 0, 15, -1},
        // the second half's fixed positions
        {64, "TYPE", 1, 2, 1, 0},
        {64, "SUBTYPE", 2, 0, 1, -1},
        {64, "PRIMARY-LOOP", 15, 0, 1, -1},
        {70, "TYPE", 1, 2, 1, 0},
        {89, "RATCHETS", 162, 0, 15, -1},
        {89, "BLOCK-CHARGES", 177, 0, 20, -1},
        {89, "RATCHETS-2", 225, 0, 15, -1},
        {90, "RATCHETS", 3, 0, 5, -1},
        {90, "TOU-SEASON-LINK", 8, 0, 2, -1},
        {90, "BLOCKS-ARE", 10, 0, 1, -1},
        {90, "BLOCK1-TYPE", 11, 0, 1, -1},
        {90, "BLOCK5-TYPE", 135, 0, 1, -1},
        {90, "LIMITS-1", 32, 0, 10, -1},
        {83, "CU-RCR-1", 19, 0, 9, -1},
        {83, "CU-RCR-5", 28, 0, 9, -1},
        {83, "CU-RCR-10", 37, 0, 9, -1},
        {83, "LAMPS/LUMINAIRE", 46, 0, 1, -1},
        {83, "LAMP-SIZE", 48, 0, 1, -1},
        {83, "MAINT-CATEGORY", 52, 0, 1, -1},
        {83, "ATMOSPHERE", 53, 0, 1, -1},
        {84, "LUMINAIRE-TYPE", 19, 0, 1, -1},
        {84, "LAMP-TYPE", 20, 0, 1, -1},
        {84, "LTG-CALC-METHOD", 21, 0, 1, -1},
        {84, "BALLAST-TYPE", 22, 0, 1, -1},
        {84, "COEF-OF-UTIL", 23, 0, 1, -1},
        {84, "TOT-LAMP-LUMENS", 25, 0, 1, -1},
        {84, "TOT-POWER-INPUT", 26, 0, 1, -1},
        {84, "CONFIGURATION", 27, 0, 1, -1},
        {85, "CATEGORY", 19, 0, 1, -1},
        {61, "TYPE", 1, 2, 1, 0},
        {61, "COEFFICIENTS", 5, 0, 6, -1},
        {61, "INDEPENDENT-1", 11, 0, 20, -1},
        {55, "SPACE", 158, 0, 1, -1},
    };
    // K is the position just before the block of nine geometry keywords. For the exterior wall K =
    // 12 puts X at 13 and POLYGON at 21, directly before SHADING-SURFACE at 22.
    const struct
    {
        int command, K;
    } walls[] = {{10, 12}, {13, 13}, {14, 8}};
    // The order matters: the index in this list is the keyword's offset within the block.
    const char* wallKw[] = {"X", "Y", "Z", "HEIGHT", "WIDTH", "AZIMUTH", "TILT", "LOCATION", "POLYGON"};
    for (auto w : walls)
        for (int i = 0; i < 9; ++i)
            facts.push_back({w.command, wallKw[i], w.K + 1 + i, 0, 1, -1});
    // Openings have two blocks, each given by the position before its first word. A window has X
    // to SETBACK at 12 to 16 and the shading devices at 33 to 45; a door has them at 10 to 14 and
    // 15 to 27.
    const struct
    {
        int command, base, devices;
    } openings[] = {{12, 11, 32}, {33, 9, 14}};
    const char* openKw[] = {"X", "Y", "HEIGHT", "WIDTH", "SETBACK"};
    // Also in position order, thirteen words in a row: five for the overhang and four for each
    // fin.
    const char* deviceKw[] = {"OVERHANG-A", "OVERHANG-B", "OVERHANG-W", "OVERHANG-D", "OVERHANG-ANGLE", "LEFT-FIN-A",
        "LEFT-FIN-B", "LEFT-FIN-H", "LEFT-FIN-D", "RIGHT-FIN-A", "RIGHT-FIN-B", "RIGHT-FIN-H", "RIGHT-FIN-D"};
    for (auto o : openings) {
        for (int i = 0; i < 5; ++i)
            facts.push_back({o.command, openKw[i], o.base + 1 + i, 0, 1, -1});
        for (int i = 0; i < 13; ++i)
            facts.push_back({o.command, deviceKw[i], o.devices + 1 + i, 0, 1, -1});
    }
    // A polygon vertex takes three words, so V1 starts at 1, V2 at 4 and V120 at 358. The last one
    // ends at 360, which is the full value length that ValueArrayLengths expects for command 40.
    for (int i = 1; i <= 120; ++i) {
        // The facts keep bare pointers into these strings, so the strings must outlive the loop
        // and must not move. Giving the vector its full size at once avoids any reallocation;
        // growing it with push_back would leave earlier pointers dangling. Entry 0 is unused.
        static std::vector<std::string> names(121);
        names[i] = "V" + std::to_string(i);
        // The pointer is taken only after the name has been assigned, since an assignment may
        // replace the string's buffer.
        facts.push_back({40, names[i].c_str(), 3 * (i - 1) + 1, 1, 3, 15});
    }
    const auto& d = english();
    for (const Fact& f : facts) {
        const kevrin::KeywordInfo* k = bdltest::keyword(d, f.command, f.keyword);
        // Ends the test at the first missing keyword, since the checks below dereference k. Wrong
        // positions, types, lengths and units don't stop the loop, so one run reports them all.
        ASSERT_NE(k, nullptr) << d.command(f.command)->name << " " << f.keyword;
        const std::string where = d.command(f.command)->name + " " + f.keyword;
        EXPECT_EQ(k->position(), f.pos) << where;
        if (f.type) {
            EXPECT_EQ(k->type(), f.type) << where;
        }
        if (f.len) {
            EXPECT_EQ(k->len(), f.len) << where;
        }
        if (f.uc >= 0) {
            EXPECT_EQ(k->units(), f.uc) << where;
        }
    }
}

// A keyword's number and its position are different things, because a value can take several
// words: SPACE of command 55 is keyword 144 but sits at position 158. This test pins the number,
// ValuePositions the position.
TEST(TableFacts, KeywordNumbers)
{
    struct Fact
    {
        int command;
        const char* keyword;
        int number; // 1-based keyword number in the first set
    };
    const Fact facts[] = {
        {8, "ZONE-TYPE", 18},
        {8, "SPACE-CONDITIONS", 13},
        {8, "FLOOR-WEIGHT", 14},
        {8, "WEIGHTING-FACTOR", 17},
        {6, "ROUGHNESS", 3},
        {6, "WALL-PARAMETERS", 4},
        {6, "U-VALUE", 5},
        {6, "LAYERS", 6},
        {48, "TYPE", 1},
        {48, "SYSTEM-CONTROL", 2},
        {48, "SYSTEM-EQUIPMENT", 7},
        {48, "RETURN-AIR-PATH", 17},
        {48, "DUCT-ZONE", 349},
        {48, "CONTROL-ZONE", 373},
        {55, "TYPE", 1},
        {55, "ZONE-CONTROL", 2},
        {55, "ZONE-TERMINAL", 4},
        {55, "TERMINAL-TYPE", 73},
        {55, "INDUCED-AIR-ZONE", 75},
        {55, "CASEWORK", 77},
        {55, "SPACE", 144},
    };
    const auto& d = english();
    for (const Fact& f : facts) {
        const int k = d.keywordIndex(f.command, f.keyword, 1);
        ASSERT_NE(k, 0) << f.keyword;
        // keywordIndex counts through the whole table, so the first keyword of the set is
        // subtracted to get a number within the command. If the set began at 500, index 517 would
        // be keyword 18.
        EXPECT_EQ(k - d.firstKeyword(f.command, 1) + 1, f.number) << d.command(f.command)->name << " " << f.keyword;
    }
    // Where the position pins the number as well: the system block needs the
    // last position in 454..1572, the zone block at most 353.
    const int sysLast = d.command(48)->row().valueLength();
    EXPECT_GE(sysLast, 454);
    EXPECT_LE(sysLast, 1572);
    EXPECT_LE(d.command(55)->row().valueLength(), 353);
    EXPECT_EQ(bdltest::position(d, 55, "CASEWORK"), 77);
    // With three words from position 77, CASEWORK fills 77 to 79.
    EXPECT_EQ(bdltest::keyword(d, 55, "CASEWORK")->len(), 3);
}

// Lengths are checked exactly where they are fixed and as a range elsewhere, so the definition can
// gain keywords within the limits without failing. Several lower limits equal the last position
// that ValuePositions demands, such as 79 for COVER-CTRL of the window and 27 for RIGHT-FIN-D of
// the door.
TEST(TableFacts, ValueArrayLengths)
{
    const auto& d = english();
    auto L = [&](int c) { return d.command(c)->row().valueLength(); };
    EXPECT_EQ(L(3), 27);
    // One word for TYPE and ten for DAY-SCHEDULES.
    EXPECT_EQ(L(2), 11);
    EXPECT_GE(L(1), 5);
    EXPECT_EQ(L(41), 24);
    // Five title lines of ten words each.
    EXPECT_EQ(L(23), 50);
    EXPECT_EQ(L(40), 360);
    // END-YEAR already sits at position 6, so this limit leaves no room for another value after
    // it.
    EXPECT_LE(L(24), 6);
    EXPECT_LE(L(8), 422);
    EXPECT_GE(L(8), 377);
    EXPECT_LE(L(12), 347);
    EXPECT_GE(L(12), 79);
    EXPECT_LE(L(33), 99);
    EXPECT_GE(L(33), 27);
    EXPECT_LE(L(10), 129);
    EXPECT_GE(L(10), 28);
    EXPECT_LE(L(13), 55);
    EXPECT_GE(L(13), 24);
    EXPECT_GE(L(14), 30);
    EXPECT_LE(L(14), 37);
    EXPECT_LE(L(4), 71);
    EXPECT_LE(L(42), 26);
    for (int c : {18, 59, 81, 88})
        EXPECT_LE(L(c), 37);
    EXPECT_GE(L(22), 39);
    EXPECT_LE(L(92), 49);
    EXPECT_GE(L(34), 31);
    EXPECT_EQ(L(17), 17);
    // Economics blocks carry at least 8 words beyond the values.
    for (int c : {86, 87, 89, 90, 91})
        EXPECT_GE(d.command(c)->row().extraWords(), 8 + L(c)) << c;
}

// Pins code-words by their absolute row in the symbol table. Inserting a word ahead of these rows
// shifts them and fails here, even if all names and codes are unchanged. CodeWordCodes covers the
// words that are found by name.
TEST(TableFacts, CodeWordRows)
{
    struct Fact
    {
        int row;
        const char* name; // "" when only the list and code are checked
        int kind;
        // The marker is -1 because 0 is a valid code, as row 971 shows.
        int code; // -1: not checked
    };
    // For some words the code equals the row, as with 1048 and 1053, so moving such a row would
    // also require a new code.
    std::vector<Fact> facts = {
        {423, "", 142, -1},
        {471, "", 142, -1},
        {473, "TEMPERATURE", 142, 6},
        {474, "", 142, -1},
        {894, "", 142, -1},
        {860, "STANDARD", 117, 1},
        {861, "AIR", 117, 2},
        {862, "ADIABATIC", 117, 3},
        {863, "INTERNAL", 117, 4},
        {872, "NONE", 118, -1},
        {880, "DAYLIGHT-LEVEL", 118, -1},
        {889, "", 108, -1},
        {890, "", 108, -1},
        {891, "", 108, -1},
        {892, "", 108, -1},
        {1272, "", 108, -1},
        {1273, "", 108, -1},
        {1274, "", 108, -1},
        {971, "GLASS-TYPE-INPUT", 119, 0},
        {977, "", 104, -1},
        {1048, "KWH/KW-LIMITSUM", 199, 1048},
        {1053, "CUMULATIVE", 198, 1053},
        {1055, "BLIND", 200, -1},
        {1056, "GLASS-LAYER", 200, -1},
        {1057, "GAP", 200, -1},
        {1058, "", 200, -1},
        {1061, "", 122, -1},
        {1066, "", 122, -1},
        {1064, "", 123, -1},
        {1067, "", 123, -1},
    };
    const char* days[] = {
        "MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN", "HOL", "WD", "WE", "WEH", "ALL", "HDD", "CDD"};
    // The day words fill rows 1 to 14 of the table, and row and code are the same number: MON is
    // 1, SUN is 7 and CDD is 14.
    for (int i = 0; i < 14; ++i)
        facts.push_back({i + 1, days[i], 101, i + 1});
    const auto& d = english();
    for (const Fact& f : facts) {
        // Tests for an empty name by its first character, so rows without a name are compared by
        // list and code only.
        if (*f.name) {
            EXPECT_EQ(d.symbolName(f.row), f.name) << "row " << f.row;
        }
        EXPECT_EQ(d.symbolKind(f.row), f.kind) << "row " << f.row;
        if (f.code >= 0) {
            EXPECT_EQ(d.symbolCode(f.row), f.code) << "row " << f.row;
        }
    }
    // The reset schedule's TYPE uses only hourly words 2-11: its code is above 10.
    EXPECT_GT(d.symbolCode(423), 10);
    // Rows kept for generated glass types and glass records are blank.
    for (int r = 1275; r <= 1354; ++r)
        ASSERT_EQ(d.symbolKind(r), 0) << r;
    // The table must really reach the last of the 80 reserved rows, 1275 to 1354, for the blank
    // check above to mean anything.
    EXPECT_GE(d.image().lengths.symbolRows, 1354);
}

// Looks words up by list and name, so their rows may move freely as long as the codes stay.
// Numbered names are checked at both ends: FLOOR-V1 has 11 and FLOOR-V120 has 130, ten more than
// the vertex number.
TEST(TableFacts, CodeWordCodes)
{
    struct Fact
    {
        int kind;
        const char* name;
        int code;
    };
    const Fact facts[] = {
        {100, "YES", 1},
        {105, "CONDITIONED", 1},
        {105, "UNCONDITIONED", 2},
        {105, "PLENUM", 3},
        {106, "POLYGON", 2},
        {107, "FLOOR-V1", 11},
        {107, "FLOOR-V120", 130},
        {108, "SPACE-V1", 11},
        {108, "SPACE-V120", 130},
        {103, "U-VALUE", 2},
        {104, "GLASS-TYPE-CODE", 2},
        {129, "OFFICIAL-US", 2},
        {129, "ALTERNATE", 3},
        {115, "LUMINAIRE-COUNT", 1},
        {115, "ILLUMINANCE", 2},
        {119, "WINDOW-LAYERS", 1},
        {109, "LIGHT", 1},
        {109, "HEAVY", 2},
        {142, "TEMPERATURE", 6},
        {169, "PRIMARY", 1},
        {169, "SECONDARY", 2},
        {160, "SVAV", 224},
        {131, "PLENUM-ZONES", 5},
        {194, "LUMINAIRE-LAMP", 0},
        {194, "LUMENS-POWER", 1},
        {116, "2", 2},
    };
    const auto& d = english();
    for (const Fact& f : facts) {
        const int row = d.symbolIndex(f.kind, f.name);
        // Row 0 means that the list has no such word. Stopping here keeps the code check from
        // reading a row that was never found.
        ASSERT_NE(row, 0) << f.name << " in list " << f.kind;
        EXPECT_EQ(d.symbolCode(row), f.code) << f.name;
    }
    // TYPE code-words carry the codes 1..|TYPE count| of their command.
    for (int c = 1; c <= d.numCommands(); ++c) {
        const auto w = d.command(c)->row();
        // Aliases are skipped because their target is checked under its own number, and commands
        // with a type count of 0 have nothing to compare.
        if (d.command(c)->target != c || w.typeCount() == 0)
            continue;
        // Relies on TYPE being the first keyword of the first set; the assertion after it stops
        // the test if another keyword stands there.
        const kevrin::KeywordInfo* type = d.keyword(d.firstKeyword(c, 1));
        ASSERT_EQ(type->name, "TYPE") << d.command(c)->name;
        // The type count may be negative, so only its size is used. One extra element lets the
        // codes index the vector directly: a count of -3 gives four flags, of which 1 to 3 are
        // used.
        std::vector<bool> seen(std::abs(w.typeCount()) + 1, false);
        for (int r = 1; r <= d.image().lengths.symbolRows; ++r)
            if (d.symbolKind(r) == type->symbolType()) {
                const int code = d.symbolCode(r);
                // Both limits have to be asserted before the flag is set, since an index outside
                // the vector would be undefined behaviour.
                ASSERT_GE(code, 1) << d.symbolName(r);
                ASSERT_LE(code, std::abs(w.typeCount())) << d.symbolName(r);
                seen[code] = true;
            }
        // Finds gaps in the codes. Two words sharing one code are accepted, since the flag is
        // merely set twice.
        for (int t = 1; t <= std::abs(w.typeCount()); ++t)
            EXPECT_TRUE(seen[t]) << d.command(c)->name << " TYPE code " << t;
    }
}

// Guards names that are looked up as text: renaming one in the definition would still build, but
// the lookup would no longer find it. The second half checks rules that hold for every keyword in
// the table.
TEST(TableFacts, NamesTheProgramLooksUp)
{
    const auto& d = english();
    const struct
    {
        int command;
        std::vector<const char*> keywords;
    } lookups[] = {
        {8,
            {"MULTIPLIER", "FLOOR-MULTIPLIER", "AREA", "EQUIPMENT-W/AREA", "EQUIP-SCHEDULE", "DAYLIGHTING",
                "ZONE-FRACTION2", "LIGHT-REF-POINT2", "HEIGHT", "C-SCHEDULE-TYPE", "C-SUB-AREA", "C-OCC-TYPE", "C-AREA",
                "C-SUB-SRC-BTUH", "POLYGON", "WIDTH", "DEPTH", "X", "Y", "AZIMUTH", "SHAPE", "LOCATION", "ZONE-TYPE",
                "Z", "PARENT", "LIGHT-REF-POINT1", "VIEW-AZIMUTH"}},
        {10, {"X", "Y", "Z", "HEIGHT", "WIDTH", "AZIMUTH", "TILT", "LOCATION", "SURFACE-TYPE", "POLYGON", "PARENT"}},
        {13, {"X", "Y", "Z", "HEIGHT", "WIDTH", "AZIMUTH", "TILT", "LOCATION", "SURFACE-TYPE", "POLYGON", "NEXT-TO"}},
        {14, {"X", "Y", "Z", "HEIGHT", "WIDTH", "AZIMUTH", "TILT", "LOCATION", "SURFACE-TYPE", "POLYGON"}},
        {12, {"X", "Y", "HEIGHT", "WIDTH", "SETBACK", "OVERHANG-D", "LEFT-FIN-D", "RIGHT-FIN-D", "PARENT"}},
        {33, {"X", "Y", "HEIGHT", "WIDTH", "SETBACK", "OVERHANG-D", "LEFT-FIN-D", "RIGHT-FIN-D", "PARENT"}},
        {41, {"C-DIAGRAM-DATA", "POLYGON", "WIDTH", "DEPTH", "SHAPE"}},
        {42, {"AZIMUTH", "HOLIDAYS", "X-REF", "Y-REF"}},
        {24, {"BEGIN-YEAR", "END-YEAR", "BEGIN-MONTH", "BEGIN-DAY", "END-MONTH", "END-DAY"}},
        {17, {"NUMBER-OF-DAYS"}},
        {39, {"TYPE", "MONTHS", "DAYS"}},
        {1, {"MONTH", "DAY"}},
        {64, {"SUBTYPE"}},
        {65, {"CHW-LOOP", "CW-LOOP", "HTREC-LOOP"}},
        {48, {"TYPE", "DDS-TYPE", "HEAT-SOURCE", "ZONE-HEAT-SOURCE"}},
        {55, {"TYPE", "SPACE", "TERMINAL-TYPE"}},
        {83, {"CU-RCR-1", "CU-RCR-5", "CU-RCR-10"}},
        {93, {"C-RESULT-1", "C-RESULT-5", "C-C-PORC-AUTOG", "C-C-EL-COSTE", "C-C-EL-COEF-CO2"}},
    };
    for (const auto& l : lookups)
        for (const char* k : l.keywords) {
            // PARENT counts as found whatever the lookup returns, so its entries in the lists
            // above don't require a keyword of that name.
            const bool found = d.keywordIndex(l.command, k, -1) != 0 || std::string(k) == "PARENT";
            EXPECT_TRUE(found) << d.command(l.command)->name << " " << k;
        }
    // Geometry commands: each has a parent command except FLOOR and the shades.
    for (const char* name : {"FLOOR", "SPACE", "BUILDING-SHADE", "FIXED-SHADE", "EXTERIOR-WALL", "INTERIOR-WALL",
             "UNDERGROUND-WALL", "WINDOW", "DOOR"})
        EXPECT_NE(d.commandIndex(name), 0) << name;
    EXPECT_NE(d.symbolIndex(169, "PRIMARY"), 0);
    // Keyword names a reader treats specially never start a keyword.
    for (int k = 1; k <= d.numKeywords(); ++k) {
        const kevrin::KeywordInfo* kw = d.keyword(k);
        // A number without an entry is passed over and doesn't count as a failure.
        if (!kw)
            continue;
        // rfind with start 0 can match only at the very beginning, so this refuses every name that
        // starts with LIKE, whereas EXCEPT below is refused only as the whole name.
        EXPECT_NE(kw->name.rfind("LIKE", 0), 0u) << kw->name;
        EXPECT_NE(kw->name, "EXCEPT");
        EXPECT_TRUE(kw->type() != 9 && kw->type() != 14 && kw->type() != 17 && kw->type() != 19) << kw->name;
        EXPECT_LE(kw->len(), 998);
    }
}

// Sub-commands carry copies of the keywords they supply: same names, same
// positions, no list types (their values are copied word by word).
TEST(TableFacts, SubCommandsMirrorTheirParents)
{
    const auto& d = english();
    // Each pair is the sub-command and its parent: 9 belongs to 8, 49 to 54 belong to 48, and 56
    // to 58 belong to 55.
    const std::pair<int, int> subs[] = {
        {9, 8}, {49, 48}, {50, 48}, {51, 48}, {52, 48}, {53, 48}, {54, 48}, {56, 55}, {57, 55}, {58, 55}};
    for (auto [sub, parent] : subs) {
        const int first = d.firstKeyword(sub, 1);
        const int n = d.command(sub)->row().keywordsPerSet();
        // Without this check a sub-command that has lost its keywords would pass, because the loop
        // below would never run.
        ASSERT_GT(n, 0) << sub;
        // The keywords of a set are numbered without gaps, so the first number and the count give
        // the whole range.
        for (int k = first; k < first + n; ++k) {
            const kevrin::KeywordInfo* kw = d.keyword(k);
            const kevrin::KeywordInfo* pk = bdltest::keyword(d, parent, kw->name);
            ASSERT_NE(pk, nullptr) << d.command(sub)->name << " " << kw->name;
            // Equal positions are what makes the word-by-word copy work: a value must land in the
            // parent at the same place it had in the sub-command.
            EXPECT_EQ(kw->position(), pk->position()) << kw->name;
            // Type 19 is missing from this condition, but NamesTheProgramLooksUp already rules it
            // out for every keyword.
            EXPECT_FALSE((kw->type() >= 11 && kw->type() <= 18) || kw->type() == 20) << kw->name;
        }
    }
    // The SPACE takes its loads FROM a SPACE-CONDITIONS component (value 13).
    EXPECT_EQ(bdltest::keyword(d, 8, "SPACE-CONDITIONS")->symbolType(), d.command(9)->row().kindCode());
}

// Code values 9997-9999 are the user interface's special combo items.
TEST(TableFacts, NoCodeWordUsesTheSpecialItemValues)
{
    const auto& d = english();
    for (int r = 1; r <= d.image().lengths.symbolRows; ++r)
        if (d.symbolKind(r) >= 100) {
            // Only rows of kind 100 and above get here, which is where the code-word lists of
            // these tests lie. Codes on either side of the reserved range, such as 9996 and 10000,
            // are allowed.
            EXPECT_TRUE(d.symbolCode(r) < 9997 || d.symbolCode(r) > 9999) << d.symbolName(r);
        }
}

// Compares the English and the metric label of each units index; the second argument of unitLabel
// picks the metric one. The table's labels are single-byte text and are converted to UTF-8 before
// the comparison.
TEST(TableFacts, UnitLabels)
{
    const auto& d = english();
    for (const UnitLabel& u : kUnitLabels) {
        EXPECT_EQ(fromCp1252(d.unitLabel(u.cls, false)), u.english) << "units index " << u.cls;
        EXPECT_EQ(fromCp1252(d.unitLabel(u.cls, true)), u.metric) << "units index " << u.cls;
    }
    // Classes 1 and 2 are never converted; 8 is the temperature.
    EXPECT_FLOAT_EQ(d.unitFactor(1), 1.0f);
    EXPECT_FLOAT_EQ(d.unitFactor(2), 1.0f);
    // The factor scales temperature differences only, so 18 degrees Fahrenheit become 10 degrees
    // Celsius. The offset of 32 is not part of it.
    EXPECT_NEAR(d.unitFactor(8), 5.0f / 9.0f, 1e-6);
    // Feet to metres, so 10 ft give 3.048 m. Class 15 is the one ValuePositions expects for the X,
    // Y and Z of a SPACE and for polygon vertices.
    EXPECT_NEAR(d.unitFactor(15), 0.3048f, 1e-7);
}

} // namespace
