/*
 * Exercises the rule processor at two levels. The first tests parse short rule texts and evaluate
 * them against a small in-memory database, so parsing, evaluation and error messages are checked
 * without the schema. The ShippedRules tests then open the building database, load the shipped
 * rule file through RuleProcRead and run its lists with RuleProcEvalList, reading the results back
 * through the BDX_* calls. Both halves lean on data status: 7 stands for a user's value and 1 for
 * a program default, which may not replace it. The loaded rule set, the chosen database and the
 * last error are shared by the process, so fixtures set them up again before use.
 */
#include "platform/pravik32/Pravik32.h"
#include "platform/pravik32/RuleSet.h"

#include "common/testing/TempDir.h"
#include "platform/corvane32/Corvane32.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using talvane::testing::TempDir;

namespace {

// A tiny database: a few components with typed properties, objects holding
// values and statuses. Enough to run rule lists without the schema.
class MemoryDatabase final : public pravik::Database
{
public:
    struct Property
    {
        std::string name;
        int type = 0;
        int count = 1;
        bool hasDefault = false;
        pravik::Value def;
        // Holds the component ID an object reference (type 4) points to; 0 for the other types.
        int refComponent = 0;
    };
    // One element's stored state. A default Slot means undefined: Read returns false for it and
    // its status is 0, which differs from a stored number 0.
    struct Slot
    {
        bool set = false;
        pravik::Value value;
        int status = 0;
    };
    struct Component
    {
        std::string name;
        std::vector<Property> properties;
        // Each object is its name and its slots, keyed by full database ID including the element,
        // so the elements of an array property have separate values and statuses.
        std::vector<std::pair<std::string, std::map<long, Slot>>> objects;
        int active = -1;
    };

    // The returned ID is the new size, so IDs start at 1 and follow the order of the Add calls. 0
    // stays free to mean unknown.
    int Add(const std::string& name, std::vector<Property> properties)
    {
        components_.push_back({name, std::move(properties), {}, -1});
        return static_cast<int>(components_.size());
    }

    int ComponentID(const std::string& name) override
    {
        for (size_t i = 0; i < components_.size(); ++i)
            if (components_[i].name == name)
                return static_cast<int>(i) + 1;
        return 0;
    }
    long PropertyID(int c, const std::string& name) override
    {
        if (!comp(c))
            return 0;
        // Property numbers are positions plus one. Grid, second in component 1, gets 1 x 1,000,000
        // + 2 x 1000 = 1002000, and its elements count up from there.
        for (size_t p = 0; p < comp(c)->properties.size(); ++p)
            if (comp(c)->properties[p].name == name)
                return corvane::MakeDatabaseID(c, static_cast<int>(p) + 1, 0);
        return 0;
    }
    std::vector<std::string> PropertyNames(int c) override
    {
        std::vector<std::string> out;
        if (comp(c))
            for (const Property& p : comp(c)->properties)
                out.push_back(p.name);
        return out;
    }
    int DataType(long id) override { return prop(id) ? prop(id)->type : -1; }
    int ElementCount(long id) override { return prop(id) ? prop(id)->count : 0; }
    int ReferencedComponent(long id) override { return prop(id) ? prop(id)->refComponent : 0; }
    int NumObjects(int c) override { return comp(c) ? static_cast<int>(comp(c)->objects.size()) : 0; }
    int ActiveIndex(int c) override { return comp(c) ? comp(c)->active : -1; }
    int Status(long id, int object) override
    {
        Slot* s = slot(id, object);
        return s ? s->status : 0;
    }
    bool Read(long id, int object, pravik::Value& value) override
    {
        Slot* s = slot(id, object);
        if (!s || !s->set)
            return false;
        value = s->value;
        return true;
    }
    int Write(long id, int object, const pravik::Value& value, int status) override
    {
        Slot* s = slot(id, object);
        if (!s)
            return -1;
        // Only a status 1 write meeting a status 7 value is turned away; other combinations
        // overwrite both value and status. Returning 0 rather than -1 tells the evaluation that
        // nothing was stored but nothing failed either.
        if (s->status == 7 && status == 1)
            return 0;
        *s = {true, value, status};
        ++writes;
        return 1;
    }
    bool RestoreDefault(long id, int object) override
    {
        // Resets the slot whatever its status, even 7. Sparing user values during DEFAULT is
        // therefore left to the rule evaluation, and the Reset list test would catch it if that
        // stopped happening.
        Slot* s = slot(id, object);
        if (!s)
            return false;
        // Not null here: slot() has already returned null for an ID that prop() rejects.
        const Property* p = prop(id);
        *s = p->hasDefault ? Slot{true, p->def, 1} : Slot{};
        return true;
    }
    int CreateObject(int c, const std::string& name) override
    {
        Component* k = comp(c);
        if (!k)
            return -1;
        // The default name uses the count before the push, so the first unnamed Plan becomes "Plan
        // 1".
        k->objects.push_back({name.empty() ? k->name + " " + std::to_string(k->objects.size() + 1) : name, {}});
        // This reference stays valid because no further object is added while the slots are being
        // filled.
        auto& values = k->objects.back().second;
        for (size_t p = 0; p < k->properties.size(); ++p)
            for (int e = 0; e < k->properties[p].count; ++e) {
                const Property& d = k->properties[p];
                // One slot per element: Order, the fourth property of component 1 with three
                // elements, fills 1004000, 1004001 and 1004002. Defaults start at status 1, so
                // rules may replace them; the rest start undefined.
                values[corvane::MakeDatabaseID(c, static_cast<int>(p) + 1, e)] =
                    d.hasDefault ? Slot{true, d.def, 1} : Slot{};
            }
        // The new object becomes the active one, as the Database interface requires. Statements
        // after a CREATE that name the component without an index then reach this object.
        k->active = static_cast<int>(k->objects.size()) - 1;
        return k->active;
    }
    std::string ObjectName(int c, int index) override
    {
        return comp(c) && index >= 0 && index < NumObjects(c) ? comp(c)->objects[index].first : "";
    }

