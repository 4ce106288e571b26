/*
 * Turns the text held in the shared engine state into a stored expression. setCompileText must run
 * first; CompileExpression then parses that text into nodes, writes them to the compiled buffer,
 * appends a record and stores the record's position as the keyword value. Success is judged by the
 * request block's error count, not by a return code of the parser.
 */
#include "expr/CompileRequest.h"

#include "expr/Engine.h"
#include "expr/ErrorReport.h"
#include "expr/Evaluator.h"
#include "expr/ExprLanguage.h"
#include "expr/ValueStore.h"

#include <algorithm>

namespace parsek::expr {

void setCompileText(ParsekContext& ctx, std::string_view text)
{
    auto& state = exprState(ctx);
    state.compileText.assign(text.substr(0, std::min<std::size_t>(text.size(), kExprTextBytes)));
    // Compiled bytes of an earlier text must not outlive it.
    state.compiled.clear();
}

std::int32_t CompileExpression(
    ParsekContext& ctx, std::int32_t a, std::int32_t k, std::int32_t e, std::int32_t r, std::int32_t status)
{
    auto& state = exprState(ctx);
    state.compileLevels = levelsOf(ctx, a, r);
    BDLRequestBlock* block = requestBlock(ctx);
    const std::int32_t errorsBefore = block != nullptr ? countErrors(*block) : 0;
    // Only errors added since the count above are failures, so 2 earlier errors do not stop a
    // compile; without a request block nothing is stored.
    const auto failed = [&] { return block == nullptr || countErrors(*block) > errorsBefore; };

    NodeList nodes;
    const std::string text = state.compileText;
    ParseExpression(ctx, text, nodes);
    std::int32_t size = 0;
    state.compiled.clear();
    if (!failed()) {
        size = compiledSize(nodes);
        if (size > kMaxCompiledBytes) {
            ReportExpressionError(block, errorCode(ExprError::ExpressionTooLong), nullptr, 0, 0, nullptr,
                state.lastParsedText, &state.trace);
            size = 0;
        } else {
            state.compiled.resize(static_cast<std::size_t>(size));
            WriteNodeList(nodes, state.compiled.data(), size);
        }
    }
    if (block != nullptr)
        block->errorCount = countErrors(*block);
    if (size == 0)
        return 0;
    // The value will hold the record's position, not its bytes, so the record must exist before
    // StoreValue runs.
    const std::int32_t position = AppendExpressionRecord(ctx, 0);
    if (position < 1)
        return 0;
    ValueBuffer value;
    value.AppendBytes(&position, 4);
    StoreArgs args;
    args.command = a;
    args.keyword = k;
    args.count = 1;
    args.value = &value;
    args.reference = r;
    args.element = e;
    args.status = status;
    args.check = true;
    StoreValue(ctx, args);
    return size;
}

} // namespace parsek::expr
