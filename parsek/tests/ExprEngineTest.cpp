// The expression engine's core on a small hand-built model: the table view,
// value retrieval and storage, the checks on store, the error records and
// the request dispatcher.
#include "control/RunSetup.h"
#include "control/Tables.h"
#include "expr/Engine.h"
#include "expr/ErrorReport.h"
#include "expr/TableView.h"
#include "expr/ValueAccess.h"
#include "expr/ValueChecks.h"
#include "expr/ValueStore.h"

#include "ExprModel.h"
#include "ExprRequests.h"
#include "TestSupport.h"
#include "common/NumberText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace parsek::expr {
namespace {

// Capacity grows in whole steps of 84 bytes, 21 words of 4. The 22nd word brings the used size to
// 88 and the capacity to 168, and a single append of 200 bytes takes three steps at once, 252.
TEST(ValueBufferTest, GrowsInStepsOf84Bytes)
{
    ValueBuffer b;
    const Word w = 7;
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(b.AppendBytes(&w, 4), 4);
    EXPECT_EQ(b.capacity(), 84);
    b.AppendBytes(&w, 4);
    EXPECT_EQ(b.capacity(), 168);
    EXPECT_EQ(b.used(), 88);
    EXPECT_EQ(b.word(21), 7);

    ValueBuffer big;
    const std::vector<char> bytes(200, 'x');
    big.AppendBytes(bytes.data(), 200);
    EXPECT_EQ(big.capacity(), 252);
    EXPECT_EQ(big.used(), 200);

    // An append of no bytes still claims the first step of 84, so capacity alone does not show
    // that a buffer holds data; used() does.
    ValueBuffer none;
    EXPECT_EQ(none.AppendBytes(nullptr, 0), 0);
    EXPECT_EQ(none.capacity(), 84);
    none.release();
    EXPECT_TRUE(none.empty());
}

// The status test by bits answers as the test of the status code does, for
// the status words with every state and flag bit, negative ones and the edges.
TEST(StatusWords, ExpressionStatusByItsBits)
{
    const auto check = [](Word w) {
        ASSERT_EQ(expr::hasExpressionStatus(w), expr::isExpressionStatus(expr::dataStatus(w))) << w;
    };
    // The predicate on the whole word must agree with the two-step way, dataStatus and then
    // isExpressionStatus. The range covers small words with many mixes of low status bits and
    // higher flag bits, on both sides of zero.
    for (Word w = -5000; w <= 5000; ++w)
        check(w);
    // These words may lie far outside the loop above: the ends of the 32-bit range, where a sign
    // slip would show, and the two marks that otherwise stand in value words.
    for (const Word w : {INT32_MIN, INT32_MIN + 1, INT32_MAX, INT32_MAX - 17, kMarkRequired, kMarkUnused})
        check(w);
}

// A component's status words are counted whole: one expression status at
// any place (first, last, either side of the sixteen-word steps, in the tail)
// of arrays of any length is found, and none in arrays without one.
TEST(StatusWords, AnExpressionStatusAnywhereInTheArrayIsCounted)
{
    const Word expression = 6; // an expression status (see above)
    ASSERT_TRUE(expr::hasExpressionStatus(expression));
    // The lengths sit on and around multiples of 16, so an array may be all tail (1, 15), whole
    // steps only (16, 32) or steps with a tail (17, 33, 50).
    for (const std::size_t length : {1u, 15u, 16u, 17u, 31u, 32u, 33u, 50u}) {
        std::vector<Word> statuses(length, 1); // an input status
        EXPECT_EQ(expr::expressionStatusCount(statuses), 0u) << length;
        for (std::size_t at = 0; at < length; ++at) {
            statuses[at] = expression;
            EXPECT_EQ(expr::expressionStatusCount(statuses), 1u) << length << " at " << at;
            // The input status is put back before the next place is tried. Otherwise the
            // expressions would pile up and the expected count of 1 would fail at the second
            // place.
            statuses[at] = 1;
        }
    }
    // Every kind of word, counted four at a time and one at a time alike.
    std::vector<Word> mixed{INT32_MIN, INT32_MIN + 6, INT32_MAX, INT32_MAX - 17, kMarkRequired, kMarkUnused};
    // The factor 37 is odd, so 141 consecutive multiples run through every remainder modulo 128,
    // and with that through every pattern of the low seven bits, in an order that mixes them
    // within each group of words.
    for (Word w = -70; w <= 70; ++w)
        mixed.push_back(w * 37);
    // The list has 6 + 141 = 147 words. Starting 0 to 3 words in leaves 147, 146, 145 and 144, so
    // groups of four end with a tail of 3, 2, 1 and 0 words, and each word shifts its place within
    // a group.
    for (std::size_t first = 0; first < 4; ++first) {
        const WordsIn words = WordsIn(mixed).subspan(first);
        // The reference count tests one word at a time with the same predicate, so a difference
        // can only come from the way expressionStatusCount groups the words.
        const auto one = static_cast<std::uint32_t>(std::ranges::count_if(words, expr::hasExpressionStatus));
        EXPECT_EQ(expr::expressionStatusCount(words), one) << first;
    }
}

// Ten records take real errors, and the eleventh is kept for the notice that there were more.
// Later errors neither overwrite an earlier record nor raise the count beyond 11.
TEST(ErrorRecords, OverflowGoesToTheEleventhRecord)
{
    BDLRequestBlock block{};
    for (int i = 0; i < 10; ++i)
        ReportExpressionError(&block, 63, nullptr, i, i, nullptr);
    EXPECT_EQ(countErrors(block), 10);
    EXPECT_EQ(errorMessage(block.errors[0]), "Expression Evaluation Error: Division by zero");
    // A different code from the first ten, 64 instead of 63, makes any overwritten record show up
    // in the loop below.
    for (int i = 0; i < 3; ++i)
        ReportExpressionError(&block, 64, nullptr, 0, 0, nullptr);
    EXPECT_EQ(countErrors(block), 11);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(block.errors[i].code, 63);
        EXPECT_EQ(block.errors[i].start, i);
    }
    // The eleventh record carries code 10, the overflow notice, and not the 64 that was reported.
    // The details of the surplus errors are lost.
    EXPECT_EQ(block.errors[10].code, 10);
    EXPECT_EQ(errorMessage(block.errors[10]), "The maximum number of expression errors has been exceeded.");
}

