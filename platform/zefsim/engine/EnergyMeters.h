// The building's energy by fuel and end use, hour by hour, and the building
// energy reports of the systems report file (".srp") that the results views
// read: report 2305 for electricity (kWh, kW) and 2306 for natural gas (Btu,
// Btu/h), with the tables of the result catalogue ("NHRList.txt"):
// - table 1, the annual summary: word 1 the annual total, word 2 the
//   building's peak (coincident) demand, word 3 the electricity generated on
//   site, word 4 the electricity bought, word 5 the electricity exported
//   (words 3-5 are 0 for gas), words 6-17 the annual use of end uses 0-11;
// - table 2: annual use by end use, 12 words and the total;
// - table 3: each end use's own (non-coincident) peak, 12 words and the
//   peak of the total;
// - table 4: each end use's demand at the hour of the building's peak;
// - table 5: one record a month, the month's use by end use and the total;
// - table 6: one record a month, each end use's peak in the month.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zefsim {
class ReportFileWriter;
}

namespace zefsim::engine {

// End uses in the order of the meters' results.
enum class EndUse {
    areaLighting = 0,
    taskLighting = 1,
    miscEquipment = 2,
    spaceHeating = 3,
    spaceCooling = 4,
    heatRejection = 5,
    pumps = 6,
    fans = 7,
    refrigeration = 8,
    heatPumpSupplemental = 9,
    domesticHotWater = 10,
    exterior = 11,
};
inline constexpr int kEndUses = 12;

// The fuels a FUEL-METER's TYPE names follow electricity and natural gas in
// their list's order; they are metered in Btu as natural gas is.
enum class Fuel {
    electricity = 0,
    naturalGas = 1,
    lpg = 2,
    fuelOil = 3,
    dieselOil = 4,
    coal = 5,
    methanol = 6,
};
inline constexpr int kFuels = 7;
// The fuels of the hourly meters file and of the building's electric and
// gas reports (2305, 2306): electricity and natural gas.
inline constexpr int kMeteredFileFuels = 2;
// The fuel's name as the input writes it ("ELECTRICITY", "NATURAL-GAS",
// "LPG", "FUEL-OIL", "DIESEL-OIL", "COAL", "METHANOL").
const char* fuelName(Fuel fuel);

// Energy bought from a district utility to serve a loop: steam (or hot
// water) on a STEAM-METER, chilled water on a CHW-METER. It is the heat or
// cooling delivered, not a fuel: the building energy reports (2305, 2306)
// leave it out; its rates price it in therms (100,000 Btu).
enum class DistrictUtility {
    steam = 0,
    chilledWater = 1,
};
inline constexpr int kDistrictUtilities = 2;

inline constexpr int kElectricEnergyReport = 2305;
inline constexpr int kGasEnergyReport = 2306;
// Bought steam (2307) and chilled water (2308) in the layout of 2306 (Btu,
// Btu/h): steam as space heating, chilled water as space cooling. Written
// only when the run bought some.
inline constexpr int kSteamEnergyReport = 2307, kChilledWaterEnergyReport = 2308;
// The other fuels' building energy, in the layout of 2306 (Btu, Btu/h):
// LPG 2331, FUEL-OIL 2332, DIESEL-OIL 2333, COAL 2334, METHANOL 2335.
// Written only for a fuel the run burnt.
inline constexpr int kOtherFuelEnergyReport = 2331; // + fuel - Fuel::lpg

struct FuelSummary
{
    // In the report's units: kWh and kW for electricity, Btu and Btu/h for gas.
    std::array<double, kEndUses> annual{};
    double annualTotal = 0;
    std::array<double, kEndUses> peak{}; // each end use's own peak
    double peakTotal = 0; // the building's peak
    int peakHour = -1; // 0-based hour of the building's peak, -1 none
    std::array<double, kEndUses> atPeak{}; // each end use at the building's peak
    std::array<std::array<double, kEndUses>, 12> monthly{};
    std::array<double, 12> monthlyTotal{};
    std::array<std::array<double, kEndUses>, 12> monthlyPeak{};
    // On-site generation (electricity only): what was made, what was bought
    // once it is netted hour by hour, and what was left over. The end uses
    // stay the building's use: annualTotal = purchased + generated - exported.
    double generated = 0, purchased = 0, exported = 0;
    double purchasedPeak = 0; // the highest hour bought
};

// Hourly energy rates (W) by fuel and end use over a year of 8760 hours.
class EnergyMeters
{
public:
    EnergyMeters();
    // Adds an hourly series (W, at most 8760 values; negative values are
    // refused as std::invalid_argument: a meter only counts energy used).
    void add(Fuel fuel, EndUse use, std::span<const double> watts);
    const std::vector<double>& hourly(Fuel fuel, EndUse use) const;
    // Multiplies every hour of a fuel's meter (a meter multiplier); a factor
    // below 0 is refused as std::invalid_argument.
    void scale(Fuel fuel, double factor);
    FuelSummary summary(Fuel fuel) const;

    // On-site generation (W each hour, negative values refused) serving the
    // electric meter. It is netted within each hour: the electricity bought
    // is the hour's use less the hour's generation, never below 0 (a surplus
    // is exported, paid only by an ELEC-BUYBACK rate, and never carried into
    // another hour). A meter multiplier scales it with the use.
    void credit(std::span<const double> watts);
    const std::vector<double>& generated() const { return generated_; }
    // The electric meter's use of each hour, all end uses (W).
    std::vector<double> electricUse() const;
    // Bought from the grid and exported to it each hour (W).
    std::vector<double> purchased() const;
    std::vector<double> exported() const;

    // Heat or cooling bought from a district utility (W each hour; negative
    // values refused as std::invalid_argument), and its year.
    void addDistrict(DistrictUtility utility, std::span<const double> watts);
    const std::vector<double>& district(DistrictUtility utility) const;
    // A district utility's year as a fuel's (Btu, Btu/h): its energy all in
    // `use`.
    FuelSummary districtSummary(DistrictUtility utility, EndUse use) const;

private:
    std::array<std::array<std::vector<double>, kEndUses>, kFuels> hourly_;
    std::array<std::vector<double>, kDistrictUtilities> district_;
    std::vector<double> generated_;
};

using zefsim::ReportFileWriter;

// Adds the building energy reports to a systems report file.
void addEnergyReports(ReportFileWriter& writer, const EnergyMeters& meters);
// A systems report file of the building energy reports alone.
std::vector<uint8_t> energyReportFile(const EnergyMeters& meters);

// The hourly systems file (".sin") of the meters: one block with the
// electric meter "EM1" (key 2085, kWh each hour) and the fuel meter "FM1"
// (key 2086, Btu each hour), variables 1-12 the end uses in order and 20 the
// whole building.
inline constexpr int kElectricMeterKey = 2085, kFuelMeterKey = 2086, kWholeBuildingCode = 20;
std::vector<uint8_t> metersHourlyFile(const EnergyMeters& meters, int year);

} // namespace zefsim::engine
