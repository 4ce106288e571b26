#include "data/DefaultMeters.h"

#include "bdl/BDLKeys.h"
#include "control/Diagnostics.h"
#include "control/Library.h"
#include "control/LibraryFetch.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"

namespace parsek {

void DFTMETER(ParsekContext& ctx)
{
    const std::int32_t kind = bdl::Cmd::MASTER_METERS;
    if (kind > ctx.commandCount() || ctx.command(kind).componentCount() != 0)
        return;
    const CurrentCommand saved = ctx.current;
    // The command being read goes on where it stood once the entry is in.
    const CardState savedCard = ctx.card;
    ctx.current.kind = kind;
    ctx.current.component = 0;
    DIAGMSG2(ctx, Msg2::NoValueDefaultAssumed, ctx.commandName(kind));
    std::array<Word, kNameWords> name{};
    packText("Default MASTER-METERS", name);
    const std::int32_t entry = libraryFind(libraryOf(ctx, 0), name);
    if (entry <= 0) {
        // A library without the entry: say so, and make no component
        // rather than fetch from a line that is not there.
        DIAGMSG2(ctx, Msg2::NotFoundInLibrary, name);
    } else {
        const std::int32_t symbol = SYMDEF(ctx, name, ctx.command(kind).kindCode());
        const std::int32_t component = NEWCOMP(ctx, kind, symbol);
        if (component > 0) {
            ctx.current.component = component;
            DFTCOMP(ctx, component, kind, 0, entry, 0, 0);
            ctx.commandRow(kind).componentCount() = 1;
        }
    }
    ctx.card = savedCard;
    ctx.current = saved;
    ctx.current.keyword = 0;
}

} // namespace parsek
