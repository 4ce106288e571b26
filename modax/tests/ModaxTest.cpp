/*
 * Checks the Modax calls that start the library, translate database ids, format numbers and report
 * required data. The fixture tests run against a small in-memory table block whose words the Model
 * constructor fills by hand, so an expected number can be traced back to a row, symbol or record
 * set there. The initialization, thread and number tests do without that block and work on the
 * library's context directly. That context, with its INI name, locale settings and block source,
 * outlives a single call, so tests that change the locale put it back before they end.
 */
#include "modax/Modax32.h"

#include "ModelFixture.h"
#include "common/MessageBox.h"
#include "common/NumberText.h"
#include "common/testing/Locales.h"
#include "parsek/Parsek32.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <clocale>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace modaxtest;

// A small model: SPACE (8) with TYPE, AREA (required) and a 3-element array;
// PARAMETER (28) with one row whose TYPE is 2.
struct Model : modaxtest::TableBlock
{
    static constexpr int kSpace = 8;

    // Global keyword indices are the row minus 100, so TYPE, AREA and TIMES are 2, 3 and 4. Their
    // values start at positions 1, 2 and 3, with TIMES filling 3 to 5. The required marker for
    // AREA therefore sits at 3001 + 3 * 8 + 2 - 1 = 3026. Changing a row, position or length here
    // shifts the ids and indices the tests expect.
    Model()
    {
        // The highest symbol number added below, where symbols 3 to 5 are defined.
        symbolControl[0] = 5;
        auto s = cmd(kSpace);
        pack(s.name(), "SPACE");
        s.firstKeywordRow() = 102;
        s.keywordsPerSet() = 3;
        s.kindCode() = 8;
        s.componentCount() = 2;
        s.firstComponent() = 40;
        s.currentComponent() = 41;
        s.headerWords() = 2;
        s.valueLength() = 10;
        s.defaultArrays() = 3001;
        s.defaultLength() = 8;
        s.typeCount() = 2;
        addKeyword(102, "TYPE", 2, 1, 1);
        addKeyword(103, "AREA", 1, 1, 2);
        addKeyword(104, "TIMES", 1, 3, 3);
        pack(cmd(28).name(), "PARAMETER");
        cmd(28).componentCount() = 1;
        cmd(28).firstComponent() = 60;
        addSymbol(3, "OFFICE-1", 8, 1);
        addSymbol(4, "CONDITIONED", 108, 1);
        addSymbol(5, "PLENUM", 108, 2);
        addComponent(40, 3, 2001);
        addComponent(41, 0, 2101);
        // Defaults (TYPE ordinal 0): AREA required, TIMES 0.
        at(3001 + 3 * 8 + 2 - 1) = F(-99999.f);
        // Office: TYPE CONDITIONED (input), AREA 250 (input), TIMES defaulted.
        setValue(2001, 1, 0, 5, 4);
        // Status 5 marks a value that was input and status 1 one that was not. The tests read
        // these codes back.
        setValue(2001, 2, 0, 5, F(250.f));
        for (int e = 0; e < 3; ++e)
            setValue(2001, 3, e, 1, F(0.f));
        // Second space: AREA still reserved.
        setValue(2101, 1, 0, 5, 5);
        setValue(2101, 2, 0, 1, F(-99999.f));
        // One parameter row: its name takes the 8 words from index 2, so the type word follows at
        // index 10.
        params[0] = 1;
        pack(std::span<W>(params.data() + 2, 8), "RATE");
        params[2 + 8] = 2;
    }
};

using ModaxTest = ModaxModelTest<Model>;

