/*
 * Builds a report table from its definition record and fills its cells with formatted data.
 * ReadPageTable reads the position and grid size, constructs the table and hands the file to Read,
 * which takes the default font, then row, column, cell and data entries until a foreign word ends
 * the record. Data entries become bindings that point to data entries owned elsewhere;
 * FillFromData later turns their values into cell text, so it relies on the format and divisor
 * checks made in Read. SetColumnCount may resize the grid in between, and ColumnWidths turns the
 * resulting shares into widths.
 */
#include "talvane/results/ReportTable.h"

#include "common/MessageBox.h"
#include "common/QVTextFile.h"
#include "common/TextFunctions.h"
#include "talvane/results/DefinitionWords.h"
#include "talvane/results/ReportContext.h"
#include "talvane/results/ReportData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using talvane::results::IsKeyword;
using talvane::results::ReadDefinitionText;
using talvane::results::ReadDefinitionWord;

// Walks the format as printf would: after a '%' come flags, up to three width digits, an optional
// precision of up to three digits and then the conversion letter. Anything else in that place is
// refused, so "%d", "%s", "%*f", "%lf" and "%1234f" all fail. FormatReportValue passes the format
// straight to snprintf with one double, which is why the test has to be this strict.
bool IsSingleFloatFormat(const std::string& format)
{
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        ++i;
        // A "%%" prints a percent sign and takes no argument, so it isn't counted; the loop's own
        // step moves past its second character.
        if (i < format.size() && format[i] == '%')
            continue;
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos)
            ++i;
        int digits = 0;
        while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])) && digits < 3) {
            ++i;
            ++digits;
        }
        if (i < format.size() && format[i] == '.') {
            ++i;
            digits = 0;
            while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])) && digits < 3) {
                ++i;
                ++digits;
            }
        }
        // Also catches a format that ends in the middle of a conversion, such as "12%".
        if (i >= format.size() || std::string_view("fFeEgG").find(format[i]) == std::string_view::npos)
            return false;
        ++conversions;
    }
    // "%.1f%%" has one conversion and passes; "100%%" has none and "%f %f" has two, so both fail.
    return conversions == 1 && format.size() < 200;
}

std::string FormatReportValue(const std::string& format, double value)
{
    // The missing marker is compared before any formatting, so callers must test a raw value
    // themselves before dividing it: after a division the marker would no longer be recognised
    // here.
    if (value == double(TLX_MISSING_VALUE) || !std::isfinite(value))
        return kReportMissingText;
    char buffer[512];
    // The output is bounded by the buffer: a format such as "%999.2f" passes the check but its
    // text is cut to 511 characters.
    std::snprintf(buffer, sizeof buffer, format.c_str(), value);
    return buffer;
}

// Negative counts become 0, so the grid is then empty and IsValidCell refuses all positions.
CReportTable::CReportTable(
    CReportPage* page, int top, int bottom, int left, int right, int rows, int columns, int tableNumber)
    : CReportObject(kReportObjectTable, page), m_rows(rows > 0 ? rows : 0), m_columns(columns > 0 ? columns : 0),
      m_tableNumber(tableNumber)
{
    m_top = top;
    m_bottom = bottom;
    m_left = left;
    m_right = right;
    m_cells.assign(std::size_t(m_rows), std::vector<ReportCell>(std::size_t(m_columns)));
}

// The copy has its own cells and bindings, but its bindings point to the same data entries as the
// original's, so those entries must outlive both tables.
std::unique_ptr<CReportObject> CReportTable::CopyOnto(CReportPage* page) const
{
    auto copy = std::make_unique<CReportTable>(*this);
    copy->setPage(page);
    return copy;
}

