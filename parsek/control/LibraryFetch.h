// Components taken from the component libraries: the LIKE and LIBRARY-ENTRY
// clauses of a command, and the fetch of an entry with every further entry
// its text names.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

struct LikeResult
{
    std::int32_t liked = 0; // the liked symbol (0: none)
    int error = 0; // 1: a reference error in the LIKE clause
};

// Reads LIBRARY-ENTRY name (where allowed) and LIKE name [EXCEPT] at the
// start of a command's keyword list. A library entry is fetched into the
// component at once.
LikeResult LIKEHDL(
    ParsekContext& ctx, std::int32_t kindCode, std::int32_t kind, std::int32_t component, bool libraryAllowed);

// Fills the component from the library entry and fetches and defaults every
// entry that its text names. With noList the component itself is not listed.
void DFTCOMP(ParsekContext& ctx, std::int32_t component, std::int32_t kind, int selector, std::int32_t entry, int quiet,
    int noList);
// Fetches every queued library entry (symbols whose link word is negative).
void DFTPEND(ParsekContext& ctx);
// Reads the entry's command text into the component from the library's
// stream; returns the number of lines read.
std::int32_t LIBREAD(ParsekContext& ctx, std::int32_t component, std::int32_t kind, int selector, int quiet);

// Fills a component from the component its keyword position k names (a
// component of the named kind): the named values given there are copied
// where this component has none.
void REFFILL(
    ParsekContext& ctx, std::int32_t component, std::int32_t kind, std::int32_t position, std::int32_t namedKind);
// The REFFILL calls of the kinds that take values from named components
// (SPACE from its SPACE-CONDITIONS, the system and zone commands from their
// sub-commands).
void refFillsOf(ParsekContext& ctx, std::int32_t component, std::int32_t kind);

// A queued fetch is -(library selector x this + entry number).
inline constexpr std::int32_t kQueuedFetchBase = 1048576;

} // namespace parsek
