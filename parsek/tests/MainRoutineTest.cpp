// The main routine from the first card to the run-control record.
#include "control/MainRoutine.h"
#include "control/Diagnostics.h"
#include "control/RunSetup.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace parsek {
namespace {

namespace fs = std::filesystem;

// Each test runs a small input through readBdl and checks what it leaves behind: the returned
// error count, the listing, the log, the run-control record and the state in ctx. The constructor
// lays out a scratch directory with the keyword table and a user library, read() puts the input
// there and runs it, and the other helpers read the output files back. They are therefore called
// after read(). A test may read more than once on the same ctx, and some state then carries over,
// such as the run numbers.
class Main : public ::testing::Test
{
protected:
    Main() : ctx(200000)
    {
        ctx.setHost(&host);
        initBdl(ctx);
        ctx.block.words[0] = 1;
        // The small table and END, which closes an input section.
        auto table = test::smallKeyTable();
        table.commands.push_back(test::commandRow("END", 0, 0));
        table.commands.back()[6] = 20;
        test::writeKeyTable(dir.path() / "BDLKEY.BIN", table);
        std::ofstream(dir.path() / "user.lib") << "\n";
        test::setRunNames(ctx.block, dir.path().string() + "/", dir.path().string() + "/", "job.inp",
            (dir.path() / "user.lib").string());
    }

    int read(const std::string& text)
    {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before readBdl opens it. A second call replaces the earlier input.
        std::ofstream(dir.path() / "job.inp") << text;
        return readBdl(ctx);
    }

    std::vector<std::string> listing() { return test::readLines(dir.path() / "job.BDL"); }
    std::vector<std::string> log() { return test::readLines(dir.path() / "job.LOG"); }

    // The run-control record: first program, SAVE-FILES, steps, 100 pairs, 100 units.
    std::vector<Word> runControl()
    {
        // The records are read in sequence, so the 2700-word one has to be taken first to reach
        // run control.
        auto f = StreamFile::open(dir.path() / "job.CTL", OpenMode::ReadExisting);
        std::vector<Word> units, record;
        std::string problem;
        // These are EXPECT checks because gtest's ASSERT macros need a function that returns void.
        EXPECT_EQ(f->readRecord(units, problem), RecordResult::Ok);
        EXPECT_EQ(units.size(), 2700u);
        EXPECT_EQ(f->readRecord(record, problem), RecordResult::Ok);
        // 3 single words, 100 pairs (200 words) and 100 units make 303.
        EXPECT_EQ(record.size(), 303u);
        return record;
    }

