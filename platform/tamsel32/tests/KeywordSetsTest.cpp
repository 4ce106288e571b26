// Keywords of a component's TYPE set and predefined symbols, checked on the
// office building against the keyword tables as Kevrin32 reads them.
#include "OfficeFixture.h"

#include "modax/Modax32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

using namespace tamsel::testing;

constexpr int kThermalStorage = 71;

class KeywordSets : public OfficeModel
{
protected:
    void SetUp() override
    {
        OfficeModel::SetUp();
        ASSERT_EQ(RDKEY_LoadKeywordFile(TALVANE_ENGINE_DIR "/BDLKEY.BIN"), 1) << RDKEY_GetLastError();
    }
    // The office building with two thermal stores of different TYPEs (the
    // command's keyword rows repeat per TYPE).
    void readWithStores()
    {
        std::ifstream in(dir.path() / "office.inp");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        text.insert(text.rfind("END .."),
            "\"Cold Store\" = THERMAL-STORAGE\n   TYPE = COLD-WATER ..\n"
            "\"Hot Store\" = THERMAL-STORAGE\n   TYPE = HOT-WATER ..\n");
        std::ofstream(dir.path() / "stores.inp") << text;
        ASSERT_GE(read("stores.inp"), 0);
        Modax_SetBlockSource(&GetBDLStruct);
        ASSERT_EQ(Modax32_Init(""), 1);
    }
};

std::string keywordName(int keyword)
{
    char name[kRDKEYNameBufferSize] = {};
    RDKEYGetKeywordName(keyword - 1, name, 1);
    return name;
}

TEST_F(KeywordSets, KeywordOfTheSetOfTheComponentsType)
{
    ASSERT_NO_FATAL_FAILURE(readWithStores());
    const int cold = TamselGetReferenceIndex(kThermalStorage, positionNamed(kThermalStorage, "Cold Store"), 0);
    const int hot = TamselGetReferenceIndex(kThermalStorage, positionNamed(kThermalStorage, "Hot Store"), 0);
    ASSERT_GT(cold, 0);
    ASSERT_GT(hot, 0);
    const int hotSet = TamselGetComponentType(kThermalStorage, hot, 0, 0);
    ASSERT_GT(hotSet, 1);
    EXPECT_EQ(TamselGetComponentType(kThermalStorage, cold, 0, 0), 1);

    const int inFirstSet = RDKEYGetBDLKeywordIndex("CAPACITY", kThermalStorage, 1);
    const int inHotSet = RDKEYGetBDLKeywordIndex("CAPACITY", kThermalStorage, hotSet);
    ASSERT_NE(inFirstSet, inHotSet);
    EXPECT_EQ(BDLExpGetCommandTypeOffsetKeywordIndex(kThermalStorage, inFirstSet, hot), inHotSet);
    EXPECT_EQ(BDLExpGetCommandTypeOffsetKeywordIndex(kThermalStorage, inHotSet, cold), inFirstSet);
    EXPECT_EQ(BDLExpGetCommandTypeOffsetKeywordIndex(kThermalStorage, inHotSet, hot), inHotSet);
    EXPECT_EQ(keywordName(BDLExpGetCommandTypeOffsetKeywordIndex(kThermalStorage, inFirstSet, hot)), "CAPACITY");
    // -1: the active component.
    ASSERT_EQ(SetActiveBDLReference(hot, 0), 1);
    EXPECT_EQ(BDLExpGetCommandTypeOffsetKeywordIndex(kThermalStorage, inFirstSet, -1), inHotSet);

    // Modax32's call takes a position within the command.
    const int hotPosition = positionNamed(kThermalStorage, "Hot Store");
    EXPECT_EQ(Modax_GetCommandTypeOffsetKeywordIndex(kThermalStorage, inFirstSet, hotPosition, 0), inHotSet);
    EXPECT_EQ(Modax_GetCommandTypeOffsetKeywordIndex(kThermalStorage, inFirstSet, -1, 0), inHotSet);
    // Not the same index as the command's TYPE keyword.
    EXPECT_EQ(BDLExpGetTypeCommandKeywordIdx(kThermalStorage), RDKEYGetBDLKeywordIndex("TYPE", kThermalStorage, 1));

    // Nothing to translate: the keyword comes back as given.
    const int space = TamselGetReferenceIndex(kSpace, 0, 0);
    const int area = RDKEYGetBDLKeywordIndex("AREA", kSpace, 1);
    EXPECT_EQ(BDLExpGetCommandTypeOffsetKeywordIndex(kSpace, area, space), area); // one keyword set
    EXPECT_EQ(BDLExpGetCommandTypeOffsetKeywordIndex(kThermalStorage, area, hot), area); // another command's keyword
    EXPECT_EQ(BDLExpGetCommandTypeOffsetKeywordIndex(kThermalStorage, inFirstSet, space), inFirstSet); // not a store
    EXPECT_EQ(BDLExpGetCommandTypeOffsetKeywordIndex(kThermalStorage, inFirstSet, 0), inFirstSet);

    // Both tables number keywords alike: a database ID formed from Kevrin32's
    // first keyword index is Modax32's (the program forms its start-up IDs so).
    EXPECT_EQ(Modax_ComKeyArrToDBID(kSpace, area, 0),
        kSpace * 10000000L + (area + 1 - RDKEYGetFirstKeywordIdx(kSpace - 1, 1)) * 1000L);
}

TEST_F(KeywordSets, NegatedIndexOfAPredefinedSymbol)
{
    ASSERT_NO_FATAL_FAILURE(readAndStartModax());
    const int negative = BDLExpIsDuplicateUName("ALL-VERIFICATION", -1);
    ASSERT_LT(negative, 0);
    const int symbol = BDLExpNegatePreDefinedSymbolTableIndex(negative);
    EXPECT_EQ(symbol, -negative);
    EXPECT_EQ(symbol, GetBDLSymbolIndex(99, "ALL-VERIFICATION")); // the keyword tables' row
    EXPECT_STREQ(BDLExpSymbolIndexToName(symbol), "ALL-VERIFICATION");

    // A component's name, a positive index and one past the table name no
    // predefined symbol.
    const int office = BDLExpIsDuplicateUName("Office 1", -1);
    ASSERT_GT(office, 0);
    EXPECT_EQ(BDLExpNegatePreDefinedSymbolTableIndex(-office), 0);
    EXPECT_EQ(BDLExpNegatePreDefinedSymbolTableIndex(symbol), 0);
    EXPECT_EQ(BDLExpNegatePreDefinedSymbolTableIndex(0), 0);
    EXPECT_EQ(BDLExpNegatePreDefinedSymbolTableIndex(-1000000), 0);
}

} // namespace
