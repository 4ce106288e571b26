// The library cache written and read straight between its bytes and the
// library classes, in the layout LibraryClasses.h describes, without an
// archive in between: the bytes are counted first and written into one
// buffer of that size, and read in place. What the classes' Serialize writes
// and reads is the reference; these give the same bytes and the same objects
// and refuse the same values and the same damaged streams.
#pragma once

#include "LibraryClasses.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kitbin {

// The cache's bytes: the categories, then the libraries. A value that does
// not fit its field throws CQVArchiveException (valueOutOfRange), as storing
// through an archive does, before anything is returned.
std::vector<std::uint8_t> StoreCacheBytes(const CZAZUviCatArray& categories, const CZAZUviraryArray& libraries);

// Where each library's entries stand in the cache bytes, for entries passed
// over by LoadCacheBytes; kNoEntries for a library whose entries were read.
inline constexpr std::size_t kNoEntries = static_cast<std::size_t>(-1);

// Reads the cache bytes into categories and libraries (both emptied first).
// With entryOffsets null every entry is read; otherwise entries are checked
// as a read checks them and passed over, each library keeping none, and the
// offset of each library's entries is set for LoadCacheEntries. False, both
// emptied, when the bytes are not one whole cache (short, damaged, trailing
// bytes) or an entry names a category its command does not have.
bool LoadCacheBytes(std::span<const std::uint8_t> bytes, CZAZUviCatArray& categories, CZAZUviraryArray& libraries,
    std::vector<std::size_t>* entryOffsets);

// Reads the entries passed over at offset (as LoadCacheBytes gave it, for the
// same bytes) into library, whose entries are replaced.
void LoadCacheEntries(std::span<const std::uint8_t> bytes, std::size_t offset, CZAZUvirary& library);

} // namespace kitbin
