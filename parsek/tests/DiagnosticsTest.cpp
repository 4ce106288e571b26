// Diagnostics: listing lines of both catalogues, counting, options, the
// host's box and error callback, text folding.
#include "control/Diagnostics.h"
#include "control/Tables.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <variant>

namespace parsek {
namespace {

// Raises messages from both catalogues and compares what reaches the listing file, the counters,
// the host's boxes and the error callback with fixed expectations. The Diag fixture opens a
// listing in a scratch folder, puts a card with a current token in the reader and attaches a
// recording host. Parameters travel as vectors of Words, so text is packed and reals go through
// realWord before a message is raised. State sits in the fixture's ParsekContext, which is built
// anew for each test, apart from the globals of the callback test. Levels and options must be set
// before the message whose effect is checked.
std::vector<Word> words(const std::string& text, std::size_t n)
{
    // n counts Words of four characters each, so the 8 used for names give 32 columns.
    std::vector<Word> w(n);
    packText(text, w);
    return w;
}

// A float goes in through realWord and an integer as it is. The vector carries no mark of which it
// was, so a test must pass the type the message expects.
std::vector<Word> real(float v) { return {realWord(v)}; }
std::vector<Word> integer(std::int32_t v) { return {v}; }

class Diag : public ::testing::Test
{
protected:
    Diag() : ctx(100000)
    {
        ctx.setHost(&host);
        // The file must be open before the first message, because listing() reads the printed
        // lines back from it.
        ctx.reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
        const std::string card = "DIAGNOSTIC XYZ ..";
        // kard is filled from column 1, so string offset i lands in column i + 1; XYZ at offsets
        // 11 to 13 becomes columns 12 to 14.
        for (std::size_t i = 0; i < card.size(); ++i)
            ctx.reader.card.kard[i + 1] = card[i];
        ctx.reader.card.cfirst = 1;
        ctx.reader.card.tokenStart = 12; // the token XYZ: columns 12-14
        // One past the token. The box test expects the characters read to end at column 14,
        // without the blank and the two dots.
        ctx.reader.card.pos = 15;
        // A unit name takes four Words, so class 2 starts at offset 4. Tests that pass integer(2)
        // as the unit then see M2 at the end of the echo.
        packText("M2", WordsOut(ctx.tables.unitNames.data() + 4, 4)); // unit class 2
    }

    std::vector<std::string> listing() { return test::listingLines(ctx); }

