/*
 * Holds the dialogs around a simulation series and the link to the separate listing viewer. One
 * dialog ticks the runs to simulate, one fetches a missing weather file, and one reports the
 * outcome and can open the chooser of listing files. The chooser hands the ticked listings to the
 * viewer one after another, driven by two timers. The downloader, disk space query, viewer link
 * and list of viewer titles are function-local statics shared by the whole process; the setters
 * replace the first three and return the previous function so that it can be put back.
 */
#include "talvane/runs/SimDialogs.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "skimlet/app/ViewerCommand.h"
#include "talvane/runs/ParametricRuns.h"
#include "talvane/runs/RunFiles.h"
#include "talvane/uikit/HttpDownloadDlg.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;
using talvane::skimlet::ViewerCommand;

namespace {

// The fallback also covers an empty string in the table, so a label or button never appears blank
// for want of a text.
QString uiText(int group, int index, const char* fallback)
{
    const char* text = GetUIString(group, index);
    return QString::fromUtf8(text && *text ? text : fallback);
}

// The id becomes part of the object name, by which a button can be found. Auto-default is off
// because Qt would otherwise let a focused button take over the Enter key from the one marked as
// default.
QPushButton* makeButton(QWidget* parent, const QString& text, int id)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    button->setAutoDefault(false);
    return button;
}

// The width of the missing file's field, in average characters.
constexpr int kFileFieldChars = 60;

CDlgWeatherMissing::Downloader& downloader()
{
    static CDlgWeatherMissing::Downloader d = [](const std::string& url, const std::string& localFile) {
        CHttpDownloadDlg dialog(nullptr);
        dialog.m_url = url;
        dialog.m_localFile = localFile;
        return dialog.DoModal();
    };
    return d;
}

// Gives the bytes available to the current user, or no value when the system cannot tell. The
// installer treats no value as no objection.
CDlgWeatherMissing::FreeSpace& freeSpace()
{
    static CDlgWeatherMissing::FreeSpace f = [](const std::string& folder) -> std::optional<unsigned long long> {
        std::error_code error;
        const fs::space_info space = fs::space(folder, error);
        if (error)
            return std::nullopt;
        return static_cast<unsigned long long>(space.available);
    };
    return f;
}

// No value means that no viewer server was found, which callers take as the sign to start the
// program themselves. A returned number, even 0, counts as an answer.
talvane::runs::ViewerChannel& viewerChannel()
{
    static talvane::runs::ViewerChannel c = [](const ViewerCommand& command) -> std::optional<int> {
        const QString server = talvane::skimlet::viewerServerName();
        if (server.isEmpty())
            return std::nullopt;
        return talvane::skimlet::sendViewerCommand(server, command);
    };
    return c;
}

talvane::runs::ViewerStarter& viewerStarter()
{
    // Started detached, so the viewer lives on after this program ends. The path is passed as a
    // separate argument, so blanks in it need no quoting.
    static talvane::runs::ViewerStarter s = [](const QString& listingPath) {
        return QProcess::startDetached(talvane::runs::ViewerProgramPath(), {listingPath});
    };
    return s;
}

QStringList& viewerTitles()
{
    static QStringList titles;
    return titles;
}

std::optional<int> sendToViewer(ViewerCommand::Kind kind, const QString& path)
{
    ViewerCommand command;
    command.kind = kind;
    command.path = path;
    return viewerChannel() ? viewerChannel()(command) : std::nullopt;
}

} // namespace

// ---- The run selection dialog ----

namespace {

// Empty until SetModalHandler fills it; while it is empty, DoModal shows the real dialog.
CDlgRunSim::ModalHandler& runSimHandler()
{
    static CDlgRunSim::ModalHandler handler;
    return handler;
}

} // namespace

