// The expression language end to end on the small model: scanning,
// precedence and the errors of a parse, the compiled form, the evaluation
// loop and its markers, the functions, the reads of other values through the
// Local, Parent, Global and Ref functions, and the stored expressions that
// the compile request attaches and the evaluator recomputes.
#include "expr/ExprLanguage.h"
#include "expr/ChangeLog.h"
#include "expr/CompileRequest.h"
#include "expr/ErrorReport.h"
#include "expr/Evaluator.h"
#include "expr/ExprFunctions.h"
#include "expr/ValueAccess.h"

#include "ExprModel.h"
#include "ExprRequests.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

namespace parsek::expr {
namespace {

// The added symbol and keyword rows are numbered on from the last ones of ExprModel, so they
// extend its tables without taking over an entry.
enum MoreSym : std::int32_t { kWin1 = kSymbols + 1 };
enum MoreRow : std::int32_t { kWinWidth = kEndYear + 1, kWinHeight, kLatitude };
constexpr std::int32_t kWinCmd = 12, kSiteCmd = 4;

// Windows in walls in spaces: win1 sits in w1, which sits in s1.
class ExprLanguage : public ExprModel
{
protected:
    // Builds on the tables that ExprModel has already filled. Tables come first, then component
    // records, then values, because set() needs the component it writes to. The numbers differ on
    // purpose: the window is 10 by 4 and the wall 40 wide, so an answer shows which level was
    // read.
    ExprLanguage()
    {
        symbol(kWin1, "WIN1", 73, 1);
        ctx->tables.symbolControl[0] = kWin1;
        // Window and wall both have a keyword named WIDTH, in separate rows. From win1,
        // Local("WIDTH") must therefore give 10 and Parent("WIDTH") 40, which a lookup by name
        // alone would confuse.
        keyword(kWinWidth, "WIDTH", 5, 1, 1, 0.0f, 0.0f);
        keyword(kWinHeight, "HEIGHT", 5, 1, 2, 0.0f, 0.0f);
        keyword(kLatitude, "LATITUDE", 5, 1, 1, -90.0f, 90.0f);
        command(kWinCmd, kWinWidth, 2, 73, 141, 2);
        command(kSiteCmd, kLatitude, 1, 0, 0, 1);
        // The site command gets its single component by hand instead of through component(), and
        // that component carries no symbol here. The value set below for component 1 and the
        // Global reads depend on this block being in place.
        cmd(kSiteCmd).firstComponent() = placeBlock(kSiteCmd);
        cmd(kSiteCmd).componentCount() = 1;
        win1 = component(kWinCmd, kWin1);
        // Expressions name commands by text, as in NumComps("SPACE"), so each command that a test
        // mentions needs its packed name here. Without it the parse answers with an invalid
        // command argument.
        for (const auto& [a, name] : std::initializer_list<std::pair<std::int32_t, const char*>>{{kSch, "SCHEDULE"},
                 {kSiteCmd, "SITE-PARAMETERS"}, {kConsCmd, "CONSTRUCTION"}, {kSpaceCmd, "SPACE"},
                 {kWallCmd, "EXTERIOR-WALL"}, {kWinCmd, "WINDOW"}, {kRunPeriod, "RUN-PERIOD"}, {28, "PARAMETER"}})
            packText(name, cmd(a).name());
        // The links describe nesting between command types: the wall's parent link 8 is the
        // space's own link, and the window's 10 is the wall's. The parent() entries further down
        // do the same for the individual components, and both must agree.
        cmd(kSpaceCmd).ownLink() = 8;
        cmd(kWallCmd).ownLink() = 10;
        cmd(kWallCmd).parentLink() = 8;
        cmd(kWinCmd).ownLink() = 12;
        cmd(kWinCmd).parentLink() = 10;
        componentRec(*ctx, w1).parent() = s1;
        componentRec(*ctx, win1).parent() = w1;

        set(kConsCmd, c1, kAbs, 0, 5, realWord(0.7f));
        set(kWallCmd, w1, kWidth, 0, 5, realWord(40.0f));
        set(kWinCmd, win1, kWinWidth, 0, 5, realWord(10.0f));
        set(kWinCmd, win1, kWinHeight, 0, 5, realWord(4.0f));
        set(kSiteCmd, 1, kLatitude, 0, 5, realWord(40.5f));
        // Element i holds 10 * (i + 1), so the 0-based elements 0 to 4 read 10 to 50 and an index
        // off by one shows in the value.
        for (int i = 0; i < 5; ++i)
            set(kSch, sch, kValues, i, 5, realWord(static_cast<float>(10 * (i + 1))));
        // The type of the third argument picks the overload: a float makes a numeric parameter, a
        // string literal one with a text value.
        parameter(1, "OCC-CASE", 2.0f);
        parameter(2, "ZONE-NAME", "NORTH");
        block().requestCode = 0;
    }

    void parameter(std::int32_t p, const std::string& name, float value)
    {
        // Entry 0 holds the highest parameter number in use. Taking the maximum lets parameters be
        // set in any order or set again without shrinking the table.
        ctx->tables.paramTable[0] = std::max(ctx->tables.paramTable[0], p);
        const ParamRow<Word> row = parameterRow(*ctx, p);
        packText(name, row.name());
        row.numeric() = 1;
        row.number() = realWord(value);
    }
    void parameter(std::int32_t p, const std::string& name, const std::string& text)
    {
        ctx->tables.paramTable[0] = std::max(ctx->tables.paramTable[0], p);
        const ParamRow<Word> row = parameterRow(*ctx, p);
        packText(name, row.name());
        // The numeric flag decides which field is read back: 0 selects the symbol name, 1 the
        // number. Parameter("ZONE-NAME") answers with a text for that reason.
        row.numeric() = 0;
        packText(text, row.symbolName());
    }

    // Parses as the expression of a value of component r of command a.
    NodeList parse(const std::string& text, std::int32_t a = kWinCmd, std::int32_t r = 0)
    {
        // Errors are cleared on each parse, so errors[0] afterwards belongs to this text alone.
        // The helpers built on parse() rely on that.
        clearErrors(block());
        // Must be set before the parse, which takes no command argument itself. Keyword names are
        // resolved while parsing, against these levels: "HEIGHT" in Local("HEIGHT") is looked up
        // in the command given here.
        exprState(*ctx).compileLevels = levelsOf(*ctx, a, r != 0 ? r : win1);
        NodeList nodes;
        ParseExpression(*ctx, text, nodes);
        return nodes;
    }
    // The first error's code, 0 when none (the code of a parse error; the
    // message tells an evaluation error).
    std::int32_t parseError() const { return requestBlockCode(0); }
    std::int32_t requestBlockCode(int i) const { return requestBlock(*ctx)->errors[i].code; }
    std::string firstMessage() { return errorMessage(block().errors[0]); }

