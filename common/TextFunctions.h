// Text, key and path functions shared by many parts of the system.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace talvane::common {

// Character classes of the C locale, for single bytes of any value.
constexpr bool IsSpaceChar(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAlphaChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAlnumChar(char c) { return IsAlphaChar(c) || IsDigitChar(c); }
constexpr char ToLowerChar(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char ToUpperChar(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Comparison without regard to (ASCII) case.
bool EqualsNoCase(std::string_view a, std::string_view b);
std::string ToLowerCopy(std::string_view text);

// The leading integer of text as the C library's atol reads it (blanks, a
// sign, digits), limited to the 32-bit range.
std::int32_t ParseLeadingInt(std::string_view text);

} // namespace talvane::common
