// The rule-error list's model: column definitions, cell texts and which rows
// can be navigated to, without a window.
#include "talvane/propscreens/ErrorListModel.h"

#include "Andlow.h"
#include "common/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using talvane::propscreens::ErrorItemNames;
using talvane::propscreens::ErrorListModel;
using talvane::propscreens::ErrorTable;
using talvane::propscreens::ErrorValue;

// A row as the engine hands it: code, message, flag, database ID, severity, reference.
std::vector<ErrorValue> row(ErrorValue code, ErrorValue message, ErrorValue flag, ErrorValue id, ErrorValue reference)
{
    // Severity is fixed at 7 because it plays no part in whether a row can be navigated to.
    return {std::move(code), std::move(message), std::move(flag), std::move(id), 7, std::move(reference)};
}

// Numbers are rounded to the nearest integer: 1.5 gives 2 and -2.4 gives -2. A text counts only
// when it is wholly a number apart from spaces around it, so " 12 " gives 12 and "12x" gives 0.
// Values that do not fit, and NaN, give 0 instead of an undefined conversion.
TEST(ErrorValue, TextAndIntegerOfEachKind)
{
    struct Case
    {
        ErrorValue value;
        // Null means that the text is not compared, as for 1e300 and NaN, whose printed form is
        // long or varies with the platform.
        const char* text;
        long integer;
    };
    const Case cases[] = {
        {ErrorValue(), "", 0},
        {ErrorValue(42), "42", 42},
        {ErrorValue(-3L), "-3", -3},
        {ErrorValue(1.5), "1.500000", 2},
        {ErrorValue(-2.4), "-2.400000", -2},
        {ErrorValue("Wall 1"), "Wall 1", 0},
        {ErrorValue(" 12 "), " 12 ", 12},
        {ErrorValue("12x"), "12x", 0},
        {ErrorValue(""), "", 0},
        {ErrorValue(1e300), nullptr, 0},
        {ErrorValue(std::nan("")), nullptr, 0},
        {ErrorValue("99999999999999999999999"), nullptr, 0},
    };
    for (const auto& c : cases) {
        if (c.text) {
            EXPECT_EQ(c.value.Text(), c.text);
        }
        EXPECT_EQ(c.value.IntegerValue(), c.integer) << c.value.Text();
    }
}

// The table is as wide as its widest row, and shorter rows read as empty in the remaining fields.
// Reading outside is allowed and gives an empty value.
TEST(ErrorTable, RowsArePaddedAndReadsOutsideAreEmpty)
{
    ErrorTable table;
    table.AppendRow({1, "one"});
    table.AppendRow({2, "two", 0, 5001});
    EXPECT_EQ(table.Rows(), 2);
    EXPECT_EQ(table.Fields(), 4);
    EXPECT_TRUE(table.At(0, 3).IsEmpty());
    EXPECT_EQ(table.At(1, 3), ErrorValue(5001));
    // Each pair is one step outside: before the first row and field, and at row 2 of 2 and field 4
    // of 4.
    for (auto [r, f] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 4}})
        EXPECT_TRUE(table.At(r, f).IsEmpty()) << r << "," << f;
    // Writing beyond the end enlarges the table just far enough: row 3 makes 4 rows and field 5
    // makes 6 fields.
    table.Set(3, 5, "far");
    EXPECT_EQ(table.Rows(), 4);
    EXPECT_EQ(table.Fields(), 6);
    EXPECT_EQ(table.At(3, 5), ErrorValue("far"));
    // A negative row cannot be reached by growing, so the write is dropped.
    table.Set(-1, 0, 1);
    EXPECT_EQ(table.Rows(), 4);
}

// AddColumn returns the number of columns after adding. GetColumn returns that number too when the
// index is good, not the index asked for, and -1 when it is outside.
TEST(CHeaderInfo, ColumnsCopyAndIndexOutside)
{
    CHeaderInfo columns;
    EXPECT_EQ(columns.AddColumn("Error Code", 70), 1);
    EXPECT_EQ(columns.AddColumn("Message", 200), 2);
    std::string title = "old";
    int width = 9;
    EXPECT_EQ(columns.GetColumn(1, title, width), 2);
    EXPECT_EQ(title, "Message");
    EXPECT_EQ(width, 200);
    for (int outside : {2, -1}) {
        // Set again in each round, so that the cleared title and zero width must come from this
        // call and not from the one before.
        title = "old";
        width = 9;
        EXPECT_EQ(columns.GetColumn(outside, title, width), -1);
        EXPECT_EQ(title, "");
        EXPECT_EQ(width, 0);
    }

    CHeaderInfo other;
    other.AddColumn("A", 1);
    other.AddColumn("B", 2);
    other.AddColumn("C", 3);
    // Copying replaces and does not append: the three columns become the two of the source.
    other.Copy(columns);
    EXPECT_EQ(other.GetCount(), 2);
    other.GetColumn(0, title, width);
    EXPECT_EQ(title, "Error Code");
    // Copying onto itself must keep the columns; clearing the target first would lose them.
    other.Copy(other);
    EXPECT_EQ(other.GetCount(), 2);
    other.RemoveAll();
    EXPECT_EQ(other.GetCount(), 0);
    EXPECT_EQ(other.GetColumn(0, title, width), -1);
}

