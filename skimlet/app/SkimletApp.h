// The viewer's application object: the command line, the file-type
// registration, the single running copy and the commands of the main program.
//
// The first start listens on a per-user local socket in a private folder (see
// ViewerCommand.h); a later start finds it there, hands over its file and
// ends. Only the user's own processes are served. Commands are parsed
// strictly: anything malformed is refused with a log line.
#pragma once

#include "skimlet/app/SkimletDocManager.h"
#include "skimlet/app/ViewerCommand.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>

class QApplication;
class QSocketNotifier;

namespace talvane::skimlet {

// Start flags of the command line.
inline constexpr unsigned kStartDde = 1;
inline constexpr unsigned kStartFile = 2;
inline constexpr unsigned kStartNoSplash = 4;
inline constexpr unsigned kStartRegister = 8;
inline constexpr unsigned kStartUnregister = 16;
// How long a start with -dde waits for a command before it ends without a window.
inline constexpr int kDdeWaitMs = 30000;

struct StartOptions
{
    unsigned flags = 0;
    QString file; // the first file named
};

// Reads the arguments (without the program's name). An argument beginning with
// "-" is an option ("/" too, when the word after it is one of the options,
// since "/" otherwise begins a path here): "dde" exactly in lower case;
// "nosplash", "regserver" and "unregserver" in any case. Others are ignored;
// every other argument is a file, of which the first is taken.
StartOptions ReadCommandLine(const QStringList& arguments);

// The viewer's program around an application made by the caller: the start
// options, the hand-over to a running copy, the windows and the event loop.
// Returns the program's exit code.
int RunViewer(QApplication& app);

class CSkimletApp : public QObject
{
    Q_OBJECT
public:
    // An empty server name: no socket (none could be placed safely).
    explicit CSkimletApp(QString serverName, QObject* parent = nullptr);
    ~CSkimletApp() override;

    enum class Start { run, handedOver, failed };
    // Hands over to a running copy, or becomes the running copy and opens the
    // start file (or a window that asks for one).
    Start InitInstance(const StartOptions& options);

    // Passes a start's file (or the wish for a new window) to a running copy;
    // false when none answers.
    static bool HandOverToRunningInstance(const QString& serverName, const StartOptions& options);

    // Listens for commands; false when another copy already listens.
    bool listen();
    const QString& serverName() const { return m_serverName; }
    CSkimletDocManager& manager() { return m_manager; }

    // Carries out one command and gives its answer.
    int execute(const ViewerCommand& command);

private:
    // A command connection: its socket, what has come of a request not yet
    // ended, and the notifier of its input.
    struct Connection
    {
        int fd = -1;
        QSocketNotifier* notifier = nullptr;
        QByteArray buffer;
    };

    bool bindSocket();
    void onConnection();
    void onReadable(quint64 id);
    void dropConnection(quint64 id);

    QString m_serverName;
    int m_listener = -1;
    QSocketNotifier* m_listenerNotifier = nullptr;
    CSkimletDocManager m_manager;
    std::map<quint64, Connection> m_connections;
    quint64 m_lastConnection = 0;
};

// The freedesktop registration of the ".sim" file type for this user: a MIME
// package and a desktop entry under $XDG_DATA_HOME (or ~/.local/share), written
// atomically. Returns an empty text or the error.
QString RegisterFileType(const QString& programPath);
QString UnregisterFileType();
// The desktop entry's Exec value for a program path (quoted as the entry format asks).
QString desktopExec(const QString& programPath);

} // namespace talvane::skimlet
