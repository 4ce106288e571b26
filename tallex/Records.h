// Records of the report and hourly files, framed as every binary file of the
// program is (bdlfile/Framing.h).
#pragma once

#include "bdlfile/Framing.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tallex {

inline int32_t loadInt32(const uint8_t* p) { return static_cast<int32_t>(bdlkey::loadLE32(p)); }
inline float loadFloat(const uint8_t* p) { return std::bit_cast<float>(loadInt32(p)); }

// One record's content inside a file image.
struct RecordView
{
    std::span<const uint8_t> content;

    std::size_t wordCount() const { return content.size() / 4; }
    // Word i of the content; 0 when the record is too short to hold it.
    int32_t word(std::size_t i) const { return i < wordCount() ? loadInt32(content.data() + 4 * i) : 0; }
    bool hasWord(std::size_t i) const { return i < wordCount(); }
    std::string_view text(std::size_t offset, std::size_t length) const
    {
        if (offset >= content.size())
            return {};
        length = std::min(length, content.size() - offset);
        return {reinterpret_cast<const char*>(content.data() + offset), length};
    }
};

// Reads one framed record at offset; nullopt when the lengths are cut short,
// negative or differ. On success offset moves past the record.
std::optional<RecordView> readRecord(std::span<const uint8_t> bytes, std::size_t& offset);

// Splits a whole report file into records (reading until fewer than 4 bytes
// remain for a length); nullopt when any record is short or its lengths differ.
std::optional<std::vector<RecordView>> splitRecords(std::span<const uint8_t> bytes);

} // namespace tallex
