// The files of a project and the rules for their names, without a window:
// the companions of a project file, the projects folder, the fields and
// checks of the project-from-BDL dialog and the database-ID tool's
// translation. The dialogs and the project document use these.
#pragma once

#include <string>

namespace talvane::shell {

// ---- Companions of a project file -------------------------------------------

// True when the path's last 4 characters are ".inp" (any case).
bool IsBDLInputPath(const std::string& path);
// True when the path's last 4 characters are ".qv2" (any case).
bool IsProjectPath(const std::string& path);
// The log path of a project path: the path less its 4-character extension
// plus ".qvl"; empty when the path is shorter than 5 characters.
std::string ProjectLogPath(const std::string& projectPath);
// The path less its last 4 characters (its extension) plus ext (".inp").
std::string WithExtension(const std::string& path, const char* ext);
// The read log of a project path: its folder, the file name less its
// 4-character extension, " BDL Read.log".
std::string BDLReadLogPath(const std::string& projectPath);
// The processor's listing of a read: the input path less its last 3
// characters plus "BDL".
std::string BDLListingPath(const std::string& inputPath);
// The folder of a path with its trailing '/' (empty when it has none).
std::string FolderOf(const std::string& path);
// The file name of a path (after its last '/').
std::string FileNameOf(const std::string& path);

// The files one save writes, in order, for the project file path.
struct ProjectFileSet
{
    std::string project; // name.qv2
    std::string log; // name.qvl (empty when the path is too short)
    std::string bdlInput; // name.inp
    std::string parametric; // name.prd
};
ProjectFileSet ProjectFilesFor(const std::string& projectPath);

// ---- Folders -----------------------------------------------------------------

// The main projects folder, with a trailing '/': [paths] ProjectPath
// (completed with the program folder) when the settings name one, else
// "talvane/Projects/" in the user's data folder ($XDG_DATA_HOME, else
// ~/.local/share).
std::string ProjectsFolder();
// The engine folder ([paths] ZEF2Path, completed), with a trailing '/'.
std::string EngineFolder();
// The weather folder ([paths] WeatherPath, default "Weather/", completed).
std::string WeatherFolder();
// Where a project saved under path goes when the open project is
// currentPath: a project lives in a folder of its own, so a project file
// chosen in the projects folder itself, or beside the open project under
// another name, goes into a folder named after it there (beside the open
// project's folder in the second case). Any other path stays as it is.
std::string OwnProjectFolder(const std::string& path, const std::string& currentPath);

// ---- Project names -----------------------------------------------------------

// The longest project name the dialog takes.
inline constexpr std::size_t kMaxProjectNameLength = 32;
// The longest project, weather or library path the dialog takes.
inline constexpr std::size_t kMaxProjectPathLength = 128;
// The longest name of one folder or file the file system takes.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// Why a project name cannot name a project folder and file, or empty when
// it can: an empty name, one made only of blanks, one too long, one holding
// '/', '\', ':', a control character, or being "." or "..".
std::string ProjectNameProblem(const std::string& name);
// Why a project file path (relative to the projects folder) is illegal, or
// empty: absolute paths, ':', "..", empty folder levels, a level too long for
// the file system, a name not ending in ".qv2".
std::string ProjectFileProblem(const std::string& relativeFile);

// The name a project made from that BDL input file is proposed under: the
// input's file name less its extension, followed by 2, 3, ... while the
// projects folder already holds name/name.qv2 or name/name.inp. The suffix
// keeps counting past 999.
std::string ProposedProjectName(const std::string& projectsFolder, const std::string& bdlPath);

// ---- Project-from-BDL dialog --------------------------------------------------

// The texts shown for a weather or library file that is missing.
inline constexpr const char* kWeatherPlaceholder = "<enter weather file name>";
inline constexpr const char* kLibraryPlaceholder = "<enter user library file name>";

// The fields of the project-from-BDL dialog and its checks.
class BDLToProjectForm
{
public:
    enum Field { kNameField = 1041, kProjectFileField = 1042, kWeatherField = 1043, kLibraryField = 1044 };

    // The folders the fields are relative to (each with a trailing '/').
    struct Folders
    {
        std::string projects;
        std::string weather;
        std::string engine;
    };
    // The settings' folders and last choices ([paths] LastUserLib,
    // LastSimWthr).
    static BDLToProjectForm FromSettings(const std::string& bdlPath);
    BDLToProjectForm(const std::string& bdlPath, const Folders& folders, const std::string& lastLibrary,
        const std::string& lastWeather);

    // A browsed file must lie in its field's folder: then the rest of its
    // path becomes the field's text and the result is empty; otherwise the
    // field stays and the result is the message to show.
    std::string TakeBrowsedFile(Field field, const std::string& chosen);
    // A full path typed into the weather or library field that lies in the
    // field's folder becomes the rest of the path, as a browsed one does;
    // any other text stays as typed.
    void TakeTypedFiles();

    // The outcome of OK.
    struct Check
    {
        enum Kind { kAccept, kRefuse, kAskReplace } kind = kAccept;
        std::string message;
        Field focus = kProjectFileField;
    };
    Check Validate() const;

    std::string projectName;
    std::string projectFile; // relative to the projects folder
    std::string weatherFile; // relative to the weather folder
    std::string libraryFile; // relative to the engine folder
    const Folders& folders() const { return m_folders; }
    const std::string& bdlPath() const { return m_bdlPath; }
    // The project path the dialog's fields name.
    std::string ProjectPath() const { return m_folders.projects + projectFile; }

private:
    Folders m_folders;
    std::string m_bdlPath;
};

// ---- Database-ID tool ----------------------------------------------------------

// The first building-database ID that names a property.
inline constexpr long kFirstPropertyDBID = 1000001;
// What the tool shows for an ID, or for a "Component:Property" text when the
// ID is below kFirstPropertyDBID.
std::string TranslateDatabaseID(long id, const std::string& text);

} // namespace talvane::shell
