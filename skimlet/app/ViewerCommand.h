// The commands the main program (and a second start of the viewer) sends to
// the running viewer over a local socket.
//
// A request is one line of compact JSON, an object with "command" and, as the
// command needs them, "path" (absolute) and "line" (from 1):
//   {"command":"open"}                                 a new window that asks for a file
//   {"command":"open","path":"/p/run.SIM"}             open (or bring up) a listing
//   {"command":"open","path":"/p/run.SIM","line":120}  open and scroll to line 120
//   {"command":"check","path":"/p/run.SIM"}            check the file for changes now
//   {"command":"positioned","path":"/p/run.SIM"}       has the window placed its listing?
//   {"command":"exit"}                                 close every window
// The answer is one line: {"ok":true,"answer":1} or {"ok":false,"error":"..."}.
// Anything else is refused with a log line; requests are never executed in part.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include <sys/types.h>

namespace talvane::skimlet {

// The longest request line accepted; a longer one closes the connection.
inline constexpr qsizetype kMaxCommandLength = 64 * 1024;
// Environment variable that overrides the socket name (tests, several sessions).
inline constexpr const char* kSocketEnvironment = "SKIMLET_SOCKET";

struct ViewerCommand
{
    enum class Kind { open, check, positioned, exit };
    Kind kind = Kind::open;
    QString path; // empty only for "open" (ask for a file) and "exit"
    qint64 line = 0; // 0: not positioned
};

QByteArray encodeCommand(const ViewerCommand& command);
// The command of one request line (without its line end), or nothing with the
// reason in `why`.
std::optional<ViewerCommand> parseCommand(const QByteArray& line, QString* why);

QByteArray encodeAnswer(int answer);
QByteArray encodeRefusal(const QString& why);
// The answer of an answer line, or nothing when it is a refusal or unreadable.
std::optional<int> parseAnswer(const QByteArray& line);

// Why a folder may not hold the viewer's socket for the user `self`: empty
// when it is a folder (not a symbolic link) that this user owns and nobody
// else may enter or list; otherwise the reason, naming the folder.
QString socketFolderRefusal(const QString& folder, uid_t self);

// The socket of the running viewer, always in a private folder (checked as
// socketFolderRefusal says): "skimlet-<uid>" in the user's runtime folder
// ($XDG_RUNTIME_DIR) when that is private, else "socket" in the folder
// "skimlet-<uid>" of the temporary folder, made private when it is missing.
// SKIMLET_SOCKET names another socket (a bare name is put in that private
// folder); its folder is checked the same way. Empty when no safe place
// exists, with the reason in `why`.
QString viewerServerName(QString* why = nullptr);

// The user id of the process at the other end of a connected local socket
// (from the kernel, not from anything the peer sends); nothing when unknown.
std::optional<uid_t> peerUserId(qintptr descriptor);
// Commands go only between processes of one user: another user's, or an
// unknown peer, is refused.
bool isOwnUser(std::optional<uid_t> peer, uid_t self);

// Sends one command to the running viewer and waits for its answer; nothing
// when no viewer runs, it did not answer in time, or the socket is held by
// another user's process (nothing is sent to it).
std::optional<int> sendViewerCommand(const QString& serverName, const ViewerCommand& command, int timeoutMs = 3000);

} // namespace talvane::skimlet
