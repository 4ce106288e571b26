#include "control/Streams.h"

#include "common/AtomicFile.h"
#include "common/FileFunctions.h"
#include "common/IOException.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace parsek {

namespace {
using bdlkey::loadLE32;
} // namespace

namespace {

// Opens the file only when it is a regular file (OpenRegularFile): a folder
// would read as an empty file, and a device or a pipe need never end.
std::FILE* openRegular(const std::filesystem::path& path, int flags, const char* streamMode)
{
    const int fd = talvane::common::OpenRegularFile(path, flags);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, streamMode);
    if (!f)
        ::close(fd);
    return f;
}

// Whether path names something other than a regular file (following links);
// errno then says what, as openRegular sets it.
bool isNotAFile(const std::filesystem::path& path)
{
    struct stat status
    {
    };
    if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode))
        return false;
    errno = S_ISDIR(status.st_mode) ? EISDIR : ENODEV;
    return true;
}

// Opens a new temporary file for target; nullptr (errno set) when the folder
// cannot take one.
std::FILE* openTemporary(
    const std::filesystem::path& target, std::filesystem::path& resolved, std::filesystem::path& temporary)
{
    try {
        talvane::common::TemporaryFile file = talvane::common::CreateTemporaryFile(target);
        std::FILE* f = ::fdopen(file.fd, "w+b");
        if (!f) {
            const int error = errno;
            ::close(file.fd);
            ::unlink(file.temporary.c_str());
            errno = error;
            return nullptr;
        }
        resolved = std::move(file.target);
        temporary = std::move(file.temporary);
        return f;
    } catch (const CQVIOException& e) {
        errno = e.GetOSError() != 0 ? e.GetOSError() : EIO;
        return nullptr;
    }
}

int lastError() { return errno != 0 ? errno : EIO; }

// A piece this large goes to the file in writes of its own, after what the
// stream's buffer holds: it is not copied into the buffer first.
constexpr std::size_t kDirectBytes = 256 * 1024;

// The piece copied straight into the room left in the stream's buffer, as
// the C library's own putc_unlocked does a character: a listing line is a
// copy, not a call through the library's layers. False (nothing written)
// when it does not fit, or the stream is not writing into its buffer yet.
bool putInBuffer(std::FILE* f, const void* data, std::size_t size)
{
#if defined(__GLIBC__)
    if (f->_IO_write_ptr == nullptr || f->_IO_write_end - f->_IO_write_ptr < static_cast<std::ptrdiff_t>(size))
        return false;
    std::memcpy(f->_IO_write_ptr, data, size);
    f->_IO_write_ptr += size;
    return true;
#else
    (void)f;
    (void)data;
    (void)size;
    return false;
#endif
}

bool putPastBuffer(std::FILE* f, const void* data, std::size_t size)
{
    // A flushed stream asks the system where the file is before it next
    // reads, seeks or tells: the bytes written past it leave it nothing out
    // of date.
    if (fflush_unlocked(f) != 0)
        return false;
    return talvane::common::WriteAll(::fileno(f), data, size);
}

// Gives a stream a buffer of its own size: stdio's is the file system's
// block (4 KB), a system call for every 4 KB of a listing or an input file.
// Null when the stream keeps stdio's.
std::unique_ptr<char[]> ownBuffer(std::FILE* f, std::size_t bytes)
{
    auto buffer = std::make_unique_for_overwrite<char[]>(bytes);
    return std::setvbuf(f, buffer.get(), _IOFBF, bytes) == 0 ? std::move(buffer) : nullptr;
}

} // namespace

std::optional<StreamFile> StreamFile::open(const std::filesystem::path& path, OpenMode mode, std::size_t bufferBytes)
{
    std::FILE* f = nullptr;
    std::filesystem::path resolved = path;
    std::filesystem::path temporary;
    bool missing = false;
    switch (mode) {
    case OpenMode::ReadExisting:
        f = openRegular(path, O_RDONLY, "rb");
        break;
    case OpenMode::ReadOrCreate:
        f = openRegular(path, O_RDONLY, "rb");
        if (!f && errno == ENOENT) {
            // A missing file reads as empty; nothing is made in its place.
            // A dangling symbolic link is no missing file: its target is
            // neither read nor made.
            struct stat link
            {
            };
            if (::lstat(path.c_str(), &link) == 0) {
                errno = ENOENT;
                return std::nullopt;
            }
            f = std::fopen("/dev/null", "rb");
            if (!f) {
                errno = ENOENT;
                return std::nullopt;
            }
            missing = true;
        }
        break;
    case OpenMode::ReadWrite:
    case OpenMode::Append:
        // Read in place until the first write; a missing file is made whole
        // when it is closed (a data file only if anything was written to it).
        f = openRegular(path, O_RDONLY, "rb");
        if (!f && errno == ENOENT) {
            f = openTemporary(path, resolved, temporary);
            missing = f != nullptr && mode == OpenMode::ReadWrite;
        }
        break;
    case OpenMode::Truncate:
        if (isNotAFile(path))
            return std::nullopt;
        f = openTemporary(path, resolved, temporary);
        break;
    }
    if (!f)
        return std::nullopt;
    StreamFile file(path, f, mode);
    file.missing_ = missing;
    file.bufferBytes_ = bufferBytes;
    file.buffer_ = ownBuffer(f, bufferBytes);
    file.target_ = std::move(resolved);
    file.temporary_ = std::move(temporary);
    return file;
}

