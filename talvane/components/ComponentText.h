// The texts of the component commands and dialogs: UI strings by group and
// index, formatted where they take numbers.
#pragma once

#include "common/UIStringData.h"

#include <string>

namespace talvane::components {

// Message boxes captioned with the program's title.
inline constexpr const char* kProgramCaption = "";

inline std::string UIText(int group, int index)
{
    const char* text = GetUIString(group, index);
    return text ? text : "";
}

// A UI string with up to two %d fields.
inline std::string FormatUIText(int group, int index, int a, int b = 0)
{
    const std::string format = UIText(group, index);
    std::string out;
    int used = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 'd' && used < 2) {
            out += std::to_string(used++ == 0 ? a : b);
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

} // namespace talvane::components
