/*
 * Writes small string files into a temporary directory, loads them through CUIStringData or the
 * program-wide table, and checks the lookups. Failures are judged by two things together: the 0
 * that a load returns and the message boxes caught by the recorder. The last test covers the
 * filling of placeholders and needs neither files nor boxes.
 */
#include "common/StringFormat.h"
#include "common/UIStringData.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using talvane::common::testing::MessageBoxRecorder;
using talvane::common::testing::TempDir;

// GoogleTest builds a new fixture for each test, so rows and recorded boxes carry over only
// between loads within one test.
class UIStrings : public ::testing::Test
{
protected:
    int load(const std::string& contents) { return table.Load(dir.write("UIStrings.txt", contents)); }

    TempDir dir;
    CUIStringData table;
    MessageBoxRecorder boxes;
};

TEST_F(UIStrings, GroupsIndexesAndMissingTexts)
{
    // Sizes follow the highest index used, not the number of records: group 1 exists but is empty,
    // and group 2 has two entries because its one record has index 1.
    ASSERT_EQ(load("; UI strings\n0, 0, \"A\"\n2, 1, \"B\"\n-1\nnothing after the end marker is read\n"), 1);
    EXPECT_EQ(table.GetSize(), 3);
    EXPECT_EQ(table.GetGroup(0)->GetSize(), 1);
    EXPECT_EQ(table.GetGroup(1)->GetSize(), 0);
    EXPECT_EQ(table.GetGroup(2)->GetSize(), 2);
    EXPECT_STREQ(table.GetString(0, 0), "A");
    EXPECT_STREQ(table.GetString(2, 1), "B");
    EXPECT_TRUE(boxes.boxes.empty());

    EXPECT_EQ(table.GetString(1, 0), nullptr);
    EXPECT_STREQ(table.GetString(2, 0), ""); // an empty entry
    EXPECT_EQ(table.GetString(7, 0), nullptr);
    EXPECT_EQ(table.GetString(-1, 0), nullptr);
    // One box for each of the four lookups above, including the empty entry, which still returns
    // "" rather than null.
    ASSERT_EQ(boxes.boxes.size(), 4u);
    EXPECT_EQ(boxes.boxes[0].text, "Error retrieving UI string:  group=1, string=0");
    EXPECT_EQ(boxes.boxes[0].flags, mbox::kOk);
}

TEST_F(UIStrings, TextsAreUnescapedJoinedAndReplaced)
{
    // A hyphen after the closing quote joins the next quoted piece, a doubled quote stands for one
    // quote, and the second 0,0 record overwrites the first.
    ASSERT_EQ(load("0,0,\"one\\ttwo\"\n"
                   "0,1,\"back\\\\nslash\"\n"
                   "0,2,\"joined \"-\n   \"over lines\" ignored up to a comma,\n"
                   "0,3,\"He said \"\"hi\"\"\\n\"\n"
                   "0,0,\"replaced\"\n"
                   "-1\n"),
        1)
        << (boxes.boxes.empty() ? "" : boxes.boxes[0].text);
    EXPECT_STREQ(table.GetString(0, 0), "replaced");
    EXPECT_STREQ(table.GetString(0, 1), "back\\\nslash"); // \n is expanded before \\.
    EXPECT_STREQ(table.GetString(0, 2), "joined over lines");
    EXPECT_STREQ(table.GetString(0, 3), "He said \"hi\"\n");
}

TEST_F(UIStrings, FileWithoutEndMarkerFails)
{
    EXPECT_EQ(load("0, 0, \"kept\"\n1, 0, \"also kept\"\n"), 0);
    EXPECT_STREQ(table.GetString(1, 0), "also kept"); // records before the failure stay
    EXPECT_TRUE(boxes.boxes.empty()); // the caller reports the failure
}

TEST_F(UIStrings, ParseErrorsAreReportedWithLineAndColumn)
{
    EXPECT_EQ(load("0, 0, \"fine\"\n0, x1, \"bad index\"\n-1\n"), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, "UI String Data Error");
    // Counting from 1, x1 fills columns 4 and 5 of the second line, so column 6 is the comma that
    // ends the field.
    EXPECT_NE(boxes.boxes[0].text.find("Line Number: 2\nColumn Number: 6\n"), std::string::npos) << boxes.boxes[0].text;
    EXPECT_NE(boxes.boxes[0].text.find("Invalid Parameter: 'x1' Expecting integer."), std::string::npos);

    boxes.boxes.clear();
    EXPECT_EQ(load("0, 0, unquoted\n-1\n"), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("Missing starting quote"), std::string::npos);

    // A huge group number is refused, not allocated for.
    boxes.boxes.clear();
    // The number still fits a 32-bit int, so it is its size that gets it refused, not its parsing.
    // The size of 0 also shows that rows kept from the first load are gone.
    EXPECT_EQ(load("2000000000, 0, \"x\"\n-1\n"), 0);
    EXPECT_EQ(table.GetSize(), 0);
    ASSERT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(UIStrings, MissingFileEmptiesTheTable)
{
    ASSERT_EQ(load("0,0,\"A\"\n-1\n"), 1);
    EXPECT_EQ(table.Load(dir.file("missing.txt")), 0);
    EXPECT_EQ(table.GetSize(), 0);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(UIStrings, ProgramTable)
{
    ASSERT_EQ(LoadUIStrings(dir.write("program.txt", "10, 107, \"Rule set error\"\n-1\n")), 1);
    EXPECT_STREQ(GetUIString(10, 107), "Rule set error");
    EXPECT_EQ(LoadUIStrings(dir.file("missing.txt")), 0);
}

// Texts of the string file are filled in without printf: in order, with
// nothing but %s, %d, %i, %ld, %li and %% interpreted.
TEST(UIStringFormat, FillsSpecifiersInOrderAndNothingElse)
{
    using talvane::common::FormatDataText;
    const struct
    {
        // A specifier without an argument stays as written, spare arguments are dropped, and
        // inserted text is not scanned again, so an argument of "%s%d" comes out unchanged.
        const char* text;
        std::initializer_list<std::string_view> args;
        const char* expected;
    } cases[] = {
        {"%s glass %d: %s", {"Window", "2", "a.txt"}, "Window glass 2: a.txt"},
        {"100%% of %ld", {"7"}, "100% of 7"},
        {"%s and %s", {"one"}, "one and %s"},
        {"%n%x%f %", {"x"}, "%n%x%f %"},
        {"%s", {"%s%d"}, "%s%d"},
        {"", {"a"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDataText(c.text, c.args), c.expected) << c.text;
}

} // namespace