void CReportTable::SetColumnCount(int columns)
{
    columns = std::max(columns, 1);
    // The first call records the definition's width and shares, even when the width doesn't
    // change. Later calls work from these and not from the last resize, so repeated resizing
    // doesn't drift.
    if (m_definedColumns < 0) {
        m_definedColumns = m_columns;
        m_definedShares = m_shares;
    }
    if (columns == m_columns)
        return;
    for (auto& row : m_cells) {
        // The look of the definition's last column, without its text.
        ReportCell model = m_definedColumns > 0 && std::size_t(m_definedColumns) <= row.size()
            ? row[std::size_t(m_definedColumns - 1)]
            : ReportCell{};
        model.text.clear();
        row.resize(std::size_t(columns), model);
    }
    m_columns = columns;
    if (columns == m_definedColumns) {
        m_shares = m_definedShares;
    } else if (int(m_definedShares.size()) == m_definedColumns && m_definedColumns > 1 && columns > 1) {
        // The first column keeps its share and the others split what remains, so the sum stays the
        // same: shares 0.4, 0.3, 0.3 widened to four columns become 0.4 and three times 0.2.
        float rest = 0;
        for (std::size_t c = 1; c < m_definedShares.size(); ++c)
            rest += m_definedShares[c];
        m_shares.assign(std::size_t(columns), rest / float(columns - 1));
        m_shares[0] = m_definedShares[0];
    } else {
        // With no shares, ColumnWidths falls back to a fitted first column and an even split of
        // the rest.
        m_shares.clear();
    }
}

bool CReportTable::IsValidCell(int row, int column) const
{
    return row >= 0 && row < m_rows && column >= 0 && column < m_columns;
}

// A height or weight below 1, an empty face and an absent colour leave the cell's own value in
// place, while the format is overwritten each time. Style 0 keeps both font flags; a positive
// style sets them together: 1 is italic, 2 is underline, and any other number turns both off.
void CReportTable::applyAttributes(ReportCell& cell, int format, const std::string& face, int height, int style,
    int weight, const std::optional<ReportRGB>& background, const std::optional<ReportRGB>& text) const
{
    if (height >= 1)
        cell.font.height = height;
    if (!face.empty())
        cell.font.face = face;
    if (weight > 0)
        cell.font.weight = weight;
    if (style > 0) {
        cell.font.italic = style == 1;
        cell.font.underline = style == 2;
    }
    cell.format = format;
    if (background)
        cell.background = background;
    if (text)
        cell.textColour = text;
}