    int writes = 0;

private:
    // Turns a 1-based component ID into a pointer, or null when out of range. The pointer goes
    // stale once Add grows the vector, so it must not be kept across that call.
    Component* comp(int c)
    {
        return c >= 1 && c <= static_cast<int>(components_.size()) ? &components_[c - 1] : nullptr;
    }
    // Resolves an ID only if its component, property and element all exist. For Order with count
    // 3, element 2 is found and element 3 gives null, which the callers turn into their own
    // unknown results.
    const Property* prop(long id)
    {
        const corvane::IDParts parts = corvane::SplitDatabaseID(id);
        Component* k = comp(parts.component);
        if (!k || parts.property < 1 || parts.property > static_cast<int>(k->properties.size()))
            return nullptr;
        const Property* p = &k->properties[parts.property - 1];
        return parts.element < p->count ? p : nullptr;
    }
    Slot* slot(long id, int object)
    {
        const corvane::IDParts parts = corvane::SplitDatabaseID(id);
        Component* k = comp(parts.component);
        if (!k || !prop(id))
            return nullptr;
        // A negative index means the active object. It is still negative if the component has no
        // object yet, so the range check has to come after this replacement.
        if (object < 0)
            object = k->active;
        if (object < 0 || object >= static_cast<int>(k->objects.size()))
            return nullptr;
        // CreateObject has already made a slot for each valid ID, so this lookup finds an existing
        // entry rather than adding one.
        return &k->objects[object].second[id];
    }

    std::vector<Component> components_;
};

// Describes a property without a default, so its elements are undefined in a new object. Types are
// the Database codes: 0 int, 1 float, 3 text, 4 object reference.
MemoryDatabase::Property num(const std::string& name, int type, int count = 1)
{
    return {name, type, count, false, {}, 0};
}
MemoryDatabase::Property numDefault(const std::string& name, int type, double value, int count = 1)
{
    return {name, type, count, true, pravik::Value::Number(value), 0};
}

// Google Test builds a new fixture for each test, so values written by one test never reach
// another.
class RuleSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Plan must be added first: the reference property Drawing names component 2 literally,
        // which is the ID the next Add hands out.
        plan = db.Add("Plan",
            {numDefault("Width", 1, 100), numDefault("Grid", 1, 2), num("Label", 3), numDefault("Order", 0, 0, 3),
                {"Drawing", 4, 1, false, {}, 2}});
        drawing = db.Add("Drawing", {num("Path", 3), numDefault("Scale", 1, 1)});
        // Leaves one active Plan, "Plan 1", and no Drawing object. The object tests count on the
        // first Drawing being made by a rule list.
        db.CreateObject(plan, "");
    }

    // Uses EXPECT because the ASSERT macros return without a value and cannot be used in a
    // function that returns one. After a parse error the caller gets an empty set.
    pravik::RuleSet parse(const std::string& text)
    {
        pravik::RuleSet set;
        std::string error;
        EXPECT_TRUE(set.Parse(text, "rules.txt", error)) << error;
        return set;
    }

    // An element's ID is the property's element 0 ID plus the index. No range check is made here;
    // an index past the end fails later in the database.
    long id(int c, const char* property, int element = 0) { return db.PropertyID(c, property) + element; }
    double number(long dbid, int object = -1)
    {
        pravik::Value v;
        EXPECT_TRUE(db.Read(dbid, object, v));
        return v.number;
    }

    MemoryDatabase db;
    int plan = 0;
    int drawing = 0;
};

