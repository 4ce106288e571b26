// Dependency lists, tagging and the evaluation rounds, the re-processing and
// conversion requests, the component copy, the statistics file and the
// polygon functions, on the small model of the expression tests.
#include "expr/ChangeLog.h"
#include "expr/ComponentCopy.h"
#include "expr/DependencyLists.h"
#include "expr/DependencyStatistics.h"
#include "expr/EvaluationRounds.h"
#include "expr/Evaluator.h"
#include "expr/ExprLanguage.h"
#include "expr/PolygonFunctions.h"
#include "expr/ServerCalls.h"
#include "expr/ValueAccess.h"

#include "ExprModel.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unistd.h>

namespace parsek::expr {
namespace {

// Tests how the expression engine remembers what an expression read and evaluates it again after a
// change. A request stores an expression, its evaluation fills a dependency list, a logged change
// tags the lists that read the changed value, and the rounds then evaluate the tagged ones. The
// ExprDeps fixture adds walls, a schedule, polygon symbols and a parameter to the small model, and
// puts a recorder in place of the component server, so tests can check what was sent and in which
// order. Lists, change log, error list and request block are shared state in one context, so tests
// reset them between steps.
enum MoreSym : std::int32_t { kW3 = kSymbols + 1, kSch2, kSquare, kTriangle, kOtherPoly, kMoreSymbols = kOtherPoly };
enum MoreRow : std::int32_t { kV1 = kEndYear + 1, kV2, kV3, kV4 };
constexpr std::int32_t kPolyCmd = 40;

// The server calls the engine made: (reference, entry kind); each call
// answers gServerAnswer.
std::vector<std::pair<std::int32_t, std::int32_t>> gServed;
// The value the recorder returns for each call. The fixture sets it back to 0, since it outlives a
// test.
std::int32_t gServerAnswer = 0;
// serverList holds a count in word 0 and then three words per entry. The recorder keeps the second
// and third, so entry 0 is read from words 2 and 3 and entry 1 from words 5 and 6.
std::int32_t recordServer(ParsekContext& ctx)
{
    const BDLPointerBlock* block = exprState(ctx).block;
    for (std::int32_t i = 0; i < block->serverList[0]; ++i)
        gServed.emplace_back(block->serverList[2 + 3 * i], block->serverList[3 + 3 * i]);
    return gServerAnswer;
}

class ExprDeps : public ExprModel
{
protected:
    ExprDeps()
    {
        // Bounds the valid command numbers. At 45 there is no command 93, which the test of the
        // command order relies on.
        ctx->block.words[kBlockCommandCountWord] = 45;
        // Expressions such as NumComps("SPACE") find a command by this name, and the statistics
        // text prints it.
        for (const auto& [a, name] : std::initializer_list<std::pair<std::int32_t, const char*>>{{kSch, "SCHEDULE"},
                 {kConsCmd, "CONSTRUCTION"}, {kSpaceCmd, "SPACE"}, {kWallCmd, "EXTERIOR-WALL"},
                 {kRunPeriod, "RUN-PERIOD"}, {28, "PARAMETER"}, {kPolyCmd, "POLYGON"}})
            packText(name, cmd(a).name());
        // The equal links make SPACE the parent command of EXTERIOR-WALL. ParentRef needs that as
        // well as the parent reference stored in w1 below.
        cmd(kSpaceCmd).ownLink() = 8;
        cmd(kWallCmd).parentLink() = 8;
        symbol(kW3, "W3", 71, 3);
        symbol(kSch2, "SCH2", 74, 2);
        symbol(kSquare, "SQUARE", 75, 1);
        symbol(kTriangle, "TRIANGLE", 75, 2);
        symbol(kOtherPoly, "OTHER", 75, 3);
        // Word 0 is the last symbol number in use, so a symbol made during a test gets
        // kMoreSymbols + 1.
        ctx->tables.symbolControl[0] = kMoreSymbols;
        ctx->tables.symbolControl[1] = 100;
        w3 = component(kWallCmd, kW3);
        sch2 = component(kSch, kSch2);
        componentRec(*ctx, w1).parent() = s1;
        set(kConsCmd, c1, kAbs, 0, 5, realWord(0.5f));
        set(kWallCmd, w1, kWidth, 0, 5, realWord(40.0f));
        set(kWallCmd, w2, kWidth, 0, 5, realWord(20.0f));
        // Element i holds i + 1, so Local("VALUES", 1), which counts from 0, reads 2.
        for (int i = 0; i < 5; ++i)
            set(kSch, sch, kValues, i, 5, realWord(static_cast<float>(i + 1)));
        ctx->tables.paramTable[0] = 1;
        packText("OCC-CASE", parameterRow(*ctx, 1).name());
        parameterRow(*ctx, 1).numeric() = 1;
        parameterRow(*ctx, 1).number() = realWord(100.0f);

        // Dependencies are recorded only with this switch on. The reset then lays out the list
        // area for at most 100 dependencies per list.
        ctx->block.words[kBlockDependencySwitchWord] = 1;
        ResetLists(*ctx, 100);
        block().callDepth = 1; // no server calls unless a test asks for them
        gServed.clear();
        gServerAnswer = 0;
        setServerFunction(*ctx, recordServer);
    }

