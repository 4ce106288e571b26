// The component server on the test building read by READ_BDL: find or
// create by name, the geometry update, the listed components (checks,
// pending fetches, the range check), the data building, the library fill's
// parent and schedule TYPE checks and the problem box; and the host's stop request of the import loop.
#include "control/Server.h"
#include "bdl/BDLKeys.h"
#include "control/ComponentData.h"
#include "control/LibraryFetch.h"
#include "control/RunSetup.h"
#include "control/SymbolTable.h"
#include "control/Tables.h"
#include "data/Geometry.h"

#include "DataFixture.h"
#include "TestSupport.h"
#include "stdfile/StdCheck.h"
#include "stdfile/StdFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <fstream>
#include <memory>

namespace parsek {
namespace {

namespace fs = std::filesystem;

// The office building read; its dir, host and ctx.
class Server : public ::testing::Test, protected test::BuildingRun
{
protected:
    Server() { EXPECT_EQ(result, 0); }

    std::int32_t component(const std::string& name, int kind)
    {
        std::array<Word, kNameWords> words{};
        packText(name, words);
        const std::int32_t symbol = SYMFIND(*ctx, words);
        return symbol == 0 ? 0 : ctx->command(kind).firstComponent() + symbolRec(*ctx, symbol).ordinal() - 1;
    }
    // Given values (ValArr 2) of a component.
    WordsIn given(std::int32_t comp, int kind)
    {
        const auto cmd = ctx->command(kind);
        return ctx->ia.span(
            componentBlock(*ctx, comp, kind) + cmd.headerWords() + cmd.valueLength() + 1, cmd.valueLength());
    }
    // A mode-5 request; returns the component and leaves the kind in word 274.
    std::int32_t findOrCreate(int kind, const std::string& name, std::int32_t parent = 0, int reset = 0)
    {
        auto& w = ctx->block.words;
        w[kServerModeWord] = 5;
        w[kServerSelectorWord] = reset;
        w[kServerKindWord] = kind;
        w[kServerComponentWord] = parent;
        packText(name, WordsOut(w + kServerNameWord, kNameWords));
        EXPECT_GE(qvParsek(*ctx), 0);
        return w[kServerComponentWord];
    }
    std::vector<std::string> serverLines() { return test::readLines(dir.path() / "Parsek.OUT"); }
    bool serverSaid(const std::string& text)
    {
        for (const auto& line : serverLines())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
};

// The control file's records: the unit table, then the run-control record.
std::vector<std::vector<Word>> controlRecords(const fs::path& file)
{
    std::vector<std::vector<Word>> records;
    auto stream = StreamFile::open(file, OpenMode::ReadExisting);
    if (!stream)
        return records;
    for (;;) {
        std::vector<Word> words;
        std::string problem;
        if (stream->readRecord(words, problem) != RecordResult::Ok)
            return records;
        records.push_back(std::move(words));
    }
}

TEST_F(Server, FindReturnsTheComponentAndKeepsItsValuesUnlessAskedToReset)
{
    const int space = bdl::Cmd::SPACE;
    const std::int32_t office = component("Office 1", space);
    ASSERT_NE(office, 0);
    const std::int32_t count = ctx->command(space).componentCount();
    const std::int32_t floor = component("Floor 1", bdl::Cmd::FLOOR);

    EXPECT_EQ(findOrCreate(space, "Office 1", floor), office);
    EXPECT_EQ(ctx->block.words[kServerKindWord], space);
    EXPECT_EQ(ctx->command(space).componentCount(), count);
    EXPECT_EQ(componentRec(*ctx, office).parent(), floor);
    EXPECT_EQ(ctx->command(space).currentComponent(), office);
    const auto kept = given(office, space);
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](Word w) { return w != kMarkRequired; }));

    EXPECT_EQ(findOrCreate(space, "Office 1", floor, 1), office);
    const auto reset = given(office, space);
    EXPECT_TRUE(std::all_of(reset.begin(), reset.end(), [](Word w) { return w == kMarkRequired; }));
}

