/*
 * Holds two dialogs: one collects the name and files for a project made from a BDL file, the other
 * translates a database ID or text. In the first, the form object holds the data and the edit
 * fields only mirror it. TakeFields() copies the fields into the form and UpdateFields() copies
 * them back, so typed text must be taken before the fields are refreshed. Browsing and OK both
 * take the fields first, then let the form accept or refuse the values. The second dialog keeps no
 * data beyond its widgets.
 */
#include "talvane/shell/DlgBDLToProject.h"

#include "common/MessageBox.h"
#include "talvane/shell/FilePrompts.h"
#include "talvane/shell/QV2App.h"
#include "talvane/uikit/WindowMessage.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>

using talvane::shell::BDLToProjectForm;

namespace {

constexpr int kBrowseProjectFile = 1045;
constexpr int kBrowseWeather = 1046;
constexpr int kBrowseLibrary = 1047;
constexpr int kDBIDField = 1226;
constexpr int kDBIDText = 1229;
constexpr int kDBIDTranslate = 1228;
constexpr int kDBIDResult = 1227;
// The largest building-database ID the tool takes.
constexpr int kMaxDBID = 100000000;

CDlgBDLToProject::ModalHandler& modalHandler()
{
    static CDlgBDLToProject::ModalHandler handler;
    return handler;
}

// The field's text, or empty for a placeholder.
std::string fieldText(const std::string& text) { return text.starts_with('<') ? std::string() : text; }

// Where a browse starts: the field's file (a full path as it stands, never
// behind the folder); in the field's folder when the file's own folder is not
// there yet, so the file dialog does not fall back to the current folder.
std::string browseStart(const std::string& folder, const std::string& file)
{
    // With no file named, the browse simply opens on the folder.
    if (file.empty())
        return folder;
    // Folder and file are joined as plain text, so the folder must end with a separator: "/p/" and
    // "a.qv2" give "/p/a.qv2".
    const std::filesystem::path path = file.starts_with('/') ? file : folder + file;
    std::error_code ec;
    // The error-code form reports an unreadable path as "not a directory" instead of throwing.
    if (std::filesystem::is_directory(path.parent_path(), ec))
        return path.string();
    // Only the file name is kept: "/gone/a.qv2" with folder "/p/" starts at "/p/a.qv2".
    return folder + path.filename().string();
}

} // namespace

CDlgBDLToProject::CDlgBDLToProject(QWidget* parent, const std::string& bdlPath)
    : QDialog(parent), m_form(BDLToProjectForm::FromSettings(bdlPath))
{
    setWindowTitle("Create Project from BDL File");
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    // The edit is passed as a reference to the pointer, so each call fills in a member. A browse
    // id of 0 makes a row without a button. The click handler copies the id because it outlives
    // this call.
    const auto addRow = [&](int row, const char* label, QLineEdit*& edit, int id, int browse) {
        grid->addWidget(new QLabel(label, this), row, 0);
        edit = new QLineEdit(this);
        talvane::SetControlId(edit, id);
        edit->setMinimumWidth(row == 0 ? 220 : 320);
        grid->addWidget(edit, row, 1);
        if (browse) {
            auto* button = new QPushButton("...", this);
            talvane::SetControlId(button, browse);
            button->setFixedWidth(28);
            connect(button, &QPushButton::clicked, this, [this, browse] { OnBrowse(browse); });
            grid->addWidget(button, row, 2);
        }
    };
    addRow(0, "New Project Name:", m_name, BDLToProjectForm::kNameField, 0);
    addRow(1, "New Project File:", m_file, BDLToProjectForm::kProjectFileField, kBrowseProjectFile);
    addRow(2, "Weather Data File:", m_weather, BDLToProjectForm::kWeatherField, kBrowseWeather);
    addRow(3, "User Library File:", m_library, BDLToProjectForm::kLibraryField, kBrowseLibrary);
    m_name->setMaxLength(static_cast<int>(talvane::shell::kMaxProjectNameLength));
    for (QLineEdit* edit : {m_file, m_weather, m_library})
        edit->setMaxLength(static_cast<int>(talvane::shell::kMaxProjectPathLength));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Both slots are virtual, so the buttons reach the overrides below and OK is validated before
    // the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    UpdateFields();
}

