// The expression engine as the reader's core reaches it: through this one
// table, as it reaches the component layer through control/ComponentReaders.h,
// so that nothing in control/ includes the engine. expr/ExprHooks.cpp fills it.
#pragma once

#include "control/ParsekContext.h"

#include <cstdint>

struct BDLPointerBlock;

namespace parsek {

struct ExprHooks
{
    // Evaluates the expressions of a component just read and defaulted and
    // lists their errors (EXPREVAL).
    void (*evaluate)(ParsekContext&, std::int32_t kind, std::int32_t component);
    void (*compileFunctions)(ParsekContext&); // FNCCOMP: the main routine met FUNCTION
    void (*releaseTag)(Word& tag); // FNCTAG
    std::int32_t (*globalRequest)(ParsekContext&); // the request in the request block
    void (*adoptPointerBlock)(ParsekContext&, BDLPointerBlock*);
    void (*attachTable)(ParsekContext&, std::int32_t* table);
    // Drops every dependency list (the lists of an earlier model name its
    // symbols, which a new model gives to other components).
    void (*dropLists)(ParsekContext&);
    // The call depth of the adopted request block; 0 without one.
    std::int32_t (*callDepth)(ParsekContext&);
};

const ExprHooks& exprHooks();

} // namespace parsek
