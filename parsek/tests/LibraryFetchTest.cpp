// LIKE and LIBRARY-ENTRY clauses and library fetches, read with the
// installed keyword table file and default library.
#include "bdl/BDLKeys.h"
#include "components/CommandReaders.h"
#include "components/TypeDispatch.h"
#include "control/CardReader.h"
#include "control/ComponentData.h"
#include "control/KeywordTables.h"
#include "control/Library.h"
#include "control/RunSetup.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>

namespace parsek {
namespace {

namespace fs = std::filesystem;

class Fetch : public ::testing::Test
{
protected:
    Fetch() : ctx(std::make_unique<ParsekContext>(12000000))
    {
        ctx->setHost(&host);
        ctx->reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
        ctx->reader.names.keywordDir = fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/";
    }

    // Loads the tables with the default library and the user library text.
    void load(const std::string& userLibrary)
    {
        std::ofstream(dir.path() / "user.lib") << userLibrary;
        ctx->reader.streams.open(kStreamLibrary, ctx->reader.names.keywordDir + "ZAZUVI.DAT", OpenMode::ReadExisting);
        ctx->reader.streams.open(kStreamUserLibrary, dir / "user.lib", OpenMode::ReadExisting);
        KEYLOAD(*ctx);
    }

    // Reads commands up to the end of the text, each read and processed.
    void read(const std::string& text)
    {
        std::ofstream(dir.path() / "in.inp") << text << "\n";
        ctx->reader.streams.open(kStreamInput, dir / "in.inp", OpenMode::ReadExisting);
        ctx->reader.card.eofSeen = false;
        ctx->run.runState = RunState::Reading;
        NEXTCARD(*ctx);
        while (!ctx->reader.card.eofSeen) {
            const CommandHead head = CMDHEAD(*ctx);
            if (ctx->reader.card.eofSeen || head.kind == 0 || head.processingClass == 0)
                continue;
            CMDREAD(*ctx, head.component, head.kind, 0);
            TYPEPROC(*ctx, head.component, head.kind, 0, TypeMode::DefaultAndCheck);
        }
    }

    std::string listing() { return test::listingText(*ctx, dir.path() / "list.txt"); }

    std::int32_t symbol(const std::string& name)
    {
        std::array<Word, kNameWords> w{};
        packText(name, w);
        return SYMFIND(*ctx, w);
    }

