// Plain local (AF_UNIX) stream sockets for the viewer's commands. The viewer
// needs no more than a socket file, a few short lines and the peer's user id;
// Qt's network library, which offers them too, brings the network, proxy and
// Kerberos libraries whose loading cost the viewer's start more than all of
// its command handling.
#pragma once

#include <QByteArray>
#include <QString>

namespace talvane::skimlet::local {

// A non-blocking listening socket bound at `path`, the user's alone (mode 0700
// through the file creation mask while it is bound); -1 with errno set when it
// cannot be bound (EADDRINUSE: something is at the path).
int listenAt(const QString& path);

// A connection to the socket at `path` (non-blocking, close-on-exec), made
// within `timeoutMs`; -1 when nothing listens there or it did not accept in
// time.
int connectTo(const QString& path, int timeoutMs);

// Writes all of `bytes` to a non-blocking socket, waiting up to `timeoutMs`
// whenever it is full; false when the peer has gone or the time ran out.
bool writeAll(int fd, const QByteArray& bytes, int timeoutMs);

// Waits up to `timeoutMs` for the socket to be readable (or closed).
bool waitReadable(int fd, int timeoutMs);

// Appends what can be read now to `buffer`, stopping once it holds more than
// `limit` bytes; false when the peer closed the connection or it failed (what
// arrived before is appended all the same).
bool readAvailable(int fd, QByteArray& buffer, qsizetype limit);

} // namespace talvane::skimlet::local
