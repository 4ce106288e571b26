// The refrigeration systems of the simulation data file (.STD): the blocks
// of the PLANT data's refrigeration section (CONDENSER, SUBCOOLER,
// REFG-CIRCUIT, SUCTION-GROUP, DESUPERHEATER, COMPRESSOR, REFG-SYSTEM,
// PROCESS-LOAD) as the engine's refrigeration model, one system per
// REFG-SYSTEM.
//
// Units from the data: CASE-LOAD and COMPRESSOR CAPACITY in Btu/h, CONDENSER
// and DESUPERHEATER CAPACITY in MBtu/h, SUCTION-T and MIN-COND-T in F,
// DESIGN-TD in F of difference, CASE-FAN-KW and DEFROST-KW in kW. A
// reference holds the ordinal of the referenced component within its
// command. A system's compressors are those its COMPRESSORS list names, or,
// with no list, those on its suction groups.
//
// A PROCESS-LOAD of TYPE DOM-HOT-WATER draws from the domestic hot-water
// loop, each hour its PROCESS-SCH (1 when unset) times its PROCESS-LOAD
// (MBtu/h) plus its PROCESS-FLOW (gpm) heated from the mains to its
// PROCESS-T (F); its RECIRC-FLOW (gpm) loses a 10 F (5.6 K) drop every hour.
// Named on another loop that heats (HW, PIPE2-HEAT, STEAM, HTREC) it is
// that loop's draw on the plant's hot water: a water heater served by the
// boilers (a DOM-HOT-WATER load on a loop that only cools fails naming it,
// and so does a RECIRC-FLOW). One of TYPE PROCESS draws on the loop it
// names: on a DHW loop as above; on a loop that heats its PROCESS-LOAD plus
// its PROCESS-FLOW taken at the loop's HEAT-SETPT-T (105 F on an HTREC loop,
// whose heat the recovering chillers and then the boilers make) and
// returned at PROCESS-T; on a chilled-water (CHW, PIPE2) loop the same at its
// COOL-SETPT-T; on a condenser-water (CW) loop its PROCESS-LOAD plus its
// PROCESS-FLOW returned at PROCESS-T above the loop's DESIGN-COOL-T (85 F;
// 90 F on a WLHP loop), rejected by the
// towers; on a water-loop heat pumps' (WLHP) loop the same, signed: heat
// added to the loop's water (a PROCESS-T below the loop, or a negative
// PROCESS-LOAD, takes heat from it), which the loop's fluid cooler rejects
// or its hot water makes up. The mains temperature follows the outdoor air
// with a lag, by the correlation of Burch and Christensen ("Towards
// development of an algorithm for mains water temperature", NREL 2007), from
// the weather year's annual mean and the spread of its monthly means.
//
// A CONDENSER with a CW-LOOP is water-cooled: it rejects to the plant's
// condenser water (the towers), condensing above that water's temperature.
// A SUBCOOLER cools the liquid of the circuits that name it with the
// condenser water of its CW-LOOP, or of its system's water-cooled condenser
// (with neither the run fails naming it); its CAPACITY (MBtu/h) bounds the
// heat it moves. A REFG-CIRCUIT in a ZONE takes its case load from that
// zone's space. A DESUPERHEATER whose HW-LOOP is a hot-water (HW) or
// heat-recovery (HTREC) loop gives its heat to the plant's hot water ahead of
// the boilers; on a WLHP loop, to that loop's make-up heat (what its hot
// water would give it); on a DHW loop, or with no HW-LOOP, to the domestic
// hot water.
//
// What the engine does not simulate fails the run naming the component and
// keyword: a DESUPERHEATER on a loop that only cools (CHW, PIPE2, CW), and
// any refrigeration component that no REFG-SYSTEM reaches.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "HvacRun.h"
#include "Loads.h"
#include "Refrigeration.h"
#include "SubMeters.h"
#include "Weather.h"
#include "stdfile/StdFile.h"

namespace zefsim::engine {

struct StdRefrigeration
{
    std::vector<RefrigerationSystem> systems;
    // W the process loads draw from the domestic hot-water loop each hour;
    // empty without any.
    std::vector<double> processHotWater;
    // W the TYPE PROCESS loads ask of the plant's hot water, chilled water
    // and condenser water each hour; empty without any.
    std::vector<double> processHeating, processCooling, processCondenser;
    // W the TYPE PROCESS loads add to a WLHP loop's water each hour (negative:
    // take from it), by the loop's ordinal.
    std::map<int, std::vector<double>> processWaterLoop;
    // W they add to a condenser-water (CW) loop's water each hour, by the
    // loop's ordinal (the plant puts each on the units of its loop).
    std::map<int, std::vector<double>> processCondenserLoop;
    std::vector<std::string> problems; // listing lines; any one stops the run
};

// `zoneSpace`: the 1-based space of the loads results that a ZONE (1-based
// ordinal) stands for, 0 for none.
StdRefrigeration refrigerationFromStd(const stdfile::StdFile& file, const LoadsResults& loads,
    const WeatherYear& weather, const std::function<int(int)>& zoneSpace = {});

// The mains water temperature of each hour of the weather year, C.
std::vector<double> mainsTemperature(const WeatherYear& weather);

// The refrigeration components' electricity on the meters their ELEC-METER
// names (a component's own, else its REFG-SYSTEM's): compressors (each its
// capacity's share of its suction group's power) and case fans and defrost
// on refrigeration, condenser fans on heat rejection. With none named it is
// on the building's meter.
void refrigerationOnMeters(MeterTree& tree, const HvacModel& model, const HvacRunResults& results);

// The listing lines of a run's refrigeration systems: per system its cases'
// load, its compressors', case fans' and defrost's and condenser fan's
// electricity and its reclaimed heat, kWh, and its unmet hours.
std::vector<std::string> refrigerationLines(const HvacModel& model, const HvacRunResults& results);

} // namespace zefsim::engine
