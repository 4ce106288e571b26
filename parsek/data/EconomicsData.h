// The economics data builder: a start marker, the schedule data, one block
// per component of the economics commands (name and values), and the
// ECONOMICS header with the pointers, counts and strides. Written only when
// the input has a UTILITY-RATE.
#pragma once

#include "control/ParsekContext.h"
#include "stdfile/EconomicsLayout.h"

namespace parsek {

// The start marker, the BLOCK-CHARGE stride and the name words of a block
// are the layout's (stdfile/EconomicsLayout.h).
using stdfile::kEconomicsMarker;
inline constexpr std::int32_t kBlockChargeStride = stdfile::economicsheader::kBlockChargeStride;
inline constexpr std::int32_t kEconomicsNameWords = stdfile::economicsblock::kNameWords;

// The economics set-up: nothing to set.
void ECOSETUP(ParsekContext& ctx);

// Builds the ECONOMICS part of the simulation data file.
void ECOBUILD(ParsekContext& ctx);

// Writes one command's blocks as a section; returns its size in words (1
// when the command has no component).
std::int32_t ECOBLOCK(ParsekContext& ctx, std::int32_t kind);

} // namespace parsek
