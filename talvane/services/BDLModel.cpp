/*
 * Wraps library look-ups so that callers get strings and plain numbers instead of pointers that
 * may be null. Components are named by absolute reference on the outside and by position inside
 * the data-access library; positionOf converts between them, and componentName relies on it.
 * Nothing is cached here, so results follow the model and the ID tables as they stand at the call.
 */
#include "talvane/services/BDLModel.h"

#include "talvane/services/GlobalIDs.h"

#include "common/UIStringData.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/ModelTables.h"
#include "platform/tamsel32/Tamsel32.h"

#include <cstdlib>

namespace talvane::shell::bdlmodel {

std::string uiText(int group, int index)
{
    const char* text = GetUIString(group, index);
    return text ? text : "";
}

std::string componentTypeName(int command)
{
    const char* name = GetComponentTypeName(command);
    return name ? name : "";
}

std::string keywordName(int keyword)
{
    char name[kRDKEYNameBufferSize] = {};
    // Keywords count from 1 here and from 0 in the table call, so keyword 1 asks for entry 0.
    if (keyword < 1 || !RDKEYGetKeywordName(keyword - 1, name, 1))
        return {};
    return name;
}

std::string componentName(int command, int ref)
{
    const int position = positionOf(command, ref);
    // Position -1 would return the active component's name, so it is rejected along with
    // kNoPosition.
    if (position < 0 || position == kNoPosition)
        return {};
    const char* name = Modax_GetComponentName(command, position);
    return name ? name : "";
}

int positionOf(int command, int ref)
{
    if (ref < 1)
        return -1;
    const int first = BDLExpGetFirstCommandReference(command);
    // With a first reference of 1200 and three components, 1201 gives position 1 and 1203 gives
    // kNoPosition.
    if (first <= 0 || ref < first || ref >= first + BDLExpGetCommandNumOccurences(command))
        return kNoPosition;
    return ref - first;
}

int parentReference(int ref)
{
    // The component row keeps its parent (negative while only proposed); the
    // libraries export no read of it.
    if (!BDLDataValid() || ref < 1 || BDLExpGetCommandFromReference(ref) <= 0)
        return 0;
    const tamsel::Tables tables(GetBDLStruct());
    const auto row = tables.component(ref);
    // A proposed parent stored as -1204 is returned as 1204, so callers cannot tell the two states
    // apart.
    return row.valid() ? std::abs(static_cast<int>(row.parent())) : 0;
}

int scheduleMonthKeyword() { return GlobalIDs().bdl.kiScheduleMonth; }
int scheduleDayKeyword() { return GlobalIDs().bdl.kiScheduleDay; }
int spaceZoneTypeKeyword() { return GlobalIDs().bdl.kiSpaceZoneType; }

int wallLocationKeyword(int command)
{
    const auto& ids = GlobalIDs().bdl;
    // These numbers match the wall commands in BDLLabels.cpp; the 0 for others makes codeValue
    // there return no value.
    switch (command) {
    case 10:
        return ids.kiExteriorWallLocation;
    case 13:
        return ids.kiInteriorWallLocation;
    case 14:
        return ids.kiUndergroundWallLocation;
    default:
        return 0;
    }
}

int zoneSpaceKeyword() { return GlobalIDs().bdl.kiZoneSpace; }

int typeOffsetKeyword(int command, int keyword, int ref)
{
    return BDLExpGetCommandTypeOffsetKeywordIndex(command, keyword, ref);
}

int negatePredefinedSymbol(int negativeIndex) { return BDLExpNegatePreDefinedSymbolTableIndex(negativeIndex); }

} // namespace talvane::shell::bdlmodel
