// The post-run analysis: billed against simulated gas, its sentences, and
// the ".ear" file that reports read back by name.
#include "talvane/results/AnalysisResults.h"
#include "common/testing/TempDir.h"
#include "platform/andlow/SimResults.h"

#include <gtest/gtest.h>

namespace {

// Index 12 holds the annual total beside the twelve months, as in the figures compared with it, so
// 10.3 a month also gives 123.6 there.
std::array<float, 13> simulatedGas(float perMonth)
{
    std::array<float, 13> s{};
    for (int m = 0; m < 12; ++m)
        s[std::size_t(m)] = perMonth;
    s[12] = perMonth * 12;
    return s;
}

TEST(AnalysisResults, WithoutBillingTheWholeUseIsOpportunity)
{
    // With no billed use, the simulated gas is the opportunity: 10.3 MMBtu / 0.103 = 100 ccf a
    // month, 1200 a year, which is 100% of the simulated use.
    const AnalysisFigures f = ComputeAnalysis(AnalysisBilling{}, simulatedGas(10.3f));
    EXPECT_FLOAT_EQ(f.conversion, 0.103f);
    EXPECT_EQ(f.rate, 0.0f);
    for (std::size_t m = 0; m < 13; ++m) {
        EXPECT_NEAR(f.opportunityMMBtu[m], f.simulated[m], 1e-3f);
        EXPECT_EQ(f.revenue[m], 0.0f);
    }
    EXPECT_NEAR(f.opportunityCcf[12], 1200.0f, 0.01f);
    EXPECT_EQ(f.opportunityText,
        "There is an opportunity to sell 1200 ccf more natural gas per year (increasing the gas consumption by 100%).");
    EXPECT_EQ(f.revenueText, "Based on the rate provided, this results in additional revenue of $0.00.");
}

TEST(AnalysisResults, BillingAboveSimulationIsNoOpportunity)
{
    // Billed 20 against simulated 10 leaves -10 MMBtu a month, -120 over the year. The rate of 8
    // per MMBtu becomes 8 x 0.1 = 0.8 per ccf. A negative year gives the "not an opportunity"
    // sentence and leaves the revenue sentence empty.
    AnalysisBilling billing;
    billing.monthlyUse.emplace();
    billing.monthlyUse->fill(20.0f);
    billing.conversion = 0.1f;
    billing.rate = 8.0f;
    const AnalysisFigures f = ComputeAnalysis(billing, simulatedGas(10.0f));
    EXPECT_FLOAT_EQ(f.conversion, 0.1f);
    EXPECT_FLOAT_EQ(f.rate, 0.8f);
    EXPECT_LT(f.opportunityCcf[12], 0.0f);
    EXPECT_NEAR(f.opportunityMMBtu[12], -120.0f, 1e-3f);
    EXPECT_EQ(f.opportunityText, "There is not an opportunity to sell more natural gas.");
    EXPECT_EQ(f.revenueText, "");

    // A conversion of 0 is replaced by 0.103 and the rate is then 0.
    billing.conversion = 0.0f;
    // The year has 360 - 240 = 120 MMBtu to sell, yet revenue is 0: billing.rate is still 8, but
    // it counts for nothing without a conversion.
    const AnalysisFigures zero = ComputeAnalysis(billing, simulatedGas(30.0f));
    EXPECT_FLOAT_EQ(zero.conversion, 0.103f);
    EXPECT_EQ(zero.rate, 0.0f);
    EXPECT_EQ(zero.revenue[12], 0.0f);
    // With a rate: revenue = ccf x rate x conversion.
    billing.conversion = 0.1f;
    // 120 MMBtu / 0.1 = 1200 ccf, and 1200 x 0.8 = $960. The 33% is 120 of the simulated 360;
    // measured against the billed 240 it would be 50%.
    const AnalysisFigures paid = ComputeAnalysis(billing, simulatedGas(30.0f));
    EXPECT_NEAR(paid.revenue[12], 1200.0f * 0.8f, 0.05f);
    EXPECT_EQ(paid.revenueText, "Based on the rate provided, this results in additional revenue of $960.00.");
    EXPECT_EQ(paid.opportunityText,
        "There is an opportunity to sell 1200 ccf more natural gas per year (increasing "
        "the gas consumption by 33%).");
}

TEST(AnalysisResults, StoredFiguresReadBackByNameFromTheEarFile)
{
    talvane::testing::TempDir dir("analysis");
    CZ2RPSimulationResults analysis;
    AnalysisFigures f;
    std::string error;
    // No result files: the simulated use is 0 in every month.
    ASSERT_TRUE(StoreAnalysisResults(
        analysis, AnalysisBilling{}, std::string(TALVANE_NHRLIST_DIR), dir.file("run"), " - Analysis", &f, &error))
        << error;
    // A second, fresh object does the reading, so the figures checked below come from the file and
    // not from what the store left in memory.
    CZ2RPSimulationResults read;
    ASSERT_TRUE(read.ReadRulesetVariables(dir.file("run - Analysis.ear"), &error)) << error;
    EXPECT_EQ(read.GetRuns(), std::vector<std::string>{"run"});
    struct Expect
    {
        const char* name;
        // Tells which vector the reader fills: values for the monthly figures (twelve months and
        // the year), texts for the single sentences.
        bool numeric;
        std::size_t count;
    } names[] = {{"BillingDeterminantMMBtu", true, 13}, {"SimulationMMBtu", true, 13},
        {"GasOpportunityMMBtu", true, 13}, {"GasOpportunityCCF", true, 13}, {"GasOpportunityRevenue", true, 13},
        {"GasOpportunityLabel", false, 1}, {"AdditionalRevenueLabel", false, 1}};
    for (const Expect& e : names) {
        bool numeric = false;
        std::vector<float> values;
        std::vector<std::string> texts;
        ASSERT_TRUE(read.GetRulesetVariableData(0, 0, e.name, numeric, values, texts, "AnalysisRunData")) << e.name;
        EXPECT_EQ(numeric, e.numeric) << e.name;
        EXPECT_EQ(numeric ? values.size() : texts.size(), e.count) << e.name;
    }
    bool numeric = false;
    std::vector<float> values;
    std::vector<std::string> texts;
    read.GetRulesetVariableData(0, 0, "GasOpportunityLabel", numeric, values, texts, "AnalysisRunData");
    // Billed and simulated use are both 0 here, and a difference of exactly 0 counts as no
    // opportunity.
    EXPECT_EQ(texts[0], "There is not an opportunity to sell more natural gas.");
}

} // namespace
