// The ID steps of start-up against the program folder of the build, with its
// shipped settings file: every [files] key as shipped, nothing missed, no box.
#include "talvane/services/DataStatus.h"
#include "talvane/services/GlobalIDs.h"

#include "common/MessageBox.h"
#include "common/ProgramSettings.h"
#include "common/UIStringData.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/pravik32/Pravik32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Order matters here: the keyword file and the Corvane database are loaded before the IDs that are
// looked up in them. Those loads use ASSERT, which ends the test at once, while the lookups use
// EXPECT, so one run reports every lookup that fails.
TEST(StartupIDs, ResolveEveryNameAgainstTheProgramFolder)
{
    talvane::common::OverrideProgramPath(std::string(TALVANE_PROGRAM_DIR) + "/talvane");
    ASSERT_TRUE(std::filesystem::exists(talvane::common::GetINIFileName())) << "the build ships its settings file";
    std::vector<std::string> shown;
    // Any message box raised from here on is answered with OK instead of waiting for a user, and
    // its text is kept for the check near the end.
    talvane::common::ScopedMessageBoxHandler handler([&shown](const MessageBoxRequest& r) {
        shown.push_back(r.text);
        return reply::kOk;
    });
    talvane::shell::ResetGlobalIDs();

    // The keyword tables, as the engine folder holds them.
    ASSERT_EQ(RDKEY_LoadKeywordFile(TALVANE_BDLKEY_FILE), 1) << RDKEY_GetLastError();
    const std::string database = GetINIString("files", "CorvaneFile", DefaultNames::kCorvaneFile, true);
    ASSERT_EQ(BDX_InitCorvane(database.c_str(), 1, 0, 0), 1) << corvane::LastError();
    EXPECT_TRUE(BDX_ReadUserDefaults(GetINIString("files", "UserDefFile", DefaultNames::kUserDefFile, true)))
        << corvane::LastError();

    std::string message;
    EXPECT_TRUE(LoadCorvaneIDs(message)) << message;
    std::string misses;
    // Success is 0 here, unlike the neighbouring steps, which report 1 or true.
    EXPECT_EQ(LoadBDLKeywordDBIDs(misses), 0) << misses;
    EXPECT_TRUE(LoadComponentTypeNameFiles());
    ASSERT_EQ(LoadUIStrings(GetINIString("files", "UIStringFile", DefaultNames::kUIStringFile, true)), 1);
    EXPECT_EQ(LoadDataStatusTexts(), 1);
    EXPECT_EQ(InitPravik32DLL(), 1);
    EXPECT_TRUE(LoadRulesetFile());
    EXPECT_TRUE(pravik::IsRuleSetLoaded());
    // The streamed part is evaluated only when the check fails, so front() is never called on an
    // empty vector.
    EXPECT_TRUE(shown.empty()) << shown.front();

    EXPECT_GT(talvane::shell::GlobalIDs().corvane.FRateWiz_Version, 0);
    EXPECT_STREQ(GetComponentTypeName(55), "Zone");
    EXPECT_STREQ(GetParentTypeName(55), "Air-Side HVAC System");
    talvane::common::OverrideProgramPath({});
}

} // namespace
