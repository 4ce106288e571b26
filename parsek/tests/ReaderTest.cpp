// Card reader and tokenizer: echo columns, include nesting, the closing
// card, token edge cases and number conversion.
#include "control/CardReader.h"
#include "control/Diagnostics.h"
#include "control/Tokenizer.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace parsek {
namespace {

class Reader : public ::testing::Test
{
protected:
    Reader() : ctx(100000)
    {
        ctx.setHost(&host);
        ctx.reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
    }

    void input(const std::string& text)
    {
        std::ofstream(dir.path() / "in.inp") << text;
        ctx.reader.streams.open(kStreamInput, dir / "in.inp", OpenMode::ReadExisting);
        ctx.reader.card.inUnit = kStreamInput;
    }

    std::vector<std::string> listing() { return test::listingLines(ctx); }

    // Every token up to the end of the input, as TOKEN text.
    std::vector<std::string> tokens()
    {
        std::vector<std::string> out;
        NEXTCARD(ctx);
        for (int guard = 0; guard < 1000; ++guard) {
            GETTOKEN(ctx);
            if (ctx.reader.card.eofSeen) // the closing card
                break;
            out.push_back(tokenString(ctx));
        }
        return out;
    }

    test::ScratchDir dir;
    test::RecordingHost host;
    ParsekContext ctx;
};

TEST_F(Reader, EchoColumnsAroundLine10000)
{
    input("SPACE1 = SPACE ..\nB ..\n");
    ctx.reader.card.lineNo = 9998;
    NEXTCARD(ctx);
    NEXTCARD(ctx);
    const auto lines = listing();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "     *9999 * SPACE1 = SPACE ..");
    EXPECT_EQ(lines[1], "     *10000* B ..");
    // The same card echoed again under other line numbers: each digit in its
    // column, and a number too long for five columns shown as asterisks.
    const std::pair<std::int32_t, std::string> numbers[] = {
        {0, "   0 "}, {1, "   1 "}, {10, "  10 "}, {907, " 907 "}, {99999, "99999"}, {100000, "*****"}};
    for (const auto& [lineNo, columns] : numbers) {
        ctx.reader.card.lineNo = lineNo;
        ctx.reader.card.echoed = false;
        ECHOCARD(ctx);
        EXPECT_EQ(listing().back(), "     *" + columns + "* B ..") << lineNo;
    }
}

TEST_F(Reader, TrimAndEchoOfLongLines)
{
    input("        ##  x\n      #  # not a command\n\t\t\n" + std::string(17, ' ') + "X\n");
    NEXTCARD(ctx); // "##  x": the command word X, not known
    EXPECT_EQ(ctx.reader.card.pos, ctx.reader.card.cfirst); // "#  #" is an ordinary card
    NEXTCARD(ctx);
    EXPECT_EQ(ctx.reader.card.last, ctx.reader.card.cfirst + 1); // all blank
    NEXTCARD(ctx);
    EXPECT_EQ(ctx.reader.card.last, ctx.reader.card.cfirst + 18); // last character in column 18

    // A line longer than a card (macro text lengthened by its arguments)
    // echoes as 80 and 20 characters, each with the full prefix.
    const std::string text = std::string(80, 'a') + std::string(20, 'b');
    std::copy(text.begin(), text.end(), ctx.reader.card.kard.begin() + 1);
    ctx.reader.card.cfirst = 1;
    ctx.reader.card.last = 101;
    ctx.reader.card.lineNo = 7;
    ctx.reader.card.echoed = false;
    ctx.reader.card.macroLevel = 12;
    ctx.reader.card.ifLevel = 3;
    ECHOCARD(ctx);
    const auto lines = listing();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], " .3.c*   7 * " + std::string(80, 'a'));
    EXPECT_EQ(lines[lines.size() - 1], " .3.c*   7 * " + std::string(20, 'b'));
    const auto echoedLines = std::vector<std::string>(lines.begin(), lines.end() - 2);
    EXPECT_EQ(echoedLines[0], "     #   1 #         ##  x");
    EXPECT_NE(echoedLines[1].find("unrecognizible macro command"), std::string::npos);
}

