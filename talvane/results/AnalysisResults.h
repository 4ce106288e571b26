// The post-run analysis: compares a run's simulated monthly natural-gas use
// with the gas use billed to the building, expresses the difference as a
// gas-sales opportunity (MMBtu, ccf, revenue) with two sentences for the
// reports, keeps the figures in the analysis results record under
// "AnalysisRunData" and writes that record's variables to the run's ".ear"
// file.
#pragma once

#include <array>
#include <optional>
#include <string>

class CZ2RPSimulationResults;

inline constexpr const char* kAnalysisRunData = "AnalysisRunData";
inline constexpr float kDefaultGasConversion = 0.103f; // MMBtu per ccf
inline constexpr int kMonthlyGasResultId = 2306055;

// The billing inputs of the building database; each is absent when it
// cannot be read.
struct AnalysisBilling
{
    std::optional<std::array<float, 12>> monthlyUse; // MMBtu
    std::optional<float> conversion; // MMBtu per ccf
    std::optional<float> rate; // per MMBtu
};

// What the analysis computed for the run (13 values each: 12 months, total).
struct AnalysisFigures
{
    std::array<float, 13> billed{};
    std::array<float, 13> simulated{};
    std::array<float, 13> opportunityMMBtu{};
    std::array<float, 13> opportunityCcf{};
    std::array<float, 13> revenue{};
    float conversion = kDefaultGasConversion;
    float rate = 0.0f;
    std::string opportunityText;
    std::string revenueText;
};

// The billing inputs of the "Project" component of the building database.
AnalysisBilling ReadAnalysisBilling();

// Empties the record and gives it the one component "AnalysisRunData" with
// its seven results.
void PrepareAnalysisRunData(CZ2RPSimulationResults& analysis);
// The run's 12 monthly simulated gas values (MMBtu) and their sum; all 0
// when the result cannot be read.
std::array<float, 13> ReadMonthlyGasResults(const std::string& catalogueFolder, const std::string& runBase);
// The figures of the analysis from billed and simulated gas.
AnalysisFigures ComputeAnalysis(const AnalysisBilling& billing, const std::array<float, 13>& simulated);

// The whole analysis of one run: prepares the record, reads the simulated
// gas, computes, stores the figures as the record's run (column) 0 and
// writes the record to runBase + earNamePart + ".ear". False with the reason
// in error when the file cannot be written.
bool StoreAnalysisResults(CZ2RPSimulationResults& analysis, const AnalysisBilling& billing,
    const std::string& catalogueFolder, const std::string& runBase, const std::string& earNamePart,
    AnalysisFigures* figures = nullptr, std::string* error = nullptr);
