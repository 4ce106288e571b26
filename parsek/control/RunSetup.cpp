#include "control/RunSetup.h"

#include "bdlfile/KeyTableFile.h"
#include "control/DefaultFunctions.h"
#include "control/Defaults.h"
#include "control/Diagnostics.h"
#include "control/Library.h"
#include "control/MainRoutine.h"
#include "control/Pending.h"
#include "control/Storage.h"
#include "control/Tables.h"
#include "control/UserDefaults.h"

#include "common/FileFunctions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace parsek {

namespace {

constexpr std::string_view kParsekOut = "Parsek.OUT";
constexpr std::string_view kNoUserLibrary = "USER LIBRARY FILE NAME WAS NOT SPECIFIED";
// Not an errno value: the input opened but holds nothing but NUL bytes.
constexpr int kDamagedInput = -1;

// Text of block words first.. with count words (at most maxWords), 4 characters a word.
// A name text of the pointer block. The host's word count is cut to the
// words the block has for the name; a count outside them is noted in
// `faults` (the name is read from the words there are).
std::string blockText(const BDLPointerBlock& block, int countWord, int first, int maxWords, std::string_view what,
    std::vector<std::string>& faults)
{
    const int given = block.words[countWord];
    const int count = std::clamp(given, 0, maxWords);
    if (count != given)
        faults.push_back("The host gave " + std::to_string(given) + " words (pointer-block word " +
            std::to_string(countWord) + ") for the " + std::string(what) + ", which has " + std::to_string(maxWords) +
            " words at most: " + std::to_string(count) + " words were read.");
    return unpackText(
        WordsIn(block.words + first, static_cast<std::size_t>(count)), static_cast<std::size_t>(count) * 4);
}

std::string trimmed(std::string s)
{
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

bool metricInput(const ParsekContext& ctx) { return ctx.tables.unitSystem[0] != 0; }

std::string keywordFileName(const ParsekContext& ctx)
{
    return trimmed(ctx.reader.names.keywordDir + (metricInput(ctx) ? "BDLKEYm.BIN" : "BDLKEY.BIN"));
}

// Opens a stream for the set-up; remembers the name and, on failure, why.
bool openFor(ParsekContext& ctx, int stream, const std::string& name, OpenMode mode)
{
    ctx.reader.names.opening = name;
    ctx.reader.names.openingError = 0;
    if (ctx.reader.streams.open(stream, name, mode))
        return true;
    ctx.reader.names.openingError = errno;
    return false;
}

// Why the file of the last failed open cannot serve, in the listing's words
// and the box's.
std::pair<std::string, std::string> openFailureReason(int error)
{
    switch (error) {
    case EISDIR:
        return {" It is a folder, not a file. Correct this and retry.",
            "It is a folder, not a file.  Please correct this problem and retry"};
    case ENODEV:
        return {" It is a device or a pipe, not a file. Correct this and retry.",
            "It is a device or a pipe, not a file.  Please correct this problem and retry"};
    case kDamagedInput:
        return {" It is damaged: it holds only NUL bytes. Correct this and retry.",
            "It is damaged: it holds only NUL bytes.  Please correct this problem and retry"};
    default:
        return {" It does not exist or is in use. Correct this and retry.",
            "It does not exist or is in use.  Please correct this problem and retry"};
    }
}

// Whether `a` and `b` name one file: the same path, or (both existing) the
// same file reached through a link or another spelling.
bool sameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    if (fs::path(a).lexically_normal() == fs::path(b).lexically_normal())
        return true;
    std::error_code error;
    return fs::equivalent(a, b, error) && !error;
}

int setupFailed(ParsekContext& ctx)
{
    const std::string& name = ctx.reader.names.opening;
    const auto [listingReason, boxReason] = openFailureReason(ctx.reader.names.openingError);
    listingRecord(ctx, " ERROR: Cannot open a required file: ");
    listingRecord(ctx, " " + name);
    listingRecord(ctx, listingReason);
    // Shown whatever the host's quiet word says: without its files the
    // processor can do nothing, and the host must learn why.
    MSGBOX(ctx, "ERROR: Cannot open a required file \n\r\n\r" + name + "\n\r\n\r" + boxReason,
        "ZEF-2.2 BDL Server - SETUP", kBoxOkError);
    return -1;
}

[[noreturn]] void keyFileDamaged(ParsekContext& ctx, const std::string& problem)
{
    listingRecord(ctx, " ERROR: The keyword table file is damaged: ");
    listingRecord(ctx, " " + keywordFileName(ctx));
    listingRecord(ctx, " " + problem);
    FATALSTOP(ctx);
}

[[noreturn]] void keyFileDamaged(ParsekContext& ctx, int record, const std::string& problem)
{
    keyFileDamaged(ctx, "Record " + std::to_string(record) + ": " + problem);
}

// Copies a run of key-file words into the work array at 1-based first..last.
void placeWords(ParsekContext& ctx, WordsIn from, std::int64_t first, std::int64_t last, int record)
{
    const std::int64_t n = last - first + 1;
    if (n < 0 || static_cast<std::size_t>(n) != from.size())
        keyFileDamaged(ctx, record,
            "it holds " + std::to_string(from.size()) + " words for positions " + std::to_string(first) + " to " +
                std::to_string(last));
    if (n == 0)
        return;
    if (!ctx.ia.contains(first, n))
        keyFileDamaged(ctx, record,
            "positions " + std::to_string(first) + " to " + std::to_string(last) + " lie outside the work array");
    std::copy(
        from.begin(), from.end(), ctx.ia.span(static_cast<std::int32_t>(first), static_cast<std::int32_t>(n)).begin());
}

struct LostFile
{
    std::string name;
    int error;
};

std::string writeFailureReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "The disk is full.";
    case EFBIG:
        return "The file has reached the largest size allowed.";
    default:
        return std::string("The write failed: ") + std::strerror(error) + ".";
    }
}

