// Report files (".lrp", ".srp", ".erp"): the ten-slot cache and the readers
// that find a report instance and take the catalogue's values from it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FileAccess.h"
#include "Query.h"
#include "Records.h"

namespace tallex {

// Record kinds of a report file (word 2).
enum ReportRecordKind : int32_t {
    kDataRecord = 1,
    kRestartRecord = 2,
    kIndexRecord = 4,
    kTitleRecord = 6,
    kEndRecord = 7,
};

// Where the title text's parts lie (offsets into the text, which starts at byte 12).
constexpr std::size_t kTitleTextOffset = 12;
constexpr std::size_t kTitleNameOffset = 36;
constexpr std::size_t kTitleNameLength = 32;
constexpr std::size_t kTitleDesignDayOffset = 70;
constexpr std::size_t kTitleDesignDayLength = 10;
constexpr std::size_t kVersionOffset = 40;
constexpr std::size_t kVersionLength = 8;

struct ReportFile
{
    std::string path;
    FileStatus status;
    uint64_t loadSerial = 0;
    std::vector<uint8_t> bytes;
    std::vector<RecordView> records; // records[0] is the header
    std::string version;
};

class ReportCache
{
public:
    static constexpr std::size_t kSlots = 10;

    // The file's records, loaded or refreshed as needed; null when it cannot be read.
    const ReportFile* load(const std::string& path, const RetryPolicy& retry);
    void clear();
    // For tests: which path each slot holds (empty for a free slot).
    std::vector<std::string> slotPaths() const;

private:
    std::array<std::optional<ReportFile>, kSlots> slots_;
    uint64_t serial_ = 0;
};

std::string reportVersionText(const ReportFile& file);

// Reads the values of every filled query from the report file. The trace
// folder, when not empty, receives the batch search's trace file.
void readReportResults(QuerySet& set, const ReportFile& file, const std::string& traceFolder);

} // namespace tallex
