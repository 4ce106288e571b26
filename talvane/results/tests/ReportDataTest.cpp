// Data groups of a report: ruleset variables, failed queries and the
// grouping of values per entry and run (without a simulation run; the run's
// files are tested end to end elsewhere).
#include "platform/andlow/SimResults.h"
#include "platform/kevrin32/Kevrin32.h"
#include "talvane/results/ReportDocument.h"
#include "talvane/results/tests/ReportTestSupport.h"

#include <gtest/gtest.h>

namespace {

using reports::test::readReport;
using reports::test::ShownBoxes;

// Reads small definition texts with readReport and inspects the data groups they create. The rules
// tests put values in an in-memory record, hand it over through SetRulesSource and gather it with
// Retrieve; the test of failed queries calls LoadData once for each run index instead. Both routes
// need the definitions read first, because the groups and their entries come from them. This text
// has two entries of global scope, one spelt in lower case, and one that is read per run.
const std::string kRulesReport = "5 \"T\" 720 720 0 0 0 PORTRAIT MULTI 0\n"
                                 "RPT_DATA 4 \"Rules\" 3 13 RULES MULTI\n"
                                 "  RPT_DATA_ITEM \"Use\" GLOBAL \"SimulationMMBtu\"\n"
                                 "  RPT_DATA_ITEM \"Text\" global \"GasOpportunityLabel\"\n"
                                 "  RPT_DATA_ITEM \"Per run\" RUNS \"Savings\"\n"
                                 "REPORT_END\n";

TEST(ReportData, RulesWithoutARecordReadUndefined)
{
    talvane::testing::TempDir dir("report-rules-empty");
    CQV2Report report;
    ASSERT_EQ(readReport(report, dir, kRulesReport), 1) << report.loadError;
    CZ2RPSimulationResults empty;
    // No record at all and a record without components have to give the same result.
    const CZ2RPSimulationResults* const records[] = {nullptr, &empty};
    for (const CZ2RPSimulationResults* record : records) {
        report.SetRulesSource(record, "AnalysisRunData");
        // Both passes share one report, so what the first pass gathered is reset before the second
        // retrieves.
        report.ResetData();
        EXPECT_EQ(report.dataGroups[0]->Retrieve("", ""), -9);
        for (const auto& entry : report.dataGroups[0]->GetEntries()) {
            EXPECT_EQ(entry->texts, std::vector<std::string>{"#Undef"}) << entry->label;
            EXPECT_TRUE(entry->values.empty());
        }
    }
}

TEST(ReportData, RulesReadTheRecordByRun)
{
    talvane::testing::TempDir dir("report-rules");
    CQV2Report report;
    ASSERT_EQ(readReport(report, dir, kRulesReport), 1) << report.loadError;
    CZ2RPSimulationResults record;
    record.Runs() = {"Base", "Alt 1"};
    CZ2RPSimComponentResults& set = record.AddComponent("AnalysisRunData");
    CZ2RPSimResult& use = set.AddResult("SimulationMMBtu");
    // Each value equals its position, so finding 12 at index 12 below proves both the order and
    // that the thirteenth value is kept.
    for (int m = 0; m < 13; ++m)
        use.AddData(float(m), 0);
    set.AddResult("GasOpportunityLabel").AddData(std::string("A sentence."), 0);
    CZ2RPSimResult& savings = set.AddResult("Savings");
    savings.AddData(1.5f, 0);
    // The column exists but holds no value, which must show as undefined for that run and not as
    // zero.
    savings.EnsureColumn(1); // the second run has none
    report.SetRulesSource(&record, "AnalysisRunData");
    CReportData& group = *report.dataGroups[0];
    EXPECT_EQ(group.Retrieve("", ""), 1); // the last GLOBAL entry's count
    const auto& e = group.GetEntries();
    EXPECT_EQ(e[0]->values.size(), 13u);
    EXPECT_EQ(e[0]->values[12], 12.0f);
    EXPECT_EQ(e[1]->texts, std::vector<std::string>{"A sentence."});
    // The entry's own values skip a run without data, so a position here is not a run index; the
    // children keep one place for each run.
    EXPECT_EQ(e[2]->values, std::vector<float>{1.5f});
    ASSERT_EQ(e[2]->children.size(), 2u);
    EXPECT_TRUE(e[2]->children[0]->texts.empty());
    EXPECT_EQ(e[2]->children[1]->texts, std::vector<std::string>{"#Undef"});
}

TEST(ReportData, RulesScopeMustNameABdlCommand)
{
    // The scope word SPACE is looked up among the BDL keywords, so these are loaded before
    // reading. GLOBAL and RUNS need no keyword file, as the tests above show.
    ASSERT_EQ(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1) << RDKEY_GetLastError();
    talvane::testing::TempDir dir("report-rules-scope");
    const std::string head = "5 \"T\" 720 720 0 0 0 PORTRAIT SINGLE\nRPT_DATA 4 \"Rules\" 1 1 RULES SINGLE\n";
    {
        CQV2Report report;
        ASSERT_EQ(readReport(report, dir, head + "  RPT_DATA_ITEM \"Area\" SPACE \"Area\"\nREPORT_END\n"), 1)
            << report.loadError;
        EXPECT_GT(report.dataGroups[0]->GetEntries()[0]->keyTypeOrCommand, 0);
    }
    // Created before the failing read so that it catches the box shown during it.
    ShownBoxes boxes;
    CQV2Report report;
    EXPECT_EQ(readReport(report, dir, head + "  RPT_DATA_ITEM \"Area\" NOT-A-COMMAND \"Area\"\nREPORT_END\n"), 0);
    // The load error stays general; the rejected word appears only in the box.
    EXPECT_EQ(report.loadError, "Unknown error reading Report Data file:\n   " + dir.file("Report.txt"));
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("Invalid Command/Keyword. Control ID: 'NOT-A-COMMAND'"), std::string::npos)
        << boxes.texts[0];
}