    // Evaluates text as the expression of win1's WIDTH (or of another value).
    ExprValue evaluate(const std::string& text, std::int32_t a = kWinCmd, std::int32_t r = 0, std::int32_t row = 0)
    {
        // A parse error is reported but does not stop the helper; the nodes are still run, so one
        // bad expression in a table does not keep the others from being checked.
        const NodeList nodes = parse(text, a, r);
        EXPECT_EQ(parseError(), 0) << text << ": " << firstMessage();
        return run(nodes, a, r, row);
    }
    // Runs a node list as the value of component r, win1 and its WIDTH by default. It does not
    // clear the error list: a test that builds its own nodes calls clearErrors() first if it wants
    // to read the message of this run.
    ExprValue run(const NodeList& nodes, std::int32_t a = kWinCmd, std::int32_t r = 0, std::int32_t row = 0)
    {
        EvalContext context;
        context.command = a;
        context.reference = r != 0 ? r : win1;
        context.keyword = rel(row != 0 ? row : kWinWidth);
        context.levels = levelsOf(*ctx, a, context.reference);
        Evaluation ev(*ctx, context);
        // A starting number that no test expects. If the evaluation returns without storing a
        // result, -1234 comes back instead of a plausible 0.
        ExprValue result = ExprValue::ofNumber(-1234.0f);
        EvaluateNodeList(ev, nodes, result);
        // Kept in the fixture because the return value is the result; it describes the latest run
        // only and is overwritten by the next.
        failed = ev.failed();
        return result;
    }
    // Evaluates and also insists on success and on the number kind, since the number field of a
    // failed or text result would say nothing.
    float number(const std::string& text, std::int32_t a = kWinCmd, std::int32_t r = 0)
    {
        const ExprValue v = evaluate(text, a, r);
        EXPECT_FALSE(failed) << text << ": " << firstMessage();
        EXPECT_TRUE(v.isNumber()) << text;
        return v.number;
    }
    std::string text(const std::string& expression)
    {
        const ExprValue v = evaluate(expression);
        EXPECT_FALSE(failed) << expression << ": " << firstMessage();
        EXPECT_TRUE(v.isText()) << expression;
        return v.text;
    }
    // The message of the error an evaluation raised ("" when none).
    std::string evaluationError(const std::string& expression, std::int32_t a = kWinCmd, std::int32_t r = 0)
    {
        const NodeList nodes = parse(expression, a, r);
        // The prefix separates the two stages, so the expected strings in the tables also fix when
        // an error is found. Nothing is evaluated after a failed parse.
        if (parseError() != 0)
            return "parse: " + firstMessage();
        run(nodes, a, r);
        return failed ? firstMessage() : std::string();
    }

    // Request 1 through the dispatcher for a value; its answer.
    std::int32_t compileRequest(const std::string& text, std::int32_t a, std::int32_t row, std::int32_t r,
        std::int32_t element = 1, std::int32_t status = 6)
    {
        // Request 1 answers with the position of the stored record, or 0 when the text does not
        // compile. Status 6 marks a value given by an expression. The value itself is left alone
        // until it is evaluated.
        BDLRequestBlock& rb = block();
        rb.requestCode = 1;
        rb.arg1 = a;
        rb.arg2 = rel(row);
        rb.arg3 = element;
        rb.arg4 = r;
        // The length is passed separately because the copy below adds no terminator. A shorter
        // text leaves the tail of an earlier one in the buffer, and only this count keeps it out
        // of the parse.
        rb.arg5 = static_cast<std::int32_t>(text.size());
        rb.arg6 = status;
        std::memcpy(rb.exprText, text.data(), text.size());
        return bdlexpglobalfunc(*ctx);
    }

