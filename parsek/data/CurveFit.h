// Curve fits: a CURVE-FIT gives one dependent value as a polynomial of one
// or two independent values, by its coefficients or by up to 20 data points
// that a least-squares fit forced through the first point turns into
// coefficients. The systems data pass every curve on in one record of the
// curve-fit layout of the simulation data file (stdfile/SystemsLayout.h).
#pragma once

#include "control/ComponentReaders.h"
#include "data/Layers.h"
#include "data/physics/LeastSquares.h"

#include <array>

namespace parsek {

inline constexpr int kCurveFitKeywords = 70;

// The fit form (1 line, 2 bi-linear, 3 quadratic, 4 bi-quadratic, 5 cubic)
// of a TYPE ordinal 1..14; 0 outside.
int curveFitForm(int typeOrdinal);
// Coefficients a form needs when they are given, and points when fitted.
int curveFitCoefficientsNeeded(int form);
int curveFitPointsNeeded(int form);
// Values per data point: 2 (x, z) or 3 (x, y, z).
int curveFitValuesPerPoint(int form);

// The constrained least-squares fit of n points (constrainedCurveFit) with
// MSG1 53 when the points do not determine the curve and, at diagnostic print
// level 5 and above, its listing; the coefficients in the stored order (c1
// constant, c2 x, c3 x^2, c4 y or x^3, c5 y^2, c6 x y). Returns false when
// nothing was fitted (the coefficients are then 0).
bool CFITLSQ(ParsekContext& ctx, int form, int n, const PointTable& table, std::array<float, 6>& coefficients);

// The checks and the fit of one CURVE-FIT: values are its values in force
// (keyword k at index k - 1, 70 words) and statuses its status words.
void checkCurveFit(ParsekContext& ctx, WordsOut values, WordsOut statuses, int typeOrdinal, int methodOrdinal);

// The systems-data section of all CURVE-FITs.
SectionRecords CFITSYS(ParsekContext& ctx);

} // namespace parsek
