// The project file (".qv2") and its log (".qvl"). README.md describes the
// format; in short:
//
//   TALVANE-PROJECT 17
//   OBJECT Project "Office" [PARENT "name"] [TYPE n]
//   Name 7 "Office"
//   Render3DObjtype[3] 7 5
//   END
//   ACTIVE Project 0
//   END-OF-FILE 1
//
// The reader builds the objects aside and swaps them in only when the whole
// file was read; the writer writes a temporary file and renames it.
#include "common/AtomicFile.h"
#include "platform/corvane32/Corvane32.h"
#include "platform/corvane32/Database.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

namespace fs = std::filesystem;
using namespace corvane;

namespace {

constexpr const char* kHeading = "TALVANE-PROJECT";

// Thrown by ProjectReader::fail() and caught in BDX_ReadProjectFile, which turns it into
// "path:line: reason". Throwing lets deeply nested parse steps give up without passing an error
// back through each caller.
struct ParseFailure
{
    int line;
    std::string reason;
};

// One line split into words and quoted texts.
struct Word
{
    std::string text;
    // Tells "7" from 7 and keeps an empty text "" visible as a word. value() relies on it to
    // refuse a quoted number or an unquoted text.
    bool quoted = false;
};

// Cuts a line at spaces and tabs. A quote opens a text only at the start of a word; inside an
// unquoted word it is an ordinary character. On false, error holds the reason and words may hold
// the part already split, so the caller must not use it.
bool splitLine(std::string_view line, std::vector<Word>& words, std::string& error)
{
    words.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        Word w;
        if (line[i] == '"') {
            w.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    w.text += c;
                    continue;
                }
                // A backslash as the line's last character leaves closed false, so the line is
                // refused below for its missing quote instead of being read past its end.
                if (i >= line.size())
                    break;
                c = line[i++];
                switch (c) {
                case 'n':
                    w.text += '\n';
                    break;
                case 'r':
                    w.text += '\r';
                    break;
                case 't':
                    w.text += '\t';
                    break;
                case 'x': {
                    long v = 0;
                    // Exactly two hex digits must follow, and the length is tested before either
                    // is looked at. The cast to unsigned char matters because isxdigit is
                    // undefined for negative values, which a plain char may hold for bytes above
                    // 127.
                    if (i + 2 > line.size() || !std::isxdigit(static_cast<unsigned char>(line[i])) ||
                        !std::isxdigit(static_cast<unsigned char>(line[i + 1]))) {
                        error = "bad \\x escape";
                        return false;
                    }
                    // For example \x41 gives 4 * 16 + 1 = 65, the letter A. Two digits reach at
                    // most 255, so the value fits one byte.
                    v = std::stol(std::string(line.substr(i, 2)), nullptr, 16);
                    w.text += static_cast<char>(v);
                    i += 2;
                    break;
                }
                case '"':
                case '\\':
                    w.text += c;
                    break;
                default:
                    error = std::string("unknown escape \\") + c;
                    return false;
                }
            }
            if (!closed) {
                error = "missing closing quote";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t')
                w.text += line[i++];
        }
        words.push_back(std::move(w));
    }
    return true;
}

// A reference met before its target may have been read. Names are looked up in resolve(), once all
// objects exist; the line number is kept so that a failure there still points at the right place.
// The object pointer stays good while the lists grow, because they hold unique_ptrs.
struct PendingRef
{
    int line;
    Object* object;
    int slot;
    short component;
    std::string name;
};

// The same delay for parents: an object's PARENT may stand further down the file than the object
// itself.
struct PendingParent
{
    int line;
    Object* object;
    short component;
    std::string name;
};

// A version-5 component name and where its values go.
struct OldComponent
{
    int number = 0;
    std::vector<std::string> targets;
};

