// The processor's files, addressed by stream number as its tables name them.
//
// Two record forms share one small file type: unformatted records framed as
// the keyword table file is (4-byte little-endian length, the data, the length
// again) and formatted text records. A listing record begins with a
// carriage-control character that the stream consumes: blank for the next
// line, "0" for one empty line first, "1" for a new page (form feed).
// Every file is closed by its owner's destructor: nothing stays open when a
// fatal stop unwinds an export.
#pragma once

#include "bdlfile/Framing.h"
#include "control/Words.h"

#include <array>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parsek {

// Stream numbers of the file roles.
enum Stream : int {
    kStreamInput = 1,
    kStreamStandardData = 3,
    kStreamUserLibrary = 4,
    kStreamListing = 6,
    kStreamControl = 7,
    kStreamReread = 8,
    kStreamKeyword = 9,
    kStreamLibrary = 10,
    kStreamSpare = 12,
    kStreamLog = 15,
    kStreamOther22 = 22,
    kStreamDefaults = 31,
    kStreamOther80 = 80,
};

// The largest unformatted record the processor reads or writes.
using bdlkey::kMaxRecordBytes;

enum class OpenMode {
    ReadExisting, // status "old": the file must exist
    ReadOrCreate, // status "unknown", read: a missing file is created empty
    ReadWrite, // status "unknown": kept as it is, positioned at its start
    Truncate, // the file starts empty
    Append, // written after its present end
};

enum class RecordResult { Ok, End, Damaged };

class StreamFile
{
public:
    static std::optional<StreamFile> open(const std::filesystem::path& path, OpenMode mode);

    const std::filesystem::path& path() const { return path_; }
    void rewind();
    void flush();

    // Unformatted records.
    RecordResult readRecord(std::vector<Word>& words, std::string& problem);
    RecordResult skipRecord(std::string& problem);
    bool writeRecord(WordsIn words);

    // Formatted records.
    bool readLine(std::string& line);
    void writeListingRecord(std::string_view record);
    void writeLine(std::string_view line);

private:
    struct Closer
    {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    StreamFile(std::filesystem::path path, std::FILE* f, OpenMode mode) : path_(std::move(path)), file_(f), mode_(mode)
    {
    }
    RecordResult readFrame(std::vector<std::byte>* into, std::string& problem);
    void truncateHere();

    std::filesystem::path path_;
    std::unique_ptr<std::FILE, Closer> file_;
    OpenMode mode_;
};

// Open streams by number; closing one that is not open does nothing.
class StreamTable
{
public:
    static constexpr int kMaxStream = 100;

    StreamFile* get(int stream);
    StreamFile* open(int stream, const std::filesystem::path& path, OpenMode mode);
    void close(int stream);
    void closeAll();
    void flushAll();
    int openCount() const;

private:
    std::array<std::optional<StreamFile>, kMaxStream> streams_;
};

} // namespace parsek
