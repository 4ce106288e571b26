// The processor's files, addressed by stream number as its tables name them.
//
// Two record forms share one small file type: unformatted records framed as
// the keyword table file is (4-byte little-endian length, the data, the length
// again) and formatted text records. A listing record begins with a
// carriage-control character that the stream consumes: blank for the next
// line, "0" for one empty line first, "1" for a new page (form feed).
// Every file is closed by its owner's destructor: nothing stays open when a
// fatal stop unwinds an export.
//
// A file the processor writes is written under a temporary name beside it
// (named as common/AtomicFile names its own) and renamed over its target when
// it is closed, only if every write, the flush and the close succeeded: a full
// disk leaves the old file whole, never one cut short. The first failed write
// is kept (a sticky error) and the stream writes nothing after it, so the
// routine that closes the run's files can name the file that lost data. A
// file opened to be kept or appended to stays untouched until its first
// write, which copies its contents to the temporary file.
//
// What a read writes is the run's scratch (the simulation data file, the
// control file, the log and the listings: see StreamTable::open): made again
// from the input by every read, it replaces its target whole but is not
// synced to disk. Every other written file is synced before it replaces its
// target; a run's such files are made durable together: each is flushed and
// its write-back started at once (startWriteBack), so that the syncs of the
// closes that follow wait for the disk once, not once a file, and their
// folder is synced once when every file has been moved into place.
#pragma once

#include "bdlfile/Framing.h"
#include "common/AtomicFile.h"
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
// The simulation data file holds a section as one record, whatever the
// building's size: as much as a record's length word can say.
inline constexpr std::size_t kMaxDataRecordBytes = bdlkey::kMaxWordFrameBytes;

enum class OpenMode {
    ReadExisting, // status "old": the file must exist
    ReadOrCreate, // status "unknown", read: a missing file reads as empty (and is not made)
    ReadWrite, // status "unknown": kept as it is, positioned at its start (a missing one is made when written)
    Truncate, // the file starts empty
    Append, // written after its present end
};

enum class RecordResult { Ok, End, Damaged };

// One listing line laid out in a caller's buffer in the listing file's form:
// the bytes of its carriage control ('0' a blank line first, '1' a new page,
// any other nothing), the text the caller puts at text(), then the line end.
// The one place that knows the listing's line format; the buffer holds the
// text and two more characters.
class ListingLine
{
public:
    ListingLine(char* buffer, char control)
        : buffer_(buffer), text_(buffer + (control == '0' || control == '1' ? 1 : 0))
    {
        if (text_ != buffer_)
            buffer_[0] = control == '0' ? '\n' : '\f';
    }
    char* text() const { return text_; }
    // The line, ended after `size` characters of text.
    std::string_view finish(std::size_t size)
    {
        text_[size] = '\n';
        return std::string_view(buffer_, static_cast<std::size_t>(text_ - buffer_) + size + 1);
    }

private:
    char* buffer_;
    char* text_;
};

class StreamFile
{
public:
    // Stream buffers: a listing's or an input file's, and a data file's.
    static constexpr std::size_t kDefaultBuffer = 64 * 1024, kLargeBuffer = 1024 * 1024;
    static std::optional<StreamFile> open(
        const std::filesystem::path& path, OpenMode mode, std::size_t bufferBytes = kDefaultBuffer);
    StreamFile(StreamFile&& other) noexcept;
    StreamFile& operator=(StreamFile&& other) noexcept;
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;
    // Closes as close() does; a failure is then lost, so the run's files are
    // closed through close().
    ~StreamFile();

    const std::filesystem::path& path() const { return path_; }
    // Where the bytes are now: the temporary file while one is written.
    const std::filesystem::path& currentPath() const { return temporary_.empty() ? path_ : temporary_; }
    void rewind();
    void flush();
    // Flushes a written file and has the system start writing it to disk,
    // without waiting; the stream stays open and may be written again.
    void startWriteBack();

    // Unformatted records.
    RecordResult readRecord(std::vector<Word>& words, std::string& problem);
    RecordResult skipRecord(std::string& problem);
    // Writes one record; with MarkersAsZero the processor's marker words
    // (required, unused, no default) are written as 0. False when the record
    // is longer than the stream takes or the write failed (the failure stays
    // on the stream, and closing it names the file).
    enum class Markers { AsTheyAre, AsZero };
    [[nodiscard]] bool writeRecord(WordsIn words, Markers markers = Markers::AsTheyAre);
    // The largest record the stream reads or writes: the keyword table
    // file's limit unless the stream is given another.
    std::size_t recordLimit() const { return recordLimit_; }
    void setRecordLimit(std::size_t bytes) { recordLimit_ = bytes; }

    // Formatted records.
    bool readLine(std::string& line);
    // The same line, as a view: into the block read ahead when the line lies
    // wholly in it (no copy), else into `spill`. The view holds until the
    // stream's next read.
    bool readLine(std::string_view& line, std::string& spill);
    // A record whose first character is its carriage control; a "\r\n"
    // inside it ends a line.
    void writeListingRecord(std::string_view record);
    // A listing line already in the file's form (a ListingLine's).
    void writeListingText(std::string_view line);
    void writeLine(std::string_view line);

