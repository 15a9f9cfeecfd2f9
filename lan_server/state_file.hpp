#pragma once
// "wifi_state.json": sessions, applied operation ids and the revision, kept across restarts.
// The file holds bearer tokens: it is readable by its owner only and replaced atomically.

#include <cstdint>
#include <filesystem>
#include <optional>

#include "wifi_state.hpp"

namespace kalixo::lan {

/// <local app data>/KALIXO/<sanitised package identifier>/wifi_state.json; nothing when the
/// local application data folder is unknown.
std::optional<std::filesystem::path> state_file_path(const WifiState& st);

/// The file's content: {"applied_op_uuids":[..],"mutations_en_attente":[..],"revision":N,"sessions":[..]}.
Json state_file_content(const WifiState& st);

/// Drops the sessions that are past their 24 hours, revoked or not (a revoked session is kept
/// until then so its token is still told it was revoked), then writes the file (folders created
/// first). Failures to write are silent: the state in memory stays.
void write_state_file(WifiState& st, std::uint64_t now);

/// The pruning step of `write_state_file` alone.
void drop_dead_sessions(WifiState& st, std::uint64_t now);

/// Restores what the file holds: live sessions only, the operation ids, a larger revision, and
/// (at the first start of the process) the queue of changes not yet acknowledged by the owner.
/// A missing, unreadable or invalid file changes nothing.
void read_state_file(WifiState& st, std::uint64_t now);

}  // namespace kalixo::lan
