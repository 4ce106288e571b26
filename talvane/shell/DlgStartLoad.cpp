/*
 * Lets the user pick how a session begins and then acts on the pick. The dialog keeps one code,
 * m_choice: negative values name an option, and values from 0 up mean a recent project. While the
 * dialog is up, 0 only says that the recent option is selected; Confirm replaces it with the index
 * in the recent-file list, so Choice is meaningful as an index only after Confirm has succeeded.
 * RunStartupOptions reads the code once DoModal returns and posts the follow-up commands to the
 * event loop, while a recent project is opened directly.
 */
#include "talvane/shell/DlgStartLoad.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "talvane/services/FrameMessages.h"
#include "talvane/services/ProjectFiles.h"
#include "talvane/services/SharedDisplay.h"
#include "talvane/services/VersionText.h"
#include "talvane/shell/FrameCommands.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/shell/QV2App.h"
#include "talvane/uikit/ComboWidth.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

using namespace talvane;
using namespace talvane::shell;

namespace {

// The help topic of the program's overview.
constexpr quintptr kHelpTopicOverview = 2;

CDlgStartLoad::ModalHandler& modalHandler()
{
    static CDlgStartLoad::ModalHandler handler;
    return handler;
}

QString uiText(int group, int index, const char* fallback)
{
    const char* text = GetUIString(group, index);
    return QString::fromUtf8(text ? text : fallback);
}

// Where each option's radio button stands for a choice code.
struct OptionChoice
{
    int id;
    int choice;
};
// The recent option is listed under 0, the provisional code it has until Confirm looks up the real
// index.
constexpr OptionChoice kOptions[] = {
    {CDlgStartLoad::kIdRecent, 0},
    {CDlgStartLoad::kIdSelectExisting, CDlgStartLoad::kSelectExisting},
    {CDlgStartLoad::kIdWizard, CDlgStartLoad::kWizard},
    {CDlgStartLoad::kIdMeasureAnalysis, CDlgStartLoad::kMeasureAnalysis},
    {CDlgStartLoad::kIdBlankSlate, CDlgStartLoad::kBlankSlate},
};

// Maps a code back to its radio button: 3 gives kIdRecent since an index belongs to the recent
// option, -3 gives kIdBlankSlate, and a code without a button, such as kExit, gives 0.
int optionOfChoice(int choice)
{
    if (choice >= 0)
        return CDlgStartLoad::kIdRecent;
    for (const OptionChoice& option : kOptions)
        if (option.choice == choice)
            return option.id;
    return 0;
}

} // namespace

CDlgStartLoad::CDlgStartLoad(QWidget* parent, const QStringList& recentFiles, const QString& baseFolder)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Startup Options"));
    if (const QFont* font = ::GetAppFont(kAppFontNormal))
        setFont(*font);

    auto* layout = new QVBoxLayout(this);
    auto* options = new QGridLayout;
    auto* group = new QButtonGroup(this);
    // The same id serves twice: as control id it lets Option find the button, and as group id it
    // is what idClicked passes to SelectOption.
    auto radio = [&](int id, int group1Index, const char* text) {
        auto* button = new QRadioButton(uiText(1, group1Index, text), this);
        talvane::SetControlId(button, id);
        group->addButton(button, id);
        return button;
    };
    QRadioButton* recent = radio(kIdRecent, 1, "Open &Recent Project:");
    m_recent = new QComboBox(this);
    talvane::SetControlId(m_recent, kIdRecentList);
    m_recent->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_recent->setMinimumContentsLength(30);
    options->addWidget(recent, 0, 0);
    options->addWidget(m_recent, 0, 1);
    options->addWidget(radio(kIdSelectExisting, 2, "&Select an Existing Project to Open"), 1, 0, 1, 2);
    options->addWidget(radio(kIdWizard, 3, "Create a New Project via the &Wizard"), 2, 0, 1, 2);
    options->addWidget(radio(kIdMeasureAnalysis, 4, "Perform &VOZI Measure Analysis"), 3, 0, 1, 2);
    options->addWidget(radio(kIdBlankSlate, 5, "Start with a &Blank Slate Project"), 4, 0, 1, 2);
    options->setColumnStretch(1, 1);
    layout->addLayout(options);

    // The building wizards and the measure analysis come later.
    Option(kIdWizard)->setEnabled(false);
    Option(kIdMeasureAnalysis)->setEnabled(false);

    m_version = new QLabel(QStringLiteral("<program & version>"), this);
    talvane::SetControlId(m_version, kIdVersion);
    m_version->setTextFormat(Qt::PlainText);
    m_version->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_version->setEnabled(false);
    m_version->hide();

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(uiText(1, 6, "OK"), this);
    talvane::SetControlId(ok, kIdOk);
    ok->setDefault(true);
    auto* overview = new QPushButton(uiText(1, 7, "View &Overview"), this);
    talvane::SetControlId(overview, kIdViewOverview);
    auto* exit = new QPushButton(uiText(1, 8, "E&xit"), this);
    talvane::SetControlId(exit, kIdExit);
    buttons->addWidget(ok);
    buttons->addWidget(overview);
    buttons->addWidget(exit);
    buttons->addStretch(1);
    buttons->addWidget(m_version);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(overview, &QPushButton::clicked, this, &CDlgStartLoad::OnViewOverview);

    // The recent projects whose files still exist, each with its index in
    // the recent-file list.
    for (int i = 0; i < recentFiles.size(); ++i) {
        const QString& path = recentFiles[i];
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        const QString name = DisplayName(path, baseFolder);
        // The row and the recent-file index part ways once a file is skipped: if entry 0 is gone,
        // row 0 stores 1. Confirm reads this stored index.
        m_recent->addItem(name, i);
    }
    if (m_recent->count() == 0) {
        m_recent->setEnabled(false);
        recent->setEnabled(false);
    } else {
        m_recent->setCurrentIndex(0);
        talvane::AdjustComboDroppedWidth(m_recent, 0);
    }

    const std::string title = kProgramTitle;
    if (!title.empty())
        setWindowTitle(QString::fromStdString(title) + uiText(1, 0, " - Startup Options"));

    // The newest recent project is the first choice; without one the blank
    // slate (the wizard would be, once it exists).
    m_choice = m_recent->count() > 0 ? 0 : kBlankSlate;
    // setChecked does not emit idClicked, so m_choice is set by hand above and must agree with the
    // button checked here.
    Option(optionOfChoice(m_choice))->setChecked(true);
    m_firstPaint = true;

    connect(group, &QButtonGroup::idClicked, this, &CDlgStartLoad::SelectOption);
    connect(m_recent, &QComboBox::activated, this, &CDlgStartLoad::SelectRecent);
}

