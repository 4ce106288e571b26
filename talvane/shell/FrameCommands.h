// The main frame's commands: every command number the frame's menus, tool
// bars, action buttons and pop-up menus send, with its menu label and prompt
// (status text, then the tool tip after a newline), and the layout of the
// main menu and the main tool bar. Commands are actions keyed by these
// numbers; the frame's private window messages have their own numbers
// (FrameMessages.h), even where the two coincide.
#pragma once

#include <span>

namespace talvane::shell {

namespace cmd {
// File.
constexpr int kFileNew = 57600;
constexpr int kFileOpen = 57601;
constexpr int kFileSave = 57603;
constexpr int kFileSaveAs = 57604;
constexpr int kFilePrintSetup = 57606;
constexpr int kFilePrint = 57607;
constexpr int kFilePrintDirect = 57608;
constexpr int kFilePrintPreview = 57609;
constexpr int kFileMruFirst = 57616;
constexpr int kAppAbout = 57664;
constexpr int kAppExit = 57665;
constexpr int kImportFile = 32938;
// Edit.
constexpr int kEditCopy = 57634;
constexpr int kEditCut = 57635;
constexpr int kEditPaste = 57637;
constexpr int kEditUndo = 57643;
// Panes and help.
constexpr int kNextPane = 57680;
constexpr int kPrevPane = 57681;
constexpr int kHelpFinder = 57667;
constexpr int kContextHelp = 57669;
constexpr int kHelp = 57670;
constexpr int kDefaultHelp = 57671;
// Bars.
constexpr int kViewToolBar = 59392;
constexpr int kViewStatusBar = 59393;
constexpr int kViewDeveloperBar = 32776;
constexpr int kViewNavigationBar = 32795;
constexpr int kViewProjectTabs = 32874;
constexpr int kViewDataWindow = 32875;
constexpr int kViewResultsTrees = 32876;
constexpr int kViewResultsActions = 32904;
// The building report tab's floating bar (its window toggles it).
constexpr int kViewInputReportBar = 33033;
// Modes and modules.
constexpr int kProjectInputMode = 32772;
constexpr int kResultsOutputMode = 32775;
constexpr int kModuleFirst = 32783; // Project & Site; + k for module k
constexpr int kModuleCount = 6;
constexpr int kReturnToInputMode = 1123; // the results actions' button
// Wizards and edit modes.
constexpr int kSchematicDesignWizard = 32771;
constexpr int kComponentWizard = 32781;
constexpr int kEnduseWizard = 32810;
constexpr int kModeHelp = 32885;
constexpr int kWizardDataEdit = 32886;
constexpr int kDetailedDataEdit = 32887;
constexpr int kDesignDevelopmentWizard = 33036;
constexpr int kEEMRunWizard = 33051;
// Runs.
constexpr int kPerformSimulation = 32773;
constexpr int kSavingsByDesign = 33037;
constexpr int kPerformCompliance = 33052;
// Tools.
constexpr int kCheckBuildingDescription = 32774;
constexpr int kGeometryDataListing = 33054;
constexpr int kReinitWizardScreens = 32782;
constexpr int kQuickMenuFirst = 32816; // to 32821
constexpr int kQuickMenuLast = 32821;
constexpr int kReinitAirSystemDiagrams = 32890;
constexpr int kPolygonDialog = 32894;
constexpr int kEvaluateComplianceRules = 32895;
constexpr int kWriteComplianceReport = 32896;
constexpr int kWriteInputDetails = 32930;
constexpr int kWizardHelp = 32932;
constexpr int kInstallComplianceDefaults = 32933;
constexpr int kBatchProcessing = 32935;
constexpr int kParametricRuns = 32937;
constexpr int kKyVisSettings = 32991; // the Ky-Vis export's site tags
constexpr int kWriteExpressionDependencies = 32939;
constexpr int kTwoDView = 32940;
constexpr int kWriteDebugExpressions = 32960;
constexpr int kReportDuplicateNames = 32972;
constexpr int kViewSimulationOutput = 32974;
constexpr int kWriteCorvaneDetails = 32977;
constexpr int kCustomDoorWindowPlacement = 32978;
constexpr int kLifeCycleCosting = 32979;
constexpr int kCorvaneIDToString = 32980;
constexpr int kHelpMenuItemFirst = 32981; // to 32990: topic k = id - 32980
constexpr int kHelpMenuItemLast = 32990;
constexpr int kCheckRateUpdates = 33022;
constexpr int kWriteEngineBDLDetails = 33023;
constexpr int kExportWeatherCSV = 33024;
constexpr int kConvertSDToDD = 33035;
constexpr int kImportGlazingReport = 33038;
constexpr int kCorvaneRangeCheck = 33039;
constexpr int kUnlabelled33041 = 33041;
constexpr int kVOZIProcessing = 33042;
constexpr int kEliminateLikes = 33049;
constexpr int kReinitPropertyDialogs = 33050;
constexpr int kViewErrorListing = 33053;
constexpr int kTestSpeedProcessor = 33064;
constexpr int kTestSpeedModel = 33065;
constexpr int kTestReadProgress = 33066;
constexpr int kInstallSideDaylighting = 33068;
constexpr int kInstallTopDaylighting = 33069;
constexpr int kVisitHomePage = 33070;
constexpr int kVisitPartnerSite = 33071;
constexpr int kReevaluateComponents = 33072;
constexpr int kTestCustomWindow = 33090;
// The developer crash tests of debug builds.
constexpr int kCrashTestFirst = 33044;
constexpr int kCrashTestLast = 33048;
} // namespace cmd

// Who carries a command out.
enum class CommandOwner {
    Frame, // the frame, here and now
    Builtin, // the window system's own handling (bars, panes, exit)
    App, // the application object (New, Open, About)
    Later, // a window or dialog not built yet: present and disabled
};

struct FrameCommand
{
    int id;
    const char* label; // menu text with its & accelerator; empty: no menu item
    const char* prompt; // status text, "\n", tool tip
    CommandOwner owner;
};

// Every command of the frame, once each (the debug crash tests excepted:
// those the frame adds itself in debug builds).
std::span<const FrameCommand> FrameCommandTable();
// The command's row, or null.
const FrameCommand* FindFrameCommand(int id);

// The main menu: top-level menus in order; within each, command numbers in
// order, kSeparator a separator, kVOZISubmenu the start of the VOZI Analysis
// submenu and kSubmenuEnd its end.
constexpr int kSeparator = 0;
constexpr int kSubmenuEnd = -1;
constexpr int kVOZISubmenu = -2;
struct FrameMenu
{
    const char* title;
    std::span<const int> items;
};
constexpr const char* kVOZISubmenuTitle = "&VOZI Analysis";
std::span<const FrameMenu> FrameMenus();

// The main tool bar's buttons in order, kSeparator between groups.
std::span<const int> MainToolBarButtons();

} // namespace talvane::shell
