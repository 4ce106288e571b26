// Heating and cooling coils of the air-side systems.
//
// The DX cooling coil follows the bypass-factor / apparatus-dew-point model
// (ASHRAE HVAC Systems and Equipment, "Air-cooling and dehumidifying coils";
// Carrier, "Handbook of Air Conditioning System Design", part 1 ch. 8): the
// air leaving the coil is a mixture of a fraction BF of entering air and
// 1 - BF of air saturated at the apparatus dew point, on a straight line in
// enthalpy / humidity-ratio space. The rated point (capacity, sensible heat
// ratio, air flow, entering 26.7 C dry bulb / 19.4 C wet bulb, 35 C outdoor)
// fixes BF; off that point the coil's number of transfer units is held, so
// BF = exp(-A0 / m) with A0 = -ln(BF_rated) m_rated. The total capacity and
// electric input ratio follow the coil's curves of entering wet bulb and
// outdoor dry bulb, flow fraction and part-load ratio, each 1 at the rated point.
//
// Curves may replace parts of that model. A bypass factor given at the rated
// point stands for the one the rated sensible heat ratio would fix. Bypass
// factor curves multiply it: of entering wet and dry bulb, of the flow
// fraction (which, given, replaces the held transfer units) and of the
// part-load ratio. A sensible capacity curve (of entering wet bulb and
// outdoor dry bulb) scales the rated sensible capacity, corrected for an
// entering dry bulb off the rated one by m cp (1 - BF) (Tdb - Tdb,rated), in
// place of the apparatus-dew-point split. A cycling loss curve gives the part
// load factor PLF(PLR) (AHRI 210/240: PLF = 1 - Cd (1 - PLR)): the unit runs
// PLR / PLF of the hour, and draws its power for that share.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "Curves.h"
#include "Psychrometrics.h"

