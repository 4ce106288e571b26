// Window layers: the type module of the window-layer command (defaults and
// optical and blind checks), and the window-structure step that checks the
// layer sequence of a window given layer by layer, combines its layers into
// per-pane and per-gap data, rates the glazing and stores the result in a
// generated GLASS-TYPE and glass library record that the window then names.
#pragma once

#include "components/TypeDispatch.h"

namespace parsek {

// Reserved symbol rows of the generated components: the n-th window with a
// structure (n = 1..40) uses rows 1274 + n and 1314 + n.
inline constexpr std::int32_t kGeneratedGlassTypeRow = 1274;
inline constexpr std::int32_t kGeneratedGlassRecordRow = 1314;
inline constexpr std::int32_t kMaxLayeredWindows = 40;
// The code-word row the method falls back to (GLASS-TYPE-INPUT) when no
// generated pair can be had.
inline constexpr std::int32_t kFallbackMethodRow = 971;
inline constexpr std::int32_t kGeneratedTypeRow = 977; // STRUCTURE-GENERATED

// Layer TYPE rows.
inline constexpr std::int32_t kLayerBlind = 1055;
inline constexpr std::int32_t kLayerGlass = 1056;
inline constexpr std::int32_t kLayerGap = 1057;
inline constexpr std::int32_t kLayerGlassType = 1058;

// The optical and blind checks of one layer: values holds its values in
// force (keyword k at index k - 1), typeRow its TYPE row.
void checkWindowLayer(ParsekContext& ctx, WordsIn values, std::int32_t typeRow);

// The type module of the window-layer command.
void LAYERCHK(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode);

// The window-structure step. windowBase is the position just ahead of the
// window's values in force (WINDOW keyword k at windowBase + k), windowSymbol
// the window's symbol row.
void WINSTRUCT(ParsekContext& ctx, std::int32_t windowBase, std::int32_t windowSymbol);

// The number of windows that have taken a generated pair in this run.
std::int32_t layeredWindowCount(const ParsekContext& ctx);

} // namespace parsek
