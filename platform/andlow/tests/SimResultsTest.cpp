// The results records: named results over columns, written and read back by
// set and variable name.
#include "SimResults.h"
#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

namespace {

// Fills a record with awkward entries that both the round-trip test and the damaged-file test
// reuse. Two calls give equal records, so the text of one can stand as the expected text of
// another.
void fill(CZ2RPSimulationResults& r)
{
    r.Runs() = {"Base", "Alt \"A\"", "Alt B"};
    CZ2RPSimComponentResults& energy = r.AddComponent("EnergyData", 3);
    CZ2RPSimResult& kwh = energy.AddResult("AnnualKWh", "%.0f");
    kwh.AddData(1234.5f, 0);
    // 0.1 has no exact float form and the result's format shows no decimals, so equality after
    // reading needs the file to carry more digits than that format prints.
    kwh.AddData(0.1f, 0);
    kwh.EnsureColumn(1); // an undefined column between two defined ones
    kwh.AddData(-99999.0f, 2);
    // The smallest normal float, about 1.18e-38, must come back without turning into zero.
    kwh.AddData(std::numeric_limits<float>::min(), 2);
    CZ2RPSimResult& label = energy.AddResult("Label");
    // The newline, backslash and quotes each have to survive the quoting of texts in the file.
    label.AddData(std::string("two\nlines, a \\ and \"quotes\""), 0);
    label.AddData(std::string(""), 1);
    label.AddData(std::string("number and text"), 2);
    // Column 2 now holds a text and a number together, so a reader must restore both kinds for one
    // column.
    label.AddData(7.0f, 2);
    CZ2RPSimComponentResults& cost = r.AddComponent("CostData");
    cost.AddResult("Empty");
    // Data starts at column 1 here, and the result before it has none at all.
    cost.AddResult("Cost").AddData(1e30f, 1);
}

TEST(SimResults, RecordRoundTripsThroughItsFileEntryForEntry)
{
    talvane::testing::TempDir dir("simresults");
    CZ2RPSimulationResults written;
    fill(written);
    const std::string path = (dir.path() / "run.ear").string();
    std::string error;
    ASSERT_TRUE(written.WriteRulesetVariables(path, &error)) << error;

    CZ2RPSimulationResults read;
    ASSERT_TRUE(read.ReadRulesetVariables(path, &error)) << error;
    EXPECT_EQ(read.GetRuns(), written.GetRuns());
    // The loop below walks the written components only, so this count is what catches an extra one
    // read back.
    ASSERT_EQ(read.GetComponents().size(), 2u);
    for (const auto& component : written.GetComponents()) {
        const CZ2RPSimComponentResults* back = read.FindComponent(component->GetName());
        ASSERT_NE(back, nullptr) << component->GetName();
        EXPECT_EQ(back->GetReference(), component->GetReference());
        ASSERT_EQ(back->GetResults().size(), component->GetResults().size());
        for (const auto& result : component->GetResults()) {
            const CZ2RPSimResult* r = back->FindResult(result->GetName());
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(*r, *result) << result->GetName();
        }
    }
    // Written again, the file is the same byte for byte.
    EXPECT_EQ(read.ToText(), written.ToText());
}

TEST(SimResults, VariablesAreFoundByNameWhateverTheirOrder)
{
    // A file whose sets and variables come in another order than any writer's.
    const std::string text = "ZEF2-RESULTS 1\nRUNS 1\n\"Run\"\nSETS 2\n"
                             "SET \"B\" 0 1\nVAR \"y\" \"\" 1\nC 1 0 1 \"why\"\n"
                             "SET \"A\" 0 2\nVAR \"z\" \"\" 1\nC 1 2 3 4 0\nVAR \"x\" \"\" 1\nC 0 0 0\nEND\n";
    // In the text above, "C 1 2 3 4 0" is a defined column with two numbers, 3 and 4, and no
    // texts. "C 1 0 1" followed by a quoted word has no numbers and one text, and "C 0 0 0" is
    // undefined.
    CZ2RPSimulationResults r;
    std::string error;
    ASSERT_TRUE(r.FromText(text, "t.ear", &error)) << error;
    bool numeric = false;
    std::vector<float> values;
    std::vector<std::string> texts;
    ASSERT_TRUE(r.GetRulesetVariableData(0, 0, "z", numeric, values, texts, "a")); // any case
    EXPECT_TRUE(numeric);
    EXPECT_EQ(values, (std::vector<float>{3, 4}));
    ASSERT_TRUE(r.GetRulesetVariableData(0, 0, "Y", numeric, values, texts, "B"));
    EXPECT_FALSE(numeric);
    EXPECT_EQ(texts, std::vector<std::string>{"why"});
    // Undefined, missing column, missing variable, missing set: no data.
    EXPECT_FALSE(r.GetRulesetVariableData(0, 0, "x", numeric, values, texts, "A"));
    EXPECT_FALSE(r.GetRulesetVariableData(0, 1, "z", numeric, values, texts, "A"));
    EXPECT_FALSE(r.GetRulesetVariableData(0, 0, "w", numeric, values, texts, "A"));
    EXPECT_FALSE(r.GetRulesetVariableData(0, 0, "z", numeric, values, texts, "C"));

    // Set "C" was just shown to be absent, so this call has to create both the set and the
    // variable. Only column 2 gets data; column 1 must still report none.
    r.SetRulesetVariable(0, 2, "New", 5.5f, "C");
    ASSERT_TRUE(r.GetRulesetVariableData(0, 2, "New", numeric, values, texts, "C"));
    // The vector is reused from earlier calls, so this also checks that old values are replaced,
    // not added to.
    EXPECT_EQ(values, std::vector<float>{5.5f});
    EXPECT_FALSE(r.GetRulesetVariableData(0, 1, "New", numeric, values, texts, "C"));
}

TEST(SimResults, DamagedFileIsRefusedWholeAndTheRecordStays)
{
    talvane::testing::TempDir dir("simresults-bad");
    CZ2RPSimulationResults good;
    fill(good);
    const std::string whole = good.ToText();
    // The second case drops four characters, the length of END and its newline. In the bad-number
    // case the column promises two numbers, but the second is "x".
    const std::string cases[] = {
        whole.substr(0, whole.size() / 2), // cut short
        whole.substr(0, whole.size() - 4), // END missing
        whole + "extra\n", // trailing text
        "ZEF2-RESULTS 2\nRUNS 0\nSETS 0\nEND\n", // unknown version
        "ZEF2-RESULTS 1\nRUNS 1\n\"open\nSETS 0\nEND\n", // unclosed quote
        "ZEF2-RESULTS 1\nRUNS 0\nSETS 1\nSET \"A\" 0 1\nVAR \"v\" \"\" 1\nC 1 2 1.5 x 0\nEND\n", // bad number
        "ZEF2-RESULTS 1\nRUNS 99999999999\n", // absurd count
    };
    for (const std::string& text : cases) {
        const std::string path = (dir.path() / "bad.ear").string();
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // it is read. Binary mode keeps the line ends as written.
        std::ofstream(path, std::ios::binary) << text;
        CZ2RPSimulationResults r;
        // The record starts full, so a reader that cleared it or stored part of the file before
        // failing would change its text.
        fill(r);
        std::string error;
        EXPECT_FALSE(r.ReadRulesetVariables(path, &error)) << text;
        EXPECT_NE(error.find("bad.ear, line "), std::string::npos) << error;
        EXPECT_EQ(r.ToText(), whole);
    }
    CZ2RPSimulationResults r;
    std::string error;
    EXPECT_FALSE(r.ReadRulesetVariables((dir.path() / "none.ear").string(), &error));
}

} // namespace
