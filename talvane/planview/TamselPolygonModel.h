// The polygon store's view of the component model in force (Tamsel32), with
// the keyword indexes resolved at start-up.
#pragma once

#include "talvane/planview/PolygonStore.h"

#include <string>

namespace talvane::planview {

// The keyword indexes of the program's ID tables.
PolygonKeywords PolygonKeywordsFromGlobalIDs();

class TamselPolygonModel : public BDLPolygonModel
{
public:
    explicit TamselPolygonModel(PolygonKeywords kw) : keywords(kw) { }
    int CommandOf(int reference) const override;
    int ActiveReference(int command) const override;
    int ReadNumber(int command, int keyword, int reference, int element, float& value) const override;
    int ReadSymbol(int command, int keyword, int reference, int& symbol) const override;
    int SymbolValue(int symbol) const override;
    bool IsUnset(float value) const override;
    bool IsExpressionStatus(int status) const override;
    int PolygonOfSymbol(int symbol) const override;
    int SymbolOf(int reference) const override;
    int FirstReference(int command) const override;
    int Occurrences(int command) const override;
    int ParentOf(int reference) const override;
    int NumPolygonVertices(int polygonReference) const override;
    bool WriteNumber(int command, int keyword, int reference, int element, float value, int status) override;
    int CreatePolygonFor(int source) override;
    std::string PolygonRefusal(int source) const override;
    std::string ComponentLabel(int command, int reference) const override;
    bool UsePolygon(int source, int polygonReference) override;

    // Keyword indexes of SHAPE and POLYGON (they may come from the program's
    // ID tables or be looked up by name).
    PolygonKeywords keywords;
};

}
