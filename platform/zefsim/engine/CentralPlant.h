// The central plant serving the air-side systems' water coils: chillers on a
// chilled-water loop with their cooling tower on the condenser loop, boilers
// on a hot-water loop, and the pumps of each loop.
//
// Each hour the loop's demand is shared out in sequence: the first machine
// takes what it can, the next the rest, and what no machine can take is
// unmet. The chillers' condenser water comes from the tower, whose leaving
// temperature depends on the heat the chillers reject: the two are solved
// together by a few fixed-point passes (the tower's leaving water changes the
// chillers' power, which changes the heat). Pumps run while their loop has a
// demand, at the flow fraction of the demand to the loop's capacity
// (variable flow) following their part-load curves; their heat to the water
// is left out.
//
// Absorption chillers on the hot-water loop take their heat from the boilers
// ahead of the coils: when the boilers fall short of it, the absorbers' cooling
// falls in proportion and that part of the cooling is unmet. The boilers'
// input for the absorbers' heat is counted as cooling energy, the rest as
// heating.
//
// Thermal stores (Storage.h) on either loop charge from the machines'
// spare capacity and discharge into the loop's load. An equipment control
// chooses the machines of a loop by the hour's load. A demand limit keeps
// the building's electricity under its maximum by discharging cold storage
// in place of the chillers, then by shedding chiller load.
//
// Chillers that recover heat (PlantLoops.h) give it to the hot-water side
// ahead of the boilers, up to the heat asked; what they recover of their
// condenser heat the tower does not reject. While heat is asked they run with
// their condenser water at the heat-recovery water's return (the supply of
// its reset less its design difference). Heat-pump chillers that do not chill
// in an hour heat on their own after the recovered heat and before the
// boilers. A water economiser (HeatExchangers.h) takes the chilled-water load
// ahead of the chillers in hours the tower's water is cold enough. A ground
// loop (HeatExchangers.h) takes the towers' place.
//
// The hour's chilled-water load is taken in this order: the water economiser
// (its cooling costs only the tower's fan), the stores that discharge first,
// the chillers the equipment control chooses (recovering heat while heat is
// asked, whether they chill the load or charge a store), then the stores
// that discharge after the machines. The hot water's: the heat recovered,
// the hot stores that discharge first, the heat-pump chillers heating on
// their own, the boilers, then the hot stores that discharge after the
// machines. The demand limit counts every chiller's input, the heat-pump
// chillers' included: the heat pumps heat on their own only within what the
// chillers leave of it, and the boilers take the rest.
//
// Each hour, per loop: delivered + unmet = demand (the coils', the process
// load and the pipes' gains or losses), where delivered is what the machines, the
// economiser and the stores gave the load; per store:
// stored(end) = stored(start) + charged - discharged - loss.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "HeatExchangers.h"
#include "Plant.h"
#include "PlantControl.h"
#include "PlantLoops.h"
#include "Storage.h"
#include "Weather.h"

