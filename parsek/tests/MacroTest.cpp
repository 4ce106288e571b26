// The macro preprocessor on its own: cards in through a small host, tokens
// and messages out.
#include "control/Macros.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace parsek {
namespace {

// Thrown by TestHost::fatal and caught in MacroRun, so a stopped run unwinds out of the layer and
// the test goes on. It carries no data, because message() has its own record of the number.
struct MacroFatal
{
};

// Feeds numbered cards, records echoes, messages and listing lines, and
// calls the traceback after each message as the diagnostics do.
class TestHost : public MacroHost
{
public:
    explicit TestHost(std::vector<std::string> lines) : lines_(std::move(lines)) { }

    // The layer is built with a reference to this host, so the host can get its pointers only
    // afterwards. Call this before the layer reads a card or sends a message, since both pointers
    // are used without a null check.
    void attach(MacroLayer* layer, CardBuffer* card)
    {
        layer_ = layer;
        card_ = card;
    }

    // Hands out the given lines in order, then the closing card on every further call. lineNo goes
    // up only for given lines, so the closing card keeps the number of the last one.
    void readCard(int echo) override
    {
        auto& c = *card_;
        if (next_ < lines_.size()) {
            c.placeCard<80>(lines_[next_++]);
            c.lineNo += 1;
            // Only echo 1 records the card at once. The flag has to be cleared first, or echoCard
            // would return without recording anything.
            if (echo == 1) {
                c.echoed = false;
                echoCard();
            }
            return;
        }
        const std::string closing = "..  END ..  ";
        std::copy(closing.begin(), closing.end(), c.kard.begin() + c.cfirst);
        // The closing text has 12 characters, so cfirst + 11 is the position of its final blank.
        c.last = c.cfirst + 11;
        c.eofSeen = true;
        // Marked as echoed so that a later echoCard call does not add the closing card to echoes.
        c.echoed = true;
    }

    void echoCard() override
    {
        auto& c = *card_;
        if (c.echoed)
            return;
        // One echo reads level|card number|text, so card 3 read outside any macro with the text A
        // gives "0|3|A" if that level is 0.
        echoes.push_back(std::to_string(c.macroLevel) + "|" + std::to_string(c.lineNo) + "|" +
            std::string(c.kard.begin() + c.cfirst, c.kard.begin() + c.last));
        c.echoed = true;
    }

    // Records the number before the traceback runs. MACTRACE calls back into this host, through
    // traceNote, listing or traceSkipped, so what it writes comes after the message.
    void message(Msg1 msg) override
    {
        messages.push_back(static_cast<int>(msg));
        layer_->MACTRACE();
    }

    void wordCut(std::string_view, int limit) override { listing("cut " + std::to_string(limit)); }
    void listing(std::string_view record) override { records.emplace_back(record); }

    void traceNote(std::string_view entry) override
    {
        const auto& c = *card_;
        // The max keeps the range valid when last lies before cfirst; the quoted text is then
        // empty.
        notes.push_back(std::string(entry) + " on '" +
            std::string(c.kard.begin() + c.cfirst, c.kard.begin() + std::max(c.cfirst, c.last)) + "'");
    }

    void traceSkipped(std::int32_t) override { records.emplace_back("trace skipped"); }
    // The stream number goes in front, as in "22:" or "80:", so a test can tell these records from
    // listing lines, which share the same vector.
    void streamRecord(int stream, std::string_view record) override
    {
        records.push_back(std::to_string(stream) + ":" + std::string(record));
    }
    void readerCommand(std::string_view word) override { records.push_back("reader " + std::string(word)); }

    // Sets no storage aside: it notes the size asked for and returns a fixed number. A later call
    // overwrites carved, so tests see the latest request, or 0 after uncarve.
    std::int32_t carve(std::int32_t words) override
    {
        carved = words;
        return 18000000;
    }
    void uncarve() override { carved = 0; }
    void resetReader(bool) override { }
    // Must not return, as the attribute promises; the exception is the way out.
    [[noreturn]] void fatal() override { throw MacroFatal{}; }

