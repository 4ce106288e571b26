// The component library index: units, entry limits, the user library first,
// names the default tables use, and the positioning on an entry.
#include "control/Library.h"
#include "control/Diagnostics.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace parsek {
namespace {

// Checks how LIBLOAD indexes a standard and a user library and links symbols to their entries, and
// how LIBSEEK and libraryAdvance keep the place in a library file. Two helpers build small library
// texts, the fixture fills four command rows by hand, and files() puts both texts on disk and
// opens them as streams. A test that needs symbols sets symbolControl first and then calls
// symbol(), which counts up from it. Faults are judged by FatalStop and by the text left in the
// listing.
std::string entryLine(const std::string& name, const std::string& command)
{
    const std::string entry = test::libraryEntry(name, command, "");
    return entry.substr(0, entry.find('\n'));
}

std::string library(const std::string& units, const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::ostringstream out;
    out << "$LIBRARY-NAME Test Library\n$UNITS " << units << "\n$ a comment line\n";
    for (const auto& [name, command] : entries)
        out << test::libraryEntry(name, command, "   THICKNESS = 0.5");
    return out.str();
}

class Library : public ::testing::Test
{
protected:
    Library() : ctx(100000)
    {
        ctx.setHost(&host);
        ctx.reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
        command(1, "MATERIAL", 20);
        command(2, "LAYERS", 19);
        command(3, "SCHEDULE", 11);
        command(4, "SCHEDULE-QV", 0);
        ctx.commandRow(4).capacity() = -3; // an alias of SCHEDULE
        ctx.block.words[262] = 4;
    }

    // Each kind gets the same value length, 7, which the first test expects back in reportLimits
    // and as the default for the extra words.
    void command(int kind, const std::string& name, std::int32_t kindCode)
    {
        packText(name, ctx.commandRow(kind).name());
        ctx.commandRow(kind).kindCode() = kindCode;
        ctx.commandRow(kind).valueLength() = 7;
    }

    // Each ofstream is a temporary that closes at the end of its statement, so the text is on disk
    // before the stream is opened for reading. A further call replaces both libraries, which the
    // fault cases rely on.
    void files(const std::string& standard, const std::string& user)
    {
        std::ofstream(dir.path() / "lib.dat") << standard;
        std::ofstream(dir.path() / "user.dat") << user;
        ctx.reader.streams.open(kStreamLibrary, dir / "lib.dat", OpenMode::ReadExisting);
        ctx.reader.streams.open(kStreamUserLibrary, dir / "user.dat", OpenMode::ReadExisting);
    }

    std::string listing() { return test::listingText(ctx, dir.path() / "list.txt"); }

    // Raises the count in symbolControl[0] before using it, so the first symbol after a reset to 0
    // is row 1. The name goes into the work array at the symbol's grid position, apart from the
    // row that takes word12.
    std::int32_t symbol(const std::string& name, std::int32_t word12)
    {
        std::array<Word, 8> words{};
        packText(name, words);
        const std::int32_t s = ++ctx.tables.symbolControl[0];
        symbolRow(ctx, s).ordinal() = word12;
        std::copy(words.begin(), words.end(), ctx.ia.span(gridPosition(s), 8).begin());
        return s;
    }

    static std::vector<Word> name(const std::string& text)
    {
        std::vector<Word> w(8);
        packText(text, w);
        return w;
    }

