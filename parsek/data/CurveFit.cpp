/*
 * Checks the input of a curve fit, turns its data points into six coefficients and packs finished
 * curves into fixed-length records. checkCurveFit works in place on one curve's value words: it
 * marks missing and unneeded values, and when the curve is given by points and no error was
 * counted, it builds a point table, has CFITLSQ fit it and writes the coefficients back into the
 * words that typed-in ones would occupy. CFITSYS can therefore copy the same positions for both
 * kinds of curve. The small form tables steer both steps, since they tell how many coefficients,
 * points and values per point a type needs.
 */
#include "data/CurveFit.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/Tables.h"
#include "data/LoadsBuilder.h"
#include "stdfile/SystemsLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace parsek {
namespace {

constexpr std::int32_t kCurveFitKind = bdl::Cmd::CURVE_FIT;
// Keyword positions are 1-based. The points are stored by column, not by point: point i has its
// values at 10 + i, 30 + i and 50 + i, so point 3 is at 13, 33 and 53. With one independent
// variable the dependent value is in the second column, with two in the third.
constexpr int kLowLimit = 3, kHighLimit = 4;
constexpr int kFirstCoefficient = 5; // 5-10
constexpr int kFirstValues = 11, kSecondValues = 31, kThirdValues = 51;

// Unit kinds of the independent values by TYPE ordinal: 0 none, 1 a
// temperature, 2 a temperature difference.
constexpr int kUnitKinds[15][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 1}, {1, 0}, {1, 1}, {2, 1},
    {0, 1}, {1, 0}, {1, 0}, {2, 0}, {0, 2}};

// A temperature shifts and scales, a difference only scales: 20 becomes 68 as kind 1 but 36 as
// kind 2. Kind 0 passes unchanged.
float toEnglish(float v, int unitKind) { return unitKind == 1 ? v * 1.8f + 32.0f : unitKind == 2 ? v * 1.8f : v; }

// Prints the coefficients and then input against fitted values. The first point is printed without
// a comparison because the curve is forced through it, so the rows and the sum of squares start at
// the second point.
void listFit(ParsekContext& ctx, int form, int n, const PointTable& t, const std::array<float, 6>& c)
{
    const bool two = curveFitTwoVariables(form);
    const int fit = n - 1;
    struct Row
    {
        float x, y, z, calc, diff, pct;
    };
    std::vector<Row> rows;
    double sum = 0.0;
    for (int i = 1; i < n; ++i) {
        const auto& p = t[static_cast<std::size_t>(i)];
        const float x = p[0], y = two ? p[1] : 0.0f, z = two ? p[2] : p[1];
        // Two-variable forms are evaluated at 0.99999 of x and y, so their listed value can differ
        // slightly from the curve at the printed inputs.
        const float calc = two ? curveFitValue(form, c, x * 0.99999f, y * 0.99999f) : curveFitValue(form, c, x, y);
        const float d = z - calc;
        // A dependent value of zero would divide by zero, so the percentage shows 99999 instead.
        rows.push_back({x, y, z, calc, d, z == 0.0f ? 99999.0f : std::fabs(d / z) * 100.0f});
        sum += double(d) * d;
    }
    // The divisor is one less than the number of compared points: 5 points give 4 comparisons and
    // a divisor of 3. With a single comparison the result is 0 instead of a division by zero.
    const double rms = fit > 1 ? std::sqrt(sum / (fit - 1)) : 0.0;
    auto f = [](float v) { return "   " + formatF(v, 10, 3); };
    listingRecord(ctx, "");
    for (int i = 0; i < 6; ++i)
        listingRecord(ctx,
            std::string(11, ' ') + "   COEFFICIENT(" + formatI(i + 1, 2) +
                ") =" + formatF(c[static_cast<std::size_t>(i)], 15, 8));
    const auto& r0 = t[0];
    if (!two) {
        listingRecord(ctx, "0" + std::string(16, ' ') + "INPUT" + std::string(8, ' ') + "CALL");
        listingRecord(ctx, "   INDEPENDENT   DEPENDENT    DEPENDENT   DIFFERENCE     PRINT DIFF");
        listingRecord(ctx, "");
        listingRecord(ctx, f(r0[0]) + f(r0[1]));
        for (const Row& r : rows)
            listingRecord(ctx, f(r.x) + f(r.z) + f(r.calc) + f(r.diff) + f(r.pct));
    } else {
        listingRecord(ctx, "0" + std::string(29, ' ') + "INPUT" + std::string(8, ' ') + "CALC");
        listingRecord(ctx, "   INDEPENDENT  INDEPENDENT   DEPENDENT    DEPENDENT   DIFFERENCE     PRCNT DIFF");
        listingRecord(ctx, "");
        listingRecord(ctx, f(r0[0]) + f(r0[1]) + f(r0[2]));
        for (const Row& r : rows)
            listingRecord(ctx, f(r.x) + f(r.y) + f(r.z) + f(r.calc) + f(r.diff) + f(r.pct));
    }
    listingRecord(ctx, "0 ROOT MEAN SQUARE DIFFERENCE =" + formatF(static_cast<float>(rms), 10, 3));
}

} // namespace