// An installed handler answers in place of the event loop, and its result is returned unchanged.
int CDlgBDLToProject::DoModal()
{
    if (const ModalHandler& handler = modalHandler())
        return handler(*this);
    return exec() == QDialog::Accepted ? reply::kOk : reply::kCancel;
}

// Returns the previous handler, so a caller can put it back afterwards; an empty one restores the
// real dialog.
CDlgBDLToProject::ModalHandler CDlgBDLToProject::SetModalHandler(ModalHandler handler)
{
    std::swap(modalHandler(), handler);
    return handler;
}

// Gives null for a value that is none of the four fields, which OnOK() checks before setting the
// focus.
QLineEdit* CDlgBDLToProject::Field(BDLToProjectForm::Field field) const
{
    switch (field) {
    case BDLToProjectForm::kNameField:
        return m_name;
    case BDLToProjectForm::kProjectFileField:
        return m_file;
    case BDLToProjectForm::kWeatherField:
        return m_weather;
    case BDLToProjectForm::kLibraryField:
        return m_library;
    }
    return nullptr;
}

// Overwrites whatever is typed in the four edits, so call TakeFields() first when that text must
// survive.
void CDlgBDLToProject::UpdateFields()
{
    m_name->setText(QString::fromStdString(m_form.projectName));
    m_file->setText(QString::fromStdString(m_form.projectFile));
    m_weather->setText(QString::fromStdString(m_form.weatherFile));
    m_library->setText(QString::fromStdString(m_form.libraryFile));
}

void CDlgBDLToProject::TakeFields()
{
    m_form.projectName = m_name->text().toStdString();
    m_form.projectFile = m_file->text().toStdString();
    m_form.weatherFile = m_weather->text().toStdString();
    m_form.libraryFile = m_library->text().toStdString();
    // Comes last because it works on the form, which must already hold the newly typed names.
    m_form.TakeTypedFiles();
}

// The button id selects the field, its start folder and the file filters. The typed text is taken
// first, as a successful choice refreshes all four edits and would otherwise undo typing in the
// other rows.
void CDlgBDLToProject::OnBrowse(int button)
{
    TakeFields();
    talvane::shell::FileDialogRequest request;
    request.open = true;
    request.owner = this;
    BDLToProjectForm::Field field = BDLToProjectForm::kProjectFileField;
    std::string folder;
    std::string current;
    switch (button) {
    case kBrowseProjectFile:
        // No must-exist flags are set here, unlike for weather and library, as the new project's
        // file may not be there yet.
        field = BDLToProjectForm::kProjectFileField;
        folder = m_form.folders().projects;
        current = m_form.projectFile;
        request.defaultSuffix = "qv2";
        request.filters = {QString("%1 Project Files (*.qv2)").arg(talvane::shell::kProgramTitle)};
        break;
    case kBrowseWeather:
        field = BDLToProjectForm::kWeatherField;
        folder = m_form.folders().weather;
        current = m_form.weatherFile;
        // The shipped weather files are EnergyPlus files; packed ZEF-2.2
        // files are read as well.
        request.defaultSuffix = "epw";
        request.filters = {
            "Weather Files (*.epw *.bin)", "EnergyPlus Weather Files (*.epw)", "ZEF-2.2 Weather Files (*.bin)"};
        request.flags = talvane::shell::kFileMustExist | talvane::shell::kPathMustExist;
        break;
    case kBrowseLibrary:
        field = BDLToProjectForm::kLibraryField;
        folder = m_form.folders().engine;
        current = m_form.libraryFile;
        request.defaultSuffix = "dat";
        request.filters = {"ZEF-2.2 BDL Library Files (*.dat)"};
        request.flags = talvane::shell::kFileMustExist | talvane::shell::kPathMustExist;
        break;
    default:
        // An unknown id leaves before any folder is created or dialog shown.
        return;
    }
    // The folder is made when missing; the program's current folder stays.
    std::error_code ec;
    // A failure lands in the error code and does not stop the browse; the file dialog is still
    // shown.
    std::filesystem::create_directories(folder, ec);
    request.directory = QString::fromStdString(browseStart(folder, fieldText(current)));
    request.title = "Open";
    // An empty result means the user cancelled: the edits stay as typed, and the form keeps what
    // was taken from them above.
    const std::optional<QString> chosen = talvane::shell::ShowFileDialog(request);
    if (!chosen)
        return;
    // An empty message means the form accepted the file. Otherwise the message is shown and the
    // edits are left untouched.
    const std::string message = m_form.TakeBrowsedFile(field, chosen->toStdString());
    if (!message.empty()) {
        ShowMessageBox(message, talvane::shell::kProgramTitle, mbox::kOk);
        return;
    }
    UpdateFields();
}