TEST(ErrorRecords, ContextWithoutComponentStillHoldsItsRecord)
{
    BDLRequestBlock block{};
    // With a context, the positions come from it and not from the zeros passed in the call: 7
    // becomes the start, and 2 comes back as the end 3, one higher. The code is stored negated, as
    // -63.
    const ErrorContext context{7, 2, 0};
    ReportExpressionError(&block, 63, nullptr, 0, 0, &context);
    EXPECT_EQ(countErrors(block), 1);
    EXPECT_EQ(block.errors[0].start, 7);
    EXPECT_EQ(block.errors[0].end, 3);
    EXPECT_EQ(block.errors[0].code, -63);
    // A record with a negative code must still count as taken. If it did not, this second error
    // would land in record 0 and the division by zero would be gone; its message also stays
    // readable under the negative code.
    ReportExpressionError(&block, 64, nullptr, 0, 0, nullptr);
    EXPECT_EQ(countErrors(block), 2);
    EXPECT_EQ(errorMessage(block.errors[0]), "Expression Evaluation Error: Division by zero");
}

TEST(ErrorRecords, PositionsAndFormats)
{
    BDLRequestBlock block{};
    // With both positions at -1 the name is looked up in the expression text, ignoring case: "Foo"
    // matches "foo" at index 4 of "1 + foo(2)". The end is inclusive, 4 + 3 - 1 = 6.
    ReportExpressionError(&block, 48, "Foo", -1, -1, nullptr, "1 + foo(2)");
    EXPECT_EQ(block.errors[0].start, 4);
    EXPECT_EQ(block.errors[0].end, 6);
    EXPECT_EQ(errorMessage(block.errors[0]), "Expression Parsing Error: Invalid function name 'Foo'");
    ReportExpressionError(&block, 95, nullptr, 0, 0, nullptr);
    EXPECT_EQ(errorMessage(block.errors[1]), "Invalid error code");
    // Some messages take no argument: the "x" given with code 12 leaves no trace, while code 1
    // puts its "5" into the text.
    EXPECT_EQ(formatExpressionError(12, "x"), "Invalid symbol assignment (reserved value meaning 'REQUIRED').");
    EXPECT_EQ(formatExpressionError(1, "5"), "Range Checking Violation: Value must be >= 5");
    EXPECT_EQ(std::string(block.errors[1].message, 128).size(), 128u);
}

