// The FUNCTION compiler's release tag, printed in every run's release line.
#pragma once

#include "control/Words.h"

namespace parsek {

void FNCTAG(Word& tag);

} // namespace parsek
