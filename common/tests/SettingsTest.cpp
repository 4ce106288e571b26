/*
 * Exercises the INI settings in two layers: a parser that works on text in memory, and
 * program-level functions that find the settings file beside the program and read or write it
 * there. Those functions take no file path, so the fixture points the program path at a temporary
 * folder before each of its tests and clears it afterwards. The tests then plant a file, call the
 * functions and compare the values returned or the bytes left on disk.
 */
#include "common/IniFile.h"
#include "common/ProgramSettings.h"
#include "common/TextFunctions.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using talvane::common::IniFile;
using talvane::common::testing::readFile;
using talvane::common::testing::TempDir;

TEST(IniFile, LookupsIgnoreCaseAndKeepValuesAsWritten)
{
    IniFile ini;
    // Mixes CRLF with LF, puts blanks around a name and a value, and opens the files section twice
    // in different case. The first of the two sections wins.
    ini.Parse("; settings\r\n[Files]\r\nUIStringFile = Screens\\UIStrings.txt \r\nQuoted=\"a b\" ; not a comment\r\n"
              "[paths]\nProjectPath=\n[FILES]\nUIStringFile=second section is ignored\n");
    EXPECT_EQ(ini.GetValue("files", "uistringfile"), "Screens\\UIStrings.txt");
    // A semicolon opens a comment only at the start of a line. After a value it is part of the
    // value, and the quotes are kept too.
    EXPECT_EQ(ini.GetValue("FILES", "QUOTED"), "\"a b\" ; not a comment");
    // A key with nothing after its '=' gives an empty string, which differs from the nullopt of a
    // missing key or section.
    EXPECT_EQ(ini.GetValue("paths", "ProjectPath"), "");
    EXPECT_EQ(ini.GetValue("paths", "Missing"), std::nullopt);
    EXPECT_EQ(ini.GetValue("nosection", "UIStringFile"), std::nullopt);
}

TEST(IniFile, WritingChangesOnlyTheLineConcerned)
{
    IniFile ini;
    ini.Parse("; keep this comment\n[files]\nA=1\n\n; about paths\n[paths]\nunknown line\nP=x\n");
    ini.SetValue("FILES", "a", "2"); // existing key keeps its spelling
    // A new key goes after the last key of its section, ahead of the blank line that separates it
    // from the next one.
    ini.SetValue("files", "B", "new");
    // A section that does not exist yet is added at the end, with a blank line before it.
    ini.SetValue("preferences", "ShowSplash", "0");
    EXPECT_TRUE(ini.DeleteKey("PATHS", "p"));
    EXPECT_FALSE(ini.DeleteKey("paths", "p"));
    EXPECT_EQ(ini.ToText(),
        "; keep this comment\n[files]\nA=2\nB=new\n\n; about paths\n[paths]\nunknown line\n\n"
        "[preferences]\nShowSplash=0\n");
    // Takes the header and everything up to the next header, including the unknown line and the
    // blank one. The comment above the header stays, as it stands before the section.
    EXPECT_TRUE(ini.DeleteSection("paths"));
    EXPECT_EQ(ini.ToText(), "; keep this comment\n[files]\nA=2\nB=new\n\n; about paths\n[preferences]\nShowSplash=0\n");
}

// Gives each test an Apps folder of its own that passes for the program's folder, with no settings
// file in it until the test writes one.
class ProgramSettings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir.path() / "Apps");
        talvane::common::OverrideProgramPath(dir.path() / "Apps/Talvane");
        // Ends in a slash because GetProgramDirectory returns it that way, so file names can be
        // appended directly.
        programDir = dir.path().string() + "/Apps/";
    }
    // An empty path lifts the override, so tests outside this fixture see the real program again.
    void TearDown() override { talvane::common::OverrideProgramPath({}); }

    TempDir dir;
    std::string programDir;
};

TEST_F(ProgramSettings, ProgramFilesFollowTheProgram)
{
    EXPECT_EQ(talvane::common::GetProgramDirectory(), programDir);
    EXPECT_EQ(talvane::common::GetINIFileName(), programDir + "Talvane.INI");
    EXPECT_EQ(talvane::common::GetHelpFileName(), programDir + "Talvane.HLP");
    // An existing settings file in another case is the one used.
    dir.write("Apps/talvane.ini", "[files]\nX=1\n");
    SelectINIFiles();
    EXPECT_EQ(talvane::common::GetINIFileName(), programDir + "talvane.ini");
    EXPECT_EQ(GetINIInt("files", "x", 0), 1);
}

TEST_F(ProgramSettings, PathCompletion)
{
    dir.write("Apps/Talvane.INI",
        "[files]\nRelative=Data\\x.txt\nAbsolute=/srv/data/x.txt\nBackslashAbsolute=\\srv\\x.txt\nEmpty=\n");
    struct Case
    {
        const char* key;
        const char* defaultValue;
        bool complete;
        std::string expected;
    };
    // Completion turns backslashes into slashes and puts the program folder before a relative
    // path, so Data\x.txt becomes Data/x.txt below Apps. A path that starts with either kind of
    // slash gets no folder. Without completion the value comes back as written. The Empty rows
    // show that a key with an empty value beats the default, and that completing it gives the
    // program folder itself.
    const Case cases[] = {
        {"UIStringFile", "Screens\\UIStrings.txt", true, programDir + "Screens/UIStrings.txt"},
        {"UIStringFile", "Screens\\UIStrings.txt", false, "Screens\\UIStrings.txt"},
        {"UIStringFile", nullptr, false, ""},
        {"Relative", "", true, programDir + "Data/x.txt"},
        {"Relative", "", false, "Data\\x.txt"},
        {"Absolute", "", true, "/srv/data/x.txt"},
        {"BackslashAbsolute", "", true, "/srv/x.txt"},
        {"Empty", "default not used", true, programDir},
        {"Empty", "default not used", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GetINIString("Files", c.key, c.defaultValue, c.complete), c.expected);
    }
}

