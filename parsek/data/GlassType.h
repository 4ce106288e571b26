// Glass-type loads data: one 136-word block per GLASS-TYPE, with the angular
// tables of its glass library record reduced to two coefficients each by a
// constrained least-squares fit in the cosine of the incidence angle, and one
// 57-word block per window-layer component.
#pragma once

#include "control/ParsekContext.h"
#include "data/Layers.h"
#include "data/LoadsBuilder.h"

#include <array>
#include <string>
#include <vector>

namespace parsek {

inline constexpr int kGlassTypeWords = kLGT;
inline constexpr int kWindowLayerWords = kLWINL;
inline constexpr int kAngleCount = 10;

// cos of the incidence angles 0, 10, ..., 90 degrees.
inline constexpr std::array<float, kAngleCount> kAngleCosines = {
    1.0f, 0.984808f, 0.939693f, 0.866025f, 0.766044f, 0.642788f, 0.5f, 0.34202f, 0.173648f, 0.0f};

// The fit model: a property relative to its normal-incidence value,
// x(2 - x) + x(1 - x)^2 (c1 + c2 (x + 2)); 1 at x = 1 and 0 at x = 0.
float angularModel(float x, float c1, float c2);

// ANGFIT: the least-squares c1, c2 of the model through n points, in single
// precision accumulated in point order. A singular system (no point strictly
// between 0 and 1, or all such points at one abscissa) gives 0 and 0; the
// result is false then.
bool ANGFIT(int n, const float* x, const float* y, float& c1, float& c2);

// What one GLASS-TYPE block is built from: its name (8 words, empty when it
// has none), its values in force after reference resolution (keyword k at
// index k - 1, at least 20 words) and, for a library glass, the values of
// the glass library record its keyword 2 names (keyword k at index k - 1).
struct GlassTypeSource
{
    WordsIn name;
    WordsIn typeValues;
    WordsIn record;
    std::string displayName; // for the fit listing
};

// The 136-word block, with every unset marker written as 0. With a listing
// vector the fit listing lines are appended to it.
std::vector<Word> glassTypeBlock(const GlassTypeSource& source, std::vector<std::string>* listing = nullptr);

// The GLASS-TYPE section from every GLASS-TYPE component in component order;
// each component's block word 1 gets its block's offset in the section.
SectionRecords GTLDATA(ParsekContext& ctx);

// The window-layer section: name and values in force of every window-layer
// component, 57 words each.
SectionRecords WLLDATA(ParsekContext& ctx);

// The two builders as lines of the loads data builder's section table: each
// section dumped under its title when the builders' dumps are asked for.
SectionData glassTypeSection(ParsekContext& ctx, LoadsBuild& build);
SectionData windowLayerSection(ParsekContext& ctx, LoadsBuild& build);

} // namespace parsek