    test::ScratchDir dir;
    // Declared before ctx, which is given its address: members are destroyed in reverse order, so
    // the host outlives the context.
    test::RecordingHost host;
    ParsekContext ctx;
};

TEST_F(Library, IndexesBothFilesAndTheUserEntryWins)
{
    files(library("ENGLISH", {{"Brick", "MATERIAL"}, {"Wall 1", "LAYERS"}, {"Office Occ", "SCHEDULE-QV"}}),
        library("ENGLISH", {{"Wall 1", "LAYERS"}}));
    ctx.tables.symbolControl = {0, 100, 0};
    ctx.run.wallParamsLength = 40; // left by an earlier run
    const std::int32_t wall = symbol("Wall 1", -777);
    const std::int32_t brick = symbol("Brick", -777);
    LIBLOAD(ctx);

    const LibraryIndex& standard = ctx.run.libraries.standard;
    ASSERT_EQ(standard.count, 3);
    // Rows: name, kind code of the command (an alias takes its target's), line.
    EXPECT_EQ(standard.rows[8], 20);
    EXPECT_EQ(standard.rows[9], 4);
    // A row is ten words, so 10 + 9 is the line word of the second entry, Wall 1.
    EXPECT_EQ(standard.rows[10 + 9], 7);
    // SCHEDULE-QV has kind code 0 of its own; its capacity of -3 leads to command 3, whose code is
    // 11.
    EXPECT_EQ(standard.rows[20 + 8], 11);
    EXPECT_EQ(ctx.tables.libraryIndex[0], 3); // published for the host

    EXPECT_EQ(symbolRec(ctx, wall).ordinal(), 0);
    // A link is file * kLibraryLinkBase + entry number. Wall 1 is entry 2 of the standard file but
    // entry 1 of the user file, so the link must carry the user file's number as well as its code.
    EXPECT_EQ(symbolRec(ctx, wall).libraryLink(), kLibraryUser * kLibraryLinkBase + 1);
    EXPECT_EQ(symbolRec(ctx, brick).libraryLink(), kLibraryDefault * kLibraryLinkBase + 1);
    EXPECT_EQ(ctx.tables.libLink[0], 2);
    EXPECT_EQ(ctx.tables.libLink[2 + 8], kLibraryUser);
    // Slots follow the order of the symbols: Wall 1 was added first and has slot 1, Brick has slot
    // 2.
    EXPECT_EQ(symbolRec(ctx, brick).librarySlot(), 2);
    EXPECT_EQ(ctx.tables.reportLimits[0], 7);
    EXPECT_EQ(ctx.command(1).extraWords(), 7); // extra words default to L
    EXPECT_EQ(ctx.run.wallParamsLength, 0);
    EXPECT_EQ(ctx.reader.diag.abortCount, 0) << listing();
}

TEST_F(Library, FaultsStopTheRun)
{
    struct Case
    {
        std::string standard;
        std::string user;
        int units;
        const char* expected;
    };
    const Case cases[] = {
        {library("METRIC", {{"Brick", "MATERIAL"}}), "", 0, "LIBRARY UNITS do not match INPUT UNITS"},
        {library("ENGLISH", {{"Brick", "MATERIAL"}}), "", 1, "LIBRARY UNITS do not match INPUT UNITS"},
        {library("WHATEVER", {{"Brick", "MATERIAL"}}), "", 0, "LIBRARY does not begin with UNITS record"},
        {library("ENGLISH", {}), "", 0, "DEFAULT LIBRARY has no entries"},
        {"", "", 0, "DEFAULT LIBRARY has no entries"},
        {library("ENGLISH", {{"Brick", "MASONRY"}}), "", 0, "Illegal entry MASONRY"},
        {library("ENGLISH", {{"Brick", "MATERIAL"}}), library("METRIC", {{"X", "MATERIAL"}}), 0,
            "LIBRARY UNITS do not match INPUT UNITS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Several cases expect the same message, so the listing starts empty for each; text left
        // from an earlier case could otherwise satisfy the search.
        ctx.reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
        ctx.tables.unitSystem[0] = c.units;
        files(c.standard, c.user);
        EXPECT_THROW(LIBLOAD(ctx), FatalStop);
        EXPECT_NE(listing().find(c.expected), std::string::npos) << listing();
    }
    // Every illegal command name is reported, with its line, and the index
    // goes on past each one.
    ctx.reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
    ctx.tables.unitSystem[0] = 0;
    files(library("ENGLISH", {{"A", "MASONRY"}, {"B", "MATERIAL"}, {"C", "TIMBER"}}), "");
    EXPECT_THROW(LIBLOAD(ctx), FatalStop);
    EXPECT_NE(listing().find("Illegal entry MASONRY"), std::string::npos) << listing();
    EXPECT_NE(listing().find("Illegal entry TIMBER"), std::string::npos) << listing();
    // A and C name illegal commands but still take their rows, so the count is 3 and not 1.
    EXPECT_EQ(ctx.run.libraries.standard.count, 3);

    // A metric library is right for metric input.
    ctx.tables.unitSystem[0] = 1;
    files(library("METRIC", {{"Brick", "MATERIAL"}}), "");
    EXPECT_NO_THROW(LIBLOAD(ctx));
}

TEST_F(Library, NameTheTablesUseMustExist)
{
    files(library("ENGLISH", {{"Brick", "MATERIAL"}}), "");
    ctx.tables.symbolControl = {0, 100, 0};
    // A symbol starts at -777, the value that turns to 0 in the first test once a library has the
    // name. The file here holds only Brick.
    symbol("Missing One", -777);
    symbol("Missing Two", -777);
    EXPECT_THROW(LIBLOAD(ctx), FatalStop);
    const std::string text = listing();
    EXPECT_NE(text.find("Missing One"), std::string::npos);
    EXPECT_NE(text.find("Missing Two"), std::string::npos); // every missing name is reported
}

TEST_F(Library, EntryPastTheMaximum)
{
    std::vector<std::pair<std::string, std::string>> entries;
    // One entry more than the maximum, M1 to M3001, each with its own name so that duplicates play
    // no part.
    for (int i = 1; i <= kLibraryMaxEntries + 1; ++i)
        entries.emplace_back("M" + std::to_string(i), "MATERIAL");
    files(library("ENGLISH", entries), "");
    EXPECT_THROW(LIBLOAD(ctx), FatalStop);
    const std::string text = listing();
    EXPECT_NE(text.find("Num of LIBRARY entries exceeds maximum"), std::string::npos);
    // The limit is spelled out as a number, so a change of kLibraryMaxEntries needs a change here
    // too.
    EXPECT_NE(text.find(" MAX= 3000"), std::string::npos);
}

TEST_F(Library, BackwardSeekRewindsAndCountsFromLineOne)
{
    files(library("ENGLISH", {{"A", "MATERIAL"}, {"B", "MATERIAL"}, {"C", "MATERIAL"}}), "");
    LIBLOAD(ctx);
    StreamFile* file = ctx.reader.streams.get(kStreamLibrary);
    // Reads one entry up to the line with its closing "..", then tells libraryAdvance how many
    // lines that took. The line counter depends on this report: without it the next LIBSEEK would
    // reckon from the wrong line.
    const auto readEntry = [&](std::int32_t entry) {
        std::string line, first;
        std::int32_t lines = 0;
        while (file->readLine(line)) {
            if (lines++ == 0)
                first = line;
            if (line.find("..") != std::string::npos)
                break;
        }
        libraryAdvance(ctx, kLibraryDefault, entry, lines);
        return first;
    };
    // Entries begin on lines 4, 7 and 10.
    EXPECT_EQ(LIBSEEK(ctx, kLibraryDefault, 2), 6);
    // LIBSEEK has already moved the file. Its 6 counts the lines it skipped, not lines left for
    // the caller to skip, so B is read at once.
    EXPECT_EQ(readEntry(2), entryLine("B", "MATERIAL"));
    EXPECT_EQ(ctx.run.libraries.standard.lineCounter, 9);
    EXPECT_EQ(LIBSEEK(ctx, kLibraryDefault, 3), 0); // forward: nothing to skip
    EXPECT_EQ(readEntry(3), entryLine("C", "MATERIAL"));
    EXPECT_EQ(LIBSEEK(ctx, kLibraryDefault, 1), 3); // backward: lines 1-3 again
    EXPECT_EQ(readEntry(1), entryLine("A", "MATERIAL"));
    EXPECT_EQ(ctx.run.libraries.standard.lineCounter, 6);
}

TEST_F(Library, FetchedEntryListFull)
{
    // The list is made to look full by its count word alone. Unlike an overflow of the index, this
    // does not throw: libLinkAdd lists the message and returns 0, so the result has to be tested.
    ctx.tables.libLink[0] = kLibLinkCapacity;
    EXPECT_EQ(libLinkAdd(ctx, name("X"), 0, 5), 0);
    EXPECT_NE(listing().find("Num of LIBRARY entries exceeds maximum"), std::string::npos);
}

} // namespace
} // namespace parsek
