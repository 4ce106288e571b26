/*
 * Turns billed and simulated gas into five series of 13 values, months at index 0 to 11 and the
 * year at 12, plus two sentences. StoreAnalysisResults runs the steps in order: it rebuilds the
 * record, reads the simulated gas, lets ComputeAnalysis do the arithmetic, adds the figures to the
 * record and has it written. ReadAnalysisBilling is not part of that chain; the caller reads the
 * billing inputs first and passes them in. Results are created and found again by name, so the
 * names must agree between both steps.
 */
#include "talvane/results/AnalysisResults.h"

#include "platform/andlow/SimResults.h"
#include "platform/corvane32/Corvane32.h"
#include "tallex/Tallex.h"

#include <cmath>
#include <cstdio>

namespace {

// The order is shared with the series array in StoreAnalysisResults, which pairs names and figures
// by index.
const char* const kNumericResults[5] = {
    "BillingDeterminantMMBtu", "SimulationMMBtu", "GasOpportunityMMBtu", "GasOpportunityCCF", "GasOpportunityRevenue"};

// Looks the reference up as a database id, then reads the record behind it. Failure at either step
// gives an empty optional, so a stored 0 stays distinct from a value that could not be read.
std::optional<float> readFloat(const char* reference)
{
    const long id = BDX_GetDatabaseID(reference, 0, 0, 0);
    if (id <= 0)
        return std::nullopt;
    BDDataRecord record;
    int flag = 0, status = 0;
    if (BDX_GetBDData(id, &record, &flag, &status, -1, 0, 0, 0) != 0)
        return std::nullopt;
    return record.number;
}

} // namespace

AnalysisBilling ReadAnalysisBilling()
{
    AnalysisBilling billing;
    std::array<float, 12> use{};
    for (int m = 0; m < 12; ++m) {
        const std::string reference = "Project:BillGasUseMMBtu[" + std::to_string(m + 1) + "]";
        const auto v = readFloat(reference.c_str());
        // One unreadable month gives up the whole billing: conversion and rate stay empty too,
        // since ComputeAnalysis uses them only together with the months.
        if (!v)
            return billing;
        use[std::size_t(m)] = *v;
    }
    billing.monthlyUse = use;
    billing.conversion = readFloat("Project:BillGasMMBtu_ccf");
    billing.rate = readFloat("Project:BillGasRateMMBtu");
    return billing;
}

void PrepareAnalysisRunData(CZ2RPSimulationResults& analysis)
{
    analysis.RemoveAll();
    CZ2RPSimComponentResults& component = analysis.AddComponent(kAnalysisRunData);
    for (const char* name : kNumericResults)
        component.AddResult(name, "");
    component.AddResult("GasOpportunityLabel", "");
    component.AddResult("AdditionalRevenueLabel", "");
}

std::array<float, 13> ReadMonthlyGasResults(const std::string& catalogueFolder, const std::string& runBase)
{
    std::array<float, 13> values{};
    // Only 12 values are requested although the array holds 13; the last place is for the sum
    // formed below.
    if (TLX_GetSingleResult(
            catalogueFolder.c_str(), runBase.c_str(), kMonthlyGasResultId, values.data(), 12, nullptr, nullptr) < 0) {
        values.fill(0.0f);
        return values;
    }
    float sum = 0;
    for (int m = 0; m < 12; ++m) {
        // A month the file lacks counts as no use.
        float& v = values[std::size_t(m)];
        // The missing marker must be tested before scaling, or it would be scaled like a reading.
        // A stored 2,500,000 becomes 2.5.
        v = v == TLX_MISSING_VALUE ? 0.0f : v * 0.000001f;
        sum += v;
    }
    values[12] = sum;
    return values;
}