namespace zefsim::engine {

// One machine's year in the plant, Wh (W for the peaks).
struct MachineTotals
{
    double delivered = 0; // cooling or heating delivered
    double electric = 0; // electricity (compressor or boiler auxiliaries and electric heat)
    double fuel = 0; // fuel burnt, or heat taken from the hot-water loop (hot-water absorption)
    double peak = 0; // highest hourly delivery
    int hoursAtCapacity = 0; // hours it ran full with load left over for the machines after it
    // The same hour by hour (atCapacity: 1 in the hours counted in
    // hoursAtCapacity), so that the hours outside the run periods can be
    // taken off the year (keepRunPeriodHours).
    std::vector<double> hourlyDelivered, hourlyElectric, hourlyFuel;
    std::vector<char> hourlyAtCapacity;
    // Adds hour `h`'s figures.
    void add(std::size_t h, double deliveredThen, double electricThen, double fuelThen, bool full);
};

struct CentralPlant
{
    std::vector<Chiller> chillers; // in loading order
    std::vector<Boiler> boilers; // in loading order
    CoolingTower tower; // used when there are chillers
    Pump chilledWaterPump; // no design flow: no pump
    Pump condenserPump;
    Pump hotWaterPump;
    double chilledWaterSupply = 6.67; // C, leaving the chillers
    // The loops' names, for the plant reports (empty: the loop is implicit).
    std::string chilledWaterLoop, hotWaterLoop, condenserLoop;
    // Cold stores on the chilled-water loop, hot ones on the hot-water loop,
    // each loop's stores in order.
    std::vector<ThermalStorage> stores;
    EquipmentControl chillerControl, boilerControl; // not given: every machine in order
    DemandLimit demandLimit;
    std::vector<double> otherElectric; // W each hour: the rest of the building, against the demand limit
    // W of pump auxiliaries in every hour a loop runs. They are the
    // building's: the central plant's, drawing too in the hours only a
    // further loop's plant runs (auxiliariesOfFurtherLoops).
    double auxiliaryPower = 0;
    double pipeLossFraction = 0; // of each loop's load, lost from its pipes and added to it
    std::vector<CoolingTower> moreTowers; // further heat-rejection units, staged on after `tower` in order
    WaterEconomiser economiser; // none unless its capacity is given
    // The chilled water's reset; fixed: chilledWaterSupply every hour.
    SupplyReset chilledWaterReset;
    // The water the recovering chillers heat: its supply (and reset) and its
    // design difference (default: a 40.6 C, 105 F, loop returning at 35 C).
    SupplyReset heatRecoveryReset{SupplyControl::fixed, 40.6, 40.6, 0, 0, {}};
    double heatRecoveryDeltaT = 5.56; // K
    Pump heatRecoveryPump; // runs while heat is recovered
    // Secondary loops' pumps, run with their primary loop's demand.
    Pump chilledWaterSecondaryPump, hotWaterSecondaryPump;
    // The pipes' heat gain (chilled water) and loss (hot water) at the loop
    // pump's design flow while the loop runs, as a temperature difference.
    double chilledWaterLossDeltaT = 0, hotWaterLossDeltaT = 0; // K
    // The condenser water's sink in place of the towers, when present: the
    // chillers reject to it, heat-pump chillers heating on their own draw
    // their heat from it.
    GroundLoop groundLoop;
    // A hybrid field: the towers stand beside the ground loop and take the
    // heat the field cannot reject without its water passing the towers' set
    // point (fieldHeatWithin).
    bool groundLoopWithTowers = false;
    // Chilled water or steam bought from a utility (a CHW-METER or
    // STEAM-METER on the loop): it takes, unlimited, whatever load of its
    // side the machines and stores leave, so that side has no unmet load. A
    // side with no machine is served by it alone.
    bool purchasedCooling = false, purchasedHeating = false;
    double purchasedCoolingMultiplier = 1, purchasedHeatingMultiplier = 1; // the meters' METER-MULTIPLIER
    // Heat other equipment gives the condenser water each hour (W; the
    // refrigeration's water-cooled condensers and subcoolers), rejected by
    // the towers with the chillers' heat, and its design value (W), which
    // the towers and the condenser pump are sized for beside the chillers.
    std::vector<double> otherCondenserHeat;
    double otherCondenserDesign = 0;
    // When the chilled- and the hot-water loop run, and their process loads
    // (added to the coils' load). A loop held on runs its pumps at their least
    // flow in hours without a load; a loop not available leaves its load unmet.
    LoopOperation chilledWaterOperation, hotWaterOperation;
    // W each hour the generators' jacket and exhaust heat can give the
    // hot-water side: it is taken after the chillers' recovered heat and
    // ahead of the stores and boilers; what the loop does not ask is rejected.
    std::vector<double> generatorHeat;
    // Keep each chiller's, boiler's and heat-rejection unit's electricity
    // hour by hour (PlantResults::chillerElectric ...), for machines booked
    // on a meter of their own; off, those stay empty.
    bool electricEach = false;
    // When the condenser water runs: in an hour it is not available the
    // chillers cannot reject their heat, so they and the chilled water stay
    // off and its load is unmet; held on, its pump runs at its least flow in
    // the available hours without a load. Its hours are the chillers': the
    // heat other equipment gives the water (otherCondenserHeat: refrigeration
    // condensers, subcoolers, process loads, engines) is a demand that runs
    // the towers and the pump in any hour, as a loop on demand does.
    LoopOperation condenserWaterOperation;
    // When the secondary loops run: the coils hang on them, so in an hour a
    // secondary loop is not available the coils' load is unmet (the primary
    // still serves its process load); held on, the secondary pump runs at
    // its least flow in the available hours without a load.
    LoopOperation chilledWaterSecondaryOperation, hotWaterSecondaryOperation;
    // When the heat-recovery water runs: in an hour it is not available the
    // chillers recover nothing (the towers reject all their heat) and its
    // pump is off; held on, its pump runs at its least flow in the available
    // hours nothing is recovered.
    LoopOperation heatRecoveryOperation;
    // The water the chillers recovering straight to the hot-water loop
    // (Chiller::recoversToHotWater) heat: the hot-water loop's supply and
    // reset, and its design difference.
    SupplyReset hotWaterRecoveryReset{SupplyControl::fixed, 82.2, 82.2, 0, 0, {}};
    double hotWaterRecoveryDeltaT = 11.1; // K
    // Keep each boiler's and fuel-fired chiller's fuel hour by hour
    // (PlantResults::boilerFuelHeating ...), for machines burning fuels of
    // their own or booked on meters of their own; off, those stay empty.
    bool fuelEach = false;
    // The chillers a demand limit on an electric sub-meter weighs and sheds
    // (1: on that meter), in the plant's order; empty: every chiller (the
    // building's meter). The others run as if there were no limit.
    std::vector<char> demandLimitChillers;
    // Demand limits on two or more meters (each meter's LOAD-MANAGEMENT and
    // METER-CONTROLs held together), in place of `demandLimit`: each weighs
    // the chillers on its meter and on the meters below it against the rest
    // of that meter (`otherElectric`, W each hour) and sheds only those, each
    // in proportion. They are held in order, a meter's limit before its
    // parent's (the chillers a sub-meter's limit sheds weigh less on the
    // parent); a chiller a limit weighs takes on no more cooling after it.
    struct MeterLimit
    {
        DemandLimit limit;
        std::vector<char> chillers; // 1: weighed and shed by it, in the plant's order
        std::vector<double> otherElectric;
        std::string meter; // its ELEC-METER's name, for the listing
    };
    std::vector<MeterLimit> meterLimits;
    // Its hot side is another plant's loop (a further chilled-water loop
    // whose chillers recover heat or heat for the first hot-water loop): its
    // chillers recover and heat against that loop's demand, with no boilers
    // or hot-water pumps of its own; what they do not give is that plant's to
    // give, not unmet here (its heatingDelivered is what it gave).
    bool hotSideElsewhere = false;
    // W another plant's chillers give this plant's hot water each hour: taken
    // first (its own chillers recover against what it leaves), ahead of the
    // generators', the stores and the boilers.
    std::vector<double> otherPlantHeat;
    // Its hot-water absorbers take their heat from another plant's boilers
    // (a further chilled-water loop's absorbers on the first hot-water loop):
    // none of this plant's boilers give it; its absorberHeat is what they
    // asked, within absorberHeatLimit (W each hour, when given) where that
    // plant gave less, the absorbers then cooling in proportion to the heat
    // they got.
    bool absorbersHeatedElsewhere = false;
    std::vector<double> absorberHeatLimit;
    // W another plant's absorbers ask of this plant's boilers each hour,
    // served with its own absorbers ahead of the coils, and their design
    // heat, W (the boilers sized for it).
    std::vector<double> otherAbsorberHeat;
    double otherAbsorberDesign = 0;
    // W of otherPlantHeat each hour that reaches this plant through its
    // heat-recovery loop (other plants' chillers recovering to the same HTREC
    // loop): its pump carries it with its own chillers' recovered heat. And
    // those chillers' design recoverable heat, W (the pump sized for it).
    std::vector<double> otherRecoveryLoopHeat;
    double otherRecoveryDesign = 0;
    // Its chillers reject to another plant's condenser water (a further
    // chilled-water loop's chillers on the first condenser loop's ground
    // field): when given, the water entering them each hour, C. None of its
    // own towers or condenser pump runs; the heat they reject is
    // PlantResults::condenserRejected, for that plant's field to take.
    std::vector<double> condenserWaterGiven;
};

// Whether the plant's chiller c is an absorber heated by another plant's
// boilers (all its absorbers but those heatedByOwnBoilers, when its
// absorbers are heated elsewhere).
inline bool heatedElsewhere(const CentralPlant& plant, const Chiller& c)
{
    return plant.absorbersHeatedElsewhere && c.drive == ChillerDrive::hotWaterAbsorption && !c.heatedByOwnBoilers;
}

// A store's hours, W (stored: J at the end of the hour).
struct StorageResults
{
    std::vector<double> charged, discharged, loss, stored;
    double annualCharged = 0, annualDischarged = 0, annualLoss = 0; // Wh
};

// One machine's electricity each hour (W), by the end use the plant's sums
// book it to: cooling (a chiller's input, an electric boiler's heat for the
// absorbers), heating (a heat-pump chiller heating on its own, an electric
// boiler's heat for the coils), pumps (a boiler's auxiliaries) and heat
// rejection (a tower's fan).
struct MachineElectric
{
    std::vector<double> cooling, heating, pumps, heatRejection;
};

struct PlantResults
{
    // Hourly, W.
    std::vector<double> coolingDemand, coolingDelivered, coolingUnmet;
    std::vector<double> chillerPower, condenserHeat, condenserWater; // condenser water entering the chillers, C
    std::vector<double> towerFanPower;
    std::vector<double> heatingDemand, heatingDelivered, heatingUnmet;
    std::vector<double> boilerFuel, boilerElectric; // boiler fuel for the coils; boilers' auxiliaries
    std::vector<double> boilerHeatingElectric; // electric boilers' input for the coils
    std::vector<double> absorberHeat; // heat the boilers delivered to absorption chillers
    std::vector<double> chillerFuel; // gas and engine chillers, and the boiler fuel for absorbers
    std::vector<double> chillerBoilerElectric; // electric boilers' input for absorbers
    std::vector<double> pumpPower;
    // 1 in each hour one of its loops ran (a load, a loop held on, a store
    // charging): the hours its pump auxiliaries (CentralPlant::auxiliaryPower) draw.
    std::vector<char> loopsRan;
    std::vector<StorageResults> stores; // as CentralPlant::stores
    // Cooling the chillers gave the load (coolingDelivered less the stores'
    // discharge) and the cooling the demand limit shed (within coolingUnmet).
    std::vector<double> chillerCooling, coolingShed;
    std::vector<double> meterLimitShed; // Wh a year each of CentralPlant::meterLimits shed
    std::vector<std::vector<double>> meterLimitShedHourly; // the same hour by hour, W
    std::vector<double> recoveredHeat; // heat the chillers recovered to the hot-water side
    std::vector<double> generatorHeatUsed, generatorHeatRejected; // the generators' heat given the loop, and the rest
    std::vector<double> heatPumpHeating, heatPumpPower; // heat-pump chillers heating on their own, and their input
    std::vector<double> economiserCooling; // the water economiser's share of the cooling
    std::vector<double> loopGain, loopLoss; // the pipes' gain to the chilled water and loss from the hot water
    std::vector<double> groundHeat; // put into the ground loop's field (negative: drawn from it)
    std::vector<double> purchasedCooling, purchasedHeating; // bought from the utility (within the delivered)
    std::vector<double> otherCondenserHeat; // CentralPlant::otherCondenserHeat the towers rejected
    double annualCooling = 0, annualHeating = 0; // Wh delivered
    double annualChillerPower = 0, annualTowerFan = 0, annualBoilerFuel = 0, annualBoilerElectric = 0,
           annualPumps = 0; // Wh
    double annualChillerFuel = 0, annualBoilerHeatingElectric = 0, annualChillerBoilerElectric = 0; // Wh
    double annualPurchasedCooling = 0, annualPurchasedHeating = 0; // Wh
    int unmetHours = 0;
    // Each chiller's and boiler's year, in the plant's order (its cooling
    // for the loads, not for a store's charge); a boiler's delivery counts
    // the heat it gave absorption chillers.
    std::vector<MachineTotals> chillers, boilers;
    int coolingUnmetHours = 0, heatingUnmetHours = 0;
    // With CentralPlant::electricEach: each chiller's, boiler's and
    // heat-rejection unit's (`tower` first, then `moreTowers`) electricity,
    // in the plant's order; their sums are chillerPower + heatPumpPower,
    // boilerElectric + boilerHeatingElectric + chillerBoilerElectric and
    // towerFanPower hour by hour.
    std::vector<MachineElectric> chillerElectric, boilerElectricEach, towerElectric;
    // With CentralPlant::fuelEach: each boiler's fuel for the coils (and the
    // hot stores' charge) and for the absorbers, and each chiller's own fuel
    // (gas-fired and engine chillers), in the plant's order; their sums are
    // boilerFuel and chillerFuel hour by hour.
    std::vector<std::vector<double>> boilerFuelHeating, boilerFuelCooling, chillerFuelEach;
    // With CentralPlant::otherPlantHeat: what of it the hot water took, W.
    std::vector<double> otherPlantHeatUsed;
    // With CentralPlant::otherAbsorberHeat: what of it the boilers gave, W.
    std::vector<double> otherAbsorberHeatGiven;
    // With CentralPlant::absorbersHeatedElsewhere: the heat its absorbers
    // heated by the other plant took, W (the rest of absorberHeat its own
    // boilers gave).
    std::vector<double> absorberHeatElsewhere;
    // With CentralPlant::hotSideElsewhere: the part of its chillers'
    // recovered heat that went through the heat-recovery loop, W.
    std::vector<double> recoveryLoopHeat;
    // With CentralPlant::condenserWaterGiven: the heat its chillers (and
    // economiser) rejected to that water each hour, W.
    std::vector<double> condenserRejected;
};

// Counts the hours a loop's load was not met (PlantResults::unmetHours,
// coolingUnmetHours, heatingUnmetHours) from its hourly series.
void countUnmetHours(PlantResults& results);

// The share of a loop's demand the plant delivered each hour: 1 but in the
// hours countUnmetHours counts as short of it; empty when none is.
std::vector<double> deliveredShare(const std::vector<double>& demand, const std::vector<double>& unmet);

// The listing line of the plant's shortfall: the hours a loop's load was not
// met and the energy left unmet on each loop, kWh.
std::string plantUnmetLine(const PlantResults& results);

// Throws std::invalid_argument naming the plant equipment at fault, or when
// there is a demand no machine serves.
// beforeDay as for the systems.
PlantResults simulatePlant(const CentralPlant& plant, std::span<const double> coolingDemand,
    std::span<const double> heatingDemand, const WeatherYear& weather,
    const std::function<void(std::size_t day)>& beforeDay = {});

} // namespace zefsim::engine