// Builds a whole ObjectStore from a file's bytes without touching the database's own store. read()
// passes lines to statement(), which opens and closes objects and hands the rest to value();
// resolve() then links parents and references by name. An error leaves as ParseFailure, and the
// half-built store is dropped with the reader. Use one reader for one file: nothing resets its
// state.
class ProjectReader
{
public:
    ProjectReader(Database& db, std::string file, const BDXComponentRename* renames, const BDXPropertyMove* moves)
        : m_db(db), m_file(std::move(file)), m_renames(renames), m_moves(moves)
    {
        // The three tables run parallel to db.components, so one component index serves them all.
        // The component list must not change while the reader lives.
        m_store.objects.resize(db.components.size());
        m_store.active.assign(db.components.size(), -1);
        m_names.resize(db.components.size());
    }

    void read(std::string_view bytes)
    {
        // Must come before the next check, because back() on an empty view is undefined.
        if (bytes.empty())
            fail(1, "the file is empty");
        // A missing final line end is taken as a cut-off file. The check also guarantees that the
        // find() in the loop below meets a line end each time, so end needs no test there.
        if (bytes.back() != '\n')
            fail(lineCount(bytes), "the last line is truncated (no line end)");
        std::size_t pos = 0;
        int lineNo = 0;
        bool ended = false;
        std::vector<Word> words;
        while (pos < bytes.size()) {
            const auto end = bytes.find('\n', pos);
            std::string_view line = bytes.substr(pos, end - pos);
            pos = end + 1;
            ++lineNo;
            // Accepts files with Windows line ends: the file is read as binary, so the carriage
            // return is still there.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            // Stands before the blank and comment line tests, so even an empty line after
            // END-OF-FILE is refused.
            if (ended)
                fail(lineNo, "text after END-OF-FILE");
            // The heading is taken before comments are skipped, so nothing may come before it, not
            // even a # line.
            if (lineNo == 1) {
                heading(line);
                continue;
            }
            // A comment needs its # in the first column. After leading spaces it would be split
            // into words and treated as a statement.
            if (line.empty() || line[0] == '#')
                continue;
            std::string error;
            if (!splitLine(line, words, error))
                fail(lineNo, error);
            // The line held only spaces or tabs. statement() reads w[0] unchecked and needs at
            // least one word.
            if (words.empty())
                continue;
            ended = statement(lineNo, words);
        }
        if (m_object || m_oldObject)
            fail(lineNo, "the file ends inside an object (truncated)");
        if (!ended)
            fail(lineNo, "the file ends without END-OF-FILE (truncated)");
        resolve();
    }

    int version() const { return m_version; }
    ObjectStore& store() { return m_store; }

private:
    [[noreturn]] void fail(int line, const std::string& reason) { throw ParseFailure{line, reason}; }

    static int lineCount(std::string_view bytes)
    {
        // Called for text without a final line end, where the last line adds one to the count:
        // "a\nb" has one line end and two lines.
        return static_cast<int>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
    }

    void heading(std::string_view line)
    {
        std::vector<Word> words;
        std::string error;
        long v = 0;
        if (!splitLine(line, words, error) || words.size() != 2 || words[0].text != kHeading ||
            !ParseIntegerText(words[1].text, v))
            fail(1, "not a Talvane project file (the first line must be \"TALVANE-PROJECT <version>\")");
        if (v > kProjectFileVersion)
            fail(1,
                "file version " + std::to_string(v) + " is newer than this program reads (" +
                    std::to_string(kProjectFileVersion) + ")");
        if (v < kOldestProjectFileVersion)
            fail(1, "file version " + std::to_string(v) + " is too old");
        m_version = static_cast<int>(v);
    }

