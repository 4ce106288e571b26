/*
 * Builds the HVAC summary CSV of a run from two sources: the loaded building model, which gives
 * the components, their names and links, and the run's result files, asked by result number and
 * component name. WriteHVACSummaryCsv drives it: CollectHvacSummary fills one record per system,
 * loop, chiller, boiler, tower and pump, then HvacSummaryText turns the records into totals and
 * tables without going back to the model. Unanswered figures carry TLX_MISSING_VALUE through the
 * conversions, so they can be shown as missing and stay out of the totals. Components whose main
 * results fail are kept as reasons in passedOver, which is both reported and printed in the file.
 * The model of the run must still be loaded while the records are collected, because the result
 * queries use its component names.
 */
#include "talvane/runs/HvacSummaryCsv.h"

#include "common/AtomicFile.h"
#include "modax/Modax32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "tallex/Tallex.h"
#include "talvane/results/RunCsvExports.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace talvane::runs {
namespace {

using talvane::results::CsvText;

// Command numbers of the component kinds. They select the component in the model calls below, and
// a pump's parent command is compared with them to find its summary class.
constexpr int kSystem = 48, kZone = 55, kPump = 63, kLoop = 64, kChiller = 65, kBoiler = 66, kWaterHeater = 67,
              kTower = 68, kSteamMeter = 77, kChwMeter = 78, kGroundLoop = 82;

// The systems report holds SI units (m2, kW, m3/s, K, Pa, and for the
// plant m of head, m3 and kJ/kg K); the file gives the summary in the units
// of its headings.
constexpr double kSquareFeet = 10.7639, kBtuPerHour = 3412.14, kCfm = 2118.88, kFahrenheit = 1.8,
                 kInchesWater = 1.0 / 249.089, kGpm = 15850.32, kFeet = 1.0 / 0.3048, kGallons = 264.172,
                 kBtuPerPoundF = 1.0 / 4.1868;

// fmt must hold exactly one int conversion, since one int is all that is passed. Text beyond 159
// characters is cut.
std::string format(const char* fmt, int value)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, fmt, value);
    return buffer;
}

// ---- The model ------------------------------------------------------------------

int keyword(int command, const char* name) { return Modax_GetKeywordIndexByName(command, name); }