    std::int32_t win1 = 0;
    bool failed = false;
};

// ------------------------------------------------------------ the language

TEST_F(ExprLanguage, PrecedenceAndNumberForms)
{
    // The operands are picked so that a wrong grouping changes the answer: 8 / 4 / 2 is 1 from the
    // left but 4 from the right, 2 ** 3 ** 2 would be 512 from the right, and 1 | 0 & 0 would be 0
    // if the or were taken first.
    const std::pair<const char*, float> cases[] = {
        {"3 + 4 * 2", 11.0f},
        {"(3 + 4) * 2", 14.0f},
        {"2 ** 3 ** 2", 64.0f}, // left-associative
        {"-2 ** 2", 4.0f}, // prefix minus binds tighter than **
        {"2 ** -1", 0.5f},
        {"2 - 3 - 4", -5.0f},
        {"8 / 4 / 2", 1.0f},
        {"1 + 2 = 3", 1.0f},
        {"1 | 0 & 0", 1.0f}, // and binds tighter than or
        {"1 = 1 .AND. 2 .GT. 1", 1.0f},
        {"1 .ne. 2", 1.0f},
        {"1 <> 2", 1.0f},
        {"1 != 2", 1.0f},
        {"1 = 2", 0.0f},
        {"1 == 1", 1.0f},
        {"2 <= 2 && 3 >= 4", 0.0f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"50%", 0.5f},
        {"1.5E3", 1500.0f},
        {"2.5e-1", 0.25f},
        {"2 /* note */ + 1", 3.0f},
        {"$ a comment $ 7", 7.0f},
        {"7 $ to the end", 7.0f},
        {"!0", 1.0f},
        {"!1", 0.0f}, // a logical not
        {".NOT. 3", 0.0f},
        {"- -3", 3.0f},
        {"+5", 5.0f},
        {"unused", -88888.0f},
        {"no_default", -77777.0f},
        {"undef", 0.0f},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_FLOAT_EQ(number(expression), expected) << expression;
}

// Every comparison operator, in every spelling, decided on its own for a left
// operand below, equal to and above the right one: "2 <= 2" must be 1 and
// "2 < 2" 0, so that trading one operator for its neighbour shows. The
// expected answers read left-below, equal, left-above.
TEST_F(ExprLanguage, ComparisonOperatorsEachDecided)
{
    struct Operator
    {
        const char* spelling;
        // Indexed by the operand column: for "<=" the string is "110", so column 1 with the
        // operands 2 and 2 reads '1' and expects 2 <= 2 to give 1.
        const char* answers; // "below equal above", each '0' or '1'
    };
    const Operator operators[] = {
        {"<", "100"},
        {".LT.", "100"},
        {"<=", "110"},
        {".le.", "110"},
        {">", "001"},
        {".GT.", "001"},
        {">=", "011"},
        {".GE.", "011"},
        {"=", "010"},
        {"==", "010"},
        {".EQ.", "010"},
        {"!=", "101"},
        {"<>", "101"},
        {".NE.", "101"},
    };
    // Numbers: whole, negative and fractional operands. Texts: compared
    // without regard to case. Each row: left below, equal to, above the right.
    const std::array<std::array<const char*, 2>, 3> operands[] = {
        {{{"2", "3"}, {"2", "2"}, {"3", "2"}}},
        {{{"-1.5", "-1.25"}, {"-1.25", "-1.25"}, {"0.5", "-1.25"}}},
        {{{"0", "1e3"}, {"1000", "1e3"}, {"1000.5", "1e3"}}},
        {{{"\"abc\"", "\"abd\""}, {"\"abc\"", "\"abc\""}, {"\"abd\"", "\"abc\""}}},
        {{{"\"ABC\"", "\"abd\""}, {"\"Abc\"", "\"aBC\""}, {"\"abd\"", "\"ABC\""}}},
        {{{"\"ab\"", "\"abc\""}, {"\"\"", "\"\""}, {"\"b\"", "\"abc\""}}},
    };
    // Crosses 14 spellings with 6 operand rows of 3 columns, 252 expressions in all. A new
    // spelling or operand row is covered against all the others just by adding it to its table.
    for (const Operator& op : operators) {
        for (const auto& row : operands) {
            for (int c = 0; c < 3; ++c) {
                const std::string expression = std::string(row[c][0]) + " " + op.spelling + " " + row[c][1];
                EXPECT_FLOAT_EQ(number(expression), op.answers[c] == '1' ? 1.0f : 0.0f) << expression;
            }
        }
    }
    // A text without storage (a text function's answer to a text it does not
    // take) counts as equal to every text: it satisfies =, <= and >= and none
    // of the others, on either side.
    const std::pair<const char*, float> nulls[] = {
        {"abs(\"x\") = \"a\"", 1.0f},
        {"abs(\"x\") <= \"a\"", 1.0f},
        {"\"a\" >= abs(\"x\")", 1.0f},
        {"abs(\"x\") != \"a\"", 0.0f},
        {"abs(\"x\") < \"a\"", 0.0f},
        {"\"a\" > abs(\"x\")", 0.0f},
    };
    for (const auto& [expression, expected] : nulls)
        EXPECT_FLOAT_EQ(number(expression), expected) << expression;
}

TEST_F(ExprLanguage, NodesFollowEvaluationOrder)
{
    // Writes a node list as text. Numbers are cut to whole ones, multiply and add get their signs,
    // another operation a question mark, and any other node its kind number in brackets. The
    // expected strings therefore also fix the numbering of NodeKind.
    const auto ops = [](const NodeList& nodes) {
        std::string out;
        for (const auto& n : nodes) {
            if (n.kind == NodeKind::Number)
                out += std::to_string(static_cast<int>(n.number));
            else if (n.kind == NodeKind::Operation)
                out += n.function == kOpMultiply ? "*" : n.function == kOpAdd ? "+" : "?";
            else
                out += "[" + std::to_string(static_cast<int>(n.kind)) + "]";
            out += " ";
        }
        return out;
    };
    // Operands come before their operator, so the order alone carries the precedence and no node
    // for parentheses is needed: 4 2 * is complete before + takes it together with 3.
    EXPECT_EQ(ops(parse("3 + 4 * 2")), "3 4 2 * + ");
    EXPECT_EQ(ops(parse("(3 + 4) * 2")), "3 4 + 2 * ");
    // The condition stands before [8], the first branch runs up to [9] and the second up to [10].
    // An evaluation with a false condition skips from [8] past the matching [9].
    EXPECT_EQ(ops(parse("if (1) then 2 else 3 endif")), "1 [8] 2 [9] 3 [10] ");
    // The selector precedes [11]. The label and result of each case stand before its [13], and
    // [12] introduces the default, which [14] closes.
    EXPECT_EQ(ops(parse("switch 9 case 1: 2 case 3: 4 default: 5 endswitch")), "9 [11] 1 2 [13] 3 4 [13] [12] 5 [14] ");
}

TEST_F(ExprLanguage, SyntaxErrors)
{
    // Each text breaks one rule of the grammar: comparisons do not chain, an if needs its
    // parentheses and its else, a switch needs a case, a case label takes no minus sign, and Local
    // takes no arithmetic as its argument. One comment between two tokens is accepted elsewhere in
    // these tests, but two in a row are not.
    for (const char* bad : {"1 == 2 == 3", "1 < 2 < 3", "if (1) then 1 endif", "switch 1 default: 1 endswitch",
             "switch 1 case -1: 1 default: 2 endswitch", "Local(1+2)", "Local()", "", "1 +", "(1",
             "2 /* a */ /* b */ + 1", "if 1 then 2 else 3 endif", "min(1, 2"}) {
        parse(bad);
        EXPECT_EQ(parseError(), 31) << bad;
    }
}

TEST_F(ExprLanguage, ErrorPositions)
{
    // The excerpt: 19 characters from 10 before the cursor (the text's
    // start while at most 10 were read); the end 20 further, within the text.
    parse("1 + 2 + * 3");
    EXPECT_EQ(block().errors[0].start, 0);
    // The text is 11 characters long, so the end stops there instead of at 0 + 20.
    EXPECT_EQ(block().errors[0].end, 11);
    EXPECT_EQ(firstMessage(), "Expression Parsing Error: Syntax error near '1 + 2 + * 3'");
    parse("1 + 2 + 3 + 4 + 5 + 6 + * 7 + 8 + 9 + 10");
    // The stray star is character 24 and the cursor stands behind it at 25, so the start is 25 -
    // 10 = 15 and the end 15 + 20 = 35, which still lies within the 40 characters.
    EXPECT_EQ(block().errors[0].start, 15);
    EXPECT_EQ(block().errors[0].end, 35);
    EXPECT_EQ(firstMessage(), "Expression Parsing Error: Syntax error near ' 5 + 6 + * 7 + 8 + '");

    // Names found nowhere: error 48 at the name.
    parse("1 + foo(2)");
    EXPECT_EQ(parseError(), 48);
    EXPECT_EQ(block().errors[0].start, 4);
    // For a name the end is its last character, not the one after it: foo takes up positions 4 to
    // 6.
    EXPECT_EQ(block().errors[0].end, 6);
    EXPECT_EQ(countErrors(block()), 1); // the parse ends there, no syntax error on top
    // The number 1.5E lacks the digits of its exponent, and Required fails although required is
    // accepted, so the word's case matters. All three end as unknown names rather than as syntax
    // errors.
    for (const char* bad : {"1.5E", "Required", "2 * #Q"}) {
        parse(bad);
        EXPECT_EQ(parseError(), 48) << bad;
    }
    // Only 33 characters of a name count.
    parse(std::string(40, 'q'));
    EXPECT_EQ(firstMessage(), "Expression Parsing Error: Invalid function name '" + std::string(33, 'q') + "'");

    parse("min(1)");
    // The parser already checks the argument count, so this needs no evaluation.
    EXPECT_EQ(parseError(), 33);
    EXPECT_EQ(firstMessage(), "Expression Parsing Error: Wrong number of arguments for 'min'");
}

TEST_F(ExprLanguage, CompiledFormRoundTrip)
{
    // One expression that brings together texts, a function, the markers of switch and if, a
    // reserved word and a negated number, so the round trip covers nodes with and without a text.
    const NodeList nodes =
        parse("switch strupper(\"ab\") case \"AB\": required default: if (2) then -1 else 3 endif endswitch");
    ASSERT_EQ(parseError(), 0);
    std::int32_t texts = 0, textChars = 0;
    for (const auto& n : nodes)
        if (n.isText()) {
            ++texts;
            textChars += static_cast<std::int32_t>(n.text.size());
        }
    const std::int32_t size = compiledSize(nodes);
    // The form is 8 bytes of header, 13 for each node, and for each text node 4 more plus its
    // characters, with no terminator counted.
    EXPECT_EQ(size, 8 + 13 * static_cast<std::int32_t>(nodes.size()) + 4 * texts + textChars);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    WriteNodeList(nodes, bytes.data(), size);
    NodeList back;
    ReadNodeList(back, bytes.data(), size);
    ASSERT_EQ(back.size(), nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(back[i].kind, nodes[i].kind);
        EXPECT_EQ(back[i].text, nodes[i].text);
        EXPECT_EQ(back[i].function, nodes[i].function);
        EXPECT_EQ(back[i].number, nodes[i].number);
    }
    // A text of 10 characters counts 27 bytes.
    EXPECT_EQ(compiledSize(parse("\"abcdefghij\"")), 8 + 27);
    // A damaged form is read no further than it says it holds.
    bytes[4] = 200;
    NodeList cut;
    ReadNodeList(cut, bytes.data(), size - 5);
    EXPECT_LT(cut.size(), nodes.size());
}

// --------------------------------------------------------- the evaluation

TEST_F(ExprLanguage, ConditionalForms)
{
    // The nested forms check that skipping a branch passes over whole inner constructs: an inner
    // else, case or end marker must not be taken for the outer one. The last row uses an if as an
    // operand, so it has to leave exactly one value for the addition.
    const std::pair<const char*, float> cases[] = {
        {"if (0) then 1 else 2 endif", 2.0f},
        {"if (-0.0) then 1 else 2 endif", 2.0f},
        {"if (\"\") then 1 else 2 endif", 1.0f}, // an empty text is still a text
        {"if (3 > 2) then if (0) then 1 else 5 endif else 2 endif", 5.0f},
        {"switch \"abc\" case \"ABC\": 1 default: 2 endswitch", 1.0f},
        {"switch 1 case \"1\": 1 default: 2 endswitch", 2.0f}, // kinds differ: no match
        {"switch 2 case 1: 10 case 2: 20 default: 30 endswitch", 20.0f},
        {"switch 7 case 1: 10 case 2: 20 default: 30 endswitch", 30.0f},
        {"switch 1 case 1: switch 2 case 2: 22 default: 0 endswitch case 2: 3 default: 4 endswitch", 22.0f},
        {"1 + if (1) then 1 else 0 endif", 2.0f},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_FLOAT_EQ(number(expression), expected) << expression;
}

TEST_F(ExprLanguage, StackErrorsAndGuards)
{
    // A zero divisor of either sign is an error and does not yield an infinity.
    EXPECT_EQ(evaluationError("1 / 0"), "Expression Evaluation Error: Division by zero");
    EXPECT_EQ(evaluationError("1 / -0.0"), "Expression Evaluation Error: Division by zero");
    // The error construct consumes its two operands and leaves nothing.
    EXPECT_EQ(evaluationError("5 error (\"x\")"), "Expression Evaluation Error: Evaluation stack underflow");

    // Lists no parse makes: the guards end the evaluation with an error.
    const ExprValue one = ExprValue::ofNumber(1.0f);
    // Two values and no operation: a finished evaluation must leave exactly one, so the value left
    // over is reported as an overflow.
    const NodeList twoLeft{one, one};
    clearErrors(block());
    run(twoLeft);
    EXPECT_TRUE(failed);
    EXPECT_EQ(firstMessage(), "Expression Evaluation Error: Evaluation stack overflow");
    // In turn: an if without a condition, a false if with no marker to skip to, a switch that
    // breaks off after a label, and a case without its operands. Each must end with an error
    // instead of reading past the stack or the list.
    for (const NodeList& broken : {NodeList{ExprValue::ofMarker(NodeKind::If), one},
             NodeList{ExprValue::ofNumber(0.0f), ExprValue::ofMarker(NodeKind::If), one},
             NodeList{one, ExprValue::ofMarker(NodeKind::Switch), one},
             NodeList{one, ExprValue::ofMarker(NodeKind::Case)}}) {
        clearErrors(block());
        run(broken);
        EXPECT_TRUE(failed);
        EXPECT_EQ(firstMessage(), "Expression Evaluation Error: Evaluation stack underflow");
    }
    // The error function takes only what the construct pushed.
    NodeList below{
        ExprValue::ofNumber(9.0f), one, ExprValue::ofText("x"), ExprValue::ofOperation(kErrorFunction, kFnError, 2)};
    clearErrors(block());
    // The function takes the upper two of three values and 9 remains as the only one, so the run
    // counts as successful. In 5 error ("x") above nothing lies underneath, which is why that one
    // ends in an underflow.
    EXPECT_FLOAT_EQ(run(below).number, 9.0f);
    EXPECT_FALSE(failed);
    // A single node is its own result.
    EXPECT_FLOAT_EQ(run(NodeList{ExprValue::ofNumber(3.0f)}).number, 3.0f);
    // The errors were last cleared three runs ago, so finding this message first also shows that
    // the two runs in between recorded none.
    run(NodeList{});
    EXPECT_EQ(firstMessage(), "Expression Evaluation Error: No expression defined");
}

TEST_F(ExprLanguage, MathAndTextFunctions)
{
    // int rounds down, so -2.5 becomes -3 and not -2. Texts compare without regard to case: by
    // character code "abc" would come after "ABD". A text function given a number answers with the
    // number 0.
    const std::pair<const char*, float> numbers[] = {
        {"int(-2.5)", -3.0f},
        {"abs(-2)", 2.0f},
        {"mod(7, 3)", 1.0f},
        {"pow(2, 10)", 1024.0f},
        {"min(3, 4) + max(3, 4)", 7.0f},
        {"sqrt(16)", 4.0f},
        {"log10(1000)", 3.0f},
        {"exp(0)", 1.0f},
        {"asin(1)", 1.5707964f}, // ±1 lie in the domain
        {"acos(-1)", 3.1415927f},
        {"\"abc\" < \"ABD\"", 1.0f},
        {"\"abd\" < \"abc\"", 0.0f},
        {"\"abd\" > \"ABC\"", 1.0f},
        {"\"abc\" <= \"ABC\"", 1.0f},
        {"\"abc\" >= \"abd\"", 0.0f},
        {"\"abc\" = \"ABC\"", 1.0f},
        {"\"abc\" != \"abd\"", 1.0f},
        {"strupper(2)", 0.0f},
    };
    // A tolerance instead of float equality, because the library functions behind sqrt, log10 and
    // the trigonometric ones may round differently.
    for (const auto& [expression, expected] : numbers)
        EXPECT_NEAR(number(expression), expected, 1e-5) << expression;
    EXPECT_EQ(text("\"ab\" + \"cd\""), "abcd");
    EXPECT_EQ(text("ftoa(1.5)"), "1.500000");
    EXPECT_EQ(text("strupper(\"aBc1\")"), "ABC1");
    EXPECT_EQ(text("strlower(\"aBC\")"), "abc");
    // The reverse of strupper(2): a number function given a text answers with a text that has no
    // storage. This is the null text that the comparison tests use.
    EXPECT_TRUE(evaluate("abs(\"x\")").nullText);

    const std::pair<const char*, const char*> errors[] = {
        {"min(\"a\", 1)", "Wrong number of arguments for 'min'"},
        {"\"a\" * \"b\"", "Wrong number of arguments for"},
        {"asin(1.5)", "Trig parameter out of range"},
        {"sqrt(-4)", "Sqrt of a negative number"},
        {"log(0)", "Log of non-positive number"},
    };
    // Only a fragment is searched for, so the check holds whether the message carries the parsing
    // or the evaluation prefix.
    for (const auto& [expression, message] : errors)
        EXPECT_NE(evaluationError(expression).find(message), std::string::npos) << expression;
}

TEST_F(ExprLanguage, CalendarAndMarkerFunctions)
{
    // Sunday is day 1: 1 January 1901 was a Tuesday, hence 3, and 1 January 2000 a Saturday, hence
    // 7. 1 January 1900 was a Monday, but the year is below the accepted range and yields 1.
    // CalcDegN brings an angle into one turn: -90 + 360 = 270, 360 - 90 = 270 for the opposite
    // sense, and 725 - 720 = 5. ResVal tells the reserved markers apart and gives 0 for an
    // ordinary number, even one as low as -70000.
    const std::pair<const char*, float> cases[] = {
        {"DayOfWeek(1900, 1, 1, 0)", 1.0f},
        {"DayOfWeek(1901, 1, 1, 0)", 3.0f},
        {"#DOW(2000, 1, 1, 1)", 7.0f},
        {"DayOfWeek(2051, 1, 1, 0)", 1.0f},
        {"DayOfWeek(2000, 13, 1, 0)", 1.0f},
        {"CalcDegN(-90, 1)", 270.0f},
        {"CalcDegN(90, -1)", 270.0f},
        {"#CDN(725, 1)", 5.0f},
        {"ResVal(-77777)", 3.0f},
        {"ResVal(required)", 1.0f},
        {"#RV(unfilled)", 4.0f},
        {"ResVal(5)", 0.0f},
        {"ResVal(-70000)", 0.0f},
    };
    for (const auto& [expression, expected] : cases)
        EXPECT_FLOAT_EQ(number(expression), expected) << expression;
}

// Numbers that no int holds (infinities, NaN, beyond 2^31) where a function
// takes a whole number: an invalid date is day 1 as any other, an index or
// a command out of range is the function's error, never a conversion of a
// number that does not fit.
TEST_F(ExprLanguage, ArgumentsBeyondTheIntRange)
{
    // The literal 202000e2000 overflows to infinity, and subtracting it from itself gives NaN. The
    // last argument of DayOfWeek is only a switch, so a huge one still counts as on: 1 March 2000
    // was a Wednesday, 4, which is right only if 29 February is counted.
    const std::pair<const char*, float> values[] = {
        {"DayOfWeek(202000e2000, 1, 1, 1)", 1.0f},
        {"DayOfWeek(-202000e2000, 1, 1, 0)", 1.0f},
        {"DayOfWeek(202000e2000 - 202000e2000, 1, 1, 0)", 1.0f},
        {"DayOfWeek(1901, 3e9, 1, 0)", 1.0f},
        {"DayOfWeek(1901, 1, -3e9, 0)", 1.0f},
        {"DayOfWeek(1901, 1, 1, 3e9)", 3.0f},
        {"DayOfWeek(2000, 3, 1, -202000e2000)", 4.0f},
        {"SymValue(-3e9)", 0.0f},
        {"SymValue(-202000e2000)", 0.0f},
    };
    for (const auto& [expression, expected] : values)
        EXPECT_FLOAT_EQ(number(expression), expected) << expression;

    // SymValue treats the two sides differently: a huge negative index quietly gives 0 in the
    // table above, while one that is too large, or NaN, is an error.
    const std::pair<const char*, const char*> errors[] = {
        {"SymValue(3e9)", "Invalid BDL symbol table index"},
        {"SymValue(202000e2000)", "Invalid BDL symbol table index"},
        {"SymValue(202000e2000 - 202000e2000)", "Invalid BDL symbol table index"},
    };
    for (const auto& [expression, message] : errors) {
        clearErrors(block());
        EXPECT_NE(evaluationError(expression).find(message), std::string::npos) << expression;
    }

    // Compiled forms no parse makes: numbers where the functions take
    // command, keyword and element indexes, and reserved-word positions.
    const float huge[] = {3e9f, -3e9f, std::numeric_limits<float>::infinity(), std::nanf("")};
    for (const float x : huge) {
        const ExprValue n = ExprValue::ofNumber(x), one = ExprValue::ofNumber(1.0f);
        // The literals are read last first: command, keyword, then an
        // element (a number below 1, negated; NaN is none).
        const ExprValue element = ExprValue::ofNumber(-std::fabs(x));
        // The literal next to the operation is the command, so the first list has the bad number
        // as the keyword and the second as the command. The two forms after them put it where a
        // command and a keyword are expected behind a symbol name.
        std::vector<std::pair<NodeList, const char*>> forms = {
            {{n, one, ExprValue::ofOperation(kBdlFunction, kFnGlobal, 2)}, "Invalid BDL table indexes"},
            {{one, n, ExprValue::ofOperation(kBdlFunction, kFnGlobal, 2)}, "Invalid BDL table indexes"},
            {{ExprValue::ofText("WIN1"), n, ExprValue::ofOperation(kBdlFunction, kFnCompIndex, 2)},
                "Invalid BDL Command function argument"},
            {{ExprValue::ofText("WIN1"), one, n, ExprValue::ofOperation(kBdlFunction, kFnSymIndex, 3)},
                "Invalid BDL Keyword function argument"},
        };
        // NaN is not below 1, so it would not be taken as an element, and the form would not test
        // what it is meant to.
        if (!std::isnan(x))
            forms.push_back(
                {{element, one, one, ExprValue::ofOperation(kBdlFunction, kFnGlobal, 3)}, "Invalid BDL table indexes"});
        for (const auto& [nodes, message] : forms) {
            clearErrors(block());
            run(nodes);
            EXPECT_TRUE(failed) << x << " " << message;
            EXPECT_NE(firstMessage().find(message), std::string::npos) << x << ": " << firstMessage();
        }
        // NumComps of no command, or of components of no type, counts none.
        const ExprValue windows = ExprValue::ofNumber(static_cast<float>(kWinCmd));
        // Again the last literal is the command: the second list asks for type 1 of an impossible
        // command, the third for an impossible type of the windows.
        for (const NodeList& numComps : {NodeList{n, ExprValue::ofOperation(kBdlFunction, kFnNumComps, 1)},
                 NodeList{one, n, ExprValue::ofOperation(kBdlFunction, kFnNumComps, 2)},
                 NodeList{n, windows, ExprValue::ofOperation(kBdlFunction, kFnNumComps, 2)}}) {
            clearErrors(block());
            EXPECT_FLOAT_EQ(run(numComps).number, 0.0f) << x;
            EXPECT_FALSE(failed) << x;
        }
        // A reserved word keeps its position in the number field, so a position that fits no
        // integer must be caught before it is used as an index, and gives 0.
        ExprValue reserved = ExprValue::ofMarker(NodeKind::Reserved);
        reserved.number = x;
        EXPECT_FLOAT_EQ(ReservedWordValue(*ctx, reserved).number, 0.0f) << x;
    }
}

TEST(DayOfWeekCalendar, AgreesWithTheGregorianCalendar)
{
    using namespace std::chrono;
    // The whole accepted range of years, against the calendar of the standard library.
    for (int y = 1901; y <= 2050; ++y)
        for (unsigned m = 1; m <= 12; ++m)
            for (unsigned d = 1; d <= 31; ++d) {
                const year_month_day date{year{y}, month{m}, day{d}};
                // The loops also produce dates such as 31 April, which are left out here; the
                // answer to invalid dates is tested separately.
                if (!date.ok())
                    continue;
                // c_encoding() counts from Sunday as 0, while dayOfWeek counts from Sunday as 1.
                const auto expected = static_cast<std::int32_t>(weekday{sys_days{date}}.c_encoding()) + 1;
                // An ASSERT, so that a wrong formula stops at the first date instead of reporting
                // many thousands.
                ASSERT_EQ(dayOfWeek(y, static_cast<int>(m), static_cast<int>(d), 1), expected)
                    << y << "-" << m << "-" << d;
                // With the leap argument at 0 the 29th of February is not counted, so agreement
                // can be expected only in years that have none.
                if (!year{y}.is_leap()) {
                    ASSERT_EQ(dayOfWeek(y, static_cast<int>(m), static_cast<int>(d), 0), expected)
                        << y << "-" << m << "-" << d;
                }
            }
}

// --------------------------------------------------- reads of other values

TEST_F(ExprLanguage, LevelsAndReferenceChains)
{
    set(kSpaceCmd, s2, kCons, 0, 5, kMarkRequired); // an unset reference
    // The constructor gives parents only to w1 and win1. Linking w2 to s2 provides a second chain,
    // one whose construction reference is not filled in.
    componentRec(*ctx, w2).parent() = s2;
    // Read from win1, Parent is the wall w1 and Parent2 the space s1. Parent2Ref goes one step
    // further: from s1 to the construction it refers to, and there to ABSORPTANCE, 0.7. The row
    // with ParentSym and Parent2Sym packs two symbols into one number so that swapping them shows.
    const std::pair<const char*, float> fromWindow[] = {
        {"Local(\"HEIGHT\")", 4.0f},
        {"#L(\"WIDTH\") * 2", 20.0f},
        {"Parent(\"WIDTH\")", 40.0f},
        {"Parent2Ref(\"CONSTRUCTION\", \"ABSORPTANCE\")", 0.7f},
        {"Parent2(\"CONSTRUCTION\")", static_cast<float>(kC1)},
        {"ParentStatus(\"WIDTH\")", 5.0f},
        {"Global(\"SITE-PARAMETERS\", \"LATITUDE\")", 40.5f},
        {"LocalSym()", static_cast<float>(kWin1)},
        {"ParentSym() * 100 + Parent2Sym()", static_cast<float>(kW1 * 100 + kS1)},
        {"RefIndex()", 0.0f}, // replaced below
        {"Parameter(\"OCC-CASE\")", 2.0f},
        {"CompIndex(\"W2\", \"EXTERIOR-WALL\")", static_cast<float>(kW2)},
        {"SymIndex(\"C1\", \"SPACE\", \"CONSTRUCTION\")", static_cast<float>(kC1)},
        {"SymValue(#CI(\"W2\", \"EXTERIOR-WALL\"))", 2.0f},
        {"NumComps(\"SPACE\")", 2.0f},
        {"NumComps(\"CONSTRUCTION\", \"LAYERS\")", 1.0f},
        {"#NC(\"CONSTRUCTION\", \"U-VALUE\")", 0.0f},
        {"NumComps(\"PARAMETER\")", 2.0f},
    };
    for (const auto& [expression, expected] : fromWindow) {
        const float want = std::string(expression) == "RefIndex()" ? static_cast<float>(win1) : expected;
        EXPECT_FLOAT_EQ(number(expression), want) << expression;
    }
    EXPECT_EQ(text("Parameter(\"ZONE-NAME\")"), "NORTH");
    // From a space: its own reference chain; from the second wall, the
    // parent's unset reference gives the REQUIRED marker, not its name.
    EXPECT_FLOAT_EQ(number("LocalRef(\"CONSTRUCTION\", \"ABSORPTANCE\")", kSpaceCmd, s1), 0.7f);
    EXPECT_FLOAT_EQ(number("ParentRef(\"CONSTRUCTION\", \"ABSORPTANCE\")", kWallCmd, w2), -99999.0f);
    // Array elements are 0-based; the count itself is past the end.
    EXPECT_FLOAT_EQ(number("Local(\"VALUES\", 4)", kSch, sch), 50.0f);
    // The bound is checked while parsing, so nothing has to be evaluated to see this error.
    parse("Local(\"VALUES\", 5)", kSch, sch);
    EXPECT_EQ(parseError(), 41);

    // The prefixes show what is settled when. Command and keyword names and argument counts are
    // checked by the parse, and so a command name must be a literal, not the result of strupper.
    // Parameters, symbols and the parent chain are looked up only in the evaluation: a window has
    // a wall and a space above it, so Parent3 fails there.
    const std::pair<const char*, const char*> errors[] = {
        {"Parent3(\"WIDTH\")", "Expression Evaluation Error: Invalid Parent reference table index"},
        {"Local(\"NOPE\")", "parse: Expression Parsing Error: Invalid BDL Keyword function argument 'NOPE'"},
        {"Global(\"SPACE\", \"CONSTRUCTION\")",
            "parse: Expression Parsing Error: The BDL Command function argument is not global"},
        {"Global(\"NOPE\", \"X\")", "parse: Expression Parsing Error: Invalid BDL Command function argument 'NOPE'"},
        {"Local(\"WIDTH\", 1, 2)", "parse: Expression Parsing Error: Wrong number of arguments (must be 1 or 2)"},
        {"LocalRef(\"WIDTH\")", "parse: Expression Parsing Error: Wrong number of arguments (must be 2 or more)"},
        {"Parameter(\"A\", \"B\")",
            "parse: Expression Parsing Error: Only one function argument is allowed for 'Parameter'"},
        {"Parameter(3)", "parse: Expression Parsing Error: Function argument must be enclosed in double quotes"},
        {"Parameter(\"NOPE\")", "Expression Evaluation Error: Parameter 'NOPE' not found"},
        {"CompIndex(\"ZZ\", \"EXTERIOR-WALL\")", "Expression Evaluation Error: BDL Symbol 'ZZ' not found"},
        {"CompIndex(\"W2\", 3)",
            "parse: Expression Parsing Error: Command Name argument must be enclosed in double quotes"},
        {"CompIndex(\"W2\", strupper(\"space\"))",
            "parse: Expression Parsing Error: Invalid BDL Command function argument ''"},
        {"SymIndex(\"C1\", \"SPACE\")", "parse: Expression Parsing Error: Wrong number of arguments for 'SymIndex'"},
        {"NumComps(\"SPACE\", \"X\")", "parse: Expression Parsing Error: Command specified is not a Type Command"},
        {"NumComps(\"CONSTRUCTION\", \"NOPE\")",
            "parse: Expression Parsing Error: Invalid BDL Command Type argument 'NOPE'"},
        {"PolyArea(1)", "Expression Evaluation Error: Invalid BDL symbol table index"}, // no polygon 1
        {"Local(\"WIDTH\") + \"a\"", "Expression Evaluation Error: Wrong number of arguments for '+'"},
    };
    for (const auto& [expression, message] : errors)
        EXPECT_EQ(evaluationError(expression), message) << expression;
}

// ------------------------------------------------------ stored expressions

TEST_F(ExprLanguage, CompileRequestStoresTheRecord)
{
    // Read before the request, because storing the record moves the free position on.
    const std::int32_t free = ctx->ia.nextFree();
    const std::string source = "Parent(\"WIDTH\") / 2 + \"abcdefghij\" = \"x\"";
    const std::int32_t result = compileRequest(source, kWinCmd, kWinWidth, win1);
    EXPECT_EQ(result, free + 1);
    const std::int32_t s = pos(kWinCmd, win1, kWinWidth, 0);
    EXPECT_EQ(dataStatus(ctx->ia[s]), 6);
    // The word at s holds the status, and the one valueLength further on the position of the
    // expression record.
    const std::int32_t record = ctx->ia[s + cmd(kWinCmd).valueLength()];
    EXPECT_EQ(record, free + 1);
    EXPECT_EQ(CopyExpressionPart(*ctx, 1, record), source);
    // Eight nodes: the keyword, Parent, 2, /, the two texts, + and =.
    const std::int32_t compiled = 8 + 13 * 8 + 4 + 10 + 4 + 1;
    // The first word of a record is its size in bytes: 20 of header, the 40 characters of the
    // source and 131 of the compiled form make 191.
    EXPECT_EQ(ctx->ia[record], 20 + static_cast<std::int32_t>(source.size()) + compiled);
    // Space is taken in whole words of 4 bytes, rounded up: (191 + 3) / 4 = 48.
    EXPECT_EQ(ctx->ia.nextFree(), free + (ctx->ia[record] + 3) / 4);
    EXPECT_FLOAT_EQ(REALVIEW(inForce(kWinCmd, win1, kWinWidth)), 10.0f); // not evaluated yet

    // A syntax error stores nothing.
    EXPECT_EQ(compileRequest("1 +", kWinCmd, kWinHeight, win1), 0);
    // The value keeps its earlier status 5, so a text that fails to compile leaves the old value
    // in use.
    EXPECT_EQ(dataStatus(ctx->ia[pos(kWinCmd, win1, kWinHeight, 0)]), 5);
    EXPECT_EQ(block().errorCount, 1);

    // The compiled form may hold 6144 bytes: 471 nodes fit, 473 do not.
    std::string sum = "1";
    // Each "+1" adds two nodes, a number and an operation, so 235 rounds give 471. That takes 8 +
    // 13 * 471 = 6131 bytes; one more round needs 6157 and passes the limit.
    for (int i = 0; i < 235; ++i)
        sum += "+1";
    EXPECT_GT(compileRequest(sum, kWinCmd, kWinHeight, win1), 0);
    EXPECT_EQ(ctx->ia[ctx->ia[pos(kWinCmd, win1, kWinHeight, 0) + cmd(kWinCmd).valueLength()]] - 20 -
            static_cast<std::int32_t>(sum.size()),
        8 + 13 * 471);
    EXPECT_EQ(compileRequest(sum + "+1", kWinCmd, kWinHeight, win1), 0);
    // Finding 49 in the first entry, and not the 31 of the earlier syntax error, also shows that a
    // request starts with an empty error list.
    EXPECT_EQ(block().errors[0].code, 49);
    EXPECT_EQ(firstMessage(), "Expression Parsing Error: Expression too long to be parsed");
}

TEST_F(ExprLanguage, EvaluatedValuesAndTheirFaults)
{
    // The words of one value lie this far apart: the status at s, then the expression record, the
    // value in force and, at three times the length, the value before it.
    const std::int32_t length = cmd(kWinCmd).valueLength();
    const auto flags = [&] { return componentRec(*ctx, win1).flags(); };
    ASSERT_GT(compileRequest("Parent(\"WIDTH\") / 4 + Local(\"HEIGHT\")", kWinCmd, kWinWidth, win1), 0);
    EvaluateValue(*ctx, kWinCmd, rel(kWinWidth), 0, win1);
    // 40 / 4 + 4 = 14.
    EXPECT_FLOAT_EQ(REALVIEW(inForce(kWinCmd, win1, kWinWidth)), 14.0f);
    const std::int32_t s = pos(kWinCmd, win1, kWinWidth, 0);
    EXPECT_EQ(dataStatus(ctx->ia[s]), 6);
    // Dividing by 128 and taking the remainder by 4 reads the two bits above the lowest seven. The
    // component flags below are read in the same way.
    EXPECT_EQ(ctx->ia[s] / 128 % 4, 2); // evaluated
    EXPECT_EQ(REALVIEW(ctx->ia[s + 3 * length]), 10.0f); // the value before

    // A failure stores NO-DEFAULT and marks the component; the next value
    // of the same request still evaluates.
    ASSERT_GT(compileRequest("1 / (Parent(\"WIDTH\") - 40)", kWinCmd, kWinWidth, win1), 0);
    ASSERT_GT(compileRequest("Parent(\"WIDTH\") - 1", kWinCmd, kWinHeight, win1), 0);
    // Cleared after both compile requests, so that what is counted next comes from the evaluation
    // alone.
    clearErrors(block());
    EXPECT_EQ(EvaluateComponentExpressions(*ctx, kWinCmd, win1), 1);
    EXPECT_EQ(inForce(kWinCmd, win1, kWinWidth), kMarkNoDefault);
    EXPECT_FLOAT_EQ(REALVIEW(inForce(kWinCmd, win1, kWinHeight)), 39.0f);
    EXPECT_EQ(flags() % 4, 1);
    EXPECT_EQ(flags() / 128 % 4, 2);
    // Evaluation errors use the fields of an error differently from parse errors: start holds the
    // keyword and code the component, not a text position and an error number. For this reason
    // parseError() means something only after a parse.
    EXPECT_EQ(block().errors[0].start, rel(kWinWidth)); // the record names the value
    EXPECT_EQ(block().errors[0].code, win1);

    // A text for a number is a failure, not a silent success.
    clearErrors(block());
    ASSERT_GT(compileRequest("\"wide\"", kWinCmd, kWinHeight, win1), 0);
    EvaluateValue(*ctx, kWinCmd, rel(kWinHeight), 0, win1);
    EXPECT_EQ(countErrors(block()), 1);
    EXPECT_EQ(inForce(kWinCmd, win1, kWinHeight), kMarkNoDefault);

    // REQUIRED is stored as such and asks for the component to be processed.
    componentRec(*ctx, win1).flags() = 0;
    clearErrors(block());
    ASSERT_GT(compileRequest("required", kWinCmd, kWinHeight, win1), 0);
    EvaluateValue(*ctx, kWinCmd, rel(kWinHeight), 0, win1);
    EXPECT_EQ(inForce(kWinCmd, win1, kWinHeight), kMarkRequired);
    EXPECT_EQ(flags() / 128 % 4, 1);

    // A value reading itself reads its previous value; two values reading
    // each other are a circularity.
    ASSERT_GT(compileRequest("Local(\"WIDTH\") + 1", kWinCmd, kWinWidth, win1), 0);
    set(kWinCmd, win1, kWinWidth, 0, 6, ctx->ia[s + length]);
    ctx->ia[s + 2 * length] = realWord(7.0f);
    ClearChangeLog(*ctx); // unlogged: the value in force is saved first
    EvaluateValue(*ctx, kWinCmd, rel(kWinWidth), 0, win1);
    // 7 + 1 = 8: the read of WIDTH inside its own expression finds the 7 that was in force, and is
    // not taken for a circularity.
    EXPECT_FLOAT_EQ(REALVIEW(inForce(kWinCmd, win1, kWinWidth)), 8.0f);
    // HEIGHT and WIDTH now need each other, so neither can be finished first. The evaluation has
    // to notice this instead of recursing without end.
    ASSERT_GT(compileRequest("Local(\"HEIGHT\")", kWinCmd, kWinWidth, win1), 0);
    ASSERT_GT(compileRequest("Local(\"WIDTH\")", kWinCmd, kWinHeight, win1), 0);
    clearErrors(block());
    EXPECT_EQ(EvaluateComponentExpressions(*ctx, kWinCmd, win1), 1);
    EXPECT_EQ(errorMessage(block().errors[0]), "Expression Evaluation Error: Circularity error");
}

TEST_F(ExprLanguage, ExpressionThroughTheSetValueRequest)
{
    BDLRequestBlock& rb = block();
    const std::string source = "Parent(\"WIDTH\") * 0.25";
    // Request 13 sets a value. With status 6 its argument is an expression text, whose length goes
    // in arg5 as for request 1.
    rb.requestCode = 13;
    rb.arg1 = kWinCmd;
    rb.arg2 = rel(kWinWidth);
    rb.arg3 = 0;
    rb.arg4 = win1;
    rb.arg5 = static_cast<std::int32_t>(source.size());
    rb.arg6 = 6;
    rb.arg7 = 0;
    rb.arg8 = 1;
    rb.arg9 = 1;
    std::memcpy(rb.exprText, source.data(), source.size());
    bdlexpglobalfunc(*ctx);
    EXPECT_EQ(rb.result, 2);
    EXPECT_FLOAT_EQ(REALVIEW(inForce(kWinCmd, win1, kWinWidth)), 10.0f);
    // The expression gives 40 * 0.25 = 10, the number WIDTH had before, so it is the status and
    // not the value that shows the expression was attached.
    EXPECT_EQ(dataStatus(ctx->ia[pos(kWinCmd, win1, kWinWidth, 0)]), 6);
}

// ------------------------------------------------------------- change log

TEST_F(ExprLanguage, ChangeLogKeepsEachValueOnce)
{
    ClearChangeLog(*ctx);
    // LogChange answers 1 for a new entry and 0 when nothing is added. The key is the command,
    // keyword, element and component together, so two elements of one list are two entries.
    EXPECT_EQ(LogChange(*ctx, kWallCmd, rel(kWidth), 0, w1, 5, 0), 1);
    EXPECT_EQ(LogChange(*ctx, kWallCmd, rel(kWidth), 0, w1, 5, 0), 0);
    EXPECT_EQ(LogChange(*ctx, kWallCmd, rel(kWidth), -1, w1, 5, 0), 0); // elements <= 0 are one
    EXPECT_EQ(LogChange(*ctx, kSch, rel(kValues), 2, sch, 5, 0), 1);
    EXPECT_EQ(LogChange(*ctx, kSch, rel(kValues), 3, sch, 5, 0), 1);
    EXPECT_EQ(LogChange(*ctx, 28, 9991, 0, 2, 5, 0), 1);
    EXPECT_EQ(changeEntry(*ctx, 1).symbol, kW1);
    // A parameter has no component symbol, so its number is stored negated: parameter 2 becomes
    // -2.
    EXPECT_EQ(changeEntry(*ctx, 4).symbol, -2); // a parameter
    // Entries count from 1 in the order they were logged, which leaves 0 free to mean not found.
    EXPECT_EQ(FindChange(*ctx, kSch, rel(kValues), 3, sch), 3);
    EXPECT_EQ(FindChange(*ctx, kSch, rel(kValues), 4, sch), 0);

    exprState(*ctx).evaluationMode = 0; // a full rebuild logs nothing
    EXPECT_EQ(LogChange(*ctx, kWallCmd, rel(kWidth), 0, w2, 5, 0), 0);
    // Logging has to be on again before the loop below, which would otherwise add nothing.
    exprState(*ctx).evaluationMode = 1;

    // The elements from 100 on are not in the log yet, so each call fills a new entry until the
    // log is full.
    for (std::int32_t i = changeCount(*ctx); i < kChangeLogEntries; ++i)
        LogChange(*ctx, kSch, rel(kValues), 100 + i, sch, 5, 0);
    EXPECT_EQ(changeCount(*ctx), kChangeLogEntries);
    // This value was turned away earlier and is not in the log, so the 0 here comes from the full
    // log and not from a duplicate.
    EXPECT_EQ(LogChange(*ctx, kWallCmd, rel(kWidth), 0, w2, 5, 0), 0);
}

TEST_F(ExprLanguage, UndoPutsTheOldValueBack)
{
    BDLRequestBlock& rb = block();
    test::fillSetValue(rb, kWallCmd, rel(kWidth), w1, 55.0f);
    rb.arg9 = 1; // a fresh log
    bdlexpglobalfunc(*ctx);
    // Without a change in the log, the undo steps below would have nothing to put back.
    ASSERT_NE(rb.result, 0) << errorMessage(rb.errors[0]);
    EXPECT_FLOAT_EQ(REALVIEW(inForce(kWallCmd, w1, kWidth)), 55.0f);
    EXPECT_EQ(changeCount(*ctx), 1);

    rb.requestCode = 16;
    // Keeping leaves both the new value and the log entry in place, and so the second request can
    // still undo the change.
    rb.arg7 = 1; // keep
    bdlexpglobalfunc(*ctx);
    EXPECT_FLOAT_EQ(REALVIEW(inForce(kWallCmd, w1, kWidth)), 55.0f);
    rb.arg7 = 0;
    bdlexpglobalfunc(*ctx);
    EXPECT_FLOAT_EQ(REALVIEW(inForce(kWallCmd, w1, kWidth)), 40.0f);
    EXPECT_EQ(dataStatus(ctx->ia[pos(kWallCmd, w1, kWidth, 0)]), 5);
    // Undoing uses up the log, and a second undo would find nothing to restore.
    EXPECT_EQ(changeCount(*ctx), 0);
}

TEST_F(ExprLanguage, TraceFileFollowsEvaluationsAndErrors)
{
    // Must outlive the reads of the trace, because the file lies inside this directory.
    test::ScratchDir dir;
    const std::string path = (dir.path() / "trace.txt").string();
    BDLRequestBlock& rb = block();
    rb.requestCode = 27;
    rb.arg1 = 2;
    rb.arg2 = 1;
    rb.arg9 = 1;
    // The request gets no length for the path, so the zeros both end it and remove what an earlier
    // text left in the buffer.
    std::memset(rb.exprText, 0, 300);
    std::memcpy(rb.exprText, path.data(), path.size());
    bdlexpglobalfunc(*ctx);
    // The file exists as soon as tracing is switched on, before anything has been evaluated.
    ASSERT_TRUE(std::filesystem::exists(path));

    // Compiling successfully writes no line; only evaluations and errors do. The last request
    // fails in the parse and so leaves an error line with no evaluation line before it.
    ASSERT_GT(compileRequest("Parent(\"WIDTH\") / 2", kWinCmd, kWinWidth, win1), 0);
    EvaluateValue(*ctx, kWinCmd, rel(kWinWidth), 0, win1);
    ASSERT_GT(compileRequest("1 / 0", kWinCmd, kWinHeight, win1), 0);
    EvaluateValue(*ctx, kWinCmd, rel(kWinHeight), 0, win1);
    compileRequest("1 +", kWinCmd, kWinHeight, win1);
    // Read while tracing is still on, so each line must have reached the file by the time its
    // request returns. Keyword names are padded with blanks, and these count in the comparison.
    EXPECT_EQ(test::readFile(path),
        "  Evaluating WINDOW 'WIN1'  WIDTH               \n"
        "  Setting -- WINDOW 'WIN1'  WIDTH                 => (float) 20\n"
        "  Evaluating WINDOW 'WIN1'  HEIGHT              \n"
        "  ***** ERROR ***** Expression Evaluation Error: Division by zero\n"
        "  ***** ERROR ***** evaluating WINDOW 'WIN1'  HEIGHT              \n"
        "  ***** ERROR ***** Expression Parsing Error: Syntax error near '1 +'\n");

    rb.requestCode = 27;
    rb.arg1 = 0; // off: nothing more is written
    bdlexpglobalfunc(*ctx);
    compileRequest("1 +", kWinCmd, kWinHeight, win1);
    // The same six lines as before, although the request above failed once more.
    EXPECT_EQ(test::readLines(path).size(), 6u);
}

TEST_F(ExprLanguage, MirrorSuffixesComeWithTheRequestText)
{
    BDLRequestBlock& rb = block();
    rb.requestCode = 29;
    // The text is a fixed field filled with blanks: the long suffix starts at 0 and the short one
    // at 100. Trailing blanks are dropped when the suffixes are stored, but the leading one
    // belongs to the suffix and stays.
    std::memset(rb.exprText, ' ', 120);
    std::memcpy(rb.exprText, " - Spiegel", 10);
    std::memcpy(rb.exprText + 100, " - S", 4);
    bdlexpglobalfunc(*ctx);
    EXPECT_EQ(rb.result, 1);
    EXPECT_STREQ(exprState(*ctx).mirrorSuffix.data(), " - Spiegel");
    EXPECT_STREQ(exprState(*ctx).mirrorShortSuffix.data(), " - S");
    std::memset(rb.exprText, ' ', 120);
    // A blank field replaces the stored suffix with an empty one; the earlier suffix is not kept.
    bdlexpglobalfunc(*ctx);
    EXPECT_STREQ(exprState(*ctx).mirrorSuffix.data(), "");
}

} // namespace
} // namespace parsek::expr