TEST_F(RuleSetTest, SetsDefaultsAndKeepsUserValues)
{
    const pravik::RuleSet set = parse(R"(
# comment
LIST "Fill"
    SET Plan:Width = Plan:Grid * 10 + 5     # program default
    SET Plan:Label = "Plan " + "A" STATUS 7
    SET Plan:Order[2] = 3
END
LIST Reset
    DEFAULT Plan:*
END
)");
    // A user value of 4 in Grid makes the first SET give 4 * 10 + 5 = 45; the default grid of 2
    // would give 25.
    db.Write(id(plan, "Grid"), -1, pravik::Value::Number(4), 7);
    // Status 7 on Order[2] makes the list's plain SET to 3 a refused write, which must count as
    // neither a failure nor a stored value.
    db.Write(id(plan, "Order", 2), -1, pravik::Value::Number(9), 7);
    const pravik::EvalResult r = set.Evaluate("Fill", {plan, 0}, db);
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(number(id(plan, "Width")), 45);
    EXPECT_EQ(db.Status(id(plan, "Width"), 0), 1);
    pravik::Value label;
    ASSERT_TRUE(db.Read(id(plan, "Label"), 0, label));
    EXPECT_EQ(label.text, "Plan A");
    EXPECT_EQ(db.Status(id(plan, "Label"), 0), 7);
    EXPECT_EQ(number(id(plan, "Order", 2)), 9) << "a program default replaced a user value";
    // Width and Label were stored; Order[2] was refused with 0 and is not counted.
    EXPECT_EQ(r.writes, 2);

    // DEFAULT puts back every element that is not the user's.
    ASSERT_TRUE(set.Evaluate("Reset", {plan, 0}, db).ok);
    // Width had status 1, so it returns to its default of 100. Grid, Order[2] and Label have
    // status 7 and keep their values.
    EXPECT_EQ(number(id(plan, "Width")), 100);
    EXPECT_EQ(number(id(plan, "Grid")), 4);
    EXPECT_EQ(number(id(plan, "Order", 2)), 9);
    EXPECT_EQ(db.Status(id(plan, "Label"), 0), 7) << "a user value was defaulted";
}

TEST_F(RuleSetTest, ConditionsChooseTheirBranch)
{
    const pravik::RuleSet set = parse(R"(
LIST Choose
    IF Plan:Grid > 1 AND NOT DEFINED(Plan:Label) OR Plan:Width == 0 THEN
        SET Plan:Order[0] = 1
    ELSE
        SET Plan:Order[0] = 2
    ENDIF
    IF USERSET(Plan:Grid) THEN
        SET Plan:Order[1] = 7
    ENDIF
END
)");
    // An empty context has object index -1, so Plan values come from the active object. Grid is 2
    // and Label undefined, which makes the first condition true; Grid still has status 1, so
    // USERSET is false and Order[1] keeps its default 0.
    ASSERT_TRUE(set.Evaluate("Choose", {}, db).ok);
    EXPECT_EQ(number(id(plan, "Order", 0)), 1);
    EXPECT_EQ(number(id(plan, "Order", 1)), 0);
    // Defining Label turns the AND part false, and Width is 100 rather than 0, so the ELSE branch
    // runs this time. Writing Grid with status 7 is what makes USERSET true.
    db.Write(id(plan, "Label"), -1, pravik::Value::Text("x"), 7);
    db.Write(id(plan, "Grid"), -1, pravik::Value::Number(3), 7);
    ASSERT_TRUE(set.Evaluate("Choose", {}, db).ok);
    EXPECT_EQ(number(id(plan, "Order", 0)), 2);
    EXPECT_EQ(number(id(plan, "Order", 1)), 7);
}

TEST_F(RuleSetTest, CreatesAndAssignsObjects)
{
    const pravik::RuleSet set = parse(R"(
LIST Attach
    SET Plan:Label = "/home/me/plans/Level 1.dxf" STATUS 7
    CREATE Drawing NAMED FILETITLE(Plan:Label)
    ASSIGN Plan:Drawing = Drawing STATUS 7
    SET Drawing:Path = FOLDER(Plan:Label) + FILENAME(Plan:Label)
END
)");
    const pravik::EvalResult r = set.Evaluate("Attach", {plan, 0}, db);
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(db.NumObjects(drawing), 1);
    // FILETITLE strips both the folder and the extension from the path in Label.
    EXPECT_EQ(db.ObjectName(drawing, 0), "Level 1");
    pravik::Value v;
    ASSERT_TRUE(db.Read(id(plan, "Drawing"), 0, v));
    // A reference is stored and read as the object's name, here that of the Drawing just created
    // and made active.
    EXPECT_EQ(v.text, "Level 1");
    ASSERT_TRUE(db.Read(id(drawing, "Path"), 0, v));
    // FOLDER and FILENAME joined without a separator give back the whole path, so the folder part
    // must keep its trailing slash.
    EXPECT_EQ(v.text, "/home/me/plans/Level 1.dxf");
    // Object reference checks: only a reference, only its component.
    const pravik::RuleSet wrong =
        parse("LIST A\nASSIGN Plan:Width = Drawing\nEND\nLIST B\nASSIGN Plan:Drawing = Plan\nEND\n");
    // Both lists parse, since types are not known until a database is present. A fails because
    // Width is a float, B because the property Drawing refers to component 2 and Plan is component
    // 1.
    EXPECT_FALSE(wrong.Evaluate("A", {}, db).ok);
    EXPECT_FALSE(wrong.Evaluate("B", {}, db).ok);
}

