// The library's own state shared by its sources.
#pragma once

#include "platform/tamsel32/ModelTables.h"

namespace modax {

using namespace tamsel;

// The tables the library was initialised with (invalid before a successful start).
const Tables& tables();
// The same tables, writable, for the calls that change the model in place.
const TablesEditor& editor();

} // namespace modax
