// The user's CURVE-FITs of the systems data (9 words a curve, in component
// order: fit form, output limits, six coefficients) as the engine's curves,
// for the system keywords that name one (COOL-EIR-FT, HEAT-CAP-FT, ...).
//
// The data keep the fit's form but not its TYPE, so the unit kinds of the
// independent values come from the keyword naming the curve: a curve of
// temperatures (the -FT curves: entering wet bulb and outdoor dry bulb, or
// the outdoor dry bulb) takes its inputs in F as the coefficients expect; a
// curve of a ratio (the -FPLR curves) takes them as they are. A result
// outside OUTPUT-MIN..OUTPUT-MAX is clamped to them and a negative one to 0,
// each clamped curve named once in the run's cautions (Curves.h).
#pragma once

#include <optional>
#include <string>

#include "Curves.h"
#include "stdfile/StdFile.h"

namespace zefsim::engine {

enum class CurveInputs {
    ratios, // part-load or flow ratios: no units
    temperatures, // one or two temperatures (SI in, F for the coefficients)
};

// The curve of a 1-based ordinal among the data's CURVE-FITs, named `name`;
// none, with `why` set, when the data hold no such curve or its form is unset.
std::optional<Curve> userCurve(
    const stdfile::StdFile& file, int ordinal, CurveInputs inputs, const std::string& name, std::string& why);

} // namespace zefsim::engine
