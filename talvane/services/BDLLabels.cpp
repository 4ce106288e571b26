// Descriptive labels of components and keywords, default component names,
// the parent choices of a new component, the spaces no zone holds and the
// records of the component-creation command.
#include "talvane/services/BDLValueOps.h"

#include "talvane/services/BDLModel.h"

#include "modax/Modax32.h"
#include "platform/kevrin32/Kevrin32.h"
#include "platform/tamsel32/Tamsel32.h"

#include <cstring>
#include <optional>

namespace {

namespace model = talvane::shell::bdlmodel;

// UI string groups of the component kinds and the reserved values.
constexpr int kKindGroup = 32;
constexpr int kReservedGroup = 33;
constexpr int kReservedFirstText = 46; // kind 1; kinds 2-4 follow

// The values are text indexes within the kind group, so they must keep the order of the string
// table. GetComponentKindTexts computes the zone-type texts from kConditioned, which is why 4 and
// 5 have to stay unconditioned and plenum.
enum KindText {
    kFixed = 0,
    kBuilding = 1,
    kShade = 2,
    kConditioned = 3, // then unconditioned and plenum
    kSpace = 6,
    kExterior = 7,
    kInterior = 8,
    kUnderground = 9,
    kFloor = 10,
    kRoof = 11,
    kWall = 12,
    kCeiling = 13,
    kWindow = 14,
    kDoor = 15,
};

enum Command {
    kBuildingShade = 5,
    kSpaceCommand = 8,
    kExteriorWall = 10,
    kWindowCommand = 12,
    kInteriorWall = 13,
    kUndergroundWall = 14,
    kDoorCommand = 33,
    kFixedShade = 38,
    kZone = 55,
};

// Code values of the keywords the kinds depend on.
constexpr int kZoneTypeConditioned = 1; // then unconditioned 2, plenum 3
constexpr int kZoneTypeCount = 3;
constexpr int kLocationTop = 1; // a roof or ceiling
constexpr int kLocationBottom = 2; // a floor

// Size of the array that receives the parent commands; further parent types are not listed.
constexpr int kMaxParentCommands = 5;

std::string kindText(int index) { return model::uiText(kKindGroup, index); }

// The code value (a code-word's number, or a number) of a component's
// keyword; nullopt when it cannot be read or is not set.
std::optional<long> codeValue(int command, int keyword, int ref)
{
    // Both special positions are turned away: -1 would make the library read the active component
    // instead of the one asked for, and kNoPosition lies past every component.
    const int position = model::positionOf(command, ref);
    if (keyword <= 0 || position < 0 || position == model::kNoPosition)
        return std::nullopt;
    long value = 0;
    int reserved = 0;
    // A return of 0 means the read failed; a nonzero reserved flag means the value is a marker and
    // not a usable number.
    if (Modax_RetrieveLong(Modax_ComKeyArrToDBID(command, keyword, 0), value, reserved, position, -1, 0) == 0 ||
        reserved)
        return std::nullopt;
    return value;
}

// The surface a wall's LOCATION makes of it; `top` names a roof or ceiling.
int surfaceText(int command, int ref, int top)
{
    // A location that cannot be read compares unequal to both codes, so the surface is then called
    // a wall.
    const auto location = codeValue(command, model::wallLocationKeyword(command), ref);
    if (location == kLocationBottom)
        return kFloor;
    if (location == kLocationTop)
        return top;
    return kWall;
}

// Returns -1 for a command that is not a wall, which callers test before using the result as a
// text index.
int wallKind(int command)
{
    switch (command) {
    case kExteriorWall:
        return kExterior;
    case kInteriorWall:
        return kInterior;
    case kUndergroundWall:
        return kUnderground;
    default:
        return -1;
    }
}

} // namespace

// Splits the label in two, for example the exposure of a wall and its surface. For other commands
// it returns 0 and leaves both strings untouched.
int GetComponentKindTexts(std::string& kind, std::string& detail, int ref)
{
    const int command = BDLExpGetCommandFromReference(ref);
    switch (command) {
    case kBuildingShade:
        kind = kindText(kBuilding);
        detail = kindText(kShade);
        return 1;
    case kFixedShade:
        kind = kindText(kFixed);
        detail = kindText(kShade);
        return 1;
    case kSpaceCommand: {
        // The keyword tables number the zone types from 1 (CONDITIONED).
        const auto type = codeValue(command, model::spaceZoneTypeKeyword(), ref);
        // Also taken when the type is unset or outside 1 to 3; the computed index would otherwise
        // run into unrelated texts.
        if (!type || *type < kZoneTypeConditioned || *type >= kZoneTypeConditioned + kZoneTypeCount) {
            kind = kindText(kSpace);
            detail.clear();
            return 1;
        }
        // Type 2 gives 3 + (2 - 1) = 4, the text for unconditioned.
        kind = kindText(kConditioned + static_cast<int>(*type - kZoneTypeConditioned));
        detail = kindText(kSpace);
        return 1;
    }
    case kExteriorWall:
        kind = kindText(kExterior);
        detail = kindText(surfaceText(command, ref, kRoof));
        return 1;
    case kInteriorWall:
    case kUndergroundWall:
        kind = kindText(wallKind(command));
        detail = kindText(surfaceText(command, ref, kCeiling));
        return 1;
    case kWindowCommand:
    case kDoorCommand: {
        const int parent = model::parentReference(ref);
        // A window or door is described by the wall that holds it. With no parent, or a parent
        // that is not a wall, the first text stays empty.
        const int parentKind = parent > 0 ? wallKind(BDLExpGetCommandFromReference(parent)) : -1;
        kind = parentKind >= 0 ? kindText(parentKind) : std::string();
        detail = kindText(command == kWindowCommand ? kWindow : kDoor);
        return 1;
    }
    default:
        return 0;
    }
}

