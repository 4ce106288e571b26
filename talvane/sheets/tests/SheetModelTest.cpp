// The sheet's logic on the office building, shown in a table in memory:
// the layout of both orientations, what a cell shows, the commit of a typed
// value and its refusals, the checks of a paste, the name checks of the name
// sheet, the keys of a sort of numbers shown as text and the selection a
// sort keeps.
#include "talvane/sheets/SheetModel.h"
#include "talvane/tests/OfficeScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <numeric>

using namespace talvane::sheets;
using namespace propscreens_test;

namespace {

// A sheet in memory with the cell types of the spreadsheet control: a float
// cell takes only numbers, an integer cell whole numbers, a combo an item
// index; sorting reorders whole lines (numbers before texts, stable).
class TableView : public SheetView
{
public:
    // The type decides how SetText and the getters treat a cell. Check and Button cells are stored
    // like Edit cells and keep whatever text they are given.
    enum class Type { Edit, Float, Integer, Combo, Check, Button };
    struct Cell
    {
        Type type = Type::Edit;
        std::string text;
        // Kept apart from the number so that an empty numeric cell differs from one holding 0:
        // GetFloat fails on the first and answers 0 for the second.
        bool hasNumber = false;
        double number = 0;
        std::vector<std::string> items;
        // Position in items counted from 0, with -1 for no choice. Only a Combo cell reports it.
        int index = -1;
        SheetColours colours;
        bool locked = false;
    };

    // Set by the fixture's load() before the first sheet is loaded, because Reload reaches the
    // model through it. While it is null, Reload only counts.
    SheetModel* model = nullptr;
    int config = 0;
    int reloads = 0;
    // Shared by copy and paste. A test can read what CopyCells left here, or put a block of its
    // own here before PasteCells.
    std::optional<SheetClipBlock> clipboard;

    // Creates a default Edit cell when none exists, so the const readers go through find()
    // instead, which answers null for a cell never written. Column 0 and row 0 are ordinary places
    // in the map and hold the header texts.
    Cell& at(int col, int row) { return m_cells[{col, row}]; }
    const Cell* find(int col, int row) const
    {
        auto it = m_cells.find({col, row});
        return it == m_cells.end() ? nullptr : &it->second;
    }

    void SetRedraw(bool) override { }
    void ApplyFont() override { }
    void SetBusy(bool) override { }
    int MaxCols() const override { return m_cols; }
    int MaxRows() const override { return m_rows; }
    // Shrinking drops the cells beyond the new edge, so growing again later brings back empty
    // places and not old contents. The headers in column 0 stay, and so do the hidden flags, which
    // live outside the cells.
    void SetMaxCols(int cols) override
    {
        m_cols = cols;
        std::erase_if(m_cells, [&](const auto& c) { return c.first.first > cols; });
    }
    void SetMaxRows(int rows) override
    {
        m_rows = rows;
        std::erase_if(m_cells, [&](const auto& c) { return c.first.second > rows; });
    }
    void SetColHeadersShown(bool) override { }
    void SetRowHeadersShown(bool) override { }
    void SetFrozenCols(int) override { }
    void SetFrozenRows(int) override { }
    bool IsColHidden(int col) const override { return m_hiddenCols.count(col) > 0; }
    bool IsRowHidden(int row) const override { return m_hiddenRows.count(row) > 0; }
    void SetColHidden(int col, bool hidden) override { hide(m_hiddenCols, col, hidden); }
    void SetRowHidden(int row, bool hidden) override { hide(m_hiddenRows, row, hidden); }
    void SetColHeaderText(int col, const std::string& text) override { at(col, 0).text = text; }
    void SetRowHeaderText(int row, const std::string& text) override { at(0, row).text = text; }
    std::string ColHeaderText(int col) const override { return Text(col, 0); }
    std::string RowHeaderText(int row) const override { return Text(0, row); }
    void SetColWidthUnits(int, int) override { }
    void SetHeaderColWidthUnits(int) override { }
    void SetRowHeightPx(int, int) override { }
    void SetHeaderRowHeightUnits(int) override { }
    void SetNameSheetSizes() override { }
    void SetTextTipsEnabled(bool, int) override { }

