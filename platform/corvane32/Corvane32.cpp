/*
 * Keeps one building database open at a time and gives access to it through free functions that
 * address values by a packed long ID. BDX_InitCorvane reads a compiled schema, lays out
 * components, properties and value slots from it and installs the result in a shared context;
 * functions that need the database fetch it from there and return early when it is null. An ID is
 * split into component, property and element, from which target() finds the slot of one object,
 * and store() checks type and status before a write. Objects are owned by one list per component,
 * while parents and references are plain pointers, so deletion has to remove children and clear
 * references first.
 */
#include "platform/corvane32/Corvane32.h"

#include "common/AtomicFile.h"
#include "platform/corvane32/Database.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace corvane {

namespace {

// The state shared by the functions below. The error text sits beside the database rather than in
// it, so it can be set while no database is open and outlives BDX_CloseCorvane.
struct Context
{
    // Null while no database is open. The database owns its objects, so replacing or resetting
    // this pointer ends every object pointer handed out earlier.
    std::unique_ptr<Database> db;
    std::string lastError;
};

// A function-local static is built on first use, so a call made while other files' globals are
// being set up still finds a constructed context.
Context& context()
{
    static Context c;
    return c;
}

// An empty file counts as success with empty bytes: inserting an empty buffer sets the fail state
// on the string stream, which is not tested, and not on the input stream.
bool readWholeFile(const fs::path& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = s.str();
    return !in.bad();
}

// Fills a slot from a value text already checked against the type.
void setSlotFromText(Slot& slot, int type, const std::string& text)
{
    // Status is left to the caller, which sets it after this returns. Integers and symbols fill
    // both number members, so the text 12 gives i = 12 and f = 12.0.
    long i = 0;
    float f = 0;
    switch (type) {
    case kInteger:
    case kSymbol:
        ParseIntegerText(text, i);
        slot.i = static_cast<std::int32_t>(i);
        slot.f = static_cast<float>(i);
        break;
    case kFloat:
        ParseFloatText(text, f);
        slot.f = f;
        break;
    case kText:
        slot.s = text;
        break;
    default:
        break;
    }
}

// Works in two passes. The first creates the components with their properties and slot positions,
// the second resolves names that may point forward to a component defined later. The schema moves
// into the database only after both, and the initial objects come last because they need the
// finished tables.
std::unique_ptr<Database> buildDatabase(Schema schema, const std::string& file)
{
    auto db = std::make_unique<Database>();
    db->file = file;
    // These pointers lead into schema.symbolLists and are used in the first pass only, before the
    // schema is moved away.
    std::map<std::string, const SymbolListDef*> lists;
    for (const auto& l : schema.symbolLists)
        lists[l.name] = &l;
    for (const auto& def : schema.components) {
        Component c;
        c.id = def.id;
        c.name = def.name;
        c.topicHelpID = def.topicHelpID;
        c.provisional = def.provisional;
        int slot = 0;
        for (const auto& pd : def.properties) {
            Property p;
            // Property numbers start at 1, because number 0 in an ID is kept for items of the
            // object itself, such as its name and parent. This is the ID of element 0; further
            // elements follow by addition.
            p.def = pd;
            p.number = static_cast<int>(c.properties.size()) + 1;
            p.id = MakeDatabaseID(c.id, p.number, 0);
            // An object's elements lie in one flat run of slots. Properties with counts 1, 3 and 2
            // get first slots 0, 1 and 4, and the component's slotCount becomes 6.
            p.firstSlot = slot;
            slot += pd.count;
            // There is one default for each element, so a user defaults file can change a single
            // element later. A default text from the schema applies to all elements alike.
            p.defaults.resize(pd.count);
            if (!pd.defaultText.empty())
                for (auto& d : p.defaults) {
                    setSlotFromText(d, pd.type, pd.defaultText);
                    d.status = kStatusProgramDefault;
                }
            // Dependency ID 0 makes the list unconditional, see dependencyHolds.
            if (const auto it = lists.find(pd.symbolList); it != lists.end())
                p.symbols.lists.push_back({0, 0, it->second->entries});
            // The index is taken before the push_back, so it is the position the property is about
            // to get. The component maps below rely on the same order.
            c.propertyByName[pd.name] = static_cast<int>(c.properties.size());
            c.properties.push_back(std::move(p));
        }
        c.slotCount = slot;
        db->componentByName[c.name] = static_cast<int>(db->components.size());
        // The table is indexed directly by component ID and gaps hold -1. With IDs 1 and 5 it has
        // six entries, of which 0, 2, 3 and 4 are -1.
        if (db->componentIndexByID.size() <= static_cast<std::size_t>(c.id))
            db->componentIndexByID.resize(c.id + 1, -1);
        db->componentIndexByID[c.id] = static_cast<int>(db->components.size());
        db->components.push_back(std::move(c));
    }
    // Second pass: parents and referenced components are known by now.
    for (std::size_t k = 0; k < schema.components.size(); ++k) {
        // Depends on the first pass having added the components in schema order, so that index k
        // means the same component in both lists.
        auto& c = db->components[k];
        if (const auto it = db->componentByName.find(schema.components[k].parent); it != db->componentByName.end())
            c.parent = db->components[it->second].id;
        for (auto& p : c.properties) {
            if (const auto it = db->componentByName.find(p.def.refComponent); it != db->componentByName.end())
                p.refComponent = db->components[it->second].id;
            // The public type record is filled here because refComponent is known only in this
            // pass.
            p.type.numValues = static_cast<short>(p.def.count);
            p.type.dataType = p.def.type;
            p.type.refComponent = p.refComponent;
            p.type.firstID = p.id;
            // Points into the property itself, so it may be taken only now that the component and
            // property vectors have their final size. A later push_back that reallocates would
            // leave it dangling.
            p.type.definition = &p.def;
        }
    }
    // Must come before createInitialObjects, which reads the initial objects from the member and
    // not from the parameter.
    db->schema = std::move(schema);
    // The object lists and active indexes run parallel to components, and an active index of -1
    // means that the component has no active object.
    db->store.objects.resize(db->components.size());
    db->store.active.assign(db->components.size(), -1);
    db->createInitialObjects(db->store);
    return db;
}

// Floats come out in their shortest exact form when decimals is negative, else with that many
// decimals, at most 20. Integers and symbols ignore decimals.
std::string numberText(const Property& p, const Slot& s, int decimals)
{
    if (p.def.type == kFloat) {
        if (decimals < 0)
            return FloatText(s.f);
        // The longest result fits: a sign, 39 digits for the largest float, the point, 20 decimals
        // and the terminator make 62 characters.
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", std::min(decimals, 20), static_cast<double>(s.f));
        return buf;
    }
    return std::to_string(s.i);
}

// Whether a dependent symbol list is in force for the object.
bool dependencyHolds(Database& db, const BDSymbolDepList& dep, const Object* o)
{
    // Lists without a dependency, ID 0 or below, hold for each object and even without one.
    if (dep.dependencyID <= 0)
        return true;
    Component* dc = nullptr;
    int e = 0;
    Property* dp = db.property(dep.dependencyID, &dc, &e);
    // The dependency is read from the same object when it is of the same
    // component, else from the active object of its component.
    const Object* source = dc && o && dc->id == o->GetComponentType() ? o : (dc ? db.object(*dc, -1) : nullptr);
    if (!dp || !source)
        return false;
    // From here the property and an object to read it from are both known. An undefined element
    // fulfils no dependency, even if its number happens to equal the wanted value.
    const Slot& ds = source->slots.get(dp->firstSlot + e);
    // Integers and symbols are compared as floats because the wanted value is stored as one. The
    // test is exact equality, so a list for value 3 holds when the element is 3 and not when it is
    // 3.5.
    const float v = dp->def.type == kFloat ? ds.f : static_cast<float>(ds.i);
    return ds.status != kStatusUndefined && v == dep.dependencyValue;
}

// Goes through the lists in order and takes the first match, so where two lists in force define
// the same value the earlier one decides the text. The result points into the property's lists and
// is lost when they are cleared.
const SymbolEntry* findSymbol(Database& db, const Property& p, long value, const Object* o)
{
    for (const auto& dep : p.symbols.lists) {
        if (!dependencyHolds(db, dep, o))
            continue;
        for (const auto& entry : dep.entries)
            if (entry.value == value)
                return &entry;
    }
    return nullptr;
}

// The element of an ID in an object, or null.
struct Target
{
    Component* component = nullptr;
    Property* property = nullptr;
    Object* object = nullptr;
    // Null when the lookup failed. Otherwise it points into the object or, for a read of an empty
    // element, at a stand-alone undefined slot that belongs to no object.
    Slot* slot = nullptr;
};

// The element of an ID; a read (write false) of an element that holds
// nothing gets an undefined slot of its own and stores nothing in the object.
Target target(long id, int objectIndex, bool write = false)
{
    Target t;
    Database* db = OpenDatabase();
    if (!db)
        return t;
    int e = 0;
    // Property number 0 is refused here, so the name and parent items never yield a target;
    // callers that support them handle them beforehand.
    t.property = db->property(id, &t.component, &e);
    if (!t.property)
        return t;
    t.object = db->object(*t.component, objectIndex);
    if (!t.object)
        return t;
    const int slot = t.property->firstSlot + e;
    // Writers get a real slot from set(), while readers use find(), which reports an empty element
    // as null instead of making room for it.
    t.slot = write ? &t.object->slots.set(slot) : t.object->slots.find(slot);
    if (!t.slot) {
        // One slot per thread serves all empty reads and is reset each time, so nothing left in it
        // shows up in the next read. Two targets of empty elements share it, hence a result should
        // be used before the next lookup.
        thread_local Slot undefined;
        undefined = Slot{};
        t.slot = &undefined;
    }
    return t;
}

// The target of a read that delivers a value: none when the ID, the object
// or the element is missing, or when the element holds no value.
std::optional<Target> valueTarget(long id, int objectIndex)
{
    const Target t = target(id, objectIndex);
    if (!t.slot || t.slot->status == kStatusUndefined)
        return std::nullopt;
    return t;
}

// Goes through the objects of each component, looking only at object reference properties. Slots
// are looked up with find() so that the search creates none. A cleared reference keeps its status,
// so afterwards it reads as a set element that refers to nothing.
void clearReferencesTo(Database& db, const BDObject* gone)
{
    for (std::size_t k = 0; k < db.components.size(); ++k)
        for (const auto& p : db.components[k].properties) {
            if (p.def.type != kObjectRef)
                continue;
            for (auto& o : db.store.objects[k])
                for (int e = 0; e < p.def.count; ++e)
                    if (Slot* s = o->slots.find(p.firstSlot + e); s && s->ref == gone)
                        s->ref = nullptr;
        }
}

// Only a star at the start is a wildcard. The pattern *.txt matches A.TXT, a pattern without a
// leading star must equal the name including case, and *.* also matches names that have no dot.
bool matchesPattern(const std::string& name, const std::string& pattern)
{
    // "*.ext" and "*" (case-insensitive on the extension, as the program's
    // file names come from a case-blind system).
    if (pattern == "*" || pattern == "*.*")
        return true;
    if (pattern.size() > 1 && pattern[0] == '*') {
        const std::string tail = pattern.substr(1);
        if (name.size() < tail.size())
            return false;
        return std::equal(tail.begin(), tail.end(), name.end() - static_cast<long>(tail.size()), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    }
    return name == pattern;
}

// An empty folder text means the current directory. A folder that cannot be opened gives an empty
// list rather than an exception, since the error code overloads are used.
std::vector<std::string> filesMatching(const std::string& folder, const std::string& pattern)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && matchesPattern(it->path().filename().string(), pattern))
            names.push_back(it->path().filename().string());
    // Directory order is unspecified, and callers number the files by their position, so sorting
    // keeps the symbol values the same from run to run while the files stay the same.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// The pointer is not owned by the caller and ends with the next successful BDX_InitCorvane or with
// BDX_CloseCorvane.
Database* OpenDatabase() { return context().db.get(); }
void SetLastError(std::string text) { context().lastError = std::move(text); }
// Returns a reference to the stored text, so it changes with the next SetLastError; copy it to
// keep it. Many functions report failure by their return value alone and leave an older text
// standing.
const std::string& LastError() { return context().lastError; }

std::string FloatText(float f)
{
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, ec == std::errc{} ? end : buf);
}

