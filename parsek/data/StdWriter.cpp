#include "data/StdWriter.h"

#include "bdl/BDLKeys.h"
#include "common/AtomicFile.h"
#include "common/IOException.h"
#include "control/Diagnostics.h"
#include "control/Pending.h"
#include "control/SymbolTable.h"
#include "data/LoadsBuilder.h"

#include <filesystem>
#include <system_error>

namespace parsek {

namespace {

// Every token read while the data are built is the terminator: the default
// commands the builders make take no keywords, and diagnostics report line
// 2,000,000 and up.
void terminatorCards(ParsekContext& ctx)
{
    auto& c = ctx.card;
    for (std::int32_t k = 1; k <= 80; ++k)
        c.kard[static_cast<std::size_t>(k)] = " .. "[(k - 1) % 4];
    c.kard[81] = c.kard[82] = ' ';
    c.cfirst = 1;
    c.last = 81;
    c.pos = 1;
    c.pushBack = 0;
    c.lineNo = kLineNumberDataBuild;
}

void separator(ParsekContext& ctx)
{
    if (!WRTVALUES(ctx, kStreamStandardData, std::vector<Word>{0, 0}))
        ctx.stdWriteFailed = true;
}

void why(ParsekContext& ctx, const std::string& text)
{
    listingRecord(ctx, " *** " + text);
    logLine(ctx, "*** " + text);
}

} // namespace

void buildDataRecords(ParsekContext& ctx)
{
    const CardState savedCard = ctx.card;
    terminatorCards(ctx);
    ctx.card.eofSeen = false;
    LDLBUILD(ctx);
    separator(ctx);
    notBuilt(ctx, "SYSBUILD (the systems data)");
    notBuilt(ctx, "PLTBUILD (the plant data)");
    separator(ctx);
    notBuilt(ctx, "ECOBUILD (the economics data)");
    ctx.card = savedCard;
}

void STDBUILD(ParsekContext& ctx)
{
    StreamFile* open = ctx.streams.get(kStreamStandardData);
    if (!open)
        return;
    const std::filesystem::path target = open->path();
    ctx.streams.close(kStreamStandardData);
    std::error_code ignored;
    if (unpackTrimmed(ctx.commandName(bdl::Cmd::SPACE)) != "SPACE") {
        // Keyword tables without the loads commands give no loads data.
        std::filesystem::remove(target, ignored);
        why(ctx, "No simulation data file was written: the keyword tables define no SPACE command.");
        return;
    }
    if (ctx.diag.abortCount > 0) {
        std::filesystem::remove(target, ignored);
        why(ctx, "No simulation data file was written: the input has abort-level diagnostics.");
        return;
    }
    try {
        talvane::common::AtomicFile file(target);
        if (!ctx.streams.open(kStreamStandardData, file.TemporaryPath(), OpenMode::ReadWrite)) {
            why(ctx, "No simulation data file was written: cannot open a temporary file beside " + target.string());
            std::filesystem::remove(target, ignored);
            return;
        }
        ctx.stdWriteFailed = false;
        buildDataRecords(ctx);
        ctx.streams.close(kStreamStandardData);
        if (ctx.diag.abortCount > 0 || ctx.stdWriteFailed) {
            file.Discard();
            std::filesystem::remove(target, ignored);
            why(ctx,
                ctx.stdWriteFailed
                    ? "No simulation data file was written: a record could not be written to " + target.string()
                    : "No simulation data file was written: the data build has abort-level diagnostics.");
            return;
        }
        file.Commit();
    } catch (const CQVIOException& e) {
        ctx.streams.close(kStreamStandardData);
        std::filesystem::remove(target, ignored);
        why(ctx, "No simulation data file was written: " + std::string(e.what()));
        return;
    }
    ctx.streams.open(kStreamStandardData, target, OpenMode::Append);
}

} // namespace parsek
