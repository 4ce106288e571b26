#include "control/ParsekContext.h"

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

std::int32_t ParsekContext::commandWord(int kind, int word) const
{
    if (kind < 1 || kind > kMaxCommands || word < 1 || word > kCommandRowWords)
        return 0;
    return commandTable[static_cast<std::size_t>(kind - 1) * kCommandRowWords + (word - 1)];
}

WordsIn ParsekContext::commandName(int kind) const
{
    if (kind < 1 || kind > kMaxCommands)
        return {};
    return WordsIn(commandTable.data() + static_cast<std::size_t>(kind - 1) * kCommandRowWords, 4);
}

ParsekContext& processContext()
{
    static ParsekContext context;
    return context;
}

} // namespace parsek
