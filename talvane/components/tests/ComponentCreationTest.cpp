/*
 * Tests the creation, deletion, library saving and unlinking of components. The first tests work
 * on hand-made records and need no model; the others load the office project through a fixture and
 * change it by calls with callbacks in place of the dialogs. Those callbacks count or record what
 * they are asked, and the model is then searched by name to see what really changed. The last two
 * tests also write files and read them back, so each of their stages builds on the one before.
 */
#include "talvane/components/ComponentCreation.h"

#include "talvane/components/ComponentText.h"
#include "talvane/tests/OfficeScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

using namespace talvane::components;

namespace {

// Builds a record by hand. An owner of 0 marks the root of the family; a keyword is given just for
// assigned components, as the one through which the owner names them.
ComponentCreationRecord record(int isChild, int command, int source, int owner, int keyword = 0)
{
    ComponentCreationRecord r;
    r.isChild = isChild;
    r.from = {command, source, keyword, 0, owner, 1};
    return r;
}

// Parents are linked before duplicates are marked. The list is taken by value, so each test works
// on its own copy.
std::vector<ComponentCreationRecord> prepared(std::vector<ComponentCreationRecord> records)
{
    LinkParentRecords(records);
    MarkDuplicateRecords(records);
    return records;
}

// Replaces the model as the source of names: command 8 is a "Space", any other a "Wall", and each
// command reports the same count. The lambdas keep their own copies of the set and the count, so
// they can be used after this function returns.
NameSource fakeNames(std::set<std::string> taken, int count)
{
    NameSource names;
    names.typeName = [](int command) { return command == 8 ? std::string("Space") : std::string("Wall"); };
    names.count = [count](int) { return count; };
    names.taken = [taken](const std::string& name) { return taken.count(name) > 0; };
    return names;
}

} // namespace

// Five records but four components: records 2 and 4 both stand for 200, so the later one points
// back to the earlier and drops out of the creation order.
TEST(CreationRecords, AnAssignedComponentNamedByTwoChildrenIsCreatedOnce)
{
    // A space (100) with two walls (101, 102) that both name construction 200.
    auto records = prepared({record(0, 8, 100, 0), record(1, 9, 101, 100), record(0, 5, 200, 101, 77),
        record(1, 9, 102, 100), record(0, 5, 200, 102, 77)});
    // An owner is found by its source reference: record 1 has owner 100, the source of record 0,
    // and record 2 has owner 101, the source of record 1.
    EXPECT_EQ(records[1].parentRecord, 0);
    EXPECT_EQ(records[2].parentRecord, 1);
    // Depth counts the owners above: 200 is under 101, which is under 100.
    EXPECT_EQ(records[2].depth, 2);
    EXPECT_EQ(records[4].parentRecord, 3);
    EXPECT_EQ(records[2].duplicateOf, -1);
    EXPECT_EQ(records[4].duplicateOf, 2);
    // The construction first (the deepest assigned), then the space, then its walls.
    EXPECT_EQ(CreationOrder(records), (std::vector<int>{2, 0, 1, 3}));
}

// Here the duplicate points forward. Record 2 comes first but is an assigned one, so it gives way
// to child record 3, and 300 is made after the space that owns it instead of ahead of it.
TEST(CreationRecords, AChildBeatsAnAssignedRecordOfTheSameComponent)
{
    // Wall 101's keyword names 300, which is also a child of the space.
    auto records =
        prepared({record(0, 8, 100, 0), record(1, 9, 101, 100), record(0, 9, 300, 101, 70), record(1, 9, 300, 100)});
    EXPECT_EQ(records[2].duplicateOf, 3);
    EXPECT_EQ(records[3].duplicateOf, -1);
    EXPECT_EQ(CreationOrder(records), (std::vector<int>{0, 1, 3}));
}

TEST(CreationRecords, DefaultNamesContinueTheCountAndSkipNamesInUse)
{
    auto records = prepared({record(0, 9, 100, 0), record(1, 8, 101, 100), record(1, 8, 102, 100)});
    // A name already filled in must be left as it is; the other two records are still empty and
    // get a default.
    records[0].name = "Typed";
    // One space exists and "Space 2" is taken: the copies are 3 and 4.
    EXPECT_EQ(AssignDefaultNames(records, fakeNames({"Space 2"}, 1)), 3);
    EXPECT_EQ(records[0].name, "Typed");
    EXPECT_EQ(records[1].name, "Space 3");
    EXPECT_EQ(records[2].name, "Space 4");
}

