// The work Tamsel32 asks of the processor on the office building: expressions
// evaluated again after changes, a component defaulted, the geometry and
// the simulation data file, each a request to the real Parsek32.
#include "OfficeFixture.h"

#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/tamsel32/ModelTables.h"
#include "platform/tamsel32/Tamsel32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tamsel::testing;

constexpr int kExteriorWall = 10;

std::string errorText(int i)
{
    const int* record = BDLExpGetBDLErrorStruct(i);
    return record ? std::string(reinterpret_cast<const char*>(record + 3), 128) : std::string();
}

std::vector<std::string> errorTexts()
{
    std::vector<std::string> out;
    for (int i = 0; i < BDLExpGetNumBDLErrors(); ++i)
        out.push_back(errorText(i));
    return out;
}

bool anyErrorHas(const std::string& text)
{
    for (const std::string& e : errorTexts())
        if (e.find(text) != std::string::npos)
            return true;
    return false;
}

float valueOf(int command, const std::string& keyword, int reference)
{
    float value = -1;
    EXPECT_GT(TamselRetrieveData(command, keywordNamed(command, keyword), &value, reference, 0, 0, -1, -1, -1, 0, 2), 0)
        << keyword;
    return value;
}

bool setValue(int command, const std::string& keyword, int reference, float value)
{
    return TamselSetData(command, keywordNamed(command, keyword), &value, reference, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0) !=
        0;
}

// The office building with the south window of Office 1 sized by
// expressions: half its wall's width, and a quarter of its own width high.
class Expressions : public OfficeModel
{
protected:
    void SetUp() override
    {
        OfficeModel::SetUp();
        std::ifstream in(dir.path() / "office.inp");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string given = "   WIDTH        = 30\n   HEIGHT       = 5 ..";
        const auto at = text.find(given);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, given.size(), "   WIDTH = {Parent(\"WIDTH\") * 0.5}\n   HEIGHT = {#L(\"WIDTH\") / 4} ..");
        std::ofstream(dir.path() / "exprs.inp") << text;
    }
    void readExpressions(int maxDependencies = 12)
    {
        ASSERT_EQ(read("exprs.inp", maxDependencies), 0);
        Modax_SetBlockSource(&GetBDLStruct);
        ASSERT_EQ(Modax32_Init(""), 1);
        window = TamselGetReferenceIndex(kWindow, positionNamed(kWindow, "Office 1 S Win"), 0);
        wall = TamselGetReferenceIndex(kExteriorWall, positionNamed(kExteriorWall, "Office 1 South"), 0);
        ASSERT_GT(window, 0);
        ASSERT_GT(wall, 0);
        ASSERT_EQ(valueOf(kWindow, "WIDTH", window), 20.f);
        ASSERT_EQ(valueOf(kWindow, "HEIGHT", window), 5.f);
    }
    int window = 0, wall = 0;
};

// A change reaches every value that depends on it, through chains of
// expressions, once: the log of changes is empty afterwards.
TEST_F(Expressions, ChangesReachWhatDependsOnThem)
{
    ASSERT_NO_FATAL_FAILURE(readExpressions());
    ASSERT_TRUE(setValue(kExteriorWall, "WIDTH", wall, 48.f));
    EXPECT_EQ(valueOf(kWindow, "WIDTH", window), 20.f); // not before the evaluation

    EXPECT_GE(BDLExpEvalAllDependencies(0, 0, 0, 1), 2);
    EXPECT_EQ(BDLExpGetNumBDLErrors(), 0) << errorText(0);
    EXPECT_EQ(valueOf(kWindow, "WIDTH", window), 24.f);
    EXPECT_EQ(valueOf(kWindow, "HEIGHT", window), 6.f);
    EXPECT_EQ(BDLExpEvalAllDependencies(0, 0, 0, 1), 0);

    // Without its lists the window no longer follows its wall.
    const int symbol = BDLComRefToSymbolIndex(kWindow, window, 0, -1, -1, -1);
    EXPECT_EQ(BDLExpRemoveDepListBySymbol(symbol), 2);
    EXPECT_EQ(BDLExpRemoveDepListBySymbol(symbol), 0);
    ASSERT_TRUE(setValue(kExteriorWall, "WIDTH", wall, 40.f));
    BDLExpEvalAllDependencies(0, 0, 0, 1);
    EXPECT_EQ(valueOf(kWindow, "WIDTH", window), 24.f);
}

