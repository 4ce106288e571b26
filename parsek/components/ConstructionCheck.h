// The CONSTRUCTION check, which links a construction to the response record
// of its LAYERS component, and the LIKE-TYPE check of the hourly-report
// command.
#pragma once

#include "components/TypeDispatch.h"

namespace parsek {

// The type module of CONSTRUCTION: header words 1-3 get the position of the
// LAYERS response record (0 when none), its term count and the value the
// loads program reads after the terms; the record's U-value goes to the
// construction's U-VALUE. A construction whose LAYERS have no record keeps
// its U-VALUE as defaulted.
void CONSCHK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode);

// The type module of the hourly-report command: a LIKE of another TYPE is
// reported, and without a LIKE four defaults are prepared by TYPE.
void LIKETYPECHK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode);

} // namespace parsek