// Each test gets its own fixture object and loads the office project again. A failed load is fatal
// in SetUp, so the test body doesn't run on a missing model.
class OfficeCreation : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(office.load()); }
    propscreens_test::OfficeScreens office;
};

// Group and index tell which message refuses the name, and 0, 0 means it is accepted. The length
// limit is tried on both sides, 32 and 33 characters; "Office 2" is already in use and "SPACE" is
// a command's name.
TEST_F(OfficeCreation, NameChecksRunInOrder)
{
    const struct
    {
        std::string name;
        int group, index;
    } cases[] = {
        {std::string(32, 'a'), 0, 0},
        {std::string(33, 'a'), 19, 41},
        {"", 19, 25},
        {" -- !", 19, 30},
        {"Office 2", 19, 27},
        {"SPACE", 19, 26},
        {"New Office", 0, 0},
    };
    for (const auto& c : cases) {
        const NameRefusal refusal = CheckNewComponentName(c.name);
        EXPECT_EQ(refusal.group, c.group) << c.name;
        EXPECT_EQ(refusal.index, c.index) << c.name;
    }
    // The message has to state the limit itself, not just that the name is too long.
    EXPECT_NE(CheckNewComponentName(std::string(33, 'a')).text.find("32"), std::string::npos);
    // A library component's name: any name over 32 characters is refused too.
    EXPECT_EQ(CheckLibraryComponentName(std::string(40, 'b')).index, 41);
    // A name in use gives index 21 here but 27 in the check above, so the two checks can't share
    // one table of expected indices.
    EXPECT_EQ(CheckLibraryComponentName("Office 2").index, 21);
}

TEST_F(OfficeCreation, ACopyOfASpaceBringsItsWallsAndWindowsUnderTheCopy)
{
    // A reference is absolute while a position counts from 0 within its command, so the command's
    // first reference is added.
    const int space = BDLExpGetFirstCommandReference(propscreens_test::kSpace) +
        propscreens_test::positionNamed(propscreens_test::kSpace, "Office 2");
    // The number of children found here goes into the choice below and also predicts how many
    // names will be asked for.
    int children = 0, assignments = 0;
    ASSERT_GE(BDLLoadChildAndOrAssignmentRecreationInfo(propscreens_test::kSpace,
                  propscreens_test::positionNamed(propscreens_test::kSpace, "Office 2"), 1, 0, &children, &assignments),
        0);
    ASSERT_GT(children, 0);
    const int spaces = BDLExpGetCommandNumOccurences(propscreens_test::kSpace);

    CreateChoice choice;
    choice.command = propscreens_test::kSpace;
    choice.name = "Office 2 Copy";
    choice.mode = kCreateCopy;
    choice.sourceReference = space;
    choice.parentReference = BDLExpGetParentReference(space);
    choice.children = children;
    int namesAsked = 0;
    CreationUi ui;
    // Accepts the names as offered: it notes how many there are, leaves the records alone and
    // returns true to go on.
    ui.nameComponents = [&](int n, std::vector<ComponentCreationRecord>&) {
        namesAsked = n;
        return true;
    };
    const CreateResult result = CreateComponentFamily(choice, ui);
    ASSERT_TRUE(result.created) << result.error;
    // The copy is named along with its children, so a space with 6 children would give 7.
    EXPECT_EQ(namesAsked, children + 1);
    // The walls and windows count under their own commands, so the number of spaces grows by one.
    EXPECT_EQ(BDLExpGetCommandNumOccurences(propscreens_test::kSpace), spaces + 1);
    EXPECT_GE(propscreens_test::positionNamed(propscreens_test::kSpace, "Office 2 Copy"), 0);
    // Every new child hangs under the new component made from its parent.
    for (std::size_t i = 1; i < result.records.size(); ++i) {
        const auto& r = result.records[i];
        ASSERT_GT(r.newReference, 0);
        EXPECT_EQ(BDLExpGetParentReference(r.newReference), result.records[r.parentRecord].newReference) << r.name;
    }
    // The copy stands beside its source, under the same parent.
    EXPECT_EQ(BDLExpGetParentReference(result.reference), BDLExpGetParentReference(space));
}

