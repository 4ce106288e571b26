// A component model of a few components in memory for the polygon store:
// references with their commands and parents, values keyed by (keyword,
// reference, element), code-word values, and a write that can be refused.
#pragma once

#include "talvane/planview/PolygonStore.h"

#include <map>
#include <string>
#include <tuple>

namespace talvane::planview::testing {

inline constexpr int kUnsetStatus = 0;

// Keyword numbers picked by hand for the tests. The fake below repeats some of them as plain
// numbers, 1000 + i for the vertices and 11 for spacePolygon, so a change here must be made there
// too.
inline PolygonKeywords keywords()
{
    PolygonKeywords kw;
    for (int i = 0; i < geometry::kVertexLimit; ++i)
        kw.vertex[i] = 1000 + i;
    kw.floorPolygon = 1, kw.floorWidth = 2, kw.floorDepth = 3, kw.floorShape = 4;
    kw.spacePolygon = 11, kw.spaceWidth = 12, kw.spaceDepth = 13, kw.spaceShape = 14;
    kw.spaceX = 15, kw.spaceY = 16, kw.spaceAzimuth = 17, kw.spaceLocation = 18;
    kw.exteriorWallLocation = 21, kw.interiorWallLocation = 22, kw.undergroundWallLocation = 23;
    return kw;
}

// A component model of a few components: references 1.. with their
// commands, values keyed by (keyword, reference, element).
class FakeModel : public BDLPolygonModel
{
public:
    struct Value
    {
        float value;
        int status;
    };
    std::map<int, int> commands; // reference -> command
    std::map<int, int> parents;
    // For a vertex keyword, element 0 is x and element 1 is y.
    std::map<std::tuple<int, int, int>, Value> values;
    std::map<int, int> symbolValues; // code-word symbol -> value
    // The default of -1 is never reached by the count, which starts at 0, so no write is refused.
    int refuseAtWrite = -1; // the n-th write (0-based) is refused
    int writes = 0;

    // Status 5 is neither the unset status nor the 9 that IsExpressionStatus looks for, so the
    // vertex reads as a plain value.
    void setVertex(int polygon, int i, float x, float y)
    {
        values[{1000 + i, polygon, 0}] = {x, 5};
        values[{1000 + i, polygon, 1}] = {y, 5};
    }
    int CommandOf(int reference) const override
    {
        auto it = commands.find(reference);
        return it == commands.end() ? 0 : it->second;
    }
    int ActiveReference(int) const override { return 0; }
    int ReadNumber(int, int keyword, int reference, int element, float& value) const override
    {
        auto it = values.find({keyword, reference, element});
        // No entry gives status 0 and leaves the caller's value untouched. An entry stored with
        // kUnsetStatus is reported as 1, so 0 always means that nothing is there.
        if (it == values.end())
            return 0;
        value = it->second.value;
        return it->second.status == kUnsetStatus ? 1 : it->second.status;
    }
    int ReadSymbol(int, int keyword, int reference, int& symbol) const override
    {
        // Symbols are stored as floats like other values. A missing one comes back as symbol 0
        // with status 0.
        float v = 0;
        const int status = ReadNumber(0, keyword, reference, 0, v);
        symbol = static_cast<int>(v);
        return status;
    }
    int SymbolValue(int symbol) const override
    {
        auto it = symbolValues.find(symbol);
        return it == symbolValues.end() ? 0 : it->second;
    }
    bool IsUnset(float value) const override { return value == kUnsetValue; }
    bool IsExpressionStatus(int status) const override { return status == 9; }
    // Undoes SymbolOf: reference 3 has symbol 503, and 503 leads back to 3.
    int PolygonOfSymbol(int symbol) const override { return symbol - 500; } // symbol 500 + reference
    int SymbolOf(int reference) const override { return 500 + reference; }
    int FirstReference(int command) const override
    {
        // The map is sorted by reference, so this finds the lowest reference with the command.
        for (const auto& [ref, c] : commands)
            if (c == command)
                return ref;
        return 0;
    }
    int Occurrences(int command) const override
    {
        int n = 0;
        for (const auto& [ref, c] : commands)
            n += c == command;
        return n;
    }
    int ParentOf(int reference) const override
    {
        auto it = parents.find(reference);
        return it == parents.end() ? 0 : it->second;
    }
    int NumPolygonVertices(int polygon) const override
    {
        int n = 0;
        float v = 0;
        // Counts up to the first vertex whose x is missing or unset, so points after a gap are
        // left out: with vertices 0, 1 and 3 set the result is 2. The y is not looked at.
        while (n < geometry::kVertexLimit && ReadNumber(0, 1000 + n, polygon, 0, v) != 0 && v != kUnsetValue)
            ++n;
        return n;
    }
    int created = 0; // the reference CreatePolygonFor hands out (0: refuses)
    std::string refusal;
    std::string PolygonRefusal(int) const override { return refusal; }
    std::string ComponentLabel(int command, int reference) const override
    {
        return std::to_string(command) + ":  '" + std::to_string(reference) + "'";
    }
    int usedBy = 0;
    int CreatePolygonFor(int) override
    {
        // Registering the command makes the new polygon visible to CommandOf, FirstReference and
        // Occurrences. With created at 0 nothing is registered and the 0 goes back as the refusal.
        if (created > 0)
            commands[created] = kPolygonCommand;
        return created;
    }
    bool UsePolygon(int source, int polygon) override
    {
        usedBy = source;
        // Stores the polygon's symbol, not its reference: polygon 3 is kept as 503. This goes
        // straight into values, so it neither counts as a write nor can be refused by
        // refuseAtWrite.
        values[{11, source, 0}] = {static_cast<float>(500 + polygon), 5};
        return true;
    }
    bool WriteNumber(int, int keyword, int reference, int element, float value, int status) override
    {
        // The count goes up on a refused write as well, so just one write fails: with
        // refuseAtWrite at 2 the third is refused, its old value stays, and the fourth goes
        // through.
        if (writes++ == refuseAtWrite)
            return false;
        values[{keyword, reference, element}] = {value, status};
        return true;
    }
};

}
