// The SPACE data of the loads program: the spaces section, written floor by
// floor with each space's lighting results, zone value, daylighting points
// and weighting-factor offset, and the interior-wall pointer section that
// lists for each space the interior walls bounding it. Also the component
// look-ups that the loads-data builders share.
#pragma once

#include "control/HeaderWords.h"
#include "data/CoordTransform.h"
#include "data/LoadsBuilder.h"

#include <array>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace parsek {

// A component reached by its ordinal within its command: the component
// number, its block position and the origin of its values in force (value k
// at origin + k).
struct ComponentValues
{
    std::int32_t component = 0;
    std::int32_t block = 0;
    std::int32_t origin = 0;
    bool valid() const { return component > 0 && block > 0; }
};

// Ordinal n (1-based) of a command's components; an invalid view when the
// command has no such component or the component has no block yet.
ComponentValues CMPVALORG(ParsekContext& ctx, std::int32_t kind, std::int32_t ordinal);
// The same for a component number.
ComponentValues valuesOf(ParsekContext& ctx, std::int32_t kind, std::int32_t component);

// Word k of a component's values in force (the required marker when out of
// reach), and its real value when it holds one.
Word valueWord(const ParsekContext& ctx, const ComponentValues& c, std::int32_t k);
std::optional<float> realValue(const ParsekContext& ctx, const ComponentValues& c, std::int32_t k);
// The code of a code-word value or the ordinal of a referenced component
// (word 12 of the symbol a value names); 0 when the value is unset.
std::int32_t symbolCode(const ParsekContext& ctx, Word symbolRow);
// The component of a kind that a reference value (a symbol row) names.
ComponentValues referenced(ParsekContext& ctx, std::int32_t kind, Word symbolRow);

// Header word k of a component's block (0 when it has none), and its setter.
Word headerWord(ParsekContext& ctx, std::int32_t kind, std::int32_t component, std::int32_t k);
void setHeaderWord(ParsekContext& ctx, std::int32_t kind, std::int32_t component, std::int32_t k, Word value);
// The header words of one component, its block found once: for a builder
// that reads and writes many of them while it makes the component's record
// (nothing there moves a block).
class ComponentHeader
{
public:
    ComponentHeader(ParsekContext& ctx, std::int32_t kind, std::int32_t component);
    // As headerWord: a read, which leaves the work array's record of the
    // words written as it is.
    Word operator()(std::int32_t k) const { return holds(k) ? std::as_const(m_ctx.ia)[m_block + k] : 0; }
    // As setHeaderWord.
    void set(std::int32_t k, Word value) const
    {
        if (holds(k))
            m_ctx.ia[m_block + k] = value;
    }

private:
    bool holds(std::int32_t k) const { return k >= 1 && k <= m_held; }

    ParsekContext& m_ctx;
    std::int32_t m_block = 0;
    // The header words that lie in the work array (none without a block).
    std::int32_t m_held = 0;
};

// The 8 name words of a component (blanks when it has no name).
std::array<Word, 8> recordName(ParsekContext& ctx, std::int32_t component);
// The line where the component's name was defined (0 without a name).
std::int32_t definedLine(ParsekContext& ctx, std::int32_t component);
// The components of a kind in command order (numbers).
std::vector<std::int32_t> componentsOf(const ParsekContext& ctx, std::int32_t kind);
// The components of a kind grouped by their parent, each group in command
// order (one pass, for builders that walk parents and their children).
class ChildrenOf
{
public:
    ChildrenOf(ParsekContext& ctx, std::int32_t kind);
    std::span<const std::int32_t> of(std::int32_t parent) const;

private:
    std::vector<std::int32_t> m_children; // grouped by parent, each group in command order
    std::vector<std::int32_t> m_parents; // the parents that have children, ascending
    std::vector<std::size_t> m_first; // where each parent's group starts, and the end
    // Walks ask for the parents in order: the group after the last one asked
    // for is looked at before any search.
    mutable std::size_t m_next = 0;
};

// The floor area of a space: AREA when given, else the plan dimensions, else
// its POLYGON's area; 0 when none of them is there.
float spaceArea(ParsekContext& ctx, const ComponentValues& space);
// Its volume: VOLUME when given, else the area times the HEIGHT.
float spaceVolume(ParsekContext& ctx, const ComponentValues& space);

// The two sections (spaces, interior-wall pointers). The first builds both
// and keeps the pointers in the build for the second.
SectionData SPBUILD(ParsekContext& ctx, LoadsBuild& b);
SectionData spaceWallPointers(ParsekContext& ctx, LoadsBuild& b);

} // namespace parsek
