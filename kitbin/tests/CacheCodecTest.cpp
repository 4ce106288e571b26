// The cache written and read straight against the classes' own Serialize: the
// same bytes, the same objects, the same refusals.
#include "CacheCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using kitbin::LoadCacheBytes;
using kitbin::LoadCacheEntries;
using kitbin::StoreCacheBytes;

// The two halves that make up one cache, kept together so that a test can fill, store, load and
// compare them as a unit.
struct Cache
{
    CZAZUviCatArray categories;
    CZAZUviraryArray libraries;
};

// Gives the reference bytes: the classes' own Serialize on a storing archive. Categories go before
// libraries, and StoreCacheBytes has to match that order byte for byte. The casts are needed
// because Serialize takes a non-const object even to store.
Bytes serialized(const Cache& cache)
{
    CQVArchive ar;
    const_cast<CZAZUviCatArray&>(cache.categories).Serialize(ar);
    const_cast<CZAZUviraryArray&>(cache.libraries).Serialize(ar);
    return ar.GetBuffer();
}

Bytes stored(const Cache& cache) { return StoreCacheBytes(cache.categories, cache.libraries); }

// Strings at every edge of the length's forms (one byte, WORD, DWORD), a NUL
// inside one, a library without entries and one with a command list.
void fill(Cache& cache)
{
    // Command 4 ends up at index 0 and command 9 at index 1; the refusal cases below address the
    // arrays by these positions.
    for (int command : {4, 9}) {
        auto array = std::make_unique<CBDLComLibCatArray>();
        array->m_command = command;
        for (const std::string& name : {std::string("(uncategorized)"), std::string(300, 'c'), std::string()}) {
            auto category = std::make_unique<CBDLComLibCategory>();
            category->m_name = name;
            category->m_value1 = command;
            // The largest value 16 bits hold; the refusal test shows 65536 turned down in other
            // fields.
            category->m_value3 = 65535;
            array->Add(std::move(category));
        }
        cache.categories.Add(std::move(array));
    }
    cache.libraries.m_keyFileTime = 0xFFFFFFFFLL;
    cache.libraries.m_keyFileSize = (std::int64_t{1} << 32) + 5; // stored modulo 2^32
    // The library without entries takes index 0, so the filled one is index 1 wherever a test
    // reaches for entries.
    cache.libraries.Add(std::make_unique<CZAZUvirary>());
    auto library = std::make_unique<CZAZUvirary>();
    library->m_fileName = "LIB.DAT";
    library->m_fileTime = 1600000000;
    library->m_fileSize = 1234;
    library->m_english = 1;
    library->m_libraryName = std::string(254, 'n');
    library->m_commands.Add(9);
    library->m_commands.Add(4);
    // 254 is the last length stored in one byte and 255 the first in a WORD; 0xFFFD is the last in
    // a WORD and 0xFFFE the first in a DWORD. The explicit 10 keeps the text behind the NUL, which
    // a plain literal would cut to three characters.
    const std::string lengths[] = {std::string(), std::string(254, 'a'), std::string(255, 'b'),
        std::string(0xFFFD, 'd'), std::string(0xFFFE, 'e'), std::string("nul\0inside", 10)};
    for (std::size_t i = 0; i < std::size(lengths); ++i) {
        auto entry = std::make_unique<CZAZUviEntry>();
        entry->m_command = i % 2 ? 4 : 9;
        // Stays within 0 to 2, as each command has three categories; a load refuses an entry
        // outside them.
        entry->m_category = static_cast<int>(i % 3);
        // Runs from -7 to -2, so negative line numbers have to survive the round trip.
        entry->m_lineNumber = -7 + static_cast<int>(i);
        entry->m_symbolType = 0x7FFFFFFF;
        entry->m_name = lengths[i];
        // The shifts by 1 and 4, wrapping at 6, put each string once in each of the three text
        // fields: entry 5 has the NUL string as name, the empty one and the 0xFFFD one as
        // descriptions.
        entry->m_description1 = lengths[(i + 1) % std::size(lengths)];
        entry->m_description2 = lengths[(i + 4) % std::size(lengths)];
        library->m_entries.Add(std::move(entry));
    }
    cache.libraries.Add(std::move(library));
}

