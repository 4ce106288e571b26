/*
 * Holds the one context, built on first use, where its forward-declared member types are complete.
 */
#include "common/Context.h"

#include "common/IniFile.h"
#include "common/UIStringData.h"

namespace talvane::common::detail {

Context::Context() = default;
Context::~Context() = default;

Context& context()
{
    static Context instance;
    return instance;
}

} // namespace talvane::common::detail