    // records mixes listing lines, stream records, reader commands and skip marks in the order
    // they came, so tests pick theirs out by prefix or take the last one.
    std::vector<std::string> echoes, records, notes;
    std::vector<int> messages;
    std::int32_t carved = 0;

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    MacroLayer* layer_ = nullptr;
    CardBuffer* card_ = nullptr;
};

// One complete run over a set of cards. The host keeps the addresses of layer and card inside this
// object, so it has to stay where it was built.
struct MacroRun
{
    explicit MacroRun(std::vector<std::string> lines) : host(std::move(lines)), layer(card, host)
    {
        host.attach(&layer, &card);
        // The order matters: the host is attached first, then the layer is reset, and only then is
        // a card read.
        layer.MACRESET(true);
        try {
            layer.NEXTCARD(); // the first card, as the main routine reads it
        } catch (const MacroFatal&) {
            // A stop can come while the first card is read. It is kept in a flag so that tokens()
            // can report it, instead of the constructor throwing into the test.
            stoppedAtStart = true;
        }
    }

    // All tokens up to the closing card, blank-joined; "FATAL" when the run stopped.
    std::string tokens()
    {
        std::string out;
        if (stoppedAtStart)
            return "FATAL";
        try {
            // The guard ends the loop if the closing card is never reached; the tokens gathered so
            // far are then returned and fail the comparison.
            for (int guard = 0; guard < 10000; ++guard) {
                layer.nextToken();
                const std::string t(layer.tokenText());
                // A ".." alone is no end mark, since input lines such as "X = PAIR[1,2] Y .." have
                // their own. The closing card also holds a second one after END, so the token must
                // start in the card's first position.
                if (card.eofSeen && t == ".." && card.tokenStart == card.cfirst)
                    break;
                out += (out.empty() ? "" : " ") + t;
            }
        } catch (const MacroFatal&) {
            // Tokens read before the stop are kept, so a run that stops after A gives "A FATAL".
            out += (out.empty() ? "" : " ") + std::string("FATAL");
        }
        return out;
    }

