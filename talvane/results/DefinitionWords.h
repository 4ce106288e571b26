#pragma once

// The words of a report definition file: an identifier or a quoted text, each
// with the delimiters after it, and keywords compared without regard to case.

#include "common/QVTextFile.h"
#include "common/TextFunctions.h"

#include <string>

namespace talvane::results {

inline std::string ReadDefinitionWord(CQVTextFile& file)
{
    std::string word = file.ReadIdentifier();
    file.SkipDelimiters();
    return word;
}

inline std::string ReadDefinitionText(CQVTextFile& file)
{
    std::string text = file.ReadQuotedString(false);
    file.SkipDelimiters();
    return text;
}

inline bool IsKeyword(const std::string& word, const char* keyword)
{
    return talvane::common::EqualsNoCase(word, keyword);
}

} // namespace talvane::results
