/*
 * Splits a reporting rule set in one pass over its lines: VARIABLE and REPORT entries are parsed
 * here, the other lines go on to pravik::RuleSet. Parse drives the work: words cuts a line into
 * items, pieces cuts a quoted text into plain text and {{ref}} fields, and field takes one
 * reference apart. Syntax errors travel as exceptions up to Parse, which turns them into the error
 * string. Results gather in locals and move into the object once both parts have parsed.
 */
#include "ReportRules.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

namespace andlow {

namespace {

// Caught in Parse, which adds the file name. It has no std::exception base, so a handler must name
// this type. Line and column count from 1.
struct SyntaxError
{
    int line;
    int column;
    std::string reason;
};

// A quoted text starting at pos ('"'); pos moves past it.
std::string quoted(const std::string& line, std::size_t& pos, int lineNo)
{
    std::string out;
    const std::size_t start = pos;
    for (++pos; pos < line.size(); ++pos) {
        const char c = line[pos];
        if (c == '\\' && pos + 1 < line.size() && (line[pos + 1] == '"' || line[pos + 1] == '\\')) {
            out += line[++pos];
        } else if (c == '"') {
            ++pos;
            return out;
        } else {
            out += c;
        }
    }
    throw SyntaxError{lineNo, static_cast<int>(start) + 1, "a text without its closing quote"};
}

// Splits at white space and drops a # comment, except inside quotes; columns gets one 1-based
// entry per word. A quoted word keeps its opening quote as a marker and loses the closing one. An
// unquoted word cannot start with a quote, so callers tell the two apart by the first character.
std::vector<std::string> words(const std::string& line, int lineNo, std::vector<int>& columns)
{
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            columns.push_back(static_cast<int>(i) + 1);
            out.push_back("\"" + quoted(line, i, lineNo));
        } else {
            const std::size_t start = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])) && line[i] != '#')
                ++i;
            columns.push_back(static_cast<int>(start) + 1);
            out.push_back(line.substr(start, i - start));
        }
    }
    return out;
}

bool isIdentifier(const std::string& s)
{
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_')
            return false;
    return true;
}

// Works from the right end: ZONE:X[2]+1|%.1f yields format %.1f, offset 1, element 2, then
// component ZONE and property X. The order matters: a format may hold + or - as a flag, so it goes
// before the search for a sign, and the element check needs ] as the last character, so the offset
// goes before it.
ReportField field(const std::string& text, int lineNo, int column)
{
    const auto bad = [&](const std::string& why) { return SyntaxError{lineNo, column, "{{" + text + "}}: " + why}; };
    ReportField f;
    std::string rest = text;
    if (const std::size_t bar = rest.find('|'); bar != std::string::npos) {
        f.format = rest.substr(bar + 1);
        rest.resize(bar);
        if (!IsNumberFormat(f.format))
            throw bad("the format must hold exactly one floating-point conversion");
    }
    // The first sign starts the offset, so one in an exponent, as in +1e-2, stays part of the
    // number.
    if (const std::size_t sign = rest.find_first_of("+-"); sign != std::string::npos) {
        const std::string number = rest.substr(sign);
        char* end = nullptr;
        f.offset = std::strtod(number.c_str(), &end);
        if (number.size() < 2 || *end != '\0')
            throw bad("a bad offset");
        rest.resize(sign);
    }
    if (const std::size_t open = rest.find('['); open != std::string::npos) {
        // The second test asks for at least one character between the brackets: X[] has size 3 and
        // open 1, and 3 > 2 is refused.
        if (rest.back() != ']' || open + 2 > rest.size() - 1)
            throw bad("a bad element");
        const std::string number = rest.substr(open + 1, rest.size() - open - 2);
        for (char c : number)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                throw bad("a bad element");
        // Three digits at most keep the index within 0 to 999, so stoi cannot overflow.
        if (number.size() > 3)
            throw bad("a bad element");
        f.element = std::stoi(number);
        rest.resize(open);
    }
    const std::size_t colon = rest.find(':');
    if (colon == std::string::npos)
        throw bad("not Component:Property");
    f.component = rest.substr(0, colon);
    f.property = rest.substr(colon + 1);
    if (!isIdentifier(f.component) || !isIdentifier(f.property))
        throw bad("not Component:Property");
    return f;
}

// Peak {{ZONE:X}} kW gives the text "Peak ", a field and the text " kW"; an empty text gives no
// pieces. Errors carry the column where the whole quoted text starts, not that of the reference
// within it.
std::vector<ReportPiece> pieces(const std::string& text, int lineNo, int column, bool allowError)
{
    std::vector<ReportPiece> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t open = text.find("{{", pos);
        if (open == std::string::npos) {
            out.push_back({false, text.substr(pos), {}});
            break;
        }
        if (open > pos)
            out.push_back({false, text.substr(pos, open - pos), {}});
        const std::size_t close = text.find("}}", open + 2);
        if (close == std::string::npos)
            throw SyntaxError{lineNo, column, "a {{ without its }}"};
        const std::string inner = text.substr(open + 2, close - open - 2);
        if (inner == "ERROR") {
            if (!allowError)
                throw SyntaxError{lineNo, column, "{{ERROR}} belongs in ONERROR"};
            // The failure reason is marked by an empty component. As field refuses an empty
            // component, no ordinary reference can look the same.
            ReportPiece p;
            p.isField = true;
            p.field.property = "ERROR";
            out.push_back(p);
        } else {
            out.push_back({true, {}, field(inner, lineNo, column)});
        }
        pos = close + 2;
    }
    return out;
}

} // namespace

