/*
 * Fills the WEIGHTING-FACTOR components that spaces refer to, then copies them into simulation
 * records and lists them. WFBUILD must run before WFLDL, because the factors travel between them
 * in the components' values in the work array. For each space, a positive floor weight leads to
 * WFSTD, by table or by formula; zero or less tries WFMAIN first. WFBUILD also settles the space
 * order in LoadsBuild before the lighting preparation uses it. WPLDATA stands apart and writes the
 * WALL-PARAMETERS records, which vary in length.
 */
#include "data/WeightingFactors.h"
#include "control/HeaderWords.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/ComponentReaders.h"
#include "control/Diagnostics.h"
#include "control/KeywordValues.h"
#include "control/Listings.h"
#include "control/Pending.h"
#include "control/Storage.h"
#include "control/Tables.h"
#include "control/Words.h"
#include "data/CustomWeighting.h"
#include "data/Lighting.h"
#include "stdfile/LoadsLayout.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace parsek {

namespace {

namespace Cmd = bdl::Cmd;
namespace Pos = bdl::Pos;

constexpr double kC = 0.5257;
constexpr double kAirConstant = 0.009;
constexpr double kSolarK = 0.44854, kTaskK = 0.2815, kConductionK = 0.17614;
// Indexed by lighting type less one, as are the lighting arrays of the tables below.
constexpr std::array<double, 4> kLightingK = {0.26457, 0.23078, 0.07313, 0.2815};
// Floor weights at which a ready table is used instead of the formula; entry t belongs to
// kTables[t], so the two arrays must keep the same order.
constexpr std::array<float, 3> kCentres = {30.0f, 70.0f, 130.0f};
constexpr float kBand = 0.1f;

// The light, medium and heavy tables.
struct StandardTable
{
    float G0, G1, G2, P1, W1, solarV0, solarV1;
    std::array<float, 4> lightingV1;
    float taskV1, conductionV0, conductionV1;
};
// In each row G0 + G1 + G2 is 0 and each V0 + V1 equals 1 - W1, for example 0.224 - 0.044 = 0.18 =
// 1 - 0.82 in the first. Edited values should keep both sums.
constexpr std::array<StandardTable, 3> kTables = {{
    {1.68f, -1.73f, 0.05f, -0.82f, 0.82f, 0.224f, -0.044f, {-0.35f, -0.41f, -0.69f, -0.32f}, -0.32f, 0.703f, -0.523f},
    {1.81f, -1.89f, 0.08f, -0.87f, 0.87f, 0.197f, -0.067f, {-0.40f, -0.46f, -0.74f, -0.37f}, -0.37f, 0.681f, -0.551f},
    {1.85f, -1.95f, 0.10f, -0.93f, 0.91f, 0.187f, -0.097f, {-0.44f, -0.50f, -0.78f, -0.41f}, -0.41f, 0.676f, -0.586f},
}};
constexpr std::array<float, 4> kLightingV0 = {0.53f, 0.59f, 0.87f, 0.5f};
constexpr float kTaskV0 = 0.5f;

// A group is five words, V0, V1, V2, W1, W2, and start is its 1-based first word. Only V0, V1 and
// W1 are written: start 6 sets words 6, 7 and 9. V2 and W2 keep the zero the block was initialised
// with.
void setGroup(WfBlock& block, int start, float v0, float v1, float w1)
{
    block[static_cast<std::size_t>(start - 1)] = v0;
    block[static_cast<std::size_t>(start)] = v1;
    block[static_cast<std::size_t>(start + 2)] = w1;
}

Word spaceValue(const std::vector<Word>& v, int k)
{
    return k >= 1 && k <= static_cast<int>(v.size()) ? v[static_cast<std::size_t>(k - 1)] : kMarkRequired;
}

// Unset turns into 0, which the callers' range tests from 1 upwards read as no reference.
std::int32_t ordinalOf(const std::vector<Word>& v, int k)
{
    const Word w = spaceValue(v, k);
    return VALSET(w) ? w : 0;
}

// Where a component's arrays lie: status words at status + k, values in
// force at values + k.
struct Arrays
{
    std::int32_t status = 0, values = 0, length = 0;
};

// A component without a block gets length 0, so callers must test the length before they use the
// positions, which are then 0 too.
Arrays arraysOfComponent(ParsekContext& ctx, std::int32_t component, int kind)
{
    const std::int32_t block = componentBlock(ctx, component, kind);
    if (block <= 0)
        return {};
    const std::int32_t h = ctx.command(kind).headerWords(), l = ctx.command(kind).valueLength();
    // Status words come straight after the header and the values in force two arrays later. With
    // block 100, 4 header words and length 31, status word 1 is at 105 and value 1 at 167.
    return {block + h, block + h + 2 * l, l};
}

// The first characters of a component's name into a record's name field
// (16 characters); zeros for a component without a name.
void putShortName(ParsekContext& ctx, std::int32_t component, std::span<Word> field)
{
    const ComponentRec r = componentRec(ctx, component);
    if (!r.valid() || r.nameSymbol() <= 0)
        return;
    const auto name = componentNameWords(ctx, component);
    std::copy_n(name.begin(), std::min(field.size(), name.size()), field.begin());
}

// The 31 factors of a weighting-factor component (unset words as 0); false
// when it has no block of 31 values.
bool readFactors(ParsekContext& ctx, std::int32_t wf, Word* to)
{
    const Arrays a = arraysOfComponent(ctx, wf, Cmd::WEIGHTING_FACTOR);
    if (a.length < kWfBlockWords || !ctx.ia.contains(a.values + 1, kWfBlockWords))
        return false;
    // Values are copied as raw words, so reals keep their bit pattern and an unset word becomes 0,
    // which is also real zero.
    for (int k = 0; k < kWfBlockWords; ++k) {
        const Word w = ctx.ia[a.values + 1 + k];
        to[k] = VALSET(w) ? w : 0;
    }
    return true;
}

// The resolved values of a space its factors are made from.
struct FactorInputs
{
    std::int32_t weightingFactor = 0, lightingType = 0;
    Word floorWeight = kMarkRequired;
};

// Writes one space's factors into the component it refers to, and returns without a change when
// the reference is out of range or the block is too short. Spaces may share a component: with
// runState 0 the first space to fill it decides its factors, while any other runState lets later
// spaces overwrite them.
void WFSPACE(ParsekContext& ctx, LoadsBuild& b, std::int32_t spaceOrdinal, int runState, const FactorInputs& in)
{
    const std::int32_t wfOrdinal = in.weightingFactor;
    const auto wfCmd = ctx.command(Cmd::WEIGHTING_FACTOR);
    if (wfOrdinal < 1 || wfOrdinal > wfCmd.componentCount())
        return;
    const std::int32_t wf = wfCmd.firstComponent() + wfOrdinal - 1;
    const Arrays a = arraysOfComponent(ctx, wf, Cmd::WEIGHTING_FACTOR);
    if (a.length < kWfBlockWords || !ctx.ia.contains(a.values + 1, kWfBlockWords))
        return;
    // Factors given by the user (or from elsewhere) stay; a component holding
    // none (a default, or none at all: the one a space's check made) gets them.
    if (const std::int32_t given = BITSGET(1, 5, ctx.ia[a.status + 1]); given != 0 && given != 1)
        return;
    if (VALSET(ctx.ia[a.values + 1]) && runState == 0)
        return;

    const Word fwWord = in.floorWeight;
    // An unset floor weight takes the fallback here and goes straight to the standard factors;
    // only a weight given as zero or less reaches WFMAIN.
    float fw = VALSET(fwWord) ? REALVIEW(fwWord) : kFallbackFloorWeight;
    WfBlock block{};
    const auto put = [&] {
        const WordsOut values = ctx.ia.span(a.values + 1, kWfBlockWords);
        for (std::size_t k = 0; k < values.size(); ++k)
            values[k] = realWord(block[k]);
    };
    if (fw <= 0.0f) {
        // A true result means the block holds the factors. On false the fallback weight replaces
        // the non-positive one and the standard path below goes on.
        if (WFMAIN(ctx, b, spaceOrdinal, block)) {
            put();
            return;
        }
        fw = kFallbackFloorWeight; // lb/ft2 whatever the input units
    }
    block = WFSTD(fw, in.lightingType);
    put();
    // The whole status array is marked, not just the factor words; BITSPUT changes bits 1 to 5 and
    // the rest of each status word stays.
    for (Word& status : ctx.ia.span(a.status + 1, a.length))
        status = BITSPUT(1, 5, 1, status);
}

// The first-space preparation: the light-heat destination checks and the
// space order. Each space's values are resolved once, here, for the checks
// and for its factors: what runs between this and a space's factors (the
// lighting preparation, which writes space header words and lighting-system
// values, and the factors of the spaces before it, which go to
// WEIGHTING-FACTOR components) changes no space's values, no symbol and no
// keyword row, so resolving them again would give the same words.
std::vector<FactorInputs> prepareSpaces(ParsekContext& ctx, LoadsBuild& b)
{
    const auto cmd = ctx.command(Cmd::SPACE);
    const std::int32_t n = cmd.componentCount();
    // The limit is tested before the space list is built, as the order is later kept in ISPLST.
    if (n > kMaxSpaces) {
        listingRecord(ctx, " ");
        listingRecord(ctx, " *** ERROR ***  PROGRAM CAPACITY EXCEEDED   ( INCREASE /ISPLST/ IN LDL - WFO    )");
        FATALSTOP(ctx);
    }
    std::vector<std::int32_t> zoneTypes, destinations;
    std::vector<bool> sunspace;
    std::vector<FactorInputs> inputs;
    std::vector<Word> v;
    // The zone types and sunspace flags of the whole list are gathered before any destination is
    // checked, since a space may send its heat to one that comes later.
    for (std::int32_t i = 0; i < n; ++i) {
        resolvedValues(ctx, cmd.firstComponent() + i, Cmd::SPACE, v);
        zoneTypes.push_back(ordinalOf(v, Pos::SPACE::ZONE_TYPE));
        sunspace.push_back(ordinalOf(v, Pos::SPACE::SUNSPACE) == 1);
        destinations.push_back(ordinalOf(v, Pos::SPACE::LIGHT_DEST_SPACE));
        inputs.push_back({ordinalOf(v, Pos::SPACE::WEIGHTING_FACTOR), ordinalOf(v, Pos::SPACE::LIGHTING_TYPE),
            spaceValue(v, Pos::SPACE::FLOOR_WEIGHT)});
    }
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t dest = destinations[static_cast<std::size_t>(i)];
        // A destination of 0 means none was given; a number beyond the last space is skipped too,
        // which keeps the lookups below inside the vectors.
        if (dest < 1 || dest > n)
            continue;
        const auto name = componentNameWords(ctx, cmd.firstComponent() + i);
        // The space that names the destination is made current for the message, then the current
        // command is cleared. A destination can fail both tests below and give two messages.
        const auto says = [&](std::string_view what) {
            std::array<Word, 4> text{};
            packText(what, text);
            ctx.reader.current.kind = Cmd::SPACE;
            ctx.reader.current.component = cmd.firstComponent() + i;
            DIAGMSG2(ctx, Msg2::DestinationLightHeatFromNotAllowed, name, text);
            ctx.reader.current.kind = 0;
            ctx.reader.current.component = 0;
        };
        if (zoneTypes[static_cast<std::size_t>(dest - 1)] == 1)
            says("CONDITIONED ZONE");
        if (sunspace[static_cast<std::size_t>(dest - 1)])
            says("SUNSPACE        ");
    }
    // The order must be stored before LIGHTPREP, which is handed it on the next line.
    b.ISPLST = spaceOrder(zoneTypes, sunspace);
    // The radiant share of each space's lighting heat, in the spaces' order.
    static_cast<void>(LIGHTPREP(ctx, b.ISPLST));
    return inputs;
}