TEST_F(RuleSetTest, EvaluationFaultsFailWithTheirPlace)
{
    const pravik::RuleSet set = parse(R"(LIST Lists
    SET Plan:Width = 1
    CALL Faults
END
LIST Faults
    SET Plan:Width = 2
    FAIL "The plan is not ready."
    SET Plan:Width = 3
END
LIST Text
    SET Plan:Width = "wide"
END
LIST Fraction
    SET Plan:Order[0] = 2.5
END
LIST Undefined
    SET Plan:Width = Plan:Label
END
LIST Past
    SET Plan:Order[3] = 1
END
LIST UnknownProperty
    SET Plan:Height = 1
END
LIST Divide
    SET Plan:Width = 1 / (Plan:Grid - 2)
END
)");
    const pravik::EvalResult failed = set.Evaluate("Lists", {}, db);
    EXPECT_FALSE(failed.ok);
    // The place given is the FAIL statement in the called list, not the CALL in Lists that led to
    // it.
    EXPECT_EQ(failed.message, "rules.txt:7: rule list 'Faults': The plan is not ready.");
    EXPECT_EQ(failed.reason, "The plan is not ready.");
    // Evaluation stops at the failure without undoing earlier writes: Width holds the 2 set just
    // before FAIL, not its former 100.
    EXPECT_EQ(number(id(plan, "Width")), 2) << "statements after FAIL ran";

    // Each list breaks one rule: text into a float, 2.5 into an int, reading an undefined value,
    // an element past the end, an unknown property, and a division by zero, since Grid is 2 by
    // default.
    for (const char* name : {"Text", "Fraction", "Undefined", "Past", "UnknownProperty", "Divide"}) {
        SCOPED_TRACE(name);
        const pravik::EvalResult r = set.Evaluate(name, {}, db);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.failedList, name);
        EXPECT_NE(r.message.find("rules.txt:"), std::string::npos) << r.message;
    }
    // Check reports only names and element indexes that do not fit the schema. The faults in Text,
    // Fraction, Undefined and Divide depend on values or types and show up only on evaluation.
    EXPECT_EQ(set.Check(db),
        (std::vector<std::string>{"rules.txt:20: Plan:Order[3] is past the property's elements",
            "rules.txt:23: unknown property 'Plan:Height'"}));
    // There is no statement to point at, so the message carries no file or line.
    const pravik::EvalResult unknown = set.Evaluate("NoSuchList", {}, db);
    EXPECT_FALSE(unknown.ok);
    EXPECT_EQ(unknown.message, "Unknown rule list 'NoSuchList'.");
}

TEST_F(RuleSetTest, CallsThatNeverEndStopAtTheDepthLimit)
{
    // Ping and Pong call each other and Self calls itself. Deep makes an ordinary nested call,
    // showing that the limit does not reject normal use.
    const pravik::RuleSet set =
        parse("LIST Ping\nCALL Pong\nEND\nLIST Pong\nCALL Ping\nEND\nLIST Self\nCALL Self\nEND\n"
              "LIST Deep\nCALL Ten\nEND\nLIST Ten\nSET Plan:Width = 10\nEND\n");
    for (const char* name : {"Ping", "Self"}) {
        const pravik::EvalResult r = set.Evaluate(name, {}, db);
        ASSERT_FALSE(r.ok);
        EXPECT_NE(r.message.find("nested deeper than " + std::to_string(pravik::kMaxCallDepth)), std::string::npos)
            << r.message;
        // Only the start of the repeating chain is looked for, so the test does not depend on how
        // much of it the message prints.
        const std::string chain = std::string(name) == "Ping" ? "Ping -> Pong -> Ping -> Pong" : "Self -> Self -> Self";
        EXPECT_NE(r.message.find(chain), std::string::npos) << r.message;
    }
    EXPECT_TRUE(set.Evaluate("Deep", {}, db).ok);
}