    // Returns true at END-OF-FILE.
    bool statement(int lineNo, const std::vector<Word>& w)
    {
        // Keywords are tested before property names, inside objects too, so a property called END
        // or ACTIVE could not be read.
        const std::string& key = w[0].text;
        if (key == "OBJECT") {
            if (m_object || m_oldObject)
                fail(lineNo, "OBJECT inside an object (END missing)");
            beginObject(lineNo, w);
            return false;
        }
        if (key == "END") {
            if (!m_object && !m_oldObject)
                fail(lineNo, "END without OBJECT");
            // Clears both kinds of open object. m_component keeps its old value, which does no
            // harm because value() uses it only while m_object is set.
            m_object = nullptr;
            m_oldObject = false;
            return false;
        }
        if (key == "ACTIVE") {
            long index = 0;
            if (m_object || m_oldObject)
                fail(lineNo, "ACTIVE inside an object");
            if (w.size() != 3 || !ParseIntegerText(w[2].text, index))
                fail(lineNo, "ACTIVE needs a component and an index");
            const auto it = m_db.componentByName.find(w[1].text);
            if (it == m_db.componentByName.end())
                fail(lineNo, "unknown component '" + w[1].text + "'");
            // The index is checked against the objects read so far, so ACTIVE must follow the
            // component's objects. With two objects read, -1, 0 and 1 pass and 2 fails.
            if (index < -1 || index >= static_cast<long>(m_store.objects[it->second].size()))
                fail(lineNo, "active index " + w[2].text + " is out of range");
            m_store.active[it->second] = static_cast<int>(index);
            return false;
        }
        if (key == "END-OF-FILE") {
            long n = 0;
            if (m_object || m_oldObject)
                fail(lineNo, "END-OF-FILE inside an object (truncated)");
            // The number counts OBJECT lines, those of version-5 components included, and not the
            // objects in the store, since several old objects can end up in one new object.
            if (w.size() != 2 || !ParseIntegerText(w[1].text, n) || n != m_objectCount)
                fail(lineNo,
                    "END-OF-FILE does not give the number of objects read (" + std::to_string(m_objectCount) + ")");
            return true;
        }
        if (!m_object && !m_oldObject)
            fail(lineNo, "a value outside an object: '" + key + "'");
        value(lineNo, w);
        return false;
    }

    void beginObject(int lineNo, const std::vector<Word>& w)
    {
        if (w.size() < 3 || !w[2].quoted || w[2].text.empty())
            fail(lineNo, "OBJECT needs a component and a quoted name");
        ++m_objectCount;
        const auto it = m_db.componentByName.find(w[1].text);
        if (it == m_db.componentByName.end()) {
            // A component the schema no longer has is accepted only in a version-5 file and only
            // when the rename table lists it. No object is made here; value() creates the targets
            // as values arrive.
            if (m_version == 5 && oldComponent(w[1].text)) {
                m_oldObject = true;
                m_oldName = w[1].text;
                m_oldObjectName = w[2].text;
                return;
            }
            fail(lineNo, "unknown component '" + w[1].text + "'");
        }
        const Component& c = m_db.components[it->second];
        auto& list = m_store.objects[it->second];
        // Tested before the object is added: with 32767 in the list, the next one is refused.
        if (list.size() >= kMaxObjectsPerComponent)
            fail(lineNo,
                "more than " + std::to_string(kMaxObjectsPerComponent) + " " + c.name +
                    " objects (a project holds at most that many of one component)");
        auto& names = m_names[it->second];
        // Names must be unique within a component because parents and references are stored by
        // name. Two components may share a name, as each has its own map.
        if (names.contains(w[2].text))
            fail(lineNo, "a second " + c.name + " named \"" + w[2].text + "\"");
        // Values not in the file are undefined, not defaulted: the file holds
        // every value the project had.
        auto o = std::make_unique<Object>();
        Access::setComponent(*o, c.id);
        Access::setName(*o, w[2].text);
        bool hasParent = false;
        for (std::size_t i = 3; i < w.size(); ++i) {
            long t = 0;
            // Each option takes two words, hence the extra ++i. PARENT on a component without a
            // parent class fails this test and ends in the error below.
            if (w[i].text == "PARENT" && i + 1 < w.size() && w[i + 1].quoted && c.parent) {
                m_parents.push_back({lineNo, o.get(), c.parent, w[i + 1].text});
                hasParent = true;
                ++i;
            } else if (w[i].text == "TYPE" && i + 1 < w.size() && ParseIntegerText(w[i + 1].text, t) && t >= 0 &&
                t <= 3) {
                Access::setObjectType(*o, static_cast<int>(t));
                ++i;
            } else {
                fail(lineNo, "unexpected '" + w[i].text + "' after the object's name");
            }
        }
        if (c.parent && !hasParent)
            fail(lineNo, c.name + " \"" + w[2].text + "\" needs a PARENT");
        m_component = &c;
        m_object = o.get();
        // The raw pointers are taken before the move below, which empties o. The list owns the
        // object; m_object and the name map only point to it.
        names.emplace(w[2].text, o.get());
        list.push_back(std::move(o));
    }