StreamFile::StreamFile(StreamFile&& other) noexcept
    : path_(std::move(other.path_)), target_(std::move(other.target_)), temporary_(std::exchange(other.temporary_, {})),
      file_(std::exchange(other.file_, nullptr)), buffer_(std::move(other.buffer_)), bufferBytes_(other.bufferBytes_),
      position_(other.position_), mode_(other.mode_), missing_(other.missing_), durability_(other.durability_),
      error_(other.error_), recordLimit_(other.recordLimit_), end_(other.end_), ahead_(std::move(other.ahead_)),
      aheadAt_(std::exchange(other.aheadAt_, 0)), aheadEnd_(std::exchange(other.aheadEnd_, 0))
{
}

StreamFile& StreamFile::operator=(StreamFile&& other) noexcept
{
    if (this != &other) {
        close();
        path_ = std::move(other.path_);
        target_ = std::move(other.target_);
        temporary_ = std::exchange(other.temporary_, {});
        file_ = std::exchange(other.file_, nullptr);
        buffer_ = std::move(other.buffer_);
        bufferBytes_ = other.bufferBytes_;
        position_ = other.position_;
        mode_ = other.mode_;
        missing_ = other.missing_;
        durability_ = other.durability_;
        error_ = other.error_;
        recordLimit_ = other.recordLimit_;
        end_ = other.end_;
        ahead_ = std::move(other.ahead_);
        aheadAt_ = std::exchange(other.aheadAt_, 0);
        aheadEnd_ = std::exchange(other.aheadEnd_, 0);
    }
    return *this;
}

StreamFile::~StreamFile() { close(); }

void StreamFile::fail(int error)
{
    if (error_ == 0)
        error_ = error;
}

int StreamFile::close(talvane::common::FolderSync sync)
{
    if (!file_)
        return 0;
    std::FILE* f = std::exchange(file_, nullptr);
    if (temporary_.empty()) {
        std::fclose(f); // read only, or never written
        buffer_.reset();
        return 0;
    }
    int error = error_;
    if (error == 0 && std::fflush(f) != 0)
        error = lastError();
    struct stat status
    {
    };
    if (error == 0 && missing_ && ::fstat(::fileno(f), &status) == 0 && status.st_size == 0) {
        // Missing before and nothing written: it stays missing.
        std::fclose(f);
        buffer_.reset();
        ::unlink(std::exchange(temporary_, {}).c_str());
        return 0;
    }
    // The data and the length that finds them; a file whose write-back was
    // started with the run's others is mostly on disk already. Scratch is
    // not waited for: what could fail after this point is the disk itself,
    // and the run's readers read the file from memory.
    if (error == 0 && durability_ == Durability::Synced && ::fdatasync(::fileno(f)) != 0)
        error = lastError();
    if (std::fclose(f) != 0 && error == 0)
        error = lastError();
    buffer_.reset();
    const std::filesystem::path temporary = std::exchange(temporary_, {});
    if (error != 0)
        ::unlink(temporary.c_str());
    else if (durability_ == Durability::Synced)
        error = talvane::common::MoveIntoPlace(temporary, target_, sync);
    else
        error = talvane::common::MoveScratchIntoPlace(temporary, target_);
    fail(error);
    return error;
}

void StreamFile::discard()
{
    if (!file_)
        return;
    std::fclose(std::exchange(file_, nullptr));
    buffer_.reset();
    if (!temporary_.empty())
        ::unlink(std::exchange(temporary_, {}).c_str());
}