TEST(ModuleDirectory, IsTheFolderOfTheModuleHoldingTheAddress)
{
    // The link /proc/self/exe names the running test program, and the function whose address is
    // passed below is expected to live in that same file.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(talvane::common::GetModuleDirectory(reinterpret_cast<const void*>(&talvane::common::GetModuleDirectory)),
        program);
    EXPECT_EQ(talvane::common::GetModuleDirectory(nullptr), talvane::common::GetProgramDirectory());
    EXPECT_EQ(talvane::common::CompletePath("lib\\A.DAT", "/f/"), "/f/lib/A.DAT");
}

TEST_F(ProgramSettings, IntegersAndWrites)
{
    const std::string iniPath = programDir + "Talvane.INI";
    dir.write("Apps/Talvane.INI", "; user settings\n[preferences]\nArrowLength=12abc\nWord=abc\n");
    // Leading digits count, so 12abc gives 12. A value without digits gives 0 and not the default,
    // which is kept for keys that are missing.
    EXPECT_EQ(GetINIInt("preferences", "ArrowLength", 20), 12);
    EXPECT_EQ(GetINIInt("preferences", "Word", 20), 0);
    EXPECT_EQ(GetINIInt("preferences", "ArrowHeadLength", 8), 8);

    EXPECT_TRUE(WriteINIInt("preferences", "Offset", -5));
    EXPECT_EQ(GetINIInt("preferences", "offset", 0), -5);
    EXPECT_TRUE(WriteINIString("paths", "ProjectPath", "Projects/Mine/"));
    EXPECT_EQ(readFile(iniPath),
        "; user "
        "settings\n[preferences]\nArrowLength=12abc\nWord=abc\nOffset=-5\n\n[paths]\nProjectPath=Projects/Mine/\n");
    // A null value deletes the key, and a null key deletes the whole section.
    EXPECT_TRUE(WriteINIString("preferences", "Word", nullptr));
    EXPECT_TRUE(WriteINIString("paths", nullptr, nullptr));
    // The blank line that was put before [paths] belongs to the section above it and so survives
    // the deletion.
    EXPECT_EQ(readFile(iniPath), "; user settings\n[preferences]\nArrowLength=12abc\nOffset=-5\n\n");

    // A change made by someone else is seen at the next read.
    dir.write("Apps/Talvane.INI", "[preferences]\nArrowLength=30\n");
    EXPECT_EQ(GetINIInt("preferences", "ArrowLength", 20), 30);
}

TEST_F(ProgramSettings, SectionDefaultValues)
{
    // Longer than the 259 characters that a default value is cut to. The cut is not reported: the
    // result is still 0.
    const std::string longest(300, 'x');
    dir.write("Apps/Talvane.INI",
        "[htmlfile]\nDefault=firefox %1\n[empty]\nDefault=\n[long]\nDefault=" + longest + "\n[other]\nOpen=x\n");
    std::string value = "kept";
    EXPECT_EQ(ReadSettingsDefaultValue("htmlfile", value), 0);
    EXPECT_EQ(value, "firefox %1");
    EXPECT_EQ(ReadSettingsDefaultValue("empty", value), 0);
    EXPECT_EQ(value, "");
    EXPECT_EQ(ReadSettingsDefaultValue("long", value), 0);
    EXPECT_EQ(value, longest.substr(0, 259));
    value = "kept";
    // A section without a Default key and a missing section both give 2 and leave the caller's
    // string untouched, which is why it is set to a known text first.
    EXPECT_EQ(ReadSettingsDefaultValue("other", value), 2);
    EXPECT_EQ(ReadSettingsDefaultValue("missing", value), 2);
    EXPECT_EQ(value, "kept");
}

TEST_F(ProgramSettings, FailedWriteIsReportedAndKeepsTheOldFile)
{
    const std::string iniPath = programDir + "Talvane.INI";
    dir.write("Apps/Talvane.INI", "[files]\nA=1\n");
    // Without write permission on the folder no file can be created or replaced in it, while
    // reading still works.
    std::filesystem::permissions(
        dir.path() / "Apps", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool canStillWrite = ::access(programDir.c_str(), W_OK) == 0; // true when run as root
    if (!canStillWrite) {
        EXPECT_FALSE(WriteINIString("files", "A", "2"));
        EXPECT_EQ(readFile(iniPath), "[files]\nA=1\n");
        EXPECT_EQ(GetINIInt("files", "A", 0), 1);
    }
    std::filesystem::permissions(dir.path() / "Apps", std::filesystem::perms::owner_all);
    // A folder where the file should be cannot be replaced, whoever runs the test.
    std::filesystem::remove(iniPath);
    // The inner folder keeps this one from being empty, so a plain remove cannot clear it away
    // either.
    std::filesystem::create_directories(iniPath + "/inside");
    EXPECT_FALSE(WriteINIString("files", "A", "2"));
    EXPECT_TRUE(std::filesystem::is_directory(iniPath));
}

} // namespace
