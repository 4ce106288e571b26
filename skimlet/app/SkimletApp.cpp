/*
 * Starts the viewer and answers commands from other processes of the same user. RunViewer reads
 * the command line, then either changes the file-type registration and ends, or builds a
 * CSkimletApp whose InitInstance hands the start to a running copy or takes the socket itself.
 * After that the event loop drives the work: onConnection accepts clients, onReadable cuts their
 * bytes into lines, and execute turns a parsed command into calls on the document manager.
 * Connections are found by id at each step, because one may vanish while a command runs. The
 * manager's lastWindowClosed signal ends the loop.
 */
#include "skimlet/app/SkimletApp.h"

#include "skimlet/app/LocalSocket.h"
#include "skimlet/app/PaintThreads.h"
#include "skimlet/app/SimOutputView.h"
#include "skimlet/app/SkimletStyle.h"
#include "skimlet/app/SkmvMainFrame.h"

#include "common/AtomicFile.h"
#include "common/MessageBox.h"
#include "platform/qtmessagebox/QtMessageBox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <exception>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace talvane::skimlet {
namespace {

// The MIME package and the desktop entry are both filled from this constant, so the entry names
// the same type that the package declares.
constexpr const char* kMimeType = "application/x-zef2-simulation-results";
// Both file names are relative to dataHome(). Registering and unregistering share them, so removal
// looks where the writing went as long as XDG_DATA_HOME is the same.
constexpr const char* kMimeFile = "mime/packages/skimlet-sim.xml";
constexpr const char* kDesktopFile = "applications/skimlet.desktop";
// How long an answer waits for a client that does not read it.
constexpr int kAnswerWaitMs = 3000;

QString dataHome()
{
    // A relative XDG_DATA_HOME is ignored like an empty one, since it would make the target depend
    // on the folder the program was started from.
    const QString given = QProcessEnvironment::systemEnvironment().value("XDG_DATA_HOME");
    if (!given.isEmpty() && QDir::isAbsolutePath(given))
        return given;
    return QDir::homePath() + "/.local/share";
}

// Refreshes the desktop's caches when their tools are installed (fixed
// programs, the folder as the one argument; nothing goes through a shell).
void refreshCaches(const QString& home)
{
    // QProcess::execute waits for each tool to end, so the two run one after the other. A tool
    // that is not installed is skipped, and no result is passed on: the caller's success rests on
    // the files alone.
    const QString mime = QStandardPaths::findExecutable("update-mime-database");
    if (!mime.isEmpty())
        QProcess::execute(mime, {home + "/mime"});
    const QString desktop = QStandardPaths::findExecutable("update-desktop-database");
    if (!desktop.isEmpty())
        QProcess::execute(desktop, {home + "/applications"});
}

QString writeAtomically(const QString& path, const QByteArray& contents)
{
    // A failed write arrives as an exception and leaves as a text, so callers need a single test:
    // an empty return means success.
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        common::WriteFileAtomically(path.toStdString(), std::string_view(contents.constData(), contents.size()));
    } catch (const std::exception& error) {
        return QString("Cannot write %1: %2").arg(path, QString::fromLocal8Bit(error.what()));
    }
    return {};
}

} // namespace

StartOptions ReadCommandLine(const QStringList& arguments)
{
    // This list serves only the "/" form, to tell options from absolute paths: "/RegServer" is an
    // option, while "/home/a.sim" is not in the list and stays a file.
    static const QStringList kOptions = {"dde", "nosplash", "regserver", "unregserver"};
    StartOptions options;
    for (const QString& argument : arguments) {
        QString option;
        bool isOption = false;
        if (argument.startsWith('-')) {
            isOption = true;
            // One or two dashes are stripped, so "-nosplash" and "--nosplash" mean the same.
            option = argument.mid(argument.startsWith("--") ? 2 : 1);
        } else if (argument.startsWith('/') && kOptions.contains(argument.mid(1), Qt::CaseInsensitive)) {
            isOption = true;
            option = argument.mid(1);
        }
        if (isOption) {
            // The registration options replace the flags gathered so far, while the others add a
            // bit: "-dde -nosplash" gives 1 | 4 = 5, but "-dde -regserver" gives just 8. An option
            // that matches no branch leaves the flags alone and is not taken for a file.
            if (option == "dde")
                options.flags |= kStartDde;
            else if (option.compare("nosplash", Qt::CaseInsensitive) == 0)
                options.flags |= kStartNoSplash;
            else if (option.compare("regserver", Qt::CaseInsensitive) == 0)
                options.flags = kStartRegister;
            else if (option.compare("unregserver", Qt::CaseInsensitive) == 0)
                options.flags = kStartUnregister;
            continue;
        }
        // kStartFile doubles as the mark that a file was found, so later file arguments fall
        // through without effect.
        if (!argument.isEmpty() && !(options.flags & kStartFile)) {
            options.file = argument;
            options.flags |= kStartFile;
        }
    }
    return options;
}