TEST_F(ExprModel, TableLookups)
{
    // Three keyword tables of 20 keywords, the TYPE keyword fifth.
    cmd(3).firstKeywordRow() = 25;
    cmd(3).keywordsPerSet() = 20;
    // The count of tables is given as a negative number here. With 20 keywords in each, the TYPE
    // keyword is found at 5, 25 and 45; 65 would belong to a fourth table and is refused.
    cmd(3).typeCount() = -3;
    EXPECT_EQ(IsTypeKeyword(*ctx, 3, 5), 1);
    EXPECT_EQ(IsTypeKeyword(*ctx, 3, 25), 1);
    EXPECT_EQ(IsTypeKeyword(*ctx, 3, 45), 1);
    EXPECT_EQ(IsTypeKeyword(*ctx, 3, 65), 0);
    EXPECT_EQ(IsTypeKeyword(*ctx, 3, 6), 0);
    EXPECT_EQ(IsTypeKeyword(*ctx, kConsCmd, rel(kConsType)), 1);

    EXPECT_EQ(KeywordSymbolType(*ctx, 9998), 0);
    EXPECT_EQ(IsSymbolicKeyword(*ctx, 0), 0);
    EXPECT_EQ(KeywordSymbolType(*ctx, rel(kCons)), 72);
    EXPECT_EQ(KeywordTargetCommand(*ctx, rel(kCons)), kConsCmd);
    EXPECT_EQ(KeywordIndexByName(*ctx, kSpaceCmd, s1, "WALLS"), rel(kWalls));
    EXPECT_EQ(SymbolIndexByName(*ctx, "S2", 70), kS2);
    // The name alone is not enough. The same "S2" is found under kind 70 and gives 0 under 71.
    EXPECT_EQ(SymbolIndexByName(*ctx, "S2", 71), 0);
    EXPECT_EQ(CommandOfReference(*ctx, w2), kWallCmd);
    EXPECT_EQ(ComponentOfSymbol(*ctx, kSpaceCmd, kS2), s2);

    // A symbol of a code-word kind resolves only through a component carrying it.
    symbol(kSch1, "SCH1", 120, 1);
    cmd(kSch).kindCode() = 120;
    EXPECT_EQ(CommandOfSymbol(*ctx, kSch1), kSch);
    // Clearing the component's name symbol cuts the only link from the symbol back to its command,
    // so the lookup falls to 0 although the symbol row and the command's kind code still agree.
    componentRec(*ctx, sch).nameSymbol() = 0;
    EXPECT_EQ(CommandOfSymbol(*ctx, kSch1), 0);

    cmd(kWallCmd).parentLink() = 5;
    cmd(kSpaceCmd).ownLink() = 5;
    EXPECT_EQ(ParentCommand(*ctx, kWallCmd), kSpaceCmd);
    // A parent is found by matching the child's parentLink with another command's ownLink. Once
    // two commands own link 5 the match is ambiguous, and the answer is 0 and not the first one
    // found.
    cmd(kConsCmd).ownLink() = 5;
    EXPECT_EQ(ParentCommand(*ctx, kWallCmd), 0);
}

TEST_F(ExprModel, ValuePositionRule)
{
    const std::int32_t s = pos(kSch, sch, kValues, 0);
    // A value position is built from the start of the component's block, a fixed 2 and the
    // keyword's own offset, which is 3 for VALUES.
    EXPECT_EQ(s, componentRec(*ctx, sch).block() + 2 + 3);
    EXPECT_EQ(pos(kSch, sch, kValues, 4), s + 4);
    EXPECT_EQ(pos(kSch, sch, kValues, 5), s); // beyond the count: the first element
    // Elements of a text keyword lie as far apart as their text has words, two here, so an element
    // index is not a word offset.
    EXPECT_EQ(pos(kSch, sch, kLabel, 1), pos(kSch, sch, kLabel, 0) + 2);
    EXPECT_EQ(pos(kSch, sch, kWidth, 0), 0); // another command's keyword
    EXPECT_EQ(pos(kSch, w1, kMonth, 0), 0); // another command's component
    EXPECT_EQ(pos(kRunPeriod, 1, kEndYear, 0), cmd(kRunPeriod).firstComponent() + 2 + 2);
}

