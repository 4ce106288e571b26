/*
 * Cuts a file image into framed records that are views into the caller's bytes, so the image must
 * outlive them and keep its buffer.
 */
#include "Records.h"

#include "bdlfile/Framing.h"

namespace tallex {

std::optional<RecordView> readRecord(std::span<const uint8_t> bytes, std::size_t& offset)
{
    std::span<const uint8_t> content;
    if (bdlkey::nextFrame(bytes, offset, content) != bdlkey::FrameStatus::Ok)
        return std::nullopt;
    return RecordView{content};
}

std::optional<std::vector<RecordView>> splitRecords(std::span<const uint8_t> bytes)
{
    std::vector<RecordView> records;
    std::size_t offset = 0;
    // Up to three trailing bytes are ignored, and empty input gives an empty list rather than
    // nullopt.
    while (bytes.size() - offset >= 4) {
        auto record = readRecord(bytes, offset);
        if (!record)
            return std::nullopt;
        records.push_back(*record);
    }
    return records;
}

} // namespace tallex
