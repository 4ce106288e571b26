/*
 * Carries out the polygon store's reads and writes on the component model through Tamsel32 and
 * Modax calls, turning their symbols, statuses and references into plain numbers, names and
 * booleans. Components are addressed by command and reference, and values by keyword indexes held
 * in the object; an index of zero or less marks a keyword that cannot be used. To give a floor or
 * space a polygon, PolygonRefusal tells whether its shape may change, CreatePolygonFor makes the
 * polygon component, and UsePolygon links it to the source.
 */
#include "talvane/planview/TamselPolygonModel.h"

#include "modax/Modax32.h"
#include "platform/tamsel32/Tamsel32.h"
#include "talvane/services/DataStatus.h"
#include "talvane/services/GlobalIDs.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace talvane::planview {

PolygonKeywords PolygonKeywordsFromGlobalIDs()
{
    const auto& ids = talvane::shell::GlobalIDs().bdl;
    PolygonKeywords kw;
    for (int i = 0; i < geometry::kVertexLimit; ++i)
        kw.vertex[i] = ids.kiPolygonV[i];
    kw.floorPolygon = ids.kiFloorPolygon;
    kw.floorWidth = ids.kiFloorWidth;
    kw.floorDepth = ids.kiFloorDepth;
    kw.floorShape = ids.kiFloorShape;
    kw.spacePolygon = ids.kiSpacePolygon;
    kw.spaceWidth = ids.kiSpaceWidth;
    kw.spaceDepth = ids.kiSpaceDepth;
    kw.spaceShape = ids.kiSpaceShape;
    kw.spaceX = ids.kiSpaceX;
    kw.spaceY = ids.kiSpaceY;
    kw.spaceAzimuth = ids.kiSpaceAzimuth;
    kw.spaceLocation = ids.kiSpaceLocation;
    kw.exteriorWallLocation = ids.kiExteriorWallLocation;
    kw.interiorWallLocation = ids.kiInteriorWallLocation;
    kw.undergroundWallLocation = ids.kiUndergroundWallLocation;
    return kw;
}

int TamselPolygonModel::CommandOf(int reference) const { return BDLExpGetCommandFromReference(reference); }

int TamselPolygonModel::ActiveReference(int command) const { return GetActiveBDLReference(command); }

int TamselPolygonModel::ReadNumber(int command, int keyword, int reference, int element, float& value) const
{
    // Returns status 0 without a call and leaves value as the caller set it.
    if (keyword <= 0)
        return 0;
    return TamselRetrieveData(command, keyword, &value, reference, element, 0, -1, -1, -1, 0, 2);
}

int TamselPolygonModel::ReadSymbol(int command, int keyword, int reference, int& symbol) const
{
    if (keyword <= 0)
        return 0;
    // The data call fills a 32-bit integer; starting at 0 means that symbol becomes 0 when the
    // call writes nothing.
    std::int32_t word = 0;
    const int status = TamselRetrieveData(command, keyword, &word, reference, 0, 0, -1, -1, -1, 0, 2);
    symbol = word;
    return status;
}

// Matches the symbol's name first and asks the program for the symbol's value only when no name
// fits. SPACE-V12 strips to 12 and gives 22; FLOOR-V3 gives 13.
int TamselPolygonModel::SymbolValue(int symbol) const
{
    // The code-words the store reads, by name: SHAPE's shapes and the
    // vertex edges of LOCATION (FLOOR-Vn, SPACE-Vn: 10 + n).
    const std::string name = BDLExpSymbolIndexToName(symbol);
    if (name == "NO-SHAPE")
        return 0;
    if (name == "BOX")
        return 1;
    if (name == "POLYGON")
        return kShapePolygon;
    for (const char* prefix : {"FLOOR-V", "SPACE-V"}) {
        const std::size_t n = std::strlen(prefix);
        // A bare prefix without digits is not taken as a vertex and goes on to the lookup at the
        // end.
        if (name.size() > n && name.compare(0, n, prefix) == 0) {
            int vertex = 0;
            for (std::size_t i = n; i < name.size(); ++i) {
                if (name[i] < '0' || name[i] > '9')
                    return 0;
                vertex = vertex * 10 + (name[i] - '0');
                // Checked after each digit, so a long run of digits leaves before the number can
                // overflow.
                if (vertex > geometry::kVertexLimit)
                    return 0;
            }
            return 10 + vertex;
        }
    }
    return BDLExpSymbolIndexToValue(symbol);
}

bool TamselPolygonModel::IsUnset(float value) const { return IsBDLReservedValue(value) != 0; }

bool TamselPolygonModel::IsExpressionStatus(int status) const { return IsExpressionDataStatus(status); }

int TamselPolygonModel::PolygonOfSymbol(int symbol) const { return BDLExpGetRefFromComAndSym(kPolygonCommand, symbol); }

int TamselPolygonModel::SymbolOf(int reference) const
{
    const int command = BDLExpGetCommandFromReference(reference);
    // A reference without a command has no symbol, and 0 says so.
    return command > 0 ? BDLComRefToSymbolIndex(command, reference, 0, 0, 0, 0) : 0;
}

int TamselPolygonModel::FirstReference(int command) const { return BDLExpGetFirstCommandReference(command); }

int TamselPolygonModel::Occurrences(int command) const { return BDLExpGetCommandNumOccurences(command); }

int TamselPolygonModel::ParentOf(int reference) const { return BDLExpGetParentReference(reference); }

