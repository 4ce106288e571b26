#include "StdBuilding.h"
#include "RunCalendar.h"

#include "Loads.h"
#include "Shading.h"
#include "StdSystems.h"
#include "StdUnits.h"
#include "bdl/BDLKeys.h"
#include "bdlfile/Rows.h"
#include "common/Calendar.h"
#include "stdfile/StdCheck.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>

namespace zefsim::engine {

using stdfile::Section;
using stdfile::WordView;

namespace {

// Internal English units to SI.
using namespace stdunits;
constexpr double kUValue = 5.678263; // W/(m2 K) per Btu/(h ft2 F)
constexpr double kLuxPerFootcandle = 1.0 / kSquareFoot; // lm/m2 per lm/ft2
double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

float real(const WordView& v, int word) { return std::bit_cast<float>(v.word(word)); }

// Words of the item records (1-based). A component's value k stands at the
// record's first value word + k - 1; value positions come from the keyword
// file (bdl::Pos), code numbers from its lists (bdl::Code).
namespace sp { // space record: values from word 16
namespace P = bdl::Pos::SPACE;
constexpr int v(int position) { return stdfile::space::valueWord(position); }
constexpr int Z = v(P::Z), AREA = v(P::AREA), VOLUME = v(P::VOLUME), PEOPLE_SCHEDULE = v(P::PEOPLE_SCHEDULE),
              AREA_PER_PERSON = v(P::AREA_PERSON), PEOPLE_SENSIBLE = v(P::PEOPLE_HG_SENS),
              LIGHTING_SCHEDULE = v(P::LIGHTING_SCHEDUL), TASK_SCHEDULE = v(P::TASK_LIGHT_SCH),
              SOURCE_POWER = v(P::SOURCE_POWER), SOURCE_SCHEDULE = v(P::SOURCE_SCHEDULE),
              SOURCE_SENSIBLE = v(P::SOURCE_SENSIBLE), SOURCE_TYPE = v(P::SOURCE_TYPE), INF_METHOD = v(P::INF_METHOD),
              INF_FLOW_AREA = v(P::INF_FLOW_AREA), INF_SCHEDULE = v(P::INF_SCHEDULE),
              AIR_CHANGES = v(P::AIR_CHANGES_HR), LIGHTING_KW = v(P::LIGHTING_KW), TASK_KW = v(P::TASK_LIGHTING_KW),
              EQUIPMENT_KW = v(P::EQUIPMENT_KW), EQUIP_SCHEDULE = v(P::EQUIP_SCHEDULE),
              EQUIP_SENSIBLE = v(P::EQUIP_SENSIBLE), MULTIPLIER = v(P::MULTIPLIER),
              FLOOR_MULTIPLIER = v(P::FLOOR_MULTIPLIER), DAYLIGHTING = v(P::DAYLIGHTING);
constexpr int kInfResidential = bdl::Code::INF_METHOD_RESIDENTIAL;
constexpr int RES_INF_COEF = v(P::RES_INF_COEF);
constexpr int PEOPLE_LATENT = v(P::PEOPLE_HG_LAT), EQUIP_LATENT = v(P::EQUIP_LATENT);
constexpr int REF_POINT1 = v(P::LIGHT_REF_POINT1), REF_POINT2 = v(P::LIGHT_REF_POINT2),
              ZONE_FRACTION1 = v(P::ZONE_FRACTION1), ZONE_FRACTION2 = v(P::ZONE_FRACTION2),
              SET_POINT1 = v(P::LIGHT_SET_POINT1), SET_POINT2 = v(P::LIGHT_SET_POINT2),
              CTRL_TYPE1 = v(P::LIGHT_CTRL_TYPE1), CTRL_TYPE2 = v(P::LIGHT_CTRL_TYPE2),
              MIN_POWER_FRAC = v(P::MIN_POWER_FRAC), MIN_LIGHT_FRAC = v(P::MIN_LIGHT_FRAC),
              CTRL_STEPS = v(P::LIGHT_CTRL_STEPS), CTRL_PROB = v(P::LIGHT_CTRL_PROB), MAX_GLARE = v(P::MAX_GLARE),
              VIEW_AZIMUTH = v(P::VIEW_AZIMUTH);
} // namespace sp
namespace ew { // exterior-wall record: values from word 22
namespace P = bdl::Pos::EXTERIOR_WALL;
namespace R = stdfile::exteriorwall;
constexpr int v(int position) { return R::valueWord(position); }
constexpr int FIRST_WINDOW = R::FirstWindow.word, WINDOWS = R::WindowCount.word, FIRST_DOOR = R::FirstDoor.word,
              DOORS = R::DoorCount.word, SURFACE_CLASS = R::SurfaceClass.word;
constexpr int CONSTRUCTION = v(P::CONSTRUCTION), OUTSIDE_EMISS = v(P::OUTSIDE_EMISS),
              INSIDE_SOL_ABS = v(P::INSIDE_SOL_ABS), MULTIPLIER = v(P::MULTIPLIER), Z = v(P::Z), HEIGHT = v(P::HEIGHT),
              INSIDE_VIS_REFL = v(P::INSIDE_VIS_REFL);
constexpr int GROSS_AREA = R::GrossArea.word, TILT = R::Tilt.word,
              AZIMUTH = R::BuildingAzimuth.word; // radians; azimuth with the building's
} // namespace ew
namespace win { // window record: values from word 13
namespace P = bdl::Pos::WINDOW;
constexpr int v(int position) { return stdfile::window::valueWord(position); }
constexpr int SHADING_SCHEDULE = v(P::SHADING_SCHEDULE), CONDUCT_SCHEDULE = v(P::CONDUCT_SCHEDULE),
              MAX_SOLAR_SCH = v(P::MAX_SOLAR_SCH), OPEN_SHADE_SCH = v(P::OPEN_SHADE_SCH),
              SUN_CTRL_PROB = v(P::SUN_CTRL_PROB), VIS_TRANS_SCH = v(P::VIS_TRANS_SCH);
constexpr int GLASS_TYPE = v(P::GLASS_TYPE), FRAME_WIDTH = v(P::FRAME_WIDTH), FRAME_CONDUCT = v(P::FRAME_CONDUCT),
              MULTIPLIER = v(P::MULTIPLIER), GLASS_TYPE_SW = v(P::GLASS_TYPE_SW), STRUCTURE = v(P::STRUCTURE),
              SWITCH_CONTROL = v(P::SWITCH_CONTROL), SWITCH_SET_LO = v(P::SWITCH_SET_LO),
              SWITCH_SET_HI = v(P::SWITCH_SET_HI), GLASS_AREA = stdfile::window::GlassArea.word;
constexpr int WIN_SPEC_METHOD = v(P::WIN_SPEC_METHOD), SLAT_SCH_1 = v(P::SLAT_SCH_1), SLAT_SCH_2 = v(P::SLAT_SCH_2),
              COVER_SCH_1 = v(P::COVER_SCH_1), COVER_SCH_2 = v(P::COVER_SCH_2), SLAT_CTRL = v(P::SLAT_CTRL),
              COVER_CTRL = v(P::COVER_CTRL);
constexpr int kLayerPositions = 9; // STRUCTURE: positions 1-9 of the list
} // namespace win
namespace wl { // window-layer block: WINDOW-LAYER value k at word 8 + k
namespace P = bdl::Pos::WINDOW_LAYER;
constexpr int v(int position) { return 8 + position; }
constexpr int TYPE = v(P::TYPE), SOL_TRANS = v(P::SOL_TRANS), SOL_REFL_FRONT = v(P::SOL_REFL_FRONT),
              SOL_REFL_BACK = v(P::SOL_REFL_BACK), EMISS_FRONT = v(P::EMISS_FRONT), EMISS_BACK = v(P::EMISS_BACK),
              THICKNESS = v(P::THICKNESS), CONDUCTIVITY = v(P::CONDUCTIVITY), GAS_COND = v(P::GAS_COND),
              BLIND_SOL_1 = v(P::BLIND_SOL_1), BLIND_SOL_2 = v(P::BLIND_SOL_2), IR_TRANS = v(P::IR_TRANS),
              SLAT_WIDTH = v(P::SLAT_WIDTH), SLAT_SEPARATION = v(P::SLAT_SEPARATION), SLAT_ANGLE = v(P::SLAT_ANGLE),
              BLIND_COVER = v(P::BLIND_COVER), BLIND_COVER_MAX = v(P::BLIND_COVER_MAX),
              BLIND_COVER_MIN = v(P::BLIND_COVER_MIN), SLAT_ANGLE_MIN = v(P::SLAT_ANGLE_MIN),
              SLAT_ANGLE_MAX = v(P::SLAT_ANGLE_MAX);
} // namespace wl
namespace ug { // underground-surface record: values from word 14, the construction's offset in word 15
namespace R = stdfile::underground;
constexpr int AREA = R::Area.word, CONSTRUCTION = R::Construction.word,
              INSIDE_SOL_ABS = R::valueWord(bdl::Pos::UNDERGROUND_WALL::INSIDE_SOL_ABS),
              INSIDE_VIS_REFL = R::valueWord(bdl::Pos::UNDERGROUND_WALL::INSIDE_VIS_REFL), AZIMUTH = R::Azimuth.word,
              TILT = R::Tilt.word;
} // namespace ug
namespace door { // door record: values from word 14
namespace P = bdl::Pos::DOOR;
constexpr int v(int position) { return stdfile::door::valueWord(position); }
constexpr int CONSTRUCTION = v(P::CONSTRUCTION), MULTIPLIER = v(P::MULTIPLIER), AREA = stdfile::door::Area.word;
} // namespace door
namespace iw { // interior-wall record: values from word 16
namespace P = bdl::Pos::INTERIOR_WALL;
namespace R = stdfile::interiorwall;
constexpr int v(int position) { return R::valueWord(position); }
constexpr int SPACE = R::Space.word, NEXT_TO = R::NextSpace.word, AREA = R::GrossArea.word,
              CONSTRUCTION = R::Construction.word, INSIDE_SOL_ABS = v(P::INSIDE_SOL_ABS), TYPE = v(P::INT_WALL_TYPE),
              HEIGHT = v(P::HEIGHT);
} // namespace iw
namespace cons { // construction record
namespace R = stdfile::construction;
constexpr int ABSORPTANCE = R::Absorptance.word, U_VALUE = R::UValue.word, TERMS = R::Terms.word,
              COMMON_RATIO = R::CommonRatio.word, FIRST_TERM = R::responseTerms(0).word;
} // namespace cons
namespace gt { // glass-type block
namespace R = stdfile::glasstype;
namespace P = bdl::Pos::GLASS_TYPE;
constexpr int SHADING_COEF = R::value(P::SHADING_COEF).word, GLASS_CONDUCT = R::value(P::GLASS_CONDUCT).word,
              PANES = R::Panes.word, GAPS = R::GapWidths.word, EMISS_BACK = R::PaneBackEmissivity.word,
              EMISS_FRONT = R::PaneFrontEmissivity.word, NORMAL_TRANS = R::SolarNormal.word,
              PANE_NORMAL_ABS = R::PaneNormalAbsorptance.word, VISIBLE_NORMAL = R::VisibleNormal.word,
              VIS_TRANS = R::value(P::VIS_TRANS).word, GAP_GAS = R::GapGas.word,
              PANE_CONDUCTANCE = R::PaneConductance.word;
} // namespace gt
// SYSTEMS: zone block values from position 6 at word 16; the system block.
namespace zone {
namespace P = bdl::Pos::ZONE;
namespace B = stdfile::zoneblock;
constexpr int v(int position) { return position - B::kFirstValuePosition + B::kFirstValueWord; }
constexpr int DESIGN_COOL_T = v(P::DESIGN_COOL_T), DESIGN_HEAT_T = v(P::DESIGN_HEAT_T),
              COOL_TEMP_SCH = v(P::COOL_TEMP_SCH), HEAT_TEMP_SCH = v(P::HEAT_TEMP_SCH),
              THERMOSTAT_TYPE = v(P::THERMOSTAT_TYPE), THROTTLING_RANGE = v(P::THROTTLING_RANGE);
} // namespace zone
namespace sys {
constexpr int ZONES = 9, TYPE = 21;
// SUM: the ideal system that meets the zone's thermostat.
constexpr int kSum = bdl::Code::SYSTEM_TYPE_SUM;
} // namespace sys

// A layered construction whose record holds no response factors.
std::string noResponseFactors(const std::string& construction, const std::string& user)
{
    return "ERROR: CONSTRUCTION " + construction + " (" + user +
        ") has no response factors in the simulation data: its LAYERS were not worked out.";
}

class Translator
{
public:
    explicit Translator(const stdfile::StdFile& f) : file_(f), loads_(f.loads) { }
    StdTranslation run();

private:
    const Section& section(int k) const { return loads_.sections[static_cast<std::size_t>(k)]; }
    // The item of a fixed-length section at a 1-based (or 0-based) word offset.
    std::optional<WordView> itemAt(int k, std::int64_t offset, bool zeroBased = false) const;
    // Whether a record's count of items of section k (its walls, windows or
    // doors) is within what the section holds; a problem line when not, so
    // that no loop runs on a damaged count.
    bool countFits(int k, std::int32_t count, const std::string& user, const char* what);
    void problem(std::string line) { out_.problems.push_back(std::move(line)); }
    void header();
    void site();
    void schedules();
    std::optional<Schedule> schedule(std::int32_t ordinal, const std::string& user, bool temperature);
    void designDay(int d);
    std::optional<Construction> construction(std::int32_t offset, const std::string& user);
    std::optional<Construction> uValueConstruction(const WordView& v, const std::string& name, const std::string& user);
    std::optional<GlassType> glass(std::int32_t offset, const std::string& user);
    std::optional<GlassType> manyPanes(const WordView& v, GlassType g, const std::string& user);
    std::optional<GlassType> windowLayers(const WordView& w, const std::string& user);
    PaneLayer blindLayer(const WordView& v, const std::string& name, const std::string& user);
    void blindSchedules(const WordView& w, Window& win, const std::string& user);
    std::optional<TrombeWall> trombe(int wallParameters, bool vented, double wallHeight, const std::string& user);
    void space(const WordView& v, std::size_t ordinal);
    void exteriorWall(const WordView& v, Space& space, double spaceZ);
    void doors(const WordView& wall, Space& space, std::size_t wallIndex, const std::string& user);
    void switchable(const WordView& w, Window& win, const std::string& user);
    void frame(const WordView& window, Space& space, std::size_t wallIndex, const std::string& user, double multiplier);
    void interiorWalls();
    std::int32_t withoutFilmOffset(std::int32_t withFilmOffset) const;
    void underground(const WordView& v, Space& space);
    void gains(const WordView& v, Space& space);
    void daylighting(const WordView& v, Space& space);
    void thermostats();
    void systemThermostat(Thermostat& t, const WordView& v, const ZoneSystemControl& c, const std::string& user);
    void unsupported();
    // The polygon at a position of the geometry data, in the site frame;
    // empty when there is none.
    std::vector<Vector3> polygonAt(std::int32_t position) const;
    void shades();

