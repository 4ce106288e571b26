// What the road tests share: a project folder with the processor's inputs,
// READ_BDL run in it, the bytes of the simulation data file it writes, the
// Boston weather read from a copy beside them and small text edits of an
// input.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Parsek32.h"
#include "common/testing/TempDir.h"
#include "engine/HvacRun.h"
#include "engine/Loads.h"
#include "engine/StdBuilding.h"
#include "engine/StdSystems.h"
#include "engine/Weather.h"
#include "stdfile/StdFile.h"

namespace talvane::road {

// The weather most road runs use.
inline const std::filesystem::path kWeather =
    std::filesystem::path(TALVANE_WEATHER_DIR) / "USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw";
// The folder of the result catalogue (NHRLIST) the results reader takes.
inline const std::string kCatalogue = std::string(TALVANE_NHRLIST_DIR);

// The reference office's boiler, chiller and cooling tower as its input
// writes them: the places edits to its plant start from.
inline constexpr const char* kBoiler =
    "\"Boiler 1\" = BOILER\n   TYPE         = HW-BOILER\n   HW-LOOP      = \"HW Loop\" ..";
inline constexpr const char* kChiller =
    "\"Chiller 1\" = CHILLER\n   TYPE         = ELEC-HERM-REC\n   CHW-LOOP     = \"CHW "
    "Loop\"\n   CW-LOOP      = \"CW Loop\" ..";
inline constexpr const char* kTower =
    "\"Tower 1\" = HEAT-REJECTION\n   TYPE         = OPEN-TWR\n   CW-LOOP      = \"CW Loop\" ..";
// A further HW loop, HW 2, with its pump and its boiler, Boiler 2.
inline const std::string kSecondHotLoop = "\"HW 2 Pump\" = PUMP\n   HEAD         = 40 ..\n"
                                          "\"HW 2\" = CIRCULATION-LOOP\n   TYPE         = HW\n"
                                          "   LOOP-PUMP    = \"HW 2 Pump\" ..\n"
                                          "\"Boiler 2\" = BOILER\n   TYPE         = HW-BOILER\n"
                                          "   HW-LOOP      = \"HW 2\" ..\n";

// A further chilled-water loop, CHW 2, with its pump and its chiller,
// Chiller 2, on the first condenser water.
inline const std::string kSecondChilled = "\"CHW 2 Pump\" = PUMP\n   HEAD         = 60 ..\n"
                                          "\"CHW 2\" = CIRCULATION-LOOP\n   TYPE         = CHW\n"
                                          "   LOOP-PUMP    = \"CHW 2 Pump\" ..\n"
                                          "\"Chiller 2\" = CHILLER\n   TYPE         = ELEC-HERM-REC\n"
                                          "   CHW-LOOP     = \"CHW 2\"\n   CW-LOOP      = \"CW Loop\" ..\n";
// The floor-2 system as fan coils (the edit that makes it so).
inline const std::pair<std::string, std::string> kFanCoils{"   TYPE         = VAVS", "   TYPE         = FC"};
// The floor-2 system's conference zone (LIKE the office zone, which names
// the first chilled-water loop) on CHW 2.
inline const std::pair<std::string, std::string> kConferenceOnSecond{
    "   SPACE        = \"Conference\" ..", "   SPACE        = \"Conference\"\n   CHW-LOOP     = \"CHW 2\" .."};

// The reference office's files copied into `folder`; the text of its input.
std::string copyReference(const std::filesystem::path& folder);

// The processor started for a run in `folder` (with an empty user library and
// no message boxes); null, and a failure, when it does not start.
BDLPointerBlock* startBdl(const std::filesystem::path& folder);
// READ_BDL run from `folder`, where the input's ##include files lie; what it returns.
int readBdlIn(const std::filesystem::path& folder);
// READ_BDL of `input` in `folder`; the bytes of the data file it writes (none
// when it writes none). `expectRead`: a failure when READ_BDL returns an error.
std::vector<std::uint8_t> readBdl(
    const std::filesystem::path& folder, const std::string& input, bool expectRead = true);
// A failure for each error the processor wrote into the files of `folder`
// (its inputs aside), with the text before it, to say why it wrote no data file.
void reportBdlErrors(const std::filesystem::path& folder);

// The weather, read from a copy in `folder` (its cache is kept beside it):
// the weather file's own site.
zefsim::engine::WeatherYear weatherIn(const std::filesystem::path& folder, const std::filesystem::path& epw = kWeather);
// The same weather placed at the site `building` gives (its latitude,
// longitude, time zone and elevation, where it gives them), as the program's
// run places it before the loads: the weather a year of `building` takes.
zefsim::engine::WeatherYear weatherAt(const std::filesystem::path& folder, const zefsim::engine::Building& building,
    const std::filesystem::path& epw = kWeather);

// A translated building's year in Boston: the weather (at the building's
// site, as `weatherAt`), the loads and the systems' translation. With the
// meters booked (meterInternalGains) its annual figures are the program's
// run of the same input (ReferenceOffice.TheRoadYearIsTheProgramsRun); the
// files, listing, meter booking and pricing of that run are left to the
// tests that look at them.
struct SystemsYear
{
    zefsim::engine::WeatherYear weather;
    zefsim::engine::LoadsResults loads;
    zefsim::engine::StdHvac hvac;
};
// The year of `building` (translated from `file`) with the weather copied into
// `folder`; a failure when the building did not translate, and one for each
// problem of the systems' translation.
void systemsYear(const std::filesystem::path& folder, const stdfile::StdFile& file,
    const zefsim::engine::StdTranslation& building, SystemsYear& out);

// An input of the reference office read into its data file and translated.
struct OfficeInput
{
    explicit OfficeInput(const char* folder) : dir(folder) { }
    talvane::testing::TempDir dir;
    stdfile::StdFile file;
    zefsim::engine::StdTranslation building;
};
// `text` written to `input` in the folder of `o` and read by READ_BDL, its
// data file decoded and translated into `o`; a failure, with the processor's
// errors, when it writes none.
void readInto(OfficeInput& o, const std::string& input, const std::string& text);

// Text edits of an input: each `first` replaced once by its `second`.
using Edits = std::vector<std::pair<std::string, std::string>>;

// `more` with the floor-2 VAV system moved onto the further loops CHW 2 and
// HW 2 (kSecondHotLoop) ahead of them, and the floor's zones (the office
// zone, the conference zone LIKE it) naming HW 2 for their boxes after them.
inline Edits floorOnSecondLoops(Edits more)
{
    more.insert(more.begin(),
        {"   TYPE         = VAVS\n",
            "   TYPE         = VAVS\n   CHW-LOOP     = \"CHW 2\"\n   HW-LOOP      = \"HW 2\"\n"});
    more.push_back({"   HW-LOOP      = \"HW Loop\"\n   CHW-LOOP     = \"CHW Loop\"\n",
        "   HW-LOOP      = \"HW 2\"\n   CHW-LOOP     = \"CHW Loop\"\n"});
    return more;
}

// The reference office with edits, read, translated, its year's systems
// translated and run.
struct OfficeRun : OfficeInput
{
    using OfficeInput::OfficeInput;
    SystemsYear year;
    zefsim::engine::HvacRunResults results;
};
// What `officeYear` does with the problems of the systems' translation.
enum class SystemsProblems {
    fail, // a failure for each (and for a building that did not translate)
    keep, // kept in `year.hvac` for the test to look at
};
// The reference office copied into a new folder named `folder`, `edits` made
// to its input, written to `input` and read (as `readInto`); its year's
// systems translated and, when they translate and `run`, run for the year.
std::unique_ptr<OfficeRun> officeYear(const char* folder, const std::string& input, const Edits& edits,
    SystemsProblems problems = SystemsProblems::fail, bool run = true);

// Every hour a plant's demand is its coils' `coils` and its pipes' (their
// gain when `chilled`, their loss when not) and what it delivered plus what
// it left unmet is that demand; a failure naming `what` and the hour when not.
void expectBalance(
    const zefsim::engine::PlantResults& p, const std::vector<double>& coils, bool chilled, const char* what);

// `from` replaced by `to` once in `text`; a failure when `from` is not there.
void replaceOnce(std::string& text, const std::string& from, const std::string& to);

double sum(const std::vector<double>& v);

// Every space of `b` at 22 C asking 5 kW of cooling every hour (peaks 5 kW
// of cooling and 4 kW of heating): loads of a known size for a translation.
zefsim::engine::LoadsResults flatLoads(const zefsim::engine::Building& b);

// A failure, naming `context` and the first problem, unless one of
// `problems` holds `named`.
void expectNamed(const std::vector<std::string>& problems, const std::string& named, const std::string& context);

// The building's electricity of each hour of `r`: its meters' every end use
// and the internal gains' lights, task lights and equipment of `loads`.
std::vector<double> electricityUse(const zefsim::engine::HvacRunResults& r, const zefsim::engine::LoadsResults& loads);
// What a demand limit on the building's meter weighs of the year `r`, hour
// by hour: its electricity but the plants' pumps, towers and boilers'.
std::vector<double> limitWeighs(const OfficeRun& r);

} // namespace talvane::road