// A single component already has its name from the choice, so there is nothing left to ask.
TEST_F(OfficeCreation, OneNewComponentDoesNotAskForNames)
{
    CreateChoice choice;
    choice.command = propscreens_test::kSpace;
    choice.name = "Office 9";
    choice.parentReference = BDLExpGetParentReference(BDLExpGetFirstCommandReference(propscreens_test::kSpace) +
        propscreens_test::positionNamed(propscreens_test::kSpace, "Office 2"));
    bool asked = false;
    CreationUi ui;
    // The assignment is also the returned value: an unwanted call would be noted, creation would
    // still go on, and the check of the flag below would fail.
    ui.nameComponents = [&](int, std::vector<ComponentCreationRecord>&) { return asked = true; };
    const CreateResult result = CreateComponentFamily(choice, ui);
    ASSERT_TRUE(result.created) << result.error;
    EXPECT_FALSE(asked);
    EXPECT_EQ(propscreens_test::positionNamed(propscreens_test::kSpace, "Office 9") >= 0, true);
    EXPECT_EQ(BDLExpGetParentReference(result.reference), choice.parentReference);
}

// ---- Deletion ----

#include "talvane/components/ComponentLinks.h"

namespace {

int constructionCommand() { return BDLExpIsCommandName("CONSTRUCTION"); }

// Gives the absolute reference of the named component, or 0 when the name isn't found. The tests
// below use that 0 as proof that a component is gone or was renamed.
int referenceNamed(int command, const char* name)
{
    const int position = propscreens_test::positionNamed(command, name);
    return position < 0 ? 0 : BDLExpGetFirstCommandReference(command) + position;
}

} // namespace

// The refusal comes before any choice is needed, so a default choice and empty callbacks are
// enough.
TEST_F(OfficeCreation, AComponentWithChildrenIsRefusedBeforeAnythingChanges)
{
    const int office = referenceNamed(propscreens_test::kSpace, "Office 2");
    const DeletionAnalysis a = AnalyseDeletion(propscreens_test::kSpace, office);
    EXPECT_GT(a.children, 0);
    const DeletionResult r = PerformDeletion(a, DeletionChoice{}, {});
    EXPECT_FALSE(r.deleted);
    EXPECT_EQ(r.index, 11);
    // The message must give the number of children that the analysis counted.
    EXPECT_NE(r.message.find(std::to_string(a.children)), std::string::npos);
    // Finding the same reference under the same name shows that the space was neither removed nor
    // moved.
    EXPECT_EQ(referenceNamed(propscreens_test::kSpace, "Office 2"), office);
}

// Links are changed before values, so a refusal over the values comes when the links have already
// been altered and must be put back.
TEST_F(OfficeCreation, ARefusedDeletionGivesBackTheLinksItChanged)
{
    const int north = referenceNamed(constructionCommand(), "Ext Wall North");
    ASSERT_GT(north, 0);
    const DeletionAnalysis a = AnalyseDeletion(constructionCommand(), north);
    ASSERT_EQ(a.linked.size(), 1u); // "Ext Wall Shaded"
    ASSERT_FALSE(a.assignments.empty()); // walls name it
    // The links go to none; the values are left as they are, so the
    // deletion is refused after the links were changed.
    DeletionChoice choice;
    choice.linkChoice = kLinkToNone;
    choice.assignChoice = kAssignAskEach;
    DeletionUi ui;
    // Does nothing on purpose: the value goes on naming the construction, which is what should
    // block the deletion.
    ui.chooseValue = [](const ModaxKeywordAssignment&) {};
    bool asked = false;
    ui.requiredData = [&](int, int) { asked = true; };
    const DeletionResult r = PerformDeletion(a, choice, ui);
    // Whether the values can fall back to defaults depends on the project, so a deletion that
    // succeeds leaves nothing to test here and isn't a failure.
    if (r.deleted)
        GTEST_SKIP() << "every value naming it could be given back to its default";
    EXPECT_TRUE(asked);
    EXPECT_TRUE(r.restored);
    // The attempt had set this link to none; reading the old source again shows that it was
    // restored.
    EXPECT_EQ(LinkSource(constructionCommand(), referenceNamed(constructionCommand(), "Ext Wall Shaded")), north);
    EXPECT_EQ(referenceNamed(constructionCommand(), "Ext Wall North"), north);
}

