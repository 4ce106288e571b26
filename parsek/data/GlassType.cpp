/*
 * Turns GLASS-TYPE and window-layer components into fixed-length blocks of the loads data. GTLDATA
 * gathers a component's name, its resolved values and the library record it refers to, and
 * glassTypeBlock builds the block from these alone, without reading the work array. On the way
 * fitAngles scales an angular table to its normal value and ANGFIT reduces it to two coefficients,
 * which angularModel turns back into a curve for the listing. GTLDATA and WLLDATA store each
 * block's offset in the component's header just before appending the block, so the offsets hold
 * only while the section keeps that order.
 */
#include "data/GlassType.h"
#include "control/HeaderWords.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "stdfile/LoadsLayout.h"

#include <algorithm>
#include <cmath>

namespace parsek {
namespace {

constexpr std::int32_t kGlassTypeKind = bdl::Cmd::GLASS_TYPE;
constexpr std::int32_t kGlassRecordKind = bdl::Cmd::GLASS_TYPE_CODE;
constexpr std::int32_t kLayerKind = bdl::Cmd::WINDOW_LAYER;
namespace P = bdl::Pos::GLASS_TYPE;
constexpr int kMaxPanes = stdfile::glasstype::kMaxPanes;
constexpr int kMaxGaps = stdfile::glasstype::kMaxGaps;

// The reference clear glass the loads program rates glazing against.
constexpr float kReferenceGlass[15] = {-0.01325f, 3.08716f, -3.68232f, 1.48683f, 0.077366f, -0.02718f, -0.002691f,
    0.040548f, 0.79901f, 0.05435f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

// Result of fitting one angular table. The default state, all zero, is also what panes beyond the
// glass's pane count keep.
struct Fit
{
    float c1 = 0.0f, c2 = 0.0f;
    // Stays valid when the fit is given up, because the visible one goes into the block either
    // way; 0 when the first word is unset.
    float normal = 0.0f;
    std::array<float, kAngleCount> y{}; // ordinates relative to the normal value
    bool made = false;
};

// The fit of ten angle words first..first+9 of the record; no fit when any
// of them is unset (a generated record leaves the angle words unset).
Fit fitAngles(WordsIn record, int first)
{
    Fit f;
    auto word = [&](int k) {
        // Word numbers start at 1. A number outside the record reads as unset, so an empty record
        // ends without a fit instead of reading out of range.
        return k >= 1 && static_cast<std::size_t>(k) <= record.size() ? record[k - 1] : kMarkRequired;
    };
    f.normal = VALSET(word(first)) ? REALVIEW(word(first)) : 0.0f;
    for (int i = 0; i < kAngleCount; ++i) {
        const Word w = word(first + i);
        // Leaving here keeps c1 and c2 at 0, which reduces the model curve to x(2 - x).
        if (!VALSET(w))
            return f;
        // The small addend avoids a division by zero when the normal value is 0. With 0.8 at
        // normal incidence and 0.4 at 60 degrees, the ordinate there is about 0.5.
        f.y[static_cast<std::size_t>(i)] = REALVIEW(w) / (f.normal + 1e-6f);
    }
    f.made = ANGFIT(kAngleCount, kAngleCosines.data(), f.y.data(), f.c1, f.c2);
    return f;
}

// Input and fit are multiplied back by the normal value because the ordinates are relative. The
// percentage needs no such step, as the factor cancels; it is shown as 0 where the ordinate is not
// positive.
void listFit(std::vector<std::string>& out, const std::string& heading, const Fit& f)
{
    out.emplace_back("");
    out.push_back(std::string(8, ' ') + heading + "  c1=" + formatF(f.c1, 10, 4) + "  c2=" + formatF(f.c2, 10, 4));
    out.push_back(std::string(8, ' ') + "angle    input      fit    pct diff");
    for (int i = 0; i < kAngleCount; ++i) {
        const float y = f.y[static_cast<std::size_t>(i)];
        const float fit = angularModel(kAngleCosines[static_cast<std::size_t>(i)], f.c1, f.c2);
        const float pct = y > 0.0f ? 100.0f * (fit - y) / y : 0.0f;
        out.push_back(std::string(10, ' ') + formatI(10 * i, 2) + formatF(y * f.normal, 10, 3) +
            formatF(fit * f.normal, 10, 3) + formatF(pct, 8, 1));
    }
}

// Gives an empty vector for an invalid component or one without a name symbol; the zero-filled
// name field of the block then stays 0.
std::vector<Word> componentName(ParsekContext& ctx, std::int32_t component)
{
    const ComponentRec rec = componentRec(ctx, component);
    if (!rec.valid() || rec.nameSymbol() <= 0)
        return {};
    const auto name = symbolAt(ctx, rec.nameSymbol()).name();
    return {name.begin(), name.end()};
}

} // namespace

float angularModel(float x, float c1, float c2)
{
    // At x = 0.5 the fixed part is 0.75 and the correction is 0.125 (c1 + 2.5 c2), so c1 = 0.2 and
    // c2 = 0.1 give 0.80625.
    const float u = 1.0f - x;
    return x * (2.0f - x) + x * u * u * (c1 + c2 * (x + 2.0f));
}

bool ANGFIT(int n, const float* x, const float* y, float& c1, float& c2)
{
    // Sums of the 2 x 2 normal equations for the basis functions f and f m, fitted to r, what is
    // left of y after the fixed part x(2 - x): s2 c1 + s3 c2 = s1 and s3 c1 + s6 c2 = s4. At x = 0
    // and x = 1 f is 0, so the 0 and 90 degree points carry no weight.
    float s1 = 0.0f, s2 = 0.0f, s3 = 0.0f, s4 = 0.0f, s6 = 0.0f;
    for (int i = 0; i < n; ++i) {
        const float u = 1.0f - x[i];
        const float f = x[i] * u * u;
        const float m = x[i] + 2.0f;
        const float r = y[i] - x[i] * (2.0f - x[i]);
        s1 += f * r;
        s2 += f * f;
        s3 += f * f * m;
        s4 += f * m * r;
        s6 += f * f * m * m;
    }
    // The test below is written as a negated "greater than" so that a NaN determinant fails it
    // too, as does the case where all the sums are 0.
    const float det = s2 * s6 - s3 * s3;
    // Relative to the size of the terms: a determinant that is rounding
    // noise means the two basis functions cannot be told apart.
    if (!(std::fabs(det) > 1e-6f * s2 * s6) || !std::isfinite(det)) {
        c1 = c2 = 0.0f;
        return false;
    }
    c1 = (s1 * s6 - s3 * s4) / det;
    // Numerator and denominator both have their sign turned compared with (s2 s4 - s1 s3) / det;
    // the quotient is the same.
    c2 = (s1 * s3 - s2 * s4) / (s3 * s3 - s2 * s6);
    if (!std::isfinite(c1) || !std::isfinite(c2)) {
        c1 = c2 = 0.0f;
        return false;
    }
    return true;
}

std::vector<Word> glassTypeBlock(const GlassTypeSource& source, std::vector<std::string>* listing)
{
    namespace R = stdfile::glasstype;
    namespace G = bdl::Pos::GLASS_TYPE_CODE;
    // Starts as zeros, so the fields that the shading-coefficient branch does not write come out
    // as 0.
    std::vector<Word> block(kGlassTypeWords, 0);
    const stdfile::RecordView out(block);
    std::copy_n(
        source.name.begin(), std::min<std::size_t>(R::Name.count, source.name.size()), out.span(R::Name).begin());

    // Padded with unset marks to at least 20 words so that the keyword positions used below can be
    // indexed without a check. It is a copy: the overrides below never reach the component's own
    // values.
    std::vector<Word> kw(std::max<std::size_t>(source.typeValues.size(), 20), kMarkRequired);
    std::copy(source.typeValues.begin(), source.typeValues.end(), kw.begin());
    auto keyword = [&](int position) -> Word& { return kw[static_cast<std::size_t>(position - 1)]; };
    // Unset words and words outside the record both read as 0, so a glass without a library record
    // passes through the same code as one with it.
    auto rec = [&](int k) -> float {
        const Word w =
            k >= 1 && static_cast<std::size_t>(k) <= source.record.size() ? source.record[k - 1] : kMarkRequired;
        return VALSET(w) ? REALVIEW(w) : 0.0f;
    };
    // A record's angular data: the values at ten angles from normal
    // incidence, then the hemispherical value.
    constexpr int kHemispherical = kAngleCount;
    static_assert(G::ABS_2 - G::ABS_1 == kAngleCount + 1);
    // Pane numbers start at 0 here, and each pane takes 11 words: pane 1 begins 11 words after
    // ABS_1, with its hemispherical value 10 words further on.
    auto absorptance = [](int pane) { return G::ABS_1 + (kAngleCount + 1) * pane; };

    // A shading coefficient given by the user takes precedence: the library record is then not
    // used at all, even if one was found.
    if (VALSET(keyword(P::SHADING_COEF))) {
        keyword(P::GLASS_TYPE_CODE) = -1; // own coefficients: no library glass
    } else {
        const float u = rec(G::U_CENTER);
        const float hOut = rec(G::FILM_OUT_CONV) + rec(G::FILM_OUT_RAD), hIn = rec(G::FILM_INSIDE);
        // Conductance of the glass without its air films: the film resistances are taken off the
        // total. With u = 1, hOut = 4 and hIn = 2 this is 1 / (1 - 0.25 - 0.5) = 4. If the films
        // use up more than the total, the negative result is raised to 0.001.
        float c = 0.001f;
        if (u > 0.0f && hOut > 0.0f && hIn > 0.0f)
            c = std::max(0.001f, 1.0f / (1.0f / u - 1.0f / hOut - 1.0f / hIn));
        // Films that use up exactly the total give an infinite value, which std::max lets through;
        // it is replaced by the floor here.
        if (!std::isfinite(c) || c < 0.001f)
            c = 0.001f;
        // The clamp also bounds the index into the pane array below.
        const int panes = std::clamp(static_cast<int>(rec(G::NLAYER)), 0, kMaxPanes);
        // From here on the keyword holds the pane count instead of the reference to the library
        // record.
        keyword(P::GLASS_TYPE_CODE) = panes;

        const Fit solar = fitAngles(source.record, G::TSOL);
        std::array<Fit, kMaxPanes> pane{};
        for (int p = 1; p <= panes; ++p)
            pane[static_cast<std::size_t>(p - 1)] = fitAngles(source.record, absorptance(p - 1));
        // The visible fit belongs to this glass whatever its pane count.
        const Fit visible = fitAngles(source.record, G::TVIS);

        if (listing) {
            listing->emplace_back("");
            listing->push_back(std::string(8, ' ') + "Glass-type = " + source.displayName);
            listing->emplace_back("");
            listFit(*listing, "Solar transmittance fit: ", solar);
            for (int p = 1; p <= panes; ++p)
                listFit(
                    *listing, "Solar absorptance fit: layer" + formatI(p, 2), pane[static_cast<std::size_t>(p - 1)]);
            listFit(*listing, "Visible transmittance fit: ", visible);
            listing->emplace_back("");
            listing->emplace_back("");
        }

        out.setInt(R::Panes, panes);
        out.setReal(R::VisibleBackReflectance, rec(G::RBVIS_HEMI));
        out.setReal(R::SolarBackReflectance, rec(G::RBSOL_HEMI));
        out.setReal(R::Conductance, c);
        out.setReal(R::UValue, u);
        out.setReal(R::ShadingCoefficient, rec(G::SHDCOF));
        // The gas coefficients lie as the record holds them: each
        // coefficient's four gaps together.
        constexpr int kGasCoefficients = R::GapGas.count / kMaxGaps;
        static_assert(G::GAPS_DPR + kMaxGaps == G::TSOL && G::GAPS_COND + kGasCoefficients * kMaxGaps == G::TSOL);
        // Coefficient j of gap g lies at kMaxGaps * j + g in both the record and the block; with
        // four gaps, coefficient 2 of gap 1 is element 9.
        for (int g = 0; g < kMaxGaps; ++g) {
            out.setReal(R::GapWidths, rec(G::GAPS_THICK + g), g);
            for (int j = 0; j < kGasCoefficients; ++j)
                out.setReal(R::GapGas, rec(G::GAPS_COND + kMaxGaps * j + g), kMaxGaps * j + g);
        }
        // Runs over the full pane range, not just the panes in use: the surplus ones get zero fit
        // coefficients, while their other values are still taken from the record.
        for (int p = 0; p < kMaxPanes; ++p) {
            const Fit& f = pane[static_cast<std::size_t>(p)];
            out.setReal(R::PaneIrTransmittance, rec(G::PANES_TIR + p), p);
            out.setReal(R::PaneBackEmissivity, rec(G::PANES_EMIS_B + p), p);
            out.setReal(R::PaneFrontEmissivity, rec(G::PANES_EMIS_F + p), p);
            out.setReal(R::PaneConductance, rec(G::PANES_COND + p), p);
            out.setReal(R::PaneAbsorptanceFit, f.c1, p);
            out.setReal(R::PaneAbsorptanceFit2, f.c2, p);
            out.setReal(R::PaneHemisphericalAbsorptance, rec(absorptance(p) + kHemispherical), p);
            out.setReal(R::PaneNormalAbsorptance, rec(absorptance(p)), p);
        }
        out.setReal(R::SolarHemispherical, rec(G::TSOL + kHemispherical));
        out.setReal(R::SolarNormal, rec(G::TSOL));
        out.setReal(R::VisibleNormal, rec(G::TVIS));
        out.setReal(R::SolarFit, solar.c1, 0);
        out.setReal(R::SolarFit, solar.c2, 1);
        out.setReal(R::VisibleFit, visible.c1, 0);
        out.setReal(R::VisibleFit, visible.c2, 1);
        out.setReal(R::VisibleHemispherical, rec(G::TVIS + kHemispherical));
        // These overrides must come before the keyword copy below, which reads kw and not the
        // source.
        keyword(P::VIS_TRANS) = realWord(visible.normal);
        keyword(P::SHADING_COEF) = realWord(1.0f);
    }
    // The block's TYPE word is 0 whatever the keyword holds; the other
    // keywords go through as the component holds them.
    out.setInt(R::Type, 0);
    out.setValue(R::GlassTypeCode, keyword(R::GlassTypeCode.position));
    for (int e = 0; e < R::KeywordValues.count; ++e)
        out.setValue(R::KeywordValues, keyword(R::KeywordValues.position + e), e);
    static_assert(std::size(kReferenceGlass) == R::ReferenceGlass.count);
    for (int i = 0; i < R::ReferenceGlass.count; ++i)
        out.setReal(R::ReferenceGlass, kReferenceGlass[i], i);
    // The range begins after the name, so the packed text is left untouched.
    ZEROMARKS(WordsOut(block).subspan(R::Name.count), kGlassTypeWords - R::Name.count);
    return block;
}

SectionRecords GTLDATA(ParsekContext& ctx)
{
    SectionRecords section;
    const auto cmd = ctx.command(kGlassTypeKind);
    const auto recCmd = ctx.command(kGlassRecordKind);
    forEachComponentBlock(ctx, kGlassTypeKind, [&](std::int32_t component, std::int32_t block) {
        // The record is found by the symbol row that keyword 2 holds before
        // references are resolved to ordinals.
        const Word recordRow = ctx.ia[block + cmd.headerWords() + 2 * cmd.valueLength() + 2];
        // Resolution happens only after the raw row has been saved above, and its result is used
        // for the block's values, not for finding the record.
        const std::vector<Word> values = resolvedValues(ctx, component, kGlassTypeKind);
        const std::vector<Word> name = componentName(ctx, component);
        std::vector<Word> record;
        // Without a usable row or record block the record stays empty, and glassTypeBlock reads
        // zeros for it.
        if (VALSET(recordRow) && recordRow > 0) {
            const std::int32_t recBlock = SYMCOMP(ctx, kGlassRecordKind, recordRow);
            if (recBlock > 0) {
                const WordsIn r =
                    ctx.ia.span(recBlock + recCmd.headerWords() + 2 * recCmd.valueLength() + 1, recCmd.valueLength());
                record.assign(r.begin(), r.end());
            }
        }
        GlassTypeSource source{name, values, record, unpackTrimmed(name)};
        std::vector<std::string> lines;
        // A null listing pointer makes glassTypeBlock skip the fit tables; the coefficients are
        // the same either way.
        const std::vector<Word> one = glassTypeBlock(source, dataListingWanted(ctx) ? &lines : nullptr);
        for (const std::string& l : lines)
            listingRecord(ctx, l);
        // Must be taken before the insert, while the size is still the start of this block: 0 for
        // the first, 136 for the second, 272 for the third.
        ctx.ia[block + glassheader::kRecordOffset] = static_cast<Word>(section.data.size());
        section.data.insert(section.data.end(), one.begin(), one.end());
        section.count += 1;
    });
    dumpSection(ctx, "GLASS-TYPE", section.data);
    return section;
}

SectionRecords WLLDATA(ParsekContext& ctx)
{
    SectionRecords section;
    forEachComponentBlock(ctx, kLayerKind, [&](std::int32_t component, std::int32_t block) {
        namespace R = stdfile::windowlayer;
        std::vector<Word> one(kWindowLayerWords, 0);
        const stdfile::RecordView out(one);
        const std::vector<Word> name = componentName(ctx, component);
        std::copy_n(name.begin(), std::min<std::size_t>(R::Name.count, name.size()), out.span(R::Name).begin());
        const std::vector<Word> values = resolvedValues(ctx, component, kLayerKind);
        // Field positions are keyword numbers starting at 1, hence the - 1 in the index. The copy
        // stops at the end of the values, and the remaining elements stay 0.
        const auto copyValues = [&](const auto& f) {
            for (int e = 0; e < f.count && static_cast<std::size_t>(f.position + e) <= values.size(); ++e)
                out.setValue(f, values[static_cast<std::size_t>(f.position + e - 1)], e);
        };
        copyValues(R::Type);
        copyValues(R::GlassType);
        copyValues(R::Values);
        ZEROMARKS(WordsOut(one).subspan(R::Name.count), kWindowLayerWords - R::Name.count);
        // Same order as in GTLDATA: the offset is the section's size before this block is added.
        ctx.ia[block + glassheader::kRecordOffset] = static_cast<Word>(section.data.size());
        section.data.insert(section.data.end(), one.begin(), one.end());
        section.count += 1;
    });
    dumpSection(ctx, "WINDOW-LAYERS", section.data);
    return section;
}

SectionData glassTypeSection(ParsekContext& ctx, LoadsBuild&)
{
    SectionRecords s = GTLDATA(ctx);
    return {s.count, std::move(s.data)};
}

SectionData windowLayerSection(ParsekContext& ctx, LoadsBuild&)
{
    SectionRecords s = WLLDATA(ctx);
    return {s.count, std::move(s.data)};
}

} // namespace parsek
