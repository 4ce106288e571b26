// Defaulting: the default-function compiler, DFTFILL's fill modes and the
// rounding of converted limits.
#include "control/Defaults.h"
#include "control/CardReader.h"
#include "control/DefaultFunctions.h"
#include "control/Tables.h"
#include "control/Tokenizer.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace parsek {
namespace {

using Pairs = std::vector<std::pair<std::int32_t, std::int32_t>>;

// Runs the default-function compiler on short texts. input() puts a text on the input stream and
// reads its first card, compile() takes one formula from it and reads the generated code straight
// out of the context's word array, and listing() gives the messages printed so far. Several
// compile() calls in a row read successive formulas of the same text.
class DefaultFunction : public ::testing::Test
{
protected:
    DefaultFunction() : ctx(100000)
    {
        ctx.setHost(&host);
        ctx.reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
        ctx.ia.setNominalCapacity(100000);
        ctx.ia.resetAllocation();
        // compile() notes this index before each formula, so the first formula's code starts just
        // above word 1000.
        ctx.ia.setNextFree(1000);
    }

    void input(const std::string& text)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the reader opens it.
        std::ofstream(dir.path() / "in.inp") << text;
        ctx.reader.streams.open(kStreamInput, dir / "in.inp", OpenMode::ReadExisting);
        ctx.reader.card.inUnit = kStreamInput;
        // compile() ends by pushing a token back. Without this reset, a token left from an earlier
        // text would be read ahead of the new one.
        ctx.reader.card.pushBack = 0;
        NEXTCARD(ctx);
    }

    // Compiles the next formula of the input; returns its code pairs.
    Pairs compile()
    {
        // DFTFUNC starts from a token already read, here the OUT-n on the left of the formula.
        GETTOKEN(ctx);
        const std::int32_t from = ctx.ia.nextFree();
        DFTFUNC(ctx);
        Pairs code;
        // The code is read as pairs of words from the word after the old free index; the word at
        // from itself is not looked at. With from at 1000 the pairs start at 1001, 1003, 1005 and
        // so on until the new free index is reached.
        for (std::int32_t p = from + 1; p < ctx.ia.nextFree(); p += 2)
            code.emplace_back(ctx.ia[p], ctx.ia[p + 1]);
        // The token read beyond the formula goes back, so that the GETTOKEN of the next compile()
        // finds the next OUT-n.
        TOKBACK(ctx);
        return code;
    }

    std::string listing() { return test::listingText(ctx, dir.path() / "list.txt"); }

    // Declared before the context so that it is destroyed after it: the context has streams open
    // in this folder and holds a pointer to the host.
    test::ScratchDir dir;
    test::RecordingHost host;
    ParsekContext ctx;
};

TEST_F(DefaultFunction, CompilesToPostfixCode)
{
    // The first formula has a minus with no left operand, which must become a sign operator and
    // not a subtraction. The second mixes division, addition and a function call, and uses the
    // output of the first.
    input("OUT-1 = [ - IN-1 ]\nOUT-2 = [ IN-1 / 2 + MAX( IN-2 , OUT-1 ) ] ..\n");
    EXPECT_EQ(compile(), (Pairs{{kDftInput, 1}, {kDftOperator, kOpSign}, {kDftEnd, 1}}));
    // Operands come before their operator: IN-1, the constant and the divide, then both arguments
    // of MAX, the function, and last the plus that joins the two halves. A constant is coded by
    // its place in the constant table counted from 1, so constant 1 is constants[0], the 2. The
    // end pair carries the number of the output.
    EXPECT_EQ(compile(),
        (Pairs{{kDftInput, 1}, {kDftConstant, 1}, {kDftOperator, kOpDivide}, {kDftInput, 2}, {kDftOutput, 1},
            {kDftFunction, 1}, {kDftOperator, kOpPlus}, {kDftEnd, 2}}));
    EXPECT_FLOAT_EQ(ctx.run.dftFunctions.constants[0], 2.0f);
    EXPECT_EQ(ctx.run.dftFunctions.functionCount, 2);
    EXPECT_EQ(ctx.run.dftFunctions.highestInput, 2);
    EXPECT_EQ(ctx.reader.diag.classCount[1], 0) << listing();
}

