// The BDL value operations: day stepping and comparison on their own, the
// rest on a small building read through the real processor (Parsek32) and
// component model (Tamsel32), with the shipped UI strings and keyword tables.
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/BDLModel.h"
#include "talvane/services/EditState.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/ScreenCases.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "formbook/Records.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/andlow/Andlow.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using talvane::shell::editState;
using talvane::shell::GlobalIDs;
namespace model = talvane::shell::bdlmodel;

// A missing string becomes an empty one, because building a std::string from a null pointer is
// undefined. Expected messages are mostly put together from this table, so they follow the shipped
// wording.
std::string ui(int group, int index)
{
    const char* text = GetUIString(group, index);
    return text ? text : "";
}

// ---- Day stepping and comparison ----

TEST(DaySteps, BackwardAndForwardOverMonthAndYearEnds)
{
    // Months count from 0 and days from 1, so {2, 1} is 1 March. The result is 1 when a step was
    // made and 0 when the date was left as it was.
    struct Case
    {
        bool forward;
        int month0, day;
        int result, month0After, dayAfter;
    };
    const Case cases[] = {
        {false, 2, 1, 1, 1, 28}, // 1 March -> 28 February (never a leap day)
        {false, 0, 1, 0, 0, 1}, // 1 January: no day before, unchanged
        {false, 4, 15, 1, 4, 14},
        {false, 1, 1, 1, 0, 31},
        {false, 12, 5, 0, 12, 5}, // no such month: unchanged
        {true, 11, 31, 1, 0, 1}, // 31 December -> 1 January
        {true, 1, 28, 1, 2, 1},
        {true, 3, 30, 1, 4, 1},
        {true, 6, 9, 1, 6, 10},
    };
    for (const Case& c : cases) {
        // Both functions change the date through their pointers, so each case works on copies and
        // the table stays as written for the failure messages.
        int month0 = c.month0;
        int day = c.day;
        const int result = c.forward ? StepDayForward(&month0, &day) : StepDayBackward(&month0, &day);
        EXPECT_EQ(result, c.result) << c.forward << " " << c.month0 << "/" << c.day;
        EXPECT_EQ(month0, c.month0After) << c.forward << " " << c.month0 << "/" << c.day;
        EXPECT_EQ(day, c.dayAfter) << c.forward << " " << c.month0 << "/" << c.day;
    }
}

TEST(DaySteps, ValidDays)
{
    // The month counts from 0 here too: 1 is February, which ends at 28 in every year, and 10 is
    // November with 30 days. Days below 1 and months outside 0 to 11 are refused, not wrapped.
    EXPECT_EQ(IsValidDayOfMonth(1, 28), 1);
    EXPECT_EQ(IsValidDayOfMonth(1, 29), 0);
    EXPECT_EQ(IsValidDayOfMonth(11, 31), 1);
    EXPECT_EQ(IsValidDayOfMonth(10, 31), 0);
    EXPECT_EQ(IsValidDayOfMonth(0, 0), 0);
    EXPECT_EQ(IsValidDayOfMonth(-1, 1), 0);
    EXPECT_EQ(IsValidDayOfMonth(12, 1), 0);
}

TEST(CompareFloats, EveryOperatorAndValuesThatDoNotCompare)
{
    // NaN is neither less than, equal to nor greater than any number. Plain C++ operators would
    // give false for == and < here, but the expected results are 1 for codes 0, 1 and 3 and 0 for
    // codes 2, 4 and 5, so the function cannot be reduced to those operators.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        int op;
        float a, b;
        int expected;
    };
    // Codes 0 to 4 read as equal, less, greater, at most and at least. Code 5 holds for 1 against
    // 2 and fails for equal values. Codes outside 0 to 5 give 0 whatever the values.
    const Case cases[] = {
        {0, 1, 1, 1},
        {0, 1, 2, 0},
        {1, 1, 2, 1},
        {1, 2, 1, 0},
        {2, 2, 1, 1},
        {2, 1, 1, 0},
        {3, 1, 1, 1},
        {3, 2, 1, 0},
        {4, 1, 1, 1},
        {4, 1, 2, 0},
        {5, 1, 2, 1},
        {5, 1, 1, 0},
        {6, 1, 1, 0},
        {-1, 1, 1, 0}, // unknown operator codes
        {0, nan, 1, 1},
        {1, nan, 1, 1},
        {3, 1, nan, 1}, // true when the values do not compare
        {2, nan, 1, 0},
        {4, nan, 1, 0},
        {5, nan, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareFloatsByOperator(c.op, c.a, c.b), c.expected) << c.op << " " << c.a << " " << c.b;
}

// ---- Creation records and the rule-set conditions ----

