// printf-style formatting into a std::string, and number text conversion that
// does not depend on the user's locale. Files of this system always write and
// read numbers with a '.' decimal point, whatever the locale of the program
// (a Qt program takes the user's locale at start-up).
#pragma once

#include <cstdarg>
#include <string>

namespace talvane::common {

// As snprintf in the C locale.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, std::va_list args);

// As strtod in the C locale: converts the longest leading number of text
// (leading white space skipped) and sets *end behind it when end is given.
double StringToDoubleC(const char* text, const char** end = nullptr);

} // namespace talvane::common
