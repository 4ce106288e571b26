// The data-building step: the simulation data file (.STD) built from the
// read and defaulted components, written whole or not at all.
#pragma once

#include "control/ParsekContext.h"

#include <stdexcept>

namespace parsek {

// A record of the simulation data file that the file refused (no file, a
// record longer than the file takes, a failed write).
class StdRecordRefused : public std::runtime_error
{
public:
    StdRecordRefused() : std::runtime_error("a record of the data could not be written.") { }
};

// The one writer of the simulation data file's records (stream 3, unset
// markers written as 0). A record the file refuses throws StdRecordRefused:
// the data build stops there, and STDBUILD lists the error and leaves no
// file, so that no file lacking a record passes for the run's data.
void writeStdRecord(ParsekContext& ctx, WordsIn words);
// A section: its count record (count, W) and its data record of W words;
// without words the empty section (0, 1) + (0).
// `markersZeroed`: the words hold no unset markers (dataFileWord applied),
// and are written as they are.
void writeStdSection(ParsekContext& ctx, std::int32_t count, WordsIn words, bool markersZeroed = false);
// Writes the words of a section's record as the data file holds them
// (dataFileWord of each), in place, a fixed count at a time.
void zeroUnsetMarkers(WordsOut words);
// Copies words into a record as the data file holds them: a record's values
// take that form as they are laid in, with no second pass. `to` is at least
// as long as `from`.
void copyAsDataFileWords(WordsIn from, WordsOut to);

// Builds the LOADS part, its closing separator, the SYSTEMS and PLANT parts
// and a second separator into a temporary file beside the file of stream 3,
// which replaces that file only when no abort-level diagnostic was counted
// and every record was written. Otherwise the file is removed, so that no
// file of an earlier run passes for this run's data; the listing says why.
// Stream 3 stays open on the new file (written after its end), or closed
// when there is none.
void STDBUILD(ParsekContext& ctx);

// The builder steps alone, on whatever stream 3 is open on.
void buildDataRecords(ParsekContext& ctx);

} // namespace parsek