TEST(RuleSetParse, BadRuleSetsAreRefusedWithLineAndColumn)
{
    // Lines and columns count from 1. In "SET Plan:Width = 1 STATUS 9" the 9 is the 27th
    // character, hence 2:27. Something missing at the end of a line is reported one past its last
    // character, and a missing END at the last line of the text.
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"LIST A\nSET Plan:Width = \nEND\n", "rules.txt:2:18: expected a value at the end of the line"},
        {"LIST A\nSET Plan:Width = 1\n", "rules.txt:2:1: missing END of rule list 'A'"},
        {"LIST A\nIF 1 == 1 THEN\nEND\n", "rules.txt:3:1: missing ENDIF of the IF in line 2"},
        {"LIST A\nCALL B\nEND\n", "rules.txt:2:6: CALL of unknown rule list 'B'"},
        {"LIST A\nEND\nLIST A\nEND\n", "rules.txt:3:1: rule list 'A' defined twice"},
        {"LIST A\nRUN \"rm -rf /\"\nEND\n", "rules.txt:2:1: unknown statement 'RUN'"},
        {"LIST A\nSET Plan:Width = 1 STATUS 9\nEND\n", "rules.txt:2:27: data status must be 1 to 8"},
        {"LIST A\nSET Plan:Label = \"open\nEND\n", "rules.txt:2:18: text without closing quote"},
        {"LIST A\nSET Plan:Width = 1 ; 2\nEND\n", "rules.txt:2:20: unexpected character ';'"},
        {"SET Plan:Width = 1\n", "rules.txt:1:1: expected LIST"},
        {"# only a comment\n", "rules.txt:1:1: the rule set holds no rule list"},
        {"LIST A\nIF Plan:Width THEN\nENDIF\nEND\n", "rules.txt:2:15: expected a comparison (==, !=, <, <=, >, >=)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        pravik::RuleSet set;
        std::string error;
        // Loads a valid set first, so that the refused parse has something it could wrongly
        // replace.
        ASSERT_TRUE(set.Parse("LIST Old\nEND\n", "old.txt", error));
        EXPECT_FALSE(set.Parse(c.text, "rules.txt", error));
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(set.HasList("Old")) << "a refused rule set replaced the one before";
    }
}

// ---------------------------------------------------------------- the shipped rule set

class ShippedRules : public ::testing::Test
{
protected:
    // The order matters: the database must be open before component IDs can be looked up or
    // objects created, and the rule file must be loaded before a test runs a list. A failed ASSERT
    // here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_EQ(BDX_InitCorvane(TALVANE_CORVANE_FILE, 1, 0, 0), 1) << corvane::LastError();
        // Drops a database set earlier in the process; the tests below need the lists to work on
        // the building database, where they read the results.
        pravik::SetDatabase(nullptr);
        InitPravik32DLL();
        ASSERT_NE(RuleProcRead(TALVANE_RULESET_FILE, 1), 0) << pravik::LastError();
        project = BDX_GetDBComponentID("Project");
        diag = BDX_GetDBComponentID("DiagData");
        cad = BDX_GetDBComponentID("CADFile");
        shell = BDX_GetDBComponentID("ShellWiz");
        // The lists and helpers read and write Project properties, which need a Project object to
        // hold them.
        ASSERT_NE(BDX_CreateObject(project, "Office", nullptr, 0, 1, 1, 0, 0, 0), nullptr);
    }
    void TearDown() override { BDX_CloseCorvane(); }

    static long id(short c, const char* property, int element = 0)
    {
        return BDX_GetDatabaseID(property, c, 0, 0) + element;
    }
    // Despite its name, the BDX call fills v from the database. The odd starting number makes a
    // read that stores nothing stand out, where a 0 could pass for a real value.
    static int getInt(long dbid, int object = -1)
    {
        int v = -12345;
        BDX_SetDataInteger(dbid, &v, 0, -1, object, nullptr, 0);
        return v;
    }
    static float getFloat(long dbid, int object = -1)
    {
        float v = -12345;
        BDX_SetDataFloat(dbid, &v, 0, -1, object, nullptr, 0);
        return v;
    }
    // As in getInt, the starting text shows that nothing was read; the CADFile test relies on it
    // to prove that a reference is unset.
    static std::string getText(long dbid, int object = -1)
    {
        std::string v = "<none>";
        BDX_SetDataString(dbid, &v, 0, 0, -1, object, 0, 0, 0, nullptr);
        return v;
    }
    // The second argument of BDX_SetBDData is the data type and must match what the pointer refers
    // to: 1 here, 0 in setInt, 3 for a std::string. A failed ASSERT leaves only this helper, and
    // the test carries on.
    static void setFloat(long dbid, float v, int status, int object = -1)
    {
        ASSERT_EQ(BDX_SetBDData(dbid, 1, &v, 0, object, status, 0, 1, nullptr), 1);
    }
    static void setInt(long dbid, int v, int status, int object = -1)
    {
        ASSERT_EQ(BDX_SetBDData(dbid, 0, &v, 0, object, status, 0, 1, nullptr), 1);
    }
    // Returns the object's index, which the rule processor and the data calls take. The new
    // diagram also becomes the active one.
    int newDiagram()
    {
        BDObject* o = BDX_CreateObject(diag, "Diagram", nullptr, 0, 1, 1, 0, 0, 0);
        EXPECT_NE(o, nullptr);
        return BDX_GetObjectIndex(diag, o, 0);
    }

    short project = 0, diag = 0, cad = 0, shell = 0;
};

