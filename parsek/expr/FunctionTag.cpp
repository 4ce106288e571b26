/*
 * Stores a fixed four-character tag, packed into one word, for the caller.
 */
#include "expr/FunctionTag.h"

namespace parsek {

void FNCTAG(Word& tag) { tag = packWord("44c6"); }

} // namespace parsek
