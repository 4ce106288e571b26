/*
 * Changes the default values of keywords from a file of commands and, on request, saves the
 * altered tables as a new keyword table file. DFTFILE puts the shared reader state aside, runs the
 * commands of BDLDFT.DAT through the ordinary command reader, and restores that state afterwards.
 * Its set-default commands go to SETDFT, which collects the given values in temporary arrays of
 * the work array and then copies them into the command's default arrays. The next-free position
 * before and after the run bounds the words added meanwhile, and that stretch becomes the
 * expression record of the new file. loadKeyImage separately supplies parsed table files through a
 * one-entry cache.
 */
#include "control/UserDefaults.h"

#include "control/Diagnostics.h"
#include "control/KeywordTables.h"
#include "control/KeywordValues.h"
#include "control/Library.h"
#include "control/Listings.h"
#include "control/Storage.h"
#include "control/Tables.h"
#include "control/Tokenizer.h"

#include <algorithm>
#include <system_error>

namespace parsek {

namespace {

constexpr std::int32_t kTypelessKind = 9;
// The ordinal of a symbol that the library index load resolves in the library.
constexpr std::int32_t kLibraryEntryMark = -777;

// Takes the first characters of TOKU, blank-filled, so a literal compared with the result must be
// padded with blanks to the same length.
std::string tokenText(const ParsekContext& ctx, std::size_t chars) { return unpackText(ctx.reader.card.toku, chars); }

// The words of one default array of a TYPE: array 0 statuses, 1 values,
// 2 user statuses, 3 user values.
std::int32_t defaultWord(const ParsekContext& ctx, std::int32_t kind, std::int32_t type, int array, std::int32_t p)
{
    // Each type owns four consecutive arrays of d words. With d = 10, type 2, array 3 and p = 4
    // the word lies 40 + 30 + 3 = 73 words after the start of the command's default arrays.
    const std::int32_t d = ctx.command(kind).defaultLength();
    return ctx.command(kind).defaultArrays() + 4 * d * (type - 1) + d * array + p - 1;
}

// Record 1 of a keyword table file from the loaded unit table: each class's
// factor, metric name and English name.
std::vector<Word> unitRecord(const ParsekContext& ctx)
{
    std::vector<Word> words;
    // Nine words a class: one for the factor and four for each of the two names.
    words.reserve(9 * kUnitClasses);
    // The first half of the name table holds the names of the units the
    // tables are held in.
    const bool metricFirst = ctx.run.heldUnitSystem == 1;
    for (int k = 0; k < kUnitClasses; ++k) {
        words.push_back(realWord(ctx.tables.unitFactors[static_cast<std::size_t>(k)]));
        const auto half = [&](bool first) {
            const std::size_t at = static_cast<std::size_t>(4 * ((first ? 0 : kUnitClasses) + k));
            words.insert(words.end(), ctx.tables.unitNames.begin() + static_cast<std::ptrdiff_t>(at),
                ctx.tables.unitNames.begin() + static_cast<std::ptrdiff_t>(at + 4));
        };
        // The record has the metric name before the English one whatever the tables are held in,
        // so the half that is read first depends on the held system.
        half(metricFirst);
        half(!metricFirst);
    }
    return words;
}

// The line goes to the listing and, when stream kStreamOther80 is there, to that stream as well.
void reportLine(ParsekContext& ctx, const std::string& line)
{
    listingRecord(ctx, line);
    if (StreamFile* other = ctx.reader.streams.get(kStreamOther80))
        other->writeLine(line);
}

// Writes the loaded tables with the defaults file's changes as a new
// keyword table file beside the one they came from; an existing file is
// never replaced.
void writeNewKeyFile(ParsekContext& ctx, std::int32_t c, std::int32_t d, std::int32_t e)
{
    // Links into the library belong to this run, so the rows are put back to the unresolved mark
    // before they are copied into the image. From here on the tables in memory are unresolved too,
    // which is why each return below first calls LIBLOAD.
    for (std::int32_t s = 1; s <= ctx.tables.symbolControl[0]; ++s) {
        const SymbolRow row = symbolRow(ctx, s);
        if (row.libraryLink() != 0) {
            row.ordinal() = kLibraryEntryMark;
            row.libraryLink() = 0;
            row.librarySlot() = 0;
        }
    }
    const bool metric = ctx.tables.unitSystem[0] != 0;
    const std::string fileName = metric ? "BDLKEYm.NEW" : "BDLKEY.NEW";
    const std::filesystem::path path = std::filesystem::path(ctx.reader.names.keywordDir) / fileName;
    const auto loaded = ctx.caches.keyImage;
    std::error_code ec;
    if (!loaded || std::filesystem::exists(path, ec)) {
        reportLine(ctx, " *** ERROR *** Unable to OPEN file " + fileName);
        LIBLOAD(ctx);
        return;
    }
    bdlkey::KeyTableImage image;
    image.units = unitRecord(ctx);
    // The loaded file's lengths serve as the base; only the fields that this run can have changed
    // are replaced, and the places of the keyword rows and defaults stay as loaded.
    image.lengths = loaded->lengths;
    auto& l = image.lengths;
    l.units = metric ? 1 : 0;
    l.symbolRows = ctx.tables.symbolControl[0];
    l.symbolCapacity = ctx.tables.symbolControl[1];
    l.commands = ctx.commandCount();
    l.exprFirst = c;
    l.exprLast = d;
    l.lastFilled = e;
    const auto span = [&](std::int32_t from, std::int32_t words) {
        const WordsIn w = ctx.ia.span(from, words);
        return std::vector<Word>(w.begin(), w.end());
    };
    // Record 2 joins three pieces: the filled symbol rows, the keyword rows from their own place
    // in the grid, and the command table. Unfilled symbol rows between the first two are left out.
    image.tables = span(1, l.symbolRows * kGridRowWords);
    if (l.keywordRows() > 0) {
        const auto keywords = span(gridPosition(l.keywordLower), l.keywordRows() * kGridRowWords);
        image.tables.insert(image.tables.end(), keywords.begin(), keywords.end());
    }
    image.tables.insert(image.tables.end(), ctx.tables.commandTable.begin(),
        ctx.tables.commandTable.begin() + static_cast<std::ptrdiff_t>(l.commands) * kCommandRowWords);
    image.defaults = span(l.defaultsFirst, l.defaultsLast - l.defaultsFirst + 1);
    // Both ends are included, so c = 1000 and d = 1040 give 41 words. The word at c was already
    // the last one in use before the defaults file was read.
    image.expressions = span(c, d - c + 1);
    image.trailing = loaded->trailing;
    try {
        bdlkey::writeKeyTableFile(path, image);
    } catch (const bdlkey::KeyTableError&) {
        reportLine(ctx, " *** ERROR *** Unable to OPEN file " + fileName);
        LIBLOAD(ctx);
        return;
    }
    reportLine(ctx, " *** Creating " + fileName + " file with expressions record");
    // (Behind the carriage-control blank, so that the name shows whole.)
    reportLine(ctx, " " + fileName + " has been created with default expressions");
    if (!metric)
        reportLine(ctx, "");
    reportLine(
        ctx, "   Description of Rec" + std::string(24, ' ') + "Words" + std::string(4, ' ') + "Bytes File Bytes");
    const std::int64_t sizes[5] = {11, 9 * kUnitClasses, static_cast<std::int64_t>(image.tables.size()),
        static_cast<std::int64_t>(image.defaults.size()), static_cast<std::int64_t>(image.expressions.size())};
    const char* labels[6] = {"Record 0: Lengths                       ", "Record 1: Units Table                   ",
        "Record 2: Symbol/Keyword/Command Tables ", "Record 3: Default Tables                ",
        "Record 4: Default Expression Storage    ", "Total BDLKEY.NEW size (less exp rec mks)"};
    std::int64_t total = 0;
    for (int i = 0; i < 6; ++i) {
        const std::int64_t words = i < 5 ? sizes[i] : total;
        // The first five passes add up the words and the sixth prints the sum. Each record counts
        // 8 bytes more in the file than its data, hence 40 for the five: record 0 has 11 words, 44
        // bytes and 52 file bytes.
        total += i < 5 ? words : 0;
        const std::int64_t bytes = words * 4;
        const std::int64_t fileBytes = i < 5 ? bytes + 8 : bytes + 40;
        reportLine(
            ctx, std::string(10, ' ') + labels[i] + formatI(words, 10) + formatI(bytes, 10) + formatI(fileBytes, 10));
    }
    LIBLOAD(ctx);
}

} // namespace

// Kind 55 lies between the two ranges and is not refused here.
bool setDefaultRefused(std::int32_t kind) { return (kind >= 49 && kind <= 54) || (kind >= 56 && kind <= 58); }

// An image is reused while path, size and write time all match. The shared pointer keeps an image
// alive for its holders after the cache has moved on to another file.
std::shared_ptr<const bdlkey::KeyTableImage> loadKeyImage(ParsekContext& ctx, const std::filesystem::path& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    const auto time = ec ? std::filesystem::file_time_type{} : std::filesystem::last_write_time(path, ec);
    auto& cache = ctx.caches.keyImageCache;
    if (!ec && cache.image && cache.path == path && cache.size == size && cache.time == time)
        return cache.image;
    auto image = std::make_shared<const bdlkey::KeyTableImage>(bdlkey::readKeyTable(path));
    // When size or time could not be read, a null image is stored, so the next call reads the file
    // again instead of trusting an entry it cannot compare.
    cache = {path, ec ? 0 : size, time, ec ? nullptr : image};
    return image;
}

// Expects FOR, a command name, the TYPE keyword where the command has several types, and then the
// keywords with their new defaults. An error before the keywords are read leaves the default
// arrays as they were.
void SETDFT(ParsekContext& ctx)
{
    auto& c = ctx.reader.card;
    GETTOKEN(ctx);
    if (c.endCmd) {
        DIAGMSG1(ctx, Msg1::InsufficientData);
        return;
    }
    if (tokenText(ctx, 16) != "FOR             ") {
        DIAGMSG1(ctx, Msg1::ForNotFirstKeyword);
        SKIPCMD(ctx);
        return;
    }
    GETTOKEN(ctx);
    if (c.endCmd) {
        DIAGMSG1(ctx, Msg1::InsufficientData);
        return;
    }
    std::int32_t kind = commandNamed(ctx);
    if (kind == 0) {
        DIAGMSG1(ctx, Msg1::UnknownCommand);
        SKIPCMD(ctx);
        return;
    }
    // A negative capacity refers to another command whose defaults are changed instead: -12 leads
    // to kind 12. This has to come before the command row is fetched and checked below.
    if (ctx.command(kind).capacity() < 0) {
        kind = -ctx.command(kind).capacity();
        DIAGMSG2(ctx, Msg2::DefaultsAlsoChanged, ctx.commandName(kind));
    }
    const auto cmd = ctx.command(kind);
    if (kind == kTypelessKind || cmd.firstComponent() == 0 || cmd.keywordsPerSet() <= 0 || cmd.firstKeywordRow() <= 0 ||
        setDefaultRefused(kind)) {
        DIAGMSG1(ctx, Msg1::SetDefaultNotAllowed);
        SKIPCMD(ctx);
        return;
    }
    const std::int32_t L = std::max(0, cmd.valueLength()), d = cmd.defaultLength();
    // The temporary arrays are placed at the next free position.
    STORECHK(ctx, 3 * L);
    // The three arrays take the words base + 1 to base + 3L: statuses, given values, effective
    // values. A given value that still holds kMarkRequired after reading was not entered, which
    // the copy loop relies on.
    const std::int32_t base = ctx.ia.nextFree();
    const ValueArrays arrays{base, L};
    for (std::int32_t i = 1; i <= L; ++i) {
        ctx.ia[base + i] = 0;
        ctx.ia[base + L + i] = kMarkRequired;
        ctx.ia[base + 2 * L + i] = kMarkRequired;
    }
    // Claimed before any keyword is read, so that lists placed at next-free during reading land
    // behind the arrays and not on them. SETDFT does not give the words back.
    ctx.ia.setNextFree(base + 3 * L);

    const std::int32_t typeFlag = cmd.typeCount();
    // A type count of 2 or more in size means separate defaults for each type; below -1 each type
    // has its own keyword rows as well.
    const std::int32_t types = std::abs(typeFlag) >= 2 ? std::abs(typeFlag) : 1;
    std::int32_t type = 1, firstIndex = 1;
    KeywordSet keys{cmd.firstKeywordRow(), cmd.keywordsPerSet()};
    if (types > 1) {
        // Value 1 is then TYPE itself, which selects the arrays to change and is not stored as a
        // default.
        firstIndex = 2;
        GETTOKEN(ctx);
        if (tokenText(ctx, 16) != "TYPE            ") {
            // Without TYPE the token is handed back for CMDKEYS to read as an ordinary keyword,
            // and type 1 is changed.
            TOKBACK(ctx);
            const KeywordRec first = keywordRec(ctx, keys.firstRow);
            std::array<Word, 4> name{kBlankWord, kBlankWord, kBlankWord, kBlankWord};
            if (first.valid())
                std::copy_n(first.name().begin(), 4, name.begin());
            DIAGMSG2(ctx, Msg2::NoInput, name);
        } else {
            TOKBACK(ctx);
            std::int32_t items = 0;
            KEYVALUE(ctx, keys, arrays, items);
            const Word given = ctx.ia[arrays.valuePos(1)];
            // The value given for TYPE is a symbol number. It is checked against the filled symbol
            // rows before its ordinal is used, and the ordinal is clamped so that the default
            // arrays are not indexed past the last type.
            if (VALSET(given) && given >= 1 && given <= ctx.tables.symbolControl[0])
                type = std::clamp<std::int32_t>(symbolRec(ctx, given).ordinal(), 1, types);
        }
        // With 12 keywords a set and a first row of 100, type 3 starts at row 124.
        if (typeFlag < -1)
            keys.firstRow += (type - 1) * keys.count;
    }
    ctx.reader.current.kind = kind;
    ctx.reader.current.component = type;
    ctx.reader.current.typeCode = type;
    CMDKEYS(ctx, 0, keys, arrays);

    const KeywordRec first = keywordRec(ctx, keys.firstRow);
    // The temporary arrays count from 1, while the default arrays count from the position of the
    // set's first keyword: with origin 21, value 3 goes to word 23.
    const std::int32_t origin = first.valid() ? first.position() : 1;
    for (std::int32_t i = firstIndex; i <= L; ++i) {
        const std::int32_t p = origin + i - 1;
        const Word value = ctx.ia[arrays.valuePos(i)];
        if (value == kMarkRequired || p < 1 || p > d)
            continue;
        const std::int32_t a3 = defaultWord(ctx, kind, type, 3, p);
        // A default word marked unused, or one outside the work array, is left alone even if a
        // value was given for it.
        if (!ctx.ia.contains(a3) || ctx.ia[a3] == kMarkUnused)
            continue;
        const std::int32_t a2 = defaultWord(ctx, kind, type, 2, p);
        ctx.ia[a3] = value;
        ctx.ia[a2] = BITSPUT(1, 5, 7, ctx.ia[a2]);
        // DFTFILE sets mode 2. The value then replaces the ordinary default in arrays 0 and 1 too,
        // not just the user default in arrays 2 and 3.
        if (ctx.reader.current.readingMode == 2) {
            const std::int32_t a1 = defaultWord(ctx, kind, type, 1, p), a0 = defaultWord(ctx, kind, type, 0, p);
            ctx.ia[a2] = BITSPUT(1, 5, 1, ctx.ia[a2]);
            ctx.ia[a1] = value;
            ctx.ia[a0] = BITSPUT(1, 5, 1, ctx.ia[a0]);
        }
    }
}

// A missing or empty defaults file is no error: the stream is closed and the tables stay as they
// are.
void DFTFILE(ParsekContext& ctx)
{
    ctx.tables.symbolControl[2] = ctx.tables.symbolControl[0];
    // Cleared first, so that the test at the end sees only a request made while this file was
    // read.
    ctx.run.tableDumpRequested = false;
    const std::string name = ctx.reader.names.keywordDir + "BDLDFT.DAT";
    StreamFile* file = ctx.reader.streams.open(kStreamDefaults, name, OpenMode::ReadExisting);
    std::error_code ec;
    // The size call comes before the test of ec, because it is the call that sets it; a failed
    // call returns a nonzero size.
    if (!file || std::filesystem::file_size(name, ec) == 0 || ec) {
        ctx.reader.streams.close(kStreamDefaults);
        return;
    }
    file->rewind();
    const CardBuffer savedCard = ctx.reader.card;
    const std::int32_t savedUnit = ctx.reader.card.inUnit;
    const bool savedEcho = ctx.reader.diag.echoOff;
    const CurrentCommand savedCurrent = ctx.reader.current;
    ctx.reader.diag.echoOff = true;
    ctx.reader.card.inUnit = kStreamDefaults;
    // The cast replaces only the CardBuffer part of the card state. The reader then starts on a
    // card with a single blank, so nothing left over from the interrupted card is taken for a
    // defaults command.
    static_cast<CardBuffer&>(ctx.reader.card) = CardBuffer{};
    ctx.reader.card.cfirst = 1;
    ctx.reader.card.last = 1;
    ctx.reader.card.pos = 1;
    ctx.reader.card.lineNo = 0;
    ctx.reader.card.kard[1] = ' ';

    const std::int32_t c = ctx.ia.nextFree();
    bool setDefaultSeen = false;
    for (;;) {
        const CommandHead head = CMDHEAD(ctx);
        // A command that was read as the input ran out is still carried out; the test after the
        // switch then ends the loop.
        if (ctx.reader.card.eofSeen && head.processingClass == 0)
            break;
        ctx.reader.current = CurrentCommand{head.kind, head.component, 0, 1, 0, 0};
        bool end = false;
        switch (head.processingClass) {
        case 0:
            break;
        case 18:
            // Must follow the rebuilding of the current command above, which would overwrite the
            // mode.
            ctx.reader.current.readingMode = 2;
            setDefaultSeen = true;
            SETDFT(ctx);
            break;
        case 20:
            end = true;
            break;
        case 21:
            PARAMDEF(ctx);
            break;
        case 28:
            DIAGOPTS(ctx);
            break;
        case 31:
            KEYLIST(ctx);
            break;
        case 32:
            TABDUMP(ctx);
            break;
        default:
            DIAGMSG1(ctx, Msg1::IllegalCommandZef2DefaultLibrary);
            SKIPCMD(ctx);
            break;
        }
        if (end || ctx.reader.card.eofSeen)
            break;
    }
    static_cast<void>(setDefaultSeen);
    static_cast<CardBuffer&>(ctx.reader.card) = savedCard;
    ctx.reader.card.inUnit = savedUnit;
    ctx.reader.diag.echoOff = savedEcho;
    ctx.reader.current = savedCurrent;
    // Repeated because the commands just read may have entered symbols.
    ctx.tables.symbolControl[2] = ctx.tables.symbolControl[0];
    ctx.reader.streams.close(kStreamDefaults);
    const std::int32_t d = ctx.ia.nextFree();
    // A new file needs the dump request, some storage taken since c, and no aborting error. A
    // set-default command with L = 20 already moves next-free by 60 words.
    if (ctx.run.tableDumpRequested && c != d && ctx.reader.diag.abortCount == 0)
        writeNewKeyFile(ctx, c, d, d);
}

} // namespace parsek