TEST_F(ShippedRules, EveryListTheProgramCallsIsThereAndNamesTheSchema)
{
    const pravik::RuleSet& set = pravik::LoadedRuleSet();
    for (const char* name : {"OpenOrNewProject", "DiagDataDefaulting", "PolyWndSnapDefaulting_CustomFloor",
             "PolyWndSnapDefaulting_CustomZoning", "CreateAssignAndDefaultCADFile", "RESETRoofEndIsGableFlags"})
        EXPECT_TRUE(set.HasList(name)) << name;
    // An empty result means that each component and property named in the shipped file exists in
    // the schema, including in lists no test here runs.
    EXPECT_EQ(set.Check(pravik::CurrentDatabase()), std::vector<std::string>{});
    // RuleProcEvalList only returns 0 on failure; the reason has to be fetched with LastError.
    EXPECT_EQ(RuleProcEvalList("NoSuchList", 0, 0, -1, nullptr, nullptr), 0);
    EXPECT_EQ(pravik::LastError(), "Unknown rule list 'NoSuchList'.");
}

TEST_F(ShippedRules, OpenOrNewProject)
{
    // The output units should follow this input choice of 1, but only as a program default, hence
    // the status 1 expected below.
    setInt(id(project, "InputUnitsType"), 1, 7);
    setFloat(id(project, "PolyWndAddAngle"), 0, 1);
    const int d = newDiagram();
    // A grid of 5 with status 1 may be replaced. Finding 1 afterwards shows that the project list
    // also defaults the diagram.
    setFloat(id(diag, "PolyWndGridRes"), 5, 1, d);
    ASSERT_EQ(RuleProcEvalList("OpenOrNewProject", 0, 0, -1, nullptr, nullptr), 1) << pravik::LastError();
    EXPECT_EQ(getInt(id(project, "OutputUnitsType")), 1);
    EXPECT_EQ(BDX_GetBDDataStatus(id(project, "OutputUnitsType"), -1, 0, nullptr), 1);
    EXPECT_EQ(getFloat(id(project, "PolyWndAddAngle")), 90);
    EXPECT_EQ(getFloat(id(diag, "PolyWndGridRes"), d), 1) << "the diagram was not defaulted";

    // A user's choice of output units stays.
    setInt(id(project, "OutputUnitsType"), 0, 7);
    // Input units are still 1, so without the user's status 7 the output would go back to 1
    // instead of staying 0.
    ASSERT_EQ(RuleProcEvalList("OpenOrNewProject", 0, 0, -1, nullptr, nullptr), 1) << pravik::LastError();
    EXPECT_EQ(getInt(id(project, "OutputUnitsType")), 0);
}