TEST(ErrorListModel, DefaultColumnsShowCodeAndMessage)
{
    ErrorTable table;
    table.AppendRow(row(12, "Too small.", 0, 80001000, 3));
    const ErrorListModel model(table, nullptr);
    ASSERT_EQ(model.ColumnCount(), 2);
    EXPECT_EQ(model.ColumnTitle(0), "Error Code");
    EXPECT_EQ(model.ColumnTitle(1), "Message");
    EXPECT_EQ(model.ColumnWidth(0), 70);
    EXPECT_EQ(model.ColumnWidth(1), 70);
    EXPECT_EQ(model.CellText(0, 0), "12");
    EXPECT_EQ(model.CellText(0, 1), "Too small.");
    // The table does have a field 2, the flag, but no column shows it.
    EXPECT_EQ(model.CellText(0, 2), "") << "only the columns are shown";
    EXPECT_EQ(model.CellText(1, 0), "");
}

// A row can be navigated to when its flag is 0 and both database ID and reference are above 0. The
// fields are read as integers, so an empty flag counts as 0, the text "3" is a valid reference,
// and the text "item" gives 0 and is refused. A flag of -1 blocks just as 1 does.
TEST(ErrorListModel, OnlyRowsWithoutTheFlagAndWithAnItemCanBeNavigated)
{
    struct Case
    {
        ErrorValue flag, id, reference;
        bool navigable;
    };
    const Case cases[] = {
        {0, 80001000, 3, true},
        {1, 80001000, 3, false},
        {-1, 80001000, 3, false},
        {0, 0, 3, false},
        {0, 80001000, 0, false},
        {0, -5, 3, false},
        {0, 80001000, -2, false},
        {ErrorValue(), 80001000, 3, true},
        {0, 80001000.0, "3", true},
        {0, ErrorValue(), 3, false},
        {0, "item", 3, false},
    };
    ErrorTable table;
    for (const auto& c : cases)
        table.AppendRow(row(1, "error", c.flag, c.id, c.reference));
    const ErrorListModel model(table, nullptr);
    // Rows were appended in the order of the cases, so the row index also finds the expected
    // answer.
    for (int i = 0; i < model.RowCount(); ++i)
        EXPECT_EQ(model.CanNavigate(i), cases[i].navigable) << "row " << i;
    const auto target = model.Target(0);
    // Stops here when there is no target, because the lines below dereference it.
    ASSERT_TRUE(target);
    EXPECT_EQ(target->databaseID, 80001000);
    EXPECT_EQ(target->reference, 3);
    for (int outside : {-1, model.RowCount()})
        EXPECT_FALSE(model.CanNavigate(outside));
}

// The hidden fields stand at fixed positions in every row, so shown columns
// that reach over them (three columns show the flag) do not hide them.
TEST(ErrorListModel, HiddenFieldsAreReadByPositionWhateverTheColumns)
{
    ErrorTable table;
    table.AppendRow(row(1, "first", 0, 80001000, 3));
    table.AppendRow(row(2, "second", 1, 80002000, 4));
    table.AppendRow(row(3, "third", 0, 80003000, 5));
    // The counts step over the hidden fields one after another: 3 columns reach the flag, 4 the
    // database ID, 6 cover the whole row and 7 go one past it.
    for (int shown : {1, 2, 3, 4, 6, 7}) {
        CHeaderInfo columns;
        for (int c = 0; c < shown; ++c)
            columns.AddColumn("Field " + std::to_string(c), 50);
        const ErrorListModel model(table, &columns);
        EXPECT_EQ(model.ColumnCount(), shown);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(model.NoNavigateFlag(r), r == 1 ? 1 : 0) << shown << " columns, row " << r;
            // The IDs rise by 1000 with each row, so row 2 must give 80003000; a value read from a
            // neighbouring row or field would not match.
            EXPECT_EQ(model.DatabaseID(r), 80001000 + 1000 * r) << shown << " columns, row " << r;
            EXPECT_EQ(model.Reference(r), 3 + r) << shown << " columns, row " << r;
            EXPECT_EQ(model.CanNavigate(r), r != 1);
        }
        // Cell 2 exists only from three columns up, and then shows the same flag that was read by
        // position.
        if (shown >= 3) {
            EXPECT_EQ(model.CellText(1, 2), "1");
        }
    }
}

