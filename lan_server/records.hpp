#pragma once
// The server's copy of the owner's records: finding and removing records by id, the tombstones,
// and the counters that move with every change. Callers hold the state's lock.

#include <cstdint>
#include <string_view>

#include "wifi_state.hpp"

namespace kalixo::lan {

/// One of the five module tables of the catalogue; collaborators change no other table.
bool is_module_table(std::string_view table);

/// `record` is an object whose `id` is this text.
bool has_id(const Json& record, std::string_view id);

/// Removes every record of the table (an array) whose `id` is this text.
void remove_records_with_id(Json& table, std::string_view id);

/// Removes every tombstone of this table and id.
void remove_tombstones(WifiState& st, std::string_view table, std::string_view id);

/// Structure, tables or tombstones changed: the snapshot answer's cached parts are stale.
void note_data_changed(WifiState& st);
/// Only this table changed (its cached text alone is stale).
void note_table_changed(WifiState& st, std::string_view table);
/// Only the structure changed.
void note_structure_changed(WifiState& st);
/// Only the tombstones changed.
void note_tombstones_changed(WifiState& st);

/// The next revision; the largest value stays as it is.
std::uint64_t saturating_next(std::uint64_t v);

}  // namespace kalixo::lan