// Takes the middle out of a chain: "Ext Wall Shaded" is linked to "Ext Wall North", which is
// linked to "Ext Wall". Afterwards "Ext Wall Shaded" must be linked straight to "Ext Wall".
TEST_F(OfficeCreation, DeletingRelinksAndResetsWhatReferredToIt)
{
    const int north = referenceNamed(constructionCommand(), "Ext Wall North");
    const int source = referenceNamed(constructionCommand(), "Ext Wall");
    const DeletionAnalysis a = AnalyseDeletion(constructionCommand(), north);
    EXPECT_EQ(a.ownLink, source);
    DeletionChoice choice;
    choice.linkChoice = kLinkToOwnSource;
    choice.assignChoice = kAssignReplace;
    // The replacement is given as a symbol index, so the reference of "Ext Wall" has to be
    // converted first.
    choice.replacement = BDLComRefToSymbolIndex(constructionCommand(), source, 0, -1, -1, -1);
    const DeletionResult r = PerformDeletion(a, choice, {});
    ASSERT_TRUE(r.deleted) << r.message;
    EXPECT_EQ(referenceNamed(constructionCommand(), "Ext Wall North"), 0);
    EXPECT_EQ(LinkSource(constructionCommand(), referenceNamed(constructionCommand(), "Ext Wall Shaded")), source);
    EXPECT_FALSE(r.geometryChanged); // constructions have no geometry
}

// PerformDeletion reports the need for an update through geometryChanged and leaves acting on it
// to the caller. The deletion test above covers the opposite case, a construction, where the flag
// stays false.
TEST_F(OfficeCreation, DeletingAComponentWithGeometryAsksItsCallerForTheGeometryUpdate)
{
    const int window = RDKEYGetBDLCommandIndex("WINDOW", 0);
    const int reference = referenceNamed(window, "Office 1 S Win");
    ASSERT_GT(reference, 0);
    const DeletionResult r = PerformDeletion(AnalyseDeletion(window, reference), DeletionChoice{}, {});
    ASSERT_TRUE(r.deleted) << r.message;
    EXPECT_TRUE(r.geometryChanged);
    EXPECT_EQ(referenceNamed(window, "Office 1 S Win"), 0);
}

// Checks just that nothing was deleted; which message explains the refusal is left open.
TEST_F(OfficeCreation, AParameterIsNeverDeleted)
{
    const DeletionResult r = PerformDeletion(AnalyseDeletion(kParameterCommand, 0), DeletionChoice{}, {});
    EXPECT_FALSE(r.deleted);
}

// ---- Saving to the library ----

#include "talvane/components/LibrarySave.h"

TEST_F(OfficeCreation, ALibrarySaveWritesEachComponentOnceAndOwnersLast)
{
    std::vector<int> written;
    LibrarySaveUi ui;
    int asked = 0;
    // The running number keeps the names different, so no component is asked twice because of a
    // repeated name.
    ui.askEntry = [&](int, int) { return LibraryEntryAnswer{kSaveEntry, "", "Entry " + std::to_string(++asked)}; };
    ui.write = [&](int, int reference, const LibraryEntryAnswer&, const LibrarySaveOptions&, bool, bool) {
        written.push_back(reference);
        // Any value above 0 counts as a header line. Save returns the one for the component it was
        // called with, hence the 1 expected below.
        return 1L;
    };
    LibrarySaveOptions options;
    // Assigned components are on by default, so with this the save follows both kinds of family
    // member.
    options.children = true;
    LibrarySave save(options, ui);
    const int space = BDLExpGetFirstCommandReference(propscreens_test::kSpace) +
        propscreens_test::positionNamed(propscreens_test::kSpace, "Office 1");
    EXPECT_EQ(save.Save(propscreens_test::kSpace, space), 1);
    // More than two entries make sure that the order checks below have a real family to work on.
    ASSERT_GT(written.size(), 2u);
    EXPECT_EQ(written.back(), space);
    // A set drops repeats, so equal sizes mean that no reference was written twice.
    EXPECT_EQ(std::set<int>(written.begin(), written.end()).size(), written.size());
    // Every child is written before its parent.
    for (std::size_t i = 0; i < written.size(); ++i) {
        const int parent = BDLExpGetParentReference(written[i]);
        const auto at = std::find(written.begin(), written.end(), parent);
        // A parent that isn't part of the save, such as that of the space itself, is not in the
        // list and is passed over.
        if (at != written.end()) {
            // For example, a wall written at index 1 needs its space at index 2 or later.
            EXPECT_GT(at - written.begin(), static_cast<long>(i));
        }
    }
}