TEST_F(Reader, ClosingCardRepeats)
{
    input("A ..\n");
    NEXTCARD(ctx);
    GETTOKEN(ctx);
    GETTOKEN(ctx);
    EXPECT_TRUE(ctx.reader.card.endCmd);
    for (int round = 0; round < 2; ++round) {
        GETTOKEN(ctx);
        EXPECT_TRUE(ctx.reader.card.endCmd);
        GETTOKEN(ctx);
        EXPECT_EQ(tokenString(ctx), "END");
        GETTOKEN(ctx);
        EXPECT_TRUE(ctx.reader.card.endCmd);
        EXPECT_TRUE(ctx.reader.card.eofSeen);
    }
    const auto lines = listing();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[3], "****************************** END-OF-FILE READ ON INPUT FILE.");
}

TEST_F(Reader, NineIncludesNestTheTenthIsReported)
{
    // f1 includes f2, ... f9 includes f10; each file has one card of its own.
    for (int i = 1; i <= 10; ++i) {
        std::ofstream f(dir.path() / ("f" + std::to_string(i) + ".inc"));
        f << "##INCLUDE " << (dir.path() / ("f" + std::to_string(i + 1) + ".inc")).string() << "\n";
        f << "F" << i << " ..\n";
    }
    input("##INCLUDE " + (dir.path() / "f1.inc").string() + "\nMAIN ..\n");
    const auto got = tokens();
    const std::vector<std::string> expected = {"F9", "..", "F8", "..", "F7", "..", "F6", "..", "F5", "..", "F4", "..",
        "F3", "..", "F2", "..", "F1", "..", "MAIN", ".."};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(ctx.reader.diag.classCount[1], 1);
    const auto lines = listing();
    // The tenth INCLUDE line, its marker line and the message.
    auto at = std::find_if(lines.begin(), lines.end(),
        [](const std::string& l) { return l.find("too many includes nested") != std::string::npos; });
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(at->substr(0, 11), "*ERROR*****");
    EXPECT_EQ((at - 1)->substr(0, 12), "9    #   1 #");
    // Ending the first include resumes the main input, whose name is blank.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "file : "), lines.end());
    EXPECT_EQ(ctx.reader.card.incDepth, 0);
}

TEST_F(Reader, IncludeFailuresAndPrefix)
{
    std::ofstream(dir.path() / "x.inc") << "X ..\n";
    std::ofstream(dir.path() / "self.inc") << "##INCLUDE " << (dir.path() / "self.inc").string() << "\nS ..\n";
    input("##INCLUDE\n##INCLUDE " + (dir.path() / "nope.inc").string() + "\n##INCLUDE /dev/null\n##FILEPREFIX " +
        dir.path().string() + "/\n##INCLUDE x.inc\n##FILEPREFIX\n##INCLUDE self.inc\n##INCLUDE " +
        (dir.path() / "self.inc").string() + "\nZ ..\n");
    const auto got = tokens();
    EXPECT_EQ(got, (std::vector<std::string>{"X", "..", "S", "..", "Z", ".."}));
    const auto lines = listing();
    std::string all;
    for (const auto& l : lines)
        all += l + "\n";
    EXPECT_NE(all.find("include file name missing"), std::string::npos);
    EXPECT_NE(all.find("cant read include file"), std::string::npos); // missing file, then /dev/null
    EXPECT_NE(all.find("include recursive"), std::string::npos); // self.inc including itself
    EXPECT_NE(all.find("\nfile : " + dir.path().string() + "/x.inc"), std::string::npos);
    EXPECT_EQ(
        ctx.reader.diag.classCount[1], 5); // missing name, missing file, /dev/null, self.inc (relative), recursion
}

