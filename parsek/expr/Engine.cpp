#include "expr/Engine.h"

#include "control/Pending.h"

namespace parsek {

void FNCCOMP(ParsekContext& ctx) { notBuilt(ctx, "FNCCOMP"); }
void AdoptPointerBlock(ParsekContext& ctx, BDLPointerBlock*) { notBuilt(ctx, "AdoptPointerBlock"); }
void AttachExprTable(ParsekContext& ctx, std::int32_t*) { notBuilt(ctx, "AttachExprTable"); }

std::int32_t bdlexpglobalfunc(ParsekContext& ctx)
{
    notBuilt(ctx, "bdlexpglobalfunc");
    return 0;
}

void SRVREQ(ParsekContext& ctx) { notBuilt(ctx, "SRVREQ"); }

} // namespace parsek