TEST_F(DefaultFunction, FaultsGiveTheirMessages)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    // Two operands side by side are a syntax error at the top level, but inside ABS( ) they are
    // reported as a wrong number of parameters. The last case has an input on the left side, where
    // an output is expected.
    const Case cases[] = {
        {"OUT-1 = [ MAX( IN-1 ) ] ..", "WRONG NUMBER OF PARAMETERS"},
        {"OUT-1 = [ ( IN-1 ] ..", "UNBALANCED PARENTHESIS"},
        {"OUT-1 = [ IN-1 ) ] ..", "MISSING LEFT PARENTHESIS"},
        {"OUT-1 = [ IN-1 IN-2 ] ..", "SYNTAX ERROR"},
        {"OUT-2 = [ ABS( IN-1 IN-2 ) ] ..", "WRONG NUMBER OF PARAMETERS"},
        {"OUT-1 = [ IN-1 + ] ..", "SYNTAX ERROR"},
        {"OUT-1 = [ IN-1 + WALL ] ..", "UNRECOGNIZABLE DATA"},
        {"IN-1 = [ 1 ] ..", "UNRECOGNIZABLE DATA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case starts with a fresh card state and an emptied listing, so a message of an
        // earlier case cannot satisfy this one. The reset must come before input(), which sets the
        // input unit and reads the first card into that state.
        ctx.reader.card = CardState{};
        ctx.reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
        input(c.text);
        compile();
        const std::string text = listing();
        EXPECT_NE(text.find(c.message), std::string::npos) << text;
        EXPECT_NE(text.find("***********ERROR DETECTED IN THE FOLLOWING DEFAULT FUNCTION"), std::string::npos);
    }
}

TEST_F(DefaultFunction, OwnOutputIsReportedAndCompiled)
{
    input("OUT-1 = [ OUT-1 + 1 ] ..");
    // The message does not stop the compiler: the code is complete, with OUT-1 as an ordinary
    // operand.
    EXPECT_EQ(compile(), (Pairs{{kDftOutput, 1}, {kDftConstant, 1}, {kDftOperator, kOpPlus}, {kDftEnd, 1}}));
    EXPECT_NE(listing().find("ILLEGAL SYMBOL"), std::string::npos);
}

TEST_F(DefaultFunction, TwentyFirstConstantOverAllFormulasUntilTheTablesAreLoadedAgain)
{
    // The two formulas use the same ten values, yet the count reaches 20, so equal constants do
    // not share an entry. The limit holds for all formulas together: the single constant of the
    // third is number 21.
    input("OUT-1 = [ 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 ]\n"
          "OUT-2 = [ 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 ]\n"
          "OUT-3 = [ 21 ] ..");
    compile();
    compile();
    EXPECT_EQ(ctx.run.dftFunctions.constantCount, 20);
    EXPECT_EQ(listing().find("EXCEEDED LIMIT OF 20 CONSTANTS"), std::string::npos);
    compile();
    EXPECT_NE(listing().find("EXCEEDED LIMIT OF 20 CONSTANTS"), std::string::npos);

    // A new key load (as every run makes) starts the table again.
    resetDefaultFunctions(ctx);
    input("OUT-3 = [ 21 ] ..");
    // The constant is entry 1 again, which shows that the table restarted and did not merely gain
    // room.
    EXPECT_EQ(compile(), (Pairs{{kDftConstant, 1}, {kDftEnd, 3}}));
}

// DFTFILL over hand-built arrays: three keywords of one value each.
class Fill : public ::testing::Test
{
protected:
    // The target has three arrays of L words, one after the other: status codes at 2001..2003,
    // given values at 2004..2006 and values in force at 2007..2009.
    static constexpr std::int32_t L = 3;
    static constexpr std::int32_t kTarget = 2000; // ValArr 1 is 2001..2003
    static constexpr std::int32_t kSource = 3000; // values 3001..3003

    Fill() : ctx(100000)
    {
        ctx.setHost(&host);
        for (int k = 1; k <= L; ++k) {
            const std::int32_t row = gridPosition(k);
            ctx.ia[row + 7] = 1; // type: number
            ctx.ia[row + 8] = 1; // one value
            // The position of the keyword's value within each value array. Here it equals the
            // keyword number; WideFill uses positions that differ from it.
            ctx.ia[row + 11] = k;
        }
        ctx.run.runState = RunState::Reading;
        for (int k = 1; k <= L; ++k) {
            // The state of a component before any input: no code, a given value marked as
            // required, and nothing in force.
            ctx.ia[kTarget + k] = 0;
            ctx.ia[kTarget + L + k] = kMarkRequired;
            ctx.ia[kTarget + 2 * L + k] = kMarkNoDefault;
        }
    }