TEST_F(Reader, SilentIncludeShowsOnlyACardWithADiagnostic)
{
    std::ofstream(dir.path() / "quiet.inc") << "QUIET ..\nLOUD ..\n";
    input("##INCLUDES " + (dir.path() / "quiet.inc").string() + "\nMAIN ..\n");
    NEXTCARD(ctx);
    GETTOKEN(ctx);
    GETTOKEN(ctx);
    GETTOKEN(ctx); // LOUD
    DIAGMSG1(ctx, Msg1::UnknownCommand);
    const auto lines = listing();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(0, 12), "     #   1 #");
    EXPECT_EQ(lines[1], "********** include file : " + dir.path().string() + "/quiet.inc");
    EXPECT_EQ(lines[2], "1    *   2 * LOUD ..");
    EXPECT_EQ(lines[3].substr(0, 11), "*ERROR*****");
}

TEST_F(Reader, NoListHidesCards)
{
    input("##NOLIST\nHIDDEN ..\n##LIST\nSHOWN ..\n");
    tokens();
    const auto lines = listing();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "     #   3 # ##LIST");
    EXPECT_EQ(lines[1], "     *   4 * SHOWN ..");
}

struct TokenCase
{
    std::string text;
    std::vector<std::string> tokens;
};

class Tokens : public Reader, public ::testing::WithParamInterface<TokenCase>
{
};

