/*
 * Evaluates functions about polygons: arguments come off the evaluation stack, a symbol is turned
 * into a component reference, vertex keywords are read one coordinate at a time, and a number goes
 * back on the stack. PolygonFunction drives this, and the vertex count, found by reading until an
 * unset coordinate, bounds the index tests and loops. Reads that a result rests on are recorded as
 * dependencies, per coordinate or once for the whole polygon, while reads for counting or
 * searching are not. A mirror image is looked for among the existing polygons before
 * CreateMirrorPolygon makes one.
 */
#include "expr/PolygonFunctions.h"

#include "control/PolygonSums.h"
#include "expr/ComponentCopy.h"
#include "expr/ComponentCreation.h"
#include "expr/DependencyLists.h"
#include "expr/Engine.h"
#include "expr/ExprFunctions.h"
#include "expr/ExprLanguage.h"
#include "expr/OwnValues.h"
#include "expr/Reprocess.h"
#include "expr/ServerCalls.h"
#include "expr/TableView.h"
#include "expr/ValueAccess.h"
#include "expr/ValueStore.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace parsek::expr {

namespace {

constexpr float kPi = 3.141592f;
constexpr std::int32_t kMaxVerticesShortTables = 30;
constexpr std::size_t kLongSuffixBelow = 23;
constexpr std::size_t kShortSuffixBelow = 28;

bool isMarker(ParsekContext& ctx, float v)
{
    // Markers are recognised by their bit pattern, so the float's bytes are copied into a word; a
    // numeric conversion would change them.
    Word w = 0;
    std::memcpy(&w, &v, 4);
    return IsMarkerValue(ctx, w) != 0;
}

void push(Evaluation& ev, float v) { ev.push(ExprValue::ofNumber(v)); }

// The polygon whose symbol is s: its reference, 0 after error 80.
std::int32_t polygonOfSymbol(Evaluation& ev, float s)
{
    // A fraction is cut off, and a number that no int holds takes the same error path as an
    // unknown symbol.
    const std::optional<std::int32_t> symbol = wholePart(s);
    const std::int32_t r = symbol ? ComponentOfSymbol(ev.ctx, kPolygonCommand, *symbol) : 0;
    if (r == 0)
        ev.error(ExprError::BadSymbolTableIndex);
    return r;
}

std::vector<std::array<float, 2>> vertices(ParsekContext& ctx, std::int32_t r, std::int32_t n, bool record)
{
    // Reads x and y of vertices 0 to n - 1; n must come from VertexCount, or marker values end up
    // among the coordinates.
    std::vector<std::array<float, 2>> out;
    for (std::int32_t v = 0; v < n; ++v)
        out.push_back({VertexCoordinate(ctx, r, v, 0, record), VertexCoordinate(ctx, r, v, 1, record)});
    return out;
}

// The edge from vertex t (t + n when negative) to the next; false after
// error 87.
bool edge(Evaluation& ev, std::int32_t r, float vertex, float& dx, float& dy)
{
    const std::int32_t n = VertexCount(ev.ctx, r);
    // Out of the int range is out of any polygon's range (-1 stands for it).
    std::int64_t t = wholePart(vertex).value_or(-1 - static_cast<std::int64_t>(n));
    if (t < 0)
        t += n;
    // With n = 0 this test holds for every t, so the remainder below is never taken by zero.
    if (t < 0 || t >= n) {
        ev.error(ExprError::BadVertexIndex);
        return false;
    }
    const auto from = static_cast<std::int32_t>(t);
    const std::int32_t u = (from + 1) % n;
    // Both end points are read with recording on, so the result depends on four coordinates.
    dx = VertexCoordinate(ev.ctx, r, u, 0, true) - VertexCoordinate(ev.ctx, r, from, 0, true);
    dy = VertexCoordinate(ev.ctx, r, u, 1, true) - VertexCoordinate(ev.ctx, r, from, 1, true);
    return true;
}

void storeVertexValue(
    ParsekContext& ctx, std::int32_t target, std::int32_t k, std::int32_t e, std::int32_t status, Word value)
{
    ValueBuffer buffer;
    // Status 6 marks an expression, whose word is an integer record position; otherwise the word
    // already holds the bits of a float. Either way the four bytes go in unconverted.
    buffer.setKind(status == 6 ? ValueKind::Ints : ValueKind::Reals);
    buffer.AppendBytes(&value, 4);
    StoreArgs args;
    args.command = kPolygonCommand;
    args.keyword = k;
    args.reference = target;
    args.element = e;
    args.value = &buffer;
    args.status = status;
    StoreValue(ctx, args);
}

// Fills a new component's unset values from its command's defaults; a value
// that needs the full defaulting is named in the host's log.
void defaultNewComponent(ParsekContext& ctx, std::int32_t a, std::int32_t r)
{
    forEachOwnValue(ctx, a, r, false, [&](std::int32_t k, std::int32_t e, std::int32_t pos) {
        const std::int32_t s = dataStatus(iaWord(ctx, pos));
        // Values with these statuses are left as they are; the rest are filled from the defaults.
        if ((s >= 3 && s <= 6) || (s >= 11 && s <= 15))
            return;
        bool full = false;
        CopyValue(ctx, a, k, e, r, 0, full);
        if (full)
            ctx.host().log("BDL Expression Module Error: Simple phase-1 default requires Parsek default fill");
    });
}

} // namespace

