// The room model of the custom weighting factors: the heat balance of a
// space's surfaces (radiant exchange between them, convection to the air,
// conduction through each surface by its response factors) answers a unit
// pulse of one kind of heat gain, hour by hour; the sequence is then fitted
// by the weighting-factor fit.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace parsek {

// Weighting-factor types.
inline constexpr int kWfSolar = 1, kWfAirTemperature = 2, kWfPeople = 3, kWfLighting = 4, kWfTaskLighting = 5,
                     kWfConduction = 6;
inline constexpr int kWfTypes = 6;

inline constexpr int kResponseTerms = 50;
inline constexpr std::int32_t kFurnitureImp = -999;

// One surface record of the computation (resistances in h ft2 F/Btu).
struct WfSurface
{
    float AW = 0.0f; // area, ft2
    std::int32_t IMP = 0; // 0 no storage; +/- construction ordinal; -999 furniture
    float RCON = 0.0f; // convective film resistance of the inside face
    float RRAD = 0.0f; // radiative film resistance of the inside face
    float RFO = 0.0f; // film resistance of the other face
    float Q = 0.0f; // share of the transmitted solar absorbed
    float RVAL = 0.0f; // resistance without films of a surface without storage
    std::int32_t IST = 0; // surface kind
    float share = 0.0f; // distribution share of the room model
    std::int32_t IWY = 0; // 1 for an interior wall
};

// The conduction response factors of a layered construction (the series
// without the inside film) and its common ratio.
struct ConstructionSeries
{
    std::vector<float> X, Y, Z;
    float CR = 0.0f;
};

// A room response: terms Q(1..count), and the ratio of the last two.
struct WfResponse
{
    std::array<float, kResponseTerms> q{};
    int count = 0;
    float ratio = 0.0f;
};

// Everything the room model reads of a space.
struct RoomModel
{
    std::vector<WfSurface> surfaces; // NSURF records, then the furniture record when NFURN is 1
    std::int32_t NSURF = 0;
    std::int32_t NFURN = 0;
    float AFURN = 0.0f;
    float FLRFUR = 0.0f;
    float PFA = 0.0f;
    std::int32_t IFUR = 1;
    float UAIW = 0.0f;
    float RINF = 0.0f;
    float lightingFraction = 0.0f; // radiant share of the lighting heat of the space
    std::vector<float> visibility; // N x N by columns, entry (i, j) at (j - 1) N + i - 1
    std::map<std::int32_t, ConstructionSeries> constructions; // by ordinal, in English units
};

// The n-th conduction term (n from 1) of surface s (from 1) of the model.
float RFTERM(const RoomModel& room, int s, int n);

// The room model of one space: the heat-balance matrix is built and inverted
// on the first call and kept; types 3 to 6 share one base response.
class RoomResponse
{
public:
    explicit RoomResponse(RoomModel& room) : room_(room) { }

    // The response of type t. first is true on the first call for the
    // space. Returns false when the heat-balance matrix is singular (its
    // determinant not above 1e-12).
    bool WFMATG(int t, bool first, WfResponse& out);

    float determinant() const { return det_; }
    // The radiant share of a gain spread by area (S of the base response).
    float radiantFraction() const { return S_; }
    int inversions() const { return inversions_; }

private:
    void baseShares();
    void respond(float fconv, bool negate, WfResponse& out);

    RoomModel& room_;
    int N_ = 0;
    float ATOT_ = 0.0f;
    std::vector<float> A_; // inverse heat-balance matrix
    std::vector<float> G_, GS_;
    std::vector<float> QW_; // N x 50
    bool haveBase_ = false;
    WfResponse base_;
    float S_ = 0.0f;
    float det_ = 0.0f;
    int inversions_ = 0;
};

} // namespace parsek