    // A value line: Property[i] status value.
    void value(int lineNo, const std::vector<Word>& w)
    {
        std::string name = w[0].text;
        long element = 0;
        // In "Render3DObjtype[3]" the bracket is at 15 and the length is 18, so the element text
        // is 18 - 15 - 2 = 1 character from position 16: "3". Without brackets the element stays
        // 0.
        if (const auto open = name.find('['); open != std::string::npos) {
            if (name.back() != ']' || !ParseIntegerText(name.substr(open + 1, name.size() - open - 2), element) ||
                element < 0)
                fail(lineNo, "bad element in '" + name + "'");
            name = name.substr(0, open);
        }
        long status = 0;
        if (w.size() != 3 || !ParseIntegerText(w[1].text, status) || status < 0 || status > 8)
            fail(lineNo, "a value line is: property, status (0-8), value");
        const Component* c = m_component;
        Object* o = m_object;
        std::string propName = name;
        // m_object is null for an old object, so both c and o must be replaced before they are
        // used.
        if (m_oldObject) {
            // Version 5: the value moves to its new component (or is dropped).
            std::string targetComponent;
            if (!moveTarget(name, targetComponent, propName))
                return;
            // at() cannot fail here: moveTarget() returns true only for a component it found in
            // the same map.
            c = &m_db.components[m_db.componentByName.at(targetComponent)];
            o = convertedObject(*c);
        }
        const auto it = c->propertyByName.find(propName);
        if (it == c->propertyByName.end()) {
            if (m_oldObject)
                return; // a property the new component no longer has
            fail(lineNo, "unknown property '" + name + "' of " + c->name);
        }
        const Property& p = c->properties[it->second];
        // Also guards the slot arithmetic: an element past the count would fall on the slots of
        // another property.
        if (element >= p.def.count)
            fail(lineNo,
                "element " + std::to_string(element) + " is beyond " + c->name + ":" + p.def.name + " (" +
                    std::to_string(p.def.count) + " elements)");
        // An element's slot is the property's first slot plus its number: first slot 40 and
        // element 3 give slot 43. A repeated line overwrites the earlier value.
        Slot& slot = o->slots.set(p.firstSlot + static_cast<int>(element));
        const Word& v = w[2];
        long i = 0;
        float f = 0;
        switch (p.def.type) {
        case kInteger:
        case kSymbol:
            // long may be wider than 32 bits, so the range is tested before the cast. The lower
            // bound is written as a subtraction because 2147483648 does not fit a 32-bit long.
            if (v.quoted || !ParseIntegerText(v.text, i) || i < -2147483647L - 1 || i > 2147483647L)
                fail(lineNo, "an integer is expected for " + c->name + ":" + p.def.name + ", not '" + v.text + "'");
            slot.i = static_cast<std::int32_t>(i);
            // The float copy is approximate for large numbers: 16777217 becomes 16777216. The
            // writer uses i, so the exact value survives saving.
            slot.f = static_cast<float>(i);
            break;
        case kFloat:
            if (v.quoted || !ParseFloatText(v.text, f))
                fail(lineNo, "a number is expected for " + c->name + ":" + p.def.name + ", not '" + v.text + "'");
            slot.f = f;
            break;
        case kText:
            if (!v.quoted)
                fail(lineNo, "a quoted text is expected for " + c->name + ":" + p.def.name);
            slot.s = v.text;
            break;
        case kObjectRef:
            if (!v.quoted)
                fail(lineNo, "a quoted object name is expected for " + c->name + ":" + p.def.name);
            // An empty name is how projectText() writes a null reference, so there is nothing to
            // look up. Other names wait for resolve().
            if (!v.text.empty())
                m_refs.push_back({lineNo, o, p.firstSlot + static_cast<int>(element), p.refComponent, v.text});
            break;
        }
        slot.status = static_cast<std::uint8_t>(status);
    }

