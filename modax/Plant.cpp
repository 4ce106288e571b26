// The plant model built from the processor's tables.
#include "modax/Plant.h"

#include "bdl/BDLKeys.h"
#include "common/MessageBox.h"
#include "modax/Library.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

namespace {

using modax::tables;
using modax::Word;

namespace cmd = bdl::Cmd;

// Builds a linked snapshot of circulation loops and plant equipment from the processor's tables
// and answers queries on it. Init first makes an object for each loop of a known type and each
// equipment component, then links them with raw pointers: equipment to loops by role, secondary
// loops to their primary, pumps to both. Two static tables drive this, one listing the keywords
// that must exist and one saying which keywords put equipment in which role. Links are found
// through symbols, which are checked against the wanted command and turned into component
// references. The queries read the snapshot, so they show table changes after the next Init.
constexpr int kLoop = cmd::CIRCULATION_LOOP;
constexpr int kPump = cmd::PUMP;
// The position in this list becomes the row of each equipment object. PUMP has to be in it,
// because pumps are looked up among the equipment objects.
constexpr int kEquipmentCommands[CBDLPlant::kEquipmentRows] = {cmd::SYSTEM, cmd::ZONE, cmd::PUMP, cmd::CHILLER,
    cmd::BOILER, cmd::DW_HEATER, cmd::HEAT_REJECTION, cmd::ELEC_GENERATOR, cmd::THERMAL_STORAGE, cmd::HEAT_EXCHANGER,
    cmd::STEAM_METER, cmd::CHW_METER, cmd::GROUND_LOOP_HX};
// Indexed by loop type minus 1, the same order as the assignment table: type 4 is "HW".
constexpr const char* kAbbreviations[CBDLPlant::kLoopTypes] = {
    "CHW", "2-Pipe", "HtRec", "HW", "2-PipeH", "Steam", "WLHP", "DHW", "CW"};

// A keyword by name and occurrence (1 = the first keyword row of that name).
struct Key
{
    const char* name;
    int occurrence = 1;
};

// The keywords each command's rows are read by, all of which must exist.
const std::map<int, std::vector<Key>>& boundKeys()
{
    // A keyword used in the assignment table or in pumpKeys should be listed here as well. A name
    // that is not found gives index 0, which later reads as "names no loop", so this list is what
    // turns a wrong name into a failed Init.
    static const std::map<int, std::vector<Key>> keys = {
        {kLoop, {{"TYPE"}, {"SUBTYPE"}, {"PRIMARY-LOOP"}, {"PROCESS-LOAD"}, {"PROCESS-FLOW"}, {"LOOP-PUMP"}}},
        {cmd::SYSTEM,
            {{"TYPE"}, {"HTREC-DW-HEATER"}, {"DESC-LOOP"}, {"HW-LOOP"}, {"PHW-LOOP"}, {"CHW-LOOP"}, {"CW-LOOP"},
                {"WSE-LOOP"}, {"BBRD-LOOP"}, {"DHW-LOOP"}, {"REFG-CW-LOOP"}, {"ZONE-HW-LOOP"}, {"DESC-CHILLER"}}},
        {cmd::ZONE, {{"TYPE"}, {"HW-LOOP"}, {"BBRD-LOOP"}, {"CHW-LOOP"}, {"CW-LOOP"}, {"WSE-LOOP"}, {"DHW-LOOP"}}},
        {cmd::CHILLER,
            {{"TYPE"}, {"AUX-METER"}, {"ELEC-METER"}, {"FUEL-METER"}, {"CHW-LOOP"}, {"HW-LOOP"}, {"CW-LOOP"},
                {"HTREC-LOOP"}, {"CHW-PUMP"}, {"HW-PUMP"}, {"CW-PUMP"}, {"HTREC-PUMP"}}},
        {cmd::BOILER, {{"TYPE"}, {"HW-LOOP"}, {"HW-PUMP"}}},
        {cmd::DW_HEATER, {{"TYPE"}, {"DHW-LOOP"}, {"DHW-PUMP"}}},
        {cmd::HEAT_REJECTION, {{"TYPE"}, {"PAN-HEATER-LOOP"}, {"DRY-HX"}, {"CW-LOOP"}, {"CW-HX"}, {"CW-PUMP"}}},
        {cmd::ELEC_GENERATOR, {{"TYPE"}, {"EXH-LOOP"}, {"JAC-LOOP"}, {"CW-LOOP"}, {"STEAM-LOOP"}}},
        {cmd::THERMAL_STORAGE,
            {{"TYPE"}, {"CHRG-LOOP"}, {"DCHRG-LOOP"}, {"FREEZE-LOOP"}, {"CHRG-LOOP", 2}, {"DCHRG-LOOP", 2}}},
        {cmd::HEAT_EXCHANGER, {{"TYPE"}}},
        {cmd::STEAM_METER, {{"CIRCULATION-LOOP"}}},
        {cmd::CHW_METER, {{"CIRCULATION-LOOP"}}},
        {cmd::GROUND_LOOP_HX,
            {{"TYPE"}, {"CIRCULATION-LOOP", 1}, {"CIRCULATION-LOOP", 2}, {"CIRCULATION-LOOP", 3},
                {"CIRCULATION-LOOP", 4}, {"HX-PUMP", 1}, {"HX-PUMP", 2}, {"HX-PUMP", 3}, {"HX-PUMP", 4}}},
    };
    return keys;
}

// Pump keywords by equipment row.
std::vector<Key> pumpKeys(int command)
{
    switch (command) {
    case cmd::CHILLER:
        return {{"CHW-PUMP"}, {"HW-PUMP"}, {"CW-PUMP"}, {"HTREC-PUMP"}};
    case cmd::BOILER:
        return {{"HW-PUMP"}};
    case cmd::DW_HEATER:
        return {{"DHW-PUMP"}};
    case cmd::HEAT_REJECTION:
        return {{"CW-PUMP"}};
    case cmd::GROUND_LOOP_HX:
        return {{"HX-PUMP", 1}, {"HX-PUMP", 2}, {"HX-PUMP", 3}, {"HX-PUMP", 4}};
    default:
        // Commands without pump keywords get an empty list, so Init leaves their pumps empty.
        return {};
    }
}

// One entry of a cell of the assignment table: equipment of a command (of
// one TYPE value, 0 any) whose keywords name a loop.
struct Assignment
{
    int command;
    // Compared with the ordinal of the TYPE symbol, as symbolValue returns it, not with the
    // symbol's index.
    int type;
    std::vector<Key> keys;
};

using Cell = std::vector<Assignment>;

// The table by loop type (index 0 = type 1) and role (index 0 = role 1).
const std::array<std::array<Cell, 4>, CBDLPlant::kLoopTypes>& assignmentTable()
{
    // Built once, at the first Init that gets this far. Cells not set here stay empty, so loops of
    // types 3, 5 and 6 get no equipment in any role.
    static const std::array<std::array<Cell, 4>, CBDLPlant::kLoopTypes> table = [] {
        std::array<std::array<Cell, 4>, CBDLPlant::kLoopTypes> t;
        // The TYPE of a ground loop exchanger selects which occurrence of CIRCULATION-LOOP counts:
        // type 3 is read by the third one.
        const Assignment wlhpHx[] = {{cmd::GROUND_LOOP_HX, 1, {{"CIRCULATION-LOOP", 1}}},
            {cmd::GROUND_LOOP_HX, 2, {{"CIRCULATION-LOOP", 2}}}, {cmd::GROUND_LOOP_HX, 3, {{"CIRCULATION-LOOP", 3}}},
            {cmd::GROUND_LOOP_HX, 4, {{"CIRCULATION-LOOP", 4}}}};
        // 1 CHW
        t[0][0] = {{cmd::CHILLER, 0, {{"CHW-LOOP"}}}, {cmd::THERMAL_STORAGE, 1, {{"DCHRG-LOOP"}}},
            {cmd::CHW_METER, 0, {{"CIRCULATION-LOOP"}}}};
        // Several keywords in one entry are alternatives that all count. A system that names the
        // same loop by both of them is entered in the role twice.
        t[0][1] = {{cmd::SYSTEM, 0, {{"CHW-LOOP"}, {"REFG-CW-LOOP"}}}, {cmd::ZONE, 0, {{"CHW-LOOP"}}}};
        // Thermal storage of type 1 is read by the first occurrence of its charge and discharge
        // keywords, type 2 by the second, here and in the later cells.
        t[0][3] = {{cmd::THERMAL_STORAGE, 1, {{"CHRG-LOOP"}}}};
        // 2 2-Pipe
        t[1][0] = {{cmd::CHILLER, 0, {{"CHW-LOOP"}}}, {cmd::BOILER, 0, {{"HW-LOOP"}}},
            {cmd::THERMAL_STORAGE, 2, {{"DCHRG-LOOP", 2}}}, {cmd::STEAM_METER, 0, {{"CIRCULATION-LOOP"}}},
            {cmd::CHW_METER, 0, {{"CIRCULATION-LOOP"}}}};
        t[1][1] = {{cmd::SYSTEM, 0, {{"DESC-LOOP"}, {"BBRD-LOOP"}, {"PHW-LOOP"}, {"HW-LOOP"}, {"CHW-LOOP"}}},
            {cmd::ZONE, 0, {{"HW-LOOP"}, {"BBRD-LOOP"}, {"CHW-LOOP"}}}};
        t[1][3] = {{cmd::HEAT_REJECTION, 0, {{"PAN-HEATER-LOOP"}}}, {cmd::THERMAL_STORAGE, 2, {{"CHRG-LOOP", 2}}},
            {cmd::THERMAL_STORAGE, 1, {{"FREEZE-LOOP"}}}};
        // 4 HW
        t[3][0] = {{cmd::BOILER, 0, {{"HW-LOOP"}}}, {cmd::THERMAL_STORAGE, 2, {{"DCHRG-LOOP", 2}}},
            {cmd::STEAM_METER, 0, {{"CIRCULATION-LOOP"}}}};
        t[3][1] = {{cmd::SYSTEM, 0, {{"DESC-LOOP"}, {"BBRD-LOOP"}, {"PHW-LOOP"}, {"HW-LOOP"}}},
            {cmd::ZONE, 0, {{"HW-LOOP"}, {"BBRD-LOOP"}}}};
        // HTREC-LOOP stands in this role for types 4, 7 and 8. The type of the loop that the
        // chiller names decides which cell takes effect.
        t[3][2] = {{cmd::CHILLER, 0, {{"HTREC-LOOP"}}}};
        t[3][3] = {{cmd::THERMAL_STORAGE, 2, {{"CHRG-LOOP", 2}}}, {cmd::THERMAL_STORAGE, 1, {{"FREEZE-LOOP"}}},
            {cmd::CHILLER, 0, {{"HW-LOOP"}}}, {cmd::HEAT_REJECTION, 0, {{"PAN-HEATER-LOOP"}}}};
        // 7 WLHP
        t[6][0] = {{cmd::BOILER, 0, {{"HW-LOOP"}}}, {cmd::HEAT_REJECTION, 0, {{"CW-LOOP"}}}};
        t[6][0].insert(t[6][0].end(), std::begin(wlhpHx), std::end(wlhpHx));
        t[6][1] = {{cmd::SYSTEM, 0, {{"CW-LOOP"}, {"WSE-LOOP"}, {"REFG-CW-LOOP"}}},
            {cmd::ZONE, 0, {{"CW-LOOP"}, {"WSE-LOOP"}}}};
        t[6][2] = {{cmd::CHILLER, 0, {{"HTREC-LOOP"}}}};
        t[6][3] = {{cmd::CHILLER, 0, {{"CW-LOOP"}}}};
        // 8 DHW
        t[7][0] = {{cmd::DW_HEATER, 0, {{"DHW-LOOP"}}}, {cmd::STEAM_METER, 0, {{"CIRCULATION-LOOP"}}}};
        t[7][1] = {{cmd::SYSTEM, 0, {{"DHW-LOOP"}}}, {cmd::ZONE, 0, {{"DHW-LOOP"}}}};
        t[7][2] = {{cmd::CHILLER, 0, {{"HTREC-LOOP"}}}};
        // 9 CW
        t[8][0] = {{cmd::HEAT_REJECTION, 0, {{"CW-LOOP"}}}, {cmd::GROUND_LOOP_HX, 1, {{"CIRCULATION-LOOP", 1}}}};
        t[8][1] = {{cmd::SYSTEM, 0, {{"CW-LOOP"}, {"WSE-LOOP"}, {"REFG-CW-LOOP"}}},
            {cmd::ZONE, 0, {{"CW-LOOP"}, {"WSE-LOOP"}}}};
        t[8][3] = {{cmd::CHILLER, 0, {{"CW-LOOP"}}}};
        return t;
    }();
    return table;
}

// The keyword index of a name's occurrence among the command's keyword rows.
int keywordIndex(int command, const Key& key) { return tables().keywordNamed(command, key.name, key.occurrence); }

// The symbol value (code or ordinal) of a symbolic keyword's element 0; 0
// when unset.
int symbolValue(int command, int keyword, int ref)
{
    // A keyword that is not found, an unset value, a marker and an invalid symbol all give 0, so
    // callers need one test.
    Word w = 0;
    if (keyword <= 0 || tables().read(command, keyword, ref, 0, w) == 0 || tables().isMarker(w) || w <= 0)
        return 0;
    const auto sym = tables().symbol(w);
    return sym.valid() ? sym.ordinal() : 0;
}

// The component of `command` a keyword's element 0 names; 0 for none.
int namedComponent(int command, int keyword, int ref, int target)
{
    Word w = 0;
    if (keyword <= 0 || tables().read(command, keyword, ref, 0, w) == 0 || tables().isMarker(w) || w <= 0)
        return 0;
    // The symbol must be of the target's kind, since an ordinal alone would match a component of
    // any command. Ordinals count from 1 and positions from 0: the symbol with ordinal 3 names the
    // component at position 2.
    const auto sym = tables().symbol(w);
    const auto cmd = tables().command(target);
    if (!sym.valid() || !cmd.valid() || sym.kindCode() != cmd.kindCode() || sym.ordinal() < 1 ||
        sym.ordinal() > modax::componentCount(target))
        return 0;
    return tables().reference(target, sym.ordinal() - 1);
}

bool bindingsComplete()
{
    // Checked before anything is read, so Init builds either from the full set of keywords or not
    // at all.
    for (const auto& [command, keys] : boundKeys())
        for (const Key& key : keys)
            if (keywordIndex(command, key) == 0)
                return false;
    return true;
}

} // namespace

