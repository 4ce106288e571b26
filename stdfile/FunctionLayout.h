// Layouts of the compiled user functions of the simulation data file (.STD):
// after the ECONOMICS data (or wherever a FUNCTION block ends), two records a
// function: a count record and the function's body.
#pragma once

#include "stdfile/Field.h"

#include <cstdint>

namespace stdfile {

// The count record of a function.
namespace functioncount {
inline constexpr IntField Section = intField("program section", 1); // the larger of 1 and (section number - 1)
inline constexpr IntField Length = intField("body words", 2); // L
inline constexpr Field kAll[] = {Section, Length};
inline constexpr int kWords = 2;
} // namespace functioncount

// The body record of a function: 15 fixed words, then its tables, each
// present at least once: S symbol entries, the code, the literals, the
// constants, one spare word and one initial value a symbol.
// L = 9 S + N_code + N_lit + C + 16.
namespace functionbody {
inline constexpr TextField Name = textField("name", 1, 4);
inline constexpr IntField Length = intField("L", 5);
inline constexpr IntField Literals = intField("N_lit", 6);
inline constexpr IntField Constants = intField("C", 7);
inline constexpr IntField Code = intField("N_code", 8);
inline constexpr PointerField ConstantsBase = pointerField("before constants", 9);
inline constexpr IntField Level = intField("level", 10); // 1 BUILDING .. 7 DOOR
inline constexpr IntField Symbols = intField("S", 11);
inline constexpr PointerField SymbolsBase = pointerField("before symbols", 12);
inline constexpr PointerField CodeBase = pointerField("before code", 13);
inline constexpr PointerField LiteralsBase = pointerField("before literals", 14);
inline constexpr IntField Spare = intField("spare", 15);
inline constexpr Field kAll[] = {
    Name, Length, Literals, Constants, Code, ConstantsBase, Level, Symbols, SymbolsBase, CodeBase, LiteralsBase, Spare};
inline constexpr int kFixedWords = 15;
static_assert(coversEveryWord(kAll, kFixedWords));
inline constexpr int kFirstLevel = 1, kLastLevel = 7;
} // namespace functionbody

// One symbol entry of a function's body (8 words).
namespace functionsymbol {
inline constexpr TextField Name = textField("name", 1, 2);
inline constexpr IntField Usage = intField("usage", 3); // 1 read, 2 written, 3 both
inline constexpr IntField Kind = intField("kind", 4); // 1 global .. 7 local
inline constexpr IntField Value = intField("value word", 5);
inline constexpr IntField ArgumentClass = intField("argument class", 6);
inline constexpr IntField Mode = intField("mode", 7); // a TABLE's pair count
inline constexpr IntField Attribute = intField("attribute", 8);
inline constexpr Field kAll[] = {Name, Usage, Kind, Value, ArgumentClass, Mode, Attribute};
inline constexpr int kWords = 8;
static_assert(coversEveryWord(kAll, kWords));
} // namespace functionsymbol

} // namespace stdfile
