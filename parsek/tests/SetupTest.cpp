// The exports' set-up: file names and roles, failures, keyword loading, and
// that no export leaves a file open.
#include "control/Diagnostics.h"
#include "control/RunSetup.h"
#include "control/Tables.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace parsek {
namespace {

namespace fs = std::filesystem;

class Setup : public ::testing::Test
{
protected:
    Setup() : ctx(200000)
    {
        ctx.setHost(&host);
        fs::create_directories(dir.path() / "key");
        fs::create_directories(dir.path() / "proj");
        initBdl(ctx);
        test::writeKeyTable(keyDir() / "BDLKEY.BIN", test::smallKeyTable());
        std::ofstream(projDir() / "job.inp") << "STOP ..\n";
        std::ofstream(dir.path() / "user.lib") << "\n";
        names("job.inp", (dir.path() / "user.lib").string());
    }

    fs::path keyDir() const { return dir.path() / "key"; }
    fs::path projDir() const { return dir.path() / "proj"; }
    void names(const std::string& input, const std::string& userLibrary)
    {
        test::setRunNames(ctx.block, keyDir().string() + "/", projDir().string() + "/", input, userLibrary);
    }

    test::ScratchDir dir;
    test::RecordingHost host;
    ParsekContext ctx;
    const int descriptors = test::openDescriptorCount();
};

TEST_F(Setup, InputWithADotNamesTheProjectFiles)
{
    // The set-up opens the project files under the input's name (they are
    // made when something is written to them).
    ASSERT_EQ(RUNSETUP(ctx, SetupMode::Initial), 0);
    for (const auto& [stream, name] : {std::pair{kStreamListing, "job.BDL"}, std::pair{kStreamStandardData, "job.STD"},
             std::pair{kStreamControl, "job.CTL"}, std::pair{kStreamLog, "job.LOG"}}) {
        ASSERT_NE(ctx.reader.streams.get(stream), nullptr) << name;
        EXPECT_EQ(fs::path(ctx.reader.streams.get(stream)->path()).lexically_normal(), projDir() / name);
    }
    ctx.reader.streams.closeAll();
    EXPECT_EQ(setupBdl(ctx), 0);
    EXPECT_TRUE(fs::exists(projDir() / "job.BDL"));
    EXPECT_EQ(test::readFile(projDir() / "Parsek.OUT"), "Parsek.out contains ZEF-2.2 BDL output details\n");
    EXPECT_TRUE(fs::exists(keyDir() / "ZAZUVI.DAT"));
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(test::openDescriptorCount(), descriptors);
}

TEST_F(Setup, InputWithoutADotListsToParsekOut)
{
    // Four characters: a shorter name would carry its padding blanks into
    // the side files' names.
    std::ofstream(projDir() / "jobx") << "STOP ..\n";
    names("jobx", (dir.path() / "user.lib").string());
    ASSERT_EQ(RUNSETUP(ctx, SetupMode::Initial), 0);
    for (const auto& [stream, name] : {std::pair{kStreamStandardData, "jobxSTD"}, std::pair{kStreamControl, "jobxCTL"},
             std::pair{kStreamLog, "jobxLOG"}}) {
        ASSERT_NE(ctx.reader.streams.get(stream), nullptr) << name;
        EXPECT_EQ(fs::path(ctx.reader.streams.get(stream)->path()).lexically_normal(), projDir() / name);
    }
    ctx.reader.streams.closeAll();
    EXPECT_EQ(setupBdl(ctx), 0);
    EXPECT_FALSE(fs::exists(projDir() / "jobx.BDL"));
    // The listing itself went to Parsek.OUT, over the pointer line.
    const auto lines = test::readLines(projDir() / "Parsek.OUT");
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0], "Parsek.out contains ZEF-2.2 BDL output details");
}

