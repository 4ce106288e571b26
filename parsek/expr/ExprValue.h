// The values of the expression language: the nodes of a compiled
// expression, the entries of the evaluation stack and a result are all one
// record. A text value owns its characters; a text without storage (the
// null text) is what the text forms of log, exp, abs, ftoa and negation give.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace parsek::expr {

enum class NodeKind : std::uint8_t {
    Number = 1,
    Text = 2,
    Reserved = 4, // a reserved value word; the number is its position 0-9
    Symbol = 5, // no token produces it; read as a reserved-word position
    Operation = 7,
    If = 8,
    Else = 9,
    EndIf = 10,
    Switch = 11,
    Default = 12,
    Case = 13,
    EndSwitch = 14,
};

// Handler classes of operation nodes.
enum HandlerClass : std::int32_t { kOneArgument = 0, kTwoArguments = 1, kErrorFunction = 2, kBdlFunction = 3 };

struct ExprValue
{
    NodeKind kind = NodeKind::Number;
    float number = 0.0f; // Number, Reserved, Symbol
    std::string text; // Text
    bool nullText = false; // Text without storage
    std::int32_t handler = 0; // Operation: the handler class
    std::int32_t function = 0; // Operation: function or operator number
    std::int32_t arguments = 0; // Operation: arguments given

    static ExprValue ofNumber(float v)
    {
        ExprValue x;
        x.number = v;
        return x;
    }
    static ExprValue ofText(std::string s)
    {
        ExprValue x;
        x.kind = NodeKind::Text;
        x.text = std::move(s);
        return x;
    }
    static ExprValue ofNullText()
    {
        ExprValue x;
        x.kind = NodeKind::Text;
        x.nullText = true;
        return x;
    }
    static ExprValue ofOperation(std::int32_t handler, std::int32_t function, std::int32_t arguments)
    {
        ExprValue x;
        x.kind = NodeKind::Operation;
        x.handler = handler;
        x.function = function;
        x.arguments = arguments;
        return x;
    }
    static ExprValue ofMarker(NodeKind kind)
    {
        ExprValue x;
        x.kind = kind;
        return x;
    }
    bool isNumber() const { return kind == NodeKind::Number; }
    bool isText() const { return kind == NodeKind::Text; }
};

// The integer part of a number, when there is one that an int holds: an
// infinity, a NaN or a number beyond the int range has none (converting them
// is undefined), which callers treat as an argument out of range.
inline std::optional<std::int32_t> wholePart(double v)
{
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// Nodes in evaluation order (reverse Polish, with the markers of the
// conditional forms).
using NodeList = std::vector<ExprValue>;

// The commands and components an expression's functions read: its own
// component (Local) and three levels of parents.
struct ExprLevels
{
    std::int32_t localCommand = 0, localReference = 0;
    std::int32_t parentCommand = 0, parentReference = 0;
    std::int32_t parent2Command = 0, parent2Reference = 0;
    std::int32_t parent3Command = 0, parent3Reference = 0;

    std::int32_t command(int level) const
    {
        return level == 0 ? localCommand : level == 1 ? parentCommand : level == 2 ? parent2Command : parent3Command;
    }
    std::int32_t reference(int level) const
    {
        return level == 0 ? localReference
            : level == 1  ? parentReference
            : level == 2  ? parent2Reference
                          : parent3Reference;
    }
};

// What an evaluation works on: the value being computed, its expression
// record and the levels its functions read.
struct EvalContext
{
    std::int32_t command = 0;
    std::int32_t keyword = 0;
    std::int32_t element = 0; // 0-based
    std::int32_t reference = 0;
    std::int32_t record = 0; // work-array position of the expression record
    std::int32_t symbolType = 0; // symbol type the keyword refers to, 0 when not symbolic
    ExprLevels levels;
};

} // namespace parsek::expr
