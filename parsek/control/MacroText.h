// Small text helpers of the macro preprocessor's files.
#pragma once

#include <string>

namespace parsek::macrotext {

inline char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string upperText(std::string s)
{
    for (char& ch : s)
        ch = upper(ch);
    return s;
}

inline std::string padded(std::string s, std::size_t n)
{
    s.resize(n, ' ');
    return s;
}

} // namespace parsek::macrotext
