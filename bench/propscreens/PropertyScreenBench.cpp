// The property screen a person waits for: the SPACE screen of the office
// building opened (every control of its first page built and loaded), its
// tabs switched, and the shipped dialog definitions parsed from their text.
#include "bench/QtBenchmarkMain.h"
#include "talvane/tests/OfficeScreens.h"

#include "talvane/propscreens/PropertyDialogs.h"
#include "talvane/propscreens/QVTabDialog.h"
#include "talvane/services/DisplayState.h"
#include "talvane/uikit/ScreenMetrics.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace propscreens_test;

namespace {

// Loads the office once, on the first call, and hands the same object to every benchmark. It is
// never deleted, so its destructor does not run during program exit. A failed load aborts, because
// there is no benchmark state here to report it to.
OfficeScreens& office()
{
    static OfficeScreens* o = [] {
        auto* screens = new OfficeScreens;
        if (!screens->load() || !screens->activate(kSpace, "Office 1"))
            std::abort();
        return screens;
    }();
    return *o;
}

void BM_OpenSpaceScreen(benchmark::State& state)
{
    // Called for its effect: the building is loaded and "Office 1" made active before the timing
    // starts.
    office();
    int tab = 0;
    const int id = talvane::propscreens::PropertyScreenOf(kSpace, &tab);
    for (auto _ : state) {
        // The dialog is local to the pass, so the time covers its destruction as well as its
        // construction and InitDialog().
        CQVTabDialog dialog(id, tab, nullptr, kSpace);
        if (!dialog.InitDialog())
            state.SkipWithError("the SPACE screen was not built");
        benchmark::DoNotOptimize(dialog.BoundControls().size());
    }
}
BENCHMARK(BM_OpenSpaceScreen)->Unit(benchmark::kMillisecond);

void BM_SwitchTabs(benchmark::State& state)
{
    office();
    int tab = 0;
    const int id = talvane::propscreens::PropertyScreenOf(kSpace, &tab);
    CQVTabDialog dialog(id, tab, nullptr, kSpace);
    if (!dialog.InitDialog()) {
        state.SkipWithError("the SPACE screen was not built");
        return;
    }
    int next = 0;
    for (auto _ : state) {
        // Steps through the tabs in a ring: with four tabs the order is 1, 2, 3, 0.
        next = (next + 1) % dialog.TabCtrl()->count();
        dialog.TabCtrl()->setCurrentIndex(next);
        // No event loop runs between passes, so objects handed to deleteLater() would pile up.
        // Deleting them here keeps the passes alike and counts the cost in the switch.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_SwitchTabs)->Unit(benchmark::kMillisecond);

void BM_ParseShippedDialogs(benchmark::State& state)
{
    office();
    // The cache path lies in the office's scratch folder, so the source tree is not the place
    // named for it.
    const std::string cache = (office().dir.path() / "bench.bin").string();
    for (auto _ : state) {
        if (Formbook_ReadDialogDefinitions(nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN",
                TALVANE_SOURCE_DIR "/data/Screens/BDLDialogs.txt", cache.c_str(), 1, 1) != 1)
            state.SkipWithError("the shipped definitions did not parse");
    }
}
BENCHMARK(BM_ParseShippedDialogs)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunQtBenchmarks(argc, argv, [] {
        // Constant text metrics, so these sizes do not depend on the fonts of the machine.
        talvane::SetScreenTextMetrics({7, 16});
        SetEnforceInterfaceMode(0);
    });
}
