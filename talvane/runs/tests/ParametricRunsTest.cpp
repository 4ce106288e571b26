// Parametric runs on the reference office (with a second glass type and a
// parameter), read through the real processor: the definitions file, the
// run list's operations and applying runs to the model.
#include "talvane/runs/ParametricRuns.h"

#include "common/MessageBox.h"
#include "common/UIStringData.h"
#include "common/testing/TempDir.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace talvane::runs;

namespace {

// Command numbers handed to the RDKEY, BDLExp and Modax calls below. They have to agree with the
// keyword file loaded in SetUpTestSuite: the tests look up LIGHTING-W/AREA under 8 and GLASS-TYPE
// under 12.
constexpr int kSpace = 8;
constexpr int kWindow = 12;

// Binary mode keeps the bytes as they are on disk, so tests can compare whole files exactly. A
// file that cannot be opened gives an empty string, not an error.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held. The stream closes on return, so the text is on disk before a
// caller goes on to read it.
void writeAll(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Takes the command first and the keyword name second, the reverse of the RDKEY call it wraps.
int keywordOf(int command, const char* name) { return RDKEYGetBDLKeywordIndex(name, command, -1); }

// Gives the zero-based position of a component among those of its type, which is how the retrieval
// calls below address it. The comparison is exact, case included, components without a name are
// passed over, and -1 means no such name.
int positionOf(int command, const std::string& name)
{
    for (int i = 0; i < BDLExpGetCommandNumOccurences(command); ++i)
        if (const char* n = Modax_GetComponentName(command, i); n && name == n)
            return i;
    return -1;
}

// Reads a number from the processor's current model, so it shows what a run has changed there. The
// value starts at 0, which is what the caller gets if the retrieval writes nothing; the tests
// therefore expect values other than 0.
float numberOf(int command, const char* keyword, const std::string& component)
{
    float value = 0;
    int reserved = 0;
    Modax_RetrieveFloat(Modax_ComKeyArrToDBID(command, keywordOf(command, keyword), 0), value, reserved,
        positionOf(command, component), -1);
    return value;
}

// The counterpart of numberOf for keywords whose value is another component: it returns that
// component's name, such as "Better Glass" for a window's GLASS-TYPE.
std::string symbolOf(int command, const char* keyword, const std::string& component)
{
    std::string text;
    int status = 0;
    int reserved = 0;
    Modax_RetrieveStringAndStatus(Modax_ComKeyArrToDBID(command, keywordOf(command, keyword), 0), text, status,
        reserved, -1, false, 2, 0, positionOf(command, component), true, "");
    return text;
}

// The processor calls take no model handle, so the model belongs to the process and not to a test.
// SetUp therefore copies the reference project to a fresh folder and reads it again for each test,
// which undoes whatever the test before it applied.
class ParametricRuns : public ::testing::Test
{
protected:
    // The interface strings and keyword tables are loaded once for the suite. They must be there
    // before the first SetUp, because reading the model and looking up keywords both depend on
    // them.
    static void SetUpTestSuite()
    {
        ASSERT_EQ(LoadUIStrings(TALVANE_SOURCE_DIR "/data/Screens/UIStrings.txt"), 1);
        ASSERT_EQ(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1) << RDKEY_GetLastError();
    }

    void SetUp() override
    {
        for (const char* f : {"office-materials.inc", "user.lib"})
            fs::copy_file(fs::path(REFERENCE_DATA) / f, dir.path() / f);
        // The reference office with a better glass to choose and a parameter.
        std::string input = readAll(fs::path(REFERENCE_DATA) / "reference.inp");
        // The new entries go directly in front of the existing glass type. The position is checked
        // first because insert would throw on npos, and the assertion gives a clearer failure if
        // the reference input changes.
        const std::string glass = "\"Window Glass\" = GLASS-TYPE";
        const auto at = input.find(glass);
        ASSERT_NE(at, std::string::npos);
        input.insert(at,
            "\"Better Glass\" = GLASS-TYPE\n   LIBRARY-ENTRY \"Double Low-E 1/4in Argon\" ..\n"
            "PARAMETER LEVEL = 1.0 ..\n");
        writeAll(dir.path() / "reference.inp", input);
        ASSERT_EQ(readModel(), 0);
        // Re-opening reads the unchanged input file again and so drops every change applied to the
        // model. The counter lets a test tell whether ApplyToModel went back to the project or
        // built on the model it found.
        host.reopenProject = [this] {
            ++reopens;
            return readModel() == 0;
        };
        // Message boxes are recorded and answered here instead of being shown. The reply is looked
        // up at the moment of the call, so a test can set answer halfway through and get a
        // different reply from then on.
        messages = std::make_unique<talvane::common::ScopedMessageBoxHandler>([this](const MessageBoxRequest& r) {
            shown.push_back(r.text);
            return answer;
        });
    }

    // Returns the number of errors from the read, 0 for a good model. The folder and file name are
    // set first because the read call is not given them, and the error count is saved before the
    // Modax set-up that follows.
    int readModel()
    {
        TamselInitFileDirInfo(dir.path().c_str(), TALVANE_ENGINE_DIR, "reference.inp", 0);
        const int errors = ReadParsekInputFile(0, 0, 12, 1, 0, nullptr);
        Modax_SetBlockSource(&GetBDLStruct);
        Modax32_Init("");
        return errors;
    }

    // Puts the opening line in front of a run list's body, the same line Write produces for an
    // empty list.
    std::string prd(const std::string& body) { return "       1,\n" + body; }
    // Passes the text through a real file and returns Read's own result: 1 for a file read whole,
    // 0 otherwise. Reading again into the same list replaces its runs, which the bad-file test
    // relies on as it goes from case to case.
    int readText(const std::string& text)
    {
        writeAll(dir.path() / "x.prd", text);
        return list.Read((dir.path() / "x.prd").string(), host);
    }
    // Matches part of a message in any of the boxes shown so far, so the tests pin the telling
    // words and not the full wording.
    bool shownContains(const std::string& part) const
    {
        for (const std::string& s : shown)
            if (s.find(part) != std::string::npos)
                return true;
        return false;
    }

    talvane::testing::TempDir dir{"param"};
    ParametricRunList list;
    ParametricHost host;
    // Counts calls through host.reopenProject. The first read in SetUp calls readModel directly
    // and leaves this at 0.
    int reopens = 0;
    int answer = reply::kOk;
    std::vector<std::string> shown;
    // Declared last so that it is destroyed first: the handler uses shown and answer, and must be
    // gone before they are.
    std::unique_ptr<talvane::common::ScopedMessageBoxHandler> messages;
};

// Three runs as a person defines them: all spaces' lighting, based on it a
// better glass for the windows, based on that a parameter.
const char* kThreeRuns = R"(
	PARAMETRIC_RUN , "Low Lights",  "1",       "",        TRUE ,  "",
		PARAMETRIC_COMPONENT , "Lights",  BDLCOMKEY , SPACE            , ALL  ,
			PARAMETRIC_KEYWORD , LIGHTING-W/AREA ,      -1,      0.8,
	PARAMETRIC_RUN , "Better Glass", "2",      "",        TRUE ,  "Low Lights",
		PARAMETRIC_COMPONENT , "Glass",   BDLCOMKEY , WINDOW           , ALL  ,
			PARAMETRIC_KEYWORD , GLASS-TYPE ,      -1, "Better Glass",
	PARAMETRIC_RUN , "More Light",  "3",       "",        TRUE ,  "Better Glass",
		PARAMETRIC_COMPONENT , "Level",   BDLCOMKEY , PARAMETER        , LIST , 1, "LEVEL",
			PARAMETRIC_KEYWORD , Numeric ,       0,      1.5,
		PARAMETRIC_COMPONENT , "Equip",   BDLCOMKEY , SPACE            , LIST , 1, "Office 1",
			PARAMETRIC_KEYWORD , EQUIPMENT-W/AREA ,      -1,      2,
PARAMETRIC_END ,)";

} // namespace

