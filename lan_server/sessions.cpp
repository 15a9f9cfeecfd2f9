#include "sessions.hpp"

#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "limits.hpp"
#include "session_record.hpp"
#include "state_file.hpp"
#include "text_util.hpp"

namespace kalixo::lan {

namespace {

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

/// First account whose lower-cased identifier equals `wanted` (already lower-cased).
Json* find_account_by_identifier(WifiState& st, std::string_view wanted) {
  for (auto& account : st.comptes) {
    if (!account.is_object()) continue;
    const auto it = account.find("identifiant");
    if (it != account.end() && it->is_string() && lower_identifier(it->get_ref<const std::string&>()) == wanted) {
      return &account;
    }
  }
  return nullptr;
}

Json* find_account_by_id(WifiState& st, std::string_view id) {
  if (id.empty()) return nullptr;
  for (auto& account : st.comptes) {
    if (!account.is_object()) continue;
    const auto it = account.find("id");
    if (it != account.end() && it->is_string() && it->get_ref<const std::string&>() == id) return &account;
  }
  return nullptr;
}

/// Body keys of the sign-in: absent or non-text counts as empty text.
std::string body_text(const Json& body, std::string_view key) { return text_at(body, key); }

std::string device_label(const Json& body) {
  const auto it = body.find("device_label");
  if (it == body.end() || !it->is_string()) return "Appareil collaborateur";
  return first_code_points(it->get_ref<const std::string&>(), limits::kDeviceLabelChars);
}

Json account_details(const Json& account) {
  Json out = Json::object();
  out["ok"] = true;
  out["identifiant"] = text_at(account, "identifiant");
  out["nom_complet"] = text_at(account, "nom_complet");
  const auto role = account.find("role");
  out["role"] = (role != account.end() && role->is_string()) ? role->get<std::string>() : std::string("operateur");
  out["premier_acces"] = is_true(account, "premier_acces");
  out["a_mot_de_passe"] = has_non_empty_text(account, "mot_de_passe_hash_hex");
  out["sel_hex"] = text_at(account, "sel_hex");
  return out;
}

}  // namespace

std::string make_token() {
  unsigned char bytes[32];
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

Json public_account(const Json& account) {
  Json out = account;
  if (out.is_object()) {
    out.erase("sel_hex");
    out.erase("pin_hash_hex");
    out.erase("mot_de_passe_hash_hex");
  }
  return out;
}

namespace {
/// Idle time of a session; one without a whole-number last activity counts its idle time as now.
std::uint64_t idle_ms(const Json& session, std::uint64_t now) {
  const auto last = session_last_activity(session);
  if (!last) return now;
  return *last > now ? 0 : now - *last;
}

bool past_expiry(const Json& session, std::uint64_t now) {
  const auto expiry = session_expiry(session);
  return !expiry || now > *expiry;
}
}  // namespace

bool session_active(const Json& session, std::uint64_t now) {
  if (!session.is_object() || session_revoked(session)) return false;
  return !past_expiry(session, now) && idle_ms(session, now) <= limits::kSessionIdleMs;
}

Json active_session_view(const WifiState& st, std::uint64_t now) {
  Json out = Json::array();
  for (const auto& s : st.sessions) {
    if (session_active(s, now)) out.push_back(s);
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
  if (past_expiry(s, now)) {
    revoke_session(s);
    out.refusal = api_error(401, "Session expirée (durée maximale de 24 heures atteinte).");
    return out;
  }
  if (idle_ms(s, now) > limits::kSessionIdleMs) {
    revoke_session(s);
    out.refusal = api_error(401, "Session expirée après 5 minutes d'inactivité.");
    return out;
  }
  const Json* account = find_account_by_id(st, session_account_id(s));
  if (account == nullptr) {
    out.refusal = api_error(401, "Compte collaborateur introuvable.");
    return out;
  }
  if (!account_active(*account)) {
    revoke_session(s);
    out.refusal = api_error(401, "Ce compte a été révoqué par le Propriétaire.");
    return out;
  }
  touch_session(s, now);
  out.account = *account;
  return out;
}

bool revoke_sessions_with_token(WifiState& st, std::string_view token) {
  return revoke_sessions_holding(st.sessions, token);
}

Response handle_info(WifiRuntime& rt) {
  std::lock_guard guard(rt.lock);
  const WifiState& st = rt.state;
  Json out = Json::object();
  out["app_nom"] = st.app_nom;
  out["app_version"] = st.app_version;
  out["mode_principal"] = true;
  out["revision"] = st.revision;
  const auto nom = st.structure.is_object() ? st.structure.find("nomOrganisme") : st.structure.end();
  out["structure_nom"] =
      (st.structure.is_object() && nom != st.structure.end() && nom->is_string()) ? nom->get<std::string>() : std::string("Mon Entreprise");
  return json_response(200, out);
}

Response handle_salt(WifiRuntime& rt, const Request& req) {
  const std::string wanted = lower_identifier(trim(query_value(req.query, "identifiant")));
  std::lock_guard guard(rt.lock);
  const Json* account = find_account_by_identifier(rt.state, wanted);
  if (account == nullptr) return api_error(404, "Identifiant collaborateur introuvable sur l'appareil maître.");
  if (!account_active(*account)) return api_error(403, "Ce compte a été révoqué par le Propriétaire.");
  Json out = Json::object();
  out["ok"] = true;
  out["sel_hex"] = text_at(*account, "sel_hex");
  out["a_mot_de_passe"] = has_non_empty_text(*account, "mot_de_passe_hash_hex");
  out["premier_acces"] = is_true(*account, "premier_acces");
  return json_response(200, out);
}

namespace {

Response check_invitation(WifiState& st, const std::string& code, std::uint64_t now) {
  Json* invitation = nullptr;
  if (!code.empty()) {
    for (auto& inv : st.invitations) {
      if (inv.is_object() && text_at(inv, "code") == code) {
        invitation = &inv;
        break;
      }
    }
  }
  if (invitation == nullptr) return api_error(404, "Code d'invitation introuvable sur l'appareil maître.");
  const std::string statut = text_at(*invitation, "statut");
  if (statut == "consommee") return api_error(400, "Cette invitation a déjà été utilisée.");
  if (statut == "annulee") return api_error(400, "Cette invitation a été annulée.");
  if (const auto it = invitation->find("expire_le_ms"); it != invitation->end()) {
    const auto expiry = whole_number(*it);
    if (expiry && *expiry != 0 && *expiry < now) {
      (*invitation)["statut"] = "expiree";
      st.invitations_modifiees = true;
      return api_error(400, "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
    }
  }
  const std::string collaborateur_id = text_at(*invitation, "collaborateur_id");
  const std::string identifiant = lower_identifier(text_at(*invitation, "identifiant"));
  const Json* account = nullptr;
  for (const auto& a : st.comptes) {
    if (!a.is_object()) continue;
    const std::string id = text_at(a, "id");
    if ((!collaborateur_id.empty() && id == collaborateur_id) ||
        (!identifiant.empty() && lower_identifier(text_at(a, "identifiant")) == identifiant)) {
      account = &a;
      break;
    }
  }
  if (account == nullptr) return api_error(404, "Compte collaborateur associé introuvable.");
  if (!account_active(*account)) return api_error(403, "Ce compte collaborateur a été révoqué.");
  (*invitation)["statut"] = "reservee";
  st.invitations_modifiees = true;
  return json_response(200, account_details(*account));
}

}  // namespace

Response handle_rejoindre(WifiRuntime& rt, const Request& req) {
  const Json body = parse_body_object(req.body);
  const std::string code(trim(body_text(body, "code")));
  std::lock_guard guard(rt.lock);
  WifiState& st = rt.state;
  const std::uint64_t now = rt.now_ms();
  // Invitation codes are six digits: an address that keeps missing waits, right code or not.
  FailureCounter& by_address = st.throttle.join_addresses;
  if (const std::uint64_t left = by_address.lock_left(req.client_address, now); left > 0) return too_many_attempts(left);
  Response answer = check_invitation(st, code, now);
  if (answer.status == 200) {
    by_address.success(req.client_address);
  } else {
    by_address.failure(req.client_address, now);
  }
  return answer;
}

namespace {

/// The sign-in's texts, read from the body before the lock.
struct SignInRequest {
  std::string identifiant;
  std::string pin_hash;
  std::string mdp_hash;
  std::string code_invite;
  std::string nouveau_sel;
  std::string nouveau_pin;
  std::string nouveau_mdp;
  std::string label;
  std::string token;
};

Response sign_in(WifiState& st, const SignInRequest& in, std::uint64_t now) {
  Json* account = find_account_by_identifier(st, in.identifiant);
  if (account == nullptr) return api_error(401, "Identifiant introuvable sur l'appareil maître.");
  if (!account_active(*account)) return api_error(403, "Ce compte collaborateur a été révoqué par le Propriétaire.");

  const auto stored_pin = account->find("pin_hash_hex");
  if (in.pin_hash.empty() || stored_pin == account->end() || !stored_pin->is_string() ||
      !constant_time_equal(stored_pin->get_ref<const std::string&>(), in.pin_hash)) {
    return api_error(401, "Code PIN incorrect.");
  }
  if (has_non_empty_text(*account, "mot_de_passe_hash_hex") &&
      !constant_time_equal(text_at(*account, "mot_de_passe_hash_hex"), in.mdp_hash)) {
    return api_error(401, "Mot de passe incorrect.");
  }
  if (is_true(*account, "premier_acces")) {
    if (in.nouveau_sel.empty() || in.nouveau_pin.empty() || in.nouveau_mdp.empty()) {
      return api_error(400,
                       "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) et "
                       "votre nouveau PIN à 6 chiffres.");
    }
    (*account)["sel_hex"] = in.nouveau_sel;
    (*account)["pin_hash_hex"] = in.nouveau_pin;
    (*account)["mot_de_passe_hash_hex"] = in.nouveau_mdp;
    (*account)["premier_acces"] = false;
    st.comptes_modifies = true;
  }
  if (!in.code_invite.empty()) {
    bool consumed = false;
    for (auto& inv : st.invitations) {
      if (inv.is_object() && text_at(inv, "code") == in.code_invite) {
        inv["statut"] = "consommee";
        consumed = true;
      }
    }
    if (consumed) st.invitations_modifiees = true;
  }

  st.sessions.push_back(new_session(in.token, *account, in.label, now));
  write_state_file(st, now);

  Json out = Json::object();
  out["ok"] = true;
  out["token"] = in.token;
  out["compte"] = public_account(*account);
  out["structure"] = st.structure;
  out["revision"] = st.revision;
  return json_response(200, out);
}

}  // namespace

Response handle_login(WifiRuntime& rt, const Request& req) {
  const Json body = parse_body_object(req.body);
  SignInRequest in;
  in.identifiant = lower_identifier(trim(body_text(body, "identifiant")));
  in.pin_hash = body_text(body, "pin_hash_hex");
  in.mdp_hash = body_text(body, "mot_de_passe_hash_hex");
  in.code_invite = std::string(trim(body_text(body, "code_invite")));
  in.nouveau_sel = body_text(body, "nouveau_sel_hex");
  in.nouveau_pin = body_text(body, "nouveau_pin_hash_hex");
  in.nouveau_mdp = body_text(body, "nouveau_mdp_hash_hex");
  in.label = device_label(body);
  in.token = make_token();

  std::lock_guard guard(rt.lock);
  WifiState& st = rt.state;
  const std::uint64_t now = rt.now_ms();
  // A locked account or address is answered 429 whatever the secrets sent: a guess made during the
  // lock tells nothing. Only identifiers of existing accounts are counted, so made-up ones fill no table.
  FailureCounter& by_account = st.throttle.login_accounts;
  FailureCounter& by_address = st.throttle.login_addresses;
  const std::uint64_t left =
      std::max(by_account.lock_left(in.identifiant, now), by_address.lock_left(req.client_address, now));
  if (left > 0) return too_many_attempts(left);
  const bool known = find_account_by_identifier(st, in.identifiant) != nullptr;
  Response answer = sign_in(st, in, now);
  if (answer.status == 200) {
    by_account.success(in.identifiant);
    by_address.success(req.client_address);
  } else if (answer.status == 401 || answer.status == 403) {
    if (known) by_account.failure(in.identifiant, now);
    by_address.failure(req.client_address, now);
  }
  return answer;
}

Response handle_logout(WifiRuntime& rt, const Request& req) {
  std::lock_guard guard(rt.lock);
  if (revoke_sessions_with_token(rt.state, req.bearer_token)) write_state_file(rt.state, rt.now_ms());
  Json out = Json::object();
  out["ok"] = true;
  return json_response(200, out);
}

}  // namespace kalixo::lan
