/*
 * Turns the refrigeration section of the plant data into refrigeration systems and hourly process
 * loads, then reports a finished run on the meter tree and the listing. A Translator does the
 * reading: run() sorts the section's blocks by command, adds up the process loads, builds the
 * systems, and last looks for components that no system reached. Its methods share one result,
 * out_, and report bad data by adding lines to out_.problems; a system or load that raised a line
 * is left out. Blocks name each other by ordinals counted from 1, with 0 for none, while the
 * engine's structures hold indices from 0. mainsTemperature gives the cold water that drawn hot
 * water starts from.
 */
#include "StdRefrigeration.h"

#include "bdl/BDLKeys.h"
#include "bdlfile/Rows.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

#include "StdPlantStorage.h"

namespace zefsim::engine {
namespace {

using stdfile::WordView;
namespace P = bdl::Pos;
namespace C = bdl::Code;
namespace B = stdfile::refgblock;

// Added to a keyword's position, this gives its word in the block: position kFirstValuePosition
// lands on word kFirstValueWord, and later positions follow one by one.
constexpr int kValue = B::kFirstValueWord - B::kFirstValuePosition;
constexpr double kBtuPerHour = 1055.05585 / 3600.0; // W
// About 293 071 W, so a PROCESS-LOAD of 0.1 MBtu/h becomes 29.3 kW.
constexpr double kMegaBtuPerHour = 1e6 * kBtuPerHour; // W
constexpr double kGpm = 6.30901964e-5; // m3/s
// With kGpm this makes 1 gpm warmed by 1 K about 263 W, a handy check on the flow terms in
// processLoad.
constexpr double kWaterRhoCp = 998.2 * 4182.0; // J/(m3 K), water at 20 C
// Each list fills this many consecutive positions. Readers step through all of them and skip
// zeros, so a gap in a list does not end it.
constexpr int kListLength = 10; // SUCTION-GROUPS, COMPRESSORS, REFG-CIRCUITS
// The temperature drop of a recirculation loop's return at its design flow:
// 10 F, the usual design figure for service hot-water recirculation.
constexpr double kRecirculationDrop = 10.0 / 1.8; // K

// A real 0.0 has all its bits zero, the same word as a value never given, so a stored zero also
// reads as none and numberOr then returns its fallback.
std::optional<double> number(const WordView& v, int position)
{
    const std::int32_t w = v.word(kValue + position);
    if (w == 0 || bdlkey::isMarkerWord(w))
        return std::nullopt;
    // The word holds the bits of a float, so it is reinterpreted and not converted: 0x3F800000
    // gives 1.0, where a plain cast would give 1065353216.
    const double x = double(std::bit_cast<float>(w));
    return std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
}
double numberOr(const WordView& v, int position, double fallback) { return number(v, position).value_or(fallback); }
// For code words and ordinals, which are stored as integers. Unset and marker words both give 0,
// which callers test as "not given".
int code(const WordView& v, int position)
{
    const std::int32_t w = v.word(kValue + position);
    return bdlkey::isMarkerWord(w) ? 0 : w;
}
// A whole number the data may hold as an integer or as a real.
int whole(const WordView& v, int position, int fallback)
{
    const std::int32_t w = v.word(kValue + position);
    if (w == 0 || bdlkey::isMarkerWord(w))
        return fallback;
    // An integer this small, seen as a float, would be a denormal next to zero, so no ordinary
    // real is mistaken for one. A real 3.0 has the bits 1077936128, fails this test and is rounded
    // to 3 below.
    if (w > 0 && w <= 1000000)
        return w;
    const float x = std::bit_cast<float>(w);
    return std::isfinite(x) && std::abs(x) <= 1e6f ? int(std::lround(x)) : fallback;
}
// For temperatures only. A difference has no 32 offset and is divided by 1.8 where it is read: 20
// F is -6.7 C, but a difference of 10 F is 5.6 K.
double celsius(double fahrenheit) { return (fahrenheit - 32.0) / 1.8; }
std::string name(const WordView& v) { return v.text(B::Name); }

// Serves for one run: run() moves out_ to the caller. The file, loads, weather and zoneSpace are
// held by reference and must outlive the object.
class Translator
{
public:
    Translator(const stdfile::StdFile& file, const LoadsResults& loads, const WeatherYear& weather,
        const std::function<int(int)>& zoneSpace)
        : file_(file), loads_(loads), weather_(weather), zoneSpace_(zoneSpace)
    {
    }
    StdRefrigeration run();

private:
    void problem(std::string line) { out_.problems.push_back(std::move(line)); }
    // Indexing creates an empty list for a command the data lack, so callers need no presence
    // test. It may insert while run() is looping over another command's list; that is allowed
    // because std::map keeps references to its elements valid on insertion.
    const std::vector<WordView>& of(int command) { return blocks_[command]; }
    // The component an ordinal names, or none with a problem line naming
    // the user and keyword.
    const WordView* referenced(
        int command, const char* commandName, int ordinal, const std::string& user, const char* keyword);
    void system(const WordView& v);
    void processLoad(const WordView& v);
    bool dhwLoop(int ordinal) const { return loopType(ordinal) == C::LOOP_TYPE_DHW; }
    int loopType(int ordinal) const; // the CIRCULATION-LOOP's TYPE code, 0 when the data hold no such loop
    std::string loopName(int ordinal) const;
    // C, its HEAT-SETPT-T (a loop that heats), COOL-SETPT-T (CHW, PIPE2) or
    // DESIGN-COOL-T (CW, WLHP).
    double loopSetpoint(int ordinal, int type) const;
    // The meter index an ELEC-METER word names (its ordinal among the
    // ELEC-METERs, which come first in the meter tree), `fallback` when
    // unset; a problem line when the data hold no such meter.
    int meter(const WordView& v, int position, int fallback, const std::string& user);