TEST(CreateRecords, FreshRecordsAndDuplicateNames)
{
    std::vector<BDLCreateRecord> records(3);
    // One record is dirtied first, so the checks show that InitCreateRecords overwrites old
    // contents and does not lean on freshly constructed records.
    records[1].command = 8;
    records[1].name = "left over";
    InitCreateRecords(records);
    for (const BDLCreateRecord& r : records) {
        EXPECT_EQ(r.command, 0);
        EXPECT_EQ(r.parentRecord, -1);
        EXPECT_EQ(r.recursion, 1);
        EXPECT_EQ(r.duplicateOf, -1);
        EXPECT_EQ(r.depth, 0);
        EXPECT_TRUE(r.name.empty());
    }
    records[0].name = "Space 1";
    records[2].name = "Space 2";
    // The number is the record to leave out of the search, so that an item does not clash with
    // itself; -1 leaves none out. The whole name must match: "Space" is not a duplicate of "Space
    // 1".
    EXPECT_EQ(IsDuplicateItemName(records, 1, "Space 1"), 1);
    EXPECT_EQ(IsDuplicateItemName(records, 0, "Space 1"), 0); // its own record
    EXPECT_EQ(IsDuplicateItemName(records, -1, "space 1"), 0); // case counts
    EXPECT_EQ(IsDuplicateItemName(records, -1, "Space"), 0);
}

TEST(RulesetConditions, ByKindAndState)
{
    // The edit state is shared by the whole program, so it is reset before the test and again at
    // its end, or an active rule set would leak into later tests.
    talvane::shell::resetEditState();
    struct Case
    {
        bool active, sbd;
        // Kind 2 holds only without an active rule set, kind 1 only with one, and kind 3 in every
        // row. Kinds 4 and 5 split the active case by sbdOption, which has no effect while the
        // rule set is inactive. Kinds 0 and 6 never hold.
        int kinds[7]; // kinds 0..6
    };
    const Case cases[] = {
        {false, false, {0, 0, 1, 1, 0, 0, 0}},
        {false, true, {0, 0, 1, 1, 0, 0, 0}},
        {true, false, {0, 1, 0, 1, 0, 1, 0}},
        {true, true, {0, 1, 0, 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        editState().ruleSet.active = c.active;
        editState().ruleSet.sbdOption = c.sbd;
        for (int kind = 0; kind < 7; ++kind)
            EXPECT_EQ(TestRulesetCondition(kind), c.kinds[kind]) << c.active << c.sbd << " kind " << kind;
    }
    talvane::shell::resetEditState();
}

// ---- On a model ----

constexpr int kSchedule = 1;
// These command indices have to agree with the keyword file loaded in SetUpTestSuite. They are
// written out here, whereas CHILLER is looked up by name in the test that needs it.
constexpr int kBuildingShade = 5;
constexpr int kSpace = 8;
constexpr int kExteriorWall = 10;
constexpr int kWindow = 12;
constexpr int kInteriorWall = 13;
constexpr int kDoor = 33;

// Each test gets a freshly read building in its own directory. The string and keyword tables are
// loaded once for the suite, while the model, the ID table, the edit state and the modification
// and error lists are set up again before every test, because they live outside the fixture.
class ValueOpsModel : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_EQ(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1);
        ASSERT_EQ(RDKEY_LoadKeywordFile(TALVANE_ENGINE_DIR "/BDLKEY.BIN"), 1) << RDKEY_GetLastError();
    }

    void SetUp() override
    {
        // The input and the two include files go into the test's own directory. The processor's
        // listing, valueops.BDL, appears there as well, and processorErrors reads it from there.
        for (const char* f : {"materials.inc", "glass-2020.inc"})
            fs::copy_file(fs::path(BESTEST_DATA) / f, dir.path() / f);
        fs::copy_file(fs::path(TALVANE_SOURCE_DIR "/talvane/tests/data/valueops.inp"), dir.path() / "valueops.inp");
        // ReadParsekInputFile takes no path, so the directories and the file name have to be given
        // before it is called.
        TamselInitFileDirInfo(dir.path().c_str(), TALVANE_ENGINE_DIR, "valueops.inp", 0);
        ASSERT_EQ(ReadParsekInputFile(0, 0, 12, 1, 0, nullptr), 0) << processorErrors();
        // The component model gets its data blocks through this function, so the source is set
        // before Modax32_Init.
        Modax_SetBlockSource(&GetBDLStruct);
        ASSERT_EQ(Modax32_Init(""), 1);
        // The IDs are looked up by keyword name in the loaded tables. The schedule day serves as
        // the check that the lookup worked, and a failure prints the names that were not found.
        talvane::shell::ResetGlobalIDs();
        std::string misses;
        LoadBDLKeywordDBIDs(misses);
        ASSERT_GT(GlobalIDs().bdl.kiScheduleDay, 0) << misses;
        talvane::shell::resetEditState();
        // Modifications and errors are gathered in lists that outlast a test. The tests on queued
        // modifications and error texts start by expecting them empty.
        BDLExpResetModStruct();
        BDLExpClearBDLErrors();
    }
    // activateRuleSet leaves a pointer to this fixture's engine in the shared edit state. TearDown
    // runs before the fixture's members are destroyed, so the state is reset while that engine
    // still exists.
    void TearDown() override { talvane::shell::resetEditState(); }

    // What the processor said about the input (its listing's error lines).
    std::string processorErrors() const
    {
        // If the listing was not written, the stream fails at once and the result is empty, so a
        // failed read is then reported without any error lines.
        std::ifstream in(dir.path() / "valueops.BDL");
        std::string line;
        std::string out;
        while (std::getline(in, line))
            if (line.starts_with("*ERROR*****"))
                out += line + "\n";
        return out;
    }

    // The keyword index of a command's keyword.
    static int keyword(int command, const char* name)
    {
        // A failed lookup can give an index that is not positive or one from kRDKEYNotFound up, so
        // both ends are checked. EXPECT is used because ASSERT cannot be used in a function that
        // returns a value.
        const int k = RDKEYGetBDLKeywordIndex(name, command, 1);
        EXPECT_TRUE(k > 0 && k < kRDKEYNotFound) << name;
        return k;
    }
    // The absolute reference of a named component.
    static int referenceNamed(int command, const std::string& name)
    {
        // Occurrences count from 0 and the first matching name wins; components without a name are
        // passed over. An unknown name fails the test and gives 0, but the test carries on with
        // that 0.
        for (int i = 0; i < BDLExpGetCommandNumOccurences(command); ++i)
            if (const char* n = Modax_GetComponentName(command, i); n && name == n)
                return TamselGetReferenceIndex(command, i, 0);
        ADD_FAILURE() << "no component " << name;
        return 0;
    }
    // A ref of -1 reads the active component of the command, and element counts from 0 within a
    // list. If the read fails, the test is marked failed and 0 is returned.
    static float number(int command, int keyword, int ref, int element = 0)
    {
        float value = 0;
        EXPECT_NE(BDLRetrieveData(command, keyword, &value, ref, element, 0, -1, -1, -1, 0, 2), 0);
        return value;
    }
    // False means that the model refused the value, as it does for a day of 40. An accepted value
    // also enters the modification list. A ref of -1 stands for the active component.
    static bool store(int command, int keyword, int ref, float value, int element = 0)
    {
        return TamselSetData(command, keyword, &value, ref, 0, 0, element, 5, 0, 0, 0, 0, 0, 0, 0) != 0;
    }

    // An engine-family object with a rule set of these lists, made the active
    // compliance rule set.
    void activateRuleSet(const std::string& lists)
    {
        int result = 0;
        // The rule set is made active only after its text has been read. ASSERT leaves just this
        // helper, so after a failed read the calling test goes on without a rule set.
        ASSERT_EQ(engine.Z2_RuleProcRead(dir.write("rules.txt", lists).c_str(), 1, &result), 1);
        editState().ruleSet.active = true;
        editState().ruleSet.engine = &engine;
    }

    talvane::testing::TempDir dir{"valueops"};
    CZEF2BaseClass engine;
};