    void SetTypeEdit(int col, int row, int) override { setType(col, row, Type::Edit, {}); }
    void SetTypeFloat(int col, int row, int, int, double, double) override { setType(col, row, Type::Float, {}); }
    void SetTypeInteger(int col, int row, long long, long long) override { setType(col, row, Type::Integer, {}); }
    void SetTypeComboBox(int col, int row, const std::vector<std::string>& items) override
    {
        setType(col, row, Type::Combo, items);
    }
    void SetTypeCheckBox(int col, int row, const std::string&) override { setType(col, row, Type::Check, {}); }
    void SetTypeButton(int col, int row, const std::string&) override { setType(col, row, Type::Button, {}); }
    bool IsCombo(int col, int row) const override
    {
        const Cell* c = find(col, row);
        return c && c->type == Type::Combo;
    }

    // Numeric cells take a text only if the whole of it parses: "12abc" stops before its end and
    // is refused, as is a leading space. The refusal returns before anything is assigned, so the
    // cell keeps its former text and number. An empty text is accepted and means no number.
    bool SetText(int col, int row, const std::string& text) override
    {
        Cell& c = at(col, row);
        if (c.type == Type::Float || c.type == Type::Integer) {
            double v = 0;
            const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
            if (!text.empty() && (ec != std::errc() || end != text.data() + text.size()))
                return false;
            // Only numeric cells come through here. An Edit cell given "12.5" by SetText stores
            // the text without gaining a number, which matters to Sort, since it compares numbers
            // and not texts.
            c.hasNumber = !text.empty();
            c.number = v;
        }
        c.text = text;
        return true;
    }
    std::string Text(int col, int row) const override
    {
        const Cell* c = find(col, row);
        if (!c)
            return {};
        // A combo shows the item its index points at and ignores the text member; without a choice
        // it shows an empty string.
        if (c->type == Type::Combo)
            return c->index >= 0 ? c->items[std::size_t(c->index)] : std::string();
        return c->text;
    }
    void SetValue(int col, int row, const std::string& value) override { SetText(col, row, value); }
    // For a combo this gives the index as digits where Text gives the item, so with items A, B and
    // index 1 Value is "1" and Text is "B". Other cells answer the same to both.
    std::string Value(int col, int row) const override
    {
        const Cell* c = find(col, row);
        if (c && c->type == Type::Combo)
            return c->index >= 0 ? std::to_string(c->index) : std::string();
        return Text(col, row);
    }
    void SetFloat(int col, int row, double value) override
    {
        Cell& c = at(col, row);
        c.hasNumber = true;
        c.number = value;
        c.text = std::to_string(value);
    }
    // On failure the caller's variable is left untouched, which lets a caller such as shown()
    // preset a value meaning no number.
    bool GetFloat(int col, int row, double* value) const override
    {
        const Cell* c = find(col, row);
        if (!c || !c->hasNumber)
            return false;
        *value = c->number;
        return true;
    }
    void SetInteger(int col, int row, long long value) override { SetFloat(col, row, double(value)); }
    bool GetInteger(int col, int row, long long* value) const override
    {
        double d = 0;
        if (!GetFloat(col, row, &d))
            return false;
        *value = static_cast<long long>(d);
        return true;
    }
    int ComboIndex(int col, int row) const override
    {
        const Cell* c = find(col, row);
        return c && c->type == Type::Combo ? c->index : -1;
    }
    // An index of -1 is valid and clears the choice. Anything outside -1 to the last item, or a
    // cell that is not a combo, is refused with no change to the choice.
    bool SetComboIndex(int col, int row, int index) override
    {
        Cell& c = at(col, row);
        if (c.type != Type::Combo || index < -1 || index >= int(c.items.size()))
            return false;
        c.index = index;
        return true;
    }
    // Empties the contents but leaves type, items, colours and lock as they are.
    void ClearData(int col, int row) override
    {
        forCells(col, row, [](Cell& c) {
            c.text.clear();
            c.hasNumber = false;
            c.index = -1;
        });
    }
    void SetColours(int col, int row, const SheetColours& colours) override
    {
        forCells(col, row, [&](Cell& c) { c.colours = colours; });
    }
    void SetLock(int col, int row, bool locked) override
    {
        forCells(col, row, [&](Cell& c) { c.locked = locked; });
    }

