// The one reader of the simulation data file (.STD). `decodeStdFile` frames
// the records, lays them out as the file's parts (LOADS, SYSTEMS, PLANT,
// ECONOMICS, compiled functions) and their sections, and splits each section
// into its items; typed views read named fields (StdLayout.h). Anything the
// structure does not allow becomes a finding; the decoder never throws on
// bad input. Plain C++: the checker and the simulation engine share it.
#pragma once

#include "stdfile/StdLayout.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace stdfile {

// One fault of the file: the section it lies in, the record (1-based in the
// file; 0 when the file as a whole), the field, and what is wrong.
struct Finding
{
    std::string section;
    std::size_t record = 0;
    std::string field;
    std::string message;
};

std::string formatFinding(const Finding& f);

struct Record
{
    std::size_t number = 0; // 1-based position in the file
    std::size_t offset = 0; // byte offset of its opening length word
    std::vector<std::int32_t> words;
    std::size_t byteLength = 0; // content bytes (a multiple of 4 when sound)
};

// Named-field access over a run of words; words beyond the end read as 0
// (checks test `has` or the record length first).
class WordView
{
public:
    WordView() = default;
    explicit WordView(std::span<const std::int32_t> words) : m_words(words) { }
    std::span<const std::int32_t> words() const { return m_words; }
    bool has(const Field& f) const { return f.word >= 1 && std::size_t(f.word - 1 + f.count) <= m_words.size(); }
    std::int32_t word(int oneBased) const;
    std::int32_t i(const Field& f, int element = 0) const { return word(f.word + element); }
    float r(const Field& f, int element = 0) const;
    std::string text(const Field& f) const; // trailing blanks removed

private:
    std::span<const std::int32_t> m_words;
};

enum class ItemRule {
    Fixed, // every item `itemWords` long
    LengthWord, // the item's length stands in word `lengthWord`
    CountPlus, // `itemWords` fixed words + the count in word `lengthWord` times `perEntry`
    Schedules, // headers then range records (see ScheduleData)
};

// The description of one kind of section: its name, how its items are laid
// out, and the LOADS header words that carry its count, base pointer and item
// length (0 for none).
struct SectionKind
{
    std::string_view name;
    ItemRule rule = ItemRule::Fixed;
    int itemWords = 0;
    int lengthWord = 0;
    int perEntry = 1;
    std::span<const Field> fields;
    const Field* countField = nullptr;
    const Field* baseField = nullptr;
    const Field* itemLengthField = nullptr;
};

struct Item
{
    std::size_t offset = 0; // 0-based word offset in the section's data
    std::size_t length = 0;
};

// A section: count record (N, W) and data record of W words.
struct Section
{
    const SectionKind* kind = nullptr;
    std::size_t countRecord = 0;
    std::size_t dataRecord = 0; // 0 when missing
    std::int32_t count = 0; // N
    std::int32_t words = 0; // W
    std::span<const std::int32_t> data;
    std::vector<Item> items; // as far as the data could be walked
    bool walked = false; // every item walked within the data
    WordView item(std::size_t k) const { return WordView(data.subspan(items[k].offset, items[k].length)); }
    bool empty() const { return count == 0; }
};

struct Header
{
    std::size_t record = 0; // 0 when absent
    WordView view;
};

// The LOADS data: twenty sections in file order, then the header.
enum LoadsSection {
    kDayData,
    kScheduleData,
    kWeightingFactors,
    kWallParameters,
    kConstructions1,
    kConstructions2,
    kGlassTypes,
    kWindowLayers,
    kGeometry,
    kShades,
    kWindows,
    kDoors,
    kExteriorWalls,
    kUnderground,
    kSpaces,
    kInteriorWallPointers,
    kFloors,
    kInteriorWalls,
    kReportBlocks,
    kHourlyReports,
    kLoadsSectionCount
};
const SectionKind& loadsSectionKind(int k);

// The vertices of one polygon of the geometry section.
struct Vertex
{
    float x = 0, y = 0, z = 0;
};
std::vector<Vertex> polygonVertices(const WordView& polygon);

// The schedule data split into its SCHEDULE headers and range records.
struct ScheduleData
{
    std::vector<WordView> headers;
    std::vector<WordView> ranges;
    std::size_t rangeStart = 0; // 0-based word offset of the first range record
};
ScheduleData splitSchedules(const Section& scheduleSection);

struct LoadsData
{
    std::vector<Section> sections; // as many as were found, in file order
    Header header;
    bool complete() const { return sections.size() == kLoadsSectionCount; }
};

// The SYSTEMS data: curve fits, zones, systems, command-62 block, header.
enum SystemsSection { kCurveFits, kZones, kSystems, kCommand62, kSystemsSectionCount };
const SectionKind& systemsSectionKind(int k);
struct SystemsData
{
    std::vector<Section> sections;
    Header header;
};

struct PlantData
{
    bool present = false;
    std::vector<Section> sections;
    Header header;
};
const SectionKind& plantSectionKind();

struct EconomicsData
{
    bool present = false;
    std::size_t markerRecord = 0;
    std::vector<Section> schedules; // day data, schedule data
    std::vector<Section> blocks; // commands 91, 90, 89, 87, 86
    Header header;
};
const SectionKind& economicsBlockKind();

// A compiled user function: its count record (section word, L) and body.
struct FunctionRecord
{
    std::size_t countRecord = 0;
    std::int32_t sectionWord = 0;
    std::int32_t length = 0;
    std::size_t bodyRecord = 0;
};

struct StdFile
{
    std::vector<Record> records;
    bool framingSound = true; // every byte framed
    LoadsData loads;
    std::size_t firstSeparator = 0, secondSeparator = 0; // records, 0 when absent
    SystemsData systems;
    PlantData plant;
    EconomicsData economics;
    std::vector<FunctionRecord> functions;
    std::vector<Finding> findings; // structural faults met while decoding
};

StdFile decodeStdFile(std::span<const std::uint8_t> bytes);

// The largest simulation data file read: several times what the processor's
// whole work array can describe.
inline constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t(256) << 20;

// Reads the whole file; std::nullopt with `error` set when it cannot be read,
// is no regular file (a folder, a pipe, a device) or is larger than
// kMaxFileBytes.
std::optional<std::vector<std::uint8_t>> readFileBytes(const std::string& path, std::string& error);

} // namespace stdfile
