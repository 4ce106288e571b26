/*
 * Hands a curve fit's values and status words to checkCurveFit once its first two keywords both
 * name valid symbols; otherwise it ends without a message of its own.
 */
#include "components/CurveFitCheck.h"

#include "components/TypeDispatch.h"
#include "control/Tables.h"
#include "data/CurveFit.h"

namespace parsek {

void CFITCHK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode)
{
    const std::int32_t block = moduleCheckBlock(ctx, component, kind, ref, mode);
    if (block <= 0)
        return;
    const auto cmd = ctx.command(kind);
    const std::int32_t length = cmd.valueLength();
    // With fewer words the spans below would run past the end of their arrays.
    if (length < kCurveFitKeywords)
        return;
    const std::int32_t status = block + cmd.headerWords();
    const std::int32_t values = status + 2 * length;
    // Gives 0 for an unset word or an invalid symbol, which ends the check below.
    auto ordinal = [&](Word w) { return VALSET(w) && symbolRec(ctx, w).valid() ? symbolAt(ctx, w).ordinal() : 0; };
    const int t = ordinal(ctx.ia[values + 1]);
    const int method = ordinal(ctx.ia[values + 2]);
    if (t <= 0 || method <= 0)
        return;
    checkCurveFit(
        ctx, ctx.ia.span(values + 1, kCurveFitKeywords), ctx.ia.span(status + 1, kCurveFitKeywords), t, method);
}

} // namespace parsek
