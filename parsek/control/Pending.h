// Routines of the processor that this build calls but does not have yet:
// the card reader, tokenizer and main routine, the component model, the
// expression engine and the component checks. Each one writes to the listing
// (or, with no listing open, to the host's log) that it is not built, and
// does none of its work.
#pragma once

#include "control/ParsekContext.h"

#include <string_view>

namespace parsek {

// Reports that a routine is not built yet.
void notBuilt(ParsekContext& ctx, std::string_view routine);

// The FUNCTION compiler.
void FNCCOMP(ParsekContext& ctx);
// Macro storage usage line on a stream.
void MACUSAGE(ParsekContext& ctx, int stream);
// Macro layer: traceback after a diagnostic raised inside macro text.
void MACTRACE(ParsekContext& ctx);
// Component checks' start-up: the data builders' tables.
void SYSPRESET(ParsekContext& ctx);
void PLTPRESET(ParsekContext& ctx);
void ECOPRESET(ParsekContext& ctx);
// User custom defaults file.
void DFTFILE(ParsekContext& ctx);
// Component server and import path.
void SRVREQ(ParsekContext& ctx);
// The library listing of DIAGNOSTIC LIBRARY-CONTENTS.
void LIBCONTENTS(ParsekContext& ctx);

} // namespace parsek
