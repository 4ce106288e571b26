/*
 * Records which values an expression read, so that a value can be evaluated again after its
 * inputs. EnsureList finds or makes the list of a value and makes it current; AddDependency then
 * writes to whichever list is current, and EvaluateWithDependencies follows the recorded entries
 * to other tagged lists. Lists sit in slots of equally sized blocks, described by eight header
 * words in the pointer block's work store. A value's status word holds its slot above the status
 * bits, and the list names its value in turn, so both sides must be changed together. ResetLists
 * sets the sizes that allocation depends on.
 */
#include "expr/DependencyLists.h"

#include "expr/ChangeLog.h"
#include "expr/Engine.h"
#include "expr/Evaluator.h"
#include "expr/TableView.h"

#include <algorithm>
#include <string>

namespace parsek::expr {

namespace {

constexpr std::int32_t kHeaderWords = 8;
constexpr std::int32_t kListHeadBytes = 20;
constexpr std::int32_t kDependencyBytes = 16;
constexpr Word kStatusLinkUnit = 512; // bit 10
constexpr std::int32_t kAnyValue = -1;

// The header belongs to the pointer block; without one there is no header and no list can be made.
Word* headerWords(ParsekContext& ctx)
{
    const BDLPointerBlock* block = exprState(ctx).block;
    return block != nullptr ? block->exprWorkStore : nullptr;
}

DependencyArea& area(ParsekContext& ctx) { return exprState(ctx).lists; }

void report(ParsekContext& ctx, BDLRequestBlock* errors, ExprError code, const std::string& detail, std::int32_t k,
    std::int32_t e, std::int32_t r)
{
    BDLRequestBlock* block = errors != nullptr ? errors : requestBlock(ctx);
    const ErrorContext where{k, e, r};
    ReportExpressionError(block, code, detail.c_str(), -1, -1, &where, {}, &exprState(ctx).trace);
}

// The status word of the value a list or dependency names (by symbol).
std::int32_t statusOfSymbolValue(
    ParsekContext& ctx, std::int32_t s, std::int32_t k, std::int32_t e, std::int32_t& a, std::int32_t& r)
{
    a = s > 0 ? CommandOfSymbol(ctx, s) : 0;
    r = a != 0 ? ComponentOfSymbol(ctx, a, s) : 0;
    if (r == 0 || k < 1)
        return 0;
    return StatusWordPosition(ctx, a, k, std::max(e, 0), r);
}

// Answers 0 for a parameter and for a reference that is no component; EnsureList then makes no
// list.
std::int32_t componentSymbol(ParsekContext& ctx, std::int32_t r)
{
    const std::int32_t a = CommandOfReference(ctx, r);
    return a != 0 && a != kParameterCommand && isComponentOf(ctx, a, r) ? componentOf(ctx, r).nameSymbol() : 0;
}

} // namespace

bool trackingOn(ParsekContext& ctx)
{
    const BDLPointerBlock* block = exprState(ctx).block;
    return block != nullptr && block->words[kBlockDependencySwitchWord] != 0;
}

ListHeader listHeader(ParsekContext& ctx)
{
    const Word* w = headerWords(ctx);
    if (w == nullptr)
        return {};
    return {w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]};
}

namespace {
// The order must match listHeader, since both copy the words by position.
void putHeader(ParsekContext& ctx, const ListHeader& h)
{
    Word* w = headerWords(ctx);
    if (w == nullptr)
        return;
    w[0] = h.allocated;
    w[1] = h.maxDeps;
    w[2] = h.perBlock;
    w[3] = h.blocks;
    w[4] = h.hint;
    w[5] = h.maxLists;
    w[6] = h.listWords;
    w[7] = h.current;
}
} // namespace

// Answers null for a slot outside the allocated range, so callers may pass -1. With 100 lists to a
// block, slot 250 is entry 50 of block 2.
DependencyList* listAt(ParsekContext& ctx, std::int32_t slot)
{
    const ListHeader h = listHeader(ctx);
    if (slot < 0 || slot >= h.allocated || h.perBlock < 1)
        return nullptr;
    const auto block = static_cast<std::size_t>(slot / h.perBlock);
    auto& blocks = area(ctx).blocks;
    if (block >= blocks.size())
        return nullptr;
    return &blocks[block][static_cast<std::size_t>(slot % h.perBlock)];
}

std::int32_t currentList(ParsekContext& ctx) { return headerWords(ctx) != nullptr ? listHeader(ctx).current : -1; }