    // Matches whole lines, so padding and trailing blanks in the expected text count.
    static bool has(const std::vector<std::string>& lines, const std::string& text)
    {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    // Members are destroyed in reverse order, so ctx goes before the host it points to and before
    // the directory is cleaned up.
    test::ScratchDir dir;
    test::RecordingHost host;
    ParsekContext ctx;
};

TEST_F(Main, OnlyStop)
{
    EXPECT_EQ(read("STOP ..\n"), 0);
    // The expected value is the lambda's vector, assigned over a zero-filled temporary: word 0 is
    // 1 and the other 302 words are 0.
    EXPECT_EQ(
        runControl(), std::vector<Word>(303, 0) = [] {
            std::vector<Word> r(303, 0);
            r[0] = 1; // first program
            return r;
        }());
    const auto lines = log();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Parsek32 BDL processor, release 44c6");
    EXPECT_EQ(lines[1], "Start Parsek : Storage capacity = 18000000");
    // The elapsed time varies from run to run, so only the 37 characters before it and the 8 after
    // it are compared.
    EXPECT_EQ(lines[2].substr(0, 37), "End   Parsek : Total elapsed time of ");
    EXPECT_EQ(lines[2].substr(lines[2].size() - 8), " seconds");
    const auto list = listing();
    EXPECT_TRUE(has(list, "     *   1 * STOP .."));
    // Without such diagnostics the listing has no ABORT-LEVEL line at all, not one with a count of
    // 0.
    EXPECT_EQ(std::count_if(list.begin(), list.end(),
                  [](const std::string& l) { return l.find("ABORT-LEVEL") != std::string::npos; }),
        0);
    // The unit table came from the keyword file: English names after the exchange.
    EXPECT_EQ(unpackTrimmed(WordsIn(ctx.tables.unitNames).subspan(4, 4)), "FT2");
    EXPECT_FLOAT_EQ(ctx.tables.unitFactors[1], 1.1f);
}

// A single abort-level diagnostic is enough to cancel the simulation, yet the run-control record
// is still written, with a step count of 0.
TEST_F(Main, AbortLevelErrorDropsTheSteps)
{
    EXPECT_EQ(read("INPUT ..\nEND ..\nCOMPUTE ..\nXYZ ..\nSTOP ..\n"), 1);
    const auto record = runControl();
    EXPECT_EQ(record[2], 0); // no steps
    const auto lines = log();
    EXPECT_TRUE(has(lines, "*** NUMBER OF ABORT LEVEL DIAGNOSTICS ISSUED:    1"));
    EXPECT_TRUE(has(lines, "*** DUE TO THESE ERRORS NO SIMULATION WILL BE PERFORMED"));
    EXPECT_TRUE(has(lines, "*** EXAMINE THE OUTPUT FILE TO SEE DIAGNOSTICS"));
    EXPECT_TRUE(has(listing(), "****************************************    1 ABORT-LEVEL DIAGNOSTICS "));
}

TEST_F(Main, ComputeStepsAndRunNumbers)
{
    EXPECT_EQ(read("INPUT LOADS ..\nEND ..\nINPUT ..\nEND ..\nCOMPUTE LOADS ..\nSTOP ..\n"), 0);
    // The step is recorded; with these tables no step of the reading is
    // passed over, so the run-control record asks for it.
    EXPECT_EQ(ctx.run.main.stepProgram[0], 1); // program 1
    EXPECT_EQ(ctx.run.main.stepStartRecord[0], 43); // second INPUT: 1 + 41, and the separator record after the first
    EXPECT_EQ(runControl()[2], 1);
    const auto lines = listing();
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(),
        [](const std::string& l) { return l.find("passed over (not built yet)") != std::string::npos; }));
    auto headers = listing();
    std::vector<std::string> runs;
    // The run number ends the heading, and "RUN   1" is 7 characters long. Every heading adds an
    // entry, so the comparison also demands exactly one per INPUT section.
    for (const auto& l : headers)
        if (l.find("RUN ") != std::string::npos && l.find("BDL RUN") != std::string::npos)
            runs.push_back(l.substr(l.size() - 7));
    EXPECT_EQ(runs, (std::vector<std::string>{"RUN   1", "RUN   2"}));
    EXPECT_TRUE(has(headers, "                     B D L   P R O C E S S O R   I N P U T   D A T A"));

    // Run numbers are kept while the library stays loaded.
    EXPECT_EQ(read("INPUT ..\nEND ..\nSTOP ..\n"), 0);
    // listing() returns a new vector on each call, so the iterators below must come from this one
    // stored copy. The first heading found is already run 3, so the listing no longer holds the
    // earlier reading.
    headers = listing();
    const auto at = std::find_if(
        headers.begin(), headers.end(), [](const std::string& l) { return l.find("BDL RUN") != std::string::npos; });
    ASSERT_NE(at, headers.end());
    EXPECT_EQ(at->substr(at->size() - 7), "RUN   3");
}

TEST_F(Main, ControlCommandDiagnostics)
{
    const int errors = read("..\nPARAMETRIC-INPUT ..\nCOMPUTE PLANT ..\nPOST-PROCESSOR BOGUS ..\nSTOP ..\n");
    // MSG1 78 (bare terminator), 1 (no earlier INPUT), 4 (COMPUTE before INPUT), 22 (unknown switch).
    EXPECT_EQ(errors, 4);
    EXPECT_EQ(ctx.run.main.firstProgram, 1); // PLANT is program 1
    // The messages sit inside longer lines, so they are searched for in the joined text.
    std::string all;
    for (const auto& l : listing())
        all += l + "\n";
    for (const char* text : {"INSUFFICIENT DATA", "PARAMETRIC-INPUT REQUIRES PREVIOUS INPUT",
             "COMPUTE BEFORE MATCHING INPUT", "UNKNOWN OPTION"})
        EXPECT_NE(all.find(text), std::string::npos) << text;
}

TEST_F(Main, TitlesOptionsAndNoEchoHeader)
{
    // LINE-6 is no title keyword, and neither is the text after it: MSG1 7 twice.
    EXPECT_EQ(read("TITLE LINE-2 *Second line* LINE-6 *x* ..\nDIAGNOSTIC NO-ECHO ..\nINPUT ..\nEND ..\nSTOP ..\n"), 2);
    // Index 1 is LINE-2. Titles are padded to 40 characters: 11 of text and 29 blanks.
    EXPECT_EQ(ctx.run.main.titleLines[1], "Second line" + std::string(29, ' '));
    EXPECT_EQ(ctx.run.main.titleLines[0], std::string(40, ' '));
    const auto lines = listing();
    const auto at = std::find_if(lines.begin(), lines.end(),
        [](const std::string& l) { return l.find("P R O C E S S O R") != std::string::npos; });
    ASSERT_NE(at, lines.end());
    // Stops the test before at - 3 could point ahead of the first line.
    ASSERT_GE(at - lines.begin(), 3);
    EXPECT_EQ(*(at - 1), "");
    EXPECT_EQ(*(at - 2), "");
    EXPECT_EQ(*(at - 3), "");
}

