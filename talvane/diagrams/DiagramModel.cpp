/*
 * Reads the active components of the BDL model for the diagrams and writes the conditions that
 * install equipment. A read turns a keyword name into its index, then asks the model by reference
 * or by position. The walks over components count up from a command's first reference, so they
 * rely on its references being consecutive. A failed read comes back as 0, an empty result or the
 * -99999 marker, which callers must test for.
 */
#include "talvane/diagrams/DiagramModel.h"

#include "modax/KeywordTypes.h"
#include "modax/Modax32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/ScreenCases.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace talvane::diagrams {

namespace {

int KeywordOf(int command, const char* name) { return Modax_GetKeywordIndexByName(command, name); }

// The code-word value of a symbolic keyword of the active component.
int ActiveCodeValue(int command, const char* keyword)
{
    const int kw = KeywordOf(command, keyword);
    if (kw <= 0 || ActiveReference(command) <= 0)
        return 0;
    const float value = ActiveNumericValue(command, kw, 0, true);
    // A negative result, the unread marker included, is folded into 0; a value of 29.0 comes back
    // as 29.
    return value > 0 ? static_cast<int>(value) : 0;
}

} // namespace

int ActiveReference(int command) { return GetActiveBDLReference(command); }

int ActiveSystemType() { return ActiveCodeValue(kCmdSystem, "TYPE"); }

int ActiveSystemDdsType() { return ActiveCodeValue(kCmdSystem, "DDS-TYPE"); }

std::vector<int> SystemZones(int systemReference)
{
    std::vector<int> zones;
    if (systemReference <= 0)
        return zones;
    // The child walk takes the system's position among the systems.
    const int position = systemReference - BDLExpGetFirstCommandReference(kCmdSystem);
    // Positions count from 0: with a first reference of 100 and three systems, 100 to 102 give 0
    // to 2, while 103 is turned away.
    if (position < 0 || position >= BDLExpGetCommandNumOccurences(kCmdSystem))
        return zones;
    const int count = BDLGetNumChildrenAndOrAssignments(kCmdSystem, position, 0, 1, 0, -1, 0);
    if (count <= 0)
        return zones;
    // The buffer must hold the count just asked for, since the next call fills it through a bare
    // pointer.
    std::vector<int> refs(static_cast<std::size_t>(count), 0);
    BDLGetChildRefs(kCmdSystem, count, refs.data(), position, -1, 0);
    for (int ref : refs)
        if (BDLExpGetCommandFromReference(ref) == kCmdZone)
            zones.push_back(ref);
    return zones;
}

int ZoneSpace(int zoneReference)
{
    if (zoneReference <= 0)
        return 0;
    const int kw = KeywordOf(kCmdZone, "SPACE");
    if (kw <= 0)
        return 0;
    std::int32_t symbol = 0;
    // A symbol of 0 or less is treated like a failed read: the zone names no space.
    if (BDLRetrieveData(kCmdZone, kw, &symbol, zoneReference, -1, 0, -1, -1, -1, 0, 2) == 0 || symbol <= 0)
        return 0;
    return BDLExpGetRefFromComAndSym(kCmdSpaceDiagram, symbol);
}

int ZoneNamingSpace(int spaceReference)
{
    if (spaceReference <= 0)
        return 0;
    const int first = BDLExpGetFirstCommandReference(kCmdZone);
    const int count = BDLExpGetCommandNumOccurences(kCmdZone);
    // Scans upwards and stops at the first match, so the lowest reference wins when several zones
    // name one space.
    for (int i = 0; i < count; ++i)
        if (ZoneSpace(first + i) == spaceReference)
            return first + i;
    return 0;
}

std::vector<int> AllZones()
{
    std::vector<int> zones;
    const int first = BDLExpGetFirstCommandReference(kCmdZone);
    const int count = BDLExpGetCommandNumOccurences(kCmdZone);
    for (int i = 0; i < count; ++i)
        zones.push_back(first + i);
    return zones;
}

std::string ComponentName(int reference)
{
    const int command = BDLExpGetCommandFromReference(reference);
    if (command <= 0)
        return {};
    const int position = reference - BDLExpGetFirstCommandReference(command);
    const char* name = Modax_GetComponentName(command, position);
    return name ? name : "";
}

float ActiveNumericValue(int command, int keyword, int element, bool symbolAsValue)
{
    if (symbolAsValue)
        return ScreenCaseValue(command, keyword, element, -1);
    // The marker is set first because a command or keyword of 0 or less skips the read and returns
    // it unchanged.
    float value = kRequiredMarker;
    if (command > 0 && keyword > 0)
        GetBDLNumericValue(&value, command, keyword, element, -1, 0);
    return value;
}

std::vector<const CSKCase*> ActiveDiagramGroups(
    const CSKCase& root, std::vector<long>& commands, std::vector<long>& keywords)
{
    // The chain holds the address of root, so root must outlive the result.
    std::vector<const CSKCase*> chain{&root};
    // The limit counts the root as well, and the walk ends early at the first level where no group
    // is found.
    while (chain.size() < static_cast<std::size_t>(kMaxCaseNesting))
        if (const CSKCase* next = FindActiveScreenCase(*chain.back(), commands, keywords))
            chain.push_back(next);
        else
            break;
    return chain;
}

int ActiveDataStatus(int command, int keyword, int element)
{
    if (command <= 0 || keyword <= 0)
        return 0;
    return BDLExpGetBDLDataType(command, keyword, element, -1);
}

int WriteInstallConditions(const std::vector<InstallCondition>& writes)
{
    int written = 0;
    for (const InstallCondition& c : writes) {
        if (c.valueSource == kSourceDefault) {
            if (RestoreBDLDefault(Modax_ComKeyArrToDBID(c.commandIndex, c.keywordIndex, c.arrayIndex), -1) == 0)
                return -1;
            ++written;
            continue;
        }
        // Both kinds of value travel in one 32-bit word: a symbol index as an integer, a number as
        // its float bits, so 1.0 goes out as 0x3F800000. Converting the number to an integer
        // instead would store a different value.
        std::int32_t word = c.valueSource == kSourceSymbolIndex ? c.symbolIndex : std::bit_cast<std::int32_t>(c.value);
        if (BDLSetData(c.commandIndex, c.keywordIndex, &word, -1, 0, 1, c.arrayIndex, 5, 0, 1, 0, 0, 1, 1, 1) == 0)
            return -1;
        ++written;
    }
    return written;
}

} // namespace talvane::diagrams
