// What the rule-error list shows and where it can go: the column definitions,
// the rows' cell texts and, per row, the BDL item the error concerns.
#pragma once

#include "common/RuntimeClass.h"
#include "talvane/propscreens/ErrorTable.h"

#include <optional>
#include <string>
#include <vector>

// Titles and widths (pixels) of a list's columns.
class CHeaderInfo : public CObject
{
public:
    CHeaderInfo() = default;
    CHeaderInfo(const CHeaderInfo&) = default;
    CHeaderInfo& operator=(const CHeaderInfo&) = default;
    ~CHeaderInfo() override = default;

    // Appends a column; returns the new column count.
    int AddColumn(const std::string& title, int width);
    // The column's title and width, and the column count; -1 with an empty
    // title and width 0 for an index outside the columns.
    int GetColumn(int index, std::string& title, int& width) const;
    int GetCount() const { return m_count; }
    // Empties this one, then takes the other's columns.
    void Copy(const CHeaderInfo& other);
    void RemoveAll();

private:
    std::vector<std::string> m_titles;
    std::vector<int> m_widths;
    int m_count = 0;
};

namespace talvane::propscreens {

// The item an error row concerns.
struct ErrorTarget
{
    long databaseID = 0;
    long reference = 0;
};

class ErrorListModel
{
public:
    // Fields of a row that carry, hidden, the item an error concerns. They
    // are read at these positions in every row, whatever the column count.
    static constexpr int kNoNavigateField = 2;
    static constexpr int kDatabaseIDField = 3;
    static constexpr int kReferenceField = 5;
    static constexpr int kDefaultColumnWidth = 70;

    // Null columns: "Error Code" and "Message", 70 pixels each.
    ErrorListModel(ErrorTable errors, const CHeaderInfo* columns);

    const CHeaderInfo& Columns() const { return m_columns; }
    int ColumnCount() const { return m_columns.GetCount(); }
    std::string ColumnTitle(int column) const;
    int ColumnWidth(int column) const;

    int RowCount() const { return m_errors.Rows(); }
    // The text of a shown cell ("" outside the rows or the row's fields).
    std::string CellText(int row, int column) const;

    // A row's hidden fields; a row without the field has flag 1 (no
    // navigation), database ID 0 and reference 0.
    long NoNavigateFlag(int row) const;
    long DatabaseID(int row) const;
    long Reference(int row) const;

    // Navigation is possible when the flag is 0 and the database ID and the
    // reference are 1 or more.
    bool CanNavigate(int row) const { return Target(row).has_value(); }
    std::optional<ErrorTarget> Target(int row) const;

private:
    ErrorTable m_errors;
    CHeaderInfo m_columns;
};

// Names of an item that has no property screen.
struct ErrorItemNames
{
    std::string component;
    std::string command; // empty when the keyword tables do not know it
    std::string keyword; // likewise
};

// "component  ->  COMMAND:KEYWORD", the command part (with its colon) and the
// keyword left out when unknown.
std::string NoScreenMessage(const ErrorItemNames& names);
// The names from the loaded BDL tables (component model and keyword tables).
ErrorItemNames LookUpItemNames(const ErrorTarget& target);

} // namespace talvane::propscreens