std::string fixed(float v, int width, int decimals) { return formatF(v, width, decimals); }

} // namespace

// Unlike putShortName, which leaves the field untouched, a component without a name gives blanks
// here, so that listings can unpack the result directly.
std::array<Word, 8> componentNameWords(ParsekContext& ctx, std::int32_t component)
{
    std::array<Word, 8> out;
    out.fill(kBlankWord);
    const ComponentRec rec = componentRec(ctx, component);
    if (!rec.valid() || rec.nameSymbol() <= 0)
        return out;
    const auto name = symbolAt(ctx, rec.nameSymbol()).name();
    std::copy_n(name.begin(), std::min<std::size_t>(8, name.size()), out.begin());
    return out;
}

// Three straight lines that meet at their ends: at 30 both sides give 5.04, and at 70 the middle
// line gives 0.05354 * 40 + 5.04 = 7.1816, the constant of the last. A change to one slope needs a
// matching change in the next constant, or the factors will jump there.
double wfTimeConstant(double fw)
{
    if (fw < 30.0)
        return 0.168 * fw;
    if (fw <= 70.0)
        return 0.05354 * (fw - 30.0) + 5.04;
    return 0.11 * (fw - 70.0) + 7.1816;
}

// Uses a ready table when the weight lies at one of the centres, otherwise the formula. The weight
// is passed by reference because the formula path clamps it and hands the clamped value back; the
// table path leaves it as it was.
WfBlock WFSTD(float& fw, int lightingType)
{
    WfBlock block{};
    // Types outside 1 to 4 are pulled to the nearest end, so an unset type, passed as 0, counts as
    // 1.
    const auto lt = static_cast<std::size_t>(std::clamp(lightingType, 1, 4) - 1);
    for (std::size_t t = 0; t < kCentres.size(); ++t) {
        // The band is open: 69.95 is 0.05 from 70 and takes the second table, while 70.2 goes on
        // to the formula.
        if (std::fabs(fw - kCentres[t]) >= kBand)
            continue;
        const StandardTable& s = kTables[t];
        block[0] = s.G0;
        block[1] = s.G1;
        block[2] = s.G2;
        block[4] = s.P1;
        setGroup(block, kWfSolarWord, s.solarV0, s.solarV1, s.W1);
        setGroup(block, kWfLightingWord, kLightingV0[lt], s.lightingV1[lt], s.W1);
        setGroup(block, kWfTaskWord, kTaskV0, s.taskV1, s.W1);
        // People and equipment share the conduction factors, here and in the formula below.
        setGroup(block, kWfPeopleWord, s.conductionV0, s.conductionV1, s.W1);
        setGroup(block, kWfConductionWord, s.conductionV0, s.conductionV1, s.W1);
        return block;
    }
    // The lower bound keeps the time constant above zero, which the division in the exponent
    // needs. A weight of 500 is treated as 250, giving 0.11 * 180 + 7.1816 = 26.98.
    fw = std::clamp(fw, 0.1f, 250.0f);
    const double T = wfTimeConstant(fw);
    const double tau = T / kC;
    // As tau * kC is T again, E is exp(-1 / T). For a weight of 10, T is 1.68, E about 0.551, D
    // about 0.449 and tau about 3.196, so G0 comes to about 1.434 and G2 to about 0.020.
    const double E = std::exp(-1.0 / (tau * kC));
    const double D = 1.0 - E;
    block[0] = static_cast<float>(tau * D);
    block[2] = static_cast<float>(kAirConstant / D);
    // G1 is taken from the other two after they are rounded to float, so that the three cancel; it
    // must therefore be set last of them.
    block[1] = -(block[0] + block[2]);
    block[4] = static_cast<float>(-E);
    // V1 is what is left of 1 - E after V0, so V0 + V1 = 1 - W1 holds as in the tables. For a
    // weight of 10 the solar V0 is about 1 - 1.434 * 0.449 = 0.357 and V1 about 0.092.
    const auto group = [&](int start, double k) {
        const double v0 = 1.0 - tau * k * D;
        setGroup(block, start, static_cast<float>(v0), static_cast<float>(1.0 - v0 - E), static_cast<float>(E));
    };
    group(kWfSolarWord, kSolarK);
    group(kWfLightingWord, kLightingK[lt]);
    group(kWfTaskWord, kTaskK);
    group(kWfConductionWord, kConductionK);
    group(kWfPeopleWord, kConductionK);
    return block;
}

