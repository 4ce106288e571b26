// The rules for a project's files without a window: companion paths, the
// projects folder, the proposed name of a project made from a BDL file, the
// fields and checks of the project-from-BDL dialog and the database-ID
// tool's translation.
#include "talvane/services/ProjectFiles.h"

#include "common/ProgramSettings.h"
#include "common/testing/ScopedEnv.h"
#include "common/testing/TempDir.h"
#include "platform/corvane32/Corvane32.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace talvane::shell;
using talvane::testing::TempDir;

namespace {

// The paths here are plain text and no file is made, so the companion functions have to work from
// the characters of the path alone.
TEST(ProjectFiles, CompanionPaths)
{
    EXPECT_EQ(ProjectLogPath("/p/a.qv2"), "/p/a.qvl");
    EXPECT_EQ(ProjectLogPath("a.qv2"), "a.qvl");
    EXPECT_EQ(ProjectLogPath("a.qv"), ""); // 4 characters: no log
    // The extension is compared without regard to case but as a whole: ".INP" counts, while
    // ".inpx", which merely begins with it, does not.
    EXPECT_TRUE(IsBDLInputPath("/x/Office.INP"));
    EXPECT_FALSE(IsBDLInputPath("/x/Office.inpx"));
    EXPECT_TRUE(IsProjectPath("/x/a.QV2"));
    // The four characters of the extension are replaced, not added to: "a.qv2" becomes "a BDL
    // Read.log" and "a.inp" becomes "a.BDL". The upper case of ".BDL" matters where file names are
    // case-sensitive.
    EXPECT_EQ(BDLReadLogPath("/D/P/a.qv2"), "/D/P/a BDL Read.log");
    EXPECT_EQ(BDLListingPath("/D/P/a.inp"), "/D/P/a.BDL");
    const ProjectFileSet files = ProjectFilesFor("/X/p/p.qv2");
    EXPECT_EQ(files.project, "/X/p/p.qv2");
    EXPECT_EQ(files.log, "/X/p/p.qvl");
    EXPECT_EQ(files.bdlInput, "/X/p/p.inp");
    EXPECT_EQ(files.parametric, "/X/p/p.prd");
}

TEST(ProjectFiles, TheProjectsFolderIsTheSettingElseTheUsersDataFolder)
{
    TempDir dir("projfolder");
    // The settings are looked up beside the program path, so pointing it into the temporary folder
    // makes the talvane.INI written below the one that is read.
    talvane::common::OverrideProgramPath(dir.path() / "talvane");
    talvane::testing::ScopedEnv xdg("XDG_DATA_HOME", dir.folder() + "data");
    // This first file has a [paths] section but no ProjectPath, which is what sends
    // ProjectsFolder() to the user's data folder.
    dir.write("talvane.INI", "[paths]\nZEF2Path=engine/\n");
    EXPECT_EQ(ProjectsFolder(), dir.folder() + "data/talvane/Projects/");
    {
        // With XDG_DATA_HOME unset the folder is built from HOME and ".local/share", the default
        // of the XDG base directory rules.
        talvane::testing::ScopedEnv noXdg("XDG_DATA_HOME", std::nullopt);
        talvane::testing::ScopedEnv home("HOME", "/home/someone");
        EXPECT_EQ(ProjectsFolder(), "/home/someone/.local/share/talvane/Projects/");
    }
    // The file is rewritten between two calls, so a value remembered from the first read would
    // fail here. A relative setting is taken from the program's folder and gets a closing slash:
    // "Mine" becomes "<folder>Mine/". An absolute one, as below, stands as it is.
    dir.write("talvane.INI", "[paths]\nProjectPath=Mine\n");
    EXPECT_EQ(ProjectsFolder(), dir.folder() + "Mine/");
    dir.write("talvane.INI", "[paths]\nProjectPath=/srv/projects/\n");
    EXPECT_EQ(ProjectsFolder(), "/srv/projects/");
    // The override is set by a plain call and not by a scoped object, so it has to be replaced by
    // hand before the next test. The checks above are EXPECT and not ASSERT, so this line is
    // reached even when one of them fails.
    talvane::common::OverrideProgramPath({});
}

TEST(ProjectFiles, ProposedNamesCountPastTakenOnes)
{
    TempDir dir("proposed");
    // The proposal is the input file's base name. A name N counts as taken when the projects
    // folder holds N/N.qv2 or N/N.inp; where the input file itself lies plays no part.
    EXPECT_EQ(ProposedProjectName(dir.folder(), "/elsewhere/Office.inp"), "Office");
    dir.write("Office/Office.qv2", "");
    EXPECT_EQ(ProposedProjectName(dir.folder(), "/elsewhere/Office.inp"), "Office2");
    // An input file alone takes the name as well.
    dir.write("Office2/Office2.inp", "");
    EXPECT_EQ(ProposedProjectName(dir.folder(), "/elsewhere/Office.inp"), "Office3");
    // Past 999 the suffix keeps counting: no name is used untested.
    for (int n = 3; n <= 1000; ++n)
        dir.write("Office" + std::to_string(n) + "/Office" + std::to_string(n) + ".qv2", "");
    // "Office" and the suffixes 2 to 1000 are now taken, 2 by its input file alone, so the first
    // free name is Office1001.
    EXPECT_EQ(ProposedProjectName(dir.folder(), "/elsewhere/Office.inp"), "Office1001");
}

TEST(ProjectFiles, ProjectNamesAndFilesThatCannotNameAProject)
{
    // Each name fails for a reason of its own: empty, blank, path separators, two dots even inside
    // a word, a colon, a control character, or 45 characters of length. The name also becomes a
    // folder and file name, where these would change the path.
    for (const char* name : {"", "   ", "a/b", "..", "a..b", "C:x", "back\\slash", "tab\there",
             "a name much longer than thirty-two characters"})
        EXPECT_FALSE(ProjectNameProblem(name).empty()) << name;
    // An empty answer means the name is fine. Inner spaces and letters outside ASCII are allowed.
    for (const char* name : {"Office", "Office 2", "Büro"})
        EXPECT_EQ(ProjectNameProblem(name), "") << name;
    // These are paths relative to the projects folder. Refused are absolute paths, parent steps at
    // the start or in the middle, drive letters, empty path parts, another extension, and a base
    // name that is empty or blank.
    for (const char* file :
        {"", "/etc/x.qv2", "../x/x.qv2", "a/../b.qv2", "C:/x.qv2", "a//a.qv2", "a/a.inp", "a/.qv2", "a/ /a.qv2"})
        EXPECT_FALSE(ProjectFileProblem(file).empty()) << file;
    for (const char* file : {"a/a.qv2", "Sub/Office/Office.QV2", "x.qv2"})
        EXPECT_EQ(ProjectFileProblem(file), "") << file;
    // The path is well formed and 262 characters long (256 + 6), so length is the one thing left
    // to refuse it for.
    EXPECT_FALSE(ProjectFileProblem(std::string(256, 'a') + "/a.qv2").empty());
}

// Lays out a weather folder, an engine folder with a library and a source BDL file in a temporary
// folder. The projects folder is named but not made, so that a test can check that validating a
// form leaves it that way.
class BDLToProjectFormTest : public ::testing::Test
{
protected:
    BDLToProjectFormTest()
    {
        // This folder is given without a closing slash and the other two with one; the form has to
        // cope with both, and its messages show the slash added.
        folders.projects = dir.folder() + "Projects";
        folders.weather = dir.folder() + "Weather/";
        folders.engine = dir.folder() + "engine/";
        dir.write("Weather/CA_SACRAMENTO.bin", "w");
        // The file exists but its name has three characters, so a placeholder shown for it comes
        // from the length rule and not from a missing file.
        dir.write("Weather/abc", "w");
        dir.write("engine/Tlv_Lib.dat", "$LIBRARY-NAME User\n");
        source = dir.write("source/Office.inp", "TITLE LINE-1 *x* ..\nEND ..\n");
    }
    // Both default names exist on disk, so a test that changes one field knows that the check it
    // meets is about that field. Each call makes a new form, which works out its proposed name
    // from the disk at that moment.
    BDLToProjectForm form(const std::string& library = "Tlv_Lib.dat", const std::string& weather = "CA_SACRAMENTO.bin")
    {
        return BDLToProjectForm(source, folders, library, weather);
    }

