// The defaults file writer on a small language: one line per keyword of
// every command and keyword set, labels with their unit, and hand-written
// lines laid over the generated ones.
#include "tools/bdldefaults/DefaultsWriter.h"

#include "common/QVTextFile.h"
#include "common/testing/TempDir.h"
#include "tools/bdlkeyc/BdlSource.h"
#include "tools/bdlkeyc/Compiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a small language through parseText, compile and generateEntries, then compares the entries,
// the formatted text and the override errors with fixed expectations. The language has a command
// with two TYPE sets, one with a single set, an alias and a command without keywords. Each test
// builds its entries anew through generated(), so changes made by applyOverrides do not reach
// another test.
constexpr const char* kLanguage = R"(SYMBOLS rows=40 capacity=100
UNIT 8 factor=0.5555556 english="°F" metric="°C"
LIST 100 TANK-KIND type-list
  COLD 1
  HOT 2
END
COMMAND 1 TANK class=8 kind=5 cap=10 types=-2
COMMAND 2 ROOM class=8 kind=6 cap=10
COMMAND 3 ROOM-QV alias=ROOM class=8
COMMAND 4 END class=20
KEYWORDS TANK
  TYPESET COLD
  TYPE        pos=1 type=2 list=TANK-KIND default=required
  CHILL-RATE  pos=2 type=1 default=0
  TYPESET HOT
  TYPE        pos=1 type=2 list=TANK-KIND default=required
  HEAT-RATE   pos=2 type=1 default=0
END
KEYWORDS ROOM
  AIR-TEMP    type=1 uc=8 default=70
  SHAPE       type=6 default=0
END
)";

std::vector<bdldefaults::Entry> generated()
{
    bdlkeyc::Source source;
    bdlkeyc::parseText(kLanguage, "small.bdl", source);
    return bdldefaults::generateEntries(bdlkeyc::compile(source).english);
}

// Spare number and tool tip are left out of these strings, so the tests check them separately.
std::vector<std::string> lines(const std::vector<bdldefaults::Entry>& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.command + " " + std::to_string(e.keywordSet) + " " + e.keyword + " | " + e.label + " | " +
            std::to_string(e.helpId) + " " + std::to_string(e.topicHelpId) + " " + std::to_string(e.decimals));
    return out;
}

TEST(DefaultsWriter, OneLinePerKeywordOfEveryCommandAndSet)
{
    const auto entries = generated();
    // ROOM-QV repeats the help IDs 100005 and 100006 of ROOM, whose keywords it shares, but has
    // its own topic 90003. END has no keywords and gives no line. The literal is split before F
    // because a hex escape would otherwise take F as another digit.
    const std::vector<std::string> expected{
        "TANK 1 TYPE | Type | 100001 90001 0",
        "TANK 1 CHILL-RATE | Chill Rate | 100002 90001 2",
        "TANK 2 TYPE | Type | 100003 90001 0",
        "TANK 2 HEAT-RATE | Heat Rate | 100004 90001 2",
        "ROOM 0 AIR-TEMP | Air Temp (\xC2\xB0"
        "F) | 100005 90002 2",
        "ROOM 0 SHAPE | Shape | 100006 90002 0",
        "ROOM-QV 0 AIR-TEMP | Air Temp (\xC2\xB0"
        "F) | 100005 90003 2",
        "ROOM-QV 0 SHAPE | Shape | 100006 90003 0",
    };
    EXPECT_EQ(lines(entries), expected);

    const std::string text = bdldefaults::formatFile(entries);
    EXPECT_NE(text.find("\nTANK 2 HEAT-RATE \"Heat Rate\", 100004, 90001, 0, 2, \"Heat Rate of the Tank component "
                        "(type 2)\"\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.substr(text.size() - 4), "END\n");
}

TEST(DefaultsWriter, OverridesReplaceTheGeneratedLines)
{
    talvane::testing::TempDir dir("defaults-writer");
    auto entries = generated();
    // The three lines cover a lower-case name with doubled quotes, a replaced help ID and an empty
    // tool tip. TANK 0 CHILL-RATE lands on the entry of set 1, while a help ID of 0 keeps 100002.
    bdldefaults::applyOverrides(entries,
        dir.write("good.overrides",
            "; hand-written\n"
            "room 0 shape \"Room \"\"Shape\"\"\", 0, 0, 5, 0, \"Outline code\"\n"
            "TANK 2 HEAT-RATE \"Heating Rate\", 777, 0, 0, 1, \"Rate of heat\"\n"
            "TANK 0 CHILL-RATE \"Chilling Rate\", 0, 0, 0, 1, \"\"\n"
            "END\n"));
    EXPECT_EQ(lines(entries)[1], "TANK 1 CHILL-RATE | Chilling Rate | 100002 90001 1");
    EXPECT_EQ(lines(entries)[3], "TANK 2 HEAT-RATE | Heating Rate | 777 90001 1");
    EXPECT_EQ(lines(entries)[5], "ROOM 0 SHAPE | Room \"Shape\" | 100006 90002 0");
    EXPECT_EQ(entries[5].spareNumber, 5);
    EXPECT_NE(bdldefaults::formatFile(entries).find("ROOM 0 SHAPE \"Room \"\"Shape\"\"\", 100006, 90002, 5, 0, "
                                                    "\"Outline code\"\n"),
        std::string::npos);

    // A line that names no keyword of the language stops the build, with its place.
    struct Case
    {
        const char* text;
        int line;
    };
    for (const Case& c : {Case{"ROOM 0 WIDTH \"w\", 0, 0, 0, 0, \"\"\nEND\n", 1},
             Case{"END-OF-NOTHING 0 X \"x\", 0, 0, 0, 0, \"\"\nEND\n", 1},
             Case{"ROOM 0 SHAPE \"s\", 0, 0, 0, 0, \"\"\nTANK 1 HEAT-RATE \"h\", 0, 0, 0, 0, \"\"\nEND\n", 2},
             Case{"TANK 0 HEAT-RATE \"h\", 0, 0, 0, 0, \"\"\nEND\n", 1}}) {
        SCOPED_TRACE(c.text);
        // A fresh copy per case keeps a valid line that precedes the bad one from affecting the
        // next case.
        auto copy = generated();
        try {
            bdldefaults::applyOverrides(copy, dir.write("bad.overrides", c.text));
            ADD_FAILURE() << "no error";
        } catch (const CQVFileException& e) {
            EXPECT_EQ(e.GetCode(), TextFileError::kInvalidCommandKeyword);
            EXPECT_EQ(e.GetLine(), c.line);
            EXPECT_EQ(e.GetColumn(), 1);
        }
    }
}

} // namespace
