// The bound values of the property screens on the office building: what an
// edit, combo box or button shows, what it lets through, and how a change is
// committed to the model (or refused, leaving the model as it was).
#include "talvane/tests/OfficeScreens.h"

#include "platform/corvane32/Corvane32.h"
#include "talvane/services/BDLValueOps.h"
#include "talvane/services/DisplayState.h"

#include <gtest/gtest.h>

using namespace talvane::propscreens;
using namespace propscreens_test;

class BoundValues : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(office.load());
        ASSERT_TRUE(office.activate(kSpace, "Office 1"));
        ImmediateBDLProcessing() = 1;
    }
    BoundEditModel edit(const char* keyword, int decimals = 2)
    {
        BoundEditModel e;
        e.databaseId = dbid(kSpace, keyword);
        e.keywordType = BDLExpGetKeywordType(keywordNamed(kSpace, keyword));
        e.decimals = decimals;
        e.Read(host);
        return e;
    }
    float value(const char* keyword)
    {
        float v = 0;
        int reserved = 0;
        Modax_RetrieveFloat(dbid(kSpace, keyword), v, reserved, -1, 1);
        return v;
    }
    int status(const char* keyword) { return Modax_GetDataStatus(dbid(kSpace, keyword), -1); }

    OfficeScreens office;
    RecordingHost host;
};

// The one commit order: allowed-edit test, locked test, value check, the
// write (the value is in the model when the processing runs, queued once),
// then the frame, its refresh and the dialog; the value comes back with the
// user's status.
TEST_F(BoundValues, CommitRunsInItsOrder)
{
    BoundEditModel height = edit("HEIGHT");
    EXPECT_EQ(height.text, "10.00");
    host.watchedId = height.databaseId;
    host.calls.clear();
    height.SetTyped("12.5");
    EXPECT_EQ(height.Commit(host), 1);
    const std::vector<std::string> order(host.calls.begin(), host.calls.begin() + 7);
    EXPECT_EQ(
        order, (std::vector<std::string>{"allowed", "user", "journal", "process:1", "frame", "refresh", "dialog"}));
    EXPECT_FLOAT_EQ(host.valueSeenByProcessing, 12.5f);
    EXPECT_EQ(BDLExpGetNumBDLMods(), 0); // processed, nothing left queued
    EXPECT_FLOAT_EQ(value("HEIGHT"), 12.5f);
    EXPECT_EQ(height.status, 5);
    EXPECT_EQ(height.text, "12.50");
    EXPECT_FALSE(height.modified);
    EXPECT_TRUE(office.boxes.empty());

    // While processing is deferred the frame is not refreshed.
    ImmediateBDLProcessing() = 0;
    host.calls.clear();
    height.SetTyped("11");
    EXPECT_EQ(height.Commit(host), 1);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "refresh"), 0);
    ImmediateBDLProcessing() = 1;
}

// Bad input is refused with a message: the field shows the stored value
// again, the model keeps it and nothing is queued.
TEST_F(BoundValues, RefusedValuesLeaveTheModelAsItWas)
{
    struct Case
    {
        const char* what;
        const char* keyword;
        const char* typed;
        int result; // the edit's commit result
    } cases[] = {
        {"text in a numeric field", "HEIGHT", "tall", 0},
        {"a number below the keyword's range", "HEIGHT", "-5", 0},
        {"a fraction below it", "INT-WALL-FACTOR", "-2", 0},
    };
    for (const Case& c : cases) {
        BoundEditModel e = edit(c.keyword);
        const std::string shown = e.text;
        const float stored = value(c.keyword);
        const int stat = status(c.keyword);
        office.boxes.clear();
        e.SetTyped(c.typed);
        EXPECT_EQ(e.Commit(host), c.result) << c.what;
        EXPECT_EQ(office.boxes.size(), 1u) << c.what;
        EXPECT_EQ(e.text, shown) << c.what;
        EXPECT_FALSE(e.modified) << c.what;
        EXPECT_FLOAT_EQ(value(c.keyword), stored) << c.what;
        EXPECT_EQ(status(c.keyword), stat) << c.what;
        EXPECT_EQ(BDLExpGetNumBDLMods(), 0) << c.what;
    }
    EXPECT_NE(office.boxes.back().find("INT-WALL-FACTOR"), std::string::npos) << office.boxes.back();
}

