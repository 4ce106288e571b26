// Writing the detailed model as a BDL input file: the header line, the
// sections in the order of the writer's settings ([CommandOrder] of
// Modax32.INI), SET-DEFAULT blocks, parents followed by their children
// ([Parent-Child], [Children]), parameters and the refrigeration commands in
// dependency order.
#pragma once

#include "modax/Modax32.h"

#include <vector>

// Where the writer gets the text of a value that is an expression: fills
// buffer (size bytes, NUL-terminated) and returns its length, 0 when the value
// has no expression. reference is the absolute reference of the component.
using ModaxExpressionSource = int (*)(int command, int keyword, int reference, int element, char* buffer, int size);

// Results of WriteBDLToFile.
inline constexpr int kModaxWriteFailed = 0; // nothing written; an existing file is left whole
inline constexpr int kModaxWriteDone = 1;
inline constexpr int kModaxWriteIncomplete = 2; // written, but values were left out (each was shown in a box)

extern "C" {
// Installs the expression text source (null, the default: the expression
// records the model's tables hold).
MODAX32_API void Modax_SetExpressionTextSource(ModaxExpressionSource source);

// Writes the whole model to path through a temporary file that replaces the
// file only when everything was written. userLibrary is the index of the
// project's user library (0 or less: none); writeComputed makes values of
// data status 11 to 15 count. Returns one of the results above; a failure is
// also shown in a box naming the file and the cause.
MODAX32_API int WriteBDLToFile(const char* path, int userLibrary, int writeComputed);
// What the latest WriteBDLToFile or Modax_CheckBDLWrite found it could not
// write, one problem a line ("" when everything could be written). Valid
// until the next of those calls.
MODAX32_API const char* Modax_GetBDLWriteProblems();
// Works out the file a WriteBDLToFile with the same arguments would write,
// and writes nothing, shows nothing: 1 when values would be left out (named
// by Modax_GetBDLWriteProblems), 0 when the write would be whole. A save that
// must not replace the project's input with a file missing values asks this
// first.
MODAX32_API int Modax_CheckBDLWrite(int userLibrary, int writeComputed);
}

// Appends, in [CommandOrder] order, the index of every entry that names a
// command (not empty, not "linefeed", not "write:"). Returns 1.
MODAX32_API int PopulateBDLCommandArray(std::vector<unsigned short>& commands);
