// The parametric runs dialogs' edits of the run list and the side-by-side
// grid, without a window.
#include "talvane/runs/ParametricEditor.h"
#include "talvane/runs/RunFiles.h"

#include "common/UIStringData.h"

#include <gtest/gtest.h>

using namespace talvane::runs;

namespace {

// Each test gets a new fixture and so an empty run list. The helpers write fields directly, past
// the checks of the edit functions, which leaves a test free to set up any starting state.
class ParametricEditor : public ::testing::Test
{
protected:
    // The strings are loaded once for the suite, since the refusal messages and default names are
    // compared word for word.
    static void SetUpTestSuite() { ASSERT_EQ(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1); }

    // Runs are added in the order of the calls, not sorted by label, so a test must call this in
    // label order. A base is a plain pointer to another run in the list, and tests keep the
    // returned references while adding more runs.
    CParametricRun& run(const char* label, const char* name, CParametricRun* base = nullptr)
    {
        CParametricRun& r = list.AddRun();
        r.label = label;
        r.name = name;
        r.baseRun = base;
        return r;
    }
    // Labels in list order, which shows whether an edit moved a run.
    std::vector<std::string> labels() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.Count(); ++i)
            out.push_back(list.Run(i).label);
        return out;
    }
    // A selection of spaces changing one keyword.
    CParametricKeyword& change(
        CParametricRun& r, const std::vector<std::string>& names, const char* keyword, int element, float value)
    {
        // A component with exactly these names is used again. The two DAYLIGHTING changes to
        // "Office 1" thus become keywords 0 and 1 of one component.
        CParametricComponent* component = nullptr;
        for (auto& c : r.components)
            if (c->componentNames == names)
                component = c.get();
        if (!component) {
            component = &r.AddComponent();
            component->kind = 1;
            component->command = 8;
            component->typeName = "SPACE";
            component->allComponents = 0;
            component->componentNames = names;
        }
        CParametricKeyword& k = component->AddKeyword();
        k.keywordName = keyword;
        k.element = element;
        // The ID depends on the element alone: both LIGHTING-W/AREA and EQUIPMENT-W/AREA with
        // element -1 get 79999999. The grid must still give them separate rows.
        k.databaseID = 80000000L + element;
        k.valueKind = 2;
        k.numericValue = value;
        return k;
    }

    ParametricRunList list;
    std::string message;
};

} // namespace

TEST_F(ParametricEditor, NewRunsAreNamedAndLabelledAfterTheLast)
{
    // The return value is the index of the new run.
    EXPECT_EQ(AddParametricRun(list), 0);
    EXPECT_EQ(list.Run(0).name, "Run #1");
    EXPECT_EQ(list.Run(0).label, "1");
    EXPECT_TRUE(list.Run(0).selected);
    EXPECT_EQ(list.Run(0).baseRun, nullptr);
    // The next label counts on from the last run's: "9" gives "10" and "A" gives "B", while the
    // name follows the number of runs.
    list.Run(0).label = "9";
    AddParametricRun(list);
    EXPECT_EQ(list.Run(1).label, "10");
    EXPECT_EQ(list.Run(1).name, "Run #2");
    list.Run(1).label = "A";
    AddParametricRun(list);
    EXPECT_EQ(list.Run(2).label, "B");
    // "a." would count up to "a/": the run's number instead.
    list.Run(2).label = "a.";
    AddParametricRun(list);
    // The character after "." is "/", which labels may not contain, so the fourth run gets "4".
    EXPECT_EQ(list.Run(3).label, "4");

    EXPECT_EQ(AddParametricComponent(list.Run(0)), 0);
    EXPECT_EQ(AddParametricComponent(list.Run(0)), 1);
    EXPECT_EQ(list.Run(0).components[1]->title, "Parameter #2");
    EXPECT_EQ(list.Run(0).components[1]->kind, 1);
}

TEST_F(ParametricEditor, ParameterTypesReadAsTheFileWritesThem)
{
    // The text in the string table and the constant must be identical, or a type shown on screen
    // would not match the one in a file.
    EXPECT_EQ(FormatUIString(15, 40), kNumericParameter);
    EXPECT_EQ(FormatUIString(15, 41), kSymbolicParameter);
}

TEST_F(ParametricEditor, LabelChangesKeepBaseRunsFirst)
{
    CParametricRun& one = run("1", "One");
    CParametricRun& two = run("2", "Two", &one);
    run("2c", "Two C");
    CParametricRun& three = run("3", "Three", &two);

    // "1a" sorts before "2", the label of this run's base, so the edit returns -1 and changes
    // nothing.
    EXPECT_EQ(ApplyRunLabelEdit(list, 3, "1a", message), -1);
    EXPECT_EQ(message, "Unable to perform the run label change.\n\"3 - Three\" is based on \"2 - Two\".");
    EXPECT_EQ(three.label, "3");

    // Run 2 cannot move after the run based on it.
    EXPECT_EQ(ApplyRunLabelEdit(list, 1, "4", message), -1);
    // The same pair is named as before, though this time the base was edited and not the run that
    // depends on it.
    EXPECT_EQ(message, "Unable to perform the run label change.\n\"3 - Three\" is based on \"2 - Two\".");

    EXPECT_EQ(ApplyRunLabelEdit(list, 3, "2C", message), -1) << "labels equal without regard to case";
    EXPECT_EQ(message, "The label '2C' is used already.");

    // On success the result is the run's new index: "2b" falls between "2" and "2c", so the run
    // moves from 3 to 2. Its base pointer must survive the move.
    EXPECT_EQ(ApplyRunLabelEdit(list, 3, "2b", message), 2);
    EXPECT_EQ(labels(), (std::vector<std::string>{"1", "2", "2b", "2c"}));
    EXPECT_EQ(list.Run(2).baseRun, &two);

    // A label names the run's files: no folders.
    EXPECT_EQ(ApplyRunLabelEdit(list, 2, "../x", message), -1);
    EXPECT_EQ(ApplyRunLabelEdit(list, 2, "a/b", message), -1);
    EXPECT_NE(message.find("folder separator"), std::string::npos);

    // A label without a number goes after every numbered one.
    EXPECT_EQ(ApplyRunLabelEdit(list, 2, "X", message), 3);
    EXPECT_EQ(labels(), (std::vector<std::string>{"1", "2", "2c", "X"}));
}