// Several types share a form and differ in the units of their values: types 2 and 6 are both
// bi-linear, but only type 6 has temperatures to convert. Entry 0 is a filler, as ordinals start
// at 1.
int curveFitForm(int t)
{
    static constexpr int kForms[15] = {0, 1, 2, 3, 4, 5, 2, 3, 4, 4, 4, 5, 4, 3, 4};
    return t >= 1 && t <= 14 ? kForms[t] : 0;
}
int curveFitCoefficientsNeeded(int f)
{
    static constexpr int kNeeded[6] = {0, 2, 4, 3, 6, 4};
    return f >= 1 && f <= 5 ? kNeeded[f] : 0;
}
// A bi-linear curve needs only 3 points although its coefficients reach position 4, because the
// x^2 coefficient in position 3 takes no part in that form.
int curveFitPointsNeeded(int f)
{
    static constexpr int kNeeded[6] = {0, 2, 3, 3, 6, 4};
    return f >= 1 && f <= 5 ? kNeeded[f] : 0;
}
int curveFitValuesPerPoint(int f) { return curveFitTwoVariables(f) ? 3 : 2; }

// Of the two failures only the singular one gives a message here; NoFit returns false silently.
bool CFITLSQ(ParsekContext& ctx, int form, int n, const PointTable& table, std::array<float, 6>& coefficients)
{
    switch (constrainedCurveFit(form, n, table, coefficients)) {
    case CurveFitOutcome::NoFit:
        return false;
    case CurveFitOutcome::Singular:
        DIAGMSG1(ctx, Msg1::PointsNotIndependentFitNotAllowed);
        return false;
    case CurveFitOutcome::Fitted:
        break;
    }
    // The listing indexes the table by n, so n is clamped to the table size first.
    if (ctx.reader.diag.printLevel > 4)
        listFit(ctx, form, std::clamp(n, 0, kCurveFitPoints), table, coefficients);
    return true;
}

