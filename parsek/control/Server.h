// The component server: the host's requests on single components of a model
// that is already loaded (geometry, checks, data building, a library fill,
// find or create by name), served through QV_Parsek or, inside a running
// export, through SRVREQ.
#pragma once

#include "ParsekProtocol.h"
#include "control/ParsekContext.h"

#include <string>

namespace parsek {

// Entries of the mode-2 list: 1024 words after the count, 3 words each.
inline constexpr std::int32_t kServerListEntries = (kServerListWords - 1) / 3;
inline constexpr std::int32_t kLineNumberServer = 3000000;

// The entry type of a mode-2 list entry (third word); other values do nothing.
enum class ListEntry : std::int32_t {
    CheckAsRead = 0, // type module, run state Reading meanwhile
    Check1 = 1, // type module with the type handed on, run state unchanged
    Check2 = 2,
    DefaultPending = 3, // every queued library fetch; kind and component unused
    RangeCheck = 4, // the range check of the component's values
};

// The export's body: set-up, the request, the problem box. Returns the
// abort-level diagnostics of the request, -1 when the set-up failed. The
// caller closes the streams.
std::int32_t serveExport(ParsekContext& ctx);
// The request inside a running export; returns the abort-level diagnostics
// it issued.
std::int32_t serveInside(ParsekContext& ctx);
// The component server's request as the expression engine calls it; answers
// the number of abort-level diagnostics it issued.
std::int32_t SRVREQ(ParsekContext& ctx);
// Mode 5's lookup: kind and component in-out (the kind actually used; the
// component, 0 for a kind whose components have no names). With reset the
// values of a component that exists go back to the marker words.
void SRVCOMP(ParsekContext& ctx, std::int32_t& kind, std::int32_t& component, WordsIn name, bool reset);
// Checks every component that needs a parent (diagnostics only).
void PARENTCHK(ParsekContext& ctx);
// The problem text of a mode-4 request, tightened: runs of blanks and a
// blank before a comma or full stop close up.
std::string serverProblemText(std::string_view entryName, std::int32_t entry);
std::string tightenProblemText(std::string text);

} // namespace parsek