// A value above a plain number's expected maximum is kept, with a caution
// when the preference asks for cautions (it does by default).
TEST_F(BoundValues, ACautionIsShownAndTheValueKept)
{
    BoundEditModel e = edit("LIGHT-TO-SPACE"); // at most 1
    office.boxes.clear();
    e.SetTyped("1.5");
    EXPECT_EQ(e.Commit(host), 1);
    EXPECT_FLOAT_EQ(value("LIGHT-TO-SPACE"), 1.5f);
    EXPECT_EQ(status("LIGHT-TO-SPACE"), 5);
    ASSERT_EQ(office.boxes.size(), 1u);
    EXPECT_NE(office.boxes.back().find("LIGHT-TO-SPACE"), std::string::npos) << office.boxes.back();
    EXPECT_NE(office.boxes.back().find(GetUIString(9, 5)), std::string::npos) << office.boxes.back();
    // Within the range: not a word.
    e.SetTyped("0.5");
    EXPECT_EQ(e.Commit(host), 1);
    EXPECT_EQ(office.boxes.size(), 1u);
}

// A symbol the keyword does not take is refused by the model with its message.
TEST_F(BoundValues, ASymbolTheKeywordDoesNotTakeIsRefused)
{
    BDLCommitRequest request;
    request.databaseId = dbid(kSpace, "SPACE-CONDITIONS");
    request.keywordType = BDLExpGetKeywordType(keywordNamed(kSpace, "SPACE-CONDITIONS"));
    request.hasNumber = true;
    request.number = static_cast<float>(BDLExpSymbolNameToIndex("Office 1", -1, 0)); // a space, not conditions
    long before = 0;
    int reserved = 0;
    Modax_RetrieveLong(request.databaseId, before, reserved, -1, request.keywordType, 1);
    const CommitResult result = CommitBDLValue(request, host);
    EXPECT_FALSE(result.committed);
    EXPECT_FALSE(result.message.empty());
    long after = 0;
    Modax_RetrieveLong(request.databaseId, after, reserved, -1, request.keywordType, 1);
    EXPECT_EQ(after, before);
    EXPECT_EQ(BDLExpGetNumBDLMods(), 0);
}

TEST_F(BoundValues, EditsThatAreNotAllowedOrLockedChangeNothing)
{
    BoundEditModel height = edit("HEIGHT");
    host.allowEdits = false;
    height.SetTyped("20");
    EXPECT_EQ(height.Commit(host), 1); // not a value refusal
    EXPECT_EQ(office.boxes.back(), GetUIString(10, 97));
    EXPECT_FLOAT_EQ(value("HEIGHT"), 10.0f);

    host.allowEdits = true;
    host.userComponent = false;
    height.Read(host);
    EXPECT_EQ(height.status, kLockedStatus);
    height.SetTyped("20");
    height.Commit(host);
    EXPECT_EQ(office.boxes.back(), GetUIString(10, 119));
    EXPECT_FLOAT_EQ(value("HEIGHT"), 10.0f);
    EXPECT_EQ(BDLExpGetNumBDLMods(), 0);
}

// Cancel after two committed fields: both values and their statuses back.
TEST_F(BoundValues, JournalGivesCommittedValuesBack)
{
    struct JournalHost : RecordingHost
    {
        CommitJournal journal;
        void BeforeCommit(int c, int k, int e, int r) override { journal.Remember(c, k, e, r); }
    } jhost;
    const float height = value("HEIGHT");
    const int heightStatus = status("HEIGHT");
    const float weight = value("FLOOR-WEIGHT");
    const int weightStatus = status("FLOOR-WEIGHT");
    ASSERT_NE(heightStatus, weightStatus); // one given in the file, one defaulted

    BoundEditModel a = edit("HEIGHT");
    a.SetTyped("14");
    ASSERT_EQ(a.Commit(jhost), 1);
    a.SetTyped("15"); // a second commit of the same value keeps the first old value
    ASSERT_EQ(a.Commit(jhost), 1);
    BoundEditModel b = edit("FLOOR-WEIGHT", 0);
    b.SetTyped("90");
    ASSERT_EQ(b.Commit(jhost), 1);
    ASSERT_EQ(status("FLOOR-WEIGHT"), 5);

    EXPECT_EQ(jhost.journal.Restore(), 2);
    EXPECT_FLOAT_EQ(value("HEIGHT"), height);
    EXPECT_EQ(status("HEIGHT"), heightStatus);
    EXPECT_FLOAT_EQ(value("FLOOR-WEIGHT"), weight);
    EXPECT_EQ(status("FLOOR-WEIGHT"), weightStatus);
    EXPECT_EQ(BDLExpGetNumBDLMods(), 0);
}

