/*
 * Creates, opens, imports and saves the document's project. Both a new and an opened project load
 * the rule set, fill the building database, register the user library and then read the BDL input
 * into the model; a bare BDL input is first made into a project and then opened like one. Saves
 * pass from DoSave through OnSaveDocument and SaveProject to WriteProjectFiles, which stages files
 * beside their targets before renaming them. The path, lock, read-only flag and modified flag
 * describe one project together, so code that changes one has to keep the others in step.
 */
#include "talvane/shell/QV2Doc.h"

#include "common/AtomicFile.h"
#include "common/FileFunctions.h"
#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/StringFormat.h"
#include "modax/BdlWriter.h"
#include "modax/LibraryLinks.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/pravik32/Pravik32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/GlobalIDs.h"
#include "talvane/services/VersionText.h"
#include "talvane/shell/DlgBDLToProject.h"
#include "talvane/shell/FilePrompts.h"
#include "talvane/shell/FrameDefinitions.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/uikit/WindowMessage.h"

#include <QTimer>

#include "talvane/shell/QV2DocPrivate.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

using namespace talvane::shell;
using namespace talvane::shell::docdetail;
using talvane::common::FolderWritable;
using talvane::common::LockFilePath;
using talvane::common::ProjectLock;

using talvane::common::FormatDataText;

