// The look-ups of the BDL model that the value operations share: texts that
// may be missing come back empty, references are absolute ones of the
// component model, and the keyword indexes the operations test come from the
// program's global ID tables.
#pragma once

#include <string>

namespace talvane::shell::bdlmodel {

// The last argument of the raw reads: the value in force.
inline constexpr int kReadMode = 2;
// Reserved-value kind of the required-value marker.
inline constexpr int kReservedRequired = 1;

// The UI string, empty when the table has none.
std::string uiText(int group, int index);
// The display name of the command's components, empty when none.
std::string componentTypeName(int command);
// The keyword's name in the keyword tables, empty when not found.
std::string keywordName(int keyword);
// The name of a component given by its absolute reference, empty when none.
std::string componentName(int command, int ref);
// The position of an absolute reference among the command's components, as
// the data-access library counts them; -1 (the active one) for ref < 1 and
// kNoPosition (past every component) for a reference that is not the
// command's.
inline constexpr int kNoPosition = 1 << 30;
int positionOf(int command, int ref);
// The absolute reference of a component's parent, 0 for none.
int parentReference(int ref);

// The keyword of the set of the component's TYPE that stands for keyword
// (the keyword itself when the command's keywords do not repeat per TYPE);
// ref absolute, -1 the active component.
int typeOffsetKeyword(int command, int keyword, int ref);
// Makes a predefined symbol available to the project: its index, <= 0 when
// that failed.
int negatePredefinedSymbol(int negativeIndex);

// Keyword indexes of the global ID tables (0 when unresolved).
int scheduleMonthKeyword();
int scheduleDayKeyword();
int spaceZoneTypeKeyword();
// LOCATION of the wall commands 10, 13 and 14 (0 for another command).
int wallLocationKeyword(int command);
int zoneSpaceKeyword();

} // namespace talvane::shell::bdlmodel
