// Fixed facts of the systems, plant, lighting, metering, economics and
// compliance commands, checked against the compiled keyword tables: keyword
// numbers and value positions that the processor and the simulation read by
// number, value types, lengths, referenced kinds, code-word codes and rows,
// and the length bounds of the data blocks the builders copy the values to.
#include "tools/bdllib/tests/TestDictionary.h"

#include <gtest/gtest.h>

#include <string>

namespace bdllib {
namespace {

using test::dictionary;
using test::keyword;
using test::kindOf;

// One keyword fact. 0 (or nullptr) leaves a column unchecked.
struct KeywordFact
{
    const char* command;
    const char* keyword;
    // Counted from 1 within the set, not over the whole keyword table.
    int number; // keyword number within its set
    // Counted from 1 within the command's array of values. Several keywords can lie at one
    // position, and a list takes as many positions as its length.
    int position; // value position (word 12)
    int type; // value type (word 8)
    int len; // word 9
    // Given as a command name and turned into its kind number by kindOf, so the rows carry no kind
    // numbers that would have to follow the tables.
    const char* ref; // referenced command (word 10 = its kind)
    // Rows that leave this out mean the first set. Commands that repeat their keywords per TYPE,
    // such as THERMAL-STORAGE, need it to reach the later sets.
    int set = 1;
};

// Positions and lengths interlock, which helps when checking a change. In CURVE-FIT, six
// COEFFICIENTS from 5 end at 10, then three lists of 20 start at 11, 31 and 51 and end at 70, the
// array length demanded further down. In UTILITY-RATE, 15 RATCHETS from 162 run up to
// BLOCK-CHARGES at 177, and RATCHETS-2 from 225 ends at 239. Moving one value therefore shifts its
// neighbours and may break the length bounds too.
const KeywordFact kKeywordFacts[] = {
    // SYSTEM: TYPE first, the six value groups, keywords 17, 349, 373.
    {"SYSTEM", "TYPE", 1, 1, 2, 1, nullptr},
    {"SYSTEM", "SYSTEM-CONTROL", 2, 0, 3, 1, "SYSTEM-CONTROL"},
    {"SYSTEM", "SYSTEM-AIR", 3, 0, 3, 1, "SYSTEM-AIR"},
    {"SYSTEM", "SYSTEM-FANS", 4, 0, 3, 1, "SYSTEM-FANS"},
    {"SYSTEM", "SYSTEM-TERMINAL", 5, 0, 3, 1, "SYSTEM-TERMINAL"},
    {"SYSTEM", "SYSTEM-FLUID", 6, 0, 3, 1, "SYSTEM-FLUID"},
    {"SYSTEM", "SYSTEM-EQUIPMENT", 7, 0, 3, 1, "SYSTEM-EQUIPMENT"},
    {"SYSTEM", "RETURN-AIR-PATH", 17, 0, 2, 1, nullptr},
    {"SYSTEM", "DUCT-ZONE", 349, 0, 3, 1, "ZONE"},
    {"SYSTEM", "CONTROL-ZONE", 373, 0, 3, 1, "ZONE"},
    {"SYSTEM", "MSTR-ELEC-METER", 0, 0, 3, 1, "ELEC-METER"},
    {"SYSTEM", "MSTR-FUEL-METER", 0, 0, 3, 1, "FUEL-METER"},
    {"SYSTEM", "REFG-HTREC-CKT", 0, 0, 0, 1, "REFG-CIRCUIT"},
    {"SYSTEM", "COOL-STAGES", 0, 0, 1, 2, nullptr},
    // ZONE: TYPE, the three value groups, 73, 75, 77, 144 at 158, 161.
    {"ZONE", "TYPE", 1, 1, 2, 1, nullptr},
    {"ZONE", "ZONE-CONTROL", 2, 0, 3, 1, "ZONE-CONTROL"},
    {"ZONE", "ZONE-AIR", 3, 0, 3, 1, "ZONE-AIR"},
    {"ZONE", "ZONE-TERMINAL", 4, 0, 3, 1, "ZONE-TERMINAL"},
    {"ZONE", "TERMINAL-TYPE", 73, 0, 2, 1, nullptr},
    {"ZONE", "INDUCED-AIR-ZONE", 75, 0, 3, 1, "ZONE"},
    {"ZONE", "CASEWORK", 77, 0, 1, 3, nullptr},
    {"ZONE", "SPACE", 144, 158, 2, 1, "SPACE"},
    {"ZONE", "ZONE-TO-SPACE", 0, 161, 1, 1, nullptr},
    {"ZONE", "C-COMPLIANCE-DHW", 0, 0, 3, 1, "COMPLIANCE-DHW"},
    // CURVE-FIT
    {"CURVE-FIT", "TYPE", 1, 1, 2, 1, nullptr},
    {"CURVE-FIT", "INPUT-TYPE", 2, 2, 2, 1, nullptr},
    {"CURVE-FIT", "OUTPUT-MIN", 0, 3, 1, 1, nullptr},
    {"CURVE-FIT", "OUTPUT-MAX", 0, 4, 1, 1, nullptr},
    {"CURVE-FIT", "COEFFICIENTS", 0, 5, 1, 6, nullptr},
    {"CURVE-FIT", "INDEPENDENT-1", 0, 11, 1, 20, nullptr},
    {"CURVE-FIT", "INDEPENDENT-2", 0, 31, 1, 20, nullptr},
    {"CURVE-FIT", "DEPENDENT", 0, 51, 1, 20, nullptr},
    // Loops and pumps: SUBTYPE at 2, PRIMARY-LOOP at 15; pumps are children.
    {"CIRCULATION-LOOP", "TYPE", 1, 1, 2, 1, nullptr},
    {"CIRCULATION-LOOP", "SUBTYPE", 0, 2, 2, 1, nullptr},
    {"CIRCULATION-LOOP", "PRIMARY-LOOP", 0, 15, 2, 1, "CIRCULATION-LOOP"},
    {"CIRCULATION-LOOP", "LOOP-PUMP", 0, 0, 10, 1, "PUMP"},
    {"CIRCULATION-LOOP", "PROCESS-FLOW", 0, 0, 1, 5, nullptr},
    {"CIRCULATION-LOOP", "PROCESS-LOAD", 0, 0, 1, 5, nullptr},
    {"CHILLER", "CHW-PUMP", 0, 0, 10, 1, "PUMP"},
    {"BOILER", "HW-PUMP", 0, 0, 10, 1, "PUMP"},
    {"DW-HEATER", "DHW-PUMP", 0, 0, 10, 1, "PUMP"},
    {"HEAT-REJECTION", "CW-PUMP", 0, 0, 10, 1, "PUMP"},
    {"HEAT-REJECTION", "CW-HX", 0, 0, 2, 1, "HEAT-EXCHANGER"},
    {"HEAT-REJECTION", "DRY-HX", 0, 0, 2, 1, "HEAT-EXCHANGER"},
    {"ELEC-GENERATOR", "TYPE", 1, 1, 2, 1, nullptr},
    {"ELEC-GENERATOR", "EXTERIOR-WALL", 0, 48, 2, 1, "EXTERIOR-WALL"},
    {"ELEC-GENERATOR", "ATTACHED-TO", 0, 43, 3, 1, nullptr},
    {"THERMAL-STORAGE", "TANK-SHADE", 0, 47, 3, 1, "BUILDING-SHADE"},
    {"THERMAL-STORAGE", "TANK-SHADE", 0, 47, 3, 1, "BUILDING-SHADE", 8},
    {"THERMAL-STORAGE", "CHRG-LOOP", 2, 0, 2, 1, "CIRCULATION-LOOP", 2},
    {"THERMAL-STORAGE", "DCHRG-LOOP", 3, 0, 2, 1, "CIRCULATION-LOOP", 2},
    {"GROUND-LOOP-HX", "CIRCULATION-LOOP", 2, 0, 2, 1, "CIRCULATION-LOOP", 4},
    {"GROUND-LOOP-HX", "HX-PUMP", 3, 0, 10, 1, "PUMP", 4},
    {"STEAM-METER", "CIRCULATION-LOOP", 0, 0, 2, 1, "CIRCULATION-LOOP"},
    {"CHW-METER", "CIRCULATION-LOOP", 0, 0, 2, 1, "CIRCULATION-LOOP"},
    {"MASTER-METERS", "MSTR-ELEC-METER", 0, 0, 3, 1, "ELEC-METER"},
    {"MASTER-METERS", "MSTR-FUEL-METER", 0, 0, 3, 1, "FUEL-METER"},
    {"COMPLIANCE-DHW", "C-LOOPS", 0, 0, 12, 0, "CIRCULATION-LOOP"},
    // Lighting, from position 19 on.
    {"LUMINAIRE-TYPE", "CU-RCR-1", 0, 19, 1, 9, nullptr},
    {"LUMINAIRE-TYPE", "CU-RCR-5", 0, 28, 1, 9, nullptr},
    {"LUMINAIRE-TYPE", "CU-RCR-10", 0, 37, 1, 9, nullptr},
    {"LUMINAIRE-TYPE", "LAMPS/LUMINAIRE", 0, 46, 6, 1, nullptr},
    {"LUMINAIRE-TYPE", "LAMP-SIZE", 0, 48, 2, 1, nullptr},
    {"LUMINAIRE-TYPE", "CONFIGURATIONS", 0, 49, 2, 3, nullptr},
    {"LUMINAIRE-TYPE", "MAINT-CATEGORY", 0, 52, 6, 1, nullptr},
    {"LUMINAIRE-TYPE", "ATMOSPHERE", 0, 53, 6, 1, nullptr},
    {"LUMINAIRE-TYPE", "YEARS-CLEANING", 0, 54, 1, 1, nullptr},
    {"LIGHTING-SYSTEM", "LUMINAIRE-TYPE", 0, 19, 2, 1, "LUMINAIRE-TYPE"},
    {"LIGHTING-SYSTEM", "LAMP-TYPE", 0, 20, 2, 1, "LAMP-TYPE"},
    {"LIGHTING-SYSTEM", "LTG-CALC-METHOD", 0, 21, 2, 1, nullptr},
    {"LIGHTING-SYSTEM", "BALLAST-TYPE", 0, 22, 2, 1, nullptr},
    {"LIGHTING-SYSTEM", "COEF-OF-UTIL", 0, 23, 1, 1, nullptr},
    {"LIGHTING-SYSTEM", "TOT-LAMP-LUMENS", 0, 25, 1, 1, nullptr},
    {"LIGHTING-SYSTEM", "TOT-POWER-INPUT", 0, 26, 1, 1, nullptr},
    {"LIGHTING-SYSTEM", "CONFIGURATION", 0, 27, 2, 1, nullptr},
    {"LAMP-TYPE", "CATEGORY", 0, 19, 2, 1, nullptr},
    {"LAMP-TYPE", "LAMP-LUMENS", 0, 20, 1, 1, nullptr},
    {"LAMP-TYPE", "LAMP-WATTS", 0, 21, 1, 1, nullptr},
    {"LAMP-TYPE", "LUMEN-FACTOR", 0, 22, 1, 1, nullptr},
    {"LAMP-TYPE", "LAMP-SIZE", 0, 23, 2, 1, nullptr},
    // Economics.
    {"UTILITY-RATE", "TYPE", 1, 1, 2, 1, nullptr},
    {"UTILITY-RATE", "MONTH-CHGS", 0, 2, 1, 12, nullptr},
    {"UTILITY-RATE", "ELEC-METERS", 0, 14, 2, 25, "ELEC-METER"},
    {"UTILITY-RATE", "RATCHETS", 0, 162, 2, 15, "RATCHET"},
    {"UTILITY-RATE", "BLOCK-CHARGES", 0, 177, 2, 20, "BLOCK-CHARGE"},
    {"UTILITY-RATE", "RATCHETS-2", 0, 225, 2, 15, "RATCHET"},
    {"BLOCK-CHARGE", "BLOCK-SCH", 0, 1, 2, 1, "SCHEDULE"},
    {"BLOCK-CHARGE", "SCH-FLAG", 0, 2, 1, 1, nullptr},
    {"BLOCK-CHARGE", "RATCHETS", 0, 3, 2, 5, "RATCHET"},
    {"BLOCK-CHARGE", "TOU-SEASON-LINK", 0, 8, 3, 2,
        "BLOCK-CHARGE"}, // two BLOCK-CHARGEs link each other: forward references
    {"BLOCK-CHARGE", "BLOCKS-ARE", 0, 10, 2, 1, nullptr},
    // Compliance.
    {"COMPLIANCE", "C-C-PORC-AUTOG", 0, 0, 1, 1, nullptr},
    {"COMPLIANCE", "C-C-EL-COSTE", 0, 0, 1, 1, nullptr},
    {"COMPLIANCE", "C-C-EL-COEF-CO2", 0, 0, 1, 1, nullptr},
};

TEST(TableFacts, KeywordNumbersPositionsTypesAndReferences)
{
    const kevrin::Dictionary& d = dictionary();
    for (const KeywordFact& f : kKeywordFacts) {
        // Names the row in the failure output; the table is one test, so a bare line number would
        // not tell which keyword failed.
        SCOPED_TRACE(std::string(f.command) + " " + f.keyword + " (set " + std::to_string(f.set) + ")");
        const kevrin::KeywordInfo* k = keyword(f.command, f.keyword, f.set);
        // A missing keyword ends the test here, so the rows after it stay unchecked until that one
        // resolves. The checks below are EXPECTs, so one row can report several differences.
        ASSERT_NE(k, nullptr);
        // Confirms that the record found belongs to the set asked for and not to another set
        // holding the same name.
        EXPECT_EQ(k->set, f.set);
        if (f.number) {
            // Keyword indices run through the whole table, so the number within the set is the
            // distance from the set's first keyword plus one. CONTROL-ZONE, number 373 of SYSTEM,
            // must lie 372 records after TYPE.
            EXPECT_EQ(k->index - d.firstKeyword(d.commandIndex(f.command), f.set) + 1, f.number);
        }
        if (f.position) {
            EXPECT_EQ(k->position(), f.position);
        }
        if (f.type) {
            EXPECT_EQ(k->type(), f.type);
        }
        // Length is not compared for type 12, whatever the row states; C-LOOPS is the one row of
        // that type.
        if (f.len && f.type != 12) {
            EXPECT_EQ(k->len(), f.len);
        }
        if (f.ref) {
            // The kind stored with the keyword decides which components it may refer to, so a
            // wrong one would make valid references fail.
            EXPECT_EQ(k->symbolType(), kindOf(f.ref));
        }
    }
}

TEST(TableFacts, SharedPositionsOfTwoEngineSpellings)
{
    // The standard engine writes ZONE-NAME, the second engine ZONE: one value.
    ASSERT_NE(keyword("DW-HEATER", "ZONE-NAME"), nullptr);
    // Both records are asserted before the comparison below, which dereferences them.
    ASSERT_NE(keyword("DW-HEATER", "ZONE"), nullptr);
    EXPECT_EQ(keyword("DW-HEATER", "ZONE-NAME")->position(), keyword("DW-HEATER", "ZONE")->position());
}

// Each of the five blocks takes 31 words: one for its type, then three lists placed 10 words
// apart. The runs start at 11, 42, 73, 104 and 135, right after BLOCKS-ARE at position 10, and the
// fifth ends at 165, the value length demanded for BLOCK-CHARGE further down.
TEST(TableFacts, BlockChargeRunsOfThirtyOneWords)
{
    for (int b = 1; b <= 5; ++b) {
        const int base = 11 + 31 * (b - 1);
        const std::string n = std::to_string(b);
        ASSERT_NE(keyword("BLOCK-CHARGE", "BLOCK" + n + "-TYPE"), nullptr) << b;
        EXPECT_EQ(keyword("BLOCK-CHARGE", "BLOCK" + n + "-TYPE")->position(), base);
        EXPECT_EQ(keyword("BLOCK-CHARGE", "BLOCKS-" + n)->position(), base + 1);
        EXPECT_EQ(keyword("BLOCK-CHARGE", "COSTS-" + n)->position(), base + 11);
        EXPECT_EQ(keyword("BLOCK-CHARGE", "LIMITS-" + n)->position(), base + 21);
        // Ten values from base + 1 fill the space exactly up to the costs at base + 11; a longer
        // list would run into them.
        EXPECT_EQ(keyword("BLOCK-CHARGE", "BLOCKS-" + n)->len(), 10);
    }
}

struct CodeFact
{
    const char* command; // the keyword whose list holds the code-word
    const char* keyword;
    const char* word;
    // Compared for each row, as 0 and negative codes are real ones here: LUMINAIRE-LAMP has 0 and
    // HOT-WATER has -1.
    int code;
    int row; // 0: any row
};

// Two words may share a code, as ELECTRICITY and ELECTRIC do. The BLOCK-CHARGE rows also fix the
// row in the symbol table, and there the code equals the row, so inserting a code-word ahead of
// them would break both columns.
const CodeFact kCodeFacts[] = {
    {"SYSTEM", "TYPE", "SUM", 1, 0},
    {"SYSTEM", "TYPE", "SZRH", 2, 0},
    {"SYSTEM", "TYPE", "UVT", 6, 0},
    {"SYSTEM", "TYPE", "VAVS", 13, 0},
    {"SYSTEM", "TYPE", "HP", 15, 0},
    {"SYSTEM", "TYPE", "PSZ", 19, 0},
    {"SYSTEM", "TYPE", "PTAC", 22, 0},
    {"SYSTEM", "TYPE", "PIU", 23, 0},
    {"SYSTEM", "TYPE", "PVVT", 28, 0},
    {"SYSTEM", "TYPE", "RESYS2", 29, 0},
    {"SYSTEM", "RETURN-AIR-PATH", "PLENUM-ZONES", 5, 0},
    {"SYSTEM", "HEAT-SOURCE", "FURNACE", 2, 0},
    {"SYSTEM", "HEAT-SOURCE", "HEAT-PUMP", 4, 0},
    {"SYSTEM", "HEAT-SOURCE", "HOT-WATER", -1, 0},
    {"SYSTEM", "DDS-TYPE", "DUAL-FAN", 2, 0},
    {"SYSTEM", "SYSTEM-REPORTS", "YES", 1, 0},
    {"ZONE", "TYPE", "CONDITIONED", 1, 0},
    {"ZONE", "TYPE", "UNCONDITIONED", 2, 0},
    {"ZONE", "TYPE", "PLENUM", 3, 0},
    {"ZONE", "TERMINAL-TYPE", "SVAV", 224, 0},
    {"CURVE-FIT", "TYPE", "LINEAR", 1, 0},
    {"CURVE-FIT", "TYPE", "BI-QUADRATIC-T", 8, 0},
    {"CURVE-FIT", "TYPE", "BI-QUADRATIC-RATIO&DT", 14, 0},
    {"CURVE-FIT", "INPUT-TYPE", "COEFFICIENTS", 1, 0},
    {"CIRCULATION-LOOP", "TYPE", "CHW", 1, 0},
    {"CIRCULATION-LOOP", "TYPE", "HW", 4, 0},
    {"CIRCULATION-LOOP", "TYPE", "WLHP", 7, 0},
    {"CIRCULATION-LOOP", "TYPE", "DHW", 8, 0},
    {"CIRCULATION-LOOP", "TYPE", "CW", 9, 0},
    {"CIRCULATION-LOOP", "SUBTYPE", "PRIMARY", 1, 0},
    {"CIRCULATION-LOOP", "SUBTYPE", "SECONDARY", 2, 0},
    {"CHILLER", "TYPE", "WATER-ECONOMIZER", 13, 0},
    {"ELEC-GENERATOR", "TYPE", "PHOTOVOLTAIC", 4, 0},
    {"THERMAL-STORAGE", "TYPE", "HOT-COLD-WATER", 2, 0},
    {"LIGHTING-SYSTEM", "LTG-CALC-METHOD", "LUMINAIRE-LAMP", 0, 0},
    {"LIGHTING-SYSTEM", "LTG-CALC-METHOD", "LUMENS-POWER", 1, 0},
    {"LIGHTING-SYSTEM", "BALLAST-TYPE", "MAGN-PRE-1990", 1, 0},
    {"LIGHTING-SYSTEM", "BALLAST-TYPE", "HID-LO-LOSS-MAGN", 11, 0},
    {"LAMP-TYPE", "CATEGORY", "FULL-SIZE", 1, 0},
    {"LAMP-TYPE", "CATEGORY", "COMPACT", 2, 0},
    {"LAMP-TYPE", "CATEGORY", "HID", 5, 0},
    {"UTILITY-RATE", "TYPE", "ELECTRICITY", 1, 0},
    {"UTILITY-RATE", "TYPE", "ELECTRIC", 1, 0},
    {"UTILITY-RATE", "TYPE", "NATURAL-GAS", 2, 0},
    {"BLOCK-CHARGE", "BLOCKS-ARE", "INCREMENTAL", 1052, 1052},
    {"BLOCK-CHARGE", "BLOCKS-ARE", "CUMULATIVE", 1053, 1053},
    {"BLOCK-CHARGE", "BLOCK1-TYPE", "ENERGY", 1046, 1046},
    {"BLOCK-CHARGE", "BLOCK1-TYPE", "KWH/KW", 1047, 1047},
    {"BLOCK-CHARGE", "BLOCK1-TYPE", "KWH/KW-LIMITSUM", 1048, 1048},
    {"BLOCK-CHARGE", "BLOCK1-TYPE", "DEMAND", 1049, 1049},
    {"ELEC-METER", "TYPE", "UTILITY", 1, 0},
    {"FUEL-METER", "TYPE", "NATURAL-GAS", 1, 0},
};

TEST(TableFacts, CodeWordCodesAndRows)
{
    const kevrin::Dictionary& d = dictionary();
    for (const CodeFact& f : kCodeFacts) {
        SCOPED_TRACE(std::string(f.command) + " " + f.keyword + " = " + f.word);
        const kevrin::KeywordInfo* k = keyword(f.command, f.keyword);
        ASSERT_NE(k, nullptr);
        // The keyword names its list through symbolType, and the word is looked up in that list
        // alone. The same spelling can therefore carry different codes: NATURAL-GAS is 2 for
        // UTILITY-RATE and 1 for FUEL-METER.
        const int row = d.symbolIndex(k->symbolType(), f.word);
        // Zero means the word is not in the list, and symbolCode below needs a real row.
        ASSERT_GT(row, 0);
        EXPECT_EQ(d.symbolCode(row), f.code);
        if (f.row) {
            EXPECT_EQ(row, f.row);
        }
        // TYPE code-words may be named as accepted categories: rows below 1024.
        if (std::string(f.keyword) == "TYPE") {
            // The limit concerns TYPE lists alone; the BLOCK-CHARGE words above sit at rows 1046
            // to 1053, beyond it.
            EXPECT_LT(row, 1024);
        }
    }
}

// Command word `w` (1-based) of a command.
int commandWord(const char* command, int w)
{
    const kevrin::Dictionary& d = dictionary();
    // Words are numbered from 1 as in the table comments, so word 24 is element 23. The command
    // has to exist, since its record is dereferenced without a check.
    return d.command(d.commandIndex(command))->words[static_cast<std::size_t>(w - 1)];
}

// Besides the bounds, the economics commands must keep word 18 at least 8 above word 16. For
// BLOCK-CHARGE, with 165 values, that means 173 or more.
TEST(TableFacts, TypeCountsAndValueLengthBounds)
{
    struct Bound
    {
        const char* command;
        // Negative for the two commands that keep one keyword set per TYPE: -8 for THERMAL-STORAGE
        // and -4 for GROUND-LOOP-HX, matching the 8 and 4 sets checked below. Code that loops over
        // TYPEs has to take the absolute value, and treat 0 as one.
        int types; // word 24
        // The lower bound often is the last position that the facts above rely on: 161 for
        // ZONE-TO-SPACE, 48 for EXTERIOR-WALL of ELEC-GENERATOR, 15 for PRIMARY-LOOP. Where both
        // bounds are equal, as with 70 for CURVE-FIT, the length is fixed and no keyword may be
        // added or dropped without changing the row.
        int minLength, maxLength; // bounds of the value-array length (word 16)
    };
    // Plant blocks hold 23 header words and the values they copy; the
    // system and zone blocks bound SYSTEM's and ZONE's last positions.
    const Bound bounds[] = {
        {"SYSTEM", 32, 454, 1572},
        {"ZONE", 3, 161, 353},
        {"CURVE-FIT", 14, 70, 70},
        {"PUMP", 0, 1, 141},
        {"CIRCULATION-LOOP", 9, 15, 839},
        {"CHILLER", 13, 1, 308},
        {"BOILER", 6, 1, 56},
        {"DW-HEATER", 5, 1, 175},
        {"HEAT-REJECTION", 4, 1, 180},
        {"PLANT-PARAMETERS", 0, 1, 57},
        {"ELEC-GENERATOR", 4, 48, 99},
        {"THERMAL-STORAGE", -8, 47, 179},
        {"HEAT-EXCHANGER", 2, 1, 32},
        {"EQUIP-CTRL", 0, 1, 658},
        {"LOAD-MANAGEMENT", 0, 1, 367},
        {"ELEC-METER", 2, 1, 554},
        {"FUEL-METER", 6, 1, 352},
        {"STEAM-METER", 0, 1, 353},
        {"CHW-METER", 0, 1, 353},
        {"MASTER-METERS", 0, 1, 51},
        {"METER-CONTROL", 0, 1, 40},
        {"GROUND-LOOP-HX", -4, 1, 8920},
        {"UTILITY-RATE", 14, 239, 239},
        {"BLOCK-CHARGE", 0, 165, 165},
        {"LUMINAIRE-TYPE", 0, 54, 54},
        {"LIGHTING-SYSTEM", 0, 27, 27},
        {"LAMP-TYPE", 0, 23, 23},
    };
    for (const Bound& b : bounds) {
        SCOPED_TRACE(b.command);
        // Must come before commandWord, which dereferences the command's record.
        ASSERT_GT(dictionary().commandIndex(b.command), 0);
        EXPECT_EQ(commandWord(b.command, 24), b.types);
        EXPECT_GE(commandWord(b.command, 16), b.minLength);
        // A longer array would not fit the block its values are copied to, so raising this bound
        // also means enlarging that block.
        EXPECT_LE(commandWord(b.command, 16), b.maxLength);
    }
    // Economics blocks keep 8 words ahead of their values.
    for (const char* c : {"COMPONENT-COST", "BASELINE", "UTILITY-RATE", "BLOCK-CHARGE", "RATCHET"})
        EXPECT_GE(commandWord(c, 18), commandWord(c, 16) + 8) << c;
}

TEST(TableFacts, PerTypeKeywordSetsRepeatTheirLoopKeywords)
{
    const kevrin::Dictionary& d = dictionary();
    struct Sets
    {
        const char* command;
        int sets;
        // Just the keywords that have to be present in each of the sets; the sets may hold others
        // that differ from TYPE to TYPE.
        std::vector<const char*> keywords;
    };
    const Sets all[] = {{"THERMAL-STORAGE", 8, {"TYPE", "CHRG-LOOP", "DCHRG-LOOP", "FREEZE-LOOP", "TANK-SHADE"}},
        {"GROUND-LOOP-HX", 4, {"TYPE", "CIRCULATION-LOOP", "HX-PUMP"}}};
    for (const Sets& s : all) {
        const int c = d.commandIndex(s.command);
        EXPECT_EQ(d.command(c)->keywordSets, s.sets) << s.command;
        for (int set = 1; set <= s.sets; ++set)
            for (const char* k : s.keywords) {
                // The set number is passed in, so each repetition is looked up by itself. Finding
                // CHRG-LOOP in set 1 says nothing about sets 2 to 8.
                const kevrin::KeywordInfo* kw = d.keyword(d.keywordIndex(c, k, set));
                ASSERT_NE(kw, nullptr) << s.command << " set " << set << " " << k;
                // Guards against a lookup that answers with the record of a different set.
                EXPECT_EQ(kw->set, set) << s.command << " " << k;
            }
        // TYPE is the first keyword of every set.
        for (int set = 1; set <= s.sets; ++set)
            EXPECT_EQ(d.keyword(d.firstKeyword(c, set))->name, "TYPE");
    }
}

TEST(TableFacts, SubCommandsCopyTheirParentsNamesAndPositions)
{
    const kevrin::Dictionary& d = dictionary();
    // These are the six value groups of SYSTEM and the three of ZONE, which the parents refer to
    // by keywords of the same names.
    const std::pair<const char*, const char*> subs[] = {{"SYSTEM-CONTROL", "SYSTEM"}, {"SYSTEM-AIR", "SYSTEM"},
        {"SYSTEM-FANS", "SYSTEM"}, {"SYSTEM-TERMINAL", "SYSTEM"}, {"SYSTEM-FLUID", "SYSTEM"},
        {"SYSTEM-EQUIPMENT", "SYSTEM"}, {"ZONE-CONTROL", "ZONE"}, {"ZONE-AIR", "ZONE"}, {"ZONE-TERMINAL", "ZONE"}};
    for (const auto& [sub, parent] : subs) {
        const int c = d.commandIndex(sub), p = d.commandIndex(parent);
        const int first = d.firstKeyword(c, 1), count = d.command(c)->row().keywordsPerSet();
        // With no keywords the loop below would run zero times and the test would pass without
        // having compared anything.
        ASSERT_GT(count, 0) << sub;
        for (int i = 0; i < count; ++i) {
            // The keywords of a set have consecutive indices, so stepping from the first one
            // visits the whole set.
            const kevrin::KeywordInfo* k = d.keyword(first + i);
            // Matching goes by name, not by order, so a sub-command may hold a subset of its
            // parent's keywords in a different sequence.
            const kevrin::KeywordInfo* pk = d.keyword(d.keywordIndex(p, k->name, 1));
            ASSERT_NE(pk, nullptr) << sub << " " << k->name;
            // A value keeps one position whether it is given in the group or directly in the
            // parent, so a difference here would put it in the place of another value.
            EXPECT_EQ(k->position(), pk->position()) << sub << " " << k->name;
            // These are the types that the applicability check of the generator keywords counts as
            // a single value whatever their length. A sub-command may hold none of them.
            EXPECT_FALSE((k->type() >= 11 && k->type() <= 18) || k->type() == 20) << sub << " " << k->name;
        }
    }
}

TEST(TableFacts, PlantModelBindingsResolveByName)
{
    // The plant model binds these by name and refuses to start when one fails.
    const kevrin::Dictionary& d = dictionary();
    // The metering commands without a TYPE list just their loop. A keyword renamed in the tables
    // has to be renamed here and in the plant model together.
    const std::pair<const char*, std::vector<const char*>> bindings[] = {
        {"SYSTEM",
            {"TYPE", "HTREC-DW-HEATER", "DESC-LOOP", "HW-LOOP", "PHW-LOOP", "CHW-LOOP", "CW-LOOP", "WSE-LOOP",
                "BBRD-LOOP", "DHW-LOOP", "REFG-CW-LOOP", "ZONE-HW-LOOP", "DESC-CHILLER", "DDS-TYPE", "HEAT-SOURCE",
                "ZONE-HEAT-SOURCE"}},
        {"ZONE", {"TYPE", "HW-LOOP", "BBRD-LOOP", "CHW-LOOP", "CW-LOOP", "WSE-LOOP", "DHW-LOOP", "TERMINAL-TYPE"}},
        {"CIRCULATION-LOOP", {"TYPE", "SUBTYPE", "PRIMARY-LOOP", "PROCESS-LOAD", "PROCESS-FLOW", "LOOP-PUMP"}},
        {"CHILLER",
            {"TYPE", "CHW-PUMP", "HW-PUMP", "CW-PUMP", "HTREC-PUMP", "AUX-METER", "ELEC-METER", "FUEL-METER",
                "CHW-LOOP", "HW-LOOP", "CW-LOOP", "HTREC-LOOP"}},
        {"BOILER", {"TYPE", "HW-PUMP", "HW-LOOP"}},
        {"DW-HEATER", {"TYPE", "DHW-PUMP", "DHW-LOOP"}},
        {"HEAT-REJECTION", {"TYPE", "CW-PUMP", "PAN-HEATER-LOOP", "DRY-HX", "CW-LOOP", "CW-HX"}},
        {"ELEC-GENERATOR", {"TYPE", "EXH-LOOP", "JAC-LOOP", "CW-LOOP", "STEAM-LOOP"}},
        {"THERMAL-STORAGE", {"TYPE", "CHRG-LOOP", "DCHRG-LOOP", "FREEZE-LOOP"}},
        {"HEAT-EXCHANGER", {"TYPE"}},
        {"STEAM-METER", {"CIRCULATION-LOOP"}},
        {"CHW-METER", {"CIRCULATION-LOOP"}},
        {"GROUND-LOOP-HX", {"TYPE", "CIRCULATION-LOOP", "HX-PUMP"}},
        {"COMPLIANCE",
            {"C-RESULT-1", "C-RESULT-2", "C-RESULT-3", "C-RESULT-4", "C-RESULT-5", "C-C-PORC-AUTOG", "C-C-EL-COSTE",
                "C-C-EL-COEF-CO2"}},
    };
    // The lookup below uses set 1. For THERMAL-STORAGE and GROUND-LOOP-HX the same names are
    // checked in their other sets by the test on per-TYPE keyword sets.
    for (const auto& [command, keywords] : bindings) {
        const int c = d.commandIndex(command);
        // An index of 0 means an unknown command, and looking up its keywords would then tell
        // nothing about the bindings.
        ASSERT_GT(c, 0) << command;
        for (const char* k : keywords)
            EXPECT_GT(d.keywordIndex(c, k, 1), 0) << command << " " << k;
    }
    // PUMP, STEAM-METER and CHW-METER have no TYPE; the others do.
    for (const char* c : {"PUMP", "STEAM-METER", "CHW-METER"})
        EXPECT_EQ(commandWord(c, 24), 0) << c;
}

TEST(TableFacts, DefaultsTheReadersRelyOn)
{
    const kevrin::Dictionary& d = dictionary();
    // Gives the raw default word of a keyword for TYPE number t, counted from 1. Commands without
    // TYPEs are read with t = 1. The word is returned undecoded because its meaning depends on the
    // keyword: a real number, a marker or a row of the symbol table.
    auto defaultOf = [&](const char* command, const char* kw, int t) {
        const kevrin::CommandInfo& c = *d.command(d.commandIndex(command));
        const kevrin::KeywordInfo* k = keyword(command, kw);
        // Each TYPE has four arrays of defaultLength words, and the default is read from the
        // second. With P as the start and N as the length, TYPE 1 begins at P + N and TYPE 3 at P
        // + 9N; the final -1 turns the position, counted from 1, into an offset. The product is
        // widened first so that it is computed in 64 bits.
        const int64_t pos = static_cast<int64_t>(c.row().defaultArrays()) +
            static_cast<int64_t>(c.row().defaultLength()) * (4 * (t - 1) + 1) + k->position() - 1;
        return d.image().defaultWord(pos);
    };
    // "Required" and "does not apply" are marker values stored as reals, so the word must be
    // decoded before it is compared with them.
    auto real = [](int32_t w) { return bdlkey::realOf(w); };
    // TYPE is required wherever there is one.
    for (const char* c : {"SYSTEM", "ZONE", "CURVE-FIT", "CIRCULATION-LOOP", "CHILLER", "BOILER", "DW-HEATER",
             "HEAT-REJECTION", "UTILITY-RATE", "ELEC-METER", "FUEL-METER"})
        EXPECT_EQ(real(defaultOf(c, "TYPE", 1)), bdlkey::kRequired) << c;
    EXPECT_EQ(real(defaultOf("BLOCK-CHARGE", "SCH-FLAG", 1)), 1.0f);
    EXPECT_EQ(real(defaultOf("LUMINAIRE-TYPE", "LAMPS/LUMINAIRE", 1)), 1.0f);
    // The default of a code-word keyword is a row of the symbol table and not the code itself, so
    // it goes through symbolCode instead of being read as a real.
    EXPECT_EQ(d.symbolCode(defaultOf("LIGHTING-SYSTEM", "CONFIGURATION", 1)), 1);
    for (const char* k : {"C-C-PORC-AUTOG", "C-C-EL-COSTE", "C-C-EL-COEF-CO2"})
        EXPECT_EQ(real(defaultOf("COMPLIANCE", k, 1)), 1.0f) << k;
    // OA-FLOW/PER does not apply to plenum zones (the generator then leaves
    // it out) and applies to conditioned ones.
    EXPECT_EQ(real(defaultOf("ZONE", "OA-FLOW/PER", 3)), bdlkey::kNotApplicable);
    // TYPE 3 is PLENUM and TYPE 1 is CONDITIONED, as the code-word facts above state. The pair
    // shows that the marker depends on the TYPE and is not set for the keyword as a whole.
    EXPECT_NE(real(defaultOf("ZONE", "OA-FLOW/PER", 1)), bdlkey::kNotApplicable);
    // Every PUMP keyword has a default that is not "required": the generator
    // writes pumps with no keyword at all.
    const int pump = d.commandIndex("PUMP");
    const int first = d.firstKeyword(pump, 1);
    // Goes through the whole set, so a keyword added to PUMP later is covered without a change
    // here. PUMP has no TYPEs, hence the single pass with TYPE number 1.
    for (int i = 0; i < d.command(pump)->row().keywordsPerSet(); ++i)
        EXPECT_NE(real(defaultOf("PUMP", d.keyword(first + i)->name.c_str(), 1)), bdlkey::kRequired);
}

} // namespace
} // namespace bdllib