std::int32_t setCurrentList(ParsekContext& ctx, std::int32_t slot)
{
    ListHeader h = listHeader(ctx);
    const std::int32_t previous = h.current;
    h.current = slot;
    putHeader(ctx, h);
    return previous;
}

std::int32_t listOfValue(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r)
{
    const std::int32_t pos = a != kParameterCommand ? StatusWordPosition(ctx, a, k, std::max(e, 0), r) : 0;
    if (pos == 0)
        return -1;
    // The link is stored as slot + 1, so a word below 512 means no list: 1541 is 3 * 512 + 5,
    // which gives slot 2.
    const std::int32_t slot = iaWord(ctx, pos) / kStatusLinkUnit - 1;
    return listAt(ctx, slot) != nullptr ? slot : -1;
}

std::int32_t ownerComponent(ParsekContext& ctx, std::int32_t a, std::int32_t s) { return ComponentOfSymbol(ctx, a, s); }

void ResetLists(ParsekContext& ctx, std::int32_t maxDeps)
{
    if (exprState(ctx).block == nullptr)
        AdoptPointerBlock(ctx, &ctx.block);
    area(ctx).blocks.clear();
    ListHeader h;
    h.maxDeps = std::max(maxDeps, 0);
    // With 10 dependencies a list counts 20 + 160 = 180 bytes, or 45 words. If one list is larger
    // than a block, perBlock becomes 0 and AllocateList answers -1.
    const std::int32_t listBytes = kListHeadBytes + kDependencyBytes * h.maxDeps;
    h.perBlock = kListBlockBytes / listBytes;
    h.listWords = listBytes / 4;
    h.maxLists = static_cast<std::int32_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(h.perBlock) * kMaxListBlocks, kMaxListSlots));
    h.current = listHeader(ctx).current;
    putHeader(ctx, h);
}

void DropAllLists(ParsekContext& ctx)
{
    area(ctx).blocks.clear();
    putHeader(ctx, ListHeader{});
}

// Hands out the slot at the hint, below which no slot is free, and adds a block when the hint has
// reached the allocated count. The hint moves past the slot at once, but the slot counts as taken
// only when its owner is set, so the caller must fill it in before the next allocation or release.
std::int32_t AllocateList(ParsekContext& ctx)
{
    ListHeader h = listHeader(ctx);
    if (headerWords(ctx) == nullptr || h.perBlock < 1)
        return -1;
    if (h.hint < h.allocated) {
        const std::int32_t slot = h.hint;
        std::int32_t next = slot + 1;
        while (next < h.allocated && listAt(ctx, next)->owner != 0)
            ++next;
        h.hint = next;
        putHeader(ctx, h);
        return slot;
    }
    if (h.blocks >= kMaxListBlocks || h.allocated >= kMaxListSlots)
        return -1;
    // The last block may offer fewer slots than it holds, to stay within kMaxListSlots; it keeps
    // its full size.
    const std::int32_t lists = std::min(h.perBlock, kMaxListSlots - h.allocated);
    auto block = std::make_unique<DependencyList[]>(static_cast<std::size_t>(h.perBlock));
    for (std::int32_t i = 0; i < h.perBlock; ++i)
        block[static_cast<std::size_t>(i)].dependencies.resize(static_cast<std::size_t>(h.maxDeps));
    area(ctx).blocks.push_back(std::move(block));
    const std::int32_t slot = h.allocated;
    ++h.blocks;
    h.hint = slot + 1;
    h.allocated += lists;
    putHeader(ctx, h);
    return slot;
}

// Fills a slot, makes it current and links the value to it. An earlier list of the same value is
// unlinked, not freed.
std::int32_t CreateList(ParsekContext& ctx, std::int32_t a, std::int32_t owner, std::int32_t k, std::int32_t e,
    std::int32_t r, std::int32_t state)
{
    const ListHeader h = listHeader(ctx);
    if (h.allocated >= h.maxLists) {
        report(ctx, nullptr, ExprError::TooManyDependencyLists, std::to_string(h.maxLists), k, e, r);
        return -1;
    }
    const std::int32_t slot = AllocateList(ctx);
    DependencyList* list = listAt(ctx, slot);
    if (list == nullptr) {
        report(ctx, nullptr, ExprError::DependencyListNotAllocated, std::to_string(h.allocated), k, e, r);
        return -1;
    }
    list->command = static_cast<std::int16_t>(a);
    list->owner = owner;
    list->keyword = k;
    list->element = static_cast<std::int16_t>(e);
    list->state = static_cast<std::int16_t>(state);
    list->count = 0;
    setCurrentList(ctx, slot);
    const std::int32_t pos = StatusWordPosition(ctx, a, k, std::max(e, 0), r);
    // Replaces the link and keeps the nine low bits: slot 2 with status 5 gives 5 + 3 * 512 =
    // 1541.
    if (pos != 0)
        iaSet(ctx, pos, iaWord(ctx, pos) % kStatusLinkUnit + (slot + 1) * kStatusLinkUnit);
    return slot;
}

