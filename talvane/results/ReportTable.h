// A report table: a grid of cells placed on a page, with coloured rows,
// column shares, fixed texts and runs of cells bound to data entries whose
// values are formatted into the cells each time the table is prepared.
#pragma once

#include "talvane/results/ReportObjects.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CReportDataEntry;

// A colour as red, green and blue.
struct ReportRGB
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const ReportRGB&) const = default;
};

// A colour of the report's table.
struct ReportColor
{
    std::string name;
    ReportRGB rgb;
};

// Text formats of a cell (the flags the definition files use).
namespace ReportCellFormat {
inline constexpr int kLeft = 0x0;
inline constexpr int kCenter = 0x1;
inline constexpr int kRight = 0x2;
inline constexpr int kVCenter = 0x4;
inline constexpr int kBottom = 0x8;
inline constexpr int kWordBreak = 0x10;
inline constexpr int kSingleLine = 0x20;
} // namespace ReportCellFormat

struct ReportCell
{
    std::string text;
    int format = 0;
    ReportFont font;
    std::optional<ReportRGB> background;
    std::optional<ReportRGB> textColour;
};

// One binding of a run of cells to a data entry.
struct ReportTableData
{
    int reserved1 = -1;
    int reserved2 = -1;
    int direction = 1; // 1 along the row, 0 down the column
    int row = 0;
    int column = 0;
    CReportDataEntry* entry = nullptr;
    int firstValue = -1;
    int integer = 0;
    float divisor = 1.0f;
    std::string numberFormat;
    std::string key;
};

class CReportTable : public CReportObject
{
public:
    CReportTable(CReportPage* page, int top, int bottom, int left, int right, int rows, int columns, int tableNumber);
    std::unique_ptr<CReportObject> CopyOnto(CReportPage* page) const override;

    // Reads the rest of the record and the table's entries; returns the
    // identifier that ended the table. Faults that concern one entry leave
    // it out with a message naming file, line and object.
    std::string Read(CQVTextFile& file, int version);
    // Writes the bound values into the cells.
    void FillFromData();
    bool Update() override
    {
        FillFromData();
        return true;
    }

    // The column widths for a total width: shares given for every column
    // split it by share (the last column taking the rest); otherwise column
    // 0 keeps its fitted width and the others share the rest evenly.
    std::vector<int> ColumnWidths(int total, int column0Width) const;

    // Makes the table `columns` wide (at least 1): added columns take the
    // look of the last column the definition gives, and the columns after
    // the first share what the definition gives them evenly; back at the
    // definition's width, its shares come back.
    void SetColumnCount(int columns);
    int DefinedColumnCount() const { return m_definedColumns < 0 ? m_columns : m_definedColumns; }

    int GetRows() const { return m_rows; }
    int GetColumns() const { return m_columns; }
    int GetTableNumber() const { return m_tableNumber; }
    const std::string& GetTitle() const { return m_title; }
    bool IsValidCell(int row, int column) const;
    ReportCell& Cell(int row, int column) { return m_cells[std::size_t(row)][std::size_t(column)]; }
    const ReportCell& Cell(int row, int column) const { return m_cells[std::size_t(row)][std::size_t(column)]; }
    const std::vector<float>& GetColumnShares() const { return m_shares; }
    void SetColumnShares(std::vector<float> shares) { m_shares = std::move(shares); }
    std::vector<ReportTableData>& Bindings() { return m_bindings; }

    int defaultFormat = 0;
    ReportFont defaultFont;
    int extra1 = 0;
    int extra2 = 0;

private:
    // The cell's attributes from an entry: font parts that are given, the
    // format and the colours.
    void applyAttributes(ReportCell& cell, int format, const std::string& face, int height, int style, int weight,
        const std::optional<ReportRGB>& background, const std::optional<ReportRGB>& text) const;

    int m_rows;
    int m_columns;
    int m_tableNumber;
    std::string m_title;
    std::vector<std::vector<ReportCell>> m_cells;
    std::vector<float> m_shares;
    std::vector<ReportTableData> m_bindings;
    int m_definedColumns = -1; // -1: never resized
    std::vector<float> m_definedShares;
};

// True when the format holds exactly one floating-point conversion (and
// otherwise only text and "%%"), so that one value can be printed with it.
bool IsSingleFloatFormat(const std::string& format);
// One value printed with a format that passed IsSingleFloatFormat.
std::string FormatReportValue(const std::string& format, double value);
// What a missing value shows.
inline constexpr const char* kReportMissingText = "--";

// Reads one table record of the page (after its "RPT_TABLE"): the table, or
// null when its row or column count is unsound (it is read past and the
// report warned); word gets the identifier that ended the record. The page
// reader of the report document.
std::unique_ptr<CReportObject> ReadPageTable(CReportPage& page, CQVTextFile& file, int version, std::string& word);
