// Geometry blocks of floors, spaces, walls, shades, windows and doors, and
// the rules that say which changes need the geometry recalculated or the
// views refreshed.
//
// A component's geometry slots are the first words after its three value
// arrays: each holds the position of a block (a count, then x, y, z floats
// per point), 0 while the processor has computed none.
#include "bdl/BDLKeys.h"
#include "modax/Library.h"
#include "modax/Modax32.h"
#include "modax/ModaxContext.h"
#include "platform/tamsel32/Tamsel32.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using modax::tables;
using modax::Word;

// The type numbers callers pass are positions in kTypes, 0 to 19. walk() refuses numbers outside
// this range.
constexpr int kGeometryTypes = 20;
constexpr int kSpaceCommand = bdl::Cmd::SPACE;
// Differs from 0, which marks a keyword name that was not found. A rule for a whole command
// therefore counts as resolved.
constexpr int kAllKeywords = -1;
// A space keeps its two LRP blocks in this slot and the next one, 8 and 9.
constexpr int kFirstLrpSlot = 8;

enum Compare { kEq, kGt, kLt, kGe, kLe };

// Selects components of one command, by comparing a keyword's value if one is named, and says
// which geometry slot of these components to use.
struct FilterDef
{
    const char* command;
    const char* keyword; // null: none
    Compare compare;
    float value;
    int slot;
};

// Each geometry type: its filter entries (one or two).
struct TypeDef
{
    FilterDef entries[2];
    int count;
};

// The order is part of the interface: inserting a row would renumber the types for callers, and
// walk() tests types 0, 2 and 3 by number. Type 4 takes exterior walls with SURFACE-TYPE of 3 or
// more. Type 12 has two entries, so it lists the windows first with slot 0 and then again with
// slot 1.
constexpr TypeDef kTypes[kGeometryTypes] = {
    {{{"FLOOR", nullptr, kEq, 0, 0}}, 1},
    {{{"SPACE", nullptr, kEq, 0, 0}}, 1},
    {{{"BUILDING-SHADE", nullptr, kEq, 0, 0}}, 1},
    {{{"FIXED-SHADE", nullptr, kEq, 0, 0}}, 1},
    {{{"EXTERIOR-WALL", "SURFACE-TYPE", kGe, 3, 0}}, 1},
    {{{"INTERIOR-WALL", "SURFACE-TYPE", kGe, 3, 0}}, 1},
    {{{"UNDERGROUND-WALL", "SURFACE-TYPE", kGe, 3, 0}}, 1},
    {{{"EXTERIOR-WALL", "SURFACE-TYPE", kEq, 1, 0}}, 1},
    {{{"INTERIOR-WALL", "SURFACE-TYPE", kEq, 1, 0}}, 1},
    {{{"EXTERIOR-WALL", "SURFACE-TYPE", kEq, 2, 0}}, 1},
    {{{"INTERIOR-WALL", "SURFACE-TYPE", kEq, 2, 0}}, 1},
    {{{"UNDERGROUND-WALL", "SURFACE-TYPE", kEq, 2, 0}}, 1},
    {{{"WINDOW", nullptr, kEq, 0, 0}, {"WINDOW", nullptr, kEq, 0, 1}}, 2},
    {{{"DOOR", nullptr, kEq, 0, 0}, {"DOOR", nullptr, kEq, 0, 1}}, 2},
    {{{"WINDOW", "OVERHANG-D", kGt, 0, 2}}, 1},
    {{{"WINDOW", "LEFT-FIN-D", kGt, 0, 3}, {"WINDOW", "RIGHT-FIN-D", kGt, 0, 4}}, 2},
    {{{"DOOR", "OVERHANG-D", kGt, 0, 2}}, 1},
    {{{"DOOR", "LEFT-FIN-D", kGt, 0, 3}, {"DOOR", "RIGHT-FIN-D", kGt, 0, 4}}, 2},
    {{{"WINDOW", "OVERHANG-D", kGt, 0, 5}}, 1},
    {{{"DOOR", "OVERHANG-D", kGt, 0, 5}}, 1},
};