TEST_P(Tokens, Split)
{
    input(GetParam().text);
    EXPECT_EQ(tokens(), GetParam().tokens) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(EdgeCases, Tokens,
    ::testing::Values(TokenCase{"SPACE1 = SPACE ..\n", {"SPACE1", "SPACE", ".."}},
        TokenCase{"A,B\nA B\n(A B)\n", {"A", "B", "A", "B", "(", "A", "B", ")"}},
        TokenCase{"A $ comment $ B $ open\nC\n", {"A", "B", "C"}},
        TokenCase{"X=*Mixed Case* \"dq lit\" ..\n", {"X", "Mixed Case", "dq lit", ".."}},
        TokenCase{"A-B 3*4 1.5E-3{x}\n", {"A-B", "3*4", "1.5E-3{x}"}},
        TokenCase{"*..* *open literal\n", {"..", "open literal"}}, TokenCase{"[a]{b}\n", {"[", "a", "]", "{", "b}"}},
        TokenCase{"\tTAB\tSEP\t..\r\n", {"TAB", "SEP", ".."}},
        // A NUL byte reads as a blank; words and literals at their longest.
        TokenCase{std::string("A\0B\n", 4), {"A", "B"}},
        TokenCase{std::string(32, 'w') + "\n\"" + std::string(78, 'q') + "\"\n",
            {std::string(32, 'w'), std::string(78, 'q')}},
        TokenCase{"..x .. \"..\" ...\n", {"..x", "..", "..", "..."}}));

TEST_F(Reader, TokenStateDetails)
{
    input("lower *Lit* \"dq\" ..\n" + std::string(40, 'W') + "\n");
    NEXTCARD(ctx);
    GETTOKEN(ctx);
    EXPECT_EQ(tokenString(ctx), "lower");
    EXPECT_EQ(tokuString(ctx), "LOWER");
    GETTOKEN(ctx);
    EXPECT_EQ(tokuString(ctx), "Lit"); // an asterisk literal keeps its case
    GETTOKEN(ctx);
    EXPECT_EQ(tokenString(ctx), "dq");
    EXPECT_EQ(tokuString(ctx), "DQ");
    GETTOKEN(ctx);
    EXPECT_TRUE(ctx.reader.card.endCmd);
    TOKBACK(ctx);
    TOKBACK(ctx);
    GETTOKEN(ctx);
    EXPECT_TRUE(ctx.reader.card.endCmd);
    GETTOKEN(ctx); // the 40-character word
    EXPECT_FALSE(ctx.reader.card.endCmd);
    EXPECT_EQ(tokenString(ctx), std::string(32, 'W'));
    EXPECT_EQ(ctx.reader.card.tokLen, 40);
    // A literal longer than a card can hold comes from macro text in KARD.
    const std::string text = "*" + std::string(90, 'L') + "*";
    std::copy(text.begin(), text.end(), ctx.reader.card.kard.begin() + 1);
    ctx.reader.card.cfirst = ctx.reader.card.pos = 1;
    ctx.reader.card.last = 93;
    ctx.reader.card.kard[93] = ctx.reader.card.kard[94] = ' ';
    GETTOKEN(ctx); // cut to 80
    EXPECT_EQ(tokenString(ctx), std::string(80, 'L'));
    EXPECT_EQ(ctx.reader.card.tokLen, 90);
    EXPECT_EQ(ctx.reader.diag.classCount[2], 2); // MSG2 179 twice
    const auto lines = listing();
    std::string all;
    for (const auto& l : lines)
        all += l + "\n";
    EXPECT_NE(all.find("U-NAME longer than 32 characters. Name will be truncated."), std::string::npos);
    EXPECT_NE(all.find("LITERAL longer than 80 characters. Name will be truncated."), std::string::npos);
}

// Every word of TOKEN and TOKU past a short token is blank, whatever the
// longer tokens before it left there.
TEST_F(Reader, AShortTokenAfterLongerOnesLeavesOnlyBlanksBehind)
{
    input(std::string(32, 'q') + "\n*" + std::string(70, 'L') + "*\nab\n");
    NEXTCARD(ctx);
    GETTOKEN(ctx);
    GETTOKEN(ctx);
    ASSERT_EQ(tokenString(ctx), std::string(70, 'L'));
    GETTOKEN(ctx);
    const auto& c = ctx.reader.card;
    EXPECT_EQ(c.tokenWords[0], packWord("ab  "));
    EXPECT_EQ(c.toku[0], packWord("AB  "));
    for (std::size_t i = 1; i < c.tokenWords.size(); ++i)
        EXPECT_EQ(c.tokenWords[i], kBlankWord) << "TOKEN word " << i + 1;
    for (std::size_t i = 1; i < c.toku.size(); ++i)
        EXPECT_EQ(c.toku[i], kBlankWord) << "TOKU word " << i + 1;
}

// TOKEN and TOKU of words and literals of every length up to past 16, at the
// start of a card and ending in its last column: the characters around the
// letters' ranges and one with its high bit set keep their case.
TEST_F(Reader, TokensOfEveryShortLengthAnywhereOnTheCard)
{
    const std::string characters = "aZ`@z\xe1-_.mQ9|~yw";
    std::string text;
    std::vector<std::string> expected;
    for (std::size_t n = 1; n <= characters.size(); ++n) {
        const std::string word = characters.substr(0, n);
        for (const std::string& token : {word, "*" + word + "*"}) {
            text += token + "\n" + std::string(80 - token.size(), ' ') + token + "\n";
            expected.insert(expected.end(), 2, token);
        }
    }
    input(text);
    NEXTCARD(ctx);
    const auto& c = ctx.reader.card;
    for (const std::string& token : expected) {
        GETTOKEN(ctx);
        const bool literal = token[0] == '*';
        const std::string word = literal ? token.substr(1, token.size() - 2) : token;
        std::array<Word, kTokenWords> tokenWords{};
        packText(word, tokenWords);
        std::string upper = word;
        if (!literal)
            for (char& ch : upper)
                ch = ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
        std::array<Word, kTokuWords> toku{};
        packText(upper, toku);
        EXPECT_EQ(c.tokenWords, tokenWords) << token << " in column " << c.tokenStart;
        EXPECT_EQ(c.toku, toku) << token << " in column " << c.tokenStart;
    }
    // A word in the last columns of KARD (macro text stacked high), with
    // fewer than 16 columns after its start.
    for (const std::size_t n : {1u, 7u, 13u}) {
        const std::string word = characters.substr(0, n);
        auto& card = ctx.reader.card;
        const auto from = static_cast<std::int32_t>(kCardColumns - n + 1);
        std::copy(word.begin(), word.end(), card.kard.begin() + from);
        card.cfirst = card.pos = from;
        card.last = kCardColumns;
        GETTOKEN(ctx);
        EXPECT_EQ(tokenString(ctx), word);
        EXPECT_EQ(tokuString(ctx), std::string("AZ`@Z\xe1-_.MQ9|~YW").substr(0, n));
    }
}

TEST_F(Reader, UnclosedLiteralAndMacroCall)
{
    // The small test work array holds small macro pools only.
    input("##RESERVE TEXT 2000 STACK 1000\n*open\nWORD [ x ] WORD2 = [\n");
    NEXTCARD(ctx);
    GETTOKEN(ctx);
    EXPECT_EQ(tokenString(ctx), "open");
    EXPECT_EQ(ctx.reader.card.tokLen, 5); // the rest of the card, the blank at its end included
    EXPECT_EQ(ctx.reader.diag.classCount[1], 1); // literal closing quote/asterisk missing
    GETTOKEN(ctx);
    // An undefined macro reads as 00000; its argument and bracket follow.
    EXPECT_EQ(tokenString(ctx), "00000");
    EXPECT_EQ(ctx.reader.diag.classCount[1], 3); // undefined macro, "]" missing
    GETTOKEN(ctx);
    EXPECT_EQ(tokenString(ctx), "x");
    GETTOKEN(ctx);
    GETTOKEN(ctx);
    EXPECT_EQ(tokenString(ctx), "WORD2");
    GETTOKEN(ctx);
    EXPECT_EQ(tokenString(ctx), "[");
    EXPECT_EQ(ctx.reader.diag.classCount[1], 3); // "=" before "[": no call
}

TEST_F(Reader, NumberConversion)
{
    struct Case
    {
        const char* text;
        bool number;
        float value;
    };
    // A failure leaves the digits read before the bad character, unsigned:
    // a bad value is listed as that.
    const Case cases[] = {
        {"1.5E-3", true, 1.5e-3f},
        {"-2", true, -2.0f},
        {"-0.25", true, -0.25f},
        {"5.", true, 5.0f},
        {"10E+2", true, 1000.0f},
        {"0.5e1", true, 5.0f},
        {"+2", false, 0},
        {"1.2.3", false, 1.2f},
        {"0E1", false, 0},
        {"1 2", false, 1.0f},
        // A sign or a point with no digit, and no character at all, reach
        // the run's end with nothing read: numbers worth 0.
        {"-", true, 0.0f},
        {".", true, 0.0f},
        {"", true, 0.0f},
        {"12A", false, 12.0f},
        {"-7.5X", false, 7.5f},
    };
    for (const auto& c : cases) {
        std::vector<Word> w(20, kBlankWord);
        packText(c.text, w);
        float value = -1.0f;
        const bool ok = TOKNUM(ctx, w, static_cast<std::int32_t>(std::string(c.text).size()), 0, value);
        EXPECT_EQ(ok, c.number) << c.text;
        EXPECT_FLOAT_EQ(value, c.value) << c.text;
    }
    // Characters taken from exactly the words given: a whole last word, one
    // cut short, and a length past them (the rest read as blanks).
    const struct
    {
        const char* text;
        std::size_t words;
        std::int32_t length;
        bool number;
        float value;
    } spans[] = {{"1234", 1, 4, true, 1234.0f}, {"123456", 2, 6, true, 123456.0f}, {"1234", 1, 3, true, 123.0f},
        {"12345678", 1, 6, false, 0}};
    for (const auto& c : spans) {
        std::vector<Word> packed(c.words + 1, packWord("9999"));
        packText(c.text, WordsOut(packed).first(c.words));
        float value = -1.0f;
        EXPECT_EQ(TOKNUM(ctx, WordsIn(packed).first(c.words), c.length, 0, value), c.number) << c.text;
        if (c.number) {
            EXPECT_FLOAT_EQ(value, c.value) << c.text;
        }
    }
    EXPECT_EQ(ctx.reader.diag.classCount[1], 0); // silent without report
    std::vector<Word> w(20, kBlankWord);
    packText("1x", w);
    float value = 0;
    EXPECT_FALSE(TOKNUM(ctx, w, 2, 1, value));
    EXPECT_EQ(ctx.reader.diag.classCount[1], 1); // bad character in number field

    input("42 .. 7\n");
    NEXTCARD(ctx);
    EXPECT_TRUE(GETNUMBER(ctx, value));
    EXPECT_EQ(value, 42.0f);
    EXPECT_FALSE(GETNUMBER(ctx, value)); // the terminator
    EXPECT_EQ(value, 0.0f);
}

} // namespace
} // namespace parsek