TEST_F(BoundValues, TypingFilter)
{
    BoundEditModel e = edit("HEIGHT", 0);
    EXPECT_EQ(e.FilterChar('.', 0), CharVerdict::Refuse);
    EXPECT_EQ(e.FilterChar('5', 0), CharVerdict::Accept);
    EXPECT_EQ(e.FilterChar('x', 0), CharVerdict::Refuse);
    EXPECT_EQ(e.FilterChar('\r', 0), CharVerdict::Commit);
    e.decimals = 2;
    EXPECT_EQ(e.FilterChar('.', 0), CharVerdict::Accept);
    EXPECT_TRUE(e.FilterPaste("12.5", 0));
    EXPECT_FALSE(e.FilterPaste("12a", 0));

    BoundEditModel text;
    text.keywordType = kLiteralKeywordType;
    text.decimals = 8;
    text.text = "ABCDEFGH";
    EXPECT_EQ(text.FilterChar('I', 0), CharVerdict::Refuse);
    EXPECT_EQ(text.FilterChar('I', 2), CharVerdict::Accept); // replaces a selection
    EXPECT_EQ(text.FilterChar('*', 2), CharVerdict::Refuse);
    text.text = "ABC";
    EXPECT_EQ(text.FilterChar('D', 0), CharVerdict::Accept);

    BoundEditModel symbol = edit("ZONE-TYPE");
    EXPECT_EQ(symbol.FilterChar('A', 0), CharVerdict::Refuse); // symbols are chosen, not typed

    BoundEditModel locked = edit("HEIGHT");
    locked.editable = false;
    EXPECT_EQ(locked.FilterChar('1', 0), CharVerdict::Refuse);
    EXPECT_EQ(office.boxes.back(), GetUIString(15, 15));
}

TEST_F(BoundValues, YearsShowWithoutThousandsSeparators)
{
    const int runPeriod = 24;
    BoundEditModel year;
    year.databaseId = dbid(runPeriod, "BEGIN-YEAR");
    year.keywordType = BDLExpGetKeywordType(keywordNamed(runPeriod, "BEGIN-YEAR"));
    year.decimals = 0;
    year.Read(host);
    EXPECT_EQ(year.text, "2025");
    BoundEditModel area = edit("AREA", 0);
    BDLCommitRequest r;
    r.databaseId = area.databaseId;
    r.keywordType = area.keywordType;
    r.text = "2025";
    ASSERT_TRUE(CommitBDLValue(r, host).committed);
    area.Read(host);
    EXPECT_EQ(area.text, "2,025");
}

TEST_F(BoundValues, ComboBoxesShowTheirChoices)
{
    BoundComboModel people;
    people.databaseId = dbid(kSpace, "PEOPLE-SCHEDULE");
    people.keywordType = BDLExpGetKeywordType(keywordNamed(kSpace, "PEOPLE-SCHEDULE"));
    people.Read(host);
    // Undefined, with the none item: the none item is selected.
    ASSERT_TRUE(people.addNone);
    ASSERT_FALSE(people.items.empty());
    EXPECT_EQ(people.items.front().data, kItemNone);
    EXPECT_EQ(people.selected, 0);

    // A code-word list shows its value.
    BoundComboModel zoneType;
    zoneType.databaseId = dbid(kSpace, "ZONE-TYPE");
    zoneType.keywordType = BDLExpGetKeywordType(keywordNamed(kSpace, "ZONE-TYPE"));
    zoneType.Read(host);
    ASSERT_GE(zoneType.selected, 0);
    EXPECT_EQ(zoneType.items[static_cast<std::size_t>(zoneType.selected)].text, "CONDITIONED");

    // Choosing another commits it by the item's data.
    const int unconditioned = zoneType.IndexOfData([&] {
        for (const ComboItem& i : zoneType.items)
            if (i.text == "UNCONDITIONED")
                return i.data;
        return -1L;
    }());
    ASSERT_GE(unconditioned, 0);
    EXPECT_EQ(zoneType.Commit(unconditioned, host), 1);
    EXPECT_EQ(zoneType.items[static_cast<std::size_t>(zoneType.selected)].text, "UNCONDITIONED");
    EXPECT_EQ(zoneType.status, 5);
}