TEST_F(Setup, EmptyUserLibraryNameFails)
{
    names("job.inp", "");
    EXPECT_EQ(setupBdl(ctx), -1);
    const auto lines = test::readLines(projDir() / "job.BDL");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "ERROR: Cannot open a required file: ");
    EXPECT_EQ(lines[1], "USER LIBRARY FILE NAME WAS NOT SPECIFIED");
    EXPECT_EQ(lines[2], "It does not exist or is in use. Correct this and retry.");
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].caption, "ZEF-2.2 BDL Server - SETUP");
    EXPECT_EQ(host.boxes[0].text,
        "ERROR: Cannot open a required file \n\r\n\rUSER LIBRARY FILE NAME WAS NOT SPECIFIED"
        "\n\r\n\rIt does not exist or is in use.  Please correct this problem and retry");
    EXPECT_EQ(test::openDescriptorCount(), descriptors);
}

TEST_F(Setup, NameWordCountsBeyondTheBlockAreCutAndReported)
{
    // A host that blank-fills its name words but gives counts past them: the
    // names are read from the words the block has, and each count is named.
    struct Case
    {
        int countWord, firstWord, maxWords, given;
        std::string text;
    };
    const Case cases[] = {{3, 132, 64, 70, "job.inp"}, {285, 286, 32, 33, (dir.path() / "user.lib").string()}};
    for (const Case& c : cases) {
        std::fill(ctx.block.words + c.firstWord, ctx.block.words + c.firstWord + c.maxWords, kBlankWord);
        test::setBlockText(ctx.block, c.countWord, c.firstWord, c.text);
        ctx.block.words[c.countWord] = c.given;
    }
    EXPECT_EQ(setupBdl(ctx), 0);
    const std::string listing = test::readFile(projDir() / "job.BDL");
    for (const Case& c : cases) {
        const std::string said = "The host gave " + std::to_string(c.given) + " words (pointer-block word " +
            std::to_string(c.countWord) + ")";
        EXPECT_NE(listing.find("*** " + said), std::string::npos) << listing;
        EXPECT_NE(listing.find(std::to_string(c.maxWords) + " words at most: " + std::to_string(c.maxWords) +
                      " words were read."),
            std::string::npos)
            << listing;
        EXPECT_EQ(std::count_if(host.logLines.begin(), host.logLines.end(),
                      [&](const std::string& l) { return l.rfind(said, 0) == 0; }),
            1);
    }
    // Counts within the block say nothing.
    names("job.inp", (dir.path() / "user.lib").string());
    host.logLines.clear();
    EXPECT_EQ(setupBdl(ctx), 0);
    EXPECT_EQ(test::readFile(projDir() / "job.BDL").find("The host gave"), std::string::npos);
    EXPECT_TRUE(std::none_of(host.logLines.begin(), host.logLines.end(),
        [](const std::string& l) { return l.find("The host gave") != std::string::npos; }));
}

TEST_F(Setup, BoxOnFailureWhateverTheQuietWord)
{
    ctx.block.words[0] = 1;
    fs::remove(keyDir() / "BDLKEY.BIN");
    EXPECT_EQ(setupBdl(ctx), -1);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_NE(host.boxes[0].text.find("BDLKEY.BIN\n\r\n\r"), std::string::npos) << host.boxes[0].text;
}

TEST_F(Setup, MetricInputSelectsTheMetricFiles)
{
    ctx.tables.unitSystem[0] = 1;
    fs::remove(keyDir() / "ZAZUVI.DAT");
    EXPECT_EQ(setupBdl(ctx), -1); // there is no ZAZUVIm.DAT
    EXPECT_NE(host.boxes.at(0).text.find("ZAZUVIm.DAT"), std::string::npos);
    // A missing default library is reported, never made empty in the keyword folder.
    EXPECT_FALSE(fs::exists(keyDir() / "ZAZUVIm.DAT"));
    std::ofstream(keyDir() / "ZAZUVIm.DAT") << test::smallLibrary("METRIC", "SPACE");
    EXPECT_EQ(setupBdl(ctx), -1); // there is no BDLKEYm.BIN yet
    EXPECT_NE(host.boxes.at(1).text.find("BDLKEYm.BIN"), std::string::npos);
    test::writeKeyTable(keyDir() / "BDLKEYm.BIN", test::smallKeyTable());
    EXPECT_EQ(setupBdl(ctx), 0);
    EXPECT_EQ(ctx.run.libraries.standard.count, 1); // the metric library was indexed
    EXPECT_FALSE(fs::exists(keyDir() / "ZAZUVI.DAT"));
}

