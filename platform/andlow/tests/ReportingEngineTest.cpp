// The reporting engine on the reference office building: the shipped
// reporting rule set's rule lists and report lists, the variables the
// program sets, and a failing rule list written into the page.
#include "Andlow.h"
#include "BDLReportDatabase.h"
#include "ReportRules.h"

#include "common/testing/TempDir.h"
#include "kitbin/Kitbin32.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr int kConstruction = 6;
constexpr int kSystem = 48;
constexpr int kZone = 55;

// Turns a component's name into the reference the engine takes: the first reference of its command
// plus the position found. If the first is 10 and the third component matches, the result is 12.
// No match gives 0, which the tests also use for "no component".
int referenceNamed(int command, const std::string& name)
{
    for (int i = 0; i < BDLExpGetCommandNumOccurences(command); ++i)
        if (const char* n = Modax_GetComponentName(command, i); n && name == n)
            return BDLExpGetFirstCommandReference(command) + i;
    return 0;
}

class ReferenceBuilding : public ::testing::Test
{
protected:
    // Runs once for the suite, so all its tests share one parsed building and none may change it.
    // The keyword table and library data are loaded before the input is read, and Modax gets its
    // source of blocks before it starts.
    static void SetUpTestSuite()
    {
        dir = new talvane::testing::TempDir("reporting");
        for (const char* f : {"reference.inp", "office-materials.inc", "user.lib"})
            fs::copy_file(fs::path(REFERENCE_DATA) / f, dir->path() / f);
        ASSERT_EQ(RDKEY_LoadKeywordFile(TALVANE_ENGINE_DIR "/BDLKEY.BIN"), 1);
        Kitbin_InitLibraryData(1, 0, TALVANE_ENGINE_DIR "/");
        TamselInitFileDirInfo(dir->path().c_str(), TALVANE_ENGINE_DIR, "reference.inp", 0);
        ASSERT_EQ(ReadParsekInputFile(0, 0, 12, 1, 0, nullptr), 0);
        Modax_SetBlockSource(&GetBDLStruct);
        ASSERT_EQ(Modax32_Init(""), 1);
    }
    // The directory is held by a static pointer so that it lasts from the first test to the last
    // and goes away here, not at program exit.
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }

    // An engine with the shipped rule set (or the text given).
    std::unique_ptr<CZEF2BaseClass> engine(const std::string& text = {})
    {
        auto e = std::make_unique<CZEF2BaseClass>();
        std::string path = SHIPPED_REPORT_RULES;
        if (!text.empty()) {
            path = (dir->path() / "rules.txt").string();
            // The stream is a temporary, closed at the end of this statement, so the whole text is
            // on disk before the engine reads it.
            std::ofstream(path) << text;
        }
        int result = 0;
        EXPECT_EQ(e->Z2_RuleProcRead(path.c_str(), 1, &result), 1) << errors(*e);
        // Setting the project path also clears the variables of an earlier report, so it belongs
        // before any rule list runs.
        e->SetProjectPath((dir->path() / "reference.qv2").string());
        return e;
    }
    static std::string errors(const CZEF2BaseClass& e)
    {
        std::string out;
        for (const auto& error : e.GetErrorData())
            out += error.GetMessage() + "\n";
        return out;
    }
    // Returns the page text whether or not the list succeeds, since a failing list can write its
    // reason into the page. Tests of such lists pass 0 as the expected result.
    std::string report(CZEF2BaseClass& e, const char* list, int reference, int expected = 1)
    {
        std::ostringstream out;
        std::string message;
        EXPECT_EQ(e.EvalReportList(list, 0, message, out, nullptr, reference), expected) << list << ": " << message;
        return out.str();
    }
    // Gives 1 when the list passes and 0 when it fails. The message is dropped here; tests print
    // errors() instead, or call EvalRuleList themselves when they need the text.
    int rules(CZEF2BaseClass& e, const char* list, int reference)
    {
        std::string message;
        return e.EvalRuleList(list, 0, message, nullptr, 0, 0, nullptr, reference);
    }

    static talvane::testing::TempDir* dir;
};