// Returns 1-based space numbers with sunspaces first, then by rising zone type, and by input order
// within a type. Each key holds the class times 10000 plus the space number: types 2, 1, 1 with
// the third a sunspace give 30001, 20002, 10003 and so the order 3, 2, 1. Type 0 falls in the same
// class as sunspaces.
std::vector<std::int32_t> spaceOrder(const std::vector<std::int32_t>& zoneTypes, const std::vector<bool>& sunspace)
{
    const auto n = static_cast<std::int32_t>(zoneTypes.size());
    std::vector<std::int64_t> keys;
    for (std::int32_t i = 1; i <= n; ++i) {
        const bool sun = static_cast<std::size_t>(i - 1) < sunspace.size() && sunspace[static_cast<std::size_t>(i - 1)];
        keys.push_back(
            sun ? 10000 + i : (static_cast<std::int64_t>(zoneTypes[static_cast<std::size_t>(i - 1)]) + 1) * 10000 + i);
    }
    std::stable_sort(keys.begin(), keys.end());
    std::vector<std::int32_t> order;
    // The remainder gives the space number back, which holds only while there are fewer than 10000
    // spaces.
    for (const std::int64_t k : keys)
        order.push_back(static_cast<std::int32_t>(k % 10000));
    return order;
}

void WFBUILD(ParsekContext& ctx, LoadsBuild& b, int runState)
{
    // The free position is saved so that work space taken while the factors are made is released
    // at the end; the factors themselves lie in component blocks and stay.
    const std::int32_t nextFree = ctx.ia.nextFree();
    const std::int32_t spaces = std::max(0, ctx.command(Cmd::SPACE).componentCount());
    std::vector<FactorInputs> inputs;
    for (std::int32_t i = 1; i <= spaces; ++i) {
        // Preparation waits for the first space, so nothing of it, the lighting preparation
        // included, runs for an input without spaces.
        if (i == 1)
            inputs = prepareSpaces(ctx, b);
        WFSPACE(ctx, b, i, runState, inputs[static_cast<std::size_t>(i - 1)]);
    }
    ctx.ia.setNextFree(nextFree);
}

