// Dependency lists: with dependency tracking on, every keyword value that an
// expression gives owns a list of what its expression read when it was last
// evaluated (other values, parameters, component counts), so that a change
// re-evaluates only what it can affect.
//
// The header of the list area (eight words) lies in the engine's working
// store where the host can read it; the lists themselves are held in blocks
// that are never moved, so a slot number stays valid until the next reset.
// A value's status word holds its list's slot + 1 from bit 10 upward.
#pragma once

#include "expr/ErrorReport.h"

#include "control/ParsekContext.h"

#include <memory>
#include <vector>

namespace parsek::expr {

inline constexpr std::int32_t kMaxListSlots = 999992;
inline constexpr std::int32_t kMaxListBlocks = 3000;
inline constexpr std::int32_t kListBlockBytes = 65500;
inline constexpr std::int32_t kParameterKeyword = 9991; // keyword word of a parameter dependency

enum ListState : std::int16_t { kListIdle = 0, kListTagged = 1, kListBeingEvaluated = 2, kListEvaluated = 3 };
// Kind word: bits 1-2 the remembered value's type, kind / 4 what was read.
inline constexpr std::int16_t kReadValue = 1;
inline constexpr std::int16_t kReadStatus = 2;

struct Dependency
{
    std::int32_t symbol = 0; // > 0 a component, 0 a component count, < 0 minus a parameter
    std::int32_t keyword = 0; // -1 any keyword (or the number of components)
    std::int16_t element = 0; // (the command of a count dependency)
    std::int16_t kind = 0;
    Word value = 0;

    bool anyChange() const { return keyword == -1 && element == -1; }
};

struct DependencyList
{
    std::int32_t owner = 0; // symbol of the owning component; 0: the slot is free
    std::int32_t keyword = 0;
    std::int16_t command = 0;
    std::int16_t element = 0;
    std::int16_t state = kListIdle;
    std::int16_t count = 0;
    std::vector<Dependency> dependencies; // MaxDeps entries
};

// The lists of one engine.
struct DependencyArea
{
    std::vector<std::unique_ptr<DependencyList[]>> blocks;
};

// The eight header words.
struct ListHeader
{
    std::int32_t allocated = 0;
    std::int32_t maxDeps = 0;
    std::int32_t perBlock = 0;
    std::int32_t blocks = 0;
    std::int32_t hint = 0;
    std::int32_t maxLists = 0;
    std::int32_t listWords = 0;
    std::int32_t current = -1;
};

bool trackingOn(ParsekContext& ctx);
ListHeader listHeader(ParsekContext& ctx);
// The list in a slot; nullptr for a slot that is not allocated.
DependencyList* listAt(ParsekContext& ctx, std::int32_t slot);
// The slot a value's status word names; -1 when none.
std::int32_t listOfValue(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r);
// The current list (the one being recorded into), -1 for none; setting
// returns the previous one.
std::int32_t currentList(ParsekContext& ctx);
std::int32_t setCurrentList(ParsekContext& ctx, std::int32_t slot);

void ResetLists(ParsekContext& ctx, std::int32_t maxDeps);
// Drops every list with its geometry: a model read afresh owns none.
void DropAllLists(ParsekContext& ctx);
std::int32_t AllocateList(ParsekContext& ctx);
std::int32_t CreateList(ParsekContext& ctx, std::int32_t a, std::int32_t owner, std::int32_t k, std::int32_t e,
    std::int32_t r, std::int32_t state);
std::int32_t EnsureList(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r,
    std::int32_t state, bool forceNew);
void FreeList(ParsekContext& ctx, std::int32_t slot);
std::int32_t FreeListsOfSymbol(ParsekContext& ctx, std::int32_t s);
// Records that the current list's value read (r, k, e); r > 0 a component
// reference, 0 a count, < 0 a parameter. kind 1 remembers the value, 2 the
// status, 0 nothing. Answers 1 when a dependency was appended.
std::int32_t AddDependency(ParsekContext& ctx, std::int32_t r, std::int32_t k, std::int32_t e, BDLRequestBlock* errors,
    const ErrorContext* context, std::int32_t valueType, std::int32_t kind, const Word* value);
void EvaluateList(ParsekContext& ctx, std::int32_t slot, std::int32_t r);
void EvaluateWithDependencies(ParsekContext& ctx, std::int32_t slot, std::int32_t r);
void RetagLoggedValues(ParsekContext& ctx, std::int32_t a, std::int32_t r, std::int32_t state);
// Sets the state of every allocated list.
void setAllListStates(ParsekContext& ctx, std::int32_t state);
// The component (reference) of command a whose symbol is s; 0 when none.
std::int32_t ownerComponent(ParsekContext& ctx, std::int32_t a, std::int32_t s);

} // namespace parsek::expr