TEST_F(ExprModel, RetrievesValuesByStatus)
{
    // A user expression: value word 1 is the expression's position, 2 its value.
    const std::int32_t s = pos(kSch, sch, kLevel, 0);
    // The status word stands at s and the further slots follow at multiples of the command's value
    // length, 16 words: value word 1 at s + 16, value word 2, the value in force, at s + 32, and
    // the saved value at s + 48.
    ctx->ia[s] = 6;
    ctx->ia[s + 16] = 4321;
    ctx->ia[s + 32] = realWord(3.5f);
    ValueBuffer one, two;
    EXPECT_EQ(RetrieveValue(*ctx, kSch, rel(kLevel), one, sch, 0, 1), 6);
    EXPECT_EQ(one.kind(), ValueKind::Ints);
    EXPECT_EQ(one.word(0), 4321);
    EXPECT_EQ(RetrieveValue(*ctx, kSch, rel(kLevel), two, sch, 0, 2), 6);
    EXPECT_EQ(two.kind(), ValueKind::Reals);
    EXPECT_FLOAT_EQ(REALVIEW(two.word(0)), 3.5f);

    // A list of two in use: element 3 reads nothing.
    const ValueBuffer hours = reals({8.0f, 17.0f});
    EXPECT_EQ(store(kSch, sch, kHours, -1, &hours, 5, true, 2), 5);
    ValueBuffer third;
    // The status comes back as 5 even though element 3 is past the two in use. A caller has to
    // look at the buffer's used size to learn that nothing was read.
    EXPECT_EQ(RetrieveValue(*ctx, kSch, rel(kHours), third, sch, 3, 2), 5);
    EXPECT_EQ(third.used(), 0);
    ValueBuffer all;
    RetrieveValue(*ctx, kSch, rel(kHours), all, sch, -1, 2);
    ASSERT_EQ(all.elements(), 2); // the whole-list write stores the count written
    EXPECT_FLOAT_EQ(REALVIEW(all.word(1)), 17.0f);
    // The fifth argument chooses the length: false gives the 2 elements in use, true the full 5.
    EXPECT_EQ(ListLength(*ctx, kSch, rel(kHours), sch, false, -1, false), 2);
    EXPECT_EQ(ListLength(*ctx, kSch, rel(kHours), sch, true, -1, false), 5);

    // PARENT without a parent; text; a parameter beyond the table.
    ValueBuffer parent;
    // A status of 0 does not settle whether the buffer was filled. A missing PARENT still delivers
    // one word, 0, whereas the parameter beyond the table below leaves its buffer empty.
    EXPECT_EQ(RetrieveValue(*ctx, kWallCmd, kKeyParent, parent, w1, 0, 2), 0);
    EXPECT_EQ(parent.word(0), 0);
    ValueBuffer name;
    EXPECT_EQ(RetrieveValue(*ctx, kWallCmd, kKeyName, name, w2, 0, 2), 16);
    EXPECT_EQ(bufferText(name), "W2");
    // The first word of the parameter table is the number of parameters, so index 1 is valid and
    // index 2 lies beyond the end.
    ctx->tables.paramTable[0] = 1;
    packText("RATE", parameterRow(*ctx, 1).name());
    parameterRow(*ctx, 1).numeric() = 1;
    parameterRow(*ctx, 1).number() = realWord(2.5f);
    ValueBuffer param, missing;
    EXPECT_EQ(RetrieveValue(*ctx, kParameterCommand, kKeyParamValue, param, 1, 0, 2), 5);
    EXPECT_FLOAT_EQ(REALVIEW(param.word(0)), 2.5f);
    EXPECT_EQ(RetrieveValue(*ctx, kParameterCommand, kKeyParamValue, missing, 2, 0, 2), 0);
    EXPECT_TRUE(missing.empty());
}

TEST_F(ExprModel, LongTextIsCutTo143Characters)
{
    keyword(kLabel, "LABEL", 4, 40, 3, 0.0f, 0.0f);
    kw(kLabel).textWords() = 40;
    cmd(kSch).valueLength() = 60;
    // The component is created after the value length became 60, so its slots lie 60 words apart
    // and the value in force starts at s + 2 * 60 = s + 120. The text fills its 40 words, 160
    // characters, with no terminator inside.
    const std::int32_t r = component(kSch, kSch1);
    const std::int32_t s = pos(kSch, r, kLabel, 0);
    ctx->ia[s] = 5;
    packText(std::string(160, 'A'), ctx->ia.span(s + 120, 40));
    ValueBuffer text;
    EXPECT_EQ(RetrieveValue(*ctx, kSch, rel(kLabel), text, r, -1, 2), 5);
    EXPECT_EQ(bufferText(text), std::string(143, 'A'));
}

TEST(NumberText, ReadTheSameWayEverywhere)
{
    // Reading skips leading blanks and stops at the first character that cannot continue the
    // number, so 12.5e1 gives 125 and the xyz is ignored. Text without a usable float gives 0:
    // "nan", and 1e99, which exceeds the float range of about 3.4e38.
    EXPECT_FLOAT_EQ(ParseLocaleNumber("  12.5e1xyz"), 125.0f);
    EXPECT_FLOAT_EQ(ParseLocaleNumber("1,5"), 1.0f); // never 15
    EXPECT_FLOAT_EQ(ParseLocaleNumber("-3"), -3.0f);
    EXPECT_FLOAT_EQ(ParseLocaleNumber("nan"), 0.0f);
    EXPECT_FLOAT_EQ(ParseLocaleNumber("1e99"), 0.0f);
    EXPECT_FLOAT_EQ(ParseLocaleNumber("1.234,5", NumberSeparators{".", ","}), 1234.5f);
}

