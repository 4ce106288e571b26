// The air-side diagram of a VAV system serving 50 zones (the reference
// office building with 48 zones added to its VAV system): the controls
// rebuilt (relayout) and the whole view painted, as after a change of the
// active system.
#include "bench/QtBenchmarkMain.h"

#include "talvane/diagrams/ViewAirSystem.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "formbook/Formbook.h"
#include "kitbin/Kitbin32.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/uikit/IconBitmaps.h"
#include "talvane/uikit/ScreenMetrics.h"
#include "talvane/uikit/WindowMessage.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Times one air-system view over a building that is read into process-wide state before the
// benchmark runs. The loader patches the input text, reads it, loads the diagram definitions and
// ends by making one system active, because the view itself is given no reference. Its result
// reaches the benchmark through gReady, and main lends it the working directory through gDir.
talvane::testing::TempDir* gDir = nullptr;
bool gReady = false;

// The reference building with the VAV system serving 50 zones.
bool LoadFiftyZones()
{
    // Answers each message box with OK, so a message raised while loading does not wait for a
    // user.
    SetMessageBoxHandler([](const MessageBoxRequest&) { return reply::kOk; });
    for (const char* f : {"office-materials.inc", "user.lib"})
        fs::copy_file(fs::path(REFERENCE_DATA) / f, gDir->path() / f, fs::copy_options::overwrite_existing);
    std::ifstream in(fs::path(REFERENCE_DATA) / "reference.inp");
    std::stringstream text;
    text << in.rdbuf();
    std::string input = text.str();
    std::string extra;
    // Counting from 3 to 50 gives 48 new zones, which with the two already there make 50.
    for (int i = 3; i <= 50; ++i)
        extra += "\"Added Zone " + std::to_string(i) + "\" = ZONE\n   TYPE         = CONDITIONED ..\n";
    const std::string anchor = "   SPACE        = \"Conference\" ..\n";
    // The new zones go straight after the first occurrence of the anchor. Without the check, npos
    // plus the anchor's length would wrap round to a small position and the text would land near
    // the start of the file.
    const std::size_t at = input.find(anchor);
    if (at == std::string::npos)
        return false;
    input.insert(at + anchor.size(), extra);
    // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
    // closed before it is read below.
    std::ofstream(gDir->path() / "fifty.inp") << input;
    talvane::common::OverrideProgramPath(gDir->path() / "program" / "talvane");
    if (RDKEY_LoadKeywordFile(TALVANE_ENGINE_DIR "/BDLKEY.BIN") != 1)
        return false;
    Kitbin_InitLibraryData(1, 0, TALVANE_ENGINE_DIR "/");
    TamselInitFileDirInfo(gDir->path().c_str(), TALVANE_ENGINE_DIR, "fifty.inp", 0);
    if (ReadParsekInputFile(0, 0, 12, 1, 0, nullptr) != 0)
        return false;
    Modax_SetBlockSource(&GetBDLStruct);
    BDLExpResetModStruct();
    // The calls run from left to right and stop at the first that does not return 1.
    if (Modax32_Init("") != 1 || LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt") != 1 ||
        BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0) != 1)
        return false;
    // The cache goes to the temporary directory, not beside the definitions in the source tree.
    const std::string cache = (gDir->path() / "BDLAirSystemDiagrams.bin").string();
    if (Formbook_ReadAirSystemDiagramDefinitions(nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN",
            TALVANE_SOURCE_DIR "/data/Screens/BDLAirSystemDiagrams.txt", cache.c_str(), 1) != 1)
        return false;
    talvane::RegisterIconBitmaps();
    talvane::SetScreenTextMetrics({7, 16});
    const int first = BDLExpGetFirstCommandReference(48);
    // Occurrence i is taken to have the reference first + i, so with first = 7 the third
    // occurrence is 9. The name is tested for null before a std::string is made from it, and a
    // building without the named system ends in false.
    for (int i = 0; i < BDLExpGetCommandNumOccurences(48); ++i)
        if (const char* n = Modax_GetComponentName(48, i); n && std::string(n) == "Floor 2 VAV")
            return SetActiveBDLReference(first + i, 0) != 0;
    return false;
}

void RelayoutAndPaint(benchmark::State& state)
{
    // SkipWithError only marks the run as failed; the return is what keeps the view from being
    // built.
    if (!gReady) {
        state.SkipWithError("the 50-zone building could not be read");
        return;
    }
    QWidget frame;
    // The frame is the view's parent and deletes it, so there is no delete here.
    auto* view = new CViewAirSystem(&frame);
    frame.resize(684, 606);
    view->resize(frame.size());
    frame.show();
    view->OnInitialUpdate();
    // One painting before the loop keeps first-time costs out of the measurement.
    view->grab();
    for (auto _ : state) {
        talvane::SendMessage(view, talvane::msg::kRefreshChildren, 0, 0);
        benchmark::DoNotOptimize(view->grab());
    }
    // Read after the loop, so it shows the zones of the last layout, or 0 if there is no listing
    // bar.
    state.counters["zones"] = static_cast<double>(view->ListingBar() ? view->ListingBar()->TickedZones().size() : 0);
}
BENCHMARK(RelayoutAndPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    talvane::testing::TempDir dir{"diagram-bench"};
    gDir = &dir;
    return RunQtBenchmarks(argc, argv, [] { gReady = LoadFiftyZones(); });
}
