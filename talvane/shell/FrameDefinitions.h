// The definition sets the main frame loads at its first creation in the
// process: the building database and its user defaults, the rule processor
// and its rule set, the wizard screen files, the building-database and BDL
// keyword ID tables, the file lists of the building database, the four kinds
// of screen definitions and the application palette. Every set that fails
// shows its own message box and loading goes on; nothing here fails the
// frame.
#pragma once

#include <QColor>
#include <QSize>

#include <string>
#include <vector>

class QWidget;

namespace talvane::shell {

// Loads every definition set, once per process: later calls return at once.
void LoadFrameDefinitions(QWidget* frame);
// Whether the definition sets were loaded in this process (the first frame's
// creation loads them; later frames only build their bars).
bool FrameDefinitionsLoaded();

// Whether the property-dialog definitions are read and the property dialogs
// offered (on until DecidePropertyDialogs turns it off).
bool PropertyDialogsInUse();
// Turns the property dialogs off when the screen is narrower than 732 or
// lower than 541 pixels at the base metrics (character width 7, text height
// 16), scaled by the metrics given; otherwise leaves them as they are.
void DecidePropertyDialogs(QSize screen, int charWidth, int textHeight);

// The 21 colours of the application palette, in order; empty until created.
const std::vector<QColor>& ApplicationPalette();
// Creates the application palette; false when it exists already.
bool CreateApplicationPalette();

// Lists the files of folder matching pattern as the symbols of a
// building-database symbol list: the list is overwritten with one dependent
// list (dependency value as given), the leading entry (when given) as
// firstValue and one symbol per file, in name order, from there on. 0 when
// the list cannot be had, else 1.
int SetSymbolListFromFiles(long listID, float dependencyValue, long firstValue, const std::string& folder,
    const std::string& pattern, const char* leadingEntry);

// The compliance rule sets offered to projects; empty until the compliance
// analysis exists.
const std::vector<std::string>& ComplianceRulesetList();

// The path of the BDL keyword table file: [paths] ZEF2Path (completed)
// followed by [files] BDLKeyBinFile (a bare name, not completed).
std::string KeywordTableFilePath();
// The path of a screen-definition cache: [files] key (or the default name),
// a relative name taken in the user's cache folder, whose folder is made.
std::string ScreenCacheFilePath(const char* key, const char* defaultName);

// How long each definition set took at the last load, in order.
struct DefinitionSetTiming
{
    std::string name;
    double milliseconds = 0;
};
const std::vector<DefinitionSetTiming>& DefinitionSetTimings();

// Tests and benchmarks: the next LoadFrameDefinitions loads again, the
// palette is dropped and the property dialogs are in use again.
void ResetFrameDefinitions();

} // namespace talvane::shell
