/*
 * Checks one LIGHTING-SYSTEM after its defaults are in place. The calculation method decides which
 * inputs must be set; a missing one ends the check with a message. Only the luminaire and lamp
 * method goes on to follow the two references and compare configuration, lamp size and ballast,
 * each with its own message.
 */
#include "components/LightingSystemCheck.h"

#include "bdl/BDLKeys.h"
#include "control/Diagnostics.h"
#include "control/SymbolTable.h"
#include "data/CoordTransform.h"
#include "data/Layers.h"
#include "data/WallCheckShared.h"

namespace parsek {

namespace {

namespace LS = bdl::Pos::LIGHTING_SYSTEM;
namespace LT = bdl::Pos::LUMINAIRE_TYPE;
namespace LP = bdl::Pos::LAMP_TYPE;

constexpr std::int32_t kLuminaireLamp = 0;
constexpr std::int32_t kLumensPower = 1;

// The values in force of the component a reference names (0 when none).
std::int32_t referencedValues(ParsekContext& ctx, std::int32_t kind, Word reference)
{
    // The unset mark and non-positive words are filtered out before the symbol lookup.
    const std::int32_t block = VALSET(reference) && reference > 0 ? SYMCOMP(ctx, kind, reference) : 0;
    if (block <= 0)
        return 0;
    const auto cmd = ctx.command(kind);
    // This is the position just before the first value, so callers add a 1-based keyword position.
    return block + cmd.headerWords() + 2 * cmd.valueLength();
}

} // namespace

// The ranges are inclusive: for category 2, ballast 8 fits and 7 does not. Categories without a
// case accept every ballast, including 0 for unset.
bool ballastFitsCategory(std::int32_t category, std::int32_t ballast)
{
    switch (category) {
    case 1:
        return ballast >= 1 && ballast <= 7;
    case 2:
        return ballast >= 8 && ballast <= 9;
    case 5:
    case 6:
        return ballast >= 10 && ballast <= 11;
    default:
        return true;
    }
}

void LTGSYSCHK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode)
{
    const std::int32_t v =
        moduleCheckBlock(ctx, component, kind, ref, mode) > 0 ? valuesInForceAt(ctx, component, kind) : 0;
    if (v <= 0)
        return;
    const Word method = ctx.ia[v + LS::LTG_CALC_METHOD];
    if (!VALSET(method)) {
        // Any form of unset is stored as the one required mark, and with no method there is
        // nothing further to check.
        ctx.ia[v + LS::LTG_CALC_METHOD] = kMarkRequired;
        return;
    }
    const auto set = [&](std::int32_t k) { return VALSET(ctx.ia[v + k]); };
    const std::int32_t m = codeOf(ctx, method);
    if (m == kLuminaireLamp && (!set(LS::LUMINAIRE_TYPE) || !set(LS::LAMP_TYPE))) {
        DIAGMSG2(ctx, Msg2::LtgCalcMethodLuminaireLampRequires);
        return;
    }
    if (m == kLumensPower && (!set(LS::COEF_OF_UTIL) || !set(LS::TOT_POWER_INPUT) || !set(LS::TOT_LAMP_LUMENS))) {
        DIAGMSG2(ctx, Msg2::LtgCalcMethodLumensPowerRequires);
        return;
    }
    if (m != kLuminaireLamp)
        return;
    const std::int32_t lum = referencedValues(ctx, bdl::Cmd::LUMINAIRE_TYPE, ctx.ia[v + LS::LUMINAIRE_TYPE]);
    const std::int32_t lamp = referencedValues(ctx, bdl::Cmd::LAMP_TYPE, ctx.ia[v + LS::LAMP_TYPE]);
    if (lum <= 0 || lamp <= 0)
        return;
    const std::int32_t configuration = codeOf(ctx, ctx.ia[v + LS::CONFIGURATION]);
    bool accepted = false;
    // The three slots are read from the front and the first unset one ends the list, so a value
    // after a gap is ignored. A luminaire with no configuration set accepts none.
    for (std::int32_t k = LT::CONFIGURATIONS; k < LT::CONFIGURATIONS + 3; ++k) {
        const Word c = ctx.ia[lum + k];
        if (!VALSET(c))
            break;
        accepted = accepted || codeOf(ctx, c) == configuration;
    }
    if (!accepted)
        DIAGMSG2(ctx, Msg2::LuminaireConfigurationLightingSystemDoesNot);
    if (codeOf(ctx, ctx.ia[lamp + LP::LAMP_SIZE]) != codeOf(ctx, ctx.ia[lum + LT::LAMP_SIZE]))
        DIAGMSG2(ctx, Msg2::LampSizeSelectedLampTypeDoes);
    const Word ballast = ctx.ia[v + LS::BALLAST_TYPE];
    const std::int32_t category = codeOf(ctx, ctx.ia[lamp + LP::CATEGORY]);
    // An unset ballast goes in as 0, which lies outside every listed range, so it is reported for
    // categories 1, 2, 5 and 6.
    if (!ballastFitsCategory(category, VALSET(ballast) ? codeOf(ctx, ballast) : 0))
        DIAGMSG2(ctx, Msg2::BallastTypeSpecifiedCannotUsedCategory);
}

} // namespace parsek
