// The viewer's work on a 200 MB generated listing: showing the first page
// after opening, indexing it whole, finding a text at its end, and following
// 10,000 appended lines. The listing is written once into a scratch folder and
// removed at the end.
#include "skimlet/core/SimOutputDoc.h"
#include "skimlet/testing/ListingMaker.h"

#include "common/testing/TempDir.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

using namespace talvane::skimlet;

namespace {

constexpr std::uint64_t kListingBytes = 200ull * 1024 * 1024;
constexpr const char* kLastText = "THE END OF THE LISTING";
// Lines shown on the first page of a window.
constexpr std::size_t kFirstPageLines = 60;

struct BigListing
{
    talvane::testing::TempDir dir{"skimlet-bench"};
    std::string path;

    BigListing() : path(dir.file("big.sim"))
    {
        std::ofstream out(path, std::ios::binary);
        // 50-line pages of about 100-byte lines: about 5 KB a page.
        const long pages = static_cast<long>(kListingBytes / 5000);
        testing::writeListing(out, pages, 48);
        out << kLastText << '\n';
    }
};

const BigListing& bigListing()
{
    static const auto listing = std::make_unique<BigListing>();
    return *listing;
}

void BM_OpenAndShowFirstPage(benchmark::State& state)
{
    const auto& listing = bigListing();
    for (auto _ : state) {
        CSimOutputDoc doc;
        doc.open(listing.path);
        doc.indexMore(kFirstIndexSlice); // the view's first slice
        std::size_t bytes = 0;
        for (std::size_t line = 0; line < kFirstPageLines && line < doc.lineCount(); ++line)
            bytes += doc.line(line).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(listing.path)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_OpenAndShowFirstPage)->Unit(benchmark::kMillisecond);

void BM_IndexWholeListing(benchmark::State& state)
{
    const auto& listing = bigListing();
    std::size_t lines = 0;
    for (auto _ : state) {
        CSimOutputDoc doc;
        doc.open(listing.path);
        doc.indexAll();
        lines = doc.lineCount();
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_IndexWholeListing)->Unit(benchmark::kMillisecond);

// For scale: reading the whole listing in slices of the size indexing uses.
void BM_ReadWholeListing(benchmark::State& state)
{
    const auto& listing = bigListing();
    std::vector<char> slice(kFindChunk);
    std::size_t total = 0;
    for (auto _ : state) {
        std::ifstream in(listing.path, std::ios::binary);
        total = 0;
        while (in.read(slice.data(), static_cast<std::streamsize>(slice.size())) || in.gcount() > 0)
            total += static_cast<std::size_t>(in.gcount());
    }
    state.counters["file_MB"] = static_cast<double>(total) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ReadWholeListing)->Unit(benchmark::kMillisecond);

// From opening to the match at the end shown: search the whole file, then
// index up to the match to know its line.
void BM_OpenAndFindTextAtTheEnd(benchmark::State& state)
{
    const auto& listing = bigListing();
    for (auto _ : state) {
        CSimOutputDoc doc;
        doc.open(listing.path);
        doc.indexMore(kFirstIndexSlice);
        const auto found = doc.find("the end of the listing", 0, {false, true});
        if (!found) {
            state.SkipWithError("text not found");
            break;
        }
        while (doc.indexedBytes() <= *found && doc.indexMore(kFindChunk)) { }
        benchmark::DoNotOptimize(doc.lineAt(*found));
    }
}
BENCHMARK(BM_OpenAndFindTextAtTheEnd)->Unit(benchmark::kMillisecond);

// 10,000 lines appended to an open, indexed listing: noticed and indexed.
void BM_FollowTenThousandAppendedLines(benchmark::State& state)
{
    talvane::testing::TempDir dir("skimlet-bench");
    const std::string path = dir.file("growing.sim");
    std::string more;
    for (int i = 0; i < 10000; ++i)
        more += "   appended result line " + std::to_string(i) + "\n";
    std::uint64_t bytesRead = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            testing::writeListing(out, 2000, 48);
        }
        CSimOutputDoc doc;
        doc.open(path);
        doc.indexAll();
        const std::uint64_t before = doc.bytesRead();
        std::ofstream(path, std::ios::binary | std::ios::app) << more;
        state.ResumeTiming();
        doc.refresh();
        doc.indexAll();
        bytesRead = doc.bytesRead() - before;
    }
    state.counters["bytes_read"] = static_cast<double>(bytesRead);
    state.counters["bytes_appended"] = static_cast<double>(more.size());
}
BENCHMARK(BM_FollowTenThousandAppendedLines)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