SectionData WFLDL(ParsekContext& ctx, LoadsBuild& b)
{
    SectionData out;
    const auto cmd = ctx.command(Cmd::WEIGHTING_FACTOR);
    const std::int32_t n = std::max(0, cmd.componentCount());
    if (n == 0)
        return out;
    out.count = n;
    // Records start as zeros, so a component without a name or without 31 values still takes its
    // full place and the later ones keep their positions.
    out.words.assign(static_cast<std::size_t>(n) * kLWF, 0);
    namespace R = stdfile::weightingfactor;
    static_assert(R::Block.count == kWfBlockWords);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t c = cmd.firstComponent() + i;
        const stdfile::RecordView rec(std::span(out.words).subspan(static_cast<std::size_t>(i) * kLWF, kLWF));
        putShortName(ctx, c, rec.span(R::Name));
        readFactors(ctx, c, rec.span(R::Block).data());
    }
    if (b.debugDumps())
        ARRDUMP(ctx, "WEIGHTING FACTORS   ", out.words, static_cast<std::int32_t>(out.words.size()));
    if (b.request(kWeightingListRequest) > 0)
        WFLIST(ctx, b);
    return out;
}

SectionData WPLDATA(ParsekContext& ctx, LoadsBuild&)
{
    SectionData out;
    const auto cmd = ctx.command(Cmd::WALL_PARAMETERS);
    const std::int32_t count = std::max(0, cmd.componentCount());
    if (count == 0)
        return out;
    out.count = count;
    const std::int32_t h = cmd.headerWords();
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t c = cmd.firstComponent() + i;
        const std::int32_t block = componentBlock(ctx, c, Cmd::WALL_PARAMETERS);
        // A component without a block counts as having no values and still yields a record of just
        // the fixed words.
        const std::int32_t n = block > 0 ? std::max(0, ctx.ia.i32(block + wallparametersheader::kValueCount)) : 0;
        // The offset is 1-based and taken before the record is appended: if the first record has
        // 20 words, the second starts at 21. It is stored in the component's header below for
        // others to find the record by.
        const auto offset = static_cast<std::int32_t>(out.words.size()) + 1;
        namespace WP = stdfile::wallparameters;
        std::vector<Word> rec(static_cast<std::size_t>(n + WP::kFixedWords), 0);
        putShortName(ctx, c, stdfile::RecordView(rec).span(WP::Name));
        stdfile::RecordView(rec).setInt(WP::Length, n + WP::kFixedWords);
        const std::int32_t from = block + h + 2 * n + 1;
        if (n > 0 && ctx.ia.contains(from, n)) {
            // The values are resolved in the scratch area at the top of the work array.
            const std::int32_t at = scratchLimit(ctx) - n;
            // The scratch words must stay clear of the used part of the work array, otherwise
            // copying the values would overwrite component data.
            if (at <= ctx.ia.nextFree() + 1)
                workArrayFull(ctx, static_cast<std::int64_t>(ctx.ia.nextFree()) + 1 + n, scratchLimit(ctx));
            for (std::int32_t k = 0; k < n; ++k)
                ctx.ia[at + 1 + k] = ctx.ia[from + k];
            const KeywordSet keys{ctx.ia.i32(block + wallparametersheader::kFirstKeyword),
                ctx.ia.i32(block + wallparametersheader::kKeywordCount)};
            // References are resolved in the scratch copy, so the component's own values keep
            // theirs.
            if (keys.firstRow > 0 && keys.count > 0)
                REFRESOLVE(ctx, keys, ValueArrays{at - n, n});
            for (std::int32_t k = 0; k < n; ++k) {
                const Word w = ctx.ia[at + 1 + k];
                // The simulation-calculated marker passes through unchanged, while other unset
                // values become 0. The scratch word is cleared once it has been read.
                stdfile::RecordView(rec).setValue(WP::values(n), VALSET(w) || w == kMarkSimCalc ? w : 0, k);
                ctx.ia[at + 1 + k] = 0;
            }
        }
        if (block > 0)
            ctx.ia[block + wallparametersheader::kRecordOffset] = offset;
        out.words.insert(out.words.end(), rec.begin(), rec.end());
    }
    if (ctx.tables.reportRequest[31] == 1)
        ARRDUMP(ctx, "WALL-PARAMETERS", out.words, static_cast<std::int32_t>(out.words.size()));
    return out;
}

