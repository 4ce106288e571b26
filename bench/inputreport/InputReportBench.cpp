// The building input report of the generated 1,000-space project (ten VAV
// systems of 100 zones): the project report (every system, its rule lists
// for every zone, its table) written as HTML, and that HTML loaded into the
// report's text control and laid out on pages.
#include "bench/QtBenchmarkMain.h"
#include "bench/parsek/GeneratedBuilding.h"

#include "talvane/inputreport/InputReport.h"

#include "common/testing/TempDir.h"
#include "kitbin/Kitbin32.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/andlow/Andlow.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "platform/txtext/TXTextControl.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace talvane::inputreport;
namespace fs = std::filesystem;

namespace {

// Reads a generated building and the report rules into shared state, then times writing the report
// alone and writing it together with loading it into a text control. main owns the directory and
// the engine and lends them through gDir and gEngine, so both outlive the run. The benchmarks
// learn whether loading succeeded by asking the engine for its header list.
talvane::testing::TempDir* gDir = nullptr;
CZEF2BaseClass* gEngine = nullptr;

bool LoadProject()
{
    std::ofstream(gDir->path() / "generated.inp") << parsek::bench::generatedBuilding(1000, true);
    if (RDKEY_LoadKeywordFile(TALVANE_ENGINE_DIR "/BDLKEY.BIN") != 1)
        return false;
    Kitbin_InitLibraryData(1, 0, TALVANE_ENGINE_DIR "/");
    TamselInitFileDirInfo(gDir->path().c_str(), TALVANE_ENGINE_DIR, "generated.inp", 0);
    if (ReadParsekInputFile(0, 0, 12, 1, 0, nullptr) != 0)
        return false;
    Modax_SetBlockSource(&GetBDLStruct);
    if (Modax32_Init("") != 1)
        return false;
    int read = 0;
    // The rules are read last, so an earlier failure leaves the engine without report lists, and
    // this is what the benchmarks test for.
    return gEngine->Z2_RuleProcRead(SHIPPED_REPORT_RULES, 1, &read) == 1;
}

ReportRequest ProjectReport()
{
    ReportRequest request;
    request.command = 1;
    request.reference = 0;
    request.module = kAirHVACModule;
    request.projectActive = true;
    request.projectPath = "/projects/generated.qv2";
    return request;
}

void WriteProjectReport(benchmark::State& state)
{
    if (!gEngine->HasReportList(kHeaderList)) {
        state.SkipWithError("the generated project could not be read");
        return;
    }
    // The engine wrapper and the building are made once, outside the measured time.
    ZEF2ReportEngine engine(*gEngine);
    ModelReportBuilding building;
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A new stream on each pass keeps the size that of a single report. Copying the text out
        // to measure it is timed too.
        std::ostringstream out;
        WriteInputReport(engine, building, ProjectReport(), out);
        bytes = out.str().size();
    }
    state.counters["systems"] = building.NumSystems();
    // The conversion comes before the division and so keeps the fraction: 1536 bytes show as 1.5.
    state.counters["html_kB"] = static_cast<double>(bytes) / 1024;
    state.counters["errors"] = gEngine->GetErrorCount(-1);
}
BENCHMARK(WriteProjectReport)->Unit(benchmark::kMillisecond);

void WriteAndLoadProjectReport(benchmark::State& state)
{
    if (!gEngine->HasReportList(kHeaderList)) {
        state.SkipWithError("the generated project could not be read");
        return;
    }
    ZEF2ReportEngine engine(*gEngine);
    ModelReportBuilding building;
    const std::string path = (gDir->path() / "temp.htm").string();
    int pages = 0;
    for (auto _ : state) {
        {
            // The inner block closes the stream, so the whole report is on disk before LoadFile
            // opens it. Truncating drops the report of the previous pass.
            std::ofstream out(path, std::ios::trunc);
            WriteInputReport(engine, building, ProjectReport(), out);
        }
        // A new control on each pass starts without the pages of the last one; its construction
        // counts towards the time.
        CTXTextControl control;
        control.LoadFile(QString::fromStdString(path), txtext::kFormatHtml);
        // Asked inside the loop, so that the layout behind the page count falls within the
        // measured time.
        pages = control.PageCount();
    }
    state.counters["pages"] = pages;
}
BENCHMARK(WriteAndLoadProjectReport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    talvane::testing::TempDir dir{"inputreport-bench"};
    gDir = &dir;
    CZEF2BaseClass engine;
    gEngine = &engine;
    // A failed load does not end the program: the engine's errors are cleared, and each benchmark
    // then reports itself as skipped.
    return RunQtBenchmarks(argc, argv, [] {
        if (!LoadProject())
            gEngine->ClearErrors();
    });
}