    // The errno of the first failed write, flush or close (0 when none).
    int writeError() const { return error_; }
    // Whether a written file is synced to disk before it replaces its target
    // (the default), or is scratch that replaces its target unsynced.
    enum class Durability { Synced, Scratch };
    Durability durability() const { return durability_; }
    void setDurability(Durability durability) { durability_ = durability; }
    // Closes the file. A written file is synced to disk (unless it is
    // scratch) and replaces its target only when nothing failed; otherwise
    // the target keeps its old contents. A data file
    // (ReadWrite) that was missing and is still empty is not made: it would
    // look like one that was written. Returns 0, or the errno of the failure. With FolderSync::Later the caller syncs
    // the target's folder (targetFolder()) once it has moved its files.
    int close(talvane::common::FolderSync sync = talvane::common::FolderSync::Now);
    // Whether the stream has a temporary file to move into place, and the
    // folder it goes to.
    bool written() const { return !temporary_.empty(); }
    std::filesystem::path targetFolder() const { return target_.parent_path(); }
    // Closes without replacing anything: the temporary file, if any, is
    // removed and the target keeps its old contents.
    void discard();

private:
    StreamFile(std::filesystem::path path, std::FILE* f, OpenMode mode) : path_(std::move(path)), file_(f), mode_(mode)
    {
    }
    RecordResult readFrame(std::vector<std::byte>* into, std::string& problem);
    void truncateHere();
    // Moves the stream to its temporary file before the first write.
    bool startWriting();
    bool put(const void* data, std::size_t size);
    void fail(int error);
    // Gives the bytes read ahead for lines back to the file, so that any
    // other read, write or flush starts where the lines stopped.
    void giveBackReadAhead();

    std::filesystem::path path_;
    std::filesystem::path target_; // what the temporary file replaces (a link itself, not its target)
    std::filesystem::path temporary_; // empty while the file is not being written
    std::FILE* file_ = nullptr;
    std::unique_ptr<char[]> buffer_; // file_'s stdio buffer
    std::size_t bufferBytes_ = kDefaultBuffer;
    // The stream's position as its writes have moved it (-1: ask the
    // stream): stdio finds it with a system call on a stream that is read
    // and written.
    long position_ = -1;
    OpenMode mode_;
    bool missing_ = false; // a data file that did not exist when the stream was opened
    Durability durability_ = Durability::Synced;
    int error_ = 0;
    std::size_t recordLimit_ = kMaxRecordBytes;
    // The length of the file being written, as far as this stream knows it
    // (-1: not known): a record written at its end leaves nothing to cut.
    long end_ = -1;
    // Lines are cut from a block read ahead of them (readLine), not read a
    // line at a time from stdio; aheadAt_..aheadEnd_ is what is not taken yet.
    static constexpr std::size_t kReadAheadBytes = 64 * 1024;
    std::unique_ptr<char[]> ahead_;
    std::size_t aheadAt_ = 0, aheadEnd_ = 0;
};

// Open streams by number; closing one that is not open does nothing.
class StreamTable
{
public:
    static constexpr int kMaxStream = 100;

    StreamFile* get(int stream);
    // Opens the stream's file; the run's scratch streams (see the .cpp) are
    // opened as scratch.
    StreamFile* open(int stream, const std::filesystem::path& path, OpenMode mode);
    // Returns the close's errno (0 when it succeeded or nothing was open).
    // With FolderSync::Later the folder of a written file is synced by the
    // next syncFolders (or when the table goes).
    int close(int stream, talvane::common::FolderSync sync = talvane::common::FolderSync::Now);
    // Syncs, once each, the folders the files closed with FolderSync::Later
    // were moved into.
    void syncFolders();
    // Drops what was written to the stream; its file keeps its old contents.
    void discard(int stream);
    // Takes the stream out of the table with its file still to be moved into
    // place, so that the stream number can serve another file: the file is
    // flushed now (a failure is returned and the file closed as close()
    // closes it, leaving the target as it was) and closed by closeHeld.
    int hold(int stream);
    // Closes the held files as close(stream, Later) does, in the order they
    // were held; calls failed(path, errno) for each one that lost data.
    template <class Failed> void closeHeld(Failed failed)
    {
        for (StreamFile& file : held_) {
            noteFolder(file);
            if (const int error = file.close(talvane::common::FolderSync::Later); error != 0)
                failed(file.path(), error);
        }
        held_.clear();
    }
    // Starts the write-back of every written file, open or held.
    void startWriteBack();
    void closeAll();
    void flushAll();
    int openCount() const;
    // The largest record the simulation data file takes from its next open
    // on (kMaxDataRecordBytes unless lowered, as tests do to have one refused).
    void setDataRecordLimit(std::size_t bytes) { dataRecordLimit_ = bytes; }

    StreamTable() = default;
    StreamTable(const StreamTable&) = delete;
    StreamTable& operator=(const StreamTable&) = delete;
    ~StreamTable() { syncFolders(); }

private:
    void noteFolder(const StreamFile& file);

    std::array<std::optional<StreamFile>, kMaxStream> streams_;
    std::vector<StreamFile> held_;
    std::vector<std::filesystem::path> unsyncedFolders_;
    std::size_t dataRecordLimit_ = kMaxDataRecordBytes;
};

} // namespace parsek