// Reuses the value's list, emptied, unless forceNew is set. Either way the list becomes current,
// so the AddDependency calls that follow go to it. Answers -1 when tracking is off.
std::int32_t EnsureList(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r,
    std::int32_t state, bool forceNew)
{
    const std::int32_t owner = componentSymbol(ctx, r);
    if (!trackingOn(ctx) || owner <= 0 || headerWords(ctx) == nullptr)
        return -1;
    e = std::max(e, 0);
    if (!forceNew) {
        const std::int32_t slot = listOfValue(ctx, a, k, e, r);
        if (DependencyList* list = listAt(ctx, slot); list != nullptr && list->owner != 0) {
            setCurrentList(ctx, slot);
            list->count = 0;
            list->state = static_cast<std::int16_t>(state);
            return slot;
        }
    }
    return CreateList(ctx, a, owner, k, e, r, state);
}

void FreeList(ParsekContext& ctx, std::int32_t slot)
{
    DependencyList* list = listAt(ctx, slot);
    if (list == nullptr)
        return;
    const std::int32_t r = list->owner > 0 ? ownerComponent(ctx, list->command, list->owner) : 0;
    if (r != 0) {
        const std::int32_t pos = StatusWordPosition(ctx, list->command, list->keyword, list->element, r);
        // After a forced new list the value may point to another slot; that newer link has to
        // stay.
        if (pos != 0 && iaWord(ctx, pos) / kStatusLinkUnit - 1 == slot)
            iaSet(ctx, pos, iaWord(ctx, pos) % kStatusLinkUnit);
    }
    list->command = 0;
    list->owner = 0;
    list->keyword = 0;
    list->element = 0;
    list->state = kListIdle;
    list->count = 0;
    ListHeader h = listHeader(ctx);
    // Keeps the rule that no free slot lies below the hint.
    if (slot < h.hint) {
        h.hint = slot;
        putHeader(ctx, h);
    }
    // Otherwise the header would go on naming an emptied slot as the one to fill.
    if (h.current == slot)
        setCurrentList(ctx, -1);
}

std::int32_t FreeListsOfSymbol(ParsekContext& ctx, std::int32_t s)
{
    std::int32_t freed = 0;
    const std::int32_t n = listHeader(ctx).allocated;
    // Symbol 0 is left out because free slots have owner 0.
    for (std::int32_t slot = 0; s != 0 && slot < n; ++slot)
        if (const DependencyList* list = listAt(ctx, slot); list != nullptr && list->owner == s) {
            FreeList(ctx, slot);
            ++freed;
        }
    return freed;
}

// Notes in the current list that its value depends on (r, k, e). Answers 1 only for a new entry; a
// repeated one answers 0 but takes the kind and value of the latest call. A full list is reported
// and left unchanged.
std::int32_t AddDependency(ParsekContext& ctx, std::int32_t r, std::int32_t k, std::int32_t e, BDLRequestBlock* errors,
    const ErrorContext* context, std::int32_t valueType, std::int32_t kind, const Word* value)
{
    DependencyList* list = listAt(ctx, currentList(ctx));
    if (list == nullptr || list->owner == 0)
        return 0;
    // A component is recorded by its symbol, while a reference of 0 or below stays as it is;
    // EvaluateWithDependencies does not follow the latter.
    const std::int32_t s = r > 0 ? componentSymbol(ctx, r) : r;
    Dependency* found = nullptr;
    for (std::int32_t i = 0; i < list->count; ++i) {
        Dependency& d = list->dependencies[static_cast<std::size_t>(i)];
        if (d.symbol == s && d.keyword == k && d.element == e)
            found = &d;
    }
    std::int32_t appended = 0;
    if (found == nullptr) {
        if (list->count >= static_cast<std::int32_t>(list->dependencies.size())) {
            const ErrorContext none{};
            const ErrorContext& where = context != nullptr ? *context : none;
            report(ctx, errors, ExprError::TooManyDependencies, std::to_string(list->dependencies.size()),
                where.keyword, where.element, where.reference);
            return 0;
        }
        found = &list->dependencies[static_cast<std::size_t>(list->count++)];
        appended = 1;
    }
    found->symbol = s;
    found->keyword = k;
    found->element = static_cast<std::int16_t>(e);
    if (kind != 0 && value != nullptr) {
        // Packs two numbers into one: valueType 2 with kind 3 gives 14, which splits again into 14
        // % 4 and 14 / 4 as long as valueType is 0 to 3.
        found->kind = static_cast<std::int16_t>(valueType + 4 * kind);
        found->value = *value;
    } else {
        found->kind = 0;
        found->value = 0;
    }
    return appended;
}