// Quotes and backslashes get a backslash, and control characters become escapes, for example byte
// 1 becomes \x01. Bytes from 0x80 up pass unchanged, so UTF-8 text stays readable.
std::string QuoteText(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and would pass the test for
        // control characters below; the cast prevents that.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (u < 0x20 || u == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else
            out += c;
    }
    return out + '"';
}

// Returns -1 for IDs outside the table and for gaps in it. ID 0 is refused too, which lets a
// parent or reference of 0 stand for none.
int Database::componentIndex(long componentID) const
{
    if (componentID <= 0 || componentID >= static_cast<long>(componentIndexByID.size()))
        return -1;
    return componentIndexByID[componentID];
}

// The pointer leads into the components vector, which no function here changes once the database
// is built.
Component* Database::component(long componentID)
{
    const int k = componentIndex(componentID);
    return k < 0 ? nullptr : &components[k];
}

// Null means that the ID names no property element. The owner and element outputs are both
// optional and are written only on success, so callers must preset them.
Property* Database::property(long id, Component** owner, int* element)
{
    // IDs up to this bound are refused before they are split; the other functions that split an ID
    // themselves test against the same bound.
    if (id <= 1000000L)
        return nullptr;
    const auto parts = SplitDatabaseID(id);
    Component* c = component(parts.component);
    if (!c || parts.property < 1 || parts.property > static_cast<int>(c->properties.size()))
        return nullptr;
    // Numbers in an ID start at 1 and the vector at 0. Elements start at 0, so a property with
    // count 3 accepts elements 0 to 2.
    Property& p = c->properties[parts.property - 1];
    if (parts.element >= p.def.count)
        return nullptr;
    if (owner)
        *owner = c;
    if (element)
        *element = parts.element;
    return &p;
}

Object* Database::object(const Component& c, int index) { return object(c, index, store); }

// A negative index stands for the active object of the component. The result is null when there is
// none or when the index is past the end.
Object* Database::object(const Component& c, int index, ObjectStore& s)
{
    // The index goes unchecked, so the component must come from this database.
    const int k = componentIndex(c.id);
    auto& list = s.objects[k];
    if (index < 0)
        index = s.active[k];
    if (index < 0 || index >= static_cast<int>(list.size()))
        return nullptr;
    return list[index].get();
}

// Builds an object without putting it into a store, so the caller owns it and decides where it
// goes. The name is taken as given; both callers here pass it through uniqueName first.
std::unique_ptr<Object> Database::makeObject(const Component& c, const std::string& name, BDObject* parent) const
{
    auto o = std::make_unique<Object>();
    Access::setComponent(*o, c.id);
    Access::setName(*o, name);
    Access::setParent(*o, parent);
    // Only elements with a defined default get a slot. The others stay empty and read as undefined
    // through target().
    for (const auto& p : c.properties)
        for (int e = 0; e < p.def.count; ++e)
            if (p.defaults[e].status != kStatusUndefined)
                o->slots.set(p.firstSlot + e) = p.defaults[e];
    return o;
}

