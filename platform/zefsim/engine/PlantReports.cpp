/*
 * Turns the central plant's data and its run's hourly results into numeric report records, and the
 * plant's named parts into key objects. addPlantReports writes the building's source energy and
 * cooling peak first, then the loops and machines of the central plant, and then those of each
 * further loop's plant through the same helpers. The helpers share no state but the writer, and
 * each hands writeRecord a list of numbers in which a value's place is its word in the record.
 * Model and results are matched by index, so both must keep the same order of machines and
 * systems. The run must be finished before the reports are written, while the key objects need the
 * model alone.
 */
#include "PlantReports.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>
#include <string>

#include "PhysicalConstants.h"
#include "ResultFileWriter.h"
#include "StdUnits.h"

namespace zefsim::engine {
namespace {

constexpr double kWaterRhoCp = constants::kSizingWaterDensity * constants::kSizingWaterSpecificHeat; // J/(m3 K)
// Nominal temperature differences that turn a capacity into a water flow when no design flow is
// known. With water at roughly 4.18e6 J/(m3 K), 1 MW at a 5.56 K rise needs about 0.043 m3/s.
constexpr double kChilledWaterRise = 5.56, kHotWaterDrop = 11.1, kCondenserRise = 5.56; // K
constexpr double kBtuPerKwh = constants::kBtuPerWh * 1e3;
using stdunits::kSquareFoot;

// Each value is the mean power of one hour, so the plain sum is Wh: three hours at 2000 W give 6
// kWh. A series with another time step would need its step length here.
double kwh(std::span<const double> watts) { return std::accumulate(watts.begin(), watts.end(), 0.0) / 1e3; }

// The heat the condenser water carried to the towers each hour: the
// chillers' and the other equipment's.
std::vector<double> condenserWaterHeat(const PlantResults& r)
{
    std::vector<double> heat(r.condenserHeat);
    // The two series may differ in length, or one may be empty. Growing to the longer one keeps
    // the loop below within bounds and leaves the added hours at zero before the other heat goes
    // in.
    heat.resize(std::max(heat.size(), r.otherCondenserHeat.size()), 0.0);
    for (std::size_t h = 0; h < r.otherCondenserHeat.size(); ++h)
        heat[h] += r.otherCondenserHeat[h];
    return heat;
}

double peakOf(std::span<const double> watts)
{
    // max_element returns the end iterator for an empty series, which must not be dereferenced;
    // such a series has a peak of 0.
    return watts.empty() ? 0.0 : *std::max_element(watts.begin(), watts.end());
}

// One table-1 (or `table`) record of numbers for a named instance.
void writeRecord(ReportFileWriter& w, int report, const char* title, const std::string& name,
    const std::vector<double>& words, int table = 1, int integerWord = 0)
{
    // integerWord counts from 1, so its default 0 matches no word and all are written as floats.
    // The chosen word is cut to a whole number, not rounded. The zeros callers pass hold their
    // places: dropping one would shift every later word.
    const int instance = w.beginReport(report, title, name);
    w.restartRecord(instance);
    std::vector<Word> record;
    for (std::size_t i = 0; i < words.size(); ++i)
        record.push_back(int(i) + 1 == integerWord ? intWord(static_cast<int32_t>(words[i]))
                                                   : floatWord(static_cast<float>(words[i])));
    w.dataRecord(instance, table, record);
    w.endRecord(instance);
}

double designPowerOr0(const Pump& p)
{
    try {
        return p.designPower();
    } catch (const std::invalid_argument&) {
        return 0.0; // a pump without its data draws nothing in the run either
    }
}

void addLoops(ReportFileWriter& w, const CentralPlant& plant, const PlantResults& r)
{
    double cooling = 0, heating = 0;
    for (const Chiller& c : plant.chillers)
        cooling += c.referenceCapacity;
    for (const Boiler& b : plant.boilers)
        heating += b.capacity;
    const double cpWater = constants::kSizingWaterSpecificHeat / 1e3;
    // A design flow given on the pump wins; otherwise the flow is the one that carries the
    // capacity at the nominal temperature difference.
    const auto flowOf = [](const Pump& p, double capacity, double rise) {
        return p.designFlow > 0 ? p.designFlow : capacity / (kWaterRhoCp * rise);
    };
    // A loop is reported only when it has both machines to serve it and a name, as the name
    // identifies the record.
    if (!plant.chillers.empty() && !plant.chilledWaterLoop.empty())
        writeRecord(w, kLoopReport, "CIRCULATION LOOP", plant.chilledWaterLoop,
            {0.0, cooling / 1e3, flowOf(plant.chilledWaterPump, cooling, kChilledWaterRise),
                plant.chilledWaterPump.head, kwh(r.coolingDemand), 0.0, peakOf(r.coolingDemand) / 1e3,
                double(r.coolingUnmetHours), 0.0, cpWater});
    if ((!plant.chillers.empty() || plant.otherCondenserDesign > 0) && !plant.condenserLoop.empty()) {
        const std::vector<double> rejected = condenserWaterHeat(r);
        writeRecord(w, kLoopReport, "CIRCULATION LOOP", plant.condenserLoop,
            {0.0, plant.tower.designHeat / 1e3, flowOf(plant.condenserPump, plant.tower.designHeat, kCondenserRise),
                plant.condenserPump.head, kwh(rejected), 0.0, peakOf(rejected) / 1e3, 0.0, 0.0, cpWater});
    }
    if (!plant.boilers.empty() && !plant.hotWaterLoop.empty()) {
        std::vector<double> load(r.heatingDemand.size());
        // The boilers' loop carries the coils' heat plus the absorption chillers' heat, less the
        // part of the latter met elsewhere: 50 kW + 30 kW - 10 kW gives 70 kW. The absorber series
        // may be shorter than the demand or empty, and its absent hours count as zero.
        for (std::size_t h = 0; h < load.size(); ++h)
            load[h] = r.heatingDemand[h] + (h < r.absorberHeat.size() ? r.absorberHeat[h] : 0.0) -
                (h < r.absorberHeatElsewhere.size() ? r.absorberHeatElsewhere[h] : 0.0);
        // Heating capacity goes in as a negative number in the first word, where the cooling loops
        // put their capacity as a positive second word. The load's sum likewise moves from the
        // fifth word to the sixth.
        writeRecord(w, kLoopReport, "CIRCULATION LOOP", plant.hotWaterLoop,
            {-heating / 1e3, 0.0, flowOf(plant.hotWaterPump, heating, kHotWaterDrop), plant.hotWaterPump.head, 0.0,
                kwh(load), peakOf(load) / 1e3, double(r.heatingUnmetHours), 0.0, cpWater});
    }
}

// The heat pumps' water loops: the systems on one loop summed hour by hour.
void addWaterLoops(ReportFileWriter& w, const HvacModel& model, const HvacRunResults& results)
{
    struct Loop
    {
        std::string name;
        double flow = 0, head = 0;
        std::vector<double> net; // W into the loop (negative: taken from it)
    };
    std::vector<Loop> loops;
    for (std::size_t k = 0; k < model.zonal.size() && k < results.zonal.size(); ++k) {
        const ZonalSystem& z = model.zonal[k];
        // A system without a loop name is left out here together with its loop parts.
        if (z.loopName.empty())
            continue;
        // A system on several loops (ZonalSystem::loopParts): each loop its own units' heat.
        const std::vector<std::vector<double>>& parts = results.zonal[k].loopPartHeat;
        // A system with no parts still takes one pass, which uses its whole loopHeat.
        for (std::size_t p = 0; p < std::max<std::size_t>(1, parts.size()); ++p) {
            // Part 0 is the system's own loop, and part p above 0 is loopParts[p - 1]; a null
            // pointer stands for the system's own loop.
            const ZonalSystem::LoopPart* part = p > 0 && p <= z.loopParts.size() ? &z.loopParts[p - 1] : nullptr;
            const std::string& name = part ? part->name : z.loopName;
            auto it = std::ranges::find_if(loops, [&](const Loop& l) { return l.name == name; });
            if (it == loops.end())
                it = loops.insert(loops.end(), Loop{name, 0.0, 0.0, {}});
            // Flows of the systems on one loop add up, while the head is the largest that any of
            // them asks for.
            it->flow += part ? part->flow : z.loopFlow;
            it->head = std::max(it->head, part ? part->head : z.loopHead);
            const std::vector<double>& heat = parts.empty() ? results.zonal[k].loopHeat : parts[p];
            if (it->net.size() < heat.size())
                it->net.resize(heat.size(), 0.0);
            for (std::size_t h = 0; h < heat.size(); ++h)
                it->net[h] += heat[h];
        }
    }
    const double cpWater = constants::kSizingWaterSpecificHeat / 1e3;
    for (const Loop& l : loops) {
        double rejected = 0, madeUp = 0, peakRejected = 0, peakMadeUp = 0;
        // The split into rejected and made-up heat comes after the systems are summed, so they
        // offset each other within an hour: +5 kW and -3 kW leave 2 kW rejected and nothing made
        // up. The peaks start at 0, so a loop that only gains heat has no make-up peak.
        for (double q : l.net) {
            rejected += std::max(0.0, q);
            madeUp += std::max(0.0, -q);
            peakRejected = std::max(peakRejected, q);
            peakMadeUp = std::max(peakMadeUp, -q);
        }
        writeRecord(w, kWaterLoopReport, "WATER-LOOP HEAT PUMP LOOP", l.name,
            {-peakMadeUp / 1e3, peakRejected / 1e3, l.flow, l.head, rejected / 1e3, madeUp / 1e3,
                std::max(peakRejected, peakMadeUp) / 1e3, 0.0, 0.0, cpWater});
    }
}

void addChillers(ReportFileWriter& w, const CentralPlant& plant, const PlantResults& r)
{
    for (std::size_t k = 0; k < plant.chillers.size(); ++k) {
        const Chiller& c = plant.chillers[k];
        // A chiller without a result entry is still reported, with its design data and default
        // totals.
        const MachineTotals t = k < r.chillers.size() ? r.chillers[k] : MachineTotals{};
        const double flow = c.referenceCapacity / (kWaterRhoCp * kChilledWaterRise);
        // Every drive other than electric takes the second layout, which has words for heat input
        // and fuel. For an electric chiller the input ratio is the inverse of its COP, 0.2 at a
        // COP of 5, and 0 when no COP is set.
        if (c.drive == ChillerDrive::electric)
            writeRecord(w, kElectricChillerReport, "ELECTRIC CHILLER", c.name,
                {0.0, 0.0, c.referenceCapacity / 1e3, flow, c.referenceCop > 0 ? 1.0 / c.referenceCop : 0.0, 0.0,
                    t.delivered / 1e3, t.electric / 1e3, t.peak / 1e3, double(t.hoursAtCapacity)});
        else
            writeRecord(w, kHeatDrivenChillerReport, "ABSORPTION OR ENGINE CHILLER", c.name,
                {0.0, 0.0, c.referenceCapacity / 1e3, flow, c.electricInputRatio, c.heatInputRatio,
                    c.electricInputRatio * c.referenceCapacity / 1e3, t.delivered / 1e3, t.electric / 1e3, t.fuel / 1e3,
                    t.peak / 1e3, double(t.hoursAtCapacity)});
    }
}

void addBoilers(ReportFileWriter& w, const CentralPlant& plant, const PlantResults& r)
{
    for (std::size_t k = 0; k < plant.boilers.size(); ++k) {
        const Boiler& b = plant.boilers[k];
        const MachineTotals t = k < r.boilers.size() ? r.boilers[k] : MachineTotals{};
        // Input per unit of heat delivered: an efficiency of 0.8 gives 1.25. It goes in the
        // electricity word for an electric boiler and in the fuel word otherwise, where the
        // electricity word holds the boiler's own electric ratio.
        const double inputRatio = b.efficiency > 0 ? 1.0 / b.efficiency : 0.0;
        writeRecord(w, kBoilerReport, "BOILER", b.name,
            {0.0, 0.0, -b.capacity / 1e3, b.capacity / (kWaterRhoCp * kHotWaterDrop),
                b.electric() ? inputRatio : b.electricInputRatio, b.electric() ? 0.0 : inputRatio,
                b.auxiliaryPower / 1e3, t.delivered / 1e3, t.fuel / 1e3, t.electric / 1e3, t.peak / 1e3,
                double(t.hoursAtCapacity)});
    }
}

void addPumpsAndTower(ReportFileWriter& w, const CentralPlant& plant, const PlantResults& r)
{
    const bool chillers = !plant.chillers.empty();
    // The condenser water runs for the chillers or for the other equipment
    // on it (refrigeration, process loads).
    const bool condenser = chillers || plant.otherCondenserDesign > 0;
    // A null entry stands for a pump whose water does not run in this plant; it is skipped below,
    // as is a pump without a name.
    for (const Pump* p : {chillers ? &plant.chilledWaterPump : nullptr, condenser ? &plant.condenserPump : nullptr,
             plant.boilers.empty() ? nullptr : &plant.hotWaterPump}) {
        if (!p || p->name.empty())
            continue;
        writeRecord(w, kPumpTowerReport, "PUMPS AND COOLING TOWERS", p->name,
            {1.0, p->designFlow, p->head, 0.0, designPowerOr0(*p) / 1e3, p->efficiency, p->motorEfficiency}, 1, 1);
    }
    if (condenser && !plant.tower.name.empty()) {
        const CoolingTower& t = plant.tower;
        // The tower shares the pumps' report but goes in table 2, with its third word written as
        // an integer.
        writeRecord(w, kPumpTowerReport, "PUMPS AND COOLING TOWERS", t.name,
            {t.designHeat / 1e3, t.designHeat / (kWaterRhoCp * kCondenserRise), 1.0, t.fanPower / 1e3, 0.0, 0.0,
                kwh(condenserWaterHeat(r)), r.annualTowerFan / 1e3},
            2, 3);
    }
}

} // namespace

// Sums site and source energy in Btu over all fuels. With 80 kWh purchased, 30 generated and 10
// exported, the source electricity is 80 times the grid factor plus 20, converted to Btu.
SourceEnergy sourceEnergy(const EnergyMeters& meters, double floorArea)
{
    SourceEnergy s;
    const FuelSummary e = meters.summary(Fuel::electricity);
    const double electric = e.annualTotal * kBtuPerKwh; // kWh to Btu
    const double fuel = meters.summary(Fuel::naturalGas).annualTotal; // Btu
    s.site = electric + fuel;
    // Electricity from the grid at its factor; on-site generation used in
    // the building at 1 (what it exports earns no credit).
    s.electricSource = (e.purchased * kElectricSourceFactor + (e.generated - e.exported)) * kBtuPerKwh;
    s.fuelSource = fuel * kGasSourceFactor;
    // The factor table starts at lpg, hence the offset in its index. The fuels from lpg on must
    // stay in the table's order, and a new one needs its own factor there.
    for (int f = static_cast<int>(Fuel::lpg); f < kFuels; ++f) {
        const double other = meters.summary(Fuel(f)).annualTotal; // Btu
        s.site += other;
        s.fuelSource += other * kOtherFuelSourceFactors[f - static_cast<int>(Fuel::lpg)];
    }
    s.source = s.electricSource + s.fuelSource;
    // Dividing the floor area by one square foot's area gives square feet, so the result is Btu
    // per square foot; without a floor area it is 0.
    s.perArea = floorArea > 0 ? s.source / (floorArea / kSquareFoot) : 0.0;
    return s;
}

// Finds the peak of the systems' summed coil loads, not the sum of their separate peaks. Loads of
// 10 and 4 kW in one system and 3 and 8 kW in another total 13 and 12 kW, so the peak is 13 kW in
// hour 1, not 18.
PeakCooling peakCoolingLoad(const HvacRunResults& results)
{
    std::vector<double> total;
    const auto add = [&](const std::vector<double>& v) {
        if (total.size() < v.size())
            total.resize(v.size(), 0.0);
        for (std::size_t h = 0; h < v.size(); ++h)
            total[h] += v[h];
    };
    for (const SystemResults& s : results.singleZone)
        add(s.coolingCoilTotal);
    for (const VavResults& s : results.vav)
        add(s.coolingCoilTotal);
    for (const SystemResults& s : results.zonal)
        add(s.coolingCoilTotal);
    PeakCooling p;
    // The strict comparison keeps the first of equal peak hours. Hours are reported from 1, and
    // with no load above the starting value the defaults of PeakCooling stand.
    for (std::size_t h = 0; h < total.size(); ++h)
        if (total[h] > p.watts) {
            p.watts = total[h];
            p.hour = int(h) + 1;
        }
    return p;
}

void addPlantReports(ReportFileWriter& w, const HvacModel& model, const HvacRunResults& results, double floorArea)
{
    const SourceEnergy s = sourceEnergy(results.meters, floorArea);
    writeRecord(w, kSourceEnergyReport, "BUILDING SOURCE ENERGY", "",
        {s.site, s.electricSource, s.fuelSource, s.source, s.perArea});
    const PeakCooling p = peakCoolingLoad(results);
    writeRecord(w, kPeakLoadsReport, "BUILDING PEAK LOADS", "",
        {p.watts / 1e3, double(p.hour), 0.0, p.watts * constants::kBtuPerWh / 1e3});
    addLoops(w, model.plant, results.plant);
    addWaterLoops(w, model, results);
    addChillers(w, model.plant, results.plant);
    addBoilers(w, model.plant, results.plant);
    addPumpsAndTower(w, model.plant, results.plant);
    // Each further loop's own plant: its loop, machines, pumps and heat rejection.
    for (std::size_t k = 0; k < model.loopPlants.size() && k < results.loopPlants.size(); ++k) {
        const CentralPlant& plant = model.loopPlants[k].plant;
        const PlantResults& r = results.loopPlants[k].plant;
        addLoops(w, plant, r);
        addChillers(w, plant, r);
        addBoilers(w, plant, r);
        addPumpsAndTower(w, plant, r);
    }
}

void addPlantKeyObjects(KeyObjectFileWriter& writer, const HvacModel& model)
{
    using Components = std::vector<KeyObjectFileWriter::Component>;
    const auto add = [&](int keyType, const char* typeName, Components components) {
        // Unnamed parts are dropped here, so the code that collects them need not check names; a
        // type left with no parts is not written.
        std::erase_if(components, [](const KeyObjectFileWriter::Component& c) { return c.name.empty(); });
        if (!components.empty())
            writer.add(keyType, typeName, std::move(components));
    };
    // The lists gather parts from all plants first, so that each type is added once with
    // everything in it.
    Components pumps, loops, machines, heaters, towers;
    // The central plant's, then each further loop's own plant's.
    const auto addPlant = [&](const CentralPlant& plant) {
        if (!plant.chillers.empty()) {
            pumps.push_back({plant.chilledWaterPump.name, 0});
            pumps.push_back({plant.condenserPump.name, 0});
            loops.push_back({plant.chilledWaterLoop, 0});
            loops.push_back({plant.condenserLoop, 0});
            towers.push_back({plant.tower.name, 0});
        }
        if (!plant.boilers.empty()) {
            pumps.push_back({plant.hotWaterPump.name, 0});
            loops.push_back({plant.hotWaterLoop, 0});
        }
        for (const Chiller& c : plant.chillers)
            machines.push_back({c.name, 0});
        for (const Boiler& b : plant.boilers)
            heaters.push_back({b.name, 0});
    };
    addPlant(model.plant);
    for (const LoopPlant& l : model.loopPlants)
        addPlant(l.plant);
    for (const ZonalSystem& z : model.zonal) {
        // Several systems can share a loop, and a plant may have listed it already, so a name goes
        // in only if it is not there yet. This is why the plants are collected before the systems.
        if (!z.loopName.empty() && std::ranges::none_of(loops, [&](const auto& c) { return c.name == z.loopName; }))
            loops.push_back({z.loopName, 0});
        for (const ZonalSystem::LoopPart& part : z.loopParts)
            if (std::ranges::none_of(loops, [&](const auto& c) { return c.name == part.name; }))
                loops.push_back({part.name, 0});
    }
    add(2061, "PUMP", std::move(pumps));
    add(2062, "CIRCULATION-LOOP", std::move(loops));
    add(2063, "CHILLER", std::move(machines));
    add(2064, "BOILER", std::move(heaters));
    add(2066, "HEAT-REJECTION", std::move(towers));
}

} // namespace zefsim::engine