// The periods of "Year" as the program's edits store them: THRU 28 February,
// THRU 31 December.
void storeYearPeriods(int month, int day)
{
    // Both lists are given room for two elements before anything is stored in them. As in other
    // helpers, a failed ASSERT ends only this function and not the calling test.
    for (const int k : {month, day})
        ASSERT_EQ(Modax_RelocateOptionalList(kSchedule, k, -1, 2, 0, 1), 1);
    // The first row holds the months and the second the days, and the column is the period. Period
    // 0 is stored as 2 and 28, period 1 as 12 and 31, with the month before the day.
    const float values[2][2] = {{2, 12}, {28, 31}};
    for (int e = 0; e < 2; ++e) {
        for (int i = 0; i < 2; ++i) {
            const float v = values[i][e];
            ASSERT_NE(TamselSetData(kSchedule, i == 0 ? month : day, &v, -1, 0, 0, e, 5, 0, 0, 0, 0, 0, 0, 0), 0);
        }
    }
}

TEST_F(ValueOpsModel, ScheduleDaysAreHeldToTheirMonth)
{
    const int day = GlobalIDs().bdl.kiScheduleDay;
    const int month = GlobalIDs().bdl.kiScheduleMonth;
    storeYearPeriods(month, day);
    // Each element of a list is read on its own.
    ASSERT_EQ(number(kSchedule, month, -1, 0), 2.0f);
    ASSERT_EQ(number(kSchedule, month, -1, 1), 12.0f);
    ASSERT_EQ(number(kSchedule, day, -1, 1), 31.0f);
    const std::string prefix = ui(9, 1) + "SCHEDULE 'Year' ";
    struct Case
    {
        int keyword;
        float value;
        int element;
        int accepted;
        std::string message;
    };
    // The limit comes from the other half of the same element. Day 30 at element 0 meets month 2
    // and is held to 28, while day 31 at element 1 meets December and passes. Month 11 at element
    // 1 is refused because the day stored there is 31. The fraction of 28.4 does not put it past
    // 28. The reserved value gets a bare message, without the component and keyword.
    const Case cases[] = {
        {day, 30, 0, 0, prefix + "DAY:\n" + ui(9, 3) + "28"}, // 30 February
        {day, 28.4f, 0, 1, ""}, {day, 31, 1, 1, ""},
        {month, 11, 1, 0, prefix + "MONTH:\n" + ui(9, 6) + "30"}, // 31 November
        {month, 1, 1, 1, ""}, {day, 0, 0, 0, prefix + "DAY:\n" + ui(9, 2) + "1"}, // below the keyword's own minimum
        {day, -99999.0f, 0, 0, ui(9, 0)}, // a reserved value is never typed in
    };
    for (const Case& c : cases) {
        // The old text shows that the message is replaced on every call, and emptied when the
        // value is accepted without remark.
        std::string message = "stale";
        EXPECT_EQ(CheckBDLValueRange(kSchedule, c.keyword, c.value, 0, message, c.element), c.accepted) << c.value;
        EXPECT_EQ(message, c.message) << c.value;
    }
}

