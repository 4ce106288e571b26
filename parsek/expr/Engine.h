// State of the expression engine of one processor, and its entry points:
// the adoption of the pointer block, the change log and the request dispatcher.
//
// The state hangs off the processor's context; AdoptPointerBlock starts it
// afresh.
#pragma once

#include "control/ParsekContext.h"
#include "expr/DependencyLists.h"
#include "expr/ErrorReport.h"
#include "expr/ExprValue.h"
#include "expr/RequestBlock.h"

#include <array>
#include <string>
#include <vector>

namespace parsek {

// Separators for numbers typed as text. A default-made set reads "." as
// the decimal point and drops no thousands separator ("1,5" reads 1, never
// 15); the library's own set comes from the user's locale (ValueAccess.h).
struct NumberSeparators
{
    std::string thousands; // empty: none
    std::string decimal = ".";
};

struct ExprEngineState
{
    BDLPointerBlock* block = nullptr;
    std::int32_t* changeLog = nullptr;
    bool valuesChanged = false;
    std::string lastParsedText; // the text the last parse was given, for error positions
    std::int32_t monthKeyword = 0; // MONTH and DAY of command 1, looked up once
    std::int32_t dayKeyword = 0;
    std::array<char, 16> mirrorSuffix{};
    std::array<char, 8> mirrorShortSuffix{};
    // The compile buffer: the text being compiled and its compiled form.
    std::string compileText;
    std::vector<unsigned char> compiled;
    expr::ExprLevels compileLevels; // the levels the text being compiled reads
    // Changes are logged while the mode word is nonzero (a full rebuild
    // sets it to 0).
    std::int32_t evaluationMode = 1;
    std::int32_t evaluating = 0; // evaluation rounds in progress
    expr::ExprTraceFile trace;
    expr::DependencyArea lists;
    std::vector<std::int32_t> vertexKeywords; // V1, V2, ... of the polygon command, found on first use
    std::int32_t terminalTypeKeyword = 0; // TERMINAL-TYPE of command 55, looked up once found
    std::int32_t (*server)(ParsekContext&) = nullptr; // in place of SRVREQ when set
    // The run's compiled user functions, two records each, kept for the data
    // file; the names and lines of the functions defined so far.
    std::vector<std::vector<Word>> compiledFunctions;
    std::vector<std::pair<std::string, std::int32_t>> functionNames;
    std::int32_t lastFunctionLine = 0;
    std::int32_t lastFunctionLevel = 1;
    std::int32_t lowestCreatedSymbol = 0; // the lowest symbol made from the predefined lists
    // Where the dependency statistics file goes (the project's folder when
    // empty and the host names one).
    std::string statisticsPath;
};

ExprEngineState& exprState(ParsekContext& ctx);
// The adopted request block (the context's own before adoption).
BDLRequestBlock* requestBlock(ParsekContext& ctx);

// The FUNCTION compiler: the main routine met the word FUNCTION.
void FNCCOMP(ParsekContext& ctx);

// The reader's evaluation of a component's expressions once the component
// is read and defaulted; their errors are listed.
void EXPREVAL(ParsekContext& ctx, std::int32_t kind, std::int32_t component);

void AdoptPointerBlock(ParsekContext& ctx, BDLPointerBlock* block);
void AttachExprTable(ParsekContext& ctx, std::int32_t* table);
std::int32_t bdlexpglobalfunc(ParsekContext& ctx);

} // namespace parsek

namespace parsek {
// Sends one component to the component server (mode 2, one entry); returns
// the server's answer, -1 when there is no request area.
std::int32_t serveComponent(ParsekContext& ctx, std::int32_t a, std::int32_t r, std::int32_t kind);
} // namespace parsek
