// Start-up of the engine-family class with the real processor library, and
// its failures.
#include "Andlow.h"

#include "common/testing/TempDir.h"
#include "platform/pravik32/Pravik32.h"
#include "platform/pravik32/RuleSet.h"

#include <gtest/gtest.h>

namespace {

// Both slash and backslash end a directory part, which is dropped, and the .dll ending matches in
// either case: "ZEFSim32.DLL" becomes libZEFSim32.so. A name already in the Linux form comes back
// unchanged, with no second "lib" put in front.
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
    // Each row spoils one argument of the call that succeeds in the test above, so the code found
    // can only come from that argument. The first row expects the mapped Linux name in the
    // message, not the Windows name passed in.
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
        // A new object for each row keeps the error count at one; errors pile up in an object
        // until ClearErrors.
        CZEF2BaseClass zef2;
        EXPECT_EQ(zef2.InitZEF2(TALVANE_ENGINE_DIR, c.keyFile, "", c.processor, c.engine, ""), 0) << c.says;
        EXPECT_FALSE(zef2.IsReady());
        // This must stop the test when it fails, since errors[0] is read from the list below.
        ASSERT_EQ(zef2.GetErrorCount(7), 1) << c.says;
        const auto errors = zef2.GetErrorData();
        EXPECT_EQ(errors[0].GetErrorCode(), c.code);
        EXPECT_NE(errors[0].GetMessage().find(c.says), std::string::npos) << errors[0].GetMessage();
    }
}

