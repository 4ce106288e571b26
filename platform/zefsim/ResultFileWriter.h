// zefsim's output layer: writes the simulation's result files (report,
// hourly, key-object and packed weather files) in the layouts the result
// reader expects. Every file is written to a temporary file beside it and
// renamed into place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zefsim {

using Word = int32_t;

Word intWord(int32_t value);
Word floatWord(float value);
// Four characters (blank-padded) as one word.
Word textWord(std::string_view text);
// Text blank-padded (or cut) to `words` x 4 characters.
std::vector<Word> textWords(std::string_view text, std::size_t words);

bool writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// Where a file written piece by piece goes: each call takes the next bytes
// and returns false when they could not be written.
using ByteSink = std::function<bool(std::span<const uint8_t>)>;

// Report files (".lrp", ".srp", ".erp"): framed records. Word 1 of every
// record is the report instance, word 2 its kind, word 3 the report number
// (index records) or table number (data records).
class ReportFileWriter
{
public:
    static constexpr int32_t kData = 1, kRestart = 2, kIndex = 4, kTitle = 6, kEnd = 7;
    static constexpr std::size_t kTitleLength = 80;

    // The header record carries the engine version text (at most 8 characters).
    explicit ReportFileWriter(std::string_view versionText);

    void indexRecord(int32_t instance, int32_t reportNumber);
    void titleRecord(int32_t instance, std::string_view text);
    void dataRecord(int32_t instance, int32_t table, std::span<const Word> data);
    void restartRecord(int32_t instance);
    void endRecord(int32_t instance);

    // A new instance: its index record and, when a component is named or the
    // report is a design-day one, its title record. Returns the instance id.
    int32_t beginReport(int32_t reportNumber, std::string_view reportTitle, std::string_view componentName = {},
        bool designDay = false);
    // Title text: report title in characters 0-35, component name in 36-67,
    // "DESIGN DAY" in 70-79.
    static std::string makeTitle(std::string_view reportTitle, std::string_view componentName, bool designDay);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    bool write(const std::filesystem::path& path) const { return writeFileAtomically(path, bytes_); }

private:
    void record(std::span<const uint8_t> content);
    void wordsRecord(std::initializer_list<Word> head, std::span<const Word> data);

    std::vector<uint8_t> bytes_;
    int32_t nextInstance_ = 1;
};

// Hourly files (".lin", ".sin"): header, report blocks with their items, one
// record per hour with a value for every variable, and an end record.
class HourlyFileWriter
{
public:
    struct Item
    {
        std::string name; // at most 32 characters
        int32_t key = 0;
        std::vector<int32_t> codes;
    };

    explicit HourlyFileWriter(int year);
    void addBlock(std::vector<Item> items);
    std::size_t variableCount() const;
    // One hour (1-24) of a day; values in block, item and variable order.
    void addHour(
        int32_t year, int32_t month, int32_t day, int32_t hour, std::span<const float> values, int32_t extra = 0);
    // Room for the records of `hours` hours, once the blocks are added.
    void reserveHours(std::size_t hours);

    std::vector<uint8_t> bytes() const;
    bool write(const std::filesystem::path& path) const { return writeFileAtomically(path, bytes()); }

    // The file in pieces, for a file too large to hold: head() (header and
    // blocks), then the hours' records as they are added, taken out by
    // takeHours() (which leaves the writer holding none), then tail() (the
    // end record). Together they are bytes().
    std::vector<uint8_t> head() const;
    void takeHours(std::vector<uint8_t>& records);
    std::vector<uint8_t> tail() const;

private:
    int year_;
    std::vector<std::vector<Item>> blocks_;
    std::vector<uint8_t> hours_;
    bool started_ = false; // an hour was added
};

// Key-object file (result base + ".NHK"): the run's components by key type.
class KeyObjectFileWriter
{
public:
    struct Component
    {
        std::string name;
        int32_t keyId = 0;
    };
    void add(int32_t keyType, std::string typeName, std::vector<Component> components);
    std::string text() const;
    bool write(const std::filesystem::path& path) const;

private:
    struct Object
    {
        int32_t keyType;
        std::string typeName;
        std::vector<Component> components;
    };
    std::vector<Object> objects_;
};

// Packed weather file: 24 blocks of 6208 bytes, two per month of 32 days of
// 24 hours, 16 bytes per hour.
class PackedWeatherWriter
{
public:
    static constexpr std::size_t kBlockSize = 6208, kBlocks = 24, kHeaderSize = 60, kHoursPerBlock = 384;

    explicit PackedWeatherWriter(int year);
    // Raw words of 0-based hour index h of the year (0-8759).
    void setHour(int hourIndex, Word w0, Word w1, Word w2 = 0, Word w3 = 0);
    // The four packed quantities: t1 0-1023, t2 0-2047, t3 and t4 -99..156.
    static std::pair<Word, Word> pack(int t1, int t2, int t3, int t4);
    void setValues(int hourIndex, int t1, int t2, int t3, int t4);

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    bool write(const std::filesystem::path& path) const { return writeFileAtomically(path, bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

} // namespace zefsim
