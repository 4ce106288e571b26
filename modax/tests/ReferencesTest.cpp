// Component references on a small building: spaces with LIKEs, walls that
// are their children, an interior wall NEXT-TO a space and a zone naming one.
#include "modax/Modax32.h"
#include "modax/Symbols.h"
#include "platform/tamsel32/Tamsel32.h"

#include "BuildingFixture.h"
#include "bdlfile/DataBlock.h"

#include <gtest/gtest.h>

namespace {

using namespace modaxtest;

using References = ModaxModelTest<Building>;

TEST_F(References, DeletingTheSecondRenumbersEveryReference)
{
    BDLExpResetModStruct();
    Modax_DeleteComponent(kSpace, 1); // S2

    EXPECT_EQ(model.cmd(kSpace).componentCount(), 3);
    EXPECT_EQ(model.cmd(kSpace).currentComponent(), 42); // S4 followed
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i)
        names.emplace_back(Modax_GetComponentName(kSpace, i));
    EXPECT_EQ(names, (std::vector<std::string>{"S1", "S3", "S4"}));
    // Values moved with their rows.
    float area = 0;
    int reserved = 0;
    EXPECT_EQ(Modax_RetrieveFloat(Modax_ComKeyArrToDBID(kSpace, kArea, 0), area, reserved, 1, -1), 5);
    EXPECT_EQ(area, 300.f);
    // LIKEs: S3 liked the deleted S2 (cleared), S4 liked S3 (followed it).
    EXPECT_EQ(model.component(41).liked(), 0);
    EXPECT_EQ(model.component(42).liked(), 41);
    EXPECT_EQ(model.component(43).nameSymbol(), 0); // the freed row is empty
    // Parents: W1 was in S2, W2 in S3, W3 in S4; IW1 in S1 is untouched.
    EXPECT_EQ(model.component(50).parent(), 0);
    EXPECT_EQ(model.component(51).parent(), 41);
    EXPECT_EQ(model.component(52).parent(), -42);
    EXPECT_EQ(model.component(55).parent(), 40);
    // Symbols: later ordinals move down, the deleted one is marked.
    EXPECT_EQ(model.symbol(5).ordinal(), 2);
    EXPECT_EQ(model.symbol(6).ordinal(), 3);
    EXPECT_EQ(model.symbol(4).kindCode(), 1000000);
    EXPECT_EQ(model.symbol(4).ordinal(), 0);
    EXPECT_EQ(model.symbol(4).libraryLink(), -1);
    EXPECT_EQ(model.symbol(4).categories(), -1);
    EXPECT_EQ(GetBDLCommandFromSymbolIdx(4), 0);
    // The zone still names S3, now the second space.
    EXPECT_EQ(Modax_RetrieveAssignedComponentRef(Modax_ComKeyArrToDBID(kZone, kZoneSpace, 0), kSpace, 0, -1), 41);
    // The deletion is queued for the program.
    const int* mods = BDLExpGetBDLMods();
    ASSERT_NE(mods, nullptr);
    EXPECT_EQ(mods[0], 1);
    EXPECT_EQ(mods[2], kSpace);
}

TEST_F(References, DeletedNameIsCutAndMarked)
{
    pack(model.symbol(4).name(), "A-VERY-LONG-SPACE-NAME-OF-32-CH");
    Modax_DeleteComponent(kSpace, 1);
    const std::string name(reinterpret_cast<const char*>(model.symbol(4).name().data()), 32);
    EXPECT_EQ(name, " Del: A-VERY-LONG-SPACE-NAME-OF-");
}

TEST_F(References, RefusedDeletionLeavesTheModelAsItWas)
{
    const auto ia = model.ia;
    const auto commands = model.commands;
    for (const auto& [command, reference] :
        {std::pair{kSpace, 4}, {kSpace, 99}, {kModaxParameterCommand, 0}, {0, 0}, {kPumpUser, 0}}) {
        Modax_DeleteComponent(command, reference);
        EXPECT_EQ(model.ia, ia) << command << "/" << reference;
        EXPECT_EQ(model.commands, commands) << command << "/" << reference;
    }
}