// Compares addresses, not names, and returns -1 when the object is not in this store. The
// component must be the object's own, since only that list is searched.
int Database::indexOf(const Component& c, const BDObject* o, const ObjectStore& s) const
{
    const auto& list = s.objects[componentIndex(c.id)];
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == o)
            return static_cast<int>(i);
    return -1;
}

// Names are unique within a component, not across the database. With Office taken, a wish for
// Office gives Office (2), then Office (3); an empty wish for a component called Zone gives Zone
// 1, Zone 2 and so on.
std::string Database::uniqueName(const Component& c, const std::string& wanted, const ObjectStore& s) const
{
    const auto& list = s.objects[componentIndex(c.id)];
    const auto used = [&](const std::string& n) {
        return std::any_of(list.begin(), list.end(), [&](const auto& o) { return o->GetName() == n; });
    };
    if (!wanted.empty() && !used(wanted))
        return wanted;
    // Numbering starts at 2 for a wished name because the unnumbered object counts as the first.
    // The loop ends because the list is finite and each try is a new name.
    for (int n = wanted.empty() ? 1 : 2;; ++n) {
        const std::string name =
            wanted.empty() ? c.name + " " + std::to_string(n) : wanted + " (" + std::to_string(n) + ")";
        if (!used(name))
            return name;
    }
}

void Database::createInitialObjects(ObjectStore& s) const
{
    // Only components the store holds nothing of get their initial objects,
    // so a project's own objects are never doubled.
    std::vector<bool> had(s.objects.size());
    // Recorded before anything is added. Testing the lists inside the loop below would stop after
    // the first initial object of a component and drop the others.
    for (std::size_t k = 0; k < s.objects.size(); ++k)
        had[k] = !s.objects[k].empty();
    for (const auto& io : schema.initialObjects) {
        const int k = componentByName.at(io.component);
        if (had[k])
            continue;
        const Component& c = components[k];
        // Initial objects start without a parent, even when their component has one.
        auto o = makeObject(c, uniqueName(c, io.name, s), nullptr);
        for (const auto& v : io.values) {
            const Property& p = c.properties[c.propertyByName.at(v.property)];
            Slot& slot = o->slots.set(p.firstSlot + v.element);
            setSlotFromText(slot, p.def.type, v.value);
            // The program default status lets a later user value replace this one, and store()
            // keeps such a user value from being overwritten by a default again.
            slot.status = kStatusProgramDefault;
        }
        s.objects[k].push_back(std::move(o));
        // The first initial object becomes the active one, and later ones leave that choice alone.
        if (s.active[k] < 0)
            s.active[k] = 0;
    }
}

} // namespace corvane

using namespace corvane;

// ---------------------------------------------------------------- Life

int BDX_InitCorvane(const char* databaseFile, int, int, int)
{
    // Returns 1 on success, else 0 with the reason in LastError. The three unnamed numbers have no
    // effect.
    if (!databaseFile || !*databaseFile) {
        SetLastError("No building database file given.");
        return 0;
    }
    std::string bytes;
    if (!readWholeFile(databaseFile, bytes)) {
        SetLastError(std::string(databaseFile) + ": cannot read the building database file.");
        return 0;
    }
    try {
        // The new database is built completely before it replaces the old one, so an unreadable
        // file or a schema error leaves the previous database open and usable.
        auto db = buildDatabase(ReadCompiledSchema(bytes, databaseFile), databaseFile);
        context().db = std::move(db);
    } catch (const SchemaError& e) {
        SetLastError(e.what());
        return 0;
    }
    // Clears the text of an earlier failure, so an empty LastError after this call goes with
    // success.
    SetLastError({});
    return 1;
}

// A full replacement: objects and changed defaults of the old database are gone afterwards, and
// pointers to them must no longer be used.
int BDX_ReInitCorvane(const char* databaseFile, int a, int b, int c) { return BDX_InitCorvane(databaseFile, a, b, c); }

// Frees the database with its objects. Calling it with none open does nothing.
void BDX_CloseCorvane() { context().db.reset(); }

namespace {

// "Component:Property" with an optional "[i]"; 0 when it names nothing.
long idFromReference(Database& db, std::string_view text)
{
    // For example, Zone:Area[2] is cut at the colon into component Zone and property Area, with
    // element 2. Names must match exactly, and blanks are not removed here.
    const auto colon = text.find(':');
    if (colon == std::string_view::npos)
        return 0;
    std::string_view prop = text.substr(colon + 1);
    int element = 0;
    if (const auto open = prop.find('['); open != std::string_view::npos) {
        long e = 0;
        // The closing bracket must be the last character. The find above guarantees that prop is
        // not empty, so back() may be called.
        if (prop.back() != ']' || !ParseIntegerText(prop.substr(open + 1, prop.size() - open - 2), e) || e < 0 ||
            e > 998)
            return 0;
        element = static_cast<int>(e);
        prop = prop.substr(0, open);
    }
    const auto c = db.componentByName.find(std::string(text.substr(0, colon)));
    if (c == db.componentByName.end())
        return 0;
    const Component& comp = db.components[c->second];
    const auto p = comp.propertyByName.find(std::string(prop));
    if (p == comp.propertyByName.end() || element >= comp.properties[p->second].def.count)
        return 0;
    // The stored ID was made for element 0, so adding the element number gives the ID of that
    // element.
    return comp.properties[p->second].id + element;
}

// A carriage return is removed at the end only. It is what remains of a CRLF line end, since the
// files are read in binary mode and getline cuts at the line feed.
std::string trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return std::string(s);
}

} // namespace

bool BDX_ReadUserDefaults(const std::string& file)
{
    // Changes the defaults held by the database, which reach objects created afterwards and
    // elements reset by BDX_DefaultProperty. Objects that already exist keep their values.
    Database* db = OpenDatabase();
    if (!db) {
        SetLastError("The building database is not open.");
        return false;
    }
    std::string bytes;
    if (!readWholeFile(file, bytes)) {
        SetLastError(file + ": cannot read the user defaults file.");
        return false;
    }
    // Every line is checked before any default changes.
    struct Change
    {
        // May be kept across lines because nothing between here and the final loop adds or removes
        // properties.
        Property* property;
        int element;
        Slot value;
    };
    std::vector<Change> changes;
    std::istringstream in(bytes);
    std::string line;
    int lineNo = 0;
    // Returns false itself, so an error exit is a single return statement. The line number is
    // captured by reference and is the one being read at the time of the call.
    const auto fail = [&](const std::string& why) {
        SetLastError(file + ":" + std::to_string(lineNo) + ": " + why);
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string t = trim(line);
        // A # starts a comment only as the first character of the trimmed line; further on it
        // belongs to the value.
        if (t.empty() || t[0] == '#')
            continue;
        // The first equals sign separates, so a text value may contain others.
        const auto eq = t.find('=');
        if (eq == std::string::npos)
            return fail("expected Component:Property = value");
        const long id = idFromReference(*db, trim(std::string_view(t).substr(0, eq)));
        if (id <= 0)
            return fail("unknown property '" + trim(std::string_view(t).substr(0, eq)) + "'");
        int element = 0;
        // Cannot be null: idFromReference has just found this property and checked the element
        // against its count.
        Property* p = db->property(id, nullptr, &element);
        std::string value = trim(std::string_view(t).substr(eq + 1));
        Slot slot;
        slot.status = kStatusProgramDefault;
        long i = 0;
        float f = 0;
        switch (p->def.type) {
        case kInteger:
        case kSymbol:
            if (!ParseIntegerText(value, i))
                return fail("an integer is expected for " + p->def.name);
            slot.i = static_cast<std::int32_t>(i);
            slot.f = static_cast<float>(i);
            break;
        case kFloat:
            if (!ParseFloatText(value, f))
                return fail("a number is expected for " + p->def.name);
            slot.f = f;
            break;
        case kText:
            // One outer pair of quotes is removed, which is the way to keep blanks at either end
            // of a text. Escapes inside are not translated, and the size test keeps a single quote
            // character from being taken for a pair.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            slot.s = value;
            break;
        default:
            return fail("object references take no default: " + p->def.name);
        }
        changes.push_back({p, element, std::move(slot)});
    }
    // Runs only if no line failed. Changes are applied in file order, so the last line wins when
    // an element appears twice.
    for (auto& c : changes)
        c.property->defaults[c.element] = std::move(c.value);
    SetLastError({});
    return true;
}