// Fields are read strictly in file order, and an entry's fields are consumed even when its target
// lies outside the grid, so that the next word read is again a keyword. Entries apply in the order
// they come, a later one overriding an earlier one on the same cell.
std::string CReportTable::Read(CQVTextFile& file, int /*version*/)
{
    ReportContext* report = GetPage() ? GetPage()->GetReport() : nullptr;
    const std::string object = "table " + std::to_string(m_tableNumber) +
        (GetPage() ? " of page " + std::to_string(GetPage()->pageNumber + 1) : std::string());
    defaultFormat = file.ReadLong();
    defaultFont.face = ReadDefinitionText(file);
    defaultFont.height = file.ReadLong();
    const int style = file.ReadLong();
    defaultFont.italic = style == 1;
    defaultFont.underline = style == 2;
    defaultFont.weight = file.ReadLong();
    extra1 = file.ReadLong();
    extra2 = file.ReadLong();
    // The defaults go into the cells before any entry is read, because entries change just the
    // font parts they give.
    for (auto& row : m_cells)
        for (ReportCell& cell : row) {
            cell.font = defaultFont;
            cell.format = defaultFormat;
        }

    // A colour index of an entry; an index the colour table lacks names no
    // colour (the cell keeps its own) and is reported.
    auto colour = [&](int index, int line) -> std::optional<ReportRGB> {
        if (index < 0)
            return std::nullopt;
        const ReportColor* c = report ? report->GetColor(index) : nullptr;
        if (!c) {
            if (report)
                report->Warn(file, object + " (line " + std::to_string(line) + ")",
                    "colour " + std::to_string(index) + " is not in the report's colour table");
            return std::nullopt;
        }
        return c->rgb;
    };

    std::string word = ReadDefinitionWord(file);
    while (true) {
        // Taken before the entry's fields are read, so that messages name the place where the
        // entry begins.
        const int line = file.GetLineCount();
        if (IsKeyword(word, "RPT_TABLE_ROW")) {
            const int row = file.ReadLong();
            const int back = file.ReadLong();
            const int text = file.ReadLong();
            const auto backColour = back >= 0 ? colour(back, line) : std::nullopt;
            const auto textColour = text >= 0 ? colour(text, line) : std::nullopt;
            if (row >= 0 && row < m_rows)
                for (ReportCell& cell : m_cells[std::size_t(row)]) {
                    if (backColour)
                        cell.background = backColour;
                    if (textColour)
                        cell.textColour = textColour;
                }
        } else if (IsKeyword(word, "RPT_TABLE_COLS")) {
            m_shares.clear();
            double sum = 0;
            for (int c = 0; c < m_columns; ++c) {
                const float share = file.ReadFloat();
                // The file gives percentages and the table keeps fractions, so 25 is stored as
                // about 0.25. The sum stays in percent for the check below.
                m_shares.push_back(share * 0.01f);
                sum += share;
            }
            // The small tolerance allows for rounding in the sum. Shares above 100% are reported
            // but still kept.
            if (sum > 100.0 + 1e-6)
                ShowMessageBox("The column width percentages entered in for this table exceed 100%, not all columns "
                               "may be visible");
        } else if (IsKeyword(word, "RPT_TABLE_CELL")) {
            const int row = file.ReadLong();
            const int column = file.ReadLong();
            const int format = file.ReadLong();
            const std::string face = ReadDefinitionText(file);
            const int height = file.ReadLong();
            const int fontStyle = file.ReadLong();
            const int weight = file.ReadLong();
            const int back = file.ReadLong();
            const int textIndex = file.ReadLong();
            const std::string text = ReadDefinitionText(file);
            // The title comes from the top left cell's entry; an empty text there leaves an
            // earlier title standing.
            if (row == 0 && column == 0 && !text.empty())
                m_title = text;
            // Colours are looked up before the cell is checked, so a bad index is reported even
            // for a cell outside the grid.
            const auto backColour = colour(back, line);
            const auto textColour = colour(textIndex, line);
            if (IsValidCell(row, column)) {
                ReportCell& cell = Cell(row, column);
                applyAttributes(cell, format, face, height, fontStyle, weight, backColour, textColour);
                cell.text = text;
            }
        } else if (IsKeyword(word, "RPT_TABLE_DATA")) {
            ReportTableData binding;
            binding.row = file.ReadLong();
            binding.column = file.ReadLong();
            const int format = file.ReadLong();
            const std::string face = ReadDefinitionText(file);
            const int height = file.ReadLong();
            const int fontStyle = file.ReadLong();
            const int weight = file.ReadLong();
            const int back = file.ReadLong();
            const int textIndex = file.ReadLong();
            // Any word other than BYCOL makes the run go along the row.
            binding.direction = IsKeyword(ReadDefinitionWord(file), "BYCOL") ? 0 : 1;
            const int dataId = file.ReadLong();
            const int entryNumber = file.ReadLong();
            binding.firstValue = file.ReadLong();
            binding.integer = file.ReadLong();
            binding.divisor = file.ReadFloat();
            binding.numberFormat = ReadDefinitionText(file);
            // This word is read and dropped; it has to be consumed to reach the key that follows
            // it.
            ReadDefinitionWord(file);
            binding.key = ReadDefinitionText(file);
            const auto backColour = colour(back, line);
            const auto textColour = colour(textIndex, line);
            // Entry numbers in the file count from 1, while the lookup is given a number counting
            // from 0: entry 3 is asked for as 2. Without a report there is no entry and so no
            // binding.
            binding.entry = report ? report->FindDataEntry(dataId, entryNumber - 1, {}, {}) : nullptr;
            const std::string bindingName = object + ", data " + std::to_string(dataId) + " entry " +
                std::to_string(entryNumber) + " (line " + std::to_string(line) + ")";
            // FillFromData prints with this format and divides by this divisor without checking
            // again, so a binding that fails either test is dropped here. The tests are chained so
            // that one binding gives at most one message.
            if (binding.entry && !IsSingleFloatFormat(binding.numberFormat)) {
                report->Warn(file, bindingName,
                    "the number format \"" + binding.numberFormat +
                        "\" must hold exactly one floating-point conversion");
                binding.entry = nullptr;
            } else if (binding.entry && (binding.divisor == 0.0f || !std::isfinite(binding.divisor))) {
                report->Warn(file, bindingName, "the divisor must not be 0");
                binding.entry = nullptr;
            } else if (!binding.entry && report) {
                report->Warn(file, bindingName, "the report has no such data entry");
            }
            if (binding.entry)
                m_bindings.push_back(binding);
            // The look is applied from the starting cell to the table's edge, whatever number of
            // values the data has, and also when the binding itself was dropped. A negative start
            // ends the loop at once.
            const int end = binding.direction == 1 ? m_columns : m_rows;
            for (int p = binding.direction == 1 ? binding.column : binding.row; p >= 0 && p < end; ++p) {
                const int r = binding.direction == 1 ? binding.row : p;
                const int c = binding.direction == 1 ? p : binding.column;
                if (IsValidCell(r, c))
                    applyAttributes(Cell(r, c), format, face, height, fontStyle, weight, backColour, textColour);
            }
        } else {
            // This word belongs to whatever follows the table, so it is handed back for the caller
            // to go on with.
            return word;
        }
        word = ReadDefinitionWord(file);
    }
}

