/*
 * Builds the simulation's result files in memory and passes the finished bytes to one shared
 * atomic write. Report and hourly files grow as framed records in call order, packed weather data
 * is poked into a buffer of fixed size, and key objects are kept as structures and turned into
 * text on demand. The hourly writer takes all its blocks before the first hour, because they fix
 * how many values each hour carries. Its head, hours and tail are built separately, so that a long
 * run can be sent out piece by piece.
 */
#include "ResultFileWriter.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <stdexcept>

#include "bdlfile/Framing.h"
#include "common/AtomicFile.h"
#include "common/Calendar.h"
#include "common/IOException.h"

namespace zefsim {
namespace {

void putWord(std::vector<uint8_t>& out, Word w) { bdlkey::appendLE32(out, static_cast<uint32_t>(w)); }

// Overwrites four bytes at byte offset `at` without a bounds check, so the caller must keep at + 4
// within the buffer.
void setWord(std::vector<uint8_t>& out, std::size_t at, Word w)
{
    bdlkey::storeLE32(&out[at], static_cast<uint32_t>(w));
}

void frame(std::vector<uint8_t>& out, std::span<const uint8_t> content) { bdlkey::appendFrame(out, content); }

// Length counts bytes: longer text is cut and shorter text filled with blanks, so fields at fixed
// offsets never shift.
std::string padded(std::string_view text, std::size_t length)
{
    std::string s(text.substr(0, std::min(text.size(), length)));
    s.resize(length, ' ');
    return s;
}

// 0-based month (0-11) and hour within the month of an hour index of an ordinary year.
std::pair<int, int> monthAndHour(int hourIndex)
{
    using talvane::common::calendar::kMonthDays;
    int month = 0;
    // Whole months are taken off until the rest falls inside one: hour 800 loses January's 744 and
    // gives month 1, hour 56. Stopping at month 11 keeps the table index in range, but the caller
    // has to check that the hour lies within the year.
    while (month < 11 && hourIndex >= kMonthDays[month] * 24) {
        hourIndex -= kMonthDays[month] * 24;
        ++month;
    }
    return {month, hourIndex};
}

} // namespace

Word intWord(int32_t value) { return value; }
// Keeps the float's bit pattern instead of converting its value: 1.0f becomes 0x3F800000, not 1.
Word floatWord(float value) { return std::bit_cast<Word>(value); }

Word textWord(std::string_view text)
{
    std::string s = padded(text, 4);
    // The first character goes into the lowest byte, so "AB" gives 0x20204241. The casts through
    // uint8_t keep a character above 127 from spreading its sign bit over the others.
    return static_cast<Word>(uint32_t(uint8_t(s[0])) | (uint32_t(uint8_t(s[1])) << 8) |
        (uint32_t(uint8_t(s[2])) << 16) | (uint32_t(uint8_t(s[3])) << 24));
}

std::vector<Word> textWords(std::string_view text, std::size_t words)
{
    // Padding the whole text first means that each 4-byte slice exists: "HELLO" in two words gives
    // "HELL" and "O" with three blanks.
    std::string s = padded(text, words * 4);
    std::vector<Word> result;
    for (std::size_t i = 0; i < words; ++i)
        result.push_back(textWord(std::string_view(s).substr(4 * i, 4)));
    return result;
}

// Only an I/O exception becomes false; others, such as running out of memory, still reach the
// caller.
bool writeFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    try {
        talvane::common::WriteFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return true;
    } catch (const CQVIOException&) {
        return false;
    }
}

// ---- Report files ---------------------------------------------------------------

ReportFileWriter::ReportFileWriter(std::string_view versionText)
{
    // 40 zero bytes and 8 version characters make a 48-byte record. Writing it in the constructor
    // guarantees that it comes first in the file.
    std::vector<uint8_t> header(40, 0);
    std::string version = padded(versionText, 8);
    header.insert(header.end(), version.begin(), version.end());
    record(header);
}

void ReportFileWriter::record(std::span<const uint8_t> content) { frame(bytes_, content); }

void ReportFileWriter::wordsRecord(std::initializer_list<Word> head, std::span<const Word> data)
{
    std::vector<uint8_t> content;
    for (Word w : head)
        putWord(content, w);
    for (Word w : data)
        putWord(content, w);
    record(content);
}

void ReportFileWriter::indexRecord(int32_t instance, int32_t reportNumber)
{
    wordsRecord({0, instance, kIndex, reportNumber, 0}, {});
}

void ReportFileWriter::titleRecord(int32_t instance, std::string_view text)
{
    // Only three words precede the text here, unlike the five of the other kinds, and the text
    // goes in at the length given.
    std::vector<uint8_t> content;
    putWord(content, 0);
    putWord(content, instance);
    putWord(content, kTitle);
    content.insert(content.end(), text.begin(), text.end());
    record(content);
}

void ReportFileWriter::dataRecord(int32_t instance, int32_t table, std::span<const Word> data)
{
    // The fifth word tells how many data words follow.
    wordsRecord({0, instance, kData, table, static_cast<Word>(data.size())}, data);
}