TEST_F(ValueOpsModel, ACautionIsAcceptedWithItsMessage)
{
    const int lightToSpace = keyword(kSpace, "LIGHT-TO-SPACE"); // a plain number, at most 1
    std::string message;
    // The call names no component, so the active space, the attic, is checked and named. The value
    // 1.5 is above the limit of 1, yet the result is 1: callers have to look at the message as
    // well as the result to notice a caution.
    EXPECT_EQ(CheckBDLValueRange(kSpace, lightToSpace, 1.5f, 2, message, 0), 1);
    EXPECT_EQ(message, ui(9, 1) + "SPACE 'Attic' LIGHT-TO-SPACE:\n" + ui(9, 5) + "1");
    // With cautions turned off the value passes silently.
    dir.write("talvane.INI", "[preferences]\nDisplayRangeCautions=0\n");
    // The program settings are read from the INI file beside the program path, so the path is
    // pointed at the test directory. It is put back before the last check, because it would
    // otherwise stay in force for later tests. The message still holds the caution from the first
    // call, so the empty text shows that it was cleared.
    talvane::common::OverrideProgramPath(dir.path() / "talvane");
    EXPECT_EQ(CheckBDLValueRange(kSpace, lightToSpace, 1.5f, 2, message, 0), 1);
    talvane::common::OverrideProgramPath({});
    EXPECT_EQ(message, "");
}

// The limit is written exactly, as the shortest text that reads back to it,
// whatever the field's decimals.
TEST_F(ValueOpsModel, TheLimitIsWrittenExactly)
{
    const int chiller = RDKEYGetBDLCommandIndex("CHILLER", 1);
    ASSERT_GT(chiller, 0);
    const int ratio = keyword(chiller, "CAPACITY-RATIO"); // at least 0.01
    const int heightOf = keyword(kSpace, "HEIGHT"); // at least 0
    struct Case
    {
        int command, keyword;
        int decimals;
        const char* limit;
    };
    // Rounding 0.01 to 0 decimals would give "0", and a fixed 3 decimals would give "0.010". Both
    // cases expect "0.01", so the decimals passed in must not shape the limit.
    const Case cases[] = {
        {chiller, ratio, 0, "0.01"},
        {chiller, ratio, 3, "0.01"},
        {kSpace, heightOf, 0, "0"},
        {kSpace, heightOf, 2, "0"},
    };
    for (const Case& c : cases) {
        std::string message;
        EXPECT_EQ(CheckBDLValueRange(c.command, c.keyword, -1.0f, c.decimals, message, 0), 0);
        const std::string tail = std::string("allowed minimum of ") + c.limit;
        EXPECT_TRUE(message.ends_with(tail)) << message << " | " << tail;
    }
}

TEST_F(ValueOpsModel, AnActiveRuleSetHasTheLastWord)
{
    // CheckBDLValueRange runs this list with the typed number as VALUE. A FAIL in it refuses the
    // value, and its text becomes the end of the message.
    activateRuleSet("LIST PassesRangeCheck\n"
                    "    IF VALUE > 20 THEN\n"
                    "        FAIL \"Days after the 20th are not allowed.\"\n"
                    "    ENDIF\n"
                    "END\n");
    const int day = GlobalIDs().bdl.kiScheduleDay;
    storeYearPeriods(GlobalIDs().bdl.kiScheduleMonth, day);
    std::string message;
    EXPECT_EQ(CheckBDLValueRange(kSchedule, day, 12, 0, message, 1), 1);
    EXPECT_EQ(message, "");
    // Element 1 is a December day, so the model itself accepts 25 and the refusal can only come
    // from the rule set. Its message has the extra text ui(9, 7) in front of the usual prefix.
    EXPECT_EQ(CheckBDLValueRange(kSchedule, day, 25, 0, message, 1), 0);
    EXPECT_EQ(message, ui(9, 7) + ui(9, 1) + "SCHEDULE 'Year' DAY:\nDays after the 20th are not allowed.");
    // The model's own check comes first: the rule set is not asked.
    EXPECT_EQ(CheckBDLValueRange(kSchedule, day, 30, 0, message, 0), 0);
    // Day 30 at element 0 breaks both rules, being past 28 February and above 20. The text
    // therefore shows which check spoke.
    EXPECT_EQ(message, ui(9, 1) + "SCHEDULE 'Year' DAY:\n" + ui(9, 3) + "28");
}