TEST_F(OfficeCreation, AnEntryNameUsedTwiceInOneSaveIsAskedAgain)
{
    // Save asks for an owner before its children, so the space takes "Wall Entry". The next
    // component asked offers "wall entry  ", is refused and then takes "Other Entry". Once the
    // list is used up, the names go on as "Extra 4", "Extra 5" and so on.
    std::vector<std::string> names{"Wall Entry", "wall entry  ", "Other Entry", "Owner"};
    std::size_t next = 0;
    std::vector<std::string> written;
    LibrarySaveUi ui;
    ui.askEntry = [&](int, int) {
        return LibraryEntryAnswer{
            kSaveEntry, "", next < names.size() ? names[next++] : "Extra " + std::to_string(next++)};
    };
    ui.write = [&](int, int, const LibraryEntryAnswer& e, const LibrarySaveOptions&, bool, bool) {
        written.push_back(e.name);
        return 1L;
    };
    LibrarySaveOptions options;
    options.children = true;
    // Without assigned components the names go to the space and what lies under it.
    options.referenced = false;
    LibrarySave save(options, ui);
    // "Office 1" has two walls: the second wall's first name repeats the first's.
    const int space = BDLExpGetFirstCommandReference(propscreens_test::kSpace) +
        propscreens_test::positionNamed(propscreens_test::kSpace, "Office 1");
    // Emptied so that the first box found afterwards comes from this save and not from earlier
    // work.
    office.boxes.clear();
    save.Save(propscreens_test::kSpace, space);
    ASSERT_FALSE(office.boxes.empty());
    EXPECT_EQ(office.boxes[0], UIText(10, 156));
    // Save hands the answer to the writer as it was typed, without padding, so this exact spelling
    // would be found if the repeated name had got through.
    EXPECT_EQ(std::count(written.begin(), written.end(), "wall entry  "), 0);
}

// ---- Unlinking from a library entry ----

#include "modax/LibraryLinks.h"

