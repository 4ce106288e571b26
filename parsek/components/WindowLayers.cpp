/*
 * Checks window layers and turns a window's list of them into a generated glass type and glass
 * record. LAYERCHK tests a layer's own values; WINSTRUCT handles a window, finding or making its
 * generated pair, and StructureBuilder then combines the layers into that pair. Everything lives
 * in the shared work array and is reached by offsets, so a block must be placed before its origins
 * are worked out. The pair sits in reserved symbol rows marked with the window's symbol, which
 * lets a repeated call reuse it. At the end the combined values in force are copied to the given
 * values.
 */
#include "components/WindowLayers.h"

#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/Storage.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "data/Glazing.h"
#include "data/Layers.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace parsek {
namespace {

constexpr std::int32_t kScheduleKind = bdl::Cmd::SCHEDULE;
constexpr std::int32_t kGlassTypeKind = bdl::Cmd::GLASS_TYPE;
constexpr std::int32_t kWindowKind = bdl::Cmd::WINDOW;
constexpr std::int32_t kGlassRecordKind = bdl::Cmd::GLASS_TYPE_CODE;
constexpr std::int32_t kLayerKind = bdl::Cmd::WINDOW_LAYER;

// WINDOW keywords.
constexpr int kWinGlassType = 1;
// Keyword positions count from 1 and are added to a value array's origin, which is the word before
// its first value.
constexpr int kWinSpecMethod = 8;
constexpr int kWinLayersFirst = 64; // 64-72
constexpr int kWinLayerPositions = 9;

// Generated glass library record keywords.
constexpr int kRecText = 1; // 1-16
constexpr int kRecTextWords = 16;
constexpr int kRecPanes = 17;
constexpr int kRecGapWidth = 18; // + g
// Property j of gap g: the four gaps of one property lie side by side, so j = 7 and g = 3 give 22
// + 28 + 3 = 53, just below the next keyword at 54.
constexpr int kRecGapGas = 22; // + 4j + g, j = 0..7
constexpr int kRecSolarNormal = 54;
constexpr int kRecSolarHemi = 64;
constexpr int kRecVisibleNormal = 65;
constexpr int kRecVisibleHemi = 75;
constexpr int kRecShadingCoef = 133;
// A pane property has five slots, n from 0 to 4, so this array fills 134-138 and the next one
// starts at 139.
constexpr int kRecPaneIr = 134; // + n
constexpr int kRecPaneEmissFront = 139;
constexpr int kRecPaneEmissBack = 144;
constexpr int kRecPaneThickness = 149;
constexpr int kRecPaneConductance = 154;
constexpr int kRecFilms = 159; // 159-161
constexpr int kRecUValue = 162;
constexpr float kRecFilmValues[3] = {25.47f, 3.33f, 8.3f};
constexpr int kMaxPanes = 5;
constexpr int kMaxGaps = 4;

// The standard films the U-value adds to the centre-of-glass conductance.
constexpr double kUOutsideFilm = 0.03472222;
constexpr double kUInsideFilm = 0.1204819;

// Air, in SI, for keywords 32-39: what a gas beside a blind is compared with.
constexpr float kAirDefaults[layerkw::kGasCount] = {0.0241f, 7.6f, 1.73f, 0.49f, 1.29f, -0.0044f, 0.72f, 0.0018f};

Word realW(float v) { return realWord(v); }

std::array<Word, 8> packed(std::string_view text)
{
    std::array<Word, 8> w{};
    packText(text, w);
    return w;
}

// The 16-character name of a keyword record of a command.
std::array<Word, 4> keywordName(const ParsekContext& ctx, std::int32_t kind, int position)
{
    // Starts as blanks so that a position without a keyword row still gives a defined name for a
    // message.
    std::array<Word, 4> name{kBlankWord, kBlankWord, kBlankWord, kBlankWord};
    const std::int32_t row = keywordRowAt(ctx, kind, position);
    if (row > 0)
        std::copy_n(keywordAt(ctx, row).name().begin(), 4, name.begin());
    return name;
}

// Gives blanks for row 0 or a row without a valid record, which lets callers pass 0 for a type
// that is not set.
std::array<Word, 8> symbolName(const ParsekContext& ctx, std::int32_t row)
{
    std::array<Word, 8> name;
    name.fill(kBlankWord);
    const SymbolRec s = symbolRec(ctx, row);
    if (row > 0 && s.valid())
        std::copy_n(s.name().begin(), 8, name.begin());
    return name;
}

// The block and value-array origin of a component of a kind.
struct BlockRef
{
    std::int32_t block = 0;
    std::int32_t length = 0; // L
    std::int32_t header = 0; // H
    // Array 1 holds the statuses, 2 the given values and 3 the values in force. With block 1000,
    // header 10 and length 50, values(3) is 1110 and keyword 1 in force is at 1111.
    std::int32_t values(int array) const { return block + header + (array - 1) * length; } // array 1..3: origin
};

BlockRef blockOf(ParsekContext& ctx, std::int32_t kind, std::int32_t block)
{
    return BlockRef{block, ctx.command(kind).valueLength(), ctx.command(kind).headerWords()};
}

std::int32_t blockWords(const ParsekContext& ctx, std::int32_t kind)
{
    const auto cmd = ctx.command(kind);
    return cmd.headerWords() + 3 * cmd.valueLength() + cmd.extraWords();
}

// A generated component's block preset: zeros, then statuses 3, given values
// -99999.0 and values in force -77777.0.
void presetBlock(ParsekContext& ctx, std::int32_t kind, std::int32_t block)
{
    // Zeroing the whole block first also clears the header and the extra words; the marks then go
    // over the three arrays. Whatever a caller still needs from an old block must be read before
    // this call.
    const BlockRef b = blockOf(ctx, kind, block);
    FILLWORDS(0, ctx.ia.span(block + 1, blockWords(ctx, kind)), blockWords(ctx, kind));
    FILLWORDS(3, ctx.ia.span(b.values(1) + 1, b.length), b.length);
    FILLWORDS(kMarkRequired, ctx.ia.span(b.values(2) + 1, b.length), b.length);
    FILLWORDS(kMarkNoDefault, ctx.ia.span(b.values(3) + 1, b.length), b.length);
}

// Recognises a glass type row by the mark makeGenerated leaves: the window's symbol, negated in
// name word 1 and plain in word 2. Both must match, along with the kind code.
bool generatedBy(const ParsekContext& ctx, std::int32_t row, std::int32_t windowSymbol)
{
    const SymbolRec s = symbolRec(ctx, row);
    return s.valid() && s.kindCode() == ctx.command(kGlassTypeKind).kindCode() && s.name()[1] == -windowSymbol &&
        s.name()[2] == windowSymbol;
}

// Ordinals count from 1 within a kind: with a first component of 40, ordinal 3 is component 42. An
// invalid row or an ordinal of 0 gives 0. The row's kind is not tested here.
std::int32_t componentOfRow(const ParsekContext& ctx, std::int32_t kind, std::int32_t row)
{
    const SymbolRec s = symbolRec(ctx, row);
    if (!s.valid() || s.ordinal() <= 0)
        return 0;
    return ctx.command(kind).firstComponent() + s.ordinal() - 1;
}

// Places a fresh block for the generated component of a reserved row.
std::int32_t makeGenerated(ParsekContext& ctx, std::int32_t kind, std::int32_t row, std::int32_t windowSymbol)
{
    const std::int32_t words = blockWords(ctx, kind);
    // The storage check comes before the free mark is read below, since the new block is placed
    // from that mark.
    STORECHK(ctx, words);
    std::int32_t component = componentOfRow(ctx, kind, row);
    // A reserved row that already stands for a component of this kind keeps it; otherwise a new
    // component is registered, and 0 from NEWCOMP ends the attempt.
    if (component == 0 || symbolRec(ctx, row).kindCode() != ctx.command(kind).kindCode())
        component = NEWCOMP(ctx, kind, row);
    if (component == 0)
        return 0;
    // The origin is the word before the block's first. A free mark of 100 and 50 words give origin
    // 101, words 102 to 151 and a next origin of 151, so successive blocks do not overlap.
    const std::int32_t block = ctx.ia.nextFree() + 1;
    presetBlock(ctx, kind, block);
    ComponentRec c = componentRow(ctx, component);
    c.nameSymbol() = row;
    c.block() = block;
    c.liked() = 0;
    c.parent() = 0;
    // A mark of 2 or 3 becomes 2 and other marks become 0; the rest of the flags word is carried
    // over.
    const std::int32_t mark = BITSGET(1, 2, c.flags());
    c.flags() = BITSPUT(1, 2, (mark == 2 || mark == 3) ? 2 : 0, c.flags());
    ctx.commandRow(kind).currentComponent() = component;
    ctx.ia.setNextFree(ctx.ia.nextFree() + words);
    SymbolRow s = symbolRow(ctx, row);
    // These fields make the row findable later: the kind code and name words serve generatedBy and
    // layeredWindowCount, and the ordinal is the inverse of componentOfRow.
    s.kindCode() = ctx.command(kind).kindCode();
    s.name()[1] = -windowSymbol;
    s.name()[2] = windowSymbol;
    s.ordinal() = component - ctx.command(kind).firstComponent() + 1;
    return block;
}

// MSG2 62 with a capacity's name, count and maximum.
void capacityMessage(ParsekContext& ctx, WordsIn what, std::int32_t count, std::int32_t maximum)
{
    const Word c[1] = {count}, m[1] = {maximum};
    DIAGMSG2(ctx, Msg2::NumberAboveMaximum, what, c, m);
}

// True when the gap between the values exceeds 2 % of their mean size. For 0.0241 and 0.0245 the
// limit is 0.000486 and the difference 0.0004, so they count as equal; 0.0250 would differ. Two
// zeros are equal.
bool gasDiffers(float a, float b) { return 0.02 * 0.5 * (std::fabs(a) + std::fabs(b)) < std::fabs(a - b); }

// The combination of one window's layers into the generated record.
class StructureBuilder
{
public:
    StructureBuilder(ParsekContext& ctx, std::int32_t windowBase, std::int32_t recordValues, std::int32_t typeValues)
        : ctx_(ctx), win_(windowBase), rec_(recordValues), gt_(typeValues)
    {
        const bool metric = ctx.tables.unitSystem[0] != 0;
        for (int j = 0; j < layerkw::kGasCount; ++j) {
            // The air values are divided by the unit factor because gasCheck compares them with
            // layer values as entered, not converted to SI.
            const float f = metric ? 1.0f : keywordUnitFactor(ctx, kLayerKind, layerkw::kGasFirst + j);
            air_[static_cast<std::size_t>(j)] = kAirDefaults[j] / f;
        }
        // Until a gap has been met, the gas on the near side of a blind is taken to be air.
        previousGas_ = air_;
    }

