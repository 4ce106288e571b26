// Whole commands read against the installed keyword table file: keyword
// values of every form, components and symbols, type dispatch and readers.
#include "bdl/BDLKeys.h"
#include "components/CommandReaders.h"
#include "components/TypeDispatch.h"
#include "components/WallCheck.h"
#include "components/WindowLayers.h"
#include "control/CardReader.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/KeywordTables.h"
#include "control/KeywordValues.h"
#include "control/LikeChains.h"
#include "control/RunSetup.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "control/Tokenizer.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>

namespace parsek {
namespace {

namespace fs = std::filesystem;
namespace Pos = bdl::Pos;

// Runs short BDL texts through the reader and checks what lands in the word store ctx.ia and in
// the listing. A test hands its text to input(), which loads the first card; command() then takes
// one command at a time, so a test has to read past earlier commands to reach the one it inspects.
// Most texts start with a FLOOR because a SPACE needs one defined before it. Values are looked up
// through arraysOf() and its helpers, and messages through listing(), which grows over the whole
// test.
class Command : public ::testing::Test
{
protected:
    // The installed table places its component rows millions of words in.
    Command() : ctx(12000000)
    {
        ctx.setHost(&host);
        // The listing is opened ahead of KEYLOAD and keywordDir is set before the library is
        // opened, because the library's path is built from it.
        ctx.reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
        ctx.reader.names.keywordDir = fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/";
        ctx.reader.streams.open(kStreamLibrary, ctx.reader.names.keywordDir + "ZAZUVI.DAT", OpenMode::ReadExisting);
        KEYLOAD(ctx);
        // The factor is 5/9, which the temperature test depends on: (70 - 32) * 5/9 = 21.11.
        ctx.tables.unitFactors[7] = 0.5555556f; // temperature: the unit table comes with the main routine
    }

    void input(const std::string& text)
    {
        // The temporary stream is destroyed at the end of this statement, so the text is flushed
        // and the file closed before it is opened for reading below. The end-of-file mark is
        // cleared as well, so that a test can call input() again; the new text then replaces
        // whatever was left unread of the old one.
        std::ofstream(dir.path() / "in.inp") << text << "\n";
        ctx.reader.streams.open(kStreamInput, dir / "in.inp", OpenMode::ReadExisting);
        ctx.reader.card.eofSeen = false;
        NEXTCARD(ctx);
    }

    // Reads one command: its head, then its keywords. Returns the component.
    std::int32_t command()
    {
        // CMDREAD must follow CMDHEAD directly, since it goes on from where the head stopped in
        // the text. It is left out when the head found no command or one with processing class 0.
        // The component is returned either way, and it is 0 when the kind had no room for another.
        const CommandHead head = CMDHEAD(ctx);
        if (head.kind > 0 && head.processingClass != 0)
            CMDREAD(ctx, head.component, head.kind, 0);
        return head.component;
    }

    std::string listing()
    {
        // Closing the stream brings buffered lines to disk before the file is read. It is reopened
        // in Append mode, since Truncate would lose the earlier messages. The result is everything
        // listed so far, so a test that wants only the newest messages cuts off the length it saw
        // before.
        ctx.reader.streams.close(kStreamListing);
        std::string all;
        for (const auto& l : test::readLines(dir.path() / "list.txt"))
            all += l + "\n";
        ctx.reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Append);
        return all;
    }

    static int count(const std::string& text, const std::string& what) { return test::occurrences(text, what); }

    // Spaces A LIKE B LIKE C, C with an AREA: the three components.
    std::array<std::int32_t, 3> likeChain()
    {
        input("F1 = FLOOR ..\nC = SPACE AREA = 50 ..\nB = SPACE ..\nA = SPACE ..\n");
        command();
        // Declarators in one declaration are evaluated from left to right, so the three calls take
        // the commands in text order: C, B, A. The text holds no LIKE; the links are set by hand
        // just below, which leaves the status and value words for the test to fill.
        const std::int32_t c = command(), b = command(), a = command();
        componentRec(ctx, a).liked() = b;
        componentRec(ctx, b).liked() = c;
        return {a, b, c};
    }

    // A component's block starts with header words, followed by three arrays of L words each:
    // status words, given values, and values in force. Positions count from 1, so for position p
    // they lie at base + p, base + L + p and base + 2L + p. valuePos() gives the middle one, and
    // adding the length to it reaches the value in force.
    ValueArrays arraysOf(std::int32_t component, std::int32_t kind)
    {
        return {
            componentBlock(ctx, component, kind) + ctx.command(kind).headerWords(), ctx.command(kind).valueLength()};
    }
    float value(std::int32_t component, std::int32_t kind, std::int32_t pos)
    {
        return ctx.ia.f32(arraysOf(component, kind).valuePos(pos));
    }
    // Gives the bare word, for markers, symbol numbers and code rows, and where the exact bits
    // matter rather than the number they make.
    Word word(std::int32_t component, std::int32_t kind, std::int32_t pos)
    {
        return ctx.ia[arraysOf(component, kind).valuePos(pos)];
    }
    // The status code is a five-bit field of its word, so whatever else the word carries does not
    // enter the comparison.
    std::int32_t status(std::int32_t component, std::int32_t kind, std::int32_t pos)
    {
        return BITSGET(1, 5, ctx.ia[arraysOf(component, kind).statusPos(pos)]);
    }
    std::string symbolName(std::int32_t s) { return unpackTrimmed(symbolRec(ctx, s).name()); }