TEST_F(References, ReferenceListsAndLinkage)
{
    EXPECT_EQ(Modax_CreateBDLReferenceList(kSpace, -1), 4);
    EXPECT_EQ(Tamsel_GetReferenceInList(3), 43);
    EXPECT_EQ(Modax_CreateBDLReferenceList(kPumpUser, -1), 0);
    EXPECT_EQ(Tamsel_GetReferenceListCount(), 0);

    EXPECT_EQ(Modax_ObjectIsLinked(kSpace, 1, 0), 1);
    EXPECT_EQ(Modax_ObjectIsLinked(kSpace, 0, 0), 0);
    EXPECT_EQ(Modax_GetSetLinkage(kSpace, -1, 2), 41);
    EXPECT_EQ(Modax_GetSetLinkage(kSpace, 42, 2), 0); // itself
    EXPECT_EQ(Modax_GetSetLinkage(kSpace, 50, 2), 0); // a wall
    EXPECT_EQ(Modax_GetSetLinkage(kSpace, 40, 2), 42);
    EXPECT_EQ(model.component(42).liked(), 40);
    EXPECT_EQ(Modax_GetSetLinkage(kSpace, 0, 2), 42);
    EXPECT_EQ(model.component(42).liked(), 0);

    EXPECT_EQ(Modax_IsComponentLinkable(kSpace, 0), 1);
    EXPECT_EQ(Modax_IsComponentLinkable(kZone, 0), 0); // alone

    int direct = -1, like = -1;
    CBDLSymTypeArray linked;
    EXPECT_EQ(Modax_GetNumLinkages(kSpace, 0, direct, like, linked, false), 1);
    EXPECT_EQ(direct, 1);
    EXPECT_EQ(like, 0);
    ASSERT_EQ(linked.GetSize(), 1);
    EXPECT_EQ(linked.GetAt(0)->GetValue(), 41);
    // S4 could be made LIKE any space before it (none of their LIKE chains
    // leads back to S4).
    EXPECT_EQ(Modax_GetNumLinkages(kSpace, 3, direct, like, linked, true), 1);
    std::vector<long> candidates;
    for (int i = 0; i < linked.GetSize(); ++i)
        candidates.push_back(linked.GetAt(i)->GetValue());
    EXPECT_EQ(candidates, (std::vector<long>{40, 41, 42}));
    // S1 is what S2 is LIKE, which S3 and S4 follow: no candidate before it.
    EXPECT_EQ(Modax_GetNumLinkages(kSpace, 0, direct, like, linked, true), 0);
}

TEST_F(References, ChildrenAssignmentsAndTheRecreationList)
{
    EXPECT_EQ(BDLGetNumChildrenAndOrAssignments(kSpace, 2, 0, 1, 0, -1, 0), 1);
    int refs[2] = {0, 0};
    EXPECT_EQ(BDLGetChildRefs(kSpace, 1, refs, 2, -1, 0), 1);
    EXPECT_EQ(refs[0], 51);
    EXPECT_EQ(BDLGetAssignedRefs(kZone, 2, refs, 0), 1);
    EXPECT_EQ(refs[0], 42);
    EXPECT_EQ(refs[1], 42);

    // From S1: IW1 (child), then S4 by NEXT-TO, whose wall is not followed.
    int nChildren = 0, nAssignments = 0;
    EXPECT_EQ(BDLLoadChildAndOrAssignmentRecreationInfo(kSpace, 0, 1, 1, &nChildren, &nAssignments), 2);
    EXPECT_EQ(nChildren, 1);
    EXPECT_EQ(nAssignments, 1);
    int isChild = -1;
    ModaxRecreationRecord r{};
    ASSERT_EQ(BDLGetChildAndOrAssignmentRecreationInfo(1, isChild, r), 1);
    EXPECT_EQ(isChild, 0);
    EXPECT_EQ(r.command, kSpace);
    EXPECT_EQ(r.reference, 43);
    EXPECT_EQ(r.keyword, kNextTo);
    EXPECT_EQ(r.owner, 55);
    EXPECT_EQ(r.follow, 0);
    EXPECT_EQ(BDLGetChildAndOrAssignmentRecreationInfo(2, isChild, r), 0);

    // From the zone: S3 once (named twice), then its wall.
    EXPECT_EQ(BDLLoadChildAndOrAssignmentRecreationInfo(kZone, 0, 1, 1, &nChildren, &nAssignments), 2);
    EXPECT_EQ(nAssignments, 1);
    EXPECT_EQ(nChildren, 1);
    // Re-creating more walls than the command holds is refused.
    model.cmd(kWall).capacity() = 3;
    EXPECT_EQ(BDLLoadChildAndOrAssignmentRecreationInfo(kZone, 0, 1, 1, &nChildren, &nAssignments), -1);
}

