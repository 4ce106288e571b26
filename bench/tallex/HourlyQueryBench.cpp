// One 8760-value hourly query: cold (a fresh library context, so the
// catalogue is loaded and the hourly file indexed) and warm (the same context
// again), on a systems hourly file of 24 variables.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileAccess.h"
#include "ResultFileWriter.h"
#include "TallexContext.h"
#include "common/Calendar.h"
#include "common/testing/TempDir.h"

namespace {

// Writes one synthetic hourly file, then times queries for a single variable of it and, for scale,
// a plain read of the whole file. The first use of fixture() copies the catalogue and writes the
// data into a scratch folder that the benchmarks share. The query benchmarks go through query()
// and differ in the context and the filter they hand it: a new context in each pass is the cold
// case, one already queried is the warm case.
constexpr int kItems = 8;
// Must match the number of codes listed for each item in the constructor: 8 items with 3 codes
// give the 24 values written for an hour.
constexpr int kCodes = 3;

// Members are initialised in the order of their declaration, so scratch has to stay above dir,
// which takes its path.
struct Fixture
{
    talvane::testing::TempDir scratch{"tallex-bench"};
    std::filesystem::path dir = scratch.path();
    std::string base;
    std::string folder;

    Fixture()
    {
        std::filesystem::copy_file(std::string(TALLEX_PROGRAM_DIR) + "/NHRList.txt", dir / "NHRList.txt");
        folder = dir.string() + "/";
        // Kept without an extension: the writer and the plain read add ".sin" themselves, while
        // query() passes it as it is.
        base = (dir / "run").string();
        zefsim::HourlyFileWriter w(2001);
        std::vector<zefsim::HourlyFileWriter::Item> items;
        // Item i gets the number 2085 + i, so ITEM-5 has 2090, the pair that query() asks for
        // together with code 20.
        for (int i = 0; i < kItems; ++i)
            items.push_back({"ITEM-" + std::to_string(i), 2085 + i, {1, 2, 20}});
        w.addBlock(items);
        std::vector<float> values(kItems * kCodes);
        int h = 0;
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= talvane::common::calendar::daysInMonth(m); ++d)
                for (int hour = 1; hour <= 24; ++hour, ++h) {
                    // The values repeat every 97 hours and differ by variable: at h = 100 the
                    // remainder is 3, so index 17 holds 3 * 18 = 54.
                    for (std::size_t v = 0; v < values.size(); ++v)
                        values[v] = static_cast<float>(h % 97) * (v + 1);
                    w.addHour(2001, m, d, hour, values);
                }
        w.write(base + ".sin");
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// The size of values goes along as the room for results. Callers compare the returned number with
// the count they expect, 8760 unfiltered or 12 filtered.
int query(tallex::TallexContext& ctx, std::vector<float>& values, const HourlyFilterType* filter = nullptr)
{
    const Fixture& f = fixture();
    tallex::HourlyFilterSource source{filter, nullptr, false};
    return tallex::getHourlyResult(ctx, f.folder.c_str(), f.base.c_str(), 4, values.data(),
        static_cast<int>(values.size()), {{2090, 20, "ITEM-5"}}, source, nullptr, true);
}

void HourlyQueryCold(benchmark::State& state)
{
    std::vector<float> values(8760);
    for (auto _ : state) {
        tallex::TallexContext ctx;
        if (query(ctx, values) != 8760)
            state.SkipWithError("query failed");
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * 8760);
}
BENCHMARK(HourlyQueryCold)->Unit(benchmark::kMicrosecond);

void HourlyQueryWarm(benchmark::State& state)
{
    std::vector<float> values(8760);
    tallex::TallexContext ctx;
    // Untimed first query, which leaves the context loaded; the checks in the loop catch a
    // failure.
    query(ctx, values);
    for (auto _ : state) {
        if (query(ctx, values) != 8760)
            state.SkipWithError("query failed");
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * 8760);
}
BENCHMARK(HourlyQueryWarm)->Unit(benchmark::kMicrosecond);

// For scale: reading the whole hourly file into memory.
void HourlyFileRead(benchmark::State& state)
{
    const std::string path = fixture().base + ".sin";
    for (auto _ : state) {
        auto bytes = tallex::readWholeFile(path, tallex::RetryPolicy{});
        if (!bytes)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(HourlyFileRead)->Unit(benchmark::kMicrosecond);

// For scale: the same variable reduced to the largest daily sum of each month.
void HourlyFilteredQueryWarm(benchmark::State& state)
{
    std::vector<float> values(12);
    // The braces zero every field, so those not set below are 0 rather than indeterminate.
    HourlyFilterType filter{};
    filter.SpanType = 0;
    filter.IntervalType = 2;
    filter.StatSelect = 7;
    filter.ExtremeSelect = 2;
    for (int d = 0; d < 8; ++d)
        filter.StatDays[d] = filter.ExtremeDays[d] = 1;
    filter.StatLastHour = filter.ExtremeLastHour = 23;
    tallex::TallexContext ctx;
    query(ctx, values, &filter);
    for (auto _ : state) {
        // One result for each month, not one for each hour.
        if (query(ctx, values, &filter) != 12)
            state.SkipWithError("query failed");
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(HourlyFilteredQueryWarm)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