    // Members are built in the order declared here. The layer takes card and host in its
    // constructor, so it has to stay after both.
    CardBuffer card;
    bool stoppedAtStart = false;
    TestHost host;
    MacroLayer layer;
};

// One table row: the input cards, the tokens joined by blanks, and the message numbers in the
// order they are sent. The text in what only labels a failure.
struct Case
{
    const char* what;
    std::vector<std::string> lines;
    std::string tokens;
    std::vector<int> messages;
};

// Each row gets a new MacroRun, so definitions do not carry over. tokens() has to come before the
// message check, because reading the cards is what raises the messages.
void runTable(const std::vector<Case>& cases)
{
    for (const Case& k : cases) {
        MacroRun run(k.lines);
        EXPECT_EQ(run.tokens(), k.tokens) << k.what;
        EXPECT_EQ(run.host.messages, k.messages) << k.what;
    }
}

// Builds a chain of macros that call each other. Depth 3 gives L1 = deepest, L2 = L1[], L3 = L2[]
// and the card "L3[] after". Depth must be at least 1, or the last card calls an L0 that is not
// defined.
std::vector<std::string> nestedMacros(int depth)
{
    std::vector<std::string> lines = {"##DEF1 L1 deepest"};
    for (int k = 2; k <= depth; ++k)
        lines.push_back("##DEF1 L" + std::to_string(k) + " L" + std::to_string(k - 1) + "[]");
    lines.push_back("L" + std::to_string(depth) + "[] after");
    return lines;
}

TEST(MacroTest, DefinitionsAndCalls)
{
    // Commas and equal signs separate words and do not show up as tokens. An argument replaces
    // whole words only: W + D becomes 3 + 4, but W*D stays. With too few arguments the call yields
    // nothing; with too many, the text comes first and the rest of the call, "3 ] Z", is read as
    // input.
    std::vector<Case> cases = {
        {"pair in a value", {"##DEF1 PAIR[A,B] (A,B)", "X = PAIR[1,2] Y .."}, "X ( 1 2 ) Y ..", {}},
        {"W*D is one word", {"##DEF1 AREA[W,D] W*D", "AREA[3,4]"}, "W*D", {}},
        {"W + D replaced", {"##DEF1 AREA[W,D] W + D", "AREA[3,4]"}, "3 + 4", {}},
        {"(W)-(D) replaced", {"##DEF1 AREA[W,D] (W)-(D)", "AREA[3,4]"}, "( 3 ) - ( 4 )", {}},
        {"W inside WIDTH stays", {"##DEF1 M[W] WIDTH W= (W)", "M[5]"}, "WIDTH 5 ( 5 )", {}},
        {"quoted argument keeps comma", {"##DEF1 Q[A] A", "Q[\"A, B\"]"}, "A, B", {}},
        {"apostrophe argument keeps quotes", {"##DEF1 Q[A] A", "Q['A, B']"}, "'A B'", {}},
        {"parenthesised argument", {"##DEF1 Q[A] A", "Q[(1,2)] Z"}, "( 1 2 ) Z", {}},
        {"blanks before the bracket", {"##DEF1 Q[A] A", "Q   [9]"}, "9", {}},
        {"too few arguments", {"##DEF1 P2[A,B] A B", "P2[1] Z"}, "Z", {-29}},
        {"too many arguments", {"##DEF1 P2[A,B] A B", "P2[1,2,3] Z"}, "1 2 3 ] Z", {-28}},
        {"undefined, empty", {"FOO[] Z"}, "00000 Z", {-26}},
        {"undefined with arguments", {"FOO[1,2]"}, "00000 1 2 ]", {-26, -28}},
        {"word and comma then bracket is no call", {"A, [1]"}, "A [ 1 ]", {}},
        {"multi-line body, rest of the calling line", {"##DEF T[N]", "A N", "B N", "##ENDDEF", "T[7] C"}, "A 7 B 7 C",
            {}},
        {"##IF in a body runs at expansion",
            {"##DEF G[N]", "##IF N", "YES", "##ELSE", "NO", "##ENDIF", "##ENDDEF", "G[1] G[0]"}, "YES NO", {}},
        {"second definition is read as input", {"##DEF X", "A", "##ENDDEF", "##DEF X", "B", "##ENDDEF", "X[]"}, "B A",
            {-33}},
        {"definition without a name", {"##DEF1", "Z"}, "Z", {-34}},
        {"bad argument-name list", {"##DEF1 Y[A,[ A", "Y[1]"}, "1", {-32}},
        {"unknown command", {"##FROB", "Z"}, "Z", {-39}},
        {"comment command", {"##$ anything", "Z"}, "Z", {}},
        {"32 levels of nesting work", nestedMacros(32), "deepest after", {}},
        {"the 33rd level stops the run", nestedMacros(33), "FATAL", {-9}},
        {"##CLEAR forgets definitions", {"##DEF1 K 1", "##CLEAR", "K[]"}, "00000", {-26}},
        {"end of input inside ##DEF", {"##DEF K", "A"}, "FATAL", {-10}},
    };
    runTable(cases);
}

TEST(MacroTest, ThirtyThreeArgumentsKeepThirtyTwo)
{
    // The list goes on on the next card (##DEF only).
    std::vector<std::string> lines = {"##DEF MANY[A1,A2,A3,A4,A5,A6,A7,A8,A9,A10,A11,A12,A13,A14,A15,A16,",
        "A17,A18,A19,A20,A21,A22,A23,A24,A25,A26,A27,A28,A29,A30,A31,A32,A33] A1 A32 A33", "##ENDDEF",
        "MANY[a,b,c,d,e,f,g,h,i,j,k,l,m,n,o,p,q,r,s,t,u,v,w,x,y,z,1,2,3,4,5,32]"};
    // The list has 33 names, and the last is dropped with message -19. The call passes 32 values,
    // a to z, 1 to 5 and 32, so A1 becomes a and A32 becomes 32, while A33 stays a plain word.
    MacroRun many(lines);
    EXPECT_EQ(many.tokens(), "a 32 A33");
    EXPECT_EQ(many.host.messages, std::vector<int>({-19}));
}

TEST(MacroTest, ReserveBeforeAndAfterUse)
{
    // Both sizes from the card are asked for in one request: 200000 + 20000 = 220000.
    MacroRun before({"##RESERVE TEXT 200000 STACK 20000", "##DEF1 K 1", "K[]"});
    EXPECT_EQ(before.tokens(), "1");
    EXPECT_EQ(before.host.carved, 220000);
    EXPECT_TRUE(before.host.messages.empty());

    // A definition comes first here, so the later ##RESERVE only gives -13. The request stays at
    // 100000 and K can still be called.
    MacroRun after({"##DEF1 K 1", "##RESERVE TEXT 200000", "K[]"});
    EXPECT_EQ(after.tokens(), "1");
    EXPECT_EQ(after.host.carved, 100000);
    EXPECT_EQ(after.host.messages, std::vector<int>({-13}));

    MacroRun bad({"##RESERVE HEAP 5", "##RESERVE TEXT", "##RESERVE TEXT 1x"});
    // The tokens do not matter here; the call is needed to read all three cards.
    bad.tokens();
    EXPECT_EQ(bad.host.messages, std::vector<int>({-16, -15, -14}));
}

TEST(MacroTest, TextPoolOverflowStopsWithAdvice)
{
    MacroRun run({"##RESERVE TEXT 1080", "##DEF1 A 0123456789012345678901234567890123456789", "##DEF1 B 1",
        "##DEF1 C 0123456789012345678901234567890123456789"});
    EXPECT_EQ(run.tokens(), "FATAL");
    EXPECT_EQ(run.host.messages, std::vector<int>({-21}));
    // ASSERT rather than EXPECT: with fewer than two records, size() - 2 would wrap round and
    // index outside the vector.
    ASSERT_GE(run.host.records.size(), 3u);
    EXPECT_EQ(
        run.host.records[run.host.records.size() - 2], " Use \"##reserve TEXT nnnnnn\" command to get more memory.");
    EXPECT_EQ(run.host.records.back(), " Current value of nnnnnn is :  1080");
}

TEST(MacroTest, SymbolTableOrder)
{
    MacroRun run({"##DEF1 B 1", "##DEF1 A 2", "##DEF1 BA 3", "##DEF1 AB 4", "##SYMBOLTABLE"});
    run.tokens();
    std::vector<std::string> names;
    // Picks the table rows by layout: blank at 0, digit at 4, blank at 5, name from 7 to the next
    // blank. The size test comes first so that these positions exist, and the cast is there
    // because isdigit must not get a negative char.
    for (const std::string& r : run.host.records)
        if (r.size() > 7 && r[0] == ' ' && r[5] == ' ' && std::isdigit(static_cast<unsigned char>(r[4])))
            names.push_back(r.substr(7, r.find(' ', 7) - 7));
    // This is neither the order of definition (B, A, BA, AB) nor the alphabet: the one-letter
    // names come first, and BA stands before AB.
    EXPECT_EQ(names, std::vector<std::string>({"A", "B", "BA", "AB"}));
}

TEST(MacroTest, Conditionals)
{
    // A condition is judged by its first character, not its value: 0.5 and 007 start with 0 and
    // count as false, while -1 and NO count as true. Inside a skipped branch an inner ##IF is only
    // counted, so that its ##ENDIF does not close the outer block.
    std::vector<Case> cases = {
        {"if 0", {"##IF 0", "A", "##ELSE", "B", "##ENDIF"}, "B", {}},
        {"if 1", {"##IF 1", "A", "##ELSE", "B", "##ENDIF"}, "A", {}},
        {"ifn 0", {"##IFN 0", "A", "##ENDIF"}, "A", {}},
        {"first character decides",
            {"##IF 0.5", "A", "##ENDIF", "##IF 007", "B", "##ENDIF", "##IF -1", "C", "##ENDIF", "##IF NO", "D",
                "##ENDIF"},
            "C D", {}},
        {"inner block of a skipped branch only counted", {"##IF 0", "##IF 1", "A", "##ENDIF", "B", "##ENDIF", "C"}, "C",
            {}},
        {"elseif taken", {"##IF 0", "A", "##ELSEIF 1", "B", "##ELSE", "D", "##ENDIF"}, "B", {}},
        {"all false to else", {"##IF 0", "A", "##ELSEIF 0", "B", "##ELSE", "D", "##ENDIF"}, "D", {}},
        {"elseif after a taken branch is skipped", {"##IF 1", "A", "##ELSEIF 1", "B", "##ELSE", "D", "##ENDIF", "E"},
            "A E", {}},
        {"second elseif after a taken one", {"##IF 0", "A", "##ELSEIF 1", "B", "##ELSEIF 1", "C", "##ENDIF"}, "B", {}},
        {"ifdef before and after ##SET1",
            {"##IFDEF X", "A", "##ENDIF", "##SET1 X 5", "##IFDEF X", "B", "##ENDIF", "##IFNDEF X", "C", "##ENDIF"}, "B",
            {}},
        {"condition from a value macro", {"##SET1 ON 1", "##IF ON[]", "A", "##ENDIF"}, "A", {}},
        {"condition from #eval", {"##IF #eval[3,GT,2]", "A", "##ELSE", "B", "##ENDIF"}, "A", {}},
        {"else outside", {"##ELSE", "A"}, "A", {-22}},
        {"endif outside", {"##ENDIF", "A"}, "A", {-23}},
        {"elseif outside", {"##ELSEIF 1", "A"}, "A", {-8}},
        {"second else acts again", {"##IF 1", "A", "##ELSE", "B", "##ELSE", "C", "##ENDIF"}, "A", {-24}},
        {"end of input in a skipped block", {"##IF 0", "A"}, "FATAL", {-11}},
    };
    std::vector<std::string> deep;
    for (int k = 0; k < 33; ++k)
        deep.push_back("##IF 1");
    deep.push_back("A");
    for (int k = 0; k < 33; ++k)
        deep.push_back("##ENDIF");
    // The 33rd ##IF is refused with -25 and opens no block. The first 32 ##ENDIF cards close the
    // open ones, and the last finds none and gives -23. A is still read, as all open blocks are
    // true.
    cases.push_back({"33rd block", deep, "A", {-25, -23}});
    runTable(cases);
}

TEST(MacroTest, ValueMacroSetAgainKeepsText)
{
    MacroRun run({"##SET1 N 5", "N[]", "##SET1 N #eval[N[],+,1]", "N[]"});
    run.layer.nextToken();
    EXPECT_EQ(run.layer.tokenText(), "5");
    // Taken between the two values, so tokens() cannot be used here. The count must not grow when
    // 6 replaces 5, which shows that a new value of the same length takes no further text words.
    const std::int32_t used = run.layer.textWordsUsed();
    run.layer.nextToken();
    EXPECT_EQ(run.layer.tokenText(), "6");
    EXPECT_EQ(run.layer.textWordsUsed(), used);
}

TEST(MacroTest, SetOnDefinedMacroAppendsAndRepoints)
{
    // The new value has 39 characters and the old body one. Z is defined right after W and called
    // too, to show that the longer value did not run over the text that follows.
    MacroRun run({"##DEF1 W x", "##DEF1 Z tail", "##SET1 W a-long-value-longer-than-the-short-body", "W[] Z[]"});
    EXPECT_EQ(run.tokens(), "a-long-value-longer-than-the-short-body tail");
    EXPECT_TRUE(run.host.messages.empty());
}

TEST(MacroTest, Evaluation)
{
    struct EvalCase
    {
        const char* call;
        const char* result;
        std::vector<int> messages;
    };
    // Angles are in degrees: sin of 30 is 0.5. An argument out of range is brought back to the
    // limit, so ASIN of 2 gives 90. LOG of -100 and -8 to the power 0.5 drop the sign. MOD takes
    // the sign of the first operand. Too large a result becomes 0.34028235E+39, the largest
    // single-precision number. {0} means that message number 0 was sent, {} that none was.
    const std::vector<EvalCase> cases = {
        {"#eval[7,/,2]", "3.500000000", {}},
        {"#eval[6,/,2]", "3", {}},
        {"#eval[1,/,3]", "0.333333343", {}},
        {"#eval[0.001,*,1]", "0.10000000E-02", {}},
        {"#eval[12345.5,+,0]", "12345.50000", {}},
        {"#eval[2,**,-1]", "0.500000000", {}},
        {"#eval[-8,**,0.5]", "2.828427076", {-2}},
        {"#eval[-2,**,3]", "-8", {}},
        {"#eval[ABS,OF,-2]", "2", {}},
        {"#eval[INT,OF,-2.7]", "-2", {}},
        {"#eval[SQRT,OF,-4]", "1", {-18}},
        {"#eval[sin,of,30]", "0.500000000", {}},
        {"#eval[LOG10,OF,1000]", "3", {}},
        {"#eval[ABC,//,DEF]", "ABCDEF", {}},
        {"#eval[ABC,///,DEF]", "ABC DEF", {}},
        {"#eval[A,EQS,a]", "0", {}},
        {"#eval[A,NES,a]", "1", {}},
        {"#eval[0,AND,X]", "0", {}},
        {"#eval[0,OR,X]", "1", {}},
        {"#eval[0,NOT,0]", "1", {}},
        {"#eval[3,MIN,-4]", "-4", {}},
        {"#eval[7,MOD,-3]", "1", {}},
        {"#eval[-7,MOD,3]", "-1", {}},
        {"#eval[#eval[1,+,2],*,3]", "9", {}},
        {"#[2,GE,2]", "1", {}},
        {"#eval[1,/,0]", "0", {-1}},
        {"#eval[5,MOD,0]", "0", {-1}},
        {"#eval[LOG,OF,0]", "0", {-3}},
        {"#eval[LOG,OF,-100]", "4.605170250", {-3}},
        {"#eval[ASIN,OF,2]", "90", {0}},
        {"#eval[ACOS,OF,-1.5]", "180", {0}},
        {"#eval[COSH,OF,1]", "0", {-17}},
        {"#eval[1,XOR,1]", "0", {-20}},
        {"#eval[1x,+,1]", "2", {-14}},
        {"#eval[1E30,*,1E30]", "0.34028235E+39", {}},
        {"#eval[0,**,-1]", "0.34028235E+39", {}},
        {"#eval[1,+]", "", {-29}},
    };
    for (const EvalCase& k : cases) {
        MacroRun run({std::string("V = ") + k.call});
        run.layer.nextToken(); // V
        run.layer.nextToken();
        // A call without a result, such as #eval[1,+], lets the second nextToken run on to the
        // closing card. Its ".." is not a result, so the empty string is compared instead.
        const std::string result(run.card.eofSeen ? std::string_view() : run.layer.tokenText());
        EXPECT_EQ(result, k.result) << k.call;
        EXPECT_EQ(run.host.messages, k.messages) << k.call;
    }
}

TEST(MacroTest, EvalResultsAreReadAsValues)
{
    // 3 * 3.5 = 10.5. The product is worked out within the macro's text, after N and H have been
    // replaced, and the words around it are still read in place.
    MacroRun run({"##DEF1 FLOORS[N,H] HEIGHT = #eval[N,*,H] ..", "FLOORS[3, 3.5]"});
    EXPECT_EQ(run.tokens(), "HEIGHT 10.500000000 ..");
}

// Only the first card differs between the two modes, so card numbers agree: "C FOO[]" is card 5,
// and blank cards up to 11 put the call of M on card 12.
std::vector<std::string> tracedInput(bool compact)
{
    std::vector<std::string> lines = {
        compact ? "##NOTRACEBACK" : "$ traceback on $", "##DEF M", "A", "B", "C FOO[]", "D", "##ENDDEF"};
    while (lines.size() < 11)
        lines.emplace_back("");
    lines.emplace_back("X M[] Y");
    return lines;
}

TEST(MacroTest, TracebackCompactLine)
{
    MacroRun run(tracedInput(true));
    EXPECT_EQ(run.tokens(), "X A B C 00000 D Y");
    EXPECT_EQ(run.host.messages, std::vector<int>({-26}));
    const auto line = std::find_if(run.host.records.begin(), run.host.records.end(),
        [](const std::string& r) { return r.rfind(" macro traceback = ", 0) == 0; });
    // Stops the test here if no such record exists, since the next check dereferences the
    // iterator.
    ASSERT_NE(line, run.host.records.end());
    // The innermost level comes first: M was on its card 5 when FOO failed, and the input was on
    // card 12.
    EXPECT_EQ(*line, " macro traceback = M : 5.5  --->  ...input... : 12.5");
    EXPECT_TRUE(run.host.notes.empty());
}

TEST(MacroTest, TracebackNotesOnEachCard)
{
    MacroRun run(tracedInput(false));
    EXPECT_EQ(run.tokens(), "X A B C 00000 D Y");
    // Each note quotes the card in the buffer at that moment, so the traceback has to bring back
    // the calling card for the outer level. The tokens D and Y above show that reading then goes
    // on where it was.
    EXPECT_EQ(run.host.notes, std::vector<std::string>({"M : 5.5 on 'C FOO[]'", "...input... : 12.5 on 'X M[] Y'"}));
    // After the traceback the reader is back on the macro's card.
    EXPECT_EQ(std::count_if(run.host.records.begin(), run.host.records.end(),
                  [](const std::string& r) { return r.rfind(" macro traceback", 0) == 0; }),
        0);
}

TEST(MacroTest, TracebackWithoutRoomIsSkipped)
{
    // The 40-digit body uses up most of the small text pool. Both definitions still fit, so the
    // run goes on with message -26 and 00000 as usual, and only the traceback is left out.
    MacroRun run({"##RESERVE TEXT 1150", "##DEF1 A 0123456789012345678901234567890123456789", "##DEF1 M FOO[]", "M[]"});
    EXPECT_EQ(run.tokens(), "00000");
    EXPECT_EQ(run.host.messages, std::vector<int>({-26}));
    EXPECT_NE(std::find(run.host.records.begin(), run.host.records.end(), "trace skipped"), run.host.records.end());
}

TEST(MacroTest, ExpandedInputRecorder)
{
    MacroRun run({"##WRITE", "##SHOW", "##DEF1 PAIR[A,B] (A,B)", "X = PAIR[1,2] Y ..", "##IF 0", "SKIPPED", "##ENDIF",
        "Z .. $ plain $"});
    // The call is needed for its reading as well: the records searched below are written while the
    // cards go by.
    EXPECT_EQ(run.tokens(), "X ( 1 2 ) Y .. Z ..");
    std::vector<std::string> written, shown;
    for (const std::string& r : run.host.records) {
        if (r.rfind("22:", 0) == 0)
            written.push_back(r.substr(3));
        else if (r.rfind("      (", 0) == 0)
            shown.push_back(r);
    }
    // Cards keep their input numbers, 4 and 8. Command cards and the skipped branch are left out.
    // The file stream gets both cards, the listing only the one that a macro changed.
    EXPECT_EQ(written, std::vector<std::string>({" (   4 ) X = (1,2) Y ..", " (   8 ) Z .. $ plain $"}));
    EXPECT_EQ(shown, std::vector<std::string>({"      (   4 ) X = (1,2) Y .."}));
}

// ##SHOWDETAIL: under the card, for each call the call and the first line
// of its text, indented by the call's column + 11 (by one blank for a call
// inside a macro's text); the result of an #eval; and the card a call goes
// on from, from the call's start, indented as the call. The call's own line
// then shows it from the card it ends on.
TEST(MacroTest, ShowDetailLines)
{
    MacroRun run({"##SHOWDETAIL", "##DEF1 SET[N,V] N = V ..", "##DEF1 TWICE[N] SET[N,2]", "SET[A,1]", "X SET[B,2]",
        "TWICE[C]", "#eval[1,+,2]", "X SET[D,", "4]", "##NOSHOWDETAIL", "SET[E,5]"});
    EXPECT_EQ(run.tokens(), "A 1 .. X B 2 .. C 2 .. 3 X D 4 .. E 5 ..");
    std::vector<std::string> details;
    // None of the input cards has an apostrophe, so one in a record marks a detail line.
    for (const std::string& r : run.host.records)
        if (r.find('\'') != std::string::npos)
            details.push_back(r);
    // Each record starts with one blank more than the indent: 1 + 1 + 11 = 13 for a call in column
    // 1 and 1 + 3 + 11 = 15 for column 3. By the same count a call inside a macro's text has 1 + 1
    // = 2.
    const std::string at1(13, ' '), at3(15, ' ');
    // SET[D, begins in column 3 and goes on in column 1 of the next card, hence the two indents.
    // SET[E,5] comes after ##NOSHOWDETAIL and adds no line, though its tokens are still read.
    const std::vector<std::string> expected = {at1 + "'SET[A,1]' ==> 'A = 1 ..'", at3 + "'SET[B,2]' ==> 'B = 2 ..'",
        at1 + "'TWICE[C]' ==> 'SET[C,2]'", "  'SET[C,2]' ==> 'C = 2 ..'", " '#eval[1,+,2]' ==> '3 '", at3 + "'SET[D,'",
        at1 + "'4]' ==> 'D = 4 ..'"};
    EXPECT_EQ(details, expected);
}

TEST(MacroTest, UsageLine)
{
    MacroRun run({"##DEF1 K 1", "K[]"});
    run.tokens();
    // Has to come after tokens(), so that K is defined and called by then and the usage line is
    // the last record.
    run.layer.MACUSAGE(kUsageStream);
    ASSERT_FALSE(run.host.records.empty());
    EXPECT_EQ(
        run.host.records.back(), "80: words used for STACK=    10 , for TEXT =  1044 , no. of defined NAMES=   1");
}

} // namespace
} // namespace parsek
