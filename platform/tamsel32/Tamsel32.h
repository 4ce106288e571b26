// Tamsel32 stand-in, the read side of the component model: it runs Parsek32's
// reader on a project's input file and answers reads of the model from the
// processor's tables. Components are named by command index and absolute
// reference (the component's row, from TamselGetReferenceIndex); a reference
// of -1 is the command's active one.
#pragma once

#include <cstdint>

#define TAMSEL32_API __attribute__((visibility("default")))

extern "C" {

// Message callback of a read: (type, line, value1, value2), nonzero aborts.
using TamselMessageCallback = int (*)(int, int, int, int);

// Remembers the project folder, the engine folder (keyword table file) and
// the input file name for the next read.
TAMSEL32_API void TamselInitFileDirInfo(const char* projectDir, const char* engineDir, const char* inputFile, int flag);
// Reads the input file and replaces the model: the number of errors, or -1
// when the read could not start (no file names, missing file or tables).
TAMSEL32_API int ReadParsekInputFile(
    int unitsType, int noFile, int maxExpDependencies, int readerOption, int flag, TamselMessageCallback callback);
// Nonzero when a model is loaded.
TAMSEL32_API int BDLDataValid();

// The absolute reference of a command's component: reference >= 0 is its
// position among the command's components, -1 the active one; <= 0 for none.
TAMSEL32_API int TamselGetReferenceIndex(int command, int reference, int selector);
TAMSEL32_API int GetActiveBDLReference(int command);
TAMSEL32_API int SetActiveBDLReference(int reference, int selector);
// The number of components of a command; its n-th (0-based) absolute reference.
TAMSEL32_API int BDLExpGetCommandNumOccurences(int command);
TAMSEL32_API int BDLExpGetFirstCommandReference(int command);
TAMSEL32_API int BDLComRefToSymbolIndex(int command, int reference, int a, int b, int c, int d);
// The name of a symbol (empty for none); the text stays until the next call.
TAMSEL32_API const char* BDLExpSymbolIndexToName(int symbol);

// Reads keyword `keyword` (global index), element (-1 = the whole keyword,
// read as element 0) of a component into buffer (one 32-bit word: a float, a
// symbol index or four characters of a text); returns the data status, 0
// when nothing was read.
TAMSEL32_API int TamselRetrieveData(int command, int keyword, void* buffer, int reference, int element, int s1, int s2,
    int s3, int s4, int s5, int mode);
// Stores a value: not available until the expression engine's set-value
// request joins the processor; returns 0 (failure) and changes nothing.
TAMSEL32_API int TamselSetData(int command, int keyword, const void* value, int reference, int s1, int s2, int element,
    int status, int f1, int f2, int f3, int f4, int f5, int f6, int f7);
}
