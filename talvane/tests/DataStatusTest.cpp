// Data-status colours and texts.
#include "talvane/services/DataStatus.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

using talvane::MakeRgb;
using talvane::testing::TempDir;

namespace {

// Checks how a data-status code becomes a colour and a text. The colour tests use a fixture that
// writes a settings file, points the program path at it and reloads the colour table; the wizard's
// colours are then sent on from that table. The text tests first load the UI strings and then pick
// the status texts out of them, in that order. Colours, texts and program path are shared by the
// whole process, so tests load what they need first and the fixture puts the defaults back.
const std::string kShippedStrings = std::string(TALVANE_SOURCE_DIR) + "/data/Screens/UIStrings.txt";

// A program folder whose settings file holds the given TextColors lines.
class TextColorsTest : public ::testing::Test
{
protected:
    // The path must be overridden before LoadTextColors, which looks for the settings file beside
    // the program path in force at that moment. It may be called repeatedly in one test, each call
    // replacing the file.
    void useSettings(const std::string& textColors)
    {
        m_dir.write("talvane.INI", "[TextColors]\n" + textColors);
        talvane::common::OverrideProgramPath(m_dir.path() / "talvane");
        LoadTextColors();
    }
    // The table is reloaded after the override is dropped; in the other order this test's colours
    // would stay in force for later tests.
    void TearDown() override
    {
        talvane::common::OverrideProgramPath({});
        LoadTextColors();
    }

private:
    TempDir m_dir;
};

// The shipped texts, loaded without a message.
void loadShippedTexts()
{
    std::vector<std::string> shown;
    // The handler answers at once, so a failing load is reported by the last assertion here
    // instead of waiting for a user.
    talvane::common::ScopedMessageBoxHandler answer([&](const MessageBoxRequest& r) {
        shown.push_back(r.text);
        return reply::kOk;
    });
    // The status texts are taken from the loaded UI strings, so this call has to come first.
    ASSERT_EQ(LoadUIStrings(kShippedStrings), 1);
    ASSERT_EQ(LoadDataStatusTexts(), 1);
    // The streamed part is evaluated only on failure, so front() is not reached on an empty
    // vector.
    ASSERT_TRUE(shown.empty()) << shown.front();
}

} // namespace

// Codes 0 to 15 stand at position code + 2 and codes 20 to 28 at code - 2; the codes tried between
// and outside them fall to position 1. The unused flag wins over a valid code.
TEST_F(TextColorsTest, EachCodeTakesItsOwnColourAndOthersTheDefault)
{
    // Every colour of the table made unique (red = its position), so a code
    // that picks a neighbour's colour shows.
    std::string lines;
    for (std::size_t i = 0; i < kTextColorDefs.size(); ++i)
        lines += std::string(kTextColorDefs[i].name) + "R=" + std::to_string(i + 1) + "\n";
    useSettings(lines);
    const struct
    {
        bool unused;
        int code;
        int tablePosition; // 0 Unused, 1 Default, 2.. the codes
    } cases[] = {
        {false, 0, 2},
        {false, 5, 7},
        {false, 15, 17},
        {false, 16, 1},
        {false, 17, 1},
        {false, 19, 1},
        {false, 20, 18},
        {false, 28, 26},
        {false, 29, 1},
        {false, -1, 1},
        {true, 5, 0},
        {true, 28, 0},
    };
    // Red is one more than the position: code 20 is at position 18 and so must show red 19.
    for (const auto& c : cases)
        EXPECT_EQ(talvane::RedOf(GetDataStatusColor(c.unused, c.code)), c.tablePosition + 1)
            << "unused " << c.unused << ", code " << c.code;
}

TEST_F(TextColorsTest, SettingsChangeOnlyTheComponentTheyName)
{
    const struct
    {
        const char* settings;
        int code;
        RgbColor expected;
    } cases[] = {
        {"", kBDLUserExp, MakeRgb(255, 0, 255)},
        {"", 17, MakeRgb(0, 0, 0)},
        {"", kBDBSimResult, MakeRgb(0, 128, 0)},
        {"BDLUserExpG=128\n", kBDLUserExp, MakeRgb(255, 128, 255)},
        {"BDLUserExpG=128\n", kBDLUserData, MakeRgb(255, 0, 0)},
        // Out of range: held to 0-255, not wrapped.
        {"BDLUserDataG=300\nBDLUserDataR=-4\n", kBDLUserData, MakeRgb(0, 255, 0)},
    };
    for (const auto& c : cases) {
        useSettings(c.settings);
        EXPECT_EQ(GetDataStatusColor(false, c.code), c.expected) << c.settings << " code " << c.code;
    }
    // The last case's settings are still loaded here, but they name only BDLUserData, so the
    // unused grey is untouched.
    EXPECT_EQ(GetDataStatusColor(true, 0), MakeRgb(128, 128, 128));
}