TEST_F(Server, CreateMakesOneComponentAndFindsItAgain)
{
    const int space = bdl::Cmd::SPACE;
    const std::int32_t count = ctx->command(space).componentCount();
    const std::int32_t made = findOrCreate(space, "Server Room");
    ASSERT_NE(made, 0);
    EXPECT_EQ(ctx->command(space).componentCount(), count + 1);
    EXPECT_EQ(made, component("Server Room", space));
    const auto values = given(made, space);
    EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](Word w) { return w == kMarkRequired; }));
    EXPECT_EQ(findOrCreate(space, "Server Room"), made);
    EXPECT_EQ(ctx->command(space).componentCount(), count + 1);
}

TEST_F(Server, NamelessKindAnswersZeroAndKeepsItsOneBlock)
{
    // A kind whose components have no names, its block taken away as before
    // its first request.
    const int kind = bdl::Cmd::LOADS_REPORT;
    ASSERT_EQ(ctx->command(kind).kindCode(), 0);
    ctx->commandRow(kind).firstComponent() = 0;
    const std::int32_t free = ctx->ia.nextFree();
    EXPECT_EQ(findOrCreate(kind, "ignored"), 0);
    const std::int32_t block = ctx->command(kind).firstComponent();
    EXPECT_EQ(block, free);
    const auto c = ctx->command(kind);
    EXPECT_EQ(ctx->ia.nextFree(), block + c.headerWords() + 3 * c.valueLength() + c.extraWords());
    EXPECT_EQ(ctx->ia[block + c.headerWords() + c.valueLength() + 1], kMarkRequired);
    EXPECT_EQ(findOrCreate(kind, "ignored"), 0);
    EXPECT_EQ(ctx->command(kind).firstComponent(), block);
    EXPECT_EQ(ctx->ia.nextFree(), block + c.headerWords() + 3 * c.valueLength() + c.extraWords());
}

TEST_F(Server, GeometryUpdateRunsForOneComponentOrTheWholeModel)
{
    // Two windows lose their main polygon; a request for one rebuilds that
    // one only, a request for the whole model both, whatever the kind word.
    const auto windows = ctx->command(bdl::Cmd::WINDOW);
    ASSERT_GE(windows.componentCount(), 2);
    const std::int32_t first = windows.firstComponent(), second = first + 1;
    const auto mainPolygon = [&](std::int32_t window) -> Word& {
        return ctx->ia[componentBlock(*ctx, window, bdl::Cmd::WINDOW) + geomheader::kMain];
    };
    const auto request = [&](std::int32_t selector, std::int32_t kind, std::int32_t comp) {
        auto& w = ctx->block.words;
        w[kServerModeWord] = 1;
        w[kServerSelectorWord] = selector;
        w[kServerKindWord] = kind;
        w[kServerComponentWord] = comp;
        return qvParsek(*ctx);
    };
    const Word before = mainPolygon(first);
    ASSERT_GT(before, 0);
    const std::vector<Word> polygon(ctx->ia.span(before, 13).begin(), ctx->ia.span(before, 13).end());

    mainPolygon(first) = mainPolygon(second) = 0;
    EXPECT_EQ(request(1, 99, first), 0); // a kind without geometry: nothing runs
    EXPECT_EQ(mainPolygon(first), 0);
    EXPECT_EQ(request(1, bdl::Cmd::WINDOW, first), 0);
    ASSERT_GT(mainPolygon(first), 0);
    EXPECT_EQ(mainPolygon(second), 0);
    const auto rebuilt = ctx->ia.span(mainPolygon(first), 13);
    EXPECT_TRUE(std::equal(polygon.begin(), polygon.end(), rebuilt.begin()));

    EXPECT_EQ(request(0, 99, 0x7ffffff0), 0);
    EXPECT_GT(mainPolygon(second), 0);
    EXPECT_FALSE(serverSaid("not built yet"));
}

