#pragma once
// A collaborator's session as the server stores it: a JSON object in `WifiState::sessions`, kept
// whole so that keys the server does not know pass through (and into the state file). Only these
// functions read or write its keys.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"

namespace kalixo::lan {

struct WifiState;

/// A new session of `account`, signed in at `now` from the device named `device_label`; its
/// role is the account's, or "operateur" when the account has none.
Json new_session(const std::string& token, const Json& account, const std::string& device_label,
                 std::uint64_t now);

/// The first session of the list holding this token; nothing for an empty token. Every session's
/// token is compared, each in constant time, so the time taken tells nothing about the tokens.
Json* find_session(Json& sessions, std::string_view token);
const Json* find_session(const Json& sessions, std::string_view token);

/// The session's token (a secret: compare it with `constant_time_equal`, never with `==`).
std::string session_token(const Json& session);

/// Marks revoked every session holding this (non-empty) token; true when one did.
bool revoke_sessions_holding(Json& sessions, std::string_view token);

bool session_revoked(const Json& session);
void revoke_session(Json& session);

/// The last checked request's time; `touch_session` moves it to `at`.
std::optional<std::uint64_t> session_last_activity(const Json& session);
void touch_session(Json& session, std::uint64_t at);

/// End of the session's 24 hours; nothing when the stored value is not a whole number.
std::optional<std::uint64_t> session_expiry(const Json& session);

/// Past its 24 hours, or without a whole-number end.
bool session_past_expiry(const Json& session, std::uint64_t now);
/// Unused for longer than the idle limit (5 minutes); one without a whole-number last activity
/// counts its idle time as `now`.
bool session_idle_too_long(const Json& session, std::uint64_t now);
/// Not revoked, not past its 24 hours, used within the last 5 minutes.
bool session_active(const Json& session, std::uint64_t now);
/// Full copies of the active sessions, in list order.
Json active_session_view(const WifiState& st, std::uint64_t now);

/// The `id` of the session's account; empty when missing.
std::string session_account_id(const Json& session);

}  // namespace kalixo::lan
