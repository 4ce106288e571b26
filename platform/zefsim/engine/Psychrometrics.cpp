/*
 * Moist-air property functions, each a pure function of its arguments with no shared state. Nearly
 * all humidity work rests on the saturation pressure: it gives vapour pressures, the humidity
 * ratio follows from these and the total pressure, and the enthalpy from temperature and humidity
 * ratio. Relations without a closed inverse are inverted by bisection on the forward function, so
 * a change to a forward function carries into its inverse.
 */
#include "Psychrometrics.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zefsim::engine::psychro {
namespace {

constexpr double kRatio = 0.621945; // molecular masses of water and dry air

// Bisection of a function increasing in x; lo and hi bracket the root.
template <typename F> double bisect(F f, double target, double lo, double hi)
{
    // A 300 K bracket shrinks below 1e-10 after 42 halvings, so the count is only a backstop. A
    // target outside the bracket is not reported: the result settles on the nearer end.
    for (int i = 0; i < 200 && hi - lo > 1e-10; ++i) {
        double mid = 0.5 * (lo + hi);
        (f(mid) < target ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

} // namespace

double saturationPressure(double t)
{
    // Written as a negated range so that NaN is refused too.
    if (!(t >= -100.0 && t <= 200.0))
        throw std::invalid_argument("saturation pressure asked outside -100 to 200 C");
    const double T = t + constants::kKelvinOffset;
    double lnp;
    if (t < 0.0) // over ice, eq. 5
        lnp = -5.6745359e3 / T + 6.3925247 - 9.6778430e-3 * T + 6.2215701e-7 * T * T + 2.0747825e-9 * T * T * T -
            9.4840240e-13 * T * T * T * T + 4.1635019 * std::log(T);
    else // over liquid water, eq. 6
        lnp = -5.8002206e3 / T + 1.3914993 - 4.8640239e-2 * T + 4.1764768e-5 * T * T - 1.4452093e-8 * T * T * T +
            6.5459673 * std::log(T);
    return std::exp(lnp);
}

double saturationTemperature(double pw) { return bisect(saturationPressure, pw, -100.0, 200.0); }

double humidityRatio(double pw, double p)
{
    // At saturation this is reached at the boiling point, where the ratio would divide by zero or
    // turn negative.
    if (pw >= p)
        throw std::invalid_argument("vapour pressure at or above the total pressure");
    return kRatio * pw / (p - pw);
}

double vapourPressure(double w, double p) { return p * w / (kRatio + w); }

double saturationHumidityRatio(double t, double p) { return humidityRatio(saturationPressure(t), p); }

double relativeHumidity(double t, double w, double p) { return vapourPressure(w, p) / saturationPressure(t); }

double humidityRatioFromRh(double t, double rh, double p) { return humidityRatio(rh * saturationPressure(t), p); }

double enthalpy(double t, double w) { return kCpAir * t + w * (kHfg0 + kCpVapour * t); }

double temperatureFromEnthalpy(double h, double w) { return (h - kHfg0 * w) / (kCpAir + kCpVapour * w); }

double humidityRatioFromWetBulb(double t, double twb, double p)
{
    const double ws = saturationHumidityRatio(twb, p);
    if (twb >= 0.0) // eq. 33, kJ/kg figures scaled to J/kg
        return ((2501.0 - 2.326 * twb) * ws - 1.006 * (t - twb)) / (2501.0 + 1.86 * t - 4.186 * twb);
    // eq. 35, over ice
    return ((2830.0 - 0.24 * twb) * ws - 1.006 * (t - twb)) / (2830.0 + 1.86 * t - 2.1 * twb);
}

double wetBulb(double t, double w, double p)
{
    if (w < 0.0)
        throw std::invalid_argument("negative humidity ratio");
    // The wet bulb lies between the dew point and the dry bulb; W(t, twb) rises with twb.
    const double dew = saturationTemperature(vapourPressure(w, p));
    // Starting 1 K under the dew point keeps the root inside the bracket despite rounding. Dry air
    // (w = 0) has its dew point settle at -100 C, which the lower limit then holds.
    return bisect([&](double twb) { return humidityRatioFromWetBulb(t, twb, p); }, w, std::max(dew - 1.0, -100.0),
        std::min(t, 200.0));
}

double saturationTemperatureFromEnthalpy(double h, double p)
{
    // The upper end stays where vapour is at most 0.9 of the total pressure, about 97 C at sea
    // level and lower at altitude, so humidityRatio does not throw during the search.
    return bisect([&](double ts) { return enthalpy(ts, saturationHumidityRatio(ts, p)); }, h, -100.0,
        std::min(99.0, saturationTemperature(0.9 * p)));
}

double specificVolume(double t, double w, double p)
{
    return constants::kGasConstantDryAir * (t + constants::kKelvinOffset) * (1.0 + 1.607858 * w) / p;
}

// The specific volume is per kg of dry air, which carries w kg of vapour with it, hence the mass 1
// + w.
double density(double t, double w, double p) { return (1.0 + w) / specificVolume(t, w, p); }

double pressureAtElevation(double z) { return kStandardPressure * std::pow(1.0 - 2.25577e-5 * z, 5.2559); }

} // namespace zefsim::engine::psychro
