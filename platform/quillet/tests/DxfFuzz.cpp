// Fuzzes the DXF reader: any byte string gives a drawing or a message,
// never a crash; a refused file leaves the drawing empty.
#include "platform/quillet/CadDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {
// As the plan view's own window functions: a far point stops at an edge.
int toWnd(float v) { return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -1e9f, 1e9f)); }
float toModel(int p) { return static_cast<float>(p); }
struct NullCanvas : quillet::CadCanvas
{
    void drawPolyline(const std::vector<quillet::WndPoint>&, bool, int) override { }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    quillet::CadDrawing drawing;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!drawing.readText(text, "fuzz")) {
        if (drawing.GetNumLayers() != 0 || drawing.lastError().empty())
            std::abort();
        return 0;
    }
    drawing.SetDiagXToWndFunction(toWnd);
    drawing.SetDiagYToWndFunction(toWnd);
    drawing.SetWndXToDiagFunction(toModel);
    drawing.SetWndYToDiagFunction(toModel);
    NullCanvas canvas;
    drawing.Draw(canvas);
    for (int i = 0; i < drawing.GetNumLayers(); ++i) {
        const auto* layer = drawing.GetLayer(i);
        for (int j = 0; j < layer->GetNumEntities(); ++j)
            layer->GetEntity(j)->VertexWithinRange(0.0, 0.0, 1.0);
    }
    quillet::CadLayerFlags flags;
    flags.InitializeDWGLayerVisibilityFlags(drawing);
    flags.ApplyProjectDWGLayerVisibilityFlags(drawing);
    return 0;
}