    TempDir dir{"bdl2proj"};
    BDLToProjectForm::Folders folders;
    std::string source;
};

TEST_F(BDLToProjectFormTest, TheFieldsStartFromTheInputFileAndTheLastChoices)
{
    // Written before the form is made, because the proposed name is settled at construction:
    // Office is taken, so the form starts at Office2.
    dir.write("Projects/Office/Office.qv2", "");
    BDLToProjectForm f = form();
    EXPECT_EQ(f.projectName, "Office2");
    EXPECT_EQ(f.projectFile, "Office2/Office2.qv2");
    EXPECT_EQ(f.weatherFile, "CA_SACRAMENTO.bin");
    EXPECT_EQ(f.libraryFile, "Tlv_Lib.dat");
    EXPECT_EQ(f.ProjectPath(), dir.folder() + "Projects/Office2/Office2.qv2");
    // Names of 4 characters or files that are not there show the placeholders.
    f = form("none.dat", "abc");
    EXPECT_EQ(f.weatherFile, kWeatherPlaceholder);
    EXPECT_EQ(f.libraryFile, kLibraryPlaceholder);
    EXPECT_EQ(form("Tlv_Lib.dat", "gone.bin").weatherFile, kWeatherPlaceholder);
}

TEST_F(BDLToProjectFormTest, BrowsedFilesMustLieInTheirFolder)
{
    BDLToProjectForm f = form();
    const std::string before = f.projectFile;
    // A refused file comes back as a message and leaves the field as it was; an empty message
    // means that the file was taken.
    const std::string message = f.TakeBrowsedFile(BDLToProjectForm::kProjectFileField, "/tmp/Other/Other.qv2");
    EXPECT_EQ(
        message, "New project file must reside under the main projects directory.\n\n   " + folders.projects + "/");
    EXPECT_EQ(f.projectFile, before);
    // The folder part matches without regard to case, "PROJECTS" for "Projects", and the field
    // keeps just what follows it.
    EXPECT_EQ(f.TakeBrowsedFile(BDLToProjectForm::kProjectFileField, dir.folder() + "PROJECTS/Sub/New.qv2"), "");
    EXPECT_EQ(f.projectFile, "Sub/New.qv2");
    EXPECT_NE(f.TakeBrowsedFile(BDLToProjectForm::kWeatherField, "/w/x.bin").find("weather files directory"),
        std::string::npos);
    // Mine.dat was never written: browsing checks where a file lies, and whether it exists is left
    // to Validate().
    EXPECT_EQ(f.TakeBrowsedFile(BDLToProjectForm::kLibraryField, folders.engine + "Mine.dat"), "");
    EXPECT_EQ(f.libraryFile, "Mine.dat");
}

TEST_F(BDLToProjectFormTest, TypedFullPathsAreNeverPutBehindTheFolder)
{
    // A full path in the folder is checked as that file and kept as the rest
    // of the path, which the run finds in the folder.
    BDLToProjectForm f = form();
    f.weatherFile = folders.weather + "CA_SACRAMENTO.bin";
    f.libraryFile = folders.engine + "Tlv_Lib.dat";
    f.TakeTypedFiles();
    EXPECT_EQ(f.weatherFile, "CA_SACRAMENTO.bin");
    EXPECT_EQ(f.libraryFile, "Tlv_Lib.dat");
    EXPECT_EQ(f.Validate().kind, BDLToProjectForm::Check::kAccept);
    // One outside the folder is named as it stands: no "Weather//tmp/..."
    // path that is then not found.
    const std::string elsewhere = dir.write("elsewhere/Boston.bin", "w");
    f.weatherFile = elsewhere;
    f.TakeTypedFiles();
    EXPECT_EQ(f.weatherFile, elsewhere);
    // Boston.bin does exist, so the refusal is about its place. The folder check therefore has to
    // come before any message about a missing file.
    BDLToProjectForm::Check check = f.Validate();
    EXPECT_EQ(check.kind, BDLToProjectForm::Check::kRefuse);
    EXPECT_EQ(check.focus, BDLToProjectForm::kWeatherField);
    EXPECT_EQ(
        check.message, "Weather file must reside under the ZEF-2 weather files directory.\n\n   " + folders.weather);
    // The weather field is made good again first, because Validate() checks it before the library.
    // TakeTypedFiles() is not called this time, so Validate() has to judge the full path itself.
    f.weatherFile = "CA_SACRAMENTO.bin";
    f.libraryFile = dir.folder() + "elsewhere/Lib.dat";
    check = f.Validate();
    EXPECT_EQ(check.focus, BDLToProjectForm::kLibraryField);
    // rfind(text, 0) looks at position 0 alone, so a result of 0 means "starts with".
    EXPECT_EQ(check.message.rfind("User library file must reside", 0), 0u) << check.message;
}

// The folders are compared where they really are: a file reached through a
// symbolic link to the weather folder lies in it; a typed full project path
// is named as typed.
TEST_F(BDLToProjectFormTest, FoldersAreComparedByTheirRealPlaces)
{
    std::filesystem::create_directory_symlink(dir.folder() + "Weather", dir.folder() + "linked");
    BDLToProjectForm f = form();
    EXPECT_EQ(f.TakeBrowsedFile(BDLToProjectForm::kWeatherField, dir.folder() + "linked/CA_SACRAMENTO.bin"), "");
    EXPECT_EQ(f.weatherFile, "CA_SACRAMENTO.bin");
    f.weatherFile = dir.folder() + "linked/abc";
    f.TakeTypedFiles();
    EXPECT_EQ(f.weatherFile, "abc");

    // A valid weather file is needed here, or Validate() would stop at that field and never reach
    // the project file.
    f.weatherFile = "CA_SACRAMENTO.bin";
    f.projectFile = "/home/someone/x.qv2";
    const BDLToProjectForm::Check check = f.Validate();
    EXPECT_EQ(check.focus, BDLToProjectForm::kProjectFileField);
    EXPECT_EQ(check.message, "Illegal project file name.\n\n   /home/someone/x.qv2");
}

TEST_F(BDLToProjectFormTest, OkChecksInOrderAndMakesNothing)
{
    using Check = BDLToProjectForm::Check;
    struct Case
    {
        const char* what;
        std::function<void(BDLToProjectForm&)> change;
        Check::Kind kind;
        BDLToProjectForm::Field focus;
        const char* messageStart;
    };
    // Each row spoils one field of a form that is otherwise valid. The 130-character weather name
    // does not exist either, yet the length message is expected, so length is checked before
    // existence.
    const Case cases[] = {
        {"all good", [](BDLToProjectForm&) {}, Check::kAccept, BDLToProjectForm::kProjectFileField, ""},
        {"weather missing", [](BDLToProjectForm& f) { f.weatherFile = kWeatherPlaceholder; }, Check::kRefuse,
            BDLToProjectForm::kWeatherField, "Weather file not found."},
        {"weather too long", [](BDLToProjectForm& f) { f.weatherFile = std::string(130, 'w'); }, Check::kRefuse,
            BDLToProjectForm::kWeatherField, "Weather file cannot exceed 128 characters."},
        {"library missing", [](BDLToProjectForm& f) { f.libraryFile = "gone.dat"; }, Check::kRefuse,
            BDLToProjectForm::kLibraryField, "User Library file not found."},
        {"empty name", [](BDLToProjectForm& f) { f.projectName = ""; }, Check::kRefuse, BDLToProjectForm::kNameField,
            "A project needs a name."},
        {"blank name", [](BDLToProjectForm& f) { f.projectName = "   "; }, Check::kRefuse, BDLToProjectForm::kNameField,
            "A project needs a name."},
        {"name with a slash", [](BDLToProjectForm& f) { f.projectName = "a/b"; }, Check::kRefuse,
            BDLToProjectForm::kNameField, "A project name cannot contain"},
        {"file out of the folder", [](BDLToProjectForm& f) { f.projectFile = "../../etc/x.qv2"; }, Check::kRefuse,
            BDLToProjectForm::kProjectFileField, "Illegal project file name."},
        {"absolute file", [](BDLToProjectForm& f) { f.projectFile = "/tmp/x/x.qv2"; }, Check::kRefuse,
            BDLToProjectForm::kProjectFileField, "Illegal project file name."},
        {"colon", [](BDLToProjectForm& f) { f.projectFile = "C:x/x.qv2"; }, Check::kRefuse,
            BDLToProjectForm::kProjectFileField, "Illegal project file name."},
        {"file too long", [](BDLToProjectForm& f) { f.projectFile = std::string(120, 'p') + "/p.qv2"; }, Check::kRefuse,
            BDLToProjectForm::kProjectFileField, "Project file cannot exceed 128 characters."},
    };
    for (const Case& c : cases) {
        BDLToProjectForm f = form();
        c.change(f);
        const Check check = f.Validate();
        EXPECT_EQ(check.kind, c.kind) << c.what;
        EXPECT_EQ(check.focus, c.focus) << c.what;
        // The expected text is compared as a beginning, so the empty text of the accepted row
        // matches whatever message comes back.
        EXPECT_EQ(check.message.rfind(c.messageStart, 0), 0u) << c.what << ": " << check.message;
    }
    // No check made a folder.
    EXPECT_FALSE(fs::exists(folders.projects));
}

TEST_F(BDLToProjectFormTest, ReplacingExistingFilesIsAskedAndTheSourceIsNoOtherFile)
{
    BDLToProjectForm f = form();
    const std::string project = f.ProjectPath();
    // Cutting four characters takes off ".qv2", which gives the input file that would be written
    // beside the project.
    const std::string input = project.substr(0, project.size() - 4) + ".inp";
    dir.write("Projects/" + f.projectFile, "");
    // Validate() looks at the disk on each call. The three calls meet the project alone, then both
    // files, then the input file alone, and each case has its own wording.
    auto check = f.Validate();
    EXPECT_EQ(check.kind, BDLToProjectForm::Check::kAskReplace);
    EXPECT_EQ(check.message, "Do you want to replace the existing Project file?\n\n   " + project);
    dir.write("Projects/Office/Office.inp", "");
    check = f.Validate();
    EXPECT_EQ(check.message,
        "Do you want to replace the existing Project and BDL Input files?\n\n   " + project + "\n   " + input);
    fs::remove(project);
    EXPECT_EQ(f.Validate().message, "Do you want to replace the existing BDL Input file?\n\n   " + input);
    // The source BDL file itself is not "an existing input file".
    BDLToProjectForm own(input, folders, "Tlv_Lib.dat", "CA_SACRAMENTO.bin");
    // Office.inp still exists, so the form would propose Office2. Name and file are set by hand to
    // make the project's input file the same file as the source.
    own.projectName = "Office";
    own.projectFile = "Office/Office.qv2";
    EXPECT_EQ(own.Validate().kind, BDLToProjectForm::Check::kAccept);
}

TEST(DatabaseIDTool, TranslatesBothWays)
{
    EXPECT_EQ(TranslateDatabaseID(0, ""), "<invalid input>");
    // An ASSERT, because the lookups below need the open database.
    ASSERT_NE(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 0);
    // The ID is asked for rather than written as a number, so the test does not depend on how the
    // database numbers its properties.
    const long id = BDX_GetDatabaseID("InterfaceMode", BDX_GetDBComponentID("Project"), 0, 0);
    ASSERT_GT(id, kFirstPropertyDBID);
    EXPECT_EQ(TranslateDatabaseID(0, "Project:InterfaceMode"), std::to_string(id));
    // Both arguments are given here, and the answer is the error for the text: the ID 12 does not
    // stand in for a name that is not found.
    EXPECT_EQ(TranslateDatabaseID(12, "Project:NoSuchThing"), "<error translating Comp:Prop>");
    EXPECT_EQ(TranslateDatabaseID(id, ""), "Project:InterfaceMode");
    EXPECT_EQ(TranslateDatabaseID(99999999, "ignored"), "<error translating DBID>");
    BDX_CloseCorvane();
}

} // namespace
