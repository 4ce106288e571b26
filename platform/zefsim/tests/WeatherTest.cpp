// The EPW reader, the cached hourly form and the packed weather file.
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "Tallex.h"
#include "common/testing/TempDir.h"
#include "engine/Weather.h"

namespace zefsim::engine {
namespace {

const std::filesystem::path kWeatherDir = TALVANE_WEATHER_DIR;

// A small EPW: the header lines as a weather file carries them, then 8760
// records whose values follow simple rules a test can check.
std::string sampleEpw(const std::string& lineEnd = "\n", int hours = kHoursPerYear)
{
    std::ostringstream s;
    s << "LOCATION,Testville,CO,USA,TEST,999999,39.75,-104.85,-7.0,1600.0" << lineEnd << "DESIGN CONDITIONS,0"
      << lineEnd << "TYPICAL/EXTREME PERIODS,0" << lineEnd << "GROUND TEMPERATURES,0" << lineEnd
      << "HOLIDAYS/DAYLIGHT SAVINGS,No,0,0,0" << lineEnd << "COMMENTS 1,hand-made test file" << lineEnd << "COMMENTS 2,"
      << lineEnd << "DATA PERIODS,1,1,Data,Sunday, 1/ 1,12/31" << lineEnd;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int n = 0;
    for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= days[m - 1]; ++d)
            for (int h = 1; h <= 24; ++h) {
                if (n++ >= hours)
                    return s.str();
                double dry = -10.0 + 0.1 * ((n - 1) % 300); // -10.0 .. 19.9
                int sun = (h >= 8 && h <= 17) ? 100 * (h - 7) : 0;
                s << "1999," << m << "," << d << "," << h << ",0,?9?9," << dry << "," << dry - 5 << ",50,83000,0,0,"
                  << "300," << sun << "," << sun / 2 << "," << sun / 4 << ",0,0,0,0,180," << (h % 10) << ",5,3,"
                  << "16.0,77777,9,999999999,0,0.1,0,88,0.2,0,0" << lineEnd;
            }
    return s.str();
}

std::string replaceLine(std::string text, int lineNo, const std::string& newLine)
{
    std::size_t at = 0;
    for (int i = 1; i < lineNo; ++i)
        at = text.find('\n', at) + 1;
    std::size_t end = text.find('\n', at);
    return text.replace(at, end - at, newLine);
}

TEST(Weather, ReadsEpwRecordsAndSite)
{
    for (std::string lineEnd : {"\n", "\r\n"}) {
        WeatherYear w = parseEpw(sampleEpw(lineEnd), "test.epw");
        EXPECT_EQ(w.site.city, "Testville");
        EXPECT_DOUBLE_EQ(w.site.latitude, 39.75);
        EXPECT_DOUBLE_EQ(w.site.longitude, -104.85);
        EXPECT_DOUBLE_EQ(w.site.timeZone, -7.0);
        EXPECT_DOUBLE_EQ(w.site.elevation, 1600.0);
        ASSERT_EQ(w.hours.size(), 8760u);
        const WeatherHour& noon = w.hours[12 - 1]; // 1 January, hour 12
        EXPECT_EQ(noon.hour, 12);
        EXPECT_NEAR(noon.dryBulb, -10.0 + 1.1, 1e-9);
        EXPECT_DOUBLE_EQ(noon.globalHorizontal, 500);
        EXPECT_DOUBLE_EQ(noon.directNormal, 250);
        EXPECT_DOUBLE_EQ(noon.diffuseHorizontal, 125);
        EXPECT_DOUBLE_EQ(noon.windSpeed, 2);
        EXPECT_DOUBLE_EQ(noon.horizontalInfrared, 300);
        EXPECT_EQ(w.hours[8759].month, 12);
        EXPECT_EQ(w.hours[8759].day, 31);
        EXPECT_EQ(w.hours[8759].hour, 24);
    }
}

// The input's site moves the sun (the site's latitude, longitude and time
// zone) and the air pressure (the station's reading taken to the site's
// elevation by the standard atmosphere); a site more than a degree or 300 m
// from the weather file's location is named in a caution.
TEST(Weather, TheInputsSiteMovesTheSunAndThePressure)
{
    const auto standard = [](double z) { return 101325.0 * std::pow(1.0 - 2.25577e-5 * z, 5.2559); };
    const struct
    {
        const char* what;
        InputSite site;
        double latitude, timeZone, pressure;
        bool caution;
    } cases[] = {
        {"none", {}, 39.75, -7.0, 83000.0, false},
        {"near", {40.0, -105.0, -7.0, 1615.44}, 40.0, -7.0, 83000.0 * standard(1615.44) / standard(1600.0), false},
        {"Boston", {42.37, -71.02, -5.0, 6.0}, 42.37, -5.0, 83000.0 * standard(6.0) / standard(1600.0), true},
        {"higher", {std::nullopt, std::nullopt, std::nullopt, 1950.0}, 39.75, -7.0,
            83000.0 * standard(1950.0) / standard(1600.0), true},
        {"longitude", {39.75, -103.5, std::nullopt, std::nullopt}, 39.75, -7.0, 83000.0, true},
    };
    for (const auto& c : cases) {
        WeatherYear w = parseEpw(sampleEpw(), "test.epw");
        const std::vector<std::string> lines = placeWeatherAtSite(w, c.site);
        EXPECT_DOUBLE_EQ(w.site.latitude, c.latitude) << c.what;
        EXPECT_DOUBLE_EQ(w.site.timeZone, c.timeZone) << c.what;
        EXPECT_NEAR(w.hours[100].pressure, c.pressure, 1e-6 * c.pressure) << c.what;
        EXPECT_EQ(w.site.city, "Testville") << c.what;
        EXPECT_EQ(lines.size(), c.site.latitude || c.site.elevation ? 1u + c.caution : 0u) << c.what;
        const bool caution = !lines.empty() && lines.back().starts_with("CAUTION");
        EXPECT_EQ(caution, c.caution) << c.what;
        if (caution) {
            EXPECT_NE(lines.back().find("Testville"), std::string::npos) << lines.back();
        }
    }
}

TEST(Weather, BadFilesNameFileLineAndField)
{
    const std::string good = sampleEpw();
    struct Case
    {
        std::string text;
        int line, field;
        std::string words;
    };
    const std::string record10 = "1999,1,1,2,0,?9?9,-9.9,-14.9,50,83000,0,0,300,0,0,0,0,0,0,0,180,2,5,3";
    const Case cases[] = {
        {"", 0, 0, "empty"},
        {"Hello,world\n", 1, 1, "LOCATION"},
        {replaceLine(good, 10, "1999,1,1,2,0,?9?9,warm,-14.9,50,83000,0,0,300,0,0,0,0,0,0,0,180,2,5,3"), 10, 7,
            "not a number"},
        {replaceLine(good, 10, "1999,1,1,2,0,?9?9,-9.9,-14.9,50,83000"), 10, 0, "10 fields"},
        {replaceLine(good, 10, "1999,1,1,2,0,?9?9,85.0,-14.9,50,83000,0,0,300,0,0,0,0,0,0,0,180,2,5,3"), 10, 7,
            "outside"},
        {replaceLine(good, 10, "1999,1,1,2,0,?9?9,99.9,-14.9,50,83000,0,0,300,0,0,0,0,0,0,0,180,2,5,3"), 10, 7,
            "missing"},
        {replaceLine(good, 10, "1999,1,1,2,0,?9?9,-9.9,-14.9,50,83000,0,0,300,-5,0,0,0,0,0,0,180,2,5,3"), 10, 14,
            "outside"},
        {replaceLine(good, 10, "1999,1,1,3,0,?9?9,-9.9,-14.9,50,83000,0,0,300,0,0,0,0,0,0,0,180,2,5,3"), 10, 2,
            "hour 2"},
        {sampleEpw("\n", 5000), 5008, 0, "after 5000 hourly records"},
        {good + record10 + "\n", 8769, 0, "more than 8760"},
        {"LOCATION,X,Y,Z,S,1,139.0,0,0,0\n", 1, 7, "latitude"},
    };
    for (const Case& c : cases) {
        try {
            parseEpw(c.text, "bad.epw");
            ADD_FAILURE() << "accepted: " << c.words;
        } catch (const WeatherFileError& e) {
            EXPECT_EQ(e.fileName(), "bad.epw");
            EXPECT_EQ(e.line(), c.line) << e.what();
            EXPECT_EQ(e.field(), c.field) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.words), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).rfind("bad.epw", 0), 0u) << e.what();
        }
    }
    // Missing sky radiation is estimated from the dew point and cloud cover.
    std::string noInfrared = replaceLine(good, 10, record10);
    noInfrared = replaceLine(noInfrared, 10, "1999,1,1,2,0,?9?9,-9.9,-14.9,50,83000,0,0,9999,0,0,0,0,0,0,0,180,2,5,3");
    WeatherYear w = parseEpw(noInfrared, "ir.epw");
    EXPECT_GT(w.hours[1].horizontalInfrared, 150);
    EXPECT_LT(w.hours[1].horizontalInfrared, 300);
}

