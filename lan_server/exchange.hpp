#pragma once
// The owner's snapshot: applied to the server's copy, and read back by collaborators.

#include "http_response.hpp"
#include "sessions.hpp"
#include "wifi_state.hpp"

namespace kalixo::lan {

/// Applies an owner's snapshot (caller holds the lock); raises the revision by one.
void apply_snapshot(WifiState& st, const Json& snapshot);

/// GET /api/wifi/snapshot, behind a checked session.
Response handle_snapshot_read(const SignedIn& in);

}  // namespace kalixo::lan