    // Both outputs are written even when the answer is false, which is the case as long as either
    // coordinate is 0, as in a fresh table.
    bool GetActiveCell(int* col, int* row) const override
    {
        *col = m_active.first;
        *row = m_active.second;
        return m_active.first > 0 && m_active.second > 0;
    }
    void SetActiveCell(int col, int row) override { m_active = {col, row}; }
    void GetTopLeftCell(int* col, int* row) const override { *col = *row = 1; }
    void SetTopLeftCell(int, int) override { }
    void ShowCell(int, int) override { }
    // Reorders the lines by the number in keyLine and carries the active cell along. The selected
    // blocks and the hidden flags stay at their old line numbers, so a selection that is to follow
    // its component has to be set again by the caller.
    void Sort(bool byColumns, int keyLine, bool ascending) override
    {
        const int lines = byColumns ? m_cols : m_rows;
        // Maps a sorted line and a position across it to column and row, so the rest of the method
        // is the same for both directions.
        auto cellOf = [&](int line, int other) { return byColumns ? std::pair{line, other} : std::pair{other, line}; };
        std::vector<int> order(static_cast<std::size_t>(lines));
        std::iota(order.begin(), order.end(), 1);
        // Lines without a number all get the same key, so the stable sort keeps them in the order
        // they had.
        auto key = [&](int line) {
            const auto [c, r] = cellOf(line, keyLine);
            const Cell* cell = find(c, r);
            return cell && cell->hasNumber ? std::pair{true, cell->number} : std::pair{false, 0.0};
        };
        // A line with a number comes before one without. Descending swaps the arguments, which
        // turns this round too: for rows holding 3, blank, 1 the ascending order is rows 3, 1, 2
        // and the descending order is rows 2, 1, 3.
        auto less = [&](int a, int b) {
            const auto x = key(a), y = key(b);
            if (x.first != y.first)
                return x.first;
            return x.second < y.second;
        };
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ascending ? less(a, b) : less(b, a); });
        std::map<std::pair<int, int>, Cell> moved;
        std::vector<int> newIndex(std::size_t(lines + 1));
        for (int i = 0; i < lines; ++i)
            newIndex[std::size_t(order[std::size_t(i)])] = i + 1;
        for (auto& [place, cell] : m_cells) {
            int line = byColumns ? place.first : place.second;
            const int other = byColumns ? place.second : place.first;
            if (line >= 1 && line <= lines)
                line = newIndex[std::size_t(line)];
            moved[cellOf(line, other)] = std::move(cell);
        }
        m_cells = std::move(moved);
        // A reference into m_active, so the assignment below moves the active cell itself. An
        // active line of 0, meaning no active cell, is left alone.
        int& activeLine = byColumns ? m_active.first : m_active.second;
        if (activeLine >= 1 && activeLine <= lines)
            activeLine = newIndex[std::size_t(activeLine)];
    }
    std::vector<SheetBlock> MultiSelBlocks() const override { return m_blocks; }
    void SetMultiSelBlocks(const std::vector<SheetBlock>& blocks) override { m_blocks = blocks; }
    void ClearSelection() override { m_blocks.clear(); }
    void RepaintSoon() override { }
    bool PutOnClipboard(const SheetClipBlock& block) override
    {
        clipboard = block;
        return true;
    }
    std::optional<SheetClipBlock> ClipboardBlock() const override { return clipboard; }
    // Loads at once, within the call, so a test can look at the new contents on its next
    // statement. The model can hold a load back through LoadsAllowed; the attempt is counted all
    // the same.
    void Reload() override
    {
        ++reloads;
        if (model && model->LoadsAllowed())
            model->LoadComponentSheet(config, -1);
    }

private:
    static void hide(std::set<int>& lines, int line, bool hidden)
    {
        if (hidden)
            lines.insert(line);
        else
            lines.erase(line);
    }
    // Setting the type a cell already has keeps its contents, colours and lock, while a change of
    // type starts from an empty, unlocked cell. Lock and colours therefore have to be set after
    // the type.
    void setType(int col, int row, Type type, const std::vector<std::string>& items)
    {
        forCells(col, row, [&](Cell& c) {
            if (c.type != type)
                c = Cell{};
            c.type = type;
            c.items = items;
            // A kept choice that the new list no longer covers is dropped: index 4 with a new list
            // of three items becomes -1, while index 2 stays.
            if (c.index >= int(items.size()))
                c.index = -1;
        });
    }
    template <class F> void forCells(int col, int row, F f)
    {
        for (int c = col == kAllCells ? 1 : col; c <= (col == kAllCells ? m_cols : col); ++c)
            for (int r = row == kAllCells ? 1 : row; r <= (row == kAllCells ? m_rows : row); ++r)
                f(at(c, r));
    }

    int m_cols = 0;
    int m_rows = 0;
    std::map<std::pair<int, int>, Cell> m_cells;
    std::set<int> m_hiddenCols, m_hiddenRows;
    std::pair<int, int> m_active{0, 0};
    std::vector<SheetBlock> m_blocks;
};