// Builds the kind text followed by the name. Form 0 separates them with a tab for list columns;
// any other form opens a quote that the caller has to close.
int GetComponentDescription(int ref, std::string& out, int form)
{
    const int command = BDLExpGetCommandFromReference(ref);
    std::string kind;
    std::string detail;
    out.clear();
    if (GetComponentKindTexts(kind, detail, ref)) {
        out = kind;
        if (!out.empty() && !detail.empty())
            out += ' ';
        out += detail;
    }
    // Falls back to the command's type name and then to the bare reference number, so the label
    // never starts empty.
    if (out.empty())
        out = model::componentTypeName(command);
    if (out.empty())
        out = std::to_string(ref);
    out += form == 0 ? "\t" : " '";
    const std::string name = model::componentName(command, ref);
    out += name;
    // 0 reports a missing name, but out already holds the kind text and the separator.
    return name.empty() ? 0 : 1;
}

int FormatComponentKeywordLabel(int keyword, int arrayIndex, int ref, std::string& out)
{
    // On failure out keeps the unfinished description, so callers should go by the return value.
    if (!GetComponentDescription(ref, out, 1))
        return 0;
    out += "', ";
    out += model::keywordName(keyword);
    BDLInfoQuery info;
    // The index is shown only for keywords that really are arrays; a single value gets no
    // brackets.
    if (arrayIndex >= 0 && GetBDLInfoFromKeyIdx(keyword, &info) && info.arraySize > 1)
        out += "[" + std::to_string(arrayIndex) + "]";
    return 1;
}

int AppendReservedValueText(const void* value, std::string& text)
{
    float number = 0.0f;
    // The caller passes an untyped address, so the bytes are copied instead of being read through
    // a cast pointer.
    std::memcpy(&number, value, sizeof number);
    const int kind = IsBDLReservedValue(number);
    if (kind < 1 || kind > 4)
        return 0;
    // Kind 3 reads text 46 + 3 - 1 = 48.
    text += model::uiText(kReservedGroup, kReservedFirstText + kind - 1);
    return 1;
}

int MakeDefaultComponentName(std::string& out, int command, int number)
{
    // With three components of the command the search starts at 4; if that name is taken it goes
    // on to 5, and the number finally used is returned.
    if (number == -1)
        number = BDLExpGetCommandNumOccurences(command) + 1;
    const std::string type = model::componentTypeName(command);
    // A name in use, or one of the keyword tables' predefined names, cannot
    // be given to a new component; the model holds finitely many names.
    for (;; ++number) {
        out = type + " " + std::to_string(number);
        if (BDLExpIsDuplicateUName(out.c_str(), -1) == 0)
            return number;
    }
}

int CountSpacesWithoutZone()
{
    // Without the keyword index the assignments cannot be looked up, so the count is 0 rather than
    // every space.
    const int spaceKeyword = model::zoneSpaceKeyword();
    if (spaceKeyword <= 0)
        return 0;
    int count = 0;
    for (int i = 0; i < BDLExpGetCommandNumOccurences(kSpaceCommand); ++i) {
        const int ref = TamselGetReferenceIndex(kSpaceCommand, i, 0);
        const ModaxSymbolAssignmentQuery query{
            kZone, spaceKeyword, BDLComRefToSymbolIndex(kSpaceCommand, ref, 0, 0, 0, 0), 0, 1};
        // The space's symbol is looked up among the zones' space assignments; none found means
        // that no zone holds it.
        if (Modax_NumCurrentSymbolAssignments(query) == 0)
            ++count;
    }
    return count;
}

ParentComponentChoices GetParentComponentChoices(int command)
{
    ParentComponentChoices choices;
    int parents[kMaxParentCommands] = {};
    const int n = RDKEY_LoadParentComponentTypes(command, parents, kMaxParentCommands);
    for (int p = 0; p < n && p < kMaxParentCommands; ++p) {
        const int parentCommand = parents[p];
        // Only the first parent type can preselect an item; later types get 0, which the test
        // below rejects.
        const int active = p == 0 ? GetActiveBDLReference(parentCommand) : 0;
        for (int i = 0; i < BDLExpGetCommandNumOccurences(parentCommand); ++i) {
            const int ref = TamselGetReferenceIndex(parentCommand, i, 0);
            const char* name = Modax_GetComponentName(parentCommand, i);
            // The size before the push is the index of the item about to be added.
            if (ref == active && active > 0)
                choices.selected = static_cast<int>(choices.items.size());
            // A component without a name still gets an entry, so its reference stays selectable.
            choices.items.push_back({name ? name : "", ref});
        }
    }
    return choices;
}

void InitCreateRecords(std::span<BDLCreateRecord> records)
{
    for (BDLCreateRecord& r : records)
        r = BDLCreateRecord{};
}

// Compares exactly, including case. skipIndex leaves out the record being edited, and a negative
// one compares them all.
int IsDuplicateItemName(std::span<const BDLCreateRecord> records, int skipIndex, std::string_view name)
{
    for (std::size_t i = 0; i < records.size(); ++i)
        if (static_cast<int>(i) != skipIndex && records[i].name == name)
            return 1;
    return 0;
}
