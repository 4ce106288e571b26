/*
 * Turns viewer commands and their answers into single lines of JSON and back, and sends a command
 * to a listening viewer over a local socket. viewerServerName chooses the socket's path and checks
 * that its folder is open to this user alone. sendViewerCommand connects, checks which user holds
 * the other end, writes the command and reads one answer line. Failures come back as an empty
 * optional or string, some with a reason in words.
 */
#include "skimlet/app/ViewerCommand.h"

#include "skimlet/app/LocalSocket.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

#include <cerrno>
#include <cstring>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvane::skimlet {
namespace {

const char* kindName(ViewerCommand::Kind kind)
{
    switch (kind) {
    case ViewerCommand::Kind::open:
        return "open";
    case ViewerCommand::Kind::check:
        return "check";
    case ViewerCommand::Kind::positioned:
        return "positioned";
    case ViewerCommand::Kind::exit:
        return "exit";
    }
    return "";
}

} // namespace

// A path or line is written only when set, since parseCommand refuses an empty path and a line
// below 1. Compact JSON holds no raw line break, even for a path that contains one, so the final
// newline can mark the end of the message.
QByteArray encodeCommand(const ViewerCommand& command)
{
    QJsonObject object;
    object["command"] = kindName(command.kind);
    if (!command.path.isEmpty())
        object["path"] = command.path;
    if (command.line > 0)
        object["line"] = command.line;
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// Accepts a line only as a whole: an unknown field, a wrong type or a combination that makes no
// sense refuses it. The reason goes to why when that is not null, and why is left alone on
// success.
std::optional<ViewerCommand> parseCommand(const QByteArray& line, QString* why)
{
    auto refuse = [&](const QString& reason) -> std::optional<ViewerCommand> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    // Checked before parsing, so an overlong line costs no parsing work.
    if (line.size() > kMaxCommandLength)
        return refuse("request too long");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError)
        return refuse("not JSON: " + error.errorString());
    if (!document.isObject())
        return refuse("not a JSON object");
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        if (it.key() != "command" && it.key() != "path" && it.key() != "line")
            return refuse("unknown field \"" + it.key() + "\"");

    ViewerCommand command;
    const QJsonValue kind = object.value("command");
    if (!kind.isString())
        return refuse("no command");
    const QString name = kind.toString();
    if (name == "open")
        command.kind = ViewerCommand::Kind::open;
    else if (name == "check")
        command.kind = ViewerCommand::Kind::check;
    else if (name == "positioned")
        command.kind = ViewerCommand::Kind::positioned;
    else if (name == "exit")
        command.kind = ViewerCommand::Kind::exit;
    else
        return refuse("unknown command \"" + name.left(40) + "\"");

    if (object.contains("path")) {
        const QJsonValue path = object.value("path");
        if (!path.isString() || path.toString().isEmpty())
            return refuse("the path is not a text");
        command.path = path.toString();
        if (!QDir::isAbsolutePath(command.path) || command.path.contains(QChar(0)))
            return refuse("the path is not absolute");
    }
    if (object.contains("line")) {
        const QJsonValue value = object.value("line");
        // JSON numbers are doubles. The upper limit keeps to the range where a double holds whole
        // numbers exactly, and it is tested before the conversion to qint64, which would be
        // undefined for a value too large. 12 passes; 0, 1.5 and a text do not.
        const double number = value.toDouble(-1);
        if (!value.isDouble() || number < 1 || number > 9e15 || number != static_cast<double>(qint64(number)))
            return refuse("the line is not a whole number from 1");
        command.line = static_cast<qint64>(number);
    }
    const bool needsPath =
        command.kind == ViewerCommand::Kind::check || command.kind == ViewerCommand::Kind::positioned;
    if (needsPath && command.path.isEmpty())
        return refuse(QString("\"%1\" needs a path").arg(name));
    if (command.kind == ViewerCommand::Kind::exit && !command.path.isEmpty())
        return refuse("\"exit\" takes no path");
    // A line of 0 means none was given, so this refuses a line sent with another command or with
    // an open that names no file.
    if (command.line > 0 && (command.kind != ViewerCommand::Kind::open || command.path.isEmpty()))
        return refuse("only \"open\" with a path takes a line");
    return command;
}