namespace {

// Where a save puts a file before it takes the place of the old one.
constexpr const char* kStagedSuffix = ".talvane-saving";

// ---- What opening a project checks and repairs ----

// The element of a property, for values kept per element (the building
// database numbers element i of a property as its ID plus i).
long elementID(long property, int element) { return property > 0 ? property + element : 0; }

// Fails before reading when the property has no ID, its type is unknown or the element lies past
// its value count. That bound matters because element IDs are plain sums: an element too far would
// address some other property. Callers pass elements from 0 up.
bool readIntElement(long property, int element, int objectIndex, int& value)
{
    const BDPropertyType* type = property > 0 ? BDX_GetPropertyTypeFromDBID(property, nullptr) : nullptr;
    if (!type || element >= type->numValues)
        return false;
    return readInt(elementID(property, element), value, objectIndex);
}

// Status 7 is what counts as entered by the user; the upgrade of older files in OpenProject tests
// for the same value.
bool userDefined(long property, int element, int objectIndex)
{
    const BDPropertyType* type = property > 0 ? BDX_GetPropertyTypeFromDBID(property, nullptr) : nullptr;
    return type && element < type->numValues &&
        BDX_GetBDDataStatus(elementID(property, element), objectIndex, 0, nullptr) == 7;
}

// The files a project names that the project read did not find: those the
// project cannot do without get one message each kind (the weather file and
// the library are checked where they are used). The reader reports up to
// 100 of them, each with its property element, object and file name.
void reportMissingFiles(const long (&ids)[100], const int (&objects)[100], const std::string (&names)[100])
{
    const CorvaneIDs& c = GlobalIDs().corvane;
    bool rules = false;
    std::string electric, gas;
    std::vector<std::pair<int, int>> glazing; // (glass number, entry)
    // Tells whether an ID is one of a property's elements: for a property at 700 with 3 elements,
    // 700 to 702 match and 703 does not. The test for a positive property keeps one without an ID
    // from matching.
    const auto within = [](long id, long property, int elements) {
        return property > 0 && id >= property && id < property + elements;
    };
    for (int i = 0; i < 100; ++i) {
        const long id = ids[i];
        // Unused slots hold 0, as the caller clears the array before the read. The loop skips them
        // instead of stopping, so gaps between entries do no harm.
        if (id <= 0)
            continue;
        int flag = 0;
        // Tested before the check for an empty name, so missing compliance rules are reported even
        // when the entry carries no file name; the other kinds need a name to show.
        if (id == c.Project_ComplianceRules) {
            rules = true;
        } else if (names[i].empty()) {
            continue;
        } else if (id == c.MainWiz_ElecRate) {
            // A missing rate file matters when the utility value of the same object can be read
            // and is 0. A later entry replaces an earlier one, so the message names one electric
            // and one gas file at most.
            if (readInt(c.MainWiz_ElecUtility, flag, objects[i]) && flag == 0)
                electric = names[i];
        } else if (id == c.MainWiz_GasRate) {
            if (readInt(c.MainWiz_GasUtility, flag, objects[i]) && flag == 0)
                gas = names[i];
        } else {
            // A glazing report file counts when its category says "from a
            // report file" (98).
            int number = 0;
            // The number packs the kind of glass and its place into one value: 1 to 3 for windows,
            // 101 to 103 for doors, 201 for the skylight. The second door file has element 1 and
            // gets 102, which the message below turns back into "Door" and "2".
            long category = 0;
            int element = 0;
            if (within(id, c.ShellWiz_GTC_WindowFile, 3)) {
                element = static_cast<int>(id - c.ShellWiz_GTC_WindowFile);
                category = c.ShellWiz_GTCCategory;
                number = 1 + element;
            } else if (within(id, c.ShellWiz_DGTC_WindowFile, 3)) {
                element = static_cast<int>(id - c.ShellWiz_DGTC_WindowFile);
                category = c.ShellWiz_DGTCCategory;
                number = 101 + element;
            } else if (id == c.ShellWiz_GlazingType) {
                category = c.ShellWiz_GlazingCategory;
                number = 201;
            }
            // The category is read at the same element as the file, since each glass has its own.
            // A number still at 0 means the entry is some other property, which goes unreported
            // here.
            if (number > 0 && readIntElement(category, element, objects[i], flag) && flag == 98)
                glazing.emplace_back(number, i);
        }
    }
    const auto show = [](const std::string& text) {
        ShowMessageBox(text, kProgramTitle, mbox::kOk | mbox::kIconError);
    };
    if (rules)
        show(uiString(10, 108));
    if (!electric.empty() || !gas.empty()) {
        // With one of the two missing, the other string is empty, so electric + gas is simply the
        // name that is there.
        const std::string text = !electric.empty() && !gas.empty()
            ? FormatDataText(uiString(10, 222), {electric, gas})
            : FormatDataText(uiString(10, 221), {electric.empty() ? "Gas" : "Electric", electric + gas});
        show(text + uiString(10, 223));
    }
    if (!glazing.empty()) {
        std::string text = uiString(10, 224);
        // The shell's name is added to each line only when there are several shells to tell apart.
        const bool oneShell = objectCount(c.ShellWiz) <= 1;
        for (const auto& [number, i] : glazing) {
            // The largest range is tested first, because the skylight's 201 is above 100 as well
            // and would otherwise be called a door.
            const char* kind = number > 200 ? "Skylight" : number > 100 ? "Door" : "Window";
            const std::string n = std::to_string(number > 200 ? number - 200 : number > 100 ? number - 100 : number);
            if (oneShell) {
                text += FormatDataText(uiString(10, 226), {kind, n, names[i]});
            } else {
                std::string shell;
                readText(c.ShellWiz_Name, shell, objects[i]);
                text += FormatDataText(uiString(10, 225), {shell, kind, n, names[i]});
            }
        }
        show(text + uiString(10, 223));
    }
}

// Every EEM run has a second run it is linked with both ways. Projects with
// fewer second runs than runs get a new second run for each run; the first
// that cannot be made stops the linking with a message. Returns the number
// of pairs linked.
int linkEEMRuns()
{
    const CorvaneIDs& c = GlobalIDs().corvane;
    const int runs = objectCount(c.EEMRun);
    // Also ends the work for a project without runs, where 0 second runs already match 0 runs.
    if (c.EEMRun <= 0 || c.EEMRun2 <= 0 || objectCount(c.EEMRun2) >= runs)
        return 0;
    int linked = 0;
    for (int i = 0; i < runs; ++i) {
        BDObject* run = BDX_GetObject(c.EEMRun, nullptr, i, 0, 0);
        std::string name;
        BDObject* second = nullptr;
        // A run that is not found or a name that cannot be made leaves second null, so these
        // failures and a failed creation share the one message below.
        if (run && BDX_GetDefaultComponentName(c.EEMRun2, name, 0, 0, 0, 0, 0) > 0)
            second = BDX_CreateObject(c.EEMRun2, name.c_str(), nullptr, 0, 0, 0, 0, 0, 0);
        if (!second) {
            ShowMessageBox(uiString(12, 15), kProgramTitle, mbox::kOk | mbox::kIconError);
            break;
        }
        BDX_SetActiveObjectIndex(c.EEMRun, i, 0, 0);
        // The index is asked for, not taken to be i: the project may already hold some second
        // runs, so the new object's place need not match its run's.
        const int secondIndex = BDX_GetObjectIndex(c.EEMRun2, second, 0);
        // The link is stored on both sides, the run naming its second run and the second run
        // naming its main run, each at its own object's index.
        BDX_SetBDDataObject(c.EEMRun_SecondaryRun, second, i, 7);
        BDX_SetBDDataObject(c.EEMRun2_MainRun, run, secondIndex, 7);
        // Pairs linked before a failure stay linked; the loop takes nothing back.
        ++linked;
    }
    return linked;
}

// Project files before version 4 kept window heights, sill heights, frame
// widths and glass percentages that this version works out anew: a project
// with such user-defined values of glass in use gets one message saying
// whose values they are.
void reportOldGlassData()
{
    const CorvaneIDs& c = GlobalIDs().corvane;
    // Looks through the three glass places of each object of a component and stops at the first
    // user-defined value, since the message needs to know only that there is one.
    const auto anyUserValue = [](short component, long category, std::initializer_list<long> properties) {
        for (int o = 0; o < objectCount(component); ++o)
            for (int glass = 0; glass < 3; ++glass) {
                int kind = 0;
                // A category that cannot be read or is 0 or less marks glass that is not in use;
                // values left over there do not cause the message.
                if (!readIntElement(category, glass, o, kind) || kind <= 0)
                    continue;
                for (long property : properties)
                    if (userDefined(property, glass, o))
                        return true;
            }
        return false;
    };
    const bool shell = anyUserValue(c.ShellWiz, c.ShellWiz_GTCCategory,
        {c.ShellWiz_WindowHeight, c.ShellWiz_WinSillHeight, c.ShellWiz_WinFrameWidth, c.ShellWiz_PercentGlass1,
            c.ShellWiz_PercentGlass2, c.ShellWiz_PercentGlass3, c.ShellWiz_PercentGlass4, c.ShellWiz_PercentGlass5});
    // Asked even when the shells already gave a result, because the message differs for shells,
    // runs or both. The runs' list has no frame width.
    const bool runs = anyUserValue(c.EEMRun, c.EEMRun_GTCCategory,
        {c.EEMRun_WindowHeight, c.EEMRun_WinSillHeight, c.EEMRun_PercentGlass1, c.EEMRun_PercentGlass2,
            c.EEMRun_PercentGlass3, c.EEMRun_PercentGlass4, c.EEMRun_PercentGlass5});
    if (!shell && !runs)
        return;
    // String 37 is for shells and runs together, 35 for shells alone and 36 for runs alone. The
    // case of neither has returned above.
    std::string text = uiString(12, 27) +
        uiString(12,
            shell && runs ? 37
                : shell   ? 35
                          : 36) +
        uiString(12, 28) + uiString(12, 29) + kProgramTitle;
    for (int index = 30; index <= 34; ++index)
        text += uiString(12, index);
    ShowMessageBox(text, kProgramTitle, mbox::kOk | mbox::kIconError);
}

// Stores what every new project starts with: the units, the product code.
void storeProgramValues()
{
    // Used for new projects and for those made from a BDL input. Without an application object
    // both units fall back to 0, the same fallback OpenProject uses when it compares units.
    const CorvaneIDs& ids = GlobalIDs().corvane;
    CQV2App* app = GetQV2App();
    writeInt(ids.Project_InputUnitsType, app ? app->BDLInputUnitsType() : 0);
    writeInt(ids.Project_OutputUnitsType, app ? app->BDLOutputUnitsType() : 0);
    writeInt(ids.Project_ProductCode, CQV2App::kProductCode);
}

// Does nothing without a loaded rule set, so LoadRulesetFile has to run earlier, as it does in
// both callers.
void evaluateOpenOrNewRules()
{
    if (pravik::IsRuleSetLoaded())
        RuleProcEvalList("OpenOrNewProject", 0, 0, -1, nullptr, nullptr);
}

// The library file of a project without one: the program's default.
void defaultLibraryFile()
{
    // Has to run before LoadUserLibrary, which takes its file name from this property. A library
    // the project already names is kept.
    const CorvaneIDs& ids = GlobalIDs().corvane;
    if (!isSet(ids.Project_LibraryFile))
        writeText(ids.Project_LibraryFile, kDefaultLibraryFile);
}

// A project name that names no project of the projects folder yet.
std::string uniqueProjectName()
{
    // Counts up from 1 to the first free number: with folders "Project 1" and "Project 2" present,
    // and no object called "Project 3", the result is "Project 3". A name held by an object in the
    // database counts as taken too.
    const std::string folder = ProjectsFolder();
    std::error_code ec;
    for (int n = 1;; ++n) {
        const std::string name = "Project " + std::to_string(n);
        if (!fs::exists(folder + name, ec) &&
            !BDX_GetObjectByName(GlobalIDs().corvane.Project, nullptr, name.c_str(), 0, 0, 0))
            return name;
    }
}

bool makeFolder(const std::string& folder)
{
    std::error_code ec;
    if (fs::is_directory(folder, ec))
        return true;
    fs::create_directories(folder, ec);
    // Success is judged by the folder being there, not by the error code, so a folder that
    // something else made in the meantime counts as well.
    if (!fs::is_directory(folder, ec)) {
        ShowMessageBox("Error creating directory: " + folder, kProgramTitle, mbox::kOk | mbox::kIconError);
        return false;
    }
    return true;
}

// The files a BDL input reads beside it: the relative files its ##include
// lines name and the user library "user.lib". A project made from the input
// gets copies of those its folder lacks; the result names each file that
// could not be copied (empty when all were).
std::string copyCompanionFiles(const std::string& sourceInput, const std::string& targetFolder)
{
    const std::string sourceFolder = FolderOf(talvane::common::ToPosixPath(sourceInput));
    // The user library heads the list because no ##include line needs to name it. An input that
    // cannot be opened leaves it as the one candidate.
    std::vector<std::string> names{"user.lib"};
    std::ifstream in(sourceInput, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        const auto start = line.find_first_not_of(" \t");
        // The npos test has to come first: compare would throw for a start past the end of the
        // line. The 9 is the length of "##include", which is matched in lower case and may be
        // indented.
        if (start == std::string::npos || line.compare(start, 9, "##include") != 0)
            continue;
        std::string name = line.substr(start + 9);
        const auto first = name.find_first_not_of(" \t\"");
        const auto last = name.find_last_not_of(" \t\r\"");
        // Strips blanks and quotes, and the carriage return that binary reading leaves at the end
        // of the line. A rest of [ "wall.inc"] plus a carriage return has first at 2 and last at
        // 9, and substr(2, 8) gives wall.inc.
        name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
        name = talvane::common::ToPosixPath(name);
        // Absolute names are read where they are; names that climb out of the
        // input's folder stay where they are as well.
        if (!name.empty() && name.front() != '/' && name.find("..") == std::string::npos)
            names.push_back(name);
    }
    std::string missed;
    std::error_code ec;
    for (const std::string& name : names) {
        const std::string from = sourceFolder + name;
        const std::string to = targetFolder + name;
        // A source that does not exist is passed over without being reported, and a file already
        // in the target folder is kept, not overwritten.
        if (!FileExists(from) || fs::exists(to, ec) || sameFile(from, to))
            continue;
        // An included name may hold a subfolder: for "lib/walls.inc" the folder lib has to exist
        // under the target before the copy.
        fs::create_directories(fs::path(to).parent_path(), ec);
        if (!fs::copy_file(from, to, ec))
            missed += "\n   " + from;
    }
    return missed;
}
} // namespace