// A component selector whose parent refuses (32808 answers 0) changes
// nothing, also when "create new" is chosen.
TEST_F(BoundValues, ARefusedComponentSelectorChangesNothing)
{
    BoundComboModel selector;
    selector.databaseId = Modax_ComKeyArrToDBID(kSpace, 0, 0);
    selector.Read(host);
    const long active = GetActiveBDLReference(kSpace);
    ASSERT_GE(selector.selected, 0);
    const int create = selector.IndexOfData(kItemNew);
    ASSERT_GE(create, 0);
    const int count = BDLExpGetCommandNumOccurences(kSpace);
    host.mayCommitSelector = 0;
    EXPECT_EQ(selector.Commit(create, host), 0);
    EXPECT_EQ(BDLExpGetCommandNumOccurences(kSpace), count);
    EXPECT_EQ(GetActiveBDLReference(kSpace), active);
    EXPECT_EQ(selector.items[static_cast<std::size_t>(selector.selected)].data, active);
}

// The "new" item of a component selector and of a keyword naming a
// component creates one through the program's component commands: the
// selector makes it active, the keyword names it. Nothing created, nothing
// changes.
TEST_F(BoundValues, NewItemsCreateTheComponentChosen)
{
    BoundComboModel selector;
    selector.databaseId = Modax_ComKeyArrToDBID(kSpace, 0, 0);
    selector.Read(host);
    const int spaces = BDLExpGetCommandNumOccurences(kSpace);
    const long active = GetActiveBDLReference(kSpace);
    EXPECT_EQ(selector.Commit(selector.IndexOfData(kItemNew), host), 0);
    EXPECT_EQ(BDLExpGetCommandNumOccurences(kSpace), spaces);
    EXPECT_EQ(GetActiveBDLReference(kSpace), active);

    host.createdName = "Storage";
    const int floor = Modax_GetReferenceIndex(41, positionNamed(41, "Floor 1"));
    ASSERT_TRUE(SetActiveBDLReference(floor, 0) != 0);
    EXPECT_EQ(selector.Commit(selector.IndexOfData(kItemNew), host), 1);
    EXPECT_EQ(BDLExpGetCommandNumOccurences(kSpace), spaces + 1);
    const int storage = Modax_GetReferenceIndex(kSpace, positionNamed(kSpace, "Storage"));
    EXPECT_EQ(GetActiveBDLReference(kSpace), storage);
    ASSERT_GE(selector.selected, 0);
    EXPECT_EQ(selector.items[static_cast<std::size_t>(selector.selected)].text, "Storage");

    // A keyword naming a component: the new one is what it names.
    ASSERT_TRUE(office.activate(kSpace, "Office 1"));
    const int conditions =
        BDLExpGetCommandFromSymbolType(GetBDLSymbolType(0, keywordNamed(kSpace, "SPACE-CONDITIONS")));
    ASSERT_GT(conditions, 0);
    BoundComboModel combo;
    combo.databaseId = dbid(kSpace, "SPACE-CONDITIONS");
    combo.keywordType = BDLExpGetKeywordType(keywordNamed(kSpace, "SPACE-CONDITIONS"));
    combo.Read(host);
    const int item = combo.IndexOfData(kItemNew);
    ASSERT_GE(item, 0);
    host.createdName = "";
    EXPECT_EQ(combo.Commit(item, host), 0);
    EXPECT_EQ(BDLExpGetNumBDLMods(), 0);
    host.createdName = "Storage Loads";
    EXPECT_EQ(combo.Commit(item, host), 1);
    ASSERT_GE(combo.selected, 0);
    EXPECT_EQ(combo.items[static_cast<std::size_t>(combo.selected)].text, "Storage Loads");
    EXPECT_EQ(status("SPACE-CONDITIONS"), 5);
}

