// Hourly reports and their report blocks as the hourly report block dialog
// shows and changes them: the tree of reports with their blocks, the check
// lists of a report's blocks and of a block's variables, the variable types a
// block may take, and the changes a check or a choice makes to the lists and
// values of the model. Plain C++ over the model's calls; references are
// absolute.
#pragma once

#include <string>
#include <vector>

namespace talvane::components {

inline constexpr int kReportBlockCommand = 21;
inline constexpr int kHourlyReportCommand = 22;
// Item data of a variable type that is a command: the type plus this.
inline constexpr long kComponentTypeData = 100000;
// The separators between checked and unchecked items of the two check lists.
inline constexpr const char* kReportBlockSeparator = "------------------------------";
inline constexpr const char* kVariableSeparator = "---------------------------------------------";

// The keywords the dialog reads and writes (0 when the tables lack one).
struct HourlyReportKeywords
{
    int reportSchedule = 0; // HOURLY-REPORT
    int option = 0;
    int reportBlocks = 0; // HOURLY-REPORT's list of REPORT-BLOCKs
    int variableType = 0; // REPORT-BLOCK
    int variableList = 0;
};
HourlyReportKeywords HourlyKeywords();

struct HourlyTreeItem
{
    int command = 0;
    int reference = 0;
    std::string text;
    std::vector<HourlyTreeItem> children;
};
// Every HOURLY-REPORT with the blocks of its list, then every block no
// report uses.
std::vector<HourlyTreeItem> HourlyReportTree();

struct CheckItem
{
    std::string text;
    bool checked = false;
    bool enabled = true;
    long data = 0; // 0: the separator
};
// The blocks of a report's list (checked), the separator, the other blocks.
std::vector<CheckItem> ReportBlockItems(int report);
// The chosen variables of a block (checked, in the order of the type's
// variables), the separator, the type's other variables.
std::vector<CheckItem> HourlyVariableItems(int block);

struct ComboEntry
{
    std::string text;
    long data = 0;
};
// The variable types of the report-variable table; selected: the entry of
// the block's current type (-1 none).
std::vector<ComboEntry> VariableTypeEntries(int block, int& selected);
// The components of the block's type when it is a component type (shown);
// selected: the block's current one.
std::vector<ComboEntry> VariableComponentEntries(int block, int& selected, bool& shown);
// Whether the block's VARIABLE-TYPE names a component (its symbol type below 100).
bool VariableTypeIsComponent(int block);

enum class ListChange {
    Done, // the model holds the change
    Ignored, // the separator, or nothing to do
    Full, // the list cannot grow
    LastVariable, // a block keeps at least one variable
    Refused, // the model refused a store
};
// A block checked into (or out of) a report's list.
ListChange CheckReportBlock(int report, long value, bool checked);
// A variable checked into (or out of) a block's list.
ListChange CheckHourlyVariable(int block, long number, bool checked);
// The block's variable list becomes the single variable 1.
bool ResetHourlyVariableList(int block);

enum class TypeChoice {
    Set,
    NoComponent, // a component type without a component to take
    Refused,
};
// A variable type chosen by its item data (a command's: its active component).
TypeChoice ChooseVariableType(int block, long data);
// A component of a component type chosen by its item data (0: none chosen).
bool ChooseVariableComponent(int block, long data);

} // namespace talvane::components