// Tells of files that lost data wherever the user looks: the listing and the
// log while they still work, the host's log and a box.
void reportLostFiles(ParsekContext& ctx, const std::vector<LostFile>& lost)
{
    std::string boxText = "ERROR: Cannot write a file of this run \n\r";
    for (const LostFile& file : lost) {
        const std::string reason = writeFailureReason(file.error);
        listingRecord(ctx, " ERROR: Cannot write the file: ");
        listingRecord(ctx, " " + file.name);
        listingRecord(ctx, " " + reason + " It was left as it was before this run.");
        logLine(ctx, "*** CANNOT WRITE " + file.name + ": " + reason);
        ctx.host().log("cannot write " + file.name + ": " + reason);
        boxText += "\n\r" + file.name + "\n\r" + reason + "\n\r";
    }
    MSGBOX(ctx, boxText + "\n\rThe file was left as it was before this run.", "ZEF-2.2 BDL Server", kBoxOkError);
}

} // namespace

int RUNSETUP(ParsekContext& ctx, SetupMode mode)
{
    const int m = static_cast<int>(mode);
    auto& n = ctx.reader.names;
    const auto& b = ctx.block;
    std::vector<std::string> nameFaults;
    n.projectDir = blockText(b, kProjectDirCountWord, kProjectDirWord, kPathTextWords, "project directory", nameFaults);
    n.keywordDir = blockText(b, kKeywordDirCountWord, kKeywordDirWord, kPathTextWords, "keyword directory", nameFaults);
    n.inputName = blockText(b, kInputNameCountWord, kInputNameWord, kPathTextWords, "input file name", nameFaults);
    n.userLibrary =
        blockText(b, kUserLibraryCountWord, kUserLibraryWord, kUserLibraryWords, "user library name", nameFaults);
    for (const std::string& fault : nameFaults)
        ctx.host().log(fault);
    const std::size_t dot = n.inputName.find('.');
    n.prefix = dot == std::string::npos ? n.inputName : n.inputName.substr(0, dot + 1);
    const bool hasDot = dot != std::string::npos;
    const std::string keyFile = keywordFileName(ctx);

    // The BDL listing. A new run first leaves a pointer line in Parsek.OUT.
    const std::string parsekOut = trimmed(n.projectDir + std::string(kParsekOut));
    const std::string input = trimmed(n.projectDir + n.inputName);
    const std::string listingName = hasDot ? trimmed(n.projectDir + n.prefix + "BDL") : parsekOut;

    // An input named as a file the run writes ("X.BDL" is its own listing,
    // "X.STD" its simulation data) would be replaced by that file: refused
    // before anything is opened, told in Parsek.OUT and a box.
    const std::pair<std::string, const char*> written[] = {{parsekOut, "output details file"},
        {listingName, "BDL listing"}, {trimmed(n.projectDir + n.prefix + "STD"), "simulation data file"},
        {trimmed(n.projectDir + n.prefix + "CTL"), "control file"},
        {trimmed(n.projectDir + n.prefix + "LOG"), "log file"}};
    for (const auto& [file, what] : written) {
        if (!sameFile(input, file))
            continue;
        const std::string why = std::string(" It is also the name of the run's ") + what +
            ", which would replace it. Give the input another name and retry.";
        if (!sameFile(input, parsekOut) && openFor(ctx, kStreamListing, parsekOut, OpenMode::Append)) {
            listingRecord(ctx, " ERROR: Cannot read the input file: ");
            listingRecord(ctx, " " + input);
            listingRecord(ctx, why);
        }
        MSGBOX(ctx, "ERROR: Cannot read the input file \n\r\n\r" + input + "\n\r\n\r" + why.substr(1),
            "ZEF-2.2 BDL Server - SETUP", kBoxOkError);
        return -1;
    }
    if (m > 0) {
        if (!openFor(ctx, kStreamListing, parsekOut, OpenMode::Append))
            return setupFailed(ctx);
    } else {
        if (!openFor(ctx, kStreamListing, parsekOut, OpenMode::Truncate))
            return setupFailed(ctx);
        listingRecord(ctx, " Parsek.out contains ZEF-2.2 BDL output details");
        // Moved into place with the run's other files, when they are closed.
        if (const int error = ctx.reader.streams.hold(kStreamListing); error != 0) {
            reportLostFiles(ctx, {{parsekOut, error}});
            return -1;
        }
        if (!openFor(ctx, kStreamListing, listingName, OpenMode::Truncate))
            return setupFailed(ctx);
    }
    for (const std::string& fault : nameFaults)
        listingRecord(ctx, " *** " + fault);

    const OpenMode inputMode = (m == 0 || m == 1) ? OpenMode::ReadExisting : OpenMode::ReadOrCreate;
    if (!openFor(ctx, kStreamInput, input, inputMode))
        return setupFailed(ctx);
    // A file that was allocated but never written would read as an empty building.
    if (talvane::common::IsAllNulFile(input)) {
        ctx.reader.names.openingError = kDamagedInput;
        return setupFailed(ctx);
    }

    if (trimmed(n.userLibrary).empty()) {
        n.opening = std::string(kNoUserLibrary);
        return setupFailed(ctx);
    }
    if (!openFor(ctx, kStreamUserLibrary, trimmed(n.userLibrary), OpenMode::ReadOrCreate))
        return setupFailed(ctx);
    if (!openFor(ctx, kStreamStandardData, trimmed(n.projectDir + n.prefix + "STD"), OpenMode::ReadWrite))
        return setupFailed(ctx);
    if (!openFor(ctx, kStreamControl, trimmed(n.projectDir + n.prefix + "CTL"), OpenMode::ReadWrite))
        return setupFailed(ctx);
    const std::string library = trimmed(n.keywordDir + (metricInput(ctx) ? "ZAZUVIm.DAT" : "ZAZUVI.DAT"));
    // The default library is installed with the program: a missing one is
    // reported, never made empty in the keyword folder.
    if (!openFor(ctx, kStreamLibrary, library, OpenMode::ReadExisting))
        return setupFailed(ctx);
    ctx.run.libraryFetchCounters.fill(0);
    if (!openFor(ctx, kStreamLog, trimmed(n.projectDir + n.prefix + "LOG"), OpenMode::ReadWrite))
        return setupFailed(ctx);

    if (m <= 1) {
        if (!openFor(ctx, kStreamKeyword, keyFile, OpenMode::ReadExisting))
            return setupFailed(ctx);
        ctx.reader.streams.close(kStreamKeyword);
    }
    if (m < 1) {
        if (!openFor(ctx, kStreamKeyword, keyFile, OpenMode::ReadExisting))
            return setupFailed(ctx);
        BDLMAIN(ctx, 0);
        ctx.reader.streams.close(kStreamKeyword);
        ctx.block.words[kDefaultsStateWord] = ctx.run.defaultsState[0];
        ctx.block.words[kDefaultsUnitsWord] = ctx.run.defaultsState[1];
        if (ctx.tables.unitSystem[0] != ctx.run.heldUnitSystem) {
            auto half = ctx.tables.unitNames.begin() + kUnitClasses * 4;
            std::swap_ranges(ctx.tables.unitNames.begin(), half, half);
            ctx.run.heldUnitSystem = ctx.tables.unitSystem[0];
        }
        ctx.run.tablesLoaded = true;
        ctx.run.keyImageLoaded = false;
    }
    return 0;
}