CSkimletApp::CSkimletApp(QString serverName, QObject* parent) : QObject(parent), m_serverName(std::move(serverName)) { }

CSkimletApp::~CSkimletApp()
{
    // Each notifier is deleted before its descriptor is closed, so that none is left watching a
    // closed descriptor. The windows go later, when the member m_manager is destroyed after this
    // body.
    for (auto& entry : m_connections) {
        delete entry.second.notifier;
        ::close(entry.second.fd);
    }
    // A copy that never got the socket has m_listener at -1 and must skip this, or it would remove
    // the socket file of the copy that is listening.
    if (m_listener >= 0) {
        delete m_listenerNotifier;
        ::close(m_listener);
        ::unlink(QFile::encodeName(m_serverName).constData()); // the socket file goes with the copy
    }
}

bool CSkimletApp::HandOverToRunningInstance(const QString& serverName, const StartOptions& options)
{
    ViewerCommand command;
    // The path is made absolute here because the running copy may have another working folder.
    // Without a file the path stays empty, which execute() takes as the wish for a new window.
    if (options.flags & kStartFile)
        command.path = QFileInfo(options.file).absoluteFilePath();
    // Only the arrival of an answer counts, not its value. If the running copy answers 0 because
    // it could not open the file, the start still counts as handed over, and the error box appears
    // there.
    return sendViewerCommand(serverName, command).has_value();
}

bool CSkimletApp::bindSocket()
{
    m_listener = local::listenAt(m_serverName);
    return m_listener >= 0;
}

// False means only that another copy of this user holds the socket. True does not promise a
// socket: when the second bind fails too, m_listener stays negative, no notifier is made, and the
// viewer runs without commands.
bool CSkimletApp::listen()
{
    // The socket is the user's alone (mode 0700, see local::listenAt). It lies
    // in a private folder as well, and every connection's peer is checked.
    if (!bindSocket()) {
        // Either another copy listens, or a copy that crashed left its socket
        // behind. Only a copy of this user's counts: anything else in the
        // user's private folder is taken over.
        const int probe = local::connectTo(m_serverName, 1000);
        // A connection that succeeds shows a live listener, and the peer's user id decides whose
        // it is. If none answers, or the listener belongs to someone else, the name is unlinked,
        // since a bind cannot succeed while the old file is there.
        if (probe >= 0) {
            const bool ownCopy = isOwnUser(peerUserId(probe), ::getuid());
            ::close(probe);
            if (ownCopy)
                return false;
        }
        ::unlink(QFile::encodeName(m_serverName).constData());
        if (!bindSocket()) {
            qWarning("skimlet: cannot listen on %s: %s", qPrintable(m_serverName), std::strerror(errno));
            return true; // run without commands rather than not at all
        }
    }
    m_listenerNotifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
    connect(m_listenerNotifier, &QSocketNotifier::activated, this, &CSkimletApp::onConnection);
    return true;
}

CSkimletApp::Start CSkimletApp::InitInstance(const StartOptions& options)
{
    // Without a safe place for the socket (no name) this copy runs on its own.
    if (!m_serverName.isEmpty()) {
        // Trying the hand-over first keeps a second start cheap: it ends before any paint thread
        // or window exists.
        if (HandOverToRunningInstance(m_serverName, options))
            return Start::handedOver;
        // listen() fails only when another copy took the socket after the first hand-over found
        // none. That copy can now answer, so the hand-over is tried once more.
        if (!listen())
            return HandOverToRunningInstance(m_serverName, options) ? Start::handedOver : Start::failed;
    }
    // The first paint's threads start while the font configuration is read
    // (the first window waits for that reading before it measures any text).
    StartPaintThreads();
    // This branch comes before the one for kStartFile, so a start with both flags opens no file by
    // itself.
    if (options.flags & kStartDde) {
        // The file comes as a command; end if none arrives.
        QTimer::singleShot(kDdeWaitMs, this, [this] {
            // The timer fires even if a window has opened meanwhile, hence the test. With no
            // window, the signal is emitted by hand, and RunViewer has connected it to quit.
            if (m_manager.frames().empty())
                emit m_manager.lastWindowClosed();
        });
        return Start::run;
    }
    if (options.flags & kStartFile)
        m_manager.OpenDocumentFile(QFileInfo(options.file).absoluteFilePath());
    else
        m_manager.OnFileNew();
    // A start file that could not be opened, or a cancelled question, can leave no window. The
    // start then fails and RunViewer returns 1 without entering the event loop.
    return m_manager.frames().empty() ? Start::failed : Start::run;
}