TEST(ReportData, FailedQueriesLeaveEveryRunsValuesMissing)
{
    talvane::testing::TempDir dir("report-data-fail");
    ShownBoxes boxes;
    CQV2Report report;
    ASSERT_EQ(readReport(report, dir,
                  "5 \"T\" 720 720 0 0 0 PORTRAIT MULTI 0\n"
                  "RPT_DATA 1 \"Loads\" 2 4 NONHOURLY_LOADS -1 MULTI\n"
                  "  RPT_DATA_ITEM \"Heating\" 1001001 \"\"\n"
                  "  RPT_DATA_ITEM \"Cooling\" 1001002 \"\"\n"
                  "RPT_DATA 2 \"Hourly\" 2 8760 HOURLY_LOADS \"\" 0 0 \"\" MULTI\n"
                  "  RPT_DATA_ITEM \"Load\" 1 1 \"BUILDING\"\n"
                  "  RPT_DATA_ITEM \"Temp\" 1 2 \"BUILDING\"\n"
                  "REPORT_END\n"),
        1)
        << report.loadError;
    // An empty filter file name means no filter, not the report folder.
    EXPECT_EQ(report.dataGroups[1]->GetFilterFilePath(), "");
    const std::string catalogue = std::string(TALVANE_NHRLIST_DIR);
    const std::string base = dir.file("no-such-run");
    // Two runs, both without files: every entry holds two runs' values,
    // all missing (never zeros that would look like results).
    EXPECT_EQ(report.LoadData(catalogue, base, 0), TLX_ERR_NO_FILE);
    EXPECT_LT(report.LoadData(catalogue, base, 1), 0);
    for (const auto& group : report.dataGroups)
        for (const auto& entry : group->GetEntries()) {
            // With two runs, a "Loads" entry holds 2 x 4 = 8 values and an "Hourly" entry 2 x 8760
            // = 17520. Checking the size first matters, since the count below would also match on
            // an empty list.
            EXPECT_EQ(entry->values.size(), 2u * std::size_t(group->GetValuesPerEntry())) << entry->label;
            EXPECT_EQ(std::count(entry->values.begin(), entry->values.end(), TLX_MISSING_VALUE),
                std::ptrdiff_t(entry->values.size()))
                << entry->label;
        }
    // The count is the full 2 x 8760 although no file was found.
    EXPECT_EQ(report.dataGroups[1]->GetLastValueCount(), 17520);
    // Resetting removes the values altogether; it does not set them to missing.
    report.ResetData();
    EXPECT_TRUE(report.dataGroups[0]->GetEntries()[0]->values.empty());
}

} // namespace
