// The main frame's save, tool and developer commands that act on the
// project: Save and Save As, re-evaluating every component, the debug
// expressions file, the duplicate property names report, re-reading the
// property dialog and air-system diagram definitions, the building
// database's details, range check and ID tool. The frame routes the
// commands here and asks here whether they are enabled.
#pragma once

#include <string>

class CMainFrame;

namespace talvane::shell {

// Carries out the command; false when it is not one of these.
bool RunProjectCommand(CMainFrame& frame, int id);
// Whether the command is enabled: 1 or 0, -1 when it is not one of these.
int ProjectCommandEnabled(const CMainFrame& frame, int id);
// Sets up the commands' actions (the check mark of the debug expressions).
void SetUpProjectCommands(CMainFrame& frame);

// Save of the active project document; false when none or it failed.
bool SaveProject(CMainFrame& frame);
// Save As: with rename the user may rename the project first.
bool SaveProjectAs(CMainFrame& frame, bool rename);
// Writes the building database to the project path with the suffix
// appended; false (after a message) without a document or project file.
bool WriteProjectFileNow(CMainFrame& frame, const std::string& suffix);
// With ask, asks first; then every component is evaluated again.
void ReevaluateAllComponents(bool ask);

// The debug expressions file of a project path: the path less ".qv2" plus
// " - ExpDump.txt"; empty when the path does not end in ".qv2" or is 250
// characters or longer.
std::string DebugExpressionsFile(const std::string& projectPath);
// Whether the debug expressions are written; the command toggles it.
bool DebugExpressionsOn();
// Toggles the debug expressions for the project path. Returns the file
// the expressions go to (empty: none).
std::string ToggleDebugExpressions(const std::string& projectPath);

// Writes the duplicate property names next to the building database file
// and returns the message that says how it went.
std::string ReportDuplicatePropertyNames();

// Times the processor's (processor) or the model's reading of the active
// HVAC system and shows the seconds.
void TestSpeed(bool processor);

// Re-reads the property dialog definitions, or the air-system diagram
// definitions; false after the failure message.
bool ReinitPropertyDialogs(void* frame);
bool ReinitAirSystemDiagrams(void* frame);

} // namespace talvane::shell