// ---- New project ----

bool CQV2Doc::OnNewDocument()
{
    CQV2App* app = GetQV2App();
    // The old project's state is cleared before the start-up test below, so the document without a
    // project also begins untitled, unlocked and writable.
    DeleteContents();
    m_parametricRuns.Free();
    m_pathName.clear();
    m_logPath.clear();
    m_title = "Untitled";
    m_modified = false;
    m_lock.Release();
    m_readOnly = false;
    // The first new document of start-up makes no project.
    if (!startupComplete())
        return true;
    // Noted before the call and reset after it, because InitializeProjectAndBDLData reads the kind
    // itself. The reset keeps the next new document from starting the wizard again.
    const bool wizard = app && app->NewProjectKind() == kNewProjectWizard;
    const int stop = InitializeProjectAndBDLData({}, {}, false);
    if (app)
        app->SetNewProjectKind(kNewProjectNone);
    CMainFrame* frame = mainFrame();
    if (!frame)
        return true;
    if (stop) {
        // The close waits for the event loop, so the frame does not go away while this method and
        // its callers are still running. The frame as context cancels the call if it is destroyed
        // first.
        QTimer::singleShot(0, frame, [frame] { frame->close(); });
    } else if (wizard) {
        // In this case no project has been made yet; the posted message lets the wizard start
        // after this method has returned.
        talvane::PostMessage(frame, kMsgStartNewWizardProject, 0, app ? app->WizardChoice() : -1);
    } else {
        m_2dBuilt = false;
        m_3dBuilt = false;
        frame->SetInterfaceMode(-1, -1, true);
        frame->ActivateProjectTab(nullptr);
    }
    return true;
}