// Inputs and libraries open only as regular files: a folder would read as an
// empty building, a device would never end. A dangling link is not followed
// to make its target, and a file of NUL bytes is damaged, not empty.
TEST_F(Setup, InputsAndLibrariesOpenOnlyAsRegularFiles)
{
    const std::string userLibrary = (dir.path() / "user.lib").string();
    fs::create_directory(projDir() / "folder.inp");
    fs::create_directory(dir.path() / "library.dir");
    fs::create_symlink("/dev/zero", projDir() / "zero.inp");
    fs::create_symlink(dir.path() / "target.inp", projDir() / "dangle.inp");
    std::ofstream(projDir() / "nul.inp") << std::string(5000, '\0');
    struct Case
    {
        const char* what;
        const char* input;
        std::string library;
        std::int32_t (*run)(ParsekContext&);
        const char* listing;
        const char* reason;
    };
    const Case cases[] = {
        {"input is a folder", "folder.inp", userLibrary, readBdl, "folder.BDL",
            "It is a folder, not a file. Correct this and retry."},
        {"input is /dev/zero", "zero.inp", userLibrary, readBdl, "zero.BDL",
            "It is a device or a pipe, not a file. Correct this and retry."},
        {"user library is a folder", "job.inp", (dir.path() / "library.dir").string(), setupBdl, "job.BDL",
            "It is a folder, not a file. Correct this and retry."},
        {"dangling link as input", "dangle.inp", userLibrary, setupBdl, "dangle.BDL",
            "It does not exist or is in use. Correct this and retry."},
        {"input of NUL bytes", "nul.inp", userLibrary, readBdl, "nul.BDL",
            "It is damaged: it holds only NUL bytes. Correct this and retry."},
    };
    for (const Case& c : cases) {
        names(c.input, c.library);
        host.boxes.clear();
        EXPECT_EQ(c.run(ctx), -1) << c.what;
        const auto lines = test::readLines(projDir() / c.listing);
        ASSERT_EQ(lines.size(), 3u) << c.what;
        EXPECT_EQ(lines[0], "ERROR: Cannot open a required file: ") << c.what;
        EXPECT_EQ(lines[2], c.reason) << c.what;
        EXPECT_EQ(host.boxes.size(), 1u) << c.what;
        EXPECT_EQ(test::openDescriptorCount(), descriptors) << c.what;
    }
    EXPECT_FALSE(fs::exists(dir.path() / "target.inp"));
}