TEST(ModaxInit, NullBlockShowsTheErrorAndLeavesTablesUnusable)
{
    // Declared before the handler, which holds a reference to it, so the vector is destroyed after
    // the handler.
    std::vector<MessageBoxRequest> shown;
    talvane::common::ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
        shown.push_back(r);
        return reply::kOk;
    });
    // The explicit return type matters: a bare nullptr would make the lambda return std::nullptr_t
    // instead of a block pointer.
    Modax_SetBlockSource([]() -> BDLPointerBlock* { return nullptr; });
    const std::string ini = Modax_GetIniFileName();
    EXPECT_EQ(Modax32_Init(""), 0);
    // An assertion that ends the test, because the next lines index shown[0].
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Modax32_Init(): Error initializing BDLStruct pointers.");
    EXPECT_EQ(shown[0].caption, "Modax32 Error");
    EXPECT_EQ(shown[0].flags & mbox::kIconMask, mbox::kIconError);
    EXPECT_EQ(Modax_GetFirstKeywordIndex(8), 0);
    EXPECT_EQ(Modax_IsValidBDLCommand(1), 0);
    EXPECT_EQ(Modax_GetTotalNumRequiredValues(10), 0);
    EXPECT_EQ(ini, Modax_GetIniFileName());
    EXPECT_TRUE(ini.ends_with("/Modax32.INI"));
}

TEST_F(ModaxTest, IniNameAndSettings)
{
    const std::string before = Modax_GetIniFileName();
    // Cuts the file name off but keeps the trailing slash, so names can be appended to the folder
    // directly.
    const std::string folder = before.substr(0, before.size() - std::string("Modax32.INI").size());
    ASSERT_EQ(Modax32_Init("ModaxTestMissing.INI"), 1);
    EXPECT_EQ(std::string(Modax_GetIniFileName()), folder + "ModaxTestMissing.INI");
    // The default comes back for a key that is not found. With the last argument true, a relative
    // default gets the INI folder in front, while one with a drive letter stays as it is.
    EXPECT_EQ(Modax_GetIniString("paths", "zef2Path", "lib", true), folder + "lib");
    EXPECT_EQ(Modax_GetIniString("paths", "zef2Path", "C:x", true), "C:x");
    EXPECT_EQ(Modax_GetIniInt("paths", "count", 7), 7);
    // Puts the usual INI name back into the context.
    ASSERT_EQ(Modax32_Init("Modax32.INI"), 1);
}

TEST_F(ModaxTest, DatabaseIdsRoundTrip)
{
    EXPECT_EQ(Modax_IsValidBDLCommand(30), 1);
    EXPECT_EQ(Modax_IsValidBDLCommand(31), 0);
    const int first = Modax_GetFirstKeywordIndex(8);
    EXPECT_EQ(first, 2);
    // An id is command * 10000000 + keyword position within the command * 1000 + element, with 999
    // for no element. TYPE is the first keyword of command 8: 80000000 + 1000 + 999 = 80001999.
    EXPECT_EQ(Modax_ComKeyArrToDBID(8, first, -1), 80001999L);
    EXPECT_EQ(Modax_DBIDToKeyword(80001999L), first);
    EXPECT_EQ(Modax_DBIDToCommand(80001999L), 8);
    EXPECT_EQ(Modax_DBIDToKeyword(80000000L), 0);
    // Position 9998 comes back unchanged instead of being offset by the command's first keyword
    // index.
    EXPECT_EQ(Modax_DBIDToKeyword(129998000L), 9998);
    // Element 999 yields the caller's fallback, 5; a real element such as 2 wins over it.
    EXPECT_EQ(Modax_DBIDToArray(80001999L, 5), 5);
    EXPECT_EQ(Modax_DBIDToArray(80003002L, 5), 2);
    // Only the keyword part changes; element 2 is kept.
    EXPECT_EQ(Modax_UpdateDBIDWithKeyword(80001002L, first + 1), 80002002L);
    EXPECT_EQ(Modax_DBIDIsTypeKeyword(80001999L), 1);
    EXPECT_EQ(Modax_DBIDIsTypeKeyword(80002999L), 0);
    EXPECT_EQ(GetBDLCommandFromSymbolIdx(3), 8);
    // Symbol 4 has kind 108, which is not SPACE's kind code 8, and symbol 6 was never added.
    EXPECT_EQ(GetBDLCommandFromSymbolIdx(4), 0);
    EXPECT_EQ(GetBDLCommandFromSymbolIdx(6), 0);
}