    // Steps 7-11; false after a structure fault.
    bool combine();

private:
    // Reads a layer value and converts it with its keyword's unit factor; an unset value counts as
    // 0.
    float si(std::int32_t origin, int k) const
    {
        const Word w = ctx_.ia[origin + k];
        return VALSET(w) ? REALVIEW(w) * keywordUnitFactor(ctx_, kLayerKind, k) : 0.0f;
    }
    // The same reading without conversion, for fractions and for gas properties that are compared
    // in input units.
    float raw(std::int32_t origin, int k) const
    {
        const Word w = ctx_.ia[origin + k];
        return VALSET(w) ? REALVIEW(w) : 0.0f;
    }
    void putRec(int k, float v) { ctx_.ia.setF32(rec_ + k, v); }
    void putType(int k, float v) { ctx_.ia.setF32(gt_ + k, v); }
    bool gasCheck(const std::array<float, layerkw::kGasCount>& a, const std::array<float, layerkw::kGasCount>& b);
    void blindControls();

    ParsekContext& ctx_;
    std::int32_t win_, rec_, gt_;
    std::array<float, layerkw::kGasCount> air_{};
    std::array<float, layerkw::kGasCount> previousGas_{};
};

// Compares the gases on the two sides of a blind property by property and stops at the first
// difference, so one message is given for a blind.
bool StructureBuilder::gasCheck(
    const std::array<float, layerkw::kGasCount>& first, const std::array<float, layerkw::kGasCount>& second)
{
    for (int j = 0; j < layerkw::kGasCount; ++j) {
        const float a = first[static_cast<std::size_t>(j)], b = second[static_cast<std::size_t>(j)];
        if (gasDiffers(a, b)) {
            const Word one[1] = {1}, fa[1] = {realW(a)}, fb[1] = {realW(b)};
            DIAGMSG2(ctx_, Msg2::GasesAdjacentBlindNotSameGap, one,
                keywordName(ctx_, kLayerKind, layerkw::kGasFirst + j), fa, fb);
            return false;
        }
    }
    return true;
}

// Walks the nine positions as an alternation of panes and gaps that must start and end with a
// pane. Glass, gap, blind, gap, glass gives 3 panes and 2 gaps. A fault in the order returns false
// at once, with the values written so far left in the record.
bool StructureBuilder::combine()
{
    const auto layerCmd = ctx_.command(kLayerKind);
    float visible = 1.0f, solar = 1.0f;
    int panes = 0, gaps = 0, glassLayers = 0, blinds = 0;
    // expectGap says which sort of layer must come next; blindPending says that a blind was met
    // and the gas on its far side is not yet known.
    bool expectGap = false, blindPending = false;
    std::int32_t lastType = 0;
    for (int i = 1; i <= kWinLayerPositions; ++i) {
        const Word entry = ctx_.ia[win_ + kWinLayersFirst + i - 1];
        if (!VALSET(entry) || entry <= 0) {
            // Empty positions at the end are normal. One with a later position filled is reported,
            // as position 3 when 1, 2 and 4 are given, but the walk goes on and the alternation is
            // left as it was.
            bool later = false;
            for (int k = i + 1; k <= kWinLayerPositions; ++k)
                later = later || VALSET(ctx_.ia[win_ + kWinLayersFirst + k - 1]);
            if (i < kWinLayerPositions && later) {
                const Word position[1] = {i};
                DIAGMSG2(ctx_, Msg2::PositionIncomplete, position, packed("WINDOW-LAYER"));
            }
            continue;
        }
        const std::int32_t component = componentOfRow(ctx_, kLayerKind, entry);
        const ComponentRec c = componentRec(ctx_, component);
        // An entry that leads to no placed layer block is passed over without changing the
        // alternation.
        if (component == 0 || !c.valid() || c.block() <= 0)
            continue;
        const std::int32_t v = c.block() + layerCmd.headerWords() + 2 * layerCmd.valueLength();
        const Word typeWord = ctx_.ia[v + layerkw::kType];
        const std::int32_t t = VALSET(typeWord) ? typeWord : 0;
        lastType = t;
        if (!expectGap) {
            if (t == kLayerBlind || t == kLayerGlass || t == kLayerGlassType) {
                if (panes >= kMaxPanes)
                    break; // nine positions hold at most five panes
                // Blinds and glass share the pane slots, so n counts both. The slot is filled
                // before the type is judged further below.
                const int n = panes;
                putRec(kRecPaneIr + n, si(v, layerkw::kIrTrans));
                putRec(kRecPaneEmissFront + n, si(v, layerkw::kEmissFront));
                putRec(kRecPaneEmissBack + n, si(v, layerkw::kEmissBack));
                const float thick = si(v, layerkw::kThickness);
                // Metres become millimetres here, while the conductance uses metres: thickness
                // 0.006 is stored as 6 and conductivity 0.9 gives 0.9 / 0.006 = 150. A thickness
                // of 0 gives conductance 0 instead of a division by zero.
                putRec(kRecPaneThickness + n, thick * 1000.0f);
                putRec(kRecPaneConductance + n, thick > 0.0f ? si(v, layerkw::kConductivity) / thick : 0.0f);
                ++panes;
                expectGap = true;
            }
            if (t == kLayerBlind) {
                if (blinds > 0) {
                    DIAGMSG1(ctx_, Msg1::OnlyOneBlindLayerPerStructure);
                    return false;
                }
                blinds = 1;
                blindPending = true;
            } else if (t == kLayerGlass) {
                ++glassLayers;
                // Stores the solar share neither transmitted nor reflected: 0.80 and 0.07 leave
                // 0.13. Slots are 11 apart and count glass layers, not panes, so the first is 86,
                // a fifth would be 130, and a blind takes none.
                putRec(kRecVisibleHemi + 11 * glassLayers,
                    1.0f - raw(v, layerkw::kSolarTrans) - raw(v, layerkw::kSolarReflFront));
                // Transmittances multiply through the glass layers: 0.9 and 0.8 give 0.72. A blind
                // does not enter the product.
                visible *= raw(v, layerkw::kVisibleTrans);
                solar *= raw(v, layerkw::kSolarTrans);
            } else if (t == kLayerGlassType) {
                DIAGMSG2(ctx_, Msg2::Incompatible, packed("GLASS-TYPE"), packed("WINDOW STRUCTURE"));
                return false;
            } else if (t == kLayerGap) {
                const Word position[1] = {i};
                DIAGMSG2(ctx_, Msg2::ErrorStructureLayerFoundExpected, position, symbolName(ctx_, t),
                    packed("BLIND or GLASS-LAYER"));
                return false;
            }
            continue;
        }
        if (t != kLayerGap) {
            const Word position[1] = {i};
            DIAGMSG2(ctx_, Msg2::ErrorStructureLayerFoundExpected, position, symbolName(ctx_, t), packed("GAP"));
            return false;
        }
        if (gaps >= kMaxGaps)
            break;
        const int g = gaps;
        putRec(kRecGapWidth + g, si(v, layerkw::kThickness) * 1000.0f);
        std::array<float, layerkw::kGasCount> gas{};
        for (int j = 0; j < layerkw::kGasCount; ++j) {
            // The record takes the converted value, while gas keeps the entered one for comparison
            // with the neighbouring gap.
            putRec(kRecGapGas + 4 * j + g, si(v, layerkw::kGasFirst + j));
            gas[static_cast<std::size_t>(j)] = raw(v, layerkw::kGasFirst + j);
        }
        ++gaps;
        expectGap = false;
        // This must run before previousGas_ is replaced: at this point it still holds the gas
        // before the blind, and gas holds the one after it.
        if (blindPending && !gasCheck(previousGas_, gas))
            return false;
        blindPending = false;
        previousGas_ = gas;
    }
    // expectGap is true after a pane, so this catches a structure that ends in a gap and also one
    // in which no layer was accepted.
    if (!expectGap) {
        DIAGMSG2(ctx_, Msg2::ErrorStructureLastLayerFoundExpected, symbolName(ctx_, lastType),
            packed("BLIND or GLASS-LAYER"));
        return false;
    }
    // A blind in the last place has no gap behind it, so its near gas is compared with air.
    if (blindPending && !gasCheck(previousGas_, air_))
        return false;
    if (glassLayers == 0) {
        DIAGMSG1(ctx_, Msg1::StructureRequiresOneGlassLayer);
        return false;
    }

    float conductance = 0.0f, shading = 0.0f;
    if (!GLAZUVAL(ctx_, win_, conductance, solar, shading)) {
        // Panes of no thickness and no gaps: no conductance to rate.
        DIAGMSG1(ctx_, Msg1::MaterialPropertyNotPositive);
        return false;
    }
    // Resistances add: a conductance of 5 gives 1 / (0.2 + 0.0347 + 0.1205), about 2.82.
    // GLAZUVAL's success is needed first because the conductance is a divisor.
    const float u = static_cast<float>(1.0 / (1.0 / conductance + kUOutsideFilm + kUInsideFilm));
    putRec(kRecUValue, u);
    putRec(kRecVisibleNormal, visible);
    putRec(kRecVisibleHemi, visible);
    putRec(kRecSolarNormal, solar);
    putRec(kRecSolarHemi, solar);
    // The count includes a blind, since it fills a pane slot: glass, gap, blind gives 2.
    putRec(kRecPanes, static_cast<float>(panes));
    putRec(kRecShadingCoef, shading);
    for (int k = 0; k < 3; ++k)
        putRec(kRecFilms + k, kRecFilmValues[k]);
    std::array<Word, kRecTextWords> text{};
    packText("Layer-by-layer glazing. Properties calc hourly.", text);
    COPYWORDS(text, ctx_.ia.span(rec_ + kRecText, kRecTextWords), kRecTextWords);

    putType(3, REALVIEW(kMarkNoDefault));
    putType(4, u);
    putType(5, visible);
    // Copies the stored word as it is: the front emissivity of the first pane, already converted
    // when the pane was read.
    ctx_.ia[gt_ + 14] = ctx_.ia[rec_ + kRecPaneEmissFront];
    putType(15, 0.434f);
    // An integer, so it is stored directly; putType would store the bits of a float.
    ctx_.ia[gt_ + 16] = 905;
    putType(17, 0.7f);
    putType(18, 0.1f);
    putType(19, REALVIEW(kMarkNoDefault));
    putType(20, REALVIEW(kMarkNoDefault));
    // Checks the blind's schedules and gives messages; its findings do not change the combined
    // values or the result.
    blindControls();
    return true;
}

void StructureBuilder::blindControls()
{
    struct Control
    {
        // Window positions of two schedules and of the adjustment code-word that chooses between
        // them.
        int first, second, adjust;
        // Symbol rows of two adjustment code-words: none means there is nothing to check, and
        // firstOnly selects the first schedule instead of the second.
        std::int32_t none, firstOnly;
        const char* label;
    };
    static constexpr Control kControls[] = {{73, 74, 75, 1061, 1066, "SLATS"}, {77, 78, 79, 1064, 1067, "BLIND"}};
    // Maps the adjustment's ordinal to the symbol row of the schedule type it needs; an ordinal
    // outside 2 to 4 gives 0.
    auto expectedRow = [](std::int32_t code) -> std::int32_t {
        switch (code) {
        case 2:
            return 894;
        case 3:
            return 474;
        case 4:
            return 473;
        default:
            return 0;
        }
    };
    for (const Control& c : kControls) {
        const Word a = ctx_.ia[win_ + c.adjust];
        if (!VALSET(a) || a <= 0 || a == c.none)
            continue;
        const std::int32_t code = symbolRec(ctx_, a).valid() ? symbolAt(ctx_, a).ordinal() : 0;
        const std::int32_t expected = expectedRow(code);
        std::array<Word, 2> label{};
        packText(c.label, label);
        // For SLATS, adjustment 1066 looks at the schedule in position 73 and other active
        // adjustments at the one in 74.
        const int which = a == c.firstOnly ? c.first : c.second;
        const Word schedule = ctx_.ia[win_ + which];
        if (!VALSET(schedule) || schedule <= 0) {
            if (a == c.firstOnly) {
                std::array<Word, 4> cmdName{};
                std::copy_n(ctx_.commandName(kScheduleKind).begin(), 4, cmdName.begin());
                DIAGMSG2(ctx_, Msg2::ErrorBlindControlAdjustmentTypeShould, symbolName(ctx_, a), label, cmdName);
            } else {
                DIAGMSG2(ctx_, Msg2::ErrorBlindControlAdjustmentTypeRequires, symbolName(ctx_, a), label,
                    symbolName(ctx_, expected), packed("no SCHEDULE has been specified"));
            }
            continue;
        }
        const std::int32_t sblock = SYMCOMP(ctx_, kScheduleKind, schedule);
        if (sblock <= 0)
            continue;
        // Keyword 1 of the schedule in force is its type, compared as a symbol row.
        const Word type = ctx_.ia[blockOf(ctx_, kScheduleKind, sblock).values(3) + 1];
        if (type != expected)
            DIAGMSG2(ctx_, Msg2::ErrorBlindControlAdjustmentTypeRequires, symbolName(ctx_, a), label,
                symbolName(ctx_, expected), symbolName(ctx_, VALSET(type) ? type : 0));
    }
}

// Copies every value in force that holds a value to the given values.
void settleGiven(ParsekContext& ctx, std::int32_t kind, std::int32_t block)
{
    if (block <= 0)
        return;
    const BlockRef b = blockOf(ctx, kind, block);
    // Keywords that hold no value are skipped, so their given value keeps the mark from
    // presetBlock.
    for (std::int32_t k = 1; k <= b.length; ++k)
        if (VALSET(ctx.ia[b.values(3) + k]))
            ctx.ia[b.values(2) + k] = ctx.ia[b.values(3) + k];
}

} // namespace

