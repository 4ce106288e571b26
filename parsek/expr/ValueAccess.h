// Reading keyword values out of the work array and moving value words
// between the work array and value buffers.
//
// Each value element has four words: the status word S, value word 1 at
// S + L (the value given, or the stored expression's position), value word 2
// at S + 2L (the value in force) and value word 3 at S + 3L (a saved copy of
// value word 2). List values keep their elements in separate list storage
// whose position value word 1 holds, read and written through the list
// block view of the control tables (ListView, ListRec).
#pragma once

#include "expr/Engine.h"
#include "expr/ValueBuffer.h"

#include <string_view>

namespace parsek::expr {

enum class Direction { Read, Write };

// The status of a value, its contents appended to out (see the retrieval
// cases); e is the 0-based element (-1: all), arrayNo 1 or 2.
std::int32_t RetrieveValue(ParsekContext& ctx, std::int32_t a, std::int32_t k, ValueBuffer& out, std::int32_t r,
    std::int32_t e, std::int32_t arrayNo);

std::int32_t ListLength(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t r, bool capacity,
    std::int32_t newLength, bool position);

// Moves or creates list storage for the value word at pos with n more
// elements; returns 0 when the work array has no room.
std::int32_t ReserveListStorage(
    ParsekContext& ctx, std::int32_t pos, std::int32_t n, std::int32_t length, bool fresh, std::int32_t at);

// Word transfers between the value words at pos and a buffer. element -1
// means all elements; listElement selects a list element (-1: all).
void TransferInts(ParsekContext& ctx, std::int32_t pos, ValueBuffer& buffer, std::int32_t k, Direction direction,
    std::int32_t element, std::int32_t listElement);
void TransferReals(ParsekContext& ctx, std::int32_t pos, ValueBuffer& buffer, std::int32_t k, Direction direction,
    std::int32_t element, std::int32_t listElement);
void TransferBytes(ParsekContext& ctx, std::int32_t pos, ValueBuffer& buffer, std::int32_t k, Direction direction,
    std::int32_t element, std::int32_t listElement);

// A number typed as text (at most 128 characters): thousands separators
// dropped, the decimal separator read as the point, leading blanks skipped,
// reading stops at the first character that cannot continue the number.
float ParseLocaleNumber(std::string_view text, const NumberSeparators& separators = {});
// The separators the library reads numbers typed as text with: the user's
// locale's (LC_NUMERIC), read when the library is loaded, unless the host
// handed others (SetParsekNumberSeparators).
NumberSeparators& LibraryNumberSeparators();

// The text held in a buffer up to its first NUL.
std::string bufferText(const ValueBuffer& buffer);

} // namespace parsek::expr
