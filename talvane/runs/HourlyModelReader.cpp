/*
 * Gathers the run year, equipment loads, holidays and schedules of the loaded model into one
 * HourlyModelData, using ModelReads for keyword lookup and value retrieval. The spaces are read
 * before the schedules because they yield the two schedule symbols that are resolved last. The
 * first failure text stops the later steps, and the data comes back with what was read until then,
 * so a caller must test failure before using it.
 */
#include "talvane/runs/HourlyModelReader.h"

#include "modax/Modax32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace talvane::runs {
namespace {

constexpr int kSchedule = 1, kWeekSchedule = 2, kDaySchedule = 3, kSpace = 8, kRunPeriod = 24, kHolidays = 39,
              kPolygon = 40, kFloor = 41, kBuildParameters = 42;
constexpr int kComputedMarker = 4;

// Keeps a reference to the caller's failure text, which must outlive the object. Plain reads
// answer with no value, 0 or empty text and leave it alone; the schedule reads set it through
// fail().
class ModelReads
{
public:
    explicit ModelReads(std::string& failure) : failure_(failure) { }

    int keyword(int command, const char* name) const { return Modax_GetKeywordIndexByName(command, name); }

    // A number read without error and not a reserved value.
    std::optional<double> number(int command, const char* name, int reference, int element = 0) const
    {
        const int k = keyword(command, name);
        float value = 0;
        // The keyword index is tested first, so an unknown name does not reach the retrieval.
        // Elements count from 0: daySchedule passes 0 to 23 for hours 1 to 24.
        if (k <= 0 || TamselRetrieveData(command, k, &value, reference, element, 0, -1, -1, -1, 0, 2) <= 0 ||
            IsBDLReservedValue(value) != 0)
            return std::nullopt;
        return value;
    }
    // The symbol a keyword holds (0 for none).
    int symbol(int command, const char* name, int reference, int element = 0) const
    {
        const int k = keyword(command, name);
        std::int32_t word = 0;
        if (k <= 0 || TamselRetrieveData(command, k, &word, reference, element, 0, -1, -1, -1, 0, 2) <= 0)
            return 0;
        float f;
        // The reserved-value test takes a float, so the word's bits are copied unchanged; a cast
        // would convert the number and the test would miss the reserved patterns.
        std::memcpy(&f, &word, sizeof f);
        return IsBDLReservedValue(f) != 0 ? 0 : word;
    }
    // A space's AREA; the model leaves it to be computed from the space's
    // shape, so a computed AREA is the space's WIDTH x DEPTH, or the area of
    // its POLYGON.
    std::optional<double> spaceArea(int space) const
    {
        const int k = keyword(kSpace, "AREA");
        float value = 0;
        // AREA is not read through number(), which would turn the computed marker into no value
        // and hide the case handled below.
        if (k <= 0 || TamselRetrieveData(kSpace, k, &value, space, 0, 0, -1, -1, -1, 0, 2) <= 0)
            return std::nullopt;
        if (IsBDLReservedValue(value) != kComputedMarker)
            return IsBDLReservedValue(value) != 0 ? std::nullopt : std::optional<double>(value);
        // A polygon takes precedence over WIDTH and DEPTH. Once one is found, an unreadable vertex
        // or fewer than three vertices gives no area; there is no fallback to the two lengths.
        const int polygon = BDLExpGetRefFromComAndSym(kPolygon, symbol(kSpace, "POLYGON", space));
        if (polygon > 0) {
            const int n = BDLExpGetNumPolygonVertices(polygon);
            std::vector<std::pair<double, double>> v;
            for (int i = 1; i <= n; ++i) {
                const std::string name = "V" + std::to_string(i);
                const auto x = number(kPolygon, name.c_str(), polygon, 0);
                const auto y = number(kPolygon, name.c_str(), polygon, 1);
                if (!x || !y)
                    return std::nullopt;
                v.emplace_back(*x, *y);
            }
            // Shoelace sum over the edges; the modulo closes the outline from the last vertex to
            // the first. The rectangle (0,0) (10,0) (10,20) (0,20) gives 0 + 200 + 200 + 0 = 400,
            // halved to 200. The absolute value makes the direction of the vertices irrelevant.
            double twice = 0;
            for (std::size_t i = 0; i < v.size(); ++i) {
                const auto& [x1, y1] = v[i];
                const auto& [x2, y2] = v[(i + 1) % v.size()];
                twice += x1 * y2 - x2 * y1;
            }
            return v.size() >= 3 ? std::optional<double>(std::abs(twice) / 2) : std::nullopt;
        }
        const auto width = number(kSpace, "WIDTH", space), depth = number(kSpace, "DEPTH", space);
        return width && depth ? std::optional<double>(*width * *depth) : std::nullopt;
    }
    std::string symbolName(int symbol) const
    {
        const char* name = symbol > 0 ? BDLExpSymbolIndexToName(symbol) : nullptr;
        // At most 64 characters are taken, in case no terminator comes before that. For an
        // all-blank name the search gives npos, and npos + 1 wraps to 0, so the text becomes
        // empty.
        std::string text = name ? std::string(name, strnlen(name, 64)) : std::string();
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    int definedElements(int command, const char* name, int reference) const
    {
        const int k = keyword(command, name);
        // An unknown keyword counts as 0 elements, so loops over it do not run.
        return k > 0 ? BDLArrayOrListMaxOrNumDefined(command, k, reference, 0, 0, 0, 0) : 0;
    }
    std::string nameOf(int reference) const
    {
        const int command = BDLExpGetCommandFromReference(reference);
        // Names are looked up by position within the command: reference 57 with a first reference
        // of 50 is position 7.
        const int position = reference - BDLExpGetFirstCommandReference(command);
        const char* n = Modax_GetComponentName(command, position);
        return n ? n : "";
    }
    bool fail(const std::string& why)
    {
        // The first reason is kept, since later ones may only follow from it. The false result
        // lets callers leave with "return fail(...)".
        if (failure_.empty())
            failure_ = why;
        return false;
    }

    // The 24 values of a day schedule.
    bool daySchedule(int reference, std::array<double, 24>& values)
    {
        for (int h = 0; h < 24; ++h) {
            const auto v = number(kDaySchedule, "VALUES", reference, h);
            if (!v)
                return fail("DAY-SCHEDULE \"" + nameOf(reference) + "\": hour " + std::to_string(h + 1) +
                    " of its VALUES cannot be read.");
            values[std::size_t(h)] = *v;
        }
        return true;
    }
    bool schedule(int symbol, HourlySchedule& out)
    {
        const int reference = symbol > 0 ? BDLExpGetRefFromComAndSym(kSchedule, symbol) : 0;
        if (reference <= 0)
            return true; // not found: fractions 0
        const std::string name = nameOf(reference);
        const int weeks = definedElements(kSchedule, "WEEK-SCHEDULES", reference);
        for (int j = 0; j < weeks; ++j) {
            HourlySchedule::Week week;
            const auto month = number(kSchedule, "MONTH", reference, j);
            const auto day = number(kSchedule, "DAY", reference, j);
            // A day up to 31 is accepted for any month. The storage compares month first and then
            // day, so a through-date of 2/31 simply covers all of February.
            if (!month || !day || *month <= 0 || *month >= 13 || *day <= 0 || *day >= 32)
                return fail("SCHEDULE \"" + name + "\": the through-date of week " + std::to_string(j + 1) +
                    " cannot be read.");
            week.throughMonth = int(*month);
            week.throughDay = int(*day);
            const int weekRef =
                BDLExpGetRefFromComAndSym(kWeekSchedule, this->symbol(kSchedule, "WEEK-SCHEDULES", reference, j));
            if (weekRef <= 0)
                return fail("SCHEDULE \"" + name + "\": week schedule " + std::to_string(j + 1) + " cannot be read.");
            // The eight positions are the day types of ExportDayTypes: 0 to 6 for Monday to
            // Sunday, 7 for a holiday. Their order must be kept, as the type is used as the index.
            for (int t = 0; t < 8; ++t) {
                const int dayRef =
                    BDLExpGetRefFromComAndSym(kDaySchedule, this->symbol(kWeekSchedule, "DAY-SCHEDULES", weekRef, t));
                if (dayRef <= 0)
                    return fail("WEEK-SCHEDULE \"" + nameOf(weekRef) + "\": the day schedule of day type " +
                        std::to_string(t + 1) + " cannot be read.");
                if (!daySchedule(dayRef, week.days[std::size_t(t)]))
                    return false;
            }
            // A week is appended only when all eight days were read; weeks appended before a later
            // failure stay in out.
            out.weeks.push_back(week);
        }
        return true;
    }

private:
    std::string& failure_;
};

} // namespace

HourlyModelData ReadHourlyModelData(const std::map<std::string, std::string>& kyVisSettings)
{
    HourlyModelData data;
    for (const auto& [property, text] : kyVisSettings)
        data.siteTags.emplace_back(property, text);
    ModelReads reads(data.failure);

    // Without a readable BEGIN-YEAR the year keeps its default and no failure is set; the storage
    // checks the year's range itself.
    if (BDLExpGetCommandNumOccurences(kRunPeriod) > 0)
        if (const auto year = reads.number(kRunPeriod, "BEGIN-YEAR", BDLExpGetFirstCommandReference(kRunPeriod)))
            data.runYear = int(*year);

    // The spaces of each floor, in order.
    int officeSchedule = 0, cookingSchedule = 0;
    const int floors = BDLExpGetCommandNumOccurences(kFloor), spaces = BDLExpGetCommandNumOccurences(kSpace);
    const int firstFloor = BDLExpGetFirstCommandReference(kFloor), firstSpace = BDLExpGetFirstCommandReference(kSpace);
    // Going floor by floor fixes the visiting order, which matters because the first space that
    // has a schedule symbol supplies it for the whole building.
    for (int f = 0; f < floors && data.failure.empty(); ++f)
        for (int s = 0; s < spaces && data.failure.empty(); ++s) {
            const int space = firstSpace + s;
            if (BDLExpGetParentReference(space) != firstFloor + f)
                continue;
            const auto multiplier = reads.number(kSpace, "MULTIPLIER", space);
            const auto floorMultiplier = reads.number(kSpace, "FLOOR-MULTIPLIER", space);
            const auto area = reads.spaceArea(space);
            const auto bad = [](const std::optional<double>& v) { return !v || *v <= 0; };
            // These three are factors of each load, so a missing or non-positive one fails the
            // whole read, while a missing load further down just adds nothing.
            if (bad(multiplier) || bad(floorMultiplier) || bad(area)) {
                reads.fail("SPACE \"" + reads.nameOf(space) + "\": " +
                    (bad(area)                ? "AREA"
                            : bad(multiplier) ? "MULTIPLIER"
                                              : "FLOOR-MULTIPLIER") +
                    " cannot be read or is not above 0.");
                break;
            }
            // The 0.001 turns watts into kilowatts. With multipliers 2 and 3 and an area of 2000
            // the factor is 12, so 1.5 W per unit of area adds 18 kW.
            const double factor = *multiplier * *floorMultiplier * *area * 0.001;
            // Element 3 holds the office equipment and element 2 the cooking, both here and in
            // EQUIP-SCHEDULE below, so load and schedule stay paired.
            if (const auto v = reads.number(kSpace, "EQUIPMENT-W/AREA", space, 3))
                data.officeElectric += *v * factor;
            if (const auto v = reads.number(kSpace, "EQUIPMENT-W/AREA", space, 2))
                data.cookingElectric += *v * factor;
            if (const auto v = reads.number(kSpace, "C-SUB-SRC-BTUH", space, 2))
                data.cookingGas += *v * factor;
            if (officeSchedule == 0)
                officeSchedule = reads.symbol(kSpace, "EQUIP-SCHEDULE", space, 3);
            if (cookingSchedule == 0)
                cookingSchedule = reads.symbol(kSpace, "EQUIP-SCHEDULE", space, 2);
        }

    // The holidays of the project.
    if (data.failure.empty() && BDLExpGetCommandNumOccurences(kBuildParameters) > 0) {
        const int holidays = BDLExpGetRefFromComAndSym(
            kHolidays, reads.symbol(kBuildParameters, "HOLIDAYS", BDLExpGetFirstCommandReference(kBuildParameters)));
        if (holidays > 0) {
            const std::string type = reads.symbolName(reads.symbol(kHolidays, "TYPE", holidays));
            // Any other type name gives 0, for which ExportDayTypes marks no holidays.
            data.holidayType = type == "OFFICIAL-US" ? 2 : type == "ALTERNATE" ? 3 : 0;
            if (data.holidayType == 3) {
                const int n = reads.definedElements(kHolidays, "MONTHS", holidays);
                for (int k = 0; k < n; ++k) {
                    const auto m = reads.number(kHolidays, "MONTHS", holidays, k);
                    const auto d = reads.number(kHolidays, "DAYS", holidays, k);
                    if (!m || !d || *m <= 0 || *m >= 13 || *d <= 0 || *d >= 32) {
                        reads.fail("HOLIDAYS \"" + reads.nameOf(holidays) + "\": date " + std::to_string(k + 1) +
                            " cannot be read or is out of range.");
                        break;
                    }
                    data.listedHolidays.emplace_back(int(*m), int(*d));
                }
            }
        }
    }
    // The result can be ignored: a failed read leaves its text in failure, which the next test
    // sees. A symbol of 0 succeeds with no weeks.
    if (data.failure.empty())
        reads.schedule(officeSchedule, data.officeSchedule);
    if (data.failure.empty())
        reads.schedule(cookingSchedule, data.cookingSchedule);
    return data;
}

} // namespace talvane::runs
