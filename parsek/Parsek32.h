// Parsek32, the BDL processor: its six exports, the BDL pointer block and the
// number-text settings.
//
// The host loads the library, calls INIT_BDL once to get the pointer block,
// fills the file names and options into the block's data words and then calls
// the other exports one at a time on its own thread.
#pragma once

#include <cstdint>

#define PARSEK32_API __attribute__((visibility("default")))

extern "C" {

// The BDL pointer block. The data area keeps the processor's word numbers
// (word 272 is words[272]); the words that held table and callback addresses
// in a 32-bit process are typed members here, listed with their word numbers.
struct BDLPointerBlock
{
    // Data words, written by the host and the processor:
    //   0 message-box switch (non-zero keeps boxes quiet)
    //   1, 2, 3 word counts of the keyword directory, project directory and
    //     input file name texts (words 4-67, 68-131, 132-195; 4 characters a word)
    //   262 number of commands; 263, 264 defaults state (264: unit system of the
    //     stored keyword defaults)
    //   272-284 component server request; 285 word count of the user library
    //     name (words 286-317)
    //   336-599 host error record: 337 class limit, 338-599 the last diagnostic
    std::int32_t words[600];

    std::int32_t* commandTable; // 265: 24-word rows, one per command kind
    std::int32_t* symbolControl; // 266: symbol count, maximum, predefined count
    float* unitFactors; // 267: 300 conversion factors
    std::int32_t* unitNames; // 268: 2 x 300 x 4 words of unit names
    std::int32_t* workArray; // 269: IA(1) is workArray[0]
    std::int32_t* unitSystem; // 270: input units, output units (0 English, 1 metric)
    std::int32_t* markers; // 271: the four value marker words
    std::int32_t* libraryIndex; // 318: component library index
    std::int32_t* paramTable; // 319: PARAMTAB (count, maximum, 17-word rows)
    std::int32_t* storageControl; // 320: next-free, nominal capacity, capacity in force, high-water mark
    std::int32_t* reportLimitCount; // 321
    std::int32_t* reportLimitPairs; // 322
    std::int32_t* libLinkNames; // 323: name words of the first library-link row
    std::int32_t* libLinkCount; // 324: row count, maximum, rows
    std::int32_t* exprWorkStore; // 325: expression engine's working store
    std::int32_t* requestBlock; // 326: BDL request block (1424 words)
    std::int32_t* hostErrorRecord; // 327: &words[336]
    std::int32_t* exprTable; // 328: expression table (35,002 words)
    std::int32_t* serverList; // 329: count word and 1024 words of entries
    int (*importProgress)(int, int, int, int); // 330: import progress callback, null for none
    BDLPointerBlock* self; // 332
    int (*errorCallback)(int); // 336: host error callback, null for none
    // With each diagnostic the error callback hears: the input line it was
    // found on and the marker line under the part in error (columns as the
    // line's; up to 100 characters, NUL-terminated, trailing blanks cut;
    // empty when it names no input line or marks nothing).
    char hostInputLine[101];
    char hostMarkerLine[101];
};

PARSEK32_API BDLPointerBlock* INIT_BDL();
PARSEK32_API std::int32_t SETUP_BDL();
PARSEK32_API std::int32_t READ_BDL();
PARSEK32_API std::int32_t IMPORT_BDL();
PARSEK32_API std::int32_t QV_Parsek();
PARSEK32_API std::int32_t BDLEXPGLOBAL();

// The pointer block of the loaded library (null before INIT_BDL).
PARSEK32_API BDLPointerBlock* GetBDLStruct();

// The separators of numbers typed as text (a value given as text for a
// numeric keyword). The library starts with the user's locale's; a host hands
// others here: a null or empty decimal separator is ".", a null or empty
// thousands separator (or one the same as the decimal separator) is none.
PARSEK32_API void SetParsekNumberSeparators(const char* decimal, const char* thousands);

} // extern "C"