TEST_F(Server, ListedComponentsShowNoBoxAndRefuseAnOverlongList)
{
    ctx->block.words[0] = 0; // boxes allowed
    auto& w = ctx->block.words;
    w[kServerModeWord] = 2;
    ctx->tables.serverList[0] = 0;
    EXPECT_EQ(qvParsek(*ctx), 0);

    // One entry: the type module of the space runs (its checks total its
    // lighting: 1 W per unit of its 40 x 30); the bad mark is cleared first.
    const std::int32_t office = component("Office 1", bdl::Cmd::SPACE);
    componentRec(*ctx, office).flags() = BITSPUT(1, 2, 1, componentRec(*ctx, office).flags());
    const std::int32_t total = componentBlock(*ctx, office, bdl::Cmd::SPACE) +
        ctx->command(bdl::Cmd::SPACE).headerWords() + 2 * ctx->command(bdl::Cmd::SPACE).valueLength() +
        bdl::Pos::SPACE::LTG_TOTAL_KW;
    ctx->ia[total] = 0;
    ctx->tables.serverList[0] = 1;
    ctx->tables.serverList[1] = bdl::Cmd::SPACE;
    ctx->tables.serverList[2] = office;
    ctx->tables.serverList[3] = 0;
    EXPECT_EQ(qvParsek(*ctx), 0);
    EXPECT_FLOAT_EQ(std::bit_cast<float>(ctx->ia[total]), 1.2f);
    EXPECT_EQ(BITSGET(1, 2, componentRec(*ctx, office).flags()), 0);
    EXPECT_EQ(ctx->run.runState, RunState::Idle);

    // An entry that names no component of its kind is passed over.
    fs::remove(dir.path() / "Parsek.OUT");
    ctx->ia[total] = 0;
    ctx->tables.serverList[2] = 0x7ffffff0;
    EXPECT_EQ(qvParsek(*ctx), 0);
    EXPECT_EQ(ctx->ia[total], 0);

    ctx->tables.serverList[0] = kServerListEntries + 1;
    EXPECT_EQ(qvParsek(*ctx), 1);
    EXPECT_TRUE(serverSaid("EXCEEDED MAXIMUM FOR THIS ITEM OF"));
    EXPECT_TRUE(serverSaid("341"));
    for (const auto& box : host.boxes)
        EXPECT_NE(box.caption, "ZEF-2.2 BDL Server");
}

TEST_F(Server, ListEntriesFetchPendingEntriesAndSayWhatIsNotBuilt)
{
    auto& w = ctx->block.words;
    w[kServerModeWord] = 2;
    const auto list = [&](std::int32_t type) {
        ctx->tables.serverList[0] = 1;
        ctx->tables.serverList[1] = bdl::Cmd::SPACE;
        ctx->tables.serverList[2] = 0; // types 3 and 4 need no component
        ctx->tables.serverList[3] = type;
        fs::remove(dir.path() / "Parsek.OUT");
        return qvParsek(*ctx);
    };
    // Type 3: an entry of the default library that the model has not fetched
    // is queued as a reference queues it; the list entry fetches it.
    const LibraryIndex& index = ctx->run.libraries.standard;
    std::int32_t queued = 0;
    for (std::int32_t e = 1; e <= index.count && queued == 0; ++e) {
        const std::int32_t code = index.row(e).kindCode();
        if (CMDFIND(*ctx, &CommandRec::kindCode, code) == 0)
            continue;
        std::array<Word, kNameWords> name{};
        std::copy_n(index.row(e).name().begin(), kNameWords, name.begin());
        std::int32_t s = SYMFINDK(*ctx, name, code);
        if (s == 0)
            s = SYMDEF(*ctx, name, code);
        if (s == 0 || symbolAt(*ctx, s).ordinal() != 0)
            continue;
        symbolRow(*ctx, s).libraryLink() = -(kLibraryDefault * kQueuedFetchBase + e);
        queued = s;
    }
    ASSERT_NE(queued, 0) << "the default library has no entry the office building left unfetched";
    ctx->run.pendingFetchHead = queued;
    EXPECT_EQ(list(static_cast<std::int32_t>(ListEntry::DefaultPending)), 0);
    EXPECT_EQ(ctx->run.pendingFetchHead, 0);
    EXPECT_GE(symbolAt(*ctx, queued).libraryLink(), 0);
    EXPECT_GT(symbolAt(*ctx, queued).ordinal(), 0);
    // With nothing queued it does nothing.
    const std::int32_t free = ctx->ia.nextFree();
    EXPECT_EQ(list(static_cast<std::int32_t>(ListEntry::DefaultPending)), 0);
    EXPECT_EQ(ctx->ia.nextFree(), free);

    // Another type is passed over in silence.
    EXPECT_EQ(list(7), 0);
    EXPECT_EQ(ctx->ia.nextFree(), free);
    EXPECT_TRUE(serverLines().empty());
}