TEST(Andlow, WithoutARuleSetTheHooksFailAndSaySo)
{
    CZEF2BaseClass zef2;
    // Starting at 1 shows that the failing read itself writes the 0 checked below.
    int result = 1;
    EXPECT_EQ(zef2.Z2_RuleProcRead("rules.bin", 1, &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(zef2.HasRuleSet());
    std::string message;
    // The hooks do not agree on their return values: PostBDLModProcessing and
    // EvaluateInputRulelist answer 0 when all is well, while Z2_RuleProcRead, PassesRangeCheck and
    // DefaultSymbolValues answer 1 for success and 0 for failure.
    EXPECT_NE(zef2.PostBDLModProcessing(message, 0), 0);
    EXPECT_NE(message.find("no rule set is loaded"), std::string::npos);
    EXPECT_EQ(zef2.PassesRangeCheck(80001000, 1.0f, message, -1), 0);
    EXPECT_NE(message.find("PassesRangeCheck"), std::string::npos);
    EXPECT_EQ(zef2.DefaultSymbolValues(-1, -1), 0);
    EXPECT_NE(zef2.EvaluateInputRulelist(message), 0);
    // Five calls have failed by now, the read and four hooks, and each left one error of severity
    // 7 in call order. Index 0 is therefore the refused rule set and index 4 the call to
    // EvaluateInputRulelist.
    EXPECT_EQ(zef2.GetErrorCount(7), 5);
    EXPECT_EQ(zef2.GetErrorCount(3), 0);
    EXPECT_EQ(zef2.GetErrorData()[0].GetErrorCode(), CZEF2BaseClass::kErrorRuleSetRefused);
    EXPECT_EQ(zef2.GetErrorData()[4].GetErrorCode(), CZEF2BaseClass::kErrorNotAvailable);
    zef2.ClearErrors();
    EXPECT_EQ(zef2.GetErrorCount(-1), 0);
}

// One integer property of one object: enough for a hook's list to write.
class OneValue final : public pravik::Database
{
public:
    // An unknown name gets 0, here and in PropertyID, so real ids start above it. The only pair
    // that resolves is Sym (1) with Value (1001000), and the other methods answer for these ids
    // alone.
    int ComponentID(const std::string& name) override { return name == "Sym" ? 1 : 0; }
    long PropertyID(int c, const std::string& name) override { return c == 1 && name == "Value" ? 1001000 : 0; }
    std::vector<std::string> PropertyNames(int) override { return {"Value"}; }
    int DataType(long id) override { return id == 1001000 ? 0 : -1; }
    int ElementCount(long id) override { return id == 1001000 ? 1 : 0; }
    int ReferencedComponent(long) override { return 0; }
    int NumObjects(int c) override { return c == 1; }
    // The one object, index 0, is also the active one, so a rule can write Sym:Value without
    // saying which object it means.
    int ActiveIndex(int c) override { return c == 1 ? 0 : -1; }
    int Status(long, int) override { return status; }
    // The value is handed over in any case, but the result is true only once a write has left a
    // nonzero status; until then the property reads as having no value.
    bool Read(long id, int, pravik::Value& v) override
    {
        v = pravik::Value::Number(value);
        return id == 1001000 && status != 0;
    }
    // The status is stored as given, because Read and Status both depend on it. An unknown id is
    // refused with -1 and changes nothing.
    int Write(long id, int, const pravik::Value& v, int s) override
    {
        if (id != 1001000)
            return -1;
        value = v.number;
        status = s;
        return 1;
    }
    bool RestoreDefault(long, int) override { return false; }
    int CreateObject(int, const std::string&) override { return -1; }
    std::string ObjectName(int, int) override { return "Sym 1"; }

    // Public, so a test can see what a rule list wrote without going through the rule processor.
    double value = 0;
    int status = 0;
};

TEST(Andlow, TheHooksEvaluateTheirRuleLists)
{
    talvane::testing::TempDir dir{"andlow"};
    OneValue db;
    // The rule processor is given the address of a local object, so the pointer has to be taken
    // back at the end of the test, before db goes out of scope.
    pravik::SetDatabase(&db);
    CZEF2BaseClass zef2;
    int result = 0;
    const std::string broken = dir.write("broken.txt", "LIST PassesRangeCheck\nIF VALUE < 0\nEND\n");
    EXPECT_EQ(zef2.Z2_RuleProcRead(broken.c_str(), 1, &result), 0);
    ASSERT_EQ(zef2.GetErrorCount(-1), 1);
    EXPECT_EQ(zef2.GetErrorData()[0].GetMessage(), "Z2_RuleProcRead: " + broken + ":2:13: expected THEN");

    const std::string rules = dir.write("rules.txt", R"(
LIST PassesRangeCheck
    IF VALUE < 0 OR VALUE > 100 THEN
        FAIL "The value must be 0 to 100."
    ENDIF
END
LIST DefaultSymbolValues
    SET Sym:Value = DBID / 1000
END
LIST EvaluateInputRulelist
    IF Sym:Value > 5 THEN
        FAIL "Too many symbols."
    ENDIF
END
)");
    ASSERT_EQ(zef2.Z2_RuleProcRead(rules.c_str(), 1, &result), 1);
    EXPECT_EQ(result, 1);
    // Without this the error of the refused read would be a third row in the table checked below.
    zef2.ClearErrors();

    std::string message;
    EXPECT_EQ(zef2.PassesRangeCheck(80001000, 50.0f, message, 3), 1);
    EXPECT_EQ(zef2.PassesRangeCheck(80001000, 101.0f, message, 3), 0);
    EXPECT_EQ(message, "The value must be 0 to 100.");
    // DBID in the list is the first argument: 4000 / 1000 writes 4 to Sym:Value. That is not above
    // 5, so the input list passes; the later call with 9000 writes 9 and makes it fail.
    EXPECT_EQ(zef2.DefaultSymbolValues(4000, -1), 1);
    EXPECT_EQ(db.value, 4);
    // The text of the failed range check is still in here, and the next call is expected to leave
    // the message empty when its list passes.
    message.clear();
    EXPECT_EQ(zef2.EvaluateInputRulelist(message), 0);
    EXPECT_EQ(message, "");
    EXPECT_EQ(zef2.PostBDLModProcessing(message, 0), 0) << "a rule set without the list passes";
    EXPECT_EQ(zef2.DefaultSymbolValues(9000, -1), 1);
    EXPECT_NE(zef2.EvaluateInputRulelist(message), 0);
    EXPECT_EQ(message, "Too many symbols.");

    // The rows name the item of a refused value; other rule failures cannot be navigated to.
    const auto table = zef2.GetErrorTable(7);
    // One row comes from the range check of 101 and one from the input list after 9000; calls that
    // passed add none. The cells are variants, so each std::get must name the type stored for that
    // column or it throws.
    ASSERT_EQ(table.size(), 2u);
    for (const auto& row : table)
        ASSERT_EQ(row.size(), static_cast<size_t>(CZEF2BaseClass::kErrorTableFields));
    EXPECT_EQ(std::get<long>(table[0][CZEF2BaseClass::kFieldErrorCode]), CZEF2BaseClass::kErrorRuleFailed);
    EXPECT_EQ(std::get<std::string>(table[0][CZEF2BaseClass::kFieldMessage]),
        rules + ":4: rule list 'PassesRangeCheck': The value must be 0 to 100.");
    EXPECT_EQ(std::get<long>(table[0][CZEF2BaseClass::kFieldNoNavigate]), 0);
    EXPECT_EQ(std::get<long>(table[0][CZEF2BaseClass::kFieldDatabaseID]), 80001000);
    // The reference column carries the object index given to PassesRangeCheck as its last
    // argument.
    EXPECT_EQ(std::get<long>(table[0][CZEF2BaseClass::kFieldReference]), 3);
    EXPECT_EQ(std::get<long>(table[1][CZEF2BaseClass::kFieldNoNavigate]), 1);
    EXPECT_EQ(std::get<long>(table[1][CZEF2BaseClass::kFieldDatabaseID]), 0);
    EXPECT_EQ(zef2.GetErrorTable(3).size(), 0u);

    // A refused rule set keeps the one before.
    EXPECT_EQ(zef2.Z2_RuleProcRead(broken.c_str(), 1, &result), 0);
    EXPECT_EQ(zef2.PassesRangeCheck(80001000, -1.0f, message, 3), 0);
    pravik::SetDatabase(nullptr);
}

TEST(Andlow, ErrorsNameTheirModuleAndItem)
{
    talvane::testing::TempDir dir{"andlow"};
    const std::string rules =
        dir.write("rules.txt", "LIST PassesRangeCheck\nIF VALUE > 100 THEN\nFAIL \"Too big.\"\nENDIF\nEND\n");
    CZEF2BaseClass zef2;
    // A failed start does not block the rule hooks: the same object goes on to read a rule set and
    // evaluate it. That puts errors of two modules in one list, in the order they happened.
    EXPECT_EQ(zef2.InitZEF2(TALVANE_ENGINE_DIR, "BDLKEY.BIN", "", "Absent32.dll", "ZEFSim32.dll", ""), 0);
    int result = 0;
    // No database is set in this test. The list looks only at VALUE, which the range check call
    // supplies.
    ASSERT_EQ(zef2.Z2_RuleProcRead(rules.c_str(), 1, &result), 1);
    std::string message;
    ASSERT_EQ(zef2.PassesRangeCheck(80001000, 101.0f, message, 3), 0);
    const auto errors = zef2.GetErrorData();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].GetModule(), Z2CE_ModuleInit);
    EXPECT_EQ(errors[0].GetDBID(), 0);
    EXPECT_EQ(errors[0].GetNoNavigate(), 1);
    EXPECT_EQ(errors[1].GetModule(), Z2CE_ModuleRules);
    EXPECT_EQ(errors[1].GetDBID(), 80001000);
    EXPECT_EQ(errors[1].GetObjectIdx(), 3);
    EXPECT_EQ(errors[1].GetSeverity(), 7);
    EXPECT_EQ(errors[1].GetErrorCode(), CZEF2BaseClass::kErrorRuleFailed);
    EXPECT_EQ(errors[1].GetNoNavigate(), 0);
}

} // namespace