// ---------------------------------------------------------------- IDs

short BDX_GetDBComponentID(const char* name)
{
    // Returns 0 for an unknown name, which is not a valid component ID.
    Database* db = OpenDatabase();
    if (!db || !name)
        return 0;
    const auto it = db->componentByName.find(name);
    return it == db->componentByName.end() ? 0 : db->components[it->second].id;
}

// With component 0 the name is a full reference such as Zone:Area[2]. With a component ID it is a
// bare property name without an index, and the result is the ID of element 0.
long BDX_GetDatabaseID(const char* name, int component, int, int)
{
    Database* db = OpenDatabase();
    if (!db || !name)
        return 0;
    if (component == 0)
        return idFromReference(*db, name);
    const Component* c = db->component(component);
    if (!c)
        return 0;
    const auto it = c->propertyByName.find(name);
    return it == c->propertyByName.end() ? 0 : c->properties[it->second].id;
}

// The reverse of idFromReference. Element 0 is written without an index, so a property's first
// element and the property itself have the same text: Zone:Area, then Zone:Area[1].
bool BDX_DBIDToDBCompParamString(long id, std::string& text)
{
    Database* db = OpenDatabase();
    Component* c = nullptr;
    int e = 0;
    const Property* p = db ? db->property(id, &c, &e) : nullptr;
    if (!p)
        return false;
    text = c->name + ":" + p->def.name;
    if (e > 0)
        text += "[" + std::to_string(e) + "]";
    return true;
}

// The record belongs to the property as a whole, so the IDs of all its elements give the same
// pointer. It lasts until the database is replaced or closed.
const BDPropertyType* BDX_GetPropertyTypeFromDBID(long id, short* status)
{
    Database* db = OpenDatabase();
    const Property* p = db ? db->property(id) : nullptr;
    if (status)
        *status = p ? 0 : -1;
    return p ? &p->type : nullptr;
}

// The text belongs to the database and ends with it; copy it if it must last longer.
const char* BDX_GetClass(int component)
{
    Database* db = OpenDatabase();
    const Component* c = db ? db->component(component) : nullptr;
    return c ? c->name.c_str() : nullptr;
}

// A result of 0 can mean either a component without a parent or an unknown component.
short BDX_GetParentComponentID(int component)
{
    Database* db = OpenDatabase();
    const Component* c = db ? db->component(component) : nullptr;
    return c ? c->parent : 0;
}

int BDX_GetNumPropertyTypes(int component)
{
    Database* db = OpenDatabase();
    const Component* c = db ? db->component(component) : nullptr;
    return c ? static_cast<int>(c->properties.size()) : 0;
}

// ---------------------------------------------------------------- Values

namespace {

// Returns 1 when stored, 0 when a program default meets a user value and is dropped, and -1 when
// the call is refused. The value pointer must fit dataType: int for integers and symbols, float
// for floats, std::string for texts and object names.
int store(Target t, int dataType, const void* value, BDObject* object, int status)
{
    // A missing value is acceptable only for object references, where it stands for no object.
    if (!t.slot || (!value && dataType != kObjectRef))
        return -1;
    if (status < 0 || status > 8)
        return -1;
    // What the user has entered outranks program defaults. This is not an error, hence 0 and not
    // -1.
    if (t.slot->status == kStatusUser && status == kStatusProgramDefault)
        return 0;
    const int type = t.property->def.type;
    // Works on a copy, so a refusal further down leaves the element as it was, value and status
    // alike.
    Slot next = *t.slot;
    switch (type) {
    case kInteger:
    case kSymbol:
        if (dataType != kInteger && dataType != kSymbol)
            return -1;
        next.i = *static_cast<const int*>(value);
        // Keeps the float member in step with the integer, as setSlotFromText does.
        next.f = static_cast<float>(next.i);
        break;
    case kFloat:
        // Float elements also take integers, but not symbols, and integer elements take no floats,
        // so no fraction is lost silently.
        if (dataType == kFloat)
            next.f = *static_cast<const float*>(value);
        else if (dataType == kInteger)
            next.f = static_cast<float>(*static_cast<const int*>(value));
        else
            return -1;
        // Infinity and NaN are refused here, so they cannot get into calculations or range checks
        // through this path.
        if (!std::isfinite(next.f))
            return -1;
        break;
    case kText:
        if (dataType != kText)
            return -1;
        next.s = *static_cast<const std::string*>(value);
        break;
    case kObjectRef: {
        if (dataType != kObjectRef)
            return -1;
        Database* db = OpenDatabase();
        Component* rc = db->component(t.property->refComponent);
        // A given object takes precedence over a name. Without one, a name is looked up among the
        // objects of the referenced component, and an empty name or null value stores a reference
        // to nothing.
        if (!object && value) {
            const auto& name = *static_cast<const std::string*>(value);
            if (!name.empty()) {
                object = BDX_GetObjectByName(rc->id, nullptr, name.c_str(), 0, 0, 0);
                if (!object)
                    return -1;
            }
        }
        // Needed for objects passed in directly; those found by name already have the right
        // component.
        if (object && object->GetComponentType() != t.property->refComponent)
            return -1;
        next.ref = object;
        break;
    }
    default:
        return -1;
    }
    next.status = static_cast<std::uint8_t>(status);
    *t.slot = std::move(next);
    return 1;
}

// The parent items of an object (property 0, element 3 written, 4 read
// only): the object and its component, or none when the ID is no parent
// item, the component's objects have no parents or the object is missing.
struct ParentItem
{
    const Component* component = nullptr;
    Object* object = nullptr;
    // Set for element 4 of property 0, which reads the same parent as element 3 but refuses
    // writes.
    bool readOnly = false;
};

std::optional<ParentItem> parentItem(long id, int objectIndex)
{
    const IDParts parts = SplitDatabaseID(id);
    // Parent items carry property number 0, which Database::property refuses, so the functions
    // that support them have to ask here before they call target().
    if (id <= 1000000L || parts.property != 0 || (parts.element != 3 && parts.element != 4))
        return std::nullopt;
    ParentItem item;
    Database* db = OpenDatabase();
    item.component = db ? db->component(parts.component) : nullptr;
    if (!item.component || !item.component->parent)
        return std::nullopt;
    item.object = db->object(*item.component, objectIndex);
    if (!item.object)
        return std::nullopt;
    item.readOnly = parts.element == 4;
    return item;
}

// Moves the object under another parent, named or given; -1 when refused.
int storeParent(const ParentItem& item, int dataType, const void* value, BDObject* parent, int status)
{
    // The status must be in range but is not kept. A parent has no status of its own: reads report
    // user when there is a parent and undefined when there is none.
    if (item.readOnly || status < 0 || status > 8)
        return -1;
    // Without an object the value must be a name, passed as std::string even when dataType says
    // object reference. An empty name is refused, so a parent cannot be removed this way.
    if (!parent) {
        if ((dataType != kText && dataType != kObjectRef) || !value)
            return -1;
        const auto& name = *static_cast<const std::string*>(value);
        if (name.empty())
            return -1;
        parent = BDX_GetObjectByName(item.component->parent, nullptr, name.c_str(), 0, 0, 0);
    }
    // Covers both ways in: a name that was not found and an object of the wrong component.
    if (!parent || parent->GetComponentType() != item.component->parent)
        return -1;
    // Never under itself or one of its own children (a schema may give a
    // component itself as parent).
    for (const BDObject* up = parent; up; up = up->GetParent())
        if (up == item.object)
            return -1;
    // Only the parent pointer changes. The object keeps its place in its component's list, so its
    // index stays valid.
    Access::setParent(*item.object, parent);
    return 1;
}

} // namespace

