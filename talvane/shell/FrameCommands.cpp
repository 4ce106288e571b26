/*
 * Keeps the frame's commands as constant tables and answers lookups into them. One table holds the
 * text and owner of a command; the menu and tool bar layouts name commands only by number, so a
 * label or owner changes in one place. A caller building the main menu walks FrameMenus, treats
 * kSeparator, kVOZISubmenu and kSubmenuEnd as markers, and passes the other numbers to
 * FindFrameCommand. A number put in a layout therefore needs a row in the command table, or the
 * lookup gives null. The tables have static storage, so the spans and pointers handed out stay
 * valid for the whole run.
 */
#include "talvane/shell/FrameCommands.h"

#include <algorithm>
#include <array>

namespace talvane::shell {

namespace {

using enum CommandOwner;

// In a label, & marks the access letter and a tab precedes the key text; a literal ampersand is
// doubled, as in "Project && Site", while the prompt keeps it single. A prompt splits at its
// newline: "Create a new project\nNew" gives the status text "Create a new project" and the tool
// tip "New". Adjacent literals join into one string, so a prompt written in two pieces still has
// one newline. Row order is free, but ids must stay unique because the lookup stops at the first
// match. Number ranges are written out: kHelpMenuItemFirst + 9 is 32981 + 9 = 32990, which is
// kHelpMenuItemLast.
constexpr FrameCommand kCommands[] = {
    // File.
    {cmd::kFileNew, "&New\tCtrl+N", "Create a new project\nNew", App},
    {cmd::kFileOpen, "&Open...\tCtrl+O", "Open an existing project\nOpen", App},
    {cmd::kFileSave, "&Save\tCtrl+S", "Save the active project\nSave", Frame},
    {cmd::kFileSaveAs, "Save &As...", "Save the active project with a new name\nSave As", Frame},
    {cmd::kImportFile, "&Import File...", "Import the components of a BDL input file into the project\nImport File",
        Frame},
    {cmd::kFilePrint, "&Print...\tCtrl+P", "Print the active view\nPrint", Frame},
    {cmd::kFilePrintDirect, "", "Print the active view with the current settings\nPrint Direct", Frame},
    {cmd::kFilePrintPreview, "Print Pre&view", "Display full pages\nPrint Preview", Frame},
    {cmd::kFilePrintSetup, "P&rint Setup...", "Change the printer and printing options\nPrint Setup", Frame},
    {cmd::kFileMruFirst, "Recent File", "Open this project\nRecent File", Frame},
    {cmd::kAppExit, "E&xit", "Quit the application; prompts to save the project\nExit", Builtin},
    // Edit.
    {cmd::kEditUndo, "&Undo\tCtrl+Z", "Undo the last action\nUndo", Frame},
    {cmd::kEditCut, "Cu&t\tCtrl+X", "Cut the selection and put it on the Clipboard\nCut", Frame},
    {cmd::kEditCopy, "&Copy\tCtrl+C", "Copy the selection and put it on the Clipboard\nCopy", Frame},
    {cmd::kEditPaste, "&Paste\tCtrl+V", "Insert Clipboard contents\nPaste", Frame},
    {cmd::kNextPane, "", "Switch to the next window pane\nNext Pane", Builtin},
    {cmd::kPrevPane, "", "Switch back to the previous window pane\nPrevious Pane", Builtin},
    // View.
    {cmd::kProjectInputMode, "Project &Input Mode", "Switch to project input mode\nProject Input Mode", Frame},
    {cmd::kResultsOutputMode, "Results &Output Mode", "Switch to results output mode\nResults Output Mode", Frame},
    {cmd::kViewToolBar, "&Toolbar", "Show or hide the toolbar\nToggle ToolBar", Builtin},
    {cmd::kViewStatusBar, "&Status Bar", "Show or hide the status bar\nToggle StatusBar", Builtin},
    {cmd::kViewNavigationBar, "&Navigation Bar", "Show or hide the navigation bar\nToggle Navigation Bar", Builtin},
    {cmd::kViewProjectTabs, "Project &Tree", "Show or hide the project tree\nToggle Project Tree", Builtin},
    {cmd::kViewDataWindow, "", "Show or hide the data window\nToggle Data Window", Builtin},
    {cmd::kViewResultsActions, "Reports &Action Window",
        "Show or hide the reports action window\nToggle Reports Actions", Builtin},
    {cmd::kViewResultsTrees, "&Reports Tree", "Show or hide the reports tree\nToggle Reports Tree", Builtin},
    {cmd::kViewInputReportBar, "Inp&ut Report Bar", "Show or hide the input report bar\nToggle Input Report Bar",
        Builtin},
    {cmd::kViewDeveloperBar, "", "Show or hide the developer toolbar\nToggle Developer Toolbar", Later},
    // Mode.
    {cmd::kModeHelp, "Mode &Help", "Explain the data edit modes\nMode Help", Later},
    {cmd::kWizardDataEdit, "&Wizard Data Edit", "Edit the project through the wizard screens\nWizard Data Edit", Later},
    {cmd::kDetailedDataEdit, "&Detailed Data Edit", "Edit every BDL component of the project\nDetailed Data Edit",
        Later},
    // Modules (the navigation bar).
    {cmd::kModuleFirst + 0, "Project && Site", "Navigate to the Project & Site module\nProject & Site", Frame},
    {cmd::kModuleFirst + 1, "Building Shell", "Navigate to the Building Shell module\nBuilding Shell", Frame},
    {cmd::kModuleFirst + 2, "Internal Loads", "Navigate to the Internal Loads module\nInternal Loads", Frame},
    {cmd::kModuleFirst + 3, "Water-Side HVAC", "Navigate to the Water-Side HVAC module\nWater-Side HVAC", Frame},
    {cmd::kModuleFirst + 4, "Air-Side HVAC", "Navigate to the Air-Side HVAC module\nAir-Side HVAC", Frame},
    {cmd::kModuleFirst + 5, "Utility", "Navigate to the Utility module\nUtility", Frame},
    {cmd::kReturnToInputMode, "", "Return to project input mode\nProject Input Mode", Frame},
    // Tools.
    {cmd::kSchematicDesignWizard, "Schematic Design &Wizard",
        "Create a project with the schematic design wizard\n"
        "Schematic Design Wizard",
        Later},
    {cmd::kDesignDevelopmentWizard, "&Design Development Wizard",
        "Create a project with the design development wizard\nDesign Development Wizard", Later},
    {cmd::kConvertSDToDD, "Convert SD Wizard to DD Wizard...",
        "Convert the schematic design wizard data to the design development wizard\nConvert SD Wizard to DD Wizard",
        Later},
    {cmd::kEEMRunWizard, "&EEM Run Wizard...", "Define energy efficiency measure runs\nEEM Run Wizard", Later},
    {cmd::kReevaluateComponents, "Reevaluate All Components...",
        "Evaluate the rules of every component again\nReevaluate All Components", Frame},
    {cmd::kCheckBuildingDescription, "Check &Building Description",
        "Check the building description for errors\nCheck Building Description", Frame},
    {cmd::kGeometryDataListing, "&Geometry Data Listing...",
        "List the geometry data of the project\nGeometry Data "
        "Listing",
        Frame},
    {cmd::kParametricRuns, "Para&metric Runs...", "Define and perform parametric runs\nParametric Runs", Frame},
    {cmd::kKyVisSettings, "Ky-Vis E&xport Settings...",
        "Edit the site tags of the Ky-Vis hourly results export\nKy-Vis Export Settings", Frame},
    {cmd::kLifeCycleCosting, "Life-Cycle Costing...", "Edit the life-cycle costing data\nLife-Cycle Costing", Later},
    {cmd::kPerformSimulation, "Perform &Simulation", "Simulate the project\nPerform Simulation", Frame},
    {cmd::kPerformCompliance, "Perform &Compliance Analysis",
        "Perform the compliance analysis of the project\nPerform Compliance Analysis", Later},
    {cmd::kSavingsByDesign, "Perform Savings By Design Analysis",
        "Perform the Savings By Design analysis of the project\nPerform Savings By Design Analysis", Later},
    {cmd::kBatchProcessing, "B&atch Processing...", "Process several projects in a batch\nBatch Processing", Later},
    {cmd::kVOZIProcessing, "VOZI Processing...", "Analyse the VOZI measures\nVOZI Processing", Later},
    {cmd::kInstallSideDaylighting, "Install Side Daylighting",
        "Install side daylighting controls\nInstall Side "
        "Daylighting",
        Later},
    {cmd::kInstallTopDaylighting, "Install Top Daylighting",
        "Install top daylighting controls\nInstall Top "
        "Daylighting",
        Later},
    {cmd::kViewErrorListing, "&View Error Listing...", "View the listing of the last errors\nView Error Listing",
        Later},
    {cmd::kViewSimulationOutput, "View Simulation &Output...",
        "View the simulation output listing\nView Simulation "
        "Output",
        Frame},
    {cmd::kCheckRateUpdates, "Check for Utility Rate Updates...",
        "Look for updated utility rate files\nCheck for Utility Rate Updates", Later},
    {cmd::kImportGlazingReport, "Import Glazer4/5 Report File...",
        "Import the glazing types of a Glazer4/5 report file\nImport Glazer4/5 Report File", Later},
    {cmd::kInstallComplianceDefaults, "&Install Compliance Ruleset Defaults",
        "Install the compliance rule set's defaults\nInstall Compliance Ruleset Defaults", Later},
    {cmd::kReinitWizardScreens, "&Reinit Wizard Screen Data",
        "Read the wizard screen data again\nReinit Wizard "
        "Screen Data",
        Later},
    {cmd::kReinitPropertyDialogs, "Reinit ZEF-2 &Property Dialogs",
        "Read the property dialog definitions again\nReinit ZEF-2 Property Dialogs", Frame},
    {cmd::kReinitAirSystemDiagrams, "Reinit &Air System Diagrams",
        "Read the air-system diagram definitions again\nReinit Air System Diagrams", Frame},
    // Tools without a menu item in this edition.
    {cmd::kComponentWizard, "", "Create building components with a wizard\nBuilding Component Wizard", Later},
    {cmd::kEnduseWizard, "", "Define the building's end uses with a wizard\nBuilding Enduse Wizard", Later},
    {cmd::kPolygonDialog, "", "Edit a BDL polygon\nBDL Polygon Dialog", Frame},
    {cmd::kEvaluateComplianceRules, "", "Evaluate the compliance rule list\nEvaluate Compliance Rulelist", Later},
    {cmd::kWriteComplianceReport, "", "Write the compliance report\nWrite Compliance Report", Later},
    {cmd::kWriteInputDetails, "", "Write the input details\nWrite Input Details", Later},
    {cmd::kWriteExpressionDependencies, "",
        "Write the expression dependency list\nWrite Expression Dependency "
        "List",
        Frame},
    {cmd::kTwoDView, "", "Show the 2-D view\n2-D View", Later},
    {cmd::kWriteDebugExpressions, "", "Write the debug expressions file\nWrite Debug Expressions File", Frame},
    {cmd::kReportDuplicateNames, "",
        "Report duplicate Corvane property names\nReport Duplicate Corvane Property "
        "Names",
        Frame},
    {cmd::kWriteCorvaneDetails, "", "Write the Corvane details\nWrite Corvane Details", Frame},
    {cmd::kCustomDoorWindowPlacement, "", "Place doors and windows by hand\nCustom Door/Window Placement", Later},
    {cmd::kCorvaneIDToString, "",
        "Show the Component:Property string of a Corvane ID\nCorvane ID to "
        "Component:Property String",
        Frame},
    {cmd::kWriteEngineBDLDetails, "", "Write the ZEF-2 BDL details\nWrite ZEF-2 BDL Details", Later},
    {cmd::kExportWeatherCSV, "", "Export a weather file to CSV\nExport Weather to CSV", Later},
    {cmd::kCorvaneRangeCheck, "", "Check every Corvane value against its range\nPerform Corvane Range Check", Frame},
    {cmd::kUnlabelled33041, "", "Developer command\nDeveloper command", Later},
    {cmd::kEliminateLikes, "", "Replace every BDL LIKE by its values\nEliminate All BDL LIKEs", Later},
    {cmd::kTestSpeedProcessor, "", "Time the BDL processor\nTest Speed - Parsek", Frame},
    {cmd::kTestSpeedModel, "", "Time the BDL component model\nTest Speed - Tamsel", Frame},
    {cmd::kTestReadProgress, "", "Show the BDL read progress window\nTest BDL Read Progress", Frame},
    {cmd::kTestCustomWindow, "", "Try a custom window or door\nTest Custom Window/Door", Later},
    {cmd::kQuickMenuFirst + 0, "", "Quick menu of a data item\nData Item", Later},
    {cmd::kQuickMenuFirst + 1, "", "Quick menu of a data item\nData Item", Later},
    {cmd::kQuickMenuFirst + 2, "", "Quick menu of a data item\nData Item", Later},
    {cmd::kQuickMenuFirst + 3, "", "Quick menu of a data item\nData Item", Later},
    {cmd::kQuickMenuFirst + 4, "", "Quick menu of a data item\nData Item", Later},
    {cmd::kQuickMenuFirst + 5, "", "Quick menu of a data item\nData Item", Later},
    {cmd::kHelpMenuItemFirst + 0, "", "Help topic 1\nHelp Topic", Later},
    {cmd::kHelpMenuItemFirst + 1, "", "Help topic 2\nHelp Topic", Later},
    {cmd::kHelpMenuItemFirst + 2, "", "Help topic 3\nHelp Topic", Later},
    {cmd::kHelpMenuItemFirst + 3, "", "Help topic 4\nHelp Topic", Later},
    {cmd::kHelpMenuItemFirst + 4, "", "Help topic 5\nHelp Topic", Later},
    {cmd::kHelpMenuItemFirst + 5, "", "Help topic 6\nHelp Topic", Later},
    {cmd::kHelpMenuItemFirst + 6, "", "Help topic 7\nHelp Topic", Later},
    {cmd::kHelpMenuItemFirst + 7, "", "Help topic 8\nHelp Topic", Later},
    {cmd::kHelpMenuItemFirst + 8, "", "Help topic 9\nHelp Topic", Later},
    {cmd::kHelpMenuItemFirst + 9, "", "Help topic 10\nHelp Topic", Later},
    // Help.
    {cmd::kHelpFinder, "&Content and Index", "List the help topics\nHelp Topics", Frame},
    {cmd::kWizardHelp, "&Wizard Help", "Help on the wizard screen shown\nWizard Help", Frame},
    {cmd::kVisitHomePage, "Talvane on the &Web", "Visit the program's home page\nHome Page", Frame},
    {cmd::kVisitPartnerSite, "&Partner Web Site", "Visit the partner web site\nPartner Web Site", Frame},
    {cmd::kAppAbout, "&About Talvane...", "Display program information, version number and copyright\nAbout", App},
    {cmd::kContextHelp, "", "Display help for clicked buttons, menus and windows\nHelp", Later},
    {cmd::kHelp, "", "Display help for the current task or command\nHelp", Frame},
    {cmd::kDefaultHelp, "", "Display the help topics\nHelp", Later},
};

// Three owners meet in this menu: New and Open go to the application object, Exit to the window
// system and the rest to the frame. The recent-file group holds the single number kFileMruFirst.
// kFilePrintDirect is not listed, in keeping with the empty label of its row.
constexpr int kFileItems[] = {cmd::kFileNew, cmd::kFileOpen, cmd::kFileSave, cmd::kFileSaveAs, kSeparator,
    cmd::kImportFile, kSeparator, cmd::kFilePrint, cmd::kFilePrintPreview, cmd::kFilePrintSetup, kSeparator,
    cmd::kFileMruFirst, kSeparator, cmd::kAppExit};
// Cut is marked on its t, since c is the access letter of Copy in the same menu. A new item here
// needs a letter other than U, T, C and P to keep the letters distinct.
constexpr int kEditItems[] = {cmd::kEditUndo, kSeparator, cmd::kEditCut, cmd::kEditCopy, cmd::kEditPaste};
// The two items before the separator switch modes and belong to Frame; the seven after it show or
// hide bars and windows and belong to Builtin. kViewDataWindow and kViewDeveloperBar have rows
// with empty labels, so they need a label there before they can be listed here.
constexpr int kViewItems[] = {cmd::kProjectInputMode, cmd::kResultsOutputMode, kSeparator, cmd::kViewToolBar,
    cmd::kViewStatusBar, cmd::kViewNavigationBar, cmd::kViewProjectTabs, cmd::kViewResultsActions,
    cmd::kViewResultsTrees, cmd::kViewInputReportBar};
// The three commands of this menu are owned by Later, so they are present but disabled. Bringing
// one to life changes the owner in its kCommands row, not this list.
constexpr int kModeItems[] = {cmd::kModeHelp, kSeparator, cmd::kWizardDataEdit, cmd::kDetailedDataEdit};
// kVOZISubmenu and kSubmenuEnd work as a bracket: the three commands between them go into the
// submenu, and the separator after the end marker is back on the Tools level. The markers must
// stay paired and in this order. The submenu's title comes from kVOZISubmenuTitle, as the marker
// has no row in kCommands. Markers are 0, -1 and -2 while command numbers are positive, so the two
// cannot be confused.
constexpr int kToolsItems[] = {cmd::kSchematicDesignWizard, cmd::kDesignDevelopmentWizard, cmd::kConvertSDToDD,
    cmd::kEEMRunWizard, cmd::kReevaluateComponents, kSeparator, cmd::kCheckBuildingDescription,
    cmd::kGeometryDataListing, kSeparator, cmd::kParametricRuns, cmd::kLifeCycleCosting, kSeparator,
    cmd::kPerformSimulation, cmd::kPerformCompliance, cmd::kSavingsByDesign, cmd::kBatchProcessing, kVOZISubmenu,
    cmd::kVOZIProcessing, cmd::kInstallSideDaylighting, cmd::kInstallTopDaylighting, kSubmenuEnd, kSeparator,
    cmd::kViewErrorListing, cmd::kViewSimulationOutput, cmd::kKyVisSettings, kSeparator, cmd::kCheckRateUpdates,
    cmd::kImportGlazingReport, cmd::kInstallComplianceDefaults, kSeparator, cmd::kReinitWizardScreens,
    cmd::kReinitPropertyDialogs, cmd::kReinitAirSystemDiagrams};
// The ten numbered help topics, kContextHelp, kHelp and kDefaultHelp have empty labels and so do
// not appear here. About is the one item of this menu that goes to the application object.
constexpr int kHelpItems[] = {cmd::kHelpFinder, cmd::kWizardHelp, kSeparator, cmd::kVisitHomePage,
    cmd::kVisitPartnerSite, kSeparator, cmd::kAppAbout};

// Row order is the order of the menu bar. A span takes its length from the whole array, so
// kEditItems gives 5 with its separator counted, and adding a number to an array needs no change
// here. The arrays must be declared above this table and keep static storage, since the rows only
// point at them.
constexpr FrameMenu kMenus[] = {
    {"&File", kFileItems},
    {"&Edit", kEditItems},
    {"&View", kViewItems},
    {"&Mode", kModeItems},
    {"&Tools", kToolsItems},
    {"&Help", kHelpItems},
};

// Six separators make seven groups, with none at either end and no two in a row, so no group is
// empty. The submenu markers have no place here. A listed button need not be usable: the three
// wizards, compliance and Savings By Design are owned by Later and stay disabled until their rows
// change owner.
constexpr int kToolBar[] = {cmd::kFileNew, cmd::kFileOpen, cmd::kFileSave, kSeparator, cmd::kEditCut, cmd::kEditCopy,
    cmd::kEditPaste, kSeparator, cmd::kFilePrint, kSeparator, cmd::kHelpFinder, cmd::kAppAbout, kSeparator,
    cmd::kSchematicDesignWizard, cmd::kDesignDevelopmentWizard, cmd::kEEMRunWizard, kSeparator,
    cmd::kCheckBuildingDescription, cmd::kPerformSimulation, cmd::kPerformCompliance, cmd::kSavingsByDesign, kSeparator,
    cmd::kProjectInputMode, cmd::kResultsOutputMode};

} // namespace

// The rows without a menu label are included, so a caller that makes menu items from this span has
// to skip empty labels or go by FrameMenus instead.
std::span<const FrameCommand> FrameCommandTable() { return kCommands; }

// Gives null for a number without a row. That includes the layout markers 0, -1 and -2 and the
// crash tests 33044 to 33048, so callers walking a layout sort out the markers before looking up a
// row. The pointer leads into kCommands itself: it needs no release and can be kept.
const FrameCommand* FindFrameCommand(int id)
{
    // The projection compares only the id of a row. The scan runs in table order: for 57603 it
    // passes 57600 and 57601 and stops at the third row, Save. It needs no sorted table, so rows
    // can stay grouped by subject.
    const auto it = std::ranges::find(kCommands, id, &FrameCommand::id);
    // The end position has to become null here, because dereferencing it would read past the
    // table.
    return it == std::end(kCommands) ? nullptr : &*it;
}

// The spans inside the rows refer to the static item arrays, so a caller may copy a FrameMenu and
// keep it.
std::span<const FrameMenu> FrameMenus() { return kMenus; }

// The numbers carry no text; a button's tool tip is the part after the newline in the prompt of
// the row that FindFrameCommand returns.
std::span<const int> MainToolBarButtons() { return kToolBar; }

} // namespace talvane::shell
