// The change log: every value a store changes while the evaluation mode word
// is set, once each, so that the values that depend on them can be found
// and a change can be undone. 5000 entries of seven words after a two-word
// header (the number in use and value word 1 of the first value logged).
#pragma once

#include "control/ParsekContext.h"

namespace parsek::expr {

inline constexpr std::int32_t kChangeLogEntries = 5000;
inline constexpr std::int32_t kChangeEntryWords = 7;

struct ChangeEntry
{
    std::int32_t command = 0; // 0: a whole-command entry
    std::int32_t keyword = 0;
    std::int32_t element = 0;
    std::int32_t reference = 0;
    std::int32_t symbol = 0; // minus the parameter for PARAMETER
    std::int32_t status = 0; // the data status before the change
    std::int32_t flag = 0;
};

// 1 when an entry was added.
std::int32_t LogChange(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r,
    std::int32_t status, std::int32_t flag);
// 1-based index of the last entry for the value; 0 when none.
std::int32_t FindChange(ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r);
void ClearChangeLog(ParsekContext& ctx);
std::int32_t changeCount(ParsekContext& ctx);
ChangeEntry changeEntry(ParsekContext& ctx, std::int32_t i); // 1-based
// Puts every logged value back as it was before its change (nothing when
// keep is set).
void UndoChanges(ParsekContext& ctx, std::int32_t keep);

} // namespace parsek::expr