// An input named as a file the run writes ("job.BDL" is its own listing,
// "job.STD" its data file, a link to one of them the same) is refused before
// anything is opened: the input is left as it was, the reason goes to
// Parsek.OUT and a box.
TEST_F(Setup, AnInputNamedAsAFileTheRunWritesIsLeftAsItWas)
{
    const std::string text = "SPACE-X ..\nSTOP ..\n";
    for (const char* file : {"clash.BDL", "clash.STD", "clash.LOG", "clash.CTL"})
        std::ofstream(projDir() / file) << text;
    std::ofstream(projDir() / "alias.STD") << text;
    fs::create_symlink(projDir() / "alias.STD", projDir() / "alias.inp");
    struct Case
    {
        const char* input;
        const char* kept;
        const char* what;
    };
    for (const Case& c : {Case{"clash.BDL", "clash.BDL", "BDL listing"},
             Case{"clash.STD", "clash.STD", "simulation data file"}, Case{"clash.LOG", "clash.LOG", "log file"},
             Case{"clash.CTL", "clash.CTL", "control file"}, Case{"Parsek.OUT", "Parsek.OUT", "output details file"},
             Case{"alias.inp", "alias.STD", "simulation data file"}}) {
        SCOPED_TRACE(c.input);
        if (std::string(c.input) == "Parsek.OUT")
            std::ofstream(projDir() / "Parsek.OUT") << text;
        names(c.input, (dir.path() / "user.lib").string());
        host.boxes.clear();
        EXPECT_EQ(readBdl(ctx), -1);
        EXPECT_EQ(test::readFile(projDir() / c.kept), text);
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_NE(host.boxes[0].text.find(std::string("the run's ") + c.what), std::string::npos) << host.boxes[0].text;
        if (std::string(c.input) != "Parsek.OUT") {
            EXPECT_NE(test::readFile(projDir() / "Parsek.OUT").find("Cannot read the input file"), std::string::npos);
        }
        EXPECT_EQ(test::openDescriptorCount(), descriptors);
    }
}

TEST_F(Setup, ReadNeedsTheInputServeReadsItAsEmpty)
{
    names("missing.inp", (dir.path() / "user.lib").string());
    EXPECT_EQ(readBdl(ctx), -1);
    EXPECT_FALSE(fs::exists(projDir() / "missing.inp"));
    const auto lines = test::readLines(projDir() / "missing.BDL");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(fs::path(lines[1]).lexically_normal(), projDir() / "missing.inp");

    std::ofstream(projDir() / "Parsek.OUT") << "earlier\n";
    ctx.block.words[272] = 1; // the geometry of the whole model
    EXPECT_EQ(qvParsek(ctx), 0);
    EXPECT_FALSE(fs::exists(projDir() / "missing.inp"));
    const auto out = test::readLines(projDir() / "Parsek.OUT");
    ASSERT_GE(out.size(), 1u);
    EXPECT_EQ(out[0], "earlier"); // appended, not rewritten
    EXPECT_EQ(test::readFile(projDir() / "Parsek.OUT").find("not built yet"), std::string::npos);
    EXPECT_EQ(test::openDescriptorCount(), descriptors);
}

// A file the run only opens is not made: a missing input, user library or
// project file that nothing was written to stays missing, and no empty file
// looks like data that was written. What was there before stays as it was.
TEST_F(Setup, NoEmptyFileWhereNothingWasWritten)
{
    struct Case
    {
        const char* what;
        const char* input;
        std::int32_t (*run)(ParsekContext&);
    };
    const Case cases[] = {
        {"set-up with a missing input", "absent.inp", setupBdl},
        {"failed reading in an empty project", "failing.inp", readBdl},
        {"serving a missing input", "served.inp", qvParsek},
    };
    std::ofstream(projDir() / "failing.inp") << "SPACE-X ..\nSTOP ..\n";
    const fs::path userLibrary = dir.path() / "absent.lib";
    for (const Case& c : cases) {
        names(c.input, userLibrary.string());
        c.run(ctx);
        const std::string base = fs::path(c.input).stem().string();
        EXPECT_TRUE(fs::exists(projDir() / (base + ".BDL")) || fs::exists(projDir() / "Parsek.OUT")) << c.what;
        EXPECT_FALSE(fs::exists(projDir() / (base + ".STD"))) << c.what;
        EXPECT_FALSE(fs::exists(userLibrary)) << c.what;
        EXPECT_EQ(test::openDescriptorCount(), descriptors) << c.what;
    }
    EXPECT_FALSE(fs::exists(projDir() / "absent.inp"));
    EXPECT_FALSE(fs::exists(projDir() / "served.inp"));
    EXPECT_EQ(test::readFile(projDir() / "failing.inp"), "SPACE-X ..\nSTOP ..\n");
    // Files that were there are kept as they were.
    std::ofstream(projDir() / "absent.STD") << "earlier";
    names("absent.inp", userLibrary.string());
    EXPECT_EQ(setupBdl(ctx), 0);
    EXPECT_EQ(test::readFile(projDir() / "absent.STD"), "earlier");
}