QByteArray encodeAnswer(int answer)
{
    QJsonObject object;
    object["ok"] = true;
    object["answer"] = answer;
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray encodeRefusal(const QString& why)
{
    QJsonObject object;
    object["ok"] = false;
    object["error"] = why;
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

// A refusal, broken JSON and an answer that is not a number all give no value, so the reason in a
// refusal does not reach the caller.
std::optional<int> parseAnswer(const QByteArray& line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line.trimmed());
    if (!document.isObject() || !document.object().value("ok").toBool())
        return std::nullopt;
    const QJsonValue answer = document.object().value("answer");
    if (!answer.isDouble())
        return std::nullopt;
    return answer.toInt();
}

// Gives an empty text when the folder is a real folder of this user with no rights for group or
// others, and otherwise the reason. Mode 0700 passes; 0755 is refused and shown in four octal
// digits.
QString socketFolderRefusal(const QString& folder, uid_t self)
{
    // Without a trailing separator, so that a link is looked at, not its target.
    const QString cleaned = QDir::cleanPath(folder);
    struct stat info
    {
    };
    // For an empty name lstat is not called and errno would be left from something else, so ENOENT
    // is put in its place.
    if (cleaned.isEmpty() || ::lstat(QFile::encodeName(cleaned).constData(), &info) != 0)
        return QString("the socket's folder %1 cannot be used: %2")
            .arg(folder, QString::fromLocal8Bit(std::strerror(cleaned.isEmpty() ? ENOENT : errno)));
    if (S_ISLNK(info.st_mode))
        return QString("the socket's folder %1 is a symbolic link").arg(folder);
    if (!S_ISDIR(info.st_mode))
        return QString("the socket's folder %1 is not a folder").arg(folder);
    if (info.st_uid != self)
        return QString("the socket's folder %1 belongs to another user").arg(folder);
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QString("the socket's folder %1 is open to other users (mode %2)")
            .arg(folder)
            .arg(info.st_mode & 07777, 4, 8, QChar('0'));
    return {};
}

namespace {

// The private folder "skimlet-<uid>" of the temporary folder, made when it is
// missing; empty, with the reason, when what is there is not private.
QString privateTemporaryFolder(uid_t self, QString* why)
{
    const QString folder = QDir::tempPath() + QString("/skimlet-%1").arg(self);
    const QByteArray path = QFile::encodeName(folder);
    struct stat info
    {
    };
    // Earlier versions kept the socket itself at this name; one left behind by
    // a copy that crashed is this user's and goes.
    if (::lstat(path.constData(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == self)
        ::unlink(path.constData());
    // A folder that already exists is not an error here, but it is not taken on faith either: the
    // check below decides, whether the folder was made now or found.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        *why =
            QString("cannot make the socket's folder %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    *why = socketFolderRefusal(folder, self);
    return why->isEmpty() ? folder : QString();
}

} // namespace

// Tries three places. A given name with a slash is a path of its own; with no name given, a
// private runtime folder is used; otherwise the socket goes into the private temporary folder. For
// user 1000 that is skimlet-1000/socket there, or skimlet-1000/test when the given name is test.
QString viewerServerName(QString* why)
{
    const uid_t self = ::getuid();
    QString reason;
    auto refuse = [&] {
        if (why)
            *why = reason;
        return QString();
    };
    const auto environment = QProcessEnvironment::systemEnvironment();
    const QString given = environment.value(kSocketEnvironment);
    if (given.contains('/')) {
        const QFileInfo socket(given);
        // A path given by the user is used or refused; there is no fallback to another place.
        reason = socketFolderRefusal(socket.absolutePath(), self);
        return reason.isEmpty() ? socket.absoluteFilePath() : refuse();
    }
    if (given.isEmpty()) {
        // The runtime folder is private by its definition; it is checked all the same.
        const QString runtime = environment.value("XDG_RUNTIME_DIR");
        // A missing or unsuitable runtime folder is no error, so its reason is dropped and the
        // temporary folder is tried.
        if (QDir::isAbsolutePath(runtime) && socketFolderRefusal(runtime, self).isEmpty())
            return QDir(runtime).filePath(QString("skimlet-%1").arg(self));
    }
    const QString folder = privateTemporaryFolder(self, &reason);
    if (folder.isEmpty())
        return refuse();
    return folder + "/" + (given.isEmpty() ? QString("socket") : given);
}

// Asks the kernel, through SO_PEERCRED, for the user at the other end of the connected socket, so
// it does not depend on anything the peer says.
std::optional<uid_t> peerUserId(qintptr descriptor)
{
    if (descriptor < 0)
        return std::nullopt;
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 ||
        size != sizeof credentials)
        return std::nullopt;
    return credentials.uid;
}

// A peer whose user could not be found out counts as a stranger.
bool isOwnUser(std::optional<uid_t> peer, uid_t self) { return peer && *peer == self; }

std::optional<int> sendViewerCommand(const QString& serverName, const ViewerCommand& command, int timeoutMs)
{
    if (serverName.isEmpty())
        return std::nullopt;
    const int fd = local::connectTo(serverName, timeoutMs);
    if (fd < 0)
        return std::nullopt;
    // Wrapped in a lambda so that each early return inside it still reaches the one close() of the
    // descriptor below.
    auto answer = [&]() -> std::optional<int> {
        // Paths go only to a viewer of this user's.
        if (!isOwnUser(peerUserId(fd), ::getuid())) {
            qWarning("skimlet: %s is held by another user's process; nothing sent", qPrintable(serverName));
            return std::nullopt;
        }
        if (!local::writeAll(fd, encodeCommand(command), timeoutMs))
            return std::nullopt;
        QByteArray reply;
        // The answer may arrive in pieces, so reading goes on until a newline is there. The time
        // limit applies to each wait, not to the whole exchange.
        while (!reply.contains('\n')) {
            if (!local::waitReadable(fd, timeoutMs))
                return std::nullopt;
            const bool open = local::readAvailable(fd, reply, kMaxCommandLength);
            // A peer that closes right after a complete line has still answered; closing before
            // the newline, or sending more than the limit, gives no answer.
            if (reply.size() > kMaxCommandLength || (!open && !reply.contains('\n')))
                return std::nullopt;
        }
        return parseAnswer(reply.left(reply.indexOf('\n')));
    }();
    ::close(fd);
    return answer;
}

} // namespace talvane::skimlet