struct RuleDef
{
    int command;
    const char* keyword; // null: every keyword of the command
};

constexpr const char* kWallKeys[] = {
    "X", "Y", "Z", "HEIGHT", "WIDTH", "AZIMUTH", "TILT", "LOCATION", "SURFACE-TYPE", "POLYGON", "PARENT"};
constexpr const char* kOpeningKeys[] = {"X", "Y", "HEIGHT", "WIDTH", "SETBACK", "OVERHANG-A", "OVERHANG-B",
    "OVERHANG-W", "OVERHANG-D", "OVERHANG-ANGLE", "LEFT-FIN-A", "LEFT-FIN-B", "LEFT-FIN-H", "LEFT-FIN-D", "RIGHT-FIN-A",
    "RIGHT-FIN-B", "RIGHT-FIN-H", "RIGHT-FIN-D", "PARENT"};

// Commands are given by index and keywords by name; resolveRules() turns the names into indices.
// The rule for command 40 has no keyword, so a change to any of its keywords asks for a
// recalculation.
std::vector<RuleDef> recalcRules()
{
    std::vector<RuleDef> rules;
    for (const char* k : {"X", "Y", "Z", "HEIGHT", "WIDTH", "AZIMUTH", "TILT"})
        rules.push_back({5, k});
    for (const char* k : {"ZONE-TYPE", "X", "Y", "Z", "AZIMUTH", "SHAPE", "WIDTH", "DEPTH", "POLYGON", "PARENT"})
        rules.push_back({8, k});
    for (const int c : {10, 13, 14})
        for (const char* k : kWallKeys)
            rules.push_back({c, k});
    for (const int c : {12, 33})
        for (const char* k : kOpeningKeys)
            rules.push_back({c, k});
    for (const char* k : {"X-REF", "Y-REF", "Z-REF", "HEIGHT", "WIDTH", "AZIMUTH", "TILT"})
        rules.push_back({38, k});
    rules.push_back({40, nullptr});
    for (const char* k : {"X", "Y", "Z", "AZIMUTH", "POLYGON"})
        rules.push_back({41, k});
    for (const char* k : {"AZIMUTH", "X-REF", "Y-REF"})
        rules.push_back({42, k});
    return rules;
}

const std::vector<RuleDef> kRefreshRules = {{8, "ZONE-TYPE"}};
const std::vector<RuleDef> kDaylightRules = {
    {8, "DAYLIGHTING"}, {8, "LIGHT-REF-POINT1"}, {8, "LIGHT-REF-POINT2"}, {8, "VIEW-AZIMUTH"}};

// Compares exactly, including case, and returns 0 if no command fits. It unpacks names one by one,
// which is why geometry() keeps the results instead of asking at every query.
int commandNamed(const std::string& name)
{
    const auto& t = tables();
    for (int c = 1; c <= t.commandCount(); ++c)
        if (modax::unpackName(t.command(c).name()) == name)
            return c;
    return 0;
}

// A keyword of the command by name (any of its keyword sets); PARENT is the
// pseudo-keyword. 0 when the command has none of that name.
int keywordNamed(int command, const std::string& name)
{
    return name == "PARENT" ? kModaxParentKeyword : tables().keywordNamed(command, name);
}

struct Resolved
{
    int command = 0;
    int keyword = 0; // 0: no filter
    int slot = 0;
    FilterDef def{};
};

struct ResolvedRule
{
    int command;
    int keyword; // kAllKeywords for every keyword; 0 while unresolved
};

// The names of kTypes and of the rule lists, resolved against one set of tables. It is kept in the
// context between calls and filled by geometry().
struct GeometryState
{
    const void* tables = nullptr; // the block the names were resolved in
    bool complete = false;
    std::vector<Resolved> types[kGeometryTypes];
    std::vector<ResolvedRule> recalc, refresh, daylight;
};