// Makes the one project of the database and starts an empty model for it. An empty name gets a
// unique one and an empty directory a folder of that name under the projects folder. A nonzero
// result means the program should end; a project that could not be created gives a message and 0.
// With quiet set, read errors are not shown and the wizard is not left to make the project.
int CQV2Doc::InitializeProjectAndBDLData(const std::string& name, const std::string& directory, bool quiet)
{
    WaitCursor wait;
    CQV2App* app = GetQV2App();
    m_wizardType = -1;
    m_wizardName.clear();
    const CorvaneIDs& ids = GlobalIDs().corvane;

    LoadRulesetFile();
    FillGlazingReportLists();

    if (app && app->NewProjectKind() == kNewProjectWizard && !quiet)
        return 0; // the wizard makes the project

    // The building database holds one project: the one made here.
    BDX_DeleteAllObjects(-1, 1);
    // Chosen after the database is emptied, since uniqueProjectName also avoids the names of
    // objects still in it.
    const std::string projectName = name.empty() ? uniqueProjectName() : name;
    if (ids.Project <= 0 || !BDX_CreateObject(ids.Project, projectName.c_str(), nullptr, 0, 1, 1, 0, 0, 0)) {
        ShowMessageBox(uiString(12, 6), kProgramTitle, mbox::kOk | mbox::kIconError);
        return 0;
    }
    storeProgramValues();
    writeText(ids.Project_Name, projectName);
    // The rules run when the project has its name and units. The library default follows them, so
    // a file name set by then stands.
    evaluateOpenOrNewRules();
    defaultLibraryFile();
    // The wizard kind gets this far in a quiet call alone; the others returned near the top. Mode
    // 0 goes with the wizard allowed, mode 1 with it not.
    const bool wizard = app && app->NewProjectKind() == kNewProjectWizard;
    writeInt(ids.Project_InterfaceMode, wizard ? 0 : 1);
    writeInt(ids.Project_AllowWizard, wizard ? 1 : 0);
    // Nobody has changed the new project yet: closing it asks nothing.
    m_modified = false;

    std::string folder =
        directory.empty() ? ProjectsFolder() + projectName + "/" : talvane::common::ToPosixPath(directory);
    // File paths are made by plain joining, so the slash is needed: "/work/Tower" becomes
    // "/work/Tower/" and the project "/work/Tower/Tower.qv2". back() may not be called on an empty
    // string, hence the first test.
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    makeFolder(folder);
    m_lock.Release();
    m_readOnly = false;
    m_lock.Take(folder + projectName + ".qv2");
    // The path has to be set before the read below, which is given no project path and takes its
    // folder and file names from m_pathName.
    SetPathName(folder + projectName + ".qv2", false);

    int stop = 0;
    if (LoadUserLibrary()) {
        statusText(uiString(12, 7));
        // With noFile true the reader starts an empty model under this project's names. The return
        // value says whether to end the program; the reader's own result goes into
        // m_bdlReadResult.
        stop = ReadBDLInputFile(app ? app->BDLInputUnitsType() : 0, true, nullptr, false, 1, -1, -1);
        if (stop)
            return stop;
    }
    if (!m_logPath.empty())
        BDX_WriteLogFile(uiString(12, 8).c_str(), m_logPath.c_str(), 0, 0);
    // Tests for more than 0 because a negative result is a failure of the reader and not a number
    // of errors.
    if (m_bdlReadResult > 0 && !quiet)
        ShowBDLErrors();
    statusText({});
    return 0;
}

// Windows and doors offer the same list, built from the text files of the import folder. It is
// refilled for each new or opened project, so a changed folder shows without a restart.
void CQV2Doc::FillGlazingReportLists()
{
    const CorvaneIDs& ids = GlobalIDs().corvane;
    const std::string folder = GetINIString("paths", "WindowImportPath", nullptr, true);
    for (long id : {ids.ShellWiz_DGTC_WindowFile, ids.ShellWiz_GTC_WindowFile})
        if (id > 0)
            SetSymbolListFromFiles(id, 98, 98, folder, "*.txt", "- select Glazer4/5 Report file -");
}

// ---- Open ----

bool CQV2Doc::OnOpenDocument(const std::string& path)
{
    if (!IsBDLInputPath(path) && !IsProjectPath(path)) {
        ShowMessageBox(uiString(12, 12), kProgramTitle, mbox::kOk | mbox::kIconError);
        return false;
    }
    if (!FileExists(path)) {
        ShowMessageBox("The file cannot be opened:\n   " + path, kProgramTitle, mbox::kOk | mbox::kIconError);
        return false;
    }
    // OpenProject gives 1 for a project that was read and 0 for a refusal, a cancelled dialog or a
    // failed read, so comparing with 1 covers them together.
    return OpenProject(path, true, true, 0, true, true, -1, -1) == 1;
}

