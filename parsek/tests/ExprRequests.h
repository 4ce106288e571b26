// Requests to the expression engine as a host fills them.
#pragma once

#include "control/Words.h"
#include "expr/RequestBlock.h"

#include <cstring>

namespace parsek::test {

// A checked set-value request (code 13) of one real as a raw word, status 5.
inline void fillSetValue(BDLRequestBlock& rb, std::int32_t a, std::int32_t k, std::int32_t r, float value)
{
    rb.requestCode = 13;
    rb.arg1 = a;
    rb.arg2 = k;
    rb.arg3 = 0;
    rb.arg4 = r;
    rb.arg5 = 0;
    rb.arg6 = 5;
    rb.arg7 = 1; // the value as a word
    rb.arg8 = 1; // checked
    rb.arg9 = 0;
    rb.result = 1;
    const Word w = realWord(value);
    std::memcpy(rb.exprText, &w, sizeof w);
}

} // namespace parsek::test
