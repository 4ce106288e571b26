// Performance curves of the systems and plant: one value as a polynomial of
// one or two independent values, as a CURVE-FIT gives them. The coefficients
// always refer to English-unit independent values (F for temperatures,
// F differences for temperature differences); evaluateSi converts SI input
// by the curve type's unit kinds first.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zefsim::engine {

enum class CurveForm {
    linear = 1, // z = c1 + c2 x
    biLinear = 2, // z = c1 + c2 x + c4 y
    quadratic = 3, // z = c1 + c2 x + c3 x^2
    biQuadratic = 4, // z = c1 + c2 x + c3 x^2 + c4 y + c5 y^2 + c6 x y
    cubic = 5, // z = c1 + c2 x + c3 x^2 + c4 x^3
};

struct Curve
{
    std::string name;
    int type = 1; // the CURVE-FIT TYPE ordinal, 1-14 (LINEAR .. BI-QUADRATIC-RATIO&DT)
    std::array<double, 6> c{}; // c1..c6, stored as (constant, x, x^2, y or x^3, y^2, x y)
    std::optional<double> outputMin, outputMax; // clamp of the result; -999 in the input means none

    // Polynomial form of the type; throws std::invalid_argument naming the curve for an unknown type.
    CurveForm form() const;
    // Curve of independent values in its own (English) units, clamped to the
    // limits; a negative result (a fit used past its range) is taken as 0 and
    // counted by the active CurveCautions.
    double evaluate(double x, double y = 0.0) const;
    // Same with SI independent values: temperatures in C, differences in K.
    double evaluateSi(double x, double y = 0.0) const;
};

// The curves a run clamped: while one of these lives, every evaluation on its
// thread that gives a negative performance is counted against its curve's
// name, so that the run can name each such curve once.
class CurveCautions
{
public:
    CurveCautions();
    ~CurveCautions();
    CurveCautions(const CurveCautions&) = delete;
    CurveCautions& operator=(const CurveCautions&) = delete;

    // One listing line for each curve clamped, with the number of its evaluations clamped.
    std::vector<std::string> lines() const;
    // Counts a clamped evaluation in the active collector, if any.
    static void clamped(const std::string& curve);

private:
    std::map<std::string, long> counts_;
    CurveCautions* previous_;
};

// Unit kind of an independent value of a curve type (0 none, 1 temperature, 2 temperature difference).
int curveUnitKind(int type, int which);

// Fraction of full-load input at a part-load ratio: the curve when given,
// otherwise the ratio itself (input in proportion to output).
double partLoadFraction(const Curve& curve, bool given, double plr);

// A load (W, negative taken as none) against a capacity: what is delivered, what is left unmet.
struct LoadShare
{
    double delivered = 0, unmet = 0, partLoadRatio = 0;
};
LoadShare shareLoad(double load, double capacity);

// A curve that is 1 everywhere (for a component given no curve).
Curve unityCurve();

} // namespace zefsim::engine
