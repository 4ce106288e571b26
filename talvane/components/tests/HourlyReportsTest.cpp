// Hourly reports and report blocks of the office test building with a few
// blocks and reports added: the tree, the check lists and their changes.
#include "talvane/components/HourlyReports.h"

#include "talvane/components/tests/HourlyFixture.h"

#include <gtest/gtest.h>

using namespace talvane::components;

namespace {

// Gives the reference of a named component, or 0 when there is none, which SetUp() relies on to
// detect a failed lookup.
int named(int command, const char* name)
{
    const int position = propscreens_test::positionNamed(command, name);
    return position < 0 ? 0 : BDLExpGetFirstCommandReference(command) + position;
}

// Flattens the items to strings such as "[x] Shared", so that one comparison covers checks, texts
// and order together. The enabled flag and the data are not included and need checks of their own.
std::vector<std::string> texts(const std::vector<CheckItem>& items)
{
    std::vector<std::string> out;
    for (const auto& i : items)
        out.push_back((i.checked ? "[x]" : "[ ]") + i.text);
    return out;
}

// Reads the number of stored entries from the model, apart from what the item functions return.
int listSize(int command, int keyword, int reference)
{
    return BDLArrayOrListMaxOrNumDefined(command, keyword, reference, 0, 0, 0, 0);
}

} // namespace

// Each test gets its own fixture object and so its own loaded office; changes to a report or block
// do not carry over.
class HourlyReports : public ::testing::Test
{
protected:
    // The lookups come after the load because references exist only then. A failed ASSERT here
    // keeps the test body from running with a reference of 0.
    void SetUp() override
    {
        ASSERT_TRUE(hourly_test::loadHourlyOffice(office));
        reportA = named(kHourlyReportCommand, "Hourly A");
        reportB = named(kHourlyReportCommand, "Hourly B");
        spaceTemps = named(kReportBlockCommand, "Space Temps");
        ASSERT_GT(reportA, 0);
        ASSERT_GT(reportB, 0);
        ASSERT_GT(spaceTemps, 0);
    }
    // Blocks are checked in and out by symbol index, not by reference, so a name is turned into
    // its reference and then into the symbol.
    int symbolOf(const char* block) { return BDLExpGetSymbolIndexOfReference(named(kReportBlockCommand, block)); }

    propscreens_test::OfficeScreens office;
    int reportA = 0, reportB = 0, spaceTemps = 0;
};

TEST_F(HourlyReports, ABlockUsedByTwoReportsIsListedUnderBothAndNotAtTheTop)
{
    const auto tree = HourlyReportTree();
    std::vector<std::string> top;
    for (const auto& item : tree)
        top.push_back(item.text);
    // Reports come first, followed by the blocks that no report uses. "Space Temps" and "Shared"
    // are used and so are missing at this level.
    EXPECT_EQ(top, (std::vector<std::string>{"Hourly A", "Hourly B", "Globals", "Unused"}));
    // ASSERT and not EXPECT, because the next lines index into the children.
    ASSERT_EQ(tree[0].children.size(), 2u);
    EXPECT_EQ(tree[0].children[0].text, "Space Temps");
    EXPECT_EQ(tree[0].children[1].text, "Shared");
    ASSERT_EQ(tree[1].children.size(), 1u);
    // Both entries for "Shared" carry the same reference: it is one block shown twice, not a copy.
    EXPECT_EQ(tree[1].children[0].reference, tree[0].children[1].reference);
}

TEST_F(HourlyReports, CheckingBlocksInAndOutOfAReportNeverWritesTheSeparator)
{
    const int blocks = HourlyKeywords().reportBlocks;
    const auto items = ReportBlockItems(reportA);
    // The report's own blocks come first in the order of its list, then the separator, then the
    // remaining blocks.
    EXPECT_EQ(texts(items),
        (std::vector<std::string>{
            "[x] Space Temps", "[x] Shared", std::string("[ ]") + kReportBlockSeparator, "[ ] Globals", "[ ] Unused"}));
    EXPECT_FALSE(items[2].enabled);
    // Data 0 marks the separator, and the change functions ignore that value.
    EXPECT_EQ(items[2].data, 0);

    // The separator's check changes nothing.
    EXPECT_EQ(CheckReportBlock(reportB, 0, true), ListChange::Ignored);
    EXPECT_EQ(listSize(kHourlyReportCommand, blocks, reportB), 1);

    // Adding moves the list to a larger block as needed; removing shifts.
    for (const char* name : {"Globals", "Unused", "Space Temps"})
        EXPECT_EQ(CheckReportBlock(reportB, symbolOf(name), true), ListChange::Done) << name;
    // "Hourly B" began with "Shared" alone, so three additions make four.
    EXPECT_EQ(listSize(kHourlyReportCommand, blocks, reportB), 4);
    // "Unused" stands third of four, so its removal must move "Space Temps" up without leaving a
    // gap, as the next comparison shows.
    EXPECT_EQ(CheckReportBlock(reportB, symbolOf("Unused"), false), ListChange::Done);
    EXPECT_EQ(texts(ReportBlockItems(reportB)),
        (std::vector<std::string>{
            "[x] Shared", "[x] Globals", "[x] Space Temps", std::string("[ ]") + kReportBlockSeparator, "[ ] Unused"}));
    // Report A is untouched; "Unused" is at the top of the tree again.
    EXPECT_EQ(listSize(kHourlyReportCommand, blocks, reportA), 2);
    // No report uses "Unused" any more, while "Globals" is now under "Hourly B", which leaves
    // "Unused" as the last top entry.
    EXPECT_EQ(HourlyReportTree().back().text, "Unused");
}

