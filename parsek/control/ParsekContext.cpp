#include "control/ParsekContext.h"
#include "control/OneBased.h"

namespace parsek {

ParsekContext::ParsekContext(std::int32_t workArrayWords)
    : ia(workArrayWords), commandTable(static_cast<std::size_t>(kMaxCommands) * kCommandRowWords, 0),
      unitNames(2 * kUnitClasses * 4, kBlankWord), libraryIndex(kLibraryIndexWords, 0),
      paramTable(2 + kParamCapacity * kParamRowWords, 0), libLink(2 + kLibLinkCapacity * 10, 0),
      exprWorkStore(kExprWorkStoreWords, 0), requestBlock(kRequestBlockWords, 0), exprTable(kExprTableWords, 0),
      serverList(kServerListWords, 0)
{
    paramTable[1] = kParamCapacity;
    libLink[1] = kLibLinkCapacity;
}

bdlkey::CommandRow<Word> ParsekContext::commandRow(int kind)
{
    if (kind < 1 || kind > kMaxCommands)
        throw std::out_of_range("command kind " + std::to_string(kind) + " is outside the command table");
    return bdlkey::CommandRow<Word>(OneBased<Word>(commandTable).record(kind, kCommandRowWords));
}

ParsekContext& processContext()
{
    static ParsekContext context;
    return context;
}

} // namespace parsek
