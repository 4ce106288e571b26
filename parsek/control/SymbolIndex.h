// A hash index beside the symbol table: the rows keep their layout and the
// searches their order (the first row from row 1 on that holds the name),
// but a search looks only at the rows whose packed name hashes alike.
//
// Rows are indexed lazily, on the first search after they were added, so a
// row whose name is completed right after it is made is indexed with its
// final name. The index is dropped (and rebuilt on the next search) when the
// symbol count falls and whenever the tables may have been changed from
// outside: at the start of every export. (The import loop's progress call
// to the host is a report, not a place where the host writes the tables.)
#pragma once

#include "control/Words.h"

#include <cstdint>
#include <vector>

namespace parsek {

class ParsekContext;

class SymbolIndex
{
public:
    // The first symbol holding the name (and, with kindCode above 0 or
    // matchKind, the kind code); 0 when none.
    std::int32_t find(const ParsekContext& ctx, WordsIn name, std::int32_t kindCode, bool matchKind);
    // Forgets every row; the next search indexes the table afresh.
    void invalidate();

private:
    // A slot of the open table: one hash's rows, the high half of the hash
    // kept (head 0: empty). Rows whose names hash alike (above all the many
    // rows of one name) share a slot and chain from it in ascending order, as
    // they were added; distinct hashes take the next free slot. A search
    // loads its slots in a line, then reads only the rows of its own hash.
    struct Slot
    {
        std::uint32_t hash = 0;
        std::int32_t head = 0;
    };

    void catchUp(const ParsekContext& ctx);
    void rehash(std::size_t slots);
    void place(std::int32_t symbol, std::uint32_t hash);

    std::int32_t indexed_ = 0; // rows 1..indexed_ are in the index
    std::int32_t filled_ = 0; // slots in use
    std::vector<Slot> slots_; // a power of two, at most half full
    std::vector<std::int32_t> tails_; // the last row of each slot, for the next row added
    std::vector<std::int32_t> next_; // the next row of the same slot (0: none)
};

// The hash of a packed 32-character name.
std::uint64_t symbolNameHash(WordsIn name);

} // namespace parsek