// Without billed months the billed series is all 0, so the whole simulated use counts as
// opportunity, at the default conversion and a rate of 0.
AnalysisFigures ComputeAnalysis(const AnalysisBilling& billing, const std::array<float, 13>& simulated)
{
    AnalysisFigures f;
    std::array<float, 12> billed{};
    if (billing.monthlyUse) {
        billed = *billing.monthlyUse;
        // The conversion is a divisor below, so 0 is refused and the default stays. The rate turns
        // from per MMBtu into per ccf: 5.00 at 0.103 gives 0.515.
        if (billing.conversion && *billing.conversion != 0.0f) {
            f.conversion = *billing.conversion;
            if (billing.rate)
                f.rate = *billing.rate * f.conversion;
        }
    }
    float sums[4] = {};
    for (std::size_t m = 0; m < 12; ++m) {
        f.billed[m] = billed[m];
        f.simulated[m] = simulated[m];
        f.opportunityMMBtu[m] = simulated[m] - billed[m];
        f.opportunityCcf[m] = f.opportunityMMBtu[m] / f.conversion;
        f.revenue[m] = f.opportunityCcf[m] * f.rate;
        sums[0] += f.billed[m];
        sums[1] += f.opportunityMMBtu[m];
        sums[2] += f.opportunityCcf[m];
        sums[3] += f.revenue[m];
    }
    f.billed[12] = sums[0];
    // The simulated total is taken over as passed in, so the caller must have filled index 12.
    f.simulated[12] = simulated[12];
    f.opportunityMMBtu[12] = sums[1];
    f.opportunityCcf[12] = sums[2];
    f.revenue[12] = sums[3];

    f.opportunityText = "There is not an opportunity to sell more natural gas.";
    f.revenueText.clear();
    // The test on the simulated total also keeps the percentage from dividing by zero.
    if (f.opportunityCcf[12] > 0.0f && f.simulated[12] > 0.0f) {
        const int percent = static_cast<int>((f.simulated[12] - f.billed[12]) / f.simulated[12] * 100.0f);
        char text[300];
        std::snprintf(text, sizeof text,
            "There is an opportunity to sell %d ccf more natural gas per year (increasing the gas consumption by "
            "%d%%).",
            static_cast<int>(f.opportunityCcf[12]), percent);
        f.opportunityText = text;
        std::snprintf(text, sizeof text, "Based on the rate provided, this results in additional revenue of $%.2f.",
            f.revenue[12]);
        f.revenueText = text;
    }
    return f;
}

bool StoreAnalysisResults(CZ2RPSimulationResults& analysis, const AnalysisBilling& billing,
    const std::string& catalogueFolder, const std::string& runBase, const std::string& earNamePart,
    AnalysisFigures* figures, std::string* error)
{
    PrepareAnalysisRunData(analysis);
    CZ2RPSimComponentResults* component = analysis.FindComponent(kAnalysisRunData);
    if (!component)
        return false;
    // The run is named by its last path part, with either separator: "runs/office" gives "office".
    const std::size_t slash = runBase.find_last_of("/\\");
    analysis.Runs() = {slash == std::string::npos ? runBase : runBase.substr(slash + 1)};
    const AnalysisFigures f = ComputeAnalysis(billing, ReadMonthlyGasResults(catalogueFolder, runBase));
    const std::array<float, 13>* series[5] = {
        &f.billed, &f.simulated, &f.opportunityMMBtu, &f.opportunityCcf, &f.revenue};
    for (int i = 0; i < 5; ++i)
        if (CZ2RPSimResult* result = component->FindResult(kNumericResults[i]))
            for (float v : *series[i])
                result->AddData(v, 0);
    if (CZ2RPSimResult* result = component->FindResult("GasOpportunityLabel"))
        result->AddData(f.opportunityText, 0);
    if (CZ2RPSimResult* result = component->FindResult("AdditionalRevenueLabel"))
        result->AddData(f.revenueText, 0);
    // Handed over before the write, so the caller has the figures even when the file fails.
    if (figures)
        *figures = f;
    return analysis.WriteRulesetVariables(runBase + earNamePart + ".ear", error);
}
