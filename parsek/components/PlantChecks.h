// The checks of plant commands that have no type module of their own: the
// standard type module runs them once a component is defaulted.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

// A SECONDARY CIRCULATION-LOOP: the loop its PRIMARY-LOOP names must be a
// PRIMARY loop of the same TYPE (MSG2 178 for each that is not).
void loopCompatibilityCheck(ParsekContext& ctx, std::int32_t component, std::int32_t kind);

// A photovoltaic ELEC-GENERATOR attached to what another generator already
// holds: MSG2 154, and its ATTACHED-TO goes back to unset, so that one
// surface never carries two arrays.
void generatorAttachmentCheck(ParsekContext& ctx, std::int32_t component, std::int32_t kind);

} // namespace parsek
