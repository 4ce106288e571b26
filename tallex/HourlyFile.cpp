/*
 * Turns the images of hourly result files and packed weather files into values by hour of the
 * year. One walk over the leading records, readLayout, serves both the index used by queries and
 * the full model. The index maps each hour to a record of fixed size, so readHourlySeries can jump
 * straight to a value. HourlyFileCache keeps a file's bytes beside its index, because the index
 * points into them. A query loads the index, finds its variable and then reads the series.
 */
#include "HourlyFile.h"

#include <algorithm>

#include "Calendar.h"
#include "Query.h"
#include "Records.h"

namespace tallex {
namespace {

constexpr std::size_t kHeaderSize = 632;
constexpr std::size_t kBlockSize = 188;
// The name fills words 0-7 of an item record, which puts the key at word 8, the code count at word
// 9 and the codes from word 10 on.
constexpr std::size_t kItemNameLength = 32;
constexpr std::size_t kYearTextOffset = 14;

// Strips NUL bytes as well as white space from both ends, so a padded fixed-width name can equal a
// plain one. Blanks inside the name stay.
std::string trimName(std::string_view text)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; };
    std::size_t b = 0, e = text.size();
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}

std::optional<int> parseYear(const RecordView& header)
{
    std::string_view text = header.text(kYearTextOffset, 16);
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    int year = 0;
    int digits = 0;
    // Stopping after six digits keeps the int from overflowing. Text behind the digits is ignored,
    // so "  2007 x" gives 2007.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 6) {
        year = year * 10 + (text[i] - '0');
        ++i;
        ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    return year;
}

// Hour map index (1-8760) of a record's date; 29 February lands on 1 March.
std::optional<int> hourSlot(int32_t month, int32_t day, int32_t hour)
{
    // The day is checked against the leap-year length, so 29 February gets through.
    if (month < 1 || month > 12 || hour < 1 || hour > 24 || day < 1 || day > monthLength(month, true))
        return std::nullopt;
    // Days are counted without a leap day: 29 February hour 1 gives (31 + 28) * 24 + 1 = 1417, the
    // same slot as 1 March hour 1.
    int slot = (daysBeforeMonth(month, false) + day - 1) * 24 + hour;
    if (slot < 1 || slot > kHoursPerYear)
        return std::nullopt;
    return slot;
}

struct Layout
{
    int headerYear = 0;
    std::vector<std::vector<HourlyFileModel::Item>> blocks;
    std::size_t hoursStart = 0;
    std::size_t variableCount = 0;
};

// Reads the header, then for each block its own record followed by its item records. readRecord
// moves the offset along, so the records must be taken in this order. One short or inconsistent
// record rejects the whole file.
std::optional<Layout> readLayout(std::span<const uint8_t> bytes)
{
    Layout layout;
    std::size_t offset = 0;
    auto header = readRecord(bytes, offset);
    if (!header || header->content.size() < kHeaderSize)
        return std::nullopt;
    auto year = parseYear(*header);
    if (!year || !yearInRange(*year))
        return std::nullopt;
    layout.headerYear = *year;
    int32_t blockCount = header->word(0);
    if (blockCount < 0)
        return std::nullopt;
    for (int32_t b = 0; b < blockCount; ++b) {
        auto block = readRecord(bytes, offset);
        if (!block || block->content.size() < kBlockSize)
            return std::nullopt;
        int32_t items = block->word(46);
        if (items < 0)
            return std::nullopt;
        auto& blockItems = layout.blocks.emplace_back();
        for (int32_t m = 0; m < items; ++m) {
            auto item = readRecord(bytes, offset);
            if (!item || item->content.size() < kItemNameLength + 8)
                return std::nullopt;
            int32_t count = item->word(9);
            // Checks the count against the bytes present before any code is read: 52 bytes of
            // content leave room for (52 - 32 - 8) / 4 = 3 codes. Dividing avoids an overflow that
            // multiplying a huge count could cause.
            if (count < 0 || static_cast<std::size_t>(count) > (item->content.size() - kItemNameLength - 8) / 4)
                return std::nullopt;
            HourlyFileModel::Item entry;
            entry.name = std::string(item->text(0, kItemNameLength));
            entry.key = item->word(8);
            for (int32_t v = 0; v < count; ++v)
                entry.codes.push_back(item->word(10 + static_cast<std::size_t>(v)));
            layout.variableCount += static_cast<std::size_t>(count);
            blockItems.push_back(std::move(entry));
        }
    }
    layout.hoursStart = offset;
    return layout;
}

} // namespace

