// Keyword loading of a table of installed size and the diagnostic path.
#include "control/Diagnostics.h"
#include "control/RunSetup.h"

#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <fstream>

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
    table.symbolCapacity = 20000;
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
    ctx.names.keywordDir = dir.path().string() + "/";
    for (auto _ : state) {
        ctx.keyImageLoaded = false;
        KEYLOAD(ctx);
        benchmark::DoNotOptimize(ctx.ia.nextFree());
    }
}
BENCHMARK(BM_KeyLoad)->Unit(benchmark::kMillisecond);

struct DiagBench {
    DiagBench() : ctx(100000)
    {
        ctx.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
        ctx.diag.printLevel = 10;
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
        DIAGMSG1(b.ctx, 22);
}
BENCHMARK(BM_DiagMsg1);

void BM_DiagMsg2Echo(benchmark::State& state)
{
    DiagBench b;
    const Word value[1] = {realWord(100.0f)}, unit[1] = {2};
    for (auto _ : state)
        DIAGMSG2(b.ctx, 1, b.name, b.keyword, value, unit);
}
BENCHMARK(BM_DiagMsg2Echo);

void BM_DiagMsg2Folded(benchmark::State& state)
{
    DiagBench b;
    for (auto _ : state)
        DIAGMSG2(b.ctx, 65, b.name);
}
BENCHMARK(BM_DiagMsg2Folded);

void BM_DiagCountedNotPrinted(benchmark::State& state)
{
    DiagBench b;
    b.ctx.diag.printLevel = 3;
    const Word value[1] = {realWord(100.0f)}, unit[1] = {2};
    for (auto _ : state)
        DIAGMSG2(b.ctx, 1, b.name, b.keyword, value, unit);
}
BENCHMARK(BM_DiagCountedNotPrinted);

} // namespace

BENCHMARK_MAIN();