// Reads the stored value directly, past the sheet and the table, so the tests can compare what a
// cell shows with what is really kept.
float spaceValue(const char* keyword, int position)
{
    float v = 0;
    int reserved = 0;
    Modax_RetrieveFloat(dbid(kSpace, keyword), v, reserved, position, 1);
    return v;
}

} // namespace

class SheetModelTest : public ::testing::Test
{
protected:
    // Written into the definition file by define() and passed to Setup by load(); both must use
    // the same key for the sheet to be found.
    static constexpr int kKey = 310;

    void SetUp() override
    {
        ASSERT_TRUE(office.load());
        talvane::propscreens::ImmediateBDLProcessing() = 1;
    }
    // The sort test leaves this preference at 1 after its last round. Resetting it here also
    // covers a test that stops early on a failed assertion, since the fixture's teardown still
    // runs.
    void TearDown() override { WriteINIInt("preferences", "SpreadNumsAsText", 0); }

    // A definition of the test over the spaces: name, lighting, height.
    bool define(const char* orientation, const char* list = "ALL")
    {
        // The order of the entries below fixes the line numbers used by all tests: 0 is the name,
        // 1 the lighting, 2 the height.
        const auto path = office.dir.path() / "Sheets.txt";
        // The stream is a temporary that ends with this statement, so the file is flushed and
        // closed before it is read below.
        std::ofstream(path) << "FILE_STRUCT_VERSION 2\n"
                            << "SPREAD Test, " << kKey << ", " << list << ", NONE, 1,\n"
                            << "  SPACE, -1, " << orientation << ", NONE, STD, 60, 20, 1, 3,\n"
                            << "    \"Space\", 120, 32, 0, 0, 1, NAME, 0, 0, 0, 0, \"\",\n"
                            << "    \"Lighting\", 80, 2, 0, 1, 1, LIGHTING-W/AREA, 0, 0, 0, 0, \"\",\n"
                            << "    \"Height\", 80, 2, 0, 1, 1, HEIGHT, 0, 0, 0, 0, \"\"\n"
                            << "\nEND\n";
        const std::string cache = (office.dir.path() / "Sheets.bin").string();
        return Formbook_ReadDialogDefinitions(
                   nullptr, TALVANE_ENGINE_DIR "/BDLKEY.BIN", path.string().c_str(), cache.c_str(), 1, 1) == 1;
    }
    // Each call builds a new model on the same table, whose cells remain from the load before. The
    // former model is destroyed, so a reference from an earlier call must not be used afterwards.
    SheetModel& load()
    {
        model = std::make_unique<SheetModel>(view, nullptr);
        // Has to follow every replacement of the model, or Reload would call the destroyed one.
        view.model = model.get();
        model->SetEditHost(&host);
        model->Setup(kKey, 19);
        model->LoadComponentSheet(0, -1);
        return *model;
    }
    // The component position of an entry line.
    int positionOf(int entry) const
    {
        return Tamsel_GetReferenceInList(model->ReferenceOfLine(entry)) - BDLExpGetFirstCommandReference(kSpace);
    }
    // Searches all entry lines and returns the first that belongs to the component, or -1. The
    // tests ask again after a commit or a sort instead of keeping the line number.
    int entryOf(int position) const
    {
        for (int e = 1; e <= model->ElementCount() * model->ComponentCount(); ++e)
            if (positionOf(e) == position)
                return e;
        return -1;
    }
    // The value a cell shows (a number cell's number).
    double shown(int line, int entry)
    {
        // Stays -1 when the cell has no number, so a blank cell fails a comparison with a stored
        // value instead of passing as 0.
        double v = -1;
        view.GetFloat(model->ColOf(line, entry), model->RowOf(line, entry), &v);
        return v;
    }
    // Does what a user does in two steps: the control accepts the text, then the model commits the
    // cell. The assertion on SetText leaves only this helper when it fails, not the calling test.
    void type(int line, int entry, const std::string& text)
    {
        const int col = model->ColOf(line, entry), row = model->RowOf(line, entry);
        ASSERT_TRUE(view.SetText(col, row, text));
        model->CommitCell(col, row, -1);
    }