    // Null for an unknown component as well as for an unknown name. resolve() turns null into a
    // failure, while convertedObject() carries on without a parent.
    BDObject* find(short component, const std::string& name)
    {
        const int k = m_db.componentIndex(component);
        if (k < 0)
            return nullptr;
        const auto it = m_names[k].find(name);
        return it == m_names[k].end() ? nullptr : it->second;
    }

    // Runs once, after the last line. All parents are set before the loop check starts, because
    // the walks follow GetParent() and would miss links not yet made.
    void resolve()
    {
        for (const auto& p : m_parents) {
            BDObject* parent = find(p.component, p.name);
            if (!parent)
                fail(p.line, "the parent \"" + p.name + "\" is not in the file");
            Access::setParent(*p.object, parent);
        }
        // Parents that lead back to the object (a component may be its own
        // parent class) would make every walk up or down the family endless.
        // Each walk up marks what it passes with its own number: meeting its
        // own mark is a loop, meeting an earlier walk's is known to end.
        std::unordered_map<const BDObject*, std::size_t> walked;
        walked.reserve(m_parents.size());
        // With A under B and B under A, walk 1 marks A and B, then meets A with its own mark and
        // fails. With A under B under C, walk 1 marks all three; walk 2 starts at B, finds mark 1
        // and stops. An object is marked once, so the work grows with the number of objects, not
        // with the depth of each family.
        for (std::size_t n = 0; n < m_parents.size(); ++n) {
            const auto& p = m_parents[n];
            for (const BDObject* up = p.object; up; up = up->GetParent()) {
                const auto [it, fresh] = walked.try_emplace(up, n + 1);
                if (fresh)
                    continue;
                if (it->second == n + 1)
                    fail(p.line, "the parent \"" + p.name + "\" is one of the object's own children");
                break;
            }
        }
        // References, unlike parents, may form circles; they are only required to exist.
        for (const auto& r : m_refs) {
            BDObject* target = find(r.component, r.name);
            if (!target)
                fail(r.line, "the referenced object \"" + r.name + "\" is not in the file");
            r.object->slots.set(r.slot).ref = target;
        }
        // A component with objects but no ACTIVE line, or with ACTIVE -1, gets its first object.
        // projectText() depends on this when it leaves out index 0.
        for (std::size_t k = 0; k < m_store.objects.size(); ++k)
            if (m_store.active[k] < 0 && !m_store.objects[k].empty())
                m_store.active[k] = 0;
    }

    bool oldComponent(const std::string& name)
    {
        // The table ends at an entry whose version is 0, and a null table counts as empty. The
        // move table is walked the same way.
        for (const BDXComponentRename* r = m_renames; r && r->version; ++r)
            if (r->version == 5 && r->oldName && name == r->oldName)
                return true;
        return false;
    }

    int oldNumber() const
    {
        for (const BDXComponentRename* r = m_renames; r && r->version; ++r)
            if (r->oldName && m_oldName == r->oldName)
                return r->oldNumber;
        return 0;
    }