CBDLPlant::CBDLPlant()
{
    // A failed build still leaves a usable object: it has no loops or equipment, and its queries
    // return empty results. The abbreviations do not depend on the tables and are filled in either
    // way.
    if (Init() == 0)
        ShowMessageBox("CBDLPlant::Init() failed.", "Modax32 Error", mbox::kOk | mbox::kIconError);
    abbreviations_.assign(std::begin(kAbbreviations), std::end(kAbbreviations));
}

CBDLPlant::~CBDLPlant() { DeleteAll(); }

void CBDLPlant::DeleteAll()
{
    // Loops point at equipment and at each other without owning them, so both lists are emptied
    // together. Pointers handed out earlier end here.
    for (auto& list : loops_)
        list.clear();
    equipment_.clear();
}

int CBDLPlant::Init()
{
    // The old model goes before the checks, so a failed Init leaves an empty model rather than an
    // outdated one.
    DeleteAll();
    if (!tables().valid() || !bindingsComplete())
        return 0;
    const int typeKey = keywordIndex(kLoop, {"TYPE"});
    const int subtypeKey = keywordIndex(kLoop, {"SUBTYPE"});
    for (int i = 0; i < modax::componentCount(kLoop); ++i) {
        const int ref = tables().reference(kLoop, i);
        const int type = symbolValue(kLoop, typeKey, ref);
        // A loop whose TYPE is unset or outside 1 to 9 gets no object, so nothing can be linked to
        // it later.
        if (type < 1 || type > kLoopTypes)
            continue;
        auto loop = std::make_unique<CBDLCirculationLoop>();
        loop->loopType = type;
        loop->subtype = symbolValue(kLoop, subtypeKey, ref);
        loop->reference = ref;
        for (const char* name : {"PROCESS-LOAD", "PROCESS-FLOW"}) {
            const int k = keywordIndex(kLoop, {name});
            // Element 0 is read even when the keyword's value count is 0. One positive value in
            // any element of either keyword is enough to set process.
            for (int e = 0; e < std::max(1, static_cast<int>(tables().keyword(k).valueCount())); ++e) {
                Word w = 0;
                if (tables().read(kLoop, k, ref, e, w) != 0 && !tables().isMarker(w) && modax::asFloat(w) > 0)
                    loop->process = 1;
            }
        }
        // The list owns each loop through a unique_ptr, so the loop's address stays the same while
        // the list grows. The raw pointers set further down rely on that.
        loops_[type - 1].push_back(std::move(loop));
    }
    for (int row = 0; row < kEquipmentRows; ++row) {
        const int command = kEquipmentCommands[row];
        // Commands without a TYPE keyword keep type value 0, which matches just those table
        // entries that ask for any type.
        const int typeKeyword = tables().typeKeyword(command);
        for (int i = 0; i < modax::componentCount(command); ++i) {
            auto e = std::make_unique<CBDLPlantEquipment>();
            e->command = command;
            e->reference = tables().reference(command, i);
            e->row = row;
            e->typeValue = typeKeyword > 0 ? symbolValue(command, typeKeyword, e->reference) : 0;
            equipment_.push_back(std::move(e));
        }
    }
    // Assignments: equipment whose keyword names a loop of the cell's type.
    for (int type = 0; type < kLoopTypes; ++type) {
        // All loops and equipment exist by now, which the links need because they point in both
        // directions of the build order. The search takes each cell of the table, then each piece
        // of equipment that fits the entry, then each keyword.
        for (int role = 0; role < CBDLCirculationLoop::kRoles; ++role) {
            for (const Assignment& a : assignmentTable()[type][role]) {
                for (const auto& e : equipment_) {
                    if (e->command != a.command || (a.type != 0 && e->typeValue != a.type))
                        continue;
                    for (const Key& key : a.keys) {
                        const int loopRef =
                            namedComponent(a.command, keywordIndex(a.command, key), e->reference, kLoop);
                        // Only loops of the cell's own type are compared. A boiler whose HW-LOOP
                        // names a loop of type 2 is therefore passed over by the type 4 cell and
                        // picked up by the type 2 cell.
                        for (const auto& loop : loops_[type])
                            if (loopRef > 0 && loop->reference == loopRef)
                                loop->roles[role].push_back(e.get());
                    }
                }
            }
        }
    }
    // Secondary loops under their primary loop (of any type).
    const int primaryKey = keywordIndex(kLoop, {"PRIMARY-LOOP"});
    for (const auto& list : loops_) {
        for (const auto& loop : list) {
            // Only SUBTYPE value 2 marks a loop that hangs under another; PRIMARY-LOOP is ignored
            // for the rest.
            if (loop->subtype != 2)
                continue;
            // The primary loop is searched in every type's list, since it need not share the
            // secondary's type. Without a primary the result is 0, which matches no loop.
            const int primary = namedComponent(kLoop, primaryKey, loop->reference, kLoop);
            for (const auto& other : loops_)
                for (const auto& candidate : other)
                    if (primary > 0 && candidate->reference == primary)
                        candidate->secondaryLoops.push_back(loop.get());
        }
    }
    // Pumps of loops and equipment.
    const int loopPumpKey = keywordIndex(kLoop, {"LOOP-PUMP"});
    // Returns the object in the equipment list, so a loop and a chiller that name the same pump
    // share one pointer. Reference 0, meaning no pump named, gives null.
    const auto pumpAt = [&](int ref) -> CBDLPlantEquipment* {
        for (const auto& e : equipment_)
            if (e->command == kPump && e->reference == ref && ref > 0)
                return e.get();
        return nullptr;
    };
    for (const auto& list : loops_)
        for (const auto& loop : list)
            loop->pump = pumpAt(namedComponent(kLoop, loopPumpKey, loop->reference, kPump));
    for (const auto& e : equipment_) {
        if (!e->IsValid())
            continue;
        // Each keyword adds its own entry, so a pump named by two keywords of one component
        // appears twice, in keyword order.
        for (const Key& key : pumpKeys(e->command))
            if (auto* pump = pumpAt(namedComponent(e->command, keywordIndex(e->command, key), e->reference, kPump)))
                e->pumps.push_back(pump);
    }
    return 1;
}

