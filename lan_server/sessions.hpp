#pragma once
// Session tokens, the accounts' lookups and the check made for every request that needs a session.
// The joining and signing-in routes are in session_handlers.hpp, a session's lifetime in
// session_record.hpp.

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
/// `premier_acces` is the JSON value true: the next sign-in must set a new PIN and password.
bool first_access_pending(const Json& account);
/// `mot_de_passe_hash_hex` is a non-empty text.
bool has_password(const Json& account);
/// A copy without `sel_hex`, `pin_hash_hex` and `mot_de_passe_hash_hex`.
Json public_account(const Json& account);
/// First account whose lower-cased identifier equals `wanted` (already lower-cased).
Json* find_account_by_identifier(WifiState& st, std::string_view wanted);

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

}  // namespace kalixo::lan
