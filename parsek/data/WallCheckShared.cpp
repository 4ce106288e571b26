/*
 * Turns symbol and component numbers into codes and names for the checks, testing each symbol
 * number against the symbol count before reading its row, so unset or out-of-range input gives -1
 * or blanks.
 */
#include "data/WallCheckShared.h"

#include "control/Tables.h"

#include <algorithm>

namespace parsek {

std::int32_t codeOf(const ParsekContext& ctx, Word value)
{
    if (!VALSET(value) || value < 1 || value > ctx.tables.symbolControl[0])
        return -1;
    const SymbolRec s = symbolRec(ctx, value);
    return s.valid() ? s.ordinal() : -1;
}

std::array<Word, 8> componentName(ParsekContext& ctx, std::int32_t component)
{
    std::array<Word, 8> name;
    name.fill(kBlankWord);
    const ComponentRec r = componentRec(ctx, component);
    if (r.valid() && r.nameSymbol() > 0 && r.nameSymbol() <= ctx.tables.symbolControl[0]) {
        const auto n = symbolAt(ctx, r.nameSymbol()).name();
        std::copy_n(n.begin(), 8, name.begin());
    }
    return name;
}

} // namespace parsek
