// The result files of a loads run, in the layouts the result reader takes
// and with the report, table and word numbers of the result catalogue
// ("NHRList.txt"): the loads report file (".lrp"), the hourly loads file
// (".lin") and the listing (".SIM").
//
// Catalogue numbers written here:
// - report 1001 (one instance): building loads; table 1 words 1-4 = annual
//   heating and cooling (kWh), peak heating and cooling (kW);
// - report 1101 (one instance per space, title names the space, key type
//   2070): table 1 words 1-11 = annual heating, annual cooling (kWh), peak
//   heating, peak cooling (kW), hours of the peaks (1-8760, 0 = none),
//   maximum, minimum and mean air temperature (C), hours of the maximum and
//   minimum, 12 the latent gains (kWh), 13 the mean humidity ratio of the
//   air (kg/kg), 14 the lighting energy the daylight saved (kWh); table 2
//   one record a month (January first), words 1 the month's mean humidity
//   ratio (kg/kg), 2 its mean and 3 its highest relative humidity (%) of
//   the space's air;
// - report 1102 (one instance per space when the run has design days, title
//   names the space, key type 2070; not marked as a design-day instance,
//   which single-result queries pass over): table 1 words 1-6 =
//   the design days' peak heating and cooling (kW), the peaks the systems
//   are sized from (kW: the larger of the run period's and the design
//   days'), hours of the design peaks (1-24, 0 = none);
// - hourly file: one block, one item per space (its name, key 2070) with
//   variables 1 air temperature (C), 2 heating load (kW), 3 cooling load (kW),
//   4 humidity ratio (kg/kg), 5 relative humidity (%) of the air.
// The air's humidity is the loads part's moisture balance of the space (its
// gains' moisture, the air exchanged, condensation above saturation; a
// system's coil does not enter it), the relative humidity at the standard
// atmosphere's pressure.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Building.h"
#include "Loads.h"
#include "ResultFileWriter.h"
#include "Weather.h"

namespace zefsim::engine {

constexpr int kBuildingLoadsReport = 1001;
constexpr int kSpaceLoadsReport = 1101;
constexpr int kSpaceDesignDayReport = 1102;
constexpr int kSpaceKeyType = 2070;
constexpr int kHourlyAirTemperature = 1, kHourlyHeatingLoad = 2, kHourlyCoolingLoad = 3;
constexpr int kHourlyHumidityRatio = 4, kHourlyRelativeHumidity = 5;
constexpr int kSpaceMonthlyHumidityTable = 2;
constexpr const char* kEngineVersion = "ZS 1.0";

std::vector<uint8_t> loadsReportFile(const LoadsResults& results);
std::vector<uint8_t> loadsHourlyFile(const LoadsResults& results, int year);
// The same file written to `sink` a day at a time, so that it is never
// held whole; false when the sink refused a piece.
// zoneHumidity, when given, holds by space the zone's air after the coils of
// the system serving it (empty where none does): the hourly humidity ratio
// and relative humidity are then that air's, the loads part's elsewhere.
bool writeLoadsHourlyFile(const LoadsResults& results, int year, const zefsim::ByteSink& sink,
    const std::vector<HourSeries<float>>* zoneHumidity = nullptr);

// Listing pages: form-feed separated; a report page starts with a line
// "REPORT- " + report name (columns 8-43) + component (44-75), followed by
// a line of 120 characters carrying the run title.
class Listing
{
public:
    explicit Listing(std::string runTitle) : runTitle_(std::move(runTitle)) { }
    void line(const std::string& text) { text_ += text + "\n"; }
    void reportPage(const std::string& reportName, const std::string& component);
    const std::string& text() const { return text_; }

private:
    std::string runTitle_;
    std::string text_;
};

// The summary pages of a loads run: `weatherFile` is the weather file's
// own location, `siteLines` what placing the weather at the input's site
// said (placeWeatherAtSite).
void listLoads(Listing& listing, const Building& building, const WeatherSite& weatherFile, const LoadsResults& results,
    const std::vector<std::string>& siteLines = {});

// A set of files that is written whole or not at all: every file goes to a
// temporary file beside its target, and only when all are written and on
// disk does the set replace the earlier one. The file added last is the
// set's index (a run's listing): the old index goes first, then every file
// of the earlier set, then the new files are renamed into place with the
// index last. So an index is never beside files that are not its own: a
// process killed part way leaves the earlier set whole (before the
// replacement) or no index at all (during it).
// Returns false (with the reason) when any write fails; no target is then
// changed, except where a rename itself fails part way (the files renamed
// before are then removed, and the earlier set is gone).
class ResultFileSet
{
public:
    void add(const std::filesystem::path& path, std::string bytes);
    void add(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
    // A file the set writes itself when it is committed, by handing `write`
    // a sink to the file (what `write` reads must live until then): a large
    // file is then never held whole. `write` returns false when the sink
    // refused a piece.
    using Writer = std::function<bool(const zefsim::ByteSink& sink)>;
    void add(const std::filesystem::path& path, Writer write);
    // The file's bytes in place of any the set holds for it already.
    void replace(const std::filesystem::path& path, std::string bytes);
    // earlier: files an earlier set may have left that this one does not
    // write (they go with the earlier set); the set's own targets need not
    // be named.
    bool commit(std::string& error, const std::vector<std::filesystem::path>& earlier = {}) const;

private:
    std::vector<std::pair<std::filesystem::path, std::string>> files_;
    std::vector<Writer> writers_; // by file: set for a file written when committed
};

} // namespace zefsim::engine
