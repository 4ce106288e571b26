// Keyword loading of a table of installed size and the diagnostic path.
#include "control/Diagnostics.h"
#include "control/RunSetup.h"

#include "GeneratedBuilding.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace {

using namespace parsek;

// Near the largest tables the file's 550,000-byte records hold: 2000
// code-word symbols, 5000 keyword rows, 120 commands and 130,000 words of
// default arrays.
test::KeyTableContent largeKeyTable()
{
    test::KeyTableContent table;
    for (int i = 0; i < 2000; ++i)
        table.symbols.push_back(test::symbolRow("CODE-" + std::to_string(i), 100 + i % 50));
    table.keywordLower = 2001;
    for (int i = 0; i < 5000; ++i)
        table.keywords.push_back(test::keywordRow("KW-" + std::to_string(i), i % 300, 1 + i % 20));
    for (int i = 0; i < 120; ++i)
        table.commands.push_back(test::commandRow("CMD-" + std::to_string(i), 2001 + 40 * i, 40));
    // The keyword rows follow the symbol rows' capacity.
    table.symbolCapacity = 2000;
    table.defaultsFirst = 16 * 7000 + 1;
    table.defaults.assign(130000, realWord(1.5f));
    table.end = table.defaultsFirst + static_cast<std::int32_t>(table.defaults.size()) + 10;
    return table;
}

void BM_KeyLoad(benchmark::State& state)
{
    test::ScratchDir dir;
    test::writeKeyTable(dir.path() / "BDLKEY.BIN", largeKeyTable());
    ParsekContext ctx;
    test::setRunNames(ctx.block, dir.path().string() + "/", dir.path().string() + "/", "job.inp", "");
    ctx.reader.names.keywordDir = dir.path().string() + "/";
    ctx.reader.streams.open(kStreamLibrary, dir.path() / "ZAZUVI.DAT", OpenMode::ReadExisting);
    for (auto _ : state) {
        ctx.run.keyImageLoaded = false;
        KEYLOAD(ctx);
        benchmark::DoNotOptimize(ctx.ia.nextFree());
    }
}
BENCHMARK(BM_KeyLoad)->Unit(benchmark::kMillisecond);

struct DiagBench
{
    DiagBench() : ctx(100000)
    {
        ctx.reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
        ctx.reader.diag.printLevel = 10;
        packText("SPACE-1", name);
        packText("AREA", keyword);
    }
    test::ScratchDir dir;
    ParsekContext ctx;
    std::array<Word, 8> name{};
    std::array<Word, 4> keyword{};
};

void BM_DiagMsg1(benchmark::State& state)
{
    DiagBench b;
    for (auto _ : state)
        DIAGMSG1(b.ctx, Msg1::UnknownOption);
}
BENCHMARK(BM_DiagMsg1);

void BM_DiagMsg2Echo(benchmark::State& state)
{
    DiagBench b;
    const Word value[1] = {realWord(100.0f)}, unit[1] = {2};
    for (auto _ : state)
        DIAGMSG2(b.ctx, Msg2::DefaultNamedValue, b.name, b.keyword, value, unit);
}
BENCHMARK(BM_DiagMsg2Echo);

void BM_DiagMsg2Folded(benchmark::State& state)
{
    DiagBench b;
    for (auto _ : state)
        DIAGMSG2(b.ctx, Msg2::SpaceDelayedWallsDelayedFloorsDelayed, b.name);
}
BENCHMARK(BM_DiagMsg2Folded);

void BM_DiagCountedNotPrinted(benchmark::State& state)
{
    DiagBench b;
    b.ctx.reader.diag.printLevel = 3;
    const Word value[1] = {realWord(100.0f)}, unit[1] = {2};
    for (auto _ : state)
        DIAGMSG2(b.ctx, Msg2::DefaultNamedValue, b.name, b.keyword, value, unit);
}
BENCHMARK(BM_DiagCountedNotPrinted);

// A host's progress callback that asks for nothing.
int quietProgress(int, int, int, int) { return 0; }

