// Runs the engine on the reference office, the building-envelope test cases
// and the generated buildings, and keeps every result file the runs write
// (reports, hourly files, packed weather, key objects, listing) in a folder,
// so that two builds of the engine can be compared byte for byte:
//   zefsim_run_outputs OUT-DIR [SPACES...]
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "BestestCases.h"
#include "GeneratedBuilding.h"
#include "Ostrel32.h"
#include "RunDriver.h"
#include "StdTestFile.h"
#include "TestSupport.h"
#include "control/RunSetup.h"

namespace {

namespace fs = std::filesystem;
using namespace zefsim::engine;

// This list decides what two builds are compared on: a result file with an extension not named
// here is never copied to the output folder.
constexpr const char* kResultExtensions[] = {".lrp", ".lin", ".bin", ".srp", ".sin", ".erp", ".SIM", ".NHK"};

// Copies the result files of the run base `name` in `dir` to `out`; false
// when the run wrote no listing.
bool keep(const fs::path& dir, const std::string& name, const fs::path& out)
{
    // An existing folder is accepted and nothing in it is cleared, so files of an earlier run stay
    // unless overwritten; compare folders that started empty.
    fs::create_directories(out);
    for (const char* extension : kResultExtensions) {
        const fs::path file = dir / (name + extension);
        // A run need not write every kind of file; one that is absent is passed over without an
        // error.
        if (fs::exists(file))
            fs::copy_file(file, out / file.filename(), fs::copy_options::overwrite_existing);
    }
    // Looks in the run's own folder, not in `out`, so a listing left there by an earlier run
    // doesn't count.
    return fs::exists(dir / (name + ".SIM"));
}

int run(const fs::path& dir, const std::string& input, const fs::path& weather)
{
    // Overwriting is needed because the weather may already be there: the data file runs of cases
    // 600 and 900 use the folder into which main has copied it.
    fs::copy_file(weather, dir / weather.filename(), fs::copy_options::overwrite_existing);
    // The temporary strings behind these pointers live until the call returns, so the pointers
    // must not be kept in variables ahead of it.
    return Ostrel32_RunSimulation(
        dir.string().append("/").c_str(), "", input.c_str(), (dir / weather.filename()).string().c_str(), 1, nullptr);
}

// READ_BDL on `input` in `dir`, then the run; its result.
int readAndRun(const fs::path& dir, const std::string& input, const fs::path& weather)
{
    // A fresh context for each input, so nothing carries over from one run's reading to the next.
    auto ctx = std::make_unique<parsek::ParsekContext>();
    parsek::initBdl(*ctx);
    ctx->block.words[0] = 1;
    parsek::test::setRunNames(ctx->block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/",
        dir.string() + "/", input, (dir / "user.lib").string());
    // Changed only around readBdl and restored before the error check, so both ways out leave the
    // process in its old folder.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    const int errors = parsek::readBdl(*ctx);
    fs::current_path(cwd);
    // Any error count from the processor ends the attempt before the simulation, with -1 as the
    // result.
    if (errors != 0)
        return -1;
    return run(dir, input, weather);
}

} // namespace

int main(int argc, char** argv)
{
    // Exit status 2 means wrong usage; 1 is kept for runs that failed.
    if (argc < 2) {
        std::cerr << "usage: zefsim_run_outputs OUT-DIR [SPACES...]\n";
        return 2;
    }
    // Made absolute before readAndRun changes the working folder, so a relative OUT-DIR means the
    // folder the program was started in.
    const fs::path out = fs::absolute(argv[1]);
    const fs::path weatherDir = TALVANE_WEATHER_DIR;
    const fs::path boston = weatherDir / "USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw";
    Ostrel32_InitByName("ZEFSim32.dll");
    int status = 0;
    // The status is only ever raised to 1, so one failed run doesn't stop the rest and a later
    // success can't hide it. A run that completes but leaves no listing counts as failed too.
    auto report = [&](const std::string& what, int result, bool kept) {
        std::cout << what << ": " << (result == OSTREL32_COMPLETED ? "completed" : "FAILED") << "\n";
        if (result != OSTREL32_COMPLETED || !kept)
            status = 1;
    };
    {
        talvane::testing::TempDir dir("zefsim-run-outputs");
        for (const auto& f : fs::directory_iterator(fs::path(PARSEK_TEST_DATA) / "reference"))
            fs::copy_file(f.path(), dir.path() / f.path().filename());
        // Finished in its own statement, since keep() must find the files already written;
        // whatever a failed run left is kept as well.
        const int result = readAndRun(dir.path(), "reference.inp", boston);
        report("reference office", result, keep(dir.path(), "reference", out / "reference"));
    }
    // The envelope cases: in memory through the run driver, and cases 600
    // and 900 through their simulation data files.
    for (const auto& [edition, epw] :
        {std::pair{bestest::Edition::y2001, "DRYCOLDTMY.epw"}, std::pair{bestest::Edition::y2020, "725650TYCST.epw"}})
        for (bool highMass : {false, true})
            for (bool freeFloat : {false, true}) {
                // High mass with free float in the 2020 edition gives "900FF-2020", for example.
                // The two editions, two masses and two modes make eight distinct names, so no case
                // overwrites another's folder.
                const std::string name = std::string(highMass ? "900" : "600") + (freeFloat ? "FF" : "") + "-" +
                    (edition == bestest::Edition::y2001 ? "2001" : "2020");
                talvane::testing::TempDir dir("zefsim-run-outputs");
                fs::copy_file(weatherDir / epw, dir.path() / epw);
                const Building building = bestest::bestestCase(highMass, freeFloat, edition);
                ostrel32::RunRequest request;
                // The run's files are named from this base, which is why keep() is given "case"
                // below.
                request.files.base = dir.path() / "case";
                request.weatherFile = dir.path() / epw;
                request.title = "case " + name;
                const int result = ostrel32::runBuilding(building, request);
                report("case " + name, result, keep(dir.path(), "case", out / ("case-" + name)));
                // Only 600-2020 and 900-2020 go on to the second run, making ten envelope runs in
                // all.
                if (freeFloat || edition != bestest::Edition::y2020)
                    continue;
                const auto bytes = testing::stdPartsOf(building, 2001).bytes();
                // The stream is a temporary, so the file is closed before run() starts. The name
                // "road" keeps these results apart from the "case" files in the same folder.
                std::ofstream(dir.path() / "road.STD", std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
                // No road.inp is written; the name only leads the run to road.STD.
                const int road = run(dir.path(), "road.inp", weatherDir / epw);
                report("case " + name + " from its data file", road, keep(dir.path(), "road", out / ("road-" + name)));
            }
    // Each further argument is a number of spaces and gets its own folder: 50 goes to spaces-50.
    // An argument that isn't a number makes std::stoi throw.
    for (int i = 2; i < argc; ++i) {
        talvane::testing::TempDir dir("zefsim-run-outputs");
        std::ofstream(dir.path() / "big.inp") << parsek::bench::generatedBuilding(std::stoi(argv[i]), true, true);
        std::ofstream(dir.path() / "user.lib") << "";
        const int result = readAndRun(dir.path(), "big.inp", boston);
        report(std::string(argv[i]) + " spaces", result,
            keep(dir.path(), "big", out / ("spaces-" + std::string(argv[i]))));
    }
    return status;
}