TEST_F(ValueOpsModel, KindTextsAndDescriptionsOfComponents)
{
    struct Case
    {
        int command;
        const char* name;
        const char* description;
    };
    // One command can have several kind texts: the exterior wall command gives wall, roof and
    // floor. The closing quote is left off on purpose of the format, and
    // FormatComponentKeywordLabel shows it being added after the name.
    const Case cases[] = {
        {kExteriorWall, "South Wall", "Exterior Wall 'South Wall"},
        {kExteriorWall, "Office Roof", "Exterior Roof 'Office Roof"},
        {kExteriorWall, "Office Floor", "Exterior Floor 'Office Floor"},
        {kInteriorWall, "Attic Floor", "Interior Floor 'Attic Floor"},
        {kWindow, "South Window", "Exterior Window 'South Window"},
        {kDoor, "South Door", "Exterior Door 'South Door"},
        {kSpace, "Office", "Conditioned Space 'Office"},
        {kSpace, "Attic", "Plenum Space 'Attic"},
        {kBuildingShade, "EXTERIOR-WALL 4", "Building Shade 'EXTERIOR-WALL 4"},
        // No kind texts: the type's name.
        {kSchedule, "Year", "SCHEDULE 'Year"},
    };
    for (const Case& c : cases) {
        std::string out = "stale";
        EXPECT_EQ(GetComponentDescription(referenceNamed(c.command, c.name), out, 1), 1) << c.name;
        EXPECT_EQ(out, c.description);
    }
    std::string out;
    // With the last argument 0, a tab parts the kind from the name and there is no quote at all.
    EXPECT_EQ(GetComponentDescription(referenceNamed(kSpace, "Office"), out, 0), 1);
    EXPECT_EQ(out, "Conditioned Space\tOffice");
    // A reference of no component: the number, and no name.
    EXPECT_EQ(GetComponentDescription(987654, out, 1), 0);
    EXPECT_EQ(out, "987654 '");
}

TEST_F(ValueOpsModel, KeywordLabelsNameTheElementOfArrays)
{
    const int office = referenceNamed(kSpace, "Office");
    std::string out;
    EXPECT_EQ(FormatComponentKeywordLabel(keyword(kSpace, "HEIGHT"), 0, office, out), 1);
    EXPECT_EQ(out, "Conditioned Space 'Office', HEIGHT");
    // The element number is printed as passed in, so 2 gives [2]; the error texts differ, printing
    // element 1 of a list as [2]. A keyword that is no array gets no brackets, and -1 names an
    // array as a whole.
    EXPECT_EQ(FormatComponentKeywordLabel(keyword(kSpace, "EQUIPMENT-KW"), 2, office, out), 1);
    EXPECT_EQ(out, "Conditioned Space 'Office', EQUIPMENT-KW[2]");
    EXPECT_EQ(FormatComponentKeywordLabel(keyword(kSpace, "EQUIPMENT-KW"), -1, office, out), 1);
    EXPECT_EQ(out, "Conditioned Space 'Office', EQUIPMENT-KW");
    // A reference of no component makes the label fail too, as it does the description.
    EXPECT_EQ(FormatComponentKeywordLabel(keyword(kSpace, "HEIGHT"), 0, 987654, out), 0);
}

TEST_F(ValueOpsModel, ReservedValueTexts)
{
    const float values[] = {-99999.0f, -88888.0f, -77777.0f, -66666.0f, 12.5f};
    // The null entry stands for an ordinary number: 12.5 gives 0 and adds nothing. The texts are
    // appended, so the caller's "Value: " has to survive in every case.
    const char* texts[] = {"Required", "Not applicable", "No default", "Computed", nullptr};
    for (int i = 0; i < 5; ++i) {
        std::string text = "Value: ";
        EXPECT_EQ(AppendReservedValueText(&values[i], text), texts[i] ? 1 : 0) << values[i];
        EXPECT_EQ(text, std::string("Value: ") + (texts[i] ? texts[i] : ""));
    }
}

TEST_F(ValueOpsModel, DefaultNamesSkipNamesInUse)
{
    std::string name;
    // Three exterior walls; "EXTERIOR-WALL 4" is the building shade's name.
    ASSERT_EQ(BDLExpGetCommandNumOccurences(kExteriorWall), 3);
    // With -1 the numbering starts after the existing components: three walls make 4 the first
    // candidate, and since that name is taken by another type, 5 is used. Names must therefore be
    // unique across commands. The returned number is the one in the name.
    EXPECT_EQ(MakeDefaultComponentName(name, kExteriorWall, -1), 5);
    EXPECT_EQ(name, "EXTERIOR-WALL 5");
    // A given number is tried first instead of one derived from the count, and "SPACE 1" is free.
    EXPECT_EQ(MakeDefaultComponentName(name, kSpace, 1), 1);
    EXPECT_EQ(name, "SPACE 1");
    // A name of the keyword tables' own (a code-word) is never a component's.
    EXPECT_LT(BDLExpIsDuplicateUName("FRACTION", -1), 0);
}