    // Members are destroyed in reverse order, so the model goes first, while the table and the
    // host it was given still exist. Keep it declared last.
    OfficeScreens office;
    RecordingHost host;
    TableView view;
    std::unique_ptr<SheetModel> model;
};

// Both orientations: keyword lines and hidden lines one way, an entry line
// per component the other, each showing its component's name and values.
TEST_F(SheetModelTest, LaysOutBothOrientations)
{
    // The table is not renewed between the two rounds, so the second load also has to turn a sheet
    // laid out the other way into the new layout.
    for (const char* orientation : {"NORMAL", "TRANSPOSE"}) {
        SCOPED_TRACE(orientation);
        ASSERT_TRUE(define(orientation));
        SheetModel& m = load();
        const bool transpose = std::string(orientation) == "TRANSPOSE";
        const int spaces = BDLExpGetCommandNumOccurences(kSpace);
        EXPECT_EQ(m.Transposed(), transpose);
        EXPECT_EQ(m.ComponentCount(), spaces);
        EXPECT_EQ(m.ElementCount(), 1);
        EXPECT_EQ(transpose ? view.MaxRows() : view.MaxCols(), 3 + 2);
        EXPECT_EQ(transpose ? view.MaxCols() : view.MaxRows(), spaces);
        EXPECT_EQ(transpose ? view.RowHeaderText(4) : view.ColHeaderText(4), "SortKey");
        EXPECT_EQ(transpose ? view.RowHeaderText(5) : view.ColHeaderText(5), "REFERENCE");
        EXPECT_TRUE(transpose ? view.IsRowHidden(5) : view.IsColHidden(5));
        // Collects the component behind each entry line. As many different positions as there are
        // spaces means that no space is listed twice and none is left out.
        std::set<int> positions;
        for (int entry = 1; entry <= spaces; ++entry) {
            const int p = positionOf(entry);
            positions.insert(p);
            EXPECT_EQ(view.Text(m.ColOf(0, entry), m.RowOf(0, entry)), Modax_GetComponentName(kSpace, p));
            EXPECT_FLOAT_EQ(float(shown(1, entry)), spaceValue("LIGHTING-W/AREA", p));
            // The name is locked: components are renamed elsewhere.
            EXPECT_TRUE(view.at(m.ColOf(0, entry), m.RowOf(0, entry)).locked);
        }
        EXPECT_EQ(int(positions.size()), spaces);
    }
}

// A typed value is committed through the host with the user's status; a
// value out of range is refused with the processor's message and the
// stored value shows again; a component that is not the user's takes
// nothing.
TEST_F(SheetModelTest, CommitsTypedValuesAndShowsRefusalsAsStored)
{
    ASSERT_TRUE(define("NORMAL"));
    load();
    const int entry = entryOf(1);
    // The commit should store 1.7 with status 5, pass through the host's processing and leave the
    // cell showing the stored number.
    type(1, entry, "1.7");
    EXPECT_FLOAT_EQ(spaceValue("LIGHTING-W/AREA", 1), 1.7f);
    EXPECT_EQ(Modax_GetDataStatus(dbid(kSpace, "LIGHTING-W/AREA"), 1), 5);
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "process:1"), host.calls.end());
    EXPECT_FLOAT_EQ(float(shown(1, entryOf(1))), 1.7f);
    // The colour of a user value.
    EXPECT_EQ(view.at(model->ColOf(1, entryOf(1)), model->RowOf(1, entryOf(1))).colours.status, 5);

    // Remembered before the refused entry, as both the stored value and the cell are expected to
    // come back to it.
    const float height = spaceValue("HEIGHT", 1);
    type(2, entryOf(1), "-5");
    EXPECT_FLOAT_EQ(spaceValue("HEIGHT", 1), height);
    // Exactly one message also shows that the accepted 1.7 before it raised none.
    EXPECT_EQ(office.boxes.size(), std::size_t(1));
    EXPECT_FLOAT_EQ(float(shown(2, entryOf(1))), height);
    EXPECT_EQ(BDLExpGetNumBDLMods(), 0);

    // The sheet is loaded again with the flag already changed, so both the load and the commit see
    // a component that is not the user's. The 4.5 must leave the earlier 1.7 in place.
    host.userComponent = false;
    load();
    type(1, entryOf(1), "4.5");
    host.userComponent = true;
    EXPECT_FLOAT_EQ(spaceValue("LIGHTING-W/AREA", 1), 1.7f);
    EXPECT_FLOAT_EQ(float(shown(1, entryOf(1))), 1.7f);

    // Without detailed edits nothing is written, with the frame's message.
    host.allowEdits = false;
    // The message about the refused height is still recorded, so it is removed to let the count
    // below cover this step alone.
    office.boxes.clear();
    type(1, entryOf(1), "2.2");
    host.allowEdits = true;
    EXPECT_FLOAT_EQ(spaceValue("LIGHTING-W/AREA", 1), 1.7f);
    ASSERT_EQ(office.boxes.size(), std::size_t(1));
    EXPECT_EQ(office.boxes.front(), GetUIString(10, 97));
}