// Tests one layer's values in force, where values[0] is keyword 1. The sum rules cover blinds and
// glass; the angle and cover rules further down apply to blinds.
void checkWindowLayer(ParsekContext& ctx, WordsIn values, std::int32_t typeRow)
{
    // A keyword that is unset or beyond the end of the array counts as 0, so it adds nothing to a
    // sum.
    auto kw = [&](int k) {
        return static_cast<std::size_t>(k) <= values.size() && VALSET(values[k - 1]) ? REALVIEW(values[k - 1]) : 0.0f;
    };
    auto name = [&](int k) { return keywordName(ctx, kLayerKind, k); };
    auto pairs = [&](std::initializer_list<std::pair<int, int>> list) {
        // Two shares of the same radiation cannot pass 1: 0.6 and 0.5 leave -0.1 and are reported,
        // while a sum of exactly 1 is accepted.
        for (auto [a, b] : list)
            if (1.0f - kw(a) - kw(b) < 0.0f)
                DIAGMSG2(ctx, Msg2::SumOfTwoAboveOne, name(a), name(b));
    };
    if (typeRow == kLayerBlind) {
        pairs({{9, 10}, {9, 11}, {18, 19}, {18, 20}, {21, 22}, {21, 23}});
        for (auto [a, b, c] :
            {std::tuple{3, 6, 7}, std::tuple{3, 6, 8}, std::tuple{12, 15, 16}, std::tuple{12, 15, 17}})
            if (1.0f - kw(a) - kw(b) - kw(c) < 0.0f)
                DIAGMSG2(ctx, Msg2::SumOfThreeAboveOne, name(a), name(b), name(c));
    } else if (typeRow == kLayerGlass) {
        pairs({{3, 4}, {3, 5}, {21, 22}, {21, 23}});
    }
    if (typeRow != kLayerBlind)
        return;
    auto real = [&](int k) { return std::array<Word, 1>{realW(kw(k))}; };
    if (kw(25) > kw(26))
        DIAGMSG2(ctx, Msg2::SlatAngleMinLessEqualSlat, real(25), real(26));
    if (kw(27) > kw(28))
        DIAGMSG2(ctx, Msg2::BlindCoverMinLessEqualBlind, real(27), real(28));
    // Both ends of the range are allowed. When the minimum exceeds the maximum no angle can fit,
    // so this message follows the one above.
    if (kw(40) < kw(25) || kw(40) > kw(26))
        DIAGMSG2(ctx, Msg2::SlatAngleWithinRangeSlatAngle, real(25), real(40), real(26));
    if (kw(41) < kw(27) || kw(41) > kw(28))
        DIAGMSG2(ctx, Msg2::BlindCoverWithinRangeBlindCover, real(27), real(41), real(28));
    // The share keyword 31 takes of the sum of 30 and 31 is the smallest cover possible: 0.001 and
    // 0.019 give 0.05, so a minimum of 0.04 is reported. A sum of 0 skips the division.
    const float span = kw(31) + kw(30);
    const float covered = span > 0.0f ? kw(31) / span : 0.0f;
    if (kw(27) < covered) {
        const Word f[1] = {realW(covered)};
        DIAGMSG2(ctx, Msg2::TheSpecifiedMinimumBlindCoverCannot, real(27), f, real(31), real(30));
    }
}