// A building-database list of objects commits the object chosen, found by
// the item's data: a one-letter name and a long one are each kept whole.
TEST_F(BoundValues, BuildingDatabaseListsCommitTheObjectChosen)
{
    ASSERT_EQ(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1);
    const int wizard = BDX_GetDBComponentID("MainWiz");
    const int rates = BDX_GetDBComponentID("ERateWiz");
    ASSERT_GT(wizard, 0);
    ASSERT_GT(rates, 0);
    ASSERT_TRUE(BDX_CreateObject(wizard, "Wizard", nullptr, 0, 0, 0, 0, 0, 0));
    ASSERT_TRUE(BDX_CreateObject(rates, "A", nullptr, 0, 0, 0, 0, 0, 0));
    ASSERT_TRUE(BDX_CreateObject(rates, "Summer Time-of-Use", nullptr, 0, 0, 0, 0, 0, 0));

    BoundComboModel combo;
    combo.bindingKind = kBindBDB;
    combo.databaseId = BDX_GetDatabaseID("UserElecRate", wizard, 0, 0);
    ASSERT_GT(combo.databaseId, 1000000L);
    combo.Read(host);
    ASSERT_EQ(combo.items.size(), 4u); // none, a new rate, then the two rates
    EXPECT_EQ(combo.items[0].data, kItemNone);
    EXPECT_EQ(combo.items[1].data, kItemNewObjectBase + rates);
    EXPECT_EQ(combo.selected, 0);

    const auto chosen = [&] {
        BDDataRecord record;
        int empty = 0;
        int status = 0;
        return BDX_GetBDData(combo.databaseId, &record, &empty, &status, -1, 0, 0, 0) >= 0 && !empty ? record.firstText
                                                                                                     : std::string();
    };
    for (const char* name : {"A", "Summer Time-of-Use"}) {
        const int position =
            combo.IndexOfData(BDX_GetObjectIndex(rates, BDX_GetObjectByName(rates, nullptr, name, 0, 0, 0), 0));
        ASSERT_GT(position, 0) << name;
        EXPECT_EQ(combo.Commit(position, host), 1) << name;
        EXPECT_EQ(chosen(), name);
        EXPECT_EQ(combo.selected, position);
        EXPECT_EQ(combo.status, corvane::kStatusUser + 20);
    }
    // The none item takes the reference away.
    EXPECT_EQ(combo.Commit(0, host), 1);
    EXPECT_EQ(chosen(), "");
    EXPECT_EQ(combo.selected, 0);

    // A list of the class's own objects chooses the active one.
    BoundComboModel objects;
    objects.bindingKind = kBindBDB;
    objects.databaseId = corvane::MakeDatabaseID(rates, 0, 1);
    objects.Read(host);
    ASSERT_EQ(objects.items.size(), 3u); // a new rate, then the two
    EXPECT_EQ(objects.items[0].data, kItemNewObjectBase + rates);
    EXPECT_EQ(objects.Commit(1, host), 1);
    EXPECT_EQ(BDX_GetActiveObjectIndex(rates, 0), objects.items[1].data);
    BDX_CloseCorvane();
}