QString CDlgStartLoad::DisplayName(const QString& path, const QString& baseFolder)
{
    const QFileInfo info(path);
    QString name = info.absoluteFilePath();
    if (!baseFolder.isEmpty()) {
        const QString relative = QDir(baseFolder).relativeFilePath(name);
        // A relative path that starts with ".." leads out of the base folder, and one that is
        // still absolute lies on another drive; both keep the full path.
        if (!relative.startsWith(QStringLiteral("..")) && !QDir::isAbsolutePath(relative))
            name = relative;
    }
    if (name.size() <= kRecentNameLength)
        return name;
    // Too long: keep the start and the file name, drop the folders between.
    const QString file = info.fileName();
    const QString ellipsis = QStringLiteral("/.../");
    // With a 12-character file name, 55 - (12 + 5) leaves 38 characters for the head. A name of 50
    // characters or more leaves none and is returned alone, uncut even beyond 55.
    const int room = kRecentNameLength - static_cast<int>(file.size() + ellipsis.size());
    if (room <= 0)
        return file;
    QString head = name.left(room);
    // Cut at a folder boundary when there is one.
    if (const qsizetype cut = head.lastIndexOf(QLatin1Char('/')); cut > 0)
        head.truncate(cut);
    return head + ellipsis + file;
}

int CDlgStartLoad::DoModal()
{
    if (const ModalHandler& handler = modalHandler())
        return handler(*this);
    return exec() == QDialog::Accepted ? reply::kOk : reply::kCancel;
}

CDlgStartLoad::ModalHandler CDlgStartLoad::SetModalHandler(ModalHandler handler)
{
    std::swap(modalHandler(), handler);
    return handler;
}

QRadioButton* CDlgStartLoad::Option(int id) const { return qobject_cast<QRadioButton*>(talvane::GetDlgItem(this, id)); }

// A disabled option leaves both the selection and m_choice as they were, and an unknown id falls
// through the loop without effect.
void CDlgStartLoad::SelectOption(int id)
{
    for (const OptionChoice& option : kOptions)
        if (option.id == id) {
            QRadioButton* button = Option(id);
            if (!button || !button->isEnabled())
                return;
            button->setChecked(true);
            m_choice = option.choice;
            return;
        }
}

void CDlgStartLoad::SelectRecent(int comboIndex)
{
    if (comboIndex >= 0 && comboIndex < m_recent->count())
        m_recent->setCurrentIndex(comboIndex);
    // Picking a project in the list implies the recent option: from the blank slate, -3, the
    // choice becomes 0. The row is not stored in m_choice, since Confirm reads it from the combo
    // box.
    if (m_choice < 0 && Option(kIdRecent)->isEnabled()) {
        Option(kIdRecent)->setChecked(true);
        m_choice = 0;
    }
}