TEST(CacheCodec, StoresAndLoadsWhatTheClassesSerialize)
{
    Cache cache;
    fill(cache);
    const Bytes bytes = serialized(cache);
    ASSERT_EQ(stored(cache), bytes);
    Cache none;
    EXPECT_EQ(stored(none), serialized(none));

    // Read whole: the same objects, so the same bytes again.
    Cache loaded;
    ASSERT_TRUE(LoadCacheBytes(bytes, loaded.categories, loaded.libraries, nullptr));
    // Compared as bytes, not fields: the key file size went in as 2^32 + 5 and can only come back
    // as 5, which stores the same.
    EXPECT_EQ(serialized(loaded), bytes);
    EXPECT_EQ(loaded.libraries.GetAt(1)->m_entries.GetAt(5)->m_name, std::string("nul\0inside", 10));

    // Entries passed over: none kept, each library's read later from its offset.
    Cache passed;
    std::vector<std::size_t> offsets;
    ASSERT_TRUE(LoadCacheBytes(bytes, passed.categories, passed.libraries, &offsets));
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_TRUE(passed.libraries.GetAt(1)->m_entries.IsEmpty());
    EXPECT_EQ(passed.libraries.GetAt(1)->m_commands.GetSize(), 2);
    // The offsets count from the start of this stream, so the entries must be read from the same
    // bytes.
    for (int i = 0; i < 2; ++i)
        LoadCacheEntries(bytes, offsets[static_cast<std::size_t>(i)], *passed.libraries.GetAt(i));
    EXPECT_EQ(serialized(passed), bytes);
}

TEST(CacheCodec, RefusesWhatTheClassesRefuseWithTheSameWords)
{
    // Each case spoils one field of a freshly filled cache, so the exception can only come from
    // that field.
    const std::vector<std::function<void(Cache&)>> outOfRange = {
        [](Cache& c) { c.categories.GetAt(1)->m_command = 65536; },
        [](Cache& c) { c.categories.GetAt(0)->GetAt(2)->m_value2 = -1; },
        [](Cache& c) { c.libraries.m_keyFileTime = -1; },
        [](Cache& c) { c.libraries.GetAt(1)->m_fileTime = 0x100000000LL; },
        [](Cache& c) { c.libraries.GetAt(1)->m_english = 70000; },
        [](Cache& c) { c.libraries.GetAt(1)->m_commands.Add(-3); },
        [](Cache& c) { c.libraries.GetAt(1)->m_entries.GetAt(3)->m_command = -1; },
        [](Cache& c) { c.libraries.GetAt(1)->m_entries.GetAt(5)->m_category = 65536; },
    };
    for (std::size_t i = 0; i < outOfRange.size(); ++i) {
        Cache cache;
        fill(cache);
        outOfRange[i](cache);
        std::string expected;
        // The classes' own refusal supplies the expected message, so no wording is fixed here.
        try {
            serialized(cache);
            ADD_FAILURE() << i << ": the classes stored it";
        } catch (const CQVArchiveException& e) {
            expected = e.what();
        }
        try {
            stored(cache);
            ADD_FAILURE() << i << ": stored";
        } catch (const CQVArchiveException& e) {
            EXPECT_EQ(e.GetCause(), CQVArchiveException::Cause::valueOutOfRange) << i;
            EXPECT_EQ(e.what(), expected) << i;
        }
    }
}

TEST(CacheCodec, ADamagedStreamLoadsNothing)
{
    Cache cache;
    fill(cache);
    const Bytes whole = serialized(cache);
    std::vector<Bytes> damaged;
    // Cuts at every size from 0 to 600, then at 1597, 2594 and so on: the strings of the entries
    // alone take 394,758 bytes, too many to try each cut.
    for (std::size_t size = 0; size < whole.size(); size += size < 600 ? 1 : 997)
        damaged.emplace_back(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    damaged.push_back(whole);
    damaged.back().push_back(0); // a trailing byte
    // An entry's category beyond its command's three.
    cache.libraries.GetAt(1)->m_entries.GetAt(2)->m_category = 3;
    // Category 3 fits its field, so storing accepts it; only the check on loading can refuse it.
    damaged.push_back(serialized(cache));
    // A string length in the wide-character form.
    damaged.push_back(Bytes{1, 0, 4, 0, 1, 0, 0xFF, 0xFE, 0xFF});

    for (std::size_t i = 0; i < damaged.size(); ++i) {
        // Passing over the entries must not skip their checks: the bad category has to be refused
        // in both modes.
        for (const bool passOver : {false, true}) {
            Cache loaded;
            // Filled beforehand, with offsets left over as well, so that the checks below prove a
            // failed load empties what it was given.
            fill(loaded);
            std::vector<std::size_t> offsets{1, 2, 3};
            EXPECT_FALSE(LoadCacheBytes(damaged[i], loaded.categories, loaded.libraries, passOver ? &offsets : nullptr))
                << i << " " << damaged[i].size();
            EXPECT_TRUE(loaded.categories.IsEmpty()) << i;
            EXPECT_TRUE(loaded.libraries.IsEmpty()) << i;
            // Without passOver the offsets were never handed over and keep their three values.
            EXPECT_TRUE(offsets.empty() || !passOver) << i;
        }
    }
}

} // namespace