    const stdfile::StdFile& file_;
    const LoadsResults& loads_;
    const WeatherYear& weather_;
    // Maps a zone's ordinal to its space's ordinal, counted from 1; a result below 1 means no
    // space. It may be an empty function, so it is tested before the call.
    const std::function<int(int)>& zoneSpace_;
    std::vector<double> mains_; // C, made when a process load needs it
    std::map<int, std::vector<WordView>> blocks_; // by command number, in ordinal order
    std::map<std::pair<int, int>, bool> used_; // (command, ordinal) reached by a system
    std::map<std::pair<int, int>, int> taken_; // circuits and groups: how many times placed
    StdRefrigeration out_;
};

// Marks the component as used as soon as it is found, even if the caller then rejects it, so run()
// does not also report it as belonging to no system. The pointer is to an element of blocks_,
// whose lists no longer grow once run() has sorted the blocks.
const WordView* Translator::referenced(
    int command, const char* commandName, int ordinal, const std::string& user, const char* keyword)
{
    const auto& list = of(command);
    if (ordinal < 1 || std::size_t(ordinal) > list.size()) {
        problem("ERROR: " + user + ": " + keyword + " names " + commandName + " " + std::to_string(ordinal) +
            ", which the data do not hold.");
        return nullptr;
    }
    used_[{command, ordinal}] = true;
    return &list[std::size_t(ordinal - 1)];
}

int Translator::loopType(int ordinal) const
{
    const auto& ps = file_.plant.sections;
    // The ordinal tests come before the division: an ordinal of at least 1 that is not above the
    // count proves that the count is not zero. Loops are records of equal length, so the length is
    // the section's words over its count.
    if (ps.size() < 2 || ps[1].count < ordinal || ordinal < 1)
        return 0;
    const std::size_t length = ps[1].data.size() / std::size_t(ps[1].count);
    if ((std::size_t(ordinal)) * length > ps[1].data.size())
        return 0;
    const WordView loop(ps[1].data.subspan(std::size_t(ordinal - 1) * length, length));
    constexpr int plantValue = stdfile::plantblock::kFirstValueWord - stdfile::plantblock::kFirstValuePosition;
    return loop.word(plantValue + P::CIRCULATION_LOOP::TYPE);
}

std::string Translator::loopName(int ordinal) const
{
    // loopType does the bounds checks here; the division and subspan below rely on its answer
    // being nonzero.
    if (loopType(ordinal) == 0)
        return {};
    const auto& ps = file_.plant.sections;
    const std::size_t length = ps[1].data.size() / std::size_t(ps[1].count);
    return WordView(ps[1].data.subspan(std::size_t(ordinal - 1) * length, length)).text(stdfile::namedrecord::Name);
}

// Returns an index from 0, so ordinal 3 gives 2. A system passes -1 as the fallback and its
// components pass the system's meter, so -1 remains only where neither names one, and
// refrigerationOnMeters skips it.
int Translator::meter(const WordView& v, int position, int fallback, const std::string& user)
{
    const int ordinal = code(v, position);
    if (ordinal == 0)
        return fallback;
    const auto& ps = file_.plant.sections;
    const int meters = ps.size() > 12 ? ps[12].count : 0;
    if (ordinal < 1 || ordinal > meters) {
        problem("ERROR: " + user + ": its ELEC-METER names meter " + std::to_string(ordinal) +
            ", which the data do not hold.");
        return fallback;
    }
    return ordinal - 1;
}

// Builds the system in a local and stores it only at the end. The order matters: the condenser
// decides whether subcoolers have water, and the suction groups must be indexed before the
// compressors look theirs up.
void Translator::system(const WordView& v)
{
    namespace S = P::REFG_SYSTEM;
    RefrigerationSystem s;
    s.name = name(v);
    const std::string user = "REFG-SYSTEM " + s.name;
    // Taken before the meter is looked up, so that a bad system meter also keeps the system out of
    // the result.
    const std::size_t before = out_.problems.size();
    // The system's meter: its components' unless they name their own.
    const int systemMeter = meter(v, S::ELEC_METER, -1, user);

    // The condenser: air-cooled.
    if (code(v, S::CONDENSER) == 0)
        problem("ERROR: " + user + ": no CONDENSER given.");
    else if (const WordView* c =
                 referenced(bdl::Cmd::CONDENSER, "CONDENSER", code(v, S::CONDENSER), user, "CONDENSER")) {
        namespace K = P::CONDENSER;
        s.condenser.name = name(*c);
        // A loop of the wrong type still sets waterCooled, so that one mistake does not also bring
        // up the messages about subcoolers lacking condenser water.
        if (const int loop = code(*c, K::CW_LOOP); loop != 0) {
            if (loopType(loop) != C::LOOP_TYPE_CW)
                problem("ERROR: CONDENSER " + s.condenser.name +
                    ": its CW-LOOP is not a condenser-water (CW) loop of the data.");
            s.condenser.waterCooled = true;
        }
        s.condenser.capacity = std::max(0.0, numberOr(*c, K::CAPACITY, 0.0)) * kMegaBtuPerHour;
        // A difference, so only the scale changes: the default 10 F becomes 5.6 K. The minimum
        // condensing temperature below takes the offset too, and its default 70 F becomes 21.1 C.
        s.condenser.designDifference = numberOr(*c, K::DESIGN_TD, 10.0) / 1.8;
        s.condenser.minimumCondensing = celsius(numberOr(*c, K::MIN_COND_T, 70.0));
        // A water-cooled condenser's ratio counts as its own auxiliaries
        // (its water valves and controls), beside the towers and the pump.
        s.condenser.electricInputRatio = numberOr(*c, K::ELEC_INPUT_RATIO, 0.02);
        s.condenser.meter = meter(*c, K::ELEC_METER, systemMeter, "CONDENSER " + s.condenser.name);
    }
    if (const int d = code(v, S::DESUPERHEATER); d != 0)
        if (const WordView* w = referenced(bdl::Cmd::DESUPERHEATER, "DESUPERHEATER", d, user, "DESUPERHEATER")) {
            namespace K = P::DESUPERHEATER;
            Desuperheater dsh;
            dsh.name = name(*w);
            dsh.capacity = std::max(0.0, numberOr(*w, K::CAPACITY, 0.0)) * kMegaBtuPerHour;
            dsh.effectiveness = numberOr(*w, K::EFFECTIVENESS, 0.5);
            // Without an HW-LOOP, or with one of the DHW type, neither toHotWaterLoop nor
            // toWaterLoop is set here; that is how the domestic hot water case is passed on.
            if (const int loop = code(*w, K::HW_LOOP); loop != 0) {
                const int type = loopType(loop);
                // A heat-recovery loop's water is the plant's hot water
                // ahead of the boilers, as the recovering chillers' heat is.
                if (type == C::LOOP_TYPE_HW || type == C::LOOP_TYPE_HTREC || type == C::LOOP_TYPE_PIPE2_HEAT ||
                    type == C::LOOP_TYPE_STEAM)
                    dsh.toHotWaterLoop = true;
                else if (type == C::LOOP_TYPE_WLHP)
                    dsh.toWaterLoop = loopName(loop);
                else if (type == 0)
                    problem(
                        "ERROR: DESUPERHEATER " + dsh.name + ": its HW-LOOP names no CIRCULATION-LOOP of the data.");
                else if (type != C::LOOP_TYPE_DHW)
                    // Superheat given to chilled water warms what the chillers
                    // must cool, and to condenser water is what the condenser
                    // rejects anyway: a mistaken loop, not a reclaim.
                    problem("ERROR: DESUPERHEATER " + dsh.name +
                        ": its HW-LOOP only cools (CHW, PIPE2 or CW); a desuperheater heats a hot-water (HW, "
                        "PIPE2-HEAT, STEAM), heat-recovery (HTREC), water-loop heat-pump (WLHP) or domestic hot-water "
                        "(DHW) loop: name one of those, leave HW-LOOP out for the domestic hot water, or leave the "
                        "DESUPERHEATER out and the condenser rejects the superheat.");
            }
            s.desuperheater = dsh;
        }
    // The suction groups and their circuits.
    std::map<int, std::size_t> groupIndex; // SUCTION-GROUP ordinal -> index in the system
    std::map<int, int> subcoolerIndex; // SUBCOOLER ordinal -> index in the system
    std::vector<std::string> subcoolersOnCondenser; // with no CW-LOOP of their own
    for (int k = 0; k < kListLength; ++k) {
        const int g = code(v, S::SUCTION_GROUPS + k);
        if (g == 0)
            continue;
        const WordView* w = referenced(bdl::Cmd::SUCTION_GROUP, "SUCTION-GROUP", g, user, "SUCTION-GROUPS");
        // A group repeated in the same system's list is skipped before it is counted below, so the
        // message about two systems comes up only when another system has listed it.
        if (!w || groupIndex.contains(g))
            continue;
        if (++taken_[{bdl::Cmd::SUCTION_GROUP, g}] > 1)
            problem("ERROR: SUCTION-GROUP " + name(*w) + " is on two REFG-SYSTEMs.");
        namespace K = P::SUCTION_GROUP;
        SuctionGroup group;
        group.name = name(*w);
        group.suctionTemperature = celsius(numberOr(*w, K::SUCTION_T, 20.0));
        for (int j = 0; j < kListLength; ++j) {
            const int c = code(*w, K::REFG_CIRCUITS + j);
            if (c == 0)
                continue;
            const WordView* rc =
                referenced(bdl::Cmd::REFG_CIRCUIT, "REFG-CIRCUIT", c, "SUCTION-GROUP " + group.name, "REFG-CIRCUITS");
            if (!rc)
                continue;
            // taken_ lasts across systems, so a circuit's second listing is caught whichever
            // system or group holds it. Without this its case load would count twice.
            if (++taken_[{bdl::Cmd::REFG_CIRCUIT, c}] > 1)
                problem("ERROR: REFG-CIRCUIT " + name(*rc) + " is on two suction groups.");
            namespace R = P::REFG_CIRCUIT;
            RefrigerationCircuit circuit;
            circuit.name = name(*rc);
            const std::string cu = "REFG-CIRCUIT " + circuit.name;
            // CASE-LOAD is in Btu/h, unlike the capacities in MBtu/h above: 12000 becomes about
            // 3517 W.
            circuit.caseLoad = numberOr(*rc, R::CASE_LOAD, 0.0) * kBtuPerHour;
            if (!(circuit.caseLoad > 0))
                problem("ERROR: " + cu + ": no CASE-LOAD given.");
            // A circuit with no CASE-SCHEDULE keeps its schedule empty. When the lookup fails,
            // loadsSchedule has added the problem line itself, and that line keeps the system out.
            if (const int sch = code(*rc, R::CASE_SCHEDULE); sch != 0) {
                if (auto h = loadsSchedule(file_, loads_, sch, cu + " CASE-SCHEDULE", out_.problems))
                    circuit.schedule = std::move(*h);
            }
            circuit.suctionTemperature = celsius(numberOr(*rc, R::SUCTION_T, 20.0));
            circuit.caseFanPower = std::max(0.0, numberOr(*rc, R::CASE_FAN_KW, 0.0)) * 1000.0;
            circuit.defrostPower = std::max(0.0, numberOr(*rc, R::DEFROST_KW, 0.0)) * 1000.0;
            circuit.meter = meter(*rc, R::ELEC_METER, systemMeter, cu);
            // The mapped space counts from 1 and is checked against the loads results before it is
            // stored from 0: a zone mapped to space 7 gives zoneSpace 6.
            if (const int zone = code(*rc, R::ZONE); zone != 0) {
                const int space = zoneSpace_ ? zoneSpace_(zone) : 0;
                if (space < 1 || std::size_t(space) > loads_.spaces.size())
                    problem("ERROR: " + cu + ": its ZONE names no zone whose space the loads part took.");
                else
                    circuit.zoneSpace = std::size_t(space - 1);
            }
            if (const int sub = code(*rc, R::SUBCOOLER); sub != 0)
                if (const WordView* sc = referenced(bdl::Cmd::SUBCOOLER, "SUBCOOLER", sub, cu, "SUBCOOLER")) {
                    // A subcooler serving several circuits of the system is one.
                    if (!subcoolerIndex.contains(sub)) {
                        namespace U = P::SUBCOOLER;
                        RefrigerationSubcooler cooler;
                        cooler.name = name(*sc);
                        cooler.effectiveness = numberOr(*sc, U::EFFECTIVENESS, 0.7);
                        cooler.capacity = std::max(0.0, numberOr(*sc, U::CAPACITY, 0.0)) * kMegaBtuPerHour;
                        if (const int loop = code(*sc, U::CW_LOOP); loop != 0 && loopType(loop) != C::LOOP_TYPE_CW)
                            problem("ERROR: SUBCOOLER " + cooler.name +
                                ": its CW-LOOP is not a condenser-water (CW) loop of the data.");
                        else if (loop == 0)
                            subcoolersOnCondenser.push_back(cooler.name);
                        // The index is read before the push, so it is the place the subcooler is
                        // about to take. Later circuits naming the same SUBCOOLER find it here and
                        // share that one entry.
                        subcoolerIndex[sub] = int(s.subcoolers.size());
                        s.subcoolers.push_back(std::move(cooler));
                    }
                    circuit.subcooler = subcoolerIndex[sub];
                }
            // Circuits of all groups lie in one list of the system and a group holds their
            // indices. The index must be taken before the circuit is added: if the first group has
            // two circuits, 0 and 1, the second group's first is 2.
            group.circuits.push_back(s.circuits.size());
            s.circuits.push_back(std::move(circuit));
        }
        groupIndex[g] = s.groups.size();
        s.groups.push_back(std::move(group));
    }
    // Also reached when the listed groups could not be found, since those were skipped above.
    if (s.groups.empty())
        problem("ERROR: " + user + ": no SUCTION-GROUPS given.");
    // A subcooler's water is its CW-LOOP's, or its system's condenser's.
    if (!s.condenser.waterCooled)
        for (const std::string& sc : subcoolersOnCondenser)
            problem("ERROR: SUBCOOLER " + sc + ": no CW-LOOP given, and the CONDENSER of " + user +
                " is air-cooled: the subcooler needs condenser water.");
    // The compressors: those the list names, else those on its groups.
    std::vector<int> compressors;
    for (int k = 0; k < kListLength; ++k)
        if (const int c = code(v, S::COMPRESSORS + k); c != 0)
            compressors.push_back(c);
    // A compressor naming no SUCTION-GROUP reads as 0, which is never a key of groupIndex, so it
    // is not picked up here. The +1 turns the list index back into an ordinal for referenced().
    if (compressors.empty())
        for (std::size_t k = 0; k < of(bdl::Cmd::COMPRESSOR).size(); ++k)
            if (groupIndex.contains(code(of(bdl::Cmd::COMPRESSOR)[k], P::COMPRESSOR::SUCTION_GROUP)))
                compressors.push_back(int(k) + 1);
    for (const int c : compressors) {
        const WordView* w = referenced(bdl::Cmd::COMPRESSOR, "COMPRESSOR", c, user, "COMPRESSORS");
        if (!w)
            continue;
        namespace K = P::COMPRESSOR;
        RefrigerationCompressor comp;
        comp.name = name(*w);
        // A compressor from the system's own COMPRESSORS list may name a group of another system.
        // It is refused, because comp.group has to be an index into this system's groups.
        const int g = code(*w, K::SUCTION_GROUP);
        const auto at = groupIndex.find(g);
        if (at == groupIndex.end()) {
            problem("ERROR: COMPRESSOR " + comp.name + ": its SUCTION-GROUP is not one of the SUCTION-GROUPS of " +
                user + ".");
            continue;
        }
        comp.group = at->second;
        comp.number = whole(*w, K::NUMBER, 1);
        // In Btu/h, as the case loads are, not in MBtu/h like the condenser's capacity.
        comp.capacity = std::max(0.0, numberOr(*w, K::CAPACITY, 0.0)) * kBtuPerHour;
        comp.electricInputRatio = numberOr(*w, K::ELEC_INPUT_RATIO, 0.5);
        comp.meter = meter(*w, K::ELEC_METER, systemMeter, "COMPRESSOR " + comp.name);
        s.compressors.push_back(std::move(comp));
    }
    // Any line added since the start, by a component or by a lookup inside another method, drops
    // the whole system, so no half-read system reaches the engine.
    if (out_.problems.size() == before)
        out_.systems.push_back(std::move(s));
}

// Checks everything first and only then adds to the hourly series, so a refused load leaves no
// part behind. The loop's type picks the series, in W, and loads sharing a loop or a series add
// up.
void Translator::processLoad(const WordView& v)
{
    namespace K = P::PROCESS_LOAD;
    const std::string user = "PROCESS-LOAD " + name(v);
    const std::size_t before = out_.problems.size();
    const bool process = code(v, K::TYPE) == C::PROCESS_LOAD_TYPE_PROCESS;
    // The loop it draws on: the domestic hot water unless it names another.
    const int loop = code(v, K::CIRCULATION_LOOP);
    // Type 0 can therefore only mean a named loop that the data lack; an omitted loop counts as
    // DHW.
    const int type = loop != 0 ? loopType(loop) : C::LOOP_TYPE_DHW;
    const bool heats = type == C::LOOP_TYPE_HW || type == C::LOOP_TYPE_PIPE2_HEAT || type == C::LOOP_TYPE_STEAM ||
        type == C::LOOP_TYPE_HTREC;
    const bool cools = type == C::LOOP_TYPE_CHW || type == C::LOOP_TYPE_PIPE2;
    const bool rejects = type == C::LOOP_TYPE_CW || type == C::LOOP_TYPE_WLHP;
    if (type == 0)
        problem("ERROR: " + user + ": its CIRCULATION-LOOP names no CIRCULATION-LOOP of the data.");
    else if (!process && type != C::LOOP_TYPE_DHW && !heats)
        problem("ERROR: " + user +
            ": a DOM-HOT-WATER load draws hot water; its CIRCULATION-LOOP must be a loop that heats (DHW, HW, "
            "PIPE2-HEAT, STEAM, HTREC), not one that cools (CHW, PIPE2, CW, WLHP): name one of those or leave it "
            "out for the DHW loop; a heat load on that loop is a TYPE PROCESS.");
    else if (type != C::LOOP_TYPE_DHW && !heats && !cools && !rejects)
        problem("ERROR: " + user + ": its CIRCULATION-LOOP's TYPE (code " + std::to_string(type) +
            ") is not one of the list.");
    // Tested apart from the chain above, because a PROCESS on a cooling or rejecting loop is
    // accepted there but may not have a recirculation flow.
    const double recirculation = numberOr(v, K::RECIRC_FLOW, 0.0) * kGpm;
    if (recirculation > 0 && type != C::LOOP_TYPE_DHW && !heats)
        problem("ERROR: " + user +
            ": RECIRC-FLOW circulates hot water; its CIRCULATION-LOOP must be a loop that heats (DHW, HW, "
            "PIPE2-HEAT, STEAM, HTREC): name one of those, or leave RECIRC-FLOW "
            "out.");
    const double load = numberOr(v, K::PROCESS_LOAD, 0.0) * kMegaBtuPerHour;
    const double flow = numberOr(v, K::PROCESS_FLOW, 0.0) * kGpm;
    const double temperature = celsius(numberOr(v, K::PROCESS_T, 120.0));
    // On a water-loop heat pumps' loop a process may take heat as well as add it.
    if ((load < 0 && type != C::LOOP_TYPE_WLHP) || flow < 0 || recirculation < 0)
        problem("ERROR: " + user +
            ": PROCESS-LOAD, PROCESS-FLOW and RECIRC-FLOW must not be negative (a PROCESS-LOAD may on a WLHP loop, "
            "where it takes heat from the loop's water).");
    // The type test must stand before loopSetpoint, which reads the loop's record without checking
    // that it exists. The case matters because the condenser loop's heat is not clamped below, and
    // a cooler return would add negative heat.
    if (flow > 0 && type == C::LOOP_TYPE_CW && !(temperature > loopSetpoint(loop, type)))
        problem("ERROR: " + user +
            ": its PROCESS-FLOW returns to the condenser-water (CW) loop at a PROCESS-T not above the loop's water; "
            "the towers only reject heat: give a PROCESS-T above the loop's DESIGN-COOL-T, or put a process warmed by "
            "the condenser heat on a heat-recovery (HTREC) loop.");
    std::vector<double> schedule;
    if (const int sch = code(v, K::PROCESS_SCH); sch != 0) {
        if (auto h = loadsSchedule(file_, loads_, sch, user + " PROCESS-SCH", out_.problems))
            schedule = std::move(*h);
    }
    if (out_.problems.size() != before)
        return;
    const std::size_t hours = weather_.hours.size();
    // Without a schedule the load runs in full every hour. Hours past a schedule's end count as 0,
    // and negative fractions are raised to 0.
    const auto fraction = [&](std::size_t h) {
        return schedule.empty() ? 1.0 : h < schedule.size() ? std::max(0.0, schedule[h]) : 0.0;
    };
    // The recirculation loop loses its flow's heat over the design drop of
    // its return, every hour.
    const double circulating = recirculation * kWaterRhoCp * kRecirculationDrop;
    // A PROCESS on the DHW loop is also treated as drawn water: its flow is heated from the mains,
    // not from a loop return.
    if (type == C::LOOP_TYPE_DHW || !process) {
        // Hot water drawn: heated from the mains, by the water heaters on the
        // DHW loop, by the plant's hot water on another loop that heats.
        if (mains_.empty())
            mains_ = mainsTemperature(weather_);
        std::vector<double>& out = type == C::LOOP_TYPE_DHW ? out_.processHotWater : out_.processHeating;
        // Grows the series if needed but never shortens it, so what earlier loads added stays.
        out.resize(std::max(out.size(), mains_.size()), 0.0);
        // The clamp keeps mains water warmer than PROCESS-T from giving negative heat. For
        // example, 2 gpm to 120 F (48.9 C) from mains at 10 C is 2 x 263 W/K x 38.9 K, about 20.5
        // kW before the schedule.
        for (std::size_t h = 0; h < mains_.size(); ++h)
            out[h] += fraction(h) * (load + flow * kWaterRhoCp * std::max(0.0, temperature - mains_[h])) + circulating;
        return;
    }
    // On a plant loop the process takes the loop's supply and returns its
    // flow at PROCESS-T.
    const double supply = loopSetpoint(loop, type);
    // For condenser and heat pump loops the index is the loop's ordinal, and the entry is created
    // by the first load on that loop.
    std::vector<double>& out = heats ? out_.processHeating
        : cools                      ? out_.processCooling
        : type == C::LOOP_TYPE_CW    ? out_.processCondenserLoop[loop]
                                     : out_.processWaterLoop[loop];
    out.resize(std::max(out.size(), hours), 0.0);
    for (std::size_t h = 0; h < hours; ++h) {
        // The sign of the difference follows the loop. A heating loop gives heat when the return
        // is colder: 1 gpm supplied at 180 F and returned at 120 F takes about 8.8 kW. A cooling
        // loop is loaded when the return is warmer. The last branch is not clamped, so on a WLHP
        // loop a colder return takes heat out.
        if (heats)
            out[h] += fraction(h) * (load + flow * kWaterRhoCp * std::max(0.0, supply - temperature)) + circulating;
        else if (cools)
            out[h] += fraction(h) * (load + flow * kWaterRhoCp * std::max(0.0, temperature - supply));
        else // heat added to the loop's water, on a WLHP loop either way
            out[h] += fraction(h) * (load + flow * kWaterRhoCp * (temperature - supply));
    }
}

// Requires that loopType() gave a nonzero type for this ordinal, since neither the count nor the
// record's place is checked again here.
double Translator::loopSetpoint(int ordinal, int type) const
{
    const auto& ps = file_.plant.sections;
    const std::size_t length = ps[1].data.size() / std::size_t(ps[1].count);
    const WordView loop(ps[1].data.subspan(std::size_t(ordinal - 1) * length, length));
    constexpr int plantValue = stdfile::plantblock::kFirstValueWord - stdfile::plantblock::kFirstValuePosition;
    // Follows the same rule for unset words as number(), but with the plant blocks' own offset,
    // which is why number() is not used.
    const auto at = [&](int position, double fallback) {
        const std::int32_t w = loop.word(plantValue + position);
        const double x = w == 0 || bdlkey::isMarkerWord(w) ? fallback : double(std::bit_cast<float>(w));
        return std::isfinite(x) ? x : fallback;
    };
    if (type == C::LOOP_TYPE_HTREC)
        return celsius(at(P::CIRCULATION_LOOP::HEAT_SETPT_T, 105.0));
    if (type == C::LOOP_TYPE_HW || type == C::LOOP_TYPE_PIPE2_HEAT || type == C::LOOP_TYPE_STEAM)
        return celsius(at(P::CIRCULATION_LOOP::HEAT_SETPT_T, 180.0));
    if (type == C::LOOP_TYPE_CHW || type == C::LOOP_TYPE_PIPE2)
        return celsius(at(P::CIRCULATION_LOOP::COOL_SETPT_T, 44.0));
    // A condenser-water or heat pumps' loop: its design (highest) water.
    return celsius(at(P::CIRCULATION_LOOP::DESIGN_COOL_T, type == C::LOOP_TYPE_WLHP ? 90.0 : 85.0));
}

StdRefrigeration Translator::run()
{
    const auto& ps = file_.plant.sections;
    // Data without a plant or without this section are no error: the result is simply empty.
    if (!file_.plant.present || ps.size() <= std::size_t(stdfile::kRefrigerationSection))
        return std::move(out_);
    const stdfile::Section& section = ps[stdfile::kRefrigerationSection];
    if (section.count <= 0)
        return std::move(out_);
    const std::size_t length = std::size_t(B::kWords);
    // Stops before a record that would run past the data, so a count larger than the words present
    // gives fewer blocks and no read beyond the end.
    for (std::size_t k = 0; k < std::size_t(section.count) && (k + 1) * length <= section.data.size(); ++k) {
        const WordView b(section.data.subspan(k * length, length));
        // Blocks keep their order in the file within each command; referenced() depends on this
        // when it takes ordinal n as element n - 1.
        blocks_[b.i(B::Command)].push_back(b);
    }
    for (const WordView& p : of(bdl::Cmd::PROCESS_LOAD))
        processLoad(p);
    for (const WordView& v : of(bdl::Cmd::REFG_SYSTEM))
        system(v);
    // Every refrigeration component belongs to a system: one no system
    // reaches would be left out of the run.
    for (const auto& c : stdfile::refgcommand::kAll) {
        // Process loads and systems are starting points that nothing refers to, so they would
        // never be in used_. The check has to follow the pass over the systems, which fills used_.
        if (c.kind == bdl::Cmd::PROCESS_LOAD || c.kind == bdl::Cmd::REFG_SYSTEM)
            continue;
        const auto& list = of(c.kind);
        for (std::size_t k = 0; k < list.size(); ++k)
            if (!used_.contains({c.kind, int(k) + 1}))
                problem("ERROR: " + std::string(c.name) + " " + name(list[k]) +
                    " belongs to no REFG-SYSTEM; this engine simulates refrigeration by systems.");
    }
    return std::move(out_);
}

} // namespace

StdRefrigeration refrigerationFromStd(const stdfile::StdFile& file, const LoadsResults& loads,
    const WeatherYear& weather, const std::function<int(int)>& zoneSpace)
{
    return Translator(file, loads, weather, zoneSpace).run();
}

// Burch and Christensen (NREL 2007), in F: T = Tavg + 6 + ratio x dT / 2 x
// sin(0.986 (day - 15 - lag) - 90 degrees), ratio = 0.4 + 0.01 (Tavg - 44),
// lag = 35 - (Tavg - 44) days, Tavg the annual mean outdoor temperature and
// dT the warmest less the coldest monthly mean.
std::vector<double> mainsTemperature(const WeatherYear& weather)
{
    const std::size_t hours = weather.hours.size();
    std::vector<double> out(hours, 0.0);
    if (hours == 0)
        return out;
    std::array<double, 12> sum{}, count{};
    double total = 0;
    for (const WeatherHour& w : weather.hours) {
        // A month outside 1 to 12 is counted in the nearest one, which keeps the index inside the
        // arrays.
        const std::size_t m = std::size_t(std::clamp(w.month, 1, 12) - 1);
        sum[m] += w.dryBulb;
        count[m] += 1;
        total += w.dryBulb;
    }
    // Start values that any real mean replaces. Months without hours are passed over, so a short
    // run compares only the months it has; with a single month the spread is 0 and the mains stay
    // at the mean plus 6 F.
    double warm = -1e9, cold = 1e9;
    for (std::size_t m = 0; m < 12; ++m)
        if (count[m] > 0) {
            warm = std::max(warm, sum[m] / count[m]);
            cold = std::min(cold, sum[m] / count[m]);
        }
    const double mean = total / double(hours) * 1.8 + 32.0; // F
    // A difference of temperatures, so it is scaled without the 32.
    const double spread = (warm - cold) * 1.8; // F
    // With a mean of 54 F the ratio is 0.5 and the lag 25 days. If the spread is 40 F, the swing
    // is 10 F, and on day 40 the sine is -1, so the mains are at 54 + 6 - 10 = 50 F, or 10 C.
    const double ratio = 0.4 + 0.01 * (mean - 44.0), lag = 35.0 - (mean - 44.0);
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    for (std::size_t h = 0; h < hours; ++h) {
        // The integer division gives all 24 hours of a day one value. Days count from the start of
        // the series, not from the date of its hours.
        const double day = double(h / 24 + 1);
        const double f = mean + 6.0 + ratio * spread / 2.0 * std::sin((0.986 * (day - 15.0 - lag) - 90.0) * kDegree);
        out[h] = celsius(f);
    }
    return out;
}

// Adds an hourly series in W to the meter of each compressor, circuit and condenser that has one.
// Systems in the model and in the results are matched by index, so both must be in the same order.
void refrigerationOnMeters(MeterTree& tree, const HvacModel& model, const HvacRunResults& results)
{
    // A meter index outside the tree is passed over without a message; -1 is the usual case.
    const auto put = [&](int meter, const std::string& what, EndUse use, std::vector<double> watts) {
        if (meter < 0 || std::size_t(meter) >= tree.meters.size())
            return;
        tree.meters[std::size_t(meter)].machines.push_back({what, use, std::move(watts)});
    };
    for (std::size_t k = 0; k < model.refrigeration.size() && k < results.refrigeration.size(); ++k) {
        const RefrigerationSystem& s = model.refrigeration[k];
        const RefrigerationResults& r = results.refrigeration[k];
        for (std::size_t c = 0; c < s.compressors.size() && c < r.compressorShare.size(); ++c) {
            const RefrigerationCompressor& comp = s.compressors[c];
            if (comp.meter < 0 || comp.group >= r.groupPower.size())
                continue;
            // A copy, because the group's power is shared by its compressors and each scales it by
            // its own share: at a share of 0.25, an hour of 8000 W puts 2000 W on this meter.
            std::vector<double> w(r.groupPower[comp.group]);
            for (double& x : w)
                x *= r.compressorShare[c];
            put(comp.meter, "COMPRESSOR " + comp.name, EndUse::refrigeration, std::move(w));
        }
        // A circuit's fans and average defrost power are the same every hour; caseElectric is used
        // only for its number of hours.
        for (const RefrigerationCircuit& c : s.circuits)
            if (c.meter >= 0)
                put(c.meter, "REFG-CIRCUIT " + c.name, EndUse::refrigeration,
                    std::vector<double>(r.caseElectric.size(), c.caseFanPower + c.defrostPower * kDefrostFraction));
        if (s.condenser.meter >= 0)
            put(s.condenser.meter, "CONDENSER " + s.condenser.name, EndUse::heatRejection, r.condenserFan);
    }
}

std::vector<std::string> refrigerationLines(const HvacModel& model, const HvacRunResults& results)
{
    std::vector<std::string> out;
    // snprintf cuts the text to fit this buffer, so a very long system name shortens the line and
    // does not overrun it.
    char line[320];
    for (std::size_t k = 0; k < model.refrigeration.size() && k < results.refrigeration.size(); ++k) {
        const RefrigerationResults& r = results.refrigeration[k];
        std::snprintf(line, sizeof line,
            "REFG-SYSTEM %s: CASES %.0f KWH, COMPRESSORS %.0f KWH, CASE FANS AND DEFROST %.0f KWH, CONDENSER FAN "
            "%.0f KWH, RECLAIMED %.0f KWH, %d HOURS UNMET",
            model.refrigeration[k].name.c_str(), r.annualEvaporator / 1000.0, r.annualCompressor / 1000.0,
            r.annualCaseElectric / 1000.0, r.annualCondenserFan / 1000.0, r.annualReclaimed / 1000.0, r.unmetHours);
        out.emplace_back(line);
    }
    return out;
}

} // namespace zefsim::engine
