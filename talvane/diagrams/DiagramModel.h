// What the air-side diagrams read of the BDL model and write to it: the
// shown SYSTEM and its type, its zones, the space a zone names, the values
// and data statuses that equipment buttons test, and the writes that install
// equipment.
#pragma once

#include "formbook/AirSystemDiagrams.h"

#include <string>
#include <vector>

class QWidget;

namespace talvane::diagrams {

inline constexpr int kCmdSpaceDiagram = 8;
inline constexpr int kCmdFloorDiagram = 41;
inline constexpr int kCmdSystem = 48;
inline constexpr int kCmdZone = 55;

// The active component of a command (absolute reference, <= 0 none).
int ActiveReference(int command);
// The SYSTEM TYPE value of the active SYSTEM (its code-word value, 1 SUM to
// 29 RESYS2 and beyond); 0 when it cannot be read.
int ActiveSystemType();
// DDS-TYPE of the active SYSTEM as its code-word value; 0 when unread.
int ActiveSystemDdsType();
// The ZONE children of a SYSTEM, in model order.
std::vector<int> SystemZones(int systemReference);
// The SPACE a ZONE names (absolute reference), 0 when none.
int ZoneSpace(int zoneReference);
// The first ZONE, in reference order, that names the space; 0 when none.
int ZoneNamingSpace(int spaceReference);
// Every ZONE in reference order.
std::vector<int> AllZones();
std::string ComponentName(int reference);

// The numeric value of the active component's keyword (symbols as their
// index, or as their value with symbolAsValue), -99999 when unread.
float ActiveNumericValue(int command, int keyword, int element, bool symbolAsValue);
int ActiveDataStatus(int command, int keyword, int element);

// The groups of a diagram window in force: the root, then at each level the
// first nested CASE group whose condition holds on the active components
// (code words compared by their code values), or an ELSE group. The pairs
// the conditions read are appended to the lists (each once).
std::vector<const CSKCase*> ActiveDiagramGroups(
    const CSKCase& root, std::vector<long>& commands, std::vector<long>& keywords);

// Writes the "=" conditions of an install: a DEFAULT condition restores
// the default, any other writes its value (the symbol index for SYMIDX) as
// a user value to the active component. The number written; -1 when the
// model refused a write (what was written before it stays queued for the
// caller's funnel to take back).
int WriteInstallConditions(const std::vector<InstallCondition>& writes);

} // namespace talvane::diagrams