TEST_F(Server, RangeCheckEntryReportsAValueOutsideItsKeywordLimits)
{
    // A numeric keyword of SPACE with limits, given a value above them.
    const int space = bdl::Cmd::SPACE;
    const std::int32_t office = component("Office 1", space);
    const auto cmd = ctx->command(space);
    std::int32_t position = 0;
    float maximum = 0.0f;
    for (std::int32_t r = cmd.firstKeywordRow(); r < cmd.firstKeywordRow() + cmd.keywordsPerSet() && !position; ++r) {
        const KeywordRec k = keywordAt(*ctx, r);
        const float lo = std::bit_cast<float>(k.minimum()), hi = std::bit_cast<float>(k.maximum());
        if (k.valueType() == 1 && k.valueCount() == 1 && hi > lo && hi > 0.0f) {
            position = k.position();
            maximum = hi;
        }
    }
    ASSERT_NE(position, 0);
    const std::int32_t base = componentBlock(*ctx, office, space) + cmd.headerWords();
    ctx->ia[base + position] = BITSPUT(1, 5, kStatusInput, 0);
    ctx->ia[base + 2 * cmd.valueLength() + position] = std::bit_cast<Word>(2.0f * maximum + 1.0f);
    auto& w = ctx->block.words;
    w[kServerModeWord] = 2;
    ctx->tables.serverList[0] = 1;
    ctx->tables.serverList[1] = space;
    ctx->tables.serverList[2] = office;
    ctx->tables.serverList[3] = static_cast<std::int32_t>(ListEntry::RangeCheck);
    fs::remove(dir.path() / "Parsek.OUT");
    EXPECT_GE(qvParsek(*ctx), 0);
    EXPECT_TRUE(serverSaid("MAXIMUM") || serverSaid("VALUE NOT BETWEEN")) << test::readFile(dir.path() / "Parsek.OUT");
    EXPECT_FALSE(serverSaid("not built yet"));

    // Back within the limits: nothing to report.
    ctx->ia[base + 2 * cmd.valueLength() + position] = std::bit_cast<Word>(maximum);
    fs::remove(dir.path() / "Parsek.OUT");
    EXPECT_EQ(qvParsek(*ctx), 0);
    EXPECT_TRUE(serverLines().empty());
}

TEST_F(Server, LibraryFillChecksParentsAndShowsTheProblemBox)
{
    // A wall made by the server without a parent is reported by the parent
    // check that the library fill runs.
    const std::int32_t wall = findOrCreate(bdl::Cmd::EXTERIOR_WALL, "Loose Wall");
    ASSERT_NE(wall, 0);
    ctx->block.words[0] = 0;
    auto& w = ctx->block.words;
    w[kServerModeWord] = 4;
    w[kServerSelectorWord] = 0; // no entry: only the checks run
    w[kServerKindWord] = bdl::Cmd::EXTERIOR_WALL;
    w[kServerComponentWord] = wall;
    EXPECT_EQ(qvParsek(*ctx), 1);
    EXPECT_TRUE(serverSaid("Loose Wall"));
    EXPECT_TRUE(serverSaid("is not attached to any SPACE"));
    ASSERT_FALSE(host.boxes.empty());
    const test::Box& box = host.boxes.back();
    EXPECT_EQ(box.caption, "ZEF-2.2 BDL Server");
    EXPECT_EQ(box.text.rfind(
                  "Problems were encountered by BDL: \n\rWhile fetching (Library Entry # 0)" + std::string(36, ' '), 0),
        0u)
        << box.text;
    EXPECT_NE(box.text.find("\n\r(Parsek.out in project directory may contain more detail)"), std::string::npos);
}

