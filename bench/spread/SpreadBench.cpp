// The spreadsheet control with a sheet of 1,000 components × 40 keywords, as a
// project of 1,000 spaces fills it: building the typed sheet and its values,
// sorting it by a number column, and pasting a column of 1,000 values through
// the edit cycle. Runs on the offscreen platform.
#include "bench/QtBenchmarkMain.h"
#include "platform/spread/Spread.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

using namespace talvane;

namespace {

constexpr int kComponents = 1000;
constexpr int kKeywords = 40;

// Fills a sheet as a component sheet is loaded: a name column, number columns,
// integer columns, combo columns and the two hidden lines after them.
void LoadSheet(TSpread& s, std::mt19937& random)
{
    s.SetRedraw(false);
    s.SetMaxCols(kKeywords + 2);
    s.SetMaxRows(kComponents);
    s.SetFrozenCols(1);
    QString items;
    for (int i = 0; i < 50; ++i)
        items += QString("Schedule %1\t").arg(i);
    items.chop(1);
    for (int c = 1; c <= kKeywords + 2; ++c) {
        s.SetColHeaderText(c, QString("Keyword %1").arg(c));
        s.SetColWidth(c, 80);
        const int kind = c % 4;
        if (c == 1)
            s.SetTypeEdit(c, SS_ALL, 32);
        else if (c == kKeywords + 1)
            s.SetTypeFloat(c, SS_ALL, 10, 4, -99999999.0, 999999999.0);
        else if (c == kKeywords + 2 || kind == 2)
            s.SetTypeInteger(c, SS_ALL, 0, 9999999);
        else if (kind == 3)
            s.SetTypeComboBox(c, SS_ALL, items);
        else
            s.SetTypeFloat(c, SS_ALL, 8, 2, -1e6, 1e6);
    }
    for (int r = 1; r <= kComponents; ++r) {
        for (int c = 1; c <= kKeywords; ++c) {
            const int kind = c % 4;
            if (c == 1)
                s.SetText(c, r, QString("Space %1").arg(r));
            else if (kind == 2)
                s.SetInteger(c, r, random() % 1000);
            else if (kind == 3)
                s.SetValue(c, r, QString::number(random() % 50));
            else
                s.SetFloat(c, r, (random() % 100000) / 100.0);
        }
        s.SetFloat(kKeywords + 1, r, 0.0);
        s.SetInteger(kKeywords + 2, r, r - 1);
    }
    s.SetColHidden(kKeywords + 1, true);
    s.SetColHidden(kKeywords + 2, true);
    s.SetRedraw(true, true);
}

std::unique_ptr<TSpread> NewSheet()
{
    auto s = std::make_unique<TSpread>();
    s->setAttribute(Qt::WA_DontShowOnScreen);
    s->resize(1200, 800);
    s->show();
    return s;
}

void BM_LoadSheet(benchmark::State& state)
{
    std::mt19937 random(42);
    for (auto _ : state) {
        auto s = NewSheet();
        LoadSheet(*s, random);
        QImage image(s->viewport()->size(), QImage::Format_RGB32);
        QPainter p(&image);
        s->OnDraw(&p, image.rect());
    }
}
BENCHMARK(BM_LoadSheet)->Unit(benchmark::kMillisecond);

void BM_SortByNumberColumn(benchmark::State& state)
{
    std::mt19937 random(42);
    auto s = NewSheet();
    LoadSheet(*s, random);
    bool ascending = true;
    for (auto _ : state) {
        s->Sort(SpreadSortBy::Rows, 5, ascending ? SpreadSortOrder::Ascending : SpreadSortOrder::Descending);
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortByNumberColumn)->Unit(benchmark::kMillisecond);

void BM_PasteColumn(benchmark::State& state)
{
    std::mt19937 random(42);
    auto s = NewSheet();
    LoadSheet(*s, random);
    // Two columns pasted in turn, so every pass changes every cell.
    gridclip::CellBlock blocks[2];
    for (int b = 0; b < 2; ++b) {
        blocks[b].rows = kComponents;
        blocks[b].cols = 1;
        for (int r = 0; r < kComponents; ++r)
            blocks[b].cells.push_back({b == 0 ? "1.1" : "2.25", {}});
    }
    int written = 0;
    int pass = 0;
    for (auto _ : state)
        written = s->PasteBlockTexts(5, 1, blocks[pass++ % 2]);
    if (written != kComponents)
        state.SkipWithError("not every value was pasted");
}
BENCHMARK(BM_PasteColumn)->Unit(benchmark::kMillisecond);

}

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