std::int32_t vertexKeyword(ParsekContext& ctx, std::int32_t r, std::int32_t v)
{
    // The table is built once and then serves every polygon, so r matters only in the call that
    // fills it. The first missing name ends it, which keeps vertex v at index v without gaps. The
    // 0 returned past the end is what stops the loops that walk the vertices.
    auto& table = exprState(ctx).vertexKeywords;
    if (table.empty()) {
        const BDLPointerBlock* block = exprState(ctx).block;
        const std::int32_t most =
            block != nullptr && block->words[kBlockVariantWord] != 0 ? kMaxVerticesShortTables : kMaxVertices;
        for (std::int32_t i = 1; i <= most; ++i) {
            const std::int32_t k = KeywordIndexByName(ctx, kPolygonCommand, r, "V" + std::to_string(i));
            if (k == 0)
                break;
            table.push_back(k);
        }
    }
    return v >= 0 && v < static_cast<std::int32_t>(table.size()) ? table[static_cast<std::size_t>(v)] : 0;
}

float VertexCoordinate(ParsekContext& ctx, std::int32_t r, std::int32_t vertex, std::int32_t coordinate, bool record)
{
    const std::int32_t k = vertexKeyword(ctx, r, vertex);
    ValueBuffer out;
    // A value without a status (never given nor defaulted) cannot be read.
    const std::int32_t status = k != 0 ? RetrieveValue(ctx, kPolygonCommand, k, out, r, coordinate, 2) : 0;
    // The marker word stands in for anything unreadable: no such keyword, no status, or fewer than
    // four bytes returned. Callers therefore test the value with isMarker instead of a return
    // code.
    const Word w = status >= 1 && out.used() >= 4 ? out.word(0) : ctx.tables.markers[0];
    // An unreadable coordinate is recorded too, with the marker as its value, as long as the
    // keyword exists.
    if (record && k != 0)
        AddDependency(ctx, r, k, coordinate, nullptr, nullptr, 1, kReadValue, &w);
    return REALVIEW(w);
}

std::int32_t VertexCount(ParsekContext& ctx, std::int32_t r)
{
    // Counting stops at the first vertex with x or y unset, so later ones are ignored: with V1 to
    // V3 and V5 set but V4 unset, the count is 3. These reads are not recorded.
    std::int32_t n = 0;
    for (; vertexKeyword(ctx, r, n) != 0; ++n) {
        const float x = VertexCoordinate(ctx, r, n, 0, false);
        const float y = VertexCoordinate(ctx, r, n, 1, false);
        if (isMarker(ctx, x) || isMarker(ctx, y))
            break;
    }
    return n;
}

PolygonMeasures measureVertices(const std::vector<std::array<float, 2>>& v)
{
    // The sums run in double and are narrowed to float only at the end, which limits rounding
    // loss; the third coordinate is fixed at zero.
    std::vector<std::array<double, 3>> xy;
    for (const auto& p : v)
        xy.push_back({p[0], p[1], 0.0});
    const PolygonSums s = polygonSums<double>(xy);
    return {static_cast<float>(s.signedArea()), static_cast<float>(s.perimeter)};
}