TEST_F(ShippedRules, DiagDataDefaultingDefaultsEveryPolyWndPropertyButTheUsersValues)
{
    const int d = newDiagram();
    std::string text;
    std::vector<long> polyWnd;
    for (int p = 1; p <= BDX_GetNumPropertyTypes(diag); ++p) {
        const long first = corvane::MakeDatabaseID(diag, p, 0);
        ASSERT_TRUE(BDX_DBIDToDBCompParamString(first, text));
        // Matches at position 0 only, so the name must begin with this prefix rather than merely
        // contain it.
        if (text.rfind("DiagData:PolyWnd", 0) == 0)
            polyWnd.push_back(first);
    }
    // Fixes the number of properties found, so the loops below cannot pass by checking nothing. A
    // PolyWnd property added to the schema has to be counted here too.
    ASSERT_EQ(polyWnd.size(), 12u);
    // Every element gets a value of the program (status 1) that the list must put back.
    for (long first : polyWnd) {
        const BDPropertyType* t = BDX_GetPropertyTypeFromDBID(first, nullptr);
        // The elements of a property have consecutive IDs, so first + e reaches each of them.
        for (int e = 0; e < t->numValues; ++e) {
            if (t->dataType == 1)
                setFloat(first + e, 77, 1, d);
            else
                setInt(first + e, 3, 1, d);
        }
    }
    // Must come after the marker loop, which would otherwise overwrite the user value with 77.
    setFloat(id(diag, "PolyWndWidth"), 250, 7, d);
    setInt(id(diag, "ShowCADLayer", 4), 0, 1, d); // not a PolyWnd property

    ASSERT_EQ(RuleProcEvalList("DiagDataDefaulting", 0, diag, d, nullptr, nullptr), 1) << pravik::LastError();
    for (long first : polyWnd) {
        ASSERT_TRUE(BDX_DBIDToDBCompParamString(first, text));
        SCOPED_TRACE(text);
        const BDPropertyType* t = BDX_GetPropertyTypeFromDBID(first, nullptr);
        for (int e = 0; e < t->numValues; ++e) {
            if (first == id(diag, "PolyWndWidth")) {
                EXPECT_EQ(getFloat(first, d), 250);
                EXPECT_EQ(BDX_GetBDDataStatus(first, d, 0, nullptr), 7);
            } else if (first == id(diag, "PolyWndSnapOrder")) {
                // The snap order needs its own check: its expected values are 1, 2, 3 and so on,
                // and the third equals the marker 3 that the general branch treats as not put
                // back.
                EXPECT_EQ(getInt(first + e, d), e + 1);
            } else {
                int status = 0;
                BDDataRecord before;
                int flag = 0;
                // BDX_GetBDData returns 0 when the element has a value, the reverse of
                // BDX_SetBDData's 1 for success.
                const bool hadValue = BDX_GetBDData(first + e, &before, &flag, &status, d, 0, 0, 0) == 0;
                // Each element is back at its default: undefined, or status 1 with the schema's value.
                if (hadValue) {
                    EXPECT_EQ(status, 1);
                    // Finding 77 or 3 would mean that the marker written above survived the
                    // defaulting.
                    EXPECT_NE(before.number, 77.0f);
                    EXPECT_NE(before.integer, 3);
                }
            }
        }
    }
    EXPECT_EQ(getInt(id(diag, "ShowCADLayer", 4), d), 0);
}