// Can run again on the same table, since Update calls it each time. Bindings are applied in the
// order read, so where two overlap the later one wins. A binding whose source isn't found leaves
// its cells as they are, fixed texts included.
void CReportTable::FillFromData()
{
    const std::string componentName = GetPage() ? GetPage()->componentName : std::string();
    for (const ReportTableData& b : m_bindings) {
        const CReportDataEntry* source = b.entry;
        // An entry marked -1 holds its values itself; for any other the values lie in a child,
        // chosen by the page's component name and the binding's key.
        if (source && source->keyTypeOrCommand != -1)
            source = source->FindChild(componentName, b.key);
        if (!source)
            continue;
        const int start = b.direction == 1 ? b.column : b.row;
        const int end = b.direction == 1 ? m_columns : m_rows;
        // The loops bound the position along the run; the other coordinate comes from the file
        // unchecked, so a run may lie outside the grid and get null here.
        auto cellAt = [&](int p) -> ReportCell* {
            const int r = b.direction == 1 ? b.row : p;
            const int c = b.direction == 1 ? p : b.column;
            return IsValidCell(r, c) ? &Cell(r, c) : nullptr;
        };
        // The first value to show counts from 0: 2 puts the third value in the run's first cell,
        // and a negative number means start at the beginning.
        int i = b.firstValue < 0 ? 0 : b.firstValue;
        // A row of ruleset variables by run is filled whole: cells of runs
        // no longer there are emptied, never left with another series' figures.
        const bool byRun = talvane::common::EqualsNoCase(source->scope, "RUNS");
        if (byRun)
            for (int p = start; p < end; ++p)
                if (ReportCell* cell = cellAt(p))
                    cell->text.clear();
        if (byRun && !source->children.empty()) {
            // Ruleset variables by run: one cell per run, in run order; a run
            // without the variable shows "#Undef" in its own cell.
            for (int p = start; p < end && i < int(source->children.size()); ++p, ++i) {
                ReportCell* cell = cellAt(p);
                const CReportDataEntry& run = *source->children[std::size_t(i)];
                if (!cell)
                    continue;
                // Text wins over values. A run with neither keeps the empty cell left by the
                // clearing above, and the runs after it stay in their own columns because both
                // counters still advance.
                if (!run.texts.empty())
                    cell->text = run.texts.front();
                else if (!run.values.empty())
                    cell->text = run.values.front() == TLX_MISSING_VALUE
                        ? std::string(kReportMissingText)
                        : FormatReportValue(b.numberFormat, double(run.values.front()) / b.divisor);
            }
        } else if (!source->texts.empty()) {
            // An undefined source is shown once, in the run's first cell, and not repeated along
            // it.
            if (source->texts.front() == kReportUndefinedText) {
                if (ReportCell* cell = cellAt(start))
                    cell->text = kReportUndefinedText;
                continue;
            }
            // Stops at the shorter of the run and the list; cells past the last text aren't
            // touched.
            for (int p = start; p < end && i < int(source->texts.size()); ++p, ++i)
                if (ReportCell* cell = cellAt(p))
                    cell->text = source->texts[std::size_t(i)];
        } else if (!source->values.empty()) {
            for (int p = start; p < end && i < int(source->values.size()); ++p, ++i) {
                ReportCell* cell = cellAt(p);
                if (!cell)
                    continue;
                // The marker is tested on the stored float before scaling. A value of 12500 with
                // divisor 1000 and format "%.1f" shows 12.5.
                const float v = source->values[std::size_t(i)];
                cell->text = v == TLX_MISSING_VALUE ? std::string(kReportMissingText)
                                                    : FormatReportValue(b.numberFormat, double(v) / b.divisor);
            }
        }
    }
}