int BDX_SetBDData(long id, int dataType, const void* value, int, int objectIndex, int status, int, int, void*)
{
    // Asked first because parent items are not properties and have no slot to store into.
    if (const auto item = parentItem(id, objectIndex))
        return storeParent(*item, dataType, value, nullptr, status);
    if (id > 1000000L && SplitDatabaseID(id).property == 0 && SplitDatabaseID(id).element >= 3)
        return -1;
    return store(target(id, objectIndex, true), dataType, value, nullptr, status);
}

// A null object clears an ordinary reference but is refused for a parent item. The results are
// those of store().
int BDX_SetBDDataObject(long id, BDObject* object, int objectIndex, int status)
{
    if (const auto item = parentItem(id, objectIndex))
        return object ? storeParent(*item, kObjectRef, nullptr, object, status) : -1;
    return store(target(id, objectIndex, true), kObjectRef, nullptr, object, status);
}

int BDX_SetDataInteger(long id, int* value, int, int, int objectIndex, void*, int)
{
    const std::optional<Target> t = valueTarget(id, objectIndex);
    if (!value || !t)
        return 0;
    switch (t->property->def.type) {
    case kInteger:
    case kSymbol:
        *value = t->slot->i;
        return 1;
    case kFloat:
        // The test is written as a negated less-than so that NaN fails it too. As a float the
        // bound is 2147483648, so whatever passes fits an int after rounding.
        if (!(std::fabs(t->slot->f) < 2147483647.0f))
            return 0;
        *value = static_cast<int>(std::lround(t->slot->f));
        return 1;
    default:
        return 0;
    }
}

// Integers and symbols are converted and floats are copied as they are. Texts and object
// references return 0 and leave *value alone.
int BDX_SetDataFloat(long id, float* value, float, int, int objectIndex, void*, int)
{
    const std::optional<Target> t = valueTarget(id, objectIndex);
    if (!value || !t)
        return 0;
    switch (t->property->def.type) {
    case kInteger:
    case kSymbol:
        *value = static_cast<float>(t->slot->i);
        return 1;
    case kFloat:
        *value = t->slot->f;
        return 1;
    default:
        return 0;
    }
}

namespace {

// The display text of an element; false when it has none.
bool displayText(const Target& t, bool symbolText, int decimals, std::string& text)
{
    switch (t.property->def.type) {
    case kText:
        text = t.slot->s;
        return true;
    case kObjectRef:
        // A reference can have a defined status and still point nowhere, for instance after its
        // object was deleted.
        if (!t.slot->ref)
            return false;
        text = t.slot->ref->GetName();
        return true;
    case kSymbol:
        // The object goes along because the lists in force may depend on its other values. When
        // symbol text is not asked for, control falls through and the symbol's number is shown.
        if (symbolText) {
            const SymbolEntry* e = findSymbol(*OpenDatabase(), *t.property, t.slot->i, t.object);
            if (!e)
                return false;
            text = e->text;
            return true;
        }
        [[fallthrough]];
    default:
        text = numberText(*t.property, *t.slot, decimals);
        return true;
    }
}

} // namespace

// Writes *text only on success. Floats appear in their shortest form, and a symbol without an
// entry in force fails unless its number was asked for with symbolText 0.
int BDX_SetDataString(long id, std::string* text, int symbolText, int, int, int objectIndex, int, int, int, void*)
{
    if (!text)
        return 0;
    Database* db = OpenDatabase();
    // Property 0, element 2: the object's name.
    if (db && id > 1000000L && SplitDatabaseID(id).property == 0 && SplitDatabaseID(id).element == 2) {
        const Component* c = db->component(SplitDatabaseID(id).component);
        const Object* o = c ? db->object(*c, objectIndex) : nullptr;
        if (!o)
            return 0;
        *text = o->GetName();
        return 1;
    }
    const std::optional<Target> t = valueTarget(id, objectIndex);
    if (!t)
        return 0;
    std::string out;
    if (!displayText(*t, symbolText != 0, -1, out))
        return 0;
    *text = std::move(out);
    return 1;
}

// Returns 0 both for a reference to nothing and for an ID of another type. The object stays owned
// by the database.
int BDX_SetDataObject(long id, BDObject** object, int, int objectIndex, int, int)
{
    const std::optional<Target> t = valueTarget(id, objectIndex);
    if (!object || !t || t->property->def.type != kObjectRef || !t->slot->ref)
        return 0;
    *object = t->slot->ref;
    return 1;
}

int BDX_SetDataStringAndStatus(
    long id, std::string& text, int& status, int, int decimals, int, int objectIndex, int, int, int, int)
{
    // Uses target() and not valueTarget(), because an undefined element is a valid answer here: it
    // returns 1 with empty text and its status. Only a missing ID or object returns 0.
    const Target t = target(id, objectIndex);
    if (!t.slot)
        return 0;
    status = t.slot->status;
    if (t.slot->status == kStatusUndefined) {
        text.clear();
        return 1;
    }
    std::string out;
    // An element that has a value but no display text also returns 1 with empty text; its status
    // tells it apart from an undefined one.
    if (!displayText(t, true, decimals, out))
        out.clear();
    text = std::move(out);
    return 1;
}

// Returns 0 with the record filled, or -1. Each output pointer may be null, and the record is
// written only on success.
long BDX_GetBDData(long id, BDDataRecord* record, int* flag, int* status, int objectIndex, int, int, int)
{
    if (const auto item = parentItem(id, objectIndex)) {
        const BDObject* parent = item->object->GetParent();
        if (status)
            *status = parent ? kStatusUser : kStatusUndefined;
        if (!parent)
            return -1;
        Database* db = OpenDatabase();
        BDDataRecord r;
        r.dataType = kObjectRef;
        // For objects the integer is the position in their component's list, which shifts when an
        // earlier object is deleted, so it should not be kept for long.
        r.integer = BDX_GetObjectIndex(parent->GetComponentType(), parent, 0);
        r.number = static_cast<float>(r.integer);
        r.firstText = parent->GetName();
        r.objectType = parent->GetObjectType();
        if (const Component* pc = db->component(item->component->parent))
            r.secondText = pc->name;
        if (flag)
            *flag = 0;
        if (record)
            *record = std::move(r);
        return 0;
    }
    const Target t = target(id, objectIndex);
    if (!t.slot)
        return -1;
    // Written before the test below, so the caller learns the status of an undefined element
    // although the call returns -1.
    if (status)
        *status = t.slot->status;
    if (t.slot->status == kStatusUndefined)
        return -1;
    BDDataRecord r;
    r.dataType = t.property->def.type;
    r.integer = t.slot->i;
    r.number = t.property->def.type == kFloat ? t.slot->f : static_cast<float>(t.slot->i);
    int f = 0;
    if (t.property->def.type == kObjectRef) {
        Database* db = OpenDatabase();
        if (t.slot->ref) {
            r.firstText = t.slot->ref->GetName();
            r.objectType = t.slot->ref->GetObjectType();
            r.integer = BDX_GetObjectIndex(t.slot->ref->GetComponentType(), t.slot->ref, 0);
        } else {
            // Marks an element that is set but refers to nothing. The call still succeeds, with
            // index -1 and an empty object name.
            f = 1;
            r.integer = -1;
        }
        if (const Component* rc = db->component(t.property->refComponent))
            r.secondText = rc->name;
    } else {
        // The result is not needed: when a symbol has no entry in force the text stays empty, and
        // the number in the record still tells its value.
        displayText(t, true, -1, r.firstText);
    }
    if (flag)
        *flag = f;
    if (record)
        *record = std::move(r);
    return 0;
}