    // Sets only the code and the given value, as input does; putting the value in force is left to
    // DFTFILL.
    void give(int k, int code, float v)
    {
        ctx.ia[kTarget + k] = code;
        ctx.ia.setF32(kTarget + L + k, v);
    }
    // Source value k with its code, in the layout of the mode.
    void source(int mode, int k, int code, Word v)
    {
        // A LIKEd or named component has three arrays: codes at 2995..2997, given values at
        // 2998..3000 and values in force at 3001..3003. The other modes have no given values, so
        // their codes lie at 2998..3000, directly before the values.
        const bool paired = mode == kFillLike || mode == kFillNamed;
        ctx.ia[kSource - (paired ? 2 : 1) * L + k] = code;
        if (paired)
            ctx.ia[kSource - L + k] = v;
        ctx.ia[kSource + k] = v;
    }
    // The third field is the number of keywords and the last the length of one value array. Both
    // are 3 here, while WideFill passes 10 and 14.
    void fill(int mode) { DFTFILL(ctx, FillArgs{8, 1, L, kTarget, kSource, mode, 0, L}); }
    // The code is a five-bit field of the status word, so it is taken out before it is compared.
    int code(int k) const { return BITSGET(1, 5, ctx.ia[kTarget + k]); }
    Word effective(int k) const { return ctx.ia[kTarget + 2 * L + k]; }
    Word given(int k) const { return ctx.ia[kTarget + L + k]; }

    test::RecordingHost host;
    ParsekContext ctx;
};