    // The folder and the host are declared before ctx, so the context, which points to the host
    // and has a file open in the folder, is destroyed first.
    test::ScratchDir dir;
    test::RecordingHost host;
    ParsekContext ctx;
    const std::vector<Word> name = words("SPACE-1", 8);
    const std::vector<Word> keyword = words("AREA", 4);
};

TEST_F(Diag, GoldenListingLines)
{
    // Echo lines are only counted at the initial level. 10 is the level that COMMENTS sets, and it
    // lets them print.
    ctx.reader.diag.printLevel = 10;
    const std::vector<Word> symbol = words("YES", 8), unit = integer(2), value = real(100.0f);
    DIAGMSG1(ctx, Msg1::UnknownOption);
    DIAGMSG2(ctx, Msg2::DefaultNamedValue, name, keyword, value, unit);
    DIAGMSG2(ctx, Msg2::DefaultValue, name, keyword, value, unit);
    DIAGMSG2(ctx, Msg2::InputNamedText, name, keyword, symbol, unit);
    // The message code stays the same. The flag alone selects the shorter layout, where the run of
    // dashes between name and keyword shrinks to one.
    ctx.reader.diag.narrow = true;
    DIAGMSG2(ctx, Msg2::DefaultNamedValue, name, keyword, value, unit);
    DIAGMSG2(ctx, Msg2::DefaultNamedText, name, keyword, symbol, unit); // a symbolic echo looks the same narrow or wide
    ctx.reader.diag.narrow = false;
    DIAGMSG2(ctx, Msg2::ValueNotBetween, real(0.0f), real(1.5f));
    // 12345.678 is expected in exponent form, 0.1235E+05, while the 1.5 above keeps four decimals.
    DIAGMSG2(ctx, Msg2::ValueAboveMaximum, real(12345.678f));
    DIAGMSG2(ctx, Msg2::NotFoundInLibrary, name);
    // This text is too long for one listing line and is folded; the continuation lines are
    // indented by twelve blanks.
    DIAGMSG2(ctx, Msg2::CustomWeightingTooFewSurfaces, name);
    DIAGMSG2(ctx, Msg2::NotReferencedByRateOrCharge, name);
    DIAGMSG2(ctx, Msg2::DataFor, name);
    // With inMacro set the header line quotes the current token, "XYZ", where the messages above
    // print ===.
    ctx.reader.card.inMacro = true;
    DIAGMSG1(ctx, Msg1::UnknownCommand);

    const std::string stars(66, '*'), dashes(66, '-');
    const std::vector<std::string> expected = {
        "*ERROR***************** === " + stars + "UNKNOWN OPTION  ",
        "-DEFAULT - SPACE-1                         - - - - - -  AREA             =                     100.0000 M2",
        "-DEFAULT -                                              AREA             =                     100.0000 M2",
        "-INPUT - - SPACE-1                         - - - - - -  AREA             = YES",
        "-DEFAULT - SPACE-1                         -  AREA             =                     100.0000 M2",
        "-DEFAULT - SPACE-1                         - - - - - -  AREA             = YES",
        "*ERROR***************** === " + stars,
        "*ERROR*****VALUE NOT BETWEEN 0.0000 AND 1.5000",
        "-CAUTION--------------- === " + dashes,
        "-CAUTION--- VALUE GREATER THAN MAXIMUM OF 0.1235E+05",
        "*ERROR*****" + std::string(83, '*'),
        "*ERROR*****SPACE-1 not found in LIBRARY",
        "*WARNING***" + std::string(83, '*'),
        "*WARNING***Custom weighting factors cannot be calculated for SPACE SPACE-1",
        "            since it has fewer than two opaque surfaces. ASHRAE weighting",
        "            factors with floor weight of 70 lb/ft2 (342 kg/m2) will be used for",
        "            this space.",
        "*WARNING***" + std::string(83, '*'),
        "  *WARNING***SPACE-1 is defined, but is not referenced by any UTILITY-RATE or",
        "            BLOCK-CHARGE.",
        "",
        "-NOTE- - -         DATA FOR     SPACE-1",
        "*ERROR*****************\"XYZ\"" + stars + "UNKNOWN COMMAND ",
    };
    // The whole listing is compared, so an extra or missing line fails the test, including the
    // empty one before the note.
    EXPECT_EQ(listing(), expected);
}

TEST_F(Diag, EveryCatalogueEntryFormatsWithinItsBuffer)
{
    // Each parameter is 128 characters without a blank, so text fields are filled to their full
    // width whatever the message takes from them.
    const std::vector<Word> big(32, packWord("ABCD"));
    for (int code = 1; code <= kMsg2Last; ++code) {
        std::string text = formatMsg2(ctx, static_cast<Msg2>(code), big, big, big, big);
        EXPECT_LE(text.size(), 1024u) << code;
        EXPECT_EQ(text.find('\0'), std::string::npos) << code;
        // The folded text is not compared here. The two calls show that folding at 80 ends for
        // every entry, also on text that is already folded.
        TEXTNEAT(text, 80);
        TEXTNEAT(text, 80);
    }
    EXPECT_EQ(msg1Row(Msg1::UnrecognizableMacroCommand).codeWord(), 11);
    EXPECT_STREQ(msg1Row(Msg1::DiagnosticAboveAbort).text, "DIAGNOSTIC LEVEL IS ABOVE ABORT LEVEL");
    EXPECT_EQ(msg1Row(Msg1::DiagnosticAboveAbort).codeWord(), 21);
    EXPECT_EQ(msg1Row(Msg1::Unused120).codeWord(), 10);
    EXPECT_EQ(msg2Row(Msg2::NameTruncated).codeWord(), 2101);
    EXPECT_EQ(msg2Row(Msg2::DefaultNamedValue).codeWord(), 4010); // DEFAULT echo with a narrow twin
    EXPECT_EQ(msg2Row(Msg2::DefaultNamedValueNarrow).codeWord(), 4000);
    EXPECT_EQ(msg2Row(Msg2::UserDefaultNamedValueNarrow).codeWord(), 10000);
}

// One row of the counting rules: the options to apply, the message to raise and what must follow.
// abortCount is the rise caused by that message alone, not the total.
struct CountCase
{
    const char* what;
    std::vector<std::string> options; // DIAGNOSTIC words, then "ABORT:x" for abort options
    // The alternative held decides which catalogue, and so which DIAGMSG function, the row goes
    // through.
    std::variant<Msg1, Msg2> code;
    bool printed;
    int abortCount;
};

// Joins the fixture to the parameter, so each row runs on a fresh context and no option carries
// over to the next.
class DiagCounting : public Diag, public ::testing::WithParamInterface<CountCase>
{
};

TEST_P(DiagCounting, LevelsAndEchoOff)
{
    const CountCase& c = GetParam();
    // Options are applied in the order listed, which matters because a print level is checked
    // against the abort level in force at that moment.
    for (const auto& o : c.options) {
        // rfind from position 0 can match only at the start, so this is a prefix test; substr(6)
        // drops ABORT: and leaves, for example, WARNINGS.
        if (o.rfind("ABORT:", 0) == 0)
            applyAbortOption(ctx, o.substr(6));
        else
            applyDiagOption(ctx, o);
    }
    // Both baselines are taken after the options, since setting a print level below the abort
    // level raises a message of its own.
    const std::size_t before = listing().size();
    const int abortBefore = ctx.reader.diag.abortCount;
    // get_if gives null for a Msg2 row, so std::get in the else branch cannot throw. Every Msg2
    // gets the same four parameters, whatever its text uses.
    if (const Msg1* m = std::get_if<Msg1>(&c.code))
        DIAGMSG1(ctx, *m);
    else
        DIAGMSG2(ctx, std::get<Msg2>(c.code), name, keyword, real(1.0f), integer(2));
    // Only growth is checked, because one message can print several lines.
    EXPECT_EQ(listing().size() > before, c.printed) << c.what;
    EXPECT_EQ(ctx.reader.diag.abortCount - abortBefore, c.abortCount) << c.what;
}

// Without options, warnings and errors print, but only errors count towards the abort.
// ABORT:WARNINGS makes a warning count too. LIMITS and NO-LIMITS give the same ValueNotBetween a
// count of 1 or 0.
INSTANTIATE_TEST_SUITE_P(Rules, DiagCounting,
    ::testing::Values(CountCase{"echo counted, not printed", {}, Msg2::DefaultNamedValue, false, 0},
        CountCase{"warning printed, not abort-level", {}, Msg1::DiagnosticAboveAbort, true, 0},
        CountCase{"error counts", {}, Msg1::UnknownOption, true, 1},
        CountCase{"above print level", {"ERRORS"}, Msg1::PreviousValueInForce, false, 0},
        CountCase{
            "36 printed above the print level", {"ABORT:WARNINGS", "ERRORS"}, Msg1::DiagnosticAboveAbort, true, 0},
        CountCase{"warning abort-level", {"ABORT:WARNINGS"}, Msg2::NameTruncated, true, 1},
        CountCase{"no-echo keeps cautions", {"COMMENTS", "NO-ECHO"}, Msg1::PreviousValueInForce, true, 0},
        CountCase{"no-echo drops echoes", {"COMMENTS", "NO-ECHO"}, Msg2::DefaultNamedValue, false, 0},
        CountCase{"comments prints echoes", {"COMMENTS"}, Msg2::InputNamedValue, true, 0},
        CountCase{"range error under LIMITS", {"LIMITS"}, Msg2::ValueNotBetween, true, 1},
        CountCase{"range caution under NO-LIMITS", {"NO-LIMITS"}, Msg2::ValueNotBetween, true, 0}));

TEST_F(Diag, OptionsAndTheirMessages)
{
    EXPECT_TRUE(applyDiagOption(ctx, "COMMENTS"));
    EXPECT_EQ(ctx.reader.diag.printLevel, 10);
    // The print level, 10, is not below the new abort level, 3, so no warning is counted yet.
    applyAbortOption(ctx, "CAUTIONS");
    EXPECT_EQ(ctx.reader.diag.abortLevel, 3);
    EXPECT_EQ(ctx.reader.diag.classCount[2], 0);
    applyDiagOption(ctx, "WARNINGS"); // below the abort level: MSG1 36, level set all the same
    EXPECT_EQ(ctx.reader.diag.printLevel, 2);
    EXPECT_EQ(ctx.reader.diag.classCount[2], 1);
    EXPECT_FALSE(applyDiagOption(ctx, "XYZ"));
    EXPECT_EQ(ctx.reader.diag.classCount[1], 1); // MSG1 22
    // Four of these words set a flag, while NO-DEFAULT-NAMES clears one, which is why defaultNames
    // is checked on its own.
    for (const char* w : {"NARROW", "NO-ECHO", "DOUBLE-SPACED", "NO-LIMITS", "NO-DEFAULT-NAMES"})
        applyDiagOption(ctx, w);
    EXPECT_TRUE(
        ctx.reader.diag.narrow && ctx.reader.diag.echoOff && ctx.reader.diag.doubleSpaced && ctx.reader.diag.noLimits);
    EXPECT_FALSE(ctx.reader.diag.defaultNames);
    for (const char* w : {"WIDE", "ECHO", "SINGLE-SPACED", "LIMITS"})
        applyDiagOption(ctx, w);
    EXPECT_FALSE(
        ctx.reader.diag.narrow || ctx.reader.diag.echoOff || ctx.reader.diag.doubleSpaced || ctx.reader.diag.noLimits);
    // The whole word must match: a known word with one letter added is refused.
    EXPECT_FALSE(applyDiagOption(ctx, "ERRORSX"));
}

TEST_F(Diag, AnErrorMarksTheCurrentComponentBadOnce)
{
    const std::int32_t component = 50;
    // No component is built. The record is a view on the context's storage at 50, which is enough
    // because only its flag word is used.
    ComponentRec rec = componentRec(ctx, component);
    // The two lowest bits get 2 and 0x40 stands for the neighbouring flags, so the word starts as
    // 0x42 and must be 0x43 after the first error.
    rec.flags() = BITSPUT(1, 2, 2, 0x40); // set to 2 when the component was created
    ctx.reader.current.component = component;
    DIAGMSG1(ctx, Msg1::UnknownOption);
    EXPECT_EQ(BITSGET(1, 2, rec.flags()), 3);
    // The mark is set, not added: adding 1 again would turn 3 into 4 and spill into the bits above
    // the field.
    DIAGMSG1(ctx, Msg1::UnknownOption);
    EXPECT_EQ(BITSGET(1, 2, rec.flags()), 3);
    EXPECT_EQ(rec.flags() & ~3, 0x40);
    rec.flags() = 0;
    DIAGMSG2(ctx, Msg2::NotFoundInLibrary, name);
    EXPECT_EQ(BITSGET(1, 2, rec.flags()), 1);
}

// The callback receives only a class, so its record and its answer live in globals. They outlive a
// test, so the test sets the count and the answer before use.
int gCallbackClass = 0;
int gCallbackCalls = 0;
int gCallbackAnswer = 0;
int recordCallback(int cls)
{
    gCallbackClass = cls;
    ++gCallbackCalls;
    return gCallbackAnswer;
}

TEST_F(Diag, BoxThenCancelThenCallback)
{
    // Boxes are shown only once the run state has left its initial value, as the next test checks.
    ctx.run.runState = RunState::Idle;
    ctx.block.words[337] = 2; // classes 1-2 go to the host
    ctx.block.errorCallback = recordCallback;
    gCallbackCalls = 0;
    gCallbackAnswer = 0;
    ctx.reader.card.lineNo = 17;

    DIAGMSG2(ctx, Msg2::NameTruncated, words("U-NAME", 3), integer(32)); // class 2: a box
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "ZEF-2.2's BDL Server found an ERROR");
    EXPECT_EQ(host.boxes[0].style, 0x2031u);
    EXPECT_EQ(host.boxes[0].text,
        "An ERROR caused the listed component to be marked bad.  (MSG2 #179)\r\n"
        "The last characters read were 'DIAGNOSTIC XYZ'\r\n\r\n"
        "U-NAME longer than 32 characters. Name will be truncated.\r\n\r\n"
        "This must be corrected before a simulation is possible.\r\n"
        "Select CANCEL for no more messages");
    // While boxes are on, a message shown in a box does not reach the callback.
    EXPECT_EQ(gCallbackCalls, 0);

