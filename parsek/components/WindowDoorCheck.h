// The window and door check: a window must fit on its wall, daylighting
// spaces want windows and walls of multiplier 1, switchable glazing needs a
// second glass type, set points and a legal electrochromic pair, and the
// overhang and fin dimensions come in pairs.
#pragma once

#include "components/TypeDispatch.h"

#include <span>

namespace parsek {

// How far a window may lie outside its wall or frame (input units).
inline constexpr float kWindowFitTolerance = 0.01f;

// The glass-type codes of electrochromic glazing: an unswitched code must be
// even and its switched partner the next code.
inline constexpr std::int32_t kElectrochromicCodes[] = {1800, 1801, 1802, 1803, 2800, 2801, 2802, 2803, 2804, 2805,
    2820, 2821, 2822, 2823, 2824, 2825, 2840, 2841, 2842, 2843, 2844, 2845, 2860, 2861, 2862, 2863, 2864, 2865};

// Whether (unswitched a, switched b) passes the electrochromic pair rule.
bool electrochromicPairOk(std::int32_t a, std::int32_t b);

// The type module of WINDOW and DOOR (mode 0 default and check, 1 default
// only, 2 check only).
void WINDOOR(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode);

} // namespace parsek