TEST_F(ValueOpsModel, SpacesWithoutAZone)
{
    EXPECT_EQ(CountSpacesWithoutZone(), 0);
    // Command 41 is the floor. A space is created under a parent floor, so its reference is needed
    // first.
    const int floor = referenceNamed(41, "Ground Floor");
    ASSERT_GT(TamselCreateObject(kSpace, floor, "Store"), 0);
    // Creating a space does not give it a zone, so the new one is counted at once.
    EXPECT_EQ(CountSpacesWithoutZone(), 1);
}

TEST_F(ValueOpsModel, ParentChoicesOfAWindow)
{
    // A window's parents: the exterior, interior and underground walls.
    SetActiveBDLReference(referenceNamed(kExteriorWall, "Office Roof"), 0);
    const ParentComponentChoices choices = GetParentComponentChoices(kWindow);
    std::vector<std::string> names;
    for (const auto& item : choices.items) {
        names.push_back(item.name);
        // Each reference is turned back into its command and looked up by name, which shows that
        // name and reference in an item belong to the same component even though the list mixes
        // several commands.
        EXPECT_EQ(item.reference, referenceNamed(BDLExpGetCommandFromReference(item.reference), item.name));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"South Wall", "Office Roof", "Office Floor", "Attic Floor"}));
    // The selection is a position in the list, not a reference. Office Roof was made active
    // beforehand and stands second, so it is 1.
    EXPECT_EQ(choices.selected, 1);
    // A schedule has no parent component, so there is nothing to choose from.
    EXPECT_TRUE(GetParentComponentChoices(kSchedule).items.empty());
}

TEST_F(ValueOpsModel, NumericValuesOfNumbersAndSymbols)
{
    // The active space is the attic.
    const int height = keyword(kSpace, "HEIGHT");
    const int zoneType = keyword(kSpace, "ZONE-TYPE");
    const int lightDest = keyword(kSpace, "LIGHT-DEST-SPACE");
    float value = -1;
    // The fifth argument is the keyword's type, and -1 has it looked up. Further down, 1 forces a
    // number, 2 a symbol and 4 a text.
    EXPECT_NE(GetBDLNumericValue(&value, kSpace, height, 0, -1, 0), 0);
    EXPECT_EQ(value, 4.0f);
    // A symbol: its index, or with symbolAsValue the value it stands for.
    std::int32_t plenum = 0;
    // The buffer is untyped, and a symbol is stored in it as a 32-bit integer. Reading it into a
    // float would give the same bits a different meaning.
    ASSERT_NE(BDLRetrieveData(kSpace, zoneType, &plenum, -1, 0, 0, -1, -1, -1, 0, 2), 0);
    EXPECT_EQ(GetBDLNumericValue(&value, kSpace, zoneType, 0, -1, 0), plenum);
    EXPECT_EQ(value, static_cast<float>(plenum));
    // Not set: the marker passed through, its kind returned.
    EXPECT_EQ(GetBDLNumericValue(&value, kSpace, lightDest, 0, -1, 1), 3);
    EXPECT_EQ(value, -77777.0f);
    // A failed read: numbers leave the value, symbols store 0.
    value = -1;
    // HEIGHT is a keyword of spaces, so its index under the schedule command cannot be read as a
    // number. The value was set to -1 beforehand to tell "left alone" from "set to 0".
    EXPECT_EQ(GetBDLNumericValue(&value, kSchedule, height, 0, 1, 0), 0);
    EXPECT_EQ(value, -1.0f);
    EXPECT_EQ(GetBDLNumericValue(&value, kSchedule, zoneType, 0, 2, 0), 0);
    EXPECT_EQ(value, 0.0f);
    // A text keyword is not a number.
    EXPECT_EQ(GetBDLNumericValue(&value, kSpace, height, 0, 4, 0), 0);
}