// Passes over %%, then reads flags, width, precision and one of f, e, E, g, G. A * width or a
// length modifier gives false, being neither a digit nor an accepted letter. %5.1f%% counts one
// conversion and passes; plain text fails with a count of 0.
bool IsNumberFormat(const std::string& format)
{
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        if (i + 1 < format.size() && format[i + 1] == '%') {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ #0", format[j]))
            ++j;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
            ++j;
        if (j < format.size() && format[j] == '.') {
            ++j;
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j])))
                ++j;
        }
        if (j >= format.size() || !std::strchr("feEgG", format[j]))
            return false;
        ++conversions;
        i = j;
    }
    return conversions == 1;
}

bool ReportRules::Read(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ":0:0: cannot open the rule set file";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), path, error);
}

bool ReportRules::Parse(const std::string& text, const std::string& fileName, std::string& error)
{
    std::map<std::string, ReportList> reports;
    std::vector<std::string> variables;
    std::string rest; // what the rule processor reads: the same lines, ours blank
    try {
        std::istringstream in(text);
        std::string raw;
        int lineNo = 0;
        ReportList* open = nullptr;
        while (std::getline(in, raw)) {
            ++lineNo;
            if (!raw.empty() && raw.back() == '\r')
                raw.pop_back();
            std::vector<int> columns;
            const std::vector<std::string> w = words(raw, lineNo, columns);
            const std::string first = w.empty() ? std::string() : w[0];
            if (!open && first != "VARIABLE" && first != "REPORT") {
                rest += raw + "\n";
                continue;
            }
            rest += "\n";
            if (w.empty())
                continue;
            if (!open && first == "VARIABLE") {
                if (w.size() != 2 || !isIdentifier(w[1]))
                    throw SyntaxError{lineNo, columns[0], "VARIABLE needs one name"};
                for (const std::string& v : variables)
                    if (v == w[1])
                        throw SyntaxError{lineNo, columns[1], "the variable " + w[1] + " is declared twice"};
                variables.push_back(w[1]);
            } else if (!open) { // REPORT
                if (w.size() < 2 || w.size() > 3 || (w.size() == 3 && w[2] != "ALWAYS"))
                    throw SyntaxError{lineNo, columns[0], "REPORT needs a list name (and ALWAYS)"};
                const std::string name = w[1][0] == '"' ? w[1].substr(1) : w[1];
                if (name.empty())
                    throw SyntaxError{lineNo, columns[1], "a report list without a name"};
                // Checked before operator[], which would hand back the existing list and let the
                // new one add to it.
                if (reports.count(name))
                    throw SyntaxError{lineNo, columns[1], "the report list " + name + " is defined twice"};
                open = &reports[name];
                open->name = name;
                open->line = lineNo;
                open->always = w.size() == 3;
            } else if (first == "ENDREPORT") {
                if (w.size() != 1)
                    throw SyntaxError{lineNo, columns[1], "ENDREPORT stands alone"};
                open = nullptr;
            } else if (first == "HTML" || first == "ONERROR") {
                if (w.size() != 2 || w[1][0] != '"')
                    throw SyntaxError{lineNo, columns[0], first + " needs one quoted text"};
                if (first == "HTML") {
                    open->lines.push_back(pieces(w[1].substr(1), lineNo, columns[1], false));
                } else {
                    if (open->hasOnError)
                        throw SyntaxError{lineNo, columns[0], "a second ONERROR"};
                    // A flag of its own, because ONERROR "" is accepted and leaves onError empty.
                    open->hasOnError = true;
                    open->onError = pieces(w[1].substr(1), lineNo, columns[1], true);
                }
            } else {
                throw SyntaxError{lineNo, columns[0], "unknown statement '" + first + "' in a report list"};
            }
        }
        if (open)
            throw SyntaxError{open->line, 1, "the report list " + open->name + " has no ENDREPORT"};
    } catch (const SyntaxError& e) {
        error = fileName + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": " + e.reason;
        return false;
    }
    auto rules = std::make_unique<pravik::RuleSet>();
    if (!rules->Parse(rest, fileName, error))
        return false;
    // Nothing above has touched the members, so a return of false leaves them whole. From here the
    // old lists are gone, and with them pointers from FindReportList.
    rules_ = std::move(rules);
    reports_ = std::move(reports);
    variables_ = std::move(variables);
    error.clear();
    return true;
}

// Puts a new rule set in place of the one handed out, so that Rules() still has an object to refer
// to. Report lists and variables stay.
std::unique_ptr<pravik::RuleSet> ReportRules::TakeRules()
{
    auto out = std::move(rules_);
    rules_ = std::make_unique<pravik::RuleSet>();
    return out;
}

const ReportList* ReportRules::FindReportList(const std::string& name) const
{
    const auto it = reports_.find(name);
    return it == reports_.end() ? nullptr : &it->second;
}

std::vector<std::string> ReportRules::ReportListNames() const
{
    std::vector<std::string> out;
    for (const auto& r : reports_)
        out.push_back(r.first);
    return out;
}

} // namespace andlow
