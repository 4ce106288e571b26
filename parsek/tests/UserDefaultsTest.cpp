// The user custom defaults file beside the keyword tables, SET-DEFAULT in an
// input, and the new keyword table file written from the defaults file.
#include "control/UserDefaults.h"
#include "bdl/BDLKeys.h"
#include "bdlfile/KeyTableFile.h"
#include "control/RunSetup.h"
#include "control/Tables.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>

namespace parsek {
namespace {

namespace fs = std::filesystem;

constexpr int kSpace = bdl::Cmd::SPACE;
constexpr std::int32_t kTemperature = 21; // SPACE TEMPERATURE's position

// A keyword folder of its own (the installed tables and library copied) and a
// project folder.
class UserDefaults : public ::testing::Test
{
protected:
    UserDefaults()
    {
        fs::create_directories(keyDir());
        // Other tests write caches beside the tables while this one runs: a
        // file renamed away between the listing and the copy is passed over.
        for (const auto& f : fs::directory_iterator(fs::path(TALVANE_BDLKEY_FILE).parent_path())) {
            std::error_code gone;
            fs::copy_file(f.path(), keyDir() / f.path().filename(), gone);
        }
        std::ofstream(dir.path() / "user.lib") << "";
    }
    fs::path keyDir() const { return dir.path() / "keys"; }

    std::unique_ptr<ParsekContext> setUp(const std::string& input = "job.inp")
    {
        auto ctx = std::make_unique<ParsekContext>();
        ctx->setHost(&host);
        initBdl(*ctx);
        ctx->block.words[0] = 1;
        test::setRunNames(
            ctx->block, keyDir().string() + "/", dir.path().string() + "/", input, (dir.path() / "user.lib").string());
        EXPECT_EQ(setupBdl(*ctx), 0);
        return ctx;
    }
    // Word p of default array a (0 statuses, 1 values, 2 user statuses, 3 user
    // values) of a kind's first TYPE.
    static Word defaultWord(const ParsekContext& ctx, int kind, int a, std::int32_t p)
    {
        const std::int32_t d = ctx.command(kind).defaultLength();
        return ctx.ia[ctx.command(kind).defaultArrays() + d * a + p - 1];
    }
    void defaultsFile(const std::string& text) { std::ofstream(keyDir() / "BDLDFT.DAT") << text; }

    test::ScratchDir dir;
    test::RecordingHost host;
};

TEST_F(UserDefaults, FileReplacesTheBuiltInDefault)
{
    const auto plain = setUp();
    const Word builtIn = defaultWord(*plain, kSpace, 1, kTemperature);
    EXPECT_EQ(REALVIEW(builtIn), 70.0f);

    defaultsFile("SET-DEFAULT FOR SPACE TEMPERATURE = 75 ..\n");
    const auto ctx = setUp();
    EXPECT_EQ(REALVIEW(defaultWord(*ctx, kSpace, 1, kTemperature)), 75.0f);
    EXPECT_EQ(BITSGET(1, 5, defaultWord(*ctx, kSpace, 0, kTemperature)), 1);
    EXPECT_EQ(BITSGET(1, 5, defaultWord(*ctx, kSpace, 2, kTemperature)), 1);
    EXPECT_EQ(REALVIEW(defaultWord(*ctx, kSpace, 3, kTemperature)), 75.0f);
    EXPECT_FALSE(fs::exists(keyDir() / "BDLKEY.NEW")); // not asked for
}

TEST_F(UserDefaults, EmptyFileChangesNothing)
{
    const auto plain = setUp();
    defaultsFile("");
    const auto ctx = setUp();
    EXPECT_EQ(ctx->tables.symbolControl, plain->tables.symbolControl);
    const std::int32_t a = ctx->command(kSpace).defaultArrays(), d = ctx->command(kSpace).defaultLength();
    const auto before = plain->ia.span(a, 4 * d), after = ctx->ia.span(a, 4 * d);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin()));
}

TEST_F(UserDefaults, FileErrorsAreDiagnosedAndTheRestIsRead)
{
    // A command the file may not hold, an alias (its command's defaults
    // change, with a note), a command that takes no defaults.
    defaultsFile("TITLE LINE-1 *X* ..\n"
                 "SET-DEFAULT FOR ROOF ABSORPTANCE = 0.3 ..\n"
                 "SET-DEFAULT FOR SYSTEM-AIR ..\n"
                 "SET-DEFAULT FOR SPACE TEMPERATURE = 68 ..\n");
    const auto ctx = setUp();
    const std::string listing = test::readFile(dir.path() / "job.BDL");
    EXPECT_NE(listing.find("Illegal command in ZEF-2 DEFAULT Library"), std::string::npos) << listing;
    EXPECT_NE(listing.find("DEFAULTS FOR EXTERIOR-WALL"), std::string::npos) << listing;
    EXPECT_NE(listing.find("SET-DEFAULT NOT ALLOWED FOR THIS COMMAND"), std::string::npos) << listing;
    EXPECT_EQ(REALVIEW(defaultWord(*ctx, kSpace, 1, kTemperature)), 68.0f);
}