void KEYLOAD(ParsekContext& ctx)
{
    if (ctx.run.keyImageLoaded)
        return;
    StreamFile* file = ctx.reader.streams.open(kStreamKeyword, keywordFileName(ctx), OpenMode::ReadExisting);
    if (!file) {
        ctx.reader.names.opening = keywordFileName(ctx);
        listingRecord(ctx, " ERROR: Cannot open a required file: ");
        listingRecord(ctx, " " + ctx.reader.names.opening);
        FATALSTOP(ctx);
    }
    ctx.reader.streams.close(kStreamKeyword);
    // The file is read and checked whole by the one reader of its format, so
    // the processor and the keyword lookup library accept and refuse the same
    // files; nothing of a damaged file reaches the tables.
    std::shared_ptr<const bdlkey::KeyTableImage> held;
    try {
        held = loadKeyImage(ctx, keywordFileName(ctx));
    } catch (const bdlkey::KeyTableError& error) {
        std::string problem = error.what();
        if (problem.rfind(error.file() + ": ", 0) == 0)
            problem.erase(0, error.file().size() + 2);
        keyFileDamaged(ctx, problem[0] == 'b' ? "B" + problem.substr(1) : problem);
    }

    const bdlkey::KeyTableImage& image = *held;
    ctx.caches.keyImage = held;
    RUNRESET(ctx, 0);
    // Default functions compiled from this image count their constants afresh.
    resetDefaultFunctions(ctx);

    const bdlkey::Lengths& lengths = image.lengths;
    const std::int32_t n1 = lengths.symbolRows, n3 = lengths.commands, e = lengths.lastFilled;
    if (n3 > kMaxCommands || e >= ctx.ia.size())
        keyFileDamaged(ctx, 2,
            "its counts (" + std::to_string(n1) + " symbols, " + std::to_string(n3) + " commands, end " +
                std::to_string(e) + ") do not fit the tables");
    STORECHK(ctx, e + 1000);

    const WordsIn all(image.tables);
    const std::int64_t symbolWords = static_cast<std::int64_t>(lengths.symbolWords());
    placeWords(ctx, all.first(lengths.symbolWords()), 1, symbolWords, 3);
    if (lengths.keywordRows() > 0)
        placeWords(ctx, all.subspan(lengths.symbolWords(), lengths.keywordWords()), gridPosition(lengths.keywordLower),
            static_cast<std::int64_t>(kGridRowWords) * lengths.keywordUpper, 3);
    std::fill(ctx.tables.commandTable.begin(), ctx.tables.commandTable.end(), 0);
    const WordsIn commandRows = all.last(lengths.commandWords());
    std::copy(commandRows.begin(), commandRows.end(), ctx.tables.commandTable.begin());

    const std::int32_t a = lengths.defaultsFirst, b = lengths.defaultsLast, c = lengths.exprFirst, d = lengths.exprLast;
    placeWords(ctx, image.defaults, a, b, 4);
    if (c != 0)
        placeWords(ctx, image.expressions, c, d, 5);

    ctx.tables.symbolControl = {n1, lengths.symbolCapacity, n1};
    if (ctx.tables.unitSystem[0] != lengths.units)
        KEYUNITS(ctx, lengths.units);
    ctx.ia.setNextFree(e);
    ctx.ia[e + 1] = 0;
    // The library index resolves its entries' command names in the new table.
    ctx.block.words[kBlockCommandCountWord] = n3;
    LIBLOAD(ctx);
    SYSPRESET(ctx);
    PLTPRESET(ctx);
    ECOPRESET(ctx);
    ctx.run.programVariant = 1;
    ctx.block.words[kBlockCommandCountWord] = n3;
    DFTFILE(ctx);
    ctx.run.keyImageLoaded = true;
}