// A fresh context forgets the started tables, the INI file, the host's number
// settings and the block source.
TEST_F(ModaxTest, FreshContextRemembersNothing)
{
    // These steps first move the context away from its initial state; without them the checks
    // after the reset would prove nothing.
    ASSERT_EQ(Modax32_Init("ModaxTestMissing.INI"), 1);
    ASSERT_EQ(Modax_IsValidBDLCommand(30), 1);
    ASSERT_STREQ(Modax_GetComponentName(8, 0), "OFFICE-1");
    Modax_Locale().decimalSeparator = "#";

    Modax_ResetContext();
    EXPECT_EQ(Modax_IsValidBDLCommand(30), 0);
    EXPECT_EQ(Modax_GetComponentName(8, 0), nullptr);
    EXPECT_TRUE(std::string(Modax_GetIniFileName()).ends_with("/Modax32.INI"));
    EXPECT_EQ(Modax_Locale().decimalSeparator, talvane::common::ReadNumberTextSettings().decimalSeparator);
    std::vector<MessageBoxRequest> shown;
    talvane::common::ScopedMessageBoxHandler handler([&](const MessageBoxRequest& r) {
        shown.push_back(r);
        return reply::kOk;
    });
    // Initialization worked at the top of the test, so failing here with one message shows that
    // the block source was dropped too.
    EXPECT_EQ(Modax32_Init(""), 0);
    EXPECT_EQ(shown.size(), 1u);
}

// The context belongs to one thread: a call from another one stops the
// program at once, in every build.
TEST(ModaxContextDeathTest, CallFromAnotherThreadStops)
{
    // The reset runs on this thread, and the context must still refuse the second one. GoogleTest
    // runs the death statement in a child process, so the stop does not end the test program, and
    // it matches "one thread" against the child's error output.
    Modax_ResetContext();
    EXPECT_DEATH(std::thread([] { Modax_Locale(); }).join(), "one thread");
}

TEST(ModaxNumbers, FormatsWithTheLibraryLocale)
{
    ModaxLocale& loc = Modax_Locale();
    // The settings are shared with later tests, one of which compares them with the user's locale.
    // The checks up to the restore are EXPECTs, so a failure does not skip it.
    const ModaxLocale saved = loc;
    loc = ModaxLocale{};
    loc.groupSizes[0] = 3;
    std::string s;
    Modax_FloatToString(s, 1234567.5f, 1, true);
    EXPECT_EQ(s, "1,234,567.5");
    Modax_FloatToString(s, 1234567.5f, 1, false);
    EXPECT_EQ(s, "1234567.5");
    // Negative format 0 puts the number in parentheses and 3 puts the minus sign behind it.
    // Without the leading zero, -0.25 becomes (.25).
    loc.leadingZero = false;
    loc.negativeFormat = 0;
    Modax_FloatToString(s, -0.25f, 2, false);
    EXPECT_EQ(s, "(.25)");
    loc.negativeFormat = 3;
    Modax_FloatToString(s, -12.0f, 0, false);
    EXPECT_EQ(s, "12-");
    loc = ModaxLocale{};
    // Decimals of -1 keep the digits the value needs instead of a fixed count.
    Modax_FloatToString(s, 0.125f, -1, false);
    EXPECT_EQ(s, "0.125");
    EXPECT_DOUBLE_EQ(Modax_StringToFloat("1,234.5"), 1234.5);
    EXPECT_EQ(Modax_StringToLong("12,345"), 12345);
    EXPECT_EQ(Modax_StringToFloat(nullptr), 0.0);
    // The second argument decides whether the decimal separator counts as numeric; a minus sign is
    // accepted even without it.
    EXPECT_EQ(Modax_IsNumericChar('.', 0), 0);
    EXPECT_EQ(Modax_IsNumericChar('.', 1), 1);
    EXPECT_EQ(Modax_IsNumericChar('-', 0), 1);
    loc.decimalSeparator = ",";
    loc.thousandsSeparator = ".";
    Modax_FloatToString(s, 1234.5f, 1, true);
    EXPECT_EQ(s, "1.234,5");
    EXPECT_DOUBLE_EQ(Modax_StringToFloat("1.234,5"), 1234.5);
    loc = saved;
}

