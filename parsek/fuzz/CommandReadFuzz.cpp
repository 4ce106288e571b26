// Feeds arbitrary bytes as BDL input through the command readers with the
// installed keyword table: command heads, keyword values of every type,
// components, symbols and the type dispatch.
#include "bdl/BDLKeys.h"
#include "components/CommandReaders.h"
#include "components/TypeDispatch.h"
#include "control/CardReader.h"
#include "control/ComponentData.h"
#include "control/Diagnostics.h"
#include "control/KeywordTables.h"
#include "control/RunSetup.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"

#include "FuzzInput.h"
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace parsek;

namespace {

// The state right after the keyword table was loaded, restored before every input.
struct Loaded
{
    // These fields are copies taken once after KEYLOAD and only read afterwards, so each input can
    // be started from the same tables.
    std::vector<Word> commandTable;
    std::array<std::int32_t, 3> symbolControl{};
    std::vector<Word> predefined;
    std::int32_t nextFree = 0;
    std::int32_t inForce = 0;
};

} // namespace

// The context is static and loaded on the first call only; each later call puts the saved tables
// back, writes the bytes as the input file and reads commands from it. A FatalStop is an accepted
// end for an input, while a trap ends the process and so marks a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The process id in the name keeps fuzz processes that run side by side from overwriting each
    // other's input and listing files.
    static const std::string dir = [] {
        const auto d = std::filesystem::temp_directory_path() / ("parsek-cmdfuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    static ParsekContext ctx;
    static const Loaded loaded = [] {
        ctx.reader.names.keywordDir = std::filesystem::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/";
        ctx.reader.streams.open(kStreamListing, dir + "/listing.txt", OpenMode::Truncate);
        ctx.reader.streams.open(kStreamLibrary, ctx.reader.names.keywordDir + "ZAZUVI.DAT", OpenMode::ReadExisting);
        KEYLOAD(ctx);
        ctx.tables.unitFactors[7] = 0.5555556f;
        ctx.tables.unitFactors[14] = 0.3048f;
        Loaded l;
        l.commandTable = ctx.tables.commandTable;
        l.symbolControl = ctx.tables.symbolControl;
        // Only the leading symbolControl[0] rows of the work array are saved. Words past them are
        // not put back between inputs and may still hold what an earlier input left there.
        const auto words = ctx.tables.symbolControl[0] * kGridRowWords;
        l.predefined.assign(ctx.ia.data(), ctx.ia.data() + words);
        l.nextFree = ctx.ia.nextFree();
        l.inForce = ctx.ia.capacityInForce();
        return l;
    }();

    // Everything from here to startInput undoes the previous input. State that commands change and
    // that is not reset here would carry over, and a failure could then depend on more than the
    // current input.
    ctx.tables.commandTable = loaded.commandTable;
    ctx.tables.symbolControl = loaded.symbolControl;
    std::copy(loaded.predefined.begin(), loaded.predefined.end(), ctx.ia.data());
    ctx.ia.setNextFree(loaded.nextFree);
    ctx.ia.setCapacityInForce(loaded.inForce);
    ctx.reader.sideTable = SideTable{};
    ctx.tables.paramTable[0] = 0;
    std::fill(ctx.tables.requestBlock.begin(), ctx.tables.requestBlock.end(), 0);
    ctx.run.pendingFetchHead = 0;
    ctx.run.wallParamsLength = 0;
    fuzz::startInput(ctx, dir, data, size);
    try {
        NEXTCARD(ctx);
        // The limit bounds the time one input can take. n also picks the variants below, and a
        // skipped head advances it too, so the variant depends on the command's place in the
        // input.
        for (int n = 0; n < 2000 && !ctx.reader.card.eofSeen; ++n) {
            const CommandHead head = CMDHEAD(ctx);
            // Heads without a usable kind are dropped before kind is used to look up ctx.command.
            if (head.kind <= 0 || head.processingClass == 0)
                continue;
            if (head.kind == bdl::Cmd::PARAMETER) {
                PARAMDEF(ctx);
            } else if (head.kind == bdl::Cmd::RUN_PERIOD) {
                RDPERIOD(ctx, head.component, head.kind);
            } else if (head.kind == bdl::Cmd::WALL_PARAMETERS) {
                FORCMD(ctx, head.component, head.kind);
            } else {
                CMDREAD(ctx, head.component, head.kind, n % 2);
                // Taken after CMDREAD, so the comparison below covers the dispatcher alone.
                const std::int32_t scratch = ctx.ia.capacityInForce();
                // Every third round takes TYPEPROC, and n % 4 then runs through all four modes: n
                // = 0, 3, 6, 9 gives modes 0, 3, 2, 1.
                if (n % 3 == 0)
                    TYPEPROC(ctx, head.component, head.kind, 0, static_cast<TypeMode>(n % 4));
                else
                    DFTDISP(ctx, head.component, head.kind, 0, TypeMode::DefaultAndCheck);
                // A FatalStop thrown by the dispatcher skips this check, so it applies only to
                // dispatchers that return normally.
                if (ctx.ia.capacityInForce() != scratch)
                    __builtin_trap(); // the dispatchers give their scratch back
                Word value = 0;
                const std::int32_t length = ctx.command(head.kind).valueLength();
                // At most eight positions are probed, and none when the command has no values.
                for (std::int32_t pos = 1; pos <= length && pos <= 8; ++pos)
                    VALSTAT(ctx, head.component, ctx.command(head.kind).headerWords(), pos, 2 * length, value);
                if (componentBlock(ctx, head.component, head.kind) > 0) {
                    // The values start behind the block's header words, so the base is the block
                    // position plus the header length.
                    const ValueArrays a{
                        componentBlock(ctx, head.component, head.kind) + ctx.command(head.kind).headerWords(), length};
                    // Copies each value to the word length places further on; with length 3, value
                    // 1 lands three words after itself. VARDATA and REFRESOLVE then find both runs
                    // filled.
                    for (std::int32_t i = 1; i <= length; ++i)
                        ctx.ia[a.valuePos(i) + length] = ctx.ia[a.valuePos(i)];
                    VARDATA(ctx, head.kind, head.component, SideTableAfter::Empty);
                    REFRESOLVE(
                        ctx, {ctx.command(head.kind).firstKeywordRow(), ctx.command(head.kind).keywordsPerSet()}, a);
                }
            }
        }
        // Reached only when the loop ends by end of file or by the round limit; a FatalStop goes
        // past it.
        UNDEFCHK(ctx);
    } catch (const FatalStop&) {
    }
    // Placed after the catch so that the streams are closed on both ways out.
    ctx.reader.streams.closeAll();
    return 0;
}