talvane::testing::TempDir* ReferenceBuilding::dir = nullptr;

} // namespace

TEST_F(ReferenceBuilding, ShippedRuleSetNamesOnlyWhatTheBuildingHas)
{
    andlow::ReportRules rules;
    std::string error;
    ASSERT_TRUE(rules.Read(SHIPPED_REPORT_RULES, error)) << error;
    // The database is built with the variables the rule set declares, so that the check below
    // knows them besides the building's own keywords.
    andlow::BDLReportDatabase database(rules.Variables());
    const std::vector<std::string> faults = rules.Rules().Check(database);
    // front() is evaluated only when the expectation fails, which is when there is a fault to
    // show.
    EXPECT_TRUE(faults.empty()) << faults.front();
    for (const char* list : {"SystemDataFirst", "ZoneData", "SystemDataAfterZone", "ZoneData_SecondPass"})
        EXPECT_TRUE(rules.Rules().HasList(list)) << list;
    for (const char* list : {"NoInputReport", "ConstructionInputReport", "SystemInputReport-Header",
             "SystemInputReport-TableHdr", "SystemInputReport-SystemRec", "SystemInputReport-ZoneRec",
             "SystemInputReport-TableFtr", "SystemInputReport-ProjectTotals", "SystemInputReport-Footer"})
        EXPECT_TRUE(rules.HasReportList(list)) << list;
}

