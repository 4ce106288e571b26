// Custom weighting factors of a SPACE whose floor weight is 0 or negative:
// its surfaces become the records of a room model (area, thermal
// description, films, kind and position class, share of the transmitted
// solar), the room model answers a unit pulse of each kind of heat gain, and
// a transfer function is fitted to each response. Any failure leaves the
// space to the standard factors of 70 lb/ft2.
#pragma once

#include "data/WeightingFactors.h"
#include "data/physics/RoomResponse.h"
#include "data/physics/WfFit.h"

#include <array>
#include <cstdint>

namespace parsek {

// Why a custom computation failed (the diagnostic that says so).
enum class WfFailure {
    None,
    TooFewOpaqueSurfaces, // MSG2 63
    NoDelayedPair, // MSG2 65
    FurnitureWithoutFloor, // MSG2 66
    SolarFractionsAboveOne, // MSG2 67
    Deconvolution, // MSG2 131
    SingularRoomMatrix, // MSG2 132
    FittedResponse, // MSG2 133
    AirDenominator, // MSG2 134
};

// The surface data of one space.
struct WfSpaceData
{
    RoomModel room;
    std::int32_t NOPQ = 0; // opaque surfaces
    std::array<std::array<std::int32_t, 3>, 2> NWFC{}; // [total, delayed][wall, floor, ceiling]
    float FLAR = 0.0f; // floor area
    float FWA = 0.0f; // furniture weight per floor area
    float atnw = 0.0f, atwin = 0.0f, rhowt = 0.0f, fwt = 0.0f, absw = 0.0f;
    float SQ = 0.0f, SQR = 0.0f, FREM = 0.0f;
    bool solarFractionsScaled = false; // fractions given on every surface and far from 1 (MSG2 71)
    WfFailure failure = WfFailure::None;
};

// The surface records of a space (ordinal 1..) with its furniture record,
// the solar distribution and the space values of the room model.
WfSpaceData WFDATA(ParsekContext& ctx, std::int32_t spaceOrdinal, std::int32_t LDSTYP);

// One fitted type.
struct WfTypeFit
{
    int NNU = 0, NDE = 0;
    std::array<float, kMaxNumerator> NU{};
    std::array<float, kMaxDenominator> W{};
    float zoneConductance = 0.0f; // air temperature only, before normalisation
};

// Fits every type of a prepared room (only the air temperature when LDSTYP
// is 2) and stores the coefficients in the block. On failure the block is
// left alone and detail holds the failing type and determinant.
struct WfFitDetail
{
    int type = 0;
    float determinant = 0.0f;
    std::array<WfTypeFit, kWfTypes + 1> fits{}; // by type, 1..6
};
WfFailure fitRoom(RoomModel& room, float floorArea, std::int32_t LDSTYP, WfBlock& block, WfFitDetail& detail);

// The custom computation of one space; false (after its warning, when the
// print level is above 1) when it failed.
bool WFMAIN(ParsekContext& ctx, const LoadsBuild& b, std::int32_t spaceOrdinal, WfBlock& block);

} // namespace parsek