// Opens a project file, or makes a project of a BDL input first and opens that. For a project
// path, the document's lock, path and contents are replaced only after the project file has been
// read. The re-open between parametric runs passes readParametric false, which keeps the runs in
// memory. Returns 1 when the model was read, 0 otherwise.
int CQV2Doc::OpenProject(const std::string& pathIn, bool refreshFrame, bool, int readerFlag, bool readParametric,
    bool checkRates, int waitAfterErrors, int waitAfterWarnings)
{
    (void)checkRates;
    std::string path = talvane::common::ToPosixPath(pathIn);
    if (path.empty())
        return 0;
    CQV2App* app = GetQV2App();
    CMainFrame* frame = mainFrame();

    if (frame && path.size() > 4 && IsBDLInputPath(path)) {
        // Shared way out when the import is cancelled or fails: the document becomes untitled and
        // the file prompt comes up again. The timer lets this call return first, so repeated
        // cancelling does not nest one open inside another.
        const auto abandon = [&] {
            SetPathName(kUntitledPath, false);
            if (app) {
                app->SetNewProjectKind(kNewProjectNone);
                QTimer::singleShot(0, app, [app] { app->OnFileOpen(); });
            }
            return 0;
        };
        if (FileExists(WithExtension(path, ".qv2")) &&
            ShowMessageBox("A corresponding project file already exists for this BDL input.\n\nPress 'OK' to create a "
                           "new project based on this BDL input file, or\n'Cancel' to select another file to open.",
                kProgramTitle, mbox::kOkCancel | mbox::kIconQuestion) != reply::kOk)
            return abandon();
        CDlgBDLToProject dialog(frame, path);
        if (dialog.DoModal() != reply::kOk)
            return abandon();
        const BDLToProjectForm& form = dialog.Form();
        BDLToProjectChoice choice;
        choice.projectsFolder = form.folders().projects;
        choice.projectFile = form.projectFile;
        choice.projectName = form.projectName;
        choice.libraryFile = form.libraryFile;
        choice.weatherFile = form.weatherFile;
        choice.sourceBDLFile = path;
        if (!CreateProjectFromBDL(choice))
            return abandon();
        // From here on this is an ordinary open: CreateProjectFromBDL has put the project file and
        // its .inp input in place, which the checks below ask for.
        path = choice.projectsFolder + choice.projectFile;
        SetPathName(path, true);
    }

    WaitCursor wait;
    if (!IsProjectPath(path)) {
        ShowMessageBox(uiString(12, 12), kProgramTitle, mbox::kOk | mbox::kIconError);
        return 0;
    }
    // A project without its BDL input opens nothing: reading it would start
    // an empty model, and the next save would write it over the lost input.
    const std::string input = WithExtension(path, ".inp");
    if (!FileExists(input)) {
        ShowMessageBox("The project's BDL input file is missing, so the project was not opened:\n   " + input,
            kProgramTitle, mbox::kOk | mbox::kIconError);
        return 0;
    }

    // The project is locked before anything of it is read: a project another
    // instance holds opens read-only or not at all.
    ProjectLock lock;
    bool readOnly = false;
    // The lock files are compared, since they are what is held. When this document already holds
    // the lock, it is neither taken again nor replaced after the read, and m_readOnly stays as it
    // was.
    const bool ownLock = m_lock.Held() && m_lock.LockFile() == LockFilePath(path);
    if (ownLock)
        readOnly = false; // the re-open of this project (between parametric runs)
    else if (!LockForOpen(path, lock, readOnly))
        return 0;

    const CorvaneIDs& ids = GlobalIDs().corvane;
    LoadRulesetFile();
    FillGlazingReportLists();
    m_wizardType = -1;
    m_wizardName.clear();
    statusText(uiString(12, 13));

    // An ID of 0 marks an unused slot for reportMissingFiles. The size 100 also stands in the call
    // below and in that function's parameter types, so the three have to change together.
    long missingIDs[100] = {};
    int missingObjects[100];
    std::fill(std::begin(missingObjects), std::end(missingObjects), -1);
    std::string missingNames[100];
    // The new lock is still in a local variable here, so a file that cannot be read leaves the
    // document's own lock untouched.
    if (!BDX_ReadProjectFile(path.c_str(), 1, readerFlag, 0, ".qvl", 0, ids.Project_CorvaneVersion, 100, missingIDs, 0,
            Version5ComponentRenames(), Version5PropertyMoves(), 0, missingObjects, missingNames)) {
        statusText({});
        ShowMessageBox("The project file could not be read:\n   " + corvane::LastError(), kProgramTitle,
            mbox::kOk | mbox::kIconError);
        return 0;
    }
    // Comes after the read so that a failed one does not cost the document its contents.
    DeleteContents();
    // The re-open between parametric runs keeps the runs it is applying.
    if (readParametric)
        m_parametricRuns.Free();
    if (!ownLock) {
        m_lock = std::move(lock);
        m_readOnly = readOnly;
    }
    SetPathName(path, false);
    m_modified = false;

    // Units.
    const int programUnits = app ? app->BDLInputUnitsType() : 0;
    int units = 0;
    bool unitsDiffer = false;
    // A project without stored units takes the program's and so cannot differ from them. One that
    // stores 1 under a program set to 0 is refused below, before its BDL input is read.
    if (!readInt(ids.Project_InputUnitsType, units))
        writeInt(ids.Project_InputUnitsType, programUnits);
    else
        unitsDiffer = units != programUnits;
    if (!isSet(ids.Project_OutputUnitsType))
        writeInt(ids.Project_OutputUnitsType, app ? app->BDLOutputUnitsType() : 0);
    if (unitsDiffer) {
        statusText({});
        ShowMessageBox(uiString(12, 21), kProgramTitle, mbox::kOk | mbox::kIconError);
        return 0;
    }

    reportMissingFiles(missingIDs, missingObjects, missingNames);

    statusText(uiString(12, 14));
    // The rules and the library default come before LoadUserLibrary further down, which needs the
    // project's library file to be settled.
    evaluateOpenOrNewRules();
    defaultLibraryFile();
    linkEEMRuns();

    // The interface mode of projects that lack it.
    if (!isSet(ids.Project_InterfaceMode) || !isSet(ids.Project_AllowWizard)) {
        // A project with wizard data gets mode 0 and the wizard allowed, the others mode 1 and not
        // allowed, the same pairs a new project gets. A value that is already set is kept.
        const bool hasWizard = objectCount(ids.MainWiz) > 0;
        if (!isSet(ids.Project_InterfaceMode))
            writeInt(ids.Project_InterfaceMode, hasWizard ? 0 : 1);
        if (!isSet(ids.Project_AllowWizard))
            writeInt(ids.Project_AllowWizard, hasWizard ? 1 : 0);
        // The values filled in exist only in memory; the flag makes closing offer to save them.
        m_modified = true;
    }

    // Wizard passes: each ends with the database's fix of user symbols that
    // share a text; another follows while it fixes some, 49 at most.
    m_wizardPasses = 0;
    const SymbolFixer& fixer = symbolFixer();
    while (m_wizardPasses < kMaxWizardPasses) {
        ++m_wizardPasses;
        // The wizard's type and name are read in the first pass alone; the later ones just repeat
        // the fix.
        if (m_wizardPasses == 1 && objectCount(ids.MainWiz) > 0) {
            readInt(ids.MainWiz_WizardType, m_wizardType);
            readText(ids.Project_Name, m_wizardName);
        }
        const int fixes = fixer ? fixer() : BDX_CheckAndFixUserSymbolsWithDuplicateStrings();
        // m_wizardPasses ends as the number of passes made: if the first two fix something and the
        // third finds nothing, it is 3.
        if (fixes <= 0)
            break;
    }

    int result = 0;
    int stop = 0;
    if (LoadUserLibrary()) {
        statusText(uiString(12, 16));
        // Two results come back: stop asks to end the program, while m_bdlReadResult holds the
        // error count, or a negative value when there was no complete read.
        stop = ReadBDLInputFile(programUnits, false, path.c_str(), false, 1, waitAfterErrors, waitAfterWarnings);
        if (!stop && m_bdlReadResult < 0) {
            // An aborted read, or one that could not start, leaves the model
            // of before: it is not this project's, so the project is not
            // opened (a save would write that model as this project's input).
            statusText({});
            ShowMessageBox(std::string(m_bdlReadResult == kTamselReadAborted
                                   ? "The BDL input was not read to its end (the read was aborted)"
                                   : "The BDL input could not be read") +
                    ", so the project was not opened:\n   " + WithExtension(path, ".inp"),
                kProgramTitle, mbox::kOk | mbox::kIconError);
            // Takes back what the open has set up so far. With no path left, a plain Save asks for
            // a name instead of writing to this project, and releasing the lock frees the project
            // for other instances.
            BDX_DeleteAllObjects(-1, 1);
            m_pathName.clear();
            m_logPath.clear();
            m_title = "Untitled";
            m_modified = false;
            m_lock.Release();
            m_readOnly = false;
            ShowWindowTitle();
            emit projectChanged();
            return 0;
        }
        if (!stop) {
            statusText(uiString(12, 17));
            ResetActiveBDLReferences(true);
            result = 1;
            m_2dBuilt = false;
            m_3dBuilt = false;
            // Upgrades of older project files.
            int version = 0;
            // A project without a version counts as 0 and goes through both upgrades. The value
            // has to be read before the current version is stored over it below.
            if (!readInt(ids.Project_CorvaneVersion, version))
                version = 0;
            if (version < 4)
                reportOldGlassData();
            if (version < 5) {
                // Sizes the user entered now need a flag saying so. At most two objects are looked
                // at; with one, just index 0. For the boiler, either of the two values is enough
                // to set the flag.
                for (int i = 0; i < std::min(2, objectCount(ids.PrimWiz)); ++i) {
                    if (BDX_GetBDDataStatus(ids.PrimWiz_ChillerSize, i, 0, nullptr) == 7)
                        writeInt(ids.PrimWiz_SpecifyChlrCap, 1, i);
                    if (BDX_GetBDDataStatus(ids.PrimWiz_BoilerSize, i, 0, nullptr) == 7 ||
                        BDX_GetBDDataStatus(ids.PrimWiz_BoilerElecDem, i, 0, nullptr) == 7)
                        writeInt(ids.PrimWiz_SpecifyBlrCap, 1, i);
                }
            }
            // This changes the database alone; the file on disk keeps its old version until the
            // project is saved.
            writeInt(ids.Project_CorvaneVersion, kProjectFileVersion);
            if (m_bdlReadResult > 0)
                ShowBDLErrors();
            // Skipped in the re-open between parametric runs, where reading the file again would
            // replace the runs being applied.
            if (readParametric)
                m_parametricRuns.Read(talvane::runs::ParametricFilePath(path), MakeParametricHost());
        }
    }
    statusText({});

    if (stop) {
        if (frame)
            QTimer::singleShot(0, frame, [frame] { frame->close(); });
    } else if (refreshFrame && frame) {
        // During start-up the tab is not activated here; the application is told that this is
        // still to be done.
        if (startupComplete()) {
            frame->SetInterfaceMode(-1, -1, true);
            frame->ActivateProjectTab(nullptr);
        } else if (app) {
            app->SetProjectActivationPending(true);
        }
    }
    return result;
}