    const stdfile::StdFile& file_;
    const stdfile::LoadsData& loads_;
    StdTranslation out_;
    struct ScheduleEntry
    {
        std::string name;
        std::optional<Schedule> days; // none: the data do not hold it whole
    };
    std::vector<ScheduleEntry> schedules_;
    double buildingAzimuth_ = 0; // degrees, the building's y axis from true north, clockwise
    std::size_t currentSpace_ = 0; // index of the space being read
    double wallMultiplier_ = 1; // of the exterior wall being read
    // Shade records (1-based word offsets) that shade only one wall: a
    // window's overhang and fins, its reveals; with the name they go by.
    struct OwnedShade
    {
        std::pair<std::size_t, std::size_t> wall;
        std::string user;
    };
    std::map<std::int64_t, OwnedShade> ownedShades_;
};

std::vector<Vector3> Translator::polygonAt(std::int32_t position) const
{
    if (position <= 0)
        return {};
    const auto p = itemAt(stdfile::kGeometry, position);
    if (!p)
        return {};
    // Building coordinates to the site's: a turn by the building's azimuth.
    const double b = buildingAzimuth_ * std::numbers::pi / 180.0, c = std::cos(b), s = std::sin(b);
    std::vector<Vector3> out;
    for (const stdfile::Vertex& v : stdfile::polygonVertices(*p))
        out.push_back({v.x * c + v.y * s, -v.x * s + v.y * c, double(v.z)});
    return out;
}

// The shade records: the two stand-alone shades (their transmittance by
// schedule or SHADE-TRANS), the walls that are shading surfaces, and the
// overhangs, fins and reveals of the windows and doors, which shade their
// own wall only. A polygon that cannot cast a shadow is named and left out.
void Translator::shades()
{
    const Section& sec = section(stdfile::kShades);
    int standAlone[2] = {0, 0}, walls = 0;
    for (std::size_t k = 0; k < sec.items.size(); ++k) {
        const WordView v = sec.item(k);
        const int kind = v.i(stdfile::shade::Kind);
        Shade shade;
        std::string user;
        const std::int64_t offset = std::int64_t(sec.items[k].offset) + 1;
        if (kind == stdfile::shade::kBuildingShade || kind == stdfile::shade::kFixedShade) {
            user = std::string(kind == stdfile::shade::kFixedShade ? "FIXED-SHADE " : "BUILDING-SHADE ") +
                std::to_string(++standAlone[kind]);
            const float tau = std::bit_cast<float>(v.word(stdfile::shade::ShadeTransmittance.word));
            shade.transmittance = std::isfinite(tau) ? std::clamp(double(tau), 0.0, 1.0) : 0.0;
            if (const int ordinal = v.i(stdfile::shade::Schedule); ordinal != 0) {
                const auto sched = schedule(ordinal, user + " SHADE-SCHEDULE", false);
                if (!sched)
                    continue; // named by the schedule's problem line
                shade.transmittanceSchedule = *sched;
            }
        } else if (kind == stdfile::shade::kWallShade) {
            user = "shading surface " + std::to_string(++walls) + " (EXTERIOR-WALL)";
        } else if (const auto owned = ownedShades_.find(offset); owned != ownedShades_.end()) {
            user = owned->second.user;
            shade.ownWall = owned->second.wall;
        } else {
            continue; // a device of no wall of the spaces read: it shades nothing simulated
        }
        shade.name = user;
        shade.vertices = polygonAt(v.i(stdfile::shade::GeometryPosition));
        if (const auto defect = polygonDefect(shade.vertices)) {
            out_.notes.push_back(user + ": its polygon cannot cast a shadow (" + *defect + "); it shades nothing.");
            continue;
        }
        if (shade.ownWall && shade.ownWall->first < out_.building.spaces.size() &&
            shade.ownWall->second < out_.building.spaces[shade.ownWall->first].surfaces.size()) {
            const Surface& wall = out_.building.spaces[shade.ownWall->first].surfaces[shade.ownWall->second];
            const Vector3 n = surfaceNormal(wall.tilt, wall.azimuth);
            bool inFront = wall.polygon.empty(), behind = false;
            for (const Vector3& q : shade.vertices) {
                const double out =
                    dot({q[0] - wall.polygon[0][0], q[1] - wall.polygon[0][1], q[2] - wall.polygon[0][2]}, n);
                inFront = inFront || out > 1e-4;
                behind = behind || out < -1e-4;
            }
            if (!inFront) {
                out_.notes.push_back(user +
                    (behind ? ": it lies behind its wall " : ": it lies in the plane of its wall ") + wall.name +
                    "; it shades nothing.");
                continue;
            }
        }
        out_.building.shades.push_back(std::move(shade));
    }
}

std::optional<WordView> Translator::itemAt(int k, std::int64_t offset, bool zeroBased) const
{
    const Section& s = section(k);
    const std::int64_t at = offset - (zeroBased ? 0 : 1);
    if (at < 0)
        return std::nullopt;
    for (std::size_t i = 0; i < s.items.size(); ++i)
        if (s.items[i].offset == static_cast<std::uint64_t>(at))
            return s.item(i);
    return std::nullopt;
}

bool Translator::countFits(int k, std::int32_t count, const std::string& user, const char* what)
{
    const Section& s = section(k);
    if (count >= 0 && static_cast<std::size_t>(count) <= s.items.size())
        return true;
    problem("ERROR: " + user + ": its count of " + what + " (" + std::to_string(count) + ") is not within the " +
        std::to_string(s.items.size()) + " records of the " + std::string(s.kind->name) + " data.");
    return false;
}

void Translator::header()
{
    const WordView& h = loads_.header.view;
    if (h.word(stdfile::loadsheader::LDSTYP.word) == 3)
        problem("ERROR: the simulation data are a library run (LIBRARY-INPUT LOADS): there is nothing to simulate.");
    const int designDays = h.word(stdfile::loadsheader::NDESDY.word);
    const std::int64_t periods = std::int64_t(h.word(stdfile::loadsheader::NRP.word)) - designDays;
    if (designDays < 0 || designDays > stdfile::kDesignDaySlots || periods > stdfile::kRunPeriodSlots - designDays) {
        problem("ERROR: RUN-PERIOD: the data give " + std::to_string(periods) + " run period(s) and " +
            std::to_string(designDays) + " design day(s), more than the " + std::to_string(stdfile::kRunPeriodSlots) +
            " slots of the run-period table.");
        return;
    }
    if (periods < 1 && designDays < 1) {
        problem("ERROR: RUN-PERIOD: none given and no DESIGN-DAY: there is nothing to simulate.");
        return;
    }
    // Each run period, in calendar order after the one before; a period
    // across the year's end is split at it. The results hold the 365 days of
    // an ordinary year by day of the year, so no day of the year may be
    // simulated twice; 29 February of a leap year is simulated besides.
    const auto dateText = [](int m, int d, int y) {
        return std::to_string(m) + "/" + std::to_string(d) + "/" + std::to_string(y);
    };
    using talvane::common::calendar::isLeapYear;
    std::vector<char> covered(365, 0);
    std::vector<int> years;
    long lastSerial = -1; // the previous period's last day, counted in days from 1/1/1901
    const auto serial = [](int y, int m, int d) {
        long days = 0;
        for (int k = 1901; k < y; ++k)
            days += isLeapYear(k) ? 366 : 365;
        return days + talvane::common::calendar::dayOfYear(m, d, isLeapYear(y));
    };
    std::vector<RunPeriod>& runs = out_.building.runPeriods;
    for (int r = 0; r < periods; ++r) {
        const int slot = stdfile::loadsheader::RunPeriods.word + (designDays + r) * stdfile::kRunPeriodWords;
        const int m1 = h.word(slot), d1 = h.word(slot + 1), ya = h.word(slot + 2), m2 = h.word(slot + 3),
                  d2 = h.word(slot + 4), yb = h.word(slot + 5);
        const std::string named = "RUN-PERIOD " + dateText(m1, d1, ya) + " THRU " + dateText(m2, d2, yb);
        if (ya < 1901 || ya > 2099 || yb < 1901 || yb > 2099) {
            problem("ERROR: " + named + ": its years must lie within 1901-2099.");
            continue;
        }
        const bool leapFirst = m1 == 2 && d1 == 29 && isLeapYear(ya), leapLast = m2 == 2 && d2 == 29 && isLeapYear(yb);
        const int first = leapFirst ? 60 : engineDayOfYear(m1, d1), last = leapLast ? 59 : engineDayOfYear(m2, d2);
        if (first < 1 || last < 1) {
            problem("ERROR: " + named + ": " + (first < 1 ? dateText(m1, d1, ya) : dateText(m2, d2, yb)) +
                " is no date of the calendar.");
            continue;
        }
        const long from = serial(ya, m1, d1), to = serial(yb, m2, d2);
        if (to < from) {
            problem("ERROR: " + named + ": it ends before it begins.");
            continue;
        }
        if (from <= lastSerial) {
            problem("ERROR: " + named + ": it does not begin after the run period before it ends.");
            continue;
        }
        // Its days: from `first` to the year's end, the whole years between,
        // from the year's start to `last` (0-based days of the year).
        std::vector<RunPeriod> parts;
        for (int y = ya; y <= yb; ++y) {
            RunPeriod part{y == ya ? first - 1 : 0, y == yb ? last - 1 : 364, y, false};
            const bool startsAtLeapDay = y == ya && leapFirst, endsAtLeapDay = y == yb && leapLast;
            part.leapDay =
                isLeapYear(y) && (startsAtLeapDay || endsAtLeapDay || (part.firstDay <= 58 && part.lastDay >= 59));
            if (part.lastDay >= part.firstDay)
                parts.push_back(part);
        }
        if (parts.empty()) {
            problem("ERROR: " + named +
                ": it holds 29 February alone, a day the results (the 365 days of an ordinary year) do not hold.");
            continue;
        }
        std::vector<char> mine = covered;
        bool twice = false;
        for (const RunPeriod& part : parts)
            for (int d = part.firstDay; d <= part.lastDay; ++d) {
                twice = twice || mine[std::size_t(d)];
                mine[std::size_t(d)] = 1;
            }
        if (twice) {
            problem("ERROR: " + named +
                ": it simulates a day of the year a run period before it (or itself) has simulated; the results "
                "hold one year of 365 days by day of the year, so the run periods together may not cover more "
                "than a year.");
            continue;
        }
        covered = std::move(mine);
        for (const RunPeriod& part : parts) {
            runs.push_back(part);
            if (std::ranges::find(years, part.year) == years.end())
                years.push_back(part.year);
        }
        lastSerial = to;
    }
    if (periods >= 1 && runs.empty())
        return; // every period was refused
    if (periods < 1) {
        // Design days alone: the year of the results is of no matter.
        out_.building.designDaysOnly = true;
        out_.notes.push_back(
            "RUN-PERIOD: none given: the design days alone are simulated (their loads and the sizing); "
            "the annual figures are empty.");
    } else
        out_.building.year = runs.front().year;
    const int y1 = out_.building.year;
    // One period of the whole year is the ordinary run: no periods.
    if (runs.size() == 1 && runs[0].firstDay == 0 && runs[0].lastDay == 364)
        runs.clear();
    site();
    for (int d = 0; d < designDays; ++d)
        designDay(d);
    // The holidays of each year the run periods simulate days of.
    const auto holidaysOf = [&](int year, bool named) {
        std::vector<int> days;
        for (int set = 0; set < stdfile::kHolidaySets; ++set) {
            const int count = h.word(stdfile::loadsheader::HolidayDayCounts.word + set);
            const int kind = h.word(stdfile::loadsheader::HolidayKinds.word + set);
            if (kind == bdl::Code::HOLIDAY_TYPE_OFFICIAL_US) {
                const std::vector<int> us = officialUsHolidays(year);
                days.insert(days.end(), us.begin(), us.end());
            } else if (kind == bdl::Code::HOLIDAY_TYPE_ALTERNATE) {
                for (int d = 0; d < std::min(count, stdfile::kHolidayDates); ++d) {
                    const int slot = set * stdfile::kHolidayDates + d;
                    const int month = h.word(stdfile::loadsheader::HolidayFirstList.word + slot);
                    const int day = h.word(stdfile::loadsheader::HolidaySecondList.word + slot);
                    const int doy = engineDayOfYear(month, day);
                    if (doy >= 1)
                        days.push_back(doy);
                    else if (named)
                        problem("ERROR: HOLIDAYS: " + std::to_string(month) + "/" + std::to_string(day) +
                            " is no date of the year.");
                }
            }
        }
        std::ranges::sort(days);
        days.erase(std::unique(days.begin(), days.end()), days.end());
        return days;
    };
    out_.building.holidays = holidaysOf(y1, true);
    for (int year : years)
        if (year != y1)
            out_.building.yearHolidays.emplace_back(year, holidaysOf(year, false));
}

// The site table holds SITE-PARAMETERS as the input gives it, with a value
// left unset written as 0: latitude and longitude (degrees, the longitude
// west of Greenwich positive), the time zone as an integer (hours behind
// Greenwich positive: 5 for New York) and the altitude (ft). A latitude and
// longitude both 0 are unset; a time zone of 0 is taken only for a site
// within 7.5 degrees of Greenwich; an altitude of 0 is unset.
void Translator::site()
{
    const WordView& h = loads_.header.view;
    if (!h.has(stdfile::loadsheader::Site))
        return;
    namespace S = bdl::Pos::SITE_PARAMETERS;
    const auto value = [&](int position) {
        const double v = h.r(stdfile::loadsheader::Site, position - 1);
        return std::isfinite(v) ? v : 0.0;
    };
    InputSite& site = out_.building.site;
    const double latitude = value(S::LATITUDE), westLongitude = value(S::LONGITUDE);
    if ((latitude != 0 || westLongitude != 0) && std::fabs(latitude) <= 90 && std::fabs(westLongitude) <= 180) {
        site.latitude = latitude;
        site.longitude = westLongitude == 0 ? 0.0 : -westLongitude;
    }
    const int zoneWest = h.i(stdfile::loadsheader::Site, S::TIME_ZONE - 1);
    if (zoneWest >= -14 && zoneWest <= 12 && (zoneWest != 0 || (site.longitude && std::fabs(*site.longitude) <= 7.5)))
        site.timeZone = zoneWest == 0 ? 0.0 : -double(zoneWest);
    if (const double feet = value(S::ALTITUDE); feet != 0 && std::fabs(feet) < 30000)
        site.elevation = feet * kFoot;
}

void Translator::schedules()
{
    const Section& days = section(stdfile::kDayData);
    const stdfile::ScheduleData data = stdfile::splitSchedules(section(stdfile::kScheduleData));
    const std::size_t dayWords = days.data.size();
    auto dayAt = [&](std::int32_t offset) -> std::optional<std::array<double, 24>> {
        if (offset < 0 || std::size_t(offset) + 24 > dayWords || days.empty())
            return std::nullopt;
        std::array<double, 24> d{};
        for (int h = 0; h < 24; ++h)
            d[std::size_t(h)] = std::bit_cast<float>(days.data[std::size_t(offset + h)]);
        return d;
    };
    std::size_t range = 0;
    for (const WordView& head : data.headers) {
        ScheduleEntry e;
        e.name = head.text(stdfile::scheduleheader::Name);
        const int n = head.i(stdfile::scheduleheader::Ranges);
        // Each THRU range is a week in force from the day after the previous
        // range's THRU date (the last range runs to the year's end); a range
        // whose week is the one before it adds nothing.
        Schedule s;
        bool sound = n >= 1;
        int nextDay = 1;
        for (int r = 0; r < n && sound; ++r, ++range) {
            if (range >= data.ranges.size()) {
                sound = false;
                break;
            }
            const WordView& rr = data.ranges[range];
            Schedule::Week week{};
            for (int kind = 0; kind < kDayKinds; ++kind) {
                auto d = dayAt(rr.i(stdfile::schedulerange::DayOffsets, kind));
                // A range without design-day schedules gives its design days
                // the Wednesday's.
                if (!d && kind >= kHeatingDesignKind)
                    d = week[3];
                if (!d) {
                    sound = false;
                    break;
                }
                week[std::size_t(kind)] = *d;
            }
            if (!sound || nextDay > 365)
                break;
            if (r == 0)
                s.days = week;
            else if (week != (s.later.empty() ? s.days : s.later.back().second))
                s.later.emplace_back(nextDay, week);
            const int month = std::clamp(rr.i(stdfile::schedulerange::Month), 1, 12);
            const int day = std::clamp(
                rr.i(stdfile::schedulerange::Day), 1, talvane::common::calendar::kMonthDays[std::size_t(month - 1)]);
            nextDay = r + 1 == n ? 366 : std::max(nextDay, talvane::common::calendar::dayOfYear(month, day) + 1);
        }
        if (!sound)
            problem("ERROR: SCHEDULE " + e.name + ": its THRU ranges or day schedules are missing from the data.");
        else
            e.days = s;
        schedules_.push_back(std::move(e));
    }
}

// Design day `d` of the table: its values 1-17 (TYPE a code, the
// temperatures in F) and its dates in run-period slot `d`.
void Translator::designDay(int d)
{
    namespace P = bdl::Pos::DESIGN_DAY;
    const WordView& h = loads_.header.view;
    const int base = stdfile::loadsheader::DesignDays.word - 1 + d * stdfile::kDesignDayWords;
    const auto value = [&](int position) {
        const double v = std::bit_cast<float>(h.word(base + position));
        return std::isfinite(v) ? v : 0.0;
    };
    const int slot = stdfile::loadsheader::RunPeriods.word + d * stdfile::kRunPeriodWords;
    const int m1 = h.word(slot), d1 = h.word(slot + 1), m2 = h.word(slot + 3), d2 = h.word(slot + 4);
    DesignDay day;
    day.cooling = h.word(base + P::TYPE) != 1;
    day.name = "DESIGN-DAY " + std::to_string(d + 1) + (day.cooling ? " (COOLING)" : " (HEATING)");
    using talvane::common::calendar::dayOfYear;
    const auto valid = [](int m, int t) {
        return m >= 1 && m <= 12 && t >= 1 && t <= talvane::common::calendar::kMonthDays[std::size_t(m - 1)];
    };
    if (!valid(m1, d1) || !valid(m2, d2) || dayOfYear(m2, d2) < dayOfYear(m1, d1)) {
        problem("ERROR: DESIGN-DAY " + std::to_string(d + 1) + ": its dates " + std::to_string(m1) + "/" +
            std::to_string(d1) + " THRU " + std::to_string(m2) + "/" + std::to_string(d2) +
            " are not a period of the year.");
        return;
    }
    day.month = m1;
    day.day = d1;
    day.days = dayOfYear(m2, d2) - dayOfYear(m1, d1) + 1;
    day.dryBulbHigh = celsius(value(P::DRYBULB_HIGH));
    if (day.cooling) {
        day.dryBulbRange = std::clamp(value(P::DRYBULB_RANGE), 0.0, 60.0) * 5.0 / 9.0;
        const double wetBulb = celsius(value(P::WETBULB_AT_HIGH));
        day.wetBulbAtHigh = std::min(wetBulb, day.dryBulbHigh);
    }
    out_.building.designDays.push_back(std::move(day));
}

std::optional<Schedule> Translator::schedule(std::int32_t ordinal, const std::string& user, bool temperature)
{
    if (ordinal < 1 || std::size_t(ordinal) > schedules_.size()) {
        problem("ERROR: " + user + " names schedule " + std::to_string(ordinal) + ", which the data do not hold.");
        return std::nullopt;
    }
    const ScheduleEntry& e = schedules_[std::size_t(ordinal - 1)];
    if (!e.days)
        return std::nullopt; // named when the schedules were read
    Schedule s = *e.days;
    if (temperature)
        s.transform([](double v) { return celsius(v); });
    return s;
}

// The series end where their terms have come to decay by the common ratio;
// the terms beyond follow it, until they no longer count.
void extendByCommonRatio(ResponseFactors& rf, double ratio)
{
    if (!(ratio > 0 && ratio < 1) || rf.x.empty())
        return;
    double scale = 0;
    for (double y : rf.y)
        scale += y;
    const double tolerance = 1e-9 * std::abs(scale);
    while (rf.x.size() < 5000) {
        const double x = rf.x.back() * ratio, y = rf.y.back() * ratio, z = rf.z.back() * ratio;
        if (std::max({std::abs(x), std::abs(y), std::abs(z)}) < tolerance)
            break;
        rf.x.push_back(x);
        rf.y.push_back(y);
        rf.z.push_back(z);
    }
}

// A U-VALUE construction: one layer without mass whose resistance is the
// given U-value's less the standard films it includes (ASHRAE Handbook of
// Fundamentals, surface resistances: still air at a vertical face inside,
// 0.68 h ft2 F/Btu, and a 15 mph wind outside, 0.17); the engine's own
// films then stand in for them.
std::optional<Construction> Translator::uValueConstruction(
    const WordView& v, const std::string& name, const std::string& user)
{
    constexpr double kStandardFilms = 0.68 + 0.17, kLeast = 0.01; // h ft2 F/Btu
    const float u = v.r(stdfile::construction::GivenUValue);
    if (!(u > 0) || !std::isfinite(u)) {
        problem("ERROR: CONSTRUCTION " + name + " (" + user + ") is a U-VALUE construction without its U-value.");
        return std::nullopt;
    }
    double r = 1.0 / u - kStandardFilms;
    if (r < kLeast) {
        out_.notes.push_back("CONSTRUCTION " + name +
            ": its U-VALUE leaves no resistance once the standard films "
            "are taken out; it conducts as a layer of 0.01 h ft2 F/Btu.");
        r = kLeast;
    }
    Construction c;
    c.name = name;
    const double conductance = kUValue / r; // W/(m2 K), face to face
    c.responseFactors = ResponseFactors{{conductance}, {conductance}, {conductance}};
    return c;
}

std::optional<Construction> Translator::construction(std::int32_t offset, const std::string& user)
{
    const auto v = itemAt(stdfile::kConstructions2, offset);
    if (!v) {
        problem("ERROR: " + user + ": its CONSTRUCTION is missing from the constructions data.");
        return std::nullopt;
    }
    Construction c;
    c.name = v->text(stdfile::construction::Name);
    if (v->words().size() == std::size_t(stdfile::kLCONS) &&
        v->i(stdfile::construction::Type) == bdl::Code::CONSTRUCTION_TYPE_U_VALUE)
        return uValueConstruction(*v, c.name, user);
    const std::int32_t terms = v->word(cons::TERMS);
    if (v->words().size() <= 14 || terms < 1 ||
        cons::FIRST_TERM - 1 + 3 * std::int64_t(terms) > std::int64_t(v->words().size())) {
        problem(noResponseFactors(c.name, user));
        return std::nullopt;
    }
    ResponseFactors rf;
    for (int j = 0; j < terms; ++j) {
        rf.x.push_back(real(*v, cons::FIRST_TERM + 3 * j) * kUValue);
        rf.y.push_back(real(*v, cons::FIRST_TERM + 3 * j + 1) * kUValue);
        rf.z.push_back(real(*v, cons::FIRST_TERM + 3 * j + 2) * kUValue);
    }
    extendByCommonRatio(rf, real(*v, cons::COMMON_RATIO));
    c.responseFactors = std::move(rf);
    return c;
}

// Identical panes whose normal-incidence transmittance and front-pane
// absorptance in the glazing are given: one pane's transmittance and
// reflectance (both faces alike), from the multiple reflections between
// the panes.
GlassType paneFromSystem(GlassType g, double transmittance, double frontAbsorptance)
{
    if (g.panes == 1) {
        g.solarTransmittance = transmittance;
        g.solarReflectance = std::max(0.0, 1.0 - transmittance - frontAbsorptance);
        return g;
    }
    // Two panes: T = t^2 / (1 - r^2), A1 = a (1 + t r / (1 - r^2)), a = 1 - t - r.
    double lo = 0.0, hi = 0.5;
    for (int i = 0; i < 60; ++i) {
        const double r = 0.5 * (lo + hi), t = std::sqrt(transmittance * (1 - r * r)), a = 1 - t - r;
        const double a1 = a * (1 + t * r / (1 - r * r));
        (a1 > frontAbsorptance ? lo : hi) = r; // more reflectance, less absorptance
    }
    g.solarReflectance = 0.5 * (lo + hi);
    g.solarTransmittance = std::sqrt(transmittance * (1 - g.solarReflectance * g.solarReflectance));
    return g;
}

std::optional<GlassType> Translator::glass(std::int32_t offset, const std::string& user)
{
    const auto v = itemAt(stdfile::kGlassTypes, offset, true);
    if (!v) {
        problem("ERROR: " + user + ": its GLASS-TYPE is missing from the glass data.");
        return std::nullopt;
    }
    GlassType g;
    g.name = v->text(stdfile::glasstype::Name);
    g.panes = v->word(gt::PANES);
    if (g.panes == 0) { // TYPE = SHADING-COEF
        g.panes = 1;
        g.shadingCoefficient = real(*v, gt::SHADING_COEF);
        g.uValue = real(*v, gt::GLASS_CONDUCT) * kUValue;
        if (!(g.shadingCoefficient > 0) || !(g.uValue > 0)) {
            problem("ERROR: GLASS-TYPE " + g.name + " (" + user +
                ") has no SHADING-COEF or GLASS-CONDUCT above 0 in the simulation data.");
            return std::nullopt;
        }
        if (real(*v, gt::EMISS_FRONT) > 0)
            g.emissivity = real(*v, gt::EMISS_FRONT);
        if (const float t = real(*v, gt::VIS_TRANS); t > 0 && t <= 1)
            g.visibleTransmittance = t;
        return g;
    }
    if (g.panes < 1 || g.panes > stdfile::glasstype::kMaxPanes) {
        problem("ERROR: GLASS-TYPE " + g.name + " (" + user + ") has " + std::to_string(g.panes) +
            " panes: a glass has 1 to " + std::to_string(stdfile::glasstype::kMaxPanes) + ".");
        return std::nullopt;
    }
    if (g.panes > 2)
        return manyPanes(*v, g, user);
    g = paneFromSystem(g, real(*v, gt::NORMAL_TRANS), real(*v, gt::PANE_NORMAL_ABS));
    if (g.panes == 2 && real(*v, gt::GAPS) > 0)
        g.gapWidth = real(*v, gt::GAPS) / 1000.0; // mm
    if (real(*v, gt::EMISS_FRONT) > 0)
        g.emissivity = real(*v, gt::EMISS_FRONT);
    if (const float t = real(*v, gt::VISIBLE_NORMAL); t > 0 && t <= 1)
        g.visibleTransmittance = t;
    return g;
}

// A glass of three panes or more: identical uncoated panes that give its
// normal-incidence transmittance and outer-pane absorptance, with the gaps'
// widths and gases, the panes' emissivities and conductances of its data.
std::optional<GlassType> Translator::manyPanes(const WordView& v, GlassType g, const std::string& user)
{
    constexpr int kGaps = stdfile::glasstype::kMaxGaps;
    const double width = real(v, gt::GAPS) / 1000.0; // mm
    try {
        g.layers = identicalPanes(
            g.panes, real(v, gt::NORMAL_TRANS), real(v, gt::PANE_NORMAL_ABS), width > 0 ? width : 0.0127);
    } catch (const std::invalid_argument&) {
        problem("ERROR: GLASS-TYPE " + g.name + " (" + user + "): no " + std::to_string(g.panes) +
            " panes have its solar transmittance and outer-pane absorptance at normal incidence.");
        return std::nullopt;
    }
    LayeredGlazing& layers = *g.layers;
    for (int p = 0; p < g.panes; ++p) {
        PaneLayer& pane = layers.panes[std::size_t(p)];
        pane.name = std::to_string(p + 1);
        if (const float e = real(v, gt::EMISS_FRONT + p); e > 0 && e <= 1)
            pane.frontEmissivity = e;
        if (const float e = real(v, gt::EMISS_BACK + p); e > 0 && e <= 1)
            pane.backEmissivity = e;
        if (const float c = real(v, gt::PANE_CONDUCTANCE + p); c > 0 && std::isfinite(c))
            pane.conductivity = pane.thickness * c;
    }
    for (int k = 0; k + 1 < g.panes; ++k) {
        GapLayer& gap = layers.gaps[std::size_t(k)];
        gap.name = std::to_string(k + 1);
        if (const float w = real(v, gt::GAPS + k); w > 0 && std::isfinite(w))
            gap.width = w / 1000.0;
        // Eight coefficients, each for the four gaps in turn; a gap without them is air.
        double c[8];
        for (int j = 0; j < 8; ++j)
            c[j] = real(v, gt::GAP_GAS + j * kGaps + k);
        if (c[0] > 0 && c[2] > 0 && c[4] > 0 && c[6] > 0)
            gap.gas = {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]};
    }
    g.emissivity = layers.panes.front().frontEmissivity;
    if (const std::string defect = layeredGlazingDefect(layers); !defect.empty()) {
        problem("ERROR: GLASS-TYPE " + g.name + " (" + user + "): " + defect + ".");
        return std::nullopt;
    }
    return g;
}

// A BLIND among a window's layers: its slats' geometry and optics as the
// layer gives them. The slats under the sun: SOL-TRANS and the first of
// BLIND-SOL-1 their transmittance together, its second and third the
// reflectances of their front (upper) and back faces; under diffuse light:
// BLIND-SOL-2 (transmittance, front and back reflectances); long wave:
// IR-TRANS and EMISS-FRONT/-BACK. In the stack it is a layer of its own
// whose gaps on either side carry the heat; the blind itself adds no
// resistance.
PaneLayer Translator::blindLayer(const WordView& v, const std::string& name, const std::string& user)
{
    VenetianBlind b;
    b.slatWidth = real(v, wl::SLAT_WIDTH);
    b.slatSeparation = real(v, wl::SLAT_SEPARATION);
    b.slatAngle = real(v, wl::SLAT_ANGLE);
    b.cover = real(v, wl::BLIND_COVER);
    if (!(b.cover > 0)) {
        b.cover = real(v, wl::BLIND_COVER_MAX);
        out_.notes.push_back(user + ": WINDOW-LAYER " + name + " has no BLIND-COVER; it covers BLIND-COVER-MAX, " +
            std::to_string(b.cover) + ".");
    }
    b.slatAngleMin = real(v, wl::SLAT_ANGLE_MIN);
    b.slatAngleMax = real(v, wl::SLAT_ANGLE_MAX);
    b.coverMin = real(v, wl::BLIND_COVER_MIN);
    b.coverMax = real(v, wl::BLIND_COVER_MAX);
    if (!(b.slatAngleMax > b.slatAngleMin)) // no range given
        b.slatAngleMin = 0, b.slatAngleMax = 180;
    if (!(b.coverMax > b.coverMin))
        b.coverMin = 0, b.coverMax = 1;
    // Withdrawn, the stacked slats still cover thickness / (thickness + separation).
    if (const double t = real(v, wl::THICKNESS); t > 0 && b.slatSeparation > 0) {
        b.cover = std::max(b.cover, t / (t + b.slatSeparation));
        b.coverMin = std::max(b.coverMin, t / (t + b.slatSeparation));
    }
    b.beamSolar = {double(real(v, wl::SOL_TRANS)) + real(v, wl::BLIND_SOL_1), real(v, wl::BLIND_SOL_1 + 1),
        real(v, wl::BLIND_SOL_1 + 2)};
    b.diffuseSolar = {real(v, wl::BLIND_SOL_2), real(v, wl::BLIND_SOL_2 + 1), real(v, wl::BLIND_SOL_2 + 2)};
    const double ir = real(v, wl::IR_TRANS);
    b.longWave = {
        ir, std::max(0.0, 1.0 - ir - real(v, wl::EMISS_FRONT)), std::max(0.0, 1.0 - ir - real(v, wl::EMISS_BACK))};
    PaneLayer p;
    p.name = name;
    p.thickness = 1e-4;
    p.conductivity = 1e3;
    p.transmittance = 0;
    p.frontReflectance = p.backReflectance = 0;
    if (venetianBlindDefect(b)[0] == 0) {
        // What the gaps' long-wave exchange takes the layer to pass on.
        p.frontEmissivity = std::clamp(1.0 - blindDiffuse(b, false, true).reflectance, 0.01, 1.0);
        p.backEmissivity = std::clamp(1.0 - blindDiffuse(b, true, true).reflectance, 0.01, 1.0);
    }
    p.blind = b;
    return p;
}

// A blind moved by schedules (SLAT-CTRL or COVER-CTRL SCHEDULED): the
// BLIND-POSITION schedule of SLAT-SCH-2 gives the slat angle (degrees), that
// of COVER-SCH-2 the cover (fraction), each held within the layer's
// SLAT-ANGLE-MIN/-MAX and BLIND-COVER-MIN/-MAX.
// Moved by the sun (RADIATION): the RADIATION schedule of the second
// keyword (SLAT-SCH-2, COVER-SCH-2) is the solar incident on the window,
// Btu/(h ft2), above which the blind closes; by the room's warmth
// (TEMPERATURE): the TEMPERATURE schedule of the first (SLAT-SCH-1,
// COVER-SCH-1) is the room air temperature, F, above which it closes. These
// are the schedules, and of these types, that the processor checks for each
// control. The other keyword, when it names a schedule, is the BLIND-POSITION
// the blind takes when closed; without it the blind closes to the end of its
// range.
void Translator::blindSchedules(const WordView& w, Window& win, const std::string& user)
{
    if (!win.glass.layers)
        return;
    const auto blind =
        std::ranges::find_if(win.glass.layers->panes, [](const PaneLayer& p) { return p.blind.has_value(); });
    if (blind == win.glass.layers->panes.end())
        return;
    const auto read = [&](int control, int word, const char* keyword, HeldApart<Schedule>& out) {
        if (w.word(control) !=
            (control == win::SLAT_CTRL ? bdl::Code::SLAT_CTRL_SCHEDULED : bdl::Code::COVER_CTRL_SCHEDULED))
            return;
        if (w.word(word) == 0) {
            problem("ERROR: " + user + ": its " + (control == win::SLAT_CTRL ? "SLAT-CTRL" : "COVER-CTRL") +
                " is SCHEDULED and its " + keyword + " names no schedule.");
            return;
        }
        out = schedule(w.word(word), user + " " + keyword, false);
    };
    read(win::SLAT_CTRL, win::SLAT_SCH_2, "SLAT-SCH-2", win.slatAngleSchedule);
    read(win::COVER_CTRL, win::COVER_SCH_2, "COVER-SCH-2", win.blindCoverSchedule);
    struct Tripping
    {
        int control, radiation, temperature, first, second;
        const char *controlName, *firstName, *secondName;
        HeldApart<Window::BlindControl> Window::*out;
    };
    const Tripping trippings[] = {
        {win::SLAT_CTRL, bdl::Code::SLAT_CTRL_RADIATION, bdl::Code::SLAT_CTRL_TEMPERATURE, win::SLAT_SCH_1,
            win::SLAT_SCH_2, "SLAT-CTRL", "SLAT-SCH-1", "SLAT-SCH-2", &Window::slatControl},
        {win::COVER_CTRL, bdl::Code::COVER_CTRL_RADIATION, bdl::Code::COVER_CTRL_TEMPERATURE, win::COVER_SCH_1,
            win::COVER_SCH_2, "COVER-CTRL", "COVER-SCH-1", "COVER-SCH-2", &Window::coverControl}};
    for (const Tripping& t : trippings) {
        const int code = w.word(t.control);
        if (code != t.radiation && code != t.temperature)
            continue;
        const bool byRadiation = code == t.radiation;
        const int thresholdWord = byRadiation ? t.second : t.first, positionWord = byRadiation ? t.first : t.second;
        const char* thresholdName = byRadiation ? t.secondName : t.firstName;
        const char* positionName = byRadiation ? t.firstName : t.secondName;
        if (w.word(thresholdWord) == 0) {
            problem("ERROR: " + user + ": its " + t.controlName + " is " + (byRadiation ? "RADIATION" : "TEMPERATURE") +
                " and its " + thresholdName + " names no schedule.");
            continue;
        }
        auto threshold = schedule(w.word(thresholdWord), user + " " + thresholdName, !byRadiation);
        if (!threshold)
            continue;
        Window::BlindControl c;
        c.by = byRadiation ? Window::BlindControl::By::radiation : Window::BlindControl::By::temperature;
        if (byRadiation)
            threshold->transform([](double x) { return x * kBtuPerHour / kSquareFoot; }); // Btu/(h ft2) to W/m2
        c.threshold = std::move(*threshold);
        if (w.word(positionWord) != 0) {
            c.tripped = schedule(w.word(positionWord), user + " " + positionName, false);
            if (!c.tripped)
                continue;
        }
        win.*t.out = std::move(c);
    }
}

// A window given by its layers (WIN-SPEC-METHOD = WINDOW-LAYERS): the
// window-layer blocks its STRUCTURE names, outermost first. A position
// holds its block's offset, 0 for the first block and for no layer alike:
// the list ends at its last non-zero offset, or one further when that is a
// GAP (a structure ends with glass).
std::optional<GlassType> Translator::windowLayers(const WordView& w, const std::string& user)
{
    int last = -1;
    for (int k = 0; k < win::kLayerPositions; ++k)
        if (w.word(win::STRUCTURE + k) != 0)
            last = k;
    const auto layerAt = [&](int k) { return itemAt(stdfile::kWindowLayers, w.word(win::STRUCTURE + k), true); };
    if (last < 0 ||
        (last + 1 < win::kLayerPositions && layerAt(last) &&
            layerAt(last)->word(wl::TYPE) == bdl::Code::LAYER_TYPE_GAP))
        ++last;
    GlassType g;
    g.name = "WINDOW-LAYERS";
    LayeredGlazing layers;
    int blinds = 0;
    for (int k = 0; k <= last; ++k) {
        const auto v = layerAt(k);
        const std::string position = "STRUCTURE position " + std::to_string(k + 1);
        if (!v) {
            problem("ERROR: " + user + ": its " + position + " names no layer of the window-layers data.");
            return std::nullopt;
        }
        const std::string name = v->text(stdfile::windowlayer::Name);
        const int type = v->word(wl::TYPE);
        const bool wantGap = k % 2 == 1;
        if (type == bdl::Code::LAYER_TYPE_GAP && wantGap) {
            GapLayer gap;
            gap.name = name;
            gap.width = real(*v, wl::THICKNESS);
            double c[8];
            for (int j = 0; j < 8; ++j)
                c[j] = real(*v, wl::GAS_COND + j);
            if (c[0] > 0) // unset coefficients are air's
                gap.gas = {c[0], c[1], c[2] > 0 ? c[2] : 1.73, c[3], c[4] > 0 ? c[4] : 1.29, c[5],
                    c[6] > 0 ? c[6] : 0.72, c[7]};
            layers.gaps.push_back(gap);
        } else if (type == bdl::Code::LAYER_TYPE_GLASS_LAYER && !wantGap) {
            PaneLayer pane;
            pane.name = name;
            pane.transmittance = real(*v, wl::SOL_TRANS);
            pane.frontReflectance = real(*v, wl::SOL_REFL_FRONT);
            pane.backReflectance = real(*v, wl::SOL_REFL_BACK);
            pane.frontEmissivity = real(*v, wl::EMISS_FRONT);
            pane.backEmissivity = real(*v, wl::EMISS_BACK);
            pane.thickness = real(*v, wl::THICKNESS);
            pane.conductivity = real(*v, wl::CONDUCTIVITY);
            layers.panes.push_back(pane);
        } else if (type == bdl::Code::LAYER_TYPE_BLIND && !wantGap) {
            if (blinds++ > 0) {
                problem("ERROR: " + user + ": its STRUCTURE holds more than one BLIND.");
                return std::nullopt;
            }
            layers.panes.push_back(blindLayer(*v, name, user));
        } else {
            problem("ERROR: " + user + ": WINDOW-LAYER " + name + " at its " + position + " is not the " +
                (wantGap ? "GAP" : "GLASS-LAYER") + " the structure needs there.");
            return std::nullopt;
        }
    }
    if (blinds == 0) {
        for (const int word : {win::SLAT_SCH_1, win::SLAT_SCH_2, win::COVER_SCH_1, win::COVER_SCH_2})
            if (w.word(word) != 0) {
                problem("ERROR: " + user + ": its slat and blind-cover schedules have no BLIND to move.");
                return std::nullopt;
            }
    } else {
        // The blind's slats and cover stay where its SLAT-ANGLE and
        // BLIND-COVER put them or follow their controls (the caller reads
        // them); a control code the dictionary does not list is named.
        const int slat = w.word(win::SLAT_CTRL), cover = w.word(win::COVER_CTRL);
        const auto known = [](int code, std::initializer_list<int> codes) {
            return code == 0 || std::ranges::find(codes, code) != codes.end();
        };
        if (!known(slat,
                {bdl::Code::SLAT_CTRL_FIXED, bdl::Code::SLAT_CTRL_SCHEDULED, bdl::Code::SLAT_CTRL_RADIATION,
                    bdl::Code::SLAT_CTRL_TEMPERATURE})) {
            problem("ERROR: " + user + ": SLAT-CTRL = code " + std::to_string(slat) +
                " is not a slat control this engine knows.");
            return std::nullopt;
        }
        if (!known(cover,
                {bdl::Code::COVER_CTRL_FIXED, bdl::Code::COVER_CTRL_SCHEDULED, bdl::Code::COVER_CTRL_RADIATION,
                    bdl::Code::COVER_CTRL_TEMPERATURE})) {
            problem("ERROR: " + user + ": COVER-CTRL = code " + std::to_string(cover) +
                " is not a blind-cover control this engine knows.");
            return std::nullopt;
        }
        const bool slatFixed = slat == 0 || slat == bdl::Code::SLAT_CTRL_FIXED,
                   coverFixed = cover == 0 || cover == bdl::Code::COVER_CTRL_FIXED;
        if ((slatFixed && (w.word(win::SLAT_SCH_1) != 0 || w.word(win::SLAT_SCH_2) != 0)) ||
            (coverFixed && (w.word(win::COVER_SCH_1) != 0 || w.word(win::COVER_SCH_2) != 0)))
            out_.notes.push_back(user + ": a FIXED slat or blind-cover control does not use its schedules.");
    }
    if (const std::string defect = layeredGlazingDefect(layers); !defect.empty()) {
        problem("ERROR: " + user + ": its WINDOW-LAYERS: " + defect + ".");
        return std::nullopt;
    }
    g.panes = int(layers.panes.size());
    g.emissivity = layers.panes.front().frontEmissivity;
    g.layers = std::move(layers);
    return g;
}

// A Trombe wall (TROMBE-WALL-NV, or TROMBE-WALL-V with its vents) by the
// WALL-PARAMETERS its construction names (their record's 1-based offset).
std::optional<TrombeWall> Translator::trombe(
    int wallParameters, bool vented, double wallHeight, const std::string& user)
{
    namespace P = bdl::Pos::WALL_PARAMETERS;
    const auto r = wallParameters > 0 ? itemAt(stdfile::kWallParameters, wallParameters) : std::nullopt;
    if (!r) {
        problem("ERROR: TROMBE WALL " + user.substr(user.find(' ') + 1) + " has no WALL-PARAMETERS.");
        return std::nullopt;
    }
    const int n = r->word(stdfile::wallparameters::Length.word) - stdfile::wallparameters::kFixedWords;
    std::string name = "WALL-PARAMETERS " + r->text(stdfile::wallparameters::Name);
    while (name.back() == ' ')
        name.pop_back();
    const auto value = [&](int position) {
        return position <= n ? double(real(*r, stdfile::wallparameters::kFirstValue + position - 1)) : 0.0;
    };
    if (n < P::VENT_CLOSE_T) {
        problem("ERROR: " + user + ": its " + name + " hold " + std::to_string(n) + " values of the " +
            std::to_string(P::VENT_CLOSE_T) + " a Trombe wall needs.");
        return std::nullopt;
    }
    const double panes = value(P::GLASS_PANES);
    if (!(panes >= 1 && panes <= 3 && panes == std::floor(panes))) {
        problem("ERROR: " + user + ": its " + name + " GLASS-PANES is not 1, 2 or 3.");
        return std::nullopt;
    }
    TrombeWall t;
    t.glazing.panes.resize(std::size_t(panes));
    for (PaneLayer& p : t.glazing.panes) {
        p.transmittance = value(P::GLASS_TRANS);
        p.frontReflectance = p.backReflectance = value(P::GLASS_REFL);
        p.frontEmissivity = p.backEmissivity = value(P::GLASS_EMISS);
    }
    t.glazing.gaps.resize(std::size_t(panes) - 1);
    for (GapLayer& g : t.glazing.gaps)
        g.width = value(P::GLASS_GAP);
    t.gapWidth = value(P::AIR_GAP);
    t.wallEmissivity = value(P::WALL_EMISS);
    if (const std::string defect = layeredGlazingDefect(t.glazing); !defect.empty()) {
        problem("ERROR: " + user + ": the glazing of its " + name + ": " + defect + ".");
        return std::nullopt;
    }
    if (!(t.gapWidth > 0) || !(t.wallEmissivity > 0 && t.wallEmissivity <= 1)) {
        problem("ERROR: " + user + ": its " + name + " AIR-GAP or WALL-EMISS is not above 0.");
        return std::nullopt;
    }
    if (vented) {
        t.ventArea = value(P::VENT_AREA);
        t.ventHeight = value(P::VENT_HEIGHT) > 0 ? value(P::VENT_HEIGHT) : wallHeight;
        if (value(P::VENT_CLOSE_T) > 0)
            t.ventCloseAbove = value(P::VENT_CLOSE_T);
        if (!(t.ventArea > 0) || !(t.ventHeight > 0)) {
            problem("ERROR: " + user + " is a TROMBE-WALL-V whose " + name + " give no VENT-AREA or VENT-HEIGHT.");
            return std::nullopt;
        }
    } else if (value(P::VENT_AREA) > 0) {
        out_.notes.push_back(
            user + " is a TROMBE-WALL-NV: it has no vents; the VENT-AREA of its " + name + " is not used.");
    }
    return t;
}

void Translator::exteriorWall(const WordView& v, Space& space, double spaceZ)
{
    Surface s;
    s.name = v.text(stdfile::exteriorwall::Name);
    const std::string user = "EXTERIOR-WALL " + s.name;
    const int surfaceClass = v.word(ew::SURFACE_CLASS);
    if (surfaceClass > 4) {
        problem("ERROR: " + user + ": its surface class " + std::to_string(surfaceClass) + " is none of the data's.");
        return;
    }
    // A MULTIPLIER makes the wall that many alike: its area, its windows' and
    // doors' with it.
    const float wallMultiplier = real(v, ew::MULTIPLIER);
    wallMultiplier_ = std::isfinite(wallMultiplier) && wallMultiplier > 0 ? wallMultiplier : 1.0;
    const auto c = construction(v.word(ew::CONSTRUCTION), user);
    if (!c)
        return;
    s.construction = *c;
    const auto cv = itemAt(stdfile::kConstructions2, v.word(ew::CONSTRUCTION));
    s.outsideAbsorptance = real(*cv, cons::ABSORPTANCE);
    s.insideAbsorptance = real(v, ew::INSIDE_SOL_ABS);
    if (const float r = real(v, ew::INSIDE_VIS_REFL); r >= 0 && r <= 1)
        s.insideVisibleReflectance = r;
    s.outsideEmissivity = real(v, ew::OUTSIDE_EMISS);
    s.area = real(v, ew::GROSS_AREA) * kSquareFoot * wallMultiplier_;
    s.tilt = degrees(real(v, ew::TILT));
    s.azimuth = std::fmod(degrees(real(v, ew::AZIMUTH)) + 360.0, 360.0);
    s.height = (spaceZ + real(v, ew::Z) + 0.5 * real(v, ew::HEIGHT) * std::sin(real(v, ew::TILT))) * kFoot;
    if (s.height < 0)
        s.height = 0;
    // A surface facing the ground from above it (an exposed floor) is shaded
    // by the building and sheltered from the wind.
    if (s.tilt > 179.0) {
        s.sunExposed = false;
        s.windExposed = false;
    }
    s.polygon = polygonAt(v.i(stdfile::exteriorwall::GeometryPosition));
    // The WALL-PARAMETERS its construction names: a Trombe wall's record
    // carries them. Files that leave that word 0 have them in the
    // construction's record, unless it is one of response factors, which
    // holds them over that word: then the data's only WALL-PARAMETERS are
    // taken (several cannot be told apart).
    const bool responseRecord = cv->word(stdfile::construction::Length.word) != stdfile::kLCONS;
    const Section& wallParameterRecords = section(stdfile::kWallParameters);
    const int ownWallParameters = surfaceClass >= 3 ? v.i(stdfile::exteriorwall::WallParameters) : 0;
    int wallParameters = ownWallParameters != 0 ? ownWallParameters
        : responseRecord                        ? 0
                                                : cv->word(stdfile::construction::WallParameters.word);
    if (ownWallParameters == 0 && responseRecord && surfaceClass >= 3 && wallParameterRecords.items.size() > 1) {
        problem("ERROR: " + user + " is a Trombe wall of a layered construction and the data hold " +
            std::to_string(wallParameterRecords.items.size()) +
            " WALL-PARAMETERS: which are its own the data do not tell.");
        return;
    }
    if (ownWallParameters == 0 && responseRecord && surfaceClass >= 3 && wallParameterRecords.items.size() == 1)
        wallParameters = int(wallParameterRecords.items[0].offset) + 1;
    if (surfaceClass >= 3) {
        s.trombe = trombe(wallParameters, surfaceClass == 4, real(v, ew::HEIGHT) * kFoot, user);
        if (!s.trombe)
            return;
    } else if (wallParameters > 0) {
        out_.notes.push_back(user + ": the WALL-PARAMETERS of its CONSTRUCTION are for Trombe walls; it is none.");
    }
    const std::size_t wall = space.surfaces.size();
    const int devices = v.i(stdfile::exteriorwall::DeviceCount);
    for (int d = 0; d < devices && d < 3 * 256; ++d)
        ownedShades_[std::int64_t(v.i(stdfile::exteriorwall::FirstDevice)) + std::int64_t(d) * stdfile::kLSHADE] = {
            {currentSpace_, wall}, "shading device " + std::to_string(d + 1) + " of " + user};
    space.surfaces.push_back(std::move(s));
    doors(v, space, wall, user);
    const int windows = v.word(ew::WINDOWS);
    if (!countFits(stdfile::kWindows, windows, user, "windows"))
        return;
    for (int k = 0; k < windows; ++k) {
        const auto w =
            itemAt(stdfile::kWindows, std::int64_t(v.word(ew::FIRST_WINDOW)) + std::int64_t(k) * stdfile::kLWNDW);
        if (!w) {
            problem("ERROR: " + user + ": window " + std::to_string(k + 1) + " is missing from the windows data.");
            continue;
        }
        Window win;
        win.name = w->text(stdfile::window::Name);
        const std::string wuser = "WINDOW " + win.name;
        win.surface = wall;
        win.polygon = polygonAt(w->i(stdfile::window::GeometryPosition));
        if (const int reveal = w->i(stdfile::window::RevealOffset); reveal > 0)
            for (int r = 0; r < 3; ++r)
                ownedShades_[std::int64_t(reveal) + std::int64_t(r) * stdfile::kLSHADE] = {
                    {currentSpace_, wall}, "reveal " + std::to_string(r + 1) + " of " + wuser};
        switchable(*w, win, wuser);
        const double multiplier = (real(*w, win::MULTIPLIER) > 0 ? real(*w, win::MULTIPLIER) : 1.0) * wallMultiplier_;
        win.area = real(*w, win::GLASS_AREA) * kSquareFoot * multiplier;
        if (real(*w, win::FRAME_WIDTH) > 0)
            frame(*w, space, wall, wuser, multiplier);
        // Shades and blinds by their schedules.
        if (const int k = w->word(win::SHADING_SCHEDULE); k != 0)
            win.shadingMultiplier = schedule(k, wuser + " SHADING-SCHEDULE", false);
        if (const int k = w->word(win::MAX_SOLAR_SCH); k != 0)
            if (auto limit = schedule(k, wuser + " MAX-SOLAR-SCH", false)) {
                limit->transform([](double x) { return x * kBtuPerHour / kSquareFoot; }); // Btu/(h ft2) to W/m2
                win.maxSolar = *limit;
            }
        if (const int k = w->word(win::VIS_TRANS_SCH); k != 0)
            win.visibleMultiplier = schedule(k, wuser + " VIS-TRANS-SCH", false);
        if (const int k = w->word(win::CONDUCT_SCHEDULE); k != 0)
            win.conductanceMultiplier = schedule(k, wuser + " CONDUCT-SCHEDULE", false);
        // SUN-CTRL-PROB: written only when above 0; unset, the shades close whenever the sun calls for it.
        if (const float p = real(*w, win::SUN_CTRL_PROB); p > 0 && p <= 1)
            win.sunControlProbability = p;
        if (const int k = w->word(win::OPEN_SHADE_SCH); k != 0)
            win.openShades = schedule(k, wuser + " OPEN-SHADE-SCH", false);
        if (w->word(win::WIN_SPEC_METHOD) == bdl::Code::WIN_SPEC_METHOD_WINDOW_LAYERS) {
            if (auto g = windowLayers(*w, wuser)) {
                win.glass = std::move(*g);
                blindSchedules(*w, win, wuser);
            }
        } else if (const auto g = glass(w->word(win::GLASS_TYPE), wuser)) {
            win.glass = *g;
        }
        space.windows.push_back(std::move(win));
    }
}

// Switchable glazing: the switched glass, its control and set points
// (solar in Btu/(h ft2), temperatures in F). The switched glass's word is
// its record's offset, 0 for the first record (the processor refuses a
// control without a GLASS-TYPE-SW). A control that needs the daylight, the
// glare or the loads of the hour is named.
void Translator::switchable(const WordView& w, Window& win, const std::string& user)
{
    const int control = w.word(win::SWITCH_CONTROL);
    if (control == 0 || control == bdl::Code::SWITCH_CONTROL_NONE)
        return;
    using C = Window::SwitchControl;
    const std::pair<int, C> controls[] = {{bdl::Code::SWITCH_CONTROL_SOLAR_GAIN, C::solarGain},
        {bdl::Code::SWITCH_CONTROL_INCIDENT_SOLAR, C::incidentSolar},
        {bdl::Code::SWITCH_CONTROL_OUTSIDE_TEMP, C::outsideTemperature},
        {bdl::Code::SWITCH_CONTROL_ROOM_TEMP, C::roomTemperature}, {bdl::Code::SWITCH_CONTROL_GLARE, C::glare},
        {bdl::Code::SWITCH_CONTROL_DAYLIGHT_LEVEL, C::daylightLevel},
        {bdl::Code::SWITCH_CONTROL_COOL_LOAD, C::coolingLoad}, {bdl::Code::SWITCH_CONTROL_HEAT_LOAD, C::heatingLoad}};
    const auto it = std::ranges::find(controls, control, &std::pair<int, C>::first);
    if (it == std::end(controls)) {
        problem("ERROR: " + user + ": SWITCH-CONTROL = code " + std::to_string(control) +
            " is no switch control of the dictionary (NONE, SOLAR-GAIN, INCIDENT-SOLAR, OUTSIDE-TEMP, ROOM-TEMP, "
            "GLARE, DAYLIGHT-LEVEL, COOL-LOAD, HEAT-LOAD).");
        return;
    }
    const double lo = real(w, win::SWITCH_SET_LO), hi = real(w, win::SWITCH_SET_HI);
    if (!std::isfinite(lo) || !std::isfinite(hi) || hi < lo) {
        problem("ERROR: " + user + ": its SWITCH-SET-LO and SWITCH-SET-HI are missing or out of order.");
        return;
    }
    const auto g = glass(w.word(win::GLASS_TYPE_SW), user + " GLASS-TYPE-SW");
    if (!g)
        return;
    win.switched = *g;
    win.switchControl = it->second;
    // Glare: the index as it stands; daylight level: footcandles to lux;
    // loads: Btu/h to W.
    const auto unit = [&](double x) {
        switch (it->second) {
        case C::solarGain:
        case C::incidentSolar:
            return x * kBtuPerHour / kSquareFoot;
        case C::glare:
            return x;
        case C::daylightLevel:
            return x * kLuxPerFootcandle;
        case C::coolingLoad:
        case C::heatingLoad:
            return x * kBtuPerHour;
        default:
            return celsius(x);
        }
    };
    win.switchLow = unit(lo);
    win.switchHigh = unit(hi);
}

// A window's frame: a band FRAME-WIDTH wide around its glass, an opaque
// surface in the wall's plane that conducts by FRAME-CONDUCT (taken with
// the inside still-air film and without the outside one, 0.68 h ft2 F/Btu
// taken out for the engine's own inside film) and takes no sun; its area
// comes out of the wall's.
void Translator::frame(
    const WordView& w, Space& space, std::size_t wallIndex, const std::string& user, double multiplier)
{
    constexpr double kInsideFilm = 0.68, kLeast = 0.01; // h ft2 F/Btu
    const double width = real(w, win::FRAME_WIDTH), conductance = real(w, win::FRAME_CONDUCT);
    const double perimeter = real(w, stdfile::window::GlassPerimeter.word);
    if (!(conductance > 0) || !std::isfinite(conductance)) {
        problem("ERROR: " + user + " has a FRAME-WIDTH but no FRAME-CONDUCT: its frame cannot conduct.");
        return;
    }
    if (!(perimeter > 0) || !std::isfinite(perimeter) || !std::isfinite(width)) {
        problem("ERROR: " + user + " has a FRAME-WIDTH but no glass perimeter in the simulation data.");
        return;
    }
    Surface f = space.surfaces[wallIndex]; // its plane, height and outside
    f.name = user.substr(user.find(' ') + 1) + " frame";
    f.area = (perimeter * width + 4 * width * width) * kSquareFoot * multiplier;
    f.sunExposed = false;
    f.outsideAbsorptance = 0;
    f.polygon.clear();
    const double r = std::max(1.0 / conductance - kInsideFilm, kLeast);
    f.construction = Construction{f.name, {}, ResponseFactors{{kUValue / r}, {kUValue / r}, {kUValue / r}}};
    Surface& host = space.surfaces[wallIndex];
    if (!(f.area < host.area)) {
        problem("ERROR: " + user + ": its frame is not smaller than its wall " + host.name + ".");
        return;
    }
    host.area -= f.area;
    space.surfaces.push_back(std::move(f));
}

// The offset in the constructions without the inside film of the
// construction at an offset in those with it (0 when there is none): both
// sections hold the constructions in the same order.
std::int32_t Translator::withoutFilmOffset(std::int32_t withFilmOffset) const
{
    const Section& first = section(stdfile::kConstructions1);
    const Section& second = section(stdfile::kConstructions2);
    for (std::size_t i = 0; i < first.items.size() && i < second.items.size(); ++i)
        if (first.items[i].offset + 1 == std::size_t(withFilmOffset))
            return std::int32_t(second.items[i].offset + 1);
    return 0;
}

// A wall's doors: opaque surfaces of their own construction in the wall's
// plane, their area taken out of the wall's.
void Translator::doors(const WordView& wall, Space& space, std::size_t wallIndex, const std::string& wallUser)
{
    const int count = wall.word(ew::DOORS);
    if (!countFits(stdfile::kDoors, count, wallUser, "doors"))
        return;
    for (int k = 0; k < count; ++k) {
        const auto d =
            itemAt(stdfile::kDoors, std::int64_t(wall.word(ew::FIRST_DOOR)) + std::int64_t(k) * stdfile::kLDOOR);
        if (!d) {
            problem("ERROR: " + wallUser + ": door " + std::to_string(k + 1) + " is missing from the doors data.");
            continue;
        }
        Surface s = space.surfaces[wallIndex]; // its plane, height and outside
        s.name = d->text(stdfile::door::Name);
        const std::string user = "DOOR " + s.name;
        const std::int32_t offset = withoutFilmOffset(d->word(door::CONSTRUCTION));
        const auto c = construction(offset, user);
        if (!c)
            continue;
        s.construction = *c;
        if (const auto cv = itemAt(stdfile::kConstructions2, offset))
            s.outsideAbsorptance = real(*cv, cons::ABSORPTANCE);
        const double multiplier = (real(*d, door::MULTIPLIER) > 0 ? real(*d, door::MULTIPLIER) : 1.0) * wallMultiplier_;
        s.area = real(*d, door::AREA) * kSquareFoot * multiplier;
        Surface& host = space.surfaces[wallIndex];
        if (!(s.area > 0) || s.area >= host.area) {
            problem("ERROR: " + user + " has no area, or one not smaller than its wall " + host.name + ".");
            continue;
        }
        host.area -= s.area;
        space.surfaces.push_back(std::move(s));
    }
}

// Each interior wall between two spaces: a surface of each, whose far face
// meets the other space's air. The wall is taken twice (once from each
// side), each copy whole: the heat one space loses through it the other
// gains. A wall INTERNAL to its space, or ADIABATIC, stores heat and gives
// it back to its own space only.
void Translator::interiorWalls()
{
    const Section& walls = section(stdfile::kInteriorWalls);
    const std::size_t spaces = out_.building.spaces.size();
    for (std::size_t k = 0; k < walls.items.size(); ++k) {
        const WordView v = walls.item(k);
        Surface s;
        s.name = v.text(stdfile::interiorwall::Name);
        const std::string user = "INTERIOR-WALL " + s.name;
        const int own = v.word(iw::SPACE), next = v.word(iw::NEXT_TO), type = v.word(iw::TYPE);
        if (own < 1 || std::size_t(own) > spaces) {
            problem("ERROR: " + user + " belongs to no SPACE of the simulation data.");
            continue;
        }
        if (type == bdl::Code::INT_WALL_TYPE_AIR) {
            // An opening: air flows both ways between the two spaces.
            if (next < 1 || std::size_t(next) > spaces || next == own) {
                problem("ERROR: " + user + " has no NEXT-TO space of the simulation data other than its own.");
                continue;
            }
            AirOpening o;
            o.name = s.name;
            o.area = real(v, iw::AREA) * kSquareFoot;
            const float height = real(v, iw::HEIGHT);
            o.height = std::isfinite(height) && height > 0 ? height * kFoot : 0.0;
            if (!(o.area > 0)) {
                problem("ERROR: " + user + " has no AREA in the simulation data.");
                continue;
            }
            o.otherSpace = std::size_t(next - 1);
            out_.building.spaces[std::size_t(own - 1)].airOpenings.push_back(o);
            o.otherSpace = std::size_t(own - 1);
            out_.building.spaces[std::size_t(next - 1)].airOpenings.push_back(o);
            continue;
        }
        const bool closed = type == bdl::Code::INT_WALL_TYPE_ADIABATIC || type == bdl::Code::INT_WALL_TYPE_INTERNAL;
        if (!closed && (next < 1 || std::size_t(next) > spaces || next == own)) {
            problem("ERROR: " + user + " has no NEXT-TO space of the simulation data other than its own.");
            continue;
        }
        const auto c = construction(v.word(iw::CONSTRUCTION), user);
        if (!c)
            continue;
        s.construction = *c;
        s.area = real(v, iw::AREA) * kSquareFoot;
        if (!(s.area > 0)) {
            problem("ERROR: " + user + " has no AREA in the simulation data.");
            continue;
        }
        s.insideAbsorptance = real(v, iw::INSIDE_SOL_ABS);
        s.sunExposed = s.windExposed = false;
        s.boundary = closed ? Boundary::adiabatic : Boundary::adjacentSpace;
        if (closed) {
            out_.building.spaces[std::size_t(own - 1)].surfaces.push_back(std::move(s));
            continue;
        }
        s.adjacentSpace = std::size_t(next - 1);
        Surface mirror = s;
        mirror.name = s.name + " (from " + out_.building.spaces[std::size_t(own - 1)].name + ")";
        mirror.adjacentSpace = std::size_t(own - 1);
        ResponseFactors& rf = *mirror.construction.responseFactors;
        std::swap(rf.x, rf.z); // seen from the other side
        out_.building.spaces[std::size_t(own - 1)].surfaces.push_back(std::move(s));
        out_.building.spaces[std::size_t(next - 1)].surfaces.push_back(std::move(mirror));
    }
}

void Translator::underground(const WordView& v, Space& space)
{
    Surface s;
    s.name = v.text(stdfile::underground::Name);
    const std::string user = "UNDERGROUND surface " + s.name;
    const auto c = construction(v.word(ug::CONSTRUCTION), user);
    if (!c)
        return;
    s.construction = *c;
    s.insideAbsorptance = real(v, ug::INSIDE_SOL_ABS);
    if (const float r = real(v, ug::INSIDE_VIS_REFL); r >= 0 && r <= 1)
        s.insideVisibleReflectance = r;
    s.area = real(v, ug::AREA) * kSquareFoot;
    s.tilt = degrees(real(v, ug::TILT));
    s.azimuth = std::fmod(degrees(real(v, ug::AZIMUTH)) + 360.0, 360.0);
    s.boundary = Boundary::constantTemperature;
    s.boundaryTemperature = std::numeric_limits<double>::quiet_NaN();
    s.sunExposed = false;
    s.windExposed = false;
    s.height = 0;
    space.surfaces.push_back(std::move(s));
}

void Translator::gains(const WordView& v, Space& space)
{
    const std::string user = "SPACE " + space.name;
    // `metered`: what the gain draws from its meter (below 0: `watts`).
    auto add = [&](const std::string& name, double watts, std::int32_t scheduleOrdinal, double latent = 0,
                   double hotWater = 0, double metered = -1, bool fuel = false) {
        watts = watts > 0 ? watts : 0.0;
        latent = latent > 0 ? latent : 0.0;
        hotWater = hotWater > 0 ? hotWater : 0.0;
        if (!(watts > 0) && !(latent > 0) && !(hotWater > 0) && !(metered > 0))
            return;
        if (scheduleOrdinal == 0) {
            problem("ERROR: " + user + ": its " + name + " have no schedule.");
            return;
        }
        InternalGain g;
        g.name = name;
        g.power = watts;
        g.latent = latent;
        g.hotWater = hotWater;
        g.metered = metered;
        g.fuel = fuel;
        if (auto s = schedule(scheduleOrdinal, user + " " + name, false))
            g.schedule = *s;
        space.gains.push_back(std::move(g));
    };
    const double areaPerPerson = real(v, sp::AREA_PER_PERSON);
    if (areaPerPerson > 0) {
        const double people = space.floorArea / (areaPerPerson * kSquareFoot);
        add("people", people * real(v, sp::PEOPLE_SENSIBLE) * kBtuPerHour, v.word(sp::PEOPLE_SCHEDULE),
            people * real(v, sp::PEOPLE_LATENT) * kBtuPerHour);
        if (!space.gains.empty() && space.gains.back().name == "people")
            space.gains.back().people = people;
        else if (const std::int32_t ordinal = v.word(sp::PEOPLE_SCHEDULE); ordinal != 0 && people > 0) {
            // People who give no heat are still there to be ventilated.
            InternalGain g;
            g.name = "people";
            g.people = people;
            if (auto s = schedule(ordinal, user + " people", false)) {
                g.schedule = *s;
                space.gains.push_back(std::move(g));
            }
        }
    }
    double lighting = 0;
    for (int k = 0; k < 5; ++k)
        lighting += std::max(0.0f, real(v, sp::LIGHTING_KW + k)) * 1000.0;
    add("lights", lighting, v.word(sp::LIGHTING_SCHEDULE));
    add("task lights", std::max(0.0f, real(v, sp::TASK_KW)) * 1000.0, v.word(sp::TASK_SCHEDULE));
    // Equipment draws its whole EQUIPMENT-KW whatever share of it reaches
    // the room as sensible or latent heat (the rest leaves the space).
    for (int k = 0; k < 5; ++k) {
        const double kw = std::max(0.0f, real(v, sp::EQUIPMENT_KW + k));
        add("equipment " + std::to_string(k + 1), kw * real(v, sp::EQUIP_SENSIBLE + k) * 1000.0,
            v.word(sp::EQUIP_SCHEDULE + k), kw * real(v, sp::EQUIP_LATENT + k) * 1000.0, 0, kw * 1000.0);
    }
    // A hot-water source keeps its full power: the hot water the spaces draw
    // from the domestic water heaters; its sensible part warms the room.
    const double sourcePower = std::max(0.0f, real(v, sp::SOURCE_POWER)) * kBtuPerHour;
    const double sourceSensible = sourcePower * std::clamp(double(real(v, sp::SOURCE_SENSIBLE)), 0.0, 1.0);
    // Any other source takes its full power from its meter: a GAS or
    // PROCESS source burns fuel (the fuel meter), an ELECTRIC one draws
    // electricity; SOURCE-SENSIBLE is only what reaches the room.
    const int sourceType = v.word(sp::SOURCE_TYPE);
    if (sourceType == bdl::Code::SOURCE_TYPE_HOT_WATER)
        add("hot-water source", sourceSensible, v.word(sp::SOURCE_SCHEDULE), 0, sourcePower);
    else
        add("source", sourceSensible, v.word(sp::SOURCE_SCHEDULE), 0, 0, sourcePower,
            sourceType != bdl::Code::SOURCE_TYPE_ELECTRIC);
}

// DAYLIGHTING = YES: the reference points (building coordinates, as the
// processor placed them), the parts of the space they control, their set
// points (footcandles) and controls, the dimmer's least power and light,
// the glare limit and the line of sight (radians in the building's frame).
void Translator::daylighting(const WordView& v, Space& space)
{
    const std::string user = "SPACE " + space.name;
    const auto set = [](float x) { return std::isfinite(x) && x > -66665.0f; }; // not an unset marker
    const double b = buildingAzimuth_ * std::numbers::pi / 180.0, c = std::cos(b), sn = std::sin(b);
    Daylighting d;
    const auto control = [&](int code, const char* keyword) {
        if (code == bdl::Code::LIGHT_CTRL_TYPE_CONTINUOUS_OFF)
            return LightControl::continuousOff;
        if (code == bdl::Code::LIGHT_CTRL_TYPE_STEPPED)
            return LightControl::stepped;
        if (code != bdl::Code::LIGHT_CTRL_TYPE_CONTINUOUS)
            problem("ERROR: " + user + ": " + keyword + " has the unknown code " + std::to_string(code) + ".");
        return LightControl::continuous;
    };
    for (int k = 0; k < 2; ++k) {
        const int at = k == 0 ? sp::REF_POINT1 : sp::REF_POINT2;
        const float x = real(v, at), y = real(v, at + 1), z = real(v, at + 2);
        const float fraction = real(v, k == 0 ? sp::ZONE_FRACTION1 : sp::ZONE_FRACTION2);
        if (!set(x) || !set(y) || !set(z)) {
            if (k == 0)
                problem("ERROR: " + user + " has DAYLIGHTING = YES but no LIGHT-REF-POINT1.");
            continue;
        }
        if (k == 1 && !(fraction > 0))
            continue; // a second point that controls nothing
        DaylightPoint p;
        p.position = {x * c + y * sn, -x * sn + y * c, double(z)};
        p.zoneFraction = set(fraction) ? std::clamp(double(fraction), 0.0, 1.0) : 1.0;
        const float setPoint = real(v, k == 0 ? sp::SET_POINT1 : sp::SET_POINT2);
        p.setPoint = (set(setPoint) && setPoint > 0 ? setPoint : 50.0f) * kLuxPerFootcandle;
        p.control =
            control(v.word(k == 0 ? sp::CTRL_TYPE1 : sp::CTRL_TYPE2), k == 0 ? "LIGHT-CTRL-TYPE1" : "LIGHT-CTRL-TYPE2");
        d.points.push_back(p);
    }
    if (d.points.empty())
        return;
    if (d.points.size() == 2 && d.points[0].zoneFraction + d.points[1].zoneFraction > 1.0 + 1e-6)
        problem("ERROR: " + user + ": ZONE-FRACTION1 and ZONE-FRACTION2 add up to more than 1.");
    const auto fraction = [&](int word, double otherwise) {
        const float x = real(v, word);
        return set(x) && x >= 0 && x <= 1 ? double(x) : otherwise;
    };
    d.minPowerFraction = fraction(sp::MIN_POWER_FRAC, 0.3);
    d.minLightFraction = fraction(sp::MIN_LIGHT_FRAC, 0.2);
    d.stepProbability = fraction(sp::CTRL_PROB, 1.0);
    if (const int steps = v.word(sp::CTRL_STEPS); steps >= 1 && steps <= 10)
        d.steps = steps;
    if (const float g = real(v, sp::MAX_GLARE); set(g) && g > 0)
        d.maxGlare = g;
    if (const float a = real(v, sp::VIEW_AZIMUTH); set(a))
        d.viewAzimuth = std::fmod(degrees(a) + buildingAzimuth_ + 720.0, 360.0);
    space.daylighting = d;
}

void Translator::space(const WordView& v, std::size_t ordinal)
{
    Space s;
    s.name = v.text(stdfile::space::Name);
    if (s.name.empty())
        s.name = "SPACE " + std::to_string(ordinal);
    const std::string user = "SPACE " + s.name;
    s.floorArea = real(v, sp::AREA) * kSquareFoot;
    s.volume = real(v, sp::VOLUME) * kCubicFoot;
    if (!(s.floorArea > 0) || !(s.volume > 0))
        problem("ERROR: " + user + " has no AREA or VOLUME in the simulation data.");
    // MULTIPLIER and its floor's FLOOR-MULTIPLIER: the space stands for
    // their product of alike spaces (a value left unset is 1).
    const auto factor = [](float m) { return std::isfinite(m) && m >= 1 ? double(m) : 1.0; };
    s.multiplier = factor(real(v, sp::MULTIPLIER)) * factor(real(v, sp::FLOOR_MULTIPLIER));
    const double spaceZ = real(v, sp::Z);
    const int walls = v.i(stdfile::space::ExteriorWalls);
    const int wallsRead = countFits(stdfile::kExteriorWalls, walls, user, "exterior walls") ? walls : 0;
    for (int k = 0; k < wallsRead; ++k) {
        const auto w = itemAt(stdfile::kExteriorWalls,
            std::int64_t(v.i(stdfile::space::FirstExteriorWall)) + std::int64_t(k) * stdfile::kLEW);
        if (!w)
            problem("ERROR: " + user + ": exterior wall " + std::to_string(k + 1) + " is missing from the walls data.");
        else
            exteriorWall(*w, s, spaceZ);
    }
    const int buried = v.i(stdfile::space::UndergroundSurfaces);
    const int buriedRead = countFits(stdfile::kUnderground, buried, user, "underground surfaces") ? buried : 0;
    for (int k = 0; k < buriedRead; ++k) {
        const auto u = itemAt(stdfile::kUnderground,
            std::int64_t(v.i(stdfile::space::FirstUnderground)) + std::int64_t(k) * stdfile::kLUG);
        if (!u)
            problem("ERROR: " + user + ": underground surface " + std::to_string(k + 1) +
                " is missing from the underground data.");
        else
            underground(*u, s);
    }
    if (walls == 0)
        problem("ERROR: " + user + " has no exterior walls or roofs: nothing to simulate.");
    gains(v, s);
    if (v.word(sp::DAYLIGHTING) == bdl::Code::YES_NO_YES)
        daylighting(v, s);
    const int method = v.word(sp::INF_METHOD);
    double airChanges = std::max(0.0f, real(v, sp::AIR_CHANGES));
    if (real(v, sp::INF_FLOW_AREA) > 0 && s.volume > 0) // cfm per ft2 of floor
        airChanges += real(v, sp::INF_FLOW_AREA) * real(v, sp::AREA) * 60.0 / real(v, sp::VOLUME);
    // RESIDENTIAL: RES-INF-COEF gives air changes of a + b V + c dT (the
    // constant, wind and temperature-difference form of the ASHRAE Handbook
    // of Fundamentals, 1981, Infiltration, for houses).
    bool residential = false;
    if (method == sp::kInfResidential) {
        std::array<double, 3> c{};
        for (int k = 0; k < 3; ++k) {
            const float x = real(v, sp::RES_INF_COEF + k);
            c[std::size_t(k)] = std::isfinite(x) ? x : 0.0;
        }
        if (c[0] != 0 || c[1] != 0 || c[2] != 0) {
            s.residentialInfiltration = c;
            residential = true;
        }
    }
    s.infiltrationAirChanges = airChanges;
    if ((airChanges > 0 || residential) && v.word(sp::INF_SCHEDULE) != 0)
        if (auto sched = schedule(v.word(sp::INF_SCHEDULE), user + " INF-SCHEDULE", false))
            s.infiltrationSchedule = *sched;
    out_.building.spaces.push_back(std::move(s));
}

void Translator::thermostats()
{
    const stdfile::SystemsData& sys = file_.systems;
    if (sys.sections.size() < stdfile::kSystemsSectionCount || !sys.header.record)
        return; // no systems: every space floats
    const WordView& h = sys.header.view;
    const int zones = h.i(stdfile::systemsheader::NZONE), zoneWords = h.i(stdfile::systemsheader::NCZD);
    const Section& zs = sys.sections[stdfile::kZones];
    for (std::string& line : unsupportedSystemLines(file_))
        problem(std::move(line));
    std::vector<bool> claimed(out_.building.spaces.size(), false);
    const auto controls = zoneSystemControls(file_);
    for (int z = 0; z < zones; ++z) {
        if (zoneWords <= 0 || (std::uint64_t(z) + 1) * std::uint64_t(zoneWords) > zs.data.size()) {
            problem("ERROR: the zone data of the SYSTEMS part are shorter than their header says.");
            return;
        }
        WordView v(zs.data.subspan(std::size_t(z) * std::size_t(zoneWords), std::size_t(zoneWords)));
        const std::string user = "ZONE " + v.text(stdfile::zoneblock::Name);
        const int ordinal = zoneSpaceOrdinal(file_, std::size_t(z), out_.building.spaces);
        if (ordinal < 1 || std::size_t(ordinal) > out_.building.spaces.size()) {
            problem("ERROR: " + user + " names no SPACE of the simulation data (SPACE " +
                std::to_string(v.word(stdfile::zoneblock::Space.word)) + ").");
            continue;
        }
        Space& space = out_.building.spaces[std::size_t(ordinal - 1)];
        if (claimed[std::size_t(ordinal - 1)]) {
            problem("ERROR: " + user + ": SPACE " + space.name + " is the space of another zone too.");
            continue;
        }
        claimed[std::size_t(ordinal - 1)] = true;
        if (v.word(stdfile::zoneblock::Type.word) != bdl::Code::ZONE_TYPE_CONDITIONED) {
            out_.notes.push_back(user + " is not a conditioned zone: SPACE " + space.name + " floats freely.");
            continue;
        }
        Thermostat t;
        t.heatingSetpoint = Schedule::constant(celsius(real(v, zone::DESIGN_HEAT_T)));
        t.coolingSetpoint = Schedule::constant(celsius(real(v, zone::DESIGN_COOL_T)));
        if (v.word(zone::HEAT_TEMP_SCH) != 0)
            if (auto s = schedule(v.word(zone::HEAT_TEMP_SCH), user + " HEAT-TEMP-SCH", true))
                t.heatingSetpoint = *s;
        if (v.word(zone::COOL_TEMP_SCH) != 0)
            if (auto s = schedule(v.word(zone::COOL_TEMP_SCH), user + " COOL-TEMP-SCH", true))
                t.coolingSetpoint = *s;
        if (std::size_t(z) < controls.size() && controls[std::size_t(z)]) {
            const ZoneSystemControl& c = *controls[std::size_t(z)];
            if (c.systemType != sys::kSum)
                systemThermostat(t, v, c, user);
            else if (c.fanSchedule != 0) {
                std::string line = "SYSTEM " + c.system +
                    " of TYPE SUM: FAN-SCHEDULE: the ideal system meets its zones' thermostats every hour.";
                if (std::ranges::find(out_.notes, line) == out_.notes.end())
                    out_.notes.push_back(std::move(line));
            }
        }
        space.thermostat = t;
    }
}

// The thermostat of a zone a simulated system serves: its THERMOSTAT-TYPE
// and THROTTLING-RANGE, and the hours its system runs (FAN-SCHEDULE, unless
// night cycling keeps the thermostat on).
void Translator::systemThermostat(Thermostat& t, const WordView& v, const ZoneSystemControl& c, const std::string& user)
{
    switch (v.word(zone::THERMOSTAT_TYPE)) {
    case bdl::Code::THERMOSTAT_TYPE_TWO_POSITION:
        t.action = Thermostat::Action::twoPosition;
        break;
    case bdl::Code::THERMOSTAT_TYPE_REVERSE_ACTION:
        t.action = Thermostat::Action::reverseAction;
        break;
    default: // PROPORTIONAL, the keyword's default
        t.action = Thermostat::Action::proportional;
    }
    const double range = real(v, zone::THROTTLING_RANGE);
    const bool unset = v.word(zone::THROTTLING_RANGE) == 0 || bdlkey::isMarkerWord(v.word(zone::THROTTLING_RANGE));
    if (!unset && !(range > 0 && range <= 10))
        problem("ERROR: " + user + ": THROTTLING-RANGE must be above 0 F, at most 10 F.");
    t.throttlingRange = (unset ? 2.0 : range) / 1.8; // F difference to K
    if (c.fanSchedule != 0)
        t.available = schedule(c.fanSchedule, "SYSTEM " + c.system + " FAN-SCHEDULE", false);
    t.nightCycle = c.nightCycle;
}

void Translator::unsupported()
{
    if (!section(stdfile::kInteriorWalls).empty())
        out_.notes.push_back("Interior walls: each space sees the air of the space beyond at the end of the previous "
                             "hour.");
    if (!section(stdfile::kUnderground).empty())
        out_.notes.push_back("Underground surfaces: the ground beneath them is taken at the year's mean outdoor air "
                             "temperature of the weather file.");
    if (!section(stdfile::kWeightingFactors).empty())
        out_.notes.push_back("The weighting factors of the simulation data are not used: this engine balances the "
                             "heat of each space hour by hour.");
}

StdTranslation Translator::run()
{
    // The decoder's findings and the consistency checks, as the data checker
    // gives them: a damaged count or pointer is named by section, record and
    // word. The translation goes on (every count it loops over is bounded by
    // the data) to name what else the engine cannot simulate.
    for (const stdfile::Finding& f : stdfile::checkStdFile(file_))
        problem("ERROR: the simulation data file is damaged: " + stdfile::formatFinding(f));
    if (!loads_.complete() || !loads_.header.record) {
        problem("ERROR: the simulation data file holds no complete LOADS part (sections and header).");
        return std::move(out_);
    }
    // The run title's first line (10 words of 4 characters).
    const stdfile::Field firstLine{"title line 1", stdfile::loadsheader::Title.word, 10, stdfile::WordKind::Text};
    out_.building.name = loads_.header.view.text(firstLine);
    header();
    schedules();
    unsupported();
    const Section& spaces = section(stdfile::kSpaces);
    if (spaces.empty())
        problem("ERROR: SPACE: the simulation data hold no space.");
    if (loads_.header.view.has(stdfile::loadsheader::Building)) {
        const double azimuth =
            loads_.header.view.r(stdfile::loadsheader::Building, bdl::Pos::BUILD_PARAMETERS::AZIMUTH - 1);
        buildingAzimuth_ = std::isfinite(azimuth) ? azimuth : 0.0;
    }
    for (std::size_t k = 0; k < spaces.items.size(); ++k) {
        currentSpace_ = out_.building.spaces.size();
        space(spaces.item(k), k + 1);
    }
    shades();
    interiorWalls();
    thermostats();
    return std::move(out_);
}

} // namespace

