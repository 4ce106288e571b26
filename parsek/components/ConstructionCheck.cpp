/*
 * Ties a construction to the response record of its LAYERS component, and checks that a LIKE keeps
 * the same TYPE. CONSCHK takes its block from moduleCheckBlock, follows the LAYERS reference and,
 * if that component has no record yet, runs LAYERSMOD before reading one. The results go to the
 * construction's header words and U-VALUE. LIKETYPECHK works on the same block layout, but
 * prepares its defaults first and then hands over to STDMODULE.
 */
#include "components/ConstructionCheck.h"

#include "bdl/BDLKeys.h"
#include "components/LayersModule.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/HeaderWords.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "data/Layers.h"

#include "data/WallCheckShared.h"
#include <algorithm>

namespace parsek {

namespace {

namespace C = bdl::Pos::CONSTRUCTION;

// A construction of this TYPE skips the LAYERS lookup, so its three header words are written as 0
// and its U-VALUE is left alone.
constexpr std::int32_t kUValueType = bdl::Code::CONSTRUCTION_TYPE_U_VALUE;

} // namespace

void CONSCHK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode)
{
    const std::int32_t block = moduleCheckBlock(ctx, component, kind, ref, mode);
    if (block <= 0)
        return;
    const auto cmd = ctx.command(kind);
    const std::int32_t H = cmd.headerWords(), L = cmd.valueLength();
    // Three arrays of L words follow the header and this is the base of the third; keyword
    // positions count from 1. With H = 4 and L = 10 the bases are block + 4, block + 14 and block
    // + 24.
    const std::int32_t v = block + H + 2 * L;
    const Word type = ctx.ia[v + C::TYPE];
    const Word layers = ctx.ia[v + C::LAYERS];
    std::int32_t record = 0, count = 0;
    Word third = realWord(0.0f);
    // The LAYERS record (response record word k at record + k - 1).
    std::int32_t layersRecord = 0;
    if (VALSET(type) && codeOf(ctx, type) != kUValueType && VALSET(layers)) {
        // The ordinal counts from 1 within the command's components: with a first component of 40,
        // ordinal 3 is component 42.
        const std::int32_t ordinal = codeOf(ctx, layers);
        const std::int32_t layersComponent =
            ordinal > 0 ? ctx.command(bdl::Cmd::LAYERS).firstComponent() + ordinal - 1 : 0;
        const std::int32_t layersBlock =
            layersComponent > 0 ? componentBlock(ctx, layersComponent, bdl::Cmd::LAYERS) : 0;
        const ComponentRec rec = componentRec(ctx, layersComponent);
        // Its diagnostic state: 1 or 3 when it drew an abort-level diagnostic.
        const auto faulty = [&] {
            const std::int32_t state = rec.valid() ? BITSGET(1, 2, rec.flags()) : 0;
            return state == 1 || state == 3;
        };
        // A LAYERS component that has neither a record nor a fault has not
        // been checked yet: its record is made now.
        if (layersBlock > 0 && ctx.ia.i32(layersBlock + 1) == 0 && !faulty())
            reportOn(ctx, bdl::Cmd::LAYERS, layersComponent,
                [&] { LAYERSMOD(ctx, layersComponent, bdl::Cmd::LAYERS, RefArrays{}, TypeMode::CheckOnly); });
        const std::int32_t R = layersBlock > 0 ? std::max(0, ctx.ia.i32(layersBlock + 1)) : 0;
        // The fault is asked for again because LAYERSMOD may just have drawn one.
        if (R == 0 || faulty()) {
            const auto name = componentName(ctx, layersComponent);
            DIAGMSG2(ctx, Msg2::NoDataAfterError, name);
        }
        const ResponseSeries series(ctx.ia, R);
        if (R > 0 && ctx.ia.contains(R, kResistanceRecordWords)) {
            layersRecord = R;
            const std::int32_t n = series.terms();
            // Without terms only the film value is passed on and the record position stays 0;
            // layersRecord is set all the same, so the U-value is still copied below.
            if (n <= 0) {
                third = ctx.ia[series.film()];
            } else if (series.second().present()) {
                record = R;
                count = ctx.run.programVariant == 3 ? series.second().storedTerms() : n;
                third = ctx.ia[series.film()];
            }
        }
    }
    ctx.ia[block + constructionheader::kResponseData] = record;
    ctx.ia[block + constructionheader::kTerms] = count;
    ctx.ia[block + constructionheader::kThirdValue] = third;
    // The U-value comes from the LAYERS record only when there is one: with
    // no record the U-VALUE stays as defaulted.
    if (layersRecord > 0 && VALSET(type)) {
        const Word u = ctx.ia[layersRecord];
        ctx.ia[v + C::U_VALUE] = u;
        ctx.ia[block + H + L + C::U_VALUE] = u;
        ctx.ia[block + H + C::U_VALUE] = BITSPUT(1, 5, 1, ctx.ia[block + H + C::U_VALUE]);
    }
}

void LIKETYPECHK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode)
{
    const std::int32_t block = componentBlock(ctx, component, kind);
    const auto cmd = ctx.command(kind);
    if (block > 0) {
        const std::int32_t given = block + cmd.headerWords() + cmd.valueLength();
        // A code below 1 counts as TYPE 1, so the steps below have a TYPE to work with.
        const std::int32_t t = std::max(1, codeOf(ctx, ctx.ia[given + 1]));
        if (ref.mode == 1) {
            const Word liked = ctx.ia.contains(ref.position + 1) ? ctx.ia[ref.position + 1] : kMarkRequired;
            if (VALSET(liked) && codeOf(ctx, liked) != t) {
                const WordsIn name = ctx.commandName(kind);
                DIAGMSG2(ctx, Msg2::LikedNotSameType, name);
            }
        } else if (ref.position > 0) {
            // TYPE 2 makes these four positions required, another TYPE marks them unused. This
            // comes before STDMODULE, which is given the same reference arrays.
            for (const std::int32_t k : {14, 26, 28, 30})
                if (k <= cmd.valueLength() && ctx.ia.contains(ref.position + k))
                    ctx.ia[ref.position + k] = t == 2 ? kMarkRequired : kMarkUnused;
        }
    }
    if (mode != TypeMode::CheckOnly)
        STDMODULE(ctx, component, kind, 0, ref, mode);
}

} // namespace parsek