// Settles how a project may be opened. A lock taken gives a writable project, an unwritable folder
// a read-only one after a notice, and a lock held elsewhere leaves the choice to the user. False
// means the user declined. The caller moves lock into the document, so it has to ask Held() to
// know whether there is one.
bool CQV2Doc::LockForOpen(const std::string& path, ProjectLock& lock, bool& readOnly)
{
    readOnly = false;
    switch (lock.Take(path)) {
    case ProjectLock::Outcome::taken:
        return true;
    case ProjectLock::Outcome::unwritable:
        // A folder that cannot be written: the project opens read-only and a
        // save goes elsewhere.
        readOnly = true;
        ShowMessageBox("The folder of the project " + path +
                " cannot be written, so the project opens read-only.\n\nUse Save As to keep changes under another "
                "name.",
            kProgramTitle, mbox::kOk | mbox::kIconInformation);
        return true;
    case ProjectLock::Outcome::held:
        break;
    }
    const int answer = ShowMessageBox("The project " + path + " is open in another " + kProgramTitle + ": " +
            lock.Holder().Describe() + " holds it (" + LockFilePath(path) +
            ").\n\nOpen it read-only? Changes can then be kept only under another name with Save As.",
        kProgramTitle, mbox::kYesNo | mbox::kIconWarning);
    // Anything but a clear Yes counts as declining, closing the box included.
    if (answer != reply::kYes)
        return false;
    readOnly = true;
    return true;
}

// Puts the input, the files it includes and a new project file in place; the model itself is read
// by the open that follows. The steps run in that order, the first failure skips the rest, and its
// message is shown once at the end. Files made before a failure stay on disk.
bool CQV2Doc::CreateProjectFromBDL(const BDLToProjectChoice& choice)
{
    std::string message;
    const std::string projectPath = choice.projectsFolder + choice.projectFile;
    const std::string folder = FolderOf(projectPath);
    // The form refused names that would leave the projects folder; this is
    // the last guard before anything is made.
    if (!ProjectFileProblem(choice.projectFile).empty() || !ProjectNameProblem(choice.projectName).empty()) {
        ShowMessageBox("Illegal project file name.\n\n   " +
                (choice.projectFile.starts_with('/') ? choice.projectFile : projectPath),
            kProgramTitle, mbox::kOk | mbox::kIconError);
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) {
        message = "Error creating new project directory:\n\n   " + folder;
    } else {
        WaitCursor wait;
        statusText("Creating new project.");
        const std::string input = WithExtension(projectPath, ".inp");
        // The input may already lie where the project wants it, perhaps reached through a link or
        // "..". Both paths are resolved before comparing, and the weak form also works for a
        // target that does not exist yet.
        bool copied =
            sameFile(fs::weakly_canonical(choice.sourceBDLFile, ec).string(), fs::weakly_canonical(input, ec).string());
        if (!copied) {
            try {
                std::string text;
                std::string error;
                // Inputs are limited to 1 << 30 bytes, one gibibyte, because the text is held in
                // memory whole. The throw goes to the handler just below, so failures to read and
                // to write give the same message.
                if (!talvane::common::ReadRegularFile(choice.sourceBDLFile, std::uintmax_t(1) << 30, text, error))
                    throw std::runtime_error(error);
                talvane::common::WriteFileAtomically(input, text);
                copied = true;
            } catch (const std::exception&) {
                copied = false;
            }
        }
        if (!copied) {
            message = "Error copying BDL input file from:\n   " + choice.sourceBDLFile + "\nto:\n   " + input;
        } else if (const std::string missed = copyCompanionFiles(choice.sourceBDLFile, FolderOf(input));
                   !missed.empty()) {
            message = "Error copying the files the BDL input file needs:" + missed;
        } else {
            LoadRulesetFile();
            m_wizardType = -1;
            m_wizardName.clear();
            const CorvaneIDs& ids = GlobalIDs().corvane;
            // Emptied only after the files are in place, so a failed copy leaves the current
            // building data as it was.
            BDX_DeleteAllObjects(-1, 1);
            if (ids.Project <= 0 ||
                !BDX_CreateObject(ids.Project, choice.projectName.c_str(), nullptr, 0, 1, 1, 0, 0, 0)) {
                message = "Error creating new project component.";
            } else {
                storeProgramValues();
                writeText(ids.Project_Name, choice.projectName);
                writeInt(ids.Project_InterfaceMode, 1);
                writeInt(ids.Project_AllowWizard, 0);
                // An entry beginning with '<' is not a file name, so empty text is stored for it.
                writeText(ids.Project_WeatherFile, choice.weatherFile.starts_with('<') ? "" : choice.weatherFile);
                writeText(ids.Project_LibraryFile, choice.libraryFile.starts_with('<') ? "" : choice.libraryFile);
                // Without a stored version the open that follows would count this project as
                // version 0 and run the upgrades for old files on it.
                writeInt(ids.Project_CorvaneVersion, kProjectFileVersion);
                StoreProgramVersion();
                if (!BDX_WriteProjectFile(projectPath.c_str(), 1, 0, 0, 0))
                    message = "Error writing project file:\n\n   " + projectPath;
            }
        }
        statusText({});
    }
    if (!message.empty()) {
        ShowMessageBox(message, kProgramTitle, mbox::kOk | mbox::kIconError);
        return false;
    }
    WriteINIString("paths", "LastSimWthr", choice.weatherFile.starts_with('<') ? nullptr : choice.weatherFile.c_str());
    return true;
}

