/*
 * Checks a window or door once its defaults are settled and reports what it finds as messages.
 * WINDOOR has the block defaulted and checked first, then passes the origin of the values in
 * force, a position in the shared work array, to the helpers. Facts about the parent wall are
 * gathered once and serve the fit, frame and multiplier checks. For a window on a wall, WINSTRUCT
 * runs before the switchable glazing check because it can write the window's glass type. The
 * overhang and fin check comes last and covers both windows and doors.
 */
#include "components/WindowDoorCheck.h"

#include "bdl/BDLKeys.h"
#include "components/WindowLayers.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "data/CoordTransform.h"
#include "data/Layers.h"
#include "data/WallCheckShared.h"

#include <charconv>
#include <cmath>
#include <string>

namespace parsek {

namespace {

using namespace bdl::Cmd;
namespace W = bdl::Pos::WINDOW;

// Symbol rows of the SWITCH-CONTROL code-words.
constexpr std::int32_t kSwitchNone = bdl::Row::SWITCH_CONTROL_NONE;
constexpr std::int32_t kSwitchDaylightLevel = bdl::Row::SWITCH_CONTROL_DAYLIGHT_LEVEL;
// switchableGlazing uses this row and the next constant as the two ends of a range, so the symbol
// rows of the code-words that need set points must stay consecutive.
constexpr std::int32_t kSwitchFirstSetPoint = bdl::Row::SWITCH_CONTROL_SOLAR_GAIN;
constexpr std::int32_t kSwitchLastSetPoint = bdl::Row::SWITCH_CONTROL_GLARE;

// A word read, not written: through the constant view of the work array.
Word wordAt(const ParsekContext& ctx, std::int32_t pos) { return ctx.ia[pos]; }

// What the window checks need from the parent wall. The set flags keep a size that was not given
// apart from a size of 0, and the multiplier stays 1 for a wall that is not exterior.
struct WallFacts
{
    std::int32_t kind = 0;
    std::int32_t component = 0;
    float height = 0, width = 0, multiplier = 1;
    bool heightSet = false, widthSet = false;
};

// Finds which of the three wall kinds the component is, then reads its values in force. Without a
// value block the result may carry the kind but has no sizes, so the width and height tests are
// skipped.
WallFacts wallFacts(ParsekContext& ctx, std::int32_t wall)
{
    WallFacts f;
    f.component = wall;
    f.kind = kindOfComponent(ctx, wall, {EXTERIOR_WALL, INTERIOR_WALL, UNDERGROUND_WALL});
    const std::int32_t v = f.kind > 0 ? valuesInForceAt(ctx, wall, f.kind) : 0;
    if (v <= 0)
        return f;
    const bool exterior = f.kind == EXTERIOR_WALL;
    // Height and width sit one position later in interior and underground walls: 17 is the width
    // of an exterior wall but the height of the other two.
    const std::int32_t h = exterior ? 16 : 17, w = exterior ? 17 : 18;
    f.heightSet = VALSET(wordAt(ctx, v + h));
    f.widthSet = VALSET(wordAt(ctx, v + w));
    f.height = realValue(ctx, v, h);
    f.width = realValue(ctx, v, w);
    if (exterior)
        f.multiplier = VALSET(wordAt(ctx, v + 11)) ? realValue(ctx, v, 11) : 1.0f;
    return f;
}

// The glass-type code of a GLASS-TYPE reference: its glass record's name
// read as a number; -1 when there is none.
float glassCode(ParsekContext& ctx, Word glassType, std::int32_t& panes, float& visible)
{
    panes = 0;
    visible = 0;
    const std::int32_t block = VALSET(glassType) && glassType > 0 ? SYMCOMP(ctx, GLASS_TYPE, glassType) : 0;
    if (block <= 0)
        return -1.0f;
    const auto cmd = ctx.command(GLASS_TYPE);
    // Skips the header and two arrays of valueLength words, the statuses and the given values, to
    // reach the values in force.
    const std::int32_t v = block + cmd.headerWords() + 2 * cmd.valueLength();
    panes = ctx.ia.i32(v + bdl::Pos::GLASS_TYPE::NUMBER_OF_PANES);
    visible = realValue(ctx, v, bdl::Pos::GLASS_TYPE::VIS_TRANS);
    const Word record = wordAt(ctx, v + bdl::Pos::GLASS_TYPE::GLASS_TYPE_CODE);
    if (!VALSET(record) || record < 1 || record > ctx.tables.symbolControl[0])
        return -1.0f;
    const std::string name = unpackTrimmed(symbolAt(ctx, record).name());
    float code = -1.0f;
    // The whole name must read as a number: 2800 gives 2800, while 2800A stops before the end and
    // gives -1.
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), code);
    return ec == std::errc{} && end == name.data() + name.size() ? code : -1.0f;
}