    // Where a version-5 property goes; false when it is dropped.
    bool moveTarget(const std::string& property, std::string& component, std::string& newName)
    {
        const int number = oldNumber();
        const BDXPropertyMove* fallback = nullptr;
        for (const BDXPropertyMove* m = m_moves; m && m->version; ++m) {
            if (m->version != 5 || m->oldNumber != number)
                continue;
            // An entry without an old property name is the catch-all for its component, and the
            // first one wins. It is kept aside because an entry naming the property may still
            // follow and takes precedence.
            if (!m->oldProperty || !*m->oldProperty) {
                if (!fallback)
                    fallback = m;
                continue;
            }
            if (property == m->oldProperty) {
                // A named entry without a flag or a usable target drops the value at once and does
                // not fall back to the catch-all. So with a catch-all to one component and an
                // unflagged entry for X, X is dropped and Y moves under its own name.
                if (!m->flag || !m->targetComponent || !m_db.componentByName.contains(m->targetComponent))
                    return false;
                component = m->targetComponent;
                newName = m->newProperty && *m->newProperty ? m->newProperty : property;
                return true;
            }
        }
        if (!fallback || !fallback->flag || !fallback->targetComponent ||
            !m_db.componentByName.contains(fallback->targetComponent))
            return false;
        component = fallback->targetComponent;
        newName = property;
        return true;
    }

    // The object a version-5 value lands in: the component's first object,
    // made (named after the old object) when there is none.
    Object* convertedObject(const Component& c)
    {
        const int k = m_db.componentIndex(c.id);
        auto& list = m_store.objects[k];
        // Later old objects that move to the same component write into this same object, the last
        // value winning. Unlike objects made in beginObject(), it starts with the component's
        // defaults, so elements the old file lacks still have values.
        if (list.empty()) {
            BDObject* parent = c.parent ? find(c.parent, m_oldObjectName) : nullptr;
            auto o = m_db.makeObject(c, m_oldObjectName, parent);
            // Registered like an object read from the file, so that references and parents can
            // find it by name.
            m_names[k].emplace(m_oldObjectName, o.get());
            list.push_back(std::move(o));
        }
        return list.front().get();
    }

    Database& m_db;
    std::string m_file;
    const BDXComponentRename* m_renames;
    const BDXPropertyMove* m_moves;
    ObjectStore m_store;
    int m_version = 0;
    long m_objectCount = 0;
    // Points into m_db.components and describes m_object.
    const Component* m_component = nullptr;
    // Set between OBJECT and END for a known component, null otherwise. It and m_oldObject are
    // never set together.
    Object* m_object = nullptr;
    bool m_oldObject = false;
    std::string m_oldName, m_oldObjectName;
    std::vector<PendingRef> m_refs;
    std::vector<PendingParent> m_parents;
    // The objects read so far by name, one index per component.
    std::vector<std::unordered_map<std::string, Object*>> m_names;
};

