// Sending components to the component server: batches of as many entries as
// the server request area holds (a count word, then three words an entry),
// with the hooks that watch the values
// the server changes run around each component.
#pragma once

#include "control/ParsekContext.h"
#include "control/Server.h"

#include <vector>

namespace parsek::expr {

inline constexpr std::int32_t kServerBatch = kServerListEntries;
static_assert(1 + 3 * kServerBatch <= kServerListWords);

struct ServerEntry
{
    std::int32_t command = 0;
    std::int32_t reference = 0;
    std::int32_t kind = 1; // 1 default the component, 2 check it
    bool hooks = true; // run the before- and after-hooks around it
    bool userDefaults = false; // the hooks watch user defaults (7, 8) too
};

// Sends the entries in batches (PARAMETER components are never sent);
// afterEach, when given, runs for every entry after its batch. Answers the
// number of batches sent.
std::int32_t serveEntries(ParsekContext& ctx, const std::vector<ServerEntry>& entries,
    void (*afterEach)(ParsekContext&, const ServerEntry&) = nullptr);
// One component with its hooks; -1 for a PARAMETER or when there is no
// request area.
std::int32_t serveWithHooks(
    ParsekContext& ctx, std::int32_t a, std::int32_t r, std::int32_t kind, bool userDefaults = false);

// Reference word 5 bits 8-9: the component's processing state.
std::int32_t processingState(ParsekContext& ctx, std::int32_t r);
void clearProcessingState(ParsekContext& ctx, std::int32_t r);

// The component server the engine calls (SRVREQ unless one is installed,
// as tests do to watch the calls); nullptr restores SRVREQ. It answers the
// number of abort-level diagnostics it issued.
using ServerFunction = std::int32_t (*)(ParsekContext&);
void setServerFunction(ParsekContext& ctx, ServerFunction server);

// The request block's call depth (0 when there is none).
std::int32_t callDepth(ParsekContext& ctx);

} // namespace parsek::expr