std::vector<ResolvedRule> resolveRules(const std::vector<RuleDef>& defs, bool& complete)
{
    std::vector<ResolvedRule> out;
    for (const auto& d : defs) {
        const int k = d.keyword ? keywordNamed(d.command, d.keyword) : kAllKeywords;
        // Once false, complete stays false. The unresolved rule is kept with keyword 0, which
        // inRules() does not match.
        complete = complete && k != 0;
        out.push_back({d.command, k});
    }
    return out;
}

// The names are resolved at the first query and again until all are found.
const GeometryState& geometry()
{
    auto& slot = modax::context().geometry;
    if (!slot)
        slot = std::make_shared<GeometryState>();
    GeometryState& s = *static_cast<GeometryState*>(slot.get());
    // A different block address means other tables, where the same names may have other indices,
    // so everything is resolved again.
    if (s.complete && s.tables == tables().block())
        return s;
    // The old state must be emptied first, because the loop below appends to the type lists and
    // would otherwise leave stale entries in front.
    s = GeometryState{};
    s.tables = tables().block();
    bool complete = tables().valid();
    for (int type = 0; type < kGeometryTypes; ++type) {
        for (int i = 0; i < kTypes[type].count; ++i) {
            const FilterDef& f = kTypes[type].entries[i];
            Resolved r{commandNamed(f.command), 0, f.slot, f};
            if (f.keyword)
                r.keyword = keywordNamed(r.command, f.keyword);
            complete = complete && r.command > 0 && (!f.keyword || r.keyword > 0);
            s.types[type].push_back(r);
        }
    }
    s.recalc = resolveRules(recalcRules(), complete);
    s.refresh = resolveRules(kRefreshRules, complete);
    s.daylight = resolveRules(kDaylightRules, complete);
    // The state is returned even when names are missing. walk() then lists no objects, while the
    // rule queries still answer from the names that were found.
    s.complete = complete;
    return s;
}

bool passes(const Resolved& r, int ref)
{
    if (r.keyword == 0)
        return true;
    const auto& t = tables();
    const auto key = t.keyword(r.keyword);
    Word w = 0;
    // A value that is not set, a marker or a text cannot be compared and fails the filter. A
    // component without OVERHANG-D thus has no overhang object.
    if (t.read(r.command, r.keyword, ref, 0, w) == 0 || t.isMarker(w) || key.valueType() == 4)
        return false;
    float v = 0;
    const int type = key.valueType();
    // A symbolic value is compared by its ordinal and not by its symbol index: a symbol of ordinal
    // 3 passes "kGe 3". An invalid symbol counts as 0. Other values are compared as floats, so 0.5
    // passes "kGt 0" and 0 does not.
    if (modax::isSymbolicType(type)) {
        const auto sym = t.symbol(w);
        v = sym.valid() ? static_cast<float>(sym.ordinal()) : 0.0f;
    } else {
        v = modax::asFloat(w);
    }
    switch (r.def.compare) {
    case kEq:
        return v == r.def.value;
    case kGt:
        return v > r.def.value;
    case kLt:
        return v < r.def.value;
    case kGe:
        return v >= r.def.value;
    case kLe:
        return v <= r.def.value;
    }
    return false;
}

struct Object
{
    int reference;
    int slot;
    bool flagged; // a component whose error flag ended the walk
};

