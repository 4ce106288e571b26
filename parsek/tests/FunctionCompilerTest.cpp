// The user FUNCTION compiler: the code each statement gives, the finished
// records, the error catalogue, and a FUNCTION block read with the office
// building, which leaves the model as it was and reaches the data file.
#include "expr/function/FunctionCompiler.h"
#include "expr/function/FunctionBlock.h"

#include "control/RunSetup.h"
#include "expr/Engine.h"
#include "stdfile/StdCheck.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace parsek::fn {
namespace {

namespace fs = std::filesystem;

// Checks the FUNCTION compiler both alone and behind the reader. The FunctionCode tests give cards
// straight to a compiler built on a small table of globals and one parameter, then look at its
// code words, constants, errors or finished record. There begin and calculate come first, then
// bindings, then cards, and flush or finish must follow the last card before the results are read.
// The FunctionInput and OfficeFunction tests write an input to a scratch folder, run the whole
// reader on it and look at the listing, the compiled records and, for the office, the data file.
GlobalVariable global(const std::string& name, Word value, Word type, Word protection)
{
    GlobalVariable g;
    std::string padded = name;
    // A name fills four words of four characters, so it is padded with blanks to 16 first: "FIXED"
    // becomes "FIXE", "D   " and two blank words. A longer name would be cut.
    padded.resize(16, ' ');
    for (std::size_t i = 0; i < 4; ++i)
        g.name[i] = packWord(std::string_view(padded).substr(4 * i, 4));
    g.value = value;
    g.type = type;
    g.protection = protection;
    return g;
}

// The globals differ so that the tests can tell their treatment apart: FIXED, with protection -1,
// may not be assigned to (error 61), STORED, of type 2, is stored with "P=" where a local takes
// "=", and SCH-PTR is accepted as a schedule while ZONE-TEMP is refused (error 64).
FunctionTable table()
{
    FunctionTable t;
    t.globals = {global("ZONE-TEMP", 120, 1, 0), global("SCH-PTR", 3, 1, 0), global("FIXED", 130, 1, -1),
        global("STORED", 140, 2, 0)};
    std::sort(t.globals.begin(), t.globals.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    // Five words and eight more for each global: 5 + 8 * 4 = 37 here. It is worked out from the
    // list, so a global added above is counted.
    t.recordWords = 5 + 8 * static_cast<std::int32_t>(t.globals.size());
    return t;
}

// FACTOR is the one parameter known, and the compiler puts its value into the code as a constant,
// "LD #4". Other names give nullopt and are left for the compiler to take as variables.
std::optional<ParameterValue> parameters(std::string_view name)
{
    if (name == "FACTOR")
        return ParameterValue{true, 4.0f, {}};
    return std::nullopt;
}

class FunctionCode : public ::testing::Test
{
protected:
    FunctionCompiler compiler{table(), parameters};

    // Opens the function FN at level 2, the level FinishedRecords finds again in word 9 of the
    // body, and moves on to its statements. Bindings in these tests are made after this call.
    void start()
    {
        compiler.begin("FN", 2, 1);
        compiler.calculate();
    }
    // The code of statements (one per card), each word as "OP operand",
    // operands named while compiling: a symbol by its name, a constant as
    // #value, others as numbers.
    std::vector<std::string> code(std::initializer_list<std::string> statements, bool begin = true)
    {
        // A caller that has to bind a name before the statement starts the compiler itself and
        // passes false, since a second begin would open the function anew.
        if (begin)
            start();
        std::int32_t line = 10;
        // Six blanks put the statement in column 7, as in fixed-form Fortran: columns 1 to 5 are
        // for a statement number and column 6 for a continuation mark.
        for (const std::string& s : statements)
            compiler.card("      " + s, line++);
        // The next card may continue a statement, so the last one is known to be complete only
        // here; code() must not be read earlier.
        compiler.flush();
        std::vector<std::string> out;
        for (const Word w : compiler.code()) {
            // The operand's sign picks its table: n above 0 is symbol n and n below 0 is constant
            // -n, both counted from 1, so -2 reads constants()[1]. Zero leaves the operation bare,
            // as for the "/" that divides one temporary by another.
            const std::int32_t op = operationOf(w), operand = operandOf(w);
            std::string text = opInfo(op).name;
            // Each statement opens with a NOOP. They are left out to keep the expected lists
            // short, but positions held in operands still count them.
            if (op == kNoop)
                continue;
            // The operand of these operations is a number in its own right, such as a code
            // position or a unit, and must not be looked up as a symbol.
            if (op == kGoto || op == kIfGo || op == kUnit || op == kPrint || op == kRead || op == kWrite ||
                op == kRewind || op == kEndFile)
                text += " " + std::to_string(operand);
            else if (operand > 0)
                text += " " + trimmedName(compiler.symbols()[static_cast<std::size_t>(operand - 1)].name());
            else if (operand < 0) {
                char number[32];
                std::snprintf(number, sizeof number, " #%g",
                    static_cast<double>(compiler.constants()[static_cast<std::size_t>(-operand - 1)]));
                text += number;
            }
            out.push_back(text);
        }
        return out;
    }
    static std::string trimmedName(std::string s)
    {
        // For a name of blanks alone find_last_not_of gives npos, and npos + 1 is 0, so the whole
        // text is erased.
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    // The codes in the order they were reported, which lets a test check the sequence as well as
    // the set.
    std::vector<std::int32_t> errorCodes()
    {
        std::vector<std::int32_t> out;
        for (const auto& e : compiler.errors)
            out.push_back(e.code);
        return out;
    }
};

TEST_F(FunctionCode, StatementsTranslate)
{
    using Lines = std::vector<std::string>;
    // The code works on a running value: LD starts one, an operation with an operand applies that
    // operand to it, and one without joins the two values before it. What binds tighter goes
    // first, so B - (C * D) loads C, multiplies by D and then needs the reversed "R- B" to take
    // the product from B. A plain argument is passed with ", X", a computed one with a bare ",".
    const std::vector<std::pair<std::string, Lines>> cases = {
        {"A = B + C", {"LD B", "+ C", "= A"}},
        {"A = B - (C * D)", {"LD C", "* D", "R- B", "= A"}},
        {"A = B * C + D", {"LD B", "* C", "+ D", "= A"}},
        {"A = B + C * D", {"LD C", "* D", "+ B", "= A"}},
        {"A = (B + C) / (D - E)", {"LD B", "+ C", "LD D", "- E", "/", "= A"}},
        {"A = B / C / D", {"LD B", "/ C", "/ D", "= A"}},
        {"A = B ** 2", {"LD B", "** #2", "= A"}},
        {"A = -B", {"U- B", "= A"}},
        {"X = 2.5", {"LD #2.5", "= X"}},
        {"Y = SIN(X)", {", X", "CALL SIN", "= Y"}},
        {"Y = AMAX(X, 2.0 * Z)", {", X", "LD #2", "* Z", ",", "CALL AMAX", "= Y"}},
        {"Y = FACTOR * X", {"LD #4", "* X", "= Y"}},
        // Worked by hand: the comparison with the temporary on its right is
        // turned round, A .GT. (B+C) being (B+C) .LT. A.
        {"L = A .GT. (B + C)", {"LD B", "+ C", "LT. A", "= L"}},
        {"L = (B + C) .GE. A", {"LD B", "+ C", "GE. A", "= L"}},
        {"L = A .LT. B .AND. C .EQ. D", {"LD A", "LT. B", "LD C", "EQ. D", "AND.", "= L"}},
        {"L = .NOT. (A .GT. B)", {"LD A", "GT. B", "NOT.", "= L"}},
        {"ZONE-TEMP = 1", {}}, // a name with "-" is ZONE minus TEMP: no target (error 23)
        {"STORED = X", {"LD X", "P= STORED"}},
        {"RETURN", {"RET"}},
        {"STOP", {"STOP"}},
        {"REWIND 7", {"REW 7"}},
        {"ENDFILE 7", {"EOF 7"}},
    };
    for (const auto& [statement, expected] : cases) {
        // Symbols, constants and errors pile up in a compiler, so each case gets a new one;
        // otherwise operand numbers would depend on the cases before it.
        FunctionCompiler fresh{table(), parameters};
        compiler = std::move(fresh);
        // This name has to be bound to its global between begin and the card, so the case calls
        // start() here and has code() skip it.
        if (statement == "STORED = X") {
            start();
            ASSERT_TRUE(compiler.assignGlobal("STORED", "STORED"));
        }
        EXPECT_EQ(code({statement}, statement != "STORED = X"), expected) << statement;
    }
}

TEST_F(FunctionCode, IfGotoPointsBehindTheControlledStatement)
{
    const auto lines = code({"IF (A .GT. B) GOTO 10", "X = 1", "10 CONTINUE"});
    // NOOP LD GT. IFGO GOTO | NOOP LD = | NOOP
    EXPECT_EQ(lines, (std::vector<std::string>{"LD A", "GT. B", "IFGO 6", "GOTO 1", "LD #1", "= X"}));
    // Operands count code words from 1, code() from 0. IFGO at index 3 is word 4 and the GOTO it
    // controls word 5, so 6 is the NOOP that opens "X = 1". The GOTO's own 1 is not yet a
    // position: statement 10 stands at word 9, and jumps get their targets in finish.
    EXPECT_EQ(operationOf(compiler.code()[3]), kIfGo);
    EXPECT_EQ(operandOf(compiler.code()[3]), 6);
}

TEST_F(FunctionCode, FinishedRecords)
{
    start();
    // Bound but never used, so finish must drop it. X, met later, then becomes symbol 1, and the
    // code has to be renumbered to match.
    ASSERT_TRUE(compiler.assignNumber("UNUSED", 3.0f));
    compiler.card("      GOTO 20", 1);
    compiler.card("      STOP", 2);
    compiler.card("   20 X = 1.5 + 2.5 + 3.5", 3);
    // card returns true for the END card, which closes the function's statements.
    EXPECT_TRUE(compiler.card("      END", 4));
    const CompiledFunction f = compiler.finish(1);
    EXPECT_TRUE(compiler.errors.empty());
    const auto& b = f.body;
    ASSERT_GE(b.size(), 15u);
    // The body opens with 15 words of counts and other header data: word 4 is the length of the
    // whole record, 6 the number of constants, 7 the number of code words and 10 the number of
    // symbols. The symbol table follows with eight words a symbol, and then the code.
    const std::int32_t s = b[10], nCode = b[7], nLit = b[5], c = b[6];
    EXPECT_EQ(s, 1); // X alone: UNUSED and the built-in functions go
    EXPECT_EQ(c, 3);
    EXPECT_EQ(nLit, 1);
    // A symbol costs nine words, eight in the table and one for its initial value at the end of
    // the record. Here that makes 9 + nCode + 1 + 3 + 16, or nCode + 29.
    EXPECT_EQ(b[4], 9 * s + nCode + nLit + c + 16);
    EXPECT_EQ(static_cast<std::int32_t>(b.size()), b[4]);
    // The short record that goes with the body: finish's argument, then the body's length in
    // words.
    EXPECT_EQ(f.countRecord, (std::vector<Word>{1, b[4]}));
    EXPECT_EQ(b[9], 2); // the level
    const std::vector<Word> code(b.begin() + 15 + 8 * s, b.begin() + 15 + 8 * s + nCode);
    // NOOP 1, GOTO | NOOP 2, STOP | NOOP 3 (target 5), LD, +, +, =, END
    EXPECT_EQ(code[1], 25601314); // GOTO 20, label 20 at code position 5
    EXPECT_EQ(code[4], codeWord(3, 25));
    // With c constants, number i becomes i - (c + 1): 1.5 is 1 - 4 = -3 and 3.5 is 3 - 4 = -1. A
    // change to the order of the constants must change these operands with it.
    EXPECT_EQ(code[5], codeWord(-3, 20)); // constants 1, 2, 3 become -3, -2, -1
    EXPECT_EQ(code[6], codeWord(-2, 1));
    EXPECT_EQ(code[7], codeWord(-1, 1));
    EXPECT_EQ(code[8], codeWord(1, 19));
    EXPECT_EQ(code.back(), codeWord(0, 26));
    EXPECT_EQ(b.back(), 0); // X's initial value
    // The listing shows the kept symbols only.
    ASSERT_GE(f.listing.size(), 3u);
    // The title is 25 characters between two rules of 45, 115 in all, the width of the closing
    // rule.
    EXPECT_EQ(f.listing[1], std::string(45, '-') + " S Y M B O L   T A B L E " + std::string(45, '-'));
    EXPECT_EQ(f.listing[2], " X        **LOCAL*");
    EXPECT_EQ(f.listing.back(), std::string(115, '-'));
}

TEST_F(FunctionCode, OnlyConstantAndEmptyTables)
{
    start();
    compiler.card("      X = 2.5", 1);
    // No END card was given: finish closes the last statement and the function by itself.
    CompiledFunction f = compiler.finish(3);
    EXPECT_EQ(f.countRecord[0], 3);
    const std::int32_t s = f.body[10];
    const std::vector<Word> code(f.body.begin() + 15 + 8 * s, f.body.begin() + 15 + 8 * s + f.body[7]);
    // By the same renumbering a single constant is 1 - 2 = -1, so its operand does not change.
    EXPECT_EQ(code[1], codeWord(-1, 20)); // LD, the only constant
    EXPECT_EQ(code[2], codeWord(1, 19)); // =, X's new number

    FunctionCompiler empty{table(), parameters};
    empty.begin("EMPTY", 1, 1);
    empty.calculate();
    empty.card("      STOP", 1);
    f = empty.finish(0);
    // finish was given 0, yet the count goes out as 1; the 3 above was passed on as it was.
    EXPECT_EQ(f.countRecord[0], 1);
    // A function without symbols still gets one entry, so the symbol table is never empty. The
    // entry has a blank name, the kind local in its word 3 and the initial value 0, and it is kept
    // out of the listing.
    EXPECT_EQ(f.body[10], 1); // one blank local
    EXPECT_EQ(f.body[15], kBlankWord);
    EXPECT_EQ(f.body[15 + 3], kLocal);
    EXPECT_EQ(f.body.back(), 0);
    EXPECT_TRUE(f.listing.empty()); // nothing to list
}

TEST_F(FunctionCode, ErrorCatalogue)
{
    struct Case
    {
        std::vector<std::string> cards;
        std::int32_t error;
    };
    // Some cases differ in one detail. FORMAT without a statement number is 25, but with a number
    // and no brackets it is 4. PRINT with no format number is 29, and with the number of a
    // statement that is not a FORMAT it is 30. In "A .GT. B + C .GT. D" the sum binds first, which
    // leaves two comparisons in a row, error 62. The quoted text refused with 18 has 17 letters.
    const std::vector<Case> cases = {
        {{"      GOTO X"}, 6},
        {{"      GOTO 10, 5"}, 5},
        {{"      CONTINUE 5"}, 7},
        {{"      RETURN 5"}, 8},
        {{"      IF A .GT. B"}, 9},
        {{"      Y = X(2)"}, 10},
        {{"      Y = SIN + 1"}, 11},
        {{"      Y = (A"}, 13},
        {{"      A B"}, 14},
        {{"      Y = A +"}, 15},
        {{"      Y = A)"}, 20},
        {{"      L = A .AND. B"}, 22},
        {{"      5 = A"}, 23},
        {{"      L = A .GT. B + C .GT. D"}, 62},
        {{"      FORMAT (F10.2)"}, 25},
        {{"      PRINT X"}, 29},
        {{"   10 X = 1", "      PRINT 10, X"}, 30},
        {{"      READ 5"}, 67},
        {{"      REWIND X"}, 68},
        {{"   1X X = 1"}, 2},
        {{"   10 X = 1", "   10 Y = 1"}, 1},
        {{"      FIXED = 1"}, 61},
        {{"      GOTO 10"}, 24},
        {{"      X = 1 + * 2"}, 15},
        {{"      X = 'ABCDEFGHIJKLMNOPQ'"}, 18},
        {{"      XYZ"}, 14},
        {{"      WHAT(1)"}, 14},
        {{"   10 FORMAT F10.2"}, 4},
    };
    for (const Case& c : cases) {
        FunctionCompiler fresh{table(), parameters};
        compiler = std::move(fresh);
        start();
        // Bound for every case though one uses it. The binding itself must report nothing, or its
        // error would stand first in all of them; only the assignment to it is refused.
        compiler.assignGlobal("FIXED", "FIXED");
        std::int32_t line = 1;
        for (const std::string& card : c.cards)
            compiler.card(card, line++);
        // A jump to a statement number that no card defines, error 24, can be told only when all
        // cards are in, so the errors are read after finish.
        compiler.finish(1);
        ASSERT_FALSE(compiler.errors.empty()) << c.cards.back();
        // Only the first error is compared, as one bad statement may set off others.
        EXPECT_EQ(compiler.errors.front().code, c.error) << c.cards.back();
    }
    EXPECT_EQ(functionErrorText(24), "STATEMENT NUMBER");
    // A code without a text of its own comes back as its number.
    EXPECT_EQ(functionErrorText(75), "75");
}

TEST_F(FunctionCode, AssignErrors)
{
    start();
    EXPECT_FALSE(compiler.assignNumber("2X", 1.0f));
    EXPECT_FALSE(compiler.assignNumber("A.B", 1.0f));
    EXPECT_TRUE(compiler.assignNumber("A", 1.0f));
    EXPECT_FALSE(compiler.assignNumber("A", 2.0f));
    EXPECT_FALSE(compiler.assignGlobal("G", "NOPE"));
    EXPECT_FALSE(compiler.assignSchedule("S", "ZONE-TEMP"));
    // A refused binding leaves its name free: S failed on the line above and is bound here, and T
    // is bound below after two refusals.
    EXPECT_TRUE(compiler.assignSchedule("S", "SCH-PTR"));
    EXPECT_FALSE(compiler.assignTable("T", {{1, 1}, {1, 2}}));
    EXPECT_FALSE(compiler.assignTable("T", {{1, 1}}));
    EXPECT_TRUE(compiler.assignTable("T", {{1, 1}, {2, 4}}));
    EXPECT_TRUE(compiler.assignScheduleName("N", "Occ WD"));
    // One code for each refusal, in order: a name that starts with a digit and one with a point in
    // it (46), A bound twice (33), an unknown global (35), a global that cannot serve as a
    // schedule (64), a table whose first values do not rise (58) and a table of one pair (59).
    EXPECT_EQ(errorCodes(), (std::vector<std::int32_t>{46, 46, 33, 35, 64, 58, 59}));
    EXPECT_EQ(functionLevel("E-W"), 3);
    EXPECT_EQ(functionLevel("EXTERIOR-WALL"), 3);
    // 0 stands for a word that is not a level.
    EXPECT_EQ(functionLevel("ROOF"), 0);
}

TEST_F(FunctionCode, ContinuationCards)
{
    start();
    compiler.card("      X = 1", 1);
    // The 1 in column 6 is the continuation mark, so each card adds just "+1". With the first card
    // they make 17, one more than a statement may have, and the last gives error 69.
    for (int i = 0; i < 16; ++i)
        compiler.card("     1+1", 2 + i);
    compiler.flush();
    ASSERT_EQ(errorCodes(), (std::vector<std::int32_t>{69}));
    // Equal values share one constant, so the sixteen ones that were read take a single entry.
    EXPECT_EQ(compiler.constants().size(), 1u); // 1 + 1 + ... over 16 cards, the 17th left out
}

TEST(CodeTable, ClearedUpToItsEndWord)
{
    struct Case
    {
        std::vector<Word> words;
        std::size_t table; // the words the table spans
        std::vector<Word> cleared;
    };
    const std::vector<Case> cases = {
        {{5, 7, kCodeTableEnd, 9}, 4, {0, 0, 0, 9}},
        {{kCodeTableEnd, 4}, 2, {0, 4}}, // the end word first: it alone is cleared
        {{3, 4, 8}, 2, {0, 0, 8}}, // no end word: the table alone is cleared
    };
    // Taken by copy, since CLRTOEND writes into the words and the cases are const.
    for (Case c : cases) {
        std::int32_t count = 12;
        // The span covers the table alone, so the word behind it shows whether clearing ran too
        // far. The count starts at 12 to prove that it is set to 0.
        CLRTOEND(std::span(c.words).first(c.table), count);
        EXPECT_EQ(c.words, c.cleared);
        EXPECT_EQ(count, 0);
    }
}

// ---------------------------------------------- blocks read from an input

class FunctionInput : public ::testing::Test
{
protected:
    // Reads a one-room building with a parameter, the blocks after the END
    // of its input section and a COMPUTE; READ_BDL's result.
    std::int32_t read(const std::string& blocks)
    {
        // These six lines come before the blocks and count in the line numbers of messages, so a
        // line added here shifts the numbers the tests expect.
        std::ofstream(dir.path() / "fn.inp") << "INPUT LOADS ..\n"
                                                "RUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..\n"
                                                "\"F1\" = FLOOR ..\n"
                                                "\"Room\" = SPACE WIDTH = 10 DEPTH = 10 HEIGHT = 10 ..\n"
                                                "PARAMETER FACTOR = 4 ..\n"
                                                "END ..\n"
                                             << blocks << "COMPUTE LOADS ..\nSTOP ..\n";
        std::ofstream(dir.path() / "user.lib") << "";
        // A new context for each read, so that no function or count is left from an earlier one.
        ctx = std::make_unique<ParsekContext>();
        ctx->setHost(&host);
        initBdl(*ctx);
        ctx->block.words[0] = 1;
        test::setRunIn(ctx->block, dir.path(), "fn.inp");
        return test::readIn(*ctx, dir.path());
    }
    std::string listing() { return test::readFile(dir.path() / "fn.BDL"); }
    // The body records of the functions compiled.
    std::vector<std::vector<Word>> bodies()
    {
        std::vector<std::vector<Word>> out;
        const auto& records = exprState(*ctx).compiledFunctions;
        // Each function leaves two records, its count record and then its body, so the bodies
        // stand at the odd indexes.
        for (std::size_t i = 1; i < records.size(); i += 2)
            out.push_back(records[i]);
        return out;
    }
    test::ScratchDir dir;
    test::RecordingHost host;
    std::unique_ptr<ParsekContext> ctx;
};

// The header words in either order, "=" optional, a level by its short or
// full name and kept for the next block, and every kind of binding, the
// last a TABLE that ends the command.
TEST_F(FunctionInput, HeadersAndBindingsOfASeriesOfBlocks)
{
    const std::int32_t clean = read("FUNCTION NAME = WALL-FN LEVEL = E-W ..\n"
                                    "ASSIGN K = 2.5 F = FACTOR N = SCHEDULE-NAME (\"Occ WD\")\n"
                                    "       T = TABLE (0, 1) (10, FACTOR) ..\n"
                                    "CALCULATE ..\n"
                                    "      Y = K + F + T + N\n"
                                    "END-FUNCTION ..\n"
                                    "FUNCTION LEVEL WINDOW NAME SECOND ..\n"
                                    "CALCULATE ..\n"
                                    "      X = 1\n"
                                    "END-FUNCTION ..\n"
                                    "FUNCTION NAME = THIRD ..\n"
                                    "CALCULATE ..\n"
                                    "      X = 2\n"
                                    "END-FUNCTION ..\n");
    const std::string text = listing();
    EXPECT_EQ(clean, 0) << text;
    EXPECT_EQ(ctx->run.main.stepCount, 1); // the COMPUTE after the blocks
    const auto functions = bodies();
    ASSERT_EQ(functions.size(), 3u) << text;
    const std::vector<std::pair<std::string, std::int32_t>> expected = {
        {"WALL-FN         ", 3}, {"SECOND          ", 6}, {"THIRD           ", 6}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // The name is the first four words of the body, padded with blanks to 16 characters.
        EXPECT_EQ(unpackText(WordsIn(functions[i].data(), 4), 16), expected[i].first);
        // E-W is level 3 and WINDOW 6. The third block names no level and so shows the 6 of the
        // block before it.
        EXPECT_EQ(functions[i][9], expected[i].second) << expected[i].first; // the level
    }
    // The first function's symbols as its listing shows them.
    for (const char* symbol :
        {"F        **LOCAL*", "K        **LOCAL*", "N        (SCH-NM)", "T        (TABLE) ", "Y        **LOCAL*"})
        EXPECT_NE(text.find(symbol), std::string::npos) << symbol << "\n" << text;
    EXPECT_EQ(functions[0][6], 4); // constants: the pairs 0, 1, 10, 4 (K and F hold their values)
}

// An error the compiler finds is an error of the input: READ_BDL counts it,
// the listing's summary says so and no simulation is asked for.
TEST_F(FunctionInput, ACompilerErrorNeverReadsAsClean)
{
    const std::int32_t result = read("FUNCTION NAME = BAD ..\n"
                                     "CALCULATE ..\n"
                                     "      GOTO 10\n"
                                     "END-FUNCTION ..\n");
    const std::string text = listing();
    EXPECT_EQ(result, 1) << text;
    EXPECT_NE(text.find("--ERROR--  STATEMENT NUMBER 10  MISSING, SEE LINE 9"), std::string::npos) << text;
    EXPECT_NE(text.find("    1 ABORT-LEVEL DIAGNOSTICS"), std::string::npos) << text;
    EXPECT_EQ(ctx->run.main.stepCount, 0);
}

// ---------------------------------------------- the office building

class OfficeFunction : public ::testing::Test
{
protected:
    std::unique_ptr<ParsekContext> read(const std::string& block)
    {
        const fs::path data = fs::path(PARSEK_TEST_DATA) / "office";
        // The two variants get folders of their own, so the listing and data file of one read are
        // not overwritten by the next.
        const fs::path dir = scratch.path() / (block.empty() ? "plain" : "function");
        fs::create_directories(dir);
        for (const char* f : {"office-materials.inc", "user.lib"})
            fs::copy_file(data / f, dir / f, fs::copy_options::overwrite_existing);
        std::string input = test::readFile(data / "office.inp");
        const std::size_t at = input.find("COMPUTE LOADS ..");
        EXPECT_NE(at, std::string::npos);
        // The block goes behind the building's input and ahead of the COMPUTE, whose step count
        // then shows that reading went on after END-FUNCTION.
        input.insert(at, block);
        std::ofstream(dir / "office.inp") << input;
        auto ctx = std::make_unique<ParsekContext>();
        ctx->setHost(&host);
        initBdl(*ctx);
        ctx->block.words[0] = 1;
        test::setRunNames(ctx->block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/", dir.string() + "/",
            "office.inp", (dir / "user.lib").string());
        const fs::path cwd = fs::current_path();
        fs::current_path(dir);
        result = readBdl(*ctx);
        fs::current_path(cwd);
        return ctx;
    }
    std::string listing(const std::string& folder) { return test::readFile(scratch.path() / folder / "office.BDL"); }
    test::ScratchDir scratch;
    // Holds the result of the latest read only.
    std::int32_t result = -1;
    test::RecordingHost host;
};

TEST_F(OfficeFunction, AFunctionBlockLeavesTheModelAsItWas)
{
    const std::string block = "FUNCTION NAME = SHADE-FN LEVEL = SPACE ..\n"
                              "ASSIGN FACTOR = 0.5  LIMIT = TABLE (0, 1) (10, 2) ..\n"
                              "CALCULATE ..\n"
                              "C     a comment card\n"
                              "      X = FACTOR * 2.0\n"
                              "      IF (X .GT. 1.0) GOTO 10\n"
                              "      X = 1.0\n"
                              "   10 CONTINUE\n"
                              "      END\n"
                              "END-FUNCTION ..\n";
    const auto plain = read("");
    const auto withFunction = read(block);
    // The block ends with END-FUNCTION: the commands after it are read
    // (COMPUTE asks for the loads step) and the listing reports nothing.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(withFunction->run.main.stepCount, 1);
    const std::string text = listing("function");
    for (const char* diagnostic : {"*ERROR*", "*WARNING*", "-CAUTION-", "--ERROR--"})
        EXPECT_EQ(text.find(diagnostic), std::string::npos) << diagnostic << "\n" << text;
    EXPECT_NE(text.find(" S Y M B O L   T A B L E "), std::string::npos) << text;
    // The lengths must agree before the words are compared: the loop runs to the end of the plain
    // array, so words added by the block would otherwise go unseen. The work array counts from 1.
    ASSERT_EQ(plain->ia.nextFree(), withFunction->ia.nextFree());
    for (std::int32_t p = 1; p <= plain->ia.nextFree(); ++p)
        ASSERT_EQ(plain->ia[p], withFunction->ia[p]) << "work-array word " << p;
    EXPECT_EQ(plain->tables.symbolControl, withFunction->tables.symbolControl);
    EXPECT_EQ(plain->tables.commandTable, withFunction->tables.commandTable);

    // The compiled function closes the data file, after the ECONOMICS part.
    const auto& records = exprState(*withFunction).compiledFunctions;
    // One function gives two records, with its body second.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1][9], 2); // level SPACE
    EXPECT_EQ(unpackText(WordsIn(records[1].data(), 4), 16), "SHADE-FN        ");
    const fs::path stdPath = scratch.path() / "function" / "office.STD";
    std::string error;
    const auto bytes = stdfile::readFileBytes(stdPath.string(), error);
    ASSERT_TRUE(bytes.has_value()) << error;
    const stdfile::StdFile f = stdfile::decodeStdFile(*bytes);
    ASSERT_EQ(f.functions.size(), 1u);
    // The length decoded from the file has to match word 4 of the body in memory, which ties the
    // written function to the compiled one.
    EXPECT_EQ(f.functions[0].length, records[1][4]);
    EXPECT_EQ(f.functions[0].sectionWord, 1);
}

} // namespace
} // namespace parsek::fn
