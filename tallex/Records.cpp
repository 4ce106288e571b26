#include "Records.h"

namespace tallex {

std::optional<RecordView> readRecord(std::span<const uint8_t> bytes, std::size_t& offset)
{
    if (offset > bytes.size() || bytes.size() - offset < 4)
        return std::nullopt;
    int32_t length = loadInt32(bytes.data() + offset);
    if (length < 0)
        return std::nullopt;
    std::size_t len = static_cast<std::size_t>(length);
    std::size_t remaining = bytes.size() - offset - 4;
    if (remaining < 4 || len > remaining - 4)
        return std::nullopt;
    const uint8_t* content = bytes.data() + offset + 4;
    if (loadInt32(content + len) != length)
        return std::nullopt;
    offset += len + 8;
    return RecordView{std::span<const uint8_t>(content, len)};
}

std::optional<std::vector<RecordView>> splitRecords(std::span<const uint8_t> bytes)
{
    std::vector<RecordView> records;
    std::size_t offset = 0;
    while (bytes.size() - offset >= 4) {
        auto record = readRecord(bytes, offset);
        if (!record)
            return std::nullopt;
        records.push_back(*record);
    }
    return records;
}

} // namespace tallex