TEST(ServerProblemText, BlanksCloseUpBeforeTheNumberAndPunctuation)
{
    EXPECT_EQ(tightenProblemText(serverProblemText("WALL-1", 12)),
        "While fetching WALL-1 (Library Entry # 12)" + std::string(28, ' '));
    EXPECT_EQ(tightenProblemText("A  ,  B ." + std::string(61, ' ')), "A, B." + std::string(65, ' '));
    EXPECT_EQ(serverProblemText("", 1).size(), 70u);
}

TEST_F(Server, ImportStoppedByTheHostStillChecksTheEndOfInput)
{
    // The callback answers "stop" at the first command it is shown; the
    // names that command refers to are still reported as never defined.
    std::ofstream(dir.path() / "stop.inp") << "\"Lone Space\" = SPACE SPACE-CONDITIONS = \"Nowhere\" ..\n"
                                              "\"Other Space\" = SPACE ..\n"
                                              "END ..\n";
    static int calls = 0;
    calls = 0;
    ctx->block.importProgress = [](int code, int, int, int) {
        ++calls;
        return code == 2 ? 1 : 0;
    };
    test::setRunNames(ctx->block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/", dir.path().string() + "/",
        "stop.inp", (dir.path() / "user.lib").string());
    importBdl(*ctx);
    ctx->block.importProgress = nullptr;
    EXPECT_GE(calls, 1);
    std::array<Word, kNameWords> other{};
    packText("Other Space", other);
    EXPECT_EQ(SYMFIND(*ctx, other), 0); // the loop stopped before it
    const std::string listing = test::readFile(dir.path() / "Parsek.OUT");
    EXPECT_NE(listing.find("Nowhere"), std::string::npos) << listing;
    EXPECT_NE(listing.find("never defined"), std::string::npos) << listing;
}

// The checks at the end of an import name no card: the host hears line
// 1,000,000 for what they report, and the reader's line number is the
// input's again afterwards.
TEST_F(Server, EndOfInputMessagesReportLineOneMillion)
{
    std::ofstream(dir.path() / "undefined.inp") << "\"Lone Space\" = SPACE SPACE-CONDITIONS = \"Nowhere\" ..\n"
                                                   "END ..\n";
    static std::vector<std::pair<std::int32_t, std::int32_t>> heard; // (code, line)
    static ParsekContext* served = nullptr;
    heard.clear();
    served = ctx.get();
    ctx->block.errorCallback = [](int) {
        const auto* rec = served->block.words + kHostRecordWord;
        heard.emplace_back(rec[2], rec[3]);
        return 0;
    };
    ctx->block.words[kHostRecordWord + 1] = 1; // class 1 goes to the host
    test::setRunNames(ctx->block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/", dir.path().string() + "/",
        "undefined.inp", (dir.path() / "user.lib").string());
    importBdl(*ctx);
    ctx->block.errorCallback = nullptr;
    // "Nowhere" was never defined (MSG2 17, code 1017 for the host).
    const auto undefined = std::ranges::find(heard, 1017, &std::pair<std::int32_t, std::int32_t>::first);
    ASSERT_NE(undefined, heard.end());
    EXPECT_EQ(undefined->second, kLineNumberEndOfInput);
    EXPECT_EQ(ctx->reader.card.lineNo, 2);
}

TEST_F(Server, ImportDuringAParametricRunTakesOnlyTheRunCommands)
{
    std::ofstream(dir.path() / "param.inp") << "TITLE LINE-1 *SECOND RUN* ..\n"
                                               "\"Late Space\" = SPACE AREA = 10 ..\n";
    test::setRunNames(ctx->block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/", dir.path().string() + "/",
        "param.inp", (dir.path() / "user.lib").string());
    ctx->run.main.rereadMode = 2; // an earlier input is being re-read
    importBdl(*ctx);
    const auto lines = serverLines();
    int refused = 0;
    for (const auto& line : lines)
        refused += line.find("ILLEGAL COMMAND IN PARAMETRIC RUN") != std::string::npos ? 1 : 0;
    EXPECT_EQ(refused, 1) << test::readFile(dir.path() / "Parsek.OUT");
}

