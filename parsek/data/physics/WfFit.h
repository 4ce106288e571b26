// The weighting-factor fit: a transfer function (numerator NU(1..NNU),
// denominator W(1..NDE)) fitted to a room response sequence through the
// z-transform relation between them, the check of the fitted function's own
// pulse response, and the air-temperature normalisation.
#pragma once

#include "data/physics/RoomResponse.h"

#include <array>

namespace parsek {

inline constexpr int kMaxNumerator = 10, kMaxDenominator = 5;

// What the check of a fitted function found.
struct WfCheck
{
    int risingOrNegativeHours = 0; // hours failing the pulse-response test
    bool denominatorFailed = false; // type 2: 1 + W(1) + ... + W(NDE) <= 0
    std::array<float, kResponseTerms> y{}; // the recomputed pulse response
    int failures() const { return risingOrNegativeHours + (denominatorFailed ? 1 : 0); }
};

// The fitted function's pulse response over nt hours, tested for type t.
WfCheck WFQOUT(int t, int nnu, int nde, int nt, const float* nu, const float* w);

// The outcome of one fit.
struct WfFitResult
{
    float determinant = 0.0f;
    float S = 0.0f; // the whole response summed with its geometric tail
    bool solved = false; // |determinant| >= 1e-12: W was stored and the fit checked
    WfCheck check;
};

// Fits nnu numerator and nde denominator coefficients of type t to the
// response. nu must hold 10 words: its first nnu + nde receive the solution
// (numerator first); w receives the denominator after a solve.
WfFitResult WFDECN(int t, int nnu, int nde, const WfResponse& response, float* nu, float* w);

// The zone conductance S / D of a fitted air-temperature function, and the
// coefficients per unit floor area with the steady-state conductance taken out.
float zoneConductance(int n, int m, const float* nu, const float* w);
void normaliseAirTemperature(int n, int m, float* nu, const float* w, float floorArea);

} // namespace parsek
