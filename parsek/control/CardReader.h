// The card reader: BDL input one card at a time from the input file, include
// files and the re-read stream, echoed to the listing.
#pragma once

#include "control/DiagCodes.h"
#include "control/ParsekContext.h"

namespace parsek {

inline constexpr char kTab = '\t';
inline constexpr char kArgMarker = '\x7f';

// Makes the next card current, with the preprocessor's command lines handled.
void NEXTCARD(ParsekContext& ctx);
// Reads one record of the current stream into KARD at CFIRST.
void READCARD(ParsekContext& ctx, int echo);
// Writes the current card to the listing unless echoed or echo is off.
void ECHOCARD(ParsekContext& ctx);
// Moves reading to the re-read stream; 1 when it switched.
int SWITCHINPUT(ParsekContext& ctx, int state);

// Preprocessor command line at POS ("##" and a word). The include, prefix,
// silence and listing commands are handled here; the others belong to the
// macro layer.
void MACCMD(ParsekContext& ctx);
// A message of the macro layer (the MSG1 codes -39..0).
void MACERR(ParsekContext& ctx, Msg1 code);
// A card or line that would pass the end of KARD: the run ends.
[[noreturn]] void KARDFULL(ParsekContext& ctx);
// Start-of-run reset of the macro layer's state kept by the card reader.
void MACRESET(ParsekContext& ctx);

// Level tag of the echo columns: blanks for 0, ".1".. ".9", ".a".. ".w".
std::string levelTag(int level);

} // namespace parsek
