#include "TamselPolygonModel.h"

#include "platform/tamsel32/Tamsel32.h"
#include "talvane/shell/DataStatus.h"
#include "talvane/shell/GlobalIDs.h"

#include <cstdint>
#include <cstring>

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
    if (keyword <= 0)
        return 0;
    return TamselRetrieveData(command, keyword, &value, reference, element, 0, -1, -1, -1, 0, 2);
}

int TamselPolygonModel::ReadSymbol(int command, int keyword, int reference, int& symbol) const
{
    if (keyword <= 0)
        return 0;
    std::int32_t word = 0;
    const int status = TamselRetrieveData(command, keyword, &word, reference, 0, 0, -1, -1, -1, 0, 2);
    symbol = word;
    return status;
}

int TamselPolygonModel::SymbolValue(int symbol) const { return BDLExpSymbolIndexToValue(symbol); }

bool TamselPolygonModel::IsUnset(float value) const { return IsBDLReservedValue(value) != 0; }

bool TamselPolygonModel::IsExpressionStatus(int status) const { return IsExpressionDataStatus(status); }

int TamselPolygonModel::PolygonOfSymbol(int symbol) const { return BDLExpGetRefFromComAndSym(kPolygonCommand, symbol); }

int TamselPolygonModel::SymbolOf(int reference) const
{
    const int command = BDLExpGetCommandFromReference(reference);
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
