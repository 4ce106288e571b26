// The word-array dump, the command and keyword list and the table dumps.
#include "control/Listings.h"
#include "control/RunSetup.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>

namespace parsek {
namespace {

namespace fs = std::filesystem;

// Checks the text that reaches the listings: the ten-column form dumpWord gives a word, the rows
// ARRDUMP makes of such words, and the lists and dumps that commands in an input ask for. The dump
// tests call the functions directly on a small context and read the file back once it is closed.
// The command tests run a whole input through initBdl and importBdl, then cut out or search the
// part of list.BDL they need. Longer results are compared with golden files, which are rewritten
// when PARSEK_UPDATE_GOLDEN is set.
TEST(DumpWord, EachWordShowsByTheFirstRuleItsBitsFit)
{
    Word abcd = 0;
    packText("ABCD", WordsOut(&abcd, 1));
    struct Case
    {
        Word word;
        const char* shown;
    };
    // Each form is ten characters wide, which keeps the columns of ARRDUMP in line. Reals show
    // seven significant digits while they fit: 2000000.0 uses all seven before the point,
    // 20000000.0 would need eight and goes over to an exponent with four digits, as does the small
    // 0.00005.
    const Case cases[] = {
        {abcd, " \"ABCD\"   "},
        {5, "       5  "},
        {-19999999, "********  "}, // the integer's 9 characters overflow its 8 columns
        {realWord(2.5f), "  2.500000"},
        {realWord(-0.5f), "-0.5000000"},
        {realWord(1234.5f), "  1234.500"},
        {realWord(2000000.0f), "  2000000."},
        {realWord(20000000.0f), "0.2000E+08"},
        {realWord(0.00005f), "0.5000E-04"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dumpWord(c.word), c.shown) << c.shown;
    // Every byte of 12345678.0 is a printable character: it shows as text.
    EXPECT_EQ(dumpWord(realWord(12345678.0f)).substr(0, 2), " \"");
}

class ArrayDump : public ::testing::Test
{
protected:
    ArrayDump() : ctx(1000) { ctx.reader.streams.open(kStreamListing, dir.path() / "dump.txt", OpenMode::Truncate); }
    // Closes the streams so that the dump is fully written before it is read. The listing is shut
    // afterwards, so a test that dumps twice has to open it again in between.
    std::vector<std::string> dump(const std::vector<Word>& words, std::int32_t n)
    {
        ARRDUMP(ctx, "Title", words, n);
        ctx.reader.streams.closeAll();
        return test::readLines(dir.path() / "dump.txt");
    }
    // Stands before ctx so that the directory exists when the constructor opens a file in it, and
    // is removed only after the context is gone.
    test::ScratchDir dir;
    ParsekContext ctx;
};

TEST_F(ArrayDump, ZeroRowsFoldIntoOneLine)
{
    std::vector<Word> words(25, 0);
    for (int i = 0; i < 10; ++i)
        words[static_cast<std::size_t>(i)] = i + 1;
    // Words 1-10 hold 1 to 10 and words 11-25 are zero. The full second row and the short third
    // one (21-25) share a single line, labelled with the first word it covers, 11.
    const auto lines = dump(words, 25);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "");
    std::string first = "     1*";
    for (int i = 1; i <= 10; ++i)
        first += std::string(7, ' ') + std::to_string(i) + (i == 10 ? "" : " ") + "  ";
    EXPECT_EQ(lines[1].substr(0, 7), "     1*");
    EXPECT_EQ(lines[1].substr(7, 10), "       1  ");
    // The row label takes 7 characters and ten words take 100, so the title starts at offset 107,
    // followed by the number of words dumped.
    EXPECT_EQ(lines[1].substr(107), " Title               : 25");
    EXPECT_EQ(lines[2], "    11*--all zeros--");
}

TEST_F(ArrayDump, AllZeroArrayShowsOnlyItsFirstRow)
{
    // Three rows of zeros give a blank line and row 1 alone: the first row is printed in full even
    // when it is zero, and no "all zeros" line stands for the 20 words after it.
    const auto lines = dump(std::vector<Word>(30, 0), 30);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(
        lines[1],
        "     1*" + std::string(10, ' ').replace(7, 1, "0") +
            [] {
                std::string rest;
                for (int i = 0; i < 9; ++i)
                    rest += "       0  ";
                return rest;
            }() +
            " Title               : 30");
}

TEST_F(ArrayDump, CountsBelowTwo)
{
    // With no words there is one line of blank columns and the title, without a count and without
    // the blank line that opens a longer dump.
    EXPECT_EQ(dump({}, 0), (std::vector<std::string>{"      0*" + std::string(98, ' ') + " Title               "}));
    std::ofstream(dir.path() / "dump.txt", std::ios::trunc).close();
    ctx.reader.streams.open(kStreamListing, dir.path() / "dump.txt", OpenMode::Truncate);
    // A single word stands beside its title in the form dumpWord gives it, with no row label.
    EXPECT_EQ(dump({7}, 1), (std::vector<std::string>{"Title                :        7  "}));
}

// Listings through an input read with the installed tables.
class ListingCommands : public ::testing::Test
{
protected:
    // Wraps the commands in INPUT LOADS and END, runs them with a new context and an empty user
    // library, and returns the whole listing. The context stays in ctx until the next call, so a
    // test can hold the listing against the command tables it was made from.
    std::string listingOf(const std::string& text)
    {
        std::ofstream(dir.path() / "list.inp") << "INPUT LOADS ..\n" << text << "END ..\n";
        std::ofstream(dir.path() / "user.lib") << "";
        ctx = std::make_unique<ParsekContext>();
        initBdl(*ctx);
        ctx->block.words[0] = 1;
        test::setRunNames(ctx->block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/",
            dir.path().string() + "/", "list.inp", (dir.path() / "user.lib").string());
        importBdl(*ctx);
        return test::readFile(dir.path() / "list.BDL");
    }
    test::ScratchDir dir;
    std::unique_ptr<ParsekContext> ctx;
};

TEST_F(ListingCommands, KeywordListOfOneCommandIsGolden)
{
    std::string listing = listingOf("KEYWORD-LIST FOR FLOOR ..\n");
    const std::size_t at = listing.find("COMMAND AND KEYWORD LIST");
    ASSERT_NE(at, std::string::npos) << listing;
    // Goes back from the heading to the form feed before it, so whatever the page prints above the
    // heading is part of the golden text.
    listing = listing.substr(listing.rfind('\f', at));
    // The + 1 keeps the newline that ends the last line of the list.
    listing = listing.substr(0, listing.find("\n     *") + 1); // up to the next card's echo
    const fs::path golden = fs::path(PARSEK_TEST_DATA) / "listings" / "keylist-floor.listing";
    // When the variable is set the file is written first and then compared with itself, so the
    // comparison passes and the change shows only in the golden file.
    if (std::getenv("PARSEK_UPDATE_GOLDEN") != nullptr)
        std::ofstream(golden) << listing;
    EXPECT_EQ(listing, test::readFile(golden)) << "set PARSEK_UPDATE_GOLDEN=1 to accept a deliberate change";
}

// ##SHOW lists the lines a macro touched, after preprocessing, under the
// card echo; ##WRITE writes every line read to the expanded-input file
// beside the listing. Skipped lines, command lines and definitions are in
// neither.
TEST_F(ListingCommands, ShowAndWriteAreGolden)
{
    // Parameters only: no component checks run, so the listing holds the
    // echo and the recorder's lines alone.
    std::string listing = listingOf("##SHOW\n"
                                    "##WRITE\n"
                                    "##DEF1 SET[N,V] PARAMETER N = V ..\n"
                                    "SET[P1,12]\n"
                                    "PARAMETER P2 = 40 $ plain $ ..\n"
                                    "##IF 0\n"
                                    "PARAMETER SKIPPED = 1 ..\n"
                                    "##ENDIF\n"
                                    "##SHOWDETAIL\n"
                                    "SET[P3,50] SET[P4,60]\n"
                                    "##NOSHOWDETAIL\n"
                                    "##NOSHOW\n"
                                    "SET[P5,70]\n"
                                    "##NOWRITE\n"
                                    "PARAMETER P6 = 80 ..\n");
    const std::size_t from = listing.find("##SHOW");
    // The ##ENDIF card cannot match here, as no blank follows its END. If ##SHOW was not found,
    // this search starts at npos and gives npos too, so both asserts can wait until after it.
    const std::size_t to = listing.find("END ..", from);
    ASSERT_NE(from, std::string::npos) << listing;
    ASSERT_NE(to, std::string::npos) << listing;
    const std::size_t start = listing.rfind('\n', from) + 1; // 0 when it is the first line
    const std::size_t end = listing.find('\n', to);
    // Cuts whole lines, from the start of the ##SHOW echo through the newline after END, or to the
    // end of the text when no newline follows.
    listing = listing.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
    const std::string written = test::readFile(dir.path() / "list.EXP");
    const fs::path goldenDir = fs::path(PARSEK_TEST_DATA) / "listings";
    if (std::getenv("PARSEK_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(goldenDir / "show-write.listing") << listing;
        std::ofstream(goldenDir / "show-write.exp") << written;
    }
    EXPECT_EQ(listing, test::readFile(goldenDir / "show-write.listing"))
        << "set PARSEK_UPDATE_GOLDEN=1 to accept a deliberate change";
    EXPECT_EQ(written, test::readFile(goldenDir / "show-write.exp"))
        << "set PARSEK_UPDATE_GOLDEN=1 to accept a deliberate change";
}

TEST_F(ListingCommands, KeywordListOfAllShowsEveryCommandAndTheAliases)
{
    const std::string listing = listingOf("KEYWORD-LIST FOR ALL EXTRA ..\n");
    int aliases = 0;
    for (int k = 1; k <= ctx->commandCount(); ++k) {
        // A negative capacity marks an alias of another command.
        aliases += ctx->command(k).capacity() < 0 ? 1 : 0;
        EXPECT_NE(listing.find("\n" + unpackText(ctx->commandName(k), 16) + "  "), std::string::npos) << k;
    }
    int shown = 0;
    // Stepping p one past each match lets the next search find the following one. Each alias
    // should give one such line, so the total must equal the aliases counted above.
    for (std::size_t p = 0; (p = listing.find("USES KEYWORDS AND REFERENCE TABLE OF", p)) != std::string::npos; ++p)
        ++shown;
    // Without this check, tables that hold no alias would pass the next comparison as 0 == 0.
    EXPECT_GT(aliases, 0);
    EXPECT_EQ(shown, aliases);
    EXPECT_NE(listing.find("UNKNOWN OPTION"), std::string::npos); // EXTRA
}

TEST_F(ListingCommands, TableDumpShowsTheTablesAskedFor)
{
    // NONSENSE names no table: it is reported as an unknown option, and the tables that are known
    // are dumped all the same.
    const std::string listing = listingOf("TABLE-DUMP IA -5 3 ISYMTB NONSENSE ..\n");
    // IA from word 1: the dump stays inside the array.
    EXPECT_NE(listing.find("     1*"), std::string::npos) << listing;
    EXPECT_NE(listing.find(" Dump of IA Array    :  3"), std::string::npos) << listing;
    EXPECT_NE(listing.find("Symbol Table\nCurrent Entries   ="), std::string::npos) << listing;
    // The input does not ask for this table by name; it comes along with one that it does name.
    EXPECT_NE(listing.find("LibLnk Table"), std::string::npos);
    EXPECT_NE(listing.find("UNKNOWN OPTION"), std::string::npos);
}

} // namespace
} // namespace parsek