TEST_F(ValueOpsModel, QueuedModificationsAndTheirInstallation)
{
    const int width = keyword(kSpace, "WIDTH");
    const int height = keyword(kSpace, "HEIGHT");
    const int office = referenceNamed(kSpace, "Office");
    EXPECT_EQ(IsInBDLModList(kSpace, width), 0);
    ASSERT_TRUE(store(kSpace, width, office, 30));
    // The list is searched by command and keyword alone, so a change to any space's WIDTH counts.
    // The ID form below packs the same pair and gives the same answers.
    EXPECT_EQ(IsInBDLModList(kSpace, width), 1);
    EXPECT_EQ(IsInBDLModList(kSpace, height), 0);
    EXPECT_EQ(IsDBIDInBDLModList(Modax_ComKeyArrToDBID(kSpace, width, 0)), 1);
    EXPECT_EQ(IsDBIDInBDLModList(Modax_ComKeyArrToDBID(kSpace, height, 0)), 0);

    std::vector<std::string> boxes;
    // The handler answers in place of a real message box for as long as it is in scope. It writes
    // to boxes, which is declared first and so outlives it.
    talvane::common::ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
        boxes.push_back(r.text);
        return reply::kOk;
    });
    activateRuleSet("LIST PostBDLModProcessing\n    FAIL \"Widths are fixed by the rule set.\"\nEND\n");
    // The rule set is active and a change is queued, so its PostBDLModProcessing list runs. Its
    // FAIL reaches the user as one message box.
    InstallBDLModifications(BDLExpGetBDLMods());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Widths are fixed by the rule set."), std::string::npos) << boxes[0];
    // Outside an edit, or with nothing queued, the model installs them itself.
    editState().pendingEdit = 0;
    InstallBDLModifications(BDLExpGetBDLMods());
    editState().pendingEdit = 1;
    InstallBDLModifications(nullptr);
    // The count is still 1, so neither of the last two calls ran the rule list, although the rule
    // set stayed active.
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(ValueOpsModel, ModifiedComponentsLeftWithoutARequiredValue)
{
    const int width = keyword(kSpace, "WIDTH");
    const int office = referenceNamed(kSpace, "Office");
    // Office is modified as well, but it has its required values and must not turn up in the
    // result. The helper has to be called before the local variable named store, which hides it
    // for the rest of the test.
    ASSERT_TRUE(store(kSpace, width, office, 30));
    // A new space, defaulted: its required HEIGHT stays undefined.
    const int store = TamselCreateObject(kSpace, referenceNamed(41, "Ground Floor"), "Store");
    ASSERT_GT(store, 0);
    BDLExpDefaultFillObject(kSpace, store, 1);
    // Only components in the modification list are looked at, so the new space is entered there
    // with its HEIGHT.
    BDLExpAddBDLMod(store, keyword(kSpace, "HEIGHT"), kSpace, 0, 0, 0, 0);
    std::vector<long> refs;
    CollectUndefinedModifiedRefs(refs);
    EXPECT_EQ(refs, (std::vector<long>{store}));
    // Components whose required values are being gathered are left out.
    editState().gatheringReferences = {store};
    // The new space is still undefined and still in the list. Being named in gatheringReferences
    // is the only thing that changed, so that alone keeps it out.
    refs.clear();
    CollectUndefinedModifiedRefs(refs);
    EXPECT_TRUE(refs.empty());
}

TEST_F(ValueOpsModel, RestoringADefaultActsOnTheComponentNamed)
{
    const long width = Modax_ComKeyArrToDBID(kSpace, keyword(kSpace, "WIDTH"), 0);
    const long height = Modax_ComKeyArrToDBID(kSpace, keyword(kSpace, "HEIGHT"), 0);
    const int office = referenceNamed(kSpace, "Office");
    const int attic = referenceNamed(kSpace, "Attic");
    struct Case
    {
        long id;
        int status;
        int expected;
    };
    // The answer depends on the status passed in, not on the stored value: WIDTH can be restored
    // with status 5 and not with 0. Keyword index 0 is the component's name, which has no default.
    const Case cases[] = {
        {width, 5, 1}, // a user value
        {width, 0, 0}, // already the default
        {height, 5, 0}, // required: only a LIKE component has a default to go back to
        {Modax_ComKeyArrToDBID(kSpace, 0, 0), 5, 0}, // the name
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanRestoreDefault(c.id, c.status, office, office), c.expected) << c.id << " " << c.status;

    // The active rule set re-defaults its symbols after a restore.
    activateRuleSet("LIST DefaultSymbolValues\n    FAIL \"No defaults here.\"\nEND\n");
    // Office is restored while the attic is the active space, so a restore that worked on the
    // active component would show up in the last two checks. It gives 1 even though the rule list
    // fails.
    EXPECT_EQ(RestoreBDLDefault(width, office), 1);
    // Exactly one error means that the DefaultSymbolValues list was run once.
    EXPECT_EQ(engine.GetErrorCount(-1), 1);
    // Office's WIDTH has no default to fall back on, so the "No default" marker is read in place
    // of a number.
    EXPECT_EQ(number(kSpace, keyword(kSpace, "WIDTH"), office), -77777.0f);
    EXPECT_EQ(number(kSpace, keyword(kSpace, "WIDTH"), attic), 26.0f); // the active space keeps its value
}

TEST_F(ValueOpsModel, ErrorTextsNameTheComponent)
{
    std::string text = "Errors:\n";
    // With no errors recorded, the caller's text is left untouched.
    AppendBDLErrorMessages(text);
    EXPECT_EQ(text, "Errors:\n");
    const int day = GlobalIDs().bdl.kiScheduleDay;
    storeYearPeriods(GlobalIDs().bdl.kiScheduleMonth, day);
    // Element 1 is a December day and 40 is above 31, so the store is refused and the error
    // recorded. The text counts elements from 1, which is why this one appears as DAY[2].
    EXPECT_FALSE(store(kSchedule, day, -1, 40, 1));
    ASSERT_GT(BDLExpGetNumBDLErrors(), 0);
    AppendBDLErrorMessages(text);
    EXPECT_EQ(text, "Errors:\nSCHEDULE 'Year' DAY[2]:  Range Checking Violation: Value must be <= 31\n");
}

// A CASE group testing (command, keyword) of the active component.
CSKCase caseOf(int command, int keyword, int op, std::vector<float> values)
{
    CSKCase c;
    c.expression.commandIndex = command;
    c.expression.keywordIndex = keyword;
    // With -1 the keyword's type is looked up when the case is evaluated, as in
    // GetBDLNumericValue.
    c.expression.keywordType = -1;
    c.expression.op = op;
    c.expression.values = std::move(values);
    return c;
}

