// The MASTER-METERS component from the default library, for an input that
// has none.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

// Does nothing when MASTER-METERS has a component; otherwise MSG2 49 and the
// component "Default MASTER-METERS" fetched from the default library. A
// library without that entry gives MSG2 29 and no component.
void DFTMETER(ParsekContext& ctx);

} // namespace parsek