TEST_F(UserDefaults, InputSetDefaultMarksOnlyTheUserArrays)
{
    std::ofstream(dir.path() / "job.inp") << "INPUT LOADS ..\n"
                                             "SET-DEFAULT FOR SPACE TEMPERATURE = 72 ..\n"
                                             "END ..\n";
    const auto ctx = setUp();
    ASSERT_GE(importBdl(*ctx), 0);
    EXPECT_EQ(REALVIEW(defaultWord(*ctx, kSpace, 1, kTemperature)), 70.0f);
    EXPECT_EQ(BITSGET(1, 5, defaultWord(*ctx, kSpace, 0, kTemperature)), 1);
    EXPECT_EQ(BITSGET(1, 5, defaultWord(*ctx, kSpace, 2, kTemperature)), 7);
    EXPECT_EQ(REALVIEW(defaultWord(*ctx, kSpace, 3, kTemperature)), 72.0f);
}

TEST_F(UserDefaults, NewKeyFileIsWrittenOnceBesideTheTablesAndReloadsIdentically)
{
    defaultsFile("TABLE-DUMP BDLKEY ..\nSET-DEFAULT FOR SPACE TEMPERATURE = 77 ..\n");
    const auto ctx = setUp();
    const fs::path written = keyDir() / "BDLKEY.NEW";
    ASSERT_TRUE(fs::exists(written));
    EXPECT_NE(test::readFile(dir.path() / "job.BDL").find("BDLKEY.NEW has been created with default expressions"),
        std::string::npos);
    const auto original = bdlkey::readKeyTable(keyDir() / "BDLKEY.BIN");
    const auto image = bdlkey::readKeyTable(written);
    // Every record of the file: the units and the records after the default
    // expressions as they were, the tables and defaults as loaded (below).
    EXPECT_EQ(image.units, original.units);
    EXPECT_EQ(image.trailing, original.trailing);
    EXPECT_EQ(image.lengths.units, 0);
    EXPECT_NE(image.lengths.exprLast, 0);

    // Installed as the keyword table file of a folder without a defaults
    // file, it loads to the same tables.
    const fs::path second = dir.path() / "second";
    fs::create_directories(second);
    fs::copy_file(written, second / "BDLKEY.BIN");
    fs::copy_file(keyDir() / "ZAZUVI.DAT", second / "ZAZUVI.DAT");
    auto again = std::make_unique<ParsekContext>();
    again->setHost(&host);
    initBdl(*again);
    again->block.words[0] = 1;
    test::setRunNames(again->block, second.string() + "/", dir.path().string() + "/", "other.inp",
        (dir.path() / "user.lib").string());
    ASSERT_EQ(setupBdl(*again), 0);
    EXPECT_EQ(again->tables.symbolControl[0], ctx->tables.symbolControl[0]);
    EXPECT_EQ(again->tables.commandTable, ctx->tables.commandTable);
    EXPECT_EQ(again->ia.nextFree(), ctx->ia.nextFree());
    const auto a = ctx->ia.span(1, ctx->ia.nextFree()), b = again->ia.span(1, again->ia.nextFree());
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin()));
    EXPECT_EQ(REALVIEW(defaultWord(*again, kSpace, 1, kTemperature)), 77.0f);

    // An existing file is never replaced.
    const std::string first = test::readFile(written);
    defaultsFile("TABLE-DUMP BDLKEY ..\nSET-DEFAULT FOR SPACE TEMPERATURE = 60 ..\n");
    setUp();
    EXPECT_EQ(test::readFile(written), first);
    EXPECT_NE(
        test::readFile(dir.path() / "job.BDL").find("*** ERROR *** Unable to OPEN file BDLKEY.NEW"), std::string::npos);
}

TEST_F(UserDefaults, KeywordTablesAreReadAgainOnlyWhenTheFileChanges)
{
    const auto ctx = setUp();
    const fs::path file = keyDir() / "BDLKEY.BIN";
    const auto first = loadKeyImage(*ctx, file);
    EXPECT_EQ(loadKeyImage(*ctx, file), first);
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(2));
    const auto changed = loadKeyImage(*ctx, file);
    EXPECT_NE(changed, first);
    EXPECT_EQ(changed->tables, first->tables);
    // A file that went away is not answered from memory.
    fs::remove(file);
    EXPECT_THROW(loadKeyImage(*ctx, file), bdlkey::KeyTableError);
}

} // namespace
} // namespace parsek