int BDX_GetBDDataStatus(long id, int objectIndex, int, void*)
{
    if (const auto item = parentItem(id, objectIndex))
        return item->object->GetParent() ? kStatusUser : kStatusUndefined;
    const Target t = target(id, objectIndex);
    return t.slot ? t.slot->status : 0;
}

int BDX_SetBDDataStatus(long id, int objectIndex, int status, int)
{
    // Asks for a writable slot, so the status lands in the object. A read target of an empty
    // element would put it into the temporary slot and lose it.
    const Target t = target(id, objectIndex, true);
    if (!t.slot || status < 0 || status > 8)
        return 0;
    // Only the status changes, and the rule in store() that protects user values does not apply
    // here.
    t.slot->status = static_cast<std::uint8_t>(status);
    return 1;
}

int BDX_GetBDDataType(long id)
{
    Database* db = OpenDatabase();
    const Property* p = db ? db->property(id) : nullptr;
    return p ? p->def.type : -1;
}

// Sets the element back to the database's current default, including one from a user defaults
// file, and replaces a user value as well. Where no default is defined the element becomes
// undefined.
int BDX_DefaultProperty(long id, int* status, int objectIndex, int)
{
    const Target t = target(id, objectIndex, true);
    if (!t.slot)
        return 0;
    const int e = SplitDatabaseID(id).element;
    *t.slot = t.property->defaults[e];
    if (status)
        *status = t.slot->status;
    return 1;
}

// Returns 1 when the value breaks a limit, else 0, which also covers an unknown ID. Limits are
// optional and inclusive: with a minimum of 0 the value 0 passes. Nothing is stored or corrected.
int BDX_PerformRangeCheck(long id, double value, int, int, int, int, std::string* text)
{
    Database* db = OpenDatabase();
    Component* c = nullptr;
    const Property* p = db ? db->property(id, &c) : nullptr;
    if (!p)
        return 0;
    std::string why;
    if (p->def.minimum && value < *p->def.minimum)
        why = c->name + ":" + p->def.name + " must be at least " + FloatText(static_cast<float>(*p->def.minimum)) + ".";
    else if (p->def.maximum && value > *p->def.maximum)
        why = c->name + ":" + p->def.name + " must be at most " + FloatText(static_cast<float>(*p->def.maximum)) + ".";
    if (why.empty())
        return 0;
    if (text)
        *text = why;
    return 1;
}

int BDX_GetItemHelpID(long id)
{
    Database* db = OpenDatabase();
    const Property* p = db ? db->property(id) : nullptr;
    return p ? p->def.helpID : 0;
}

// The topic belongs to the component, so all its properties share it.
int BDX_GetTopicHelpID(long id)
{
    Database* db = OpenDatabase();
    Component* c = nullptr;
    return db && db->property(id, &c) ? c->topicHelpID : 0;
}

// An ID that names no property, such as a parent item, counts as not editable.
int BDX_GetCompIsEditable(long id)
{
    Database* db = OpenDatabase();
    const Property* p = db ? db->property(id) : nullptr;
    return p && !p->def.readOnly ? 1 : 0;
}

// ---------------------------------------------------------------- Objects

short BDX_GetNumObjects(int component, int, void*)
{
    Database* db = OpenDatabase();
    const int k = db ? db->componentIndex(component) : -1;
    // Capped at 32767 because the result is a short; a larger count would not fit.
    return k < 0 ? 0 : static_cast<short>(std::min<std::size_t>(db->store.objects[k].size(), 32767));
}

// An index of -1 gives the active object. The pointer stays valid until that object is deleted or
// the database is replaced or closed.
BDObject* BDX_GetObject(int component, int* status, int index, int, int)
{
    Database* db = OpenDatabase();
    const Component* c = db ? db->component(component) : nullptr;
    BDObject* o = c ? db->object(*c, index) : nullptr;
    if (status)
        *status = o ? 0 : -1;
    return o;
}

int BDX_CanCreateAnotherUserObject(int component, int, int)
{
    Database* db = OpenDatabase();
    const Component* c = db ? db->component(component) : nullptr;
    if (!c || db->store.objects[db->componentIndex(c->id)].size() >= kMaxObjectsPerComponent)
        return 0;
    // A component with a parent needs an active parent object, since that is the one
    // BDX_CreateObject falls back on when none is given.
    return !c->parent || BDX_GetObject(c->parent, nullptr, -1, 0, 0) ? 1 : 0;
}

BDObject* BDX_CreateObject(int component, const char* name, BDObject* parent, int, int, int, int, int, int)
{
    Database* db = OpenDatabase();
    const Component* c = db ? db->component(component) : nullptr;
    if (!c)
        return nullptr;
    // A component with a parent type takes the active object of that type when the caller names
    // none. Creation fails when there is none, when the type is wrong, or when a parent is given
    // to a component that has none.
    if (c->parent) {
        if (!parent)
            parent = BDX_GetObject(c->parent, nullptr, -1, 0, 0);
        if (!parent || parent->GetComponentType() != c->parent)
            return nullptr;
    } else if (parent) {
        return nullptr;
    }
    const int k = db->componentIndex(c->id);
    if (db->store.objects[k].size() >= kMaxObjectsPerComponent)
        return nullptr;
    // The object may end up with another name than the one asked for, so read it back when it
    // matters.
    auto o = db->makeObject(*c, db->uniqueName(*c, name ? name : "", db->store), parent);
    // Taken before ownership moves into the list. It stays valid when the list grows, because the
    // list moves its owning pointers and not the objects.
    BDObject* result = o.get();
    db->store.objects[k].push_back(std::move(o));
    // The new object becomes the active one, so children created next without a given parent go
    // under it.
    db->store.active[k] = static_cast<int>(db->store.objects[k].size()) - 1;
    return result;
}

int BDX_DeleteObject(BDObject* object, int)
{
    Database* db = OpenDatabase();
    const Component* c = db && object ? db->component(object->GetComponentType()) : nullptr;
    if (!c)
        return 0;
    const int k = db->componentIndex(c->id);
    const int index = db->indexOf(*c, object, db->store);
    if (index < 0)
        return 0;
    // Children first.
    for (auto& child : db->components)
        if (child.parent == c->id) {
            auto& list = db->store.objects[db->componentIndex(child.id)];
            // Runs backwards and tests the size again, because the recursive call may remove more
            // than one entry from this list when a component is its own parent.
            for (std::size_t i = list.size(); i-- > 0;)
                if (i < list.size() && list[i]->GetParent() == object)
                    BDX_DeleteObject(list[i].get(), 0);
        }
    // Must come before the erase that frees the object, or references elsewhere would be left
    // pointing at freed memory.
    clearReferencesTo(*db, object);
    auto& list = db->store.objects[k];
    list.erase(list.begin() + index);
    // Keeps the active index on the same object where possible. With active 2 of three objects,
    // deleting index 0 gives 1, the same object; deleting index 2 gives 1, the new last one.
    // Deleting the active object in the middle makes its successor active.
    int& active = db->store.active[k];
    if (active > index || active >= static_cast<int>(list.size()))
        --active;
    if (active < 0 && !list.empty())
        active = 0;
    return 1;
}