TEST_F(ParametricRuns, FilePathReplacesTheFileNamesExtension)
{
    // The third case has its dot in the folder name, which must not be taken for an extension, and
    // the last has two dots in the file name, of which just the final part, ".qv2", is replaced.
    const std::pair<const char*, const char*> cases[] = {
        {"p/x.qv2", "p/x.prd"},
        {"p/x", "p/x.prd"},
        {"p.d/x", "p.d/x.prd"},
        {"/a/b.c.qv2", "/a/b.c.prd"},
    };
    for (const auto& [project, expected] : cases)
        EXPECT_EQ(ParametricFilePath(project), expected) << project;
}

TEST_F(ParametricRuns, WritingWithoutRunsWritesNoFileOrAnEmptyList)
{
    // The project file itself is not created; its path is enough for Write to work out x.prd.
    const fs::path project = dir.path() / "x.qv2";
    EXPECT_EQ(list.Write(project.string()), kParametricWritten);
    EXPECT_FALSE(fs::exists(dir.path() / "x.prd"));

    // With a file already there, an empty list has to be written over it. Leaving the old file
    // would bring deleted runs back at the next read.
    writeAll(dir.path() / "x.prd", "old contents");
    EXPECT_EQ(list.Write(project.string()), kParametricWritten);
    EXPECT_EQ(readAll(dir.path() / "x.prd"), "       1,\nPARAMETRIC_END ,");
    // An empty list reads back as one.
    EXPECT_EQ(list.Read((dir.path() / "x.prd").string(), host), 1);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(shown.empty());
}

