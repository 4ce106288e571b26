/*
 * Sizes a context's side tables once, gives out writable command rows by checked kind, and holds
 * the one context the exports share.
 */
#include "control/ParsekContext.h"
#include "control/OneBased.h"

namespace parsek {

ParsekContext::ParsekContext(std::int32_t workArrayWords) : ia(workArrayWords)
{
    tables.commandTable.assign(static_cast<std::size_t>(kMaxCommands) * kCommandRowWords, 0);
    tables.unitNames.assign(2 * kUnitClasses * 4, kBlankWord);
    tables.libraryIndex.assign(kLibraryIndexWords, 0);
    tables.paramTable.assign(2 + kParamCapacity * kParamRowWords, 0);
    tables.libLink.assign(2 + kLibLinkCapacity * 10, 0);
    tables.exprWorkStore.assign(kExprWorkStoreWords, 0);
    tables.requestBlock.assign(kRequestBlockWords, 0);
    tables.exprTable.assign(kExprTableWords, 0);
    tables.serverList.assign(kServerListWords, 0);
    // Word 0, the count, stays 0, so both tables start empty; word 1 holds the capacity in rows.
    tables.paramTable[1] = kParamCapacity;
    tables.libLink[1] = kLibLinkCapacity;
}

bdlkey::CommandRow<Word> ParsekContext::commandRow(int kind)
{
    // OneBased checks no range: kind 0 would wrap to a huge offset.
    if (kind < 1 || kind > kMaxCommands)
        throw std::out_of_range("command kind " + std::to_string(kind) + " is outside the command table");
    return bdlkey::CommandRow<Word>(OneBased<Word>(tables.commandTable).record(kind, kCommandRowWords));
}

ParsekContext& processContext()
{
    // Built on the first call, then kept, so state carries over between calls.
    static ParsekContext context;
    return context;
}

} // namespace parsek
