/*
 * Derives file and folder paths for projects by cutting and joining text, and checks what the
 * project-from-BDL dialog collects. The small helpers at the top settle slashes, letter case and
 * blanks for the rest. The form's constructor normalizes the folders and proposes names,
 * TakeBrowsedFile and TakeTypedFiles turn full paths into folder-relative ones, and Validate then
 * judges the fields and reports the first problem. Validate only looks at the disk and changes
 * nothing there. The last function translates database IDs in both directions.
 */
#include "talvane/services/ProjectFiles.h"

#include "common/FileFunctions.h"
#include "common/ProgramSettings.h"
#include "platform/corvane32/Corvane32.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace fs = std::filesystem;

namespace talvane::shell {

namespace {

bool endsWithNoCase(const std::string& text, const char* suffix)
{
    const std::string s(suffix);
    if (text.size() < s.size())
        return false;
    // The size test above keeps this start position from falling before the beginning of the text.
    return std::equal(s.begin(), s.end(), text.end() - static_cast<std::ptrdiff_t>(s.size()), [](char a, char b) {
        // std::tolower is undefined for negative values, which a plain char can hold for bytes
        // above 127, hence the casts.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

bool startsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// With equal lengths, a prefix match covers the whole text.
bool sameNoCase(const std::string& a, const std::string& b) { return a.size() == b.size() && startsWithNoCase(a, b); }

std::string withSlash(std::string folder)
{
    folder = talvane::common::ToPosixPath(folder);
    // An empty folder stays empty; adding a slash would turn it into the root folder.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

bool isBlank(const std::string& text)
{
    // all_of is true for an empty range, so an empty text counts as blank. ProjectsFolder relies
    // on this to treat an empty setting as none.
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

bool exists(const std::string& path)
{
    // With an error code the lookup does not throw on a file system error; it gives false, and the
    // path counts as not there.
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

} // namespace

bool IsBDLInputPath(const std::string& path) { return path.size() >= 4 && endsWithNoCase(path, ".inp"); }

bool IsProjectPath(const std::string& path) { return path.size() >= 4 && endsWithNoCase(path, ".qv2"); }

std::string WithExtension(const std::string& path, const char* ext)
{
    if (path.size() < 4)
        return {};
    // The last four characters go whatever they are: "a/house.qv2" with ".inp" gives
    // "a/house.inp".
    return path.substr(0, path.size() - 4) + ext;
}

std::string ProjectLogPath(const std::string& projectPath)
{
    // Five characters leave at least one before the extension: "a.qv2" gives "a.qvl", while ".qv2"
    // gives an empty path.
    return projectPath.size() < 5 ? std::string() : WithExtension(projectPath, ".qvl");
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    // Keeping the slash lets callers join folder and name directly; FolderOf plus FileNameOf gives
    // back the path unchanged.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FileNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string BDLReadLogPath(const std::string& projectPath)
{
    const std::string name = FileNameOf(projectPath);
    // "/p/house.qv2" has the stem "house" and gives "/p/house BDL Read.log". A name shorter than
    // four characters is used whole.
    const std::string stem = name.size() >= 4 ? name.substr(0, name.size() - 4) : name;
    return FolderOf(projectPath) + stem + " BDL Read.log";
}

std::string BDLListingPath(const std::string& inputPath)
{
    if (inputPath.size() < 3)
        return {};
    // Only three characters are cut, so the dot stays: "house.inp" becomes "house.BDL".
    return inputPath.substr(0, inputPath.size() - 3) + "BDL";
}

ProjectFileSet ProjectFilesFor(const std::string& projectPath)
{
    ProjectFileSet files;
    files.project = projectPath;
    files.log = ProjectLogPath(projectPath);
    files.bdlInput = WithExtension(projectPath, ".inp");
    files.parametric = WithExtension(projectPath, ".prd");
    return files;
}

std::string ProjectsFolder()
{
    // The user's own setting wins over the data folders tried below.
    const std::string set = GetINIString("paths", "ProjectPath", nullptr, false);
    if (!isBlank(set))
        return withSlash(talvane::common::CompleteProgramPath(set));
    std::string data;
    // A relative or empty value is passed over, so the result never depends on the working
    // directory through these variables. If HOME does not help either, the folder is "Projects",
    // completed by CompleteProgramPath.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        data = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home == '/')
        data = std::string(home) + "/.local/share";
    else
        return withSlash(talvane::common::CompleteProgramPath("Projects"));
    return withSlash(data) + "talvane/Projects/";
}

std::string EngineFolder() { return withSlash(GetINIString("paths", "ZEF2Path", DefaultNames::kZEF2Path, true)); }

std::string WeatherFolder() { return withSlash(GetINIString("paths", "WeatherPath", "Weather/", true)); }

std::string OwnProjectFolder(const std::string& path, const std::string& currentPath)
{
    const std::string folder = FolderOf(path);
    const std::string name = FileNameOf(path);
    // Without a folder there is nothing to compare, and a name of four characters or fewer leaves
    // no stem to name a new folder after.
    if (folder.empty() || name.size() <= 4)
        return path;
    const std::string stem = name.substr(0, name.size() - 4);
    const auto sameFolder = [](const std::string& a, const std::string& b) {
        std::error_code ec;
        // Equal texts settle it without touching the disk; otherwise the resolved paths are
        // compared, so two spellings of one folder, such as one through a symbolic link, match.
        return !a.empty() && !b.empty() && (a == b || fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec));
    };
    // With the projects folder "/p/", "/p/house.qv2" becomes "/p/house/house.qv2". This case is
    // tested first, so it also decides when the open project lies directly in the projects folder.
    if (sameFolder(folder, ProjectsFolder()))
        return folder + stem + "/" + name;
    const std::string currentFolder = FolderOf(currentPath);
    // The same file name means the open project is being saved over itself, which must not move
    // it.
    if (sameFolder(folder, currentFolder) && FileNameOf(currentPath) != name) {
        // Beside the open project's folder.
        std::string parent = folder.substr(0, folder.size() - 1);
        // With its last slash dropped, the folder's own name is cut off here: "/w/a/" becomes
        // "/w/a", then "/w/". So "b.qv2" chosen beside "/w/a/a.qv2" goes to "/w/b/b.qv2". At the
        // root the parent is empty and the path stays as it is.
        parent = FolderOf(parent);
        if (!parent.empty())
            return parent + stem + "/" + name;
    }
    return path;
}

std::string ProjectNameProblem(const std::string& name)
{
    if (name.empty() || isBlank(name))
        return "A project needs a name.";
    // size() counts bytes, so a letter that takes two bytes in UTF-8 uses up two of the 32.
    if (name.size() > kMaxProjectNameLength)
        return "A project name cannot exceed " + std::to_string(kMaxProjectNameLength) + " characters.";
    // The search refuses two dots in a row anywhere, so "a..b" fails as well as "..".
    if (name == "." || name == ".." || name.find("..") != std::string::npos)
        return "A project name cannot contain \"..\".";
    // The cast to unsigned char matters: where char is signed, bytes above 127 would be negative
    // and be refused as control characters.
    for (const char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32)
            return "A project name cannot contain '/', '\\', ':' or control characters.";
    return {};
}

std::string ProjectFileProblem(const std::string& relativeFile)
{
    const std::string file = talvane::common::ToPosixPath(relativeFile);
    if (file.empty() || isBlank(file))
        return "A project needs a project file.";
    if (file.front() == '/' || file.find(':') != std::string::npos || file.find("..") != std::string::npos ||
        file.find("//") != std::string::npos)
        return "Illegal project file name.";
    std::size_t start = 0;
    // The test is <= so that a trailing slash is caught: for "a/" the second round starts at 2,
    // the size, finds an empty level and refuses it.
    while (start <= file.size()) {
        const auto slash = file.find('/', start);
        const std::string level = file.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (level.empty() || isBlank(level) || level.size() > kMaxFileNameBytes)
            return "Illegal project file name.";
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    // A bare ".qv2" passes IsProjectPath, so the name must also be longer than its extension.
    if (!IsProjectPath(file) || FileNameOf(file).size() <= 4)
        return "Illegal project file name.";
    return {};
}

std::string ProposedProjectName(const std::string& projectsFolder, const std::string& bdlPath)
{
    std::string base = FileNameOf(talvane::common::ToPosixPath(bdlPath));
    const auto dot = base.rfind('.');
    // Only the last extension goes: "house.v2.inp" gives "house.v2". A dot in first place is kept,
    // since cutting there would leave an empty name.
    if (dot != std::string::npos && dot > 0)
        base.resize(dot);
    const std::string folder = withSlash(projectsFolder);
    // Either file makes a name taken. If "house" and "house2" are both taken, the proposal is
    // "house3".
    const auto taken = [&](const std::string& name) {
        const std::string path = folder + name + "/" + name;
        return exists(path + ".qv2") || exists(path + ".inp");
    };
    if (!taken(base))
        return base;
    // Counts on as long as names are taken: no name is used without a test.
    for (long suffix = 2;; ++suffix)
        if (const std::string name = base + std::to_string(suffix); !taken(name))
            return name;
}

// ---- Project-from-BDL dialog ----

BDLToProjectForm BDLToProjectForm::FromSettings(const std::string& bdlPath)
{
    Folders folders;
    folders.projects = ProjectsFolder();
    folders.weather = WeatherFolder();
    folders.engine = EngineFolder();
    return BDLToProjectForm(bdlPath, folders,
        GetINIString("paths", "LastUserLib", DefaultNames::kUserLibraryFile, false),
        GetINIString("paths", "LastSimWthr", nullptr, false));
}

BDLToProjectForm::BDLToProjectForm(
    const std::string& bdlPath, const Folders& folders, const std::string& lastLibrary, const std::string& lastWeather)
    : m_bdlPath(talvane::common::ToPosixPath(bdlPath))
{
    // The folders get their closing slash here because the rest of the form joins folder and file
    // by plain addition.
    m_folders.projects = withSlash(folders.projects);
    m_folders.weather = withSlash(folders.weather);
    m_folders.engine = withSlash(folders.engine);
    weatherFile = lastWeather;
    // The length test comes first, so an empty setting is not looked up as the folder itself.
    if (weatherFile.size() < 5 || !FileExists(m_folders.weather + weatherFile))
        weatherFile = kWeatherPlaceholder;
    libraryFile = lastLibrary;
    if (libraryFile.size() < 5 || !FileExists(m_folders.engine + libraryFile))
        libraryFile = kLibraryPlaceholder;
    // Needs m_folders.projects and m_bdlPath already set, and the project file below is built from
    // this name, so the order matters.
    projectName = ProposedProjectName(m_folders.projects, m_bdlPath);
    projectFile = projectName + "/" + projectName + ".qv2";
}

namespace {

// The rest of path below folder (which ends with '/'), or nothing when the
// path does not lie below it. The texts are compared first (letter case
// aside), then the real places both name: a path reached through a symbolic
// link to the folder lies below it.
std::optional<std::string> pathBelow(const std::string& path, const std::string& folder)
{
    // The path must be longer than the folder, so the folder itself does not count as lying below
    // it.
    if (path.size() > folder.size() && startsWithNoCase(path, folder))
        return path.substr(folder.size());
    std::error_code ec;
    const fs::path realFolder = fs::weakly_canonical(folder, ec);
    if (ec || realFolder.empty())
        return std::nullopt;
    // weakly_canonical resolves the part of the path that exists and keeps the rest, so a project
    // file still to be made can be placed too.
    const fs::path realPath = fs::weakly_canonical(path, ec);
    if (ec)
        return std::nullopt;
    std::string base = realFolder.string();
    // The closing slash stops a neighbour with the same beginning from matching: "/p/ab/x" is not
    // below "/p/a/".
    if (base.back() != '/')
        base += '/';
    const std::string full = realPath.string();
    if (full.size() > base.size() && full.compare(0, base.size(), base) == 0)
        return full.substr(base.size());
    return std::nullopt;
}

} // namespace

std::string BDLToProjectForm::TakeBrowsedFile(Field field, const std::string& chosen)
{
    const std::string path = talvane::common::ToPosixPath(chosen);
    const std::string* folder = nullptr;
    std::string* target = nullptr;
    const char* message = nullptr;
    switch (field) {
    case kProjectFileField:
        folder = &m_folders.projects;
        target = &projectFile;
        message = "New project file must reside under the main projects directory.\n\n   ";
        break;
    case kWeatherField:
        folder = &m_folders.weather;
        target = &weatherFile;
        message = "Weather file must reside under the ZEF-2 weather files directory.\n\n   ";
        break;
    case kLibraryField:
        folder = &m_folders.engine;
        target = &libraryFile;
        message = "User library file must reside in the ZEF-2 system files directory.\n\n   ";
        break;
    // The name field has no folder, so nothing is taken over and no message is given.
    default:
        return {};
    }
    // The field is written only when the path lies below its folder; otherwise it keeps its old
    // text.
    if (const auto rest = pathBelow(path, *folder)) {
        *target = *rest;
        return {};
    }
    return message + *folder;
}

void BDLToProjectForm::TakeTypedFiles()
{
    // Relative texts pass through unchanged. This has to run before Validate, which refuses a
    // weather or library text that starts with a slash even when it points into the right folder.
    const auto take = [](const std::string& folder, std::string& file) {
        const std::string path = talvane::common::ToPosixPath(file);
        if (path.starts_with('/'))
            if (const auto rest = pathBelow(path, folder))
                file = *rest;
    };
    take(m_folders.weather, weatherFile);
    take(m_folders.engine, libraryFile);
}

BDLToProjectForm::Check BDLToProjectForm::Validate() const
{
    Check check;
    // Fills the one result and returns it, so each failed test ends the validation. The order is
    // weather, library, project name, project file, and only then the question about replacing
    // files.
    const auto refuse = [&](Field focus, std::string message) {
        check.kind = Check::kRefuse;
        check.focus = focus;
        check.message = std::move(message);
        return check;
    };
    // A full path is checked as it stands, never put behind the folder; one
    // outside the folder is refused as a browsed one is, since the run looks
    // for the file in the folder only.
    const auto outside = [](const std::string& file) { return file.starts_with('/'); };
    if (outside(weatherFile))
        return refuse(kWeatherField,
            "Weather file must reside under the ZEF-2 weather files directory.\n\n   " + m_folders.weather);
    const std::string weather = m_folders.weather + weatherFile;
    // The limit applies to folder and file together: 128 bytes pass, 129 are refused.
    if (weather.size() > kMaxProjectPathLength)
        return refuse(kWeatherField, "Weather file cannot exceed 128 characters.\n\n   " + weather);
    if (!FileExists(weather))
        return refuse(kWeatherField, "Weather file not found.\n\n   " + weather);
    if (outside(libraryFile))
        return refuse(kLibraryField,
            "User library file must reside in the ZEF-2 system files directory.\n\n   " + m_folders.engine);
    const std::string library = m_folders.engine + libraryFile;
    if (library.size() > kMaxProjectPathLength)
        return refuse(kLibraryField, "User Library file cannot exceed 128 characters.\n\n   " + library);
    if (!FileExists(library))
        return refuse(kLibraryField, "User Library file not found.\n\n   " + library);
    // The name and the file are refused before anything is asked or made.
    if (const std::string problem = ProjectNameProblem(projectName); !problem.empty())
        return refuse(kNameField, problem + "\n\n   " + projectName);
    const std::string project = ProjectPath();
    if (project.size() > kMaxProjectPathLength)
        return refuse(kProjectFileField, "Project file cannot exceed 128 characters.\n\n   " + project);
    // A typed full path is named as it stands, not behind the projects folder.
    if (!ProjectFileProblem(projectFile).empty())
        return refuse(kProjectFileField,
            "Illegal project file name.\n\n   " + (projectFile.starts_with('/') ? projectFile : project));
    const std::string input = WithExtension(project, ".inp");
    const bool projectExists = exists(project);
    // An input file at the path of the BDL file the form was opened with does not count as one to
    // be replaced.
    const bool inputExists = exists(input) && !sameNoCase(input, m_bdlPath);
    // When neither file is there, the check keeps its initial kind, kAccept.
    if (projectExists || inputExists) {
        check.kind = Check::kAskReplace;
        check.focus = kProjectFileField;
        if (projectExists && inputExists)
            check.message =
                "Do you want to replace the existing Project and BDL Input files?\n\n   " + project + "\n   " + input;
        else if (projectExists)
            check.message = "Do you want to replace the existing Project file?\n\n   " + project;
        else
            check.message = "Do you want to replace the existing BDL Input file?\n\n   " + input;
    }
    return check;
}

// ---- Database-ID tool ----

std::string TranslateDatabaseID(long id, const std::string& text)
{
    // Small IDs select the text direction: 1000000 translates the text, 1000001 is itself
    // translated to a name.
    if (id < kFirstPropertyDBID) {
        if (text.empty())
            return "<invalid input>";
        const long translated = BDX_GetDatabaseID(text.c_str(), 0, 0, 0);
        // A result below the first property ID is taken as a failed translation.
        if (translated < kFirstPropertyDBID)
            return "<error translating Comp:Prop>";
        return std::to_string(translated);
    }
    // Starts empty, so a call that writes nothing to it ends in the error text.
    std::string result;
    BDX_DBIDToDBCompParamString(id, result);
    return result.empty() ? "<error translating DBID>" : result;
}

} // namespace talvane::shell