std::optional<HourlyFileIndex> indexHourlyFile(std::span<const uint8_t> bytes)
{
    auto layout = readLayout(bytes);
    if (!layout || layout->variableCount == 0)
        return std::nullopt;
    HourlyFileIndex index;
    // This is a view, not a copy: the caller must keep the bytes alive and in place as long as the
    // index is used.
    index.bytes = bytes;
    index.headerYear = layout->headerYear;
    index.fileYear = layout->headerYear;
    int itemNumber = 0;
    for (const auto& block : layout->blocks)
        for (const auto& item : block) {
            index.itemNames.push_back(trimName(item.name));
            for (int32_t code : item.codes)
                index.variables.push_back({itemNumber, item.key, code});
            ++itemNumber;
        }
    index.firstHourRecord = layout->hoursStart;
    // Five words of date and extra data come before one float per variable, and framing adds 8
    // bytes. Three variables give 32 bytes of content and 40 in the file.
    std::size_t contentSize = 20 + 4 * index.variables.size();
    index.hourRecordSize = contentSize + 8;
    index.hourMap.assign(kHoursPerYear + 1, 0);

    std::size_t offset = layout->hoursStart;
    for (int32_t n = 1;; ++n) {
        auto record = readRecord(bytes, offset);
        // The equal size of the hour records is what lets readHourlySeries compute an offset
        // instead of searching.
        if (!record || record->content.size() != contentSize)
            return std::nullopt; // cut short or not an hour record of this file: no end record
        int32_t year = record->word(0), month = record->word(1), day = record->word(2), hour = record->word(3);
        if (year == 0 && month == 0 && day == 0 && hour == 0)
            break;
        auto slot = hourSlot(month, day, hour);
        if (!slot)
            return std::nullopt;
        // A later record for the same slot replaces an earlier one, so in date order 1 March wins
        // over 29 February.
        index.hourMap[*slot] = n;
        index.fileYear = year;
    }
    return index;
}

const HourlyFileIndex* HourlyFileCache::load(const std::string& path, const RetryPolicy& retry)
{
    std::unique_ptr<Entry>* slot = &cacheSlotFor(slots_, path, [](const auto& s) { return s->lastUse; });

    // The status is taken before the read: a file changed meanwhile shows
    // another status at the next query and is read again then.
    const auto status = fileStatus(path);
    // The slot may hold another file that is about to be displaced, so the path is compared again.
    if (*slot && (*slot)->path == path && status && *status == (*slot)->status) {
        (*slot)->lastUse = ++serial_;
        return &(*slot)->index;
    }
    // Emptied before the read, so a failure leaves no stale entry behind. An index pointer
    // returned earlier from this slot is dead from here on.
    slot->reset();
    if (!status)
        return nullptr;
    auto bytes = readWholeFile(path, retry);
    if (!bytes)
        return nullptr;
    auto entry = std::make_unique<Entry>();
    entry->path = path;
    entry->status = *status;
    entry->bytes = std::move(*bytes);
    ++indexings_;
    // The index points into entry->bytes. The entry lives on the heap and only its unique_ptr is
    // moved into the slot, so that view stays valid.
    auto index = indexHourlyFile(entry->bytes);
    if (!index)
        return nullptr;
    entry->index = std::move(*index);
    entry->lastUse = ++serial_;
    *slot = std::move(entry);
    return &(*slot)->index;
}

void HourlyFileCache::clear()
{
    for (auto& s : slots_)
        s.reset();
}

// Names are compared exactly with the trimmed ones in the index, so a name with trailing blanks
// finds nothing.
int findHourlyVariable(const HourlyFileIndex& index, int32_t itemKey, int32_t variableCode, const std::string& name)
{
    for (std::size_t v = 0; v < index.variables.size(); ++v) {
        const auto& var = index.variables[v];
        if (var.itemKey == itemKey && var.variableCode == variableCode && index.itemNames[var.item] == name)
            return static_cast<int>(v);
    }
    return -1;
}