bool PolygonMeasure(Evaluation& ev, std::int32_t r, PolygonMeasures& out)
{
    ParsekContext& ctx = ev.ctx;
    const std::int32_t n = VertexCount(ctx, r);
    if (n < 3) {
        ev.error(ExprError::TooFewVertices);
        return false;
    }
    // Keyword and element -1 record a dependency on the polygon as a whole, so the coordinates are
    // then read without recording.
    AddDependency(ctx, r, -1, -1, nullptr, nullptr, 0, 0, nullptr);
    const auto v = vertices(ctx, r, n, false);
    for (std::int32_t i = 0; i < n; ++i) {
        if (isMarker(ctx, v[static_cast<std::size_t>(i)][0]) || isMarker(ctx, v[static_cast<std::size_t>(i)][1])) {
            ev.error(ExprError::BadPolygonVertex);
            return false;
        }
        // Each vertex is compared exactly with all earlier ones. Only the last may equal the
        // first, which allows an explicitly closed outline: (0,0), (4,0), (4,3), (0,0) passes,
        // while a repeat anywhere else is an error.
        for (std::int32_t j = 0; j < i; ++j)
            if (v[static_cast<std::size_t>(j)] == v[static_cast<std::size_t>(i)] && !(i == n - 1 && j == 0)) {
                ev.error(ExprError::DuplicateVertices);
                return false;
            }
    }
    out = measureVertices(v);
    return true;
}

float edgeAzimuth(float dx, float dy)
{
    float f = 0.0f;
    // Angles run clockwise from the positive x axis, from -90 up to but not including 270. For dx
    // = 1, dy = 1 the result is -45; for dx = -1, dy = 1 the arctangent is -45, so the result is
    // 45 + 180 = 225. Zero differences are handled apart, which avoids dividing by zero, and an
    // edge of no length gives 0.
    if (dx != 0.0f && dy != 0.0f)
        f = -std::atan(dy / dx) + (dx < 0.0f ? kPi : 0.0f);
    else if (dy == 0.0f)
        f = dx >= 0.0f ? 0.0f : kPi;
    else
        f = dy >= 0.0f ? -1.570796f : 1.570796f;
    return f / kPi * 180.0f;
}

std::string mirrorName(ParsekContext& ctx, const std::string& name)
{
    const auto& state = exprState(ctx);
    std::string candidate;
    // Length picks the suffix: up to 22 characters take the long one, 23 to 27 the short one, and
    // longer names go straight to the numbered form. A taken candidate also falls through to the
    // numbers, without trying the other suffix.
    if (name.size() < kLongSuffixBelow)
        candidate = name + state.mirrorSuffix.data();
    else if (name.size() < kShortSuffixBelow)
        candidate = name + state.mirrorShortSuffix.data();
    if (!candidate.empty() && SymbolNameInUse(ctx, candidate, 0) == 0)
        return candidate;
    // Numbers run from 1 to one less than the command's capacity, and the first free name wins.
    const std::int32_t slots = ctx.command(kPolygonCommand).capacity();
    for (long i = 1; i < slots; ++i) {
        char text[48];
        std::snprintf(text, sizeof text, "Mirror Poly %ld", i);
        if (SymbolNameInUse(ctx, text, 0) == 0)
            return text;
    }
    return {};
}

