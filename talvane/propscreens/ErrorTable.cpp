/*
 * Holds rule errors as a rectangular table of variant values and converts them to text or whole
 * numbers on request. Set and AppendRow keep each row exactly m_fields long, which lets At check a
 * field against that one number. ErrorTableFromAndlow fills a table from the engine's stored
 * errors, one AppendRow per error.
 */
#include "talvane/propscreens/ErrorTable.h"

#include "Andlow.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace talvane::propscreens {

std::string ErrorValue::Text() const
{
    if (const long* i = std::get_if<long>(&m_value))
        return std::to_string(*i);
    if (const double* d = std::get_if<double>(&m_value)) {
        // The largest double has 309 digits before the point; with sign, point and six decimals
        // that makes 317 characters, so the buffer holds any value.
        char text[400];
        std::snprintf(text, sizeof text, "%f", *d);
        return text;
    }
    if (const std::string* s = std::get_if<std::string>(&m_value))
        return *s;
    return {};
}

long ErrorValue::IntegerValue() const
{
    if (const long* i = std::get_if<long>(&m_value))
        return *i;
    if (const double* d = std::get_if<double>(&m_value)) {
        // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The range test is negated as
        // a whole so that NaN, which fails both comparisons, also ends at 0.
        const double r = std::round(*d);
        // Out of range (or not a number) has no integer value.
        if (!(r >= static_cast<double>(std::numeric_limits<long>::min()) &&
                r < static_cast<double>(std::numeric_limits<long>::max())))
            return 0;
        return static_cast<long>(r);
    }
    if (const std::string* s = std::get_if<std::string>(&m_value)) {
        std::string_view text = *s;
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        while (!text.empty() && text.back() == ' ')
            text.remove_suffix(1);
        // std::from_chars accepts neither leading blanks nor a plus sign, so both are taken off
        // first: "  +12 " reads as 12.
        if (!text.empty() && text.front() == '+')
            text.remove_prefix(1);
        long value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The whole text must be used up: "12.5" stops at the point and gives 0.
        if (error != std::errc() || end != text.data() + text.size() || text.empty())
            return 0;
        return value;
    }
    return 0;
}

ErrorTable::ErrorTable(int rows, int fields)
    : m_rows(static_cast<std::size_t>(std::max(rows, 0)), std::vector<ErrorValue>(std::max(fields, 0))),
      m_fields(std::max(fields, 0))
{
}

const ErrorValue& ErrorTable::At(int row, int field) const
{
    // The static value outlives the call, so a reference to it can be returned. A reference into
    // the rows lasts only until Set or AppendRow changes the table.
    static const ErrorValue empty;
    if (row < 0 || row >= Rows() || field < 0 || field >= m_fields)
        return empty;
    return m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(field)];
}

void ErrorTable::Set(int row, int field, ErrorValue value)
{
    if (row < 0 || field < 0)
        return;
    // Widening comes before adding rows, so that new rows get the final width: Set(1, 2, v) on an
    // empty table leaves 2 rows of 3 fields.
    if (field >= m_fields) {
        m_fields = field + 1;
        for (auto& r : m_rows)
            r.resize(static_cast<std::size_t>(m_fields));
    }
    while (row >= Rows())
        m_rows.emplace_back(static_cast<std::size_t>(m_fields));
    m_rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(field)] = std::move(value);
}

void ErrorTable::AppendRow(std::vector<ErrorValue> row)
{
    if (static_cast<int>(row.size()) > m_fields) {
        m_fields = static_cast<int>(row.size());
        for (auto& r : m_rows)
            r.resize(static_cast<std::size_t>(m_fields));
    }
    row.resize(static_cast<std::size_t>(m_fields));
    m_rows.push_back(std::move(row));
}

ErrorTable ErrorTableFromAndlow(const CZEF2BaseClass& engine, int severity)
{
    // Starting with no rows but the full field count keeps Fields() at that number when there are
    // no errors, and pads shorter rows to it.
    ErrorTable table(0, CZEF2BaseClass::kErrorTableFields);
    for (const auto& fields : engine.GetErrorTable(severity)) {
        std::vector<ErrorValue> row;
        row.reserve(fields.size());
        for (const auto& field : fields) {
            row.push_back(std::visit(
                [](const auto& v) -> ErrorValue {
                    if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
                        return {};
                    else
                        return ErrorValue(v);
                },
                field));
        }
        table.AppendRow(std::move(row));
    }
    return table;
}

} // namespace talvane::propscreens