TEST_F(ValueOpsModel, ScreenCasesFollowTheActiveComponent)
{
    // The active space is the attic: 26 wide, 4 high.
    const int width = keyword(kSpace, "WIDTH");
    const int height = keyword(kSpace, "HEIGHT");
    const int depth = keyword(kSpace, "DEPTH");
    CSKCase owner;
    owner.hasNestedCases = 1;
    owner.nestedCases.Add(caseOf(kSpace, height, 2, {10})); // HEIGHT > 10
    owner.nestedCases.Add(caseOf(kSpace, width, 0, {10, 20, 30})); // WIDTH = 10, 20 or 30
    owner.nestedCases.Add(caseOf(kSpace, height, 0, {5})); // HEIGHT = 5 (a pair already there)
    std::vector<long> commands{kSchedule};
    std::vector<long> keywords{1};
    // None of the cases holds: 4 is not above 10, 26 is not among 10, 20 and 30, and 4 is not 5.
    // Each pair tested is added to the two parallel lists once, after what they already held, so
    // the second test of HEIGHT adds nothing.
    EXPECT_EQ(FindActiveScreenCase(owner, commands, keywords), nullptr);
    EXPECT_EQ(commands, (std::vector<long>{kSchedule, kSpace, kSpace}));
    EXPECT_EQ(keywords, (std::vector<long>{1, height, width}));

    // The first case that holds is taken; cases after it are not evaluated.
    owner.nestedCases.Add(caseOf(kSpace, width, 3, {26})); // WIDTH <= 26
    owner.nestedCases.Add(caseOf(kSpace, depth, 0, {20}));
    commands.clear();
    keywords.clear();
    // 26 <= 26 holds at index 3, and DEPTH stays out of the list because its case is never
    // reached. The result points at the owner's own element, not at a copy, so it depends on that
    // array staying in place.
    EXPECT_EQ(FindActiveScreenCase(owner, commands, keywords), &owner.nestedCases.GetAt(3));
    EXPECT_EQ(keywords, (std::vector<long>{height, width}));

    // ELSE holds when reached; a value that cannot be read holds nothing.
    CSKCase other;
    other.hasNestedCases = 1;
    // Any ordinary number, 0 included, would be at most 1e9. The case can therefore fail only
    // because HEIGHT cannot be read from a schedule.
    other.nestedCases.Add(caseOf(kSchedule, height, 3, {1e9f}));
    other.nestedCases.Add(CSKCase{});
    other.nestedCases.ElementAt(1).expression.isElse = 1;
    EXPECT_EQ(FindActiveScreenCase(other, commands, keywords), &other.nestedCases.GetAt(1));
    // Without nested cases there is nothing to follow.
    other.hasNestedCases = 0;
    EXPECT_EQ(FindActiveScreenCase(other, commands, keywords), nullptr);
}

TEST_F(ValueOpsModel, PredefinedSymbolsJoinTheProject)
{
    // 0 means that no predefined symbol has been recorded yet, as is the case for a newly read
    // model.
    EXPECT_EQ(LowestPredefinedSymbolIndex(), 0);
    // A code-word comes back as a negative index. ActivatePredefinedSymbol takes it in that form,
    // while LowestPredefinedSymbolIndex reports it as a positive number.
    const int fraction = BDLExpIsDuplicateUName("FRACTION", -1); // a code-word of the keyword tables
    const int multiplier = BDLExpIsDuplicateUName("MULTIPLIER", -1);
    ASSERT_LT(fraction, 0);
    ASSERT_LT(multiplier, 0);
    // The order of the two words in the keyword tables is not assumed. They are sorted here so
    // that the higher index can be activated first and then replaced.
    const int high = std::max(-fraction, -multiplier);
    const int low = std::min(-fraction, -multiplier);
    // Only a lower index replaces the one recorded.
    EXPECT_EQ(ActivatePredefinedSymbol(-high), 1);
    EXPECT_EQ(LowestPredefinedSymbolIndex(), high);
    EXPECT_EQ(ActivatePredefinedSymbol(-low), 1);
    EXPECT_EQ(LowestPredefinedSymbolIndex(), low);
    EXPECT_EQ(ActivatePredefinedSymbol(-high), 1);
    EXPECT_EQ(LowestPredefinedSymbolIndex(), low);
    // A positive index, or one that names no predefined symbol, changes nothing.
    EXPECT_EQ(ActivatePredefinedSymbol(3), 1);
    const int office = referenceNamed(kSpace, "Office");
    // Negating the symbol index of a real component gives a number with the right sign that still
    // names no predefined symbol. The result is 1 here too, so only the recorded index shows that
    // nothing happened.
    EXPECT_EQ(ActivatePredefinedSymbol(-BDLComRefToSymbolIndex(kSpace, office, 0, 0, 0, 0)), 1);
    EXPECT_EQ(LowestPredefinedSymbolIndex(), low);
}

} // namespace
