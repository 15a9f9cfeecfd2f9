#pragma once
// Joining and signing in: server information, salt lookup, invitation check, sign-in with first
// access, sessions and their check, sign-out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http_request.hpp"
#include "http_response.hpp"
#include "wifi_state.hpp"

namespace kalixo::lan {

/// 64 lower-case hexadecimal digits from the operating system's random source.
std::string make_token();

/// `actif` is the JSON value true.
bool account_active(const Json& account);
/// A copy without `sel_hex`, `pin_hash_hex` and `mot_de_passe_hash_hex`.
Json public_account(const Json& account);
/// Not revoked, not past its 24 hours, used within the last 5 minutes.
bool session_active(const Json& session, std::uint64_t now);
/// Full copies of the active sessions, in list order.
Json active_session_view(const WifiState& st, std::uint64_t now);

/// Outcome of the check made for every protected request: the account, or a 401 answer.
struct SessionCheck {
  std::optional<Json> account;
  Response refusal;
};
/// Checks the bearer token; renews the session's idle window on success. Caller holds the lock.
SessionCheck check_session(WifiState& st, std::string_view token, std::uint64_t now);

/// What the handler of a route that needs a session receives: the router has read the body, taken
/// the lock and checked the session (see router.cpp).
struct SignedIn {
  WifiState& st;
  const Json& account;  // a copy of the session's account as the state holds it now
  std::uint64_t now;    // read once, before the check
  const Request& req;
  const Json& body;     // the body of a POST as a JSON object (else an empty object)
};

/// Marks every session holding this token revoked; true when one did.
bool revoke_sessions_with_token(WifiState& st, std::string_view token);

/// Each takes the lock for its whole work.
Response handle_info(WifiRuntime& rt);
Response handle_salt(WifiRuntime& rt, const Request& req);
Response handle_rejoindre(WifiRuntime& rt, const Request& req);
Response handle_login(WifiRuntime& rt, const Request& req);
Response handle_logout(WifiRuntime& rt, const Request& req);

}  // namespace kalixo::lan