void LAYERCHK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode)
{
    const std::int32_t block = moduleCheckBlock(ctx, component, kind, ref, mode);
    if (block <= 0)
        return;
    const BlockRef b = blockOf(ctx, kind, block);
    // The span is taken after moduleCheckBlock has run, so the rules see the defaulted values.
    const WordsIn values = ctx.ia.span(b.values(3) + 1, b.length);
    checkWindowLayer(ctx, values, VALSET(values[0]) ? values[0] : 0);
}

// Returns the highest reserved row in use rather than a tally: with rows 1 and 3 taken it gives 3,
// so that n + 1 lies past the rows in use.
std::int32_t layeredWindowCount(const ParsekContext& ctx)
{
    std::int32_t n = 0;
    const std::int32_t code = ctx.command(kGlassTypeKind).kindCode();
    for (std::int32_t k = 1; k <= kMaxLayeredWindows; ++k) {
        const SymbolRec s = symbolRec(ctx, kGeneratedGlassTypeRow + k);
        if (s.valid() && s.kindCode() == code && s.name()[2] != 0)
            n = k;
    }
    return n;
}

// Needs windowBase to be the origin of the window's values in force, because the given values and
// statuses are reached by stepping back from it. On success the window's glass type points to the
// generated pair.
void WINSTRUCT(ParsekContext& ctx, std::int32_t windowBase, std::int32_t windowSymbol)
{
    auto& ia = ctx.ia;
    const Word method = ia[windowBase + kWinSpecMethod];
    if (!VALSET(method) || method <= 0) {
        ia[windowBase + kWinSpecMethod] = -99999;
        return;
    }
    const SymbolRec methodRow = symbolRec(ctx, method);
    // Ordinal 0 is GLASS-TYPE-INPUT and 1 is WINDOW-LAYERS; an invalid row gives -1 and is treated
    // below like a method that takes no layers.
    const std::int32_t m = methodRow.valid() ? methodRow.ordinal() : -1;
    const WordsIn layers = std::as_const(ia).span(windowBase + kWinLayersFirst, kWinLayerPositions);
    const bool anyLayer = std::ranges::any_of(layers, VALSET);
    if (m == 0 && !VALSET(ia[windowBase + kWinGlassType])) {
        DIAGMSG2(
            ctx, Msg2::IfThenSpecified, packed("WIN-SPEC-METHOD"), packed("GLASS-TYPE-INPUT"), packed("GLASS-TYPE"));
        return;
    }
    if (m == 1 && !anyLayer) {
        DIAGMSG2(
            ctx, Msg2::IfThenSpecified, packed("WIN-SPEC-METHOD"), packed("WINDOW-LAYERS"), packed("WINDOW-LAYERS"));
        return;
    }
    // One length back from the values in force lie the given values, and two lengths back the
    // statuses.
    const std::int32_t length = ctx.command(kWindowKind).valueLength();
    if (m != 1) {
        // Layers given to a window that does not take them are set aside.
        for (int i = 0; i < kWinLayerPositions && anyLayer; ++i) {
            const std::int32_t k = kWinLayersFirst + i;
            if (!VALSET(ia[windowBase + k]))
                continue;
            // The three arrays are changed together so that value, given value and status agree
            // that the layer is not in use.
            ia[windowBase + k] = kMarkUnused;
            ia[windowBase - length + k] = kMarkRequired;
            ia[windowBase - 2 * length + k] = BITSPUT(1, 5, 1, ia[windowBase - 2 * length + k]);
        }
        return;
    }

    // The generated pair: found again for this window, or made.
    std::int32_t typeBlock = 0, recordBlock = 0;
    for (std::int32_t row = kGeneratedGlassTypeRow + 1; row <= kGeneratedGlassTypeRow + kMaxLayeredWindows; ++row) {
        if (!generatedBy(ctx, row, windowSymbol))
            continue;
        typeBlock = SYMCOMP(ctx, kGlassTypeKind, row);
        if (typeBlock <= 0)
            break;
        const BlockRef gt = blockOf(ctx, kGlassTypeKind, typeBlock);
        // The link from glass type to record must be saved here, because presetBlock wipes it; it
        // is put back just after.
        const Word recordRow = ia[gt.values(3) + 2];
        recordBlock = SYMCOMP(ctx, kGlassRecordKind, recordRow);
        presetBlock(ctx, kGlassTypeKind, typeBlock);
        if (recordBlock > 0)
            presetBlock(ctx, kGlassRecordKind, recordBlock);
        ia[gt.values(3) + 2] = recordRow;
        ia[windowBase + kWinGlassType] = row;
        break;
    }
    // Also reached when a marked row was found but one of its blocks was missing; both halves are
    // then made anew.
    if (typeBlock <= 0 || recordBlock <= 0) {
        STORECHK(ctx, blockWords(ctx, kGlassTypeKind));
        const std::int32_t n = layeredWindowCount(ctx);
        // Switches the window to the fallback method, so a window that cannot get a pair is not
        // left asking for layers.
        auto fallBack = [&] { ia[windowBase + kWinSpecMethod] = kFallbackMethodRow; };
        auto full = [&](std::int32_t kind) {
            return ctx.command(kind).componentCount() >= ctx.command(kind).capacity();
        };
        auto commandName = [&](std::int32_t kind) {
            std::array<Word, 4> w{};
            std::copy_n(ctx.commandName(kind).begin(), 4, w.begin());
            return w;
        };
        if (n >= kMaxLayeredWindows) {
            capacityMessage(ctx, packed("WINDOWS w/LAYERS"), kMaxLayeredWindows, kMaxLayeredWindows);
            return fallBack();
        }
        // Keeps three names in reserve: with a maximum of 1000, a count of 998 is refused and 997
        // is accepted.
        if (ctx.tables.symbolControl[0] > ctx.tables.symbolControl[1] - 3) {
            capacityMessage(ctx, packed("Total # of Names"), ctx.tables.symbolControl[0], ctx.tables.symbolControl[1]);
            return fallBack();
        }
        // Both kinds are tested before either block is made, so a full table does not leave half a
        // pair behind.
        for (const std::int32_t kind : {kGlassRecordKind, kGlassTypeKind}) {
            if (full(kind)) {
                capacityMessage(
                    ctx, commandName(kind), ctx.command(kind).componentCount(), ctx.command(kind).capacity());
                return fallBack();
            }
        }
        // Type and record take the same place in their reserved ranges, counted from the same n.
        const std::int32_t typeRow = kGeneratedGlassTypeRow + n + 1;
        const std::int32_t recordRow = kGeneratedGlassRecordRow + n + 1;
        typeBlock = makeGenerated(ctx, kGlassTypeKind, typeRow, windowSymbol);
        recordBlock = makeGenerated(ctx, kGlassRecordKind, recordRow, windowSymbol);
        if (typeBlock <= 0 || recordBlock <= 0)
            return fallBack();
        // Completes the chain from window to glass type to glass record; keyword 2 of the glass
        // type holds the record's row, which a later call reads back.
        ia[windowBase + kWinGlassType] = typeRow;
        ia[blockOf(ctx, kGlassTypeKind, typeBlock).values(3) + 2] = recordRow;
    }

    const std::int32_t recordValues = blockOf(ctx, kGlassRecordKind, recordBlock).values(3);
    const std::int32_t typeValues = blockOf(ctx, kGlassTypeKind, typeBlock).values(3);
    // The result is not needed here, since combine has already given its own message for a fault.
    StructureBuilder(ctx, windowBase, recordValues, typeValues).combine();
    // Whatever was combined (also after a fault) stands as given values.
    ia[typeValues + 1] = kGeneratedTypeRow;
    // Runs after keyword 1 of the glass type is set, so that value is copied to the given values
    // too.
    settleGiven(ctx, kGlassTypeKind, typeBlock);
    settleGiven(ctx, kGlassRecordKind, recordBlock);
}

} // namespace parsek
