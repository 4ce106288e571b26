// Which UTILITY-RATE owns each BLOCK-CHARGE and RATCHET: recorded by the
// economics type module (components/EconomicsModule.h), checked by the
// economics data builder.
#pragma once

#include "control/ComponentReaders.h"
#include "control/ParsekContext.h"

namespace parsek {

// Records the owning UTILITY-RATE in the component's owner word (mode 1),
// or reports a component nothing owns (mode 2). `via` is the symbol of the
// BLOCK-CHARGE a RATCHET is reached through (0: named by the UTILITY-RATE).
void BCLINK(ParsekContext& ctx, int mode, std::int32_t blockCharge, std::int32_t owner, std::int32_t via);
void RALINK(ParsekContext& ctx, int mode, std::int32_t ratchet, std::int32_t owner, std::int32_t via);

// The owner word of a component (0 while nothing owns it).
std::int32_t ownerOf(ParsekContext& ctx, std::int32_t component, std::int32_t kind);

} // namespace parsek