std::string trimmed(const char* text)
{
    // Reads at most 64 characters, so a name field without a terminator is not overrun; null gives
    // an empty string.
    std::string s = text ? std::string(text, strnlen(text, 64)) : std::string();
    // For blank or empty text find_last_not_of gives npos, and npos + 1 wraps to 0, so the result
    // is empty rather than an error.
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// The symbol a keyword holds (0 for none or a reserved value).
int symbolOf(int command, const char* name, int reference)
{
    // An unknown keyword name gives an index of 0 or less and ends as "no symbol", the same answer
    // as a keyword that holds nothing.
    const int k = keyword(command, name);
    std::int32_t word = 0;
    if (k <= 0 || TamselRetrieveData(command, k, &word, reference, 0, 0, -1, -1, -1, 0, 2) <= 0)
        return 0;
    // The symbol arrives as an integer word, but the reserved-value test takes a float. The bits
    // are copied unchanged; a numeric conversion would give another float and the test would miss
    // the reserved values.
    float f;
    std::memcpy(&f, &word, sizeof f);
    return IsBDLReservedValue(f) != 0 ? 0 : word;
}
std::string symbolText(int symbol) { return symbol > 0 ? trimmed(BDLExpSymbolIndexToName(symbol)) : std::string(); }
std::string componentName(int reference)
{
    // Goes from the reference to its symbol index and from there to the name. This name is also
    // the key under which the results are asked.
    return reference > 0 ? trimmed(BDLExpSymbolIndexToName(BDLExpGetSymbolIndexOfReference(reference))) : "";
}
// A referenced component's name, "(assignment missing)" when none.
std::string assigned(int command, const char* name, int reference)
{
    // A reserved value counts as no assignment too, because symbolOf turns it into 0 and
    // symbolText then gives an empty string.
    const std::string text = symbolText(symbolOf(command, name, reference));
    return text.empty() ? "(assignment missing)" : text;
}
std::vector<int> references(int command)
{
    // The references of one command are taken as consecutive numbers from the first: a first
    // reference of 40 with 3 occurrences gives 40, 41, 42. No occurrences give an empty list.
    std::vector<int> out;
    const int first = BDLExpGetFirstCommandReference(command);
    for (int i = 0; i < BDLExpGetCommandNumOccurences(command); ++i)
        out.push_back(first + i);
    return out;
}
int typeCode(int command, int reference) { return TamselGetComponentType(command, reference, 0, 0); }

// ---- The results ----------------------------------------------------------------

class Results
{
public:
    Results(std::string folder, std::string base) : folder_(std::move(folder)), base_(std::move(base)) { }

    // One value per id for the component (and second key); the count the
    // catalogue answered (the values missing past it).
    int ask(const std::vector<int>& ids, const std::string& name, const std::string& key2, std::vector<float>& out,
        int room) const
    {
        // One query per result number, all with the same two keys. Each is zeroed before its
        // fields are set, so whatever is not set here goes out as zero, and snprintf cuts a name
        // that is too long for its field.
        std::vector<MultResultsType> queries(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            std::memset(&queries[i], 0, sizeof queries[i]);
            queries[i].ResultID = ids[i];
            std::snprintf(queries[i].Name, sizeof queries[i].Name, "%s", name.c_str());
            std::snprintf(queries[i].Key2, sizeof queries[i].Key2, "%s", key2.c_str());
        }
        // The buffer is refilled with the missing marker before every call, so nothing from an
        // earlier component survives and values the call does not fill read as missing. It is
        // never shorter than the id list, so callers may index it by the position of any id.
        out.assign(std::size_t(std::max<int>(room, int(ids.size()))), TLX_MISSING_VALUE);
        return TLX_GetMultipleResult(
            folder_.c_str(), base_.c_str(), 1, out.data(), int(out.size()), int(queries.size()), queries.data());
    }
    std::optional<float> single(int id, const std::string& name) const
    {
        float v = TLX_MISSING_VALUE;
        // Two tests are needed: the call may answer a count other than 1, or answer 1 and still
        // leave the missing marker as the value.
        if (TLX_GetSingleResult(folder_.c_str(), base_.c_str(), id, &v, 1, name.c_str(), "") != 1 ||
            v == TLX_MISSING_VALUE)
            return std::nullopt;
        return v;
    }

private:
    std::string folder_, base_;
};

// A result in the file's units; a missing one stays missing (shown as the
// placeholder, counted in no sum).
bool missing(float v) { return v == TLX_MISSING_VALUE; }
// The marker is tested before scaling; once multiplied it would no longer equal TLX_MISSING_VALUE
// and would pass for a real figure.
float value(float v, double scale = 1.0) { return missing(v) ? v : float(v * scale); }
// Drops the sign of a known figure and lets the marker through untouched, so later tests still
// recognise it.
float magnitude(float v) { return missing(v) ? v : std::fabs(v); }
void add(float& sum, float v)
{
    // A missing sum is replaced by the first known value instead of being added to. Starting from
    // missing, the values 5, missing and 3 give 8, while a run of missing values leaves the sum
    // missing rather than 0.
    if (!missing(v))
        sum = missing(sum) ? v : sum + v;
}
// For totals only: a missing figure counts as 0 there.
float known(float v) { return missing(v) ? 0.0f : v; }
bool allMissing(const std::vector<float>& v, std::size_t n)
{
    // Only the first n entries are looked at, since the buffer is usually longer than the id list
    // and its tail is always missing.
    for (std::size_t i = 0; i < n && i < v.size(); ++i)
        if (!missing(v[i]))
            return false;
    return true;
}

// The heating class of a system's heat source: 1 electric, 2 furnace, 4
// heat pump, 5 gas hydronic, 9 gas heat pump; 0 for others or none.
int heatSource(int reference, const char* name)
{
    // The text must match exactly; another symbol and an unset keyword both give 0, which makes
    // the caller try the next keyword.
    const std::string text = symbolText(symbolOf(kSystem, name, reference));
    return text == "ELECTRIC"     ? 1
        : text == "FURNACE"       ? 2
        : text == "HEAT-PUMP"     ? 4
        : text == "GAS-HYDRONIC"  ? 5
        : text == "GAS-HEAT-PUMP" ? 9
                                  : 0;
}

// For these system types heating and cooling capacity, supply flow and supply power are summed
// from the zones; for the others they are asked for the system itself.
bool zoneSumType(int type) { return type == 6 || type == 7 || type == 9 || type == 11 || type == 15 || type == 22; }

// Builds one system's record, or gives nothing when its general results cannot be had, with the
// reason added to passed. The order inside matters: general figures, fans, zone sums, then signs,
// and last the split by heat source, which uses the finished sums.
std::optional<HVACSystemSummary> systemRecord(const Results& results, int reference, std::vector<std::string>& passed)
{
    HVACSystemSummary s;
    s.name = componentName(reference);
    s.typeText = symbolText(symbolOf(kSystem, "TYPE", reference));
    // A system without a name or type is left out without an entry in passed.
    if (s.name.empty() || s.typeText.empty())
        return std::nullopt;
    const int type = typeCode(kSystem, reference);
    const bool zoneSum = zoneSumType(type);
    // The order of the ids fixes what each v[i] means below. The two system capacities are
    // appended last, so the first five positions are the same for both kinds of system.
    std::vector<int> ids = {2201003, 2201009, 2201010, 2201011, 2201005};
    if (!zoneSum)
        ids.insert(ids.end(), {2201006, 2201008});
    std::vector<float> v;
    const int n = results.ask(ids, s.name, "", v, 12);
    // The count must match exactly here, whereas plantResults also accepts a larger one.
    if (n != int(ids.size())) {
        passed.push_back(s.name + ": " +
            format("Error retrieving General HVAC System results for HVAC Summary CSV file (returned %d).", n));
        return std::nullopt;
    }
    // The call can answer the full count and still hold nothing but markers; such a system would
    // otherwise give an empty row.
    if (allMissing(v, ids.size())) {
        passed.push_back("SYSTEM " + s.name + ": the run's systems report holds no results for it.");
        return std::nullopt;
    }
    s.floorArea = value(v[0], kSquareFeet);
    s.coolingEIR = value(v[1]);
    s.heatingEIR = value(v[2]);
    s.heatPumpSupplement = value(v[3], kBtuPerHour);
    s.outsideAirRatio = value(v[4]);
    // For the zone-summed types both capacities keep their initial value here and are added up in
    // the zone loop.
    if (!zoneSum) {
        s.coolingCapacity = value(v[5], kBtuPerHour);
        s.heatingCapacity = value(v[6], kBtuPerHour);
    }
    // The fans: delta-T, static pressure, total and mechanical efficiency,
    // then flow and power.
    const auto fan = [&](FanSummary& f, std::vector<int> fanIds) {
        // Drops the last two ids, flow and power, for the zone-summed types; the supply fan gets
        // these from the zones instead. The lambda refills the shared v, so the general figures
        // must have been read out before it is called.
        if (zoneSum)
            fanIds.resize(4);
        // A fan that is not fully answered keeps its initial values, and the system is still
        // summarised without a message.
        if (results.ask(fanIds, s.name, "", v, 12) != int(fanIds.size()))
            return;
        f.deltaT = value(v[0], kFahrenheit);
        f.staticPressure = value(v[1], kInchesWater);
        f.totalEfficiency = value(v[2]);
        f.mechanicalEfficiency = value(v[3]);
        if (!zoneSum) {
            f.flow = value(v[4], kCfm);
            f.power = value(v[5]);
        }
    };
    // The ids of each fan must follow the order in which the lambda reads them, with flow and
    // power at the end so that resize can cut them off.
    fan(s.supply, {2201015, 2201016, 2201017, 2201018, 2201012, 2201014});
    fan(s.ret, {2201026, 2201027, 2201028, 2201029, 2201023, 2201025});
    fan(s.hotDeck, {2201037, 2201038, 2201039, 2201040, 2201034, 2201036});
    // The zones of the system.
    for (int zone : references(kZone)) {
        // The list holds the zones of the whole model, so those belonging to other systems are
        // skipped.
        if (BDLExpGetParentReference(zone) != reference)
            continue;
        const std::string zoneName = componentName(zone);
        // Zone results need both keys, the system's name and the zone's. The first id stands for
        // heating capacity in the zone-summed case and for reheat in the other, so the two
        // branches below must keep to their own list.
        const std::vector<int> zoneIds = zoneSum ? std::vector<int>{2201053, 2201050, 2201045, 2201047, 2201063}
                                                 : std::vector<int>{2201053, 2201063};
        // A zone with a different count adds nothing to the sums and is not reported, so one such
        // zone does not cost the system its row.
        if (results.ask(zoneIds, s.name, zoneName, v, 12) != int(zoneIds.size()))
            continue;
        if (zoneSum) {
            add(s.heatingCapacity, value(v[0], kBtuPerHour));
            add(s.coolingCapacity, value(v[1], kBtuPerHour));
            add(s.supply.flow, value(v[2], kCfm));
            add(s.supply.power, value(v[3]));
            add(s.baseboardHeating, value(v[4], kBtuPerHour));
        } else {
            add(s.zoneReheat, value(v[0], kBtuPerHour));
            add(s.baseboardHeating, value(v[1], kBtuPerHour));
        }
    }
    // Has to wait for the zone loop, since the supply flow and power of zone-summed systems are
    // known only after it. This flag decides whether a fan enters the building totals and whether
    // the return and hot deck rows are written.
    for (FanSummary* f : {&s.supply, &s.ret, &s.hotDeck})
        f->present = f->flow > 0 || f->power > 0;
    // Heating figures are shown without sign. This must come before the capacities are copied
    // below, or negative values would enter the building totals.
    for (float* v2 : {&s.heatingCapacity, &s.heatPumpSupplement, &s.zoneReheat, &s.baseboardHeating})
        *v2 = magnitude(*v2);
    // Cooling capacity counts as DX only when the system has a cooling EIR above 0; otherwise it
    // adds 0 to the DX total.
    s.dxCapacity = s.coolingEIR > 0 ? known(s.coolingCapacity) : 0;
    int source = heatSource(reference, "HEAT-SOURCE");
    // The zone heat source is consulted only when the system's own gives no known class.
    if (source <= 0)
        source = heatSource(reference, "ZONE-HEAT-SOURCE");
    // The heating capacity goes to one class at most, so the furnace, heat pump and other totals
    // never count it twice. With class 0 it goes to none of them and shows only in the system's
    // own row.
    if (source == 2)
        s.furnaceCapacity = known(s.heatingCapacity);
    else if (source == 4) {
        s.heatPumpCapacity = known(s.heatingCapacity);
        s.heatPumpSupplementCapacity = known(s.heatPumpSupplement);
    } else if (source == 1 || source == 5 || source == 9)
        s.otherAirSideCapacity = known(s.heatingCapacity);
    return s;
}

// The plant's records: name, type text and the results asked, in order; a
// short answer passes the record over with its message.
template <typename Record>
bool plantResults(const Results& results, const Record& r, const std::vector<int>& ids, const char* message,
    std::vector<std::string>& passed, std::vector<float>& v)
{
    // On success v holds the figures in the order of ids, for the caller to read before the next
    // query. The message must hold one %d for the count answered; a larger count than asked is
    // accepted.
    const int n = results.ask(ids, r.name, "", v, 10);
    if (n < int(ids.size())) {
        passed.push_back(r.name + ": " + format(message, n));
        return false;
    }
    // A complete answer made up of markers is passed over as well, naming the first and last
    // result number asked. The id list must therefore not be empty.
    if (allMissing(v, ids.size())) {
        passed.push_back(r.name + ": the run's results hold none of its figures (results " +
            std::to_string(ids.front()) + " to " + std::to_string(ids.back()) + ").");
        return false;
    }
    return true;
}

// The pump summary class of a pump by the component it serves.
int PumpSummaryClass(int parentCommand, int parent, int pump)
{
    // The class is an index into the pump totals of HvacSummaryText and must agree with the
    // numbers in its group table. With -1 a pump enters no total but still gets its row in the
    // pump table.
    switch (parentCommand) {
    case kLoop:
        // Loops are told apart by type code: code 1, for instance, gives class 0, which is printed
        // as "Chilled Water Loops:", and code 4 gives class 2, "Hot Water Loops:".
        switch (typeCode(kLoop, parent)) {
        case 1:
            return 0;
        case 4:
            return 2;
        case 9:
            return 6;
        case 8:
            return 9;
        case 7:
            return 11;
        case 2:
            return 12;
        default:
            return -1;
        }
    case kChiller: {
        // A chiller names its pumps in four keywords, so the parent alone does not tell the class;
        // the keyword that holds this pump's symbol does.
        const int pumpSymbol = BDLExpGetSymbolIndexOfReference(pump);
        const std::pair<const char*, int> keys[] = {{"CHW-PUMP", 1}, {"CW-PUMP", 8}, {"HW-PUMP", 4}, {"HTREC-PUMP", 5}};
        for (const auto& [name, cls] : keys)
            if (pumpSymbol > 0 && symbolOf(kChiller, name, parent) == pumpSymbol)
                return cls;
        return -1;
    }
    case kBoiler:
        return 3;
    case kWaterHeater:
        return 10;
    case kTower:
        return 7;
    case kGroundLoop:
        return 13;
    default:
        return -1;
    }
}

// The component's name and TYPE text; false when either is missing (such a
// component is not summarised).
template <typename Summary> bool nameAndType(int command, int reference, Summary& r)
{
    r.name = componentName(reference);
    r.typeText = symbolText(symbolOf(command, "TYPE", reference));
    return !r.name.empty() && !r.typeText.empty();
}

// Goes through loops, chillers, boilers, towers and pumps with one shared buffer v, refilled by
// each query. A component that plantResults refuses is skipped and the walk goes on, so one
// failure never stops the rest.
void collectPlant(const Results& results, HvacSummaryRecords& out, const std::function<std::string(int)>& typeName)
{
    std::vector<float> v;
    for (int ref : references(kLoop)) {
        CirculationLoopSummary r;
        if (!nameAndType(kLoop, ref, r))
            continue;
        // Only a secondary loop has a primary loop to name. A primary one shows dashes, and a
        // missing or unknown subtype is spelled out in the table instead of dropping the loop.
        const auto subtype = symbolText(symbolOf(kLoop, "SUBTYPE", ref));
        r.attachedText = subtype.empty() ? "(subtype undefined)"
            : subtype == "SECONDARY"     ? assigned(kLoop, "PRIMARY-LOOP", ref)
            : subtype == "PRIMARY"       ? "---"
                                         : "(invalid subtype)";
        // Loops of type code 7 have their results under another number range. Both lists give the
        // same six figures in the same order, so the reading below serves both.
        const bool wlhp = typeCode(kLoop, ref) == 7;
        const std::vector<int> ids = wlhp ? std::vector<int>{2320001, 2320002, 2320003, 2320004, 2320009, 2320010}
                                          : std::vector<int>{2317001, 2317002, 2317003, 2317004, 2317009, 2317010};
        if (!plantResults(results, r, ids,
                "Error retrieving Circulation Loop results for HVAC Summary CSV file (returned %d).", out.passedOver,
                v))
            continue;
        // Only the heating side loses its sign; the cooling capacity is taken as it comes.
        r.heatingCapacity = magnitude(value(v[0], kBtuPerHour));
        r.coolingCapacity = value(v[1], kBtuPerHour);
        r.flow = value(v[2], kGpm);
        r.head = value(v[3], kFeet);
        r.volume = value(v[4], kGallons);
        r.fluidHeatCapacity = value(v[5], kBtuPerPoundF);
        out.loops.push_back(r);
    }
    for (int ref : references(kChiller)) {
        ChillerSummary r;
        if (!nameAndType(kChiller, ref, r))
            continue;
        r.loopName = assigned(kChiller, "CHW-LOOP", ref);
        const int type = typeCode(kChiller, ref);
        // Type codes 6 to 9 use another number range, and their fourth id is not the next in
        // sequence. The four positions still mean capacity, flow, EIR and auxiliary in both lists.
        const std::vector<int> ids = type >= 6 && type <= 9 ? std::vector<int>{2319003, 2319004, 2319005, 2319007}
                                                            : std::vector<int>{2318003, 2318004, 2318005, 2318006};
        if (!plantResults(results, r, ids, "Error retrieving Chiller results for HVAC Summary CSV file (returned %d).",
                out.passedOver, v))
            continue;
        r.capacity = value(v[0], kBtuPerHour);
        r.flow = value(v[1], kGpm);
        r.eir = value(v[2]);
        r.auxiliary = value(v[3]);
        out.chillers.push_back(r);
    }
    for (int ref : references(kBoiler)) {
        BoilerSummary r;
        if (!nameAndType(kBoiler, ref, r))
            continue;
        r.loopName = assigned(kBoiler, "HW-LOOP", ref);
        if (!plantResults(results, r, {2315003, 2315004, 2315005, 2315006, 2315007},
                "Error retrieving Boiler results for HVAC Summary CSV file (returned %d).", out.passedOver, v))
            continue;
        // Sign dropped as for the loops' heating capacity, so that boilers add up as positive
        // figures in the building total.
        r.capacity = magnitude(value(v[0], kBtuPerHour));
        r.flow = value(v[1], kGpm);
        r.eir = value(v[2]);
        r.hir = value(v[3]);
        r.auxiliary = value(v[4]);
        out.boilers.push_back(r);
    }
    for (int ref : references(kTower)) {
        CoolingTowerSummary r;
        if (!nameAndType(kTower, ref, r))
            continue;
        r.loopName = assigned(kTower, "CW-LOOP", ref);
        if (!plantResults(results, r, {2401021, 2401022, 2401023, 2401024, 2401025, 2401026},
                "Error retrieving Cooling Tower results for HVAC Summary CSV file (returned %d).", out.passedOver, v))
            continue;
        r.capacity = value(v[0], kBtuPerHour);
        r.flow = value(v[1], kGpm);
        r.cells = value(v[2]);
        r.fanPowerPerCell = value(v[3]);
        r.sprayPowerPerCell = value(v[4]);
        r.auxiliary = value(v[5]);
        out.towers.push_back(r);
    }
    for (int ref : references(kPump)) {
        PumpSummary r;
        // Pumps do not go through nameAndType: their second column shows what they are attached
        // to, so only a missing name leaves one out.
        r.name = componentName(ref);
        if (r.name.empty())
            continue;
        const int parent = BDLExpGetParentReference(ref);
        // Stays 0 without a parent, which PumpSummaryClass answers with -1.
        const int parentCommand = parent > 0 ? BDLExpGetCommandFromReference(parent) : 0;
        if (parent <= 0) {
            r.attachedType = "(not assigned)";
            r.attachedName = "n/a";
        } else if (parentCommand <= 0) {
            r.attachedType = "(invalid assignment)";
            r.attachedName = "n/a";
        } else {
            // Calling an empty std::function would throw, so without a typeName the attachment's
            // type is left blank.
            r.attachedType = typeName ? typeName(parentCommand) : std::string();
            r.attachedName = componentName(parent);
        }
        r.summaryClass = PumpSummaryClass(parentCommand, parent, ref);
        if (!plantResults(results, r, {2401001, 2401002, 2401003, 2401004, 2401005, 2401006, 2401007},
                "Error retrieving Pump results for HVAC Summary CSV file (returned %d).", out.passedOver, v))
            continue;
        r.count = value(v[0]);
        r.flow = value(v[1], kGpm);
        r.head = value(v[2], kFeet);
        r.headSetpoint = value(v[3], kFeet);
        r.power = value(v[4]);
        r.mechanicalEfficiency = value(v[5]);
        r.motorEfficiency = value(v[6]);
        out.pumps.push_back(r);
    }
}

// ---- The file ---------------------------------------------------------------------

void empties(CsvText& csv, int n)
{
    // Each empty field moves what follows one column to the right.
    for (int i = 0; i < n; ++i)
        csv.Empty();
}

void capacityLine(CsvText& csv, const char* label, double v, int indent)
{
    empties(csv, indent);
    csv.Text(label);
    // Keeps the figures in one column: two empty fields, label and one more empty field put the
    // number in the fifth column, just as three empty fields and a label do.
    if (indent == 2)
        csv.Empty();
    csv.Number(v, "%.0f").Text("Btu/h");
    csv.EndLine();
}

void fanValues(CsvText& csv, const FanSummary& f)
{
    // Six fields in the order of the last six headings of the system table; the supply, return and
    // hot deck rows all rely on it.
    csv.Number(f.flow, "%.0f").Number(f.power, "%.3f").Number(f.deltaT, "%.2f").Number(f.staticPressure, "%.1f");
    csv.Number(f.totalEfficiency, "%.2f").Number(f.mechanicalEfficiency, "%.2f");
}

// Each inner list is one heading line and must have its fields in the same columns as the data
// rows written beneath it.
void headings(CsvText& csv, const std::vector<std::vector<std::string>>& lines)
{
    // "" stands for an empty field, "#" for the unquoted number sign.
    for (const auto& line : lines) {
        for (const std::string& f : line) {
            if (f.empty())
                csv.Empty();
            else if (f == "#")
                csv.Raw("#");
            else
                csv.Text(f);
        }
        csv.EndLine();
    }
}

std::vector<std::string> blanks(int n) { return std::vector<std::string>(std::size_t(n), ""); }
std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void rowStart(CsvText& csv, int number, const std::string& name, const std::string& second)
{
    // Fills exactly six columns: empty, number, name, empty, second text, empty. The system
    // figures therefore begin in the seventh; the other tables add one more text and an empty
    // field and begin in the ninth. The headings' leading blanks count on this.
    csv.Empty();
    csv.Raw(std::to_string(number));
    csv.Text(name).Empty().Text(second).Empty();
}

} // namespace

