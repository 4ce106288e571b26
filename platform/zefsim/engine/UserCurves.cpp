#include "UserCurves.h"

#include <bit>

#include "bdlfile/Rows.h"

namespace zefsim::engine {

std::optional<Curve> userCurve(
    const stdfile::StdFile& file, int ordinal, CurveInputs inputs, const std::string& name, std::string& why)
{
    namespace cf = stdfile::curvefit;
    if (file.systems.sections.size() <= stdfile::kCurveFits || !file.systems.header.record) {
        why = "the data hold no curve fits";
        return std::nullopt;
    }
    const stdfile::Section& s = file.systems.sections[stdfile::kCurveFits];
    const std::size_t at = std::size_t(ordinal - 1) * cf::kWords;
    if (ordinal < 1 || at + cf::kWords > s.data.size()) {
        why = "CURVE-FIT " + std::to_string(ordinal) + " is not in the data";
        return std::nullopt;
    }
    const auto real = [&](int word) -> std::optional<double> { // 1-based word of the record
        const std::int32_t w = s.data[at + std::size_t(word - 1)];
        if (w == 0 || bdlkey::isMarkerWord(w))
            return std::nullopt;
        return double(std::bit_cast<float>(w));
    };
    const int form = s.data[at];
    if (form < 1 || form > cf::kLastType) {
        why = "CURVE-FIT " + std::to_string(ordinal) + " has no TYPE";
        return std::nullopt;
    }
    Curve c;
    c.name = name;
    // The TYPE ordinal of the form with the inputs' unit kinds: 6 bi-linear,
    // 7 quadratic, 8 bi-quadratic, 11 cubic of temperatures (a line of a
    // temperature as the bi-linear one without its second term); 1-5 the
    // forms of ratios.
    static constexpr int kTemperatureType[] = {0, 6, 6, 7, 8, 11};
    c.type = inputs == CurveInputs::temperatures ? kTemperatureType[form] : form;
    for (int k = 0; k < 6; ++k)
        c.c[std::size_t(k)] = real(4 + k).value_or(0.0);
    if (form == 1)
        c.c[3] = 0.0;
    c.outputMin = real(2);
    c.outputMax = real(3);
    return c;
}

} // namespace zefsim::engine