    test::ScratchDir dir;
    test::RecordingHost host;
    std::unique_ptr<ParsekContext> ctx;
};

std::string entry(const std::string& name, const std::string& command, const std::string& text)
{
    return test::libraryEntry(name, command, text);
}

TEST_F(Fetch, LikeAndLibraryEntryFaults)
{
    load("");
    struct Case
    {
        const char* input;
        const char* message;
    };
    const Case cases[] = {
        {"F1 = FLOOR LIKE NOPE ..", "SYMBOL PREVIOUSLY UNDEFINED"},
        {"M1 = MATERIAL THICKNESS = 1 ..\nF2 = FLOOR LIKE M1 ..", "REFERENCED ON LINE 2 AS A MATERIAL"},
        {"F3 = FLOOR LIKE F3 ..", "CANNOT LIKE SOMETHING TO ITSELF"},
        {"F4 = FLOOR LIKE ..", "INSUFFICIENT DATA"},
        {"C1 = CONSTRUCTION LIBRARY-ENTRY \"No Such Entry\" ..", "No Such Entry not found in LIBRARY"},
        {"C2 = CONSTRUCTION LIBRARY-ENTRY \"Steel Deck\" ..", "LIBRARY ENTRY IS NOT CORRECT TYPE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        ctx->reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
        read(c.input);
        EXPECT_NE(listing().find(c.message), std::string::npos) << listing();
    }
    // A LIKE with an error leaves the component without its LIKE link.
    EXPECT_EQ(componentRec(*ctx, ctx->command(bdl::Cmd::FLOOR).firstComponent()).liked(), 0);
}

// LIKE is known by its first four characters, EXCEPT only as the whole
// word; any other word is read as a keyword.
TEST_F(Fetch, LikeAndExceptAreKnownByTheirLeadingCharacters)
{
    load("");
    struct Case
    {
        const char* clause;
        bool liked;
        bool error;
    };
    const Case cases[] = {
        {"LIKE F0", true, false},
        {"LIKES F0", true, false},
        {"LIKE F0 EXCEPT AZIMUTH = 20", true, false},
        {"LIKE F0 EXCEPTED AZIMUTH = 20", true, true},
        {"LIK F0", false, true},
    };
    read("F0 = FLOOR AZIMUTH = 10 ..");
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clause);
        ctx->reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
        const std::string name = "G" + std::to_string(++n);
        read(name + " = FLOOR " + c.clause + " ..");
        const std::int32_t g = test::namedComponent(*ctx, name, bdl::Cmd::FLOOR);
        ASSERT_GT(g, 0);
        EXPECT_EQ(componentRec(*ctx, g).liked() != 0, c.liked);
        EXPECT_EQ(listing().find("*ERROR*") != std::string::npos, c.error) << listing();
    }
}

TEST_F(Fetch, UserEntryWinsAndSharedEntriesAreFetchedOnce)
{
    load("$LIBRARY-NAME Custom\n$UNITS ENGLISH\n" +
        entry("Wall C", "CONSTRUCTION", "   TYPE = LAYERS\n   LAYERS = \"Wall L\"") +
        entry("Wall L", "LAYERS", "   MATERIAL = ( \"Steel Deck\", \"Mat X\", \"Steel Deck\", \"Mat X\" )") +
        entry("Mat X", "MATERIAL", "   THICKNESS = 0.25\n   CONDUCTIVITY = 0.5") +
        entry("Steel Deck", "MATERIAL", "   THICKNESS = 0.01\n   CONDUCTIVITY = 20"));
    const std::int32_t materialsBefore = ctx->command(bdl::Cmd::MATERIAL).componentCount();
    read("C = CONSTRUCTION LIBRARY-ENTRY \"Wall C\" ..");
    // Wall L, Mat X and Steel Deck once each, though the list names them twice.
    EXPECT_EQ(ctx->command(bdl::Cmd::MATERIAL).componentCount() - materialsBefore, 2);
    EXPECT_EQ(ctx->command(bdl::Cmd::LAYERS).componentCount(), 1);
    // Steel Deck came from the user library, not from the default one.
    const std::int32_t deck = symbol("Steel Deck");
    ASSERT_NE(deck, 0);
    const std::int32_t comp = ctx->command(bdl::Cmd::MATERIAL).firstComponent() + symbolRec(*ctx, deck).ordinal() - 1;
    const std::int32_t base =
        componentBlock(*ctx, comp, bdl::Cmd::MATERIAL) + ctx->command(bdl::Cmd::MATERIAL).headerWords();
    const std::int32_t L = ctx->command(bdl::Cmd::MATERIAL).valueLength();
    EXPECT_FLOAT_EQ(ctx->ia.f32(base + 2 * L + bdl::Pos::MATERIAL::THICKNESS), 0.01f);
    EXPECT_EQ(BITSGET(1, 5, ctx->ia[base + bdl::Pos::MATERIAL::THICKNESS]), 3); // a library value
    EXPECT_EQ(ctx->tables.libLink[0], 1); // the entry named by LIBRARY-ENTRY is recorded
}

// A small table of one command LINK whose keyword NEXT names up to two
// further LINK components, also library entries.
class ChainFetch : public ::testing::Test
{
protected:
    static constexpr std::int32_t kKindCode = 60, kFirstComponent = 3000, kDefaults = 70001;

    ChainFetch() : ctx(200000)
    {
        ctx.setHost(&host);
        ctx.reader.streams.open(kStreamListing, dir / "list.txt", OpenMode::Truncate);
        test::KeyTableContent table;
        table.symbolCapacity = 2000;
        table.keywordLower = 2001;
        auto next = test::keywordRow("NEXT", 0, 3);
        const KeywordRow nextRow(next);
        nextRow.valueCount() = 2;
        nextRow.referenceKind() = kKindCode; // naming LINK components
        nextRow.builtinList() = 4; // found in the libraries too
        nextRow.position() = 1;
        table.keywords = {next};
        auto link = test::commandRow("LINK", 2001, 1);
        const bdlkey::CommandRow<Word> linkRow(link);
        linkRow.processingClass() = 8; // read by CMDREAD
        linkRow.kindCode() = kKindCode;
        linkRow.capacity() = 1000;
        linkRow.firstComponent() = kFirstComponent;
        linkRow.defaultArrays() = kDefaults;
        linkRow.valueLength() = 2;
        linkRow.defaultLength() = 2;
        table.commands = {link};
        table.defaultsFirst = kDefaults;
        table.defaults = {0, 0, 0, 0, 1, 1, kMarkNoDefault, kMarkNoDefault};
        table.end = 80000;
        test::writeKeyTable(dir.path() / "BDLKEY.BIN", table);
        ctx.reader.names.keywordDir = dir.path().string() + "/";
    }