// A paste is checked whole before anything is written: a cell that takes
// no edits, another kind of value, a number out of range.
TEST_F(SheetModelTest, PasteChecksRefuseTheWholeBlock)
{
    ASSERT_TRUE(define("NORMAL"));
    SheetModel& m = load();
    // Loading selected the active component's line: a copy takes it whole.
    ASSERT_EQ(m.CopyCells(), 1);
    // Three columns, although the table has five: the SortKey and REFERENCE lines are not copied.
    EXPECT_EQ(view.clipboard->cols, 3);
    // With no selected block left, the copy falls back to the active cell, here the lighting of
    // the first entry line.
    view.ClearSelection();
    view.SetActiveCell(m.ColOf(1, 1), m.RowOf(1, 1));
    ASSERT_EQ(m.CopyCells(), 1);
    ASSERT_TRUE(view.clipboard);
    EXPECT_EQ(view.clipboard->rows, 1);
    EXPECT_EQ(view.clipboard->cols, 1);
    auto copied = CQVBDLSpreadCellData::Deserialize(view.clipboard->cells.front().data);
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->databaseId, dbid(kSpace, "LIGHTING-W/AREA"));
    EXPECT_FLOAT_EQ(copied->value, spaceValue("LIGHTING-W/AREA", positionOf(1)));

    // Builds a clipboard cell as a copy would leave it, which allows contents that no copy from
    // this sheet would give, such as a negative lighting value.
    auto record = [](const char* keyword, int keywordType, float value) {
        CQVBDLSpreadCellData cell;
        cell.databaseId = int(dbid(kSpace, keyword));
        cell.keywordType = keywordType;
        cell.dataStatus = 5;
        cell.value = value;
        cell.text = std::to_string(value);
        return cell;
    };
    const int symbolType = BDLExpGetKeywordType(keywordNamed(kSpace, "SPACE-CONDITIONS"));
    struct Case
    {
        const char* what;
        int line;
        CQVBDLSpreadCellData cell;
        const char* pattern;
    };
    // Each case breaks one rule only. A height of 12 is a proper number, so the lock alone refuses
    // it in the name line. The -3 comes from another keyword but is of the same kind as the height
    // it is pasted into, so it passes the kind check and fails on the range.
    const Case cases[] = {
        {"locked name", 0, record("HEIGHT", 1, 12.0f),
            "Entry for %s has been set to not be editable.\nAborting Paste."},
        {"symbol into a number", 1, record("SPACE-CONDITIONS", symbolType, 0.0f),
            "Datatype for %s does not match the datatype being pasted."},
        {"out of range", 2, record("LIGHTING-W/AREA", 1, -3.0f), "Numeric data pasted into %s is out of range."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float before = spaceValue("HEIGHT", positionOf(1));
        view.clipboard = SheetClipBlock{1, 1, {{c.cell.text, c.cell.Serialize()}}};
        view.SetActiveCell(m.ColOf(c.line, 1), m.RowOf(c.line, 1));
        office.boxes.clear();
        // The result is 1 for a refused paste too, so the refusal has to be read from the message
        // and from the unchanged height.
        EXPECT_EQ(m.PasteCells(), 1);
        // The message names the line by its title (with its units).
        std::string expected = c.pattern;
        expected.replace(expected.find("%s"), 2, view.ColHeaderText(c.line + 1));
        EXPECT_EQ(office.boxes, std::vector<std::string>{expected});
        EXPECT_FLOAT_EQ(spaceValue("HEIGHT", positionOf(1)), before);
    }
}

