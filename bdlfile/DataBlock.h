// The header of a component's data block: words block + 1 to block + H
// (command word 17, H) come before the block's value arrays.
#pragma once

namespace bdlkey {

// Header words 1-3 hold the block's value-array length, first keyword row and
// keyword count; word 4 holds, for a BLOCK-CHARGE or RATCHET, the component
// row of the UTILITY-RATE that owns it (0: none yet).
inline constexpr int kOwnerHeaderWord = 4;

} // namespace bdlkey
