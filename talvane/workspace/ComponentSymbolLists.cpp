#include "talvane/workspace/ComponentSymbolLists.h"

#include "modax/Symbols.h"

namespace talvane::workspace {

int LoadComponentSymbolLists(CBDLSymTypeArray* list)
{
    if (!list)
        return 0;
    list->DeleteContents();
    int added = 0;
    for (const int symbolType : kComponentSymbolTypes) {
        if (symbolType <= 0)
            break;
        // A type without components adds nothing; the walk goes on.
        added += BDLLoadSymbolList(list, symbolType, false, 0, 0, 0, 0, 0, true, false);
    }
    return added;
}

} // namespace talvane::workspace