// Method 1 takes the coefficients as given; a higher method fits the data points. Markers are
// written into the values even when the check fails, and nothing is done for an unknown type, an
// unset method or a value array that is too short.
void checkCurveFit(ParsekContext& ctx, WordsOut values, WordsOut statuses, int t, int method)
{
    if (values.size() < static_cast<std::size_t>(kCurveFitKeywords))
        return;
    const int f = curveFitForm(t);
    if (f == 0 || method <= 0)
        return;
    auto word = [&](int k) -> Word& { return values[static_cast<std::size_t>(k - 1)]; };
    auto set = [&](int k) { return VALSET(word(k)); };
    const bool metric = ctx.tables.unitSystem[0] != 0;

    if (method == 1) {
        bool missing = false;
        for (int i = 1; i <= curveFitCoefficientsNeeded(f); ++i) {
            const int k = kFirstCoefficient + i - 1;
            if (set(k))
                continue;
            // A missing x^2 coefficient of a bi-linear curve is no error; it is marked unused
            // while the other missing ones are marked required.
            if (i == 3 && f == 2) {
                word(k) = kMarkUnused;
            } else {
                word(k) = kMarkRequired;
                missing = true;
            }
        }
        if (missing)
            DIAGMSG1(ctx, Msg1::NotEnoughDataCurveFitType);
        // With given coefficients, all data point words are marked unused, including those that
        // hold a value.
        for (int k = kFirstValues; k <= kCurveFitKeywords; ++k)
            word(k) = kMarkUnused;
        // Given coefficients are not converted, so metric input only gets a warning that they must
        // suit English units.
        if (metric && ctx.reader.diag.printLevel >= 2 && ctx.reader.current.serviceMode == 0) {
            listingRecord(ctx, "");
            listingRecord(ctx, " WARNING-  COEFFICIENTS MUST BE FOR ENGLISH UNIT INPUT VALUES");
        }
        return;
    }

    int errors = 0;
    const int perPoint = curveFitValuesPerPoint(f);
    bool short_ = false;
    for (int i = 1; i <= curveFitPointsNeeded(f); ++i) {
        if (!set(kFirstValues + i - 1)) {
            word(kFirstValues + i - 1) = kMarkRequired;
            short_ = true;
        }
    }
    if (short_) {
        DIAGMSG1(ctx, Msg1::NotEnoughDataCurveFitType);
        ++errors;
    }
    // n counts the points whose first value is set. A hole before a point is an error reported
    // with the position of the hole: first values at 1, 2 and 4 name position 3.
    int n = 0;
    for (int i = 1; i <= kCurveFitPoints; ++i) {
        const int first = kFirstValues + i - 1, second = kSecondValues + i - 1, third = kThirdValues + i - 1;
        // Without a first value the point does not exist, so whatever stands in its other two
        // columns is overwritten by a marker.
        if (!set(first)) {
            word(second) = kMarkNoDefault;
            word(third) = kMarkNoDefault;
            continue;
        }
        if (i > 1 && !set(first - 1)) {
            std::array<Word, 4> what{};
            packText("DATA point set", what);
            const Word position[1] = {i - 1};
            DIAGMSG2(ctx, Msg2::PositionIncomplete, position, what);
            ++errors;
        }
        ++n;
        bool missing = false;
        if (!set(second)) {
            word(second) = kMarkRequired;
            missing = true;
        }
        if (perPoint == 2) {
            if (set(third))
                word(third) = kMarkUnused;
        } else if (!set(third)) {
            word(third) = kMarkRequired;
            missing = true;
        }
        if (missing) {
            DIAGMSG1(ctx, Msg1::WrongNumberOfParameters);
            ++errors;
        }
    }
    // The limits bound the dependent values only where they are given.
    bool outside = false;
    const bool hasLow = set(kLowLimit), hasHigh = set(kHighLimit);
    const float low = REALVIEW(word(kLowLimit)), high = REALVIEW(word(kHighLimit));
    for (int i = 1; i <= n; ++i) {
        const int k = (perPoint == 2 ? kSecondValues : kThirdValues) + i - 1;
        if (!set(k))
            continue;
        const float z = REALVIEW(word(k));
        outside = outside || (hasLow && z < low) || (hasHigh && z > high);
    }
    // A limit that was not given appears as 0 in the message. With noLimits the message still
    // comes, but the fit goes ahead.
    if (outside) {
        const Word lo[1] = {realWord(hasLow ? low : 0.0f)}, hi[1] = {realWord(hasHigh ? high : 0.0f)};
        DIAGMSG2(ctx, Msg2::ValueNotBetween, lo, hi);
        if (!ctx.reader.diag.noLimits)
            ++errors;
    }
    if (errors > 0)
        return;

    // No error means no holes, so the points occupy positions 1 to n and can be copied in one run.
    PointTable table{};
    for (int i = 0; i < n; ++i) {
        auto& row = table[static_cast<std::size_t>(i)];
        row[0] = REALVIEW(word(kFirstValues + i));
        row[1] = REALVIEW(word(kSecondValues + i));
        row[2] = set(kThirdValues + i) ? REALVIEW(word(kThirdValues + i)) : 0.0f;
        // Only the first two columns are converted. In one-variable forms the second is the
        // dependent value, so its unit kind applies to that; a third value stays as entered.
        if (metric) {
            row[0] = toEnglish(row[0], kUnitKinds[t][0]);
            row[1] = toEnglish(row[1], kUnitKinds[t][1]);
        }
    }
    if (metric && ctx.reader.diag.printLevel == 10) {
        listingRecord(ctx, "");
        listingRecord(ctx, " COMMENT-  COEFFICIENTS CALCULATED FOR ENGLISH UNIT INPUTS ONLY");
    }
    std::array<float, 6> c{};
    CFITLSQ(ctx, f, n, table, c); // a singular fit leaves all six at 0
    for (int i = 0; i < 6; ++i) {
        word(kFirstCoefficient + i) = realWord(c[static_cast<std::size_t>(i)]);
        Word& st = statuses[static_cast<std::size_t>(kFirstCoefficient + i - 1)];
        st = BITSPUT(1, 5, 1, st);
    }
}

// Appends one record of C::kWords words per CURVE-FIT that has a block; count is the number of
// records, not of words.
SectionRecords CFITSYS(ParsekContext& ctx)
{
    SectionRecords section;
    const auto cmd = ctx.command(kCurveFitKind);
    const std::int32_t length = cmd.valueLength();
    forEachComponentBlock(ctx, kCurveFitKind, [&](std::int32_t component, std::int32_t) {
        const std::int32_t to = VALCOPY3(ctx, component, kCurveFitKind, 0);
        REFRESOLVE(
            ctx, KeywordSet{cmd.firstKeywordRow(), cmd.keywordsPerSet() - 3}, ValueArrays{to - 1 - length, length});
        namespace C = stdfile::curvefit;
        std::array<Word, C::kWords> one{};
        const stdfile::RecordView fit(one);
        const Word type = ctx.ia[to];
        // The record carries the fit form, not the TYPE ordinal: type 6 is written as 2, and an
        // unset type as 0.
        fit.setInt(C::Type, type == 0 || !VALSET(type) ? 0 : curveFitForm(type));
        for (const stdfile::KeywordField& f : {C::OutputMin, C::OutputMax, C::Coefficients})
            for (int i = 0; i < f.count; ++i)
                fit.setValue(f, ctx.ia[to + f.position - 1 + i], i);
        // Copied words can still hold markers, such as the unused third coefficient of a bi-linear
        // curve, so the record goes through ZEROMARKS before it is appended.
        ZEROMARKS(one, C::kWords);
        section.data.insert(section.data.end(), one.begin(), one.end());
        section.count += 1;
    });
    dumpSection(ctx, "CURVE-FIT", section.data);
    return section;
}

} // namespace parsek