const std::vector<std::unique_ptr<CBDLCirculationLoop>>& CBDLPlant::Loops(int loopType) const
{
    // A static empty list lets the function return a reference for a type out of range.
    static const std::vector<std::unique_ptr<CBDLCirculationLoop>> none;
    return loopType >= 1 && loopType <= kLoopTypes ? loops_[loopType - 1] : none;
}

int CBDLPlant::GetLoops(std::vector<CBDLCirculationLoop*>& out, int loopType, int subtype) const
{
    out.clear();
    // The output is cleared before this test, so a bad type yields an empty list and not the
    // caller's old content. -1 lists the types in order, 1 to 9.
    if (loopType != -1 && (loopType < 1 || loopType > kLoopTypes))
        return 0;
    for (int t = 1; t <= kLoopTypes; ++t)
        if (loopType == -1 || loopType == t)
            for (const auto& loop : loops_[t - 1])
                if (loop->IsValid() && (subtype == -1 || loop->subtype == subtype))
                    out.push_back(loop.get());
    return static_cast<int>(out.size());
}

int CBDLPlant::GetLoopReferences(std::vector<long>& out, int loopType, int subtype) const
{
    std::vector<CBDLCirculationLoop*> loops;
    // A bad loop type needs no test here, because GetLoops then returns an empty list.
    GetLoops(loops, loopType, subtype);
    out.clear();
    for (const auto* loop : loops)
        out.push_back(loop->reference);
    return static_cast<int>(out.size());
}

