// The type module of LAYERS: checks a build-up of up to ten MATERIAL layers
// and an inside film and places its response record (U-value and
// response-factor series with and without the film) in the work array.
#pragma once

#include "control/ComponentReaders.h"
#include "data/Layers.h"

namespace parsek {

// Builds the response record of a build-up. layersValues holds the LAYERS
// values in force (keyword k at index k - 1, at least 21 words); materials[i]
// the five values of layer i's MATERIAL, empty when the layer names none.
// Returns false, after its diagnostic, when the build-up gets no new record.
bool buildLayersRecord(ParsekContext& ctx, std::string_view name, WordsIn layersValues,
    const std::array<WordsIn, kMaxLayers>& materials, std::vector<Word>& record);

// The header-word rule: a record larger than the one the header words hold
// (or the first) stays where it was placed at next-free; a smaller or equal
// one is copied over the old one and next-free goes back. headerPos is the
// position of header word 1 (header word 2 follows it).
void placeLayersRecord(ParsekContext& ctx, std::int32_t headerPos, WordsIn record);

// The type module of LAYERS on the work array (mode 0 both, 1 defaults only,
// 2 checks only).
void LAYERSMOD(ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode);

} // namespace parsek