TEST_F(References, KeywordAssignments)
{
    int count = 0, required = 0, optional = 0, requiredFixed = 0, optionalFixed = 0;
    ModaxKeywordAssignment records[4]{};
    EXPECT_EQ(
        Modax_GetNumKeywordAssignments(kSpace, 2, count, required, optional, requiredFixed, optionalFixed, records, 4),
        0);
    EXPECT_EQ(count, 1); // the zone, by two elements
    EXPECT_EQ(required, 2);
    EXPECT_EQ(optional, 0);
    EXPECT_EQ(requiredFixed, 0); // another space could take its place
    EXPECT_EQ(records[1].element, 1);
    EXPECT_EQ(records[1].reference, 60);
    EXPECT_EQ(
        Modax_GetNumKeywordAssignments(kSpace, 2, count, required, optional, requiredFixed, optionalFixed, records, 1),
        1);
    EXPECT_EQ(
        Modax_GetNumKeywordAssignments(kSpace, 9, count, required, optional, requiredFixed, optionalFixed, records, 4),
        2);
    EXPECT_EQ(Modax_ComponentReferencedByKeywordAssignment(kSpace, 2), 1);
    EXPECT_EQ(Modax_ComponentReferencedByKeywordAssignment(kSpace, 0), 0);
    EXPECT_EQ(Modax_NumCurrentSymbolAssignments({kZone, kZoneSpace, 5, 0, 0}), 1);
    EXPECT_EQ(Modax_NumCurrentSymbolAssignments({kZone, kZoneSpace, 5, 60, 0}), 0);

    const int keywords[] = {kArea};
    const int kinds[] = {1};
    const float floats[] = {300.f};
    EXPECT_EQ(Modax_GetSymbolIndexOfComponentByData(kSpace, 1, keywords, kinds, nullptr, floats), 5);
}

// Three UTILITY-RATEs (rows 40-42), three BLOCK-CHARGEs (rows 50-52) owned by
// R1, R2 and R3 in turn, and a RATCHET (row 55) owned by R3; the owner is a
// word of each block's header.
struct Rates : TableBlock
{
    static constexpr int kRate = 89, kCharge = 90, kRatchet = 91, kHeader = 16;

    Rates() : TableBlock(91)
    {
        const auto command = [&](int c, const char* name, int kind, int first, int count) {
            auto r = cmd(c);
            pack(r.name(), name);
            r.kindCode() = kind;
            r.firstComponent() = first;
            r.componentCount() = count;
            r.capacity() = 10;
            r.headerWords() = kHeader;
            r.valueLength() = 10;
        };
        command(kRate, "UTILITY-RATE", 5, 40, 3);
        command(kCharge, "BLOCK-CHARGE", 6, 50, 3);
        command(kRatchet, "RATCHET", 7, 55, 1);
        const char* rates[] = {"R1", "R2", "R3"};
        const char* charges[] = {"B1", "B2", "B3"};
        for (int i = 0; i < 3; ++i) {
            addSymbol(3 + i, rates[i], 5, i + 1);
            addComponent(40 + i, 3 + i, 2001 + 100 * i);
            addSymbol(10 + i, charges[i], 6, i + 1);
            addComponent(50 + i, 10 + i, 3001 + 100 * i);
            owner(50 + i) = 40 + i;
        }
        addSymbol(13, "A1", 7, 1);
        addComponent(55, 13, 3501);
        owner(55) = 42;
    }
    W& owner(int row) { return at(component(row).block() + bdlkey::kOwnerHeaderWord); }
};

using RateDeletion = ModaxModelTest<Rates>;

// Deleting R2: B1 keeps R1, B2 loses its owner, B3 and the RATCHET follow R3
// to its new row; no other header or value word changes.
TEST_F(RateDeletion, OwnersOfChargesAndRatchetsFollowTheRates)
{
    std::vector<W> expected = model.ia;
    Modax_DeleteComponent(Rates::kRate, 1);
    ASSERT_EQ(model.cmd(Rates::kRate).componentCount(), 2);
    for (const auto& [row, owner] : {std::pair{50, 40}, {51, 0}, {52, 41}, {55, 41}})
        EXPECT_EQ(model.owner(row), owner) << "row " << row;
    // Only the rows, the symbols and the owner words moved.
    for (const int row : {50, 51, 52, 55})
        expected[model.component(row).block() + bdlkey::kOwnerHeaderWord - 1] = model.owner(row);
    for (int pos = 2001; pos <= 4000; ++pos)
        EXPECT_EQ(model.ia[pos - 1], expected[pos - 1]) << "word " << pos;
}

TEST_F(References, CreationNeedsWhatRequiredReferencesName)
{
    EXPECT_EQ(Modax_OKToCreateComponent(kZone, 0), 0); // spaces exist
    EXPECT_EQ(Modax_OKToCreateComponent(kPumpUser, 0), -kWall); // every wall has a parent
    model.component(50).parent() = 0;
    EXPECT_EQ(Modax_OKToCreateComponent(kPumpUser, 0), 0);
    model.cmd(kWall).componentCount() = 0;
    EXPECT_EQ(Modax_OKToCreateComponent(kPumpUser, 0), kWall); // none at all
}

} // namespace