TEST_F(ShippedRules, SnapDefaultingFollowsTheBackgroundShellAndTheGrid)
{
    const int d = newDiagram();
    struct
    {
        const char* list;
        int background;
        // The expected value of each PolyWndSnapOrder element. Only a background of 1 makes the
        // two lists differ: 2, 1, 3 for the floor and 3, 1, 2 for zoning.
        int order[3];
    } cases[] = {
        {"PolyWndSnapDefaulting_CustomFloor", 0, {1, 2, 3}},
        {"PolyWndSnapDefaulting_CustomFloor", 1, {2, 1, 3}},
        {"PolyWndSnapDefaulting_CustomZoning", 0, {1, 2, 3}},
        {"PolyWndSnapDefaulting_CustomZoning", 1, {3, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " background " + std::to_string(c.background));
        // The cases share one diagram, so its inputs are written again with status 1 each time,
        // and each list must replace the order left by the case before.
        setInt(id(diag, "PolyWndBkgrdShell"), c.background, 1, d);
        setFloat(id(diag, "PolyWndGridRes"), 4, 1, d);
        ASSERT_EQ(RuleProcEvalList(c.list, 0, diag, d, nullptr, nullptr), 1) << pravik::LastError();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(getInt(id(diag, "PolyWndSnapOrder", i), d), c.order[i]);
        // With the grid at 4, both snap radii are expected to be 2.
        EXPECT_EQ(getFloat(id(diag, "PolyWndDWGSnapRad"), d), 2);
        EXPECT_EQ(getFloat(id(diag, "PolyWndPlySnapRad"), d), 2);
    }
    // A radius the user set stays.
    setFloat(id(diag, "PolyWndPlySnapRad"), 0.25f, 7, d);
    // The grid is still 4, so the list would set the radius to 2 if the user's 0.25 were not
    // protected by status 7.
    ASSERT_EQ(RuleProcEvalList("PolyWndSnapDefaulting_CustomFloor", 0, diag, d, nullptr, nullptr), 1);
    EXPECT_EQ(getFloat(id(diag, "PolyWndPlySnapRad"), d), 0.25f);
}

TEST_F(ShippedRules, CreateAssignAndDefaultCADFile)
{
    newDiagram();
    // Creating two diagrams separates the one passed in from index 0, so a list that always used
    // the first would be caught.
    const int d = newDiagram(); // the second, active diagram gets the drawing
    const std::string path = "/home/user/drawings/Ground Floor.dwg";
    // Type 3 takes a pointer to a std::string, not to characters. The list reads the drawing's
    // path from this Project property.
    ASSERT_EQ(BDX_SetBDData(id(project, "DWGFileName"), 3, &path, 0, 0, 1, 0, 1, nullptr), 1);
    ASSERT_EQ(RuleProcEvalList("CreateAssignAndDefaultCADFile", 0, diag, d, nullptr, nullptr), 1)
        << pravik::LastError();
    ASSERT_EQ(BDX_GetNumObjects(cad, 0, nullptr), 1);
    EXPECT_EQ(BDX_GetActiveObjectIndex(cad, 0), 0);
    EXPECT_EQ(BDX_GetObject(cad, nullptr, 0, 0, 0)->GetName(), "Ground Floor");
    EXPECT_EQ(getText(id(diag, "CADFileComp"), d), "Ground Floor");
    EXPECT_EQ(getText(id(diag, "CADFileComp"), 0), "<none>") << "the other diagram was assigned";
    EXPECT_EQ(getText(id(cad, "Name")), "Ground Floor");
    EXPECT_EQ(getText(id(cad, "FileName")), path);
    EXPECT_EQ(getFloat(id(cad, "ScaleValue")), 1);
    EXPECT_EQ(getFloat(id(cad, "Azimuth")), 0);

    // The same drawing again: a second CADFile with a name of its own.
    ASSERT_EQ(RuleProcEvalList("CreateAssignAndDefaultCADFile", 0, diag, d, nullptr, nullptr), 1);
    ASSERT_EQ(BDX_GetNumObjects(cad, 0, nullptr), 2);
    // The second CADFile gets another name, and the diagram's reference must now hold that name
    // rather than still "Ground Floor".
    EXPECT_EQ(getText(id(diag, "CADFileComp"), d), BDX_GetObject(cad, nullptr, 1, 0, 0)->GetName());

    // No drawing named: nothing is created and the list fails.
    const std::string empty;
    ASSERT_EQ(BDX_SetBDData(id(project, "DWGFileName"), 3, &empty, 0, 0, 1, 0, 1, nullptr), 1);
    // The count staying at 2 shows that the list fails before its CREATE; evaluation does not undo
    // an object already made.
    EXPECT_EQ(RuleProcEvalList("CreateAssignAndDefaultCADFile", 0, diag, d, nullptr, nullptr), 0);
    EXPECT_EQ(BDX_GetNumObjects(cad, 0, nullptr), 2);
}

TEST_F(ShippedRules, RESETRoofEndIsGableFlags)
{
    // No ShellWiz object exists yet, so the list has nothing to work on and must report failure.
    EXPECT_EQ(RuleProcEvalList("RESETRoofEndIsGableFlags", 0, shell, -1, nullptr, nullptr), 0);
    ASSERT_NE(BDX_CreateObject(shell, nullptr, nullptr, 0, 1, 1, 0, 0, 0), nullptr);
    setInt(id(shell, "BldgCoordReset"), 1, 7);
    ASSERT_EQ(RuleProcEvalList("RESETRoofEndIsGableFlags", 0, shell, -1, nullptr, nullptr), 1) << pravik::LastError();
    // The list succeeds once an object exists, and the flag the user set with status 7 is still 1.
    EXPECT_EQ(getInt(id(shell, "BldgCoordReset")), 1);
}

TEST(Pravik32, ReadFailuresKeepTheRuleSetAndNeedOne)
{
    TempDir dir{"pravik"};
    pravik::SetDatabase(nullptr);
    const std::string good = dir.write("good.txt", "LIST Ok\nEND\n");
    // SET without a target ends after three characters, so the error is expected at column 4, just
    // past the word.
    const std::string bad = dir.write("bad.txt", "LIST Ok\nSET\n");
    ASSERT_NE(RuleProcRead(good.c_str(), 1), 0) << pravik::LastError();
    EXPECT_EQ(RuleProcRead(bad.c_str(), 1), 0);
    EXPECT_EQ(pravik::LastError(), bad + ":2:4: expected Component:Property");
    EXPECT_EQ(RuleProcRead(dir.file("missing.txt").c_str(), 1), 0);
    // Neither the syntax error nor the missing file may drop the set loaded from good.txt. Ok can
    // still be evaluated, and as its body is empty it needs no open database.
    EXPECT_TRUE(pravik::LoadedRuleSet().HasList("Ok"));
    EXPECT_EQ(RuleProcEvalList("Ok", 0, 0, -1, nullptr, nullptr), 1);

    // Written by an editor that puts a byte-order mark first and ends lines with CR LF.
    const std::string windows = dir.write("windows.txt", "\xEF\xBB\xBFLIST Other\r\nEND\r\n");
    ASSERT_NE(RuleProcRead(windows.c_str(), 1), 0) << pravik::LastError();
    // If the mark were read as part of the first word, LIST would not be recognised; if the
    // carriage return were kept, the name would not match "Other".
    EXPECT_TRUE(pravik::LoadedRuleSet().HasList("Other"));
}

} // namespace
