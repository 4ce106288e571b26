// Field helpers of the definition caches: one call stores a field when the
// archive is storing and loads it when it is loading, so each record states
// its field order once.
//
// Numbers are int32, times and sizes 64-bit, strings the archive's
// length-prefixed strings. A list is an int32 count and its elements; on
// loading a negative count, or one whose elements cannot fit in the rest of
// the stream, throws CQVArchiveException before anything is allocated.
#pragma once

#include "common/QVArchive.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace formbook {

void SerializeInt(CQVArchive& archive, int& value);
void SerializeInt64(CQVArchive& archive, std::int64_t& value);
void SerializeFloat(CQVArchive& archive, float& value);
void SerializeString(CQVArchive& archive, std::string& value);

// Stores count, or loads and checks one: every element takes at least
// minElementBytes of the stream.
std::size_t SerializeCount(CQVArchive& archive, std::size_t count, std::size_t minElementBytes);
// Throws the archive's format error (a stream no writer makes).
[[noreturn]] void ThrowBadCache(const CQVArchive& archive, const std::string& detail);

// A list of records with Serialize(archive, version).
template <class List>
void SerializeRecords(CQVArchive& archive, List& list, int version, std::size_t minElementBytes = 4)
{
    const std::size_t count = SerializeCount(archive, list.items.size(), minElementBytes);
    if (archive.IsStoring()) {
        for (auto& item : list.items)
            item.Serialize(archive, version);
        return;
    }
    list.items.clear();
    for (std::size_t i = 0; i < count; ++i) {
        list.items.emplace_back();
        list.items.back().Serialize(archive, version);
    }
}

void SerializeInts(CQVArchive& archive, std::vector<int>& values);
void SerializeFloats(CQVArchive& archive, std::vector<float>& values);
void SerializeStrings(CQVArchive& archive, std::vector<std::string>& values);

} // namespace formbook