TEST(Andlow, AfterARunTheResultsListRunsOnlyOnTheRunsResults)
{
    talvane::testing::TempDir dir{"andlow"};
    OneValue db;
    pravik::SetDatabase(&db);
    CZEF2BaseClass zef2;
    std::string message;
    // No rule set, or one without the list: nothing to do.
    EXPECT_EQ(zef2.RetrieveSimulationResults((dir.path() / "Run").string(), message), 1);
    int result = 0;
    // This rule set is accepted but holds only the list Other, so the call after it has nothing to
    // evaluate and succeeds, although no results file exists yet.
    ASSERT_EQ(zef2.Z2_RuleProcRead(dir.write("plain.txt", "LIST Other\nEND\n").c_str(), 1, &result), 1);
    EXPECT_EQ(zef2.RetrieveSimulationResults((dir.path() / "Run").string(), message), 1);
    EXPECT_EQ(zef2.GetErrorCount(-1), 0);

    ASSERT_EQ(zef2.Z2_RuleProcRead(
                  dir.write("rules.txt", "LIST RetrieveSimulationResults\n  SET Sym:Value = 7 STATUS 5\nEND\n").c_str(),
                  1, &result),
        1);
    // The run left no results: the list is not evaluated, and that is said.
    EXPECT_EQ(zef2.RetrieveSimulationResults((dir.path() / "Run").string(), message), 0);
    // The run is named by its path without an ending; ".srp" is added to find the results, and the
    // message gives that full path.
    EXPECT_NE(message.find((dir.path() / "Run.srp").string()), std::string::npos) << message;
    // The list would have written 7, so a value still at 0 shows that it never ran.
    EXPECT_EQ(db.value, 0);
    EXPECT_TRUE(zef2.GetSimulationResultPath().empty());
    EXPECT_EQ(zef2.GetErrorCount(-1), 1);
    // With the run's results the list runs and sees their path.
    dir.write("Run.srp", "results");
    // The file only has to exist: its content here is plain text, and the call still succeeds. The
    // same object is used again, so the failure before does not stick.
    EXPECT_EQ(zef2.RetrieveSimulationResults((dir.path() / "Run").string(), message), 1);
    EXPECT_EQ(db.value, 7);
    EXPECT_EQ(zef2.GetSimulationResultPath(), (dir.path() / "Run.srp").string());
    pravik::SetDatabase(nullptr);
}
