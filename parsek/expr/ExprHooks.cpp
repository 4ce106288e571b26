/*
 * Hands out one constant table of entry points into the expression code, filled by position,
 * including a call-depth reader that answers 0 when there is no request block.
 */
#include "control/ExprHooks.h"

#include "expr/DependencyLists.h"
#include "expr/Engine.h"
#include "expr/FunctionTag.h"
#include "expr/RequestBlock.h"

namespace parsek {

namespace {

std::int32_t callDepth(ParsekContext& ctx)
{
    const BDLRequestBlock* rb = requestBlock(ctx);
    return rb != nullptr ? rb->callDepth : 0;
}

} // namespace

const ExprHooks& exprHooks()
{
    static constexpr ExprHooks kHooks{
        EXPREVAL, FNCCOMP, FNCTAG, bdlexpglobalfunc, AdoptPointerBlock, AttachExprTable, expr::DropAllLists, callDepth};
    return kHooks;
}

} // namespace parsek
