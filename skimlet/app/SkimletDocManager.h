// The viewer's windows: one CSkmvMainFrame per listing, all on the one GUI
// thread, in the order they were opened. The manager opens listings, keeps
// the window list every Window menu shows, arranges the windows and closes
// them all on Exit.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace talvane::skimlet {

class CSkmvMainFrame;

// The remembered arrangement of the windows (one per process).
enum class Arrangement { none = 0, tiledVertically = 1, tiledHorizontally = 2, cascaded = 3 };

class CSkimletDocManager : public QObject
{
    Q_OBJECT
public:
    explicit CSkimletDocManager(QObject* parent = nullptr);
    ~CSkimletDocManager() override;

    // Opens a listing: a window already showing the file comes to the front
    // (and checks its file); otherwise a new window opens. `line` (from 1)
    // scrolls to that line. A file that cannot be opened gives a message box
    // and no window. Returns the window, or nullptr.
    CSkmvMainFrame* OpenDocumentFile(const QString& path, qint64 line = 0);
    // A new window that asks for a file; cancelling the question closes it.
    CSkmvMainFrame* OnFileNew();
    // Asks for listings and opens each; the first goes into `from` when that
    // window shows no listing yet.
    void OnFileOpen(CSkmvMainFrame* from);

    // Replaces the question for files (tests answer it without a dialog).
    using FilePrompt = std::function<QStringList(QWidget* parent)>;
    void setFilePrompt(FilePrompt prompt) { m_prompt = std::move(prompt); }

    std::vector<CSkmvMainFrame*> frames() const;
    CSkmvMainFrame* findFrame(const QString& path) const;
    QStringList windowTitles() const;

    // Closes every window (the Exit command); the arrangement is forgotten.
    void ExitAll();

    void TileVertically();
    void TileHorizontally();
    void Cascade();
    // Repeats the remembered arrangement (after a window closed).
    void ReapplyArrangement();
    Arrangement arrangement() const { return m_arrangement; }

    // Boxes about files that cannot be opened wait until the current event is
    // done (set while a command from the socket runs, so its answer is not held up).
    void setDeferMessages(bool defer) { m_deferMessages = defer; }

    // The recent-file list (4 entries, newest first). A file added is kept
    // in memory at once and written to the settings a moment later (and at
    // the latest when the manager ends), so that opening a listing does not
    // wait for the settings file to reach the disk before it is shown.
    QStringList recentFiles() const;
    void addRecentFile(const QString& path);
    // Writes a recent-file list not written yet.
    void saveRecentFiles();

signals:
    // A window was opened, closed or renamed: the window lists must be rebuilt.
    void windowsChanged();
    // The last window closed (the program ends).
    void lastWindowClosed();

private:
    void adopt(CSkmvMainFrame* frame);
    void report(const QString& text);
    void frameGone(QObject* frame);
    void arrange(Arrangement arrangement);

    // Held as QObject so a window can be dropped while it is being destroyed
    // (when it is no longer a CSkmvMainFrame) without casting it.
    std::vector<QPointer<QObject>> m_frames;
    bool m_deferMessages = false;
    Arrangement m_arrangement = Arrangement::none;
    FilePrompt m_prompt;
    std::optional<QStringList> m_unsavedRecentFiles;
    QTimer m_recentFilesTimer;
};

// The canonical form of a listing path, so one file is one window.
QString listingKey(const QString& path);

} // namespace talvane::skimlet