int TamselPolygonModel::NumPolygonVertices(int polygonReference) const
{
    return BDLExpGetNumPolygonVertices(polygonReference);
}

bool TamselPolygonModel::WriteNumber(int command, int keyword, int reference, int element, float value, int status)
{
    if (keyword <= 0)
        return false;
    return TamselSetData(command, keyword, &value, reference, 0, 0, element, status, 0, 1, 0, 0, 1, 1, 1) != 0;
}

}

namespace talvane::planview {

// Returns the new polygon's reference, or 0 when the source is neither floor nor space or the
// creation fails.
int TamselPolygonModel::CreatePolygonFor(int source)
{
    const int command = BDLExpGetCommandFromReference(source);
    if (command != kFloorCommand && command != kSpaceCommand)
        return 0;
    const std::string owner = BDLExpSymbolIndexToName(BDLComRefToSymbolIndex(command, source, 0, 0, 0, 0));
    // For an owner named Roof the names are tried in the order Roof Poly, Roof Poly 2, Roof Poly 3
    // and on, until one is not yet in use; the counter ends the search at 999.
    std::string name = owner + " Poly";
    for (int i = 2; BDLExpIsDuplicateUName(name.c_str(), 0) != 0 && i < 1000; ++i)
        name = owner + " Poly " + std::to_string(i);
    const int created = TamselCreateObject(kPolygonCommand, 0, name.c_str());
    if (created <= 0)
        return 0;
    // The creation hands back the component's position or its reference.
    const int reference = BDLExpGetCommandFromReference(created) == kPolygonCommand
        ? created
        : TamselGetReferenceIndex(kPolygonCommand, created, 0);
    return reference > 0 ? reference : 0;
}

// Looks through the components of the source's own command for those whose set linkage is the
// source. An empty text means that nothing stands in the way; otherwise the text names each such
// component in quotes, separated by commas.
std::string TamselPolygonModel::PolygonRefusal(int source) const
{
    const int command = BDLExpGetCommandFromReference(source);
    std::string names;
    for (int position = 0; position < BDLExpGetCommandNumOccurences(command); ++position) {
        const int ref = TamselGetReferenceIndex(command, position, 0);
        if (ref == source || Modax_GetSetLinkage(command, -1, position) != source)
            continue;
        names += std::string(names.empty() ? "" : ", ") + "\"" +
            BDLExpSymbolIndexToName(BDLComRefToSymbolIndex(command, ref, 0, 0, 0, 0)) + "\"";
    }
    if (names.empty())
        return {};
    return "\"" + std::string(BDLExpSymbolIndexToName(BDLComRefToSymbolIndex(command, source, 0, 0, 0, 0))) +
        "\" is drawn by its WIDTH and DEPTH, and " + names +
        " are LIKE it: they would take its new POLYGON together with their own WIDTH and DEPTH. Its shape "
        "cannot be saved as a polygon until they no longer refer to it with LIKE.";
}

std::string TamselPolygonModel::ComponentLabel(int command, int reference) const
{
    const auto& types = talvane::shell::GlobalIDs().typeNames.componentTypes;
    // Commands count from 1 and the table from 0, so command 3 takes entry 2. A command outside
    // the table, or with an empty entry, is called Component.
    const std::string type = command >= 1 && command <= static_cast<int>(types.size()) && !types[command - 1].empty()
        ? types[command - 1]
        : "Component";
    return type + ":  '" + BDLExpSymbolIndexToName(BDLComRefToSymbolIndex(command, reference, 0, 0, 0, 0)) + "'";
}

bool TamselPolygonModel::UsePolygon(int source, int polygonReference)
{
    const int command = BDLExpGetCommandFromReference(source);
    const bool floor = command == kFloorCommand;
    const int polygonKeyword = floor ? keywords.floorPolygon : keywords.spacePolygon;
    const int shapeKeyword = floor ? keywords.floorShape : keywords.spaceShape;
    const std::int32_t polygonSymbol = BDLComRefToSymbolIndex(kPolygonCommand, polygonReference, 0, 0, 0, 0);
    const std::int32_t shapeSymbol = BDLExpSymbolNameToIndex("POLYGON", -1, 0);
    // All four indexes are checked before the first write, so an unresolved keyword or symbol
    // leaves the source as it was.
    if (polygonKeyword <= 0 || shapeKeyword <= 0 || polygonSymbol <= 0 || shapeSymbol <= 0)
        return false;
    auto set = [](int command, int keyword, const void* value, int reference, int status) {
        return TamselSetData(command, keyword, value, reference, 0, 0, 0, status, 0, 1, 0, 0, 1, 1, 1) != 0;
    };
    // A shape given by POLYGON takes no WIDTH or DEPTH.
    const float unset = kUnsetValue;
    const int width = floor ? keywords.floorWidth : keywords.spaceWidth;
    const int depth = floor ? keywords.floorDepth : keywords.spaceDepth;
    // The writes run in this order and stop at the first that fails, which makes the result false;
    // writes made before it stay. A width or depth keyword that is not resolved is passed over and
    // does not count as a failure.
    return set(command, polygonKeyword, &polygonSymbol, source, kStatusUser) &&
        set(command, shapeKeyword, &shapeSymbol, source, kStatusUser) &&
        (width <= 0 || set(command, width, &unset, source, kStatusUnset)) &&
        (depth <= 0 || set(command, depth, &unset, source, kStatusUnset));
}

}
