// Small shared operations on the detailed BDL model that the main frame, the
// property dialogs and the diagrams call: the range check of a value with its
// message, the BDL processor's error texts, the pending modifications,
// defaults, the compliance rule-set conditions, predefined symbols, the
// labels of components and keywords, day stepping, comparison by operator
// code and the numeric reading of a keyword value.
//
// Commands and keywords are indexes of the BDL keyword tables. A reference
// named `ref` is an absolute component reference of the component model
// (Tamsel32); -1 where allowed is the command's active component.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

// ---- Range check ----

// Checks a value about to be stored in (command, keyword, arrayIndex): 1
// accepts it, 0 refuses it with the reason in message (UI strings of group 9,
// the limit written as the shortest text that reads back to it, whatever
// `decimals`, the field's digits, are). A caution (a value above a plain number keyword's expected maximum)
// is accepted with a message when the preference DisplayRangeCautions is on. The days of SCHEDULE's DAY and MONTH
// are checked against the month's length. While a compliance rule set is
// active its answer decides.
int CheckBDLValueRange(int command, int keyword, float value, int decimals, std::string& message, int arrayIndex);
// Puts "<prefix>Range check of <type> '<component>' <KEYWORD>:\n" in front of
// the message (the active component of the command; prefix may be null).
void PrefixRangeMessage(const char* prefix, int command, int keyword, std::string& message);

// ---- Errors and modifications ----

// Appends one line per error record of the component model, each prefixed
// with the component and keyword it concerns when it names a component.
void AppendBDLErrorMessages(std::string& text);
// 1 when a queued modification has that command and keyword.
int IsInBDLModList(int command, int keyword);
int IsDBIDInBDLModList(long dbid);
// Appends the references of queued modifications whose new value is the
// required-value marker, then drops those whose required values are being
// gathered now.
void CollectUndefinedModifiedRefs(std::vector<long>& refs);
// Hands the queued modifications to the active compliance rule set (while
// the pending-edit flag is set), showing its message when it gives one, or
// installs them in the component model.
void InstallBDLModifications(const int* mods);
// Gives the value back to its default; the active rule set then re-defaults
// its symbol values. The restore's result.
int RestoreBDLDefault(long dbid, int ref);
// Whether the value of a database ID may be given back to its default.
int CanRestoreDefault(long dbid, int dataStatus, int ref, int object);
// Conditions on the compliance rule set: 1 active, 2 not active, 3 always, 4
// active with the SBD option, 5 active without it; 0 for any other kind.
int TestRulesetCondition(int kind);

// ---- Predefined symbols ----

// Fetches the processor's library table; 0 when there is none.
int LoadLibraryTablePointers();
// Makes the predefined symbol -negativeIndex available to the project, then
// re-evaluates the site's component. Always 1.
int ActivatePredefinedSymbol(int negativeIndex);
// The lowest predefined symbol index made available so far (0: none).
int LowestPredefinedSymbolIndex();

// ---- Labels ----

// The kind and detail texts of a component ("Exterior" and "Wall"); 0 for a
// command without such texts.
int GetComponentKindTexts(std::string& kind, std::string& detail, int ref);
// "<kind> <detail>" (or the type name, or the reference) followed by a tab
// (form 0) or " '" (form 1) and the component's name; 1 when it has a name.
int GetComponentDescription(int ref, std::string& out, int form);
// "<description> '<name>', <KEYWORD>[i]"; 0 when the component has no name.
int FormatComponentKeywordLabel(int keyword, int arrayIndex, int ref, std::string& out);
// Appends the text of a reserved value (required, not applicable, no default,
// computed); 0 for an ordinary value.
int AppendReservedValueText(const void* value, std::string& text);
// "<type name> <n>" with the first number from `number` (-1: the command's
// component count + 1) whose name is free; returns the number used.
int MakeDefaultComponentName(std::string& out, int command, int number);
// The components of spaces that no zone names through its SPACE keyword.
int CountSpacesWithoutZone();

// The components that a parent combo box offers for a command: every
// component of its parent commands (at most five) in reference order, and
// the position of the first parent command's active component (-1: none).
struct ParentComponentChoices
{
    struct Item
    {
        std::string name;
        long reference = 0;
    };
    std::vector<Item> items;
    int selected = -1;
};
ParentComponentChoices GetParentComponentChoices(int command);

// One record of the component-creation command.
struct BDLCreateRecord
{
    int childFlag = 0; // 1 a child of its parent, 0 assigned to a parent's keyword
    int command = 0;
    int sourceReference = 0; // the component copied or linked from (0: new)
    int keyword = 0; // the parent's keyword naming an assigned component
    int element = 0;
    int parentReference = 0;
    int parentRecord = -1;
    int recursion = 1;
    int duplicateOf = -1;
    int sequence = 0; // the number of the default name
    int newReference = 0;
    int symbol = 0;
    int depth = 0;
    std::string name;
};
void InitCreateRecords(std::span<BDLCreateRecord> records);
// 1 when a record other than skipIndex has exactly that name.
int IsDuplicateItemName(std::span<const BDLCreateRecord> records, int skipIndex, std::string_view name);

// ---- Calendar and comparison (months 0-11, days from 1) ----

int IsValidDayOfMonth(int month0, int day);
// The day before; 0 and nothing changed at 1 January (or a month outside 0-11).
int StepDayBackward(int* month0, int* day);
// The day after; 31 December is followed by 1 January. Always 1.
int StepDayForward(int* month0, int* day);
// a <op> b for the operator codes 0 "=", 1 "<", 2 ">", 3 "<=", 4 ">=", 5 "!=";
// 0 for any other code. "=", "<" and "<=" also hold for values that do not
// compare (NaN).
int CompareFloatsByOperator(int op, float a, float b);
// Reads the active component's keyword value as a number (keywordType -1:
// looked up). Numbers: nonzero when read, out untouched otherwise. Symbols:
// the symbol index (its value with symbolAsValue) stored and returned, a
// reserved value stored with its reserved kind returned, 0 stored and
// returned when the read fails. Other types: 0.
int GetBDLNumericValue(float* out, int command, int keyword, int arrayIndex, int keywordType, int symbolAsValue);
