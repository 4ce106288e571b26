// The results view's decisions: zoom steps, paging and printing, report and
// run switches, run numbering in the runs tree and finding the runs lists.
#include "bdlfile/Framing.h"
#include "talvane/results/ResultsRuns.h"
#include "talvane/results/ResultsViewModel.h"
#include "talvane/results/tests/ReportTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using reports::test::ShownBoxes;

// Zooming in goes to the next level above the present factor and zooming out to the next one
// below, among 0.75, 1, 1.25 and 1.5. A factor between two levels, such as the 1.1 a fitted width
// may give, goes to its neighbours: 1.25 in, 1.0 out. A factor outside the range comes back to the
// nearest end either way: 0.5 gives 0.75 and 2.0 gives 1.5 for both calls.
TEST(ResultsZoom, StepsThroughTheFourLevelsAndStopsAtTheEnds)
{
    const struct
    {
        float from, in, out;
    } cases[] = {{1.5f, 1.5f, 1.25f}, {0.75f, 1.0f, 0.75f}, {1.1f, 1.25f, 1.0f}, {1.0f, 1.25f, 0.75f},
        {0.5f, 0.75f, 0.75f}, {2.0f, 1.5f, 1.5f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(ZoomInFactor(c.from), c.in) << c.from;
        EXPECT_FLOAT_EQ(ZoomOutFactor(c.from), c.out) << c.from;
    }
}

// A list of runs made at these times (newest first).
std::unique_ptr<CQVResultsArray> listOf(const std::string& path, std::vector<std::int32_t> times)
{
    // The list is made on the heap before its entries because each entry is given its address.
    // Moving the unique_ptr into Lists() later leaves that address as it was.
    auto list = std::make_unique<CQVResultsArray>(path, "Office");
    int n = 0;
    // Names count up from 0 in the order of the times, so with the newest time first "Run 0" is
    // the newest run.
    for (std::int32_t t : times) {
        const std::string number = std::to_string(n++);
        list->m_entries.push_back(
            std::make_unique<CQVResultsEntry>("Run " + number, "Office - " + number, t, list.get()));
    }
    return list;
}

std::vector<int> numbers(const CQVResultsArray& list)
{
    // The numbers come out in list order, newest run first, and 0 stands for a run that is not
    // selected. An expected {3, 2, 1, 0} therefore reads as three selected runs, the oldest of
    // them numbered 1.
    std::vector<int> out;
    for (const auto& e : list.m_entries)
        out.push_back(e->m_selection);
    return out;
}

TEST(ResultsRuns, LatestBatchIsNumberedOldestFirst)
{
    // A fixed time near the top of the int32 range, not the clock, keeps the results the same on
    // every test run.
    const std::int32_t now = 1'800'000'000;
    CQVResultsTreeData data;
    data.Lists().push_back(listOf("/p/Other.qvh", {now - 50}));
    // The first three runs lie within 15 of the newest. The fourth is 715 behind the newest and
    // 700 behind its neighbour, so a window of 600 leaves it out by either measure.
    data.Lists().push_back(listOf("/p/Office.qvh", {now, now - 5, now - 15, now - 715}));
    // The path differs from the stored one in upper and lower case, so the current list must be
    // found regardless of case. The other list stays at 0 although its run is recent too.
    data.AssignSelectionNumbers("/P/office.QVH", 600);
    EXPECT_EQ(numbers(*data.Lists()[1]), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(numbers(*data.Lists()[0]), (std::vector<int>{0}));
    EXPECT_EQ(data.SelectedCount(), 3);
    // A window of 0 sets no limit on age: the run 715 behind the newest joins the batch as number
    // 1 and the others move up by one.
    data.AssignSelectionNumbers("/p/Office.qvh", 0);
    EXPECT_EQ(numbers(*data.Lists()[1]), (std::vector<int>{4, 3, 2, 1}));

    // No current list: the first other list with runs is numbered.
    data.AssignSelectionNumbers("/elsewhere/None.qvh", 600);
    // The same call must number a list that had been left at 0 by the earlier calls, so the
    // numbers are worked out anew each time.
    EXPECT_EQ(numbers(*data.Lists()[0]), (std::vector<int>{1}));
}

TEST(ResultsRuns, CheckingAndUncheckingRenumbers)
{
    const std::int32_t now = 1'800'000'000;
    CQVResultsTreeData data;
    // The first five runs are 5 apart and form the batch. The sixth is 5000 behind the newest, far
    // outside the window of 600, and gives the test an unchecked run to start from.
    data.Lists().push_back(listOf("/p/Office.qvh", {now, now - 5, now - 10, now - 15, now - 20, now - 5000}));
    data.AssignSelectionNumbers("/p/Office.qvh", 600);
    CQVResultsArray& list = *data.Lists()[0];
    ASSERT_EQ(numbers(list), (std::vector<int>{5, 4, 3, 2, 1, 0}));

    CQVResultsEntry& unchecked = *list.m_entries[5];
    // A newly checked run takes number 1 and pushes the others up, so {5, 4, 3, 2, 1, 0} becomes
    // {6, 5, 4, 3, 2, 1}. The maximum of 5 does not stop the numbering here: the newest run keeps
    // a 6 until a run is unchecked.
    data.ToggleSelection(unchecked, 0, 5); // check
    EXPECT_EQ(numbers(list), (std::vector<int>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(CQVResultsTreeData::StateImage(*list.m_entries[0], 5), 1); // beyond the maximum: unchecked box
    // The image of a selected run is its number plus one, since image 1 is the unchecked box:
    // number 5 gives image 6.
    EXPECT_EQ(CQVResultsTreeData::StateImage(*list.m_entries[1], 5), 6);
    EXPECT_EQ(CQVResultsTreeData::StateImage(*list.m_entries[1], 1), -1); // single-run reports: no boxes

    // The runs come back ordered by number, not by list position. Number 1 is the last entry in
    // the list, number 5 the second, and number 6 is left out by the maximum.
    const std::vector<CQVResultsEntry*> runs = data.FillSelectedRuns(5);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0], &unchecked);
    EXPECT_EQ(runs[4], list.m_entries[1].get());

    // Checking the run shown unchecked (number 6) makes it 1; 1..5 move up.
    data.ToggleSelection(*list.m_entries[0], 0, 5);
    EXPECT_EQ(numbers(list), (std::vector<int>{1, 6, 5, 4, 3, 2}));

    // Unchecking number 3: numbers beyond the maximum are dropped, the rest close up.
    data.ToggleSelection(*list.m_entries[4], 4, 5);
    // Traced from {1, 6, 5, 4, 3, 2}: the 6 lies beyond the maximum and becomes 0, the unchecked 3
    // becomes 0, then 5 and 4 close up to 4 and 3, while 1 and 2 stay.
    EXPECT_EQ(numbers(list), (std::vector<int>{1, 0, 4, 3, 0, 2}));
}

class RunsFolders : public ::testing::Test
{
protected:
    talvane::testing::TempDir dir{"results-runs"};
    // Puts a list with one run on disk together with a results file for that run in the same
    // folder, so that Build has real files to search.
    void writeList(const fs::path& path, const std::string& run)
    {
        // Neither a file stream nor the list's folder can be counted on to exist beforehand;
        // std::ofstream creates no folders itself.
        fs::create_directories(path.parent_path());
        CQVResultsArray list(path.string(), "Project");
        list.m_entries.push_back(std::make_unique<CQVResultsEntry>(run, run, 1000, &list));
        // ASSERT_TRUE needs a function returning void, and on failure it leaves this helper but
        // not the test that called it.
        ASSERT_TRUE(list.Write());
        std::ofstream(path.parent_path() / (run + ".lrp")) << "x";
    }
};

TEST_F(RunsFolders, FindsListsInSubfoldersAndTheCurrentProjectOutside)
{
    const fs::path projects = dir.path() / "Projects";
    const fs::path outside = dir.path() / "Elsewhere";
    writeList(projects / "A" / "deep" / "A.qvh", "A - Baseline");
    writeList(outside / "B.qvh", "B - Baseline");
    // The search must leave the process's working folder alone, because relative paths elsewhere
    // depend on it. It is noted before Build and compared afterwards.
    const fs::path before = fs::current_path();
    CQVResultsTreeData data;
    // Build is given the project file, and the list is looked for under the same path with the
    // extension "qvh". B.qvh lies outside the projects folder, so this second argument is its way
    // into the result.
    EXPECT_TRUE(data.Build(projects.string() + "/", (outside / "B.pd2").string()));
    EXPECT_EQ(fs::current_path(), before);
    ASSERT_EQ(data.Lists().size(), 2u);
    // The current project's list comes first, ahead of those found by walking the projects folder.
    // A.qvh, two folders down, shows that the walk goes below the first level.
    EXPECT_EQ(data.Lists()[0]->m_listPath, (outside / "B.qvh").string());
    EXPECT_EQ(data.Lists()[1]->m_listPath, (projects / "A" / "deep" / "A.qvh").string());

    // A project whose path is shorter than the projects folder's is listed too.
    const fs::path deep = dir.path() / "a projects folder far longer than the project's own path";
    // The projects folder is empty, so the one list expected can come from the project path alone.
    // The same data object is used again, and a size of 1 also shows that Build replaced the two
    // lists found before.
    writeList(dir.path() / "C.qvh", "C - Baseline");
    fs::create_directories(deep);
    EXPECT_TRUE(data.Build(deep.string() + "/", (dir.path() / "C.pd2").string()));
    ASSERT_EQ(data.Lists().size(), 1u);
    EXPECT_EQ(data.Lists()[0]->m_listPath, (dir.path() / "C.qvh").string());

    fs::create_directories(dir.path() / "Empty");
    // With nothing found Build returns false, and the list left from the call before must be gone
    // as well. The folder is passed without a closing slash this time.
    EXPECT_FALSE(data.Build((dir.path() / "Empty").string(), {}));
    EXPECT_TRUE(data.Lists().empty());
}

// A run's files as the engine writes them: a key-object file listing one
// rate and an economics report file whose report names that rate.
class RunFiles : public ::testing::Test
{
protected:
    talvane::testing::TempDir dir{"results-run-files"};
    // Members are initialized in the order they are declared, so the folder must stand above this
    // path, which is taken from it.
    std::string base = dir.file("run");
    // The name "Electric Rate" must match the one in the report file's title record, for the check
    // compares the two. The closing END is what tells a whole file from one cut short.
    static constexpr const char* kKeys = "; key objects of the run\nKEYOBJ 2005 \"UTILITY-RATE\" 1\n"
                                         "  \"Electric Rate\", 1\nEND\n";

    // Builds the content in full, words first as little-endian 32-bit values and then the raw text
    // with no length or terminator, because the frame is put round the complete content.
    static void record(std::vector<std::uint8_t>& out, std::vector<std::int32_t> words, std::string text = {})
    {
        std::vector<std::uint8_t> content;
        for (std::int32_t w : words)
            bdlkey::appendLE32(content, std::uint32_t(w));
        content.insert(content.end(), text.begin(), text.end());
        bdlkey::appendFrame(out, std::span<const std::uint8_t>(content));
    }
    // The report file; withEnd false leaves off its end record.
    static std::vector<std::uint8_t> reportFile(bool withEnd)
    {
        std::vector<std::uint8_t> out;
        record(out, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "ZEF 1.0 ");
        record(out, {0, 1, 4, 3005, 0});
        // The title is a text of fixed width. "UTILITY BILLS" has 13 characters and is padded to
        // 36, so the rate's name starts at offset 36; the whole is then padded to 80. Changing
        // either width moves the name away from where the check finds it.
        std::string title = "UTILITY BILLS";
        title.resize(36, ' ');
        title += "Electric Rate";
        title.resize(80, ' ');
        record(out, {0, 1, 6}, title);
        record(out, {0, 1, 1, 1, 1200, 1300, 1400});
        if (withEnd)
            record(out, {0, 1, 7, 0, 0});
        return out;
    }
    // The extension carries its own dot, as in "run.NHK". Binary mode keeps the bytes from being
    // changed by newline translation, and a file left by an earlier case is replaced, not added
    // to.
    void write(const std::string& extension, const std::string& bytes)
    {
        std::ofstream(base + extension, std::ios::binary) << bytes;
    }
    // The string is built from a pair of iterators, so the zero bytes that fill the records are
    // kept.
    void write(const std::string& extension, const std::vector<std::uint8_t>& bytes)
    {
        write(extension, std::string(bytes.begin(), bytes.end()));
    }
};

// Whole files pass; a report file cut inside a record or after one, a
// key-object file cut short or of another run, or none at all, each give the
// reason naming the file.
TEST_F(RunFiles, FilesCutShortOrOfAnotherRunAreNotShown)
{
    // The untouched pair must pass first. Otherwise the cases below could be refused for a reason
    // that has nothing to do with their damage.
    const std::vector<std::uint8_t> whole = reportFile(true);
    write(".NHK", kKeys);
    write(".erp", whole);
    EXPECT_EQ(CheckRunResultFiles(base), "");

    // Each case spoils one file and keeps the other whole, so the reason can be put down to that
    // file. Cutting the keys at 60 characters ends inside the name: the first two lines take 25
    // and 29, which leaves six characters of the third.
    const struct
    {
        const char* what;
        std::string keys;
        std::vector<std::uint8_t> report;
        const char* reason;
    } cases[] = {
        {"report cut inside a record", kKeys, {whole.begin(), whole.end() - 5}, "run.erp\" is cut short or damaged"},
        {"report cut after a record", kKeys, reportFile(false), "run.erp\" is cut short: its last report does not end"},
        {"key-object file cut short", std::string(kKeys).substr(0, 60), whole, "run.NHK\" is cut short"},
        {"key-object file of another run", "KEYOBJ 2005 \"UTILITY-RATE\" 1\n  \"Gas Rate\", 1\nEND\n", whole,
            "names \"Electric Rate\", which its key-object file does not list"},
    };
    // Both files are written again for each case, since the case before may have left either one
    // damaged.
    for (const auto& c : cases) {
        write(".NHK", c.keys);
        write(".erp", c.report);
        const std::string why = CheckRunResultFiles(base);
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
    // The last case left a whole report file in place, so the absent key-object file is the one
    // thing wrong here.
    fs::remove(base + ".NHK");
    EXPECT_NE(CheckRunResultFiles(base).find("run.NHK\" cannot be read"), std::string::npos);
}

// The view leaves such a run out: a single-run report says why and shows
// nothing of it; a comparison goes on with the other runs.
TEST_F(RunFiles, TheViewSaysWhyAndComparesTheOtherRuns)
{
    const fs::path single = dir.path() / "Single-Run Reports" / "Monthly Energy Consumption by Enduse";
    const fs::path compared = dir.path() / "Comparison Reports" / "Greenhouse Gases";
    fs::create_directories(single);
    fs::create_directories(compared);
    std::ofstream(single / "Report.txt")
        << "5 \"Monthly\" 720 720 0 0 0 PORTRAIT SINGLE\nRPT_PAGE 0 0 -1\nREPORT_END\n";
    std::ofstream(compared / "Report.txt")
        << "5 \"Gases\" 720 720 0 0 0 PORTRAIT MULTI 1\nRPT_PAGE 0 0 -1\nREPORT_END\n";
    CResultsViewModel view;
    view.LoadReportDefinitions(dir.folder());
    // The replaced loader reads no files: 0 means loaded and -1 failed, decided by the text "cut"
    // in the run's path. The folder's own name must therefore not contain that text.
    view.loadKeyObjects = [](const std::string& base) { return base.find("cut") == std::string::npos ? 0 : -1; };
    view.checkRunFiles = [](const std::string& base) {
        return base.find("cut") == std::string::npos ? std::string() : std::string("cut short");
    };
    CQVResultsArray list(dir.file("P.qvh"), "P");
    // The first name is the one shown in messages, the second the base name of the run's files.
    // The search for "cut" is case-sensitive and matches the second.
    list.m_entries.push_back(std::make_unique<CQVResultsEntry>("Cut", "cut", 1000, &list));
    list.m_entries.push_back(std::make_unique<CQVResultsEntry>("Whole", "whole", 900, &list));
    ShownBoxes boxes;

    ASSERT_TRUE(view.SwitchReport(1));
    ASSERT_EQ(view.ActiveReport()->loaded, 1) << view.ActiveReport()->loadError;
    ASSERT_TRUE(view.SwitchRuns({list.m_entries[0].get()}));
    EXPECT_EQ(view.PrepareActiveReport({}), "Results not available for the run \"Cut\":\ncut short");
    // A refused run must not leave the report marked as having data, or it would be drawn as if it
    // were complete.
    EXPECT_FALSE(view.ActiveReport()->dataLoaded);

    ASSERT_TRUE(view.SwitchReport(15));
    ASSERT_EQ(view.ActiveReport()->loaded, 1) << view.ActiveReport()->loadError;
    ASSERT_TRUE(view.SwitchRuns({list.m_entries[0].get(), list.m_entries[1].get()}));
    EXPECT_EQ(view.PrepareActiveReport({}), "");
    ASSERT_EQ(view.RunLabels().size(), 1u);
    // The whole run was second in the selection but is labelled 1, as numbers are given to the
    // runs that remain. Comparing rfind at position 0 with 0 tests how the label starts; the time
    // after the bracket is left open.
    EXPECT_EQ(view.RunLabels()[0].rfind("1.  whole  (", 0), 0u);
}

// A reports folder with only some definitions in it.
class ResultsView : public ::testing::Test
{
protected:
    talvane::testing::TempDir dir{"results-view"};
    ShownBoxes boxes;
    CResultsViewModel view;
    // The list is never written to disk. Its path serves to derive the runs' base paths, such as
    // "/runs/Office - Baseline".
    CQVResultsArray list{"/runs/Office.qvh", "Office"};

    // The index counts from 0 while SwitchReport counts from 1, so write(4) supplies the
    // definition of the report chosen with SwitchReport(5).
    void write(int index, const std::string& text)
    {
        const BuiltInReport& r = BuiltInReports()[std::size_t(index)];
        const fs::path folder = dir.path() / CategoryFolder(r.category) / r.name;
        fs::create_directories(folder);
        std::ofstream(folder / "Report.txt") << text;
    }
    // The returned pointer stays good when more runs are added, since the vector moves the
    // unique_ptrs and not the entries.
    CQVResultsEntry* run(const std::string& name, std::int32_t time)
    {
        list.m_entries.push_back(std::make_unique<CQVResultsEntry>(name, name, time, &list));
        return list.m_entries.back().get();
    }
};

TEST_F(ResultsView, SwitchesAndTheNotLoadedReport)
{
    write(0, "5 \"Monthly\" 720 720 0 0 0 PORTRAIT SINGLE\nRPT_PAGE 0 0 -1\nRPT_PAGE 1 0 -1\nREPORT_END\n");
    view.LoadReportDefinitions(dir.folder());
    // Loading the definitions makes no report active. Paging and printing must cope with that and
    // answer false.
    EXPECT_EQ(view.ActiveReport(), nullptr);
    EXPECT_FALSE(view.CanNextPage());
    EXPECT_FALSE(view.CanPreviousPage());
    EXPECT_FALSE(view.PrintAll([](CQV2Report&, int) {}));

    EXPECT_FALSE(view.SwitchReport(0));
    EXPECT_FALSE(view.SwitchReport(18));
    // Switching succeeds even though the definition cannot be loaded; the reason is given
    // afterwards by PrepareActiveReport.
    EXPECT_TRUE(view.SwitchReport(2)); // no definition file
    EXPECT_EQ(view.PrepareActiveReport({}), kReportNotLoadedText);
    EXPECT_TRUE(view.SwitchReport(16)); // life-cycle costs: no results, no crash
    EXPECT_EQ(view.PrepareActiveReport({}), kLifeCycleUnavailableText);
    EXPECT_EQ(
        view.UnavailableText().rfind("Life-Cycle Costs Summary: life-cycle cost results are not available", 0), 0u);
    EXPECT_TRUE(view.SwitchReport(1));
    EXPECT_FALSE(view.SwitchReport(1)); // already active

    CQVResultsEntry* a = run("Office - Baseline", 1000);
    EXPECT_TRUE(view.SwitchRuns({a}));
    EXPECT_EQ(view.Slots()[0].basePath, "/runs/Office - Baseline");
    EXPECT_FALSE(view.SwitchRuns({a})); // the run slot 0 already holds
}

TEST_F(ResultsView, PrintingPrintsEveryPageAtFullSizeAndComesBack)
{
    write(0,
        "5 \"Monthly\" 720 720 0 0 0 PORTRAIT SINGLE\nRPT_PAGE 0 0 -1\nRPT_PAGE 1 0 -1\n"
        "RPT_PAGE 2 0 1001\nREPORT_END\n");
    view.LoadReportDefinitions(dir.folder());
    ASSERT_TRUE(view.SwitchReport(1));
    CQV2Report& report = *view.ActiveReport();
    ASSERT_EQ(report.loaded, 1) << report.loadError;
    EXPECT_EQ(report.GetPageCount(), 2); // a component page without components counts none
    // Page numbers count from 0, so this is the last of the two pages. Starting from a later page
    // and another zoom lets the test see both changed for printing and put back.
    EXPECT_TRUE(view.NextPage());
    EXPECT_FALSE(view.CanNextPage());
    view.ZoomIn();
    std::vector<std::pair<int, float>> printed;
    // The zoom is noted inside the callback because it is 1.0 just while printing; after PrintAll
    // it is back at 1.25.
    ASSERT_TRUE(view.PrintAll([&](CQV2Report& r, int page) {
        printed.emplace_back(r.currentPageNumber, view.zoom);
        EXPECT_EQ(page, r.currentPageNumber);
    }));
    EXPECT_EQ(printed, (std::vector<std::pair<int, float>>{{0, 1.0f}, {1, 1.0f}}));
    EXPECT_EQ(report.currentPageNumber, 1);
    EXPECT_FLOAT_EQ(view.zoom, 1.25f);
}

TEST_F(ResultsView, ComparisonLabelsSkipRunsWithoutKeyObjects)
{
    write(4, "5 \"Totals\" 720 720 0 0 0 PORTRAIT MULTI 1\nRPT_PAGE 0 0 -1\nREPORT_END\n");
    view.LoadReportDefinitions(dir.folder());
    view.loadKeyObjects = [](const std::string& base) { return base.find("broken") == std::string::npos ? 0 : -1; };
    ASSERT_TRUE(view.SwitchReport(5));
    // Elements of a braced list are evaluated from left to right, so the runs enter the list as A,
    // broken, C.
    view.SwitchRuns({run("Office - A", 1000), run("Office - broken", 2000), run("Office - C", 3000)});
    EXPECT_EQ(view.PrepareActiveReport({}), "");
    ASSERT_EQ(view.RunLabels().size(), 2u);
    EXPECT_EQ(view.RunLabels()[0].rfind("1.  Office - A  (", 0), 0u);
    // C is the third run selected but gets number 2: the broken run leaves no gap in the labels,
    // and it is not counted in runsLoaded either.
    EXPECT_EQ(view.RunLabels()[1].rfind("2.  Office - C  (", 0), 0u);
    EXPECT_EQ(view.ActiveReport()->runsLoaded, 2);
}

} // namespace

// The parametric reports read the project's parametric results file (the
// runs list's path with "prr") as one column per case; without the file, or
// with a faulty one, they say so and show nothing of an earlier project.
TEST_F(ResultsView, ParametricReportsReadTheProjectsResultsFile)
{
    // The two data items are read from the series by property name, and each fills one row of the
    // table: the short labels above, the lighting figures below.
    write(11,
        "6 \"Annual Building Summary\" 720 720 0 0 0 PORTRAIT SINGLE\n"
        "RPT_DATA 1 \"Runs\" 2 1 RULES SINGLE\n"
        "  RPT_DATA_ITEM \"Run\" RUNS \"ShortLabel\"\n"
        "  RPT_DATA_ITEM \"Lighting\" RUNS \"AnnLightingKWH\"\n"
        "RPT_PAGE 0 0 -1\n"
        "  RPT_TABLE 0 -600 -1500 0 7200 2 4 34 \"Arial\" 8 0 400 0 0\n"
        "    RPT_TABLE_DATA 0 1 34 \"\" 0 0 0 -1 -1 BYROW 1 1 0 0 1 \"%.0f\" NONE \"\"\n"
        "    RPT_TABLE_DATA 1 1 34 \"\" 0 0 0 -1 -1 BYROW 1 2 0 0 1 \"%.0f\" NONE \"\"\n"
        "REPORT_END\n");
    view.LoadReportDefinitions(dir.folder());
    ASSERT_TRUE(view.SwitchReport(12));
    ASSERT_EQ(view.ActiveReport()->loaded, 1) << view.ActiveReport()->loadError;

    CQVResultsArray office((dir.path() / "Office.qvh").string(), "Office");
    office.m_entries.push_back(std::make_unique<CQVResultsEntry>("Base", "Office - Base", 1000, &office));
    EXPECT_EQ(ParametricResultsPath(*office.m_entries[0]), (dir.path() / "Office.prr").string());

    // No run selected, then a project without the file.
    EXPECT_EQ(view.PrepareActiveReport({}), kParametricResultsNotFoundText);
    ASSERT_TRUE(view.SwitchRuns({office.m_entries[0].get()}));
    EXPECT_EQ(view.PrepareActiveReport({}), kParametricResultsNotFoundText);

    // Three cases; the second was not simulated and lacks the figure: its
    // cell says so and the third stays in its own column.
    CZ2RPSimulationResults record;
    // One name per case, in the order of the columns. The property results added below hold their
    // values by the same column index.
    record.Runs() = {"Office - Base", "Office - 1", "Office - 2"};
    CZ2RPSimComponentResults& table = record.AddComponent("ParametricRunData");
    CZ2RPSimResult& label = table.AddResult("ShortLabel");
    CZ2RPSimResult& lighting = table.AddResult("AnnLightingKWH");
    for (int c = 0; c < 3; ++c)
        label.AddData(std::to_string(c), c);
    // Column 0 holds both a number and a text. The cell is expected to show the text "1,000",
    // while column 2 has just the number 812.4, which the format "%.0f" turns into "812".
    lighting.AddData(1000.0f, 0);
    lighting.AddData(std::string("1,000"), 0);
    // Makes column 1 exist without a value. The gap must show as undefined and must not let the
    // 812 slip into its place.
    lighting.EnsureColumn(1);
    lighting.AddData(812.4f, 2);
    ASSERT_TRUE(record.WriteRulesetVariables((dir.path() / "Office.prr").string()));
    // The same run is still selected as when the file was missing, so the earlier failure must not
    // be remembered.
    EXPECT_EQ(view.PrepareActiveReport({}), "");
    CQV2Report& report = *view.ActiveReport();
    report.PreparePage(true, {});
    const auto& grid = static_cast<const CReportTable&>(*report.GetCurrentPage()->GetObjects().at(0));
    const std::vector<std::string> expected[] = {{"0", "1", "2"}, {"1,000", kReportUndefinedText, "812"}};
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(grid.Cell(row, c + 1).text, expected[row][std::size_t(c)]) << row << "," << c;

    // A series wider than the table: the cases left out are said.
    record.Runs().push_back("Office - 3");
    // Just the label gets a fourth value; the lighting figure has none for that case. The series
    // still counts as four cases wide.
    label.AddData(std::string("3"), 3);
    ASSERT_TRUE(record.WriteRulesetVariables((dir.path() / "Office.prr").string()));
    // A second run of the same project, since switching to the run already held returns false. Its
    // list, and so its results file, is the same.
    office.m_entries.push_back(std::make_unique<CQVResultsEntry>("1", "Office - 1", 1001, &office));
    ASSERT_TRUE(view.SwitchRuns({office.m_entries[1].get()}));
    const std::string wide = view.PrepareActiveReport({});
    EXPECT_NE(wide.find("room for 3 cases of the series; the series holds 4"), std::string::npos) << wide;
    // Here the returned text is a notice and not a refusal: the three cases that fit are still
    // shown.
    EXPECT_TRUE(view.ActiveReport()->dataLoaded);

    // Another project whose file is cut short: refused with the file named,
    // and nothing of the first project's series stays behind.
    CQVResultsArray other((dir.path() / "Other.qvh").string(), "Other");
    other.m_entries.push_back(std::make_unique<CQVResultsEntry>("Base", "Other - Base", 1000, &other));
    const std::string whole = record.ToText();
    // Half of a valid text is a file that exists but cannot be read in full, unlike the missing
    // file tested above.
    std::ofstream(dir.path() / "Other.prr", std::ios::binary) << whole.substr(0, whole.size() / 2);
    ASSERT_TRUE(view.SwitchRuns({other.m_entries[0].get()}));
    const std::string why = view.PrepareActiveReport({});
    EXPECT_EQ(why.rfind(kParametricResultsNotFoundText, 0), 0u) << why;
    EXPECT_NE(why.find("Other.prr"), std::string::npos) << why;
    EXPECT_EQ(view.ParametricResults().GetNumRuns(), 0);
    report.PreparePage(true, {});
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(grid.Cell(row, c + 1).text, c == 0 ? kReportUndefinedText : "") << row << "," << c;
}
