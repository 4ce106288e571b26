/*
 * Runs the main frame's save, diagnostic and reinitialising commands and tells which of them are
 * enabled. RunProjectCommand takes a command id and hands it to one of the functions above it or
 * straight to the BDX and BDLExp calls; ProjectCommandEnabled answers for the same ids, so a new
 * command needs a case in both. Outcomes reach the user as message boxes, while the bool results
 * serve direct callers. The one state kept here is the debug expressions switch, whose menu check
 * mark works only after SetUpProjectCommands has run.
 */
#include "talvane/shell/ToolCommands.h"

#include "common/FileFunctions.h"
#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "formbook/Formbook.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/VersionText.h"
#include "talvane/shell/DlgBDLToProject.h"
#include "talvane/shell/FrameCommands.h"
#include "talvane/shell/FrameDefinitions.h"
#include "talvane/shell/MainFrame.h"
#include "talvane/shell/QV2App.h"
#include "talvane/shell/QV2Doc.h"

#include <QAction>
#include <QApplication>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>

namespace talvane::shell {

namespace {

// The BDL command of polygons.
constexpr int kPolygonBDLCommand = 40;
// The BDL command of HVAC systems.
constexpr int kHVACSystemCommand = 48;
// Project paths this long or longer get no debug expressions file.
constexpr std::size_t kMaxDebugExpressionsPath = 250;

// Belongs to the running program, not to a project: it starts off, and only ToggleDebugExpressions
// changes it.
bool g_debugExpressions = false;

std::string uiString(int group, int index)
{
    // A null text becomes an empty string here, since building a std::string from a null pointer
    // is undefined.
    const char* text = GetUIString(group, index);
    return text ? text : std::string();
}

// Null both when no document is active and when the active one is not a CQV2Doc, so callers test a
// single result.
CQV2Doc* documentOf(const CMainFrame& frame) { return dynamic_cast<CQV2Doc*>(frame.GetActiveDocument()); }

bool endsWithNoCase(const std::string& text, const std::string& suffix)
{
    // The size test must come first: with a text shorter than the suffix, the start position
    // computed below would lie before the text.
    return text.size() >= suffix.size() &&
        std::equal(
            suffix.begin(), suffix.end(), text.end() - static_cast<std::ptrdiff_t>(suffix.size()), [](char a, char b) {
                // The casts matter for characters above 127: where char is signed they are
                // negative, and tolower is undefined for such values.
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            });
}

// Shows the wait cursor for the length of a scope, early returns included. Qt stacks override
// cursors, so each set needs exactly one restore; a copy would restore twice, which is why copying
// is deleted.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void showBox(const std::string& text, unsigned flags) { ShowMessageBox(text, kProgramTitle, flags); }

} // namespace

bool SaveProject(CMainFrame& frame)
{
    CQV2Doc* document = documentOf(frame);
    return document && document->OnFileSave();
}

// The rename choice is passed on to the document unchanged; false also stands for there being no
// CQV2Doc to save.
bool SaveProjectAs(CMainFrame& frame, bool rename)
{
    CQV2Doc* document = documentOf(frame);
    return document && document->SaveProjectAs(rename);
}

// Writes the project to a file beside the project's own. The suffix goes after the whole path,
// extension included: "House.qv2" with "-Details" gives "House.qv2-Details".
bool WriteProjectFileNow(CMainFrame& frame, const std::string& suffix)
{
    const ProjectDocument* document = frame.GetActiveDocument();
    if (!document) {
        showBox("Invalid document pointer.", mbox::kOk);
        return false;
    }
    const std::string path = document->GetPathName();
    // A project without a path, or whose file is no longer on disk, stops here, before the wait
    // cursor is set, so the box appears with the normal cursor.
    if (path.empty() || !FileExists(path)) {
        showBox("Project file not found:\n   " + path, mbox::kOk);
        return false;
    }
    WaitCursor wait;
    StoreProgramVersion();
    return BDX_WriteProjectFile((path + suffix).c_str(), 0, 0, 0, 0);
}

void ReevaluateAllComponents(bool ask)
{
    // With ask false the question is skipped and the work starts at once; any reply other than Yes
    // leaves everything untouched.
    if (ask &&
        ShowMessageBox(uiString(10, 260) + uiString(10, 261), kProgramTitle, mbox::kYesNo | mbox::kIconQuestion) !=
            reply::kYes)
        return;
    if (!BDLDataValid())
        return;
    WaitCursor wait;
    SetStatusBarText(uiString(10, 265).c_str());
    // Every component is tagged, then evaluated again with what depends on it.
    Tamsel32_TagAllComponentsForReEval(0);
    // Must follow the tagging above, which marks the components this call is to evaluate.
    BDLExpEvalAllDependencies(0, 0, 0, 0);
    SetStatusBarText(nullptr);
}

// Replaces the four characters of the extension: "House.qv2" gives "House - ExpDump.txt". An empty
// result means no file, either for another extension or for a path of 250 characters or more; a
// path of 249 still passes and yields a name of 259.
std::string DebugExpressionsFile(const std::string& projectPath)
{
    if (!endsWithNoCase(projectPath, ".qv2") || projectPath.size() >= kMaxDebugExpressionsPath)
        return {};
    return projectPath.substr(0, projectPath.size() - 4) + " - ExpDump.txt";
}

bool DebugExpressionsOn() { return g_debugExpressions; }

std::string ToggleDebugExpressions(const std::string& projectPath)
{
    // Flips even when no file name can be made, so an empty result does not mean the switch is
    // off; ask DebugExpressionsOn for that.
    g_debugExpressions = !g_debugExpressions;
    return g_debugExpressions ? DebugExpressionsFile(projectPath) : std::string();
}

// Returns the text to show for every outcome and opens no box itself. The report is named after
// the Corvane file: "X.bin" gives "X - DupProps.txt".
std::string ReportDuplicatePropertyNames()
{
    const std::string setting = GetINIString("files", "CorvaneFile", DefaultNames::kCorvaneFile, false);
    if (setting.empty())
        return "No Corvane filename specified.";
    const std::string name = talvane::common::CompleteProgramPath(setting);
    if (!endsWithNoCase(name, ".bin"))
        return "Invalid Corvane filename:\n   " + name;
    const std::string file = name.substr(0, name.size() - 4) + " - DupProps.txt";
    // Zero means no duplicates, a positive result means the report was written, and a negative one
    // means an error.
    const int result = BDX_WriteDuplicatePropertyNamesToFile(file.c_str());
    if (result == 0)
        return "No duplicate Corvane properties found.";
    if (result > 0)
        return "Duplicate Corvane property information successfully written to file:\n   " + file;
    return "Error writing duplicate Corvane property information to file:\n   " + file;
}

bool ReinitPropertyDialogs(void* frame)
{
    bool read = false;
    {
        // The inner block ends the wait cursor before the error box below can open.
        WaitCursor wait;
        const std::string key = KeywordTableFilePath();
        const std::string text = GetINIString("files", "BDLDialogTxtFile", DefaultNames::kBDLDialogTxtFile, true);
        const std::string cache = ScreenCacheFilePath("BDLDialogBinFile", DefaultNames::kBDLDialogBinFile);
        // Any positive setting counts as 1; zero, a negative value or a missing entry gives 0.
        const int unique = GetINIInt("preferences", "BDLDialogCtrlsUnique", 0) > 0 ? 1 : 0;
        // Only a return of exactly 1 counts as success. The strings are named locals so that their
        // c_str pointers stay valid during the call.
        read = Formbook_ReadDialogDefinitions(frame, key.c_str(), text.c_str(), cache.c_str(), 1, unique) == 1;
    }
    if (!read)
        showBox(uiString(10, 64), mbox::kOk | mbox::kIconError);
    return read;
}

// Works like ReinitPropertyDialogs, with the diagram files and an error text of its own.
bool ReinitAirSystemDiagrams(void* frame)
{
    bool read = false;
    {
        WaitCursor wait;
        const std::string key = KeywordTableFilePath();
        const std::string text =
            GetINIString("files", "BDLAirSystemDiagTxtFile", DefaultNames::kBDLAirSystemDiagTxtFile, true);
        const std::string cache =
            ScreenCacheFilePath("BDLAirSystemDiagBinFile", DefaultNames::kBDLAirSystemDiagBinFile);
        read = Formbook_ReadAirSystemDiagramDefinitions(frame, key.c_str(), text.c_str(), cache.c_str(), 0) == 1;
    }
    if (!read)
        showBox(uiString(4, 17), mbox::kOk | mbox::kIconError);
    return read;
}

void TestSpeed(bool processor)
{
    const char* what = processor ? "Parsek" : "Tamsel";
    // The active reference is asked for only when the BDL data is valid; otherwise 0 leads to the
    // same message as having no system.
    const int reference = BDLDataValid() ? GetActiveBDLReference(kHVACSystemCommand) : 0;
    if (reference <= 0) {
        showBox(
            std::string("At least one HVAC System component must exist before testing ") + what + " speed.", mbox::kOk);
        return;
    }
    long result = 0;
    double seconds = 0;
    {
        WaitCursor wait;
        // A steady clock is not moved by changes to the system time, so the difference is true
        // elapsed time.
        const auto start = std::chrono::steady_clock::now();
        result = Tamsel_TestSpeed(kHVACSystemCommand, reference, processor ? 1 : 0);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    char text[200];
    std::snprintf(
        text, sizeof text, "%.2f seconds elapsed performing %s speed test - return %ld.", seconds, what, result);
    ShowMessageBox(text, "", mbox::kOk);
}

// True means the id belongs here, not that the command succeeded: a failed save or a declined
// question still returns true. False is returned only for ids without a case.
bool RunProjectCommand(CMainFrame& frame, int id)
{
    switch (id) {
    case cmd::kFileSave:
        SaveProject(frame);
        return true;
    case cmd::kFileSaveAs:
        SaveProjectAs(frame, true);
        return true;
    case cmd::kReevaluateComponents:
        ReevaluateAllComponents(true);
        return true;
    case cmd::kReportDuplicateNames:
        showBox(ReportDuplicatePropertyNames(), mbox::kOk);
        return true;
    case cmd::kReinitPropertyDialogs:
        ReinitPropertyDialogs(&frame);
        return true;
    case cmd::kReinitAirSystemDiagrams:
        ReinitAirSystemDiagrams(&frame);
        return true;
    case cmd::kWriteCorvaneDetails:
        WriteProjectFileNow(frame, "-Details");
        return true;
    case cmd::kCorvaneRangeCheck: {
        WaitCursor wait;
        BDX_PerformErrorCheck(1, 0, 0, 0);
        return true;
    }
    case cmd::kCorvaneIDToString: {
        CDlgDBIDInfo dialog(&frame);
        dialog.exec();
        return true;
    }
    case cmd::kPolygonDialog:
        showBox("No Longer Available.\n\nInstead, use  Tools  -  2-D View...", mbox::kOk);
        return true;
    case cmd::kWriteDebugExpressions: {
        const ProjectDocument* document = frame.GetActiveDocument();
        const std::string file = ToggleDebugExpressions(document ? document->GetPathName() : std::string());
        const int on = DebugExpressionsOn() ? 1 : 0;
        // The switch may be on without a file name, as with no active document; null is then
        // passed instead of an empty name.
        BDLExpSetErrFileFlags(on, on, 1, file.empty() ? nullptr : file.c_str());
        // Sets the mark from the switch itself, so the two agree whatever state the action had
        // before.
        if (QAction* action = frame.Command(id))
            action->setChecked(on != 0);
        return true;
    }
    case cmd::kWriteExpressionDependencies: {
        WaitCursor wait;
        BDLExpDumpExpDepList();
        return true;
    }
    case cmd::kTestSpeedProcessor:
    case cmd::kTestSpeedModel:
        TestSpeed(id == cmd::kTestSpeedProcessor);
        return true;
    default:
        return false;
    }
}

// Returns 1 for enabled, 0 for disabled and -1 for an id not handled here, so the result must not
// be used as a plain bool.
int ProjectCommandEnabled(const CMainFrame& frame, int id)
{
    switch (id) {
    case cmd::kFileSave:
    case cmd::kFileSaveAs:
        return documentOf(frame) ? 1 : 0;
    case cmd::kReevaluateComponents:
    case cmd::kReportDuplicateNames:
    case cmd::kReinitAirSystemDiagrams:
    case cmd::kWriteCorvaneDetails:
    case cmd::kCorvaneRangeCheck:
    case cmd::kCorvaneIDToString:
        // Enabled without looking at the project; ReevaluateAllComponents, for one, checks for
        // valid data itself when run.
        return 1;
    case cmd::kWriteDebugExpressions:
    case cmd::kWriteExpressionDependencies:
    case cmd::kTestSpeedProcessor:
    case cmd::kTestSpeedModel:
        return 1;
    case cmd::kReinitPropertyDialogs:
        return PropertyDialogsInUse() ? 1 : 0;
    case cmd::kPolygonDialog:
        // The order counts: the polygons are counted only once no BDL read is running and the data
        // is valid.
        return !BDLReadRunning() && BDLDataValid() && BDLExpGetCommandNumOccurences(kPolygonBDLCommand) > 0 ? 1 : 0;
    default:
        return -1;
    }
}

// Needed before the first toggle, because an action that is not checkable shows no check mark when
// setChecked is called.
void SetUpProjectCommands(CMainFrame& frame)
{
    if (QAction* action = frame.Command(cmd::kWriteDebugExpressions))
        action->setCheckable(true);
}

} // namespace talvane::shell