TEST_F(Setup, ExpressionRequestsWithoutSetup)
{
    ctx.tables.requestBlock[0] = 11;
    EXPECT_EQ(bdlExpGlobal(ctx), 0);
    EXPECT_FALSE(fs::exists(projDir() / "Parsek.OUT"));
    EXPECT_EQ(
        host.logLines.back(), "Expression dependency statistics written to " + (projDir() / "qvexpdep.tmp").string());
    ctx.tables.requestBlock[0] = 1;
    EXPECT_EQ(bdlExpGlobal(ctx), 0);
    EXPECT_TRUE(fs::exists(projDir() / "Parsek.OUT"));
    EXPECT_EQ(test::openDescriptorCount(), descriptors);
}

TEST_F(Setup, KeyLoadFillsTheTables)
{
    ASSERT_EQ(setupBdl(ctx), 0);
    EXPECT_TRUE(ctx.run.keyImageLoaded);
    EXPECT_TRUE(ctx.run.tablesLoaded);
    EXPECT_EQ(ctx.block.words[262], 2);
    EXPECT_EQ(ctx.tables.symbolControl, (std::array<std::int32_t, 3>{2, 2, 2}));
    EXPECT_EQ(unpackTrimmed(symbolRec(ctx, 2).name()), "NO");
    EXPECT_EQ(unpackTrimmed(keywordRec(ctx, 4).name()), "HEIGHT");
    EXPECT_EQ(unpackTrimmed(ctx.commandName(2)), "SYSTEM");
    EXPECT_EQ(ctx.command(1).firstKeywordRow(), 3);
    EXPECT_EQ(ctx.ia.f32(101), 10.0f);
    EXPECT_EQ(ctx.ia[102], kMarkRequired);
    EXPECT_EQ(ctx.ia.nextFree(), 200);
    EXPECT_EQ(ctx.ia[201], 0);
    EXPECT_EQ(ctx.run.programVariant, 1);
    // The table's pointers reach the same storage.
    EXPECT_EQ(ctx.block.workArray[100], realWord(10.0f));
    EXPECT_EQ(ctx.block.storageControl[0], 200);

    // The set-up steps of the systems side are built: nothing is passed over.
    const std::string listing = test::readFile(projDir() / "job.BDL");
    EXPECT_EQ(listing.find("is not built yet"), std::string::npos) << listing;
}

TEST_F(Setup, KeyLoadIsDoneOnceAndConvertsOtherUnits)
{
    ASSERT_EQ(setupBdl(ctx), 0);
    ctx.reader.streams.open(kStreamListing, projDir() / "again.txt", OpenMode::Truncate);
    KEYLOAD(ctx); // already loaded: nothing happens
    ctx.reader.streams.closeAll();
    EXPECT_TRUE(test::readFile(projDir() / "again.txt").empty());

    auto table = test::smallKeyTable();
    table.units = 1; // tables stored metric, input English
    auto& height = table.keywords[1]; // unit class 3, factor 1.2 in this table
    height[9] = realWord(1.2f);
    height[10] = realWord(123.0f);
    height[11] = 1; // position 1
    table.commands[0][14] = table.defaultsFirst;
    table.commands[0][22] = 1; // one word per default array
    table.defaults = {0, realWord(12.0f), 1, realWord(24.0f)};
    test::writeKeyTable(keyDir() / "BDLKEY.BIN", table);
    ASSERT_EQ(setupBdl(ctx), 0);
    // Limits converted and rounded to two figures, defaults converted exactly.
    const std::int32_t row = gridPosition(4);
    EXPECT_FLOAT_EQ(ctx.ia.f32(row + 9), 1.0f);
    EXPECT_FLOAT_EQ(ctx.ia.f32(row + 10), 100.0f); // 102.5
    EXPECT_FLOAT_EQ(ctx.ia.f32(101 + 1), 10.0f);
    EXPECT_FLOAT_EQ(ctx.ia.f32(101 + 3), 20.0f);
}

