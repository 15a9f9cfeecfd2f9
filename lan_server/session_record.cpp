/*
 * Builds, finds, revokes and judges the stored sessions, each a JSON object in an array, with
 * every key name taken from the constants below so that readers and writers agree. Token lookups
 * go through `holds_token`, which compares in constant time and never matches an empty stored
 * token. Time fields count only when `whole_number` accepts them: a missing or malformed expiry
 * makes a session past expiry. `session_active` joins the revoked, expiry and idle tests that
 * `check_session` also applies one by one.
 */
#include "session_record.hpp"

#include "limits.hpp"
#include "text_util.hpp"
#include "wifi_state.hpp"

namespace kalixo::lan {

namespace {

constexpr std::string_view kToken = "token";
constexpr std::string_view kAccountId = "compte_id";
constexpr std::string_view kLastActivity = "derniere_activite_ms";
constexpr std::string_view kExpiry = "expire_le_ms";
constexpr std::string_view kRevoked = "revoquee";

// A stored token that is empty or not text matches nothing, so a damaged record cannot be found by
// any token.
bool holds_token(const Json& session, std::string_view token) {
  if (!session.is_object()) return false;
  const auto it = session.find(kToken);
  if (it == session.end() || !it->is_string()) return false;
  const auto& stored = it->get_ref<const std::string&>();
  return !stored.empty() && constant_time_equal(stored, token);
}

// A non-object session or a missing key gives nothing; `whole_number` decides which values count.
std::optional<std::uint64_t> whole_number_at(const Json& session, std::string_view key) {
  if (!session.is_object()) return std::nullopt;
  const auto it = session.find(key);
  return it == session.end() ? std::nullopt : whole_number(*it);
}

template <typename Sessions>
auto* first_holding(Sessions& sessions, std::string_view token) {
  // `found` takes the element's pointer type, so one template yields `Json*` for a mutable list
  // and `const Json*` for a const one.
  decltype(&*sessions.begin()) found = nullptr;
  if (token.empty() || !sessions.is_array()) return found;
  for (auto& s : sessions) {
    // No early exit: the loop takes as long whichever session holds the token.
    if (holds_token(s, token) && found == nullptr) found = &s;
  }
  return found;
}

}  // namespace

// Last activity starts at `now`, so the idle window opens at sign-in; the expiry is fixed here and
// never moved by later activity.
Json new_session(const std::string& token, const Json& account, const std::string& device_label,
                 std::uint64_t now) {
  Json session = Json::object();
  session[kToken] = token;
  session[kAccountId] = text_at(account, "id");
  session["identifiant"] = text_at(account, "identifiant");
  session["nom_complet"] = text_at(account, "nom_complet");
  const auto role = account.find("role");
  // Only a text role is copied; a missing or non-text role becomes "operateur".
  session["role"] = (role != account.end() && role->is_string()) ? role->get<std::string>() : std::string("operateur");
  session["device_label"] = device_label;
  session["cree_le_ms"] = now;
  session[kLastActivity] = now;
  session[kExpiry] = now + limits::kSessionLifetimeMs;
  session[kRevoked] = false;
  return session;
}

Json* find_session(Json& sessions, std::string_view token) { return first_holding(sessions, token); }

const Json* find_session(const Json& sessions, std::string_view token) { return first_holding(sessions, token); }

std::string session_token(const Json& session) { return text_at(session, kToken); }

// Unlike `find_session`, this does not stop at the first match: every session holding the token is
// revoked, duplicates included.
bool revoke_sessions_holding(Json& sessions, std::string_view token) {
  if (token.empty() || !sessions.is_array()) return false;
  bool any = false;
  for (auto& s : sessions) {
    if (holds_token(s, token)) {
      revoke_session(s);
      any = true;
    }
  }
  return any;
}

// Only the JSON value true counts; "true" or 1 leave the session unrevoked.
bool session_revoked(const Json& session) {
  if (!session.is_object()) return false;
  const auto it = session.find(kRevoked);
  return it != session.end() && it->is_boolean() && it->get<bool>();
}

void revoke_session(Json& session) { session[kRevoked] = true; }

std::optional<std::uint64_t> session_last_activity(const Json& session) {
  return whole_number_at(session, kLastActivity);
}

void touch_session(Json& session, std::uint64_t at) { session[kLastActivity] = at; }

std::optional<std::uint64_t> session_expiry(const Json& session) { return whole_number_at(session, kExpiry); }

namespace {

/// Idle time of a session; one without a whole-number last activity counts its idle time as now.
std::uint64_t idle_ms(const Json& session, std::uint64_t now) {
  const auto last = session_last_activity(session);
  if (!last) return now;
  // A last activity ahead of `now` gives 0 instead of wrapping: last 1000, now 900 gives 0, not an
  // unsigned value near 2^64 that would read as idle.
  return *last > now ? 0 : now - *last;
}

}  // namespace

bool session_past_expiry(const Json& session, std::uint64_t now) {
  const auto expiry = session_expiry(session);
  // At `now` equal to the expiry the session still counts as live; one millisecond later it is
  // past.
  return !expiry || now > *expiry;
}

bool session_idle_too_long(const Json& session, std::uint64_t now) {
  return idle_ms(session, now) > limits::kSessionIdleMs;
}

// A revoked session is inactive even while its time fields are still in range.
bool session_active(const Json& session, std::uint64_t now) {
  if (!session.is_object() || session_revoked(session)) return false;
  return !session_past_expiry(session, now) && !session_idle_too_long(session, now);
}

Json active_session_view(const WifiState& st, std::uint64_t now) {
  Json out = Json::array();
  for (const auto& s : st.sessions) {
    if (session_active(s, now)) out.push_back(s);
  }
  return out;
}

std::string session_account_id(const Json& session) { return text_at(session, kAccountId); }

}  // namespace kalixo::lan