TEST_F(ParametricRuns, ReadsRunsAndAppliesNothingWhileReading)
{
    ASSERT_EQ(readText(prd(kThreeRuns)), 1);
    ASSERT_EQ(list.Count(), 3);
    EXPECT_TRUE(shown.empty());
    // Base runs are held as pointers to other runs in the same list, so the chain third, second,
    // first is checked by address and not by name.
    const CParametricRun& third = list.Run(2);
    EXPECT_EQ(third.baseRun, &list.Run(1));
    EXPECT_EQ(list.Run(1).baseRun, &list.Run(0));
    ASSERT_EQ(third.ComponentCount(), 2);
    // A parameter has no keyword of its own, so the file gives "Numeric" with index 0. The number
    // is also kept as text with six decimals, 1.5 becoming "1.500000".
    const CParametricKeyword& level = *third.components[0]->keywords[0];
    EXPECT_EQ(level.keywordName, "Numeric");
    EXPECT_FLOAT_EQ(level.numericValue, 1.5f);
    EXPECT_EQ(level.symbolText, "1.500000");
    // One keyword each in the first two runs and two in the third, one under each of its
    // components: 1 + 1 + 2 = 4.
    EXPECT_EQ(list.CountParametricKeywords(), 4);
    // "ALL" holds the names found at the read.
    EXPECT_EQ(list.Run(0).components[0]->componentNames,
        (std::vector<std::string>{"Office 1", "Lobby", "Office 2", "Conference"}));
    // The first run would set 0.8 here; 1.0 is the project's own value, which shows that reading
    // left the model alone.
    EXPECT_FLOAT_EQ(numberOf(kSpace, "LIGHTING-W/AREA", "Office 1"), 1.0f);
}

