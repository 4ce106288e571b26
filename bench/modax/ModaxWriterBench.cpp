// Writing the model of a 1,000-space building as a BDL input file: ten
// floors, each space with its own schedule-free loads, two exterior walls
// with a window each, a roof and a door: about 7,000 components read by the
// processor first, then written by WriteBDLToFile once per iteration.
#include "bench/parsek/GeneratedBuilding.h"
#include "kitbin/Kitbin32.h"
#include "modax/BdlWriter.h"
#include "parsek/Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include "common/testing/TempDir.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// What the writer wrote last, for the plain write of the same bytes.
std::string g_written;

std::string thousandSpaces()
{
    std::ostringstream in;
    in << "INPUT LOADS ..\n"
          "RUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..\n"
          "\"Ext\" = CONSTRUCTION LIBRARY-ENTRY \"Wood Frame Wall R-13\" ..\n"
          "\"Top\" = CONSTRUCTION LIBRARY-ENTRY \"Built-up Roof R-18\" ..\n";
    for (int floor = 0; floor < 10; ++floor) {
        in << "\"Level " << floor << "\" = FLOOR Z = " << 12 * floor << " FLOOR-HEIGHT = 12 SPACE-HEIGHT = 10 ..\n";
        for (int i = 0; i < 100; ++i) {
            const int s = 100 * floor + i;
            in << "\"Room " << s << "\" = SPACE WIDTH = " << 20 + i % 7 << " DEPTH = 15 HEIGHT = 10\n"
               << "   AREA/PERSON = " << 100 + s % 50 << " EQUIPMENT-W/AREA = 0.5 ..\n";
            for (const int azimuth : {0, 180}) {
                in << "\"Room " << s << " Wall " << azimuth << "\" = EXTERIOR-WALL CONSTRUCTION = \"Ext\"\n"
                   << "   WIDTH = 20 HEIGHT = 10 AZIMUTH = " << azimuth << " ..\n"
                   << "\"Room " << s << " Glass " << azimuth << "\" = WINDOW\n"
                   << "   GLASS-TYPE = \"Single Clear 1/4in\" X = 1 Y = 3 WIDTH = 10 HEIGHT = 4 ..\n";
            }
            in << "\"Room " << s << " Door\" = DOOR\n"
               << "   CONSTRUCTION = \"Wood Door Solid 1-3/4in\" WIDTH = 3 HEIGHT = 7 ..\n";
            if (floor == 9)
                in << "\"Room " << s << " Roof\" = ROOF\n"
                   << "   CONSTRUCTION = \"Top\" WIDTH = 20 HEIGHT = 15 TILT = 0 ..\n";
        }
    }
    in << "END ..\nCOMPUTE LOADS ..\nSTOP ..\n";
    return in.str();
}

void BM_WriteThousandSpaces(benchmark::State& state)
{
    talvane::testing::TempDir dir("modax-bench");
    std::ofstream(dir.path() / "big.inp") << thousandSpaces();
    std::ofstream(dir.path() / "user.lib") << "";
    RDKEY_LoadKeywordFile(TALVANE_ENGINE_DIR "/BDLKEY.BIN");
    Kitbin_InitLibraryData(0, 0, TALVANE_ENGINE_DIR "/");
    TamselInitFileDirInfo(dir.path().c_str(), TALVANE_ENGINE_DIR, "big.inp", 0);
    if (const int errors = ReadParsekInputFile(0, 0, 12, 1, 0, nullptr); errors != 0) {
        const std::string text = talvane::testing::readFile(dir.path() / "big.BDL");
        const auto at = text.find("*ERROR*");
        const std::string fault = "the generated building did not read cleanly: " +
            (at == std::string::npos ? std::string()
                                     : text.substr(text.rfind('\n', text.rfind('\n', at) - 1) + 1, 300));
        state.SkipWithError(fault.c_str());
        return;
    }
    Modax_SetBlockSource(&GetBDLStruct);
    Modax32_Init("");
    const std::string out = dir.file("written.inp");
    for (auto _ : state) {
        if (WriteBDLToFile(out.c_str(), 0, 0) != kModaxWriteDone) {
            state.SkipWithError("the building was not written whole");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(out));
    // For comparing two builds' output: MODAX_BENCH_KEEP names where the
    // written file is copied.
    if (const char* keep = std::getenv("MODAX_BENCH_KEEP"))
        std::filesystem::copy_file(out, keep, std::filesystem::copy_options::overwrite_existing);
    g_written = talvane::testing::readFile(out);
}
BENCHMARK(BM_WriteThousandSpaces)->Unit(benchmark::kMillisecond);

// The save of the generated 1,000-space building of the reading benchmarks
// (with its systems, plant and rates): the write of the project's input, the
// step of a Save that depends on the building's size.
void BM_SaveGeneratedBuilding(benchmark::State& state)
{
    talvane::testing::TempDir dir("modax-bench-generated");
    std::ofstream(dir.path() / "generated.inp") << parsek::bench::generatedBuilding(1000, true);
    std::ofstream(dir.path() / "user.lib") << "";
    RDKEY_LoadKeywordFile(TALVANE_ENGINE_DIR "/BDLKEY.BIN");
    Kitbin_InitLibraryData(0, 0, TALVANE_ENGINE_DIR "/");
    TamselInitFileDirInfo(dir.path().c_str(), TALVANE_ENGINE_DIR, "generated.inp", 0);
    if (ReadParsekInputFile(0, 0, 12, 1, 0, nullptr) != 0) {
        state.SkipWithError("the generated building did not read cleanly");
        return;
    }
    Modax_SetBlockSource(&GetBDLStruct);
    Modax32_Init("");
    const std::string out = dir.file("saved.inp");
    for (auto _ : state) {
        if (WriteBDLToFile(out.c_str(), 0, 0) != kModaxWriteDone) {
            state.SkipWithError(("the building was not written whole: " + std::string(Modax_GetBDLWriteProblems()))
                                    .substr(0, 300)
                                    .c_str());
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(out));
    if (const char* keep = std::getenv("MODAX_BENCH_KEEP_GENERATED"))
        std::filesystem::copy_file(out, keep, std::filesystem::copy_options::overwrite_existing);
}
BENCHMARK(BM_SaveGeneratedBuilding)->Unit(benchmark::kMillisecond);

// For scale: writing the same bytes to a file as one block.
void BM_WriteSameBytes(benchmark::State& state)
{
    talvane::testing::TempDir dir("modax-bench-bytes");
    const std::string out = dir.file("bytes.inp");
    for (auto _ : state) {
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        file.write(g_written.data(), static_cast<std::streamsize>(g_written.size()));
    }
    state.counters["bytes"] = static_cast<double>(g_written.size());
}
BENCHMARK(BM_WriteSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
