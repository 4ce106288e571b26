#include "control/DataBuild.h"

#include "control/ComponentReaders.h"
#include "control/ImportLoop.h"
#include "control/MainRoutine.h"
#include "control/RunSetup.h"
#include "control/Streams.h"

#include <vector>

namespace parsek {

namespace {

// Control record 2 for one step: LOADS from record 1 of the data file, or
// no step at all.
void writeOneStep(ParsekContext& ctx, bool built)
{
    StreamFile* control = ctx.reader.streams.get(kStreamControl);
    if (!control)
        return;
    std::vector<Word> record(3 + 3 * static_cast<std::size_t>(kMaxComputeSteps), 0);
    record[0] = 1; // the first program: LOADS
    record[1] = 1; // the files are saved
    if (built) {
        record[2] = 1; // one step
        record[3] = 1; // of program 1
        record[4] = 1; // from the data file's first record
    }
    // A failed write stays on the stream, and closing it names the file.
    static_cast<void>(control->writeRecord(record));
}

} // namespace

void DATABUILD(ParsekContext& ctx)
{
    stampHeaderDate(ctx);
    ctx.reader.diag.boxesOff = ctx.block.words[kQuietBoxesWord] != 0;
    const std::int32_t before = ctx.reader.diag.abortCount;
    ctx.reader.card.lineNo = kLineNumberDataBuild;
    ctx.reader.card.pushBack = 0;
    endOfInputChecks(ctx);
    componentReaders().buildData(ctx);
    writeUnitTableInFileOrder(ctx);
    const bool built = ctx.reader.diag.abortCount == before && !ctx.run.stdWriteFailed &&
        ctx.reader.streams.get(kStreamStandardData) != nullptr;
    writeOneStep(ctx, built);
    closeRunFiles(ctx);
}

} // namespace parsek