bool StreamFile::startWriting()
{
    if (error_ != 0)
        return false;
    if (!temporary_.empty())
        return true;
    if (mode_ != OpenMode::ReadWrite && mode_ != OpenMode::Append && mode_ != OpenMode::Truncate) {
        fail(EBADF); // opened for reading only
        return false;
    }
    std::filesystem::path resolved;
    std::filesystem::path temporary;
    std::FILE* out = openTemporary(path_, resolved, temporary);
    if (!out) {
        fail(lastError());
        return false;
    }
    std::unique_ptr<char[]> outBuffer = ownBuffer(out, bufferBytes_);
    // The new file starts as a copy of the old one, at the same position.
    const long at = std::ftell(file_);
    std::rewind(file_);
    char buffer[64 * 1024];
    std::size_t got = 0;
    bool copied = at >= 0;
    long length = 0;
    while (copied && (got = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
        copied = std::fwrite(buffer, 1, got, out) == got;
        length += static_cast<long>(got);
    }
    copied = copied && !std::ferror(file_) &&
        (mode_ == OpenMode::Append ? std::fseek(out, 0, SEEK_END) : std::fseek(out, at, SEEK_SET)) == 0;
    if (!copied) {
        fail(lastError());
        std::fclose(out);
        ::unlink(temporary.c_str());
        return false;
    }
    std::fclose(file_);
    file_ = out;
    position_ = mode_ == OpenMode::Append ? length : at;
    buffer_ = std::move(outBuffer);
    target_ = std::move(resolved);
    temporary_ = std::move(temporary);
    end_ = length;
    return true;
}

bool StreamFile::put(const void* data, std::size_t size)
{
    giveBackReadAhead();
    // A stream already writing its temporary file, the usual case, has
    // nothing to start.
    if ((error_ != 0 || temporary_.empty()) && !startWriting())
        return false;
    // The stream is never shared between threads: no lock (a listing line
    // or a data file frame is a call each).
    const bool written = size >= kDirectBytes
        ? putPastBuffer(file_, data, size)
        : size == 0 || putInBuffer(file_, data, size) || fwrite_unlocked(data, 1, size, file_) == size;
    if (!written) {
        fail(lastError());
        position_ = -1;
        return false;
    }
    if (position_ >= 0)
        position_ += static_cast<long>(size);
    return true;
}

void StreamFile::rewind()
{
    aheadAt_ = aheadEnd_ = 0;
    std::rewind(file_);
    position_ = 0;
}

void StreamFile::flush()
{
    giveBackReadAhead();
    if (!temporary_.empty() && std::fflush(file_) != 0)
        fail(lastError());
}

void StreamFile::startWriteBack()
{
    if (!file_ || temporary_.empty() || error_ != 0 || durability_ == Durability::Scratch)
        return;
    flush();
    // Only a request: a failure of the write-back itself is the sync's to
    // report when the file is closed.
    if (error_ == 0)
        ::sync_file_range(::fileno(file_), 0, 0, SYNC_FILE_RANGE_WRITE);
}

RecordResult StreamFile::readFrame(std::vector<std::byte>* into, std::string& problem)
{
    giveBackReadAhead();
    position_ = -1; // reading moves it
    unsigned char head[4];
    const std::size_t got = std::fread(head, 1, 4, file_);
    if (got == 0)
        return RecordResult::End;
    if (got < 4) {
        problem = "the file ends inside a record length";
        return RecordResult::Damaged;
    }
    const std::uint32_t length = loadLE32(head);
    if (length > recordLimit_) {
        problem = "a record of " + std::to_string(length) + " bytes exceeds the limit of " +
            std::to_string(recordLimit_) + " bytes";
        return RecordResult::Damaged;
    }
    std::vector<std::byte> scratch;
    std::vector<std::byte>& data = into ? *into : scratch;
    data.resize(length);
    if (length > 0 && std::fread(data.data(), 1, length, file_) != length) {
        problem = "the file ends inside a record of " + std::to_string(length) + " bytes";
        return RecordResult::Damaged;
    }
    unsigned char tail[4];
    if (std::fread(tail, 1, 4, file_) != 4 || loadLE32(tail) != length) {
        problem = "the closing length of a record of " + std::to_string(length) + " bytes is missing or differs";
        return RecordResult::Damaged;
    }
    return RecordResult::Ok;
}

RecordResult StreamFile::readRecord(std::vector<Word>& words, std::string& problem)
{
    std::vector<std::byte> bytes;
    const RecordResult r = readFrame(&bytes, problem);
    if (r != RecordResult::Ok)
        return r;
    if (bytes.size() % 4 != 0) {
        problem = "a record of " + std::to_string(bytes.size()) + " bytes is not a whole number of words";
        return RecordResult::Damaged;
    }
    words.resize(bytes.size() / 4);
    bdlkey::loadWords(std::span<const std::byte>(bytes), WordsOut(words));
    return RecordResult::Ok;
}

RecordResult StreamFile::skipRecord(std::string& problem) { return readFrame(nullptr, problem); }

void StreamFile::truncateHere()
{
    // A sequential write ends the file: what followed the record is gone.
    // Written at the end (the usual case), there is nothing to cut, and the
    // record may stay in the stream's buffer.
    const long at = position_ >= 0 ? position_ : std::ftell(file_);
    position_ = at;
    if (at >= 0 && end_ >= 0 && at >= end_) {
        end_ = at;
        return;
    }
    if (std::fflush(file_) != 0) {
        fail(lastError());
        return;
    }
    if (at < 0 || ::ftruncate(::fileno(file_), at) != 0) {
        fail(lastError());
        return;
    }
    end_ = at;
}

bool StreamFile::writeRecord(WordsIn words, Markers markers)
{
    if (words.size() * 4 > recordLimit_)
        return false;
    const auto sink = [this](std::span<const std::byte> bytes) { return put(bytes.data(), bytes.size()); };
    const auto zeroMarkers = [](Word w) { return static_cast<std::uint32_t>(dataFileWord(w)); };
    const bool written = markers == Markers::AsZero ? bdlkey::writeWordFrame(words, sink, zeroMarkers)
                                                    : bdlkey::writeWordFrame(words, sink);
    if (!written)
        return false;
    truncateHere();
    return error_ == 0;
}

namespace {
constexpr std::size_t kMaxLine = 65536; // longer lines keep their start only
} // namespace

void StreamFile::giveBackReadAhead()
{
    if (aheadAt_ == aheadEnd_)
        return;
    // A regular file (the only kind a stream opens): the seek cannot fail.
    std::fseek(file_, -static_cast<long>(aheadEnd_ - aheadAt_), SEEK_CUR);
    aheadAt_ = aheadEnd_ = 0;
}

bool StreamFile::readLine(std::string& line)
{
    line.clear();
    position_ = -1; // reading moves it
    if (!ahead_)
        ahead_ = std::make_unique_for_overwrite<char[]>(kReadAheadBytes);
    // The text up to the next line end, from the block read ahead and the
    // blocks after it; the text may hold NULs of its own. The stream is never
    // shared between threads: no lock.
    bool any = false;
    for (;;) {
        if (aheadAt_ == aheadEnd_) {
            aheadAt_ = 0;
            aheadEnd_ = fread_unlocked(ahead_.get(), 1, kReadAheadBytes, file_);
            if (aheadEnd_ == 0)
                break; // the end of the file (or a read that failed)
        }
        any = true;
        const char* from = ahead_.get() + aheadAt_;
        const std::size_t rest = aheadEnd_ - aheadAt_;
        const auto* end = static_cast<const char*>(std::memchr(from, '\n', rest));
        const std::size_t got = end ? static_cast<std::size_t>(end - from) : rest;
        if (line.size() < kMaxLine)
            line.append(from, std::min(got, kMaxLine - line.size()));
        aheadAt_ += end ? got + 1 : got;
        if (end)
            break;
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

bool StreamFile::readLine(std::string_view& line, std::string& spill)
{
    // The usual line: its end is in the block already read.
    if (aheadAt_ != aheadEnd_) {
        const char* from = ahead_.get() + aheadAt_;
        const std::size_t rest = aheadEnd_ - aheadAt_;
        if (const auto* end = static_cast<const char*>(std::memchr(from, '\n', rest))) {
            position_ = -1;
            aheadAt_ += static_cast<std::size_t>(end - from) + 1;
            // Cut and ended as readLine cuts and ends it.
            std::size_t got = std::min(static_cast<std::size_t>(end - from), kMaxLine);
            if (got > 0 && from[got - 1] == '\r')
                --got;
            line = std::string_view(from, got);
            return true;
        }
    }
    const bool any = readLine(spill);
    line = spill;
    return any;
}

void StreamFile::writeListingRecord(std::string_view record)
{
    char control = ' ';
    if (!record.empty()) {
        control = record[0];
        record.remove_prefix(1);
    }
    // Each line is built in place for the usual short record; a long one in
    // a string.
    char local[512];
    std::string longer;
    char* out = local;
    if (record.size() + 2 > sizeof local) {
        longer.resize(record.size() + 2);
        out = longer.data();
    }
    // A record of several lines carries carriage return and line feed between
    // them; the file keeps one line end convention. The carriage control is
    // the first line's.
    for (;;) {
        const std::size_t cr = record.find("\r\n");
        const std::string_view part = record.substr(0, cr);
        ListingLine line(out, control);
        part.copy(line.text(), part.size());
        writeListingText(line.finish(part.size()));
        if (cr == std::string_view::npos)
            break;
        record.remove_prefix(cr + 2);
        control = ' ';
    }
}

void StreamFile::writeListingText(std::string_view line)
{
    if (put(line.data(), line.size()) && mode_ == OpenMode::ReadWrite)
        truncateHere();
}

void StreamFile::writeLine(std::string_view line)
{
    std::string out;
    out.reserve(line.size() + 1);
    out.append(line);
    out.push_back('\n');
    if (put(out.data(), out.size()) && mode_ == OpenMode::ReadWrite)
        truncateHere();
}

StreamFile* StreamTable::get(int stream)
{
    if (stream < 0 || stream >= kMaxStream || !streams_[stream])
        return nullptr;
    return &*streams_[stream];
}

StreamFile* StreamTable::open(int stream, const std::filesystem::path& path, OpenMode mode)
{
    if (stream < 0 || stream >= kMaxStream)
        return nullptr;
    streams_[stream].reset();
    // The simulation data file is written in records of megabytes.
    streams_[stream] = StreamFile::open(
        path, mode, stream == kStreamStandardData ? StreamFile::kLargeBuffer : StreamFile::kDefaultBuffer);
    if (streams_[stream] && stream == kStreamStandardData)
        streams_[stream]->setRecordLimit(dataRecordLimit_);
    // A read's own files are scratch, which is never synced. Each is made
    // whole from the input by every read (a new read of the project, or the
    // read a simulation starts with), and the input, the user's data, is
    // never written here:
    // - the simulation data file (~90 % of a read's bytes): read next by the
    //   engine and by the requests on the read project, from memory;
    // - the control file and the log: read by the later exports of the read;
    // - the listing and its pointer file (Parsek.OUT): read by the person
    //   and by the host for the read's notes.
    // A crash before the system writes them out leaves the old file or a
    // short one, and the next read makes them again; a short data file is
    // refused by the engine's decoder, never simulated. They still replace
    // their targets only whole, and a failed write still keeps the old file
    // and is named. Syncing them, or letting a rename over the old file make
    // the file system write them out at once, made the wall time of a read
    // about twice its CPU time. Other files (the expanded input a ##WRITE asks for, or
    // a stream number without a role) are synced.
    if (streams_[stream] &&
        (stream == kStreamStandardData || stream == kStreamControl || stream == kStreamLog || stream == kStreamListing))
        streams_[stream]->setDurability(StreamFile::Durability::Scratch);
    return get(stream);
}

void StreamTable::noteFolder(const StreamFile& file)
{
    if (!file.written() || file.durability() == StreamFile::Durability::Scratch)
        return;
    std::filesystem::path folder = file.targetFolder();
    if (std::find(unsyncedFolders_.begin(), unsyncedFolders_.end(), folder) == unsyncedFolders_.end())
        unsyncedFolders_.push_back(std::move(folder));
}

int StreamTable::close(int stream, talvane::common::FolderSync sync)
{
    if (stream < 0 || stream >= kMaxStream || !streams_[stream])
        return 0;
    StreamFile& file = *streams_[stream];
    if (sync == talvane::common::FolderSync::Later)
        noteFolder(file);
    const int error = file.close(sync);
    streams_[stream].reset();
    return error;
}

int StreamTable::hold(int stream)
{
    StreamFile* file = get(stream);
    if (!file)
        return 0;
    file->flush();
    if (file->writeError() != 0)
        return close(stream);
    held_.push_back(std::move(*file));
    streams_[stream].reset();
    return 0;
}

void StreamTable::startWriteBack()
{
    for (StreamFile& file : held_)
        file.startWriteBack();
    for (auto& s : streams_)
        if (s)
            s->startWriteBack();
}

void StreamTable::syncFolders()
{
    for (const std::filesystem::path& folder : unsyncedFolders_)
        talvane::common::SyncFolder(folder);
    unsyncedFolders_.clear();
}

void StreamTable::discard(int stream)
{
    if (stream < 0 || stream >= kMaxStream || !streams_[stream])
        return;
    streams_[stream]->discard();
    streams_[stream].reset();
}

void StreamTable::closeAll()
{
    for (auto& s : streams_)
        s.reset();
    held_.clear();
}

void StreamTable::flushAll()
{
    for (auto& s : streams_)
        if (s)
            s->flush();
}

int StreamTable::openCount() const
{
    int n = 0;
    for (const auto& s : streams_)
        n += s ? 1 : 0;
    return n;
}

} // namespace parsek
