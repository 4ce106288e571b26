// Operations on whole components: their variable-length data and child
// lists, resolution of references, marks of referenced values, positions
// beyond the block, and the names referenced but never defined.
#pragma once

#include "control/KeywordValues.h"
#include "control/Tables.h"

#include <algorithm>

namespace parsek {

// The words of a command's component block: H header words, three value
// arrays of L words, X extra words.
struct BlockLayout
{
    std::int32_t header, length, extra;
    std::int32_t total() const { return header + 3 * length + extra; }
};
inline BlockLayout blockLayout(const ParsekContext& ctx, std::int32_t kind)
{
    return {std::max(0, ctx.command(kind).headerWords()), std::max(0, ctx.command(kind).valueLength()),
        std::max(0, ctx.command(kind).extraWords())};
}

// The block position of a component of a kind (0: no block yet). Inline and
// read through a constant view: every reader, check and writer asks for it.
inline std::int32_t componentBlock(const ParsekContext& ctx, std::int32_t component, std::int32_t kind)
{
    const auto cmd = ctx.command(kind);
    if (cmd.kindCode() == 0)
        return cmd.firstComponent();
    if (component <= 0)
        return 0;
    const auto r = gridRec<bdlkey::ComponentRow<const Word>>(ctx, component);
    return r.valid() ? r.block() : 0;
}
// The value arrays of a component and the keyword records of its TYPE.
ValueArrays arraysOf(ParsekContext& ctx, std::int32_t component, std::int32_t kind);
KeywordSet keysOf(ParsekContext& ctx, std::int32_t component, std::int32_t kind);
// What VARDATA does with the side table afterwards: the import loop empties
// it after each command; the library fetch keeps it (it is emptied all the
// same for a kind without keywords read in a reading mode other than 0).
enum class SideTableAfter { Keep = 0, Empty = 1 };
// Places the side-table lists of a component behind its block and attaches
// the components its name lists give.
void VARDATA(ParsekContext& ctx, std::int32_t kind, std::int32_t component, SideTableAfter after);
// Replaces symbol indices by ordinals or codes and converts metric input.
void REFRESOLVE(ParsekContext& ctx, const KeywordSet& keys, const ValueArrays& arrays);
// The same on a copy of a component's values in force held outside the work
// array: values[i - 1] is the value of index i, values.size() the length.
void REFRESOLVE(ParsekContext& ctx, const KeywordSet& keys, std::span<Word> values);
// Marks (bit 6 of the status word) the values of the target that the source
// component supplies: the source's keywords (keys) that it was given, where
// the target was given none of its own. Source index i is target index
// i + shift. The values themselves are not copied.
void KEYCOPY(ParsekContext& ctx, const KeywordSet& keys, const ValueArrays& target, const ValueArrays& source,
    std::int32_t shift);
// Reports every name referenced but never defined; returns whether any was.
bool UNDEFCHK(ParsekContext& ctx);
// P + H + 3L + R: the position R words beyond the component's three arrays.
std::int32_t VALPOS(ParsekContext& ctx, std::int32_t component, std::int32_t kind, std::int32_t r);
// Copies the effective values there and returns the position.
std::int32_t VALCOPY3(ParsekContext& ctx, std::int32_t component, std::int32_t kind, std::int32_t r);
// The numeric TYPE code of a component (1 without a TYPE).
std::int32_t KEYVIEW(ParsekContext& ctx, std::int32_t component, std::int32_t kind);

} // namespace parsek
