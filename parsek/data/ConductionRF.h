// Conduction response factors as the LAYERS module asks for them: the
// computation (data/physics/ConductionRF.h) with the run's units and its
// outcome reported as a diagnostic.
#pragma once

#include "control/ParsekContext.h"
#include "data/physics/ConductionRF.h"

#include <string_view>

namespace parsek {

// The routine as the LAYERS module calls it: options from the run's units and
// the outcome reported as MSG2 62, 77 or 79 with the LAYERS name.
void RFCALC(ParsekContext& ctx, std::string_view layersName, LayerTable& table, ResponseFactors& out);

} // namespace parsek