void ReportFileWriter::restartRecord(int32_t instance) { wordsRecord({0, instance, kRestart, 0, 0}, {}); }

void ReportFileWriter::endRecord(int32_t instance) { wordsRecord({0, instance, kEnd, 0, 0}, {}); }

std::string ReportFileWriter::makeTitle(std::string_view reportTitle, std::string_view componentName, bool designDay)
{
    // 36 + 32 + 2 + 10 makes 80 characters. The ten blanks of an ordinary report keep the length
    // the same as with "DESIGN DAY".
    return padded(reportTitle, 36) + padded(componentName, 32) + "  " + (designDay ? "DESIGN DAY" : padded("", 10));
}

int32_t ReportFileWriter::beginReport(
    int32_t reportNumber, std::string_view reportTitle, std::string_view componentName, bool designDay)
{
    // Instances count up from 1 in the order reports are begun. The caller passes the returned
    // number to the later records of that report.
    int32_t instance = nextInstance_++;
    indexRecord(instance, reportNumber);
    // Without a component or design day no title record is written, and reportTitle goes unused.
    if (!componentName.empty() || designDay)
        titleRecord(instance, makeTitle(reportTitle, componentName, designDay));
    return instance;
}

// ---- Hourly files -----------------------------------------------------------------

HourlyFileWriter::HourlyFileWriter(int year) : year_(year) { }

void HourlyFileWriter::addBlock(std::vector<Item> items)
{
    // A block added later would change the number of values per hour, and the records already made
    // would no longer match. The flag stays set even after takeHours() has emptied the buffer.
    if (started_)
        throw std::logic_error("blocks must be added before the first hour");
    blocks_.push_back(std::move(items));
}

std::size_t HourlyFileWriter::variableCount() const
{
    std::size_t n = 0;
    for (const auto& block : blocks_)
        for (const auto& item : block)
            n += item.codes.size();
    return n;
}

void HourlyFileWriter::addHour(
    int32_t year, int32_t month, int32_t day, int32_t hour, std::span<const float> values, int32_t extra)
{
    // Both checks come before any change, so a refused hour leaves no partial record and still
    // allows blocks to be added.
    if (values.size() != variableCount())
        throw std::invalid_argument("one value per variable of the file");
    // The record is framed straight into the file's bytes: an hour makes
    // no buffer of its own.
    const std::size_t length = 4 * (5 + values.size());
    // The length is stored as a signed 32-bit word and must fit in one.
    if (length > static_cast<std::size_t>(INT32_MAX))
        throw std::length_error("record too long");
    started_ = true;
    bdlkey::reserveMore(hours_, length + 2 * bdlkey::kFrameBytes);
    putWord(hours_, static_cast<Word>(length));
    for (Word w : {year, month, day, hour, extra})
        putWord(hours_, w);
    for (float v : values)
        putWord(hours_, floatWord(v));
    // The closing length repeats the opening one and completes the frame.
    putWord(hours_, static_cast<Word>(length));
}

void HourlyFileWriter::reserveHours(std::size_t hours)
{
    // Uses the same record size as addHour(), so the two have to change together. The figure is
    // total capacity, not an addition to what is already held.
    hours_.reserve(hours * (4 * (5 + variableCount()) + 2 * bdlkey::kFrameBytes));
}

std::vector<uint8_t> HourlyFileWriter::bytes() const
{
    // Hours already removed by takeHours() are not part of the result.
    std::vector<uint8_t> out = head();
    std::vector<uint8_t> end = tail();
    // The whole file's size first, so that the hours are copied once.
    out.reserve(out.size() + hours_.size() + end.size());
    out.insert(out.end(), hours_.begin(), hours_.end());
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

std::vector<uint8_t> HourlyFileWriter::head() const
{
    std::vector<uint8_t> out;
    // This sum mirrors the records built below and only sets the capacity.
    std::size_t size = 632 + 2 * bdlkey::kFrameBytes;
    for (const auto& block : blocks_) {
        size += 188 + 2 * bdlkey::kFrameBytes;
        for (const auto& item : block)
            size += 32 + 8 + 4 * item.codes.size() + 2 * bdlkey::kFrameBytes;
    }
    out.reserve(size);
    // The header is blank-filled, with the block count in its first four bytes and the year as
    // digits from byte 14.
    std::vector<uint8_t> header(632, ' ');
    setWord(header, 0, static_cast<Word>(blocks_.size()));
    std::string year = std::to_string(year_);
    std::copy(year.begin(), year.end(), header.begin() + 14);
    frame(out, header);
    for (const auto& block : blocks_) {
        std::vector<uint8_t> blockRecord(188, 0);
        // The item count is the last word of the 188-byte block record.
        setWord(blockRecord, 184, static_cast<Word>(block.size()));
        frame(out, blockRecord);
        for (const auto& item : block) {
            // The fixed 32 bytes put the key at offset 32, the code count at 36 and the codes from
            // 40.
            std::string name = padded(item.name, 32);
            std::vector<uint8_t> content(name.begin(), name.end());
            putWord(content, item.key);
            putWord(content, static_cast<Word>(item.codes.size()));
            for (int32_t code : item.codes)
                putWord(content, code);
            frame(out, content);
        }
    }
    return out;
}

void HourlyFileWriter::takeHours(std::vector<uint8_t>& records)
{
    // Clearing must come before the swap, or the caller's old records would return as new hours.
    // The swap also hands the caller's allocated memory back for the next batch.
    records.clear();
    records.swap(hours_);
}

std::vector<uint8_t> HourlyFileWriter::tail() const
{
    std::vector<uint8_t> out;
    // 20 bytes are the five leading words of an hour, so the end record is as long as an hour
    // record but all zeros.
    std::vector<uint8_t> end(20 + 4 * variableCount(), 0);
    frame(out, end);
    return out;
}

// ---- Key-object files ----------------------------------------------------------------

void KeyObjectFileWriter::add(int32_t keyType, std::string typeName, std::vector<Component> components)
{
    objects_.push_back({keyType, std::move(typeName), std::move(components)});
}

namespace {
// An inner quote is doubled, so 5" duct becomes "5"" duct". Line ends are refused because each
// name has to stay on its line.
std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\n' || c == '\r')
            throw std::invalid_argument("a line end cannot be written inside a quoted name");
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}
} // namespace

