/*
 * Evaluates performance curves and counts the results that had to be raised to zero. A curve's
 * type picks its polynomial and the units of its inputs from two tables; evaluateSi converts the
 * inputs and hands over to evaluate, which applies the limits and reports negatives to the
 * CurveCautions active on the thread. Small helpers split a load against a capacity and stand in
 * for a curve not given.
 */
#include "Curves.h"
#include "PhysicalConstants.h"

#include <algorithm>
#include <stdexcept>

namespace zefsim::engine {
namespace {

// Fit form of each TYPE ordinal 1-14.
constexpr int kForm[14] = {1, 2, 3, 4, 5, 2, 3, 4, 4, 4, 5, 4, 3, 4};
// Unit kinds (first value, second value) of each TYPE ordinal 1-14.
constexpr int kKinds[14][2] = {
    {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 1}, {1, 0}, {1, 1}, {2, 1}, {0, 1}, {1, 0}, {1, 0}, {2, 0}, {0, 2}};

double toEnglish(int kind, double v)
{
    // A temperature of 20 C becomes 68 F, but a difference of 10 K becomes 18 F, without the
    // offset.
    switch (kind) {
    case 1:
        return v * constants::kFahrenheitPerKelvin + constants::kFahrenheitAtFreezing;
    case 2:
        return v * constants::kFahrenheitPerKelvin;
    default:
        return v;
    }
}

} // namespace

int curveUnitKind(int type, int which)
{
    if (type < 1 || type > 14 || which < 0 || which > 1)
        throw std::invalid_argument("curve type " + std::to_string(type) + " is not a known type (1-14)");
    return kKinds[type - 1][which];
}

CurveForm Curve::form() const
{
    if (type < 1 || type > 14)
        throw std::invalid_argument("curve " + name + ": type " + std::to_string(type) + " is not a known type (1-14)");
    return static_cast<CurveForm>(kForm[type - 1]);
}

double Curve::evaluate(double x, double y) const
{
    double z = 0;
    switch (form()) {
    case CurveForm::linear:
        z = c[0] + c[1] * x;
        break;
    // c[2] belongs to x squared, so the y coefficient sits in c[3], as in the biquadratic form.
    case CurveForm::biLinear:
        z = c[0] + c[1] * x + c[3] * y;
        break;
    case CurveForm::quadratic:
        z = c[0] + x * (c[1] + x * c[2]);
        break;
    case CurveForm::cubic:
        z = c[0] + x * (c[1] + x * (c[2] + x * c[3]));
        break;
    case CurveForm::biQuadratic:
        z = c[0] + c[1] * x + c[2] * x * x + c[3] * y + c[4] * y * y + c[5] * x * y;
        break;
    }
    // The upper limit comes second and wins if the two cross. The zero check follows both, so a
    // fit of -0.2 with outputMin 0.1 gives 0.1 and no caution.
    if (outputMin && *outputMin != -999.0)
        z = std::max(z, *outputMin);
    if (outputMax && *outputMax != -999.0)
        z = std::min(z, *outputMax);
    if (z < 0) { // performance is never negative: the fit is out of its range
        CurveCautions::clamped(name);
        z = 0;
    }
    return z;
}

namespace {
thread_local CurveCautions* g_activeCautions = nullptr;
} // namespace

// Collectors nest: the newest counts alone and its destructor puts the previous one back, so they
// must end in reverse order on the thread that made them.
CurveCautions::CurveCautions() : previous_(g_activeCautions) { g_activeCautions = this; }

CurveCautions::~CurveCautions() { g_activeCautions = previous_; }

void CurveCautions::clamped(const std::string& curve)
{
    if (g_activeCautions)
        ++g_activeCautions->counts_[curve.empty() ? std::string("(unnamed)") : curve];
}

std::vector<std::string> CurveCautions::lines() const
{
    std::vector<std::string> out;
    for (const auto& [curve, count] : counts_)
        out.push_back("CAUTION  curve " + curve + " gave a negative value " + std::to_string(count) +
            " time(s), outside the range of its fit; taken as 0.");
    return out;
}

double Curve::evaluateSi(double x, double y) const
{
    // Has to come before the lookups, which would index outside kKinds for an unknown type.
    form(); // validates the type
    return evaluate(toEnglish(kKinds[type - 1][0], x), toEnglish(kKinds[type - 1][1], y));
}

double partLoadFraction(const Curve& curve, bool given, double plr) { return given ? curve.evaluate(plr) : plr; }

// A load of 12 against 10 gives 10 delivered, 2 unmet and a ratio of 1; at zero capacity the whole
// load is unmet and the ratio is 0.
LoadShare shareLoad(double load, double capacity)
{
    LoadShare s;
    load = std::max(load, 0.0);
    s.delivered = std::min(load, capacity);
    s.unmet = load - s.delivered;
    s.partLoadRatio = capacity > 0 ? s.delivered / capacity : 0.0;
    return s;
}

Curve unityCurve()
{
    Curve curve;
    curve.name = "(unity)";
    curve.type = 1;
    curve.c[0] = 1.0;
    return curve;
}

} // namespace zefsim::engine