struct DamageCase
{
    const char* what;
    int record; // record to damage (0-based) or -1 for a count problem
    std::size_t keep; // words kept of that record
    const char* message;
};

class DamagedKeyFile : public Setup, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(DamagedKeyFile, StopsWithTheFileNamedAndNothingOpen)
{
    const DamageCase& c = GetParam();
    auto table = test::smallKeyTable();
    if (c.record < 0)
        table.end = 10000000; // beyond this context's work array
    auto records = test::writeKeyTable(keyDir() / "BDLKEY.BIN", table);
    if (c.record >= 0) {
        records[static_cast<std::size_t>(c.record)].resize(c.keep);
        auto f = StreamFile::open(keyDir() / "BDLKEY.BIN", OpenMode::Truncate);
        for (const auto& r : records)
            ASSERT_TRUE(f->writeRecord(r));
    }
    EXPECT_EQ(setupBdl(ctx), -1) << c.what;
    EXPECT_FALSE(ctx.run.keyImageLoaded);
    const std::string listing = test::readFile(projDir() / "job.BDL");
    EXPECT_NE(listing.find("ERROR: The keyword table file is damaged: \n"), std::string::npos) << listing;
    EXPECT_NE(listing.find("/BDLKEY.BIN\n"), std::string::npos) << listing;
    EXPECT_NE(listing.find(c.message), std::string::npos) << listing;
    EXPECT_NE(
        listing.find("**************************************** PROGRAM EXECUTION TERMINATED."), std::string::npos);
    EXPECT_NE(
        test::readFile(projDir() / "job.LOG").find("*** ZEF-2 BDL TERMINATED WITH ERRORS ***"), std::string::npos);
    EXPECT_EQ(test::openDescriptorCount(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(Records, DamagedKeyFile,
    ::testing::Values(DamageCase{"short lengths", 1, 9, "the lengths record holds 9 words, not 11"},
        DamageCase{"short tables", 2, 40, "the table record holds 40 words; the lengths call for 128"},
        DamageCase{"short defaults", 3, 2, "the default tables hold 2 words; the lengths call for 4"},
        DamageCase{"end past the work array", -1, 0, "do not fit the tables"}));

TEST_F(Setup, TruncatedFileIsDamaged)
{
    const std::string bytes = test::readFile(keyDir() / "BDLKEY.BIN");
    std::ofstream(keyDir() / "BDLKEY.BIN", std::ios::binary) << bytes.substr(0, bytes.size() - 30);
    EXPECT_EQ(setupBdl(ctx), -1);
    EXPECT_NE(test::readFile(projDir() / "job.BDL").find("record 4 (Default Tables) is missing or truncated"),
        std::string::npos);
    EXPECT_EQ(test::openDescriptorCount(), descriptors);
}

TEST_F(Setup, InitClearsTheHostWordsButNotTheTables)
{
    ASSERT_EQ(setupBdl(ctx), 0);
    ctx.block.words[0] = 1;
    ctx.block.words[337] = 3;
    BDLPointerBlock* b = initBdl(ctx);
    EXPECT_EQ(b, &ctx.block);
    EXPECT_EQ(b->self, b);
    EXPECT_EQ(b->words[0], 0);
    EXPECT_EQ(b->words[337], 3); // the class limit is the host's
    EXPECT_EQ(b->errorCallback, nullptr);
    EXPECT_EQ(b->hostErrorRecord, b->words + 336);
    EXPECT_FALSE(ctx.run.keyImageLoaded);
    EXPECT_EQ(ctx.ia.f32(101), 10.0f);
    EXPECT_EQ(ctx.run.runState, RunState::Idle);
}

} // namespace
} // namespace parsek
