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
    const CurrentCommand saved = ctx.reader.current;
    // The command being read goes on where it stood once the entry is in.
    const CardState savedCard = ctx.reader.card;
    ctx.reader.current.kind = kind;
    ctx.reader.current.component = 0;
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
            ctx.reader.current.component = component;
            DFTCOMP(ctx, component, kind, 0, entry, 0, 0);
            ctx.commandRow(kind).componentCount() = 1;
        }
    }
    ctx.reader.card = savedCard;
    ctx.reader.current = saved;
    ctx.reader.current.keyword = 0;
}

} // namespace parsek