// The objects of a geometry type, in entry, command and reference order.
std::vector<Object> walk(int type)
{
    std::vector<Object> out;
    if (type < 0 || type >= kGeometryTypes || !geometry().complete)
        return out;
    const auto& t = tables();
    for (const Resolved& r : geometry().types[type]) {
        for (int i = 0; i < modax::componentCount(r.command); ++i) {
            const int ref = t.reference(r.command, i);
            if (!passes(r, ref))
                continue;
            // Only the two lowest bits count. Flags of 6 give 2 and the walk goes on; flags of 5
            // give 1, and the walk ends with this component as its last, flagged object. Later
            // components and the type's later entries are then absent.
            const int flag = t.component(ref).flags() & 3;
            if (flag != 0 && flag != 2) {
                out.push_back({ref, r.slot, true});
                return out;
            }
            // Types 0, 2 and 3, which are floors, building shades and fixed shades, may stand
            // without a parent. Components of the other types are left out when they have none.
            if (t.component(ref).parent() == 0 && type != 0 && type != 2 && type != 3)
                continue;
            out.push_back({ref, r.slot, false});
        }
    }
    return out;
}

// The position held in a component's geometry slot (0 for none).
int slotPosition(int ref, int slot)
{
    const auto& t = tables();
    const int command = modax::commandOfReference(ref);
    const auto cmd = t.command(command);
    const auto comp = t.component(ref);
    // Slot s is header word s + 1 of the component block, where the
    // processor's geometry update keeps its result blocks.
    if (!cmd.valid() || !comp.valid() || slot < 0 || slot >= cmd.headerWords())
        return 0;
    // For a block at 200, slot 2 is read at position 203. A word that is unreadable, zero or
    // negative gives 0, meaning there is no geometry.
    const auto w = t.word(std::int64_t{comp.block()} + 1 + slot);
    return w && *w > 0 ? *w : 0;
}

// The block at a position when every coordinate is defined.
const Word* validBlock(int pos)
{
    const auto& t = tables();
    // The last coordinate is tested up front: at position 100 with a count of 4 it is word 112. If
    // that word can be read, so can those before it, and the loop may use them without a test of
    // its own.
    const auto count = t.word(pos);
    if (pos <= 0 || !count || *count < 0 || !t.word(std::int64_t{pos} + 3 * std::int64_t{*count}))
        return nullptr;
    for (int i = 1; i <= 3 * *count; ++i)
        if (*t.word(pos + i) == modax::asWord(kModaxReservedValue))
            return nullptr;
    // Points into the work array, with the count as its first word. The caller does not own it and
    // must not free it.
    return &t.block()->workArray[pos - 1];
}

bool inRules(const std::vector<ResolvedRule>& rules, int command, int keyword)
{
    return std::any_of(rules.begin(), rules.end(), [&](const ResolvedRule& r) {
        // A keyword of 0 in a rule is an unresolved name, so it must not match a query that passes
        // 0 as well.
        return r.command == command && (r.keyword == kAllKeywords || (r.keyword != 0 && r.keyword == keyword));
    });
}

bool modsInRules(const std::vector<ResolvedRule>& rules, const int* mods)
{
    if (!mods)
        return false;
    // mods[0] is the number of changes, and each takes seven words with the command second and the
    // keyword third. Change 1 starts at mods[8], so its command is mods[9] and its keyword
    // mods[10]. One match is enough.
    for (int i = 0; i < mods[0]; ++i)
        if (inRules(rules, mods[1 + 7 * i + 1], mods[1 + 7 * i + 2]))
            return true;
    return false;
}

} // namespace

