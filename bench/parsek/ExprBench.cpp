// Evaluation of compiled expressions as the engine recomputes a value: the
// stored record read back, its nodes evaluated on the stack and the result
// stored. The building is read by READ_BDL; each benchmark evaluates one
// window value 100,000 times.
#include "bdl/BDLKeys.h"
#include "control/RunSetup.h"
#include "expr/Engine.h"
#include "expr/ErrorReport.h"
#include "expr/Evaluator.h"
#include "expr/TableView.h"

#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace parsek;

// A building with one window whose WIDTH is the given expression, read once and kept so that the
// value can be evaluated again and again. The constructor does not throw on a faulty read: callers
// must check ok and keyword first.
struct Building
{
    explicit Building(const std::string& width)
    {
        namespace fs = std::filesystem;
        // The expression goes between the braces. The wall and the space are both 30 wide, X is 2
        // and OCC-CASE is 2; the results of the benchmarks' expressions rest on these numbers.
        std::ofstream(dir.path() / "expr.inp") << "INPUT LOADS ..\nRUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..\n"
                                                  "PARAMETER OCC-CASE = 2 ..\n"
                                                  "\"Wall\" = CONSTRUCTION LIBRARY-ENTRY \"Wood Frame Wall R-13\" ..\n"
                                                  "\"Floor 1\" = FLOOR Z = 0 FLOOR-HEIGHT = 12 ..\n"
                                                  "\"Space 1\" = SPACE WIDTH = 30 DEPTH = 20 HEIGHT = 10 ..\n"
                                                  "\"South 1\" = EXTERIOR-WALL CONSTRUCTION = \"Wall\"\n"
                                                  "   WIDTH = 30 HEIGHT = 10 AZIMUTH = 180 ..\n"
                                                  "\"Win 1\" = WINDOW GLASS-TYPE = \"Double Clear 1/4in Air\"\n"
                                                  "   X = 2 Y = 3 HEIGHT = 5\n"
                                                  "   WIDTH = {"
                                               << width << "} ..\nEND ..\nCOMPUTE LOADS ..\nSTOP ..\n";
        std::ofstream(dir.path() / "user.lib") << "";
        ctx = std::make_unique<ParsekContext>();
        initBdl(*ctx);
        ctx->block.words[0] = 1;
        test::setRunNames(ctx->block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/",
            dir.path().string() + "/", "expr.inp", (dir.path() / "user.lib").string());
        ok = readBdl(*ctx) == 0;
        // Gathers the listing's error lines into one string, so that a skipped benchmark can
        // report why the input was refused.
        if (!ok)
            for (const auto& line : test::readLines(dir.path() / "expr.BDL"))
                if (line.find("ERROR") != std::string::npos)
                    fault += line + " / ";
        window = ctx->command(bdl::Cmd::WINDOW).firstComponent();
        keyword = expr::KeywordIndexByName(*ctx, bdl::Cmd::WINDOW, window, "WIDTH");
    }
    // Declared before ctx and so destroyed after it: the directory outlives the context that works
    // on files in it.
    test::ScratchDir dir;
    std::unique_ptr<ParsekContext> ctx;
    bool ok = false;
    std::string fault;
    // The window's component and the index of its WIDTH keyword, as EvaluateValue takes them.
    // evaluate() treats a keyword of 0 as not found.
    std::int32_t window = 0, keyword = 0;
};

void evaluate(benchmark::State& state, const std::string& width)
{
    // Built ahead of the loop, so reading the building is not part of the timing.
    Building b(width);
    if (!b.ok || b.keyword == 0) {
        state.SkipWithError(("the building did not read cleanly: " + b.fault).c_str());
        return;
    }
    BDLRequestBlock& rb = *requestBlock(*b.ctx);
    for (auto _ : state) {
        expr::EvaluateValue(*b.ctx, bdl::Cmd::WINDOW, b.keyword, 0, b.window);
        // Failure shows in the first error entry of the request block, not in a return value, so
        // it is checked after every evaluation.
        if (rb.errors[0].code != 0) {
            state.SkipWithError(expr::errorMessage(rb.errors[0]).c_str());
            break;
        }
    }
}

// Operators and constants only, with no lookup: (30 - 4) / 2 + 2.25 = 15.25.
void BM_EvaluateArithmetic(benchmark::State& state) { evaluate(state, "(30 - 2 * 2) / 2 + 1.5 ** 2"); }
// A fixed count keeps the library from searching for one, which would call the function, and so
// read the building, several times.
BENCHMARK(BM_EvaluateArithmetic)->Iterations(100000);

// Adds reads of other values: the wall's WIDTH and the window's own X, giving 30 - 2 * 2 = 26.
void BM_EvaluateParentRead(benchmark::State& state) { evaluate(state, "Parent(\"WIDTH\") - 2 * Local(\"X\")"); }
BENCHMARK(BM_EvaluateParentRead)->Iterations(100000);

// OCC-CASE is 2, so the second case is taken; 30 > 20 then leads to max(30 - 4, 1) = 26. The first
// case, the else branch and the default are compiled but not chosen.
void BM_EvaluateConditional(benchmark::State& state)
{
    evaluate(state,
        "switch Parameter(\"OCC-CASE\")\n case 1: Parent(\"WIDTH\") / 2\n case 2:\n"
        " if (Parent2(\"WIDTH\") > 20) then max(Parent(\"WIDTH\") - 4, 1) else 1 endif\n"
        " default: 2 endswitch");
}
BENCHMARK(BM_EvaluateConditional)->Iterations(100000);

} // namespace

BENCHMARK_MAIN();
