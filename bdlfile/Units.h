// Unit conversion of keyword values between the English and metric systems,
// and the two-figure rounding of converted keyword limits. The keyword-table
// compiler writes the metric file with these rules and the processor applies
// the same rules when it loads a file stored in the other system, so both
// give the same words.
#pragma once

#include <cmath>

namespace bdlkey {

// Unit classes with a rule of their own.
inline constexpr int kUnitlessClass = 1;
inline constexpr int kCountClass = 2;
inline constexpr int kTemperatureClass = 8; // converted with an offset (°F to °C)
inline constexpr int kUnroundedClass = 22; // limits are converted but never rounded

enum class UnitDirection { ToMetric, ToEnglish };

// Whether values of a unit class change at all.
inline bool convertsUnits(int unitClass) { return unitClass > kCountClass; }

// One value of a unit class, factor = metric units per English unit.
inline float convertValue(int unitClass, float factor, float value, UnitDirection direction)
{
    if (!convertsUnits(unitClass))
        return value;
    if (direction == UnitDirection::ToMetric) {
        if (unitClass == kTemperatureClass)
            value += -32.0f;
        return value * factor;
    }
    if (factor != 0.0f)
        value /= factor;
    if (unitClass == kTemperatureClass)
        value += 32.0f;
    return value;
}

// Rounds half away from zero, in single precision.
inline float niceRound(float value) { return std::trunc(value + std::copysign(0.5f, value)); }

// A keyword limit converted and rounded to two significant figures. Zero
// (except for temperatures) and the "no limit" magnitudes stay as they are.
inline float convertLimit(int unitClass, float factor, float value, UnitDirection direction)
{
    if (!convertsUnits(unitClass) || unitClass == kUnroundedClass || factor == 0.0f || factor == 1.0f)
        return value;
    if ((value == 0.0f && unitClass != kTemperatureClass) || std::fabs(value) >= 9999999.0f)
        return value;
    const float x = convertValue(unitClass, factor, value, direction);
    float magnitude = std::fabs(x);
    if (magnitude >= 0.00001f && magnitude < 10000000.0f) {
        static constexpr float kPowers[] = {
            0.0001f, 0.001f, 0.01f, 0.1f, 1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f, 100000.0f, 1000000.0f, 10000000.0f};
        float d = kPowers[0];
        for (const float p : kPowers) {
            d = p;
            if (p > magnitude)
                break;
        }
        const float step = d * 0.01f;
        magnitude = niceRound(magnitude / step) * step;
    }
    return std::copysign(magnitude, x);
}

} // namespace bdlkey
