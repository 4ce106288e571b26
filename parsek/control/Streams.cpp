#include "control/Streams.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace parsek {

namespace {
using bdlkey::loadLE32;
} // namespace

namespace {

// Opens the file only when it is a regular file: a folder would read as an
// empty file, and a device or a pipe need never end (nor let the open return).
// errno says why it failed: EISDIR for a folder, ENODEV for anything else that
// is not a file.
std::FILE* openRegular(const std::filesystem::path& path, int flags, const char* streamMode)
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return nullptr;
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int why = S_ISDIR(status.st_mode) ? EISDIR : ENODEV;
        ::close(fd);
        errno = why;
        return nullptr;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, streamMode);
    if (!f)
        ::close(fd);
    return f;
}

} // namespace

std::optional<StreamFile> StreamFile::open(const std::filesystem::path& path, OpenMode mode)
{
    std::FILE* f = nullptr;
    switch (mode) {
    case OpenMode::ReadExisting:
        f = openRegular(path, O_RDONLY, "rb");
        break;
    case OpenMode::ReadOrCreate:
        f = openRegular(path, O_RDONLY, "rb");
        if (!f && errno == ENOENT) {
            // O_EXCL: a dangling symbolic link does not get its target made.
            const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (created < 0) {
                errno = ENOENT;
                return std::nullopt;
            }
            ::close(created);
            f = openRegular(path, O_RDONLY, "rb");
        }
        break;
    case OpenMode::ReadWrite:
        f = openRegular(path, O_RDWR, "r+b");
        if (!f && errno == ENOENT)
            f = openRegular(path, O_RDWR | O_CREAT, "w+b");
        break;
    case OpenMode::Truncate:
        f = openRegular(path, O_RDWR | O_CREAT | O_TRUNC, "w+b");
        break;
    case OpenMode::Append:
        f = openRegular(path, O_WRONLY | O_CREAT | O_APPEND, "ab");
        break;
    }
    if (!f)
        return std::nullopt;
    return StreamFile(path, f, mode);
}

void StreamFile::rewind() { std::rewind(file_.get()); }

void StreamFile::flush() { std::fflush(file_.get()); }

RecordResult StreamFile::readFrame(std::vector<std::byte>* into, std::string& problem)
{
    unsigned char head[4];
    const std::size_t got = std::fread(head, 1, 4, file_.get());
    if (got == 0)
        return RecordResult::End;
    if (got < 4) {
        problem = "the file ends inside a record length";
        return RecordResult::Damaged;
    }
    const std::uint32_t length = loadLE32(head);
    if (length > kMaxRecordBytes) {
        problem = "a record of " + std::to_string(length) + " bytes exceeds the limit of " +
            std::to_string(kMaxRecordBytes) + " bytes";
        return RecordResult::Damaged;
    }
    std::vector<std::byte> scratch;
    std::vector<std::byte>& data = into ? *into : scratch;
    data.resize(length);
    if (length > 0 && std::fread(data.data(), 1, length, file_.get()) != length) {
        problem = "the file ends inside a record of " + std::to_string(length) + " bytes";
        return RecordResult::Damaged;
    }
    unsigned char tail[4];
    if (std::fread(tail, 1, 4, file_.get()) != 4 || loadLE32(tail) != length) {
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
    std::fflush(file_.get());
    const long at = std::ftell(file_.get());
    if (at >= 0 && ::ftruncate(::fileno(file_.get()), at) != 0) {
        // The write itself succeeded; a file that cannot be shortened keeps
        // stale bytes after it, which the next reader sees as more records.
    }
}

bool StreamFile::writeRecord(WordsIn words)
{
    const std::size_t bytes = words.size() * 4;
    if (bytes > kMaxRecordBytes)
        return false;
    std::vector<unsigned char> buf;
    bdlkey::appendWordFrame(buf, words);
    const bool ok = std::fwrite(buf.data(), 1, buf.size(), file_.get()) == buf.size();
    truncateHere();
    return ok;
}

bool StreamFile::readLine(std::string& line)
{
    line.clear();
    int c;
    bool any = false;
    constexpr std::size_t kMaxLine = 65536; // longer lines keep their start only
    // The stream is never shared between threads: no lock per character.
    while ((c = getc_unlocked(file_.get())) != EOF) {
        any = true;
        if (c == '\n')
            break;
        if (line.size() < kMaxLine)
            line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

void StreamFile::writeListingRecord(std::string_view record)
{
    std::string out;
    out.reserve(record.size() + 2);
    if (!record.empty()) {
        if (record[0] == '0')
            out.push_back('\n');
        else if (record[0] == '1')
            out.push_back('\f');
        record.remove_prefix(1);
    }
    // A record of several lines carries carriage return and line feed between
    // them; the file keeps one line end convention.
    for (std::size_t i = 0; i < record.size(); ++i) {
        if (record[i] == '\r' && i + 1 < record.size() && record[i + 1] == '\n')
            continue;
        out.push_back(record[i]);
    }
    out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), file_.get());
    if (mode_ == OpenMode::ReadWrite)
        truncateHere();
}

void StreamFile::writeLine(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), file_.get());
    std::fputc('\n', file_.get());
    if (mode_ == OpenMode::ReadWrite)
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
    streams_[stream] = StreamFile::open(path, mode);
    return get(stream);
}

void StreamTable::close(int stream)
{
    if (stream >= 0 && stream < kMaxStream)
        streams_[stream].reset();
}

void StreamTable::closeAll()
{
    for (auto& s : streams_)
        s.reset();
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
