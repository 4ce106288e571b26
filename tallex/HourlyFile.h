// Hourly result files (".lin", ".sin", names ending "ein") and the packed
// weather file (names ending "bin").
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "FileAccess.h"

namespace tallex {

struct HourlyVariable
{
    int item = 0;
    int32_t itemKey = 0;
    int32_t variableCode = 0;
};

struct HourlyFileIndex
{
    int headerYear = 0;
    int fileYear = 0;
    std::vector<std::string> itemNames; // trimmed, one per item
    std::vector<HourlyVariable> variables;
    std::vector<int32_t> hourMap; // 8761 entries: hour 1-8760 -> record number (1-based), 0 none
    std::size_t firstHourRecord = 0; // offset of hour record 1
    std::size_t hourRecordSize = 0; // framed size: 28 + 4 x variables
    std::span<const uint8_t> bytes;
};

// Indexes a whole hourly file image: nullopt when the file is malformed, its
// header year lies outside 1900-2050 or it holds no variables.
std::optional<HourlyFileIndex> indexHourlyFile(std::span<const uint8_t> bytes);

// Hourly files read and indexed, kept between queries: a file whose size and
// modification time are those it had when read is not read again, so a query
// on it reads only the records of the hours it returns. A file that changed
// is read and indexed anew.
class HourlyFileCache
{
public:
    static constexpr std::size_t kSlots = 4;

    // The file's index (over the bytes the cache holds); null when the file
    // cannot be read or is no hourly file. Valid until the next call.
    const HourlyFileIndex* load(const std::string& path, const RetryPolicy& retry);
    void clear();
    // For tests: how many times a file was read and indexed.
    int indexings() const { return indexings_; }

private:
    struct Entry
    {
        std::string path;
        FileStatus status;
        std::vector<uint8_t> bytes;
        HourlyFileIndex index;
        std::uint64_t lastUse = 0;
    };
    std::array<std::unique_ptr<Entry>, kSlots> slots_;
    std::uint64_t serial_ = 0;
    int indexings_ = 0;
};

// First variable with that item key, code and item name; -1 when none.
int findHourlyVariable(const HourlyFileIndex& index, int32_t itemKey, int32_t variableCode, const std::string& name);

// Values of a variable for 0-based hour indexes first .. first + count - 1;
// hours without a record, and a variable the file does not hold, are missing.
std::vector<double> readHourlySeries(const HourlyFileIndex& index, int first, int count, int variable);

// The whole content of an hourly file, for checking the writer against the reader.
struct HourlyFileModel
{
    struct Item
    {
        std::string name;
        int32_t key = 0;
        std::vector<int32_t> codes;
    };
    struct Hour
    {
        int32_t year = 0, month = 0, day = 0, hour = 0, extra = 0;
        std::vector<float> values;
    };
    int year = 0;
    std::vector<std::vector<Item>> blocks;
    std::vector<Hour> hours;
};
std::optional<HourlyFileModel> readHourlyFileModel(std::span<const uint8_t> bytes);

// Packed weather file: 24 blocks of 6208 bytes, two blocks per 32-day month.
constexpr std::size_t kWeatherBlockSize = 6208;
constexpr std::size_t kWeatherBlocks = 24;
constexpr std::size_t kWeatherHeaderSize = 60;
constexpr std::size_t kWeatherHoursPerBlock = 384;
constexpr std::size_t kWeatherHourSize = 16;

struct PackedWeather
{
    int year = 0;
    std::span<const uint8_t> bytes;
    // Value of type 1-4 at 0-based hour index h of the year; missing for other types.
    double value(int type, int hourIndex) const;
};
std::optional<PackedWeather> readPackedWeather(std::span<const uint8_t> bytes);

} // namespace tallex