namespace zefsim::engine {

struct SecondarySupply; // PlantLoops.h

struct AirState
{
    double t = 0; // dry bulb, C
    double w = 0; // humidity ratio, kg/kg dry air
};

struct DxCoolingCoil
{
    std::string name;
    double ratedCapacity = 0; // W, total, at the rated point
    double ratedShr = 0.75; // sensible / total at the rated point
    double ratedEir = 0.3; // W electric per W cooling at the rated point (compressor and condenser fan)
    double ratedAirFlow = 0; // m3/s through the coil at the rated entering state
    double ratedEnteringDryBulb = 26.7; // C
    double ratedEnteringWetBulb = 19.4; // C
    double ratedOutdoorDryBulb = 35.0; // C
    Curve capacityFT = unityCurve(); // of entering wet bulb and outdoor dry bulb (SI inputs by the curve type)
    Curve capacityFF = unityCurve(); // of the flow fraction
    Curve eirFT = unityCurve();
    Curve eirFF = unityCurve();
    Curve eirPlr = unityCurve(); // fraction of full-load power at a part-load ratio (default: power in proportion)
    bool eirPlrGiven = false; // false: power in proportion to the part-load ratio
    std::optional<double> ratedBypassFactor; // given: stands for the one of the rated sensible heat ratio
    std::optional<Curve> bypassFT; // of entering wet bulb and entering dry bulb
    std::optional<Curve> bypassFF; // of the flow fraction
    std::optional<Curve> bypassPlr; // of the part-load ratio
    std::optional<Curve> sensibleFT; // sensible capacity, of entering wet bulb and outdoor dry bulb
    std::optional<Curve> cyclingLoss; // part-load factor of the part-load ratio
    double cyclingLossMinimum = 0; // below this part-load ratio the factor stays at its value there
};

// What the rated point fixes.
struct CoilRating
{
    double massFlow = 0; // kg/s dry air
    double bypassFactor = 0;
    double apparatusDewPoint = 0; // C
    double a0 = 0; // kg/s, -ln(BF) m
};

struct CoolingCoilResult
{
    double totalCapacity = 0; // W available at full load
    double sensibleCapacity = 0; // W available at full load
    double partLoadRatio = 0;
    double total = 0; // W removed this hour
    double sensible = 0; // W removed this hour
    double power = 0; // W electric
    double bypassFactor = 0;
    double apparatusDewPoint = 0; // C
    AirState leaving; // at full load (the coil cycles between this and off)
};

// Throws std::invalid_argument naming the coil when the rated point is not
// physical (no apparatus dew point on the coil line).
CoilRating rateCoil(const DxCoolingCoil& coil);

// The coil with `massFlow` (kg/s dry air) entering at `entering`, outdoor dry
// bulb `outdoor`, meeting the sensible `sensibleLoad` (W, positive; capped at its capacity).
// The entering wet bulb and the saturated air at the apparatus dew point are
// reckoned at the air's `pressure` (Pa: the hour's at the site); the rating
// stays at the standard atmosphere, where coils are rated.
CoolingCoilResult operateCoil(const DxCoolingCoil& coil, const CoilRating& rating, AirState entering, double massFlow,
    double outdoor, double sensibleLoad, double pressure = psychro::kStandardPressure);

enum class HeatingSource {
    electric, // resistance: electric input = output
    furnace, // fuel, heat input ratio 1 / efficiency
    hotWater, // from the plant's hot-water loop
};

struct HeatingCoil
{
    std::string name;
    HeatingSource source = HeatingSource::electric;
    double capacity = 0; // W
    double efficiency = 1.0; // furnace: full-load thermal efficiency (output / fuel)
    Curve hirPlr = unityCurve(); // furnace: fraction of full-load fuel at a part-load ratio
    bool hirPlrGiven = false; // false: fuel in proportion to the part-load ratio
    double auxiliaryPower = 0; // W electric while running (furnace draft fan, ignition)
    // A hot-water coil on the domestic hot-water loop (its heat made by the
    // water heaters, not the plant's boilers).
    bool domesticWater = false;
    // A hot-water coil on a SECONDARY loop with a supply of its own
    // (PlantLoops.h hotCoilCapacityFraction); null: on its primary's water.
    std::shared_ptr<const SecondarySupply> secondary;
};

struct HeatingCoilResult
{
    double delivered = 0; // W of heat to the air
    double partLoadRatio = 0;
    double electric = 0; // W
    double fuel = 0; // W of fuel (higher heating value)
    double hotWater = 0; // W asked of the hot-water loop
    double domesticWater = 0; // W of hotWater asked of the domestic hot-water loop (a coil on it)
};

// The hour a hot-water coil on a secondary loop's water works in: the air
// entering it, C, the outdoor dry bulb, C, and the hour of the year (its
// water's reset follows them). A coil on its primary's water needs none.
struct CoilHour
{
    double entering = 0, outdoor = 0;
    std::size_t hour = 0;
};

// Throws std::invalid_argument naming the coil when its capacity or efficiency is not positive.
HeatingCoilResult operateHeatingCoil(const HeatingCoil& coil, double load, const CoilHour& at = {});

// A zone's baseboards: a heater in the zone itself, beside whatever system
// serves it. A thermostatic baseboard meets the zone's heating load up to its
// rating and the system sees the rest; an outdoor-reset baseboard gives its
// rating at `fullOutputOutdoor` and nothing at `zeroOutputOutdoor`, in a
// straight line between, whatever the zone asks (the system then meets the
// zone's load with the baseboard's heat added to it).
struct Baseboard
{
    HeatingCoil heater; // capacity 0: the zone has no baseboards
    bool outdoorReset = false;
    double fullOutputOutdoor = -17.8; // C
    double zeroOutputOutdoor = 18.3; // C
};

// The baseboard's hour at a zone load (W, cooling positive) and outdoor dry
// bulb, its zone's air at `zoneAir` (C) in hour `hour` of the year; nothing
// when it has no capacity.
HeatingCoilResult operateBaseboard(
    const Baseboard& baseboard, double zoneLoad, double outdoor, double zoneAir = 0, std::size_t hour = 0);

// An air-source heat pump's heating: its capacity and electric input ratio
// follow curves of the outdoor dry bulb (each 1 at the rated 8.33 C), below
// its lowest outdoor temperature the compressor is locked out, and electric
// resistance supplementary heat makes up what the compressor cannot give.
// Defrost is not modelled.
struct HeatPumpHeatingCoil
{
    std::string name;
    double ratedCapacity = 0; // W at 8.33 C outdoor
    double ratedCop = 3.0; // at the rated point
    Curve capacityFT = unityCurve(); // of the outdoor dry bulb
    Curve eirFT = unityCurve(); // of the outdoor dry bulb
    Curve eirPlr = unityCurve(); // fraction of full-load power at a part-load ratio
    bool eirPlrGiven = false; // false: power in proportion to the part-load ratio
    double minimumOutdoor = -17.8; // C: the compressor's lockout
    double supplementaryCapacity = 0; // W, electric resistance
};

struct HeatPumpHeatingResult
{
    double compressorCapacity = 0; // W available from the compressor at this outdoor temperature
    double delivered = 0; // W, compressor and supplementary
    double compressorPower = 0; // W electric
    double supplementary = 0; // W electric (= heat) of the resistance heat
};

// Throws std::invalid_argument naming the coil when its capacity or COP is not positive.
HeatPumpHeatingResult operateHeatPumpHeating(const HeatPumpHeatingCoil& coil, double load, double outdoor);

} // namespace zefsim::engine
