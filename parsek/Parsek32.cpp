// The library's C entry points, each on the process-wide context.
#include "Parsek32.h"

#include "control/RunSetup.h"
#include "expr/ValueAccess.h"

using parsek::processContext;

extern "C" {

BDLPointerBlock* INIT_BDL() { return parsek::initBdl(processContext()); }
std::int32_t SETUP_BDL() { return parsek::setupBdl(processContext()); }
std::int32_t READ_BDL() { return parsek::readBdl(processContext()); }
std::int32_t IMPORT_BDL() { return parsek::importBdl(processContext()); }
std::int32_t QV_Parsek() { return parsek::qvParsek(processContext()); }
std::int32_t BDLEXPGLOBAL() { return parsek::bdlExpGlobal(processContext()); }

BDLPointerBlock* GetBDLStruct()
{
    auto& ctx = processContext();
    // The run state alone decides the answer, not the block's contents. The block is a member of
    // the context, so callers must not free it.
    return ctx.run.runState == parsek::RunState::NotInitialised ? nullptr : &ctx.block;
}

// Each call replaces both separators; a null resets its setting rather than keeping the earlier
// one.
void SetParsekNumberSeparators(const char* decimal, const char* thousands)
{
    parsek::NumberSeparators& separators = parsek::expr::LibraryNumberSeparators();
    separators.decimal = decimal != nullptr && *decimal != '\0' ? decimal : ".";
    // Compares with the decimal just stored, so it must come second: (null, ".") gives decimal "."
    // and no thousands separator.
    separators.thousands = thousands != nullptr && separators.decimal != thousands ? thousands : "";
}

} // extern "C"
