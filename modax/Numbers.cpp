// Number texts in the library's own locale settings. The formatting uses
// std::to_chars, so the process's C locale never changes a separator.
#include "modax/Modax32.h"
#include "modax/ModaxContext.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Turns floats into text and text into numbers, using the separators, signs and grouping in the
// context's locale. Formatting starts from the digits of the magnitude and then puts in the
// decimal separator, the grouping and the sign. Parsing goes the other way: the user's text is
// rewritten to C form before a standard converter reads it. Both directions fetch the settings
// through Modax_Locale, so a change made there shows in the next call.
std::string formatMagnitude(double v, int& decimals)
{
    char buf[400];
    if (decimals < 0 || decimals > 10) {
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
        std::string s(buf, r.ptr);
        // The count takes in an exponent too: 1234567 gives "1.23457e+06" and decimals 9, so the
        // caller carries the exponent over with the fraction.
        const auto dot = s.find('.');
        decimals = dot == std::string::npos ? 0 : static_cast<int>(s.size() - dot - 1);
        return s;
    }
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    return std::string(buf, r.ptr);
}

std::string replaceAll(std::string s, const std::string& from, const std::string& to)
{
    // An empty search text matches at every position, so the loop below would not end.
    if (from.empty())
        return s;
    for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
    return s;
}

std::string toCText(const char* text)
{
    const ModaxLocale& loc = Modax_Locale();
    // Thousands separators go first: with "." for thousands and "," for decimals, "1.234,5"
    // becomes "1234,5", then "1234.5". The other order would give "12345".
    std::string s = replaceAll(text, loc.thousandsSeparator, "");
    return replaceAll(s, loc.decimalSeparator, ".");
}

} // namespace

ModaxLocale& Modax_Locale() { return modax::context().locale; }

namespace {

// The user's settings are read when the library is loaded, not at the first
// number a host formats.
[[maybe_unused]] const ModaxLocale& settingsAtLoad = Modax_Locale();

} // namespace

void Modax_FloatToString(std::string& out, float value, int decimals, bool group)
{
    const ModaxLocale& loc = Modax_Locale();
    const double magnitude = std::fabs(static_cast<double>(value));
    std::string s = formatMagnitude(magnitude, decimals);
    std::size_t c = s.find('.');
    if (c == std::string::npos)
        c = s.size();
    if (decimals > 0 && c < s.size())
        s = s.substr(0, c) + loc.decimalSeparator + s.substr(s.size() - static_cast<std::size_t>(decimals));
    if (!loc.leadingZero && magnitude < 1.0 && c == 1) {
        s.erase(0, 1);
        c = 0;
    }
    if (group && c > static_cast<std::size_t>(loc.groupSizes[0]) && loc.groupSizes[0] > 0) {
        std::size_t pos = c;
        // Groups are cut from the right and the fourth size repeats: 1234567 with sizes of 3 moves
        // pos through 7, 4 and 1 and gives "1,234,567".
        for (int slot = 0;; slot = slot < 3 ? slot + 1 : 3) {
            const int size = loc.groupSizes[slot];
            if (size < 1 || pos <= static_cast<std::size_t>(size))
                break;
            pos -= static_cast<std::size_t>(size);
            s.insert(pos, loc.thousandsSeparator);
        }
    }
    if (value >= 0 || std::isnan(value)) {
        out = loc.positiveSign + s;
        return;
    }
    // With "-" as the sign, -5 becomes "(5)" for format 0, "- 5" for 2, "5-" for 3, "5 -" for 4
    // and "-5" otherwise.
    switch (loc.negativeFormat) {
    case 0:
        out = "(" + s + ")";
        break;
    case 2:
        out = loc.negativeSign + " " + s;
        break;
    case 3:
        out = s + loc.negativeSign;
        break;
    case 4:
        out = s + " " + loc.negativeSign;
        break;
    default:
        out = loc.negativeSign + s;
        break;
    }
}

extern "C" {

double Modax_StringToFloat(const char* text)
{
    if (!text)
        return 0.0;
    const std::string s = toCText(text);
    const char* begin = s.c_str();
    // std::from_chars accepts neither leading blanks nor a plus sign. When it fails or overflows
    // it leaves v alone, so such text gives 0.
    while (*begin == ' ' || *begin == '\t' || *begin == '+')
        ++begin;
    double v = 0.0;
    std::from_chars(begin, s.c_str() + s.size(), v);
    return v;
}

long Modax_StringToLong(const char* text)
{
    if (!text)
        return 0;
    // Reading stops at the first character that is not a digit, so "12.7" gives 12.
    return std::strtol(toCText(text).c_str(), nullptr, 10);
}

int Modax_IsNumericChar(char ch, int mode)
{
    const ModaxLocale& loc = Modax_Locale();
    if (ch == '\0')
        return 0;
    if ((ch >= '0' && ch <= '9') || loc.negativeSign.find(ch) != std::string::npos ||
        loc.positiveSign.find(ch) != std::string::npos)
        return 1;
    if (mode > 0 && (loc.decimalSeparator.find(ch) != std::string::npos || ch == 'E' || ch == 'e'))
        return 1;
    return 0;
}

} // extern "C"