    // The order of these members matters. They are destroyed in reverse, so ctx, which has streams
    // open in dir and holds a pointer to host, goes before both of them.
    test::ScratchDir dir;
    test::RecordingHost host;
    ParsekContext ctx;
};

constexpr int kSpace = bdl::Cmd::SPACE;

TEST_F(Command, ListRulesByTable)
{
    struct Case
    {
        const char* values; // RES-INF-COEF, three values
        std::array<float, 3> expected;
        const char* message; // text expected once in the listing, or ""
    };
    // Items that get no value read back as -99999, whether the list is too short, empty, or skips
    // one with &D. An item that is not a number becomes 0 instead: (1 X2 3) gives 1, 0, 3. A
    // fourth item is dropped with a message and the first three stay, and a plain 4 without
    // parentheses fills the first item only.
    const Case cases[] = {
        {"(1 2 3)", {1, 2, 3}, ""},
        {"(1 2 3 4)", {1, 2, 3}, "EXCEEDED LIST MAXIMUM OF 3 ITEMS"},
        {"( )", {-99999, -99999, -99999}, "EMPTY LIST"},
        {"(7 &D 9)", {7, -99999, 9}, ""},
        {"(1 2", {1, 2, -99999}, "LIST DID NOT END WITH"},
        {"4", {4, -99999, -99999}, ""},
        {"(1 X2 3)", {1, 0, 3}, "ERROR IN NUMERIC INPUT VALUE"},
    };
    std::string text = "F1 = FLOOR ..\n";
    for (const auto& c : cases)
        text += "SPACE RES-INF-COEF = " + std::string(c.values) + " ..\n";
    // All cases stand in one text under a single floor, so each also shows that the reader
    // recovers from the one before. After the unclosed list "(1 2", for instance, the next SPACE
    // must still be read as a command of its own.
    input(text);
    command();
    std::string before = listing();
    for (const auto& c : cases) {
        const std::int32_t sp = command();
        ASSERT_GT(sp, 0) << c.values;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(value(sp, kSpace, Pos::SPACE::RES_INF_COEF + i), c.expected[static_cast<std::size_t>(i)])
                << c.values << " item " << i + 1;
        const std::string now = listing();
        // Only the text added since the previous case is searched; otherwise a message from an
        // earlier case would be counted again. A case without an expected message must add no line
        // with "****".
        const std::string added = now.substr(before.size());
        if (*c.message)
            EXPECT_EQ(count(added, c.message), 1) << c.values << "\n" << added;
        else
            EXPECT_EQ(added.find("****"), std::string::npos) << c.values << "\n" << added;
        before = now;
    }
}

TEST_F(Command, RangeMessagesDependOnValueType)
{
    input("F1 = FLOOR ..\n"
          "S1 = SPACE AZIMUTH = 400 ..\n" // type 1 above its maximum: MSG2 18
          "S2 = SPACE LIGHT-CTRL-STEPS = 11 ..\n" // type 6 above: MSG2 28
          "S3 = SPACE AZIMUTH = -400 ..\n" // below: MSG2 28
          "S4 = SPACE LIGHT-CTRL-STEPS = 2.5 ..\n"
          "S5 = SPACE LIGHT-CTRL-STEPS = -2.5 ..\n");
    command();
    const std::string base = listing();
    const std::int32_t s1 = command();
    std::string l = listing();
    EXPECT_EQ(count(l.substr(base.size()), "VALUE GREATER THAN MAXIMUM OF"), 1);
    EXPECT_EQ(value(s1, kSpace, Pos::SPACE::AZIMUTH), 400.0f); // stored all the same
    EXPECT_EQ(status(s1, kSpace, Pos::SPACE::AZIMUTH), kStatusInput);
    // The mark is the listing's length so far, and the next counts look only behind it. This is
    // what tells the two messages apart, as the azimuth above its maximum and the step count above
    // its maximum are reported in different words.
    std::size_t mark = l.size();
    command();
    l = listing();
    EXPECT_EQ(count(l.substr(mark), "VALUE NOT BETWEEN"), 1);
    EXPECT_EQ(count(l.substr(mark), "GREATER THAN"), 0);
    mark = l.size();
    command();
    l = listing();
    EXPECT_EQ(count(l.substr(mark), "VALUE NOT BETWEEN"), 1);
    const std::int32_t s4 = command();
    // Halves are rounded away from zero for this whole-number keyword: 2.5 becomes 3 and -2.5
    // becomes -3. Rounding to the nearest even number would give 2 and -2.
    EXPECT_EQ(value(s4, kSpace, Pos::SPACE::LIGHT_CTRL_STEPS), 3.0f);
    const std::int32_t s5 = command();
    EXPECT_EQ(value(s5, kSpace, Pos::SPACE::LIGHT_CTRL_STEPS), -3.0f);
}

TEST_F(Command, KeywordGivenTwiceAndUnknownKeyword)
{
    input("F1 = FLOOR ..\nS1 = SPACE AREA = 10 AREA = 20 ..\nS2 = SPACE NOSUCH = 1 AREA = 5 ..\n");
    command();
    const std::int32_t s1 = command();
    // The later value wins when a keyword is given twice; the message reports it but does not stop
    // the second value from being stored.
    EXPECT_EQ(value(s1, kSpace, Pos::SPACE::AREA), 20.0f);
    const std::int32_t s2 = command();
    // AREA = 5 stands behind the unknown keyword in the same command and is never stored. The word
    // keeps its marker because the rest of the command is skipped.
    EXPECT_EQ(word(s2, kSpace, Pos::SPACE::AREA), kMarkRequired);
    const std::string l = listing();
    EXPECT_EQ(count(l, "KEYWORD PREVIOUSLY GIVEN A VALUE"), 1);
    EXPECT_EQ(count(l, "UNKNOWN KEYWORD"), 1);
}

TEST_F(Command, CommandWordEndsTheCommandBeforeIt)
{
    input("F1 = FLOOR ..\nS1 = SPACE AREA = 10\nS2 = SPACE AREA = 30 ..\n");
    command();
    // "S2" is no keyword and no command: the first command is skipped to its
    // terminator. A command word where a keyword stands starts the new command.
    input("F1 = FLOOR ..\nS1 = SPACE AREA = 10 SPACE AREA = 30 ..\n");
    command();
    const std::int32_t s1 = command();
    EXPECT_EQ(value(s1, kSpace, Pos::SPACE::AREA), 10.0f);
    // Reading S1 stopped at the word SPACE without using it up, so this call finds it as the head
    // of a new command. The second space has no name of its own in the text.
    const std::int32_t s2 = command();
    EXPECT_NE(s2, s1);
    EXPECT_EQ(value(s2, kSpace, Pos::SPACE::AREA), 30.0f);
    EXPECT_EQ(count(listing(), "MISSING TERMINATOR FOR PREV COMMAND"), 1);
}

TEST_F(Command, DatesAndSequence)
{
    input("DEC 31 2020 JAN 1 FEB 29 XYZ 3 ..\n");
    // The same four variables go into each call, so the previous date is still in them when the
    // next one is read. JAN 1 comes after DEC 31 2020 in the text and has no year of its own,
    // which is why it counts as out of sequence.
    std::int32_t m = 0, d = 0, y = 0, serial = 0;
    EXPECT_EQ(RDDATEY(ctx, m, d, y, serial), DateEnd::ValueFollows);
    EXPECT_EQ(y, 2020);
    RDDATEY(ctx, m, d, y, serial); // 1 1 without a year: the serial falls
    EXPECT_EQ(count(listing(), "DATES NOT IN SEQUENCE"), 1);
    EXPECT_EQ(m, 1);
    // The last year given was 2020, a leap year, and the 29th is still refused, so the month
    // lengths are fixed. A refused date is used up all the same: the next call starts at XYZ and
    // not at FEB again.
    EXPECT_EQ(RDDATEY(ctx, m, d, y, serial), DateEnd::BadDate); // February has 28 days
    EXPECT_EQ(count(listing(), "VALUE NOT BETWEEN"), 1);
    EXPECT_EQ(RDDATEY(ctx, m, d, y, serial), DateEnd::BadDate);
    EXPECT_EQ(count(listing(), "INVALID MONTH ABBREVIATION"), 1);
}

TEST_F(Command, TemperatureConversionRoundTripKeepsMarkers)
{
    // Four markers stand between two real temperatures. Conversion must leave the markers bit for
    // bit as they are, since a converted marker would pass for an ordinary number. -40 is the
    // point where both scales agree, so it must come through both directions unchanged, while 70
    // becomes 21.11 and returns.
    std::array<Word, 6> values = {
        realWord(70.0f), kMarkRequired, kMarkUnused, kMarkNoDefault, kMarkSimCalc, realWord(-40.0f)};
    const auto original = values;
    UNITCONV(ctx, values, bdlkey::UnitDirection::ToMetric, 8, 6);
    EXPECT_NEAR(REALVIEW(values[0]), 21.11111f, 1e-4f);
    EXPECT_NEAR(REALVIEW(values[5]), -40.0f, 1e-4f);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(values[static_cast<std::size_t>(i)], original[static_cast<std::size_t>(i)]);
    UNITCONV(ctx, values, bdlkey::UnitDirection::ToEnglish, 8, 6);
    EXPECT_NEAR(REALVIEW(values[0]), 70.0f, 1e-4f);
    EXPECT_NEAR(REALVIEW(values[5]), -40.0f, 1e-4f);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(values[static_cast<std::size_t>(i)], original[static_cast<std::size_t>(i)]);
    std::array<Word, 1> length = {realWord(3.0f)};
    UNITCONV(ctx, length, bdlkey::UnitDirection::ToMetric, 2, 1); // classes 1 and 2 are never converted
    EXPECT_EQ(REALVIEW(length[0]), 3.0f);
}

TEST_F(Command, BracedExpressionReachesTheRequestBlock)
{
    input("F1 = FLOOR ..\nS1 = SPACE AREA = {#L(\"HEIGHT\") *\n 20} HEIGHT = 9 ..\n"
          "SC = SPACE-CONDITIONS TEMPERATURE = {70} ..\n");
    command();
    const std::int32_t s1 = command();
    const auto& rb = ctx.tables.requestBlock;
    EXPECT_EQ(rb[0], 1);
    EXPECT_EQ(rb[1], kSpace);
    // The table row of AREA is the first keyword row of SPACE plus the keyword's number less one.
    // The request block does not hold this absolute row but counts it from the first keyword row
    // of command 1, starting at 1.
    const std::int32_t areaRow = ctx.command(kSpace).firstKeywordRow() + bdl::KwNum::SPACE::AREA - 1;
    EXPECT_EQ(rb[2], areaRow - ctx.command(1).firstKeywordRow() + 1);
    EXPECT_EQ(rb[3], 0); // sent as element 1; the dispatcher made it 0-based
    EXPECT_EQ(rb[4], s1);
    EXPECT_EQ(rb[6], 6);
    // The expression runs over two input lines, and the break between them is kept as carriage
    // return and line feed. The length counts both characters: 14 before the break, 2 for it and 3
    // after make 19. The text itself starts at word 10 of the block, packed four characters to a
    // word.
    const std::string expr = "#L(\"HEIGHT\") *\r\n 20";
    EXPECT_EQ(rb[5], static_cast<std::int32_t>(expr.size()));
    EXPECT_EQ(unpackText(WordsIn(rb.data() + 10, 1024), expr.size()), expr);
    EXPECT_EQ(value(s1, kSpace, Pos::SPACE::HEIGHT), 9.0f); // reading goes on after the "}"
    command();
    const std::string l = listing();
    EXPECT_EQ(count(l, "Expressions not allowed in sub-commands"), 1);
    EXPECT_EQ(l.find("the expression compiler is not built yet"), std::string::npos); // compiled now
}

TEST_F(Command, SymbolReferencesAndCodeWords)
{
    input("F1 = FLOOR ..\n"
          "S1 = SPACE SPACE-CONDITIONS = MYCOND ZONE-TYPE = UNCONDITIONED\n  PEOPLE-SCHEDULE = NOSCHED ..\n"
          "MYCOND = SPACE-CONDITIONS ..\n"
          "S2 = SPACE ZONE-TYPE = PURPLE SHAPE = 12 ..\n");
    command();
    const std::int32_t s1 = command();
    // The word holds a symbol number. SPACE-CONDITIONS enters a name it does not know into the
    // symbol table, so a command further down can still define it; its definition then fills in
    // this same entry, and the number stored here stays good.
    const Word ref = word(s1, kSpace, Pos::SPACE::SPACE_CONDITIONS);
    EXPECT_EQ(symbolName(ref), "MYCOND");
    EXPECT_EQ(symbolRec(ctx, ref).definedLine(), 0); // referenced, not yet defined
    // A code word is stored as its row in the keyword table at this stage. REFRESOLVE later
    // replaces the row by the code number, as the last test here shows.
    EXPECT_EQ(word(s1, kSpace, Pos::SPACE::ZONE_TYPE), bdl::Row::ZONE_TYPE_UNCONDITIONED);
    // A schedule reference behaves differently from SPACE-CONDITIONS: an unknown name is reported
    // at once, the value keeps its marker, and only the status tells that something was given but
    // not resolved.
    EXPECT_EQ(word(s1, kSpace, Pos::SPACE::PEOPLE_SCHEDULE), kMarkRequired);
    EXPECT_EQ(status(s1, kSpace, Pos::SPACE::PEOPLE_SCHEDULE), kStatusUnresolved);
    const std::int32_t symbolsBefore = ctx.tables.symbolControl[0];
    command();
    EXPECT_EQ(ctx.tables.symbolControl[0], symbolsBefore); // the forward reference became the definition
    EXPECT_GT(symbolRec(ctx, ref).definedLine(), 0);
    EXPECT_GT(symbolRec(ctx, ref).referencedLine(), 0);
    const std::int32_t s2 = command();
    EXPECT_EQ(word(s2, kSpace, Pos::SPACE::ZONE_TYPE), kMarkRequired);
    const std::string l = listing();
    EXPECT_EQ(count(l, "SYMBOL PREVIOUSLY UNDEFINED"), 1);
    EXPECT_EQ(count(l, "ILLEGAL CODEWORD"), 2); // PURPLE and 12
}

TEST_F(Command, NamesDefinedTwiceGeneratedAndParentless)
{
    input("SPACE ..\n" // no FLOOR yet: MSG2 58
          "F1 = FLOOR ..\nSPACE ..\nSPACE ..\n"
          "F1 = FLOOR ..\n" // defined twice: MSG2 21
          "F2 = DIAGNOSTIC ..\n"); // a command that takes no name: MSG1 2
    command();
    std::string l = listing();
    EXPECT_EQ(count(l, "A PARENT FLOOR must be defined before you can define this SPACE"), 1) << l;
    command();
    const std::int32_t a = command();
    const std::int32_t b = command();
    // Unnamed components get the command word and a running number. The SPACE refused for want of
    // a floor took no number, so the first one accepted is "SPACE 1".
    EXPECT_EQ(symbolName(componentRec(ctx, a).nameSymbol()), "SPACE 1");
    EXPECT_EQ(symbolName(componentRec(ctx, b).nameSymbol()), "SPACE 2");
    const std::int32_t symbols = ctx.tables.symbolControl[0];
    command();
    // The second F1 is not dropped: it gets a symbol entry of its own. Looking up the name stored
    // in that entry must lead back to it and not to the first F1.
    EXPECT_EQ(ctx.tables.symbolControl[0], symbols + 1);
    EXPECT_NE(symbolRec(ctx, symbols + 1).name()[0],
        symbolRec(ctx, SYMFIND(ctx, symbolRec(ctx, symbols + 1).name())).name()[0] + 1);
    EXPECT_EQ(SYMFIND(ctx, symbolRec(ctx, symbols + 1).name()), symbols + 1);
    l = listing();
    EXPECT_EQ(count(l, "was already used on line"), 1);
    // Only the head is read here, because the message about the name comes from there and the
    // command's keywords do not matter.
    CMDHEAD(ctx);
    EXPECT_EQ(count(listing(), "NAME NOT ALLOWED"), 1) << listing();
}

TEST_F(Command, FullKindRefusesWithoutTouchingTheTable)
{
    ctx.commandRow(bdl::Cmd::FLOOR).capacity() = 2; // capacity 2
    input("F1 = FLOOR ..\nF2 = FLOOR AZIMUTH = 5 ..\nF3 = FLOOR AZIMUTH = 7 ..\n");
    const std::int32_t f1 = command();
    const std::int32_t f2 = command();
    const auto row2 = std::vector<Word>(componentRec(ctx, f2).words().begin(), componentRec(ctx, f2).words().end());
    // The row behind F2 is the one a third floor would overwrite if the capacity were not checked.
    // Both rows are copied before the attempt and compared afterwards, so a write that is only
    // partly undone shows up too.
    const std::int32_t next = f2 + 1;
    const auto after =
        std::vector<Word>(componentRec(ctx, next).words().begin(), componentRec(ctx, next).words().end());
    const std::int32_t f3 = command();
    EXPECT_EQ(f3, 0);
    EXPECT_EQ(f2, f1 + 1);
    EXPECT_EQ(std::vector<Word>(componentRec(ctx, f2).words().begin(), componentRec(ctx, f2).words().end()), row2);
    EXPECT_EQ(std::vector<Word>(componentRec(ctx, next).words().begin(), componentRec(ctx, next).words().end()), after);
    // The count and the current component must still name F2 after the refusal. F3's AZIMUTH = 7
    // must not be stored in F2 either, which is why F2 is checked for its own 5 at the end.
    EXPECT_EQ(ctx.command(bdl::Cmd::FLOOR).componentCount(), 2);
    EXPECT_EQ(ctx.command(bdl::Cmd::FLOOR).currentComponent(), f2);
    EXPECT_EQ(value(f2, bdl::Cmd::FLOOR, Pos::FLOOR::AZIMUTH), 5.0f);
}

TEST_F(Command, ValstatFollowsTheLikeChain)
{
    const auto [a, b, c] = likeChain();
    const auto arrays = [&](std::int32_t comp) { return arraysOf(comp, kSpace); };
    const std::int32_t pos = Pos::SPACE::AREA;
    // Status 9 marks a value taken over by LIKE and sends the walk on to the next component. A and
    // B both carry it, so the walk goes A, B, C and ends at C's status. The value comes from B,
    // the last LIKEd component on the way, so B's word in force is filled by hand.
    ctx.ia[arrays(b).statusPos(pos)] = 9;
    ctx.ia[arrays(a).statusPos(pos)] = 9;
    ctx.ia[arrays(b).valuePos(pos) + arrays(b).length] = realWord(50.0f);
    const std::int32_t header = ctx.command(kSpace).headerWords(), length = ctx.command(kSpace).valueLength();
    Word v = 0;
    EXPECT_EQ(VALSTAT(ctx, a, header, pos, 2 * length, v), 1); // C's input code 5
    EXPECT_EQ(REALVIEW(v), 50.0f); // the copy B holds
    ctx.ia[arrays(c).statusPos(pos)] = 6;
    // The result depends on the status at the end of the chain: 5 gives 1 and 6 gives 2. The
    // offset 2 * length picks the array of values in force.
    EXPECT_EQ(VALSTAT(ctx, a, header, pos, 2 * length, v), 2);
    ctx.ia[arrays(c).statusPos(pos)] = 9; // the chain ends at C without LIKE
    v = 77;
    EXPECT_EQ(VALSTAT(ctx, a, header, pos, 2 * length, v), 0);
    // With a result of 0 the output word is not written, so a caller must look at the result
    // before using the value.
    EXPECT_EQ(v, 77);
    componentRec(ctx, c).liked() = a; // a loop ends too
    EXPECT_EQ(VALSTAT(ctx, a, header, pos, 2 * length, v), 0);
    EXPECT_EQ(VALSTAT(ctx, 0, header, pos, length, v), 0);
}

// While the input is read, the walks are kept until something drops them;
// outside the reading loop every call walks the chain.
TEST_F(Command, ValstatKeepsItsWalksWhileActive)
{
    const auto [a, b, c] = likeChain();
    const auto status = [&](std::int32_t comp) -> Word& {
        return ctx.ia[arraysOf(comp, kSpace).statusPos(Pos::SPACE::AREA)];
    };
    status(b) = 9;
    status(a) = 9;
    const std::int32_t header = ctx.command(kSpace).headerWords(), length = ctx.command(kSpace).valueLength();
    const auto valstat = [&] {
        Word v = 0;
        return VALSTAT(ctx, a, header, Pos::SPACE::AREA, 2 * length, v);
    };
    ctx.caches.likeChains.activate(true);
    EXPECT_EQ(valstat(), 1); // C's input code 5, walked and kept
    status(c) = 6; // written behind the cache's back
#ifdef TALVANE_CHECK_CACHES
    EXPECT_THROW(valstat(), std::logic_error); // the check finds the kept walk stale
#else
    EXPECT_EQ(valstat(), 1); // the kept walk answers
#endif
    // A kept walk holds the end status as it was when the chain was walked, so a changed status is
    // noticed only after the walks are dropped.
    ctx.caches.likeChains.invalidate(); // as a write to an existing component does
    EXPECT_EQ(valstat(), 2);
    status(c) = 5;
    // Status 5 was written while a walk ending in 6 was still kept. Switching the cache off sends
    // the next call along the chain again, so the answer is 1 and not the kept 2.
    ctx.caches.likeChains.activate(false);
    EXPECT_EQ(valstat(), 1);
}

// However many walks are kept (the table grows past its first size), each is
// found by its component and value position and no other, a walk kept again
// replaces the old one, and none outlives a drop.
TEST(LikeChainWalks, EachKeptWalkIsFoundUntilDropped)
{
    LikeChainCache cache;
    cache.keep(1, 0, 1, {5, 3});
    EXPECT_EQ(cache.find(1, 0, 1), nullptr); // not keeping: nothing kept
    cache.activate(true);
    // Each key gets a walk that no other key shares. The three positions leave 1, 2 and 15 as
    // remainders by 16, so the end status tells the position and lastLiked then tells the
    // component: (1, 2) and (2, 1) both have lastLiked 3 but end in 2 and 1.
    const auto walkOf = [](std::int32_t from, std::int32_t position) {
        return LikeChainCache::Walk{from + position, position % 16};
    };
    constexpr std::array<std::int32_t, 3> kPositions{1, 2, 0xFFFF};
    for (std::int32_t from = 1; from <= 300; ++from)
        for (const std::int32_t position : kPositions)
            cache.keep(from, from % 3, position, walkOf(from, position));
    // 7 % 3 is 1, so this repeats a key kept in the loop above, and the new walk must take the old
    // one's place. A second entry beside it could let the lookup return the old walk.
    cache.keep(7, 1, 2, {99, 4});
    for (std::int32_t from = 1; from <= 300; ++from)
        for (const std::int32_t position : kPositions) {
            const LikeChainCache::Walk* kept = cache.find(from, from % 3, position);
            ASSERT_NE(kept, nullptr) << from << " " << position;
            const LikeChainCache::Walk want =
                from == 7 && position == 2 ? LikeChainCache::Walk{99, 4} : walkOf(from, position);
            EXPECT_EQ(kept->lastLiked, want.lastLiked) << from << " " << position;
            EXPECT_EQ(kept->endStatus, want.endStatus) << from << " " << position;
            // A lookup with the same component and position but another second argument must fail,
            // so all three arguments take part in the match.
            EXPECT_EQ(cache.find(from, from % 3 + 1, position), nullptr) << from << " " << position;
        }
    EXPECT_EQ(cache.find(301, 1, 1), nullptr);
    cache.invalidate();
    for (std::int32_t from = 1; from <= 300; ++from)
        EXPECT_EQ(cache.find(from, from % 3, 1), nullptr) << from;
    // Dropping the walks does not switch the cache off, so a new one can be kept straight away.
    // Switching it off drops what it holds.
    cache.keep(5, 2, 1, {1, 2});
    ASSERT_NE(cache.find(5, 2, 1), nullptr);
    cache.activate(false);
    EXPECT_EQ(cache.find(5, 2, 1), nullptr);
}

TEST_F(Command, WrtvaluesZeroesThreeMarkers)
{
    ASSERT_NE(ctx.reader.streams.open(kStreamStandardData, dir / "std.bin", OpenMode::Truncate), nullptr);
    // Of the three markers here, the required and no-default ones go out as 0, while the
    // simulation-calculated one is written unchanged.
    const Word values[4] = {kMarkRequired, realWord(5.0f), kMarkNoDefault, kMarkSimCalc};
    ASSERT_TRUE(WRTVALUES(ctx, kStreamStandardData, values));
    // The file is closed before it is opened for reading, so that the record is complete on disk.
    ctx.reader.streams.close(kStreamStandardData);
    auto f = StreamFile::open(dir.path() / "std.bin", OpenMode::ReadExisting);
    std::vector<Word> record;
    std::string problem;
    ASSERT_EQ(f->readRecord(record, problem), RecordResult::Ok);
    EXPECT_EQ(record, (std::vector<Word>{0, realWord(5.0f), 0, kMarkSimCalc}));
}

TEST_F(Command, DispatchScratchLikeVersusDefaults)
{
    input("F1 = FLOOR ..\nB = FLOOR AZIMUTH = 33 ..\nA = FLOOR ..\n");
    command();
    const std::int32_t b = command(), a = command();
    const std::int32_t kind = bdl::Cmd::FLOOR, length = ctx.command(kind).valueLength();
    const std::int32_t limit = scratchLimit(ctx);
    // Without LIKE the reference is the command's own defaults: mode 3, no reference component,
    // and the component's own name as symbol. Two arrays are needed then, status and value,
    // against three when a LIKEd component is copied. They are taken from the top of the store,
    // which lowers the scratch limit by 2 or 3 times L.
    RefArrays ref = REFLOCATE(ctx, a, kind);
    EXPECT_EQ(ref.mode, 3);
    EXPECT_EQ(ref.hasReference, 0);
    EXPECT_EQ(ref.symbol, componentRec(ctx, a).nameSymbol());
    EXPECT_EQ(scratchLimit(ctx), limit - 2 * length); // default arrays 3 and 4
    const std::int32_t d = ctx.command(kind).defaultLength(), defaults = ctx.command(kind).defaultArrays();
    EXPECT_EQ(ctx.ia[ref.position + 1], ctx.ia[defaults + 3 * d]);
    // REFLOCATE leaves the scratch reserved, and the caller has to give it back. Without this the
    // next call would start below the first copy and the limit checked there would be off by 2 *
    // length.
    ctx.ia.setCapacityInForce(0);

    componentRec(ctx, a).liked() = b;
    ref = REFLOCATE(ctx, a, kind);
    EXPECT_EQ(ref.mode, 1);
    EXPECT_EQ(ref.hasReference, 1);
    EXPECT_EQ(ref.symbol, componentRec(ctx, b).nameSymbol());
    EXPECT_EQ(scratchLimit(ctx), limit - 3 * length); // all three arrays of B
    EXPECT_EQ(REALVIEW(ctx.ia[ref.position - length + Pos::FLOOR::AZIMUTH]), 33.0f); // B's given values
    ctx.ia.setCapacityInForce(0);

    // The dispatcher gives the scratch back as it is; what it held before
    // (old words of an earlier module or read) does not reach the module.
    TYPEPROC(ctx, b, kind, 0, TypeMode::DefaultAndCheck); // B's values in force, as the command loop leaves them
    const std::int32_t savedInForce = ctx.ia.capacityInForce();
    // Fills exactly the words REFLOCATE will take for three arrays, from limit - 3L + 1 to limit,
    // with a pattern that would be conspicuous in A. A module that used scratch before it was
    // filled would then carry the pattern into the values checked below.
    std::ranges::fill(ctx.ia.span(limit - 3 * length + 1, 3 * length), static_cast<Word>(0x5A5A5A5A));
    TYPEPROC(ctx, a, kind, 0, TypeMode::DefaultAndCheck);
    EXPECT_EQ(ctx.ia.capacityInForce(), savedInForce);
    // A took B's value through the fill, marked as LIKEd.
    const ValueArrays av = arraysOf(a, kind);
    EXPECT_EQ(REALVIEW(ctx.ia[av.base + 2 * length + Pos::FLOOR::AZIMUTH]), 33.0f);
    EXPECT_EQ(BITSGET(1, 5, ctx.ia[av.statusPos(Pos::FLOOR::AZIMUTH)]), 9);
}

// A module that only reads its reference arrays reads a command's defaults
// where they stand; the wall check, which writes its LOCATION default into
// them, works on a copy, so each wall's tilt gives its own default and the
// command's defaults stay as the keyword table file gave them.
TEST_F(Command, DispatchReadsDefaultsInPlaceAndCopiesThoseItWrites)
{
    namespace Cmd = bdl::Cmd;
    input("F1 = FLOOR ..\nS1 = SPACE AREA = 100 ..\nW1 = EXTERIOR-WALL HEIGHT = 10 WIDTH = 20 ..\n"
          "G1 = WINDOW HEIGHT = 4 WIDTH = 5 ..\nW2 = EXTERIOR-WALL HEIGHT = 10 WIDTH = 20 TILT = 0 ..\n");
    command();
    command();
    const std::int32_t w1 = command(), g1 = command(), w2 = command();
    // Copies all four default arrays of D words each, so a write to any of them is caught and not
    // only one to the values.
    const auto defaultWords = [&](std::int32_t kind) {
        const std::int32_t d = ctx.command(kind).defaultLength();
        const WordsIn all = std::as_const(ctx.ia).span(ctx.command(kind).defaultArrays(), 4 * d);
        return std::vector<Word>(all.begin(), all.end());
    };
    const std::vector<Word> wallDefaults = defaultWords(Cmd::EXTERIOR_WALL);
    const std::vector<Word> windowDefaults = defaultWords(Cmd::WINDOW);

    // Read in place or copied, the window's reference arrays hold the same words.
    const std::int32_t length = ctx.command(Cmd::WINDOW).valueLength(), inForce = ctx.ia.capacityInForce();
    const RefArrays copied = REFLOCATE(ctx, g1, Cmd::WINDOW, ReferenceUse::Written);
    // The words are saved in a vector because the scratch is released before the second call and
    // may be used again.
    std::vector<Word> copy(2 * length);
    for (std::int32_t i = 1; i <= 2 * length; ++i)
        copy[i - 1] = ctx.ia[copied.position - length + i];
    ctx.ia.setCapacityInForce(inForce);
    const RefArrays read = REFLOCATE(ctx, g1, Cmd::WINDOW, ReferenceUse::ReadOnly);
    EXPECT_EQ(scratchLimit(ctx), inForce - 2 * length); // the scratch is taken all the same
    ctx.ia.setCapacityInForce(inForce);
    EXPECT_EQ(read.mode, copied.mode);
    EXPECT_EQ(read.symbol, copied.symbol);
    // Different positions with equal words show that ReadOnly really points at the defaults
    // themselves, while Written points at a copy.
    EXPECT_NE(read.position, copied.position);
    for (std::int32_t i = 1; i <= 2 * length; ++i)
        ASSERT_EQ(ctx.ia[read.position - length + i], copy[i - 1]) << i;

    // W1 is checked before W2 on purpose. If the wall check left W1's LOCATION in the command's
    // defaults, W2 would find it there and get the same location despite its other tilt. W1 gives
    // no TILT and is expected at 90 degrees; W2 gives 0.
    for (const auto& [component, kind] :
        {std::pair{w1, Cmd::EXTERIOR_WALL}, std::pair{g1, Cmd::WINDOW}, std::pair{w2, Cmd::EXTERIOR_WALL}})
        TYPEPROC(ctx, component, kind, 0, TypeMode::DefaultAndCheck);
    EXPECT_EQ(ctx.ia.capacityInForce(), inForce);
    EXPECT_EQ(defaultWords(Cmd::EXTERIOR_WALL), wallDefaults);
    EXPECT_EQ(defaultWords(Cmd::WINDOW), windowDefaults);
    const std::int32_t variant = ctx.command(Cmd::EXTERIOR_WALL).processingClass();
    const auto location = [&](std::int32_t wall) {
        const ValueArrays a = arraysOf(wall, Cmd::EXTERIOR_WALL);
        return ctx.ia[a.valuePos(Pos::EXTERIOR_WALL::LOCATION) + a.length]; // the value in force
    };
    EXPECT_EQ(location(w1), defaultLocationRow(variant, false, false, 90.0f));
    EXPECT_EQ(location(w2), defaultLocationRow(variant, false, false, 0.0f));
    EXPECT_NE(location(w1), location(w2));
}

// A window whose glass comes from its GLASS-TYPE sets aside any WINDOW-LAYERS
// entry it was given, wherever in the list it stands, and leaves the others.
TEST_F(Command, WindowStructureSetsAsideLayersItDoesNotTake)
{
    namespace Cmd = bdl::Cmd;
    input("F1 = FLOOR ..\nS1 = SPACE ..\nW1 = EXTERIOR-WALL ..\nG1 = WINDOW ..\n");
    for (int i = 0; i < 3; ++i)
        command();
    const std::int32_t g1 = command();
    const ValueArrays a = arraysOf(g1, Cmd::WINDOW);
    const std::int32_t v = a.base + 2 * a.length; // the values in force
    constexpr std::int32_t kFirstLayer = 64, kLastLayer = 72;
    // 0 matches no position and stands for a window without any layers; the other two are the ends
    // of the list, where a loop that stops one short or starts one late would miss the entry.
    for (const std::int32_t given : {0, kFirstLayer, kLastLayer}) {
        SCOPED_TRACE(given);
        ctx.ia[v + Pos::WINDOW::WIN_SPEC_METHOD] = bdl::Row::WIN_SPEC_METHOD_GLASS_TYPE_INPUT;
        ctx.ia[v + Pos::WINDOW::GLASS_TYPE] = 1;
        for (std::int32_t k = kFirstLayer; k <= kLastLayer; ++k) {
            ctx.ia[a.statusPos(k)] = 3;
            // The entry under test gets the same recognisable word as given value and as value in
            // force, 564 for position 64, and the rest stay at the required marker. Afterwards the
            // given value must be cleared, the value in force marked unused and the status set to
            // 1, while the other entries keep their 3.
            ctx.ia[a.valuePos(k)] = ctx.ia[v + k] = k == given ? 500 + k : kMarkRequired;
        }
        WINSTRUCT(ctx, v, 0);
        for (std::int32_t k = kFirstLayer; k <= kLastLayer; ++k) {
            EXPECT_EQ(ctx.ia[v + k], k == given ? kMarkUnused : kMarkRequired) << k;
            EXPECT_EQ(ctx.ia[a.valuePos(k)], kMarkRequired) << k;
            EXPECT_EQ(BITSGET(1, 5, ctx.ia[a.statusPos(k)]), k == given ? 1 : 3) << k;
        }
    }
}

// Sub-commands take a slice of their parent's keywords: their value arrays
// hold L words from their first keyword position on, while their default
// arrays are D words long and indexed by the parent's positions.
TEST_F(Command, SubCommandScratchLinesUpWithItsValueArrays)
{
    namespace Cmd = bdl::Cmd;
    for (const std::int32_t kind :
        {Cmd::SPACE_CONDITIONS, Cmd::SYSTEM_AIR, Cmd::SYSTEM_EQUIPMENT, Cmd::ZONE_TERMINAL}) {
        SCOPED_TRACE(unpackTrimmed(ctx.commandName(kind)));
        const std::string name = unpackTrimmed(ctx.commandName(kind));
        input("SC1 = " + name + " ..\nSC2 = " + name + " ..\n");
        const std::int32_t one = command(), two = command();
        ASSERT_GT(one, 0);
        ASSERT_GT(two, 0);
        const std::int32_t length = ctx.command(kind).valueLength(), d = ctx.command(kind).defaultLength();
        const std::int32_t defaults = ctx.command(kind).defaultArrays();
        // This is the parent's position at which the slice starts. If it were 101 with L = 20,
        // then D would be 120, and word i of the sub-command would belong to position 100 + i.
        const std::int32_t base = ctx.ia.i32(gridPosition(ctx.command(kind).firstKeywordRow()) + 11);
        ASSERT_GT(base, 1); // really a slice of the parent's positions
        ASSERT_EQ(base + length - 1, d);
        auto defaultWord = [&](int array, std::int32_t pos) { return ctx.ia[defaults + d * array + pos - 1]; };

        // Without LIKE: default arrays 3 and 4, word i holding position base + i - 1.
        const std::int32_t inForce = ctx.ia.capacityInForce(), limit = scratchLimit(ctx);
        // The copy fills limit - 2L + 1 to limit, so this word must survive. Copying D words
        // instead of L, or starting one too low, would overwrite it.
        ctx.ia[limit - 2 * length] = 4711; // the word just below the scratch copy
        RefArrays ref = REFLOCATE(ctx, two, kind);
        ASSERT_EQ(scratchLimit(ctx), limit - 2 * length);
        EXPECT_EQ(ctx.ia[limit - 2 * length], 4711);
        for (std::int32_t i = 1; i <= length; ++i) {
            // Reading the defaults at position i instead of base + i - 1 would hand the
            // sub-command the keywords of its parent that come before the slice.
            ASSERT_EQ(ctx.ia[ref.position - length + i], defaultWord(2, base + i - 1)) << i;
            ASSERT_EQ(ctx.ia[ref.position + i], defaultWord(3, base + i - 1)) << i;
        }
        ctx.ia.setCapacityInForce(inForce);

        // With LIKE: the three arrays of the LIKEd component, L words each.
        const ValueArrays like = arraysOf(one, kind);
        // Numbers every word of the LIKEd component's three arrays, so a shift by one word or a
        // swap of two arrays shows in the comparison.
        for (std::int32_t i = 1; i <= 3 * length; ++i)
            ctx.ia[like.base + i] = 100000 + i;
        componentRec(ctx, two).liked() = one;
        ctx.ia[limit - 3 * length] = 4711;
        ref = REFLOCATE(ctx, two, kind);
        ASSERT_EQ(scratchLimit(ctx), limit - 3 * length);
        EXPECT_EQ(ctx.ia[limit - 3 * length], 4711);
        for (std::int32_t i = 1; i <= 3 * length; ++i)
            ASSERT_EQ(ctx.ia[ref.position - 2 * length + i], 100000 + i) << i;
        ctx.ia.setCapacityInForce(inForce);
        ctx.ia[limit - 3 * length] = 0;
        // The link is removed again so that the defaulting below works from the command's defaults
        // and not from the numbered words above.
        componentRec(ctx, two).liked() = 0;

        // Defaulting puts every plain default at its own position, and writes
        // nothing past the component's arrays.
        const ValueArrays own = arraysOf(two, kind);
        const std::int32_t extra = ctx.command(kind).extraWords();
        std::vector<Word> behind;
        // Marks the component's extra words and four more behind them. Defaulting that ran on for
        // D words instead of L would change them.
        for (std::int32_t i = 1; i <= extra + 4; ++i)
            behind.push_back(ctx.ia[own.base + 3 * length + i] = 900 + i);
        DFTDISP(ctx, two, kind, 0, TypeMode::DefaultOnly);
        EXPECT_EQ(scratchLimit(ctx), limit);
        int plain = 0;
        for (std::int32_t i = 1; i <= length; ++i) {
            const std::int32_t pos = base + i - 1;
            const Word dv = defaultWord(3, pos);
            // Only positions whose default has status 1 and a usable value are compared; the
            // others are passed over.
            if (BITSGET(1, 5, defaultWord(2, pos)) != 1 || dv == kMarkUnused)
                continue;
            ++plain;
            EXPECT_EQ(BITSGET(1, 5, ctx.ia[own.statusPos(i)]), 1) << pos;
            EXPECT_EQ(ctx.ia[own.valuePos(i) + length], dv) << pos;
        }
        // Guards the loop above: if no position had a plain default, it would pass without having
        // compared anything.
        EXPECT_GT(plain, 0);
        for (std::int32_t i = 1; i <= extra + 4; ++i)
            EXPECT_EQ(ctx.ia[own.base + 3 * length + i], behind[static_cast<std::size_t>(i - 1)]) << i;
    }
}

// Every kind's type module is built: none reports itself missing.
TEST_F(Command, EveryKindRunsItsOwnModule)
{
    EXPECT_EQ(typeModuleName(bdl::Cmd::SPACE, false), "SPCHECK");
    EXPECT_EQ(typeModuleName(bdl::Cmd::SPACE_CONDITIONS, false), "STDMODULE");
    EXPECT_EQ(typeModuleName(bdl::Cmd::LOADS_REPORT, false), "CMPBUILD");
    // The flag can change the module: the same report command goes to CMPBUILD without it and to
    // STDMODULE with it.
    EXPECT_EQ(typeModuleName(bdl::Cmd::LOADS_REPORT, true), "STDMODULE");
    EXPECT_EQ(typeModuleName(bdl::Cmd::ABORT, false), "");
    EXPECT_EQ(typeModuleName(bdl::Cmd::LIGHTING_SYSTEM, false), "LTGSYSCHK");
    input("F1 = FLOOR ..\nS1 = SPACE ..\nL1 = LIGHTING-SYSTEM ..\n");
    command();
    const std::int32_t s = command();
    TYPEPROC(ctx, s, kSpace, 0, TypeMode::DefaultAndCheck);
    const std::int32_t l = command();
    TYPEPROC(ctx, l, bdl::Cmd::LIGHTING_SYSTEM, 0, TypeMode::DefaultAndCheck);
    const std::string text = listing();
    EXPECT_EQ(text.find("is not built yet"), std::string::npos) << text;
}

TEST_F(Command, WallParametersForCodeWords)
{
    const int kind = bdl::Cmd::WALL_PARAMETERS;
    input("W1 = WALL-PARAMETERS FOR = T-W-V ..\nW2 = WALL-PARAMETERS FOR = XYZ ..\nW3 = WALL-PARAMETERS ..\n");
    const auto readOne = [&] {
        const CommandHead head = CMDHEAD(ctx);
        EXPECT_EQ(head.kind, kind);
        // The next free position is noted before the read because a new block is placed there,
        // which the checks on W1 rely on.
        const std::int32_t before = ctx.ia.nextFree();
        FORCMD(ctx, head.component, kind);
        return std::pair{head.component, before};
    };
    const std::int32_t length = ctx.command(kind).valueLength();
    auto [w1, at1] = readOne();
    EXPECT_EQ(componentRec(ctx, w1).block(), at1);
    EXPECT_EQ(ctx.ia[at1 + 1], length);
    EXPECT_EQ(ctx.ia[at1 + 2], ctx.command(kind).firstKeywordRow());
    EXPECT_EQ(count(listing(), "UNKNOWN COMMAND"), 0);
    auto [w2, at2] = readOne();
    EXPECT_GT(componentRec(ctx, w2).block(), 0); // still read
    EXPECT_EQ(count(listing(), "UNKNOWN COMMAND"), 1);
    auto [w3, at3] = readOne();
    EXPECT_EQ(componentRec(ctx, w3).block(), 0); // empty keyword list: no block
    EXPECT_EQ(count(listing(), "INSUFFICIENT DATA"), 1);
    // Each block takes its L values and five more words. W3 got no block, so only two are counted.
    EXPECT_EQ(ctx.run.wallParamsLength, 2 * (length + 5));
}

TEST_F(Command, SecondReadReusesTheBlock)
{
    input("F1 = FLOOR ..\nS1 = SPACE AREA = 1 ..\nS1 = SPACE AREA = 2 ..\n");
    command();
    const std::int32_t s = command();
    const std::int32_t block = componentRec(ctx, s).block();
    const std::int32_t next = ctx.ia.nextFree();
    const CommandHead head = CMDHEAD(ctx); // the name is used again: a new entry, a new component
    EXPECT_NE(head.component, s);
    // The keywords of the second S1 are read into the first component on purpose, to reach the
    // case where a block already exists. It must be filled again in place: a new block would move
    // next-free and leave earlier positions pointing at old words.
    CMDREAD(ctx, s, kSpace, 0);
    EXPECT_EQ(componentRec(ctx, s).block(), block);
    EXPECT_EQ(ctx.ia.nextFree(), next);
    EXPECT_EQ(value(s, kSpace, Pos::SPACE::AREA), 2.0f);
}

// Minus zero is a number whose bits are those of the smallest integer: the
// list-locator test must not negate it (the sanitizer build checks this).
TEST_F(Command, MinusZeroValuesAreNumbersNotListLocators)
{
    input("F1 = FLOOR ..\nS1 = SPACE AREA = -0 ..\nS2 = SPACE AREA = -0.0 ..\nS3 = SPACE AREA = - ..\n");
    command();
    for (const char* text : {"-0", "-0.0", "-"}) {
        const std::int32_t s = command();
        const ValueArrays a = arraysOf(s, kSpace);
        // Stands in for the defaulting, which would carry the given values over, so that VARDATA
        // meets minus zero in both arrays.
        for (std::int32_t i = 1; i <= a.length; ++i)
            ctx.ia[a.valuePos(i) + a.length] = ctx.ia[a.valuePos(i)];
        VARDATA(ctx, kSpace, s, SideTableAfter::Empty);
        // The words are compared and not the numbers, since as floats 0.0 and -0.0 are equal and a
        // lost sign would go unnoticed. A lone "-" is also read as minus zero.
        EXPECT_EQ(word(s, kSpace, Pos::SPACE::AREA), realWord(-0.0f)) << text;
        EXPECT_EQ(status(s, kSpace, Pos::SPACE::AREA), kStatusInput) << text;
    }
}

TEST_F(Command, SideTableListsArePlacedBehindTheBlock)
{
    const int kind = bdl::Cmd::SCHEDULE;
    input("W1 = WEEK-SCHEDULE ..\n"
          "S1 = SCHEDULE TYPE = TEMPERATURE MONTH = (1 2 12) DAY = 31 ..\n");
    command();
    const std::int32_t s1 = command();
    const ValueArrays a = arraysOf(s1, kind);
    // Until VARDATA runs, the value word of a list is a negative locator into the side table and
    // not a number.
    const Word locator = ctx.ia[a.valuePos(Pos::SCHEDULE::MONTH)];
    ASSERT_LT(locator, 0);
    EXPECT_EQ(status(s1, kind, Pos::SCHEDULE::MONTH), kStatusInput);
    // Each list takes two header words and its items: 3 + 2 for the months and 1 + 2 for the day
    // make 8.
    EXPECT_EQ(ctx.reader.sideTable.next, 3 + 2 + 1 + 2);
    EXPECT_EQ(ctx.reader.sideTable.free, kSideTableWords - 8);
    // The defaulting carries the given values into the effective ones.
    for (std::int32_t i = 1; i <= a.length; ++i)
        ctx.ia[a.valuePos(i) + a.length] = ctx.ia[a.valuePos(i)];
    const std::int32_t before = ctx.ia.nextFree();
    VARDATA(ctx, kind, s1, SideTableAfter::Empty);
    // The value word holds the block's position: its in-use word first
    // after next-free, then its allocated length, then the items.
    const Word place = ctx.ia[a.valuePos(Pos::SCHEDULE::MONTH)];
    EXPECT_EQ(place, before + 2);
    EXPECT_EQ(ctx.ia[place - 1], 3);
    EXPECT_EQ(ctx.ia[place], 3);
    EXPECT_EQ(ctx.ia.f32(place + 3), 12.0f);
    EXPECT_EQ(ctx.ia[a.valuePos(Pos::SCHEDULE::MONTH) + a.length], place);
    // The months take five words, two lengths and three items, and the day takes three. Once
    // moved, the lists are no longer needed in the side table, which is emptied for the next
    // command.
    EXPECT_EQ(ctx.ia.nextFree(), before + 5 + 3);
    EXPECT_EQ(ctx.reader.sideTable.next, 0);
    EXPECT_EQ(ctx.reader.sideTable.free, kSideTableWords);
}

TEST_F(Command, SideTableLimitAndNoExpressions)
{
    ctx.reader.sideTable.free = 5; // room for a header and three items
    input("W1 = WEEK-SCHEDULE ..\nS1 = SCHEDULE TYPE = TEMPERATURE MONTH = (1 2 3 4) ..\n"
          "S2 = SCHEDULE TYPE = TEMPERATURE DAY = ({1}) ..\n");
    command();
    const std::int32_t s1 = command();
    std::string l = listing();
    EXPECT_EQ(count(l, "Total list items for this command exceed maximum of 3"), 1) << l;
    // The first three months fill the table and the fourth is refused. The list stays usable, so
    // its value word still holds a locator.
    EXPECT_EQ(ctx.reader.sideTable.free, 0);
    EXPECT_LT(word(s1, bdl::Cmd::SCHEDULE, Pos::SCHEDULE::MONTH), 0);
    // S1's list was never moved out, so the table is reset by hand. S2 would otherwise fail for
    // lack of room before its expression was looked at.
    ctx.reader.sideTable = SideTable{};
    command();
    l = listing();
    EXPECT_EQ(count(l, "Expression not allowed for this keyword"), 1) << l;
    EXPECT_EQ(ctx.tables.requestBlock[0], 0); // the braces' text went nowhere
}

TEST_F(Command, RunPeriodsGetAComponentEach)
{
    const int kind = bdl::Cmd::RUN_PERIOD;
    input("RUN-PERIOD JAN 1 2020 THRU MAR 31 2020 FROM APR 1 THRU DEC 31 2021 ..\n");
    const CommandHead head = CMDHEAD(ctx);
    ASSERT_EQ(head.kind, kind);
    RDPERIOD(ctx, head.component, kind);
    const std::int32_t second = head.component + 1;
    ASSERT_EQ(ctx.command(kind).componentCount(), 2);
    // Positions 1 to 6 hold month, day and year of the start, then of the end. The second period
    // gives no year for APR 1 and takes 2020 from the period before it; as it ends in 2021, it is
    // the one reported as too long.
    const std::array<float, 6> first = {1, 1, 2020, 3, 31, 2020}, next = {4, 1, 2020, 12, 31, 2021};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(value(head.component, kind, i + 1), first[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(value(second, kind, i + 1), next[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(status(second, kind, i + 1), kStatusInput);
    }
    EXPECT_EQ(count(listing(), "RUN-PERIOD SPANS MORE THAN ONE YEAR"), 1);
}

TEST_F(Command, TextsAreBlankFilledLiterals)
{
    const int kind = bdl::Cmd::TITLE;
    input("TITLE LINE-1 = *Office block* LINE-3 = ) ..\n");
    command();
    // The command is looked up with component 0, so its block is reached through the kind alone.
    const std::int32_t block = componentBlock(ctx, 0, kind);
    ASSERT_GT(block, 0);
    const ValueArrays a{block + ctx.command(kind).headerWords(), ctx.command(kind).valueLength()};
    // A line is 40 characters in ten words. "Office block" has 12, and 28 blanks fill the rest, so
    // that no old characters remain behind a short text. The status is set for the words beyond
    // the text too, which the tenth word shows.
    EXPECT_EQ(unpackText(ctx.ia.span(a.valuePos(Pos::TITLE::LINE_1), 10), 40), "Office block" + std::string(28, ' '));
    EXPECT_EQ(BITSGET(1, 5, ctx.ia[a.statusPos(Pos::TITLE::LINE_1 + 9)]), kStatusInput);
    EXPECT_EQ(ctx.ia[a.valuePos(Pos::TITLE::LINE_3)], kBlankWord);
    EXPECT_EQ(count(listing(), "INSUFFICIENT DATA"), 1);
}

TEST_F(Command, ParametersStandForValuesAndNames)
{
    input("PARAMETER W = 12.5 COND = MYCOND ..\n"
          "F1 = FLOOR ..\n"
          "S1 = SPACE AREA = W TIMES 2 HEIGHT = W SPACE-CONDITIONS = COND ..\n"
          "S2 = SPACE AREA = COND SPACE-CONDITIONS = W ..\n");
    const CommandHead head = CMDHEAD(ctx);
    ASSERT_EQ(head.kind, bdl::Cmd::PARAMETER);
    PARAMDEF(ctx);
    command();
    const std::int32_t s1 = command();
    // A parameter may start an expression without braces: 12.5 TIMES 2 gives 25.
    EXPECT_EQ(value(s1, kSpace, Pos::SPACE::AREA), 25.0f);
    EXPECT_EQ(value(s1, kSpace, Pos::SPACE::HEIGHT), 12.5f);
    EXPECT_EQ(symbolName(word(s1, kSpace, Pos::SPACE::SPACE_CONDITIONS)), "MYCOND");
    const std::int32_t s2 = command();
    // S2 swaps the two parameters, a name for a number and a number for a name. Each mistake has
    // its own message, and the reference keeps its marker.
    EXPECT_EQ(word(s2, kSpace, Pos::SPACE::SPACE_CONDITIONS), kMarkRequired);
    const std::string l = listing();
    EXPECT_EQ(count(l, "WRONG TYPE OF PARAMETER"), 1) << l;
    EXPECT_EQ(count(l, "FOUND NUMBER INSTEAD OF SYMBOL"), 1) << l;
}

TEST_F(Command, SecondParentIsRefused)
{
    input("F1 = FLOOR ..\nS1 = SPACE ..\nF2 = FLOOR ..\n");
    const std::int32_t f1 = command();
    const std::int32_t s1 = command();
    SETPARENT(ctx, s1, bdl::Cmd::FLOOR, ParentClaim::Propose);
    // A proposed parent is stored with a minus sign, so other code can tell it from a confirmed
    // one and must not use it as a component number as it stands.
    EXPECT_EQ(componentRec(ctx, s1).parent(), -f1); // proposed
    SETPARENT(ctx, s1, bdl::Cmd::FLOOR, ParentClaim::Confirm);
    EXPECT_EQ(componentRec(ctx, s1).parent(), f1); // confirmed
    command();
    // F2 is now the current floor, so this claim would move S1 to another parent. It is refused
    // with a message and the link to F1 is kept.
    SETPARENT(ctx, s1, bdl::Cmd::FLOOR, ParentClaim::Confirm);
    EXPECT_EQ(componentRec(ctx, s1).parent(), f1); // the first parent stays
    const std::string l = listing();
    EXPECT_EQ(count(l, "Cannot attach"), 1) << l;
}

TEST_F(Command, UndefinedNamesAndSharedPositions)
{
    input("F1 = FLOOR ..\nS1 = SPACE SPACE-CONDITIONS = NEVER ZONE-TYPE = UNCONDITIONED ..\n");
    command();
    const std::int32_t s1 = command();
    // NEVER was entered into the symbol table by its reference and no command defined it, which
    // this check at the end of the input finds.
    EXPECT_TRUE(UNDEFCHK(ctx));
    EXPECT_EQ(count(listing(), "was referenced on line"), 1);
    EXPECT_EQ(ctx.reader.current.kind, 0);

    // Two keywords at one position are resolved once: the code becomes its
    // number, and not that number read again as a symbol.
    KeywordSet keys{ctx.command(kSpace).firstKeywordRow(), ctx.command(kSpace).keywordsPerSet()};
    const ValueArrays a = arraysOf(s1, kSpace);
    REFRESOLVE(ctx, keys, a);
    // The stored row has become the code number. Resolving the position a second time would take
    // that small number for a symbol or row and replace it by something unrelated.
    EXPECT_EQ(word(s1, kSpace, Pos::SPACE::ZONE_TYPE), bdl::Code::ZONE_TYPE_UNCONDITIONED);
    EXPECT_EQ(word(s1, kSpace, Pos::SPACE::SPACE_CONDITIONS), 0); // referenced only: no ordinal yet
}

} // namespace
} // namespace parsek