void WFLIST(ParsekContext& ctx, const LoadsBuild& b)
{
    const auto cmd = ctx.command(Cmd::SPACE);
    const std::int32_t n = std::max(0, cmd.componentCount());
    if (n == 0)
        return;
    const bool metricOut = ctx.tables.unitSystem[1] != 0;
    // Picks the first set of unit names when input and output units agree, the second when they
    // differ. The label stays blank if the table is too short to hold it.
    const std::size_t set = ctx.tables.unitSystem[0] == ctx.tables.unitSystem[1] ? 0 : 1;
    std::string unitLabel(16, ' ');
    const std::size_t labelAt = (set * kUnitClasses + 5) * 4;
    if (ctx.tables.unitNames.size() >= labelAt + 4)
        unitLabel = unpackText(WordsIn(ctx.tables.unitNames).subspan(labelAt, 4), 16);
    const std::string runNo = formatI(ctx.run.main.runNumber[1] % 100, 2);

    // Seven spaces fit across a page: 16 spaces give pages of 7, 7 and 2, each with its own
    // headings and a continued mark after the first.
    for (std::int32_t first = 0; first < n; first += 7) {
        const std::int32_t last = std::min(n, first + 7);
        listingRecord(ctx,
            "1" + unpackText(WordsIn(b.title).subspan(0, 20), 80) + std::string(10, ' ') +
                unpackText(WordsIn(b.runId).subspan(0, 7), 28) + " RUN" + runNo);
        listingRecord(ctx, "  " + unpackText(WordsIn(b.title).subspan(20, 30), 120));
        listingRecord(ctx, "  REPORT- LV-K  WEIGHTING FACTOR SUMMARY");
        listingRecord(ctx,
            first == 0 ? " " + std::string(130, '-')
                       : " " + std::string(111, '-') + "(CONTINUED)" + std::string(8, '-'));
        listingRecord(ctx, " ");
        std::string line1 = "  SP NAME--   ", line2 = " " + std::string(13, ' ');
        std::vector<WfBlock> blocks;
        for (std::int32_t s = first; s < last; ++s) {
            const std::int32_t space = cmd.firstComponent() + s;
            const std::string name = unpackText(componentNameWords(ctx, space), 32);
            // The 32-character name is split over two heading lines of 16 characters and a blank,
            // matching the 17 columns each factor takes below.
            line1 += name.substr(0, 16) + " ";
            line2 += name.substr(16, 16) + " ";
            WfBlock block{};
            const std::vector<Word> sv = resolvedValues(ctx, space, Cmd::SPACE);
            const std::int32_t wfOrdinal = ordinalOf(sv, Pos::SPACE::WEIGHTING_FACTOR);
            const auto wfCmd = ctx.command(Cmd::WEIGHTING_FACTOR);
            std::array<Word, kWfBlockWords> words{};
            // A space without a usable reference keeps its zero block, so its column is printed as
            // zeros and the others stay in line.
            if (wfOrdinal >= 1 && wfOrdinal <= wfCmd.componentCount() &&
                readFactors(ctx, wfCmd.firstComponent() + wfOrdinal - 1, words.data()))
                std::ranges::transform(words, block.begin(), REALVIEW);
            blocks.push_back(block);
        }
        listingRecord(ctx, line1);
        listingRecord(ctx, line2);
        // Prints one line per label and moves one block word on each time, so the labels must
        // follow the word order of the block.
        const auto rows = [&](std::initializer_list<const char*> labels, int start, bool convert) {
            int word = start;
            for (const char* label : labels) {
                std::string line = std::string(" ") + " " + label + std::string(7, ' ');
                for (const WfBlock& block : blocks) {
                    Word w = realWord(block[static_cast<std::size_t>(word - 1)]);
                    // Conversion works on a copy of the word; the block and the component keep
                    // their stored units.
                    if (convert && metricOut)
                        UNITCONV(ctx, WordsOut(&w, 1), bdlkey::UnitDirection::ToMetric, 6, 1);
                    line += fixed(REALVIEW(w), 9, 5) + std::string(8, ' ');
                }
                listingRecord(ctx, line);
                ++word;
            }
        };
        struct Section
        {
            std::initializer_list<const char*> heading;
            int start;
        };
        const Section sections[] = {
            {{" SOLAR", " -----"}, kWfSolarWord},
            {{" GENERAL", " LIGHTING", " --------"}, kWfLightingWord},
            {{" TASK", " LIGHTING", " --------"}, kWfTaskWord},
            {{" PEOPLE-", " EQUIPMENT", " ---------"}, kWfPeopleWord},
            {{" CONDUCTION", " ----------"}, kWfConductionWord},
        };
        for (const Section& s : sections) {
            listingRecord(ctx, " ");
            for (const char* h : s.heading)
                listingRecord(ctx, std::string(" ") + h);
            rows({"V0  ", "V1  ", "V2  ", "W1  ", "W2  "}, s.start, false);
        }
        listingRecord(ctx, " ");
        listingRecord(ctx, "  AIR");
        listingRecord(ctx, "  TEMP     (" + unitLabel + ")");
        listingRecord(ctx, "  ----");
        rows({"G0* ", "G1* ", "G2* ", "G3* "}, kWfAirWord, true);
        // The P words follow the four G words and are printed without unit conversion.
        rows({"P1  ", "P2  "}, 5, false);
    }
    // A 1 in the first column is the print control for a new page, so whatever is listed next
    // starts on a fresh one.
    listingRecord(ctx, "1");
}

} // namespace parsek
