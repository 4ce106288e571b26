// List storage and symbol lists on the small building.
#include "modax/Modax32.h"
#include "modax/Symbols.h"

#include "BuildingFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace modaxtest;

class Lists : public ModaxModelTest<Building>
{
protected:
    std::vector<std::string> names(const CBDLSymTypeArray& list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetSize(); ++i)
            out.push_back(list.GetAt(i)->GetName());
        return out;
    }
};

// Keywords by name: only the command's own, by their whole name.
TEST_F(Lists, KeywordsAreFoundByNameWithinTheirCommand)
{
    const int zone = Modax_GetFirstKeywordIndex(kZone);
    EXPECT_EQ(Modax_GetKeywordIndexByName(kSpace, "AREA"), Modax_GetFirstKeywordIndex(kSpace));
    EXPECT_EQ(Modax_GetKeywordIndexByName(kZone, "SPACE"), zone);
    EXPECT_EQ(Modax_GetKeywordIndexByName(kZone, "SPACE-LIST"), zone + 1);
    EXPECT_EQ(Modax_GetKeywordIndexByName(kZone, "AREA"), 0);
    EXPECT_EQ(Modax_GetKeywordIndexByName(kZone, "SPACE-"), 0);
    EXPECT_EQ(Modax_GetKeywordIndexByName(31, "AREA"), 0);
    EXPECT_EQ(Modax_GetKeywordIndexByName(kSpace, nullptr), 0);
}

TEST_F(Lists, RelocationGrowsTheBlockAndFailsWholeAtCapacity)
{
    const int valueWord = Modax_ArrayOrListMaxOrNumDefined(kZone, kSpaceList, 0, 0, 1, 0, 0);
    ASSERT_GT(valueWord, 0);
    // A new list gets five zero elements whatever was asked.
    ASSERT_EQ(Modax_RelocateOptionalList(kZone, kSpaceList, 0, 2, 0, 0), 1);
    const int p = model.at(valueWord);
    EXPECT_EQ(model.at(valueWord + 10), p); // the value in force follows
    EXPECT_EQ(p, 7002);
    EXPECT_EQ(model.at(p), 5);
    EXPECT_EQ(model.at(p - 1), 0);
    EXPECT_EQ(model.storage[0], 7007);
    EXPECT_EQ(Modax_ArrayOrListMaxOrNumDefined(kZone, kSpaceList, 1, 0, 0, 0, 0), 5);

    // Two elements in use, then three more: the old elements come along.
    model.at(p - 1) = 2;
    model.at(p + 1) = 3;
    model.at(p + 2) = 6;
    ASSERT_EQ(Modax_RelocateOptionalList(kZone, kSpaceList, 0, 3, 0, 0), 1);
    const int q = model.at(valueWord);
    EXPECT_EQ(q, 7009);
    EXPECT_EQ(model.at(q), 8);
    EXPECT_EQ(model.at(q - 1), 2);
    EXPECT_EQ(model.at(q + 2), 6);
    EXPECT_EQ(Modax_ArrayOrListMaxOrNumDefined(kZone, kSpaceList, 0, 0, 0, 0, 0), 2);
    CBDLSymTypeArray named;
    EXPECT_EQ(BDLLoadSymbolListFromRef(&named, kSpaceKind, kZone, 0), 4); // S3 twice, S1, S4
    EXPECT_EQ(names(named), (std::vector<std::string>{"S3", "S3", "S1", "S4"}));

    // No room for another block: refused, nothing touched.
    model.storage[2] = model.storage[0] + 10;
    const auto ia = model.ia;
    const auto storage = std::vector<W>(model.storage, model.storage + 4);
    EXPECT_EQ(Modax_RelocateOptionalList(kZone, kSpaceList, 0, 1, 0, 0), 0);
    EXPECT_EQ(model.ia, ia);
    EXPECT_EQ(std::vector<W>(model.storage, model.storage + 4), storage);
    // Not a list keyword.
    EXPECT_EQ(Modax_RelocateOptionalList(kZone, kZoneSpace, 0, 1, 0, 0), 0);
}

