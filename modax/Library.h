// The library's own state shared by its sources.
#pragma once

#include "platform/tamsel32/ModelTables.h"

#include <array>

namespace modax {

using namespace tamsel;

// The tables the library was initialised with (invalid before a successful start).
const Tables& tables();
// The same tables, writable, for the calls that change the model in place.
const TablesEditor& editor();

// The number of components of a command.
int componentCount(int command);
// The command whose rows hold an absolute reference (0 for none).
int commandOfReference(int ref);
// The command whose components have names of a symbol type (0 for none).
int commandOfSymbolType(int symbolType);
// The TYPE values (code-word symbols) a reference keyword accepts, largest
// first; zeros when it takes components of any TYPE.
std::array<int, 3> subtypeValues(int keyword);

} // namespace modax
