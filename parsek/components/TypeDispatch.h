// Component-type dispatch: every component, once read, is defaulted and
// checked by the type module of its command kind, which sees its reference
// arrays (a scratch copy of the LIKEd component's, or its command's defaults).
#pragma once

#include "control/ComponentReaders.h"
#include "control/ParsekContext.h"

#include <string_view>

namespace parsek {

// Whether the module that sees the reference arrays writes into them (the
// wall check puts its LOCATION default there) or only reads them.
enum class ReferenceUse { Written, ReadOnly };

// Locates the reference arrays and copies them below the scratch limit. For
// a module that only reads them, a command's default arrays already laid out
// as its value arrays are not copied: the reference points at them.
RefArrays REFLOCATE(
    ParsekContext& ctx, std::int32_t component, std::int32_t kind, ReferenceUse use = ReferenceUse::Written);

// Runs the type module of the component's kind in the mode given; a mode
// outside TypeMode does nothing.
void TYPEPROC(ParsekContext& ctx, std::int32_t component, std::int32_t kind, std::int32_t variant, TypeMode mode);
void DFTDISP(ParsekContext& ctx, std::int32_t component, std::int32_t kind, std::int32_t variant, TypeMode mode);

// The standard type module of kinds without a module of their own.
void STDMODULE(
    ParsekContext& ctx, std::int32_t component, std::int32_t kind, int typeOnly, const RefArrays& ref, TypeMode mode);

// The common start of the loads-data type modules: the unset values are
// filled from the reference unless the mode is 2 (checks only); returns the
// component's block when checks follow, else 0.
std::int32_t moduleCheckBlock(
    ParsekContext& ctx, std::int32_t component, std::int32_t kind, const RefArrays& ref, TypeMode mode);

// The module TYPEPROC (or DFTDISP) picks for a kind; empty for none.
std::string_view typeModuleName(std::int32_t kind, bool defaulting);

} // namespace parsek