// ---- Save ----

bool CQV2Doc::OnSaveDocument(const std::string& path)
{
    // Ends geometry editing first, so that the model is not written in the middle of an edit.
    if (CMainFrame* frame = mainFrame())
        frame->EndGeometryEditing(false);
    return SaveProject(path, true);
}

// Keeps the file and reason in m_lastSaveFailure besides showing them. The kept list comes with
// its line breaks already in it; callers pass it empty when they cannot say that the old files are
// still in place.
void CQV2Doc::ReportSaveFailure(const std::string& file, const std::string& reason, const std::string& kept)
{
    m_lastSaveFailure = {file, reason};
    statusText({});
    std::string text = "The project was not saved: " + reason;
    if (!kept.empty())
        text += "\n\nThe files on disk are the previous ones:" + kept;
    ShowMessageBox(text, kProgramTitle, mbox::kOk | mbox::kIconError);
}

// Makes the checks that need nothing written: the name, the folder, then the lock. The folder
// itself is created if it is missing. False means that the failure has been recorded and shown.
bool CQV2Doc::SaveProject(const std::string& pathIn, bool full)
{
    const std::string path = talvane::common::ToPosixPath(pathIn);
    m_lastSaveFailure = {};
    m_lastSaveFiles.clear();
    // The extension alone has 4 characters, so ".qv2" is refused and "a.qv2" with 5 passes.
    if (!IsProjectPath(path) || FileNameOf(path).size() <= 4) {
        ReportSaveFailure(path, "\"" + path + "\" is not a valid project file name.", {});
        return false;
    }
    const std::string folder = FolderOf(path);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec) || !FolderWritable(folder)) {
        ReportSaveFailure(path, "the folder " + folder + " cannot be written.", {});
        return false;
    }
    // A project another instance holds is not written over.
    ProjectLock targetLock;
    // The document's own lock is recognised by its lock file and not taken a second time. For
    // another path, targetLock stays in scope until WriteProjectFiles has returned.
    if (!(m_lock.Held() && m_lock.LockFile() == LockFilePath(path)) &&
        targetLock.Take(path) == ProjectLock::Outcome::held) {
        ReportSaveFailure(path,
            "the project " + path + " is open in another " + kProgramTitle + " (" + targetLock.Holder().Describe() +
                " holds it).",
            {});
        return false;
    }

    // Save As with renaming: the project takes the file's name.
    if (m_renameOnSave) {
        // "Tower.qv2" gives the project name "Tower". A name the project may not carry is dropped
        // without stopping the save, and the project keeps its old one.
        const std::string name = WithExtension(FileNameOf(path), "");
        if (ProjectNameProblem(name).empty())
            writeText(GlobalIDs().corvane.Project_Name, name);
    }

    WaitCursor wait;
    return WriteProjectFiles(path, full);
}

// Stages the input and the log, writes the project file, renames the staged files into place and
// then writes the parametric runs. With full false the BDL input is left alone. The first failure
// ends the save, and m_modified stays set.
bool CQV2Doc::WriteProjectFiles(const std::string& path, bool full)
{
    const CorvaneIDs& ids = GlobalIDs().corvane;
    writeInt(ids.Project_CorvaneVersion, kProjectFileVersion);
    StoreProgramVersion();

    const ProjectFileSet files = ProjectFilesFor(path);
    // Gathered before anything is written, so it lists the files that were there when the save
    // began.
    std::string kept;
    std::error_code ec;
    for (const std::string& f : {files.project, files.bdlInput})
        if (fs::exists(f, ec))
            kept += "\n   " + f;

    // Every file goes next to its place first; none replaces its old one
    // until all are written, so a failure leaves the previous project whole.
    const std::string stagedInput = full ? files.bdlInput + kStagedSuffix : std::string();
    const std::string stagedLog = files.log.empty() ? std::string() : files.log + kStagedSuffix;
    // Empty names stand for files this save does not stage. Removing a file that was not written
    // yet is no error, so this can be called at any stage.
    const auto dropStaged = [&] {
        for (const std::string& f : {stagedInput, stagedLog})
            if (!f.empty())
                fs::remove(f, ec);
    };

    if (full) {
        statusText(uiString(12, 11));
        // An incomplete write counts as a failure too, since the staged file would lack values the
        // old input may still hold.
        const int written = WriteBDLToFile(stagedInput.c_str(), m_userLibraryIndex, 0);
        if (written != kModaxWriteDone) {
            dropStaged();
            ReportSaveFailure(files.bdlInput,
                written == kModaxWriteIncomplete
                    ? "some values of the model cannot be written to the BDL input file (they are listed in the "
                      "message before this one), so saving would lose them."
                    : "the BDL input file " + files.bdlInput + " could not be written.",
                kept);
            return false;
        }
    }
    if (!stagedLog.empty()) {
        // The log grows by one line a save: the old one is copied aside first.
        fs::remove(stagedLog, ec);
        // A project without a log yet is no error. The leftover of an interrupted save had to go
        // first, because copy_file refuses a target that exists.
        if (fs::exists(files.log, ec))
            fs::copy_file(files.log, stagedLog, ec);
        if (ec || !BDX_WriteLogFile(uiString(12, 10).c_str(), stagedLog.c_str(), 0, 0)) {
            dropStaged();
            ReportSaveFailure(files.log, "the project log " + files.log + " could not be written.", kept);
            return false;
        }
    }

    statusText(uiString(12, 9));
    // Runs after the input was staged and before the project file is written: a value the hook
    // stores in the database still reaches the project file, but no longer the BDL input.
    if (const SaveHook& hook = beforeSaveHook())
        hook(path);
    if (!BDX_WriteProjectFile(path.c_str(), 1, 0, 0, 0)) {
        dropStaged();
        ReportSaveFailure(path, corvane::LastError(), kept);
        return false;
    }
    m_lastSaveFiles.push_back(path);
    if (path != m_pathName)
        m_logPath = files.log;
    // Staged files lie in the folder of their targets, so the rename replaces the old file in one
    // step. The failure report gets no list of kept files, because the project file has already
    // been written by then.
    const auto commit = [&](const std::string& staged, const std::string& target) {
        fs::rename(staged, target, ec);
        if (ec) {
            dropStaged();
            ReportSaveFailure(
                target, "the file " + target + " could not take its new contents (" + ec.message() + ").", {});
            return false;
        }
        m_lastSaveFiles.push_back(target);
        return true;
    };
    if (!stagedLog.empty() && !commit(stagedLog, files.log))
        return false;
    if (full && !commit(stagedInput, files.bdlInput))
        return false;
    // The parametric runs: a failed write has said why and keeps the old file.
    switch (WriteParametricRuns(path)) {
    // Recorded without a second message box. The project still counts as modified, although its
    // other files have been replaced.
    case talvane::runs::kParametricWriteFailed:
        m_lastSaveFailure = {files.parametric, "the parametric run file could not be written."};
        return false;
    case talvane::runs::kParametricWritten:
        // The file is listed only if it exists, as a successful write need not have left one.
        if (FileExists(files.parametric))
            m_lastSaveFiles.push_back(files.parametric);
        break;
    default:
        break;
    }
    // Cleared at the very end, so after a save that failed part way closing still asks.
    m_modified = false;
    statusText({});
    emit projectChanged();
    return true;
}

