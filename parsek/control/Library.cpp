/*
 * Indexes the default and user library files for a run, ties marked symbols to library entries,
 * and later positions a file on an entry. LIBLOAD clears the run's library state, has LIBINDEX
 * build both indexes, then resolves symbols through libraryLookup and libLinkAdd, so it must run
 * before any lookup or seek. Each index carries a line counter that has to agree with the read
 * position of its stream. LIBSEEK moves both together, and libraryAdvance must follow the reading
 * of an entry's text, or the next seek counts from the wrong line.
 */
#include "control/Library.h"

#include "control/Diagnostics.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"

#include <algorithm>
#include <string>

namespace parsek {

namespace {

// An ordinal with this value marks a symbol still to be looked up; LIBLOAD sets it to 0 once the
// name is found.
constexpr std::int32_t kLibraryMarker = -777;

// Columns are 1-based and inclusive, and the result is blank-filled to full width. Columns 15 to
// 30 of a 20-character line give its last 6 characters and 10 blanks; a line that ends before the
// first column gives blanks throughout.
std::string columns(std::string_view line, std::size_t first, std::size_t last)
{
    std::string s = first <= line.size() ? std::string(line.substr(first - 1, last - first + 1)) : std::string();
    s.resize(last - first + 1, ' ');
    return s;
}

void badLibrary(ParsekContext& ctx, const LibraryIndex& index, const std::string& more = {})
{
    listingRecord(ctx, " BAD LIB=" + index.title + more);
}

// The command kind with the 16-character name, an alias taken to its target.
std::int32_t commandByName(const ParsekContext& ctx, const std::string& name16)
{
    std::array<Word, 4> name{};
    packText(name16, name);
    for (int k = 1; k <= std::min(ctx.commandCount(), kMaxCommands); ++k) {
        if (!WORDSEQ(ctx.commandName(k), name, 4))
            continue;
        // A negative capacity within the table's range is the negated number of the target
        // command: -12 in row k makes the result 12. One step is taken, so an alias of an alias is
        // not followed further.
        const std::int32_t alias = ctx.command(k).capacity();
        return alias < 0 && alias >= -ctx.commandCount() ? -alias : k;
    }
    return 0;
}

void setReportLimits(ParsekContext& ctx)
{
    const bool detailed = ctx.run.programVariant == 2;
    const std::int32_t pairs[7][2] = {{114, 59}, {153, 45}, {20, detailed ? 31 : 19}, {50, detailed ? 23 : 27},
        {70, detailed ? 43 : 58}, {55, detailed ? 12 : 6}, {0, 0}};
    auto& r = ctx.tables.reportLimits;
    std::fill(r.begin(), r.end(), 0);
    // Word 0 holds the number of pairs, and pair i (from 0) lies in words 1 + 2i and 2 + 2i. The
    // third pair is thus words 5 and 6: 20, then 31 for variant 2 or 19 otherwise.
    r[0] = 7;
    for (int i = 0; i < 7; ++i) {
        r[static_cast<std::size_t>(1 + 2 * i)] = pairs[i][0];
        r[static_cast<std::size_t>(2 + 2 * i)] = pairs[i][1];
    }
}

// The standard index as the pointer block publishes it: a count and 10-word rows.
void publishStandardIndex(ParsekContext& ctx)
{
    auto& out = ctx.tables.libraryIndex;
    std::fill(out.begin(), out.end(), 0);
    const LibraryIndex& index = ctx.run.libraries.standard;
    // The row count is cut to the whole rows that fit after the count word, so the copy cannot run
    // past the table.
    const std::int32_t rows = std::min<std::int32_t>(index.count, (kLibraryIndexWords - 1) / kLibraryRowWords);
    out[0] = rows;
    std::copy_n(index.rows.begin(), rows * kLibraryRowWords, out.begin() + 1);
}

} // namespace

LibraryIndex& libraryOf(ParsekContext& ctx, int selector)
{
    return selector == kLibraryUser ? ctx.run.libraries.user : ctx.run.libraries.standard;
}

int libraryStream(int selector) { return selector == kLibraryUser ? kStreamUserLibrary : kStreamLibrary; }

bool LIBINDEX(ParsekContext& ctx, int stream, LibraryIndex& index, int maximum)
{
    // The empty index is set up before the file is touched. A missing file, or one with fewer than
    // two lines, therefore returns true with no entries, and LIBLOAD decides whether that is
    // acceptable.
    index.count = 0;
    index.lineCounter = 2;
    index.rows.assign(static_cast<std::size_t>(maximum) * kLibraryRowWords, 0);
    index.title.assign(16, ' ');
    StreamFile* file = ctx.reader.streams.get(stream);
    if (!file)
        return true;
    file->rewind();
    std::string title, units;
    if (!file->readLine(title) || !file->readLine(units)) {
        file->rewind();
        return true;
    }
    index.title = columns(title, 15, 30);
    const std::string unitWord = columns(units, 8, 11);
    bool faulty = false;
    if (unitWord != "ENGL" && unitWord != "METR") {
        DIAGMSG1(ctx, Msg1::LibraryWithoutUnits);
        badLibrary(ctx, index);
        // A units fault skips the entry loop, leaving the index empty.
        faulty = true;
    } else if ((unitWord == "METR") != (ctx.tables.unitSystem[0] != 0)) {
        DIAGMSG1(ctx, Msg1::LibraryUnitsMismatch);
        badLibrary(ctx, index);
        faulty = true;
    }
    // Each line is looked at before the next is read: a view serves.
    std::string_view line;
    std::string spill;
    bool illegalNames = false;
    while (!faulty && file->readLine(line, spill)) {
        index.lineCounter += 1;
        // The keyword must stand in columns 2 to 13; the length test also keeps substr within the
        // line. Other lines are counted but otherwise ignored.
        if (line.size() < 13 || line.substr(1, 12) != "LIBRARY-ENTR")
            continue;
        // Tested before counting, so exactly maximum entries are accepted and the next one is the
        // fault.
        if (index.count >= maximum) {
            DIAGMSG1(ctx, Msg1::TooManyLibraryEntries);
            badLibrary(ctx, index, " MAX=" + formatI(maximum, 5));
            faulty = true;
            break;
        }
        index.count += 1;
        const LibraryRow<Word> row = index.row(index.count);
        packText(columns(line, 16, 47), row.name());
        const std::string command = columns(line, 48, 63);
        const std::int32_t kind = commandByName(ctx, command);
        if (kind == 0) {
            std::array<Word, 4> name{};
            packText(command, name);
            const Word lineNo[1] = {index.lineCounter};
            std::array<Word, 4> titleWords{};
            packText(index.title, titleWords);
            DIAGMSG2(ctx, Msg2::IllegalLibraryEntry, name, lineNo, titleWords);
            // Every illegal command name is reported; the reading goes on.
            illegalNames = true;
            continue;
        }
        // The kind code comes from the resolved command, so an entry written under an alias is
        // stored with its target's kind.
        row.kindCode() = ctx.command(kind).kindCode();
        row.line() = index.lineCounter;
    }
    faulty = faulty || illegalNames;
    index.faulty = faulty;
    if (faulty)
        return false;
    file->rewind();
    index.lineCounter = 0;
    return true;
}

// Searches from entry 1 upward, so the first of several entries with the same name is the one
// found.
std::int32_t libraryFind(const LibraryIndex& index, WordsIn name)
{
    for (std::int32_t e = 1; e <= index.count; ++e) {
        const WordsIn row = index.row(e).name();
        if (WORDSEQ(row, name, 8))
            return e;
    }
    return 0;
}

// A user entry hides a default entry of the same name. When neither library has the name, the
// selector is still set, to the default library, so it can be passed to libraryOf.
std::int32_t libraryLookup(const ParsekContext& ctx, WordsIn name, int& selector)
{
    if (const std::int32_t e = libraryFind(ctx.run.libraries.user, name); e != 0) {
        selector = kLibraryUser;
        return e;
    }
    selector = kLibraryDefault;
    return libraryFind(ctx.run.libraries.standard, name);
}

std::int32_t libLinkAdd(ParsekContext& ctx, WordsIn name, int selector, std::int32_t symbol)
{
    auto& link = ctx.tables.libLink;
    // Word 0 counts the rows in use and word 1 is the capacity; the rows follow from word 2. With
    // 10-word rows, the second row starts at word 12.
    if (link[0] >= link[1]) {
        DIAGMSG1(ctx, Msg1::TooManyLibraryEntries);
        return 0;
    }
    link[0] += 1;
    const LibraryRow<Word> row(
        WordsOut(link).subspan(2 + static_cast<std::size_t>(link[0] - 1) * kLibraryRowWords, kLibraryRowWords));
    std::copy_n(name.begin(), row.name().size(), row.name().begin());
    row.library() = selector;
    row.symbol() = symbol;
    return link[0];
}

void LIBLOAD(ParsekContext& ctx)
{
    setReportLimits(ctx);
    // Commands whose extraWords is 0 get their value length there; other settings are kept.
    for (int k = 1; k <= std::min(ctx.commandCount(), kMaxCommands); ++k)
        if (ctx.command(k).extraWords() == 0)
            ctx.commandRow(k).extraWords() = ctx.command(k).valueLength();

    // Run-wide counts the data builders accumulate start again.
    ctx.run.wallParamsLength = 0;
    auto& libs = ctx.run.libraries;
    libs = LibraryState{};
    ctx.run.libraryFetchCounters.fill(0);
    std::fill(ctx.tables.libLink.begin(), ctx.tables.libLink.end(), 0);
    // The capacity must be set again after the fill, or libLinkAdd would see 0 rows used of 0 and
    // refuse the first one.
    ctx.tables.libLink[1] = kLibLinkCapacity;
    if (StreamFile* user = ctx.reader.streams.get(kStreamUserLibrary))
        user->rewind();

    bool stop = !LIBINDEX(ctx, kStreamLibrary, libs.standard, kLibraryMaxEntries);
    // LIBINDEX stands on the left of the || so that the user library is indexed, and its faults
    // reported, even when the default library has already failed.
    stop = !LIBINDEX(ctx, kStreamUserLibrary, libs.user, kLibraryMaxEntries) || stop;
    publishStandardIndex(ctx);
    // This also catches a default library with no file. A faulty one has been reported by LIBINDEX
    // and gets no second message; an empty user library is accepted.
    if (libs.standard.count == 0 && !libs.standard.faulty) {
        DIAGMSG1(ctx, Msg1::DefaultLibraryEmpty);
        stop = true;
    }

    for (std::int32_t s = 1; s <= ctx.tables.symbolControl[0]; ++s) {
        const SymbolRow row = symbolRow(ctx, s);
        if (row.ordinal() != kLibraryMarker)
            continue;
        int selector = 0;
        const std::int32_t entry = libraryLookup(ctx, row.name(), selector);
        if (entry == 0) {
            DIAGMSG2(ctx, Msg2::NotFoundInLibrary, row.name());
            // The loop goes on after a missing name, so one run reports the other missing names
            // too. A full link list ends it, since no later symbol could get a row.
            stop = true;
            continue;
        }
        row.ordinal() = 0;
        // The link is positive for a resolved symbol; a negative link means a queued fetch.
        row.libraryLink() = selector * kLibraryLinkBase + entry;
        const std::int32_t slot = libLinkAdd(ctx, row.name(), selector, s);
        if (slot == 0) {
            stop = true;
            break;
        }
        row.librarySlot() = slot;
    }
    libs.stopRun = stop;
    if (stop)
        FATALSTOP(ctx);
}

std::int32_t LIBSEEK(ParsekContext& ctx, int selector, std::int32_t entry)
{
    LibraryIndex& index = libraryOf(ctx, selector);
    StreamFile* file = ctx.reader.streams.get(libraryStream(selector));
    if (!file || entry < 1 || entry > index.count)
        return 0;
    const std::int32_t target = index.row(entry).line() - 1;
    std::int32_t start = index.lineCounter + 1;
    if (target < index.lineCounter) {
        index.lineCounter = 0;
        file->rewind();
        start = 1;
    }
    std::int32_t discarded = 0;
    std::string_view line;
    std::string spill;
    for (std::int32_t l = start; l <= target && file->readLine(line, spill); ++l)
        ++discarded;
    // The lines read so far: the entry's text is counted on from here, so a
    // message about it can name its line in the library.
    index.lineCounter = start - 1 + discarded;
    return discarded;
}

void libraryAdvance(ParsekContext& ctx, int selector, std::int32_t entry, std::int32_t linesRead)
{
    LibraryIndex& index = libraryOf(ctx, selector);
    if (entry < 1 || entry > index.count)
        return;
    index.lineCounter = linesRead + index.row(entry).line() - 1;
}

} // namespace parsek
