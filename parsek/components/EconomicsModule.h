// The type module of the economics commands UTILITY-RATE, BLOCK-CHARGE and
// RATCHET: which UTILITY-RATE owns each BLOCK-CHARGE and RATCHET, the
// TOU-SEASON-LINKs of the BLOCK-CHARGEs of one UTILITY-RATE, and the order
// of a BLOCK-CHARGE's block sizes and limits.
#pragma once

#include "control/ComponentReaders.h"

namespace parsek {

// The checks of one component of an economics command (after defaulting).
void ECOMOD(ParsekContext& ctx, std::int32_t component, std::int32_t kind, TypeMode mode);

} // namespace parsek
