// Variable-air-volume systems (VAVS with a chilled-water coil, PVAVS with a
// packaged DX coil): one air handler serving several zones, each through a
// box that throttles its air between a minimum fraction and its maximum flow
// and reheats when the minimum air over-cools the zone. The constant-volume
// reheat systems (SZRH for one zone, RHFS for several, chilled-water coils;
// SZCI, whose ceiling induction is taken as its reheat) are the same with
// every box at its full flow.
//
// The air handler holds a fixed supply temperature, or the hour's of its
// reset (SystemControls.h), in the hours its fan schedule allows (off,
// nothing runs and each zone's load is unmet). Each zone's box takes the
// flow that meets its sensible cooling load with supply air,
//   V = L / (rho cp (Tz - Ts)), limited to [min fraction x Vmax, Vmax];
// the air's cooling beyond the load (at minimum flow, or a heating load) is
// made up by the box's reheat coil, and a load above the maximum flow's
// cooling is unmet. The return air is the flow-weighted mixture of the zone
// air; outside air is at least the minimum outside-air flow and, with a dry-
// bulb economiser, up to all of the supply while the outside air is cooler
// than the return air and not above the economiser limit (an enthalpy
// economiser: and of lower enthalpy than the return air), as much as brings
// the mixed air (after the fan's heat) down to the supply temperature. The
// supply fan follows its part-load curve; its heat warms the air ahead of the
// coils. The central coil cools (or preheats) the air to the supply
// temperature; an evaporative cooler ahead of it (EvaporativeCooler.h) takes
// its share of the cooling first, alone or with the coil.
//
// The multizone and dual-duct systems (MZS and DDS with a chilled-water cold
// deck, PMZS with a packaged DX one) run every zone at its full flow and
// split the air handler's air between a cold deck at the supply temperature
// and a hot deck heated to the hot-deck temperature; each zone mixes the two
// decks to the temperature that meets its load,
//   x Tc + (1 - x) Th = Tz - L / (rho cp V),  x in [0, 1],
// and has no reheat. The central heating coil is the hot deck's.
//
// The changeover bypass and variable-volume-and-temperature systems (CBVAV,
// PVVT, RESVVT: packaged DX units) run their fan at full flow, the air the
// boxes do not take bypassing them back to the return. While heating, its
// air leaves at its heating supply temperature, modulated down where a box's
// minimum flow of it would over-warm a zone asking for heat (but never below
// what meets every such zone at its box's full flow), and the boxes take the
// warm air that meets each zone's heating. Every zone gets at least its box's minimum flow
// of that air, so the unit heats only in an hour whose warm air meets every
// zone (none asking for cooling or over-warmed at its minimum flow); else it
// cools, each box's reheat carrying a zone that asks for heat as in a VAV
// system. An hour that neither mode meets in every zone (boxes without
// enough reheat) heats when its zones ask for heat in all.
//
// With a reset to the warmest zone (COOL-CONTROL WARMEST) the air handler
// supplies the warmest air that meets every zone's cooling at its box's full
// flow, between the supply temperature and the reset's maximum.
//
// Each zone's air is the air supplied the hour before with the zone's latent
// gain added; the return air, their mixture, brings that moisture to the
// cooling coil.
//
// A box with a reverse-acting damper heats as a box's reheat does until its
// air leaves the coil at its largest rise over the supply temperature; for
// more heat the damper opens, the air at that rise,
//   V = H / (rho cp (Ts + rise - Tz)),  up to the box's maximum flow.
//
// Baseboards in a zone (Coils.h) heat it first; its box meets the rest. The
// powered induction units of PIU systems (and of any VAV zone whose
// TERMINAL-TYPE names one) add their fan's power to the system's fans and its
// heat to the zone's load.
//
// Natural ventilation (NaturalVentilation.h: the same conditions and flow
// model as the single-zone units'), per zone: while the handler cools, a
// zone asking for cooling opens its windows only when they alone carry the
// cooling its box's minimum air leaves (a constant-volume box's minimum is
// its full flow); its box then stays at that minimum air, which still flows
// and cools, and the windows are throttled to the rest. Short of it they
// stay shut and the box cools as it would. In the hours the handler's fan
// schedule keeps it off, a zone asking for cooling opens them for what they
// give, the rest unmet. A changeover unit heating, or a dual-deck system's
// zone, likewise: the windows carry all its cooling or stay shut, its decks
// then mixing to the zone's temperature. The air let in enters the zone's
// moisture balance at the outdoor state; a whole-house fan (NATURAL-VENT-KW)
// runs for the throttled share of the hour, on the system's fans.
//
// Each hour, with loads positive as cooling, per zone
//   air cooling - reheat - baseboard - box fan heat + windows = zone load met,
//   zone load met + unmet = zone load,
// and for the air handler
//   coil net cooling (cooling sensible - preheat or hot deck) + shortfall =
//       sum of the zones' air cooling + outside-air sensible load + fan heat.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AirHeatRecovery.h"
#include "Coils.h"
#include "DemandVentilation.h"
#include "EvaporativeCooler.h"
#include "Fans.h"
#include "GasHeatPump.h"
#include "HourSeries.h"
#include "Loads.h"
#include "NaturalVentilation.h"
#include "OtherSystemsAir.h"
#include "PlantLoops.h"
#include "SystemControls.h"
#include "Weather.h"