TEST_F(Main, ReportSwitch)
{
    struct Case
    {
        const char* word;
        int entry3, entry5, entry15, entry20, entry25;
    };
    // Entry numbers count from 1, so entry3 is reportRequest[2]. Entries 3 and 20 start at 1, the
    // others at 0. Where a switch selects an entry its value ends up 2 higher: ALL turns entry 3
    // from 1 into 3 and entry 5 from 0 into 2. PARTIAL raises only the entries already requested,
    // and NONE leaves everything as it was.
    const Case cases[] = {
        {"ALL", 3, 2, 0, 3, 2},
        {"PARTIAL", 3, 0, 0, 3, 0},
        {"ALL-VERIFICATION", 3, 2, 0, 3, 0},
        {"ALL-SUMMARY", 3, 0, 0, 3, 2},
        {"NONE", 1, 0, 0, 1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(std::string("POST-PROCESSOR ") + c.word + " ..\nSTOP ..\n"), 0) << c.word;
        // The requests are set by hand after the reading, so that RPTLIST starts from the same
        // array in every case and nothing remains from the case before.
        ctx.tables.reportRequest.fill(0);
        ctx.tables.reportRequest[2] = 1;
        ctx.tables.reportRequest[19] = 1;
        RPTLIST(ctx);
        EXPECT_EQ(ctx.tables.reportRequest[2], c.entry3) << c.word;
        EXPECT_EQ(ctx.tables.reportRequest[4], c.entry5) << c.word;
        EXPECT_EQ(ctx.tables.reportRequest[14], c.entry15) << c.word;
        EXPECT_EQ(ctx.tables.reportRequest[19], c.entry20) << c.word;
        EXPECT_EQ(ctx.tables.reportRequest[24], c.entry25) << c.word;
        EXPECT_EQ(ctx.tables.reportRequest[35], 0) << c.word;
    }
}

TEST_F(Main, SectionSummaryAndStepTiming)
{
    // Each section carries one mistake: an unknown keyword in the first, an unknown code-word in
    // the second.
    EXPECT_EQ(read("INPUT LOADS FOO-UNITS = X ..\nEND ..\nINPUT LOADS OUTPUT-UNITS = KELVIN ..\nEND ..\nSTOP ..\n"), 2);
    const auto lines = log();
    EXPECT_TRUE(has(lines, "Starting BDL   1"));
    // The clock time varies, so only the start of the line is compared; rfind with position 0
    // matches nowhere else.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.rfind("Finished BDL   1 : Memory (wds) =     1210, clock time (secs) = ", 0) == 0;
    }));
    // This is the first section's own count, while the abort-level total further down covers both
    // sections and is 2.
    EXPECT_TRUE(has(lines, "*** ISSUED   1 ERRORS,   0 warnings and   0 cautions"));
    const auto list = listing();
    EXPECT_TRUE(has(list, "****************************************    1 ERRORS"));
    EXPECT_TRUE(has(list, "****************************************    0 WARNINGS"));
    EXPECT_TRUE(has(list, "****************************************    0 CAUTIONS"));
    EXPECT_TRUE(has(list, "****************************************    2 ABORT-LEVEL DIAGNOSTICS "));
    std::string all;
    for (const auto& l : list)
        all += l + "\n";
    EXPECT_NE(all.find("UNKNOWN KEYWORD or PREVIOUS .. MISSING"), std::string::npos);
    EXPECT_NE(all.find("ILLEGAL CODEWORD"), std::string::npos);
}

// The input stops inside an open section. The reader then supplies a terminator and END by itself,
// so the reading finishes without an error and still writes a run-control record, with no steps.
TEST_F(Main, EndOfInputWithoutStop)
{
    EXPECT_EQ(read("INPUT ..\n"), 0);
    EXPECT_TRUE(has(listing(), "****************************** END-OF-FILE READ ON INPUT FILE."));
    EXPECT_EQ(runControl()[2], 0);
}

} // namespace
} // namespace parsek