TEST_F(TextColorsTest, WizardGetsTheNineDatabaseColoursInOrder)
{
    useSettings("BDBUndefinedB=1\nBDBUserDefinedB=2\nBDBSimResultB=3\n");
    SendWizardTextColors();
    // Larger than needed, so that the 9 returned is the number of colours and not the size of the
    // array.
    RgbColor colors[12] = {};
    ASSERT_EQ(GetWizardTextColors(colors, 12), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(colors[i], GetDataStatusColor(false, 20 + i)) << i;
    EXPECT_EQ(talvane::BlueOf(colors[0]), 1);
    EXPECT_EQ(talvane::BlueOf(colors[7]), 2);
    EXPECT_EQ(talvane::BlueOf(colors[8]), 3);
    // A short array limits the count: 4 places give 4 colours.
    EXPECT_EQ(GetWizardTextColors(colors, 4), 4);
    EXPECT_EQ(GetWizardTextColors(nullptr, 9), 0);
}

TEST(DataStatusTexts, ShippedFileGivesEveryTextInBothForms)
{
    loadShippedTexts();
    for (const bool form1 : {false, true}) {
        std::set<std::string> bdl, bdb;
        for (int code = 0; code <= 28; ++code) {
            // Codes 16 to 19 belong to neither list, which leaves 16 codes below them and 9 from
            // 20 to 28.
            if (code >= 16 && code < 20)
                continue;
            const char* text = GetDataStatusText(code, form1);
            // A null must end the test here, because building a std::string from it below would be
            // undefined.
            ASSERT_NE(text, nullptr) << code;
            EXPECT_STRNE(text, "") << code << " form " << form1;
            (code < 16 ? bdl : bdb).insert(text);
        }
        // No two codes of a kind share a text.
        EXPECT_EQ(bdl.size(), 16u);
        EXPECT_EQ(bdb.size(), 9u);
    }
    EXPECT_STREQ(GetDataStatusText(kBDLUserData, false), "User Defined");
    EXPECT_STREQ(GetDataStatusText(kBDBSimResult, true), " (simulation result)");
}

TEST(DataStatusTexts, CodesOutsideTheListsGiveNullOrTheCodeText)
{
    loadShippedTexts();
    const struct
    {
        int code;
        bool form1;
        const char* expected; // null: a null text
    } cases[] = {
        {16, false, nullptr},
        {16, true, nullptr},
        {-1, false, " (-1?)"},
        {29, true, " (29?)"},
        {19, false, " (19?)"},
        {INT_MIN, false, " (-2147483648?)"},
        {INT_MAX, true, " (2147483647?)"},
    };
    // Each text is compared before the next call, so the test does not depend on how long the
    // returned pointer stays valid.
    for (const auto& c : cases) {
        const char* text = GetDataStatusText(c.code, c.form1);
        if (!c.expected)
            EXPECT_EQ(text, nullptr) << c.code;
        else
            EXPECT_STREQ(text, c.expected) << c.code;
    }
}

TEST(DataStatusTexts, AMissingOrEmptyTextStopsTheLoadAndKeepsWhatWasRead)
{
    // Group 5 complete, then a gap in group 6 (missing index 3, or an empty text).
    std::string group5;
    for (int i = 0; i < 16; ++i)
        group5 += "5, " + std::to_string(i) + ", \"Fixture " + std::to_string(i) + "\"\n";
    std::string withGap = group5, withEmpty = group5;
    for (int i = 0; i < 16; ++i) {
        if (i != 3)
            withGap += "6, " + std::to_string(i) + ", \" (f" + std::to_string(i) + ")\"\n";
        withEmpty += "6, " + std::to_string(i) + ", \"" + (i == 3 ? "" : "x") + "\"\n";
    }
    for (const std::string& file : {withGap, withEmpty}) {
        // Both rounds start from the shipped texts; otherwise the second would find the first
        // round's fixture texts and could not tell what was kept.
        loadShippedTexts();
        TempDir dir;
        // The gap does not trouble this load; it shows only when the status texts are picked out.
        ASSERT_EQ(LoadUIStrings(dir.write("UIStrings.txt", file + "-1\n")), 1);
        std::vector<std::string> shown;
        talvane::common::ScopedMessageBoxHandler answer([&](const MessageBoxRequest& r) {
            shown.push_back(r.text);
            return reply::kOk;
        });
        EXPECT_EQ(LoadDataStatusTexts(), 0);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], "Error retrieving UI string:  group=6, string=3");
        // Read before the gap: taken; at and after it: as before.
        EXPECT_STREQ(GetDataStatusText(15, false), "Fixture 15");
        EXPECT_STREQ(GetDataStatusText(3, true), " (library)");
        EXPECT_STREQ(GetDataStatusText(kBDBUserDefined, false), "User Defined");
    }
    // Later tests share these texts, so the fixture ones must not remain.
    loadShippedTexts();
}

TEST(DataStatusTexts, ExpressionStatusesAreTheEvenBDLCodes)
{
    std::vector<int> expressions;
    // The range runs past both ends, and shows that 0 and the even codes from 16 up are not
    // counted.
    for (int code = -2; code <= 30; ++code)
        if (IsExpressionDataStatus(code))
            expressions.push_back(code);
    EXPECT_EQ(expressions, (std::vector<int>{2, 4, 6, 8, 10, 12, 14}));
}
