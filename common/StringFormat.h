// printf-style formatting into a std::string, and number text conversion that
// does not depend on the user's locale. Files of this system always write and
// read numbers with a '.' decimal point, whatever the locale of the program
// (a Qt program takes the user's locale at start-up).
#pragma once

#include <cstdarg>
#include <initializer_list>
#include <string>
#include <string_view>

namespace talvane::common {

// As snprintf in the C locale.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStringV(const char* format, std::va_list args);

// A message text read from a data file, with its %s and %d (also %ld, %i)
// replaced in order by the given texts and "%%" by '%'. Nothing else of the
// text is interpreted, so a file's text can never reach printf: a specifier
// without a text left stays as it stands.
std::string FormatDataText(std::string_view text, std::initializer_list<std::string_view> args);

// As strtod in the C locale: converts the longest leading number of text
// (leading white space skipped) and sets *end behind it when end is given.
double StringToDoubleC(const char* text, const char** end = nullptr);

} // namespace talvane::common
