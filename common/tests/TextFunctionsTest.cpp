/*
 * Checks the text helpers mostly against tables of input and expected output. Several helpers edit
 * a std::string in place, so the loops run them on a copy and compare that copy. The later tests
 * fix how packed keys are laid out, and the last one swaps in its own web page opener to record
 * the targets.
 */
#include "common/TextFunctions.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(TextFunctions, FileNamesAndPaths)
{
    // The period goes as well as the reserved characters, so the helper suits a name without its
    // extension.
    for (auto [text, expected] : {std::pair{"a:b*c.txt", "abctxt"}, {"\"x/y\\z|w<>?\"", "xyzw"}}) {
        std::string name = text;
        RemoveInvalidFileNameChars(name);
        EXPECT_EQ(name, expected);
    }

    struct Case
    {
        std::string text;
        int maxLength;
        std::string expected;
    };
    // The limit counts the dots and the drive part: 3 for the drive and 3 for the dots leave 14 of
    // 20 characters for the tail, "h\Building.txt". A limit of 2 has no room for dots, so just the
    // last two characters remain.
    const Case cases[] = {
        {"C:\\Projects\\Offices\\North\\Building.txt", 20, "C:\\...h\\Building.txt"},
        {"/projects/offices/north/building.txt", 20, "...orth/building.txt"},
        {std::string(30, 'x'), 20, "..." + std::string(17, 'x')},
        {"short.txt", 20, "short.txt"},
        {"C:\\a\\b\\c\\d\\e\\f\\g.txt", 5, "...xt"}, // too short to keep the drive part
        {"C:\\a\\b\\c\\d\\e\\f\\g.txt", 2, "xt"},
    };
    for (auto c : cases) {
        AbbreviatePath(c.text, c.maxLength);
        EXPECT_EQ(c.text, c.expected);
    }

    EXPECT_EQ(CopyTrimmedString("NAME    rest", 8), "NAME");
    EXPECT_EQ(CopyTrimmedString("        ", 8), "");
    EXPECT_EQ(CopyTrimmedString("AB", 8), "AB"); // stops at the end of a shorter text
    EXPECT_EQ(CopyTrimmedString("ABC", 0), "");
    EXPECT_EQ(CopyTrimmedString(nullptr, 4), "");
    EXPECT_EQ(talvane::common::TrimRightCopy("  name \t\r\n"), "  name");
    EXPECT_EQ(talvane::common::TrimRightCopy(" \n"), "");

    for (auto [text, expected] :
        {std::pair{"Proposed T24", "Proposed SBD"}, {"T24 Run", "SBD Run"}, {"Baseline", "Baseline - SBD"}}) {
        std::string run = text;
        ReplaceMarkerOrAppend(run, "T24", "SBD");
        EXPECT_EQ(run, expected);
    }
}

TEST(TextFunctions, EscapeSequencesExpandKindByKind)
{
    const std::pair<std::string, std::string> cases[] = {
        {"a\\tb\\nc\\\\d\\\"e\\'f\\?g\\ah\\bi\\fj\\rk\\vl", "a\tb\nc\\d\"e'f?g\ah\bi\fj\rk\vl"},
        {"\\\\n", "\\\n"}, // \n goes first, so backslash, backslash, n gives backslash and line feed
        {"trailing\\", "trailing\\"},
    };
    for (auto [text, expected] : cases) {
        ExpandEscapeSequences(text);
        EXPECT_EQ(text, expected);
    }
}

TEST(TextFunctions, Numbers)
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {" 12.5 ", true, 12.5},
        {"0.0", true, 0.0},
        {"\t-3e2\t", true, -300.0},
        {"-0", false, 0.0},
        {"abc", false, 0.0},
        {"12x", false, 12.0},
        {"", false, 0.0},
        {"1 2", false, 1.0},
    };
    for (const auto& c : cases) {
        // No row expects -1, so leaving the output untouched on failure would be caught: "abc"
        // must store 0, and "12x" must store the 12 read before the x.
        double value = -1;
        EXPECT_EQ(StringToDouble(c.text, &value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    EXPECT_FALSE(StringToDouble(nullptr, nullptr));

    EXPECT_TRUE(IsSingleNumericToken(" 1.5D3 "));
    EXPECT_TRUE(IsSingleNumericToken("\t-2e-3"));
    EXPECT_TRUE(IsSingleNumericToken(""));
    EXPECT_TRUE(IsSingleNumericToken("   "));
    EXPECT_FALSE(IsSingleNumericToken("1 2"));
    EXPECT_FALSE(IsSingleNumericToken("1,5"));
    EXPECT_FALSE(IsSingleNumericToken(nullptr));

    EXPECT_TRUE(HasAlphaNumericChar("--x--"));
    EXPECT_TRUE(HasAlphaNumericChar(" 7"));
    EXPECT_FALSE(HasAlphaNumericChar("-_ .\xE9"));
}

TEST(TextFunctions, KeysAndCommandIDs)
{
    // The key is source * 10000000 + command * 10000 + index, here 10000000 + 550000 + 12. The
    // second key fills the command and index digits completely; anything larger would spill into
    // the next part.
    const auto key = MakeObjectItemData(55, 12, 1);
    EXPECT_EQ(key, 10550012u);
    EXPECT_EQ(GetItemDataSource(key), 1);
    EXPECT_EQ(GetItemDataCommand(key), 55);
    EXPECT_EQ(GetItemDataIndex(key), 12);
    const auto object = MakeObjectItemData(999, 9999, 2);
    EXPECT_EQ(GetItemDataSource(object), 2);
    EXPECT_EQ(GetItemDataCommand(object), 999);
    EXPECT_EQ(GetItemDataIndex(object), 9999);

    // The group comes last in the call but leads the number: 31 * 1000 + 2 * 100 + 5.
    const auto id = MakePopupCommandID(2, 5, 31);
    EXPECT_EQ(id, 31205u);
    EXPECT_EQ(GetPopupCommandGroup(id), 31);
    EXPECT_EQ(GetPopupCommandSubGroup(id), 2);
    EXPECT_EQ(GetPopupCommandItem(id), 5);
}

TEST(TextFunctions, SystemAndWebPages)
{
    EXPECT_GT(GetOSVersionPart(0), 0);
    EXPECT_EQ(GetOSVersionPart(3), 2);
    EXPECT_EQ(GetOSVersionPart(9), 0);

    std::string message = "Cannot open: ";
    // Set right before the call, because a library call in between could change errno.
    errno = ENOENT;
    AppendLastErrorMessage(message);
    EXPECT_EQ(message, "Cannot open: No such file or directory");

    std::vector<std::string> opened;
    auto previous = SetWebPageOpener([&](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    EXPECT_TRUE(OpenWebPage("https://example.org/a b;$(rm -rf x)"));
    EXPECT_FALSE(OpenWebPage(""));
    // Restored before the ASSERT, which leaves the test at once on failure: the opener holds a
    // reference to the local vector and must not outlive it.
    SetWebPageOpener(previous);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "https://example.org/a b;$(rm -rf x)"); // handed over whole, never to a shell
}

} // namespace