// A number given as text for a numeric keyword is read with the library's
// separators: the user's locale's from the start, or those a host hands over.
TEST_F(ExprModel, NumberTextsReadWithTheLibrarySeparators)
{
    NumberSeparators& library = LibraryNumberSeparators();
    const talvane::common::NumberTextSettings user = talvane::common::ReadNumberTextSettings();
    EXPECT_EQ(library.decimal, user.decimalSeparator);
    EXPECT_EQ(library.thousands, user.thousandsSeparator);
    // The reference reaches the settings that other reads share, so they are saved here and
    // restored after the loop. The loop uses EXPECT only, which does not leave the test on a
    // failure, so the restore is still reached.
    const NumberSeparators saved = library;
    struct Case
    {
        NumberSeparators separators; // thousands, decimal
        const char* text;
        float value;
    };
    // The last case groups digits with a no-break space, two bytes in UTF-8, so a separator may be
    // longer than one character. Its literal is split after \xA0 because a hex escape would
    // otherwise take in the digits 345 that follow.
    for (const Case& c :
        {Case{{".", ","}, "1.234,5", 1234.5f}, Case{{",", "."}, "1,234.5", 1234.5f}, Case{{"", "."}, "1,5", 1.0f},
            Case{{"\xC2\xA0", ","},
                "-12\xC2\xA0"
                "345,25",
                -12345.25f}}) {
        library = c.separators;
        ValueBuffer text;
        text.setKind(ValueKind::Bytes);
        // The extra byte brings the terminating zero into the buffer along with the text.
        text.AppendBytes(c.text, static_cast<std::int32_t>(std::strlen(c.text)) + 1);
        StoreArgs args;
        args.command = kSch;
        args.keyword = rel(kValues);
        args.reference = sch;
        args.element = 0;
        args.value = &text;
        args.raw = false;
        args.status = 5;
        EXPECT_EQ(StoreValue(*ctx, args), 5) << c.text;
        EXPECT_FLOAT_EQ(REALVIEW(inForce(kSch, sch, kValues, 0)), c.value) << c.text;
    }
    library = saved;
}

TEST_F(ExprModel, UndefiningAnArrayMarksEveryElement)
{
    const ValueBuffer five = reals({1, 2, 3, 4, 5});
    ASSERT_EQ(store(kSch, sch, kValues, -1, &five, 5, true, 5), 5);
    EXPECT_FLOAT_EQ(REALVIEW(inForce(kSch, sch, kValues, 4)), 5.0f);
    EXPECT_EQ(store(kSch, sch, kValues, -1, nullptr, 0, true, 5), 0);
    for (std::int32_t e = 0; e < 5; ++e) {
        const std::int32_t s = pos(kSch, sch, kValues, e);
        // Only the low five bits hold the status. The remainder is compared because higher bits
        // may carry flags that an undefined element is free to keep.
        EXPECT_EQ(ctx->ia[s] % 32, 0);
        EXPECT_EQ(ctx->ia[s + 16], kMarkRequired);
        EXPECT_EQ(ctx->ia[s + 32], kMarkRequired);
    }
}

TEST_F(ExprModel, KeepingTheStatusSavesTheValueInForce)
{
    const std::int32_t s = pos(kSch, sch, kLevel, 0);
    ctx->ia[s] = 5 + 3 * 128 + 32; // evaluation state and a FROM mark
    ctx->ia[s + 32] = realWord(4.0f);
    // A null value with status -1 keeps the status and acts only as a save: the status word stays
    // 5 + 384 + 32 = 421, and the value in force is copied to the saved slot at s + 48.
    EXPECT_EQ(store(kSch, sch, kLevel, 0, nullptr, -1), 5);
    EXPECT_EQ(ctx->ia[s], 5 + 3 * 128 + 32);
    EXPECT_EQ(ctx->ia[s + 48], realWord(4.0f));
    const ValueBuffer v = reals({6.0f});
    // A real store replaces the status and drops the FROM mark but keeps the evaluation state, so
    // 421 becomes 389.
    EXPECT_EQ(store(kSch, sch, kLevel, 0, &v, 5), 5);
    EXPECT_EQ(ctx->ia[s], 5 + 3 * 128); // bits 8 up kept, 6-7 cleared
}

TEST_F(ExprModel, WallListMakesTheSpaceTheParent)
{
    const ValueBuffer walls = ints({kW1, kW2});
    EXPECT_EQ(store(kSpaceCmd, s1, kWalls, -1, &walls, 5, true, 2), 5);
    EXPECT_EQ(componentRec(*ctx, w1).parent(), s1);
    EXPECT_EQ(componentRec(*ctx, w2).parent(), s1);
    ValueBuffer parent;
    EXPECT_EQ(RetrieveValue(*ctx, kWallCmd, kKeyParent, parent, w2, 0, 2), 16);
    // Read as a value, PARENT is the symbol of the space, kS1. The component record checked above
    // holds the component number s1 instead.
    EXPECT_EQ(parent.word(0), kS1);
    // A new first wall: the wall named before loses its parent.
    const ValueBuffer other = ints({kW2});
    // The list goes from W1, W2 to W2, W2. W1 is no longer named and is detached, while W2, now
    // named twice, must keep its parent.
    EXPECT_EQ(store(kSpaceCmd, s1, kWalls, 0, &other, 5), 5);
    EXPECT_EQ(componentRec(*ctx, w1).parent(), 0);
    EXPECT_EQ(componentRec(*ctx, w2).parent(), s1);
}

