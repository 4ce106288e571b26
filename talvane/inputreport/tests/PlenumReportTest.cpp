// The system report through the real model and the shipped reporting rule
// set, on the reference office building with a plenum zone between the VAV
// system's two zones: the plenum gets no row, the rows count the other zones
// from 1, and the system's rule lists still ran for the plenum.
#include "talvane/inputreport/InputReport.h"

#include "common/testing/TempDir.h"
#include "kitbin/Kitbin32.h"
#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/andlow/Andlow.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace talvane::inputreport;
namespace fs = std::filesystem;

namespace {

// References of one command are numbered in a row, so occurrence i has the reference first + i.
// With a first reference of 20, a match at i = 2 gives 22. The result is 0 when no component has
// the name.
int ReferenceNamed(int command, const std::string& name)
{
    for (int i = 0; i < BDLExpGetCommandNumOccurences(command); ++i)
        if (const char* n = Modax_GetComponentName(command, i); n && name == n)
            return BDLExpGetFirstCommandReference(command) + i;
    return 0;
}

// Inserts text before (after) the first occurrence of anchor.
void Insert(std::string& text, const std::string& anchor, const std::string& what, bool after)
{
    const std::size_t at = text.find(anchor);
    // ASSERT_NE leaves this helper but not the test that called it: with a missing anchor the
    // failure is recorded, the text stays as it was and the test runs on.
    ASSERT_NE(at, std::string::npos) << anchor;
    text.insert(after ? at + anchor.size() : at, what);
}

} // namespace

TEST(PlenumReport, PlenumZoneGetsNoRowButItsRulesRun)
{
    talvane::testing::TempDir dir("plenum-report");
    for (const char* f : {"office-materials.inc", "user.lib"})
        fs::copy_file(fs::path(REFERENCE_DATA) / f, dir.path() / f);
    std::ifstream in(fs::path(REFERENCE_DATA) / "reference.inp");
    std::stringstream text;
    text << in.rdbuf();
    std::string input = text.str();
    Insert(input, "\"Office 2\" = SPACE", "\"Plenum 2\" = SPACE\n   WIDTH = 40 DEPTH = 25 HEIGHT = 3 ..\n", false);
    Insert(input, "   TERMINAL-TYPE = SVAV ..\n",
        "\"Plenum 2 Zone\" = ZONE\n   TYPE = PLENUM\n   SPACE = \"Plenum 2\" ..\n", true);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the input is read further down.
    std::ofstream(dir.path() / "plenum.inp") << input;

    ASSERT_EQ(RDKEY_LoadKeywordFile(TALVANE_ENGINE_DIR "/BDLKEY.BIN"), 1);
    Kitbin_InitLibraryData(1, 0, TALVANE_ENGINE_DIR "/");
    TamselInitFileDirInfo(dir.path().c_str(), TALVANE_ENGINE_DIR, "plenum.inp", 0);
    ASSERT_EQ(ReadParsekInputFile(0, 0, 12, 1, 0, nullptr), 0);
    Modax_SetBlockSource(&GetBDLStruct);
    ASSERT_EQ(Modax32_Init(""), 1);
    CZEF2BaseClass z2;
    int read = 0;
    ASSERT_EQ(z2.Z2_RuleProcRead(SHIPPED_REPORT_RULES, 1, &read), 1);

    const int plenum = ReferenceNamed(kZoneCommand, "Plenum 2 Zone");
    const int conference = ReferenceNamed(kZoneCommand, "Conference Zone");
    ASSERT_GT(plenum, 0);
    ModelReportBuilding building;
    long type = 0;
    ASSERT_TRUE(building.ZoneType(plenum, type));
    EXPECT_EQ(type, kPlenumZoneType);
    ASSERT_TRUE(building.ZoneType(conference, type));
    EXPECT_NE(type, kPlenumZoneType);
    const int vav = ReferenceNamed(kSystemCommand, "Floor 2 VAV");
    // The building counts the plenum among the system's zones (2 + 1 = 3); leaving it out is the
    // report's doing.
    ASSERT_EQ(building.ZonesOf(vav).size(), std::size_t(3));
    EXPECT_EQ(building.ParentOf(plenum), vav);

    ZEF2ReportEngine engine(z2);
    ReportRequest request;
    request.command = kZoneCommand;
    // The request names a zone, yet the report that comes back is the one of its system.
    request.reference = conference;
    request.module = kAirHVACModule;
    std::ostringstream out;
    EXPECT_EQ(WriteInputReport(engine, building, request, out), kSystemTitle);
    const std::string html = out.str();
    EXPECT_NE(html.find("<tr><td>1</td><td>Office 2 Zone</td>"), std::string::npos) << html;
    // Conference Zone follows the plenum in the input and still gets row 2: the row numbers leave
    // no gap for a zone without a row.
    EXPECT_NE(html.find("<tr><td>2</td><td>Conference Zone</td>"), std::string::npos) << html;
    EXPECT_EQ(html.find("<td>Plenum 2 Zone</td>"), std::string::npos) << html;
    EXPECT_NE(html.find("<p>1 plenum zone(s) of this system are not listed.</p>"), std::string::npos) << html;
    EXPECT_NE(html.find("<td>2 zone(s)</td>"), std::string::npos) << html;
    // The plenum has no value for this variable, so the lookup fails instead of giving some index.
    // The variable counts from 0 and the rows from 1: Conference Zone has index 1 and stands in
    // row 2.
    double index = -1;
    EXPECT_FALSE(z2.GetRulesetVariable(kZoneCommand, plenum, kNonPlenumIndexVariable, index));
    ASSERT_TRUE(z2.GetRulesetVariable(kZoneCommand, conference, kNonPlenumIndexVariable, index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(z2.GetErrorCount(-1), 0);
}