TEST_F(ReferenceBuilding, SystemTableOfTheVavSystem)
{
    auto e = engine();
    const int vav = referenceNamed(kSystem, "Floor 2 VAV");
    const int office2 = referenceNamed(kZone, "Office 2 Zone");
    const int conference = referenceNamed(kZone, "Conference Zone");
    ASSERT_GT(vav, 0);
    ASSERT_GT(office2, 0);
    const float scale = 1.25f;
    // Command 0 stands for the project rather than a component. The value set here by the program
    // comes out in the header as "font-size: 1.25em".
    ASSERT_EQ(e->SetRulesetVariable(0, 1, "qcrSysResourceScale", 0, 1, &scale), 1);
    // The order matters: the system's first list, ZoneData for each of its zones, the system's
    // list after the zones, then the second pass over the zones. The reports below read the
    // variables these leave behind, among them a zone count of 2.
    ASSERT_EQ(rules(*e, "SystemDataFirst", vav), 1) << errors(*e);
    ASSERT_EQ(rules(*e, "ZoneData", office2), 1) << errors(*e);
    ASSERT_EQ(rules(*e, "ZoneData", conference), 1) << errors(*e);
    ASSERT_EQ(rules(*e, "SystemDataAfterZone", vav), 1) << errors(*e);
    ASSERT_EQ(rules(*e, "ZoneData_SecondPass", office2), 1) << errors(*e);
    ASSERT_EQ(rules(*e, "ZoneData_SecondPass", conference), 1) << errors(*e);
    double zones = 0;
    ASSERT_TRUE(e->GetRulesetVariable(kSystem, vav, "qcrZoneCount", zones));
    EXPECT_EQ(zones, 2);

    std::string html = report(*e, "SystemInputReport-Header", vav);
    EXPECT_NE(html.find("font-size: 1.25em"), std::string::npos) << html;
    html = report(*e, "SystemInputReport-TableHdr", vav);
    html += report(*e, "SystemInputReport-SystemRec", vav);
    EXPECT_NE(html.find("<h3>System Floor 2 VAV</h3>"), std::string::npos) << html;
    EXPECT_NE(html.find("<td>VAVS</td><td>HOT-WATER</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("<td>2 zone(s)</td>"), std::string::npos) << html;
    // The child index counts from 0 while the table counts rows from 1, so an index of 1 gives the
    // row numbered 2.
    float index = 1;
    ASSERT_EQ(e->SetRulesetVariable(kZone, conference, "qcrNonPlenumChildIdx", 0, 1, &index), 1);
    html = report(*e, "SystemInputReport-ZoneRec", conference);
    EXPECT_NE(
        html.find("<tr><td>2</td><td>Conference Zone</td><td>CONDITIONED</td><td>HOT-WATER</td>"), std::string::npos)
        << html;
    html = report(*e, "SystemInputReport-TableFtr", vav);
    // The totals belong to no component, hence the reference 0. They count one system although the
    // building has more, because only this system's lists were run.
    html += report(*e, "SystemInputReport-ProjectTotals", 0);
    html += report(*e, "SystemInputReport-Footer", vav);
    EXPECT_NE(html.find("</table>"), std::string::npos);
    EXPECT_NE(html.find("<tr><td>Systems</td><td>1</td></tr>"), std::string::npos) << html;
    EXPECT_NE(html.find("</body></html>"), std::string::npos);
    // The zones' spaces give the areas: Office 2 and Conference.
    double area = 0, office = 0;
    ASSERT_TRUE(e->GetRulesetVariable(0, 0, "qcrProjArea", area));
    ASSERT_TRUE(e->GetRulesetVariable(kZone, office2, "qcrZoneArea", office));
    EXPECT_GT(office, 0);
    // The project's area is strictly larger than the one zone's, which shows that the second zone
    // was added as well.
    EXPECT_GT(area, office);
    // A new report forgets the variables of the one before.
    e->SetProjectPath("next.qv2");
    EXPECT_FALSE(e->GetRulesetVariable(0, 0, "qcrProjArea", area));
    // A variable must be declared in the rule set before the program may set it; an unknown name
    // is refused with 0.
    EXPECT_EQ(e->SetRulesetVariable(kZone, office2, "qcrUndeclared", 0, 1, &scale), 0);
}

TEST_F(ReferenceBuilding, FailingRuleListWritesItsReasonInPlaceOfTheTable)
{
    // Each rule list fails for one named case only and sets qcrCount otherwise, so the same text
    // serves both the failing and the passing runs. ALWAYS on the Header list is what lets it be
    // written after its system has failed.
    auto e = engine(R"(VARIABLE qcrCount
LIST SystemDataFirst
  IF SYSTEM:TYPE == "VAVS" THEN
    FAIL "no <VAVS> data"
  ENDIF
  SET SYSTEM:qcrCount = 0
END
LIST ZoneData
  IF ZONE:NAME == "Lobby Zone" THEN
    FAIL "the lobby & its space"
  ENDIF
  SET ZONE:qcrCount = 1
END
REPORT Header ALWAYS
  HTML "<html><body>"
ENDREPORT
REPORT TableHdr
  ONERROR "<p class=\"error\">{{ERROR}}</p>"
  HTML "<table>"
ENDREPORT
REPORT ZoneRec
  ONERROR "<tr><td colspan=\"2\">{{ERROR}}</td></tr>"
  HTML "<tr><td>{{ZONE:NAME}}</td><td>{{ZONE:qcrCount|%.0f}}</td></tr>"
ENDREPORT
REPORT TableFtr
  HTML "</table>"
ENDREPORT
REPORT Unset
  HTML "<p>{{SYSTEM:qcrCount|%.0f}}</p>"
ENDREPORT
)");
    const int vav = referenceNamed(kSystem, "Floor 2 VAV");
    const int office2 = referenceNamed(kZone, "Office 2 Zone");
    const int lobbySystem = referenceNamed(kSystem, "Lobby PSZ");
    const int lobby = referenceNamed(kZone, "Lobby Zone");
    // The system's own list fails: its table is one message, its zones and
    // footer write nothing; the header still comes.
    EXPECT_EQ(rules(*e, "SystemDataFirst", vav), 0);
    // This zone's own list passes, so the missing row below is due to the failure of its system
    // alone.
    EXPECT_EQ(rules(*e, "ZoneData", office2), 1);
    std::string html = report(*e, "Header", vav);
    html += report(*e, "TableHdr", vav, 0);
    html += report(*e, "ZoneRec", office2, 0);
    html += report(*e, "TableFtr", vav, 0);
    EXPECT_EQ(html.rfind("<html><body>\n<p class=\"error\">", 0), 0u) << html;
    // The opening "<html><body>" and its line break take 13 characters, so the first message
    // starts at 13. Searching from 20 skips it, and a hit would mean that the reason was written
    // twice.
    EXPECT_EQ(html.find("<p class", 20), std::string::npos) << html;
    // The reason is escaped on its way into the page, so the angle brackets in a rule's text
    // cannot turn into tags.
    EXPECT_NE(html.find("no &lt;VAVS&gt; data"), std::string::npos) << html;
    EXPECT_EQ(html.find("<table>"), std::string::npos) << html;
    EXPECT_EQ(html.find("</table>"), std::string::npos) << html;
    // A zone's list fails: its row carries the reason, the table stands.
    EXPECT_EQ(rules(*e, "SystemDataFirst", lobbySystem), 1);
    EXPECT_EQ(rules(*e, "ZoneData", lobby), 0);
    html = report(*e, "TableHdr", lobbySystem);
    html += report(*e, "ZoneRec", lobby, 0);
    html += report(*e, "TableFtr", lobbySystem);
    EXPECT_NE(html.find("<table>\n<tr><td colspan=\"2\">"), std::string::npos) << html;
    EXPECT_NE(html.find("the lobby &amp; its space</td></tr>\n</table>"), std::string::npos) << html;
    // A variable no list set fails the list, which says so in its place.
    html = report(*e, "Unset", referenceNamed(kSystem, "Office 1 PSZ"), 0);
    EXPECT_NE(html.find("SYSTEM:qcrCount has not been set"), std::string::npos) << html;
    // Unknown lists say so in the page too.
    html = report(*e, "NoSuchList", 0, 0);
    EXPECT_NE(html.find("NoSuchList"), std::string::npos) << html;
}

TEST_F(ReferenceBuilding, RuleListsNeverChangeTheBuilding)
{
    auto e = engine(R"(VARIABLE qcrSeen
LIST ZoneData
  SET ZONE:qcrSeen = ZONE:DESIGN_COOL_T
  SET ZONE:DESIGN_COOL_T = 60
END
LIST MakeOne
  CREATE ZONE NAMED "Intruder"
END
)");
    const int office1 = referenceNamed(kZone, "Office 1 Zone");
    const int zones = BDLExpGetCommandNumOccurences(kZone);
    std::string message;
    // The zone is read into a variable first and written second, and only the write to the
    // building is refused. EvalRuleList is called directly because the message is needed.
    EXPECT_EQ(e->EvalRuleList("ZoneData", 0, message, nullptr, 0, 0, nullptr, office1), 0);
    EXPECT_NE(message.find("refused"), std::string::npos) << message;
    double seen = 0;
    ASSERT_TRUE(e->GetRulesetVariable(kZone, office1, "qcrSeen", seen));
    // What a list set before it failed stays set: the 75 read from the zone is still there after
    // the refusal.
    EXPECT_EQ(seen, 75);
    float value = 0;
    int reserved = 0;
    // Asks Modax itself and not the engine, so that a changed building could not hide behind the
    // engine's variables. Modax wants the position within the command, hence the first reference
    // is taken off again, and it spells the keyword with hyphens where the rules use underscores.
    ASSERT_NE(Modax_RetrieveFloat(Modax_ComKeyArrToDBID(kZone, Modax_GetKeywordIndexByName(kZone, "DESIGN-COOL-T"), 0),
                  value, reserved, office1 - BDLExpGetFirstCommandReference(kZone), -1),
        0);
    EXPECT_EQ(value, 75.0f);
    EXPECT_EQ(e->EvalRuleList("MakeOne", 0, message, nullptr, 0, 0, nullptr, office1), 0);
    // The number of zones is compared as well, since a failing CREATE could still have left a zone
    // behind.
    EXPECT_EQ(BDLExpGetCommandNumOccurences(kZone), zones);
}

TEST(ReportRules, RefusedWithFileLineAndColumn)
{
    struct Case
    {
        const char* text;
        // Only the beginning of the message is given. Lines and columns count from 1: in a line of
        // two spaces, HTML and a space, the opening quote is at column 8. A missing ENDREPORT is
        // reported where its REPORT began.
        const char* where;
    };
    const Case cases[] = {
        {"REPORT A\n  HTML \"x\"\n", "t.txt:1:1: the report list A has no ENDREPORT"},
        {"REPORT A\n  TEXT \"x\"\nENDREPORT\n", "t.txt:2:3: unknown statement 'TEXT'"},
        {"REPORT A\nENDREPORT\nREPORT A\nENDREPORT\n", "t.txt:3:8: the report list A is defined twice"},
        {"REPORT A\n  HTML \"{{ZONE:X|%d}}\"\nENDREPORT\n", "t.txt:2:8: {{ZONE:X|%d}}: the format"},
        {"REPORT A\n  HTML \"{{ZONE:X|%f %f}}\"\nENDREPORT\n", "t.txt:2:8: {{ZONE:X|%f %f}}: the format"},
        {"REPORT A\n  HTML \"{{ZONE:X\"\nENDREPORT\n", "t.txt:2:8: a {{ without its }}"},
        {"REPORT A\n  HTML \"{{ERROR}}\"\nENDREPORT\n", "t.txt:2:8: {{ERROR}} belongs in ONERROR"},
        {"REPORT A\n  HTML \"open\nENDREPORT\n", "t.txt:2:8: a text without its closing quote"},
        {"VARIABLE a b\n", "t.txt:1:1: VARIABLE needs one name"},
        // The rule processor's own faults keep their line.
        {"VARIABLE v\n\nLIST A\n  SET X:Y = \n", "t.txt:4:"},
    };
    for (const Case& c : cases) {
        // A new rule set for each row, so that a list from one text cannot clash with the same
        // name in the next.
        andlow::ReportRules rules;
        std::string error;
        EXPECT_FALSE(rules.Parse(c.text, "t.txt", error)) << c.text;
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << " -> " << error;
    }
    // A format must hold exactly one floating-point conversion, with flags, width and plain text
    // around it allowed; %% is only a percent sign. %s would take the number for a pointer, %n
    // would write through one, and "plain" would leave the number out.
    EXPECT_TRUE(andlow::IsNumberFormat("%.1f%%"));
    EXPECT_TRUE(andlow::IsNumberFormat("%-8.2e ft"));
    EXPECT_FALSE(andlow::IsNumberFormat("%s"));
    EXPECT_FALSE(andlow::IsNumberFormat("%.1f %n"));
    EXPECT_FALSE(andlow::IsNumberFormat("plain"));
}

TEST_F(ReferenceBuilding, ConstructionAndNoInputReports)
{
    auto e = engine();
    const int wall = referenceNamed(kConstruction, "Ext Wall North");
    ASSERT_GT(wall, 0);
    // No rule list is run beforehand: this report takes the wall's values straight from the
    // building.
    const std::string html = report(*e, "ConstructionInputReport", wall);
    EXPECT_NE(html.find("<h3>Construction Ext Wall North</h3>"), std::string::npos) << html;
    EXPECT_NE(html.find("<tr><td>Absorptance</td><td>0.50</td></tr>"), std::string::npos) << html;
    EXPECT_NE(html.find("<tr><td>Layers</td><td>Ext Wall Lyrs</td></tr>"), std::string::npos) << html;
    EXPECT_NE(report(*e, "NoInputReport", 0).find("No input summary"), std::string::npos);
}
