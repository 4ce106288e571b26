#include "control/Pending.h"

#include "control/Diagnostics.h"

#include <string>

namespace parsek {

void notBuilt(ParsekContext& ctx, std::string_view routine)
{
    const std::string text = std::string(routine) + " is not built yet; its work was not done.";
    if (ctx.streams.get(kStreamListing))
        listingRecord(ctx, " *** " + text);
    else
        ctx.host().log(text);
}

void SYSPRESET(ParsekContext& ctx) { notBuilt(ctx, "SYSPRESET"); }
void PLTPRESET(ParsekContext& ctx) { notBuilt(ctx, "PLTPRESET"); }

void ECOPRESET(ParsekContext&)
{
    // The economics data builder has no constant tables to preset.
}

void LIBCONTENTS(ParsekContext& ctx) { notBuilt(ctx, "the library listing of LIBRARY-CONTENTS"); }

} // namespace parsek
