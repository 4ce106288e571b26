#include "common/Context.h"

namespace talvane::common::detail {

Context::Context() = default;
Context::~Context() = default;

Context& context()
{
    static Context instance;
    return instance;
}

} // namespace talvane::common::detail
