/*
 * Supplies a rule-error list with its column headings and cell texts, and works out which item a
 * row can lead to. CHeaderInfo keeps titles and widths in parallel vectors beside a count, so its
 * methods change all three together. ErrorListModel reads the hidden fields by fixed position, and
 * Target joins them into one decision. LookUpItemNames turns a target into names, which
 * NoScreenMessage puts into one line.
 */
#include "talvane/propscreens/ErrorListModel.h"

#include "modax/Modax32.h"
#include "platform/kevrin32/Kevrin32.h"

int CHeaderInfo::AddColumn(const std::string& title, int width)
{
    m_titles.push_back(title);
    m_widths.push_back(width);
    return ++m_count;
}

int CHeaderInfo::GetColumn(int index, std::string& title, int& width) const
{
    if (index < 0 || index >= m_count) {
        title.clear();
        width = 0;
        return -1;
    }
    title = m_titles[static_cast<std::size_t>(index)];
    width = m_widths[static_cast<std::size_t>(index)];
    return m_count;
}

void CHeaderInfo::Copy(const CHeaderInfo& other)
{
    // Copying onto itself has to stop here, because RemoveAll would empty the source before it is
    // read.
    if (&other == this)
        return;
    RemoveAll();
    m_titles = other.m_titles;
    m_widths = other.m_widths;
    m_count = other.m_count;
}

void CHeaderInfo::RemoveAll()
{
    m_titles.clear();
    m_widths.clear();
    m_count = 0;
}

namespace talvane::propscreens {

ErrorListModel::ErrorListModel(ErrorTable errors, const CHeaderInfo* columns) : m_errors(std::move(errors))
{
    if (columns) {
        m_columns.Copy(*columns);
    } else {
        m_columns.AddColumn("Error Code", kDefaultColumnWidth);
        m_columns.AddColumn("Message", kDefaultColumnWidth);
    }
}

std::string ErrorListModel::ColumnTitle(int column) const
{
    std::string title;
    int width = 0;
    m_columns.GetColumn(column, title, width);
    return title;
}

int ErrorListModel::ColumnWidth(int column) const
{
    std::string title;
    int width = 0;
    m_columns.GetColumn(column, title, width);
    return width;
}

std::string ErrorListModel::CellText(int row, int column) const
{
    // The limit is the column count, not the row's fields, so hidden fields stay out of view: with
    // the two default columns, column 2 gives "" even if the row has a field 2.
    if (column < 0 || column >= ColumnCount())
        return {};
    return m_errors.At(row, column).Text();
}

long ErrorListModel::NoNavigateFlag(int row) const
{
    // A table with fewer than three fields gives 1, but an empty flag field reads as 0, so Target
    // still has to check the ID and the reference.
    if (row < 0 || row >= RowCount() || kNoNavigateField >= m_errors.Fields())
        return 1;
    return m_errors.At(row, kNoNavigateField).IntegerValue();
}

long ErrorListModel::DatabaseID(int row) const { return m_errors.At(row, kDatabaseIDField).IntegerValue(); }

long ErrorListModel::Reference(int row) const { return m_errors.At(row, kReferenceField).IntegerValue(); }

std::optional<ErrorTarget> ErrorListModel::Target(int row) const
{
    if (NoNavigateFlag(row) != 0)
        return std::nullopt;
    const ErrorTarget target{DatabaseID(row), Reference(row)};
    if (target.databaseID < 1 || target.reference < 1)
        return std::nullopt;
    return target;
}

std::string NoScreenMessage(const ErrorItemNames& names)
{
    std::string text = names.component + "  ->  ";
    if (!names.command.empty())
        text += names.command + ":";
    text += names.keyword;
    return text;
}

ErrorItemNames LookUpItemNames(const ErrorTarget& target)
{
    ErrorItemNames names;
    const int command = Modax_DBIDToCommand(target.databaseID);
    const int keyword = Modax_DBIDToKeyword(target.databaseID);
    if (const char* name = Modax_GetComponentName(command, static_cast<int>(target.reference)))
        names.component = name;
    char text[kRDKEYNameBufferSize] = {};
    // Numbers count from 1 here and the RDKEY calls are given one less: command 3 is asked for as
    // 2. A number below 1 skips the call and leaves the name empty.
    if (command >= 1 && RDKEYGetCommandName(command - 1, text, 1) > 0)
        names.command = text;
    text[0] = '\0';
    if (keyword >= 1 && RDKEYGetKeywordName(keyword - 1, text, 1) > 0)
        names.keyword = text;
    return names;
}

} // namespace talvane::propscreens
