/*
 * Takes a project from input text to a year of results for the road tests. Input is written to a
 * folder, READ_BDL turns it into a data file, and the decoded file is translated into a building,
 * then weather, loads and systems, each step feeding the next; officeYear drives the whole chain.
 * The folder on disk is the shared state: input, library, data file and weather copy all lie
 * there. Other helpers sum or check the hourly series, and failures go to the running test.
 */
#include "RoadSupport.h"

#include <algorithm>
#include <fstream>
#include <numeric>

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "common/testing/TempDir.h"
#include "stdfile/StdFile.h"

namespace fs = std::filesystem;

namespace talvane::road {

std::string copyReference(const fs::path& folder)
{
    parsek::test::copyTestData("reference", folder);
    return talvane::testing::readFile(folder / "reference.inp");
}

BDLPointerBlock* startBdl(const fs::path& folder)
{
    // The temporary stream closes at the end of this statement, so the library is on disk before
    // INIT_BDL runs.
    std::ofstream(folder / "user.lib") << "\n";
    BDLPointerBlock* block = INIT_BDL();
    EXPECT_NE(block, nullptr);
    if (block)
        block->words[0] = 1; // no message boxes
    return block;
}

int readBdlIn(const fs::path& folder)
{
    // The current directory belongs to the whole process, so it is put back for later code that
    // uses relative paths.
    const fs::path cwd = fs::current_path();
    fs::current_path(folder);
    const int result = READ_BDL();
    fs::current_path(cwd);
    return result;
}

std::vector<std::uint8_t> readBdl(const fs::path& folder, const std::string& input, bool expectRead)
{
    BDLPointerBlock* block = startBdl(folder);
    if (!block)
        return {};
    parsek::test::setRunIn(*block, folder, input);
    const int result = readBdlIn(folder);
    // Without `expectRead` a negative result passes silently, and the data file is looked for
    // either way.
    if (expectRead) {
        EXPECT_GE(result, 0);
    }
    std::string error;
    // The data file takes the input's stem: "secondary.inp" gives "secondary.STD". A failed read
    // becomes an empty vector and its error text is dropped.
    return stdfile::readFileBytes((folder / (fs::path(input).stem().string() + ".STD")).string(), error)
        .value_or(std::vector<std::uint8_t>{});
}

void reportBdlErrors(const fs::path& folder)
{
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() != ".inp" && e.path().extension() != ".inc") {
            const std::string t = talvane::testing::readFile(e.path());
            // Each match shows up to 300 characters before it, 500 in all: a match at 1000 prints
            // from 700, one at 120 from 0, where the unsigned subtraction would otherwise wrap.
            for (std::size_t at = t.find("ERROR"); at != std::string::npos; at = t.find("ERROR", at + 1))
                ADD_FAILURE() << e.path().filename() << ": " << t.substr(at > 300 ? at - 300 : 0, 500);
        }
}

zefsim::engine::WeatherYear weatherIn(const fs::path& folder, const fs::path& epw)
{
    const fs::path copy = folder / epw.filename();
    // A copy already there is reused by file name alone, so a different weather file of the same
    // name would not replace it.
    if (!fs::exists(copy))
        fs::copy_file(epw, copy);
    return zefsim::engine::loadWeather(copy);
}

zefsim::engine::WeatherYear weatherAt(
    const fs::path& folder, const zefsim::engine::Building& building, const fs::path& epw)
{
    zefsim::engine::WeatherYear weather = weatherIn(folder, epw);
    zefsim::engine::placeWeatherAtSite(weather, building.site);
    return weather;
}

void systemsYear(const fs::path& folder, const stdfile::StdFile& file, const zefsim::engine::StdTranslation& building,
    SystemsYear& out)
{
    // A failed ASSERT returns from this function only: `out` stays as it was and the caller
    // carries on.
    ASSERT_TRUE(building.ok()) << building.problems.front();
    out.weather = weatherAt(folder, building.building);
    out.loads = zefsim::engine::simulateLoads(building.building, out.weather);
    out.hvac = zefsim::engine::hvacFromStd(file, building.building, out.loads, out.weather);
    for (const std::string& p : out.hvac.problems)
        ADD_FAILURE() << p;
}

std::vector<double> electricityUse(const zefsim::engine::HvacRunResults& r, const zefsim::engine::LoadsResults& loads)
{
    using namespace zefsim::engine;
    std::vector<double> use(kHoursPerYear, 0.0);
    for (int u = 0; u < kEndUses; ++u) {
        const auto& s = r.meters.hourly(Fuel::electricity, static_cast<EndUse>(u));
        for (int hr = 0; hr < kHoursPerYear && std::size_t(hr) < s.size(); ++hr)
            use[std::size_t(hr)] += s[std::size_t(hr)];
    }
    // The gains come from `loads` on top of every end use, so meters that already held them would
    // count them twice.
    for (std::size_t hr = 0; hr < use.size() && hr < loads.gainElectricity.size(); ++hr) {
        const GainElectricity& e = loads.gainElectricity[hr];
        use[hr] += e.lights + e.taskLights + e.equipment;
    }
    return use;
}