TEST_F(Lists, CountsOptionListsAndArrayElements)
{
    EXPECT_EQ(Modax_GetNumberOptionLists(kPumpUser), 1);
    EXPECT_EQ(Modax_GetNumberOptionLists(kSpace), 0);
    EXPECT_EQ(Modax_GetNumberOptionLists(99), 0);
    EXPECT_EQ(Modax_ArrayOrListMaxOrNumDefined(kZone, kZoneSpace, 0, 0, 0, 0, 0), 2);
    EXPECT_EQ(Modax_ArrayOrListMaxOrNumDefined(kZone, kZoneSpace, 1, 0, 0, 0, 0), 2);
    CBDLOptionList options(2);
    EXPECT_EQ(options.GetCount(), 2);
    EXPECT_EQ(options.Value(1), -1);
    EXPECT_EQ(options.Text(0), "");
}

TEST_F(Lists, SymbolListsOfComponentsParentsAndReferences)
{
    CBDLSymTypeArray list;
    EXPECT_EQ(Modax32_LoadBDLSymbolTypeArray(list, kWallKind, true), 3);
    EXPECT_EQ(list.GetAt(2)->GetValue(), 3); // W3's ordinal
    EXPECT_EQ(Modax32_LoadBDLSymbolTypeArray(list, kWallKind, false), 3);
    EXPECT_EQ(list.GetAt(5)->GetValue(), 12); // appended: W3's symbol
    EXPECT_EQ(BDLLoadSymbolList(&list, kSpaceKind, true, kZoneSpace, kZone, 0, 0, 0, true, false), 4);
    EXPECT_EQ(names(list), (std::vector<std::string>{"S1", "S2", "S3", "S4"}));
    // Not appended twice when emptied first; a deleted space is skipped.
    Modax_DeleteComponent(kSpace, 1);
    EXPECT_EQ(BDLLoadCommandSymbolList(&list, kSpace, true, kZoneSpace, 0, kZone, 0, 0), 3);
    EXPECT_EQ(names(list), (std::vector<std::string>{"S1", "S3", "S4"}));
    // Without the edited component itself.
    EXPECT_EQ(BDLLoadSymbolList(&list, kSpaceKind, true, kArea, kSpace, 0, 0, 0, false, false), 2);
    EXPECT_EQ(names(list), (std::vector<std::string>{"S3", "S4"}));

    // PARENT: a wall's parents are spaces; a door's are walls, never
    // interior walls.
    EXPECT_EQ(BDLLoadSymbolList(&list, 0, true, kModaxParentKeyword, kWall, 0, 0, 0, true, false), 3);
    EXPECT_EQ(BDLLoadSymbolList(&list, 0, true, kModaxParentKeyword, kDoor, 0, 0, 0, true, false), 3);
    EXPECT_EQ(names(list), (std::vector<std::string>{"W1", "W2", "W3"}));

    // A component reference offers only components without a parent.
    EXPECT_EQ(BDLLoadSymbolList(&list, kWallKind, true, kPumpWall, kPumpUser, 0, 0, 0, true, false), 1);
    EXPECT_EQ(names(list), (std::vector<std::string>{"W1"})); // its space was deleted
}

TEST_F(Lists, OnlyUnassignedLeavesOutSymbolsOtherComponentsHold)
{
    // A second zone holding S1: the first zone's list leaves S1 out.
    model.cmd(kZone).componentCount() = 2;
    model.addSymbol(15, "Z2", kZoneKind, 2);
    model.addComponent(61, 15, 4101);
    model.setValue(4101, 1, 0, 5, 3);
    CBDLSymTypeArray list;
    EXPECT_EQ(BDLLoadSymbolList(&list, kSpaceKind, true, kZoneSpace, kZone, 0, 0, 0, true, true), 3);
    EXPECT_EQ(names(list), (std::vector<std::string>{"S2", "S3", "S4"}));
}

} // namespace