// The glass types and the set points are checked separately, so a missing switched glass type does
// not hide a set point fault.
void switchableGlazing(ParsekContext& ctx, std::int32_t v)
{
    const Word control = wordAt(ctx, v + W::SWITCH_CONTROL);
    if (!VALSET(control) || control == kSwitchNone)
        return;
    const Word switched = wordAt(ctx, v + W::GLASS_TYPE_SW);
    if (!VALSET(switched)) {
        const auto a = textArg<4>("SWITCH-CONTROL");
        const auto b = textArg<4>("not NONE");
        const auto c = textArg<4>("GLASS-TYPE-SW");
        DIAGMSG2(ctx, Msg2::IfThenSpecified, a, b, c);
    } else {
        std::int32_t panes = 0, panesSw = 0;
        float visible = 0, visibleSw = 0;
        const float code = glassCode(ctx, wordAt(ctx, v + W::GLASS_TYPE), panes, visible);
        const float codeSw = glassCode(ctx, switched, panesSw, visibleSw);
        if (code < 12.0f)
            DIAGMSG2(ctx, Msg2::SwitchingControlRequiresGlassTypeFrom);
        if (codeSw < 12.0f)
            DIAGMSG2(ctx, Msg2::SwitchingControlRequiresGlassTypeSw);
        // Panes and transmittance are compared once both codes qualify; a missing code is -1 and
        // has already been reported above.
        if (code >= 12.0f && codeSw >= 12.0f) {
            if (panes != panesSw)
                DIAGMSG2(ctx, Msg2::GlassTypeGlassTypeSwHave);
            if (control == kSwitchDaylightLevel && visibleSw > visible) {
                const Word a[1] = {realWord(visibleSw)}, b[1] = {realWord(visible)};
                DIAGMSG2(ctx, Msg2::ForSwitchControlDaylightLevelVisible, a, b);
            }
        }
        // Codes are whole numbers well inside the integers; anything else is no code.
        const auto whole = [](float f) {
            return std::isfinite(f) && std::fabs(f) < 1.0e9f ? static_cast<std::int32_t>(f) : -1;
        };
        const std::int32_t a = whole(code), b = whole(codeSw);
        if (!electrochromicPairOk(a, b)) {
            const Word x[1] = {a}, y[1] = {b};
            DIAGMSG2(ctx, Msg2::TheUnswitchedSwitchedGlassTypeCodes, x, y);
        }
    }
    if (control >= kSwitchFirstSetPoint && control <= kSwitchLastSetPoint) {
        const Word lo = wordAt(ctx, v + W::SWITCH_SET_LO), hi = wordAt(ctx, v + W::SWITCH_SET_HI);
        if (!VALSET(lo) || !VALSET(hi))
            DIAGMSG1(ctx, Msg1::SwitchSetLoHiUndefined);
        else if (REALVIEW(hi) < REALVIEW(lo))
            DIAGMSG1(ctx, Msg1::SwitchSetLoGreaterSwitchSet);
    }
}

void windowOnWall(ParsekContext& ctx, std::int32_t v, const WallFacts& wall)
{
    const float x = realValue(ctx, v, W::X), y = realValue(ctx, v, W::Y);
    const float height = realValue(ctx, v, W::HEIGHT), width = realValue(ctx, v, W::WIDTH);
    const float frame = realValue(ctx, v, W::FRAME_WIDTH);
    const auto r = [](float f) { return std::array<Word, 1>{realWord(f)}; };
    // The frame reaches out from the opening, so x must cover its width: x 0.10 with frame 0.20
    // gives -0.10 and is reported, while a shortfall of 0.005 passes.
    if (x - frame < -kWindowFitTolerance)
        DIAGMSG2(ctx, Msg2::WindowXBelowFrame, r(x), r(frame));
    if (y - frame < -kWindowFitTolerance)
        DIAGMSG2(ctx, Msg2::WindowYBelowFrame, r(y), r(frame));
    // The fit is tested against every wall whose size is known, whether it
    // is drawn by a polygon or given by its width and height alone: a window
    // past its wall's edge is an error wherever the wall's size came from.
    if (wall.widthSet && wall.width + kWindowFitTolerance < x + width + frame)
        DIAGMSG2(ctx, Msg2::WindowTooWideMispositionedHorizontallyWindow, r(x), r(width), r(frame), r(wall.width));
    // With a wall height of 8, y 3, height 5 and no frame, 8.01 is not below 8 and the window
    // passes; a height of 5.02 reaches 8.02 and is reported.
    if (wall.heightSet && wall.height + kWindowFitTolerance < y + height + frame)
        DIAGMSG2(ctx, Msg2::WindowTooHighMispositionedVerticallyWindow, r(y), r(height), r(frame), r(wall.height));
}