    // Adds the polygon command with a square and a triangle. It must run before number() is used
    // without a component, because the square is the default there.
    void polygons()
    {
        const char* names[] = {"V1", "V2", "V3", "V4"};
        // A vertex keyword holds x and y, so V1 to V4 start at positions 1, 3, 5 and 7 and fill
        // the command's 8 value words.
        for (int i = 0; i < 4; ++i)
            keyword(kV1 + i, names[i], 5, 2, 1 + 2 * i, 0.0f, 0.0f);
        command(kPolyCmd, kV1, 4, 75, 161, 8);
        square = component(kPolyCmd, kSquare);
        triangle = component(kPolyCmd, kTriangle);
        vertices(square, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        // Only three vertices are set. V4 stays unset, and that is how the polygon functions know
        // where the triangle ends.
        vertices(triangle, {{0, 0}, {4, 0}, {0, 3}});
    }
    // Writes the given points as user values from V1 on. Vertices beyond them keep what they had,
    // so a shorter second call does not shorten a polygon.
    void vertices(std::int32_t r, std::initializer_list<std::array<float, 2>> points)
    {
        std::int32_t v = 0;
        for (const auto& p : points) {
            set(kPolyCmd, r, kV1 + v, 0, 5, realWord(p[0]));
            set(kPolyCmd, r, kV1 + v, 1, 5, realWord(p[1]));
            ++v;
        }
    }

    // Request 1 for a value, then its evaluation; the request's answer.
    std::int32_t expression(const std::string& text, std::int32_t a, std::int32_t row, std::int32_t r,
        std::int32_t element = 0, std::int32_t status = 6)
    {
        BDLRequestBlock& rb = block();
        const std::int32_t depth = rb.callDepth;
        // The request is sent at depth 0. The former depth comes back before EvaluateValue, so the
        // evaluation runs under the setting the test chose.
        rb.callDepth = 0;
        rb.requestCode = 1;
        rb.arg1 = a;
        rb.arg2 = rel(row);
        // The request counts elements from 1, while EvaluateValue below takes the element from 0.
        rb.arg3 = element + 1;
        rb.arg4 = r;
        // The text is copied without a terminator, so this length alone tells where it ends.
        rb.arg5 = static_cast<std::int32_t>(text.size());
        rb.arg6 = status;
        std::memcpy(rb.exprText, text.data(), text.size());
        const std::int32_t answer = bdlexpglobalfunc(*ctx);
        rb.callDepth = depth;
        // The answer returned is that of the request. The outcome of this evaluation is seen only
        // in the stored value and its list.
        EvaluateValue(*ctx, a, rel(row), element, r);
        return answer;
    }
    // Evaluates text as an expression of component r of command a.
    ExprValue evaluate(const std::string& text, std::int32_t a, std::int32_t r)
    {
        // Errors of an earlier text would otherwise be counted against this one.
        clearErrors(block());
        exprState(*ctx).compileLevels = levelsOf(*ctx, a, r);
        NodeList nodes;
        ParseExpression(*ctx, text, nodes);
        // Only parse errors fail here. Errors raised by the evaluation stay in the block for the
        // caller, which is what PolygonErrors reads.
        EXPECT_EQ(countErrors(block()), 0) << text << ": " << errorMessage(block().errors[0]);
        EvalContext context;
        context.command = a;
        context.reference = r;
        context.keyword = 1;
        context.levels = levelsOf(*ctx, a, r);
        Evaluation ev(*ctx, context);
        // If the evaluation stores nothing, the caller sees -1234 instead of a plausible number.
        ExprValue result = ExprValue::ofNumber(-1234.0f);
        EvaluateNodeList(ev, nodes, result);
        return result;
    }
    float number(const std::string& text, std::int32_t a = kPolyCmd, std::int32_t r = 0)
    {
        // A reference of 0 stands for the square; other components must be passed together with
        // their own command.
        const ExprValue v = evaluate(text, a, r != 0 ? r : square);
        EXPECT_TRUE(v.isNumber()) << text;
        return v.number;
    }
    std::int32_t statusOf(std::int32_t a, std::int32_t r, std::int32_t row, std::int32_t e = 0)
    {
        return dataStatus(ctx->ia[pos(a, r, row, e)]);
    }
    float real(std::int32_t a, std::int32_t r, std::int32_t row, std::int32_t e = 0)
    {
        return REALVIEW(inForce(a, r, row, e));
    }
    DependencyList& listOf(std::int32_t a, std::int32_t r, std::int32_t row, std::int32_t e = 0)
    {
        // A value without a list fails the expectation, and the caller gets an empty static list,
        // so the test goes on without a null reference.
        DependencyList* list = listAt(*ctx, listOfValue(*ctx, a, rel(row), e, r));
        EXPECT_NE(list, nullptr);
        static DependencyList none;
        return list != nullptr ? *list : none;
    }
    std::vector<std::string> errors()
    {
        std::vector<std::string> out;
        for (int i = 0; i < countErrors(block()); ++i)
            out.push_back(errorMessage(block().errors[i]));
        return out;
    }

    std::int32_t w3 = 0, sch2 = 0, square = 0, triangle = 0;
};

TEST(DependencyArea, ResetFixesTheListGeometry)
{
    ParsekContext ctx(1000);
    initBdl(ctx);
    ResetLists(ctx, 100);
    ListHeader h = listHeader(ctx);
    // A list takes 5 words and 4 more per dependency: 5 + 4 x 100 = 405 words, or 1620 bytes.
    EXPECT_EQ(h.listWords * 4, 1620);
    EXPECT_EQ(h.perBlock, 40);
    EXPECT_EQ(h.listWords, 405);
    // The maximum is 3000 blocks: 3000 x 40 lists here and 3000 x 1 after the second reset.
    EXPECT_EQ(h.maxLists, 120000);
    // The reset only fixes the geometry; the first AllocateList brings in a block.
    EXPECT_EQ(h.allocated, 0);
    ResetLists(ctx, 4000);
    h = listHeader(ctx);
    // The same rule gives 5 + 4 x 4000 = 16005 words, so large that a block holds a single list.
    EXPECT_EQ(h.listWords * 4, 64020);
    EXPECT_EQ(h.perBlock, 1);
    EXPECT_EQ(h.maxLists, 3000);
}

TEST_F(ExprDeps, AllocationReusesTheLowestFreedSlot)
{
    for (std::int32_t i = 0; i < 12; ++i)
        EXPECT_EQ(AllocateList(*ctx), i);
    // The slots get an owner, as a list in use has, so the search for the next free slot passes 8
    // to 11 and ends at 12.
    for (std::int32_t i = 0; i < 12; ++i)
        listAt(*ctx, i)->owner = kW1;
    EXPECT_EQ(listHeader(*ctx).allocated, 40); // one block of lists
    EXPECT_EQ(listHeader(*ctx).hint, 12);
    // Freeing a slot below the hint pulls the hint down to it, and that makes the next allocation
    // reuse it.
    FreeList(*ctx, 7);
    EXPECT_EQ(listHeader(*ctx).hint, 7);
    EXPECT_EQ(AllocateList(*ctx), 7);
    EXPECT_EQ(listHeader(*ctx).hint, 12);
}

TEST_F(ExprDeps, TheDependencyAboveTheLimitIsRefused)
{
    // Replaces the fixture's limit of 100. This has to come before a list is created, since the
    // limit decides the size of a list.
    ResetLists(*ctx, 120);
    // CreateList also makes its list the current one. AddDependency takes no slot and writes to
    // the current list.
    const std::int32_t slot = CreateList(*ctx, kWallCmd, kW1, rel(kWidth), 0, w1, kListIdle);
    ASSERT_GE(slot, 0);
    // The number above the low nine bits of the status word is slot + 1, so slot 0 can be told
    // from a value without a list.
    EXPECT_EQ(ctx->ia[pos(kWallCmd, w1, kWidth, 0)] / 512, slot + 1); // the value names its list
    clearErrors(block());
    // Each pass names another parameter, -1 to -120, so each adds an entry and answers 1. A
    // repeated name would only update its entry.
    for (std::int32_t i = 0; i < 120; ++i)
        EXPECT_EQ(AddDependency(*ctx, -1 - i, kParameterKeyword, 0, nullptr, nullptr, 0, 0, nullptr), 1);
    // The 121st different dependency answers 0, leaves the count alone and adds one error.
    EXPECT_EQ(AddDependency(*ctx, -500, kParameterKeyword, 0, nullptr, nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(listAt(*ctx, slot)->count, 120);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("Maximum number of expression dependencies (120) exceeded."), std::string::npos);
    // Recording the same value again updates its entry.
    EXPECT_EQ(AddDependency(*ctx, -1, kParameterKeyword, 0, nullptr, nullptr, 0, 0, nullptr), 0);
    EXPECT_EQ(listAt(*ctx, slot)->count, 120);
}

TEST_F(ExprDeps, EvaluationRecordsWhatTheExpressionRead)
{
    // LEVEL becomes VALUES[1] + 100 / 50 = 2 + 2 = 4, so one component value and one parameter are
    // read.
    ASSERT_GT(expression("Local(\"VALUES\", 1) + Parameter(\"OCC-CASE\") / 50", kSch, kLevel, sch), 0);
    EXPECT_FLOAT_EQ(real(kSch, sch, kLevel), 4.0f);
    const DependencyList& list = listOf(kSch, sch, kLevel);
    // The owner is stored as the symbol of the component, not as its reference.
    EXPECT_EQ(list.owner, kSch1);
    EXPECT_EQ(list.state, kListEvaluated);
    ASSERT_EQ(list.count, 2);
    const Dependency& value = list.dependencies[0];
    EXPECT_EQ(value.symbol, kSch1);
    EXPECT_EQ(value.keyword, rel(kValues));
    EXPECT_EQ(value.element, 1);
    // kind packs two numbers: the way of reading times 4, plus a small number in the low two bits.
    EXPECT_EQ(value.kind, 1 + 4 * kReadValue);
    // The value read is kept in the entry, so tagging can compare it later with the value in
    // force.
    EXPECT_EQ(value.value, realWord(2.0f));
    const Dependency& parameter = list.dependencies[1];
    // A parameter has no symbol and is recorded as its negated number, here parameter 1, under a
    // keyword number of its own.
    EXPECT_EQ(parameter.symbol, -1);
    EXPECT_EQ(parameter.keyword, kParameterKeyword);
    EXPECT_EQ(parameter.value, realWord(100.0f));
    // Without this reset, later reads would be recorded in the list of a finished evaluation.
    EXPECT_EQ(currentList(*ctx), -1);
}

TEST_F(ExprDeps, ParameterChangesBelowTheToleranceAreNotTagged)
{
    ASSERT_GT(expression("Parameter(\"OCC-CASE\") / 20", kSch, kLevel, sch), 0);
    // The evaluation above left its list marked as evaluated. Idle lists and an empty log make the
    // change logged below the only cause of tagging.
    setAllListStates(*ctx, kListIdle);
    ClearChangeLog(*ctx);
    LogChange(*ctx, 28, kParameterKeyword, 0, 1, 5, 0);
    // The list recorded 100. A difference of 0.009 either way is ignored, while 0.01 and 0.02 tag
    // the list. Tagging does not evaluate, so the recorded value stays 100 through the loop.
    for (const auto& [value, tagged] :
        std::initializer_list<std::pair<float, std::int32_t>>{{100.009f, 0}, {99.991f, 0}, {100.01f, 1}, {99.98f, 1}}) {
        parameterRow(*ctx, 1).number() = realWord(value);
        // A list tagged by one pass must not be carried into the next count.
        setAllListStates(*ctx, kListIdle);
        EXPECT_EQ(TagForEvaluation(*ctx, 0, 0, false), tagged) << value;
    }
    // Request 19 tags and evaluates again: the new value is in force.
    parameterRow(*ctx, 1).number() = realWord(160.0f);
    setAllListStates(*ctx, kListIdle);
    block().requestCode = 19;
    block().arg1 = block().arg4 = block().arg9 = 0;
    block().arg7 = 1;
    EXPECT_EQ(bdlexpglobalfunc(*ctx), 0);
    EXPECT_EQ(block().result, 1);
    // 160 / 20 = 8.
    EXPECT_FLOAT_EQ(real(kSch, sch, kLevel), 8.0f);
    EXPECT_EQ(listOf(kSch, sch, kLevel).state, kListIdle); // the outermost driver leaves every list idle
}

TEST_F(ExprDeps, TaggingFollowsValuesThatReadTaggedValues)
{
    // w1 reads the absorptance of its space's construction; sch LEVEL reads
    // its own VALUES[1], which reads the parameter.
    ASSERT_GT(expression("ParentRef(\"CONSTRUCTION\", \"ABSORPTANCE\") * 10", kWallCmd, kWidth, w1), 0);
    // Stored before LEVEL, which reads it: 100 / 50 = 2 goes into VALUES[1], and LEVEL then
    // becomes 2 + 1 = 3.
    ASSERT_GT(expression("Parameter(\"OCC-CASE\") / 50", kSch, kValues, sch, 1), 0);
    ASSERT_GT(expression("Local(\"VALUES\", 1) + 1", kSch, kLevel, sch), 0);
    EXPECT_FLOAT_EQ(real(kWallCmd, w1, kWidth), 5.0f);
    EXPECT_FLOAT_EQ(real(kSch, sch, kLevel), 3.0f);
    setAllListStates(*ctx, kListIdle);
    ClearChangeLog(*ctx);
    parameterRow(*ctx, 1).number() = realWord(200.0f);
    LogChange(*ctx, 28, kParameterKeyword, 0, 1, 5, 0);
    EXPECT_EQ(TagForEvaluation(*ctx, 0, 0, false), 2); // VALUES[1] in round 0, LEVEL in round 1
    // The wall read the construction and not the parameter, so it stays out of the rounds.
    EXPECT_EQ(listOf(kWallCmd, w1, kWidth).state, kListIdle);
    RunRounds(*ctx, 0);
    // With the parameter at 200, VALUES[1] is 200 / 50 = 4 and LEVEL, evaluated after it, is 4 + 1
    // = 5.
    EXPECT_FLOAT_EQ(real(kSch, sch, kValues, 1), 4.0f);
    EXPECT_FLOAT_EQ(real(kSch, sch, kLevel), 5.0f);

    // A changed value of the construction tags the wall that read it.
    setAllListStates(*ctx, kListIdle);
    ClearChangeLog(*ctx);
    set(kConsCmd, c1, kAbs, 0, 5, realWord(0.8f));
    LogChange(*ctx, kConsCmd, rel(kAbs), 0, c1, 5, 0);
    EXPECT_EQ(TagForEvaluation(*ctx, 0, 0, false), 1);
    RunRounds(*ctx, 0);
    // 0.8 x 10 = 8, reached from the wall through its space to the construction.
    EXPECT_FLOAT_EQ(real(kWallCmd, w1, kWidth), 8.0f);
}

TEST_F(ExprDeps, ACycleOfListsIsReportedAndStillEvaluated)
{
    // Constant expressions read nothing, so the dependencies added by hand below are the only ones
    // and form the cycle.
    ASSERT_GT(expression("7", kWallCmd, kWidth, w1), 0);
    ASSERT_GT(expression("9", kWallCmd, kWidth, w2), 0);
    const std::int32_t one = listOfValue(*ctx, kWallCmd, rel(kWidth), 0, w1);
    const std::int32_t two = listOfValue(*ctx, kWallCmd, rel(kWidth), 0, w2);
    const auto dependOn = [&](std::int32_t slot, std::int32_t r) {
        // AddDependency writes to the current list, so the slot is made current for the one call
        // and released again.
        setCurrentList(*ctx, slot);
        AddDependency(*ctx, r, rel(kWidth), 0, nullptr, nullptr, 0, 0, nullptr);
        setCurrentList(*ctx, -1);
    };
    dependOn(one, w2);
    dependOn(two, w1);
    // Both lists must be tagged, because the engine evaluates a source first only when it still
    // waits for evaluation.
    listAt(*ctx, one)->state = kListTagged;
    listAt(*ctx, two)->state = kListTagged;
    clearErrors(block());
    // List one leads to two and two back to one. The cycle gives a single error, and both lists
    // still end as evaluated, with their values stored.
    EvaluateWithDependencies(*ctx, one, w1);
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_NE(errors()[0].find("Circularity error"), std::string::npos);
    EXPECT_EQ(listAt(*ctx, one)->state, kListEvaluated);
    EXPECT_EQ(listAt(*ctx, two)->state, kListEvaluated);
    EXPECT_FLOAT_EQ(real(kWallCmd, w2, kWidth), 9.0f);
}

TEST_F(ExprDeps, ARoundProcessesALikeSourceFirst)
{
    ASSERT_GT(expression("7", kWallCmd, kWidth, w1), 0);
    ASSERT_GT(expression("9", kWallCmd, kWidth, w2), 0);
    componentRec(*ctx, w1).liked() = w2; // w1 LIKE w2, w1 enters first
    setAllListStates(*ctx, kListIdle);
    listOf(kWallCmd, w1, kWidth).state = kListTagged;
    listOf(kWallCmd, w2, kWidth).state = kListTagged;
    // At depth 0 the rounds call the server; at the fixture's depth of 1 they would not.
    block().callDepth = 0;
    RunRounds(*ctx, 0);
    // Walls are re-processed: each is sent to be defaulted, then checked.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{w2, 1}, {w2, 2}, {w1, 1}, {w1, 2}};
    // w2 comes first although w1 was entered before it, because w1 takes values from w2.
    EXPECT_EQ(gServed, expected);
}

TEST_F(ExprDeps, RoundsVisitCommandsInTheirOrder)
{
    // A place whose command number is above the model's command count answers 0, and this keeps
    // the rounds from visiting it.
    EXPECT_EQ(orderedCommand(*ctx, 0), 0); // 93 is not a command of this model
    ctx->block.words[kBlockCommandCountWord] = 120;
    EXPECT_EQ(orderedCommand(*ctx, 0), 93);
    ctx->block.words[kBlockVariantWord] = 1;
    EXPECT_EQ(orderedCommand(*ctx, 0), 0);
    // With the variant word set, command 93 moves from place 0 to place 29.
    EXPECT_EQ(orderedCommand(*ctx, 29), 93);
}

TEST_F(ExprDeps, StatisticsFileGoldenText)
{
    ASSERT_GT(expression("Local(\"VALUES\", 1) + Parameter(\"OCC-CASE\") / 50", kSch, kLevel, sch), 0);
    // Three things are read: the number of spaces, the space's CONSTRUCTION and that
    // construction's ABSORPTANCE. With the two of the schedule, this makes the 5 dependencies of
    // the expected text.
    ASSERT_GT(
        expression("NumComps(\"SPACE\") + ParentRef(\"CONSTRUCTION\", \"ABSORPTANCE\")", kWallCmd, kWidth, w1), 0);
    ASSERT_GT(expression("5", kWallCmd, kWidth, w2), 0);
    // A list is made and freed again, so the text shows slot 3 as an empty entry and counts 2
    // lists in use. Memory is that of the allocated block, 40 x 1620 = 64800 bytes.
    FreeList(*ctx, listOfValue(*ctx, kWallCmd, rel(kWidth), 0, w2));
    const std::string expected = "Number of expression dependency lists in use    : 2\n"
                                 "Number of expression dependency lists allocated : 40\n"
                                 "Total number of expression dependencies         : 5\n"
                                 "Maximum number of dependencies per expression   : 3\n"
                                 "Total expression dependency list memory usage   : 64800 bytes\n"
                                 "\n"
                                 "   Command          # Comps   # Expressions\n"
                                 "   ----------------------------------------\n"
                                 "   SCHEDULE              2         1\n"
                                 "   CONSTRUCTION          1         0\n"
                                 "   SPACE                 2         0\n"
                                 "   EXTERIOR-WALL         3         1\n"
                                 "   RUN-PERIOD            1         0\n"
                                 "   PARAMETER             1         0\n"
                                 "\n\n"
                                 "     1) SCHEDULE 'SCH1'  LEVEL               \n"
                                 "                    lSym=    8, lKey=    3, iArr=   1    SCHEDULE 'SCH1'  "
                                 "VALUES[2]             -  Value = 2\n"
                                 "                    lSym=   -1, lKey= 9991, iArr=   0    PARAMETER 'OCC-CASE'"
                                 "  -  Value = 100\n"
                                 "\n"
                                 "     2) EXTERIOR-WALL 'W1'  WIDTH               \n"
                                 "                    lSym=    0, lKey=   -1, iArr=   8    SPACE"
                                 "  (NumComponents() dependency)\n"
                                 "                    lSym=    4, lKey=    9, iArr=   0    SPACE 'S1'  "
                                 "CONSTRUCTION          -  Value = 3\n"
                                 "                    lSym=    3, lKey=    8, iArr=   0    CONSTRUCTION 'C1'  "
                                 "ABSORPTANCE           -  Value = 0.5\n"
                                 "\n"
                                 "     3) \n"
                                 "\n";
    std::string text = DependencyStatisticsText(*ctx);
    // Every allocated slot is listed; the rest of the block is free slots.
    ASSERT_GE(text.size(), expected.size());
    // Only the start is compared, up to and including the first free slot.
    EXPECT_EQ(text.substr(0, expected.size()), expected);

    // Request 11 writes it whole into the project's folder and says where.
    const auto dir = std::filesystem::temp_directory_path() / ("deps-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ctx->reader.names.projectDir = dir.string();
    block().requestCode = 11;
    EXPECT_EQ(bdlexpglobalfunc(*ctx), 0);
    EXPECT_EQ(test::readFile(dir / "qvexpdep.tmp"), text);
    EXPECT_TRUE(std::any_of(host.logLines.begin(), host.logLines.end(),
        [&](const std::string& line) { return line.find((dir / "qvexpdep.tmp").string()) != std::string::npos; }));
    std::filesystem::remove_all(dir);
}

TEST_F(ExprDeps, DescribeValuePadsTheKeywordTo20)
{
    // A keyword with several values is printed with its element, counted from 1, so element 1
    // appears as WIDTH[2].
    kw(kWidth).valueCount() = 3;
    EXPECT_EQ(DescribeValue(*ctx, kWallCmd, rel(kWidth), 1, w1), "EXTERIOR-WALL 'W1'  WIDTH[2]            ");
    // A command that does not exist gives an empty text, not a partial description.
    EXPECT_EQ(DescribeValue(*ctx, 999, rel(kWidth), 1, w1), "");
}

TEST_F(ExprDeps, ACopiedExpressionIsIndependentOfItsSource)
{
    ASSERT_GT(expression("2 + 3", kSch, kLevel, sch), 0);
    set(kSch, sch, kMonth, 0, 1, realWord(4.0f)); // a default: not copied
    set(kSch, sch2, kMonth, 0, 1, realWord(6.0f));
    set(kSch, sch, kDay, 0, 5, realWord(17.0f));
    block().requestCode = 28;
    block().arg1 = kSch;
    block().arg4 = sch;
    // arg4 is the source and arg9 the component that receives the values.
    block().arg9 = sch2;
    EXPECT_EQ(bdlexpglobalfunc(*ctx), 0);
    EXPECT_EQ(block().result, 0);
    EXPECT_EQ(statusOf(kSch, sch2, kLevel), 6);
    EXPECT_EQ(statusOf(kSch, sch2, kMonth), 1);
    // The target keeps its own default, 6, and does not take the source's 4.
    EXPECT_FLOAT_EQ(real(kSch, sch2, kMonth), 6.0f);
    EXPECT_FLOAT_EQ(real(kSch, sch2, kDay), 17.0f);
    // The word 16 places after the status names the expression record. Different words for source
    // and copy mean that the copy has a record of its own.
    const Word sourceRecord = ctx->ia[pos(kSch, sch, kLevel, 0) + 16];
    const Word copyRecord = ctx->ia[pos(kSch, sch2, kLevel, 0) + 16];
    EXPECT_NE(sourceRecord, copyRecord);
    EXPECT_EQ(CopyExpressionPart(*ctx, 1, copyRecord), "2 + 3");

    // The source now holds another expression. The copy, evaluated again, must still give 2 + 3 =
    // 5; with a shared record it would follow the source to 9.
    ASSERT_GT(expression("9", kSch, kLevel, sch), 0);
    EvaluateValue(*ctx, kSch, rel(kLevel), 0, sch2);
    EXPECT_FLOAT_EQ(real(kSch, sch, kLevel), 9.0f);
    EXPECT_FLOAT_EQ(real(kSch, sch2, kLevel), 5.0f);
    // An unknown command is answered with 1 and copies nothing.
    EXPECT_EQ(CopyComponentValues(*ctx, 999, sch, sch2), 1);
}

TEST_F(ExprDeps, HooksLogWhatTheServerChanged)
{
    set(kWallCmd, w1, kWidth, 0, 1, realWord(10.0f));
    ASSERT_GT(expression("Local(\"WIDTH\")", kWallCmd, kWidth, w2), 0);
    ClearChangeLog(*ctx);
    // The two calls form a pair around a server call: true saves the values, false compares them
    // with the saved ones and logs the differences.
    SaveOrLogServerChanges(*ctx, kWallCmd, w1, true);
    // The value word lies 4 words after its status word in the layout of this command; the status
    // itself is left alone.
    ctx->ia[pos(kWallCmd, w1, kWidth, 0) + 4] = realWord(12.0f); // the server's new default
    SaveOrLogServerChanges(*ctx, kWallCmd, w1, false);
    ASSERT_EQ(changeCount(*ctx), 1);
    EXPECT_EQ(changeEntry(*ctx, 1).reference, w1);
    EXPECT_EQ(changeEntry(*ctx, 1).flag, 2);
    // An unchanged value is not logged; a user value is never watched.
    SaveOrLogServerChanges(*ctx, kWallCmd, w1, true);
    SaveOrLogServerChanges(*ctx, kWallCmd, w1, false);
    EXPECT_EQ(changeCount(*ctx), 1);
}

TEST_F(ExprDeps, LikeDerivedComponentsAreSentInChainOrder)
{
    // A chain: w3 takes its values from w2 and w2 from w1. Only w1 is logged, so w3 can be reached
    // only through w2.
    componentRec(*ctx, w2).liked() = w1;
    componentRec(*ctx, w3).liked() = w2;
    ClearChangeLog(*ctx);
    LogChange(*ctx, kWallCmd, rel(kWidth), 0, w1, 5, 0);
    block().requestCode = 24;
    // This request sends components even at the fixture's depth of 1. The logged wall itself is
    // not sent, only those derived from it, source before user.
    EXPECT_EQ(bdlexpglobalfunc(*ctx), 0);
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{w2, 1}, {w3, 1}};
    EXPECT_EQ(gServed, expected);
}

// The timing request sends the component to be defaulted 1000 times and
// sums the server's answers.
TEST_F(ExprDeps, TimingRequestSumsTheServersAnswers)
{
    // A nonzero answer makes the sum visible: 1000 calls of 2 give 2000.
    gServerAnswer = 2;
    block().requestCode = 10;
    block().arg1 = kWallCmd;
    block().arg4 = w1;
    EXPECT_EQ(bdlexpglobalfunc(*ctx), 2000);
    ASSERT_EQ(gServed.size(), 1000u);
    EXPECT_EQ(std::count(gServed.begin(), gServed.end(), std::pair(w1, 1)), 1000);
    // However many calls were made, the depth is back at its starting value.
    EXPECT_EQ(block().callDepth, 1);
}

TEST_F(ExprDeps, Request31ProcessesTheSelectedCommands)
{
    ASSERT_GT(expression("7", kWallCmd, kWidth, w1), 0);
    // The selection is passed in the same list the engine uses for its server calls, so it is
    // filled just before the request and not read afterwards.
    std::int32_t* area = ctx->block.serverList;
    std::fill_n(area, 1 + 3 * 10, 0);
    // Command a is selected by the first word of its three, at 1 + 3 x (a - 1); commands left at 0
    // are skipped.
    area[1 + 3 * (kSch - 1)] = 1;
    area[1 + 3 * (kWallCmd - 1)] = 1;
    block().callDepth = 0;
    block().requestCode = 31;
    block().arg1 = 10;
    block().arg9 = 1;
    block().arg7 = 1;
    EXPECT_EQ(bdlexpglobalfunc(*ctx), 0);
    EXPECT_EQ(block().result, 1);
    std::vector<std::int32_t> defaulted;
    // A component may be sent more than once, so each is collected once and both sides are sorted.
    // The order is not tested here.
    for (const auto& [r, kind] : gServed)
        if (kind == 1 && std::find(defaulted.begin(), defaulted.end(), r) == defaulted.end())
            defaulted.push_back(r);
    std::sort(defaulted.begin(), defaulted.end());
    std::vector<std::int32_t> expected = {sch, sch2, w1, w2, w3};
    std::sort(expected.begin(), expected.end());
    // Every component of a selected command is sent, with or without an expression: both schedules
    // and all three walls.
    EXPECT_EQ(defaulted, expected);
    EXPECT_FLOAT_EQ(real(kWallCmd, w1, kWidth), 7.0f);
    EXPECT_EQ(listOf(kWallCmd, w1, kWidth).state, kListIdle);
}

TEST_F(ExprDeps, Request32FreezesUserExpressionsOnlyWithA9)
{
    // LEVEL holds a user's expression, status 6, and MONTH a default expression, status 4.
    // Freezing turns them into the plain statuses 5 and 3.
    ASSERT_GT(expression("2 * 3", kSch, kLevel, sch), 0);
    ASSERT_GT(expression("1 + 2", kSch, kMonth, sch, 0, 4), 0);
    // arg9 lets user expressions be frozen and arg7 default ones; the result counts the values
    // converted.
    const auto request = [&](std::int32_t a9, std::int32_t a7) {
        block().requestCode = 32;
        block().arg1 = kSch;
        block().arg4 = sch;
        block().arg9 = a9;
        block().arg7 = a7;
        EXPECT_EQ(bdlexpglobalfunc(*ctx), 0);
        return block().result;
    };
    // With neither switch set the request succeeds but converts nothing.
    EXPECT_EQ(request(0, 0), 0);
    EXPECT_EQ(statusOf(kSch, sch, kLevel), 6);
    EXPECT_EQ(request(1, 0), 1);
    EXPECT_EQ(statusOf(kSch, sch, kLevel), 5);
    // The value in force, 2 x 3 = 6, remains after the expression is gone.
    EXPECT_FLOAT_EQ(real(kSch, sch, kLevel), 6.0f);
    // The call for user expressions leaves the default expression in place until the call with
    // arg7.
    EXPECT_EQ(statusOf(kSch, sch, kMonth), 4);
    EXPECT_EQ(request(0, 1), 1);
    EXPECT_EQ(statusOf(kSch, sch, kMonth), 3);
    EXPECT_FLOAT_EQ(real(kSch, sch, kMonth), 3.0f);
}

// Request 21 gives a component new lists, tagged and not evaluated;
// request 22 then runs the rounds, which evaluate them.
TEST_F(ExprDeps, Request21RenewsAComponentsListsForRequest22ToEvaluate)
{
    ASSERT_GT(expression("ParentRef(\"CONSTRUCTION\", \"ABSORPTANCE\") * 10", kWallCmd, kWidth, w1), 0);
    EXPECT_FLOAT_EQ(real(kWallCmd, w1, kWidth), 5.0f);
    // Kept for the end of the test, where the evaluation must record the same number of reads
    // again.
    const std::int32_t reads = listOf(kWallCmd, w1, kWidth).count;
    set(kConsCmd, c1, kAbs, 0, 5, realWord(0.8f)); // changed behind the engine's back
    block().callDepth = 0;
    block().requestCode = 21;
    block().arg1 = kWallCmd;
    block().arg4 = w1;
    block().arg9 = 1; // re-processed first
    EXPECT_EQ(bdlexpglobalfunc(*ctx), 0);
    EXPECT_EQ(gServed, (std::vector<std::pair<std::int32_t, std::int32_t>>{{w1, 1}}));
    EXPECT_EQ(listOf(kWallCmd, w1, kWidth).state, kListTagged);
    // The renewed list is empty because nothing has been evaluated yet; the old result, 5, stays
    // in force until then.
    EXPECT_EQ(listOf(kWallCmd, w1, kWidth).count, 0);
    EXPECT_FLOAT_EQ(real(kWallCmd, w1, kWidth), 5.0f);

    block().requestCode = 22;
    block().arg4 = 0; // every command
    block().arg7 = 1;
    EXPECT_EQ(bdlexpglobalfunc(*ctx), 0);
    EXPECT_EQ(block().result, 1);
    // 0.8 x 10 = 8. The change was never logged, so only the tag left by request 21 brings the
    // wall into the rounds.
    EXPECT_FLOAT_EQ(real(kWallCmd, w1, kWidth), 8.0f);
    EXPECT_EQ(listOf(kWallCmd, w1, kWidth).state, kListIdle);
    EXPECT_EQ(listOf(kWallCmd, w1, kWidth).count, reads); // what it read, recorded anew
}

// Request 26 stores a user-default value again as the user's own, taken from
// the command's user defaults.
TEST_F(ExprDeps, Request26MakesUserDefaultsUserValues)
{
    // Place in the storage of the command's default arrays. Counted from 1, as the - 1 below
    // shows.
    constexpr std::int32_t kDefaults = 15000;
    cmd(kSch).defaultArrays() = kDefaults;
    const std::int32_t length = cmd(kSch).valueLength();
    // The arrays are one value length each. The user defaults' statuses follow after two of them,
    // and their values one length further on.
    const std::int32_t userStatus = kDefaults - 1 + 2 * length + kw(kLevel).position();
    ctx->ia[userStatus] = 7;
    // Differs from the 3 stored in the component, so the final 8 shows that the value comes from
    // the command's user defaults.
    ctx->ia[userStatus + length] = realWord(8.0f);
    set(kSch, sch, kLevel, 0, 7, realWord(3.0f));
    const auto request = [&] {
        block().requestCode = 26;
        block().arg1 = kSch;
        block().arg4 = sch;
        EXPECT_EQ(bdlexpglobalfunc(*ctx), 0);
        return block().result;
    };
    EXPECT_EQ(request(), 1);
    EXPECT_EQ(statusOf(kSch, sch, kLevel), 5);
    EXPECT_FLOAT_EQ(real(kSch, sch, kLevel), 8.0f);
    EXPECT_EQ(request(), 0); // nothing left to convert
}

// Request 30 with kind 2: a logged component of a re-processed command is
// checked, one of any other command only has its LIKE-derived components
// defaulted; then the lists the log touches are evaluated.
TEST_F(ExprDeps, Request30SendsLoggedComponentsAndTheirLikeDerived)
{
    // VALUES[1] is 2, so LEVEL starts at 3. The element then changes to 5, and the rounds must
    // bring LEVEL to 6.
    ASSERT_GT(expression("Local(\"VALUES\", 1) + 1", kSch, kLevel, sch), 0);
    EXPECT_FLOAT_EQ(real(kSch, sch, kLevel), 3.0f);
    set(kSch, sch, kValues, 1, 5, realWord(5.0f));
    setAllListStates(*ctx, kListIdle);
    // Each logged component gets one derived component: w2 follows w1, and sch2 follows sch.
    componentRec(*ctx, w2).liked() = w1;
    componentRec(*ctx, sch2).liked() = sch;
    ClearChangeLog(*ctx);
    LogChange(*ctx, kWallCmd, rel(kWidth), 0, w1, 5, 0);
    LogChange(*ctx, kSch, rel(kLevel), 0, sch, 5, 0);
    block().callDepth = 0;
    block().requestCode = 30;
    block().arg2 = 2;
    block().arg1 = 0;
    block().arg4 = 0;
    block().arg9 = 1; // a list tagged by its own logged value
    block().arg7 = 1;
    // The log is used as it stands. w1 is checked because walls are re-processed, sch is not, and
    // the derived components of both are defaulted.
    EXPECT_EQ(bdlexpglobalfunc(*ctx), 0);
    EXPECT_EQ(block().result, 1);
    // The batch; then the rounds in command order: the schedule of the
    // tagged list, and the logged wall of a re-processed command, defaulted
    // and checked.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {
        {w1, 2}, {w2, 1}, {sch2, 1}, {sch, 1}, {w1, 1}, {w1, 2}};
    EXPECT_EQ(gServed, expected);
    EXPECT_FLOAT_EQ(real(kSch, sch, kLevel), 6.0f);
}

// SymIndex of a name no symbol has, for a keyword whose values may come
// from the libraries: a symbol is made for the library entry of that name
// and type, and the component server is asked to fetch it.
TEST_F(ExprDeps, SymIndexMakesTheSymbolOfALibraryEntry)
{
    kw(kCons).builtinList() = 4;
    LibraryIndex& index = ctx->run.libraries.standard;
    // Zeroed rows for two library entries; the entries are numbered from 1, as the loop below uses
    // them.
    index.rows.assign(2 * kLibraryRowWords, 0);
    index.count = 2;
    // The name alone would find entry 1. The keyword wants type 72, so the search must go on to
    // entry 2.
    for (const auto& [e, kind] : {std::pair{1, 71}, std::pair{2, 72}}) { // the same name, a wall's first
        std::string name = "BRICK CONS";
        // The name field of a library row is blank-padded to its 32 columns, so the test pads it
        // too.
        name.resize(32, ' ');
        packText(name, index.row(e).name());
        index.row(e).kindCode() = kind;
    }
    block().callDepth = 0;
    const std::string expression = "SymIndex(\"BRICK CONS\", \"SPACE\", \"CONSTRUCTION\")";
    // New symbols follow the last one in use.
    const std::int32_t made = kMoreSymbols + 1;
    EXPECT_FLOAT_EQ(number(expression, kSpaceCmd, s1), static_cast<float>(made));
    EXPECT_EQ(ctx->tables.symbolControl[0], made);
    EXPECT_EQ(symbolName(*ctx, made), "BRICK CONS");
    EXPECT_EQ(symbolRow(*ctx, made).kindCode(), 72);
    // A negative link marks the library entry the symbol stands for: entry 2 plus the base,
    // negated.
    EXPECT_EQ(symbolRow(*ctx, made).libraryLink(), -(2 + kLibraryLinkBase));
    EXPECT_EQ(exprState(*ctx).lowestCreatedSymbol, made);
    EXPECT_EQ(gServed, (std::vector<std::pair<std::int32_t, std::int32_t>>{{1, 3}}));
    // Asked again, the symbol is found, not made twice.
    EXPECT_FLOAT_EQ(number(expression, kSpaceCmd, s1), static_cast<float>(made));
    // The second evaluation finds the symbol by its name and type, so the last symbol number does
    // not move.
    EXPECT_EQ(ctx->tables.symbolControl[0], made);
}

TEST_F(ExprDeps, PolygonMeasures)
{
    polygons();
    EXPECT_FLOAT_EQ(number("PolyArea(" + std::to_string(kSquare) + ")"), 100.0f);
    EXPECT_FLOAT_EQ(number("PolyPerim(" + std::to_string(kSquare) + ")"), 40.0f);
    EXPECT_FLOAT_EQ(number("CalcW(" + std::to_string(kSquare) + ", 0)"), 10.0f);
    EXPECT_FLOAT_EQ(number("CalcAz(" + std::to_string(kSquare) + ", 0)"), 0.0f);
    // This edge runs from (10, 0) straight up to (10, 10); a turn from the x axis towards y counts
    // as negative.
    EXPECT_FLOAT_EQ(number("CalcAz(" + std::to_string(kSquare) + ", 1)"), -90.0f);
    EXPECT_FLOAT_EQ(number("CalcAz(" + std::to_string(kSquare) + ", -1)"), -90.0f * -1.0f);
    EXPECT_FLOAT_EQ(number("PolyArea(" + std::to_string(kTriangle) + ")"), 6.0f);
    // The sides are 3, 4 and 5, so the perimeter is 12. The third one closes the polygon back to
    // vertex 0.
    EXPECT_FLOAT_EQ(number("PolyPerim(" + std::to_string(kTriangle) + ")"), 12.0f);
    // Symbol 0 means no polygon, and its area is 0.
    EXPECT_FLOAT_EQ(number("PolyArea(0)"), 0.0f);
    // The half turn comes out as +180, not -180.
    EXPECT_FLOAT_EQ(edgeAzimuth(-1.0f, 0.0f), 180.0f);
    // The direction (1, -1) points 45 degrees below the x axis and gives +45, the opposite sign to
    // the edge going up.
    EXPECT_FLOAT_EQ(edgeAzimuth(1.0f, -1.0f), 45.0f);
}

TEST_F(ExprDeps, PolygonErrors)
{
    polygons();
    // Gives the first error of the evaluation, or an empty text on success. evaluate() clears the
    // errors first, so nothing is left from the text before.
    const auto failure = [&](const std::string& text) {
        evaluate(text, kPolyCmd, square);
        return countErrors(block()) > 0 ? errorMessage(block().errors[0]) : std::string();
    };
    // The symbol exists but has no polygon component yet. That is why the component is created
    // only further down, after this check.
    EXPECT_NE(failure("PolyArea(" + std::to_string(kOtherPoly) + ")").find("Invalid BDL symbol table index"),
        std::string::npos);
    // The third point repeats the first. The fourth, set below, may equal the first as a closing
    // vertex, so the error is about the third.
    vertices(triangle, {{0, 0}, {4, 0}, {0, 0}});
    set(kPolyCmd, triangle, kV4, 0, 5, realWord(0.0f)); // a fourth vertex equal to the first is accepted
    set(kPolyCmd, triangle, kV4, 1, 5, realWord(0.0f));
    EXPECT_NE(failure("PolyArea(" + std::to_string(kTriangle) + ")").find("duplicate vertices"), std::string::npos);
    // Now only the closing vertex repeats a point, and the polygon is accepted.
    vertices(triangle, {{0, 0}, {4, 0}, {0, 3}, {0, 0}});
    EXPECT_EQ(failure("PolyArea(" + std::to_string(kTriangle) + ")"), "");
    const std::int32_t two = component(kPolyCmd, kOtherPoly);
    // Two points leave V3 unset, one vertex short of a polygon.
    vertices(two, {{0, 0}, {4, 0}});
    EXPECT_NE(
        failure("PolyArea(" + std::to_string(kOtherPoly) + ")").find("Too few polygon vertices"), std::string::npos);
    // Vertex indices start at 0, so the square ends at 3 and 4 is the first one refused.
    EXPECT_NE(
        failure("CalcW(" + std::to_string(kSquare) + ", 4)").find("Invalid polygon vertex index"), std::string::npos);
}

TEST_F(ExprDeps, TheMirrorOfAMirrorIsReused)
{
    polygons();
    const float mirror = number("MirrorPoly(" + std::to_string(kTriangle) + ")");
    ASSERT_GT(mirror, 0.0f);
    // Expression results are floats, so the symbol number of the mirror polygon comes back as one
    // and is converted here.
    const auto m = static_cast<std::int32_t>(mirror);
    EXPECT_EQ(symbolName(*ctx, m), "TRIANGLE - Mirror");
    const std::int32_t r = ComponentOfSymbol(*ctx, kPolyCmd, m);
    ASSERT_NE(r, 0);
    // Vertex k of the mirror is (y, x) of vertex (n - k) mod n.
    EXPECT_FLOAT_EQ(real(kPolyCmd, r, kV1, 0), 0.0f);
    // With n = 3, vertex 1 of the mirror comes from vertex 2 of the triangle, (0, 3), and becomes
    // (3, 0).
    EXPECT_FLOAT_EQ(real(kPolyCmd, r, kV2, 0), 3.0f);
    EXPECT_FLOAT_EQ(real(kPolyCmd, r, kV2, 1), 0.0f);
    EXPECT_FLOAT_EQ(real(kPolyCmd, r, kV3, 0), 0.0f);
    // Vertex 2 comes from vertex 1, (4, 0), and becomes (0, 4).
    EXPECT_FLOAT_EQ(real(kPolyCmd, r, kV3, 1), 4.0f);
    EXPECT_EQ(statusOf(kPolyCmd, r, kV4, 0), 0); // beyond the vertices: unset
    EXPECT_FLOAT_EQ(number("PolyArea(" + std::to_string(m) + ")"), 6.0f);
    const std::int32_t components = cmd(kPolyCmd).componentCount();
    // The mirror of the mirror is the triangle itself, found again rather than made under a new
    // name.
    EXPECT_FLOAT_EQ(number("MirrorPoly(" + std::to_string(m) + ")"), static_cast<float>(kTriangle));
    EXPECT_FLOAT_EQ(number("MirrorPoly(" + std::to_string(kTriangle) + ")"), mirror);
    // Neither of the two calls above created a component.
    EXPECT_EQ(cmd(kPolyCmd).componentCount(), components);
}

TEST_F(ExprDeps, MirrorNameSuffixes)
{
    polygons();
    // A name may have 32 characters. 22 plus the 9 of " - Mirror" is 31, so the long suffix fits.
    EXPECT_EQ(mirrorName(*ctx, std::string(22, 'A')), std::string(22, 'A') + " - Mirror");
    // 25 + 9 = 34 is too long, but with the 4 characters of the short suffix it is 29.
    EXPECT_EQ(mirrorName(*ctx, std::string(25, 'B')), std::string(25, 'B') + " - M");
    // 30 + 4 = 34 fits neither way, so the name is replaced by a numbered one.
    EXPECT_EQ(mirrorName(*ctx, std::string(30, 'C')), "Mirror Poly 1");
    // A symbol takes the first numbered name, so the next request moves on to 2.
    symbol(kOtherPoly, "Mirror Poly 1", 75, 3);
    EXPECT_EQ(mirrorName(*ctx, std::string(30, 'C')), "Mirror Poly 2");
    // The same symbol is renamed, which takes the short form for B and frees Mirror Poly 1. The
    // name for B therefore falls through to number 1 again.
    symbol(kOtherPoly, std::string(25, 'B') + " - M", 75, 3);
    EXPECT_EQ(mirrorName(*ctx, std::string(25, 'B')), "Mirror Poly 1");
}

} // namespace
} // namespace parsek::expr
