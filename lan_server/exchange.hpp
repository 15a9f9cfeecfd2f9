#pragma once
// The owner's snapshot: applied to the server's copy, and read back by collaborators.

#include <string>
#include <string_view>

#include "http_response.hpp"
#include "sessions.hpp"
#include "wifi_state.hpp"

namespace kalixo::lan {

/// Applies an owner's snapshot (caller holds the lock); raises the revision by one.
void apply_snapshot(WifiState& st, const Json& snapshot);

/// apply_snapshot, then keeps the snapshot and `text` (the snapshot as pushed) as the owner's
/// copy, named by `token` (empty: no name).
void apply_snapshot_text(WifiState& st, Json snapshot, std::string_view text, std::string token);

/// Applies `text` again without parsing it when it is the text last applied by
/// apply_snapshot_text and the server's copy of structure, tables and markers has not moved
/// since (no change applied, no change queued): the result is what a full apply would give, and
/// the owner's copy is named `token`. False, changing nothing, when the text must be parsed and
/// applied in full.
bool apply_same_snapshot(WifiState& st, std::string_view text, std::string token);

/// Applies the owner's copy named `token` again, as pushing it whole would. False, changing
/// nothing, when the owner's copy has another name or none.
bool apply_kept_snapshot(WifiState& st, std::string_view token);

enum class DeltaOutcome {
  Applied,
  /// The owner's copy is not named `base` (the host restarted, another snapshot came in between)
  /// or the delta does not fit it: the page must send its whole snapshot.
  UnknownBase,
  /// Not a delta: nothing changed.
  Invalid,
};

/// Patches the owner's copy named `base` with the rows the page wrote since (per module table:
/// the rows changed, at their index in the page's order, the ids removed, the new row count;
/// every other part of a snapshot whole, when it changed) and applies the result as pushing it
/// whole would (the revision rises by one); the owner's copy is then named `token`.
DeltaOutcome apply_snapshot_delta(WifiState& st, std::string_view base, const Json& delta, std::string token);

/// Lays the pending queue over the server's tables (after the queue was restored at a start).
void lay_queue_over_tables(WifiState& st);

/// GET /api/wifi/snapshot, behind a checked session.
Response handle_snapshot_read(const SignedIn& in);

}  // namespace kalixo::lan