// The library starts with the settings of the user's locale.
TEST(ModaxNumbers, SettingsOfTheUserLocaleWhenLoaded)
{
    const talvane::common::NumberTextSettings user = talvane::common::ReadNumberTextSettings();
    const ModaxLocale& loc = Modax_Locale();
    EXPECT_EQ(loc.decimalSeparator, user.decimalSeparator);
    EXPECT_EQ(loc.thousandsSeparator, user.thousandsSeparator);
    // Compared as ranges, so the number of groups must agree as well as their sizes.
    EXPECT_TRUE(std::ranges::equal(loc.groupSizes, user.groupSizes));
}

// Number texts in both directions follow the library's settings only: a host
// that sets the process's LC_NUMERIC to a decimal comma changes nothing.
TEST(ModaxNumbers, TextsDoNotFollowTheProcessLocale)
{
    const std::string comma = talvane::testing::installedCommaLocale();
    if (comma.empty())
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    ModaxLocale& loc = Modax_Locale();
    const ModaxLocale saved = loc;
    loc = ModaxLocale{};
    // Copied into a string because the next setlocale call may overwrite the text the returned
    // pointer refers to.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, comma.c_str());
    std::string s;
    Modax_FloatToString(s, 1234.5f, 1, true);
    EXPECT_EQ(s, "1,234.5");
    Modax_FloatToString(s, 0.125f, -1, false);
    EXPECT_EQ(s, "0.125");
    EXPECT_DOUBLE_EQ(Modax_StringToFloat("1,234.5"), 1234.5);
    EXPECT_EQ(Modax_StringToLong("12,345"), 12345);
    std::setlocale(LC_NUMERIC, before.c_str());
    loc = saved;
}

TEST_F(ModaxTest, ValuesAndDisplayTexts)
{
    EXPECT_STREQ(Modax_GetComponentName(8, 0), "OFFICE-1");
    float area = 0;
    int reserved = -1;
    // The id names only command and keyword; the component is passed separately as a zero-based
    // ordinal. Ordinal 0 is the office, whose AREA was stored as 250 with status 5, and that
    // status is the return value.
    EXPECT_EQ(Modax_RetrieveFloat(80002999L, area, reserved, 0, -1), 5);
    EXPECT_EQ(area, 250.f);
    EXPECT_EQ(reserved, 0);

    std::string text;
    int status = -1;
    EXPECT_EQ(Modax_RetrieveStringAndStatus(80002999L, text, status, reserved, -1, true, 1, 0, 0, false, "-"), 1);
    EXPECT_EQ(text, "250.0");
    // A reserved value shows the caller's default text.
    EXPECT_EQ(
        Modax_RetrieveStringAndStatus(80002999L, text, status, reserved, -1, true, 1, 0, 1, false, "required"), 0);
    EXPECT_EQ(text, "required");
    EXPECT_EQ(reserved, 1);
    EXPECT_EQ(Modax_DataUndefinedOrReserved(80002999L, 1), 1);
    // Decimals -1 with a value of 0: no time.
    EXPECT_EQ(Modax_RetrieveStringAndStatus(80003000L, text, status, reserved, -1, false, -1, 0, 0, false, ""), 1);
    EXPECT_EQ(text, "undefined");
    // TYPE stores symbol number 4, and the text shown is that symbol's name.
    EXPECT_EQ(Modax_RetrieveStringAndStatus(80001999L, text, status, reserved, -1, false, 0, 0, 0, true, ""), 1);
    EXPECT_EQ(text, "CONDITIONED");
    // The sum is 289991999: command 28, keyword 9991, no element.
    EXPECT_EQ(Modax_RetrieveStringAndStatus(
                  280000000L + 9991000L + 999, text, status, reserved, -1, false, 0, 0, 0, false, ""),
        1);
    EXPECT_EQ(text, "unknown");
    EXPECT_EQ(status, 5);
    // Elements in an id count from 0, so 2 is the last of the three TIMES values, with its stored
    // status 1, and 3 is past the end and gives 0.
    EXPECT_EQ(Modax_GetDataStatus(80003002L, 0), 1);
    EXPECT_EQ(Modax_GetDataStatus(80003003L, 0), 0);
}