int CBDLPlant::GetEquipmentType(int command, int reference) const
{
    // Loops are kept apart from the equipment and carry their type in loopType, so they need a
    // search of their own.
    if (command == kLoop) {
        for (const auto& list : loops_)
            for (const auto& loop : list)
                if (loop->reference == reference)
                    return loop->loopType;
        return 0;
    }
    for (const auto& e : equipment_)
        if (e->command == command && e->reference == reference)
            return e->typeValue;
    return 0;
}

const char* CBDLPlant::GetLoopTypeAbbreviation(int loopType) const
{
    // The text belongs to this object and is valid as long as the plant exists; Init does not
    // touch it.
    return loopType >= 1 && loopType <= static_cast<int>(abbreviations_.size()) ? abbreviations_[loopType - 1].c_str()
                                                                                : nullptr;
}

CBDLPlantEquipment* CBDLPlant::GetPumpPointer(int symbol) const
{
    // Makes the same checks as namedComponent, but starts from a symbol the caller already has.
    // The answer comes from the snapshot, so a pump added since the last Init gives null.
    const auto sym = tables().symbol(symbol);
    const auto cmd = tables().command(kPump);
    if (!sym.valid() || !cmd.valid() || sym.kindCode() != cmd.kindCode() || sym.ordinal() < 1)
        return nullptr;
    const int ref = tables().reference(kPump, sym.ordinal() - 1);
    for (const auto& e : equipment_)
        if (e->command == kPump && e->reference == ref && ref > 0)
            return e.get();
    return nullptr;
}

void CBDLPlant::DecrementReferenceIndicesFollowingDeletion(int reference)
{
    bool loop = false;
    // References are unique across commands, so finding the number among the loops settles which
    // command it belongs to. All types are searched because they share one numbering.
    for (const auto& list : loops_)
        for (const auto& l : list)
            loop = loop || l->reference == reference;
    if (loop) {
        // With loops 5, 6 and 7 and reference 5 deleted, 6 becomes 5 and 7 becomes 6, whatever
        // their types.
        for (const auto& list : loops_)
            for (const auto& l : list)
                if (l->reference > reference)
                    --l->reference;
        return;
    }
    int command = 0;
    for (const auto& e : equipment_)
        if (e->reference == reference)
            command = e->command;
    // Just the equipment of the same command moves down; the references of other commands are left
    // as they are.
    for (const auto& e : equipment_)
        if (command != 0 && e->command == command && e->reference > reference)
            --e->reference;
}
