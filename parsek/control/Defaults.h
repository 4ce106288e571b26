// Defaulting of a component's value arrays from a source (DFTFILL), and the
// rounding of converted keyword limits.
#pragma once

#include "bdlfile/Units.h"
#include "control/ParsekContext.h"

namespace parsek {

// Fill modes: where the source values come from.
enum FillMode : int {
    kFillOther = 0, // any other source: filled values count as input (5/6)
    kFillLike = 1, // the LIKEd component (9/10)
    kFillNamed = 2, // a named component; only values really given are taken (5/6)
    kFillDefault = 3, // the command's keyword defaults (the source's own code)
};

// Arguments of one fill. The target's ValArr 1/2/3 are the words
// target + k, target + L + k, target + 2L + k for keyword position k. The
// source's values are source + k; its status codes stand L words before them
// (a default block's status array), or 2L words before them in modes 1 and 2,
// where its given values stand L words before.
struct FillArgs
{
    std::int32_t kind = 0; // command kind (0: a plain array without status codes)
    std::int32_t firstKeyword = 0; // keyword row of the first keyword
    std::int32_t keywordCount = 0;
    std::int32_t target = 0;
    std::int32_t source = 0;
    int mode = kFillDefault;
    std::int32_t referenceSymbol = 0;
    std::int32_t length = 0; // L
    std::int32_t sourceLength = 0; // length of the source's arrays (0: L)
    // The keyword position that word 1 of each side's arrays holds: 1, but a
    // sub-command's arrays start at its first keyword's position.
    std::int32_t targetBase = 1;
    std::int32_t sourceBase = 1;
};

void DFTFILL(ParsekContext& ctx, const FillArgs& args);

// Converts the keyword limits and default arrays of a keyword table file
// stored in the other unit system (storedUnits 0 English, 1 metric) to the
// input units: limits rounded to two figures, defaults exactly.
void KEYUNITS(ParsekContext& ctx, std::int32_t storedUnits);

// Rounds half away from zero to a whole number.
inline float NICEROUND(float value) { return bdlkey::niceRound(value); }
// Converts a pair of keyword limits of a unit class and rounds each to two
// significant figures. Classes 1, 2 and 22 and factors 0 and 1 are left alone.
void ROUNDCONV(const ParsekContext& ctx, int unitClass, float& low, float& high, bdlkey::UnitDirection direction);

} // namespace parsek
