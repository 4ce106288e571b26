// Conduction response factors of a layered wall: the heat flux series at the
// outside face (X), through the wall (Y) and at the inside face (Z) that
// answer a unit triangular temperature pulse of one hour, the wall's U-value
// and the common ratio with which the series decay.
//
// The layers' transmission matrices are expanded into sums of exponentials
// (one per sign combination of the layers), the roots of the wall's transfer
// element on the negative real axis are found by a walk with bisection and
// Newton refinement, and each term is a polynomial part plus one residue per
// root. All work values are double precision; the terms are REAL.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace parsek {

inline constexpr int kMaxLayers = 10;
inline constexpr int kResponseTermWords = 105; // entries of each series
inline constexpr int kMaxResponseTerms = 100;
inline constexpr int kMaxResponseRoots = 100;

// One row of the layer table: a layer with resistance above 0 is a pure
// resistance and its other four words are 0.
struct LayerRow
{
    float thickness = 0.0f;
    float conductivity = 0.0f;
    float density = 0.0f;
    float specificHeat = 0.0f;
    float resistance = 0.0f;
};

// The layer table shared by the LAYERS module and the response-factor
// routine. The routine appends the film as one more resistance row when it
// is above 0, and the count keeps that row; the caller takes it off again.
struct LayerTable
{
    int count = 0;
    std::array<LayerRow, kMaxLayers> rows{};
    float film = 0.0f;
};

struct ResponseFactors
{
    float uValue = 0.0f;
    std::int32_t terms = 0; // NRF
    float commonRatio = 0.0f;
    float sumX = 0.0f, sumY = 0.0f, sumZ = 0.0f;
    std::array<float, kResponseTermWords> x{}, y{}, z{};
    std::vector<double> roots; // E(n) = beta(n)^2, ascending
};

enum class RfOutcome {
    Done,
    TooManyLayers, // more than 10 rows with the film
    NoRoot, // the wall has too little mass for the method
    TooManyRoots, // more than 100 roots: the first 100 are used
    NotSettled, // the series did not settle within 100 terms
};

struct RfOptions
{
    bool metric = false; // layer speed factors from SI properties per second
    double tolerance = 1e-7; // settle tolerance in the input's U-value unit
    // Stop once the terms decay by the common ratio (the loads program
    // extends them); false runs on until the terms fall below the tolerance.
    bool stopAtCommonRatio = true;
};

// The computation without diagnostics. The table is changed as the shared
// table is (the film row appended); results are cleared first.
RfOutcome computeResponseFactors(LayerTable& table, const RfOptions& options, ResponseFactors& out);

} // namespace parsek