TEST_F(ParametricEditor, NamesAndTitlesMustDiffer)
{
    run("1", "One");
    run("2", "Two");
    // Names are compared without regard to case, and a refused edit keeps the old name.
    EXPECT_FALSE(ApplyRunNameEdit(list, 1, "ONE", message));
    EXPECT_EQ(message, "The name 'ONE' is used already.");
    EXPECT_EQ(list.Run(1).name, "Two");
    EXPECT_TRUE(ApplyRunNameEdit(list, 1, "Two Lights", message));
    AddParametricComponent(list.Run(0));
    AddParametricComponent(list.Run(0));
    // Titles follow the same rule, here against the other component of the same run.
    EXPECT_FALSE(ApplyComponentTitleEdit(list.Run(0), 1, "parameter #1", message));
    EXPECT_TRUE(ApplyComponentTitleEdit(list.Run(0), 1, "Glass", message));
}

TEST_F(ParametricEditor, AnotherComponentTypeEmptiesNamesAndKeywords)
{
    CParametricRun& r = run("1", "One");
    change(r, {"Lobby"}, "LIGHTING-W/AREA", -1, 0.8f);
    CParametricComponent& c = *r.components[0];
    // The lower-case spelling does not make it another type.
    SetParametricComponentType(c, 8, "space");
    EXPECT_EQ(c.KeywordCount(), 1) << "the same type keeps its contents";
    SetParametricComponentType(c, 12, "WINDOW");
    EXPECT_EQ(c.KeywordCount(), 0);
    EXPECT_TRUE(c.componentNames.empty());
    // A new type starts with every component of that type selected. Parameters are the exception,
    // below: for them the flag is 0.
    EXPECT_EQ(c.allComponents, 1);
    SetParametricComponentType(c, kParameterCommand, "PARAMETER");
    EXPECT_EQ(c.allComponents, 0);
}

TEST_F(ParametricEditor, GridSharesRowsAndShowsInheritedValues)
{
    CParametricRun& one = run("1", "One");
    CParametricRun& two = run("2", "Two", &one);
    CParametricRun& three = run("3", "Three");
    change(one, {"Lobby"}, "LIGHTING-W/AREA", -1, 0.8f);
    change(three, {"Lobby"}, "LIGHTING-W/AREA", -1, 0.6f);
    change(two, {"Lobby"}, "EQUIPMENT-W/AREA", -1, 2.0f);
    change(three, {"Office 1"}, "DAYLIGHTING", 1, 1.0f);
    change(three, {"Office 1"}, "DAYLIGHTING", 2, 1.0f);

    // The callback stands in for the project's values and gives 1.000 for whatever is asked.
    const auto rows = BuildParametricGrid(list, [](long, int, int) { return std::string("1.000"); });
    // Five changes make four rows, because runs 1 and 3 change the same keyword of the same space.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].keywordName, "LIGHTING-W/AREA");
    EXPECT_EQ(rows[0].description, "Lobby");
    EXPECT_EQ(rows[0].elementText, "N/A");
    // Runs 1 and 3 share the row; run 2 inherits run 1's value.
    EXPECT_EQ(rows[0].runs[0].text, "0.800");
    EXPECT_EQ(rows[0].runs[0].kind, GridValueKind::Own);
    EXPECT_EQ(rows[0].runs[1].text, "0.800");
    EXPECT_EQ(rows[0].runs[1].kind, GridValueKind::Inherited);
    EXPECT_EQ(rows[0].runs[2].text, "0.600");
    EXPECT_EQ(rows[0].runs[2].kind, GridValueKind::Own);
    // Where a run changes nothing, the project's value.
    EXPECT_EQ(rows[1].runs[0].kind, GridValueKind::Project);
    EXPECT_EQ(rows[1].runs[0].text, rows[1].projectValue);
    // Two elements of one keyword: two rows.
    EXPECT_EQ(rows[2].elementText, "1");
    EXPECT_EQ(rows[3].elementText, "2");
    // Grid rows count from 1 below the heading, so rows[3] is grid row 4.
    EXPECT_EQ(three.components[1]->keywords[1]->gridRow, 4);

    // Column 7 is the third run, after five fixed columns. Row 4 leads to its second component and
    // the second keyword there.
    const GridChoice picked = ChooseFromGrid(list, 4, 7);
    EXPECT_EQ(picked.run, 2);
    EXPECT_EQ(picked.component, 1);
    EXPECT_EQ(picked.keyword, 1);
    // Column 3 is one of the fixed columns and belongs to no run.
    EXPECT_EQ(ChooseFromGrid(list, 4, 3).run, -1);
    EXPECT_EQ(ChooseFromGrid(list, 2, 5).component, -1) << "run 1 changes nothing on row 2";
}
