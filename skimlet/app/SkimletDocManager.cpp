/*
 * Keeps the list of viewer windows and carries out opening, arranging and closing on it. Windows
 * enter the list through adopt() and leave it through frameGone(), which Qt calls when a window is
 * destroyed; the last one to leave makes lastWindowClosed go out. Opening a path first looks for a
 * window with the same listingKey, so a file already shown is brought forward instead of opened
 * twice. The recent-file list is separate state, held in memory until a timer or the destructor
 * writes it to the settings.
 */
#include "skimlet/app/SkimletDocManager.h"

#include "skimlet/app/SimOutputView.h"
#include "skimlet/app/SkmvMainFrame.h"

#include "common/MessageBox.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTimer>

namespace talvane::skimlet {
namespace {

constexpr int kRecentFiles = 4;
constexpr const char* kRecentGroup = "Recent File List";
// How long after a listing opens its place in the recent-file list is written.
constexpr int kRecentFilesSaveDelayMs = 2000;

QStringList askForListings(QWidget* parent)
{
    return QFileDialog::getOpenFileNames(
        parent, "Open", QString(), "ZEF-2 Simulation Results (*.sim *.SIM);;All (*.*)");
}

} // namespace

void CSkimletDocManager::report(const QString& text)
{
    // The text is captured by value and the timer is bound to qApp, so a deferred box does not
    // depend on the manager still existing.
    auto show = [text] { ShowMessageBox(text.toStdString(), kAppTitle, mbox::kOk | mbox::kIconError); };
    if (m_deferMessages)
        QTimer::singleShot(0, qApp, show);
    else
        show();
}

QString listingKey(const QString& path)
{
    const QFileInfo info(path);
    // Qt gives an empty canonical path for a file that does not exist. The absolute path then
    // stands in, so that two missing files do not share the empty key.
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

CSkimletDocManager::CSkimletDocManager(QObject* parent) : QObject(parent), m_prompt(askForListings)
{
    // Each added file restarts the timer, so several listings opened less than two seconds apart
    // cause one write.
    m_recentFilesTimer.setSingleShot(true);
    m_recentFilesTimer.setInterval(kRecentFilesSaveDelayMs);
    connect(&m_recentFilesTimer, &QTimer::timeout, this, &CSkimletDocManager::saveRecentFiles);
}

CSkimletDocManager::~CSkimletDocManager()
{
    saveRecentFiles();
    for (const auto& frame : m_frames)
        if (frame) {
            // Without the disconnect, deleting a window would call frameGone, which erases from
            // m_frames while this loop walks over it.
            disconnect(frame, nullptr, this, nullptr);
            delete frame.data();
        }
}

// Returns a copy without the entries whose window is gone. The cast holds because adopt() accepts
// nothing but CSkmvMainFrame.
std::vector<CSkmvMainFrame*> CSkimletDocManager::frames() const
{
    std::vector<CSkmvMainFrame*> list;
    for (const auto& frame : m_frames)
        if (frame)
            list.push_back(static_cast<CSkmvMainFrame*>(frame.data()));
    return list;
}

QStringList CSkimletDocManager::windowTitles() const
{
    QStringList titles;
    for (CSkmvMainFrame* frame : frames())
        titles << frame->windowListTitle();
    return titles;
}

CSkmvMainFrame* CSkimletDocManager::findFrame(const QString& path) const
{
    const QString key = listingKey(path);
    // A window that shows no listing yet never matches, so its empty path is not compared.
    for (CSkmvMainFrame* frame : frames())
        if (frame->hasListing() && listingKey(frame->view()->listingPath()) == key)
            return frame;
    return nullptr;
}

void CSkimletDocManager::adopt(CSkmvMainFrame* frame)
{
    m_frames.emplace_back(frame);
    connect(frame, &QObject::destroyed, this, &CSkimletDocManager::frameGone);
}

CSkmvMainFrame* CSkimletDocManager::OpenDocumentFile(const QString& path, qint64 line)
{
    if (CSkmvMainFrame* frame = findFrame(path)) {
        frame->bringToFront();
        frame->view()->CheckFileChanged();
        if (line > 0)
            frame->view()->goToLine(line);
        return frame;
    }
    // The file is opened before the window joins the list, so a missing file
    // opens no window.
    QString error;
    auto* frame = new CSkmvMainFrame(this, path);
    if (!frame->loadListing(path, &error)) {
        // The window was not adopted yet, so deleting it does not reach frameGone, and a failed
        // open cannot emit lastWindowClosed.
        delete frame;
        report(error);
        return nullptr;
    }
    adopt(frame);
    if (line > 0)
        frame->view()->goToLine(line);
    frame->show();
    frame->raise();
    emit windowsChanged();
    return frame;
}

CSkmvMainFrame* CSkimletDocManager::OnFileNew()
{
    auto* frame = new CSkmvMainFrame(this);
    adopt(frame);
    frame->show();
    emit windowsChanged();
    // The question may run events in which the window is destroyed; the guard then turns null and
    // so does the return value. The window also closes when the chosen files all went to other
    // windows or failed to load.
    QPointer<CSkmvMainFrame> guard(frame);
    OnFileOpen(frame);
    // A new window whose question was cancelled closes.
    if (guard && !guard->hasListing()) {
        guard->close();
        return nullptr;
    }
    return guard;
}

void CSkimletDocManager::OnFileOpen(CSkmvMainFrame* from)
{
    const QStringList paths = m_prompt(from);
    for (const QString& path : paths) {
        // With an empty window and new files A, B and C, A loads here and B and C get windows of
        // their own. A file already open elsewhere skips this branch, so it does not use up the
        // empty window.
        if (from && !from->hasListing() && !findFrame(path)) {
            QString error;
            if (!from->loadListing(path, &error))
                report(error);
            continue;
        }
        OpenDocumentFile(path);
    }
}

void CSkimletDocManager::frameGone(QObject* frame)
{
    std::erase_if(
        m_frames, [frame](const QPointer<QObject>& entry) { return entry.isNull() || entry.data() == frame; });
    // The closed window is out of the list by now, so those left share the freed space.
    // lastWindowClosed comes last, since it ends the program.
    ReapplyArrangement();
    emit windowsChanged();
    if (m_frames.empty())
        emit lastWindowClosed();
}

void CSkimletDocManager::ExitAll()
{
    // Cleared first, because each window that goes calls ReapplyArrangement and would otherwise
    // move the ones still waiting to close.
    m_arrangement = Arrangement::none;
    for (CSkmvMainFrame* frame : frames())
        frame->close();
}

void CSkimletDocManager::TileVertically() { arrange(Arrangement::tiledVertically); }
void CSkimletDocManager::TileHorizontally() { arrange(Arrangement::tiledHorizontally); }
void CSkimletDocManager::Cascade() { arrange(Arrangement::cascaded); }
void CSkimletDocManager::ReapplyArrangement() { arrange(m_arrangement); }

void CSkimletDocManager::arrange(Arrangement arrangement)
{
    m_arrangement = arrangement;
    const auto list = frames();
    if (list.empty() || arrangement == Arrangement::none)
        return;
    // The first window's screen is used for all, so windows on other screens are moved there.
    QScreen* screen = list.front()->screen() ? list.front()->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const int n = static_cast<int>(list.size());
    const int step = list.front()->style()->pixelMetric(QStyle::PM_TitleBarHeight) +
        list.front()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    for (int i = 0; i < n; ++i) {
        CSkmvMainFrame* frame = list[static_cast<std::size_t>(i)];
        QRect place;
        switch (arrangement) {
        case Arrangement::tiledVertically:
            // Multiplying before dividing spreads the rounding: for width 1001 and three windows,
            // the offsets are 0, 333 and 667, each window being 333 wide.
            place = QRect(area.x() + i * area.width() / n, area.y(), area.width() / n, area.height());
            break;
        case Arrangement::tiledHorizontally:
            place = QRect(area.x(), area.y() + i * area.height() / n, area.width(), area.height() / n);
            break;
        case Arrangement::cascaded:
            // With a step of 30, four windows and an area 1920 wide, each is 1920 - 120 = 1800
            // wide and the last starts at 90, ending inside the area. The minimums keep windows
            // usable when there are many.
            place = QRect(area.x() + i * step, area.y() + i * step, std::max(200, area.width() - n * step),
                std::max(150, area.height() - n * step));
            break;
        case Arrangement::none:
            return;
        }
        // A maximized or minimized window must return to its normal state before a geometry can
        // take effect.
        frame->showNormal();
        frame->setGeometry(place);
        frame->raise();
    }
}

QStringList CSkimletDocManager::recentFiles() const
{
    // A list not yet written is newer than the settings and wins over them.
    if (m_unsavedRecentFiles)
        return *m_unsavedRecentFiles;
    QSettings settings;
    QStringList files;
    for (int i = 1; i <= kRecentFiles; ++i) {
        const QString file = settings.value(QString("%1/File%2").arg(kRecentGroup).arg(i)).toString();
        if (!file.isEmpty())
            files << file;
    }
    return files;
}

void CSkimletDocManager::addRecentFile(const QString& path)
{
    QStringList files = recentFiles();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Removing before prepending moves a known file to the front: adding c to a, b, c, d gives c,
    // a, b, d, while adding e gives e, a, b, c.
    files.removeAll(absolute);
    files.prepend(absolute);
    while (files.size() > kRecentFiles)
        files.removeLast();
    m_unsavedRecentFiles = files;
    m_recentFilesTimer.start();
}

void CSkimletDocManager::saveRecentFiles()
{
    m_recentFilesTimer.stop();
    if (!m_unsavedRecentFiles)
        return;
    // The exchange empties the pending list, so a second call, such as the one from the
    // destructor, writes nothing.
    const QStringList files = *std::exchange(m_unsavedRecentFiles, std::nullopt);
    QSettings settings;
    // All four slots are written, the unused ones with an empty text, so no older entry remains
    // behind a shorter list.
    for (int i = 1; i <= kRecentFiles; ++i)
        settings.setValue(QString("%1/File%2").arg(kRecentGroup).arg(i), i <= files.size() ? files[i - 1] : QString());
}

} // namespace talvane::skimlet