// The parent list of a building-database object (its item 3) offers the
// objects of the parent class and a new one; a choice moves the active
// object under the parent chosen, found by the item's data. The none item
// and the shown-only item 4 move nothing.
TEST_F(BoundValues, BuildingDatabaseParentListsMoveTheObject)
{
    ASSERT_EQ(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1);
    const int shell = BDX_GetDBComponentID("ShellWiz");
    const int zone = BDX_GetDBComponentID("CustomZone");
    BDObject* ground = BDX_CreateObject(shell, "Ground Floor Shell", nullptr, 0, 1, 1, 0, 0, 0);
    ASSERT_TRUE(BDX_CreateObject(shell, "U", nullptr, 0, 1, 1, 0, 0, 0));
    BDObject* office = BDX_CreateObject(zone, "Office Zone", ground, 0, 1, 1, 0, 0, 0);
    ASSERT_TRUE(ground && office);

    BoundComboModel combo;
    combo.bindingKind = kBindBDB;
    combo.databaseId = corvane::MakeDatabaseID(zone, 0, 3);
    combo.Read(host);
    ASSERT_EQ(combo.listKind, 1);
    const std::vector<std::string> texts = [&] {
        std::vector<std::string> t;
        for (const auto& item : combo.items)
            t.push_back(item.text);
        return t;
    }();
    EXPECT_EQ(texts, (std::vector<std::string>{"- none -", "- create new ShellWiz -", "Ground Floor Shell", "U"}));
    EXPECT_EQ(combo.items[1].data, kItemNewObjectBase + shell);
    EXPECT_EQ(combo.selected, 2);
    EXPECT_EQ(combo.status, corvane::kStatusUser + 20);

    host.calls.clear();
    EXPECT_EQ(combo.Commit(3, host), 1);
    ASSERT_TRUE(office->GetParent());
    EXPECT_EQ(office->GetParent()->GetName(), "U");
    EXPECT_EQ(combo.selected, 3);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"frame", "dialog"}));

    // A zone always has a shell: none is refused and the list shows U again.
    EXPECT_EQ(combo.Commit(0, host), 0);
    EXPECT_EQ(office->GetParent()->GetName(), "U");
    EXPECT_EQ(combo.selected, 3);

    // The shown-only parent offers no new object and moves nothing.
    BoundComboModel shown;
    shown.bindingKind = kBindBDB;
    shown.databaseId = corvane::MakeDatabaseID(zone, 0, 4);
    shown.Read(host);
    ASSERT_EQ(shown.items.size(), 3u);
    EXPECT_EQ(shown.items[0].text, "- none -");
    EXPECT_EQ(shown.Commit(1, host), 0);
    EXPECT_EQ(office->GetParent()->GetName(), "U");
    BDX_CloseCorvane();
}

// The new-object item creates an object of the listed class and commits
// it as if chosen; when nothing is created nothing changes.
TEST_F(BoundValues, BuildingDatabaseNewObjectItemsCreateAndChoose)
{
    struct CreatingHost : RecordingHost
    {
        bool create = true;
        int CreateBuildingObject(int component) override
        {
            calls.push_back("create:" + std::to_string(component));
            return create ? PropertyEditHost::CreateBuildingObject(component) : -1;
        }
    } creating;
    ASSERT_EQ(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1);
    const int shell = BDX_GetDBComponentID("ShellWiz");
    const int zone = BDX_GetDBComponentID("CustomZone");
    const int wizard = BDX_GetDBComponentID("MainWiz");
    const int rates = BDX_GetDBComponentID("ERateWiz");
    BDObject* ground = BDX_CreateObject(shell, "Ground", nullptr, 0, 1, 1, 0, 0, 0);
    BDObject* office = BDX_CreateObject(zone, "Office Zone", ground, 0, 1, 1, 0, 0, 0);
    ASSERT_TRUE(BDX_CreateObject(wizard, "Wizard", nullptr, 0, 1, 1, 0, 0, 0));
    ASSERT_TRUE(office);

    // An object reference: the new rate is created and assigned.
    BoundComboModel rate;
    rate.bindingKind = kBindBDB;
    rate.databaseId = BDX_GetDatabaseID("UserElecRate", wizard, 0, 0);
    rate.Read(creating);
    const int newRate = rate.IndexOfData(kItemNewObjectBase + rates);
    ASSERT_EQ(newRate, 1);
    creating.create = false;
    EXPECT_EQ(rate.Commit(newRate, creating), 0);
    EXPECT_EQ(BDX_GetNumObjects(rates, 0, nullptr), 0);
    creating.create = true;
    EXPECT_EQ(rate.Commit(newRate, creating), 1);
    ASSERT_EQ(BDX_GetNumObjects(rates, 0, nullptr), 1);
    BDObject* assigned = nullptr;
    ASSERT_NE(BDX_SetDataObject(rate.databaseId, &assigned, 0, -1, 0, 0), 0);
    EXPECT_EQ(assigned, BDX_GetObject(rates, nullptr, 0, 0, 0));
    EXPECT_EQ(rate.items[static_cast<std::size_t>(rate.selected)].text, assigned->GetName());

    // The parent list: the zone moves under a new shell.
    BoundComboModel parent;
    parent.bindingKind = kBindBDB;
    parent.databaseId = corvane::MakeDatabaseID(zone, 0, 3);
    parent.Read(creating);
    creating.calls.clear();
    EXPECT_EQ(parent.Commit(parent.IndexOfData(kItemNewObjectBase + shell), creating), 1);
    EXPECT_EQ(creating.calls.front(), "create:" + std::to_string(shell));
    ASSERT_EQ(BDX_GetNumObjects(shell, 0, nullptr), 2);
    EXPECT_EQ(office->GetParent(), BDX_GetObject(shell, nullptr, 1, 0, 0));
    EXPECT_EQ(parent.items[static_cast<std::size_t>(parent.selected)].text, office->GetParent()->GetName());

    // Not editable: no new object is offered.
    BoundComboModel fixed;
    fixed.bindingKind = kBindBDB;
    fixed.editable = false;
    fixed.databaseId = parent.databaseId;
    fixed.Read(creating);
    EXPECT_EQ(fixed.IndexOfData(kItemNewObjectBase + shell), -1);
    BDX_CloseCorvane();
}