TEST_F(Fill, ModeTable)
{
    struct Case
    {
        int mode, sourceCode;
        float value;
        int code; // target status after the fill
        Word effective; // target value in force
    };
    // Code 9 is what a LIKEd input value receives in the first row. The named-component row with
    // source code 9 shows that such a value counts as given there, and arrives as 5.
    const Case cases[] = {
        {kFillLike, 5, 7.0f, 9, realWord(7.0f)}, // a LIKEd input value
        {kFillLike, 6, 7.0f, 10, kMarkNoDefault}, // a LIKEd expression
        {kFillNamed, 5, 7.0f, 5, realWord(7.0f)}, // given in the named component
        {kFillNamed, 1, 7.0f, 0, kMarkNoDefault}, // only defaulted there: skipped
        {kFillNamed, 9, 7.0f, 5, realWord(7.0f)},
        {kFillDefault, 1, 7.0f, 1, realWord(7.0f)}, // keyword default keeps its code
        {kFillDefault, 1, -99999.0f, 1, kMarkRequired}, // no default: required
        {kFillOther, 3, 7.0f, 5, realWord(7.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " code " << c.sourceCode);
        // Keyword 1 goes back to its empty state for each row; a code 5 left by the row before
        // would be kept as input. Keywords 2 and 3 only need valid source words and are not
        // checked.
        ctx.ia[kTarget + 1] = 0;
        ctx.ia[kTarget + L + 1] = kMarkRequired;
        ctx.ia[kTarget + 2 * L + 1] = kMarkNoDefault;
        source(c.mode, 1, c.sourceCode, realWord(c.value));
        source(c.mode, 2, 1, realWord(1.0f));
        source(c.mode, 3, 1, realWord(1.0f));
        fill(c.mode);
        EXPECT_EQ(code(1), c.code);
        EXPECT_EQ(effective(1), c.effective);
    }
}

TEST_F(Fill, NamedComponentGivesItsGivenValuesBeforeItIsChecked)
{
    // The named component's values in force are not worked out yet.
    source(kFillNamed, 1, 3, realWord(7.0f));
    // source() wrote 7 both as given value and as value in force. Overwriting the second leaves
    // the given value as the only place the 7 can come from.
    ctx.ia[kSource + 1] = kMarkRequired;
    source(kFillNamed, 2, 1, realWord(1.0f));
    source(kFillNamed, 3, 1, realWord(1.0f));
    fill(kFillNamed);
    EXPECT_EQ(code(1), 5);
    EXPECT_EQ(effective(1), realWord(7.0f));
    EXPECT_EQ(given(1), realWord(7.0f));
}

TEST_F(Fill, InputIsKeptUnlessTheSourceSaysTheKeywordDoesNotApply)
{
    for (const int mode : {kFillOther, kFillLike, kFillNamed, kFillDefault}) {
        SCOPED_TRACE(mode);
        // Keyword 1 meets an ordinary source value, 8, and must keep its 4. Keyword 2 meets the
        // unused mark, which must replace the input both as given value and as value in force.
        give(1, 5, 4.0f);
        give(2, 5, 4.0f);
        source(mode, 1, 5, realWord(8.0f));
        source(mode, 2, 5, kMarkUnused);
        source(mode, 3, 5, realWord(8.0f));
        fill(mode);
        EXPECT_EQ(effective(1), realWord(4.0f));
        EXPECT_EQ(code(1), 5);
        EXPECT_EQ(effective(2), kMarkUnused);
        EXPECT_EQ(given(2), kMarkUnused);
    }
    // Between reads the processor turns the input into a required value.
    ctx.run.runState = RunState::Idle;
    // The loop ended with kFillDefault, so the source words of keywords 1 and 3 are already in the
    // layout this fill reads. Only keyword 2 needs its input restored, since the last fill
    // replaced it with the unused mark.
    give(2, 5, 4.0f);
    source(kFillDefault, 2, 1, kMarkUnused);
    fill(kFillDefault);
    EXPECT_EQ(given(2), kMarkRequired);
    EXPECT_EQ(code(2), 1);
}

TEST_F(Fill, LibrarySymbolNamedByAReferenceIsQueued)
{
    ctx.tables.symbolControl = {12, 100, 12};
    const std::int32_t row = gridPosition(2);
    ctx.ia[row + 7] = 2; // keyword 2 is a reference
    symbolRow(ctx, 10).libraryLink() = 1048576 + 4; // symbol 10: user library entry 4
    source(kFillDefault, 1, 1, realWord(1.0f));
    // The value of a reference is a plain symbol number, here 10, and not the bits of a real.
    source(kFillDefault, 2, 1, 10);
    source(kFillDefault, 3, 1, realWord(1.0f));
    fill(kFillDefault);
    EXPECT_EQ(effective(2), 10);
    // The link turns negative once the symbol is queued and keeps its entry number; the head of
    // the queue holds the symbol's own number.
    EXPECT_EQ(symbolRec(ctx, 10).libraryLink(), -(1048576 + 4));
    EXPECT_EQ(ctx.run.pendingFetchHead, 10);
}

// Components of one command are filled from the same default block one after
// another: each takes the block's words as they stand, and keeps its input.
TEST_F(Fill, RepeatedFillsFromOneDefaultBlock)
{
    // Puts the target back to an untouched component, so each step stands for the next component
    // filled from the same block.
    const auto fresh = [&] {
        for (int k = 1; k <= L; ++k) {
            ctx.ia[kTarget + k] = 0;
            ctx.ia[kTarget + L + k] = kMarkRequired;
            ctx.ia[kTarget + 2 * L + k] = kMarkNoDefault;
        }
    };
    // The block's defaults are 7, 8 and 9 for keywords 1 to 3.
    for (int k = 1; k <= L; ++k)
        source(kFillDefault, k, 1, realWord(6.0f + static_cast<float>(k)));
    struct Step
    {
        bool giveSecond; // the input gives keyword 2
        float third; // the block's default of keyword 3
        Word e1, e2, e3;
        int code2;
    };
    // The third step repeats the first, so that neither the 4 given in the second step nor its
    // code 5 may linger. The fourth changes one word of the block, which a fill relying on results
    // of an earlier fill would miss. The last has the no-default value, which comes into force as
    // the required mark.
    const Step steps[] = {
        {false, 9.0f, realWord(7.0f), realWord(8.0f), realWord(9.0f), 1},
        {true, 9.0f, realWord(7.0f), realWord(4.0f), realWord(9.0f), 5},
        {false, 9.0f, realWord(7.0f), realWord(8.0f), realWord(9.0f), 1},
        {false, 11.0f, realWord(7.0f), realWord(8.0f), realWord(11.0f), 1}, // the block changed
        {false, -99999.0f, realWord(7.0f), realWord(8.0f), kMarkRequired, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.third);
        fresh();
        if (step.giveSecond)
            give(2, 5, 4.0f);
        source(kFillDefault, 3, 1, realWord(step.third));
        fill(kFillDefault);
        EXPECT_EQ(effective(1), step.e1);
        EXPECT_EQ(effective(2), step.e2);
        EXPECT_EQ(effective(3), step.e3);
        EXPECT_EQ(code(2), step.code2);
        EXPECT_EQ(code(3), 1);
    }
}

// A wider set filled from one default block twice: ten keywords at positions
// 1-5 and 7-11 of arrays of 14 words, keyword 3 a reference. Positions the
// set does not name (6, 12-14) keep whatever they hold, a value given in the
// input is kept wherever it lies among filled ones, and a reference is queued
// only where the block's value was taken. The first fill to take the
// reference marks it referenced on its line; later ones leave that line.
TEST(WideFill, GivenAndForeignWordsAmongFilledPositions)
{
    // The target arrays lie at 2001..2014, 2015..2028 and 2029..2042; the block has its codes at
    // 2987..3000 and its values at 3001..3014.
    constexpr std::int32_t L = 14, kKeywords = 10, kTarget = 2000, kSource = 3000, kLibrarySymbol = 12;
    test::RecordingHost host;
    ParsekContext ctx(100000);
    ctx.setHost(&host);
    ctx.run.runState = RunState::Reading;
    ctx.tables.symbolControl = {12, 100, 12};
    // Keyword 5 is at position 5, keyword 6 at 7 and keyword 10 at 11, which leaves the gap at 6.
    const auto positionOf = [](std::int32_t k) { return k <= 5 ? k : k + 1; };
    for (std::int32_t k = 1; k <= kKeywords; ++k) {
        const std::int32_t row = gridPosition(k);
        ctx.ia[row + 7] = k == 3 ? 2 : 1;
        ctx.ia[row + 8] = 1;
        ctx.ia[row + 11] = positionOf(k);
    }
    const auto defaultOf = [](std::int32_t p) {
        return p == 3 ? kLibrarySymbol : realWord(10.0f + static_cast<float>(p));
    };
    for (std::int32_t p = 1; p <= L; ++p) {
        // The block has a code and a value at all 14 positions, also those without a keyword. A
        // fill that copied whole ranges would therefore change positions 6 and 12-14 and be
        // noticed.
        ctx.ia[kSource - L + p] = 1; // a keyword default
        ctx.ia[kSource + p] = defaultOf(p);
    }
    // Differs from every default (11 to 24, and the symbol number) and from the input value 4, so
    // a word written by mistake cannot pass for it.
    const Word foreign = realWord(-3.0f);
    const auto status = [&](std::int32_t p) -> Word& { return ctx.ia[kTarget + p]; };
    const auto given = [&](std::int32_t p) -> Word& { return ctx.ia[kTarget + L + p]; };
    const auto effective = [&](std::int32_t p) -> Word& { return ctx.ia[kTarget + 2 * L + p]; };
    ctx.reader.card.lineNo = 40;
    // The input lies before the reference, on the reference itself, and in the second run of
    // positions beyond the gap.
    for (const std::int32_t inputAt : {2, 3, 9}) {
        SCOPED_TRACE(inputAt);
        ++ctx.reader.card.lineNo;
        for (std::int32_t p = 1; p <= L; ++p) {
            const bool named = p != 6 && p <= 11;
            status(p) = named ? 0 : 5;
            given(p) = named ? kMarkRequired : foreign;
            effective(p) = named ? kMarkNoDefault : foreign;
        }
        status(inputAt) = 5;
        given(inputAt) = realWord(4.0f);
        // The link is made positive again and the queue emptied, so each round has to queue the
        // symbol anew. The referenced line is deliberately not reset, because its survival is
        // checked below.
        symbolRow(ctx, kLibrarySymbol).libraryLink() = kLibraryLinkBase + 4;
        ctx.run.pendingFetchHead = 0;
        DFTFILL(ctx, FillArgs{8, 1, kKeywords, kTarget, kSource, kFillDefault, 0, L});
        for (std::int32_t p = 1; p <= L; ++p) {
            SCOPED_TRACE(p);
            if (p == 6 || p > 11) {
                EXPECT_EQ(status(p), 5);
                EXPECT_EQ(given(p), foreign);
                EXPECT_EQ(effective(p), foreign);
            } else if (p == inputAt) {
                EXPECT_EQ(BITSGET(1, 5, status(p)), 5);
                EXPECT_EQ(given(p), realWord(4.0f));
                EXPECT_EQ(effective(p), realWord(4.0f));
            } else {
                EXPECT_EQ(BITSGET(1, 5, status(p)), 1);
                EXPECT_EQ(effective(p), defaultOf(p));
            }
        }
        // With input at position 3 the block's symbol is not taken, so its link stays positive and
        // the queue stays empty.
        const bool queued = inputAt != 3;
        EXPECT_EQ(symbolRec(ctx, kLibrarySymbol).libraryLink(), (queued ? -1 : 1) * (kLibraryLinkBase + 4));
        EXPECT_EQ(ctx.run.pendingFetchHead, queued ? kLibrarySymbol : 0);
        EXPECT_EQ(symbolRec(ctx, kLibrarySymbol).referencedLine(), 41);
    }
}

TEST(RoundConv, TwoSignificantFigures)
{
    ParsekContext ctx(1000);
    ctx.tables.unitFactors[14] = 10.0f; // class 15
    // The factor of class n is at index n - 1. To metric multiplies by 10: 12.34 gives 123.4,
    // rounded to 120, and 0.0012345 gives 0.012345, rounded to 0.012.
    float low = 12.34f, high = 0.0012345f;
    ROUNDCONV(ctx, 15, low, high, bdlkey::UnitDirection::ToMetric);
    EXPECT_FLOAT_EQ(low, 120.0f);
    EXPECT_FLOAT_EQ(high, 0.012f);
    // To English divides: -12.34 becomes -1.234 and then -1.2, the sign being kept.
    low = -12.34f;
    ROUNDCONV(ctx, 15, low, high, bdlkey::UnitDirection::ToEnglish);
    EXPECT_FLOAT_EQ(low, -1.2f);
    // Classes 1, 2, 22 and a factor of 1 stay as they are.
    ctx.tables.unitFactors[21] = 10.0f;
    // With the factor of 10 a conversion would give 120. The unchanged 12.34 shows that the value
    // is not even rounded.
    low = 12.34f;
    ROUNDCONV(ctx, 22, low, high, bdlkey::UnitDirection::ToMetric);
    EXPECT_FLOAT_EQ(low, 12.34f);
    // Halves round away from zero on both sides.
    EXPECT_FLOAT_EQ(NICEROUND(2.5f), 3.0f);
    EXPECT_FLOAT_EQ(NICEROUND(-2.5f), -3.0f);
}

// Temperatures convert with their 32-degree offset before rounding, and a
// limit of 0 °F is converted (0 of any other class stays 0).
TEST(RoundConv, TemperatureLimitsKeepTheirOffset)
{
    ParsekContext ctx(1000);
    ctx.tables.unitFactors[7] = 0.5555556f; // class 8
    struct Case
    {
        float low, high;
        bdlkey::UnitDirection direction;
        float wantLow, wantHigh;
    };
    constexpr auto toMetric = bdlkey::UnitDirection::ToMetric, toEnglish = bdlkey::UnitDirection::ToEnglish;
    // To metric, -50 gives (-50 - 32) * 0.5555556 = -45.6, rounded to -46, and 150 gives 65.6,
    // rounded to 66. Back to English, -46 gives -50.8 and so -51, while 66 gives 150.8, which two
    // significant figures make 150. A round trip need not return the starting limit.
    for (const Case& c : {Case{-50.0f, 150.0f, toMetric, -46.0f, 66.0f}, Case{0.0f, 32.0f, toMetric, -18.0f, 0.0f},
             Case{-46.0f, 66.0f, toEnglish, -51.0f, 150.0f}, Case{0.0f, -40.0f, toEnglish, 32.0f, -40.0f}}) {
        // ROUNDCONV changes its arguments in place, so it works on copies and the messages can
        // still show the original limits.
        float low = c.low, high = c.high;
        ROUNDCONV(ctx, 8, low, high, c.direction);
        EXPECT_FLOAT_EQ(low, c.wantLow) << c.low << " direction " << static_cast<int>(c.direction);
        EXPECT_FLOAT_EQ(high, c.wantHigh) << c.high << " direction " << static_cast<int>(c.direction);
    }
}

} // namespace
} // namespace parsek