// A deleted component is a change of its command: a count of its command's
// components follows.
TEST_F(Expressions, ACountFollowsADeletion)
{
    std::ifstream in(dir.path() / "exprs.inp");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string given = "   AREA/PERSON  = 100 ..";
    const auto at = text.find(given);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, given.size(), "   AREA/PERSON  = {NumComps(\"SPACE\") * 25} ..");
    std::ofstream(dir.path() / "exprs.inp") << text;
    ASSERT_NO_FATAL_FAILURE(readExpressions());
    const int lobby = TamselGetReferenceIndex(kSpace, positionNamed(kSpace, "Lobby"), 0);
    ASSERT_EQ(valueOf(kSpace, "AREA/PERSON", lobby), 100.f);

    Modax_DeleteComponent(kSpace, positionNamed(kSpace, "Conference"));
    ASSERT_EQ(BDLExpGetCommandNumOccurences(kSpace), 3);
    EXPECT_EQ(valueOf(kSpace, "AREA/PERSON", lobby), 75.f);
}

// A read without dependency lists evaluates once: later changes are not
// followed, and nothing pretends they were.
TEST_F(Expressions, AReadWithoutDependenciesTagsNothing)
{
    ASSERT_NO_FATAL_FAILURE(readExpressions(0));
    ASSERT_TRUE(setValue(kExteriorWall, "WIDTH", wall, 48.f));
    EXPECT_EQ(BDLExpEvalAllDependencies(0, 0, 0, 1), 0);
    EXPECT_EQ(valueOf(kWindow, "WIDTH", window), 20.f);
}

// The lists of a model read earlier in the process are gone with it.
TEST_F(Expressions, AFreshReadKeepsNoListOfTheModelBefore)
{
    ASSERT_NO_FATAL_FAILURE(readExpressions());
    ASSERT_NO_FATAL_FAILURE(readExpressions(0));
    ASSERT_TRUE(setValue(kExteriorWall, "WIDTH", wall, 48.f));
    EXPECT_EQ(BDLExpEvalAllDependencies(0, 0, 0, 1), 0);
    EXPECT_EQ(valueOf(kWindow, "WIDTH", window), 20.f);
}

// One component processed again: its own expressions see its new values.
TEST_F(Expressions, OneComponentIsEvaluatedAgain)
{
    ASSERT_NO_FATAL_FAILURE(readExpressions());
    ASSERT_TRUE(setValue(kWindow, "WIDTH", window, 16.f)); // a given value in place of the expression
    EXPECT_EQ(BDLExpEvaluateEntireCommand(kWindow, window, 1, 1, 1, 0), 0);
    EXPECT_EQ(BDLExpGetNumBDLErrors(), 0) << errorText(0);
    EXPECT_EQ(valueOf(kWindow, "WIDTH", window), 16.f);
    EXPECT_EQ(valueOf(kWindow, "HEIGHT", window), 4.f);

    EXPECT_EQ(BDLExpEvaluateEntireCommand(kWindow, 999999, 1, 1, 1, 0), -1);
    EXPECT_TRUE(anyErrorHas("No component 999999")) << errorText(0);
}