// The name sheet refuses, in this order, a name without a letter or digit,
// one in use, a command's, and one another new component takes.
TEST_F(SheetModelTest, NameRefusalsRunInOrder)
{
    // The checks run for record 0. Its own name "Copy A" is therefore accepted, while "Copy B",
    // held by record 1, is refused with 24.
    std::vector<BDLCreateRecord> records(2);
    records[0].name = "Copy A";
    records[1].name = "Copy B";
    const std::string inUse = Modax_GetComponentName(kSpace, 0);
    struct Case
    {
        std::string name;
        int refusal;
    };
    const Case cases[] = {
        {"", 21}, {"--", 21}, {inUse, 22}, {"SPACE", 23}, {"Copy B", 24}, {"Copy A", 0}, {"Fresh Name", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(SheetModel::NameRefusal(records, 0, c.name), c.refusal) << c.name;
}

// Numbers shown as text sort by their value, blanks after every number and
// unavailable values beside them, whichever the order.
TEST_F(SheetModelTest, SortKeysOfNumbersShownAsText)
{
    struct Case
    {
        std::string text;
        int order;
        // Order 1 is ascending: 12.5, then 99999999 for a blank, then 100000000 for an unavailable
        // value. Order 2 is descending: 12.5, then -99999999 for unavailable, then -100000000 for
        // a blank. The two marks differ by 1, which a float cannot hold at this size, so the keys
        // are doubles and are compared as such.
        double key;
    };
    const Case cases[] = {{"12.5", 1, 12.5}, {"12.5", 2, 12.5}, {"", 1, 99999999.0}, {"", 2, -100000000.0},
        {"n/a", 1, 100000000.0}, {"n/a", 2, -99999999.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SheetModel::SortKeyOfText(c.text, "n/a", c.order), c.key) << c.text << " " << c.order;
}

// Sorting by a keyword line orders the entry lines by value, both ways in
// turn, and the selection and the active cell follow their component; a
// sheet of numbers shown as text sorts the same way.
TEST_F(SheetModelTest, SortKeepsSelectionAndActiveCellWithTheirComponent)
{
    ASSERT_TRUE(define("NORMAL"));
    for (int asText : {0, 1}) {
        SCOPED_TRACE(asText);
        // Written before load() so that the new model is set up under it; the assertion on
        // NumsAsText confirms that it was taken.
        WriteINIInt("preferences", "SpreadNumsAsText", asText);
        SheetModel& m = load();
        ASSERT_EQ(m.NumsAsText(), asText != 0);
        const int entries = m.ComponentCount();
        // Selects the space at position 2, while the active cell is then put on the space at
        // position 1. With two different components the test can tell whether each follows its
        // own.
        m.GoToComponent(Modax_GetReferenceIndex(kSpace, 2));
        const int selected = positionOf(view.MultiSelBlocks().front().row);
        ASSERT_EQ(selected, 2);
        view.SetActiveCell(2, entryOf(1));
        // Reads the stored values in the order of the entry lines, so the check is the same
        // whether the cells hold numbers or text.
        auto values = [&] {
            std::vector<float> v;
            for (int e = 1; e <= entries; ++e)
                v.push_back(spaceValue("LIGHTING-W/AREA", positionOf(e)));
            return v;
        };
        // The first sort by a line is ascending and the second call for the same line turns it to
        // descending.
        m.SortByLine(1);
        EXPECT_EQ(m.SortLine(), 1);
        auto up = values();
        EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
        m.SortByLine(1);
        auto down = values();
        // Read from the back, a descending list is ascending, and equal values are still accepted.
        EXPECT_TRUE(std::is_sorted(down.rbegin(), down.rend()));
        // The table leaves the selected blocks where they were, so this passes only if the model
        // has selected the component's new line itself.
        EXPECT_EQ(positionOf(view.MultiSelBlocks().front().row), 2);
        int col = 0, row = 0;
        view.GetActiveCell(&col, &row);
        EXPECT_EQ(positionOf(row), 1);
        // A reload keeps the order.
        view.Reload();
        EXPECT_EQ(values(), down);
    }
}
