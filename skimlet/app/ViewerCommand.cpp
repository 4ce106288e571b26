#include "skimlet/app/ViewerCommand.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcessEnvironment>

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

std::optional<ViewerCommand> parseCommand(const QByteArray& line, QString* why)
{
    auto refuse = [&](const QString& reason) -> std::optional<ViewerCommand> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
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

QString viewerServerName()
{
    const auto environment = QProcessEnvironment::systemEnvironment();
    const QString given = environment.value(kSocketEnvironment);
    if (!given.isEmpty())
        return given;
    const QString name = QString("skimlet-%1").arg(::getuid());
    const QString runtime = environment.value("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(name);
    return name;
}

std::optional<int> sendViewerCommand(const QString& serverName, const ViewerCommand& command, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs))
        return std::nullopt;
    socket.write(encodeCommand(command));
    if (!socket.waitForBytesWritten(timeoutMs))
        return std::nullopt;
    QByteArray reply;
    while (!reply.contains('\n')) {
        if (!socket.waitForReadyRead(timeoutMs))
            return std::nullopt;
        reply += socket.readAll();
        if (reply.size() > kMaxCommandLength)
            return std::nullopt;
    }
    socket.disconnectFromServer();
    return parseAnswer(reply.left(reply.indexOf('\n')));
}

} // namespace talvane::skimlet