// Works on the records alone: building totals first, then one table for each kind that has
// records, the components passed over, and the run trailer. A kind without records leaves out its
// heading too.
std::string HvacSummaryText(
    const HvacSummaryRecords& r, const std::string& versionText, const std::string& runBase, long long runTime)
{
    CsvText csv;
    double dx = 0, furnace = 0, heatPump = 0, supplement = 0, baseboard = 0, reheat = 0, other = 0;
    double fanPower[3] = {}, fanFlow[3] = {};
    for (const auto& s : r.systems) {
        // The totals are rounded only when printed, so they can differ slightly from a sum of the
        // rounded figures in the rows.
        dx += known(s.dxCapacity);
        furnace += known(s.furnaceCapacity);
        heatPump += known(s.heatPumpCapacity);
        supplement += known(s.heatPumpSupplementCapacity);
        baseboard += known(s.baseboardHeating);
        reheat += known(s.zoneReheat);
        other += known(s.otherAirSideCapacity);
        // The order supply, return, hot deck must match fanLabels further down, since both are
        // read with the same index.
        const FanSummary* fans[3] = {&s.supply, &s.ret, &s.hotDeck};
        for (int i = 0; i < 3; ++i)
            if (fans[i]->present) {
                fanPower[i] += known(fans[i]->power);
                fanFlow[i] += known(fans[i]->flow);
            }
    }
    double chillers = 0, towers = 0, boilers = 0;
    for (const auto& c : r.chillers)
        chillers += known(c.capacity);
    for (const auto& t : r.towers)
        towers += known(t.capacity);
    for (const auto& b : r.boilers)
        boilers += known(b.capacity);
    // One place for each of the classes 0 to 13 from PumpSummaryClass. A new class needs a larger
    // array, a wider range check and an entry in the group table.
    double pumpPower[14] = {}, pumpFlow[14] = {};
    for (const auto& p : r.pumps)
        if (p.summaryClass >= 0 && p.summaryClass < 14) {
            pumpPower[p.summaryClass] += known(p.power);
            pumpFlow[p.summaryClass] += known(p.flow);
        }

    csv.Text("HVAC Building Summary:");
    csv.EndLine();
    csv.Empty().Text("Sum of Cooling Capacities:");
    csv.EndLine();
    capacityLine(csv, "DX Equipment:", dx, 2);
    capacityLine(csv, "Chillers:", chillers, 2);
    capacityLine(csv, "Cooling Towers:", towers, 2);
    capacityLine(csv, "Purchased CHW:", r.purchasedChilledWater, 2);
    csv.EndLine();
    csv.Empty().Text("Sum of Heating Capacities:");
    csv.EndLine();
    csv.Empty().Empty().Text("Air-Side Systems:");
    csv.EndLine();
    capacityLine(csv, "Furnaces:", furnace, 3);
    capacityLine(csv, "Heat Pumps:", heatPump, 3);
    capacityLine(csv, "Heat Pump Supplement:", supplement, 3);
    capacityLine(csv, "Baseboards:", baseboard, 3);
    capacityLine(csv, "Zone Reheat:", reheat, 3);
    capacityLine(csv, "Air-Side (other than above):", other, 3);
    capacityLine(csv, "Boilers:", boilers, 2);
    capacityLine(csv, "Purchased Steam:", r.purchasedSteam, 2);
    csv.EndLine();
    headings(csv, {{"", "Fan Summary:", "", "", "Power", "Air Flow"}, {"", "", "(by fan type)", "", "(kW)", "(CFM)"}});
    const char* fanLabels[3] = {"Supply:", "Return:", "Hot Deck:"};
    for (int i = 0; i < 3; ++i) {
        empties(csv, 3);
        csv.Text(fanLabels[i]).Number(fanPower[i], "%.1f").Number(fanFlow[i], "%.0f");
        csv.EndLine();
    }
    csv.EndLine();
    headings(csv,
        {{"", "Pump Summary:", "", "", "Power", "Flow"},
            {"", "", "(by connected equipment type)", "", "(kW)", "(gal/min)"}});
    // Each class from 0 to 13 appears here once. One left out would be added up above but never
    // printed, and one listed twice would be shown twice.
    const std::pair<const char*, std::vector<std::pair<const char*, int>>> groups[] = {
        {"Chilled Water:", {{"Chilled Water Loops:", 0}, {"Chiller CHW Pumps:", 1}}},
        {"Hot Water:",
            {{"Hot Water Loops:", 2}, {"Boilers:", 3}, {"Chiller HW Pumps:", 4}, {"Chiller Ht Recovery Pumps:", 5}}},
        {"Condenser Water:", {{"Condenser Water Loops:", 6}, {"Cooling Towers:", 7}, {"Chiller CW Pumps:", 8}}},
        {"Domestic Hot Water:", {{"DHW Loops:", 9}, {"Domestic Water Heater:", 10}}},
        {"Combined Uses:", {{"Water Loop HP Loops:", 11}, {"2-Pipe Loops:", 12}, {"Ground Loop Heat Exch:", 13}}},
    };
    for (const auto& [group, classes] : groups) {
        csv.Empty().Empty().Text(group);
        csv.EndLine();
        for (const auto& [label, cls] : classes) {
            empties(csv, 3);
            csv.Text(label).Number(pumpPower[cls], "%.1f").Number(pumpFlow[cls], "%.0f");
            csv.EndLine();
        }
    }
    csv.EndLine();

    // The line before is already ended, so three line ends give three empty lines between
    // sections.
    const auto gap = [&] {
        for (int i = 0; i < 3; ++i)
            csv.EndLine();
    };
    if (!r.systems.empty()) {
        gap();
        // The title fills the first column and five blanks follow, which makes the six columns
        // that rowStart writes. The three heading lines each describe the same sixteen figures to
        // the right of them.
        headings(csv,
            {join(join({"Air-Side System Summaries (SV-A):"}, blanks(5)),
                 {"Floor", "Cooling", "Cooling", "Heating", "Heating", "Heat Pump", "Baseboard", "Zone", "Outside",
                     "Fan Information:", "", "", "", "Static", "Total", "Mechanical"}),
                join(blanks(6),
                    {"Area", "Capacity", "EIR", "Capacity", "EIR", "Supp Heat", "Heating", "Reheat", "Air", "Fan",
                        "Capacity", "Power", "Delta-T", "Pressure", "Efficiency", "Efficiency"}),
                {"", "#", "System Name", "", "Type", "", "(ft\u00b2)", "(Btu/h)", "(Btu/Btu)", "(Btu/h)", "(Btu/Btu)",
                    "(Btu/h)", "(Btu/h)", "(Btu/h)", "Ratio", "Type", "(CFM)", "(kW)", "(\u00b0F)", "(in. water)",
                    "(frac)", "(frac)"}});
        int n = 0;
        for (const auto& s : r.systems) {
            rowStart(csv, ++n, s.name, s.typeText);
            csv.Number(s.floorArea, "%.0f").Number(s.coolingCapacity, "%.0f").Number(s.coolingEIR, "%.3f");
            csv.Number(s.heatingCapacity, "%.0f").Number(s.heatingEIR, "%.3f").Number(s.heatPumpSupplement, "%.0f");
            csv.Number(s.baseboardHeating, "%.0f").Number(s.zoneReheat, "%.0f").Number(s.outsideAirRatio, "%.3f");
            // The supply values are part of the system's own row and are written even when no
            // supply fan is present.
            csv.Text("Supply");
            fanValues(csv, s.supply);
            csv.EndLine();
            for (const auto& [fan, label] : {std::pair{&s.ret, "Return"}, std::pair{&s.hotDeck, "Hot Deck"}})
                if (fan->present) {
                    // Six leading columns and nine system figures make 15, so the label falls
                    // under the fan type heading, below "Supply".
                    empties(csv, 15);
                    csv.Text(label);
                    fanValues(csv, *fan);
                    csv.EndLine();
                }
        }
    }
    if (!r.loops.empty()) {
        gap();
        // The title and seven blanks make eight columns, two more than for systems, because of the
        // primary loop's name and the empty field after it.
        headings(csv,
            {join(join({"Circulation Loop(s) (PS-H):"}, blanks(7)),
                 {"Heating", "Cooling", "Loop", "Total", "Loop", "Fluid Heat"}),
                join(blanks(8), {"Capacity", "Capacity", "Flow", "Head", "Volume", "Capacity"}),
                {"", "#", "Loop Name", "", "Type", "", "Attached to Primary Loop", "", "(Btu/h)", "(Btu/h)",
                    "(gal/min)", "(ft)", "(gal)", "(Btu/lb-\u00b0F)"}});
        // Numbering starts again at 1 in each table.
        int n = 0;
        for (const auto& l : r.loops) {
            rowStart(csv, ++n, l.name, l.typeText);
            csv.Text(l.attachedText).Empty();
            csv.Number(l.heatingCapacity, "%.0f").Number(l.coolingCapacity, "%.0f").Number(l.flow, "%.1f");
            csv.Number(l.head, "%.1f").Number(l.volume, "%.1f").Number(l.fluidHeatCapacity, "%.2f");
            csv.EndLine();
        }
    }
    if (!r.chillers.empty()) {
        gap();
        headings(csv,
            {join(join({"Chiller(s) (PS-H):"}, blanks(7)), {"Capacity", "Flow", "EIR", "Auxiliary"}),
                {"", "#", "Chiller Name", "", "Type", "", "CHW Loop", "", "(Btu/h)", "(gal/min)", "(frac)", "(kW)"}});
        int n = 0;
        for (const auto& c : r.chillers) {
            rowStart(csv, ++n, c.name, c.typeText);
            csv.Text(c.loopName).Empty();
            csv.Number(c.capacity, "%.0f").Number(c.flow, "%.1f").Number(c.eir, "%.3f").Number(c.auxiliary, "%.3f");
            csv.EndLine();
        }
    }
    if (!r.boilers.empty()) {
        gap();
        headings(csv,
            {join(join({"Boiler(s) (PS-H):"}, blanks(7)), {"Capacity", "Flow", "EIR", "HIR", "Auxiliary"}),
                {"", "#", "Boiler Name", "", "Type", "", "HW Loop", "", "(Btu/h)", "(gal/min)", "(frac)", "(frac)",
                    "(kW)"}});
        int n = 0;
        for (const auto& b : r.boilers) {
            rowStart(csv, ++n, b.name, b.typeText);
            csv.Text(b.loopName).Empty();
            csv.Number(b.capacity, "%.0f").Number(b.flow, "%.1f").Number(b.eir, "%.3f").Number(b.hir, "%.3f");
            csv.Number(b.auxiliary, "%.3f");
            csv.EndLine();
        }
    }
    if (!r.towers.empty()) {
        gap();
        // The first line skips ten blanks after the title instead of seven, so that "Fan Power"
        // stands above "per Cell" in the twelfth column, past capacity, flow and number.
        headings(csv,
            {join(join({"Cooling Tower(s) (PV-A):"}, blanks(10)), {"Fan Power", "Spray Power"}),
                join(blanks(8), {"Capacity", "Flow", "Number", "per Cell", "per Cell", "Auxiliary"}),
                {"", "#", "Cooling Tower Name", "", "Type", "", "CW Loop", "", "(Btu/h)", "(gal/min)", "of Cells",
                    "(kW)", "(kW)", "(kW)"}});
        int n = 0;
        for (const auto& t : r.towers) {
            rowStart(csv, ++n, t.name, t.typeText);
            csv.Text(t.loopName).Empty();
            csv.Number(t.capacity, "%.0f").Number(t.flow, "%.1f").Number(t.cells, "%.0f");
            csv.Number(t.fanPowerPerCell, "%.3f").Number(t.sprayPowerPerCell, "%.3f").Number(t.auxiliary, "%.3f");
            csv.EndLine();
        }
    }
    if (!r.pumps.empty()) {
        gap();
        // The upper "Head" belongs to "Setpoint" on the second line, in the twelfth column; the
        // empty field after it leaves the power column without an upper heading.
        headings(csv,
            {join(join({"Pump(s) (PV-A):"}, blanks(10)), {"Head", "", "Mechanical", "Motor"}),
                join(blanks(8), {"Number", "Flow", "Head", "Setpoint", "Power", "Efficiency", "Efficiency"}),
                {"", "#", "Pump Name", "", "Attached To", "", "", "", "of Pumps", "(gal/min)", "(ft)", "(ft)", "(kW)",
                    "(frac)", "(frac)"}});
        int n = 0;
        for (const auto& p : r.pumps) {
            rowStart(csv, ++n, p.name, p.attachedType);
            csv.Text(p.attachedName).Empty();
            csv.Number(p.count, "%.0f").Number(p.flow, "%.1f").Number(p.head, "%.1f").Number(p.headSetpoint, "%.1f");
            csv.Number(p.power, "%.3f").Number(p.mechanicalEfficiency, "%.3f").Number(p.motorEfficiency, "%.3f");
            csv.EndLine();
        }
    }
    // The same reasons go to the report in WriteHVACSummaryCsv; here they stay with the file, so a
    // reader can tell why a component has no row.
    if (!r.passedOver.empty()) {
        gap();
        csv.Text("Not summarised (the run's results do not hold them):");
        csv.EndLine();
        for (const std::string& why : r.passedOver) {
            csv.Empty().Text(why);
            csv.EndLine();
        }
    }
    gap();
    talvane::results::WriteRunTrailer(csv, versionText, runBase, runTime);
    return csv.Contents();
}

