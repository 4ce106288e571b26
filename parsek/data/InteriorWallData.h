// The interior walls of the loads program: one record per INTERIOR-WALL with
// the ordinals of the spaces on its two sides, its areas and its angles.
#pragma once

#include "data/LoadsBuilder.h"

namespace parsek {

SectionData IWDATA(ParsekContext& ctx, LoadsBuild& b);

} // namespace parsek