// A building-database symbol property lists its symbols with their values
// and commits the value chosen, with a user status.
TEST_F(BoundValues, BuildingDatabaseSymbolListsCommitTheValueChosen)
{
    ASSERT_EQ(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1);
    const int colours = BDX_GetDBComponentID("FacetColor");
    ASSERT_GT(colours, 0);
    ASSERT_TRUE(BDX_CreateObject(colours, "Colours", nullptr, 0, 0, 0, 0, 0, 0));
    BoundComboModel combo;
    combo.bindingKind = kBindBDB;
    combo.databaseId = BDX_GetDatabaseID("ColorOption", colours, 0, 0);
    ASSERT_GT(combo.databaseId, 1000000L);
    combo.Read(host);
    ASSERT_EQ(combo.items.size(), 4u);
    EXPECT_EQ(combo.items[3].text, "By Glass Type");
    EXPECT_EQ(combo.items[3].data, 11);

    EXPECT_EQ(combo.Commit(3, host), 1);
    int stored = -1;
    ASSERT_NE(BDX_SetDataInteger(combo.databaseId, &stored, 0, 0, -1, nullptr, 0), 0);
    EXPECT_EQ(stored, 11);
    EXPECT_EQ(combo.selected, 3);
    EXPECT_EQ(combo.status, corvane::kStatusUser + 20);
    BDX_CloseCorvane();
}

// A building-database field: shows the value with its status + 20, lets
// only digits into an integer, stores what passes the property's range and
// shows the stored value again after one that does not.
TEST_F(BoundValues, BuildingDatabaseFieldsCheckAndStoreTheirValues)
{
    ASSERT_EQ(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1);
    const int project = BDX_GetDBComponentID("Project");
    ASSERT_GT(project, 0);
    ASSERT_TRUE(BDX_CreateObject(project, "Project", nullptr, 0, 0, 0, 0, 0, 0));
    BoundEditModel field;
    field.bindingKind = kBindBDB;
    field.databaseId = BDX_GetDatabaseID("MaxExpDeps", project, 0, 0);
    field.decimals = 0;
    ASSERT_GT(field.databaseId, 1000000L);
    field.Read(host);
    EXPECT_EQ(field.text, "20");
    EXPECT_GE(field.status, 20);
    EXPECT_EQ(field.FilterChar('.', 0), CharVerdict::Refuse);
    EXPECT_EQ(field.FilterChar('7', 0), CharVerdict::Accept);

    field.SetTyped("250");
    EXPECT_EQ(field.Commit(host), 1);
    EXPECT_EQ(field.text, "250");
    EXPECT_EQ(field.status, corvane::kStatusUser + 20);

    field.SetTyped("5000");
    EXPECT_EQ(field.Commit(host), 0);
    EXPECT_EQ(field.text, "250");
    int stored = 0;
    ASSERT_NE(BDX_SetDataInteger(field.databaseId, &stored, 0, 0, -1, nullptr, 0), 0);
    EXPECT_EQ(stored, 250);
    BDX_CloseCorvane();
}

