// TYPE checks across references: the TYPEs a reference accepts against the
// TYPE of the component it names, and the TYPE of every DAY-SCHEDULE that a
// SCHEDULE reaches against the SCHEDULE's own.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

// Reports a reference whose component has none of the TYPEs the keyword
// accepts: the up to three accepted code-words (packed in base 1024) are
// listed largest first (MSG2 128, 129 or 130). Nothing for expected <= 0.
void CODEORDER(ParsekContext& ctx, WordsIn name, std::int32_t expected);

// Checks that every DAY-SCHEDULE reached from each SCHEDULE (day types MON
// to HOL of its WEEK-SCHEDULEs) has the SCHEDULE's TYPE (MSG2 123, once per
// run of the same wrong TYPE).
void SCHTYPECHK(ParsekContext& ctx);

// The component of a command that a symbol names; 0 when the symbol is not
// a defined component of that command.
std::int32_t namedComponentOf(const ParsekContext& ctx, std::int32_t kind, Word symbol);

} // namespace parsek