StdTranslation buildingFromStd(const stdfile::StdFile& file) { return Translator(file).run(); }

int engineDayOfYear(int month, int day)
{
    namespace calendar = talvane::common::calendar;
    if (day < 1 || day > calendar::daysInMonth(month)) // 0 for no month
        return 0;
    return calendar::dayOfYear(month, day);
}

std::vector<int> officialUsHolidays(int year)
{
    // Days of the year are those of an ordinary year (29 February skipped).
    auto weekday = [&](int doy) { return weekdayOfDay(year, doy - 1); };
    // The n-th (n < 0: the last) given weekday of a month.
    auto nth = [&](int month, int wday, int n) {
        if (n < 0) {
            int doy = engineDayOfYear(month, talvane::common::calendar::daysInMonth(month));
            while (weekday(doy) != wday)
                --doy;
            return doy;
        }
        int doy = engineDayOfYear(month, 1);
        while (weekday(doy) != wday)
            ++doy;
        return doy + 7 * (n - 1);
    };
    // A fixed date as kept: Saturday to Friday, Sunday to Monday.
    auto kept = [&](int month, int day) {
        const int doy = engineDayOfYear(month, day);
        return weekday(doy) == 6 ? doy - 1 : weekday(doy) == 0 ? doy + 1 : doy;
    };
    constexpr int kMonday = 1, kThursday = 4;
    std::vector<int> days;
    const int firstJanuary = kept(1, 1);
    if (firstJanuary >= 1) // on a Saturday it is kept in the year before
        days.push_back(firstJanuary);
    if (year >= 1986)
        days.push_back(nth(1, kMonday, 3));
    days.push_back(nth(2, kMonday, 3));
    days.push_back(nth(5, kMonday, -1));
    if (year >= 2021)
        days.push_back(kept(6, 19));
    days.push_back(kept(7, 4));
    days.push_back(nth(9, kMonday, 1));
    days.push_back(nth(10, kMonday, 2));
    days.push_back(kept(11, 11));
    days.push_back(nth(11, kThursday, 4));
    const int christmas = kept(12, 25);
    days.push_back(christmas);
    if (weekday(365) == 5) // the next 1 January falls on a Saturday: kept on 31 December
        days.push_back(365);
    std::ranges::sort(days);
    return days;
}

} // namespace zefsim::engine