int BDX_DeleteAllObjects(int component, int)
{
    Database* db = OpenDatabase();
    if (!db)
        return 0;
    // Component -1 empties the whole store. References need no clearing then, as their holders go
    // too, and the initial objects are not created again.
    if (component == -1) {
        for (auto& list : db->store.objects)
            list.clear();
        std::fill(db->store.active.begin(), db->store.active.end(), -1);
        return 1;
    }
    const Component* c = db->component(component);
    if (!c)
        return 0;
    auto& list = db->store.objects[db->componentIndex(c->id)];
    // Goes through BDX_DeleteObject rather than clearing the list, so children in other components
    // are deleted and references are cleared as well.
    while (!list.empty())
        BDX_DeleteObject(list.back().get(), 0);
    return 1;
}

// Negative indexes are refused, so the active object can be changed but not unset through this
// call.
int BDX_SetActiveObjectIndex(int component, int index, int, int)
{
    Database* db = OpenDatabase();
    const int k = db ? db->componentIndex(component) : -1;
    if (k < 0 || index < 0 || index >= static_cast<int>(db->store.objects[k].size()))
        return 0;
    db->store.active[k] = index;
    return 1;
}

int BDX_GetActiveObjectIndex(int component, int)
{
    Database* db = OpenDatabase();
    const int k = db ? db->componentIndex(component) : -1;
    return k < 0 ? -1 : db->store.active[k];
}

// A component of 0 or less accepts an object of any component, while a positive one must match.
// The object is asked for its type, so the pointer must still be alive.
int BDX_GetObjectIndex(int component, const BDObject* object, int)
{
    Database* db = OpenDatabase();
    const Component* c = db && object ? db->component(object->GetComponentType()) : nullptr;
    if (!c || (component > 0 && component != c->id))
        return -1;
    return db->indexOf(*c, object, db->store);
}

// Names are compared exactly, including case, and the first match in list order is returned. Names
// repeat across components, so the search stays within one.
BDObject* BDX_GetObjectByName(int component, int* status, const char* name, int, int, int)
{
    Database* db = OpenDatabase();
    const int k = db && name ? db->componentIndex(component) : -1;
    BDObject* found = nullptr;
    if (k >= 0)
        for (const auto& o : db->store.objects[k])
            if (o->GetName() == name) {
                found = o.get();
                break;
            }
    if (status)
        *status = found ? 0 : -1;
    return found;
}

namespace {

// Returns positions in the child component's own list, in ascending order. A parent index of -1
// means the active parent, and an unknown parent or component gives an empty list.
std::vector<int> childIndexes(int parentComponent, int parentIndex, int childComponent)
{
    std::vector<int> result;
    Database* db = OpenDatabase();
    const Component* pc = db ? db->component(parentComponent) : nullptr;
    const BDObject* parent = pc ? db->object(*pc, parentIndex) : nullptr;
    const int k = db ? db->componentIndex(childComponent) : -1;
    if (!parent || k < 0)
        return result;
    const auto& list = db->store.objects[k];
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->GetParent() == parent)
            result.push_back(static_cast<int>(i));
    return result;
}

} // namespace

int BDX_GetNumChildren(int parentComponent, int parentIndex, int, int childComponent)
{
    return static_cast<int>(childIndexes(parentComponent, parentIndex, childComponent).size());
}

// Here n counts from 1: with children at positions 0 and 4, n = 2 returns 4. Values of n outside
// the list return -1.
int BDX_GetChildObjectIndex(int parentComponent, int parentIndex, int childComponent, int n)
{
    const auto list = childIndexes(parentComponent, parentIndex, childComponent);
    return n >= 1 && n <= static_cast<int>(list.size()) ? list[n - 1] : -1;
}

int BDX_GetCurrentObjectType(int component, int objectIndex)
{
    const BDObject* o = BDX_GetObject(component, nullptr, objectIndex, 0, 0);
    return o ? o->GetObjectType() : -1;
}

// Copies the values and their statuses only, so the target keeps its name and parent. Copied
// references point to the same objects as those of the source. Both must be of one component,
// because slot positions mean something only within it.
int BDX_CopyComponent(BDObject* target, const BDObject* source)
{
    if (!target || !source || target == source || target->GetComponentType() != source->GetComponentType())
        return 0;
    static_cast<Object*>(target)->slots = static_cast<const Object*>(source)->slots;
    return 1;
}

int BDX_GetDefaultComponentName(int component, std::string& name, int, int, int, int, int)
{
    Database* db = OpenDatabase();
    const Component* c = db ? db->component(component) : nullptr;
    if (!c)
        return 0;
    // Finds the lowest free number, so gaps are filled: with Zone 1 and Zone 3 present the result
    // is Zone 2 and the return value 2. The name is not reserved until an object is created with
    // it.
    for (int n = 1;; ++n) {
        const std::string candidate = c->name + " " + std::to_string(n);
        if (!BDX_GetObjectByName(component, nullptr, candidate.c_str(), 0, 0, 0)) {
            name = candidate;
            return n;
        }
    }
}

// ---------------------------------------------------------------- Lists

BDSymbolList* BDX_OverwriteSymbolList(long id, int clear)
{
    Database* db = OpenDatabase();
    Property* p = db ? db->property(id) : nullptr;
    if (!p || p->def.type != kSymbol)
        return nullptr;
    // With clear set the old choices are dropped and the caller starts from an empty list;
    // otherwise new lists are added after the existing ones.
    if (clear)
        p->symbols.lists.clear();
    return &p->symbols;
}

// The new list holds while the element dependencyID equals dependencyValue; an ID of 0 makes it
// unconditional. It starts empty and is filled through BDX_AddSymbol.
BDSymbolDepList* BDX_AddSymbolDepList(
    BDSymbolList* list, long dependencyID, float dependencyValue, float, long, float, int, int)
{
    if (!list)
        return nullptr;
    list->lists.push_back({dependencyID, dependencyValue, {}});
    return &list->lists.back();
}

// Values are not checked for duplicates. When one appears twice in a list, findSymbol shows the
// text added first.
int BDX_AddSymbol(BDSymbolDepList* list, long value, const char* text)
{
    if (!list || !text)
        return 0;
    list->entries.push_back({value, text});
    return 1;
}

// The output is emptied first, even when the call fails. A result of -1 means that the ID is no
// symbol property, while 0 means that no choices are in force for the object.
int BDX_GetSymbolEntries(long id, int objectIndex, std::vector<std::pair<long, std::string>>& out)
{
    out.clear();
    Database* db = OpenDatabase();
    Component* c = nullptr;
    Property* p = db ? db->property(id, &c) : nullptr;
    if (!p || !c || p->def.type != kSymbol)
        return -1;
    const Object* o = db->object(*c, objectIndex);
    // Entries of all lists in force are joined in list order, so an unconditional list and a
    // matching dependent one appear together.
    for (const auto& dep : p->symbols.lists)
        if (dependencyHolds(*db, dep, o))
            for (const auto& entry : dep.entries)
                out.emplace_back(entry.value, entry.text);
    return static_cast<int>(out.size());
}