    DIAGMSG1(ctx, Msg1::PreviousValueInForce); // class 3: above the class limit, nothing
    EXPECT_EQ(host.boxes.size(), 1u);

    host.answer = kAnswerCancel;
    DIAGMSG1(ctx, Msg1::UnknownOption); // box answered Cancel: boxes off, so the callback hears it too
    EXPECT_EQ(host.boxes.size(), 2u);
    EXPECT_TRUE(ctx.reader.diag.boxesOff);
    EXPECT_EQ(gCallbackCalls, 1);
    EXPECT_EQ(gCallbackClass, 1);
    // This points into the block and is no copy, so the checks after the next message read the new
    // values through it. Word 2 is the message number and word 3 the card's line, 17 as set above.
    const auto* rec = ctx.block.words + kHostRecordWord;
    EXPECT_EQ(rec[2], 22);
    EXPECT_EQ(rec[3], 17);
    EXPECT_EQ(unpackText(WordsIn(rec + 8, 10), 40), "UNKNOWN OPTION                          ");
    EXPECT_FALSE(ctx.reader.diag.stopRequest);

    gCallbackAnswer = 1;
    DIAGMSG2(ctx, Msg2::NotFoundInLibrary, name); // no more boxes; the callback asks to stop
    EXPECT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(rec[2], 1029);
    EXPECT_EQ(unpackTrimmed(WordsIn(rec + 8, 256)), "SPACE-1 not found in LIBRARY");
    EXPECT_TRUE(ctx.reader.diag.stopRequest);
}

TEST_F(Diag, NoBoxBeforeInitialisationOrWhileServing)
{
    // A limit of 10 lets class 1 through, so the class cannot be what holds the box back.
    ctx.block.words[337] = 10;
    DIAGMSG1(ctx, Msg1::UnknownOption);
    EXPECT_TRUE(host.boxes.empty());
    // This removes the first reason for silence, leaving service mode 2 as the only one.
    ctx.run.runState = RunState::Idle;
    ctx.reader.current.serviceMode = 2;
    DIAGMSG1(ctx, Msg1::UnknownOption);
    EXPECT_TRUE(host.boxes.empty());
}

TEST(TextNeat, TidiesAndFolds)
{
    struct Case
    {
        std::string in;
        int width;
        std::string out;
    };
    // A line holds width - 1 characters, indentation included. At 20 that is 19 on the first line
    // (a to s) and 12 blanks plus 7 on the next (tuvwxyz). Width 0 tidies without folding.
    const Case cases[] = {
        {"a  b   c ,d ;e :f .g   ", 0, "a b c,d;e:f.g"},
        {"The quick brown fox jumps over the lazy dog", 20,
            "The quick brown fox\r\n            jumps\r\n            over\r\n            the\r\n"
            "            lazy\r\n            dog"},
        {"abcdefghijklmnopqrstuvwxyz0123", 20, "abcdefghijklmnopqrs\r\n            tuvwxyz\r\n            0123"},
        {"abcdefghijklmnop", 6,
            "abcde\r\n            f\r\n            g\r\n            h\r\n            i\r\n"
            "            j\r\n            k\r\n            l\r\n            m\r\n            n\r\n"
            "            o\r\n            p"}, // a width below the indentation still ends
        {"short", 80, "short"},
    };
    for (const auto& c : cases) {
        std::string t = c.in;
        EXPECT_EQ(TEXTNEAT(t, c.width), static_cast<int>(c.out.size())) << c.in;
        EXPECT_EQ(t, c.out) << c.in;
        std::string again = t;
        TEXTNEAT(again, c.width); // a second tidying adds no breaks
        EXPECT_EQ(again, t) << c.in;
    }
}

TEST(NumberFields, FortranStyle)
{
    EXPECT_EQ(formatI(42, 5), "   42");
    // A number that does not fit fills its field with asterisks; the sign counts as a column, so
    // -1000 needs 5.
    EXPECT_EQ(formatI(123456, 3), "***");
    EXPECT_EQ(formatI(-1000, 5), "-1000");
    EXPECT_EQ(formatI(-1000, 4), "****");
    // This value has no positive counterpart in 64 bits, so its digits cannot be had by simply
    // negating it.
    EXPECT_EQ(formatI(INT64_MIN, 20), "-9223372036854775808");
    EXPECT_EQ(formatI(7, 0), "");
    char field[6] = "xxxxx";
    formatI(12, 4, field); // in place: only the field's columns written
    EXPECT_STREQ(field, "  12x");
    EXPECT_EQ(formatF(-99999.0, 29, 4), std::string(18, ' ') + "-99999.0000");
    // The zero before the point is dropped when the field has no room for it: four decimals and
    // the point already fill 5 columns.
    EXPECT_EQ(formatF(0.5, 5, 4), ".5000");
    EXPECT_EQ(formatF(1234.5, 5, 2), "*****");
    // The mantissa lies between 0.1 and 1, so 12345.678 is 0.12345678 times 10 to the 5th and
    // rounds to 0.1235.
    EXPECT_EQ(formatE(12345.678, 13, 4), "   0.1235E+05");
    EXPECT_EQ(formatE(-0.00012, 13, 4), "  -0.1200E-03");
    EXPECT_EQ(formatE(0.0, 10, 3), " 0.000E+00");
}

TEST_F(Diag, ExpressionErrorsAreReported)
{
    auto& rb = ctx.tables.requestBlock;
    // Word 1038 is the number of errors. Entries follow from 1039, 35 words each, with the text 3
    // words into the entry.
    rb[1038] = 2;
    packText("first problem", WordsOut(rb.data() + 1039 + 3, 32));
    packText("second problem", WordsOut(rb.data() + 1039 + 35 + 3, 32));
    DIAGREPORT(ctx, EngineErrorForm::TextOnly);
    const auto lines = listing();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "*ERROR*****first problem");
    EXPECT_EQ(lines[3], "*ERROR*****second problem");
    rb[1038] = 1000; // more than the block holds: only what is there
    DIAGREPORT(ctx, EngineErrorForm::TextOnly);
    // The count of 1000 is cut to the 11 entries the block holds, which add to the 2 of the first
    // report.
    EXPECT_EQ(ctx.reader.diag.classCount[1], 2 + 11);
}

} // namespace
} // namespace parsek