// Evaluates one value with its list empty and current, so that dependencies are collected anew and
// those no longer read drop out. The list pointer survives blocks added meanwhile, because the
// lists sit in separately allocated arrays that do not move. When no component is found nothing is
// evaluated, yet the list is marked evaluated.
void EvaluateList(ParsekContext& ctx, std::int32_t slot, std::int32_t r)
{
    DependencyList* list = listAt(ctx, slot);
    if (list == nullptr || list->owner == 0 || !trackingOn(ctx))
        return;
    if (r < 1)
        r = ownerComponent(ctx, list->command, list->owner);
    const std::int32_t a = list->command, k = list->keyword, e = list->element;
    list->count = 0;
    list->state = kListBeingEvaluated;
    const std::int32_t previous = setCurrentList(ctx, slot);
    if (r > 0)
        EvaluateValue(ctx, a, k, e, r);
    list->state = kListEvaluated;
    // If this list was current already it is not made current again, or later dependencies would
    // be added to a finished list.
    setCurrentList(ctx, previous == slot ? -1 : previous);
}

// Works depth first. If A reads B and B reads C, all tagged, the order is C, B, A. If C also reads
// A, the cycle is reported while C's inputs are visited, and the three are still evaluated in that
// order.
void EvaluateWithDependencies(ParsekContext& ctx, std::int32_t slot, std::int32_t r)
{
    DependencyList* list = listAt(ctx, slot);
    if (list == nullptr || list->owner == 0)
        return;
    // The list is marked before its inputs are visited, so that a cycle
    // comes back to a list being evaluated (and is reported) instead of
    // going round for ever.
    list->state = kListBeingEvaluated;
    for (std::int32_t i = 0; i < list->count; ++i) {
        const Dependency d = list->dependencies[static_cast<std::size_t>(i)];
        if (d.symbol <= 0 || d.anyChange())
            continue;
        std::int32_t a = 0, rd = 0;
        if (statusOfSymbolValue(ctx, d.symbol, d.keyword, d.element, a, rd) == 0)
            continue;
        const std::int32_t inner = listOfValue(ctx, a, d.keyword, d.element, rd);
        DependencyList* innerList = listAt(ctx, inner);
        if (innerList == nullptr || inner == slot)
            continue;
        if (innerList->state == kListTagged)
            EvaluateWithDependencies(ctx, inner, rd);
        else if (innerList->state == kListBeingEvaluated)
            report(ctx, nullptr, ExprError::Circularity, {}, d.keyword, std::max<std::int32_t>(d.element, 0), rd);
    }
    EvaluateList(ctx, slot, r);
}

// Brings the lists of one component in line with the change log: a logged value that now has an
// expression gets an emptied list in the given state, another loses its list. Entries without a
// keyword are passed over.
void RetagLoggedValues(ParsekContext& ctx, std::int32_t a, std::int32_t r, std::int32_t state)
{
    const std::int32_t n = changeCount(ctx);
    for (std::int32_t i = 1; i <= n; ++i) {
        const ChangeEntry entry = changeEntry(ctx, i);
        if (entry.command != a || entry.reference != r || entry.keyword < 1)
            continue;
        if (HasExpressionStatus(ctx, a, entry.keyword, std::max(entry.element, 0), r) != 0)
            EnsureList(ctx, a, entry.keyword, entry.element, r, state, false);
        else
            FreeList(ctx, listOfValue(ctx, a, entry.keyword, entry.element, r));
    }
}

// Free slots are marked too, so a state does not show that a slot is in use; a nonzero owner does.
void setAllListStates(ParsekContext& ctx, std::int32_t state)
{
    const std::int32_t n = listHeader(ctx).allocated;
    for (std::int32_t slot = 0; slot < n; ++slot)
        if (DependencyList* list = listAt(ctx, slot))
            list->state = static_cast<std::int16_t>(state);
}

} // namespace parsek::expr
