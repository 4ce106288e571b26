// The rule processor's rule sets: named rule lists read from a text file
// (README.md gives the grammar) and evaluated against the building database.
//
// A rule list reads and writes values only through a Database: the program
// uses the building database (CorvaneDatabase), tests may use a small one of
// their own. Nothing else is touched: no file is written, no command is run.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pravik {

// The deepest chain of CALLs a rule list may make; a list that calls itself,
// directly or through others, stops here with a message naming the chain.
inline constexpr int kMaxCallDepth = 32;

// A value read from or written to the database.
struct Value
{
    bool isText = false;
    double number = 0;
    std::string text;

    static Value Number(double v) { return {false, v, {}}; }
    static Value Text(std::string v) { return {true, 0, std::move(v)}; }
};

// What a rule list needs of the building database. Component and property
// names are the schema's; IDs are the database's (component x 1,000,000 +
// property x 1000 + element). Object index -1 means the active object.
class Database
{
public:
    virtual ~Database() = default;
    // > 0, or 0 or less when the component is unknown.
    virtual int ComponentID(const std::string& name) = 0;
    // The ID of element 0 of the property, or 0 or less when unknown.
    virtual long PropertyID(int component, const std::string& name) = 0;
    // The names of the component's properties, in their order.
    virtual std::vector<std::string> PropertyNames(int component) = 0;
    // 0 int, 1 float, 2 symbol, 3 text, 4 object reference; -1 unknown.
    virtual int DataType(long propertyID) = 0;
    virtual int ElementCount(long propertyID) = 0;
    // The component an object reference property refers to (0: unknown).
    virtual int ReferencedComponent(long propertyID) = 0;
    virtual int NumObjects(int component) = 0;
    virtual int ActiveIndex(int component) = 0;
    virtual int Status(long id, int object) = 0;
    // False when the element has no value (or the ID or object is unknown).
    // An object reference reads as the referenced object's name.
    virtual bool Read(long id, int object, Value& value) = 0;
    // 1 stored; 0 a program default (status 1) met a user value and left
    // it; negative on failure. An object reference is given as a name.
    virtual int Write(long id, int object, const Value& value, int status) = 0;
    virtual bool RestoreDefault(long id, int object) = 0;
    // Creates an object (empty name: the component's default name); it
    // becomes the active one. Its index, or -1 on failure.
    virtual int CreateObject(int component, const std::string& name) = 0;
    virtual std::string ObjectName(int component, int index) = 0;
};

// The building database of the program (the BDX_* calls of Corvane32).
Database& CorvaneDatabase();

// Where a rule list is evaluated: the object its own component's values come
// from (the active object of every other component), and the value and
// database ID a range check hands in (VALUE and DBID in expressions).
struct EvalContext
{
    int component = 0;
    int objectIndex = -1;
    double value = 0;
    long databaseID = 0;
};

// What an evaluation did.
struct EvalResult
{
    bool ok = false;
    std::string message; // a failure: "file:line: rule list 'name': reason"
    std::string reason; // a failure's reason alone (the FAIL text, or the error)
    int writes = 0; // values stored or defaulted
    std::string failedList; // the list whose statement failed
    int failedLine = 0;
};

struct Statement;
struct RuleList
{
    std::string name;
    int line = 0;
    std::vector<std::unique_ptr<Statement>> body;
    RuleList();
    ~RuleList();
    RuleList(RuleList&&) noexcept;
    RuleList& operator=(RuleList&&) noexcept;
};

class RuleSet
{
public:
    RuleSet();
    ~RuleSet();
    RuleSet(RuleSet&&) noexcept;
    RuleSet& operator=(RuleSet&&) noexcept;

    // Reads a rule set. On failure error holds "file:line:column: reason"
    // and this rule set is left as it was.
    bool Read(const std::string& path, std::string& error);
    bool Parse(const std::string& text, const std::string& fileName, std::string& error);

    bool HasList(const std::string& name) const;
    std::vector<std::string> ListNames() const;
    const std::string& FileName() const { return fileName_; }

    // Checks every component and property a list names against the
    // database; each fault is one "file:line: reason" entry.
    std::vector<std::string> Check(Database& db) const;

    // Evaluates a list. An unknown name fails.
    EvalResult Evaluate(const std::string& name, const EvalContext& context, Database& db) const;

private:
    std::string fileName_;
    std::map<std::string, RuleList> lists_;
};

} // namespace pravik