    void load(const std::string& entries)
    {
        std::ofstream(dir.path() / "user.lib") << "$LIBRARY-NAME Chain\n$UNITS ENGLISH\n" << entries;
        ctx.reader.streams.open(kStreamLibrary, dir / "ZAZUVI.DAT", OpenMode::ReadExisting);
        ctx.reader.streams.open(kStreamUserLibrary, dir / "user.lib", OpenMode::ReadExisting);
        KEYLOAD(ctx);
    }

    void read(const std::string& text)
    {
        std::ofstream(dir.path() / "in.inp") << text << "\n";
        ctx.reader.streams.open(kStreamInput, dir / "in.inp", OpenMode::ReadExisting);
        ctx.run.runState = RunState::Reading;
        NEXTCARD(ctx);
        const CommandHead head = CMDHEAD(ctx);
        ASSERT_GT(head.component, 0);
        CMDREAD(ctx, head.component, head.kind, 0);
        TYPEPROC(ctx, head.component, head.kind, 0, TypeMode::DefaultAndCheck);
    }

    std::string listing() { return test::listingText(ctx, dir.path() / "list.txt"); }

    // Entries N1 .. Nn, each naming the next.
    static std::string chain(int n)
    {
        std::string entries;
        for (int i = 1; i <= n; ++i)
            entries +=
                entry("N" + std::to_string(i), "LINK", i < n ? "   NEXT = ( \"N" + std::to_string(i + 1) + "\" )" : "");
        return entries;
    }

    test::ScratchDir dir;
    test::RecordingHost host;
    ParsekContext ctx;
};

TEST_F(ChainFetch, MutualReferencesAreFetchedOnce)
{
    load(entry("P", "LINK", "   NEXT = ( \"Q\", \"R\" )") + entry("Q", "LINK", "   NEXT = ( \"P\" )") +
        entry("R", "LINK", "   NEXT = ( \"Q\", \"P\" )"));
    read("X = LINK NEXT = ( \"P\" ) ..");
    EXPECT_EQ(ctx.command(1).componentCount(), 4) << listing(); // X, P, Q and R
    EXPECT_EQ(listing().find("*ERROR*"), std::string::npos) << listing();
}

TEST_F(ChainFetch, TheThreeHundredAndFirstFetchStops)
{
    // N1 names N2, ... N301 names N302: one fetch of N1 pulls in the chain.
    load(chain(302));
    read("X = LINK LIBRARY-ENTRY \"N1\" ..");
    EXPECT_NE(listing().find("Max of 300 recursive lib fetchs exceeded"), std::string::npos) << listing();
    // X and N2 .. N301 were made by the stopped fetch; N302, which N301
    // named, was queued and comes in with the pending fetches afterwards.
    EXPECT_EQ(ctx.command(1).componentCount(), 302);
}

// Exactly one fetch too many: N1 (the LIBRARY-ENTRY itself) .. N300 are the
// allowed 300, N301 is the 301st.
TEST_F(ChainFetch, ExactlyTheThreeHundredAndFirstFetchStops)
{
    load(chain(301));
    read("X = LINK LIBRARY-ENTRY \"N1\" ..");
    EXPECT_NE(listing().find("Max of 300 recursive lib fetchs exceeded"), std::string::npos) << listing();
    EXPECT_EQ(ctx.command(1).componentCount(), 301); // X and N2 .. N301
}

TEST_F(ChainFetch, ThreeHundredFetchesAreAllowed)
{
    load(chain(300));
    read("X = LINK LIBRARY-ENTRY \"N1\" ..");
    EXPECT_EQ(listing().find("Max of 300"), std::string::npos);
    EXPECT_EQ(ctx.command(1).componentCount(), 300);
}

} // namespace
} // namespace parsek