// Replaces the property's choices by the matching files, numbered upwards in sorted order, and
// returns how many there are. Files a.txt and b.txt with firstValue 10 get values 10 and 11, and
// the result is 2.
int BDX_AddFilesToSymbolList(const char* pattern, const char* folder, long listID, long firstValue)
{
    BDSymbolList* list = BDX_OverwriteSymbolList(listID, 1);
    if (!list || !pattern)
        return 0;
    BDSymbolDepList* dep = BDX_AddSymbolDepList(list, 0, 0, 0, 0, 0, 0, 0);
    long value = firstValue;
    for (const auto& name : filesMatching(folder ? folder : "", pattern))
        BDX_AddSymbol(dep, value++, name.c_str());
    return static_cast<int>(value - firstValue);
}

int BDX_AddFileListDBIDEntry(
    long id1, int n1, long id2, int n2, const char* folder, const char* pattern, const char* leadingEntry)
{
    Database* db = OpenDatabase();
    if (!db || !db->property(id1) || !db->property(id2) || !pattern)
        return 0;
    // Recorded for text and symbol properties alike, with null folder or leading entry kept as
    // empty text.
    db->fileLists.push_back({id1, id2, n1, n2, folder ? folder : "", pattern, leadingEntry ? leadingEntry : ""});
    // A symbol property lists the files as its choices; a text property
    // keeps the file name itself and needs no list.
    if (Property* p = db->property(id2); p->def.type == kSymbol) {
        // Appended and not replaced, so one property can offer different folders for different
        // values n1 of the element id1.
        BDSymbolDepList* dep = BDX_AddSymbolDepList(&p->symbols, id1, static_cast<float>(n1), 0, 0, 0, 0, 0);
        long value = n2;
        // The leading entry takes the first value and shifts the files by one: with n2 = 0 it gets
        // 0 and the first file 1.
        if (leadingEntry && *leadingEntry)
            BDX_AddSymbol(dep, value++, leadingEntry);
        for (const auto& name : filesMatching(folder ? folder : "", pattern))
            BDX_AddSymbol(dep, value++, name.c_str());
    }
    return 1;
}

// Drops only the records. Choices already added to symbol properties stay there.
void BDX_ClearFileListDBIDEntries()
{
    if (Database* db = OpenDatabase())
        db->fileLists.clear();
}

// Renames repeated texts and returns the number of changes; the values of the entries stay as they
// are. Three entries called A become A, A (2) and A (3).
int BDX_CheckAndFixUserSymbolsWithDuplicateStrings()
{
    Database* db = OpenDatabase();
    if (!db)
        return 0;
    int fixes = 0;
    for (auto& c : db->components)
        for (auto& p : c.properties)
            for (auto& dep : p.symbols.lists) {
                // Starts anew for each list, so the same text may still appear in two different
                // lists of one property.
                std::map<std::string, int> seen;
                for (auto& e : dep.entries) {
                    // The reference survives the insertion further down, since adding to a
                    // std::map does not move its existing elements.
                    int& n = seen[e.text];
                    if (++n > 1) {
                        std::string text;
                        // Counting on until the text is unused matters when a list already holds
                        // such a name: A, A (2), A turns into A, A (2), A (3).
                        int k = n;
                        do
                            text = e.text + " (" + std::to_string(k++) + ")";
                        while (seen.contains(text));
                        seen[text] = 1;
                        e.text = text;
                        ++fixes;
                    }
                }
            }
    return fixes;
}

// ---------------------------------------------------------------- Checks and services

int BDX_WriteDuplicatePropertyNamesToFile(const char* path)
{
    // Returns the number of property names used more than once, 0 when there are none, and -1 when
    // the file cannot be written. A line reads like Area: Zone, Space, and the map puts the names
    // in order.
    Database* db = OpenDatabase();
    if (!db || !path)
        return 0;
    std::map<std::string, std::vector<std::string>> owners;
    for (const auto& c : db->components)
        for (const auto& p : c.properties)
            owners[p.def.name].push_back(c.name);
    std::string out;
    int count = 0;
    for (const auto& [name, comps] : owners) {
        if (comps.size() < 2)
            continue;
        ++count;
        out += name + ":";
        for (std::size_t i = 0; i < comps.size(); ++i)
            out += (i ? ", " : " ") + comps[i];
        out += "\n";
    }
    // No file is written in this case, and one left from an earlier run stays as it is.
    if (count == 0)
        return 0;
    try {
        talvane::common::WriteFileAtomically(path, out);
    } catch (const std::exception& e) {
        SetLastError(e.what());
        return -1;
    }
    return count;
}

int BDX_PerformErrorCheck(int, int, int, int)
{
    // Checks the integer and float elements of all objects against their limits and returns the
    // number of faults, without changing any value. Undefined elements are skipped because they
    // hold nothing to check.
    Database* db = OpenDatabase();
    if (!db)
        return 0;
    int faults = 0;
    std::string report;
    for (std::size_t k = 0; k < db->components.size(); ++k) {
        const Component& c = db->components[k];
        for (const auto& o : db->store.objects[k])
            for (const auto& p : c.properties) {
                if (p.def.type != kInteger && p.def.type != kFloat)
                    continue;
                for (int e = 0; e < p.def.count; ++e) {
                    const Slot& s = o->slots.get(p.firstSlot + e);
                    if (s.status == kStatusUndefined)
                        continue;
                    const double v = p.def.type == kFloat ? s.f : s.i;
                    std::string why;
                    // The ID of the element is the property's ID plus its number, as in
                    // idFromReference.
                    if (BDX_PerformRangeCheck(p.id + e, v, 0, 0, -1, 0, &why)) {
                        ++faults;
                        report += "Range error in '" + o->GetName() + "': " + why + "\n";
                    }
                }
            }
    }
    // The report goes out in one piece after the loops, and only when a log path is set; the count
    // is returned either way.
    if (!report.empty() && !db->logPath.empty())
        BDX_WriteLogFile(report.c_str(), nullptr, 0, 0);
    return faults;
}

// Kind 4 raises SIGFPE and other kinds raise SIGSEGV. Without a handler either signal ends the
// process.
void BDX_CrashTestFunction(int kind)
{
    // Raised rather than caused: the crash handler sees the same signals
    // without the program depending on undefined behaviour.
    std::raise(kind == 4 ? SIGFPE : SIGSEGV);
}

int BDX_PerformZoning(void*, long, long, long, long, long, long, int, long, long, long, int, int)
{
    return kGeometryNotAvailable;
}
int BDX_PositionSkylights(void*, void*, long, long, long, int, long, long) { return kGeometryNotAvailable; }
int BDX_ShiftSpacePolygons(void*, void*) { return kGeometryNotAvailable; }
int BDX_ArchiveComponents(const int*, int, int) { return 1; }

int BDX_ZoneByActivityAreaInputsOK(void*, std::string* error)
{
    if (error)
        *error = "Zoning by activity area is not available in this build.";
    return 1;
}

int BDX_InstallZoneByActivityAreaInputs(void*, std::string* error)
{
    return BDX_ZoneByActivityAreaInputsOK(nullptr, error);
}

// North is 0 and the numbers run counter-clockwise, so 270 degrees gives 4 and 90 degrees gives
// 12. A value that is not finite also returns 0, the same as north.
int BDX_AzimuthToOrientation(float degrees)
{
    if (!std::isfinite(degrees))
        return 0;
    // fmod keeps the sign of its argument, so -90 stays -90 and is lifted to 270 by the next step.
    double a = std::fmod(static_cast<double>(degrees), 360.0);
    if (a < 0)
        a += 360.0;
    // Sectors of 22.5 degrees centred on each direction, counted
    // counter-clockwise from north.
    return static_cast<int>(std::floor((360.0 - a) / 22.5 + 0.5)) % 16;
}
