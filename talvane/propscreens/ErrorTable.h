// The errors a rule evaluation hands to the rule-error list: a table of
// values, one row per error, the same number of fields in every row.
#pragma once

#include <string>
#include <variant>
#include <vector>

class CZEF2BaseClass;

namespace talvane::propscreens {

// One field of an error row: empty, an integer, a real or a text.
class ErrorValue
{
public:
    ErrorValue() = default;
    ErrorValue(int v) : m_value(long{v}) { }
    ErrorValue(long v) : m_value(v) { }
    ErrorValue(double v) : m_value(v) { }
    ErrorValue(std::string v) : m_value(std::move(v)) { }
    ErrorValue(const char* v) : m_value(std::string(v ? v : "")) { }

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(m_value); }
    // The text the list shows: "" for empty, integers as "%d", reals as "%f".
    std::string Text() const;
    // The value as an integer: reals rounded, texts read when they hold a
    // whole number; 0 when there is none (or it does not fit in a long).
    long IntegerValue() const;

    bool operator==(const ErrorValue&) const = default;

private:
    std::variant<std::monostate, long, double, std::string> m_value;
};

// Rows x fields; a field read outside the table is empty.
class ErrorTable
{
public:
    ErrorTable() = default;
    ErrorTable(int rows, int fields);

    int Rows() const { return static_cast<int>(m_rows.size()); }
    int Fields() const { return m_fields; }
    const ErrorValue& At(int row, int field) const;
    // Stores a value, growing the table to hold it; negative positions are ignored.
    void Set(int row, int field, ErrorValue value);
    // Appends a row; a longer row widens every row, a shorter one is padded.
    void AppendRow(std::vector<ErrorValue> row);

private:
    std::vector<std::vector<ErrorValue>> m_rows;
    int m_fields = 0;
};

// The engine object's stored errors of a severity (-1: every one) as a table
// whose fields stand where the error list reads them (code, message,
// no-navigate flag, database ID, severity, reference).
ErrorTable ErrorTableFromAndlow(const CZEF2BaseClass& engine, int severity);

} // namespace talvane::propscreens