CDlgRunSim::CDlgRunSim(ParametricRunList& runs, QWidget* parent) : QDialog(parent), m_runs(runs)
{
    setObjectName(QStringLiteral("CDlgRunSim"));
    setWindowTitle(uiText(10, 169, "Parametric Run Selection"));
    auto* prompt = new QLabel(
        uiText(10, 170, "Place a check next to each parametric run you would like to have simulated."), this);
    prompt->setObjectName(QStringLiteral("static%1").arg(kPromptId));
    prompt->setWordWrap(true);
    auto* listLabel = new QLabel(uiText(10, 171, "Parametric Runs:"), this);
    listLabel->setObjectName(QStringLiteral("static%1").arg(kListLabelId));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("list%1").arg(kListId));
    listLabel->setBuddy(m_list);
    // Row 0 is the baseline and row k + 1 is parametric run k. OnOK relies on this order when it
    // writes the ticks back.
    const auto addItem = [this](const QString& text, bool ticked) {
        auto* item = new QListWidgetItem(text, m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    };
    // The baseline starts ticked whatever includeBaseRun holds; the other rows start from their
    // run's own selected flag.
    addItem(tr("Baseline"), true);
    for (int k = 0; k < m_runs.Count(); ++k) {
        const CParametricRun& run = m_runs.Run(k);
        addItem(QString::fromStdString(run.label + " - " + run.name), run.selected);
    }
    auto* simulate = makeButton(this, tr("&Simulate"), kSimulateId);
    auto* cancel = makeButton(this, tr("Cancel"), kCancelId);
    simulate->setDefault(true);
    connect(simulate, &QPushButton::clicked, this, [this] {
        // The ticks must be stored before accept() ends the modal loop, since the caller reads
        // them once DoModal returns. Cancel skips this step and leaves the run list as it was.
        OnOK();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(simulate);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(listLabel);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
    const int w = fontMetrics().averageCharWidth();
    // One text line per run plus 10 for the other controls, held between 14 and 30 lines: 2 runs
    // give 14, 10 runs give 20 and 25 runs give 30.
    resize(w * 60, fontMetrics().height() * std::clamp(m_runs.Count() + 10, 14, 30));
}

// A handler replaces the whole window, so no button is clicked and OnOK does not run by itself. A
// handler that wants the ticks stored has to call it.
int CDlgRunSim::DoModal()
{
    if (runSimHandler())
        return runSimHandler()(*this);
    return exec() == QDialog::Accepted ? reply::kOk : reply::kCancel;
}

CDlgRunSim::ModalHandler CDlgRunSim::SetModalHandler(ModalHandler handler)
{
    std::swap(runSimHandler(), handler);
    return handler;
}

// Copies the ticks into the run list and counts the ticked parametric runs. The baseline is not
// part of the count: with the baseline and the second of two runs ticked, includeBaseRun becomes
// 1, the runs get false and true, and m_selectedCount is 1.
void CDlgRunSim::OnOK()
{
    m_selectedCount = 0;
    for (int i = 0; i < m_list->count(); ++i) {
        const bool ticked = m_list->item(i)->checkState() == Qt::Checked;
        if (i == 0) {
            m_runs.includeBaseRun = ticked ? 1 : 0;
            continue;
        }
        if (i - 1 < m_runs.Count())
            m_runs.Run(i - 1).selected = ticked;
        m_selectedCount += ticked ? 1 : 0;
    }
}

// ---- The completion dialog ----

CDlgSimComplete::CDlgSimComplete(
    const QString& message, const std::string& projectPath, int completedRuns, bool listingsDeleted, QWidget* parent)
    : QDialog(parent), m_projectPath(projectPath), m_completed(completedRuns), m_listingsDeleted(listingsDeleted)
{
    setObjectName(QStringLiteral("CDlgSimComplete"));
    setWindowTitle(uiText(10, 174, "Simulation(s) Complete"));
    m_message = new QLabel(message, this);
    m_message->setObjectName(QStringLiteral("static%1").arg(kMessageId));
    m_message->setWordWrap(true);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_return = makeButton(this, uiText(10, 177, "Return to the Input Building Description"), kReturnId);
    m_results = makeButton(this, uiText(10, 175, "View Summary Results/Reports..."), kResultsId);
    m_viewOutput = makeButton(this, uiText(10, 176, "View Detailed Simulation Output File..."), kViewOutputId);
    // Without a completed run there are no results to show, so a series that only failed or was
    // aborted leaves this button disabled.
    m_results->setEnabled(m_completed > 0);
    // The chooser lists files on disk, so the button goes away when the listings were deleted
    // after their runs.
    if (m_listingsDeleted) {
        m_viewOutput->setEnabled(false);
        m_viewOutput->hide();
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    for (QPushButton* button : {m_return, m_results, m_viewOutput})
        layout->addWidget(button);
    // Return rejects and the results button accepts, so kOk from DoModal means that the user wants
    // the results. Viewing a listing does neither and leaves this dialog open.
    connect(m_return, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_results, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_viewOutput, &QPushButton::clicked, this, &CDlgSimComplete::OnViewSimOutput);
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
}

int CDlgSimComplete::DoModal() { return exec() == QDialog::Accepted ? reply::kOk : reply::kCancel; }

QPushButton* CDlgSimComplete::Button(int id) const
{
    switch (id) {
    case kReturnId:
        return m_return;
    case kResultsId:
        return m_results;
    case kViewOutputId:
        return m_viewOutput;
    default:
        return nullptr;
    }
}

QString CDlgSimComplete::MessageText() const { return m_message->text(); }

void CDlgSimComplete::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_firstPaint)
        return;
    m_firstPaint = false;
    // With completed runs the results come first. With none, the listing is the place to look for
    // the cause, unless the listings were deleted, in which case only returning is left. The
    // choice is made at the first show, so a later show keeps the user's focus.
    QPushButton* chosen = m_completed > 0 ? m_results : (m_listingsDeleted ? m_return : m_viewOutput);
    for (QPushButton* button : {m_return, m_results, m_viewOutput})
        button->setDefault(button == chosen);
    chosen->setFocus();
}

// The chooser's reply is ignored: whether listings were opened or not, the user comes back to the
// completion dialog.
void CDlgSimComplete::OnViewSimOutput()
{
    CDlgOpenSimFiles chooser(m_projectPath, this);
    chooser.DoModal();
}

// ---- The weather-missing dialog ----

CDlgWeatherMissing::CDlgWeatherMissing(const std::string& fullPath, const std::string& weatherName, QWidget* parent)
    : QDialog(parent), m_fullPath(fullPath), m_weatherName(weatherName)
{
    setObjectName(QStringLiteral("CDlgWeatherMissing"));
    setWindowTitle(tr("Weather File Missing"));
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto* intro = new QLabel(tr("The following weather file is required to perform the simulation for the selected "
                                "location but was not found:"),
        this);
    intro->setWordWrap(true);
    grid->addWidget(intro, row++, 0, 1, 3);
    m_file = new QLabel(this);
    m_file->setObjectName(QStringLiteral("static%1").arg(kFileId));
    const int fieldWidth = fontMetrics().averageCharWidth() * kFileFieldChars;
    m_file->setFixedWidth(fieldWidth);
    // Measured with the label's own font, as the candidates are compared in pixels with the fixed
    // width of the field. The tooltip carries the full path in case it was shortened.
    const QFontMetrics metrics = m_file->fontMetrics();
    m_file->setText(QString::fromStdString(talvane::runs::ElidePath(fullPath, [&](const std::string& candidate) {
        return metrics.horizontalAdvance(QString::fromStdString(candidate)) <= fieldWidth;
    })));
    m_file->setToolTip(QString::fromStdString(fullPath));
    grid->addWidget(m_file, row++, 0, 1, 3);

    // Copying from an installation disc is not offered on this system.
    auto* cdrom = makeButton(this, tr("Install From &CDROM"), kCDROMId);
    cdrom->setEnabled(false);
    auto* cdromText = new QLabel(tr("Install the weather file from the installation CDROM."), this);
    cdromText->setEnabled(false);
    auto* cdromLabel = new QLabel(tr("CDROM Path:"), this);
    cdromLabel->setEnabled(false);
    auto* cdromPath = new QLineEdit(this);
    cdromPath->setObjectName(QStringLiteral("edit%1").arg(kCDROMPathId));
    cdromPath->setEnabled(false);
    // Here and below, the last widget of each grid line advances row. A widget added after it
    // would land on the next line.
    grid->addWidget(cdrom, row, 0);
    grid->addWidget(cdromText, row++, 1, 1, 2);
    grid->addWidget(cdromLabel, row, 1);
    grid->addWidget(cdromPath, row++, 2);

    auto* internet = makeButton(this, tr("Install via &Internet"), kInternetId);
    grid->addWidget(internet, row, 0);
    grid->addWidget(new QLabel(tr("Install the weather file via an internet connection."), this), row++, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Internet URL:"), this), row, 1);
    // The setting only prefills the field. OnInstallViaInternet reads whatever the field holds at
    // the click, and this dialog does not write an edited address back to the settings.
    m_url = new QLineEdit(
        QString::fromStdString(GetINIString("paths", "WeatherURL", talvane::runs::kDefaultWeatherURL, false)), this);
    m_url->setObjectName(QStringLiteral("edit%1").arg(kURLId));
    grid->addWidget(m_url, row++, 2);

    auto* abort = makeButton(this, tr("&Abort Simulation"), kAbortId);
    grid->addWidget(abort, row, 0);
    grid->addWidget(new QLabel(tr("Do not perform the simulation."), this), row++, 1, 1, 2);
    connect(internet, &QPushButton::clicked, this, &CDlgWeatherMissing::OnInstallViaInternet);
    connect(abort, &QPushButton::clicked, this, &QDialog::reject);
}

int CDlgWeatherMissing::DoModal() { return exec() == QDialog::Accepted ? reply::kOk : reply::kCancel; }
QString CDlgWeatherMissing::DisplayText() const { return m_file->text(); }
QString CDlgWeatherMissing::URLText() const { return m_url->text(); }
void CDlgWeatherMissing::SetURLText(const QString& url) { m_url->setText(url); }

CDlgWeatherMissing::Downloader CDlgWeatherMissing::SetDownloader(Downloader d)
{
    return std::exchange(downloader(), std::move(d));
}

CDlgWeatherMissing::FreeSpace CDlgWeatherMissing::SetFreeSpace(FreeSpace f)
{
    return std::exchange(freeSpace(), std::move(f));
}

// Downloads the file to m_fullPath and closes the dialog only when that succeeded. After a failure
// the dialog stays open, so the user can correct the address and try again or abort.
void CDlgWeatherMissing::OnInstallViaInternet()
{
    // Only a plain name is downloaded, and only into the weather folder.
    if (!talvane::runs::IsSafeWeatherName(m_weatherName)) {
        ShowMessageBox("The weather file name \"" + m_weatherName +
                "\" is not a plain file name.  It cannot be downloaded into the weather folder.",
            {}, mbox::kOk | mbox::kIconError);
        return;
    }
    const std::string url = talvane::runs::WeatherDownloadURL(m_url->text().toStdString(), m_weatherName);
    const std::string folder = talvane::runs::FolderOf(m_fullPath);
    std::error_code error;
    // An existing folder is no error here. The folder has to exist before the disk space query and
    // before the download writes into it.
    fs::create_directories(folder, error);
    if (error) {
        ShowMessageBox("The weather folder cannot be made:\n   " + folder + "\n" + error.message(), {},
            mbox::kOk | mbox::kIconError);
        return;
    }
    if (freeSpace()) {
        // Installation stops only when the free space is known and below the minimum; a failed
        // query lets the download go ahead.
        if (const auto free = freeSpace()(folder); free && *free < kMinFreeSpace) {
            ShowMessageBox("Cannot install weather file due to insufficient memory on hard drive.", {}, mbox::kOk);
            return;
        }
    }
    if (downloader() && downloader()(url, m_fullPath) == reply::kOk)
        accept();
}

// ---- The simulation-output chooser ----

CDlgOpenSimFiles::CDlgOpenSimFiles(const std::string& projectPath, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDlgOpenSimFiles"));
    setWindowTitle(tr("View Simulation Results"));
    const QFileInfo project(QString::fromStdString(projectPath));
    m_folder = project.absolutePath().toStdString();
    // The project's own runs only: "Office - " does not match "Office2 - ".
    QString base = project.fileName();
    if (const qsizetype dot = base.indexOf('.'); dot >= 0)
        base.truncate(dot);
    const QString prefix = base + QStringLiteral(" - ");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Runs:"), this));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("list%1").arg(kListId));
    layout->addWidget(m_list);
    layout->addWidget(new QLabel(tr("Place a check next to each run you would like to view the results of."), this));
    const QDir folder(QString::fromStdString(m_folder));
    // Qt matches name filters without regard to case unless told otherwise, so this also finds the
    // ".SIM" files that a run leaves.
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.sim")}, QDir::Files, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        // The 4 is the length of ".sim"; a file with nothing between prefix and extension is
        // skipped. For "Office - Run 1.sim" the prefix has 9 of the 18 characters, which leaves
        // the 5 of "Run 1".
        if (!name.startsWith(prefix, Qt::CaseInsensitive) || name.size() <= prefix.size() + 4)
            continue;
        const QString runName = name.mid(prefix.size(), name.size() - prefix.size() - 4);
        const int index = static_cast<int>(m_paths.size());
        m_paths.push_back(file.absoluteFilePath().toStdString());
        m_runNames.push_back(runName.toStdString());
        auto* item = new QListWidgetItem(
            QStringLiteral(" %1 - %2").arg(file.lastModified().toString(QStringLiteral("MM/dd/yy @ HH:mm")), runName),
            m_list);
        // The item carries its index into m_paths, where OpenNextRun looks up the file. m_runNames
        // grows in step with m_paths, so the same index fits both.
        item->setData(Qt::UserRole, index);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    auto* buttons = new QHBoxLayout;
    auto* open = makeButton(this, tr("&Open"), 1);
    open->setDefault(true);
    auto* cancel = makeButton(this, tr("Cancel"), 2);
    buttons->addStretch();
    buttons->addWidget(open);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(open, &QPushButton::clicked, this, &CDlgOpenSimFiles::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The repeating timer asks whether a newly opened window is in place. The single-shot timer
    // gives a window that was already open a short pause before the next file. OpenNextRun stops
    // both, so at most one of them is running.
    m_newWindowTimer = new QTimer(this);
    m_newWindowTimer->setInterval(kNewWindowTickMs);
    connect(m_newWindowTimer, &QTimer::timeout, this, &CDlgOpenSimFiles::onNewWindowTick);
    m_nextFileTimer = new QTimer(this);
    m_nextFileTimer->setSingleShot(true);
    m_nextFileTimer->setInterval(kNextFileMs);
    connect(m_nextFileTimer, &QTimer::timeout, this, &CDlgOpenSimFiles::OpenNextRun);
}

int CDlgOpenSimFiles::DoModal() { return exec() == QDialog::Accepted ? reply::kOk : reply::kCancel; }
bool CDlgOpenSimFiles::WaitingForNewWindow() const { return m_newWindowTimer->isActive(); }
bool CDlgOpenSimFiles::WaitingForNextFile() const { return m_nextFileTimer->isActive(); }

// Starts the sequence from the first row, also when an earlier one stopped halfway. The dialog
// stays open meanwhile; OpenNextRun closes it after the last ticked file.
void CDlgOpenSimFiles::OnOK()
{
    const QString program = talvane::runs::ViewerProgramPath();
    if (!QFileInfo(program).isFile()) {
        ShowMessageBox("Skimlet Application not found:\n   " + program.toStdString(), {}, mbox::kOk);
        return;
    }
    m_index = -1;
    OpenNextRun();
}

// Performs one step of the sequence: finds the next ticked row, opens its file and starts the
// timer that leads to the next step. m_index keeps the place between calls, and going through the
// event loop leaves the dialog responsive while the viewer works.
void CDlgOpenSimFiles::OpenNextRun()
{
    m_newWindowTimer->stop();
    m_nextFileTimer->stop();
    const int count = m_list->count();
    int entry = -1;
    // The increment comes first, so -1 leads to row 0 and each later call goes on after the row
    // handled last.
    while (++m_index < count) {
        const QListWidgetItem* item = m_list->item(m_index);
        const int data = item->data(Qt::UserRole).toInt();
        if (item->checkState() == Qt::Checked && data >= 0 && data < static_cast<int>(m_paths.size())) {
            entry = data;
            break;
        }
    }
    // No ticked row is left, so the work is done. With nothing ticked at all, Open simply closes
    // the dialog.
    if (entry < 0) {
        accept();
        return;
    }
    const QString path = QString::fromStdString(m_paths[static_cast<std::size_t>(entry)]);
    if (!QFileInfo(path).isFile())
        return; // the sequence stops; Open starts again from the first
    const QString title = QFileInfo(path).fileName() + QStringLiteral(" - Skimlet");
    // A recorded title alone does not prove that the viewer still runs, so it must also answer the
    // open command. If it does not, control falls through to the code below, which can start the
    // program again.
    if (talvane::runs::ViewerTitles().contains(title, Qt::CaseInsensitive) &&
        sendToViewer(ViewerCommand::Kind::open, path)) {
        // Its window comes to the front and looks at its file again.
        sendToViewer(ViewerCommand::Kind::check, path);
        m_nextFileTimer->start();
        return;
    }
    // A running viewer is asked first; the program is started only when no answer comes. If both
    // ways fail, the sequence stops with the dialog still open.
    const bool opened =
        sendToViewer(ViewerCommand::Kind::open, path).has_value() || (viewerStarter() && viewerStarter()(path));
    if (!opened)
        return;
    talvane::runs::AddViewerTitle(title);
    m_waitingFor = path;
    m_ticks = 0;
    // The next file waits until this window is in place or the wait runs out.
    m_newWindowTimer->start();
}

// Waits until the viewer answers 1 for the file; no answer or another number means asking again at
// the next tick. On tick kMaxNewWindowTicks it moves on without asking, so a viewer that never
// answers cannot hold up the remaining files.
void CDlgOpenSimFiles::onNewWindowTick()
{
    ++m_ticks;
    if (m_ticks < kMaxNewWindowTicks) {
        if (sendToViewer(ViewerCommand::Kind::positioned, m_waitingFor) != std::optional<int>(1))
            return;
    }
    OpenNextRun();
}

namespace talvane::runs {

// The name is appended without a separator, so the program directory has to end in one.
QString ViewerProgramPath() { return QString::fromStdString(talvane::common::GetProgramDirectory()) + "skimlet"; }

ViewerChannel SetViewerChannel(ViewerChannel channel) { return std::exchange(viewerChannel(), std::move(channel)); }
ViewerStarter SetViewerStarter(ViewerStarter starter) { return std::exchange(viewerStarter(), std::move(starter)); }

// Titles are compared without regard to case, here and in OpenNextRun, so reopening a listing adds
// no second entry.
void AddViewerTitle(const QString& title)
{
    if (!viewerTitles().contains(title, Qt::CaseInsensitive))
        viewerTitles().append(title);
}

QStringList ViewerTitles() { return viewerTitles(); }

// Sends the exit command only if this program has recorded a viewer title. The list is cleared
// whether or not the viewer answered, so a second call does nothing until another listing is
// opened.
void CloseSimOutputViewers()
{
    if (viewerTitles().isEmpty())
        return;
    sendToViewer(ViewerCommand::Kind::exit, {});
    viewerTitles().clear();
}

} // namespace talvane::runs
