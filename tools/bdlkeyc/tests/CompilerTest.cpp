// The keyword-table compiler on small sources: what it builds and how it
// reports a broken source (file:line:column).
#include "tools/bdlkeyc/Compiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds small in-memory sources through parseText and compile, then checks the table images, the
// header text or the error message. The build function does the run and lets exceptions through,
// while errorOf wraps it and turns a SourceError into text. Most cases start from kBase, which
// defines the symbols, one unit, the list KIND and three commands, and add a KEYWORDS block as a
// second file. Expected row numbers, positions and error columns therefore depend on the exact
// text of these strings.
const char* kBase = R"(SYMBOLS rows=40 capacity=100
UNIT 8 factor=0.5555556 english="°F" metric="°C"
LIST 100 KIND type-list
  SMALL 1
  LARGE 2 row=20
END
COMMAND 1 THING class=8 kind=5 cap=10 types=2
COMMAND 2 THING-QV alias=THING class=8
COMMAND 3 STOP-HERE class=20
)";

// TYPE and TEMP take positions 1 and 2, and pos=5 then leaves 3 and 4 empty. SIZES has three items
// but only two default values, which exercises the filling of the last one.
const char* kKeywords = R"(KEYWORDS THING
  TYPE    type=2 list=KIND default=required
  TEMP    type=1 uc=8 min=-40 max=150 default=70 default[LARGE]=nodef
  SIZES   pos=5 type=1 len=3 default=(1,2)
  NOTE    type=4 len=2 default=blank
END
)";

// The files are parsed in the order given into one Source, and compile runs only after the last of
// them, so a KEYWORDS block can name a command from another file.
bdlkeyc::Compiled build(const std::vector<std::pair<std::string, std::string>>& files)
{
    bdlkeyc::Source src;
    for (const auto& [name, text] : files)
        bdlkeyc::parseText(text, name, src);
    return bdlkeyc::compile(src);
}