TEST_F(ExprModel, RangeFailureKeepsTheOldValue)
{
    struct Case
    {
        float value;
        std::int32_t code;
        const char* message;
    };
    const Case cases[] = {
        {0.5f, 1, "Range Checking Violation: Value must be >= 1"},
        {11.0f, 2, "Range Checking Violation: Value must be <= 10"},
        {1.0f, 0, ""},
        {10.0f, 0, ""},
    };
    set(kSch, sch, kLevel, 0, 5, realWord(4.0f));
    // Both limits are inclusive, so 1 and 10 pass. An accepted value replaces the 4, which is why
    // it is set again before the next case, and clearing the errors keeps record 0 tied to the
    // case at hand.
    for (const Case& c : cases) {
        clearErrors(block());
        const ValueBuffer v = reals({c.value});
        const std::int32_t stored = store(kSch, sch, kLevel, 0, &v, 5);
        if (c.code == 0) {
            EXPECT_EQ(stored, 5) << c.value;
            EXPECT_EQ(countErrors(block()), 0);
            set(kSch, sch, kLevel, 0, 5, realWord(4.0f));
            continue;
        }
        EXPECT_EQ(stored, 0) << c.value;
        EXPECT_EQ(inForce(kSch, sch, kLevel), realWord(4.0f));
        EXPECT_EQ(ctx->ia[pos(kSch, sch, kLevel, 0)], 5);
        // For a failed check the record's code field holds the component and its start field the
        // keyword, not an error code and a text position. Anything that reads these records has to
        // tell the two uses apart.
        EXPECT_EQ(block().errors[0].code, sch);
        EXPECT_EQ(block().errors[0].start, rel(kLevel));
        EXPECT_EQ(errorMessage(block().errors[0]), c.message);
    }
    // Without limits anything goes; type 1 has no maximum, and its message
    // says what its test does.
    const ValueBuffer huge = reals({-1e30f});
    EXPECT_EQ(store(kSch, sch, kValues, 0, &huge, 5), 5);
    // VALUES is redefined as type 1 with 2 and 3 in the places of the limits. Only the lower one
    // is tested: 1 is refused, and 99 is stored although it is above 3.
    keyword(kValues, "VALUES", 1, 5, 3, 2.0f, 3.0f);
    clearErrors(block());
    const ValueBuffer low = reals({1.0f}), high = reals({99.0f});
    EXPECT_EQ(store(kSch, sch, kValues, 0, &low, 5), 0);
    EXPECT_EQ(errorMessage(block().errors[0]), "Range Checking Violation: Value must be >= 2");
    EXPECT_EQ(store(kSch, sch, kValues, 0, &high, 5), 5);
}

TEST_F(ExprModel, DayMustLieInTheMonth)
{
    set(kSch, sch, kMonth, 0, 5, realWord(2.0f));
    const ValueBuffer d29 = reals({29.0f});
    EXPECT_EQ(store(kSch, sch, kDay, 0, &d29, 5), 0);
    EXPECT_EQ(block().errors[0].code, sch);
    EXPECT_EQ(errorMessage(block().errors[0]),
        "Range Checking Violation: In order to select this month, the day must be <= 28");

    // A run through a leap year has a February 29.
    clearErrors(block());
    runYears(2024, 2024);
    EXPECT_EQ(store(kSch, sch, kDay, 0, &d29, 5), 5);
    EXPECT_EQ(countErrors(block()), 0);

    // DAY 31 with MONTH 12; MONTH 4 against a stored DAY 31.
    set(kSch, sch, kMonth, 0, 5, realWord(12.0f));
    const ValueBuffer d31 = reals({31.0f}), april = reals({4.0f});
    EXPECT_EQ(store(kSch, sch, kDay, 0, &d31, 5), 5);
    // The check works from both sides. Here the month is the new value and the stored DAY 31 is
    // what rules out April, so the order in which the two keywords are set matters.
    EXPECT_EQ(store(kSch, sch, kMonth, 0, &april, 5), 0);
    EXPECT_EQ(errorMessage(block().errors[0]),
        "Range Checking Violation: In order to select this month, the day must be <= 30");
}

TEST_F(ExprModel, SymbolAssignments)
{
    struct Case
    {
        Word value;
        std::int32_t code;
    };
    const Case cases[] = {
        {kMarkRequired, 12},
        {kMarkUnused, 0},
        {99, 13},
        {kW1, 14},
        {kC1, 0},
    };
    for (const Case& c : cases) {
        clearErrors(block());
        const ValueBuffer v = ints({c.value});
        const std::int32_t stored = store(kSpaceCmd, s1, kCons, 0, &v, 5);
        EXPECT_EQ(stored, c.code == 0 ? 5 : 0) << c.value;
        EXPECT_EQ(c.code == 0 ? 0 : block().errors[0].code, c.code == 0 ? 0 : s1);
        if (c.code != 0) {
            // The argument in the message depends on the failure: for 99 it is the number itself,
            // for the wall it is the symbol's name, and the reserved value needs none.
            EXPECT_EQ(errorMessage(block().errors[0]),
                formatExpressionError(c.code,
                    c.code == 13       ? "99"
                        : c.code == 14 ? "W1"
                                       : ""));
        }
    }
    // A U-VALUE construction is not allowed here.
    set(kConsCmd, c1, kConsType, 0, 5, kUValue);
    clearErrors(block());
    const ValueBuffer c = ints({kC1});
    EXPECT_EQ(store(kSpaceCmd, s2, kCons, 0, &c, 5), 0);
    EXPECT_EQ(errorMessage(block().errors[0]), "Assigned building component 'C1' is of an incompatible type.");
}

