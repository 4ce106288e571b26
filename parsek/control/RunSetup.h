// The run set-up shared by the exports and the loading of the keyword tables.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

enum class SetupMode : int { Initial = -1, Read = 0, Import = 1, Serve = 2 };

// Builds the file names from the pointer block and opens the run's files;
// 0 on success, -1 when a file could not be opened.
int RUNSETUP(ParsekContext& ctx, SetupMode mode);
// Loads the key image (records 2-5 of the keyword table file) once.
void KEYLOAD(ParsekContext& ctx);
// Closes the streams every export closes before it returns. A file written
// whole replaces its target; one that lost a write (a full disk) is left as
// it was, named in the listing, the log and a box, and the run ends with a
// fatal stop: returns false then.
bool closeRunFiles(ParsekContext& ctx);

// Prepares the shared areas and builds the pointer block.
BDLPointerBlock* initBdl(ParsekContext& ctx);
std::int32_t setupBdl(ParsekContext& ctx);
std::int32_t readBdl(ParsekContext& ctx);
std::int32_t importBdl(ParsekContext& ctx);
std::int32_t qvParsek(ParsekContext& ctx);
std::int32_t bdlExpGlobal(ParsekContext& ctx);

} // namespace parsek