// Goes from the wall up to its parent space and stops unless that space's DAYLIGHTING code is 1.
// The message on the window's own multiplier depends on the print level; the one on the wall's
// does not.
void daylightingMultipliers(ParsekContext& ctx, std::int32_t v, const WallFacts& wall)
{
    const std::int32_t space = parentOf(ctx, wall.component);
    const std::int32_t s = space > 0 ? valuesInForceAt(ctx, space, SPACE) : 0;
    if (s <= 0 || codeOf(ctx, wordAt(ctx, s + bdl::Pos::SPACE::DAYLIGHTING)) != 1)
        return;
    const float m = VALSET(wordAt(ctx, v + W::MULTIPLIER)) ? realValue(ctx, v, W::MULTIPLIER) : 1.0f;
    if (ctx.reader.diag.printLevel >= 2 && (m < 0.9f || m > 1.1f)) {
        const Word a[1] = {realWord(m)};
        DIAGMSG2(ctx, Msg2::ThisWindowMultiplierUsingMultiplierNot, a);
    }
    if (wall.multiplier < 0.9f || wall.multiplier > 1.1f) {
        const Word a[1] = {realWord(wall.multiplier)};
        DIAGMSG2(ctx, Msg2::TheParentExteriorWallWindowMultiplier, a);
    }
}

} // namespace

// A pair with no listed code passes, such as 1000 with 1005. Once either code is listed the full
// rule applies: 2800 with 2801 passes, 2801 with 2802 fails because the first is odd.
bool electrochromicPairOk(std::int32_t a, std::int32_t b)
{
    for (const std::int32_t code : kElectrochromicCodes)
        if (a == code || b == code)
            return a % 2 == 0 && b - a == 1;
    return true;
}

void WINDOOR(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode)
{
    const std::int32_t block = moduleCheckBlock(ctx, component, kind, ref, mode);
    const std::int32_t v = block > 0 ? valuesInForceAt(ctx, component, kind) : 0;
    if (v <= 0)
        return;
    const bool window = kind == WINDOW;
    const std::int32_t wall = parentOf(ctx, component);
    const WallFacts facts = wall > 0 ? wallFacts(ctx, wall) : WallFacts{};
    if (window && wall > 0) {
        windowOnWall(ctx, v, facts);
        // WINSTRUCT stores the window's symbol row in the glass type it generates and uses it to
        // find that glass type again.
        const ComponentRec rec = componentRec(ctx, component);
        WINSTRUCT(ctx, v, rec.valid() ? rec.nameSymbol() : 0);
        if (facts.kind == INTERIOR_WALL && VALSET(wordAt(ctx, v + W::STRUCTURE)))
            DIAGMSG1(ctx, Msg1::StructureCannotInteriorWindow);
        if (facts.kind == EXTERIOR_WALL)
            daylightingMultipliers(ctx, v, facts);
    }
    // A window in an interior wall has no frame. A DOOR has no frame width
    // at all (its position holds the door's X), so it is left alone.
    if (window && wall > 0 && facts.kind == INTERIOR_WALL)
        ctx.ia.setF32(v + W::FRAME_WIDTH, 0.0f);
    if (window)
        switchableGlazing(ctx, v);
    // The shade positions hang on this offset: OVERHANG-W is 35 in a window and 17 in a door, and
    // its partner is the next position.
    const std::int32_t L = window ? 32 : 14;
    const std::pair<int, const char*> pairs[] = {{L + 3, "OVERHANG-W  AND  OVERHANG-D"},
        {L + 8, "LEFT-FIN-H  AND  LEFT-FIN-D"}, {L + 12, "RIGHT-FIN-H AND RIGHT-FIN-D"}};
    // A dimension is given when it is set and not 0 (the defaults are 0).
    const auto given = [&](std::int32_t k) { return VALSET(wordAt(ctx, v + k)) && realValue(ctx, v, k) != 0.0f; };
    for (const auto& [first, text] : pairs) {
        if (given(first) != given(first + 1)) {
            const auto t = textArg<7>(text);
            DIAGMSG2(ctx, Msg2::BothRequired, t);
        }
    }
}

} // namespace parsek