// Answers whether the dialog may close. An accepted form passes at once, a replacement passes only
// after Yes, and a refusal shows its message.
bool CDlgBDLToProject::OnOK()
{
    TakeFields();
    const BDLToProjectForm::Check check = m_form.Validate();
    if (check.kind == BDLToProjectForm::Check::kAccept)
        return true;
    // No is the default button, so pressing Enter by habit does not agree to the replacement.
    if (check.kind == BDLToProjectForm::Check::kAskReplace &&
        ShowMessageBox(check.message, talvane::shell::kProgramTitle,
            mbox::kYesNo | mbox::kDefaultButton2 | mbox::kIconQuestion) == reply::kYes)
        return true;
    if (check.kind == BDLToProjectForm::Check::kRefuse)
        ShowMessageBox(check.message, talvane::shell::kProgramTitle, mbox::kOk);
    // Reached after a refusal and after a declined replacement alike; the focus goes to the field
    // the check names.
    if (QLineEdit* edit = Field(check.focus))
        edit->setFocus();
    return false;
}

// An empty project file is what the form is left with after a cancel. The clearing must follow
// TakeFields(), which would otherwise fill the name in again from the edit.
void CDlgBDLToProject::OnCancel()
{
    TakeFields();
    m_form.projectFile.clear();
}

// The base class closes the dialog, so skipping it keeps the dialog open for correction.
void CDlgBDLToProject::accept()
{
    if (OnOK())
        QDialog::accept();
}

// Escape and closing the window also arrive here in Qt, so they clear the project file just as the
// Cancel button does.
void CDlgBDLToProject::reject()
{
    OnCancel();
    QDialog::reject();
}

// ---- Database-ID tool ----

CDlgDBIDInfo::CDlgDBIDInfo(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("Corvane DBID Information");
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Corvane DBID:", this), 0, 0);
    m_id = new QLineEdit(this);
    // The edit owns the validator. It limits typing but still lets unfinished input stand, such as
    // an empty field, so OnTranslate() checks the range again.
    m_id->setValidator(new QIntValidator(0, kMaxDBID, m_id));
    talvane::SetControlId(m_id, kDBIDField);
    grid->addWidget(m_id, 0, 1);
    grid->addWidget(new QLabel("-or- Comp:Prop:", this), 1, 0);
    m_text = new QLineEdit(this);
    m_text->setMaxLength(60);
    talvane::SetControlId(m_text, kDBIDText);
    grid->addWidget(m_text, 1, 1);
    auto* translate = new QPushButton("&Translate", this);
    talvane::SetControlId(translate, kDBIDTranslate);
    connect(translate, &QPushButton::clicked, this, &CDlgDBIDInfo::OnTranslate);
    grid->addWidget(translate, 2, 1);
    grid->addWidget(new QLabel("Corvane Result:", this), 3, 0);
    m_result = new QLabel("<...>", this);
    m_result->setTextFormat(Qt::PlainText);
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    talvane::SetControlId(m_result, kDBIDResult);
    grid->addWidget(m_result, 3, 1);
    auto* done = new QPushButton("Done", this);
    // Enter in either text field therefore presses Done and closes the dialog, without
    // translating.
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    grid->addWidget(done, 4, 1, Qt::AlignRight);
}

// Passes both the ID and the text to the translation. An empty, non-numeric or out-of-range ID is
// passed as 0, so 100000001 becomes 0 while 100000000 goes through.
void CDlgDBIDInfo::OnTranslate()
{
    bool ok = false;
    long id = m_id->text().trimmed().toLong(&ok);
    if (!ok || id < 0 || id > kMaxDBID)
        id = 0;
    m_result->setText(QString::fromStdString(talvane::shell::TranslateDatabaseID(id, m_text->text().toStdString())));
}

// Gives the text now shown, which is "<...>" until the first translation.
QString CDlgDBIDInfo::Result() const { return m_result->text(); }