// Each level of a value answers its own expression: the window's WIDTH its
// own, FRAME-WIDTH the user default's of every window; a level without one
// answers nothing.
TEST_F(Expressions, ExpressionsAtEachLevel)
{
    {
        std::ifstream in(dir.path() / "exprs.inp");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string input = "INPUT LOADS ..\n";
        const auto at = text.find(input);
        ASSERT_NE(at, std::string::npos);
        text.insert(at + input.size(), "SET-DEFAULT FOR WINDOW FRAME-WIDTH = {0.25 * 2} ..\n");
        std::ofstream(dir.path() / "exprs.inp") << text;
    }
    ASSERT_NO_FATAL_FAILURE(readExpressions());
    const int width = keywordNamed(kWindow, "WIDTH");
    const int frame = keywordNamed(kWindow, "FRAME-WIDTH");
    ASSERT_GT(frame, 0);
    char buffer[4096];
    EXPECT_GT(TamselGetExpressionTextAt(kWindow, width, 0, window, buffer, -1), 0);
    EXPECT_NE(std::string(buffer).find("Parent"), std::string::npos) << buffer;
    EXPECT_EQ(TamselGetExpressionTextAt(kWindow, width, 0, window, buffer, 8), 0);
    EXPECT_STREQ(buffer, "");

    EXPECT_GT(TamselGetExpressionTextAt(kWindow, frame, 0, window, buffer, 8), 0);
    EXPECT_NE(std::string(buffer).find("0.25"), std::string::npos) << buffer;
    // The window's value follows that default: no expression of its own.
    EXPECT_NE(BDLExpGetBDLDataType(kWindow, frame, 0, window), 6);
    // A keyword of another command, or a level that is none, answers nothing.
    EXPECT_EQ(TamselGetExpressionTextAt(kExteriorWall, frame, 0, wall, buffer, 8), 0);
    EXPECT_EQ(TamselGetExpressionTextAt(kWindow, frame, 0, window, buffer, 5), 0);
}

// A new component is defaulted by its type module on request.
TEST_F(OfficeModel, ANewComponentIsDefaulted)
{
    ASSERT_NO_FATAL_FAILURE(readAndStartModax());
    const int floor = TamselGetReferenceIndex(7, 0, 0);
    const int atrium = TamselCreateObject(kSpace, floor, "Atrium");
    ASSERT_GT(atrium, 0);
    const int azimuth = keywordNamed(kSpace, "AZIMUTH");
    ASSERT_GT(azimuth, 0);
    const int before = BDLExpGetBDLDataType(kSpace, azimuth, 0, atrium);

    EXPECT_EQ(BDLExpDefaultFillObject(kSpace, atrium, 1), 1) << errorText(0);
    const int after = BDLExpGetBDLDataType(kSpace, azimuth, 0, atrium);
    EXPECT_NE(after, before);
    float value = -1;
    EXPECT_GT(TamselRetrieveData(kSpace, azimuth, &value, atrium, 0, 0, -1, -1, -1, 0, 2), 0);
    EXPECT_EQ(IsBDLReservedValue(value), 0) << value;

    EXPECT_EQ(BDLExpDefaultFillObject(kSpace, 999999, 1), -1);
    EXPECT_EQ(BDLExpGetNumBDLErrors(), 1);
}

// The main polygon block of a component, where the processor's geometry
// keeps it (the first header word of the component's block); null for none.
// The window's main polygon as the host reads it (geometry type 12, slot 0).
const int* mainPolygon(int reference) { return Modax_GetGeometryByRefIdx(12, reference, 0); }

// The perimeter of a polygon block: the same in any coordinates.
float perimeter(const int* block)
{
    const int n = block[0];
    const auto* p = reinterpret_cast<const float*>(block + 1);
    float sum = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        sum += std::hypot(p[3 * j] - p[3 * i], p[3 * j + 1] - p[3 * i + 1], p[3 * j + 2] - p[3 * i + 2]);
    }
    return sum;
}

// A request the processor does not serve yet fails with the processor's own
// note in the error records; the test then stops, naming it.
#define SKIP_WHEN_NOT_BUILT(failed)                                                                                    \
    if ((failed) && anyErrorHas("not built yet"))                                                                      \
    GTEST_SKIP() << "the processor does not serve this request yet: " << errorText(BDLExpGetNumBDLErrors() - 1)

TEST_F(OfficeModel, GeometryFollowsAChangedWindow)
{
    ASSERT_NO_FATAL_FAILURE(readAndStartModax());
    const int window = TamselGetReferenceIndex(kWindow, positionNamed(kWindow, "Office 1 S Win"), 0);
    ASSERT_GT(window, 0);
    ASSERT_TRUE(setValue(kWindow, "WIDTH", window, 24.f));
    const int result = BDLRecalcGeometryObject(kWindow, window, 0);
    SKIP_WHEN_NOT_BUILT(result == -1);
    ASSERT_EQ(result, 1) << errorText(0);
    const int* block = mainPolygon(window);
    ASSERT_NE(block, nullptr);
    EXPECT_NEAR(perimeter(block), 2 * (24 + 5), 1e-3);

    ASSERT_TRUE(setValue(kWindow, "WIDTH", window, 20.f));
    EXPECT_EQ(BDLRecalcGeometry(), 1) << errorText(0);
    block = mainPolygon(window);
    ASSERT_NE(block, nullptr);
    EXPECT_NEAR(perimeter(block), 2 * (20 + 5), 1e-3);

    EXPECT_EQ(BDLRecalcGeometryObject(kWindow, 999999, 0), -1);
}