void CSkimletApp::onConnection()
{
    // One activation may stand for several waiting clients, so connections are taken until accept4
    // fails. An interrupted call or a client that has already gone does not end the loop.
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // none waiting (or none can be taken now)
        }
        // Commands come only from this user's processes.
        if (!isOwnUser(peerUserId(fd), ::getuid())) {
            qWarning("skimlet: a connection from another user's process refused");
            ::close(fd);
            continue;
        }
        // Ids count upwards, unlike descriptors, whose numbers the system reuses after a close. A
        // late signal for a dropped connection therefore finds nothing in the map instead of a
        // newer client.
        const quint64 id = ++m_lastConnection;
        Connection& connection = m_connections[id];
        connection.fd = fd;
        connection.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(connection.notifier, &QSocketNotifier::activated, this, [this, id] { onReadable(id); });
    }
}

// Safe to call with an id that is already gone. It erases the map entry, so callers must not use
// their iterator or reference afterwards.
void CSkimletApp::dropConnection(quint64 id)
{
    const auto found = m_connections.find(id);
    if (found == m_connections.end())
        return;
    // Maybe within its own notifier's signal: it goes when that is done.
    found->second.notifier->setEnabled(false);
    // deleteLater keeps the notifier alive until control is back in the event loop. It has to be
    // disabled before the close below, as the same descriptor number may soon belong to another
    // connection.
    found->second.notifier->deleteLater();
    ::close(found->second.fd);
    m_connections.erase(found);
}

void CSkimletApp::onReadable(quint64 id)
{
    auto found = m_connections.find(id);
    if (found == m_connections.end())
        return;
    // While its commands run (they may show windows and run events), this
    // connection is not read again.
    found->second.notifier->setEnabled(false);
    // The result is kept and looked at only after the loop, so requests that came just before the
    // client closed its side are still carried out and answered.
    const bool open = local::readAvailable(found->second.fd, found->second.buffer, kMaxCommandLength);
    qsizetype end;
    // One read may bring several requests or part of one. With "ab\ncd" in the buffer, "ab" is
    // parsed as a line and "cd" waits for the next read.
    while ((end = found->second.buffer.indexOf('\n')) >= 0) {
        const QByteArray line = found->second.buffer.left(end);
        found->second.buffer.remove(0, end + 1);
        QString why;
        const auto command = parseCommand(line, &why);
        QByteArray reply;
        if (!command) {
            qWarning("skimlet: command refused (%s)", qPrintable(why));
            reply = encodeRefusal(why);
        } else {
            const int answer = execute(*command);
            // The command may have run events that changed the map, so the old iterator cannot be
            // trusted and the id is looked up again.
            found = m_connections.find(id);
            if (found == m_connections.end())
                return; // the connection went while the command ran
            reply = encodeAnswer(answer);
        }
        if (!local::writeAll(found->second.fd, reply, kAnswerWaitMs)) {
            dropConnection(id);
            return;
        }
    }
    // Finished lines have been taken out by now, so the limit applies to the unfinished rest: a
    // client that never sends a newline cannot make the buffer grow without end.
    if (found->second.buffer.size() > kMaxCommandLength) {
        qWarning(
            "skimlet: command longer than %lld bytes; connection closed", static_cast<long long>(kMaxCommandLength));
        dropConnection(id);
        return;
    }
    if (!open) {
        dropConnection(id);
        return;
    }
    found->second.notifier->setEnabled(true);
}

int CSkimletApp::execute(const ViewerCommand& command)
{
    switch (command.kind) {
    case ViewerCommand::Kind::open: {
        // Deferral covers just this call. An error box would otherwise run its own event loop here
        // and keep the client waiting for its answer.
        m_manager.setDeferMessages(true);
        CSkmvMainFrame* frame = nullptr;
        // OnFileNew asks a question and returns only when the user has answered, so it is queued
        // and the command is answered with 1 at once.
        if (command.path.isEmpty())
            QTimer::singleShot(0, &m_manager, [this] { m_manager.OnFileNew(); });
        else
            frame = m_manager.OpenDocumentFile(command.path, command.line);
        m_manager.setDeferMessages(false);
        return command.path.isEmpty() || frame ? 1 : 0;
    }
    case ViewerCommand::Kind::check: {
        CSkmvMainFrame* frame = m_manager.findFrame(command.path);
        if (!frame)
            return 0;
        frame->view()->CheckFileChanged();
        return 1;
    }
    case ViewerCommand::Kind::positioned: {
        CSkmvMainFrame* frame = m_manager.findFrame(command.path);
        return frame && frame->view()->isPositioned() ? 1 : 0;
    }
    case ViewerCommand::Kind::exit:
        // After the answer has gone out.
        QTimer::singleShot(0, &m_manager, [this] { m_manager.ExitAll(); });
        return 1;
    }
    return 0;
}

