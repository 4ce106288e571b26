// The project file prompts: the Open and Save As dialogs of project files,
// and the prompt for a new project's file that the wizards use. Every prompt
// starts in the folder of the open project, else in [paths] ProjectPath, and
// never changes the process's current folder. The dialog itself goes through
// one replaceable function, so that tests answer it without a real dialog.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace talvane::shell {

// A document template's file filter: its name ("Talvane Projects (*.qv2)")
// and its extension with the dot (".qv2").
struct DocumentTemplateFilter
{
    std::string name;
    std::string extension;
};

// The program's document templates, in order.
const std::vector<DocumentTemplateFilter>& DocumentTemplates();

// The filter pairs of a file dialog (name, pattern), the initial one and the
// default extension.
struct FileFilterList
{
    std::vector<std::pair<std::string, std::string>> pairs;
    int initialFilter = 0;
    // Qt's filter strings: the name when it shows its pattern in
    // parentheses, else "name (pattern)".
    QStringList QtFilters() const;
};

// Appends the template's pair (its name, "*" + its extension) when both are
// given; with defaultExtension, stores the extension without its dot there
// and makes this pair the initial filter. False when the template lacks one.
bool AppendTemplateFilter(FileFilterList& filters, const DocumentTemplateFilter& tmpl, std::string* defaultExtension);

// Dialog flags the callers pass (the open dialog's checks).
inline constexpr unsigned kFileMustExist = 0x1000;
inline constexpr unsigned kPathMustExist = 0x0800;
inline constexpr unsigned kOverwritePrompt = 0x0002;

// What a file dialog is asked to show.
struct FileDialogRequest
{
    bool open = true;
    QString title;
    QString directory; // the initial folder
    QStringList filters;
    int initialFilter = 0;
    QString defaultSuffix; // without the dot
    unsigned flags = 0;
    QWidget* owner = nullptr;
};
// The chosen file, or nothing when the dialog was cancelled.
using FileDialogHandler = std::function<std::optional<QString>(const FileDialogRequest&)>;
// Installs the function every prompt shows its dialog through and returns
// the one it replaces; an empty handler restores the real dialog.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler);
// Shows a file dialog through the installed handler (else the real dialog).
std::optional<QString> ShowFileDialog(const FileDialogRequest& request);

// The folder a prompt starts in: the folder of the open project's file when
// a project is open (openProjectPath not empty), else the projects folder
// (ProjectsFolder: [paths] ProjectPath, else the user's data folder).
std::string InitialProjectFolder(const std::string& openProjectPath);

// Asks for a project file to open (open set) or to save as. title names the
// dialog; flags add checks (kFileMustExist, kPathMustExist); tmpl limits the
// filter to one template, else all templates (and, when opening, BDL input
// files). True with path set when the user confirmed a file.
bool PromptForProjectFileName(std::string& path, const QString& title, unsigned flags, bool open,
    const DocumentTemplateFilter* tmpl, const std::string& openProjectPath = {}, QWidget* owner = nullptr);

// Asks for the file of a new project (a save dialog with an overwrite
// prompt). With underProjectsFolder the file must lie below [paths]
// ProjectPath: a file elsewhere is refused with a message naming that
// folder, path is emptied and the result is false. False with an empty path
// when there is no template or the dialog was cancelled.
bool PromptForNewProjectFileName(std::string& path, QWidget* parent, bool underProjectsFolder,
    const DocumentTemplateFilter* tmpl, const std::string& openProjectPath = {});

} // namespace talvane::shell
