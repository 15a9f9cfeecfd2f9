#pragma once
// The owner's snapshot and the collaborators' changes.

#include "http_request.hpp"
#include "http_response.hpp"
#include "wifi_state.hpp"

namespace kalixo::lan {

/// Applies an owner's snapshot (caller holds the lock); raises the revision by one.
void apply_snapshot(WifiState& st, const Json& snapshot);

/// GET /api/wifi/snapshot and POST /api/wifi/mutate; each takes the lock for its whole work.
Response handle_snapshot_read(WifiRuntime& rt, const Request& req);
Response handle_mutate(WifiRuntime& rt, const Request& req);

}  // namespace kalixo::lan
