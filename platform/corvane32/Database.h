// The building database's inner model, shared by the value calls and the
// project file reader and writer. Private to the library.
#pragma once

#include "platform/corvane32/Corvane32.h"
#include "platform/corvane32/Schema.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace corvane {

// One element's value and status. Integer and symbol values use i, floats
// f, text s, object references ref.
struct Slot
{
    std::uint8_t status = kStatusUndefined;
    std::int32_t i = 0;
    float f = 0;
    std::string s;
    BDObject* ref = nullptr;
};

// An object's elements by slot number. Only the elements that were given a
// value or status are stored, so an object costs what its file or its
// defaults put in it, not its component's full width (up to some 1,800
// elements). An element never given one reads as undefined.
class SlotTable
{
public:
    // The element to read; a shared undefined slot when it holds nothing.
    const Slot& get(int slot) const
    {
        const auto it = m_slots.find(slot);
        return it == m_slots.end() ? undefinedSlot() : it->second;
    }
    // The element to write, made undefined when it held nothing. Its address
    // stays valid while the object lives.
    Slot& set(int slot) { return m_slots[slot]; }
    // The stored element, or null when it holds nothing.
    Slot* find(int slot)
    {
        const auto it = m_slots.find(slot);
        return it == m_slots.end() ? nullptr : &it->second;
    }
    std::map<int, Slot>& stored() { return m_slots; }

private:
    static const Slot& undefinedSlot()
    {
        static const Slot undefined;
        return undefined;
    }
    std::map<int, Slot> m_slots;
};

class Object : public BDObject
{
public:
    SlotTable slots;
};

struct Access
{
    static void setComponent(BDObject& o, short c) { o.m_component = c; }
    static void setName(BDObject& o, std::string name) { o.m_name = std::move(name); }
    static void setParent(BDObject& o, BDObject* p) { o.m_parent = p; }
    static void setObjectType(BDObject& o, int t) { o.m_objectType = t; }
};

} // namespace corvane

struct corvane::BDSymbolDepList
{
    long dependencyID = 0;
    float dependencyValue = 0;
    std::vector<SymbolEntry> entries;
};

struct corvane::BDSymbolList
{
    std::deque<BDSymbolDepList> lists; // stable addresses
};

namespace corvane {

struct Property
{
    PropertyDef def;
    int number = 0; // 1-based position in the component
    long id = 0; // ID of element 0
    int firstSlot = 0;
    short refComponent = 0;
    BDPropertyType type;
    std::vector<Slot> defaults; // one per element
    BDSymbolList symbols;
};

struct Component
{
    short id = 0;
    std::string name;
    int topicHelpID = 0;
    bool provisional = false;
    short parent = 0;
    std::vector<Property> properties;
    std::unordered_map<std::string, int> propertyByName; // index into properties
    int slotCount = 0;
};

// The most objects one component holds: object indexes are 16-bit numbers
// in the program's calls. A project file with more is refused.
constexpr std::size_t kMaxObjectsPerComponent = 32767;

// The objects of every component with their active indexes: what a project
// read builds aside and swaps in whole.
struct ObjectStore
{
    std::vector<std::vector<std::unique_ptr<Object>>> objects; // by component index
    std::vector<int> active; // by component index, -1 none
};

struct FileListEntry
{
    long id1 = 0, id2 = 0;
    int n1 = 0, n2 = 0;
    std::string folder, pattern, leading;
};

struct Database
{
    Schema schema;
    std::string file;
    std::vector<Component> components;
    std::unordered_map<std::string, int> componentByName; // index into components
    std::vector<int> componentIndexByID; // -1 for an ID not in use
    ObjectStore store;
    std::string logPath; // the open project's log
    std::vector<FileListEntry> fileLists;

    Component* component(long componentID);
    int componentIndex(long componentID) const;
    // The property of an ID and its element; null for an invalid ID.
    Property* property(long id, Component** owner = nullptr, int* element = nullptr);
    // The object of a component by index (-1 the active one); null when none.
    Object* object(const Component& c, int index);
    Object* object(const Component& c, int index, ObjectStore& store);
    // A new object with its defaults, not yet placed in a store.
    std::unique_ptr<Object> makeObject(const Component& c, const std::string& name, BDObject* parent) const;
    int indexOf(const Component& c, const BDObject* o, const ObjectStore& store) const;
    std::string uniqueName(const Component& c, const std::string& wanted, const ObjectStore& store) const;
    void createInitialObjects(ObjectStore& store) const;
};

// The open database, or null before BDX_InitCorvane.
Database* OpenDatabase();
void SetLastError(std::string text);

// Value texts of the project file and the user defaults.
std::string FloatText(float f);
std::string QuoteText(std::string_view text);

} // namespace corvane