TEST_F(ParametricRuns, WrittenFileReadsBackTheSame)
{
    ASSERT_EQ(readText(prd(kThreeRuns)), 1);
    // A quote in a name, and a type with the longest name of the keyword
    // tables shown under a display name longer than the old 16-character
    // field: the file names the type as the tables do, whole.
    list.Run(0).name = "Low \"LPD\" Lights";
    // Searches the loaded tables for the longest type name instead of fixing one, so the test
    // follows the keyword file. Command numbers start at 1, and the strict comparison keeps the
    // first of several equally long names.
    std::string longest;
    int longCommand = 0;
    for (int c = 1; c <= RDKEYGetNumCommands(); ++c)
        if (const std::string n = CommandNameOf(c); n.size() > longest.size()) {
            longest = n;
            longCommand = c;
        }
    ASSERT_GE(longest.size(), 16u);
    // From here on the host shows this one name for every type. The file must still hold the
    // table's name, or the type could not be found again when it is read.
    host.typeName = [](int) { return std::string("A Twenty Char Type N"); };
    CParametricComponent& wide = list.Run(0).AddComponent();
    wide.title = "Wide";
    wide.kind = 1;
    wide.command = longCommand;
    wide.typeName = host.typeName(longCommand);
    wide.allComponents = 1;

    const fs::path project = dir.path() / "x.qv2";
    ASSERT_EQ(list.Write(project.string()), kParametricWritten);
    const std::string first = readAll(dir.path() / "x.prd");
    EXPECT_NE(first.find(longest), std::string::npos);
    EXPECT_NE(first.find("ALL"), std::string::npos);
    EXPECT_EQ(first.find("\"Office 1\",\n"), std::string::npos) << "ALL is written without names";
    EXPECT_NE(first.find("      1.5,"), std::string::npos) << "the parameter's number in %g";

    // A second list reads the file through the same host, so the type comes back from the table
    // name to the same command and, through host.typeName, to the display name.
    ParametricRunList again;
    ASSERT_EQ(again.Read((dir.path() / "x.prd").string(), host), 1) << (shown.empty() ? "" : shown.front());
    ASSERT_EQ(again.Count(), 3);
    EXPECT_EQ(again.Run(0).name, "Low \"LPD\" Lights");
    ASSERT_EQ(again.Run(0).ComponentCount(), 2);
    EXPECT_EQ(again.Run(0).components[1]->command, longCommand);
    EXPECT_EQ(again.Run(0).components[1]->typeName, "A Twenty Char Type N");
    // Writing what was just read must give the same bytes, which also covers details the single
    // checks above do not look at, such as spacing and order.
    ASSERT_EQ(again.Write(project.string()), kParametricWritten);
    EXPECT_EQ(readAll(dir.path() / "x.prd"), first);
}