std::int32_t CreateMirrorPolygon(ParsekContext& ctx, std::int32_t r, std::int32_t target)
{
    const std::int32_t a = kPolygonCommand;
    if (target > 0) {
        // An existing target loses its dependency lists before its values are replaced; a new one
        // is created under the same parent as r and then picked up as the current component.
        FreeListsOfSymbol(ctx, componentOf(ctx, target).nameSymbol());
    } else {
        const std::string name = mirrorName(ctx, symbolName(ctx, componentOf(ctx, r).nameSymbol()));
        if (name.empty() || CreateComponent(ctx, a, componentOf(ctx, r).parent(), 0, name) < 1)
            return 0;
        target = ctx.command(a).currentComponent();
    }
    // All values are copied first, then the vertices are overwritten, so the mirror keeps the
    // other settings of r.
    if (CopyComponentValues(ctx, a, r, target) != 0)
        return 0;
    const std::int32_t n = VertexCount(ctx, r);
    const std::int32_t length = ctx.command(a).valueLength();
    for (std::int32_t j = 0; j < n; ++j) {
        const std::int32_t from = vertexKeyword(ctx, r, j);
        // Vertex 0 stays in place and the rest reverse: for n = 4, vertices 1, 2, 3 go to 3, 2, 1.
        // Exchanging x and y alone would flip the sense of rotation and the sign of the area;
        // reversing the order restores it.
        const std::int32_t to = vertexKeyword(ctx, r, (n - j) % n);
        for (std::int32_t c = 0; c < 2; ++c) {
            const std::int32_t pos = StatusWordPosition(ctx, a, from, c, r);
            if (pos == 0)
                return 0;
            const bool expression = isExpressionStatus(dataStatus(iaWord(ctx, pos)));
            // Three words belong to a value, each a value length apart: status, expression record
            // position, and number. An expression is carried over as an expression, not as its
            // present result.
            Word value = iaWord(ctx, pos + (expression ? length : 2LL * length));
            if (expression) {
                // The target stores the position returned here, not the one r holds; anything
                // below 1 is a failure.
                value = AppendExpressionRecord(ctx, value);
                if (value < 1)
                    return 0;
            }
            // Element 1 - c does the exchange of x and y. Status 6 stores an expression, 5 a plain
            // number.
            storeVertexValue(ctx, target, to, 1 - c, expression ? 6 : 5, value);
        }
    }
    // The copy may have brought along vertices of r that lie behind a gap. Their status is cleared
    // and both words are set to the marker, so the target's count also ends at n.
    for (std::int32_t v = n; vertexKeyword(ctx, r, v) != 0; ++v)
        for (std::int32_t c = 0; c < 2; ++c) {
            const std::int32_t pos = StatusWordPosition(ctx, a, vertexKeyword(ctx, r, v), c, target);
            if (pos == 0)
                continue;
            // Clears the low five bits and keeps the rest: 133 becomes 128.
            iaSet(ctx, pos, iaWord(ctx, pos) / 32 * 32);
            iaSet(ctx, pos + length, ctx.tables.markers[0]);
            iaSet(ctx, pos + 2LL * length, ctx.tables.markers[0]);
        }
    // Inside a request only the defaults are filled in and n is written to the component's block.
    // Outside one, the server runs before the expressions are evaluated and again afterwards, the
    // second time only if the processing state is still 0.
    const bool inRequest = callDepth(ctx) != 0;
    if (inRequest) {
        defaultNewComponent(ctx, a, target);
    } else {
        clearProcessingState(ctx, target);
        serveWithHooks(ctx, a, target, 1);
    }
    EvaluateComponentExpressions(ctx, a, target);
    if (inRequest)
        iaSet(ctx, blockPosition(ctx, a, target) + 1, n);
    else if (processingState(ctx, target) == 0)
        serveWithHooks(ctx, a, target, 2);
    return componentOf(ctx, target).nameSymbol();
}