TEST_F(ModaxTest, NamesOfIdsAndUnits)
{
    std::string text;
    Modax_AppendComKeyString(80003999L, text);
    // The call appends, hence the clear between checks. The bracket counts from 1 and appears for
    // TIMES, which has three elements, but not for the single-valued AREA.
    EXPECT_EQ(text, "SPACE:TIMES[1]");
    text.clear();
    Modax_AppendComKeyString(80002999L, text);
    EXPECT_EQ(text, "SPACE:AREA");
    text.clear();
    Modax_AppendComKeyString(289992999L, text);
    EXPECT_EQ(text, "PARAMETER:TYPE");
    // Leftover text shows that the units call replaces its argument, even when it finds no unit
    // and returns 0.
    text = "x";
    EXPECT_EQ(Modax_SetUnitsString(138, text, 0), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(Modax_SetUnitsString(9, text, 1), 1);
    EXPECT_EQ(text, "m2");
    EXPECT_EQ(Modax_SetUnitsString(8, text, 0), 1);
    // The literal is split because F is a hex digit: written together, the escape would swallow
    // it.
    EXPECT_EQ(text,
        "\xb0"
        "F");
}

TEST_F(ModaxTest, RequiredKeywordsAndValues)
{
    int k = 0, e = 0;
    // With type 0 the keyword reported is TYPE itself; with type symbol 4, CONDITIONED, it is
    // AREA. Element -1 means the keyword has no element to name.
    EXPECT_EQ(Modax_GetRequiredKeyword(8, 0, 0, k, e), 1);
    EXPECT_EQ(k, 2);
    EXPECT_EQ(e, -1);
    EXPECT_EQ(Modax_GetRequiredKeyword(8, 4, 0, k, e), 1);
    EXPECT_EQ(k, 3);
    EXPECT_EQ(Modax_DefaultEqualsRequired({8, 3, 0, 0, 0, 0}), 1);
    EXPECT_EQ(Modax_DefaultEqualsRequired({8, 4, 0, 0, 0, 0}), 0);
    // Keyword 9992 of PARAMETER counts as required although the fixture gives that command no
    // default arrays.
    EXPECT_EQ(Modax_DefaultEqualsRequired({28, 9992, 0, 0, 0, 0}), 1);
    // The last argument is the component ordinal: the office has its AREA, the second space still
    // holds the reserved marker.
    EXPECT_EQ(Modax_AreAnyRequiredDataUndefined(8, 4, 0), 0);
    EXPECT_EQ(Modax_AreAnyRequiredDataUndefined(8, 4, 1), 1);
    EXPECT_EQ(Modax_GetRequiredValueData(8, 0, 1, 0, k, e), 0);
    EXPECT_EQ(Modax_GetRequiredValueData(8, 1, 0, 0, k, e), 1);
    EXPECT_EQ(k, 3);
    // Make the first space unset too: the total stops once it reaches the limit.
    model.setValue(2001, 2, 0, 1, F(-99999.f));
    // Both spaces now lack AREA, so the full total is 2; a limit of 1 stops at 1, and a limit of 0
    // counts nothing.
    EXPECT_EQ(Modax_GetTotalNumRequiredValues(1), 1);
    EXPECT_EQ(Modax_GetTotalNumRequiredValues(10), 2);
    EXPECT_EQ(Modax_GetTotalNumRequiredValues(0), 0);
}

} // namespace