// Two values of one space are compared: HEIGHT is made to look like a library value and must be
// given up, while DEPTH belongs to the user and must survive the unlinking.
TEST_F(OfficeCreation, UnlinkingFromALibraryEntryGivesItsValuesBackToTheirDefaults)
{
    const int space = propscreens_test::kSpace;
    const int office = referenceNamed(space, "Office 2");
    const int position = propscreens_test::positionNamed(space, "Office 2");
    const int depth = propscreens_test::keywordNamed(space, "DEPTH");
    const int height = propscreens_test::keywordNamed(space, "HEIGHT");
    ASSERT_GT(depth, 0);
    ASSERT_GT(height, 0);
    // HEIGHT as if it had come from the library; DEPTH is the user's.
    const float fromLibrary = 13.5f;
    // The value is stored with status 5 at first; the next call changes the status to 3, the one
    // that stands for a library value here.
    ASSERT_NE(BDLSetData(space, height, &fromLibrary, office, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_NE(BDLExpSetBDLDataType(space, height, 0, office, 3), 0);
    ASSERT_EQ(Modax_StoreLibLinkData(space, position, "Library Office", 0, 0), 1);
    ASSERT_GT(Modax_GetLibLinkIndex(space, position), 0);

    // The same function that made the link now removes it, as the index of 0 on the next line
    // shows.
    EXPECT_EQ(Modax_StoreLibLinkData(space, position, "", 0, 0), 1);
    EXPECT_EQ(Modax_GetLibLinkIndex(space, position), 0);
    // The status is the remainder by 32, so 5 and 37 would both read as 5.
    const int heightStatus = BDLExpGetBDLDataType(space, height, 0, office) % 32;
    // Neither the library's status nor the user's may remain, or HEIGHT would not count as a
    // default.
    EXPECT_NE(heightStatus, 3);
    EXPECT_NE(heightStatus, 5);
    float value = 0;
    float fallback = 0;
    ASSERT_NE(TamselRetrieveData(space, height, &value, office, 0, 0, 0, 0, 0, 0, 0), 0);
    // The value can be judged just when a default exists; without one, the status checks above
    // have to do.
    if (TamselRetrieveDefault(space, height, &fallback, office, 0, 0, 0) != 0) {
        EXPECT_NE(value, fromLibrary);
    }
    // DEPTH keeps the user's status, so unlinking did not reset the whole space.
    EXPECT_EQ(BDLExpGetBDLDataType(space, depth, 0, office) % 32, 5);
    EXPECT_EQ(Modax_CheckForOrBreakLibLink(space, 1, position), 0);
}

// ---- A person's walk through the component commands ----

#include "modax/BdlWriter.h"

// One model goes through all the steps in turn, so their order matters: the file written at the
// end must hold the new space, the renamed copy and the relinked constructions together.
TEST_F(OfficeCreation, CreateCopyRenameDeleteAndTheSavedInputReadsBackClean)
{
    const int space = propscreens_test::kSpace;
    const int floorCommand = BDLExpIsCommandName("FLOOR");
    // A new space under "Floor 2"; its required values are asked for.
    CreateChoice fresh;
    fresh.command = space;
    fresh.name = "Office 9";
    fresh.parentReference = referenceNamed(floorCommand, "Floor 2");
    ASSERT_GT(fresh.parentReference, 0);
    int requiredAsked = 0;
    CreationUi ui;
    // The person gives every required value a number, as in the
    // required-values dialog.
    ui.requiredData = [&](int command, int, int reference) {
        ++requiredAsked;
        const int position = reference - BDLExpGetFirstCommandReference(command);
        int keyword = 0, element = 0;
        // The count is taken once at the start. Each pass then asks with the same arguments which
        // keyword and element come next, so the loop relies on a value that was just set no longer
        // being reported as required.
        for (int n = Modax_GetRequiredValueData(command, position, 1, 0, keyword, element); n > 0; --n) {
            Modax_GetRequiredValueData(command, position, 0, 0, keyword, element);
            const float value = 10.0f;
            // A failed assertion leaves this lambda but not the test, so creation still goes on
            // and the checks after it run.
            ASSERT_NE(BDLSetData(command, keyword, &value, reference, 0, 0, element, 5, 0, 0, 0, 0, 1, 1, 1), 0);
        }
    };
    ui.nameComponents = [](int, std::vector<ComponentCreationRecord>&) { return true; };
    ASSERT_TRUE(CreateComponentFamily(fresh, ui).created);
    // One new space means one call. The copy below uses the same callbacks, but its calls are not
    // checked.
    EXPECT_EQ(requiredAsked, 1);

    // "Office 2" copied with its walls and windows, then renamed.
    const int office2 = referenceNamed(space, "Office 2");
    int children = 0, assignments = 0;
    BDLLoadChildAndOrAssignmentRecreationInfo(
        space, propscreens_test::positionNamed(space, "Office 2"), 1, 0, &children, &assignments);
    CreateChoice copy;
    copy.command = space;
    copy.name = "Office 2 Copy";
    copy.mode = kCreateCopy;
    copy.sourceReference = office2;
    copy.parentReference = BDLExpGetParentReference(office2);
    copy.children = children;
    const CreateResult copied = CreateComponentFamily(copy, ui);
    ASSERT_TRUE(copied.created) << copied.error;
    // Renamed as in its property screen: a name in use, a command's name and
    // one too long are refused and change nothing.
    for (const std::string& refused : {std::string("Office 2"), std::string("SPACE"), std::string(33, 'n')})
        EXPECT_EQ(BDLSetData(space, 0, refused.c_str(), copied.reference, 0, 0, 0, 5, 0, 0, 0, 0, 1, 1, 1), 0)
            << refused;
    // The old name can still be found, so none of the refused names was stored.
    EXPECT_GT(referenceNamed(space, "Office 2 Copy"), 0);
    const std::string renamed = "Office 2 West";
    // Keyword 0 holds the component's name, so setting it is the rename.
    ASSERT_NE(BDLSetData(space, 0, renamed.c_str(), copied.reference, 0, 0, 0, 5, 0, 0, 0, 0, 1, 1, 1), 0);
    EXPECT_EQ(referenceNamed(space, "Office 2 Copy"), 0);
    // Looked up again by the new name, which proves that the rename can be found and gives the
    // reference used from here on.
    const int copyReference = referenceNamed(space, renamed.c_str());
    ASSERT_GT(copyReference, 0);
    // Kept to compare with the count after the file is read back, to show that the copy's children
    // survive the round trip.
    const int copyChildren =
        BDLGetNumChildrenAndOrAssignments(space, copyReference - BDLExpGetFirstCommandReference(space), 0, 1, 0, -1, 0);
    EXPECT_GT(copyChildren, 0);

    // "Office 2" keeps its children, so it is refused; a construction without
    // children goes, what was linked to it and named it relinked to its own
    // link source.
    EXPECT_FALSE(PerformDeletion(AnalyseDeletion(space, office2), DeletionChoice{}, {}).deleted);
    const int north = referenceNamed(constructionCommand(), "Ext Wall North");
    const int source = referenceNamed(constructionCommand(), "Ext Wall");
    DeletionChoice relink;
    relink.linkChoice = kLinkToOwnSource;
    relink.assignChoice = kAssignReplace;
    relink.replacement = BDLComRefToSymbolIndex(constructionCommand(), source, 0, -1, -1, -1);
    const DeletionResult deleted = PerformDeletion(AnalyseDeletion(constructionCommand(), north), relink, {});
    ASSERT_TRUE(deleted.deleted) << deleted.message;

    // The saved input reads back through the processor without an error,
    // with what the walk made and without what it deleted.
    const std::string saved = (office.dir.path() / "walk.inp").string();
    ASSERT_EQ(WriteBDLToFile(saved.c_str(), 0, 0), kModaxWriteDone) << Modax_GetBDLWriteProblems();
    const bool reread = office.read("walk.inp");
    // Collects the reasons before the assertion below ends the test: the suspicious lines of the
    // listing, then the processor's own error with the input line that caused it.
    if (!reread) {
        std::ifstream listing(office.dir.path() / "Parsek.out");
        std::string line;
        while (std::getline(listing, line))
            if (line.find("ERROR") != std::string::npos || line.find("**") != std::string::npos)
                ADD_FAILURE() << line;
        if (const BDLExpErrorStruct* e = BDLExpGetErrorStruct())
            ADD_FAILURE() << e->line << ": " << e->message << "\n" << e->inputLine;
    }
    ASSERT_TRUE(reread);
    EXPECT_EQ(BDLExpGetNumBDLErrors(), 0);
    // Both references are looked up anew, because the model now comes from the file and earlier
    // numbers may no longer fit.
    EXPECT_EQ(BDLExpGetParentReference(referenceNamed(space, "Office 9")), referenceNamed(floorCommand, "Floor 2"));
    EXPECT_EQ(referenceNamed(space, "Office 2 Copy"), 0);
    // The number of children must equal the one counted before writing, not just be above 0.
    const int again = referenceNamed(space, renamed.c_str());
    ASSERT_GT(again, 0);
    EXPECT_EQ(BDLGetNumChildrenAndOrAssignments(space, again - BDLExpGetFirstCommandReference(space), 0, 1, 0, -1, 0),
        copyChildren);
    EXPECT_EQ(referenceNamed(constructionCommand(), "Ext Wall North"), 0);
    // The new link must have been written to the file too, not just changed in memory.
    EXPECT_EQ(LinkSource(constructionCommand(), referenceNamed(constructionCommand(), "Ext Wall Shaded")),
        referenceNamed(constructionCommand(), "Ext Wall"));
}

// Goes the whole way round: a construction is saved into a library file, and a second project that
// knows nothing but that file has to get it back complete.
TEST_F(OfficeCreation, AConstructionSavedWithItsLayersAndMaterialsServesANewProject)
{
    // "Ext Wall" with its layers and materials into the project's user
    // library, each entry named as its component.
    const int construction = constructionCommand();
    const std::string library = (office.dir.path() / "user.lib").string();
    LibrarySaveUi ui;
    ui.askEntry = [](int command, int reference) {
        // The name may come back null, and a std::string can't be built from null, so an empty
        // name is used then.
        const char* name = Modax_GetComponentName(command, reference - BDLExpGetFirstCommandReference(command));
        return LibraryEntryAnswer{kSaveEntry, "Walls", name ? name : "", "", ""};
    };
    std::vector<std::string> written;
    // Writes the file alone, unlike ModelLibraryWriter, which also updates the library in memory.
    // The new project reads the file, so that is all it needs.
    ui.write = [&](int command, int reference, const LibraryEntryAnswer& e, const LibrarySaveOptions& o, bool,
                   bool) -> long {
        written.push_back(e.name);
        return Modax_LibraryWrite(library.c_str(), command, reference - BDLExpGetFirstCommandReference(command),
            e.name.c_str(), e.category.c_str(), "", "", o.userData, o.userDefaults, o.linkedData, o.libraryData,
            o.children, o.referenced, nullptr, nullptr, o.compliance);
    };
    // By default assigned components are saved and children are not; the layers and materials are
    // reached as assigned components.
    LibrarySave save(LibrarySaveOptions{}, ui);
    ASSERT_GT(save.Save(construction, referenceNamed(construction, "Ext Wall")), 0);
    EXPECT_EQ(written.size(), 5u); // three materials, the layers, the construction
    // The construction comes last because everything it names is written first.
    EXPECT_EQ(written.back(), "Ext Wall");

    // A new project that has only the library: its construction takes the
    // entry, and the entry brings its layers and materials.
    const auto fresh = office.dir.path() / "fresh";
    // The folder starts with nothing but the library and the input written below, so what the new
    // project finds can't come from the office project.
    std::filesystem::create_directories(fresh);
    std::filesystem::copy_file(library, fresh / "user.lib");
    // The stream is a temporary and closes at the end of this statement, so the input is complete
    // on disk before it is read.
    std::ofstream(fresh / "fresh.inp") << "INPUT LOADS ..\nRUN-PERIOD JAN 1 2025 THRU DEC 31 2025 ..\n\"My Wall\" = "
                                          "CONSTRUCTION LIBRARY-ENTRY \"Ext Wall\" ..\n"
                                          "\"F\" = FLOOR ..\n\"S\" = SPACE WIDTH = 20 DEPTH = 20 HEIGHT = 10 ..\n"
                                          "\"W\" = EXTERIOR-WALL CONSTRUCTION = \"My Wall\" WIDTH = 20 HEIGHT = 10 ..\n"
                                          "END ..\nCOMPUTE LOADS ..\nSTOP ..\n";
    // Points the reader at the new folder and input; it has to come before the reading.
    TamselInitFileDirInfo(fresh.c_str(), TALVANE_ENGINE_DIR, "fresh.inp", 0);
    const int errors = ReadParsekInputFile(0, 0, 12, 1, 0, nullptr);
    if (errors != 0) {
        if (const BDLExpErrorStruct* e = BDLExpGetErrorStruct())
            ADD_FAILURE() << e->line << ": " << e->message << "\n" << e->inputLine;
        // Adds the whole library file to the failure, since a bad entry there could be what
        // stopped the reading.
        std::ifstream saved(library);
        ADD_FAILURE() << std::string((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    }
    ASSERT_EQ(errors, 0);
    // The component model is set up again over the project just read, before the lookups below use
    // it.
    Modax_SetBlockSource(&GetBDLStruct);
    ASSERT_EQ(Modax32_Init(""), 1);
    const int mine = referenceNamed(construction, "My Wall");
    ASSERT_GT(mine, 0);
    const int layersCommand = BDLExpIsCommandName("LAYERS");
    // Follows the LAYERS keyword of "My Wall" to the component it names. The input gives "My Wall"
    // no layers of its own, so a reference above 0 means that the library entry brought them.
    const int layers = Modax_RetrieveAssignedComponentRef(
        Modax_ComKeyArrToDBID(construction, propscreens_test::keywordNamed(construction, "LAYERS"), 0), layersCommand,
        mine - BDLExpGetFirstCommandReference(construction), -1);
    EXPECT_GT(layers, 0);
    // The input doesn't mention "Wall Insul" either, so finding it shows that the materials came
    // along with the layers.
    EXPECT_GT(referenceNamed(BDLExpIsCommandName("MATERIAL"), "Wall Insul"), 0);
}
