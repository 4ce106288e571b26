// Generated simulation listings for the viewer's tests and benchmarks.
#pragma once

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>

namespace talvane::skimlet::testing {

// A "REPORT- " header line: name in columns 8-43, component in 44-75 and
// "DESIGN DAY" in 78-87.
inline std::string headerLine(const std::string& name, const std::string& component, bool designDay = false)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "REPORT- %-36.36s%-32.32s  %-10s  WEATHER FILE- TEST", name.c_str(),
        component.c_str(), designDay ? "DESIGN DAY" : "");
    return buffer;
}

// Pages of a listing: each begins with a form feed (but the first), a report
// header for report "REP-<page / 3>" and component "COMP-<page>", a ruled line
// wider than 112 characters, then numbered body lines of about 100 characters.
inline void writeListing(std::ostream& out, long pages, int linesPerPage)
{
    char body[160];
    for (long page = 0; page < pages; ++page) {
        if (page != 0)
            out << '\f';
        out << headerLine("REP-" + std::to_string(page / 3), "COMP-" + std::to_string(page)) << '\n';
        out << std::string(120, '-') << '\n';
        for (int line = 0; line < linesPerPage; ++line) {
            std::snprintf(body, sizeof body,
                "   page %7ld line %4d   %12.3f %12.3f %12.3f %12.3f   KBTU   ZONE-%04ld\n", page, line,
                page * 1.5 + line, line * 2.25, page * 0.125, line * 7.0, page % 1000);
            out << body;
        }
    }
}

inline std::string makeListing(long pages, int linesPerPage)
{
    std::ostringstream out;
    writeListing(out, pages, linesPerPage);
    return out.str();
}

} // namespace talvane::skimlet::testing