// Only SourceError becomes text; another exception type escapes and fails the calling test. The
// "(no error)" result matches no expected message, so a source that compiles by mistake shows up
// as a mismatch.
std::string errorOf(const std::vector<std::pair<std::string, std::string>>& files)
{
    try {
        build(files);
    } catch (const bdlkeyc::SourceError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(Compiler, BuildsTablesFromKeywordsInAnotherFile)
{
    const auto out = build({{"commands.bdl", kBase}, {"family.bdl", kKeywords}});
    const auto& img = out.english;
    EXPECT_EQ(img.lengths.commands, 3);
    // Keyword rows start just after the symbol capacity of 100, not after the 40 symbol rows in
    // use; the four keywords of THING fill 101 to 104.
    EXPECT_EQ(img.lengths.keywordLower, 101);
    EXPECT_EQ(img.lengths.keywordUpper, 104);
    const bdlkey::CommandRow<const int32_t> thing(img.commandRow(1));
    EXPECT_EQ(thing.firstKeywordRow(), 101); // first keyword row
    EXPECT_EQ(thing.keywordsPerSet(), 4); // keywords
    EXPECT_EQ(thing.valueLength(), 9); // L: SIZES takes 5..7, NOTE 8..9
    const bdlkey::CommandRow<const int32_t> alias(img.commandRow(2));
    // An alias stores its target in the capacity word as a negative command number: THING is
    // command 1, hence -1. It shares the keyword rows and default arrays of THING instead of
    // having its own.
    EXPECT_EQ(alias.capacity(), -1);
    EXPECT_EQ(alias.firstKeywordRow(), 101);
    EXPECT_EQ(alias.defaultArrays(), thing.defaultArrays());
    EXPECT_NE(out.header.find("namespace THING {"), std::string::npos);
    // The constant is the symbol row set by row=20, not the code 2 of LARGE.
    EXPECT_NE(out.header.find("inline constexpr int KIND_LARGE = 20;"), std::string::npos);
    EXPECT_NE(out.header.find("inline constexpr int THING_QV = 2;"), std::string::npos);
}

// A sub-command copies keywords FROM its parent: same positions, and the
// parent's per-TYPE defaults give way to the plain default.
TEST(Compiler, SubCommandCopiesAndDefaults)
{
    const std::string sub = std::string(kBase) + "COMMAND 4 PART class=8 kind=6 cap=5\n";
    const auto out = build(
        {{"commands.bdl", sub}, {"family.bdl", kKeywords}, {"part.bdl", "KEYWORDS PART\n  FROM THING 2 7\nEND\n"}});
    const auto& img = out.english;
    // Reads one default word: t is the TYPE and p the position, both from 1, and k picks one of
    // the four arrays each TYPE has. With N as defaultLength, at(1, 2, 1, 2) lies 5 * N + 1 words
    // past the start of the arrays. The factors are widened to 64 bits before multiplying.
    auto at = [&](int command, int t, int k, int p) {
        const bdlkey::CommandRow<const int32_t> w(img.commandRow(command));
        return img.defaultWord(int64_t{w.defaultArrays()} + int64_t{w.defaultLength()} * (4 * (t - 1) + k) + p - 1);
    };
    const bdlkey::CommandRow<const int32_t> part(img.commandRow(4));
    EXPECT_EQ(part.keywordsPerSet(), 2); // TEMP and SIZES
    // The value length counts the span 7 - 2 + 1 = 6, whereas the default arrays are indexed by
    // the parent's positions and so still include position 1.
    EXPECT_EQ(part.valueLength(), 6); // positions 2..7
    EXPECT_EQ(part.defaultLength(), 7); // the arrays reach the last position
    EXPECT_EQ(bdlkey::realOf(at(1, 1, 1, 2)), 70.0f);
    // LARGE is the second TYPE, and its default[LARGE]=nodef overrides the plain 70 here. PART,
    // checked next, gets the plain 70.
    EXPECT_EQ(at(1, 2, 1, 2), bdlkey::wordOf(bdlkey::kNoDefault));
    EXPECT_EQ(bdlkey::realOf(at(4, 1, 1, 2)), 70.0f);
    EXPECT_EQ(bdlkey::realOf(at(4, 1, 1, 6)), 2.0f); // SIZES (1, 2, 2): the last item repeats
    EXPECT_EQ(bdlkey::KeywordRow<const int32_t>(img.keywordRow(part.firstKeywordRow())).position(), 2);
    // The metric twin converts the limits with two significant figures.
    const bdlkey::KeywordRow<const int32_t> m(
        out.metric.keywordRow(bdlkey::CommandRow<const int32_t>(img.commandRow(1)).firstKeywordRow() + 1));
    // TEMP is the second keyword, hence the row offset of 1. Class 8 subtracts 32 before scaling:
    // (150 - 32) * 0.5555556 is 65.56, which two figures make 66.
    EXPECT_EQ(bdlkey::realOf(m.minimum()), -40.0f); // -40 °F is -40 °C
    EXPECT_EQ(bdlkey::realOf(m.maximum()), 66.0f); // 150 °F is 65.6 °C
}

// A sub-command has no TYPE: a copied keyword that applies only to some of
// the parent's TYPEs must not default to "does not apply" there, which would
// wipe the value the sub-command gives; a plain n/a default stays.
TEST(Compiler, SubCommandCopiesOfPerTypeKeywordsDoNotDefaultToDoesNotApply)
{
    const std::string sub = std::string(kBase) + "COMMAND 4 PART class=8 kind=6 cap=5\n";
    // Without pos= the keywords take positions 1, 2 and 3, so FROM THING 2 3 copies EIR and *SPARE
    // but leaves TYPE behind.
    const char* keywords = "KEYWORDS THING\n  TYPE type=2 list=KIND default=required\n"
                           "  EIR type=1 default=n/a default[LARGE]=0.3\n  *SPARE type=1 default=n/a\nEND\n";
    const auto out = build(
        {{"commands.bdl", sub}, {"family.bdl", keywords}, {"part.bdl", "KEYWORDS PART\n  FROM THING 2 3\nEND\n"}});
    const auto& img = out.english;
    // The array index k is fixed at 1 here, the + 1 in the offset.
    auto at = [&](int command, int t, int p) {
        const bdlkey::CommandRow<const int32_t> w(img.commandRow(command));
        return img.defaultWord(int64_t{w.defaultArrays()} + int64_t{w.defaultLength()} * (4 * (t - 1) + 1) + p - 1);
    };
    EXPECT_EQ(at(1, 1, 2), bdlkey::wordOf(bdlkey::kNotApplicable)); // EIR, TYPE SMALL
    EXPECT_EQ(bdlkey::realOf(at(1, 2, 2)), 0.3f); // EIR, TYPE LARGE
    // EIR has a value for LARGE, so its plain n/a is replaced by the no-default marker in the
    // copy. *SPARE has no per-TYPE default, so its n/a is kept.
    EXPECT_EQ(at(4, 1, 2), bdlkey::wordOf(bdlkey::kNoDefault)); // EIR in PART
    EXPECT_EQ(at(4, 1, 3), bdlkey::wordOf(bdlkey::kNotApplicable)); // *SPARE in PART
}

TEST(Compiler, ReportsTheFaultyPlace)
{
    const struct
    {
        std::vector<std::pair<std::string, std::string>> files;
        // Matched as a substring, so a case may leave out the place or the end of the message.
        std::string expected;
    } cases[] = {
        {{{"a.bdl", "SYMBOLS rows=10 capacity=10\nBOGUS 1\n"}}, "a.bdl:2:1: error: unknown statement 'BOGUS'"},
        {{{"a.bdl", kBase}, {"b.bdl", "KEYWORDS THING\n  TYPE type=2 list=KIND\n  A type=1 pos=1\nEND\n"}},
            "b.bdl:3:3: error: keyword A overlaps TYPE at position 1"},
        {{{"a.bdl", kBase}, {"b.bdl", "KEYWORDS THING\n  TYPE type=2 list=NOPE\nEND\n"}},
            "b.bdl:2:3: error: unknown list NOPE"},
        {{{"a.bdl", kBase}, {"b.bdl", "KEYWORDS THING\n  TYPE type=2 list=KIND default=HUGE\nEND\n"}},
            "b.bdl:2:25: error: HUGE is not a code-word of list KIND"},
        {{{"a.bdl", kBase}, {"b.bdl", "KEYWORDS THING\n  TYPE type=2 list=KIND\n  N type=1 len=x\nEND\n"}},
            "b.bdl:3:12: error: 'x' is not a whole number"},
        {{{"a.bdl", kBase}, {"b.bdl", kKeywords}, {"c.bdl", kKeywords}},
            "c.bdl:1:1: error: a second KEYWORDS block for THING (the first is at b.bdl:1:1)"},
        {{{"a.bdl", std::string(kBase) + "COMMAND 5 GAP class=8\n"}}, "a.bdl:10:1: error: command numbers must run"},
        {{{"a.bdl", kBase}, {"b.bdl", "KEYWORDS THING\n  A type=1\nEND\n"}}, "TYPE must be the first keyword"},
        {{{"a.bdl", kBase}, {"b.bdl", "KEYWORDS THING\n  TYPE type=2 list=KIND\n  LIKENESS type=1\nEND\n"}},
            "b.bdl:3:3: error: keyword name LIKENESS is a reserved word"},
        {{{"a.bdl", kBase}, {"b.bdl", "KEYWORDS THING\n  TYPE type=2 list=KIND\n  A type=9\nEND\n"}},
            "value type 9 has no reader"},
        {{{"a.bdl", kBase}, {"b.bdl", "KEYWORDS THING\n  TYPE type=2 list=KIND\n  A type=1 default[HUGE]=1\nEND\n"}},
            "HUGE is not a TYPE of THING"},
        {{{"a.bdl", "SYMBOLS rows=10 capacity=10\nUNIT 1 english=\"unclosed\n"}}, "a.bdl:2:8: error: unterminated"},
    };
    for (const auto& c : cases) {
        const std::string msg = errorOf(c.files);
        EXPECT_NE(msg.find(c.expected), std::string::npos) << "got: " << msg << "\nwanted: " << c.expected;
    }
}

} // namespace