// Systems come first, then the plant, then the purchased energy meters. Rows keep the order of the
// model's references.
HvacSummaryRecords CollectHvacSummary(
    const std::string& catalogueFolder, const std::string& runBase, const std::function<std::string(int)>& typeName)
{
    const Results results(catalogueFolder, runBase);
    HvacSummaryRecords out;
    for (int ref : references(kSystem))
        if (auto s = systemRecord(results, ref, out.passedOver))
            out.systems.push_back(std::move(*s));
    collectPlant(results, out, typeName);
    // A meter without a result adds nothing and is not listed as passed over. The result is scaled
    // up by a million for the Btu/h line: 2.5 becomes 2500000.
    for (int ref : references(kChwMeter))
        if (const auto v = results.single(2312025, componentName(ref)); v && *v != 0)
            out.purchasedChilledWater += float(*v * 1000000.0);
    // As for chilled water, but each meter's sign is dropped before adding, so meters cannot
    // cancel each other out.
    for (int ref : references(kSteamMeter))
        if (const auto v = results.single(2311024, componentName(ref)))
            out.purchasedSteam += float(std::fabs(*v * 1000000.0));
    return out;
}

bool WriteHVACSummaryCsv(const std::string& catalogueFolder, const std::string& runBase, long long runTime,
    const std::string& versionText, const std::function<std::string(int)>& typeName,
    const std::function<void(const std::string&)>& report)
{
    // Collected outside the try block below, so an exception thrown while reading the model or the
    // results goes on to the caller instead of being reported as a file problem.
    const HvacSummaryRecords records = CollectHvacSummary(catalogueFolder, runBase, typeName);
    // All reasons go out in a single report, one per line. They do not change the return value: a
    // file with components passed over still counts as written.
    if (!records.passedOver.empty()) {
        std::string text = "The HVAC summary CSV file passes over what the run's results do not hold:";
        for (const std::string& why : records.passedOver)
            text += "\n   " + why;
        report(text);
    }
    // The whole text is built before the write begins. Any standard exception from either step is
    // reported with its own message and gives false, the only case in which this function does so.
    try {
        talvane::common::WriteFileAtomically(
            runBase + " - HVAC Summary.csv", HvacSummaryText(records, versionText, runBase, runTime));
    } catch (const std::exception& e) {
        report(std::string("Unable to open output HVAC Summary CSV file.\n") + e.what());
        return false;
    }
    return true;
}

} // namespace talvane::runs