namespace zefsim::engine {

struct VavZone
{
    std::size_t zone = 0; // index of its space in the loads results
    double maxFlow = 0; // m3/s
    double minFlowFraction = 0.3; // of the maximum flow
    HeatingCoil reheat; // hot water or electric
    Baseboard baseboard; // in the zone
    // A powered induction unit's fan (W at the box's flow): a series fan runs
    // every hour, a parallel one while the zone asks for heat; its heat goes
    // into the zone.
    double boxFanPower = 0;
    bool seriesFan = false;
    // A reverse-acting damper: in heating the reheat coil first warms the
    // minimum flow up to `maxReheatRise` (K above the supply), then the
    // damper opens toward the maximum flow, the air held at that rise, as
    // the zone asks for more heat (a "dual maximum" sequence).
    bool reverseAction = false;
    double maxReheatRise = 0; // K
    NaturalVentilation naturalVentilation; // the zone's windows (none: shut)
};

struct VavSystem
{
    std::string name;
    int type = 13; // SYSTEM TYPE code: 13 VAVS, 2 SZRH, 14 RHFS, 3 MZS, 4 DDS (chilled-water coil);
                   // 21 PVAVS, 20 PMZS (DX coil)
    std::vector<VavZone> zones;
    double floorArea = 0; // m2 served (for the system summary)
    double supplyTemperature = 12.8; // C, leaving the central coil
    double minOutsideAirFlow = 0; // m3/s
    // MIN-OA-METHOD FRAC-OF-HOURLY-FLOW: the minimum outside air is this
    // share of the hour's air (0: minOutsideAirFlow, held as the air falls).
    double minOutsideAirShare = 0;
    // MIN-OA-METHOD DCV-ZONE-SENSORS or DCV-RETURN-SENSOR (DemandVentilation.h):
    // the minimum outside air each hour in place of minOutsideAirFlow; not
    // present: no demand control.
    DemandAir demandOutsideAir;
    bool economiser = false; // dry-bulb economiser
    bool enthalpyEconomiser = false; // by the enthalpy: while the outside air's is below the return air's
    double economiserLimit = 18.3; // C: no economiser above this outside dry bulb
    double returnHumidityRatio = 0.0093; // kg/kg: 24 C, 50 %; the zones' air to start and without latent gains
    Fan supplyFan;
    // A dual-duct system's own hot-deck fan (designFlow 0: none, the supply
    // fan moves both decks). With it the supply fan moves the cold deck's
    // air alone; each fan draws its power by its curve at its deck's share
    // of its design flow, its heat warming that deck's air ahead of the
    // deck's coil.
    Fan hotDeckFan;
    // The spaces the run's systems serve, by index (null: none known): the
    // air through an opening from such a space that is not this system's
    // zone brings that zone's air as its system left it (otherSystemsAir),
    // or where that is not known is taken as this zone's own air (no
    // moisture carried); never the loads part's figure for a served space,
    // its air without any system.
    std::shared_ptr<const std::vector<unsigned char>> servedSpaces;
    // The zone air of the other systems' zones (OtherSystemsAir.h; null:
    // none known): where known, the air through an opening from such a zone
    // brings it; the system records its own zones' there.
    std::shared_ptr<OtherSystemsAir> otherSystemsAir;
    double chilledWaterCapacity = 0; // W, total, of the chilled-water coil (VAVS)
    // The coil on a SECONDARY chilled-water loop with a supply of its own
    // (PlantLoops.h chilledCoilShare); null: on its primary's water.
    std::shared_ptr<const SecondarySupply> chilledWaterSecondary;
    DxCoolingCoil dxCoil; // PVAVS
    HeatingCoil preheat; // the central coil's heating (hot water, electric or furnace); a dual-deck system's hot deck
    bool changeover = false; // heats through the boxes with warm air while its zones ask for heat (CBVAV, PVVT, RESVVT)
    double heatingSupplyTemperature = 40.6; // C, a changeover unit's warmest supply while heating
    double exhaustFanPower = 0; // W, the zones' exhaust fans, running with the supply fan (their heat leaves)
    bool warmestReset = false; // the supply reset up to maxResetTemperature as the warmest zone allows
    double maxResetTemperature = 18.3; // C
    bool constantFan = false; // the fan runs at full flow whatever the boxes take (the rest bypasses them)
    bool heatPumpHeating = false; // the central heating by heatPump, not preheat (packaged systems)
    HeatPumpHeatingCoil heatPump;
    // HEAT-SOURCE GAS-HEAT-PUMP: a gas engine drives the heat pump's
    // compressor (GasHeatPump.h), heating from the outdoor air, and a
    // packaged DX coil's compressor while cooling.
    GasEngineDrive gasEngine;
    double hotDeckTemperature = 40.6; // C, a dual-deck system's hot deck (at least the air entering it)
    // Fan schedule, night cycling and the supply temperatures' reset
    // (SystemControls.h): the hour's cold supply in place of supplyTemperature,
    // its warm one in place of hotDeckTemperature or heatingSupplyTemperature.
    SystemControls controls;
    // Each zone's hours kept in its VavZoneResults; false: the zones' arrays
    // hold one hour, the last (a run's reports need only the system's).
    bool zoneHours = true;
    AirHeatRecovery heatRecovery; // on the outside air, against the return air going out
    // An evaporative cooler ahead of the central (cold deck's) coil, on the
    // air entering it (EvaporativeCooler.h).
    EvaporativeCooler evaporativeCooler;
    // Keep each box's hot water on the plant (its reheat coil's and its
    // zone's baseboards'), VavResults::unitHotWater: its zones name several
    // hot-water loops, each box served by its own zone's.
    bool unitWater = false;
    // With unitWater: its zones' hot-water baseboards are on other loops than
    // their boxes, their water kept apart (VavResults::unitBaseboardWater).
    bool baseboardWater = false;
    // The share of its coils' chilled and hot water the central plant gave
    // each hour (null: all they asked). In an hour the plant fell short the
    // chilled-water coil removes only its share of what it asked, and the
    // central hot-water coil and the boxes' hot-water reheat give only
    // theirs; the air leaves warmer or cooler, the rest is unmet and the
    // hour counts as one with a load not met. What they asked stays in
    // chilledWater and hotWater (the plant's demand).
    std::shared_ptr<const std::vector<double>> plantChilledShare, plantHotShare;
    // Its heat recovery's hot-water frost preheat is on another loop than
    // its hot deck (PHW-LOOP; a dual-deck system): its water kept apart
    // (VavResults::unitPreheatWater).
    bool preheatWater = false;
};

// Multizone and dual-duct systems: a cold and a hot deck mixed at each zone.
bool dualDeck(int type);

struct VavZoneResults
{
    std::vector<double> load; // W asked: cooling - heating
    std::vector<double> flow; // m3/s
    std::vector<double> airCooling; // W removed by the supply air
    std::vector<double> reheat; // W delivered by the box
    std::vector<double> baseboard; // W delivered by the zone's baseboards
    std::vector<double> coldDeckFraction; // of the zone's air (dual-deck systems)
    std::vector<double> boxFanHeat; // W into the zone by a powered induction unit's fan
    std::vector<double> unmet; // W, cooling positive
    std::vector<double> naturalVentilation; // W, the zone's cooling met by its opened windows
    // kg/kg, the zone's air after the handler's coils, every hour of the
    // year (held whatever zoneHours says: the hourly reports take it). In
    // the loads' scratch file when the loads' hours are, written a week at
    // a time as the hours are simulated.
    HourSeries<float> humidityRatio;
    int unmetHours = 0;
};

struct VavResults
{
    std::string name;
    std::vector<VavZoneResults> zones;
    // Hourly, W (cooling positive unless named heating).
    std::vector<double> flow; // m3/s at the supply fan
    std::vector<double> outsideAirFraction;
    std::vector<double> heatingMode; // 1 while a changeover unit heats
    std::vector<double> returnHumidityRatio; // kg/kg, of the return air
    std::vector<double> returnRelativeHumidity; // 0-1, of the return air at its temperature (0: the handler idles)
    std::vector<double> heatRecovered; // W, sensible, the exchanger gave the outside air (negative: took from it)
    std::vector<double> recoveryPreheat; // W, the exchanger's frost preheat (its draw is in electric, fuel or hotWater)
    std::vector<double> supplyTemperature; // C, the air handler's (the cold deck's)
    std::vector<double> outsideAirLoad; // sensible
    std::vector<double> fanHeat;
    std::vector<double> fanPower;
    std::vector<double> coolingCoil; // sensible removed
    std::vector<double> coolingCoilTotal; // sensible and latent removed
    std::vector<double> coolingShortfall; // sensible the coil could not remove (the air left warmer)
    std::vector<double> preheat; // delivered by the central coil (a dual-deck system's hot deck)
    std::vector<double> chilledWater; // asked of the plant
    std::vector<double> hotWater; // asked of the plant and (domesticWater) of the DHW loop (preheat, reheat)
    std::vector<double> domesticWater; // of hotWater: asked of the domestic hot-water loop's heaters
    std::vector<double> electric; // fan, DX compressor and condenser, electric heat
    std::vector<double> coolingElectric; // of the electric: DX compressor and condenser
    std::vector<double> heatingElectric; // of the electric: electric reheat and preheat, heat-pump compressor
    std::vector<double> supplementaryElectric; // of the electric: a heat pump's resistance heat
    std::vector<double> fuel;
    std::vector<double> coolingFuel; // a gas engine's fuel while cooling (not in fuel, which is the heating's)
    // W, sensible, of coolingCoil: the evaporative cooler's; and the water
    // (kg/h) it turns to vapour in the air.
    std::vector<double> evaporativeCooling, evaporatedWater;
    // W, the zones' cooling met by their opened windows (their fans are in
    // fanPower and electric).
    std::vector<double> naturalVentilation;
    int unmetHours = 0; // hours in which any zone or the central coil fell short
    double annualElectric = 0, annualFuel = 0, annualChilledWater = 0, annualHotWater = 0; // Wh
    // With VavSystem::unitWater: each box's plant hot water (within
    // hotWater, less its domestic water), W, in the zones' order.
    std::vector<std::vector<double>> unitHotWater;
    // With VavSystem::baseboardWater: each zone's hot-water baseboards' plant
    // water, W, in the zones' order (then outside unitHotWater).
    std::vector<std::vector<double>> unitBaseboardWater;
    // With VavSystem::preheatWater: the frost preheat's plant water, W (one
    // series, outside unitHotWater).
    std::vector<std::vector<double>> unitPreheatWater;
};

// Throws std::invalid_argument naming the system when its data are
// incomplete or its type is not a VAV type.
// beforeDay as for the single-zone systems.
VavResults simulateVavSystem(const VavSystem& system, const LoadsResults& loads, const WeatherYear& weather,
    const std::function<void(std::size_t day)>& beforeDay = {});

} // namespace zefsim::engine
