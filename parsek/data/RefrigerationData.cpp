// The refrigeration section of the PLANT data: one block for each component
// of the refrigeration commands and of PROCESS-LOAD, after the plant
// commands' sections.
#include "data/PlantData.h"

#include "control/ComponentData.h"
#include "control/Listings.h"
#include "control/Storage.h"
#include "data/LoadsBuilder.h"
#include "data/StdWriter.h"
#include "data/SystemsData.h"

#include <algorithm>

namespace parsek {

void refrigerationSection(ParsekContext& ctx, SystemsState& s)
{
    namespace B = stdfile::refgblock;
    // The section is sized in a first pass over the commands and filled in a second. Both passes
    // must skip the same commands and clamp the counts alike, or the blocks would not fit the
    // array.
    const std::size_t slot = stdfile::kRefrigerationSection;
    std::int32_t n = 0;
    for (const PlantCommand& c : stdfile::refgcommand::kAll)
        if (c.kind <= ctx.commandCount())
            n += std::max(0, ctx.command(c.kind).componentCount());
    s.PLTLEN[slot] = B::kWords;
    s.PLTCNT[slot] = n;
    // An empty section still takes one word of simulation memory: with LASTW at 100 the next
    // pointer becomes 102 and LASTW 101, and the records give zero blocks, length 1 and a single
    // zero word.
    if (n == 0) {
        s.PLTPTR[slot + 1] = s.LASTW + 2;
        s.LASTW += 1;
        writeStdRecord(ctx, std::vector<Word>{0, 1});
        writeStdRecord(ctx, std::vector<Word>{0});
        return;
    }
    const std::int32_t T = n * B::kWords;
    STORECHK(ctx, std::min(T, ctx.ia.size()));
    std::vector<Word> blocks(static_cast<std::size_t>(T), 0);
    std::size_t at = 0;
    for (const PlantCommand& c : stdfile::refgcommand::kAll) {
        if (c.kind > ctx.commandCount())
            continue;
        const std::int32_t count = std::max(0, ctx.command(c.kind).componentCount());
        const std::int32_t first = ctx.command(c.kind).firstComponent();
        const stdfile::ValueRun run = B::values(c);
        // The offset runs on across commands, so all blocks are contiguous, while the ordinal k +
        // 1 starts again at 1 for each command.
        for (std::int32_t k = 0; k < count; ++k, at += B::kWords) {
            const std::int32_t component = first + k;
            ctx.reader.current.kind = c.kind;
            ctx.reader.current.component = component;
            const stdfile::RecordView block(std::span<Word>(blocks).subspan(at, std::size_t(B::kWords)));
            std::ranges::copy(componentName(ctx, component), block.span(B::Name).begin());
            block.setInt(B::Command, c.kind);
            block.setInt(B::Ordinal, k + 1);
            // References resolved to the referenced component's ordinal
            // within its command.
            const std::vector<Word> values = resolvedValues(ctx, component, c.kind);
            // Stops at the shorter of the layout's run and the component's values; places without
            // a value keep the 0 the array was filled with.
            for (std::int32_t v = 0; v < run.count && v < static_cast<std::int32_t>(values.size()); ++v)
                block.setValue(run, values[static_cast<std::size_t>(v)], v);
        }
    }
    // The pointer is the 1-based start of what follows this section: with LASTW at 100 and T at 60
    // it is 161, and LASTW moves to 160. It must be taken before LASTW is advanced.
    s.PLTPTR[slot + 1] = s.LASTW + T + 1;
    s.LASTW += T;
    writeStdRecord(ctx, std::vector<Word>{n, T});
    writeStdRecord(ctx, blocks);
    if (stdfile::reportarray::word(s.IREPRT, stdfile::reportarray::BuilderDumps) == 1)
        ARRDUMP(ctx, "REFRIGERATION", blocks, T);
}

} // namespace parsek