void readInto(OfficeInput& o, const std::string& input, const std::string& text)
{
    std::ofstream(o.dir.path() / input) << text;
    const std::vector<std::uint8_t> bytes = readBdl(o.dir.path(), input);
    EXPECT_FALSE(bytes.empty());
    // An empty result is still decoded and translated, so callers must look at `o.building` before
    // using it.
    if (bytes.empty()) // the processor's errors, to say why
        reportBdlErrors(o.dir.path());
    o.file = stdfile::decodeStdFile(bytes);
    o.building = zefsim::engine::buildingFromStd(o.file);
}

void expectBalance(
    const zefsim::engine::PlantResults& p, const std::vector<double>& coils, bool chilled, const char* what)
{
    const std::vector<double>& demand = chilled ? p.coolingDemand : p.heatingDemand;
    const std::vector<double>& delivered = chilled ? p.coolingDelivered : p.heatingDelivered;
    const std::vector<double>& unmet = chilled ? p.coolingUnmet : p.heatingUnmet;
    const std::vector<double>& pipes = chilled ? p.loopGain : p.loopLoss;
    // The plant's series must hold 8760 values; only `coils` may be shorter, its missing hours
    // counting as zero. The tolerance grows with the load: 1e-6 at zero, about 0.05 at 50000. The
    // first hour out of balance ends the check.
    for (std::size_t h = 0; h < 8760; ++h) {
        const double asked = (h < coils.size() ? coils[h] : 0.0) + pipes[h];
        ASSERT_NEAR(demand[h], asked, 1e-6 * (1 + asked)) << what << " hour " << h;
        ASSERT_NEAR(delivered[h] + unmet[h], asked, 1e-6 * (1 + asked)) << what << " hour " << h;
    }
}

std::unique_ptr<OfficeRun> officeYear(
    const char* folder, const std::string& input, const Edits& edits, SystemsProblems problems, bool run)
{
    auto r = std::make_unique<OfficeRun>(folder);
    std::string text = copyReference(r->dir.path());
    // Edits apply in order, each to the text the earlier ones left, so one edit can change which
    // place a later one finds.
    for (const auto& [from, to] : edits)
        replaceOnce(text, from, to);
    readInto(*r, input, text);
    if (problems == SystemsProblems::fail) {
        systemsYear(r->dir.path(), r->file, r->building, r->year);
    } else {
        EXPECT_TRUE(r->building.ok()) << r->building.problems.front();
        r->year.weather = weatherAt(r->dir.path(), r->building.building);
        r->year.loads = zefsim::engine::simulateLoads(r->building.building, r->year.weather);
        r->year.hvac = zefsim::engine::hvacFromStd(r->file, r->building.building, r->year.loads, r->year.weather);
    }
    // When the systems have problems or `run` is false, `results` stays default constructed.
    if (run && r->year.hvac.ok())
        r->results = zefsim::engine::simulateHvac(r->year.hvac.model, r->year.loads, r->year.weather);
    return r;
}

void replaceOnce(std::string& text, const std::string& from, const std::string& to)
{
    // Only the first occurrence is replaced. When there is none, the text is left unchanged.
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

double sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }

zefsim::engine::LoadsResults flatLoads(const zefsim::engine::Building& b)
{
    zefsim::engine::LoadsResults r;
    for (const zefsim::engine::Space& sp : b.spaces) {
        zefsim::engine::SpaceResults& sr = r.spaces.emplace_back();
        sr.name = sp.name;
        sr.airTemperature.assign(8760, 22.0);
        sr.coolingLoad.assign(8760, 5000.0);
        sr.heatingLoad.assign(8760, 0.0);
        sr.peakCooling = 5000.0;
        // Peaks are set apart from the hourly series: heating has a 4 kW peak though no hour asks
        // for heat.
        sr.peakHeating = 4000.0;
    }
    return r;
}

void expectNamed(const std::vector<std::string>& problems, const std::string& named, const std::string& context)
{
    const bool found =
        std::ranges::any_of(problems, [&](const std::string& p) { return p.find(named) != std::string::npos; });
    EXPECT_TRUE(found) << context << ": " << (problems.empty() ? std::string("no problem") : problems.front());
}

std::vector<double> limitWeighs(const OfficeRun& r)
{
    using namespace zefsim::engine;
    std::vector<double> w = electricityUse(r.results, r.year.loads);
    // Takes one plant's series off `w` in place, hour by hour: 100 in all with 5 for pumps and 2
    // for tower fans leaves 93. The chillers' power is not in the list, so it stays in the figure.
    const auto less = [&](const PlantResults& p) {
        for (const std::vector<double>* v : {&p.pumpPower, &p.towerFanPower, &p.boilerElectric,
                 &p.boilerHeatingElectric, &p.chillerBoilerElectric, &p.heatPumpPower})
            for (std::size_t h = 0; h < v->size() && h < w.size(); ++h)
                w[h] -= (*v)[h];
    };
    less(r.results.plant);
    for (const LoopPlantResults& l : r.results.loopPlants)
        less(l.plant);
    return w;
}

} // namespace talvane::road