TEST_F(HourlyReports, VariablesShowChosenOnesFirstAndABlockKeepsOne)
{
    // The block stores (8, 6) but variable 6 is shown first, so named variables follow the table's
    // order and not the list's. Variable 7, whose name starts with an asterisk, is not offered.
    EXPECT_EQ(texts(HourlyVariableItems(spaceTemps)),
        (std::vector<std::string>{
            "[x] Space temperature", "[x] Space load", std::string("[ ]") + kVariableSeparator, "[ ] Lights"}));
    const int variables = HourlyKeywords().variableList;
    EXPECT_EQ(CheckHourlyVariable(spaceTemps, 0, false), ListChange::Ignored);
    // Two variables are stored, so the first removal is allowed and leaves 8 alone. Removing 8 as
    // well would empty the list, so it returns LastVariable and the count stays at 1.
    EXPECT_EQ(CheckHourlyVariable(spaceTemps, 6, false), ListChange::Done);
    EXPECT_EQ(listSize(kReportBlockCommand, variables, spaceTemps), 1);
    EXPECT_EQ(CheckHourlyVariable(spaceTemps, 8, false), ListChange::LastVariable);
    EXPECT_EQ(listSize(kReportBlockCommand, variables, spaceTemps), 1);
    EXPECT_EQ(CheckHourlyVariable(spaceTemps, 9, true), ListChange::Done);
    // The list now holds 8 and 9, and variable 6 has moved below the separator, where it can be
    // chosen again.
    EXPECT_EQ(texts(HourlyVariableItems(spaceTemps)),
        (std::vector<std::string>{
            "[x] Space load", "[x] Lights", std::string("[ ]") + kVariableSeparator, "[ ] Space temperature"}));
}

// The shipped table names the variables the engine writes to its hourly
// files: a space's loads and the meters' end uses with the whole building.
TEST_F(HourlyReports, TheShippedTableNamesTheEngineVariables)
{
    // Replaces the small table from SetUp(), so the names and numbers below are those of the
    // shipped one.
    ASSERT_TRUE(hourly_test::loadShippedSeries(office.dir.path() / "engine"));
    // Collects the variable numbers of one report type and checks on the way that each has a name.
    // A type without a series gives an empty vector, which is what the check for type 114 expects.
    const auto numbers = [](int reportType) {
        std::vector<int> out;
        CBDLSymTypeArray* series = nullptr;
        if (Modax32_GetHourlyResultSeriesArray(series, reportType) == 1)
            for (int i = 0; i < series->GetSize(); ++i) {
                EXPECT_FALSE(series->GetAt(i)->GetName().empty()) << reportType;
                out.push_back(series->GetAt(i)->GetValue());
            }
        return out;
    };
    EXPECT_EQ(numbers(70), (std::vector<int>{1, 2, 3, 4, 5}));
    const std::vector<int> meters{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 20};
    EXPECT_EQ(numbers(85), meters);
    EXPECT_EQ(numbers(86), meters);
    EXPECT_TRUE(numbers(114).empty());
    // Every space variable is one the processor accepts in a block.
    int pairs = 0;
    Modax_GetNumHourlyReportSymTypes(pairs);
    const int* limits = Modax_GetPtrHourlyReportSymTypes();
    ASSERT_NE(limits, nullptr);
    int spaceLimit = 0;
    // The array holds pairs of report type and limit, so pair i is at 2 * i and 2 * i + 1. If type
    // 70 were missing, the limit would stay 0 and the check after the loop would fail.
    for (int i = 0; i < pairs; ++i)
        if (limits[2 * i] == 70)
            spaceLimit = limits[2 * i + 1];
    EXPECT_GE(spaceLimit, 5);

    // The block of a space shows the names; a number the table does not
    // name still shows, by number, so that it can be cleared.
    EXPECT_EQ(texts(HourlyVariableItems(spaceTemps)),
        (std::vector<std::string>{"[x] Variable 8", "[x] Variable 6", std::string("[ ]") + kVariableSeparator,
            "[ ] Air temperature (C)", "[ ] Heating load (kW)", "[ ] Cooling load (kW)", "[ ] Humidity ratio (kg/kg)",
            "[ ] Relative humidity (%)"}));
    EXPECT_EQ(CheckHourlyVariable(spaceTemps, 3, true), ListChange::Done);
    EXPECT_EQ(CheckHourlyVariable(spaceTemps, 8, false), ListChange::Done);
    // After adding 3 and removing 8, the named variable stands ahead of the numbered one. Variable
    // 8 is gone altogether: without a name it is listed only while the block uses it.
    EXPECT_EQ(texts(HourlyVariableItems(spaceTemps)),
        (std::vector<std::string>{"[x] Cooling load (kW)", "[x] Variable 6", std::string("[ ]") + kVariableSeparator,
            "[ ] Air temperature (C)", "[ ] Heating load (kW)", "[ ] Humidity ratio (kg/kg)",
            "[ ] Relative humidity (%)"}));
}