// The widest row has four fields, so the two shorter rows are padded and their database ID reads
// as 0. The third row has an ID, but the reference lies beyond the table and reads as 0 too.
TEST(ErrorListModel, RowsWithoutTheHiddenFieldsCannotBeNavigated)
{
    ErrorTable table;
    table.AppendRow({7, "no item"});
    table.AppendRow({7, "flag only", 0});
    table.AppendRow({7, "no reference", 0, 80001000});
    const ErrorListModel model(table, nullptr);
    for (int r = 0; r < model.RowCount(); ++r)
        EXPECT_FALSE(model.CanNavigate(r)) << r;
    ErrorTable shown;
    shown.AppendRow({7, "only the shown fields"});
    // Here the table has no flag field in any row, and the flag reads as 1, which refuses
    // navigation. That differs from a flag field that exists but is empty, which counts as 0.
    EXPECT_EQ(ErrorListModel(shown, nullptr).NoNavigateFlag(0), 1);

    const ErrorListModel empty(ErrorTable{}, nullptr);
    EXPECT_EQ(empty.RowCount(), 0);
    EXPECT_FALSE(empty.CanNavigate(0));
}

// The colon belongs to the middle name: it is written whenever that name is given, even with
// nothing after it, and left out together with it. The arrow is there even when the three names
// are empty.
TEST(ErrorListModel, MessageForAnItemWithoutAPropertyScreen)
{
    struct Case
    {
        ErrorItemNames names;
        const char* text;
    };
    const Case cases[] = {
        {{"South Wall", "EXTERIOR-WALL", "AZIMUTH"}, "South Wall  ->  EXTERIOR-WALL:AZIMUTH"},
        {{"South Wall", "", "AZIMUTH"}, "South Wall  ->  AZIMUTH"},
        {{"South Wall", "EXTERIOR-WALL", ""}, "South Wall  ->  EXTERIOR-WALL:"},
        {{"", "", ""}, "  ->  "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(talvane::propscreens::NoScreenMessage(c.names), c.text);
}

// The engine's stored errors become rows the list reads: a refused value
// names its item; an error of the engine itself cannot be navigated to.
TEST(ErrorListModel, TableFromTheEngineErrorStore)
{
    talvane::testing::TempDir dir{"errorlist"};
    // The rule fails for values above 100, so 101 below is just over the limit.
    const std::string rules = dir.write("rules.txt",
        "LIST PassesRangeCheck\n"
        "    IF VALUE > 100 THEN\n"
        "        FAIL \"The value must be 100 or less.\"\n"
        "    ENDIF\n"
        "END\n");
    CZEF2BaseClass engine;
    int result = 0;
    ASSERT_EQ(engine.Z2_RuleProcRead(rules.c_str(), 1, &result), 1);
    std::string message;
    // The 0 returned means that the value was refused. The ID and reference passed here are what
    // the stored error must bring back as its target.
    ASSERT_EQ(engine.PassesRangeCheck(80001000, 101.0f, message, 3), 0);
    // This read fails and leaves a second error in the store, one of the engine itself with no
    // item to go to.
    ASSERT_EQ(engine.Z2_RuleProcRead("", 1, &result), 0);

    // With -1 both stored errors are taken, in the order they arose, while the 3 used at the end
    // matches neither.
    const ErrorTable table = talvane::propscreens::ErrorTableFromAndlow(engine, -1);
    ASSERT_EQ(table.Rows(), 2);
    EXPECT_EQ(table.Fields(), CZEF2BaseClass::kErrorTableFields);
    const ErrorListModel model(table, nullptr);
    EXPECT_EQ(model.CellText(0, 0), std::to_string(CZEF2BaseClass::kErrorRuleFailed));
    // Searched for and not compared whole, since the cell may hold more than the rule's own
    // message.
    EXPECT_NE(model.CellText(0, 1).find("The value must be 100 or less."), std::string::npos);
    const auto target = model.Target(0);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->databaseID, 80001000);
    EXPECT_EQ(target->reference, 3);
    EXPECT_FALSE(model.CanNavigate(1));
    EXPECT_EQ(talvane::propscreens::ErrorTableFromAndlow(engine, 3).Rows(), 0);
}

} // namespace
