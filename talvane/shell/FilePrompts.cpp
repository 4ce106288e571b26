/*
 * Asks for project file names on behalf of the rest of the shell. Each prompt collects filters
 * from the document templates, fills a FileDialogRequest with the start folder, suffix, flags and
 * owner, and passes it to showDialog, which picks the installed handler or the Qt dialog. An empty
 * optional travels back when the user cancels. The two prompts differ then: the one for opening or
 * saving leaves the caller's path untouched, while the new-project prompt empties it. The latter
 * can also reject a file outside the projects folder.
 */
#include "talvane/shell/FilePrompts.h"
#include "talvane/services/ProjectFiles.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/shell/QV2App.h"

#include <QApplication>
#include <QFileDialog>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace talvane::shell {

namespace {

namespace fs = std::filesystem;

FileDialogHandler& dialogHandler()
{
    static FileDialogHandler handler;
    return handler;
}

std::optional<QString> showRealDialog(const FileDialogRequest& request)
{
    QFileDialog dialog(request.owner, request.title, request.directory);
    dialog.setNameFilters(request.filters);
    // selectNameFilter is skipped for an index outside the list, which is also the case when the
    // list is empty.
    if (request.initialFilter >= 0 && request.initialFilter < request.filters.size())
        dialog.selectNameFilter(request.filters[request.initialFilter]);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (request.open) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(request.flags & kFileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // Qt's option is the reverse of the flag: with kOverwritePrompt set the option is off and
        // Qt asks before replacing a file.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & kOverwritePrompt));
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

std::optional<QString> showDialog(const FileDialogRequest& request)
{
    const FileDialogHandler& handler = dialogHandler();
    return handler ? handler(request) : showRealDialog(request);
}

// An explicit owner wins, then the main window; with neither, the dialog has no parent.
QWidget* mainWindowOr(QWidget* owner)
{
    if (owner)
        return owner;
    if (CQV2App* app = GetQV2App())
        return app->MainFrame();
    return nullptr;
}

std::string lower(std::string text)
{
    // Takes unsigned char because tolower is undefined for negative values, which a plain char can
    // hold for non-ASCII bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

FileFilterList templateFilters(const DocumentTemplateFilter* tmpl, std::string& defaultExtension)
{
    FileFilterList filters;
    if (tmpl) {
        AppendTemplateFilter(filters, *tmpl, &defaultExtension);
    } else {
        bool first = true;
        for (const DocumentTemplateFilter& t : DocumentTemplates()) {
            // Only the first template passes the pointer, so later ones add their pair without
            // changing the default extension or the initial filter.
            AppendTemplateFilter(filters, t, first ? &defaultExtension : nullptr);
            first = false;
        }
    }
    return filters;
}

} // namespace

const std::vector<DocumentTemplateFilter>& DocumentTemplates()
{
    static const std::vector<DocumentTemplateFilter> templates = {{"Talvane Project Files (*.qv2)", ".qv2"}};
    return templates;
}

QStringList FileFilterList::QtFilters() const
{
    QStringList out;
    for (const auto& [name, pattern] : pairs) {
        const QString text = QString::fromStdString(name);
        // "Talvane Project Files (*.qv2)" is kept as it is, while a name "Reports" with "*.txt"
        // would become "Reports (*.txt)".
        out << (text.contains('(') ? text : text + " (" + QString::fromStdString(pattern) + ")");
    }
    return out;
}

bool AppendTemplateFilter(FileFilterList& filters, const DocumentTemplateFilter& tmpl, std::string* defaultExtension)
{
    if (tmpl.name.empty() || tmpl.extension.empty())
        return false;
    filters.pairs.emplace_back(tmpl.name, "*" + tmpl.extension);
    if (defaultExtension) {
        *defaultExtension = tmpl.extension.front() == '.' ? tmpl.extension.substr(1) : tmpl.extension;
        // The pair just added is the last one, so its index is the size less 1: 0 for the first
        // pair in an empty list.
        filters.initialFilter = static_cast<int>(filters.pairs.size()) - 1;
    }
    return true;
}

FileDialogHandler SetFileDialogHandler(FileDialogHandler handler)
{
    std::swap(dialogHandler(), handler);
    return handler;
}

std::optional<QString> ShowFileDialog(const FileDialogRequest& request) { return showDialog(request); }

// Turns backslashes into slashes before cutting at the last one, so "C:\Work\House\a.qv2" gives
// "C:/Work/House". A bare file name has no folder part and falls back to the projects folder.
std::string InitialProjectFolder(const std::string& openProjectPath)
{
    if (!openProjectPath.empty()) {
        std::string path = openProjectPath;
        std::replace(path.begin(), path.end(), '\\', '/');
        const auto slash = path.rfind('/');
        if (slash != std::string::npos)
            return path.substr(0, slash);
    }
    return ProjectsFolder();
}

bool PromptForProjectFileName(std::string& path, const QString& title, unsigned flags, bool open,
    const DocumentTemplateFilter* tmpl, const std::string& openProjectPath, QWidget* owner)
{
    std::string defaultExtension;
    FileFilterList filters = templateFilters(tmpl, defaultExtension);
    if (open) {
        const char* label = GetUIString(24, 0);
        // Added after the templates and without touching initialFilter, so the dialog does not
        // start on the BDL filter when a template is listed.
        filters.pairs.emplace_back(std::string(label ? label : "") + ".inp)", "*.inp");
    }
    FileDialogRequest request;
    request.open = open;
    request.title = title;
    request.directory = QString::fromStdString(InitialProjectFolder(openProjectPath));
    request.filters = filters.QtFilters();
    request.initialFilter = filters.initialFilter;
    request.defaultSuffix = QString::fromStdString(defaultExtension);
    request.flags = flags;
    request.owner = mainWindowOr(owner);
    const std::optional<QString> chosen = showDialog(request);
    if (!chosen)
        return false;
    path = chosen->toStdString();
    return true;
}

bool PromptForNewProjectFileName(std::string& path, QWidget* parent, bool underProjectsFolder,
    const DocumentTemplateFilter* tmpl, const std::string& openProjectPath)
{
    std::string defaultExtension;
    const FileFilterList filters = templateFilters(tmpl, defaultExtension);
    // A template without a name or extension yields no pair, and then no dialog is shown.
    if (filters.pairs.empty()) {
        path.clear();
        return false;
    }
    FileDialogRequest request;
    request.open = false;
    request.title = QFileDialog::tr("Save As");
    request.directory = QString::fromStdString(InitialProjectFolder(openProjectPath));
    request.filters = filters.QtFilters();
    request.initialFilter = filters.initialFilter;
    request.defaultSuffix = QString::fromStdString(defaultExtension);
    request.flags = kOverwritePrompt;
    request.owner = mainWindowOr(parent);
    const std::optional<QString> chosen = showDialog(request);
    if (!chosen) {
        path.clear();
        return false;
    }
    path = chosen->toStdString();
    if (!underProjectsFolder)
        return true;
    // Compared as written and without regard to case, after ".." and "."
    // are resolved, so that "Projects/../elsewhere" does not pass.
    const std::string projects = ProjectsFolder();
    std::string folder = fs::path(projects).lexically_normal().string();
    // The closing slash makes the prefix test stop at a folder boundary: without it
    // "/data/Projects2/a.qv2" would pass for "/data/Projects".
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    const std::string chosenPath = fs::path(path).lexically_normal().string();
    // Searching backwards from position 0 can only match at the start, so a result of 0 means the
    // path begins with the folder.
    if (lower(chosenPath).rfind(lower(folder), 0) == 0)
        return true;
    ShowMessageBox(
        "New project file must reside under the main projects directory.\n\n   " + projects, kProgramTitle, mbox::kOk);
    path.clear();
    return false;
}

} // namespace talvane::shell
