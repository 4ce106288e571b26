#include "data/GlassType.h"
#include "control/HeaderWords.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"

#include <algorithm>
#include <cmath>

namespace parsek {
namespace {

constexpr std::int32_t kGlassTypeKind = bdl::Cmd::GLASS_TYPE;
constexpr std::int32_t kGlassRecordKind = bdl::Cmd::GLASS_TYPE_CODE;
constexpr std::int32_t kLayerKind = bdl::Cmd::WINDOW_LAYER;
constexpr int kMaxPanes = 5;
constexpr int kMaxGaps = 4;
constexpr int kTypeKeywordsCopied = 18;

// The reference clear glass the loads program rates glazing against.
constexpr float kReferenceGlass[15] = {-0.01325f, 3.08716f, -3.68232f, 1.48683f, 0.077366f, -0.02718f, -0.002691f,
    0.040548f, 0.79901f, 0.05435f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

struct Fit
{
    float c1 = 0.0f, c2 = 0.0f;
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
        return k >= 1 && static_cast<std::size_t>(k) <= record.size() ? record[k - 1] : kMarkRequired;
    };
    f.normal = VALSET(word(first)) ? REALVIEW(word(first)) : 0.0f;
    for (int i = 0; i < kAngleCount; ++i) {
        const Word w = word(first + i);
        if (!VALSET(w))
            return f;
        f.y[static_cast<std::size_t>(i)] = REALVIEW(w) / (f.normal + 1e-6f);
    }
    f.made = ANGFIT(kAngleCount, kAngleCosines.data(), f.y.data(), f.c1, f.c2);
    return f;
}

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
    const float u = 1.0f - x;
    return x * (2.0f - x) + x * u * u * (c1 + c2 * (x + 2.0f));
}

bool ANGFIT(int n, const float* x, const float* y, float& c1, float& c2)
{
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
    const float det = s2 * s6 - s3 * s3;
    // Relative to the size of the terms: a determinant that is rounding
    // noise means the two basis functions cannot be told apart.
    if (!(std::fabs(det) > 1e-6f * s2 * s6) || !std::isfinite(det)) {
        c1 = c2 = 0.0f;
        return false;
    }
    c1 = (s1 * s6 - s3 * s4) / det;
    c2 = (s1 * s3 - s2 * s4) / (s3 * s3 - s2 * s6);
    if (!std::isfinite(c1) || !std::isfinite(c2)) {
        c1 = c2 = 0.0f;
        return false;
    }
    return true;
}

std::vector<Word> glassTypeBlock(const GlassTypeSource& source, std::vector<std::string>* listing)
{
    std::vector<Word> block(kGlassTypeWords, 0);
    auto at = [&](int word) -> Word& { return block[static_cast<std::size_t>(word - 1)]; };
    auto setReal = [&](int word, float v) { at(word) = realWord(v); };
    for (std::size_t i = 0; i < 8 && i < source.name.size(); ++i)
        block[i] = source.name[i];

    std::vector<Word> kw(std::max<std::size_t>(source.typeValues.size(), 20), kMarkRequired);
    std::copy(source.typeValues.begin(), source.typeValues.end(), kw.begin());
    auto rec = [&](int k) -> float {
        const Word w =
            k >= 1 && static_cast<std::size_t>(k) <= source.record.size() ? source.record[k - 1] : kMarkRequired;
        return VALSET(w) ? REALVIEW(w) : 0.0f;
    };

    if (VALSET(kw[2])) {
        kw[1] = -1; // own coefficients: no library glass
    } else {
        const float u = rec(162);
        const float hOut = rec(159) + rec(160), hIn = rec(161);
        float c = 0.001f;
        if (u > 0.0f && hOut > 0.0f && hIn > 0.0f)
            c = std::max(0.001f, 1.0f / (1.0f / u - 1.0f / hOut - 1.0f / hIn));
        if (!std::isfinite(c) || c < 0.001f)
            c = 0.001f;
        const int panes = std::clamp(static_cast<int>(rec(17)), 0, kMaxPanes);
        kw[1] = panes;

        const Fit solar = fitAngles(source.record, 54);
        std::array<Fit, kMaxPanes> pane{};
        for (int p = 1; p <= panes; ++p)
            pane[static_cast<std::size_t>(p - 1)] = fitAngles(source.record, 76 + 11 * (p - 1));
        // The visible fit belongs to this glass whatever its pane count.
        const Fit visible = fitAngles(source.record, 65);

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

        at(42) = panes;
        setReal(43, rec(132));
        setReal(44, rec(131));
        setReal(45, c);
        setReal(46, u);
        setReal(47, rec(133));
        for (int g = 1; g <= kMaxGaps; ++g) {
            setReal(47 + g, rec(17 + g));
            for (int j = 0; j < 8; ++j)
                setReal(66 + 4 * j + g, rec(21 + 4 * j + g));
        }
        for (int p = 1; p <= kMaxPanes; ++p) {
            const Fit& f = pane[static_cast<std::size_t>(p - 1)];
            setReal(51 + p, rec(133 + p));
            setReal(56 + p, rec(143 + p));
            setReal(61 + p, rec(138 + p));
            setReal(98 + p, rec(153 + p));
            setReal(103 + p, f.c1);
            setReal(108 + p, f.c2);
            setReal(113 + p, rec(86 + 11 * (p - 1)));
            setReal(118 + p, rec(76 + 11 * (p - 1)));
        }
        setReal(124, rec(64));
        setReal(125, rec(54));
        setReal(126, rec(65));
        setReal(127, solar.c1);
        setReal(128, solar.c2);
        setReal(129, visible.c1);
        setReal(130, visible.c2);
        setReal(131, rec(75));
        kw[4] = realWord(visible.normal);
        kw[2] = realWord(1.0f);
    }
    for (int k = 1; k <= kTypeKeywordsCopied; ++k)
        at(8 + k) = kw[static_cast<std::size_t>(k - 1)];
    at(9) = 0;
    for (int i = 0; i < 15; ++i)
        setReal(27 + i, kReferenceGlass[i]);
    ZEROMARKS(WordsOut(block).subspan(8), kGlassTypeWords - 8);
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
        const std::vector<Word> values = resolvedValues(ctx, component, kGlassTypeKind);
        const std::vector<Word> name = componentName(ctx, component);
        std::vector<Word> record;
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
        const std::vector<Word> one = glassTypeBlock(source, dataListingWanted(ctx) ? &lines : nullptr);
        for (const std::string& l : lines)
            listingRecord(ctx, l);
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
        std::vector<Word> one(kWindowLayerWords, 0);
        const std::vector<Word> name = componentName(ctx, component);
        std::copy_n(name.begin(), std::min<std::size_t>(8, name.size()), one.begin());
        const std::vector<Word> values = resolvedValues(ctx, component, kLayerKind);
        std::copy_n(values.begin(), std::min<std::size_t>(kWindowLayerWords - 8, values.size()), one.begin() + 8);
        ZEROMARKS(WordsOut(one).subspan(8), kWindowLayerWords - 8);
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
