// The components a report block's variable type may name: one symbol list
// filled with the components of a fixed set of BDL symbol types.
#pragma once

#include <array>

class CBDLSymTypeArray;

namespace talvane::workspace {

// The symbol types walked, in order, up to the first that is not above 0.
inline constexpr std::array<int, 24> kComponentSymbolTypes = {
    114, 153, 70, 20, 50, 55, 152, 10, 19, 62, 61, 63, 64, 65, 66, 67, 68, 69, 92, 85, 86, 87, 88, 0};

// Empties the list and appends the components of every symbol type above.
// Returns the number of symbols appended; 0 without a list.
int LoadComponentSymbolLists(CBDLSymTypeArray* list);

} // namespace talvane::workspace