extern "C" {

// Counts a flagged object too, so n in Modax_GetGeometry() runs from 0 to this count less one.
int Modax_GetNumObjects(int type) { return static_cast<int>(walk(type).size()); }

// Walks the model again at each call, so n means the same object only while the model is
// unchanged. The reference is set even when null is returned for a flagged object or one without a
// complete block; it stays 0 only if n is out of range.
const int* Modax_GetGeometry(int type, int n, int& reference)
{
    reference = 0;
    const auto objects = walk(type);
    if (n < 0 || n >= static_cast<int>(objects.size()))
        return nullptr;
    reference = objects[n].reference;
    return objects[n].flagged ? nullptr : validBlock(slotPosition(objects[n].reference, objects[n].slot));
}

// The type plays no part, because the reference alone leads to the command and its block.
int Modax_GetGeometryPtrByRefIdx(int, int reference, int slot) { return slotPosition(reference, slot); }

const int* Modax_GetGeometryByRefIdx(int type, int reference, int slot)
{
    const int pos = Modax_GetGeometryPtrByRefIdx(type, reference, slot);
    return pos > 0 ? validBlock(pos) : nullptr;
}

int Modax_GetSpaceLRPGeometry(
    int reference, const float*& first, int& firstCount, const float*& second, int& secondCount)
{
    first = second = nullptr;
    firstCount = secondCount = 0;
    if (modax::commandOfReference(reference) != kSpaceCommand)
        return 0;
    const auto& t = tables();
    int found = 0;
    for (int i = 0; i < 2; ++i) {
        const int pos = slotPosition(reference, kFirstLrpSlot + i);
        // These blocks are laid out differently: x, y and z come first and the count is the fourth
        // word. At position 300 the count is word 303, and validBlock() cannot be used here.
        const auto count = pos > 0 ? t.word(pos + 3) : std::nullopt;
        if (!count)
            continue;
        bool defined = true;
        for (int j = 0; j < 3; ++j)
            defined = defined && *t.word(pos + j) != modax::asWord(kModaxReservedValue);
        if (!defined)
            continue;
        const auto* point = reinterpret_cast<const float*>(&t.block()->workArray[pos - 1]);
        (i == 0 ? first : second) = point;
        (i == 0 ? firstCount : secondCount) = *count;
        ++found;
    }
    // The result is 0, 1 or 2. A result of 1 does not say which block was found, as the first may
    // be undefined and the second not; the null pointer tells them apart.
    return found;
}

const int* Modax_GetGeometryWallChildInPlaneByRefIdx(int reference)
{
    // Slot 1 is preferred, and slot 0 serves when slot 1 holds no block or one with an undefined
    // coordinate.
    if (const int* b = validBlock(slotPosition(reference, 1)))
        return b;
    return validBlock(slotPosition(reference, 0));
}

int Modax_CommandHasGeometry(int command)
{
    // A fixed list of command indices, so the answer does not depend on a model being loaded.
    for (const int c : {5, 8, 10, 12, 13, 14, 33, 37, 38, 40, 41, 42})
        if (c == command)
            return 1;
    return 0;
}

int Modax_BDLComKeyRequiresGeometryRecalc(int command, int keyword)
{
    return inRules(geometry().recalc, command, keyword) ? 1 : 0;
}

int Modax_BDLComKeyRequiresGeometryRefresh(int command, int keyword)
{
    return inRules(geometry().refresh, command, keyword) ? 1 : 0;
}

int Modax_BDLComKeyRequiresDaylightGeometryRefresh(int command, int keyword)
{
    return inRules(geometry().daylight, command, keyword) ? 1 : 0;
}

int Modax_BDLModRequiresGeometryRecalc(const int* mods) { return modsInRules(geometry().recalc, mods) ? 1 : 0; }

int Modax_BDLModRequiresGeometryRefresh(const int* mods) { return modsInRules(geometry().refresh, mods) ? 1 : 0; }

int Modax_BDLModRequiresDaylightGeometryRefresh(const int* mods)
{
    return modsInRules(geometry().daylight, mods) ? 1 : 0;
}

} // extern "C"

int Modax_GetGeometryRefsAndOffsets(int type, std::vector<unsigned>* references, std::vector<unsigned>* slots)
{
    // A single walk fills both lists, so entry n of one belongs to entry n of the other. Either
    // pointer may be null. Old contents are cleared even if no object is found, and a flagged
    // object is listed like the rest.
    const auto objects = walk(type);
    if (references)
        references->clear();
    if (slots)
        slots->clear();
    for (const auto& o : objects) {
        if (references)
            references->push_back(static_cast<unsigned>(o.reference));
        if (slots)
            slots->push_back(static_cast<unsigned>(o.slot));
    }
    return static_cast<int>(objects.size());
}