bool CDlgStartLoad::Confirm()
{
    if (m_choice >= 0) {
        // Takes the stored list index, not the row: with entries 0 and 2 still on disk, row 1
        // yields 2. An empty list has no current data, which keeps the dialog open.
        const QVariant index = m_recent->currentData();
        if (!index.isValid())
            return false;
        m_choice = index.toInt();
        return true;
    }
    if (m_choice == kWizard || m_choice == kMeasureAnalysis) {
        // Not offered yet; the options stay up.
        ShowMessageBox(
            "The building wizards are not available yet.  Start with a blank slate project or open a project.",
            kProgramTitle, mbox::kOk | mbox::kIconInformation);
        return false;
    }
    return true;
}

void CDlgStartLoad::accept()
{
    if (Confirm())
        QDialog::accept();
}

void CDlgStartLoad::OnExit() { m_choice = kExit; }

// The Exit button, Escape and closing the window all arrive here through QDialog, so each of them
// leaves kExit as the choice.
void CDlgStartLoad::reject()
{
    OnExit();
    QDialog::reject();
}

void CDlgStartLoad::OnViewOverview()
{
    // The overview topic; the dialog stays open.
    if (QWidget* frame = parentWidget())
        talvane::SendMessage(frame, talvane::msg::kShowHelpTopic, kHelpTopicOverview, 0);
}

void CDlgStartLoad::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    if (!m_firstPaint)
        return;
    // Cleared before the timer starts so that later repaints, including the one caused by showing
    // the version line, don't schedule it again.
    m_firstPaint = false;
    // Shown after the first paint, not from inside it.
    QTimer::singleShot(0, this, &CDlgStartLoad::ShowVersionLine);
}

void CDlgStartLoad::ShowVersionLine()
{
    std::string version;
    GetProgramVersionText(version, true, true);
    m_version->setText(QString::fromStdString(version));
    m_version->show();
}

namespace talvane::shell {

// The startup file is tried first; the dialog is reached only if the setting is empty or its path
// is no regular file. DoModal's result is not needed, because reject records kExit and the choice
// alone tells how the dialog ended.
void RunStartupOptions(CQV2App& app, CMainFrame* frame)
{
    if (!frame || app.CommandLineHasFile())
        return;
    // Runs the command once control is back in the event loop. The lambda copies frame and id
    // because these locals are gone by then, and the frame as context object drops the call if it
    // is destroyed first.
    auto postCommand = [frame](int id) {
        QTimer::singleShot(0, frame, [frame, id] {
            if (QAction* action = frame->Command(id))
                action->trigger();
        });
    };

    const std::string openAndExit = GetINIString("files", "OpenFileAndExit", "", false);
    if (!openAndExit.empty()) {
        const std::string path = talvane::common::CompleteProgramPath(openAndExit);
        std::error_code error;
        // The error_code overload reports a missing path as false instead of throwing, and control
        // falls through to the dialog.
        if (std::filesystem::is_regular_file(path, error)) {
            app.OpenProjectFile(path);
            postCommand(cmd::kAppExit);
            return;
        }
    }

    // The projects folder: made when missing; recent names inside it are
    // shown relative to it.
    const std::string projects = ProjectsFolder();
    std::error_code error;
    std::filesystem::create_directories(projects, error);

    CDlgStartLoad dialog(frame, app.RecentFiles(), QString::fromStdString(projects));
    dialog.DoModal();
    const int choice = dialog.Choice();
    switch (choice) {
    case CDlgStartLoad::kSelectExisting:
        QTimer::singleShot(0, &app, [&app] { app.OnFileOpen(); });
        return;
    case CDlgStartLoad::kWizard:
        talvane::PostMessage(frame, msg::kStartWizard, 0, dialog.WizardChoice());
        return;
    case CDlgStartLoad::kBlankSlate:
        app.SetNewProjectKind(kNewProjectBlankSlate);
        QTimer::singleShot(0, &app, [&app] { app.OnFileNew(); });
        return;
    default:
        break;
    }
    // The options with a follow-up have returned above, so a negative code here, such as kExit
    // (-10), ends the program.
    if (choice < 0) {
        postCommand(cmd::kAppExit);
        return;
    }
    const QStringList& recent = app.RecentFiles();
    // The file is checked again because it may have vanished while the dialog was up. The && chain
    // tests the bound before recent[choice] is read, and one failure on the way leads to the
    // message below.
    const bool opened = choice < recent.size() && QFileInfo(recent[choice]).isFile() &&
        app.OpenProjectFile(recent[choice].toStdString());
    if (!opened)
        ShowMessageBox(uiText(10, 63, "The project could not be opened.").toStdString(), kProgramTitle,
            mbox::kOk | mbox::kIconWarning);
}

} // namespace talvane::shell