void readBuilding(benchmark::State& state, const std::string& input, bool progress = false)
{
    namespace fs = std::filesystem;
    test::ScratchDir dir;
    std::ofstream(dir.path() / "big.inp") << input;
    std::ofstream(dir.path() / "user.lib") << "";
    auto ctx = std::make_unique<ParsekContext>();
    initBdl(*ctx);
    ctx->block.words[0] = 1;
    test::setRunNames(ctx->block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/", dir.path().string() + "/",
        "big.inp", (dir.path() / "user.lib").string());
    if (progress)
        ctx->block.importProgress = quietProgress;
    // One read before the timed ones: it loads the keyword tables and takes
    // the work array's pages from the system, as a host's first read does.
    readBdl(*ctx);
    for (auto _ : state) {
        const int errors = readBdl(*ctx);
        if (errors != 0) {
            // Name the first fault so that a change of the tables that breaks
            // the generated input is easy to find.
            std::string fault = "the generated building did not read cleanly";
            const auto lines = test::readLines(dir.path() / "big.BDL");
            for (std::size_t i = 0; i < lines.size(); ++i) {
                if (lines[i].find("*ERROR*") == std::string::npos)
                    continue;
                for (std::size_t j = i > 0 ? i - 1 : 0; j < std::min(lines.size(), i + 3); ++j)
                    fault += " / " + lines[j];
                break;
            }
            state.SkipWithError(fault.c_str());
            break;
        }
        benchmark::DoNotOptimize(ctx->ia.nextFree());
    }
}

void BM_ReadBuilding(benchmark::State& state)
{
    readBuilding(state, bench::generatedBuilding(static_cast<int>(state.range(0)), state.range(1) != 0));
    state.counters["components"] = static_cast<double>(state.range(0)) * (state.range(1) != 0 ? 10 : 9);
}
// Second argument 1: the building with its systems, plant and rate, so that
// the systems, plant and economics data are built as well. (The 3,000-space
// building with a zone a space is past the work array's capacity.)
BENCHMARK(BM_ReadBuilding)->Args({1000, 0})->Args({1000, 1})->Args({3000, 0})->Unit(benchmark::kMillisecond);

// The same reading by a host that follows it through the progress callback
// (after each call the processor takes its tables as possibly changed).
void BM_ReadBuildingWithProgress(benchmark::State& state)
{
    readBuilding(state, bench::generatedBuilding(static_cast<int>(state.range(0))), true);
    state.counters["components"] = static_cast<double>(state.range(0)) * 9;
}
BENCHMARK(BM_ReadBuildingWithProgress)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

// The first read of a process: a new processor for every read, so that each
// one loads the keyword tables and takes its work array's pages from the
// system, as a host's first read does.
void BM_FirstRead(benchmark::State& state)
{
    namespace fs = std::filesystem;
    test::ScratchDir dir;
    std::ofstream(dir.path() / "big.inp") << bench::generatedBuilding(static_cast<int>(state.range(0)));
    std::ofstream(dir.path() / "user.lib") << "";
    for (auto _ : state) {
        auto ctx = std::make_unique<ParsekContext>();
        initBdl(*ctx);
        ctx->block.words[0] = 1;
        test::setRunNames(ctx->block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/",
            dir.path().string() + "/", "big.inp", (dir.path() / "user.lib").string());
        if (readBdl(*ctx) != 0) {
            state.SkipWithError("the generated building did not read cleanly");
            break;
        }
        benchmark::DoNotOptimize(ctx->ia.nextFree());
        // The processor's pages go back to the system outside the timing.
        state.PauseTiming();
        ctx.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstRead)->Arg(1000)->Unit(benchmark::kMillisecond);

// The floor under the reading: one plain pass over the same text that splits
// it into words, quoted names and terminators, and nothing more.
void BM_TokenizeBuilding(benchmark::State& state)
{
    const std::string text = bench::generatedBuilding(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::size_t tokens = 0;
        for (std::size_t i = 0; i < text.size();) {
            const char c = text[i];
            if (c == ' ' || c == '\n' || c == '\t' || c == '=') {
                ++i;
                continue;
            }
            ++tokens;
            if (c == '"') {
                const std::size_t close = text.find('"', i + 1);
                i = close == std::string::npos ? text.size() : close + 1;
                continue;
            }
            while (i < text.size() && text[i] != ' ' && text[i] != '\n' && text[i] != '\t' && text[i] != '=')
                ++i;
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_TokenizeBuilding)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
