/*
 * Stream sockets in the Unix domain, listening or connecting at a file system path, with waits
 * bounded by a timeout in milliseconds. The descriptors made here are non-blocking, so the write
 * and connect loops try the call first and sleep in poll or a short pause only when the kernel
 * says it would block. Descriptors returned to the caller are the caller's to close; on failure
 * listenAt and connectTo close their own and return -1.
 */
#include "skimlet/app/LocalSocket.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace talvane::skimlet::local {
namespace {

bool addressOf(const QString& path, sockaddr_un& address)
{
    const QByteArray bytes = QFile::encodeName(path);
    address = {};
    address.sun_family = AF_UNIX;
    // The length test leaves room for the closing zero: with Linux's 108-byte sun_path, 107 bytes
    // is the longest path accepted.
    if (bytes.isEmpty() || bytes.size() >= qsizetype(sizeof address.sun_path) || bytes.contains('\0')) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path, bytes.constData(), bytes.size());
    return true;
}

int newSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

bool waitFor(int fd, short events, int timeoutMs)
{
    pollfd entry{fd, events, 0};
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The deadline is fixed, so a wait resumed after a signal gets only the time left: 100 ms
        // interrupted after 30 polls again for 70. True can also mean an error or hang-up, which
        // the caller's next call on the socket reports.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
        const int ready = ::poll(&entry, 1, static_cast<int>(std::max<long long>(left, 0)));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

void closeKeepingErrno(int fd)
{
    const int error = errno;
    ::close(fd);
    errno = error;
}

} // namespace

int listenAt(const QString& path)
{
    sockaddr_un address;
    if (!addressOf(path, address))
        return -1;
    const int fd = newSocket();
    if (fd < 0)
        return -1;
    // bind creates the socket file under this mask, without access for group or others. The mask
    // is process-wide, so it is put back before the result is looked at.
    const mode_t before = ::umask(0077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::umask(before);
    if (!bound || ::listen(fd, SOMAXCONN) != 0) {
        closeKeepingErrno(fd);
        return -1;
    }
    return fd;
}

int connectTo(const QString& path, int timeoutMs)
{
    sockaddr_un address;
    if (!addressOf(path, address))
        return -1;
    const int fd = newSocket();
    if (fd < 0)
        return -1;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        if (errno == EINPROGRESS) {
            int error = 0;
            socklen_t size = sizeof error;
            // Writable only means the attempt has ended; SO_ERROR tells how.
            if (waitFor(fd, POLLOUT, timeoutMs) && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
                error == 0)
                return fd;
            break;
        }
        // A full backlog: the listener is busy, not gone; try again until the time runs out.
        if ((errno != EAGAIN && errno != EINTR) || std::chrono::steady_clock::now() >= end)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    closeKeepingErrno(fd);
    return -1;
}

bool writeAll(int fd, const QByteArray& bytes, int timeoutMs)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE signal. The
        // timeout bounds each wait, not the whole write.
        const ssize_t sent = ::send(fd, bytes.constData() + done, std::size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (sent > 0) {
            done += sent;
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLOUT, timeoutMs))
            continue;
        return false;
    }
    return true;
}

bool waitReadable(int fd, int timeoutMs) { return waitFor(fd, POLLIN, timeoutMs); }

// True means drained for now or past the limit, which the buffer may exceed by up to one chunk;
// false means end of stream or an error, with bytes already read kept in the buffer.
bool readAvailable(int fd, QByteArray& buffer, qsizetype limit)
{
    char chunk[4096];
    while (buffer.size() <= limit) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            buffer.append(chunk, got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

} // namespace talvane::skimlet::local