int RunViewer(QApplication& app)
{
    QApplication::setOrganizationName("Talvane");
    QApplication::setApplicationName("Skimlet Application");
    QApplication::setApplicationDisplayName(kAppTitle);
    // Quitting is left to the manager's signal. Qt's own rule could end a -dde start that is still
    // waiting for its command, for example after a message box closes.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new CSkimletStyle);
    talvane::qtbox::InstallQtMessageBoxHandler(kAppTitle);

    const StartOptions options = ReadCommandLine(QApplication::arguments().mid(1));
    if (options.flags & (kStartRegister | kStartUnregister)) {
        const QString error = (options.flags & kStartRegister) ? RegisterFileType(QApplication::applicationFilePath())
                                                               : UnregisterFileType();
        if (!error.isEmpty())
            ShowMessageBox(error.toStdString(), kAppTitle, mbox::kOk | mbox::kIconError);
        return error.isEmpty() ? 0 : 1;
    }

    QString why;
    const QString serverName = viewerServerName(&why);
    if (serverName.isEmpty())
        qWarning("skimlet: %s; running without commands from other programs", qPrintable(why));
    // Being a local, this object is destroyed after exec() returns but before the caller's
    // QApplication, which the remaining windows still need.
    CSkimletApp skimlet(serverName);
    QObject::connect(&skimlet.manager(), &CSkimletDocManager::lastWindowClosed, &app, &QApplication::quit);
    switch (skimlet.InitInstance(options)) {
    case CSkimletApp::Start::handedOver:
        return 0;
    case CSkimletApp::Start::failed:
        return 1;
    case CSkimletApp::Start::run:
        break;
    }
    return app.exec();
}

QString desktopExec(const QString& programPath)
{
    // Quoted: backslash, double quote, backquote and dollar are escaped; a
    // percent sign is doubled so it is no field code.
    QString quoted;
    // A program at /opt/50%/skimlet becomes "/opt/50%%/skimlet" %f. The %f stays outside the
    // quotes, because the entry format does not expand field codes inside them.
    for (const QChar c : programPath) {
        if (c == '\\' || c == '"' || c == '`' || c == '$')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return "\"" + quoted + "\" %f";
}

QString RegisterFileType(const QString& programPath)
{
    const QString home = dataHome();
    const QByteArray mime = QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                    "  <mime-type type=\"%1\">\n"
                                    "    <comment>ZEF-2 Simulation Results Document</comment>\n"
                                    "    <glob pattern=\"*.sim\"/>\n"
                                    "  </mime-type>\n"
                                    "</mime-info>\n")
                                .arg(kMimeType)
                                .toUtf8();
    // Both values go in through one arg() call, which replaces the markers in a single pass. With
    // chained calls, a percent sign and digit in the program path could be taken for the next
    // marker.
    const QByteArray desktop = QString("[Desktop Entry]\n"
                                       "Type=Application\n"
                                       "Name=Skimlet\n"
                                       "Comment=ZEF-2 Simulation Results\n"
                                       "Exec=%1\n"
                                       "MimeType=%2;\n"
                                       "Terminal=false\n"
                                       "NoDisplay=true\n")
                                   .arg(desktopExec(programPath), kMimeType)
                                   .toUtf8();
    // Each step runs only if the one before it succeeded, so the caches are refreshed only when
    // both files are written.
    QString error = writeAtomically(home + "/" + kMimeFile, mime);
    if (error.isEmpty())
        error = writeAtomically(home + "/" + kDesktopFile, desktop);
    if (error.isEmpty())
        refreshCaches(home);
    return error;
}

QString UnregisterFileType()
{
    const QString home = dataHome();
    for (const char* file : {kMimeFile, kDesktopFile}) {
        QFile target(home + "/" + file);
        // A file that does not exist counts as removed, so unregistering twice succeeds both
        // times.
        if (target.exists() && !target.remove())
            return QString("Cannot remove %1: %2").arg(target.fileName(), target.errorString());
    }
    refreshCaches(home);
    return {};
}

} // namespace talvane::skimlet
