// The BDL request block: the words through which the host hands a request to
// the expression engine and reads back its result and error records. Its
// layout is a format shared with the host; every field the host reads is
// pinned by a static_assert below.
#pragma once

#include "Parsek32.h"

#include <cstddef>
#include <cstdint>

namespace parsek {

inline constexpr int kExprTextBytes = 4096;
inline constexpr int kErrorRecords = 11;
inline constexpr int kErrorMessageBytes = 128;

// One error record: offsets of the offending text (or, for an evaluation
// error, the keyword and element + 1), the code (or the component), and the
// message blank-padded to 128 characters without a terminator.
struct ExprErrorRecord
{
    std::int32_t start;
    std::int32_t end;
    std::int32_t code; // nonzero: the record is in use
    char message[kErrorMessageBytes];
};

struct BDLRequestBlock
{
    std::int32_t requestCode;
    std::int32_t arg1; // command
    std::int32_t arg2; // keyword
    std::int32_t arg3; // 1-based element
    std::int32_t arg4; // component reference
    std::int32_t arg5; // text length
    std::int32_t arg6; // data status (+ 1000 x flag for request 13)
    std::int32_t arg7;
    std::int32_t arg8;
    std::int32_t arg9;
    char exprText[kExprTextBytes]; // not NUL-terminated
    std::int32_t arg10;
    std::int32_t arg11;
    std::int32_t result;
    std::int32_t callDepth;
    std::int32_t errorCount;
    ExprErrorRecord errors[kErrorRecords];
};

static_assert(sizeof(ExprErrorRecord) == 140);
static_assert(offsetof(ExprErrorRecord, start) == 0);
static_assert(offsetof(ExprErrorRecord, end) == 4);
static_assert(offsetof(ExprErrorRecord, code) == 8);
static_assert(offsetof(ExprErrorRecord, message) == 12);

static_assert(offsetof(BDLRequestBlock, requestCode) == 0);
static_assert(offsetof(BDLRequestBlock, arg1) == 4);
static_assert(offsetof(BDLRequestBlock, arg2) == 8);
static_assert(offsetof(BDLRequestBlock, arg3) == 12);
static_assert(offsetof(BDLRequestBlock, arg4) == 16);
static_assert(offsetof(BDLRequestBlock, arg5) == 20);
static_assert(offsetof(BDLRequestBlock, arg6) == 24);
static_assert(offsetof(BDLRequestBlock, arg7) == 28);
static_assert(offsetof(BDLRequestBlock, arg8) == 32);
static_assert(offsetof(BDLRequestBlock, arg9) == 36);
static_assert(offsetof(BDLRequestBlock, exprText) == 40);
static_assert(offsetof(BDLRequestBlock, arg10) == 4136);
static_assert(offsetof(BDLRequestBlock, arg11) == 4140);
static_assert(offsetof(BDLRequestBlock, result) == 4144);
static_assert(offsetof(BDLRequestBlock, callDepth) == 4148);
static_assert(offsetof(BDLRequestBlock, errorCount) == 4152);
static_assert(offsetof(BDLRequestBlock, errors) == 4156);
static_assert(sizeof(BDLRequestBlock) == 1424 * 4);

// Data words of the pointer block that the engine and the host share.
inline constexpr int kBlockVariantWord = 261; // keyword-table variant, set by the host
inline constexpr int kBlockCommandCountWord = 262;
inline constexpr int kBlockServerModeWord = 272;
inline constexpr int kBlockDependencySwitchWord = 276; // set by the host
static_assert(offsetof(BDLPointerBlock, words) == 0);
static_assert(kBlockVariantWord * 4 == 1044);
static_assert(kBlockCommandCountWord * 4 == 1048);
static_assert(kBlockServerModeWord * 4 == 1088);
static_assert(kBlockDependencySwitchWord * 4 == 1104);

} // namespace parsek