TEST(Weather, EveryRealFileReads)
{
    struct Expect
    {
        const char* name;
        double latitude, timeZone, meanDryBulb;
    };
    for (const Expect& e : {Expect{"725650TYCST.epw", 39.83, -7, 10.0}, Expect{"DRYCOLDTMY.epw", 39.76, -7, 9.7},
             Expect{"USA_MA_Boston-Logan.Intl.AP.725090_TMY3.epw", 42.37, -5, 10.9}}) {
        WeatherYear w = readEpw(kWeatherDir / e.name);
        EXPECT_NEAR(w.site.latitude, e.latitude, 0.01) << e.name;
        EXPECT_EQ(w.site.timeZone, e.timeZone) << e.name;
        double sum = 0, ghi = 0;
        for (const WeatherHour& h : w.hours) {
            sum += h.dryBulb;
            ghi += h.globalHorizontal;
        }
        EXPECT_NEAR(sum / kHoursPerYear, e.meanDryBulb, 1.0) << e.name;
        // Annual global horizontal of these climates: 1.3 to 2.0 MWh/m2.
        EXPECT_GT(ghi / 1e6, 1.3) << e.name;
        EXPECT_LT(ghi / 1e6, 2.0) << e.name;
    }
}

TEST(Weather, CacheIsRebuiltWhenTheEpwChangesOrTheCacheIsDamaged)
{
    talvane::testing::TempDir dir("zefsim-weather");
    std::string epwPath = dir.write("site.epw", sampleEpw());
    std::filesystem::path cache = weatherCachePath(epwPath);

    WeatherYear first = loadWeather(epwPath);
    ASSERT_TRUE(std::filesystem::exists(cache));

    // A cache that matches the EPW is used as it stands (shown by a value
    // only the cache holds).
    std::string epw = sampleEpw();
    WeatherYear marked = first;
    marked.hours[0].dryBulb = 33.25;
    dir.write("site.epw.zwh", encodeWeatherCache(marked, fingerprint(epw), epw.size()));
    EXPECT_DOUBLE_EQ(loadWeather(epwPath).hours[0].dryBulb, 33.25);

    // Any damage: a flipped byte, a cut file, a cache of another EPW.
    std::string good = encodeWeatherCache(marked, fingerprint(epw), epw.size());
    std::string flipped = good;
    flipped[flipped.size() / 2] ^= 0x40;
    for (const std::string& damaged : {flipped, good.substr(0, good.size() - 100),
             encodeWeatherCache(marked, fingerprint(epw) + 1, epw.size()), std::string("ZEFWTHR1")}) {
        dir.write("site.epw.zwh", damaged);
        EXPECT_DOUBLE_EQ(loadWeather(epwPath).hours[0].dryBulb, -10.0);
    }
    // The rebuilt cache is whole again.
    std::ifstream in(cache, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    WeatherYear decoded;
    ASSERT_TRUE(decodeWeatherCache(bytes, fingerprint(epw), epw.size(), decoded));
    EXPECT_EQ(decoded.hours.size(), 8760u);

    // A changed EPW replaces the cache.
    std::string changed = replaceLine(epw, 9, "1999,1,1,1,0,?9?9,4.5,-0.5,50,83000,0,0,300,0,0,0,0,0,0,0,180,1,5,3");
    dir.write("site.epw", changed);
    EXPECT_DOUBLE_EQ(loadWeather(epwPath).hours[0].dryBulb, 4.5);
    // A broken EPW is an error even with a cache of the old one beside it.
    dir.write("site.epw", changed.substr(0, changed.size() / 2));
    EXPECT_THROW(loadWeather(epwPath), WeatherFileError);
    EXPECT_THROW(loadWeather(dir.path() / "absent.epw"), WeatherFileError);
}

// The cache's quick check: the EPW's size and modification time as the
// cache last saw them let the cache stand unread; an EPW whose time moved is
// read, and its bytes decide.
TEST(Weather, CacheStandsWhileTheEpwKeepsItsSizeAndTime)
{
    talvane::testing::TempDir dir("zefsim-weather");
    const std::string epw = sampleEpw();
    std::string epwPath = dir.write("site.epw", epw);
    WeatherYear marked = loadWeather(epwPath);
    marked.hours[0].dryBulb = 33.25;
    // A cache that knows the EPW's bytes but not its time: the EPW is read,
    // the cache stands and learns the time.
    dir.write("site.epw.zwh", encodeWeatherCache(marked, fingerprint(epw), epw.size()));
    EXPECT_DOUBLE_EQ(loadWeather(epwPath).hours[0].dryBulb, 33.25);

    // Other bytes of the same length under a new time: rebuilt from the EPW.
    std::string sameSize = epw;
    const std::size_t at = sameSize.find(",-10,-15,");
    ASSERT_NE(at, std::string::npos);
    sameSize.replace(at, 9, ",-20,-25,");
    const auto before = std::filesystem::last_write_time(epwPath);
    dir.write("site.epw", sameSize);
    std::filesystem::last_write_time(epwPath, before + std::chrono::seconds(2));
    EXPECT_DOUBLE_EQ(loadWeather(epwPath).hours[0].dryBulb, -20.0);

    // Touched, bytes unchanged: the cache (now made from those bytes) stands.
    std::filesystem::last_write_time(epwPath, before + std::chrono::seconds(4));
    EXPECT_DOUBLE_EQ(loadWeather(epwPath).hours[0].dryBulb, -20.0);

    // The quick check reads nothing of the EPW: bytes swapped under the same
    // size with the time put back go unseen (what a build tool's time stamps
    // would miss too).
    dir.write("site.epw", epw);
    std::filesystem::last_write_time(epwPath, before + std::chrono::seconds(4));
    EXPECT_DOUBLE_EQ(loadWeather(epwPath).hours[0].dryBulb, -20.0);
}

TEST(Weather, PackedWeatherFileReadsBackThroughTallex)
{
    talvane::testing::TempDir dir("zefsim-weather");
    WeatherYear w = readEpw(kWeatherDir / "725650TYCST.epw");
    std::string path = dir.file("run.bin");
    ASSERT_TRUE(writePackedWeatherFile(w, 1995, path));
    std::vector<float> values(8760);
    for (int type = 1; type <= 4; ++type) {
        ASSERT_EQ(TLX_GetSingleHourlyResult(
                      dir.folder().c_str(), path.c_str(), 5, 0, type, values.data(), 8760, "", nullptr, nullptr),
            8760);
        for (int h = 0; h < kHoursPerYear; h += 97) {
            const WeatherHour& x = w.hours[h];
            double expected = type == 1 ? std::min(std::round(x.globalHorizontal), 1023.0)
                : type == 2             ? std::round(x.directNormal)
                : type == 3             ? std::round(x.dryBulb * 1.8 + 32)
                                        : std::round(x.dewPoint * 1.8 + 32);
            ASSERT_NEAR(values[h], expected, 0.5) << "type " << type << " hour " << h;
        }
    }
    // Held inside the packed ranges, never wrapped.
    WeatherHour extreme;
    extreme.globalHorizontal = 1400;
    extreme.dryBulb = -80;
    extreme.dewPoint = 70;
    PackedWeatherHour p = packedWeatherValues(extreme);
    EXPECT_EQ(p.globalHorizontal, 1023);
    EXPECT_EQ(p.dryBulbF, -99);
    EXPECT_EQ(p.dewPointF, 156);
}

} // namespace
} // namespace zefsim::engine
