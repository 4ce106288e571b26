// Components and symbols the engine creates on its own: a new component of
// a command (a mirror polygon), with the checks that its name is free.
#pragma once

#include "control/ParsekContext.h"

#include <string_view>

namespace parsek::expr {

// The 1-based index of the symbol named name (other than skip): the index
// when its library word is not positive, minus the index minus one when it
// is; 0 when no symbol has the name.
std::int32_t SymbolNameInUse(const ParsekContext& ctx, std::string_view name, std::int32_t skip);
// The command whose name (or, for at most 8 characters, short name) is name,
// letter case ignored; 0 when none.
std::int32_t CommandNameMatch(const ParsekContext& ctx, std::string_view name);
// The command a new component named name would belong to (an alias
// redirected), or -2 name in use, -3 a command's name, -4 no free component
// slot, -5 symbol table full, -6 no room for the value block.
std::int32_t CheckNewComponent(ParsekContext& ctx, std::int32_t a, std::string_view name);
// Adds a component named name to command a with its parent and LIKE
// references; answers the command, or the negative check result.
std::int32_t CreateComponent(
    ParsekContext& ctx, std::int32_t a, std::int32_t parent, std::int32_t like, std::string_view name);

} // namespace parsek::expr

namespace parsek::expr {

// The 1-based record of the first entry of a predefined list (1 the
// standard library's index, 2 the user library's) whose type is type and
// whose 32-character name is name; 0 when none.
std::int32_t FindPredefined(const ParsekContext& ctx, std::string_view name, std::int32_t type, std::int32_t list);
// A symbol of the type made for a predefined entry of that name (the list's
// component is fetched when the symbol is first used); its index, 0 when
// there is no such entry or the command takes no new component.
std::int32_t CreatePredefinedSymbol(ParsekContext& ctx, std::string_view name, std::int32_t type);

} // namespace parsek::expr