TEST_F(ExprModel, TypeChangeAgainstRestrictingReferrers)
{
    const ValueBuffer uvalue = ints({kUValue});
    // Changing the TYPE of a construction is checked against the components that refer to it. Both
    // spaces name C1 and accept only the layered type, so the store is refused and each error
    // record names the space and its keyword, not C1.
    EXPECT_EQ(store(kConsCmd, c1, kConsType, 0, &uvalue, 5), 0);
    ASSERT_EQ(countErrors(block()), 2); // one per referring space
    EXPECT_EQ(block().errors[0].code, s1);
    EXPECT_EQ(block().errors[1].code, s2);
    EXPECT_EQ(block().errors[0].start, rel(kCons));
    EXPECT_EQ(errorMessage(block().errors[1]), "Assigned building component 'C1' is of an incompatible type.");
    EXPECT_EQ(inForce(kConsCmd, c1, kConsType), kLayers);
    // Allowed once the spaces accept either TYPE.
    kw(kCons).acceptedCategories() = kLayers * 1024 + kUValue;
    clearErrors(block());
    EXPECT_EQ(store(kConsCmd, c1, kConsType, 0, &uvalue, 5), 5);
    EXPECT_EQ(inForce(kConsCmd, c1, kConsType), kUValue);
}

TEST_F(ExprModel, DefaultsGoToTheDefaultBlock)
{
    cmd(kSch).defaultArrays() = 15000;
    const ValueBuffer v = reals({7.0f});
    StoreArgs args;
    args.command = kSch;
    args.keyword = rel(kLevel);
    args.reference = 1;
    args.element = 0;
    args.value = &v;
    args.status = 1;
    args.check = true;
    EXPECT_EQ(StoreValue(*ctx, args), 1);
    // The default block starts at 15000 and LEVEL is its 13th word, counted from one, which gives
    // 15012. With slots of 16 words the plain default takes 15012 and 15028, and the user default
    // 15044 and 15060.
    const std::int32_t plain = 15000 - 1 + 13;
    EXPECT_EQ(ctx->ia[plain], 1);
    EXPECT_EQ(ctx->ia[plain + 16], realWord(7.0f));
    EXPECT_EQ(ctx->ia[plain + 32], 1); // the user-default slot follows
    EXPECT_EQ(ctx->ia[plain + 48], realWord(7.0f));
    const ValueBuffer user = reals({8.0f});
    args.value = &user;
    args.status = 7;
    // Status 7 marks a user default. A plain default, status 1, fills the user slot as well while
    // that is unset, but must not replace it afterwards, as the repeated store of 7 shows.
    EXPECT_EQ(StoreValue(*ctx, args), 7);
    args.value = &v;
    args.status = 1;
    StoreValue(*ctx, args);
    EXPECT_EQ(ctx->ia[plain + 32], 7); // a user default stays
    EXPECT_EQ(ctx->ia[plain + 48], realWord(8.0f));
}

TEST_F(ExprModel, CopyValueFromAComponentOrTheDefaults)
{
    bool notCopied = false;
    set(kSpaceCmd, s1, kCons, 0, 6, kC1);
    // The copy gets a status of its own that records where it came from: an expression, 6, turns
    // into 10 and an input value, 5, into 9.
    EXPECT_EQ(CopyValue(*ctx, kSpaceCmd, rel(kCons), 0, s2, s1, notCopied), 10);
    EXPECT_EQ(dataStatus(ctx->ia[pos(kSpaceCmd, s2, kCons, 0)]), 10);
    set(kSpaceCmd, s1, kCons, 0, 5, kC1);
    EXPECT_EQ(CopyValue(*ctx, kSpaceCmd, rel(kCons), 0, s2, s1, notCopied), 9);
    EXPECT_EQ(inForce(kSpaceCmd, s2, kCons), kC1);

    // From the defaults: a value, an expression's position, no list.
    cmd(kSch).defaultArrays() = 15000;
    const std::int32_t plain = 15000 - 1 + 13; // LEVEL
    ctx->ia[plain] = 1;
    ctx->ia[plain + 16] = realWord(3.0f);
    EXPECT_EQ(CopyValue(*ctx, kSch, rel(kLevel), 0, sch, 0, notCopied), 1);
    EXPECT_EQ(inForce(kSch, sch, kLevel), realWord(3.0f));
    ctx->ia[plain] = 2;
    ctx->ia[plain + 16] = 777;
    // For a default given by an expression only the position 777 is copied into value word 1. The
    // value in force stays at the 3 from the copy before, since copying evaluates nothing.
    EXPECT_EQ(CopyValue(*ctx, kSch, rel(kLevel), 0, sch, 0, notCopied), 2);
    EXPECT_EQ(ctx->ia[pos(kSch, sch, kLevel, 0) + 16], 777);
    EXPECT_EQ(inForce(kSch, sch, kLevel), realWord(3.0f));
    EXPECT_EQ(CopyValue(*ctx, kSch, rel(kHours), 0, sch, 0, notCopied), 0);
    EXPECT_TRUE(notCopied);

    // A default naming a symbol still to come from the library is left.
    cmd(kSpaceCmd).defaultArrays() = 16000;
    ctx->ia[16000] = 1;
    ctx->ia[16004] = kC1;
    symbolRow(*ctx, kC1).libraryLink() = 5;
    set(kSpaceCmd, s2, kCons, 0, 0, kMarkRequired);
    // The status 1 is returned even though the value stays at the mark for a required entry, so
    // the return value alone does not prove that a value arrived.
    EXPECT_EQ(CopyValue(*ctx, kSpaceCmd, rel(kCons), 0, s2, 0, notCopied), 1);
    EXPECT_TRUE(notCopied);
    EXPECT_EQ(inForce(kSpaceCmd, s2, kCons), kMarkRequired);
}

