/*
 * Issues session tokens, reads account flags, finds accounts in `st.comptes`, and makes the check
 * run for each protected request. `make_token` draws 32 bytes from `getrandom`, finishing from
 * /dev/urandom when that fails, and writes them as hex. `check_session` looks the session up in
 * constant time, then tests revocation, expiry, idle time and the account. An expiry, an idle
 * timeout or an inactive account marks the session revoked, so its later requests get the revoked
 * answer. Success renews the idle window.
 */
#include "sessions.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "session_record.hpp"
#include "text_util.hpp"

namespace kalixo::lan {

namespace {

// Partial reads and EINTR are retried; any other error leaves the remaining bytes to /dev/urandom.
bool fill_random(unsigned char* buf, std::size_t len) {
  std::size_t done = 0;
  while (done < len) {
    const ssize_t n = ::getrandom(buf + done, len - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (done == len) return true;
  std::FILE* f = std::fopen("/dev/urandom", "rbe");
  if (f == nullptr) return false;
  const std::size_t got = std::fread(buf + done, 1, len - done, f);
  std::fclose(f);
  // A short read reports failure, and `make_token` then throws instead of issuing a partly random
  // token.
  return got == len - done;
}

bool is_true(const Json& obj, std::string_view key) {
  const auto it = obj.find(key);
  return it != obj.end() && it->is_boolean() && it->get<bool>();
}

bool has_non_empty_text(const Json& obj, std::string_view key) {
  const auto it = obj.find(key);
  return it != obj.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

// An exact, case-sensitive match, unlike the identifier lookup. An empty id finds nothing, so a
// session without `compte_id` is refused as having no account.
Json* find_account_by_id(WifiState& st, std::string_view id) {
  if (id.empty()) return nullptr;
  for (auto& account : st.comptes) {
    if (!account.is_object()) continue;
    const auto it = account.find("id");
    if (it != account.end() && it->is_string() && it->get_ref<const std::string&>() == id) return &account;
  }
  return nullptr;
}

}  // namespace

std::string make_token() {
  unsigned char bytes[32];
  // Each byte gives two digits, high nibble first: 0xA7 becomes "a7", so 32 bytes give 64
  // characters.
  if (!fill_random(bytes, sizeof bytes)) throw std::runtime_error("source aléatoire indisponible");
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(64);
  for (unsigned char b : bytes) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0x0F]);
  }
  return out;
}

bool account_active(const Json& account) { return is_true(account, "actif"); }

bool first_access_pending(const Json& account) { return is_true(account, "premier_acces"); }

bool has_password(const Json& account) { return has_non_empty_text(account, "mot_de_passe_hash_hex"); }

Json* find_account_by_identifier(WifiState& st, std::string_view wanted) {
  for (auto& account : st.comptes) {
    if (!account.is_object()) continue;
    const auto it = account.find("identifiant");
    // Only the stored side is lower-cased; an upper-case `wanted` finds nothing. With duplicate
    // identifiers, the first in list order wins.
    if (it != account.end() && it->is_string() && lower_identifier(it->get_ref<const std::string&>()) == wanted) {
      return &account;
    }
  }
  return nullptr;
}

// A non-object is returned unchanged; every other key is kept.
Json public_account(const Json& account) {
  Json out = account;
  if (out.is_object()) {
    out.erase("sel_hex");
    out.erase("pin_hash_hex");
    out.erase("mot_de_passe_hash_hex");
  }
  return out;
}

SessionCheck check_session(WifiState& st, std::string_view token, std::uint64_t now) {
  SessionCheck out;
  if (token.empty()) {
    out.refusal = api_error(401, "Jeton de session manquant.");
    return out;
  }
  Json* session = find_session(st.sessions, token);
  if (session == nullptr) {
    out.refusal = api_error(401, "Session inconnue ou expirée.");
    return out;
  }
  Json& s = *session;
  if (session_revoked(s)) {
    out.refusal = api_error(401, "Session révoquée par le Propriétaire.");
    return out;
  }
  if (session_past_expiry(s, now)) {
    revoke_session(s);
    out.refusal = api_error(401, "Session expirée (durée maximale de 24 heures atteinte).");
    return out;
  }
  if (session_idle_too_long(s, now)) {
    revoke_session(s);
    out.refusal = api_error(401, "Session expirée après 5 minutes d'inactivité.");
    return out;
  }
  const Json* account = find_account_by_id(st, session_account_id(s));
  // No revocation here: the session stays stored, and it answers again if an account with that id
  // comes back.
  if (account == nullptr) {
    out.refusal = api_error(401, "Compte collaborateur introuvable.");
    return out;
  }
  if (!account_active(*account)) {
    revoke_session(s);
    out.refusal = api_error(401, "Ce compte a été révoqué par le Propriétaire.");
    return out;
  }
  // The idle window is renewed only after every test has passed. `account` is a copy, so later
  // changes to `st.comptes` do not reach it.
  touch_session(s, now);
  out.account = *account;
  return out;
}

}  // namespace kalixo::lan
