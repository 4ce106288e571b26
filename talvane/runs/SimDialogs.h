// The dialogs around a run: the completion dialog, the weather-missing
// dialog and the simulation-output chooser that opens listings in the
// viewer program (Skimlet), with the list of viewer windows the program
// opened, closed when the program ends.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class ParametricRunList;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace talvane::skimlet {
struct ViewerCommand;
}

// "Parametric Run Selection": the runs to simulate, each ticked or not; the
// baseline first (ticked when the dialog opens), then each parametric run
// as "label - name". Simulate stores the ticks in the runs; Cancel stores
// nothing. (The selection of EEM runs and the Savings By Design analysis
// type come with those runs.)
class CDlgRunSim : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kSimulateId = 1;
    static constexpr int kCancelId = 2;
    static constexpr int kListId = 1028;
    static constexpr int kPromptId = 1157;
    static constexpr int kListLabelId = 1158;

    CDlgRunSim(ParametricRunList& runs, QWidget* parent = nullptr);
    // reply::kOk (Simulate) or reply::kCancel; a test's handler answers in
    // place of the person when one is set.
    int DoModal();
    using ModalHandler = std::function<int(CDlgRunSim& dialog)>;
    static ModalHandler SetModalHandler(ModalHandler handler);

    QListWidget* List() const { return m_list; }
    // The ticked parametric runs (the baseline not counted), after Simulate.
    int SelectedCount() const { return m_selectedCount; }
    // Simulate: the ticks go to the runs (item 0 the baseline's inclusion).
    void OnOK();

private:
    ParametricRunList& m_runs;
    QListWidget* m_list = nullptr;
    int m_selectedCount = 0;
};

// "Simulation(s) Complete": how the runs ended and where to go next.
class CDlgSimComplete : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kReturnId = 2;
    static constexpr int kResultsId = 1;
    static constexpr int kViewOutputId = 1177;
    static constexpr int kMessageId = 1178;

    // listingsDeleted: the listings of the runs were deleted after the runs.
    CDlgSimComplete(const QString& message, const std::string& projectPath, int completedRuns, bool listingsDeleted,
        QWidget* parent = nullptr);
    // reply::kOk (the results), reply::kCancel (back to the input).
    int DoModal();
    QPushButton* Button(int id) const;
    QString MessageText() const;
    // Shows the simulation-output chooser; this dialog stays open.
    void OnViewSimOutput();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::string m_projectPath;
    int m_completed = 0;
    bool m_listingsDeleted = false;
    bool m_firstPaint = true;
    QLabel* m_message = nullptr;
    QPushButton* m_return = nullptr;
    QPushButton* m_results = nullptr;
    QPushButton* m_viewOutput = nullptr;
};

// "Weather File Missing": names the missing weather file and offers to
// download it into the weather folder.
class CDlgWeatherMissing : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kCDROMId = 1052;
    static constexpr int kCDROMPathId = 1053;
    static constexpr int kInternetId = 1054;
    static constexpr int kURLId = 1055;
    static constexpr int kFileId = 1056;
    static constexpr int kAbortId = 2;
    // The least free space the download needs, in bytes.
    static constexpr unsigned long long kMinFreeSpace = 150000;

    CDlgWeatherMissing(const std::string& fullPath, const std::string& weatherName, QWidget* parent = nullptr);
    // reply::kOk when the file was installed, reply::kCancel otherwise.
    int DoModal();
    QString DisplayText() const;
    QString URLText() const;
    void SetURLText(const QString& url);
    void OnInstallViaInternet();

    // The download (the program's: the HTTP download dialog): reply::kOk when the
    // file was downloaded completely to localFile.
    using Downloader = std::function<int(const std::string& url, const std::string& localFile)>;
    static Downloader SetDownloader(Downloader downloader);
    // The free space of a folder (nothing when it cannot be told).
    using FreeSpace = std::function<std::optional<unsigned long long>(const std::string& folder)>;
    static FreeSpace SetFreeSpace(FreeSpace freeSpace);

private:
    std::string m_fullPath;
    std::string m_weatherName;
    QLabel* m_file = nullptr;
    QLineEdit* m_url = nullptr;
};

// "View Simulation Results": the listings of the project's runs, opened one
// after the other in the viewer.
class CDlgOpenSimFiles : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kListId = 1266;
    // Waiting for a new viewer window, and for the next file after an
    // existing window came to the front.
    static constexpr int kNewWindowTickMs = 500;
    static constexpr int kNextFileMs = 50;
    static constexpr int kMaxNewWindowTicks = 120;

    CDlgOpenSimFiles(const std::string& projectPath, QWidget* parent = nullptr);
    int DoModal();
    QListWidget* List() const { return m_list; }
    const std::vector<std::string>& ListingPaths() const { return m_paths; }
    const std::vector<std::string>& RunNames() const { return m_runNames; }
    void OnOK();
    void OpenNextRun();
    bool WaitingForNewWindow() const;
    bool WaitingForNextFile() const;

private:
    void onNewWindowTick();

    std::string m_folder;
    std::vector<std::string> m_paths;
    std::vector<std::string> m_runNames;
    QListWidget* m_list = nullptr;
    int m_index = -1;
    int m_ticks = 0;
    QString m_waitingFor;
    QTimer* m_newWindowTimer = nullptr;
    QTimer* m_nextFileTimer = nullptr;
};

namespace talvane::runs {

// The viewer program beside this one.
QString ViewerProgramPath();
// Sends one command to the running viewer: its answer, or nothing when no
// viewer answers. Tests replace it.
using ViewerChannel = std::function<std::optional<int>(const talvane::skimlet::ViewerCommand& command)>;
ViewerChannel SetViewerChannel(ViewerChannel channel);
// Starts the viewer with a listing; true when it started. Tests replace it.
using ViewerStarter = std::function<bool(const QString& listingPath)>;
ViewerStarter SetViewerStarter(ViewerStarter starter);

// The viewer windows the program opened (titles, each once without regard
// to case), kept until the program ends.
void AddViewerTitle(const QString& title);
QStringList ViewerTitles();
// Asks the viewer to close every window when the program ends (nothing when
// the program opened none).
void CloseSimOutputViewers();

} // namespace talvane::runs
