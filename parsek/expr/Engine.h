// State of the expression engine of one processor, and its entry points:
// the adoption of the pointer block, the change log and the request dispatcher.
//
// The state hangs off the processor's context; AdoptPointerBlock starts it
// afresh.
#pragma once

#include "control/ParsekContext.h"
#include "expr/RequestBlock.h"

#include <array>
#include <string>

namespace parsek {

// Separators for numbers typed as text. The default reads every number the
// same way whatever the machine's locale: "." is the decimal point and no
// thousands separator is dropped ("1,5" reads 1, never 15).
struct NumberSeparators
{
    char thousands = '\0'; // '\0': none
    char decimal = '.';
};

struct ExprEngineState
{
    BDLPointerBlock* block = nullptr;
    std::int32_t* changeLog = nullptr;
    std::int32_t changeEntries = 0; // values changed since the log was last cleared
    bool valuesChanged = false;
    std::string lastParsedText; // the text the last parse was given, for error positions
    std::int32_t monthKeyword = 0; // MONTH and DAY of command 1, looked up once
    std::int32_t dayKeyword = 0;
    NumberSeparators separators;
    std::array<char, 16> mirrorSuffix{};
    std::array<char, 8> mirrorShortSuffix{};
};

ExprEngineState& exprState(ParsekContext& ctx);
// The adopted request block (the context's own before adoption).
BDLRequestBlock* requestBlock(ParsekContext& ctx);

// The FUNCTION compiler (not built yet: says so).
void FNCCOMP(ParsekContext& ctx);
// The component server's request (not built yet: says so).
void SRVREQ(ParsekContext& ctx);

void AdoptPointerBlock(ParsekContext& ctx, BDLPointerBlock* block);
void AttachExprTable(ParsekContext& ctx, std::int32_t* table);
std::int32_t bdlexpglobalfunc(ParsekContext& ctx);

} // namespace parsek

namespace parsek {
// Sends one component to the component server (mode 2, one entry); returns
// the server's answer, -1 when there is no request area.
std::int32_t serveComponent(ParsekContext& ctx, std::int32_t a, std::int32_t r, std::int32_t kind);
} // namespace parsek