std::vector<double> readHourlySeries(const HourlyFileIndex& index, int first, int count, int variable)
{
    std::vector<double> out(static_cast<std::size_t>(std::max(count, 0)), kMissing);
    if (variable < 0 || static_cast<std::size_t>(variable) >= index.variables.size())
        return out;
    for (int k = 0; k < count; ++k) {
        int slot = first + k + 1;
        if (slot < 1 || slot > kHoursPerYear || index.hourMap[slot] <= 0)
            continue;
        // Skips the earlier records, the 4-byte leading frame and the five date words. With
        // 40-byte records, record 2 and variable 1 give 40 + 4 + 20 + 4 = 68 bytes past the first
        // hour record.
        std::size_t at = index.firstHourRecord + (index.hourMap[slot] - 1) * index.hourRecordSize + 4 + 20 +
            4 * static_cast<std::size_t>(variable);
        if (at + 4 > index.bytes.size())
            break;
        out[k] = loadFloat(index.bytes.data() + at);
    }
    return out;
}

// Keeps the hour records in file order without mapping them to slots, so 29 February stays
// separate. A file without variables is accepted here, though indexHourlyFile refuses it.
std::optional<HourlyFileModel> readHourlyFileModel(std::span<const uint8_t> bytes)
{
    auto layout = readLayout(bytes);
    if (!layout)
        return std::nullopt;
    HourlyFileModel model;
    model.year = layout->headerYear;
    model.blocks = layout->blocks;
    std::size_t contentSize = 20 + 4 * layout->variableCount;
    std::size_t offset = layout->hoursStart;
    for (;;) {
        auto record = readRecord(bytes, offset);
        if (!record || record->content.size() != contentSize)
            return std::nullopt;
        HourlyFileModel::Hour hour{
            record->word(0), record->word(1), record->word(2), record->word(3), record->word(4), {}};
        if (hour.year == 0 && hour.month == 0 && hour.day == 0 && hour.hour == 0)
            break;
        for (std::size_t v = 0; v < layout->variableCount; ++v)
            hour.values.push_back(std::bit_cast<float>(record->word(5 + v)));
        model.hours.push_back(std::move(hour));
    }
    return model;
}

double PackedWeather::value(int type, int hourIndex) const
{
    if (hourIndex < 0 || hourIndex >= kHoursPerYear)
        return kMissing;
    int month = monthOfHour(hourIndex);
    int hourInMonth = hourIndex - daysBeforeMonth(month, false) * 24;
    // A month takes two blocks, 768 hours. Hour index 744 is the first of February: position 768,
    // so block 2, hour 0.
    std::size_t position = static_cast<std::size_t>(month - 1) * 2 * kWeatherHoursPerBlock + hourInMonth;
    std::size_t block = position / kWeatherHoursPerBlock;
    std::size_t at =
        block * kWeatherBlockSize + kWeatherHeaderSize + (position % kWeatherHoursPerBlock) * kWeatherHourSize;
    uint32_t w0 = static_cast<uint32_t>(loadInt32(bytes.data() + at));
    int32_t w1 = loadInt32(bytes.data() + at + 4);
    switch (type) {
    case 1:
        return static_cast<double>((static_cast<uint32_t>(w1) >> 10) & 0x3FF);
    case 2:
        return static_cast<double>(w1 / 1048576);
    case 3:
        // The stored byte is shifted by 99, so the result runs from -99 to 156.
        return static_cast<double>(static_cast<int>((w0 >> 8) & 0xFF) - 99);
    case 4:
        return static_cast<double>(static_cast<int>(w0 & 0xFF) - 99);
    default:
        return kMissing;
    }
}

std::optional<PackedWeather> readPackedWeather(std::span<const uint8_t> bytes)
{
    // Every hour slot of all 24 blocks must be present (the last 4 bytes of a block are not read).
    if (bytes.size() < kWeatherBlocks * kWeatherBlockSize - 4)
        return std::nullopt;
    PackedWeather weather;
    weather.bytes = bytes;
    weather.year = loadInt32(bytes.data() + 6 * 4);
    return weather;
}

} // namespace tallex
