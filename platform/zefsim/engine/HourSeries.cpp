/*
 * Keeps hourly results in a temporary file that has no name, as raw bytes at offsets handed out by
 * reserve. A caller opens the scratch, reserves a range, then writes and reads within it.
 * Positioned reads and writes leave the descriptor's file offset alone, so series sharing the file
 * do not disturb one another's place.
 */
#include "HourSeries.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace zefsim::engine {

std::shared_ptr<HourScratch> HourScratch::open()
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        return nullptr;
    const std::string where = folder.string();
#ifdef O_TMPFILE
    // A file system without support for unnamed files makes this fail, and control falls through
    // to the named file below.
    const int fd = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0)
        return std::make_shared<HourScratch>(fd, where);
#endif
    // A named file, its name removed at once: the bytes live as long as the descriptor.
    std::string name = (folder / "talvane-hours-XXXXXX").string();
    const int named = ::mkstemp(name.data());
    if (named < 0)
        return nullptr;
    ::unlink(name.c_str());
    return std::make_shared<HourScratch>(named, where);
}

HourScratch::HourScratch(int fd, std::string where) : fd_(fd), where_(std::move(where)) { }

HourScratch::~HourScratch()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::uint64_t HourScratch::reserve(std::size_t bytes)
{
    // Just moves the end mark; the file itself grows when the bytes are written.
    const std::uint64_t at = end_;
    end_ += bytes;
    return at;
}

void HourScratch::write(std::uint64_t at, const void* data, std::size_t bytes)
{
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t n = ::pwrite(fd_, p, bytes, off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes counts as failure, since retrying could loop forever.
        if (n <= 0)
            throw std::runtime_error("the hourly results cannot be written to a temporary file in " + where_ + ": " +
                (n < 0 ? std::strerror(errno) : "nothing was written"));
        // A call may transfer fewer bytes than asked, so the rest goes in the next pass.
        p += n;
        at += std::uint64_t(n);
        bytes -= std::size_t(n);
    }
}

void HourScratch::read(std::uint64_t at, void* data, std::size_t bytes) const
{
    char* p = static_cast<char*>(data);
    while (bytes > 0) {
        const ssize_t n = ::pread(fd_, p, bytes, off_t(at));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero here means the end of the file was reached.
        if (n <= 0)
            throw std::runtime_error("the hourly results cannot be read back from their temporary file in " + where_ +
                ": " + (n < 0 ? std::strerror(errno) : "the file is shorter than what was written"));
        p += n;
        at += std::uint64_t(n);
        bytes -= std::size_t(n);
    }
}

} // namespace zefsim::engine