// Each bad file keeps the runs read before the fault, says why and where,
// and the read does not count as whole.
TEST_F(ParametricRuns, BadFilesKeepTheRunsBeforeTheFault)
{
    // One sound run without an end marker, so that each tail below can carry on from it. It
    // accounts for one run in every expected count.
    const char* good = R"(
	PARAMETRIC_RUN , "One", "1", "", TRUE , "",
		PARAMETRIC_COMPONENT , "Lights", BDLCOMKEY , SPACE , ALL ,
			PARAMETRIC_KEYWORD , LIGHTING-W/AREA , -1, 0.8,)";
    // The expected outcome of one file: result is what Read returns, runs is how many runs the
    // list then holds, and message is part of a text that must be shown.
    struct Case
    {
        const char* what;
        std::string tail;
        int result;
        int runs;
        const char* message;
    };
    // The cases differ in how far reading goes on. A bad entry, base, label or kind stops it with
    // run One alone. An unknown type or keyword is skipped: after NO-SUCH-TYPE the run Three is
    // still read, giving 3 runs, and the comma inside the quoted "a, b" sits in the part passed
    // over. A component missing from the model is dropped with a message, yet the file still
    // counts as read whole, hence result 1.
    const Case cases[] = {
        {"misspelt entry", "\n PARAMETRIC_RUX , \"Two\", \"2\", \"\", TRUE , \"\",\nPARAMETRIC_END ,", 0, 1,
            "Unknown token read in Parametric Run file"},
        {"base run not defined earlier", "\n PARAMETRIC_RUN , \"Two\", \"2\", \"\", TRUE , \"Nine\",\nPARAMETRIC_END ,",
            0, 1, "Parametric Run Nine that Two is based on has not been loaded."},
        {"run based on itself", "\n PARAMETRIC_RUN , \"Two\", \"2\", \"\", TRUE , \"Two\",\nPARAMETRIC_END ,", 0, 1,
            "Parametric Run Two that Two is based on has not been loaded."},
        {"label naming another folder", "\n PARAMETRIC_RUN , \"Two\", \"../x\", \"\", TRUE , \"\",\nPARAMETRIC_END ,",
            0, 1, "A run label cannot contain"},
        {"unknown component type",
            "\n PARAMETRIC_RUN , \"Two\", \"2\", \"\", TRUE , \"\",\n PARAMETRIC_COMPONENT , \"X\", BDLCOMKEY , "
            "NO-SUCH-TYPE , ALL ,\n PARAMETRIC_KEYWORD , X , -1, \"a, b\",\n PARAMETRIC_RUN , \"Three\", \"3\", \"\", "
            "TRUE , \"\",\nPARAMETRIC_END ,",
            0, 3, "NO-SUCH-TYPE"},
        {"unknown keyword",
            "\n PARAMETRIC_RUN , \"Two\", \"2\", \"\", TRUE , \"\",\n PARAMETRIC_COMPONENT , \"X\", BDLCOMKEY , "
            "SPACE , ALL ,\n PARAMETRIC_KEYWORD , NO-SUCH-KEY , -1, 3,\n PARAMETRIC_KEYWORD , AREA , -1, 900,\n"
            "PARAMETRIC_END ,",
            0, 2, "Unknown Keyword NO-SUCH-KEY"},
        {"unknown kind",
            "\n PARAMETRIC_RUN , \"Two\", \"2\", \"\", TRUE , \"\",\n PARAMETRIC_COMPONENT , \"X\", SOMETHING ,"
            "\nPARAMETRIC_END ,",
            0, 1, "Unknown token SOMETHING"},
        {"file ends early", "\n PARAMETRIC_RUN , \"Two\", \"2\",", 0, 1, "ends before its end marker"},
        {"missing component dropped, the rest kept",
            "\n PARAMETRIC_RUN , \"Two\", \"2\", \"\", TRUE , \"One\",\n PARAMETRIC_COMPONENT , \"X\", BDLCOMKEY , "
            "SPACE , LIST , 2, \"Lobby\", \"Attic\",\nPARAMETRIC_END ,",
            1, 2, "Component Attic of type"},
    };
    for (const Case& c : cases) {
        // Without this a message left from an earlier case could satisfy the check for this one.
        shown.clear();
        EXPECT_EQ(readText(prd(std::string(good) + c.tail)), c.result) << c.what;
        EXPECT_EQ(list.Count(), c.runs) << c.what;
        EXPECT_TRUE(shownContains(c.message)) << c.what << ": " << (shown.empty() ? "nothing shown" : shown.front());
        EXPECT_TRUE(c.result == 1 || shownContains("line ") || shownContains("Line")) << c.what << " names the line";
        EXPECT_EQ(list.ReadIncomplete(), c.result == 0) << c.what;
    }
    // The last case kept Lobby and dropped Attic.
    EXPECT_EQ(list.Run(1).components[0]->componentNames, std::vector<std::string>{"Lobby"});
}