std::string KeyObjectFileWriter::text() const
{
    std::string out = "; key objects of the run\n";
    for (const auto& object : objects_) {
        // The number after the type name is the count of component lines that follow.
        out += "KEYOBJ " + std::to_string(object.keyType) + " " + quoted(object.typeName) + " " +
            std::to_string(object.components.size()) + "\n";
        for (const auto& c : object.components)
            out += "  " + quoted(c.name) + ", " + std::to_string(c.keyId) + "\n";
    }
    return out + "END\n";
}

bool KeyObjectFileWriter::write(const std::filesystem::path& path) const
{
    // The string must outlive the span made from it. A name that cannot be quoted throws here,
    // before the file is touched.
    std::string t = text();
    return writeFileAtomically(path, std::span(reinterpret_cast<const uint8_t*>(t.data()), t.size()));
}

// ---- Packed weather files ---------------------------------------------------------------

PackedWeatherWriter::PackedWeatherWriter(int year) : bytes_(kBlocks * kBlockSize, 0)
{
    for (std::size_t block = 0; block < kBlocks; ++block) {
        std::size_t at = block * kBlockSize;
        // Blocks 0 and 1 are the halves of month 1, and block 23 is the second half of month 12.
        setWord(bytes_, at, static_cast<Word>(block / 2 + 1)); // month
        setWord(bytes_, at + 4, static_cast<Word>(block % 2)); // half of the month
        setWord(bytes_, at + 24, year);
    }
}

void PackedWeatherWriter::setHour(int hourIndex, Word w0, Word w1, Word w2, Word w3)
{
    // 8760 is 365 x 24, so a leap day has no place.
    if (hourIndex < 0 || hourIndex >= 8760)
        throw std::out_of_range("hour index outside the year");
    auto [month, hourInMonth] = monthAndHour(hourIndex);
    // Each month occupies 768 hour slots, 32 days, whatever its length, and the slots past its end
    // stay zero. Hour 744, the first of February, gets position 768: block 2, byte 2 x 6208 + 60 =
    // 12476.
    std::size_t position = static_cast<std::size_t>(month) * 2 * kHoursPerBlock + hourInMonth;
    std::size_t at = (position / kHoursPerBlock) * kBlockSize + kHeaderSize + (position % kHoursPerBlock) * 16;
    setWord(bytes_, at, w0);
    setWord(bytes_, at + 4, w1);
    setWord(bytes_, at + 8, w2);
    setWord(bytes_, at + 12, w3);
}

std::pair<Word, Word> PackedWeatherWriter::pack(int t1, int t2, int t3, int t4)
{
    if (t1 < 0 || t1 > 1023 || t2 < 0 || t2 > 2047 || t3 < -99 || t3 > 156 || t4 < -99 || t4 > 156)
        throw std::out_of_range("weather value outside its packed range");
    // Adding 99 maps -99..156 onto 0..255, one byte each: t3 = 50 and t4 = 40 give 149 x 256 + 139
    // = 38283.
    Word w0 = static_cast<Word>(((t3 + 99) << 8) | (t4 + 99));
    // t2 takes bits 20-30 and t1 bits 10-19, so the sign bit and the low ten bits stay clear.
    Word w1 = static_cast<Word>((static_cast<uint32_t>(t2) << 20) | (static_cast<uint32_t>(t1) << 10));
    return {w0, w1};
}

void PackedWeatherWriter::setValues(int hourIndex, int t1, int t2, int t3, int t4)
{
    // Values out of range throw before anything is stored. The hour's third and fourth words are
    // reset to zero by setHour()'s defaults.
    auto [w0, w1] = pack(t1, t2, t3, t4);
    setHour(hourIndex, w0, w1);
}

} // namespace zefsim
