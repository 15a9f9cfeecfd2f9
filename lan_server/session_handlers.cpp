/*
 * Answers the collaborator endpoints that need no session: server info, an account's salt, joining
 * by invitation code, sign-in and sign-out. Each handler reads its body before taking rt.lock,
 * then reads or changes rt.state under the lock. Joining and sign-in first consult FailureCounter
 * entries and record the outcome afterwards, so throttling wraps the real check. A join only
 * reserves an invitation; a later sign-in that carries the code consumes it, stores first-access
 * secrets if they are still pending, appends a session and writes the state file.
 */
#include "session_handlers.hpp"

#include <algorithm>

#include "limits.hpp"
#include "session_record.hpp"
#include "sessions.hpp"
#include "state_file.hpp"
#include "text_util.hpp"

namespace kalixo::lan {

namespace {

/// Body keys of the sign-in: absent or non-text counts as empty text.
std::string body_text(const Json& body, std::string_view key) { return text_at(body, key); }

// A missing or non-text label gets a fixed default. Any other label is cut to
// limits::kDeviceLabelChars code points, so the label kept in the session stays bounded.
std::string device_label(const Json& body) {
  const auto it = body.find("device_label");
  if (it == body.end() || !it->is_string()) return "Appareil collaborateur";
  return first_code_points(it->get_ref<const std::string&>(), limits::kDeviceLabelChars);
}

// The join reply. A role that is absent or not text is reported as "operateur", and the reply
// includes sel_hex and the password and first-access flags.
Json account_details(const Json& account) {
  Json out = Json::object();
  out["ok"] = true;
  out["identifiant"] = text_at(account, "identifiant");
  out["nom_complet"] = text_at(account, "nom_complet");
  const auto role = account.find("role");
  out["role"] = (role != account.end() && role->is_string()) ? role->get<std::string>() : std::string("operateur");
  out["premier_acces"] = first_access_pending(account);
  out["a_mot_de_passe"] = has_password(account);
  out["sel_hex"] = text_at(account, "sel_hex");
  return out;
}

}  // namespace

// Needs no session, so any client on the LAN gets the name, version and revision. structure_nom
// falls back to a fixed name when structure is not an object or nomOrganisme is not text.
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

// The identifier is trimmed and lowercased outside the lock, as at sign-in, so "Alice " and
// "alice" find the same account. No failure counter applies to this lookup.
Response handle_salt(WifiRuntime& rt, const Request& req) {
  const std::string wanted = lower_identifier(trim(query_value(req.query, "identifiant")));
  std::lock_guard guard(rt.lock);
  const Json* account = find_account_by_identifier(rt.state, wanted);
  if (account == nullptr) return api_error(404, "Identifiant collaborateur introuvable sur l'appareil maître.");
  if (!account_active(*account)) return api_error(403, "Ce compte a été révoqué par le Propriétaire.");
  Json out = Json::object();
  out["ok"] = true;
  out["sel_hex"] = text_at(*account, "sel_hex");
  out["a_mot_de_passe"] = has_password(*account);
  out["premier_acces"] = first_access_pending(*account);
  return json_response(200, out);
}

namespace {

// An empty code matches nothing and ends in the 404. The linked account is the first whose id
// equals collaborateur_id or whose lowercased identifiant matches.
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
  // An expiry that is 0 or not a whole number means the invitation never expires.
  if (const auto it = invitation->find("expire_le_ms"); it != invitation->end()) {
    const auto expiry = whole_number(*it);
    // With expire_le_ms 1000, now 1001 expires the invitation, but now 1000 does not. The expiree
    // status is stored even though the answer is a 400.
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
  // A locked address is refused before the code is even looked up.
  if (const std::uint64_t left = by_address.lock_left(req.client_address, now); left > 0) return too_many_attempts(left);
  Response answer = check_invitation(st, code, now);
  // Only a 200 clears the address's count. Every other answer, including 404 for an unknown code
  // and 400 for an expired one, counts as a failure.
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
  // Made before the lock, even for attempts that will fail.
  std::string token;
};

// Checks run in order: account, active state, PIN, then password, each returning early. Only after
// all pass are the first-access secrets stored, the invitation consumed and a session added, so a
// refused attempt leaves the state unchanged.
Response sign_in(WifiState& st, const SignInRequest& in, std::uint64_t now) {
  Json* account = find_account_by_identifier(st, in.identifiant);
  if (account == nullptr) return api_error(401, "Identifiant introuvable sur l'appareil maître.");
  if (!account_active(*account)) return api_error(403, "Ce compte collaborateur a été révoqué par le Propriétaire.");

  const auto stored_pin = account->find("pin_hash_hex");
  // An empty PIN hash, or an account without a text pin_hash_hex, is refused exactly like a wrong
  // PIN.
  if (in.pin_hash.empty() || stored_pin == account->end() || !stored_pin->is_string() ||
      !constant_time_equal(stored_pin->get_ref<const std::string&>(), in.pin_hash)) {
    return api_error(401, "Code PIN incorrect.");
  }
  if (has_password(*account) &&
      !constant_time_equal(text_at(*account, "mot_de_passe_hash_hex"), in.mdp_hash)) {
    return api_error(401, "Mot de passe incorrect.");
  }
  // On first access all three new values must be sent. They replace the salt and hashes as given,
  // and premier_acces is cleared.
  if (first_access_pending(*account)) {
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
  // Every invitation with this code is marked consommee, whatever its status and whichever account
  // it names.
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

// The body, the device label and the token are all prepared before the lock, so parsing holds up
// no other request.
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
  // The longer of the two locks wins. For example, an account with 0 ms left and an address with
  // 30000 ms left give a 429 with 30000.
  const std::uint64_t left =
      std::max(by_account.lock_left(in.identifiant, now), by_address.lock_left(req.client_address, now));
  if (left > 0) return too_many_attempts(left);
  const bool known = find_account_by_identifier(st, in.identifiant) != nullptr;
  Response answer = sign_in(st, in, now);
  // Only 401 and 403 count as failures. A 400, such as a missing first-access value, counts
  // against neither the account nor the address.
  if (answer.status == 200) {
    by_account.success(in.identifiant);
    by_address.success(req.client_address);
  } else if (answer.status == 401 || answer.status == 403) {
    if (known) by_account.failure(in.identifiant, now);
    by_address.failure(req.client_address, now);
  }
  return answer;
}

// Answers ok whether or not a session matched the token. The state file is written only when
// revoke_sessions_holding reports a revocation.
Response handle_logout(WifiRuntime& rt, const Request& req) {
  std::lock_guard guard(rt.lock);
  if (revoke_sessions_holding(rt.state.sessions, req.bearer_token)) write_state_file(rt.state, rt.now_ms());
  Json out = Json::object();
  out["ok"] = true;
  return json_response(200, out);
}

}  // namespace kalixo::lan