TEST_F(ParametricRuns, SaveAfterAFailedReadAsksBeforeReplacingTheFile)
{
    // The second run names a base that does not exist, so reading stops there and the sound third
    // run is not loaded either. A save at this point would write one run over a file that defines
    // three.
    const std::string broken = prd(R"(
 PARAMETRIC_RUN , "One", "1", "", TRUE , "",
 PARAMETRIC_RUN , "Two", "2", "", TRUE , "Nine",
 PARAMETRIC_RUN , "Three", "3", "", TRUE , "",
PARAMETRIC_END ,)");
    writeAll(dir.path() / "x.prd", broken);
    ASSERT_EQ(list.Read((dir.path() / "x.prd").string(), host), 0);
    ASSERT_EQ(list.Count(), 1);
    const fs::path project = dir.path() / "x.qv2";

    // Drops the message from the failed read, so the next check sees what Write asks and nothing
    // older.
    shown.clear();
    answer = reply::kNo;
    EXPECT_EQ(list.Write(project.string()), kParametricFileKept);
    EXPECT_TRUE(shownContains("was not read whole"));
    EXPECT_EQ(readAll(dir.path() / "x.prd"), broken);

    // Agreeing replaces the file with the one run in memory. The list then matches its file again,
    // so the incomplete mark is cleared and the next read succeeds with that single run.
    answer = reply::kYes;
    EXPECT_EQ(list.Write(project.string()), kParametricWritten);
    EXPECT_FALSE(list.ReadIncomplete());
    EXPECT_EQ(list.Read((dir.path() / "x.prd").string(), host), 1);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(ParametricRuns, AFailedWriteSaysSoAndIsNoSuccess)
{
    // A run is needed here: with an empty list and no file on disk, Write has nothing to do and
    // reports success.
    list.AddRun().name = "One";
    EXPECT_EQ(list.Write((dir.path() / "missing-folder" / "x.qv2").string()), kParametricWriteFailed);
    EXPECT_TRUE(shownContains("x.prd"));
}

TEST_F(ParametricRuns, FindParametricRunIgnoresCaseAndFindsTheFirst)
{
    // Both names are accepted although they differ just in case. The search returns index 0 even
    // for "LOW LIGHTS", which matches the second run exactly, so the order in the list decides.
    list.AddRun().name = "Low Lights";
    list.AddRun().name = "LOW LIGHTS";
    EXPECT_EQ(list.FindParametricRun("low lights"), 0);
    EXPECT_EQ(list.FindParametricRun("LOW LIGHTS"), 0);
    EXPECT_EQ(list.FindParametricRun("Other"), -1);
}

TEST_F(ParametricRuns, RemovingARunGivesItsDependentsItsBase)
{
    // The references are kept while more runs are added and one is removed, so a run's address
    // must not change with the list's size. Removing b moves c to index 1 and hands it b's base,
    // a, in place of a pointer to a deleted run.
    CParametricRun& a = list.AddRun();
    CParametricRun& b = list.AddRun();
    CParametricRun& c = list.AddRun();
    b.baseRun = &a;
    c.baseRun = &b;
    list.RemoveRunAt(1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Run(1).baseRun, &list.Run(0));
}

TEST_F(ParametricRuns, ApplyingARunStartsFromTheRightModel)
{
    // In the calls below the first number is the run's place in the series, counted from 1, and
    // the second is the index, counted from 0, of the run whose changes the model now holds, or -1
    // for none.
    ASSERT_EQ(readText(prd(kThreeRuns)), 1);
    std::string why;

    // Run 1 on the project's own model: nothing re-opened.
    ASSERT_TRUE(list.Run(0).ApplyToModel(host, 1, -1, &why)) << why;
    EXPECT_EQ(reopens, 0);
    for (const char* space : {"Office 1", "Lobby", "Office 2", "Conference"})
        EXPECT_FLOAT_EQ(numberOf(kSpace, "LIGHTING-W/AREA", space), 0.8f) << space;

    // Run 2 right after its base: only its own change.
    ASSERT_TRUE(list.Run(1).ApplyToModel(host, 2, 0, &why)) << why;
    EXPECT_EQ(reopens, 0);
    EXPECT_EQ(symbolOf(kWindow, "GLASS-TYPE", "Office 1 S Win"), "Better Glass");

    // Run 3 right after run 2: the lighting is not applied again.
    const float marker = 1.7f;
    // Writes the marker straight into the model, past the run list. The component is addressed by
    // the type's first reference plus its position, and a result other than 0 means the value was
    // taken.
    ASSERT_NE(
        BDLSetData(kSpace, keywordOf(kSpace, "LIGHTING-W/AREA"), &marker,
            BDLExpGetFirstCommandReference(kSpace) + positionOf(kSpace, "Lobby"), 0, 0, -1, 5, 0, 1, 0, 0, 1, 1, 1),
        0);
    ASSERT_TRUE(list.Run(2).ApplyToModel(host, 3, 1, &why)) << why;
    EXPECT_EQ(reopens, 0);
    EXPECT_FLOAT_EQ(numberOf(kSpace, "LIGHTING-W/AREA", "Lobby"), 1.7f);
    EXPECT_FLOAT_EQ(numberOf(kSpace, "EQUIPMENT-W/AREA", "Office 1"), 2.0f);
    // Lobby is LIKE Office 1 and gives no equipment of its own: it follows.
    EXPECT_FLOAT_EQ(numberOf(kSpace, "EQUIPMENT-W/AREA", "Lobby"), 2.0f);

    // Run 3 after run 1: the project is re-opened, runs 1 and 2 applied, then 3.
    ASSERT_TRUE(list.Run(2).ApplyToModel(host, 3, 0, &why)) << why;
    EXPECT_EQ(reopens, 1);
    EXPECT_FLOAT_EQ(numberOf(kSpace, "LIGHTING-W/AREA", "Lobby"), 0.8f);
    EXPECT_EQ(symbolOf(kWindow, "GLASS-TYPE", "Conference W Win"), "Better Glass");
    EXPECT_FLOAT_EQ(numberOf(kSpace, "EQUIPMENT-W/AREA", "Office 1"), 2.0f);

    // Savings By Design: always from the re-opened project.
    host.savingsByDesign = true;
    ASSERT_TRUE(list.Run(1).ApplyToModel(host, 2, 0, &why)) << why;
    EXPECT_EQ(reopens, 2);
}

TEST_F(ParametricRuns, ARunThatCannotStartFromTheProjectFails)
{
    ASSERT_EQ(readText(prd(kThreeRuns)), 1);
    // Replaces the fixture's callback, so reopens no longer counts and any attempt to go back to
    // the project fails.
    host.reopenProject = [] { return false; };
    std::string why;
    // Place 2 with no previous run means the model cannot be taken as the untouched project,
    // unlike place 1 with -1. The project has to be re-opened, and as that fails the run must not
    // touch the model.
    EXPECT_FALSE(list.Run(0).ApplyToModel(host, 2, -1, &why));
    EXPECT_NE(why.find("could not be re-opened"), std::string::npos) << why;
    EXPECT_FLOAT_EQ(numberOf(kSpace, "LIGHTING-W/AREA", "Lobby"), 1.0f) << "nothing applied";
}

TEST_F(ParametricRuns, AValueOutOfRangeFailsTheRunWithTheProcessorsReason)
{
    ASSERT_EQ(readText(prd(R"(
	PARAMETRIC_RUN , "Dark", "1", "", TRUE , "",
		PARAMETRIC_COMPONENT , "Lights", BDLCOMKEY , SPACE , LIST , 1, "Lobby",
			PARAMETRIC_KEYWORD , LIGHTING-W/AREA , -1, -5,
PARAMETRIC_END ,)")),
        1);
    std::string why;
    EXPECT_FALSE(list.Run(0).ApplyToModel(host, 1, -1, &why));
    EXPECT_NE(why.find("Lobby"), std::string::npos) << why;
    EXPECT_NE(why.find("LIGHTING-W/AREA"), std::string::npos) << why;
    // The text compared with is the part the run list puts in front by itself. Just the length is
    // compared, because the words after it come from the processor and are not fixed here.
    EXPECT_GT(why.size(), std::string("Run \"1 - Dark\": \"Lobby\" (SPACE): LIGHTING-W/AREA = -5.0000: ").size())
        << "the processor's reason is part of it: " << why;
    EXPECT_FLOAT_EQ(numberOf(kSpace, "LIGHTING-W/AREA", "Lobby"), 1.0f);
}

TEST_F(ParametricRuns, LabelsSortByNumberThenRest)
{
    // The leading number counts before the text, so "9" comes before "10" although plain text
    // order says otherwise. A label with something after its number follows the bare number, and
    // labels without a number come last.
    const std::tuple<const char*, const char*, int> order[] = {
        {"1", "2", -1},
        {"9", "10", -1},
        {"2", "2b", -1},
        {"2b", "3", -1},
        {"10", "A", -1},
        {"A", "B", -1},
        {"3", "3", 0},
    };
    // Each pair is compared both ways round, so the result must be exactly -1, 0 or 1 and change
    // sign when the labels are swapped.
    for (const auto& [a, b, sign] : order) {
        EXPECT_EQ(CompareRunLabels(a, b), sign) << a << " " << b;
        EXPECT_EQ(CompareRunLabels(b, a), -sign) << b << " " << a;
    }
    // The next label is the leading number plus one with the rest dropped, so "2b" gives "3". An
    // empty label starts at "1", and a single letter moves on to the next letter.
    const std::pair<const char*, const char*> next[] = {{"", "1"}, {"1", "2"}, {"9", "10"}, {"A", "B"}, {"2b", "3"}};
    for (const auto& [last, expected] : next)
        EXPECT_EQ(NextRunLabel(last), expected) << last;
}