TEST_F(Server, ImportActiveWordKeepsDataBuildingOutOfTheImport)
{
    // IMPORT_BDL reads without building the simulation data and sets the
    // import-active word while its loop runs: a data-building request served
    // from inside the loop (here by the host's progress callback) is refused,
    // and the loop reads on.
    std::ofstream(dir.path() / "two.inp") << "\"First Space\" = SPACE AREA = 10 ..\n"
                                             "\"Second Space\" = SPACE AREA = 20 ..\n"
                                             "END ..\n";
    static ParsekContext* served = nullptr;
    static int calls = 0, activeCalls = 0;
    served = ctx.get();
    calls = 0;
    activeCalls = 0;
    ctx->block.importProgress = [](int, int, int, int) {
        ++calls;
        activeCalls += served->run.importActive ? 1 : 0;
        served->block.words[kServerModeWord] = static_cast<std::int32_t>(ServerMode::DataBuilding);
        serveInside(*served);
        return 0;
    };
    test::setRunNames(ctx->block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/", dir.path().string() + "/",
        "two.inp", (dir.path() / "user.lib").string());
    const int undone = ctx->run.main.undoneSteps;
    importBdl(*ctx); // the spaces lack values the checks want: not this test's concern
    ctx->block.importProgress = nullptr;
    EXPECT_GE(calls, 2);
    EXPECT_EQ(activeCalls, calls);
    EXPECT_FALSE(ctx->run.importActive);
    EXPECT_GT(ctx->run.main.undoneSteps, undone);
    EXPECT_NE(component("Second Space", bdl::Cmd::SPACE), 0); // read on after the refusals
    const std::string listing = test::readFile(dir.path() / "Parsek.OUT");
    EXPECT_EQ(test::occurrences(listing, "The simulation data cannot be built while an input is being read"), calls)
        << listing;
    EXPECT_EQ(listing.find("DATABUILD"), std::string::npos) << listing;
    EXPECT_FALSE(fs::exists(dir.path() / "two.STD")); // the import built nothing

    // Once the import is done the same request goes ahead.
    ctx->block.words[kServerModeWord] = static_cast<std::int32_t>(ServerMode::DataBuilding);
    qvParsek(*ctx);
    EXPECT_FALSE(serverSaid("not built yet"));
    EXPECT_EQ(controlRecords(dir.path() / "two.CTL").size(), 2u); // the build ran to its end
}

TEST_F(Server, DataBuildingWritesTheDataFileAsTheReadDidAndAskForOneStep)
{
    const fs::path stdFile = dir.path() / "office.STD", ctlFile = dir.path() / "office.CTL";
    std::string error;
    const auto read = stdfile::readFileBytes(stdFile.string(), error);
    ASSERT_TRUE(read.has_value()) << error;
    fs::remove(stdFile);
    fs::remove(ctlFile);

    ctx->block.words[kServerModeWord] = static_cast<std::int32_t>(ServerMode::DataBuilding);
    EXPECT_EQ(qvParsek(*ctx), 0) << test::readFile(dir.path() / "Parsek.OUT");
    const auto built = stdfile::readFileBytes(stdFile.string(), error);
    ASSERT_TRUE(built.has_value()) << error;
    // The same records (the run's date aside; READ_BDL's main routine closes
    // its section with one more separator), and a file the checker accepts.
    const stdfile::StdFile before = stdfile::decodeStdFile(*read), after = stdfile::decodeStdFile(*built);
    ASSERT_EQ(after.records.size() + 1, before.records.size());
    EXPECT_EQ(before.records.back().words, (std::vector<std::int32_t>{0, 0}));
    for (std::size_t r = 0; r < after.records.size(); ++r)
        EXPECT_EQ(after.records[r].words.size(), before.records[r].words.size()) << "record " << r;
    for (const auto& f : stdfile::checkStdFile(after))
        ADD_FAILURE() << stdfile::formatFinding(f);
    for (const auto& f : after.findings)
        ADD_FAILURE() << stdfile::formatFinding(f);

    const auto records = controlRecords(ctlFile);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].size(), static_cast<std::size_t>(9 * kUnitClasses));
    ASSERT_EQ(records[1].size(), static_cast<std::size_t>(3 + 3 * kMaxComputeSteps));
    EXPECT_EQ(std::vector<Word>(records[1].begin(), records[1].begin() + 5), (std::vector<Word>{1, 1, 1, 1, 1}));
    EXPECT_TRUE(std::all_of(records[1].begin() + 5, records[1].end(), [](Word w) { return w == 0; }));
    EXPECT_FALSE(serverSaid("not built yet"));
}