std::vector<int> CReportTable::ColumnWidths(int total, int column0Width) const
{
    std::vector<int> widths(std::size_t(m_columns), 0);
    if (m_columns == 0)
        return widths;
    if (m_columns == 1) {
        widths[0] = total;
        return widths;
    }
    // Shares count when there is one for each column; any other number of them is ignored and the
    // split below is used.
    if (int(m_shares.size()) == m_columns) {
        int given = 0;
        for (int c = 0; c + 1 < m_columns; ++c) {
            widths[std::size_t(c)] = static_cast<int>(std::trunc(double(total) * double(m_shares[std::size_t(c)])));
            given += widths[std::size_t(c)];
        }
        // The last column takes what truncation left over, and its own share isn't used: total
        // 1001 with four shares of 0.25 gives 250, 250, 250 and 251. If the others already fill
        // the total, it gets 20 so that its width stays positive.
        widths.back() = total - given > 0 ? total - given : 20;
        return widths;
    }
    const int d = column0Width;
    widths[0] = d;
    // The remainder of the division goes out one unit at a time from the left, so the widths add
    // up: total 1000 with a first column of 300 and three more gives 300, 234, 233, 233.
    const int rest = total - d;
    const int f = std::abs(rest / (m_columns - 1));
    int r = std::abs(rest % (m_columns - 1));
    for (int c = 1; c < m_columns; ++c) {
        widths[std::size_t(c)] = r > 0 ? f + 1 : f;
        if (r > 0)
            --r;
    }
    return widths;
}

std::unique_ptr<CReportObject> ReadPageTable(CReportPage& page, CQVTextFile& file, int version, std::string& word)
{
    const int line = file.GetLineCount();
    const int number = file.ReadLong();
    const int top = file.ReadLong();
    const int bottom = file.ReadLong();
    const int left = file.ReadLong();
    const int right = file.ReadLong();
    const int rows = file.ReadLong();
    const int columns = file.ReadLong();
    // Checked before the grid is allocated, which keeps a table to at most a million cells. An
    // unsound table is built with no cells, so that its entries can be read without storing
    // anything in a grid.
    const bool sound = rows > 0 && columns > 0 && rows <= 1000 && columns <= 1000;
    auto table =
        std::make_unique<CReportTable>(&page, top, bottom, left, right, sound ? rows : 0, sound ? columns : 0, number);
    // Runs before the size is judged, because the caller needs the ending word for a refused table
    // too.
    word = table->Read(file, version);
    if (sound)
        return table;
    if (ReportContext* report = page.GetReport()) {
        char what[160];
        std::snprintf(what, sizeof what, "a table needs 1 to 1000 rows and columns, not %d x %d", rows, columns);
        report->Warn(file,
            "table " + std::to_string(number) + " of page " + std::to_string(page.pageNumber + 1) + " (line " +
                std::to_string(line) + ")",
            what);
    }
    return nullptr;
}