bool closeRunFiles(ParsekContext& ctx)
{
    std::vector<LostFile> lost;
    const auto closeStream = [&](int stream) {
        if (StreamFile* file = ctx.reader.streams.get(stream)) {
            std::string name = file->path().string();
            // The folders are synced once, when every file has been moved.
            if (const int error = ctx.reader.streams.close(stream, talvane::common::FolderSync::Later); error != 0)
                lost.push_back({std::move(name), error});
        }
    };
    // One durable write for the run: every written file's write-back starts
    // now, together, and each close below then finds its file on disk.
    ctx.reader.streams.startWriteBack();
    ctx.reader.streams.closeHeld([&](const std::filesystem::path& path, int error) {
        lost.push_back({path.string(), error});
    });
    // The listing and the log go last, so they can still tell of another
    // file's loss. Include files and the re-read stream do not outlive the
    // export either.
    for (const int stream : {kStreamKeyword, kStreamLibrary, kStreamUserLibrary, kStreamStandardData, kStreamInput,
             kStreamControl, kStreamOther80, kStreamOther22})
        closeStream(stream);
    for (int stream = 0; stream < StreamTable::kMaxStream; ++stream)
        if (stream != kStreamListing && stream != kStreamLog)
            closeStream(stream);
    for (const int stream : {kStreamListing, kStreamLog})
        if (StreamFile* file = ctx.reader.streams.get(stream)) {
            file->flush();
            if (file->writeError() != 0)
                lost.push_back({file->path().string(), file->writeError()});
        }
    const std::size_t reported = lost.size();
    if (!lost.empty()) {
        reportLostFiles(ctx, lost);
        try {
            FATALSTOP(ctx);
        } catch (const FatalStop&) {
            // The export's result says the run failed.
        }
    }
    // A listing or log that fails only now can tell nobody but the host.
    closeStream(kStreamLog);
    closeStream(kStreamListing);
    if (lost.size() > reported) {
        // Drop those already told of, so each file is named once.
        std::vector<LostFile> late;
        for (std::size_t i = reported; i < lost.size(); ++i) {
            bool told = false;
            for (std::size_t j = 0; j < reported; ++j)
                told = told || lost[j].name == lost[i].name;
            if (!told)
                late.push_back(lost[i]);
        }
        if (!late.empty())
            reportLostFiles(ctx, late);
    }
    ctx.reader.streams.syncFolders();
    return lost.empty();
}

} // namespace parsek
