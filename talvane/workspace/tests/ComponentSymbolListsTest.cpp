// The component list of report blocks over the small building of the
// component model's tests: spaces S1-S4 (type 70) and walls W1-W3 (type 20).
#include "talvane/workspace/ComponentSymbolLists.h"

#include "modax/Symbols.h"

#include "BuildingFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace modaxtest;
using talvane::workspace::LoadComponentSymbolLists;

class ComponentSymbolLists : public ModaxModelTest<Building>
{
protected:
    static std::vector<std::string> names(const CBDLSymTypeArray& list)
    {
        std::vector<std::string> out;
        for (int i = 0; i < list.GetSize(); ++i)
            out.push_back(list.GetAt(i)->GetName());
        return out;
    }
};

TEST_F(ComponentSymbolLists, WalksEveryTypeInTableOrderAndKeepsOnlyTheLastLoad)
{
    // Types 114 and 153 come first and have no components here: the walk
    // goes on to the spaces (70) and then the walls (20).
    const std::vector<std::string> expected = {"S1", "S2", "S3", "S4", "W1", "W2", "W3"};
    CBDLSymTypeArray list;
    list.Add(new CBDLSymbol("stale", 1));
    EXPECT_EQ(LoadComponentSymbolLists(&list), 7);
    EXPECT_EQ(names(list), expected);
    EXPECT_EQ(LoadComponentSymbolLists(&list), 7);
    EXPECT_EQ(names(list), expected);
    EXPECT_EQ(LoadComponentSymbolLists(nullptr), 0);
}

} // namespace
