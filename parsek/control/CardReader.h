// The card reader: BDL input one card at a time from the input file, include
// files and the re-read stream, echoed to the listing.
#pragma once

#include "control/DiagCodes.h"
#include "control/ParsekContext.h"

namespace parsek {

// Makes the next card current, with the preprocessor's command lines handled.
void NEXTCARD(ParsekContext& ctx);
// Reads one record of the current stream into KARD at CFIRST.
void READCARD(ParsekContext& ctx, int echo);
// Writes the current card to the listing unless echoed or echo is off.
void ECHOCARD(ParsekContext& ctx);
// Moves reading to the re-read stream; 1 when it switched.
int SWITCHINPUT(ParsekContext& ctx, int state);

// Preprocessor command line at POS ("##" and a word), through the macro layer.
void MACCMD(ParsekContext& ctx);
// The reader's own commands (LIST, NOLIST, INCLUDE, INCLUDES, NOSILENT,
// FILEPREF), dispatched by the macro layer with POS after the word.
void readerCommand(ParsekContext& ctx, std::string_view key);
// A message of the macro layer (the MSG1 codes -39..0).
void MACERR(ParsekContext& ctx, Msg1 code);
// A card or line that would pass the end of KARD: the run ends.
[[noreturn]] void KARDFULL(ParsekContext& ctx);
// The traceback after a diagnostic raised while macro text is read.
void MACTRACE(ParsekContext& ctx);
// The macro storage usage line on a stream (when it is open).
void MACUSAGE(ParsekContext& ctx, int stream);
// Start-of-run reset of the macro layer and the reader's include stack.
void MACRESET(ParsekContext& ctx);

// Level tag of the echo columns: blanks for 0, ".1".. ".9", ".a".. ".w".
std::string levelTag(int level);

// Gives the reader's line number back when it goes, however the scope ends:
// work done under a line number of its own (the end-of-input checks, a server
// request) must not leave it on the cards read after.
class KeptLineNumber
{
public:
    explicit KeptLineNumber(ParsekContext& ctx) : ctx_(ctx), line_(ctx.reader.card.lineNo) { }
    ~KeptLineNumber() { ctx_.reader.card.lineNo = line_; }
    KeptLineNumber(const KeptLineNumber&) = delete;
    KeptLineNumber& operator=(const KeptLineNumber&) = delete;

private:
    ParsekContext& ctx_;
    std::int32_t line_;
};

} // namespace parsek