void PolygonFunction(Evaluation& ev, std::int32_t function)
{
    ParsekContext& ctx = ev.ctx;
    // Arguments are popped last one first. Once they are off the stack, each function pushes
    // exactly one number, 0 after an error, so the stack stays balanced.
    switch (function) {
    case kFnPolyArea:
    case kFnPolyPerim:
    case kFnMirrorPoly: {
        float s = 0;
        if (!popNumber(ev, s, function))
            return;
        // A symbol of 0 or less gives 0 without filing an error.
        if (s <= 0.0f)
            return push(ev, 0.0f);
        const std::int32_t r = polygonOfSymbol(ev, s);
        PolygonMeasures m;
        // MirrorPoly goes through the same checks, so a polygon with too few or duplicate vertices
        // is never mirrored.
        if (r == 0 || !PolygonMeasure(ev, r, m))
            return push(ev, 0.0f);
        if (function == kFnPolyArea)
            return push(ev, m.area);
        if (function == kFnPolyPerim)
            return push(ev, m.perimeter);
        // The mirror image: vertex k of it is (y, x) of vertex (n - k) mod n.
        const std::int32_t n = VertexCount(ctx, r);
        const auto own = vertices(ctx, r, n, false);
        std::int32_t first = 0, count = 0;
        componentRange(ctx, kPolygonCommand, first, count);
        // Any polygon with exactly matching coordinates will do, whatever its name, so a repeated
        // call finds the mirror made earlier instead of creating another.
        for (std::int32_t other = first; other < first + count; ++other) {
            if (other == r || VertexCount(ctx, other) != n)
                continue;
            const auto theirs = vertices(ctx, other, n, false);
            bool mirror = true;
            for (std::int32_t k = 0; k < n && mirror; ++k) {
                const auto& mine = own[static_cast<std::size_t>((n - k) % n)];
                mirror = theirs[static_cast<std::size_t>(k)] == std::array<float, 2>{mine[1], mine[0]};
            }
            if (mirror)
                return push(ev, static_cast<float>(componentOf(ctx, other).nameSymbol()));
        }
        const std::int32_t made = CreateMirrorPolygon(ctx, r, 0);
        if (made == 0)
            ev.error(ExprError::MirrorFailed);
        return push(ev, static_cast<float>(made));
    }
    case kFnCalcAz:
    case kFnCalcW: {
        float s = 0, vertex = 0;
        if (!popNumber(ev, vertex, function) || !popNumber(ev, s, function))
            return;
        if (s <= 0.0f)
            return push(ev, 0.0f);
        const std::int32_t r = polygonOfSymbol(ev, s);
        float dx = 0, dy = 0;
        if (r == 0 || !edge(ev, r, vertex, dx, dy))
            return push(ev, 0.0f);
        return push(ev, function == kFnCalcW ? std::hypot(dx, dy) : edgeAzimuth(dx, dy));
    }
    case kFnParentPV: {
        float vertex = 0, coordinate = 0;
        ExprValue keyword;
        if (!popNumber(ev, coordinate, function) || !popNumber(ev, vertex, function) || !ev.pop(keyword))
            return;
        // Unlike the edge functions, this one takes no negative vertex. A coordinate between 0 and
        // 1 is cut to 0 and reads x.
        if (vertex < 0.0f || coordinate < 0.0f || coordinate > 1.0f) {
            ev.error(ExprError::BadVertexIndex);
            return push(ev, 0.0f);
        }
        const std::int32_t pa = ev.context.levels.parentCommand, pr = ev.context.levels.parentReference;
        if (pr == 0) {
            ev.error(ExprError::BadParentIndex);
            return push(ev, 0.0f);
        }
        // The keyword may be given as a name or as its index; an index that no int holds becomes 0
        // and is refused below.
        const std::int32_t k =
            keyword.isText() ? KeywordIndexByName(ctx, pa, pr, keyword.text) : wholePart(keyword.number).value_or(0);
        if (k == 0 || !keywordOfCommand(ctx, pa, k)) {
            ev.error(ExprError::ParseBadKeywordArgument, keyword.isText() ? keyword.text : std::string());
            return push(ev, 0.0f);
        }
        if (KeywordSymbolType(ctx, k) != CommandSymbolType(ctx, kPolygonCommand)) {
            ev.error(ExprError::NotAPolygon);
            return push(ev, 0.0f);
        }
        ValueBuffer held;
        if (ReadForExpression(ev, pa, k, 0, pr, held) < 0 || ev.failed())
            return push(ev, 0.0f);
        // The parent's keyword holds the symbol number of a polygon, which still has to be
        // resolved to a component.
        const std::int32_t r = ComponentOfSymbol(ctx, kPolygonCommand, held.word(0));
        if (held.word(0) <= 0 || r == 0) {
            ev.error(ExprError::BadSymbolTableIndex);
            return push(ev, 0.0f);
        }
        const std::optional<std::int32_t> v = wholePart(vertex);
        if (!v || *v >= VertexCount(ctx, r)) {
            ev.error(ExprError::BadVertexIndex);
            return push(ev, 0.0f);
        }
        return push(ev, VertexCoordinate(ctx, r, *v, static_cast<std::int32_t>(coordinate), true));
    }
    default:
        ev.error(ExprError::EvalBadFunctionName);
    }
}

} // namespace parsek::expr
