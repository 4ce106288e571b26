// Keyword loading of a table of installed size and the diagnostic path.
#include "control/Diagnostics.h"
#include "control/RunSetup.h"

#include "GeneratedBuilding.h"
#include "TestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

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

// A processor set up to read one generated building again and again, as a
// host re-reads its project.
class BuildingReader
{
public:
    explicit BuildingReader(const std::string& input, bool progress = false)
    {
        namespace fs = std::filesystem;
        std::ofstream(m_dir.path() / "big.inp") << input;
        std::ofstream(m_dir.path() / "user.lib") << "";
        initBdl(*m_ctx);
        m_ctx->block.words[0] = 1;
        test::setRunNames(m_ctx->block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/",
            m_dir.path().string() + "/", "big.inp", (m_dir.path() / "user.lib").string());
        if (progress)
            m_ctx->block.importProgress = quietProgress;
        // One read before the timed ones: it loads the keyword tables and
        // takes the work array's pages from the system, as a host's first
        // read does.
        readBdl(*m_ctx);
    }

    // Reads the building once more; true when it read cleanly.
    bool read()
    {
        const bool clean = readBdl(*m_ctx) == 0;
        benchmark::DoNotOptimize(m_ctx->ia.nextFree());
        return clean;
    }

    // The first fault of the last read, with the listing's lines around it,
    // so that a change of the tables that breaks the generated input is easy
    // to find.
    std::string fault() const
    {
        std::string fault = "the generated building did not read cleanly";
        const auto lines = test::readLines(m_dir.path() / "big.BDL");
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find("*ERROR*") == std::string::npos)
                continue;
            for (std::size_t j = i > 0 ? i - 1 : 0; j < std::min(lines.size(), i + 3); ++j)
                fault += " / " + lines[j];
            break;
        }
        return fault;
    }

private:
    test::ScratchDir m_dir;
    std::unique_ptr<ParsekContext> m_ctx = std::make_unique<ParsekContext>();
};

void readBuilding(benchmark::State& state, const std::string& input, bool progress = false)
{
    BuildingReader reader(input, progress);
    for (auto _ : state) {
        if (!reader.read()) {
            state.SkipWithError(reader.fault().c_str());
            break;
        }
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

// The floor under the reading: one plain pass over the text that splits it
// into words, quoted names and terminators, and nothing more. Returns the
// number of tokens.
std::size_t tokenCount(const std::string& text)
{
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
    return tokens;
}

void BM_TokenizeBuilding(benchmark::State& state)
{
    const std::string text = bench::generatedBuilding(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(tokenCount(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_TokenizeBuilding)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

// The calling thread's CPU time in milliseconds.
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Ratios of two timings taken side by side. A shared host's speed swings from
// one second to the next, so two benchmarks run apart (even in one process)
// can see different machines; here each iteration times a pair of steps
// within a few milliseconds of each other, and the counters are the medians
// over the iterations of each step's CPU time and of their ratio.
struct SideBySide
{
    std::vector<double> first, second, ratio;

    void add(double firstMs, double secondMs)
    {
        first.push_back(firstMs);
        second.push_back(secondMs);
        ratio.push_back(firstMs / secondMs);
    }

    // The counters keep one set of names in every such benchmark, so that
    // their CSV output (which wants the same counters in every row) can be
    // taken together: the step timed, the one it is set against, the ratio.
    void report(benchmark::State& state) const
    {
        state.counters["measured_ms"] = median(first);
        state.counters["reference_ms"] = median(second);
        state.counters["ratio"] = median(ratio);
    }
};

// The warm read of 1,000 spaces against the tokenising pass over the same
// text: each iteration tokenises, reads and tokenises again, and the read is
// set against the mean of the two passes around it. Each timed pass follows
// an untimed one, so that it finds the text in the caches, as a pass run on
// its own does (the read in between evicts it).
void BM_ReadOverTokenizing(benchmark::State& state)
{
    const std::string text = bench::generatedBuilding(1000);
    BuildingReader reader(text);
    const auto warmPass = [&text] {
        benchmark::DoNotOptimize(tokenCount(text));
        const double start = threadCpuMs();
        benchmark::DoNotOptimize(tokenCount(text));
        return threadCpuMs() - start;
    };
    SideBySide times;
    for (auto _ : state) {
        const double before = warmPass();
        const double start = threadCpuMs();
        if (!reader.read()) {
            state.SkipWithError(reader.fault().c_str());
            return;
        }
        const double read = threadCpuMs() - start;
        times.add(read, (before + warmPass()) / 2);
    }
    times.report(state); // the read against the tokenising pass
}
BENCHMARK(BM_ReadOverTokenizing)->Iterations(60)->Unit(benchmark::kMillisecond);

// The warm read of 3,000 spaces against that of 1,000, side by side: each
// iteration reads 1,000, 3,000 and 1,000 spaces again, and the larger read is
// set against the mean of the two smaller ones around it.
void BM_ReadScaling(benchmark::State& state)
{
    BuildingReader small(bench::generatedBuilding(1000));
    BuildingReader large(bench::generatedBuilding(3000));
    SideBySide times;
    for (auto _ : state) {
        const double start = threadCpuMs();
        bool clean = small.read();
        const double largeStart = threadCpuMs();
        clean = large.read() && clean;
        const double largeEnd = threadCpuMs();
        clean = small.read() && clean;
        const double end = threadCpuMs();
        if (!clean) {
            state.SkipWithError("a generated building did not read cleanly");
            return;
        }
        times.add(largeEnd - largeStart, ((largeStart - start) + (end - largeEnd)) / 2);
    }
    times.report(state); // 3,000 spaces against 1,000
}
BENCHMARK(BM_ReadScaling)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
