// The non-hourly result catalogue "NHRList.txt": where each result lies in
// the report files (report, table, word, count, type, keys).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "FileAccess.h"

namespace tallex {

// One catalogue entry: 15 integers in file order.
struct CNHRListEntry
{
    int32_t ResultID = 0;
    int32_t ReportNumber = 0;
    int32_t VariableCode = 0;
    int32_t TableNumber = 0;
    int32_t FirstWord = 0;
    int32_t ValueType = 0; // 0 integer, 1 real, 2 text
    int32_t NumItems = 0;
    int32_t ItemLength = 0;
    int32_t RecordVector = 0;
    int32_t Spare10 = 0;
    int32_t Key2Type = 0;
    int32_t Key2Length = 0;
    int32_t Key2Word = 0;
    int32_t Spare14 = 0;
    int32_t Key1Type = 0;
};

// Result id -> file type (0 .lrp, 1 .srp, 2 .erp; anything else ends the catalogue).
constexpr int resultFileType(int32_t resultId) { return resultId / 1000000 - 1; }
constexpr int32_t reportKeyOf(int32_t resultId) { return resultId / 1000; }

class CNHRListFileArray
{
public:
    static constexpr int kFileTypes = 3;

    bool loaded() const { return loaded_; }
    void clear();
    // Appends an entry of file type 0-2, keeping the report-key index.
    void append(const CNHRListEntry& entry);
    void setLoaded() { loaded_ = true; }
    const CNHRListEntry* find(int32_t resultId) const;
    std::size_t size() const;
    const std::vector<CNHRListEntry>& entries(int fileType) const { return types_.at(fileType).entries; }

private:
    struct TypeList
    {
        std::vector<CNHRListEntry> entries;
        std::vector<int32_t> keys;
        std::vector<std::size_t> firstEntry;
    };
    std::array<TypeList, kFileTypes> types_;
    int32_t lastKey_ = -1;
    bool loaded_ = false;
};

// Where the readers' messages go: text, caption and message-box flags.
using MessageSink = std::function<void(const std::string& text, const std::string& caption, unsigned flags)>;

// Reads a catalogue file into the array (emptied first). When the file cannot
// be opened or is malformed the sink gets one message naming the path, line
// and column; false is returned and the array is left unloaded.
bool readNHRListFile(
    const std::filesystem::path& path, CNHRListFileArray& catalogue, const RetryPolicy& retry, const MessageSink& sink);

// The loaded catalogue and the status of the file it came from.
struct CatalogueState
{
    CNHRListFileArray catalogue;
    std::filesystem::path path;
    FileStatus status;
};

// Loads (or keeps) the catalogue of folder + "NHRList.txt": 0, -12 or -13.
int loadNHRList(CatalogueState& state, const char* folder, const RetryPolicy& retry, const MessageSink& sink);

} // namespace tallex