// 24 characters are enough: the longest 64-bit number, -9223372036854775808, takes 20 and no
// terminator is written. to_chars therefore cannot run out of room, and ec needs no test.
void appendNumber(std::string& out, long v)
{
    char buf[24];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

// Writes objects in store order, so an object keeps its index when the file is read back and the
// ACTIVE lines still fit. What is written here must stay readable by ProjectReader.
std::string projectText(const Database& db)
{
    std::string out;
    // Reserves 1,048,576 bytes up front to save repeated regrowth; longer texts still grow as
    // needed.
    out.reserve(1 << 20);
    out += kHeading;
    out += ' ';
    appendNumber(out, kProjectFileVersion);
    out += "\n# Talvane project (building database). Values: property[element] status value.\n";
    out += "# Secret values (passwords) are never stored in this file.\n";
    long count = 0;
    for (std::size_t k = 0; k < db.components.size(); ++k) {
        const Component& c = db.components[k];
        for (const auto& o : db.store.objects[k]) {
            ++count;
            out += "OBJECT ";
            out += c.name;
            out += ' ';
            out += QuoteText(o->GetName());
            if (o->GetParent()) {
                out += " PARENT ";
                out += QuoteText(o->GetParent()->GetName());
            }
            if (o->GetObjectType()) {
                out += " TYPE ";
                appendNumber(out, o->GetObjectType());
            }
            out += '\n';
            for (const auto& p : c.properties) {
                // Skipped elements have no line at all, so after reading the file back they are
                // undefined unless something else sets them.
                if (p.def.secret)
                    continue;
                for (int e = 0; e < p.def.count; ++e) {
                    const Slot& s = o->slots.get(p.firstSlot + e);
                    // Leaving these out loses nothing, because an element without a line reads as
                    // undefined again.
                    if (s.status == kStatusUndefined)
                        continue;
                    out += p.def.name;
                    // A single-element property is written without brackets, which value() reads
                    // as element 0.
                    if (p.def.count > 1) {
                        out += '[';
                        appendNumber(out, e);
                        out += ']';
                    }
                    out += ' ';
                    // The status is an 8-bit type; appended straight to the string it would become
                    // one raw character instead of digits.
                    appendNumber(out, s.status);
                    out += ' ';
                    switch (p.def.type) {
                    case kInteger:
                    case kSymbol:
                        appendNumber(out, s.i);
                        break;
                    case kFloat:
                        out += FloatText(s.f);
                        break;
                    case kText:
                        out += QuoteText(s.s);
                        break;
                    case kObjectRef:
                        out += QuoteText(s.ref ? s.ref->GetName() : std::string());
                        break;
                    }
                    out += '\n';
                }
            }
            out += "END\n";
        }
    }
    // Follows all objects because the reader checks the index against those already read. Index 0
    // needs no line, as resolve() chooses it by default.
    for (std::size_t k = 0; k < db.components.size(); ++k)
        if (db.store.active[k] > 0) {
            out += "ACTIVE ";
            out += db.components[k].name;
            out += ' ';
            appendNumber(out, db.store.active[k]);
            out += '\n';
        }
    out += "END-OF-FILE ";
    appendNumber(out, count);
    out += '\n';
    return out;
}

// Lists file properties whose file is not found, in component, object, property and element order,
// until maxMissing are found. Each output array may be null; those given need room for maxMissing
// entries.
void reportMissingFiles(
    Database& db, const fs::path& projectFolder, int maxMissing, long* ids, int* indexes, std::string* names)
{
    int n = 0;
    // Unused places keep ID 0, index -1 and an empty name, which lets the caller see where the
    // list ends.
    for (int i = 0; i < maxMissing; ++i) {
        if (ids)
            ids[i] = 0;
        if (indexes)
            indexes[i] = -1;
        if (names)
            names[i].clear();
    }
    for (std::size_t k = 0; k < db.components.size(); ++k) {
        const Component& c = db.components[k];
        const auto& list = db.store.objects[k];
        for (std::size_t oi = 0; oi < list.size(); ++oi)
            for (const auto& p : c.properties) {
                if (!p.def.file || p.def.type != kText)
                    continue;
                // The bound on n stands in the innermost loop, so once the arrays are full the
                // outer loops run on without writing.
                for (int e = 0; e < p.def.count && n < maxMissing; ++e) {
                    const Slot& s = list[oi]->slots.get(p.firstSlot + e);
                    if (s.status == kStatusUndefined || s.s.empty())
                        continue;
                    fs::path f(s.s);
                    // A relative path is taken from the project's folder, not the program's
                    // current folder, so a project can move together with its files.
                    if (f.is_relative())
                        f = projectFolder / f;
                    // The error_code form keeps a failed file query from throwing out of the read.
                    std::error_code ec;
                    if (fs::exists(f, ec))
                        continue;
                    // Element IDs follow on from the property's ID: ID 500 and element 2 give 502.
                    if (ids)
                        ids[n] = p.id + e;
                    if (indexes)
                        indexes[n] = static_cast<int>(oi);
                    if (names)
                        names[n] = s.s;
                    ++n;
                }
            }
    }
}

} // namespace