// The simulation data file of the model in force, named after the project's
// input also after an import; a file of an earlier write never passes for it.
TEST_F(OfficeModel, WritesTheSimulationDataFile)
{
    ASSERT_NO_FATAL_FAILURE(readAndStartModax());
    std::ofstream(dir.path() / "extra.inp") << "\"Atrium\" = SPACE\n   HEIGHT = 10 AREA/PERSON = 80 ..\nEND ..\n";
    ASSERT_EQ(ImportParsekInputFile("extra.inp", 1, nullptr), 0);
    // The project's input is named for the requests again.
    const BDLPointerBlock* block = GetBDLStruct();
    std::string input(reinterpret_cast<const char*>(block->words + 132), 4 * block->words[3]);
    EXPECT_EQ(input.erase(input.find_last_not_of(' ') + 1), "office.inp");
    const fs::path data = dir.path() / "office.STD";
    ASSERT_TRUE(fs::exists(data)); // written by the read
    std::ofstream(data) << "stale";
    const int result = WriteBDLStdFile();
    SKIP_WHEN_NOT_BUILT(result >= 1);
    ASSERT_EQ(result, 0) << errorText(0);
    EXPECT_EQ(BDLExpGetNumBDLErrors(), 0);
    std::ifstream in(data, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GT(written.size(), 5u);
    EXPECT_NE(written, "stale");
}

// Requests without a model fail and say so.
TEST(NoModel, RequestsFailAndSaySo)
{
    if (BDLDataValid() != 0)
        GTEST_SKIP() << "a model of an earlier test is loaded";
    EXPECT_EQ(BDLRecalcGeometry(), -1);
    EXPECT_EQ(WriteBDLStdFile(), 1);
    EXPECT_EQ(BDLExpEvalAllDependencies(0, 0, 0, 1), -1);
    EXPECT_TRUE(anyErrorHas("No model is loaded."));
}

} // namespace

// A component is checked again as when input is read.
TEST_F(OfficeModel, AComponentIsCheckedAsWhenRead)
{
    ASSERT_NO_FATAL_FAILURE(readAndStartModax());
    const int window = TamselGetReferenceIndex(kWindow, positionNamed(kWindow, "Office 1 S Win"), 0);
    ASSERT_GT(window, 0);
    EXPECT_EQ(BDLRangeCheckComponent(kWindow, window), 1) << errorText(0);
    EXPECT_EQ(BDLRangeCheckComponent(kWindow, 999999), -1);
    EXPECT_GE(BDLExpGetNumBDLErrors(), 1);
}

// The host is told of every store while the model still holds the old
// value, so that it can give a refused edit back.
TEST_F(OfficeModel, TheHostIsToldBeforeAValueIsStored)
{
    ASSERT_NO_FATAL_FAILURE(readAndStartModax());
    struct Seen
    {
        int command, keyword, element, reference;
        float value;
    };
    static std::vector<Seen> seen;
    seen.clear();
    TamselSetBeforeStoreCallback([](int command, int keyword, int element, int reference) {
        float value = 0;
        TamselRetrieveData(command, keyword, &value, reference, element, 0, 0, 0, 0, 0, 0);
        seen.push_back({command, keyword, element, reference, value});
    });
    const int window = TamselGetReferenceIndex(kWindow, positionNamed(kWindow, "Office 1 S Win"), 0);
    const int width = keywordNamed(kWindow, "WIDTH");
    ASSERT_TRUE(setValue(kWindow, "WIDTH", window, 24.f));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].command, kWindow);
    EXPECT_EQ(seen[0].keyword, width);
    EXPECT_EQ(seen[0].reference, window);
    EXPECT_EQ(seen[0].value, 30.f);

    TamselSetBeforeStoreCallback(nullptr);
    ASSERT_TRUE(setValue(kWindow, "WIDTH", window, 20.f));
    EXPECT_EQ(seen.size(), 1u);
}
