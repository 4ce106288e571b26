#include "data/StdWriter.h"

#include "bdl/BDLKeys.h"
#include "common/IOException.h"
#include "control/Diagnostics.h"
#include "control/Pending.h"
#include "control/Streams.h"
#include "control/SymbolTable.h"
#include "data/EconomicsData.h"
#include "data/LoadsBuilder.h"
#include "data/PlantData.h"
#include "data/SystemsData.h"
#include "expr/function/FunctionBlock.h"
#include "stdfile/Field.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <filesystem>
#include <system_error>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace parsek {

namespace {

// Every token read while the data are built is the terminator: the default
// commands the builders make take no keywords, and diagnostics report line
// 2,000,000 and up.
void terminatorCards(ParsekContext& ctx)
{
    auto& c = ctx.reader.card;
    for (std::int32_t k = 1; k <= 80; ++k)
        c.kard[static_cast<std::size_t>(k)] = " .. "[(k - 1) % 4];
    c.kard[81] = c.kard[82] = ' ';
    c.cfirst = 1;
    c.last = 81;
    c.pos = 1;
    c.pushBack = 0;
    c.lineNo = kLineNumberDataBuild;
}

void separator(ParsekContext& ctx) { writeStdRecord(ctx, std::vector<Word>{0, 0}); }

// Gives the reader's card back however the build ends.
class SavedCard
{
public:
    explicit SavedCard(ParsekContext& ctx) : m_ctx(ctx), m_card(ctx.reader.card) { }
    ~SavedCard() { m_ctx.reader.card = m_card; }
    SavedCard(const SavedCard&) = delete;
    SavedCard& operator=(const SavedCard&) = delete;

private:
    ParsekContext& m_ctx;
    CardState m_card;
};

// dataFileWord of each of n words into `to`: the same words, or others
// apart from them. Eight at a time, made in a block of its own and then
// stored, so that the compiler knows every word is read before any is
// written and makes the loop vector work with no test of whether the two
// overlap; a run that is no multiple of eight ends with its last eight
// again (a word in the file's form keeps it).
void dataFileForm(const Word* from, Word* to, std::size_t n)
{
    std::size_t i = 0;
#if defined(__SSE2__)
    // Four words a step: a word equal to one of the three unset markers is
    // masked to 0. The tail that does not fill a step goes word by word.
    const __m128i required = _mm_set1_epi32(kMarkRequired);
    const __m128i unused = _mm_set1_epi32(kMarkUnused);
    const __m128i noDefault = _mm_set1_epi32(kMarkNoDefault);
#pragma GCC unroll 4
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i marker = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi32(v, required), _mm_cmpeq_epi32(v, unused)), _mm_cmpeq_epi32(v, noDefault));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_andnot_si128(marker, v));
    }
#endif
    for (; i < n; ++i)
        to[i] = dataFileWord(from[i]);
}

void why(ParsekContext& ctx, const std::string& text)
{
    listingRecord(ctx, " *** " + text);
    logLine(ctx, "*** " + text);
}

} // namespace

void writeStdRecord(ParsekContext& ctx, WordsIn words)
{
    if (!WRTVALUES(ctx, kStreamStandardData, words)) {
        ctx.run.stdWriteFailed = true;
        throw StdRecordRefused();
    }
}

void writeStdSection(ParsekContext& ctx, std::int32_t count, WordsIn words, bool markersZeroed)
{
    if (words.empty()) {
        writeStdRecord(ctx, std::vector<Word>{0, 1});
        writeStdRecord(ctx, std::vector<Word>{0});
        return;
    }
    writeStdRecord(ctx, std::vector<Word>{count, static_cast<Word>(words.size())});
    if (!markersZeroed) {
        writeStdRecord(ctx, words);
        return;
    }
    // Written as they are, in one piece: no second pass over megabytes.
    StreamFile* file = ctx.reader.streams.get(kStreamStandardData);
    if (file == nullptr || words.size() * 4 > file->recordLimit() || !file->writeRecord(words)) {
        ctx.run.stdWriteFailed = true;
        throw StdRecordRefused();
    }
}

void zeroUnsetMarkers(WordsOut words) { dataFileForm(words.data(), words.data(), words.size()); }

void copyAsDataFileWords(WordsIn from, WordsOut to)
{
    assert(to.size() >= from.size());
    dataFileForm(from.data(), to.data(), from.size());
}

void buildDataRecords(ParsekContext& ctx)
{
    const SavedCard savedCard(ctx);
    terminatorCards(ctx);
    ctx.reader.card.eofSeen = false;
    LDLBUILD(ctx);
    separator(ctx);
    SYSBUILD(ctx);
    PLTBUILD(ctx);
    separator(ctx);
    ECOBUILD(ctx);
    // The compiled user functions close the file, after the ECONOMICS part.
    if (!writeCompiledFunctions(ctx))
        ctx.run.stdWriteFailed = true;
}

// The build replaces the data file as one write: the records go to the
// stream's temporary file, the main routine adds its separator after them, and
// the file is renamed into place when the run's files are closed. A record that
// cannot be written leaves the old file as it was and is named then.
void STDBUILD(ParsekContext& ctx)
{
    StreamFile* open = ctx.reader.streams.get(kStreamStandardData);
    if (!open || open->writeError() != 0)
        return; // nothing to build into, or a failed write the close will name
    const std::filesystem::path target = open->path();
    // What an earlier section built is replaced by this one's.
    ctx.reader.streams.discard(kStreamStandardData);
    std::error_code ignored;
    const auto noFile = [&](const std::string& reason) {
        ctx.reader.streams.discard(kStreamStandardData);
        std::filesystem::remove(target, ignored);
        why(ctx, "No simulation data file was written: " + reason);
    };
    if (unpackTrimmed(ctx.commandName(bdl::Cmd::SPACE)) != "SPACE") {
        // Keyword tables without the loads commands give no loads data.
        noFile("the keyword tables define no SPACE command.");
        return;
    }
    if (ctx.reader.diag.abortCount > 0) {
        noFile("the input has abort-level diagnostics.");
        return;
    }
    if (!ctx.reader.streams.open(kStreamStandardData, target, OpenMode::Truncate)) {
        noFile("cannot open a temporary file beside " + target.string());
        return;
    }
    try {
        ctx.run.stdWriteFailed = false;
        buildDataRecords(ctx);
    } catch (const StdRecordRefused&) {
        // The builder that wrote it stopped where it stood.
        ctx.reader.current.kind = 0;
        ctx.reader.current.component = 0;
        ctx.reader.current.keyword = 0;
    } catch (const CQVIOException& e) {
        noFile(e.what());
        return;
    } catch (const stdfile::FieldOutsideRecord& e) {
        // A builder wrote past its record: the data are not what the file's
        // layout says, and no file is better than a wrong one.
        ctx.run.stdWriteFailed = true;
        noFile(std::string(e.what()) + ".");
        return;
    }
    const StreamFile* written = ctx.reader.streams.get(kStreamStandardData);
    if (ctx.run.stdWriteFailed && written != nullptr && written->writeError() == 0) {
        // A record the file refused: the file would lack its data, and a run
        // on it would look clean. It is an error of the run, not of the
        // component read last.
        RECORDNOTWRITTEN(ctx);
        noFile("a record of the data could not be written.");
        return;
    }
    if (ctx.reader.diag.abortCount > 0 && !ctx.run.stdWriteFailed)
        noFile("the data build has abort-level diagnostics.");
}

} // namespace parsek
