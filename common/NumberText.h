// The number-text settings of a locale (its LC_NUMERIC category): decimal and
// thousands separators and the digit groups. They are read without touching
// the process's locale, so a library can hold the user's settings as its own
// from the moment it is loaded, whatever setlocale its host did or does.
#pragma once

#include <array>
#include <string>

namespace talvane::common {

struct NumberTextSettings
{
    std::string decimalSeparator = ".";
    std::string thousandsSeparator = ",";
    // Digit group sizes from the decimal point leftward; the last repeats.
    std::array<int, 4> groupSizes = {3, 3, 3, 3};
};

// The settings of the named locale; "" names the user's locale as the
// environment gives it (LC_ALL, LC_NUMERIC, LANG). A locale that is not
// installed, and a setting the locale leaves empty, give the defaults above;
// a separator keeps at most 3 characters. A thousands separator the same as
// the decimal separator would make every number ambiguous: it becomes none.
NumberTextSettings ReadNumberTextSettings(const char* localeName = "");

} // namespace talvane::common
