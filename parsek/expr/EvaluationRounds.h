// Re-evaluation after a change: tagging finds the dependency lists whose
// inputs may have changed (round after round, as tagged values are inputs
// of others), and the evaluation rounds evaluate the tagged lists command by
// command in a fixed order, re-processing each affected component through
// the component server before its expressions are evaluated.
#pragma once

#include "control/ParsekContext.h"

#include <functional>

namespace parsek::expr {

inline constexpr std::int32_t kOrderPositions = 75;
inline constexpr std::int32_t kTagLimit = 20000;
inline constexpr std::int32_t kRoundLimit = 8192;
inline constexpr std::int32_t kRememberedLimit = 16384;

// The command at an order position (0-based) for the keyword-table variant
// of the pointer block; 0 for none.
std::int32_t orderedCommand(ParsekContext& ctx, std::int32_t position);
bool isReprocessedCommand(std::int32_t a);
bool isGlobalCommand(std::int32_t a);

// Tags the lists that a start symbol (> 0) or the logged changes affect;
// answers the number of lists tagged.
std::int32_t TagForEvaluation(ParsekContext& ctx, std::int32_t start, std::int32_t ownerFilter, bool compareOwn);
// The evaluation rounds: all commands, or only the command of symbol s.
void RunRounds(ParsekContext& ctx, std::int32_t s);

// Runs work as a driver of tagging and rounds: the evaluation-in-progress
// flag is set (and the mode word, when mode >= 0); an outermost driver sets
// every list idle afterwards; both words are restored.
void asEvaluationDriver(ParsekContext& ctx, std::int32_t mode, const std::function<void()>& work);

// The references of command a's components LIKE-derived from r, directly
// and through others, each once, nearest first.
std::vector<std::int32_t> likeDerived(ParsekContext& ctx, std::int32_t a, std::int32_t r);

} // namespace parsek::expr
