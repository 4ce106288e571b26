// Compiles and evaluates random expression text as the value of a keyword of
// the office test building (the first bytes pick the component and the
// keyword); inputs whose first byte is odd are read as a compiled form
// instead, so damaged compiled forms are evaluated too. The building is read
// once; its words are restored before every input.
#include "expr/CompileRequest.h"
#include "expr/ErrorReport.h"
#include "expr/Evaluator.h"
#include "expr/ExprLanguage.h"
#include "expr/TableView.h"

#include "OfficeSnapshot.h"

#include <cstdint>
#include <string_view>

using namespace parsek;
using namespace parsek::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Snapshot snapshot;
    static ParsekContext& ctx = building(snapshot);
    if (size < 3)
        return 0;
    restore(ctx, snapshot);

    const std::int32_t commands = expr::commandCount(ctx);
    const std::int32_t a = 1 + data[1] % commands;
    std::int32_t first = 0, count = 0;
    expr::componentRange(ctx, a, first, count);
    const std::int32_t r = count > 0 ? first + data[2] % count : 0;
    const std::int32_t k = expr::FirstKeyword(ctx, a, r) + data[2] % std::max(expr::KeywordCount(ctx, a, false), 1);
    const std::string_view rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    BDLRequestBlock& rb = *requestBlock(ctx);

    if (data[0] % 2 == 1) {
        expr::NodeList nodes;
        expr::ReadNodeList(
            nodes, reinterpret_cast<const unsigned char*>(rest.data()), static_cast<std::int32_t>(rest.size()));
        expr::EvalContext context;
        context.command = a;
        context.keyword = k;
        context.reference = r;
        context.levels = expr::levelsOf(ctx, a, r);
        expr::Evaluation ev(ctx, context);
        expr::ExprValue result;
        expr::EvaluateNodeList(ev, nodes, result);
        return 0;
    }
    expr::setCompileText(ctx, rest);
    expr::clearErrors(rb);
    if (expr::CompileExpression(ctx, a, k, 0, r, 6) > 0) {
        expr::EvaluateValue(ctx, a, k, 0, r);
        expr::EvaluateComponentExpressions(ctx, a, r);
    }
    if (expr::countErrors(rb) > kErrorRecords || ctx.ia.nextFree() > ctx.ia.size())
        __builtin_trap();
    return 0;
}