TEST_F(BoundValues, ButtonsWriteTheirValues)
{
    BoundButtonModel two;
    two.kind = SK_RADIONEXT;
    two.databaseId = dbid(kSpace, "LIGHT-CTRL-STEPS");
    two.keywordType = BDLExpGetKeywordType(keywordNamed(kSpace, "LIGHT-CTRL-STEPS"));
    two.radioValue = 2;
    two.Read(host);
    EXPECT_FALSE(two.checked);
    EXPECT_EQ(two.Commit(host), 1);
    EXPECT_TRUE(two.checked);
    EXPECT_FLOAT_EQ(value("LIGHT-CTRL-STEPS"), 2.0f);

    // A click on a locked component: the message, nothing changes.
    host.userComponent = false;
    BoundButtonModel three = two;
    three.radioValue = 3;
    three.Read(host);
    EXPECT_EQ(three.Commit(host), 0);
    EXPECT_EQ(office.boxes.back(), GetUIString(10, 119));
    EXPECT_FLOAT_EQ(value("LIGHT-CTRL-STEPS"), 2.0f);
    EXPECT_FALSE(three.checked);
}

// A value the model holds as not applicable (its marker, as the processor
// stores it for keywords of another TYPE): the edit shows the
// not-applicable text and takes nothing typed.
TEST_F(BoundValues, NotApplicableValuesRefuseEdits)
{
    const float marker = -88888.0f;
    const int keyword = keywordNamed(kSpace, "ZONE-VALUE");
    ASSERT_NE(BDLSetData(kSpace, keyword, &marker, -1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 0, 0), 0) << LatestBDLErrorText();
    BDLExpResetModStruct();
    BoundEditModel value = edit("ZONE-VALUE");
    float raw = 0;
    int reserved = 0;
    Modax_RetrieveFloat(value.databaseId, raw, reserved, -1, 1);
    ASSERT_EQ(IsBDLReservedValue(raw), 2) << raw << " " << reserved;
    EXPECT_TRUE(value.notApplicable);
    EXPECT_EQ(value.text, GetUIString(15, 4));
    EXPECT_EQ(value.status, 0);
    EXPECT_EQ(value.FilterChar('1', 0), CharVerdict::Refuse);
    EXPECT_FALSE(value.FilterPaste("0.5", 0));
}

// A commit reaches the components LIKE the one changed at once: a screen
// opened on them shows the new value as theirs by the link.
TEST_F(BoundValues, LikeChildrenShowTheirParentsChange)
{
    BoundEditModel height = edit("HEIGHT");
    height.SetTyped("11");
    EXPECT_EQ(height.Commit(host), 1);
    for (const char* child : {"Lobby", "Office 2", "Conference"}) {
        ASSERT_TRUE(office.activate(kSpace, child));
        const BoundEditModel shown = edit("HEIGHT");
        EXPECT_EQ(shown.text, "11.00") << child;
        EXPECT_EQ(shown.status, 9) << child;
    }
}

// A space sized by its width and depth shows the area and volume that follow
// from them, marked as computed; a given area is its own and sizes the volume.
TEST_F(BoundValues, AreaAndVolumeFollowFromWidthAndDepth)
{
    struct Case
    {
        const char* space;
        const char* area;
        const char* volume;
    } cases[] = {
        {"Office 1", "1,200.00", "12,000.00"}, // 40 x 30, 10 high
        {"Lobby", "600.00", "6,000.00"}, // its own width, the depth by LIKE
        {"Office 2", "1,000.00", "10,000.00"}, // its own depth
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(office.activate(kSpace, c.space));
        const BoundEditModel area = edit("AREA"), volume = edit("VOLUME");
        EXPECT_EQ(area.text, c.area) << c.space;
        EXPECT_EQ(volume.text, c.volume) << c.space;
        EXPECT_EQ(area.status, 11) << c.space;
        EXPECT_EQ(volume.status, 11) << c.space;
    }
    ASSERT_TRUE(office.activate(kSpace, "Office 1"));
    BoundEditModel area = edit("AREA");
    area.SetTyped("1500");
    EXPECT_EQ(area.Commit(host), 1);
    area.Read(host);
    EXPECT_EQ(area.text, "1,500.00");
    EXPECT_EQ(area.status, 5);
    EXPECT_EQ(edit("VOLUME").text, "15,000.00");
}