TEST_F(HourlyReports, VariableTypesAndTheirComponents)
{
    int selected = -1;
    const auto types = VariableTypeEntries(spaceTemps, selected);
    // The index must be checked before the cast below, which would turn a negative value into a
    // huge one.
    ASSERT_GE(selected, 0);
    // Entries for component types carry the symbol type plus kComponentTypeData. That offset keeps
    // them apart from the global types, and the loop at the end subtracts it to get the command.
    EXPECT_EQ(types[static_cast<std::size_t>(selected)].data,
        BDLExpGetSymbolTypeOfCommand(propscreens_test::kSpace) + kComponentTypeData);
    const auto global = std::ranges::find_if(types, [](const ComboEntry& e) { return e.text == "GLOBAL"; });
    ASSERT_NE(global, types.end());
    bool shown = false;
    // Fills in two results: the selected index, reused from the type list, and whether the
    // component combo is to be shown at all.
    auto components = VariableComponentEntries(spaceTemps, selected, shown);
    EXPECT_TRUE(shown);
    ASSERT_GE(selected, 0);
    EXPECT_EQ(components[static_cast<std::size_t>(selected)].text, "Office 2");

    // A global type hides the components; the list goes back to variable 1.
    EXPECT_EQ(ChooseVariableType(spaceTemps, global->data), TypeChoice::Set);
    EXPECT_FALSE(VariableTypeIsComponent(spaceTemps));
    // The reset is a call of its own after the type change. The old numbers 8 and 6 belong to
    // spaces, and after the reset only variable 1 is checked.
    ASSERT_TRUE(ResetHourlyVariableList(spaceTemps));
    EXPECT_EQ(texts(HourlyVariableItems(spaceTemps)),
        (std::vector<std::string>{
            "[x] Dry-bulb", std::string("[ ]") + kVariableSeparator, "[ ] Wet-bulb", "[ ] Wind speed"}));
    components = VariableComponentEntries(spaceTemps, selected, shown);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(components.empty());

    // A component type takes the active component of its command.
    ASSERT_TRUE(office.activate(propscreens_test::kSpace, "Office 2"));
    const long spaceType = BDLExpGetSymbolTypeOfCommand(propscreens_test::kSpace) + kComponentTypeData;
    EXPECT_EQ(ChooseVariableType(spaceTemps, spaceType), TypeChoice::Set);
    EXPECT_TRUE(VariableTypeIsComponent(spaceTemps));
    // A component type whose command has no component refuses.
    for (const auto& t : types) {
        // Global types lie at or below the offset and have no command to look up.
        if (t.data <= kComponentTypeData)
            continue;
        const int command = BDLExpGetCommandFromSymbolType(static_cast<int>(t.data - kComponentTypeData));
        if (BDLExpGetCommandNumOccurences(command) == 0) {
            // A type without components is refused and the earlier choice stays, so the block
            // still refers to a component type after each attempt.
            EXPECT_EQ(ChooseVariableType(spaceTemps, t.data), TypeChoice::NoComponent) << t.text;
            EXPECT_TRUE(VariableTypeIsComponent(spaceTemps));
        }
    }
    // 0 stands for no component and is refused.
    EXPECT_FALSE(ChooseVariableComponent(spaceTemps, 0));
}
