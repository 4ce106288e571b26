// The component libraries: the index of the default library (stream 10) and
// of the user library (stream 4), the resolution of library names that the
// default tables use, and the positioning of a library file on an entry.
#pragma once

#include "control/ParsekContext.h"

namespace parsek {

// Resets the per-run library state, indexes both library files and resolves
// every symbol the default tables mark -777. Stops the run (FATALSTOP) when a
// library file is faulty, the default library has no entries or a name is
// found in neither library.
void LIBLOAD(ParsekContext& ctx);

// Reads the index of the library file on a stream (at most maximum entries).
// Returns false when a fault of the file was reported.
bool LIBINDEX(ParsekContext& ctx, int stream, LibraryIndex& index, int maximum);

// The index of a library selector (1 user, anything else the default library).
LibraryIndex& libraryOf(ParsekContext& ctx, int selector);
int libraryStream(int selector);

// The entry of an index with the name (all 32 characters); 0 when none.
std::int32_t libraryFind(const LibraryIndex& index, WordsIn name);
// Looks the name up in the user library, then in the default library.
// Returns the entry and sets the selector; 0 when neither has it.
std::int32_t libraryLookup(const ParsekContext& ctx, WordsIn name, int& selector);

// Positions a library file so that its next line is the entry's
// LIBRARY-ENTRY line: forward from the lines already read, or from line 1
// after a rewind when the entry lies before them. Returns the number of
// lines read and discarded.
std::int32_t LIBSEEK(ParsekContext& ctx, int selector, std::int32_t entry);

// After an entry's text was read from its LIBRARY-ENTRY line on: the file's
// line counter becomes the number of the last line read.
void libraryAdvance(ParsekContext& ctx, int selector, std::int32_t entry, std::int32_t linesRead);

// Adds a row to the fetched-entry list; 0 (after MSG1 58) when it is full.
std::int32_t libLinkAdd(ParsekContext& ctx, WordsIn name, int selector, std::int32_t symbol);

} // namespace parsek