bool CQV2Doc::SaveModified() { return SaveModifiedPrompt(false); }

// True means the caller may go on: nothing was changed, the user chose not to save, or the save
// worked. False means the user cancelled or the save failed, and the project has to stay open.
bool CQV2Doc::SaveModifiedPrompt(bool projectWording)
{
    if (!m_modified)
        return true;
    std::string name = m_pathName.empty() ? m_title : m_pathName;
    if (name.empty())
        name = "Untitled";
    int answer = reply::kCancel;
    // This wording offers just OK and Cancel, so it gives no way to go on without saving.
    if (projectWording)
        answer = ShowMessageBox(uiString(12, 18) + name + uiString(12, 19) + uiString(12, 20), kProgramTitle,
            mbox::kOkCancel | mbox::kIconQuestion);
    else
        answer =
            ShowMessageBox("Save changes to " + name + "?", kProgramTitle, mbox::kYesNoCancel | mbox::kIconWarning);
    if (answer == reply::kCancel)
        return false;
    if (answer == reply::kNo)
        return true;
    // A save that fails keeps the caller from going on and losing the project.
    const bool readWrite = !m_readOnly && !m_pathName.empty() && ::access(m_pathName.c_str(), R_OK | W_OK) == 0;
    // A project that cannot be written over goes to Save As, without renaming it after the new
    // file.
    return readWrite ? OnFileSave() : SaveProjectAs(false);
}

// The flag carries the choice through DoSave down to SaveProject and is cleared after success and
// failure alike, so the next plain save does not rename the project.
bool CQV2Doc::SaveProjectAs(bool rename)
{
    const std::string before = m_pathName;
    m_renameOnSave = rename;
    const bool saved = DoSave({}, true);
    m_renameOnSave = false;
    return saved;
}

// An empty path asks the user for one. With replace the document moves to the saved file, taking
// over its path and lock; without it the save is a copy and the document keeps its own. False
// covers a cancelled prompt as well as a failed save.
bool CQV2Doc::DoSave(const std::string& pathIn, bool replace)
{
    std::string path = pathIn;
    if (path.empty()) {
        std::string proposed = m_pathName == kUntitledPath ? std::string() : m_pathName;
        if (proposed.empty() && replace) {
            // Cuts the title at its first blank or special character: "Tower #2" gives "Tower" and
            // proposes Tower.qv2 in the projects folder. A title that starts with such a character
            // gives no proposal.
            proposed = m_title.substr(0, m_title.find_first_of(" #%;/\\"));
            if (!proposed.empty())
                proposed = ProjectsFolder() + proposed + ".qv2";
        }
        const DocumentTemplateFilter& tmpl = DocumentTemplates().front();
        const std::string chosenFrom = proposed;
        if (!PromptForProjectFileName(path, replace ? "Save As" : "Save Copy As", kPathMustExist | kOverwritePrompt,
                false, &tmpl, chosenFrom, mainFrame()) ||
            path.empty())
            return false;
        // A typed "Tower" becomes "Tower.qv2"; SaveProject would refuse it without the extension.
        if (!IsProjectPath(path))
            path += ".qv2";
        path = OwnProjectFolder(path, m_pathName);
    }
    // A failed save leaves the files it would have replaced as they were:
    // nothing is deleted here.
    if (!OnSaveDocument(path))
        return false;
    if (replace) {
        // The project saved under another name is this document's now: its
        // lock goes with it, and it is no longer read-only.
        if (!(m_lock.Held() && m_lock.LockFile() == LockFilePath(path))) {
            // SaveProject held the target's lock in a local variable, for the time of the save.
            // The document has to take its own here to keep the project.
            ProjectLock lock;
            if (lock.Take(path) == ProjectLock::Outcome::taken)
                m_lock = std::move(lock);
        }
        // Derived from the lock and not from the save: if the lock was not obtained, the document
        // stays read-only and the next Save asks for another name.
        m_readOnly = !(m_lock.Held() && m_lock.LockFile() == LockFilePath(path));
        SetPathName(path, true);
    }
    return true;
}

// A read-only project, an unnamed one or a file without write permission passes an empty path,
// which turns this Save into a Save As.
bool CQV2Doc::OnFileSave()
{
    const bool writable = !m_readOnly && !m_pathName.empty() && ::access(m_pathName.c_str(), R_OK | W_OK) == 0;
    return DoSave(writable ? m_pathName : std::string(), true);
}
