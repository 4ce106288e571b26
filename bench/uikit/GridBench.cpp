// The grid control with 100,000 rows × 20 columns: painting a screenful,
// scrolling a page, sorting a column and selecting everything. Runs on the
// offscreen platform, so no display is needed.
#include "bench/QtBenchmarkMain.h"
#include "talvane/uikit/GridCtrl.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace talvane;

namespace {

// Times painting, paging, sorting and selecting on one large grid that all the benchmarks share.
// BigGrid fills it on first use, before the timed loop of the benchmark that asks first. Changes
// carry over from one benchmark to the next, such as the row order after sorting, so the two
// painting benchmarks set their own scroll position before they start.
constexpr int kRows = 100000;
constexpr int kCols = 20;

// Built once; destroyed before the application object.
std::unique_ptr<CGridCtrl> g_grid;

CGridCtrl& BigGrid()
{
    if (!g_grid) {
        g_grid = [] {
            auto g = std::make_unique<CGridCtrl>(kRows, kCols, 1, 1);
            // Lets show() go through Qt's normal showing of a widget without putting a window on
            // the screen.
            g->setAttribute(Qt::WA_DontShowOnScreen);
            g->resize(1200, 800);
            g->show();
            // The fixed seed gives the same cell texts in every run, so that times can be
            // compared.
            std::mt19937 random(42);
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kCols; ++c)
                    g->SetItemText(r, c, QString::number(random() % 1000000));
            g->SetModified(false);
            return g;
        }();
    }
    return *g_grid;
}

void BM_PaintScreenful(benchmark::State& state)
{
    CGridCtrl& g = BigGrid();
    g.SetScrollPos32(SB_VERT, g.GetScrollMax(SB_VERT) / 2);
    // Allocated outside the loop, so that only the drawing is timed.
    QImage image(g.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&image);
        g.OnDraw(&p, image.rect());
    }
}
BENCHMARK(BM_PaintScreenful)->Unit(benchmark::kMillisecond);

void BM_PageDownAndPaint(benchmark::State& state)
{
    CGridCtrl& g = BigGrid();
    g.SetScrollPos32(SB_VERT, 0);
    QImage image(g.viewport()->size(), QImage::Format_RGB32);
    for (auto _ : state) {
        g.OnVScroll(SB_PAGEDOWN);
        QPainter p(&image);
        g.OnDraw(&p, image.rect());
    }
}
BENCHMARK(BM_PageDownAndPaint)->Unit(benchmark::kMillisecond);

void BM_SortColumn(benchmark::State& state)
{
    CGridCtrl& g = BigGrid();
    bool ascending = true;
    int col = 1;
    for (auto _ : state) {
        // Each pass sorts by another column, so the rows arrive unsorted.
        g.SortColumnByText(col, ascending);
        // Steps through columns 1 to 19 and back to 1, leaving out column 0. As 19 is odd, a
        // column comes round again in the opposite direction: column 1 ascending in pass 1,
        // descending in pass 20.
        col = col % (kCols - 1) + 1;
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortColumn)->Unit(benchmark::kMillisecond);

void BM_SelectAll(benchmark::State& state)
{
    CGridCtrl& g = BigGrid();
    for (auto _ : state) {
        g.SelectAllNonFixedCells();
        // Clearing the selection is needed before the next pass but is kept out of the time;
        // BM_SelectAllAndReset includes it.
        state.PauseTiming();
        g.ResetSelectedRange();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond);

void BM_SelectAllAndReset(benchmark::State& state)
{
    CGridCtrl& g = BigGrid();
    for (auto _ : state) {
        g.SelectAllNonFixedCells();
        benchmark::DoNotOptimize(g.GetSelectedCount());
        g.ResetSelectedRange();
    }
}
BENCHMARK(BM_SelectAllAndReset)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv, {}, [] { g_grid.reset(); });
}
