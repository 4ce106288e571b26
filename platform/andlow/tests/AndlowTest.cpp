// Start-up of the engine-family class with the real processor library, and
// its failures.
#include "Andlow.h"

#include <gtest/gtest.h>

namespace {

TEST(Andlow, LibraryNamesMapToLinuxNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Parsek32.dll", "libParsek32.so"},
        {"ZEFSim32.DLL", "libZEFSim32.so"},
        {"C:\\x/Parsek32.dll", "libParsek32.so"},
        {"libParsek32.so", "libParsek32.so"},
    };
    for (const auto& [windows, soName] : cases)
        EXPECT_EQ(CZEF2BaseClass::LinuxLibraryName(windows), soName) << windows;
}

TEST(Andlow, InitLoadsTheProcessorAndChoosesTheEngine)
{
    CZEF2BaseClass zef2;
    zef2.PutLanguage(0);
    EXPECT_EQ(zef2.InitZEF2(TALVANE_ENGINE_DIR, "BDLKEY.BIN", "", "Parsek32.dll", "ZEFSim32.dll", ""), 1);
    EXPECT_TRUE(zef2.IsReady());
    EXPECT_EQ(zef2.GetErrorCount(7), 0);
}

TEST(Andlow, InitFailsWithAClearError)
{
    struct Case
    {
        const char* processor;
        const char* engine;
        const char* keyFile;
        int code;
        const char* says;
    };
    const Case cases[] = {
        {"Absent32.dll", "ZEFSim32.dll", "BDLKEY.BIN", CZEF2BaseClass::kErrorLibraryMissing, "libAbsent32.so"},
        {"", "ZEFSim32.dll", "BDLKEY.BIN", CZEF2BaseClass::kErrorLibraryMissing, "no BDL processor"},
        {"Parsek32.dll", "Other32.dll", "BDLKEY.BIN", CZEF2BaseClass::kErrorEngineUnknown, "Other32.dll"},
        {"Parsek32.dll", "ZEFSim32.dll", "NOKEY.BIN", CZEF2BaseClass::kErrorFileMissing, "NOKEY.BIN"},
    };
    for (const auto& c : cases) {
        CZEF2BaseClass zef2;
        EXPECT_EQ(zef2.InitZEF2(TALVANE_ENGINE_DIR, c.keyFile, "", c.processor, c.engine, ""), 0) << c.says;
        EXPECT_FALSE(zef2.IsReady());
        ASSERT_EQ(zef2.GetErrorCount(7), 1) << c.says;
        const auto errors = zef2.GetErrorData();
        EXPECT_EQ(errors[0].GetErrorCode(), c.code);
        EXPECT_NE(errors[0].GetMessage().find(c.says), std::string::npos) << errors[0].GetMessage();
    }
}

TEST(Andlow, RuleSetHooksFailAndSaySo)
{
    CZEF2BaseClass zef2;
    int result = 1;
    EXPECT_EQ(zef2.Z2_RuleProcRead("rules.bin", 1, &result), 0);
    EXPECT_EQ(result, 0);
    std::string message;
    EXPECT_NE(zef2.PostBDLModProcessing(message, 0), 0);
    EXPECT_NE(message.find("not available"), std::string::npos);
    EXPECT_EQ(zef2.PassesRangeCheck(80001000, 1.0f, message, -1), 0);
    EXPECT_NE(message.find("PassesRangeCheck"), std::string::npos);
    EXPECT_EQ(zef2.DefaultSymbolValues(-1, -1), 0);
    EXPECT_NE(zef2.EvaluateInputRulelist(message), 0);
    EXPECT_EQ(zef2.GetErrorCount(7), 5);
    EXPECT_EQ(zef2.GetErrorCount(3), 0);
    zef2.ClearErrors();
    EXPECT_EQ(zef2.GetErrorCount(-1), 0);
}

} // namespace
