#include "control/Pending.h"

#include "control/ComponentReaders.h"
#include "control/Diagnostics.h"
#include "control/Tables.h"

#include <string>

namespace parsek {

namespace {

// What was passed over, in the input's terms: the command, the component's
// name and the input line being read.
std::string passedOver(ParsekContext& ctx)
{
    const std::int32_t kind = ctx.reader.current.kind;
    if (kind <= 0 || kind > ctx.commandCount())
        return {};
    std::string text = " Passed over: " + unpackTrimmed(ctx.commandName(kind));
    const ComponentRec comp = componentRec(ctx, ctx.reader.current.component);
    if (ctx.reader.current.component > 0 && comp.valid() && comp.nameSymbol() > 0)
        if (const SymbolRec sym = symbolRec(ctx, comp.nameSymbol()); sym.valid())
            text += " \"" + unpackTrimmed(sym.name()) + "\"";
    // The line numbers of the end of the input and of the data build name
    // no card of the input.
    if (ctx.reader.card.lineNo > 0 && ctx.reader.card.lineNo < kLineNumberEndOfInput)
        text += ", input line " + std::to_string(ctx.reader.card.lineNo);
    return text + ".";
}

} // namespace

void notBuilt(ParsekContext& ctx, std::string_view routine)
{
    // A run with work left undone asks for no simulation (see the run-control record).
    ctx.run.main.undoneSteps += 1;
    const std::string text = std::string(routine) + " is not built yet; its work was not done." + passedOver(ctx);
    if (ctx.reader.streams.get(kStreamListing))
        listingRecord(ctx, " *** " + text);
    else
        ctx.host().log(text);
}

void SYSPRESET(ParsekContext& ctx) { componentReaders().systemsSetup(ctx); }
void PLTPRESET(ParsekContext& ctx) { componentReaders().plantSetup(ctx); }

void ECOPRESET(ParsekContext&)
{
    // The economics data builder has no constant tables to preset.
}

} // namespace parsek