// Reads the file into memory, parses it aside and then replaces the open database's store. The
// early returns for a closed database, an unreadable file or a parse failure come before the first
// change, so the previous project stays in place. Pointers to its objects become invalid once the
// read succeeds.
bool BDX_ReadProjectFile(const char* path, int, int, int, const char* logExtension, int, long versionID, int maxMissing,
    long* missingIDs, int, const BDXComponentRename* renames, const BDXPropertyMove* moves, int,
    int* missingObjectIndexes, std::string* missingNames)
{
    Database* db = OpenDatabase();
    if (!db || !path) {
        SetLastError("The building database is not open.");
        return false;
    }
    std::string bytes;
    {
        // Binary mode leaves the bytes as they are; the reader strips carriage returns itself.
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            SetLastError(std::string(path) + ": cannot open the project file.");
            return false;
        }
        std::ostringstream s;
        s << in.rdbuf();
        bytes = s.str();
    }
    ProjectReader reader(*db, path, renames, moves);
    try {
        reader.read(bytes);
    } catch (const ParseFailure& f) {
        SetLastError(std::string(path) + ":" + std::to_string(f.line) + ": " + f.reason);
        return false;
    }
    db->store = std::move(reader.store());
    // Comes after the swap because it works on the store just read, not on the old one.
    db->createInitialObjects(db->store);
    if (versionID > 0) {
        int stored = 0;
        // The file's version number is stored only when this call returns false; otherwise the
        // value is left alone.
        if (!BDX_SetDataInteger(versionID, &stored, 0, -1, -1, nullptr, 0)) {
            const int v = reader.version();
            BDX_SetBDData(versionID, kInteger, &v, 0, -1, kStatusUser, 0, 1, nullptr);
        }
    }
    // The log sits beside the project: "house.qv2" gives "house.qvl" unless the caller names
    // another extension.
    db->logPath = fs::path(path).replace_extension(logExtension && *logExtension ? logExtension : ".qvl").string();
    // At most 100 entries are reported, however large maxMissing is.
    if (maxMissing > 0)
        reportMissingFiles(*db, fs::path(path).parent_path(), std::min(maxMissing, 100), missingIDs,
            missingObjectIndexes, missingNames);
    SetLastError({});
    return true;
}

bool BDX_WriteProjectFile(const char* path, int, int, int, int)
{
    Database* db = OpenDatabase();
    if (!db || !path || !*path) {
        SetLastError("The building database is not open.");
        return false;
    }
    // The text is built inside the try as well, so running out of memory there is reported as a
    // failed write too.
    try {
        talvane::common::WriteFileAtomically(path, projectText(*db));
    } catch (const std::exception& e) {
        SetLastError(std::string(path) + ": the project file was not written: " + e.what());
        return false;
    }
    // A log path set by an earlier read or write is kept, so saving under a new name does not move
    // the log.
    if (db->logPath.empty())
        db->logPath = fs::path(path).replace_extension(".qvl").string();
    SetLastError({});
    return true;
}

// Appends by reading the whole log and writing it anew, so the cost of a call grows with the log.
// Returns 1 on success and 0 otherwise; a missing target or null text returns 0 without setting an
// error text.
int BDX_WriteLogFile(const char* text, const char* logPath, int, int)
{
    Database* db = OpenDatabase();
    // An explicit path takes precedence and works even with no open database.
    std::string target = logPath && *logPath ? logPath : (db ? db->logPath : std::string());
    if (target.empty() || !text)
        return 0;
    // The inner block closes the input file before the log is replaced; Windows may refuse to
    // replace a file that is still open.
    std::string old;
    {
        std::ifstream in(target, std::ios::binary);
        if (in) {
            std::ostringstream s;
            s << in.rdbuf();
            old = s.str();
        }
    }
    old += text;
    // Ends the entry with a line end so that the next one starts on its own line. The empty() test
    // protects back() when both the log and the text are empty.
    if (old.empty() || old.back() != '\n')
        old += '\n';
    try {
        talvane::common::WriteFileAtomically(target, old);
    } catch (const std::exception& e) {
        SetLastError(target + ": the log was not written: " + e.what());
        return 0;
    }
    return 1;
}
