/*
 * Answers geometry queries from the component model and caches what it reads in mutable members.
 * Each cache fills on first use: slot lists per kind, positions per command, keyword indexes per
 * name, and one parent-to-children map for the whole plan. The caches are not refreshed
 * afterwards, so an instance describes the model as it stood when each was filled. The const
 * queries write these caches, so calls from several threads need a lock outside. Space keywords
 * share one path, from spaceKeyword through readSpaceWord to the decoding in Conditioning,
 * Daylighting and SecondReferencePointGiven.
 */
#include "talvane/geometry/ModaxGeometrySource.h"

#include "modax/Modax32.h"
#include "parsek/Parsek32.h"
#include "platform/tamsel32/ModelTables.h"
#include "platform/tamsel32/Tamsel32.h"

#include <cstdlib>
#include <cstring>

namespace talvane::geometry {

namespace {

bool isUnset(std::int32_t word)
{
    // The reserved-value test takes a float, so the word's bits are copied unchanged; a numeric
    // cast would alter the pattern being tested.
    float f;
    std::memcpy(&f, &word, sizeof f);
    return IsBDLReservedValue(f) != 0;
}

} // namespace

int KeywordNamed(int command, const std::string& name) { return Modax_GetKeywordIndexByName(command, name.c_str()); }

ModaxGeometrySource::ModaxGeometrySource() = default;

std::vector<std::pair<int, int>> ModaxGeometrySource::RefsAndOffsets(int kind) const
{
    auto it = lists_.find(kind);
    if (it != lists_.end())
        return it->second;
    std::vector<unsigned> refs, slots;
    Modax_GetGeometryRefsAndOffsets(kind, &refs, &slots);
    std::vector<std::pair<int, int>> list;
    auto& first = firstSlots_[kind];
    // Pairing stops at the shorter of the two lists, so a reference without a slot is dropped.
    for (size_t i = 0; i < refs.size() && i < slots.size(); ++i) {
        list.emplace_back(static_cast<int>(refs[i]), static_cast<int>(slots[i]));
        // emplace keeps an entry that already exists, so a repeated reference keeps its first
        // slot: reference 7 with slots 0 and 1 maps to 0.
        first.emplace(static_cast<int>(refs[i]), static_cast<int>(slots[i]));
    }
    return lists_.emplace(kind, std::move(list)).first->second;
}

std::optional<int> ModaxGeometrySource::FirstSlot(int kind, int reference) const
{
    // Called for its side effect of filling firstSlots_ for this kind; the returned list is
    // ignored.
    RefsAndOffsets(kind);
    const auto& first = firstSlots_[kind];
    const auto it = first.find(reference);
    return it == first.end() ? std::nullopt : std::optional<int>(it->second);
}

const int* ModaxGeometrySource::Block(int kind, int reference, int slot) const
{
    return Modax_GetGeometryByRefIdx(kind, reference, slot);
}

int ModaxGeometrySource::positionOf(int command, int reference) const
{
    // The empty map is inserted before the count is read, so a command with no components is
    // cached too and not counted again.
    auto [it, fresh] = positions_.try_emplace(command);
    if (fresh) {
        const int n = BDLExpGetCommandNumOccurences(command);
        for (int i = 0; i < n; ++i)
            it->second.emplace(TamselGetReferenceIndex(command, i, 0), i);
    }
    const auto p = it->second.find(reference);
    return p == it->second.end() ? -1 : p->second;
}

std::string ModaxGeometrySource::Name(int command, int reference) const
{
    const int position = positionOf(command, reference);
    const char* name = position >= 0 ? Modax_GetComponentName(command, position) : nullptr;
    return name ? name : "";
}

std::vector<int> ModaxGeometrySource::Children(int, int reference) const
{
    // One pass over the commands the plan shows, in command and model
    // order (the order the component model gives children in), instead of
    // a walk over every component for each parent.
    if (!childrenBuilt_) {
        // Set before the pass, so the pass runs once per instance even if it finds no child.
        childrenBuilt_ = true;
        const tamsel::Tables tables(GetBDLStruct());
        for (const int command : {kCmdSpace, kCmdExteriorWall, kCmdWindow, kCmdInteriorWall, kCmdDoor}) {
            const int n = BDLExpGetCommandNumOccurences(command);
            for (int i = 0; i < n; ++i) {
                const int child = TamselGetReferenceIndex(command, i, 0);
                if (child <= 0 || !tables.valid())
                    continue;
                // The parent is filed without its sign, so a stored -12 is found under reference
                // 12.
                const int parent = std::abs(static_cast<int>(tables.component(child).parent()));
                children_[parent].push_back(child);
                commands_[child] = command;
            }
        }
    }
    const auto it = children_.find(reference);
    return it == children_.end() ? std::vector<int>{} : it->second;
}

int ModaxGeometrySource::CommandOf(int reference) const
{
    // Only the pass in Children fills this map; before it has run, and for commands outside its
    // list, the answer comes from BDL.
    const auto it = commands_.find(reference);
    return it != commands_.end() ? it->second : BDLExpGetCommandFromReference(reference);
}

int ModaxGeometrySource::spaceKeyword(const char* name) const
{
    // An index of 0 is cached as well, so an unknown name is looked up once.
    auto [it, fresh] = spaceKeywords_.try_emplace(name, 0);
    if (fresh)
        it->second = KeywordNamed(kCmdSpace, name);
    return it->second;
}

bool ModaxGeometrySource::readSpaceWord(int keyword, int reference, int element, std::int32_t& word) const
{
    word = 0;
    // An index of 0 ends the test before any read. The word is meaningful only when the result is
    // true, since an unset marker may be left in it.
    return keyword > 0 && TamselRetrieveData(kCmdSpace, keyword, &word, reference, element, 0, -1, -1, -1, 0, 2) != 0 &&
        !isUnset(word);
}

std::optional<int> ModaxGeometrySource::Conditioning(int spaceReference) const
{
    std::int32_t symbol = 0;
    if (!readSpaceWord(spaceKeyword("ZONE-TYPE"), spaceReference, 0, symbol))
        return std::nullopt;
    const char* name = BDLExpSymbolIndexToName(symbol);
    if (!name)
        return std::nullopt;
    const std::string text(name, strnlen(name, 64));
    // Cuts trailing blanks. For a text of blanks only, the search gives npos, which plus 1 wraps
    // to 0 and yields an empty word.
    const std::string word = text.substr(0, text.find_last_not_of(' ') + 1);
    if (word == "CONDITIONED")
        return 1;
    if (word == "UNCONDITIONED")
        return 2;
    if (word == "PLENUM")
        return 3;
    return std::nullopt;
}

int ModaxGeometrySource::ReferencePointBlocks(int spaceReference, const float*& first, const float*& second) const
{
    int firstCount = 0, secondCount = 0;
    return Modax_GetSpaceLRPGeometry(spaceReference, first, firstCount, second, secondCount);
}

std::optional<long> ModaxGeometrySource::Daylighting(int spaceReference) const
{
    std::int32_t word = 0;
    if (!readSpaceWord(spaceKeyword("DAYLIGHTING"), spaceReference, 0, word))
        return std::nullopt;
    // A code-word (YES/NO) or a number.
    if (const char* name = BDLExpSymbolIndexToName(word);
        name && std::strncmp(name, "NO", 2) == 0 && (name[2] == '\0' || name[2] == ' '))
        return 0;
    // Any other non-empty name gives 1, even one that merely begins with NO, such as NONE; the
    // test above wants the end or a blank after those two letters.
    if (const char* name = BDLExpSymbolIndexToName(word); name && *name)
        return 1;
    return word;
}

bool ModaxGeometrySource::SecondReferencePointGiven(int spaceReference) const
{
    // The values are overwritten and ignored; what counts is that the fraction and both elements
    // of the point are set.
    std::int32_t word = 0;
    const int point = spaceKeyword("LIGHT-REF-POINT2");
    return readSpaceWord(spaceKeyword("ZONE-FRACTION2"), spaceReference, 0, word) &&
        readSpaceWord(point, spaceReference, 0, word) && readSpaceWord(point, spaceReference, 1, word);
}

int ModaxGeometrySource::PropertiesDialog(int command, int& tab) const
{
    // Gives the caller a defined tab when no callback is installed; calling an empty std::function
    // would throw.
    tab = -1;
    return propertiesDialog ? propertiesDialog(command, tab) : 0;
}

unsigned ModaxGeometrySource::HelpID(int command) const { return helpID ? helpID(command) : 0; }

}
