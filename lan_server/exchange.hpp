#pragma once
// The owner's snapshot: applied to the server's copy, and read back by collaborators.

#include <string_view>

#include "http_response.hpp"
#include "sessions.hpp"
#include "wifi_state.hpp"

namespace kalixo::lan {

/// Applies an owner's snapshot (caller holds the lock); raises the revision by one.
void apply_snapshot(WifiState& st, const Json& snapshot);

/// apply_snapshot, then keeps `text` (the snapshot as pushed) for apply_same_snapshot.
void apply_snapshot_text(WifiState& st, const Json& snapshot, std::string_view text);

/// Applies `text` again without parsing it when it is the text last applied by
/// apply_snapshot_text and the server's copy of structure, tables and markers has not moved
/// since (no change applied, no change queued): the result is what a full apply would give.
/// False, changing nothing, when the text must be parsed and applied in full.
bool apply_same_snapshot(WifiState& st, std::string_view text);

/// Lays the pending queue over the server's tables (after the queue was restored at a start).
void lay_queue_over_tables(WifiState& st);

/// GET /api/wifi/snapshot, behind a checked session.
Response handle_snapshot_read(const SignedIn& in);

}  // namespace kalixo::lan