TEST_F(Server, DataBuildingWithAnErrorLeavesNoDataFileAndAsksForNoStep)
{
    // A wall the server made without a parent: the parent check of the
    // build reports it (at the build's line numbers) and nothing is built.
    ASSERT_NE(findOrCreate(bdl::Cmd::EXTERIOR_WALL, "Loose Wall"), 0);
    ctx->block.words[kServerModeWord] = static_cast<std::int32_t>(ServerMode::DataBuilding);
    fs::remove(dir.path() / "Parsek.OUT");
    EXPECT_GE(qvParsek(*ctx), 1);
    EXPECT_TRUE(serverSaid("is not attached to any SPACE"));
    EXPECT_FALSE(fs::exists(dir.path() / "office.STD"));
    const auto records = controlRecords(dir.path() / "office.CTL");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1][2], 0); // no step
}

TEST_F(Server, LibraryFillChecksTheScheduleTypes)
{
    // A schedule imported into the model; once its day schedule's TYPE no
    // longer matches, the schedule TYPE check that ends a library fill
    // reports it.
    std::ofstream(dir.path() / "sched.inp") << "\"D1\" = DAY-SCHEDULE TYPE = FRACTION (1,24) (1) ..\n"
                                               "\"W1\" = WEEK-SCHEDULE TYPE = FRACTION (ALL) \"D1\" ..\n"
                                               "\"S1\" = SCHEDULE TYPE = FRACTION THRU DEC 31 \"W1\" ..\n"
                                               "END ..\n";
    test::setRunNames(ctx->block, fs::path(TALVANE_BDLKEY_FILE).parent_path().string() + "/", dir.path().string() + "/",
        "sched.inp", (dir.path() / "user.lib").string());
    EXPECT_EQ(importBdl(*ctx), 0) << test::readFile(dir.path() / "Parsek.OUT");
    const std::int32_t d1 = component("D1", bdl::Cmd::DAY_SCHEDULE);
    ASSERT_NE(d1, 0);
    auto& w = ctx->block.words;
    const auto fill = [&] {
        w[kServerModeWord] = 4;
        w[kServerSelectorWord] = 0;
        w[kServerKindWord] = bdl::Cmd::DAY_SCHEDULE;
        w[kServerComponentWord] = d1;
        fs::remove(dir.path() / "Parsek.OUT");
        return qvParsek(*ctx);
    };
    EXPECT_EQ(fill(), 0);
    EXPECT_FALSE(serverSaid("TYPE for DAY-SCHEDULE"));
    const auto day = ctx->command(bdl::Cmd::DAY_SCHEDULE);
    ctx->ia[componentBlock(*ctx, d1, bdl::Cmd::DAY_SCHEDULE) + day.headerWords() + 2 * day.valueLength() + 1] =
        bdl::Row::SCHEDULE_TYPE_TEMPERATURE;
    EXPECT_GE(fill(), 1);
    EXPECT_TRUE(serverSaid("TYPE for DAY-SCHEDULE D1")) << test::readFile(dir.path() / "Parsek.OUT");
    EXPECT_FALSE(serverSaid("not built yet"));
}

} // namespace
} // namespace parsek