TEST_F(ExprModel, AssigningALibrarySymbolQueuesItsFetch)
{
    symbolRow(*ctx, kC1).libraryLink() = 7;
    ctx->run.pendingFetchHead = 0;
    const ValueBuffer v = ints({kC1});
    EXPECT_EQ(store(kSpaceCmd, s2, kCons, 0, &v, 5), 5);
    // The sign of the link is the queue mark: 7 turns into -7 once the fetch is requested, and the
    // symbol becomes the head of the pending list. The assignment itself does not wait for the
    // fetch.
    EXPECT_EQ(symbolRow(*ctx, kC1).libraryLink(), -7);
    EXPECT_EQ(ctx->run.pendingFetchHead, kC1);
    EXPECT_EQ(inForce(kSpaceCmd, s2, kCons), kC1);
}

TEST_F(ExprModel, DispatcherCountsNestedRequests)
{
    auto& b = block();
    b.requestCode = 2;
    b.arg3 = 1;
    EXPECT_EQ(bdlexpglobalfunc(*ctx), 0);
    EXPECT_EQ(b.arg3, 0);
    EXPECT_EQ(b.callDepth, 0);
    b.arg3 = 0;
    // A request entered with a depth of 1 counts as nested. It is still answered, the depth
    // returns to the value it had on entry, and the notice goes to the log without opening a
    // message box.
    b.callDepth = 1;
    EXPECT_EQ(bdlexpglobalfunc(*ctx), 0);
    EXPECT_EQ(b.arg3, 0);
    EXPECT_EQ(b.callDepth, 1);
    EXPECT_TRUE(host.boxes.empty());
    ASSERT_FALSE(host.logLines.empty());
    EXPECT_EQ(host.logLines.back(), "bdlexpglobalfunc() Error: BDL call flag already non-zero => recursive call.");

    b.callDepth = 0;
    b.requestCode = 10;
    b.arg1 = kParameterCommand;
    b.arg4 = 16;
    EXPECT_EQ(bdlexpglobalfunc(*ctx), -1000);
    // The depth must also be back at 0 after an answer of -1000. If it stayed raised, the next
    // request would be logged as recursive, which the empty log below rules out.
    EXPECT_EQ(b.callDepth, 0);
    b.requestCode = 3;
    b.arg4 = 15;
    host.logLines.clear();
    EXPECT_EQ(bdlexpglobalfunc(*ctx), 0);
    EXPECT_TRUE(host.logLines.empty());
    b.requestCode = 77;
    EXPECT_EQ(bdlexpglobalfunc(*ctx), 0);
}

TEST_F(ExprModel, SetValueRequestThroughTheBlock)
{
    set(kSch, sch, kLevel, 0, 5, realWord(4.0f));
    auto& b = block();
    const auto request = [&](float v) {
        test::fillSetValue(b, kSch, rel(kLevel), sch, v);
        // The dispatcher returns 0 for the stored value as well as for the refused one. The
        // outcome is in the block: result is 3 for 9, and 0 with one error for 12, which is above
        // the limit of 10.
        EXPECT_EQ(bdlexpglobalfunc(*ctx), 0);
        return b.result;
    };
    EXPECT_EQ(request(9.0f), 3);
    EXPECT_EQ(inForce(kSch, sch, kLevel), realWord(9.0f));
    EXPECT_EQ(ctx->ia[pos(kSch, sch, kLevel, 0) + 48], realWord(4.0f)); // the old value saved
    EXPECT_EQ(request(12.0f), 0);
    EXPECT_EQ(b.errorCount, 1);
    EXPECT_EQ(inForce(kSch, sch, kLevel), realWord(9.0f));
}

} // namespace
} // namespace parsek::expr
