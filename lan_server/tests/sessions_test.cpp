// Joining, signing in and sessions, over loopback with a hand-moved clock.
#include <gtest/gtest.h>

#include <functional>

#include "lan_server/limits.hpp"
#include "test_support.hpp"

namespace kalixo::lan {
namespace {

using testing::canonical;
using testing::HttpAnswer;
using testing::exchange_raw;

// Each test starts a server on the standard snapshot; the clock, the port and the request and
// command helpers come from ServerFixture.
class Sessions : public testing::ServerFixture {
 public:
  void SetUp() override {
    ServerFixture::SetUp();
    start(standard_snapshot());
  }
  // Posts to the login route and returns its answer parsed as JSON.
  Json login(const Json& body) { return post("/api/wifi/login", body).json(); }
  // Looks the code up in the list kept by the last pull_invitations call; a code not found there
  // gives a null Json.
  Json invitation(const std::string& code) {
    for (const auto& inv : pulled_invitations_) {
      if (inv["code"] == code) return inv;
    }
    return nullptr;
  }
  // Pulls pending changes from the server. The stored list is replaced only when the pull carries
  // an invitations array, so a pull without one keeps the last list seen.
  void pull_invitations() {
    const Json pulled = command_json("tirer_mutations_wifi");
    if (pulled["invitations_maj"].is_array()) pulled_invitations_ = pulled["invitations_maj"];
  }
  Json pulled_invitations_ = Json::array();
};

// --- Error rows of salt, rejoindre and login ---------------------------------------------------

struct RefusalCase {
  const char* name;
  const char* path;
  Json body;  // null: GET with the query below
  const char* query;
  int status;
  const char* erreur;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

class SessionsRefusal : public Sessions, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(SessionsRefusal, AnswersStatusAndFrenchText) {
  const RefusalCase& c = GetParam();
  // A null body means a GET with the row's query appended; any other body is posted.
  const HttpAnswer a = c.body.is_null() ? get(std::string(c.path) + "?" + c.query) : post(c.path, c.body);
  EXPECT_EQ(a.status, c.status);
  EXPECT_EQ(a.headers.at("content-type"), "application/json; charset=utf-8");
  // Compared against the expected object's dump, so key order and spacing must match that
  // serialisation exactly.
  EXPECT_EQ(a.body, Json({{"erreur", c.erreur}, {"ok", false}}).dump());
}

// An unknown identifier is 404 on salt but 401 on login, and inactive accounts are 403. Join
// refusals are 404 for a missing code or account and 400 for a used, cancelled or expired one. The
// PIN is checked before the password and compared with case kept, so a missing or non-text PIN
// counts as wrong. A first-access account that sends only a new PIN is refused with 400.
const RefusalCase kRefusalCases[] = {
    {"salt_unknown", "/api/wifi/salt", nullptr, "identifiant=inconnu", 404,
     "Identifiant collaborateur introuvable sur l'appareil maître."},
    {"salt_inactive", "/api/wifi/salt", nullptr, "identifiant=ancien", 403, "Ce compte a été révoqué par le Propriétaire."},
    {"join_unknown_code", "/api/wifi/rejoindre", {{"code", "000000"}}, "", 404,
     "Code d'invitation introuvable sur l'appareil maître."},
    {"join_without_code", "/api/wifi/rejoindre", Json::object(), "", 404, "Code d'invitation introuvable sur l'appareil maître."},
    {"join_used", "/api/wifi/rejoindre", {{"code", "222222"}}, "", 400, "Cette invitation a déjà été utilisée."},
    {"join_cancelled", "/api/wifi/rejoindre", {{"code", "333333"}}, "", 400, "Cette invitation a été annulée."},
    {"join_expired", "/api/wifi/rejoindre", {{"code", "444444"}}, "", 400,
     "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire."},
    {"join_account_missing", "/api/wifi/rejoindre", {{"code", "555555"}}, "", 404, "Compte collaborateur associé introuvable."},
    {"join_account_inactive", "/api/wifi/rejoindre", {{"code", "666666"}}, "", 403, "Ce compte collaborateur a été révoqué."},
    {"login_unknown", "/api/wifi/login", {{"identifiant", "inconnu"}, {"pin_hash_hex", "x"}}, "", 401,
     "Identifiant introuvable sur l'appareil maître."},
    {"login_inactive", "/api/wifi/login", {{"identifiant", "ancien"}, {"pin_hash_hex", "pin-ancien"}}, "", 403,
     "Ce compte collaborateur a été révoqué par le Propriétaire."},
    {"login_wrong_pin", "/api/wifi/login",
     {{"identifiant", "marie"}, {"pin_hash_hex", "pin-mariE"}, {"mot_de_passe_hash_hex", "mdp-marie"}}, "", 401,
     "Code PIN incorrect."},
    {"login_missing_pin", "/api/wifi/login", {{"identifiant", "marie"}, {"mot_de_passe_hash_hex", "mdp-marie"}}, "", 401,
     "Code PIN incorrect."},
    {"login_pin_not_text", "/api/wifi/login", {{"identifiant", "marie"}, {"pin_hash_hex", 12}}, "", 401,
     "Code PIN incorrect."},
    {"login_wrong_password", "/api/wifi/login",
     {{"identifiant", "marie"}, {"pin_hash_hex", "pin-marie"}, {"mot_de_passe_hash_hex", "mdp-mari"}}, "", 401,
     "Mot de passe incorrect."},
    {"login_missing_password", "/api/wifi/login", {{"identifiant", "marie"}, {"pin_hash_hex", "pin-marie"}}, "", 401,
     "Mot de passe incorrect."},
    {"login_first_access_without_new_secrets", "/api/wifi/login",
     {{"identifiant", "nouveau"}, {"pin_hash_hex", "pin-nouveau"}, {"mot_de_passe_hash_hex", "mdp-nouveau"},
      {"nouveau_pin_hash_hex", "n-pin"}},
     "", 400,
     "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) et votre nouveau PIN à 6 "
     "chiffres."},
};

INSTANTIATE_TEST_SUITE_P(Cases, SessionsRefusal, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(Sessions, InvalidJsonBodyCountsAsEmptyObject) {
  // The body "{nope" is 5 bytes, matching Content-Length, and is not valid JSON.
  const HttpAnswer a = exchange_raw(port_, {"POST /api/wifi/login HTTP/1.1\r\nContent-Length: 5\r\n\r\n{nope"});
  // Read as an empty object, the body has no identifier, hence the unknown-identifier answer.
  EXPECT_EQ(a.status, 401);
  EXPECT_EQ(a.json()["erreur"], "Identifiant introuvable sur l'appareil maître.");
}

TEST_F(Sessions, InfoAndSalt) {
  const HttpAnswer info = get("/api/wifi/info");
  // Compared byte for byte, with the keys in alphabetical order and the non-ASCII name written as
  // UTF-8.
  EXPECT_EQ(info.body, R"({"app_nom":"KALIXO Nidora","app_version":"1.0.1","mode_principal":true,"revision":2,"structure_nom":"Crèche Les Lucioles"})");
  // Salt lookups: the identifier is trimmed and compared in lower case.
  const struct {
    const char* query;
    const char* expected;
  } rows[] = {
      {"identifiant=%20MARIE%20", R"({"a_mot_de_passe":true,"ok":true,"premier_acces":false,"sel_hex":"00112233445566778899aabbccddeeff"})"},
      {"identifiant=maman", R"({"a_mot_de_passe":false,"ok":true,"premier_acces":false,"sel_hex":"00112233445566778899aabbccddeeff"})"},
      {"identifiant=nouveau", R"({"a_mot_de_passe":true,"ok":true,"premier_acces":true,"sel_hex":"00112233445566778899aabbccddeeff"})"},
  };
  // MARIE's surrounding spaces are trimmed and its case folded. maman has no password and nouveau
  // still has first access pending; all three share the standard snapshot's salt.
  for (const auto& row : rows) EXPECT_EQ(get(std::string("/api/wifi/salt?") + row.query).body, row.expected) << row.query;
}

TEST_F(Sessions, StructureNameDefaultsWhenNotText) {
  // A numeric nomOrganisme is not text, so info falls back to the default name.
  command("maj_snapshot_wifi", {{"snapshotJson", R"({"structure":{"nomOrganisme":5}})"}});
  EXPECT_EQ(get("/api/wifi/info").json()["structure_nom"], "Mon Entreprise");
}

TEST_F(Sessions, SignInAnswerAndSessionRecord) {
  // The identifier arrives padded and in capitals, and the device label is 90 'e' followed by é.
  const HttpAnswer a = post("/api/wifi/login", {{"identifiant", "  MARIE "},
                                                {"pin_hash_hex", "pin-marie"},
                                                {"mot_de_passe_hash_hex", "mdp-marie"},
                                                {"device_label", std::string(90, 'e') + "é"}});
  ASSERT_EQ(a.status, 200) << a.body;
  // The answer is already in the form canonical produces, so canonical leaves it unchanged.
  EXPECT_EQ(canonical(a.body), a.body);
  const Json j = a.json();
  const std::string token = j["token"];
  // The token must be 64 lowercase hex characters.
  EXPECT_EQ(token.size(), 64u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(j["ok"], true);
  EXPECT_EQ(j["revision"], 2);
  EXPECT_EQ(j["structure"]["nomOrganisme"], "Crèche Les Lucioles");
  EXPECT_EQ(j["compte"]["identifiant"], "marie");
  EXPECT_EQ(j["compte"]["telephone_whatsapp"], "+242060000000");  // other keys pass through
  // The account's secret fields are stripped from the answer while its other keys pass through.
  for (const char* hidden : {"sel_hex", "pin_hash_hex", "mot_de_passe_hash_hex"}) EXPECT_FALSE(j["compte"].contains(hidden));

  // The owner's state lists the single session just created.
  const Json sessions = command_json("etat_serveur_wifi")["sessions"];
  ASSERT_EQ(sessions.size(), 1u);
  // The label is cut to its first 80 'e', dropping the rest and the é. The identifier is stored
  // normalised, and expiry is 86'400'000 ms, 24 hours, after creation.
  EXPECT_EQ(sessions[0], Json({{"token", token},
                               {"compte_id", "c-gest"},
                               {"identifiant", "marie"},
                               {"nom_complet", "Nom de marie"},
                               {"role", "gestionnaire"},
                               {"device_label", std::string(80, 'e')},
                               {"cree_le_ms", kStart},
                               {"derniere_activite_ms", kStart},
                               {"expire_le_ms", kStart + 86'400'000},
                               {"revoquee", false}}));
}

TEST_F(Sessions, SessionRecordDefaults) {
  // An account without password signs in with the PIN alone, whatever password hash is sent;
  // no device label gives the default one, no role gives "operateur".
  const struct {
    Json body;
    const char* role;
    const char* label;
  } rows[] = {
      {{{"identifiant", "Maman"}, {"pin_hash_hex", "pin-maman"}, {"mot_de_passe_hash_hex", "nimporte"}}, "proprietaire",
       "Appareil collaborateur"},
      {{{"identifiant", "sansrole"}, {"pin_hash_hex", "pin-sansrole"}, {"mot_de_passe_hash_hex", "mdp-sansrole"},
        {"device_label", 7}}, "operateur", "Appareil collaborateur"},
  };
  // Both logins must succeed before the sessions are compared.
  for (const auto& row : rows) {
    const HttpAnswer a = post("/api/wifi/login", row.body);
    ASSERT_EQ(a.status, 200) << a.body;
  }
  const Json sessions = command_json("etat_serveur_wifi")["sessions"];
  ASSERT_EQ(sessions.size(), 2u);
  // Sessions are listed in sign-in order, so index i matches row i.
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(sessions[i]["role"], rows[i].role);
    EXPECT_EQ(sessions[i]["device_label"], rows[i].label);
  }
}

// --- Session life ------------------------------------------------------------------------------

struct LifeCase {
  const char* name;
  // Runs between signing in and the checked request; it may move the clock, use the token or send
  // commands.
  std::function<void(Sessions&, const std::string& token)> between;
  int status;
  const char* erreur;  // empty when 200
  bool revoked_after;  // the session is out of the owner's view afterwards
};

void PrintTo(const LifeCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

class SessionLife : public Sessions, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(SessionLife, CheckedOnEveryProtectedRequest) {
  const LifeCase& c = GetParam();
  // Each case starts with exactly one session, Paul's, so the list ends up empty only when that
  // session was revoked.
  const std::string token = sign_in("paul");
  c.between(*this, token);
  const HttpAnswer a = get("/api/wifi/snapshot", token);
  EXPECT_EQ(a.status, c.status) << a.body;
  if (c.status != 200) {
    EXPECT_EQ(a.body, Json({{"erreur", c.erreur}, {"ok", false}}).dump());
  }
  EXPECT_EQ(command_json("etat_serveur_wifi")["sessions"].empty(), c.revoked_after);
}

// Idle time counts from the last use: 240'000 ms is 4 minutes, exactly 300'000 ms is still
// accepted and 300'001 is not. A session refused once for expiry is revoked, so its next use gets
// the revocation text. The 4-minute loop from minute 4 to 1440 makes 360 steps, 86'400'000 ms, all
// accepted; 1 ms more passes the 24-hour cap even though the session never went idle.
const LifeCase kLifeCases[] = {
    {"used_at_minute_4_and_8", [](Sessions& s, const std::string& t) {
       s.advance(240'000);
       ASSERT_EQ(s.get("/api/wifi/snapshot", t).status, 200);
       s.advance(240'000);
     }, 200, "", false},
    {"idle_exactly_5_minutes", [](Sessions& s, const std::string&) { s.advance(300'000); }, 200, "", false},
    {"idle_5_minutes_and_1_ms", [](Sessions& s, const std::string&) { s.advance(300'001); }, 401,
     "Session expirée après 5 minutes d'inactivité.", true},
    {"refused_once_then_revoked", [](Sessions& s, const std::string& t) {
       s.advance(300'001);
       ASSERT_EQ(s.get("/api/wifi/snapshot", t).status, 401);
     }, 401, "Session révoquée par le Propriétaire.", true},
    {"24_hours_even_when_used", [](Sessions& s, const std::string& t) {
       for (int minute = 4; minute <= 24 * 60; minute += 4) {
         s.advance(240'000);
         ASSERT_EQ(s.get("/api/wifi/snapshot", t).status, 200) << minute;
       }
       s.advance(1);
     }, 401, "Session expirée (durée maximale de 24 heures atteinte).", true},
    {"signed_out", [](Sessions& s, const std::string& t) {
       ASSERT_EQ(s.post("/api/wifi/logout", Json::object(), t).body, R"({"ok":true})");
     }, 401, "Session révoquée par le Propriétaire.", true},
    {"revoked_by_owner", [](Sessions& s, const std::string& t) {
       // The revoke command answers with the JSON text null.
       ASSERT_EQ(s.command("revoquer_session_wifi", {{"token", t}}), "null");
     }, 401, "Session révoquée par le Propriétaire.", true},
    {"other_token_revoked", [](Sessions& s, const std::string&) {
       // Revoking tokens that match no session, the empty one included, leaves Paul's session
       // alive.
       s.command("revoquer_session_wifi", {{"token", std::string(64, '0')}});
       s.command("revoquer_session_wifi", {{"token", ""}});
     }, 200, "", false},
    {"account_deactivated_by_snapshot", [](Sessions& s, const std::string&) {
       Json snap = testing::ServerFixture::standard_snapshot();
       // The pushed snapshot changes only the third account, and the session signed in above is
       // expected to end.
       snap["comptes"][2]["actif"] = false;
       s.command("maj_snapshot_wifi", {{"snapshotJson", snap.dump()}});
     }, 401, "Session révoquée par le Propriétaire.", true},
    {"account_removed_by_snapshot", [](Sessions& s, const std::string&) {
       Json snap = testing::ServerFixture::standard_snapshot();
       snap["comptes"].erase(2);
       s.command("maj_snapshot_wifi", {{"snapshotJson", snap.dump()}});
     }, 401, "Session révoquée par le Propriétaire.", true},
};

INSTANTIATE_TEST_SUITE_P(Cases, SessionLife, ::testing::ValuesIn(kLifeCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(Sessions, TokenChecks) {
  const std::string token = sign_in("paul");
  const struct {
    std::string header;
    const char* erreur;
  } rows[] = {
      {"", "Jeton de session manquant."},
      {"Authorization: BEARER " + token + "\r\n", "Jeton de session manquant."},
      {"Authorization: Bearer " + std::string(64, 'f') + "\r\n", "Session inconnue ou expirée."},
      {"Authorization: Bearer " + token.substr(0, 63) + "\r\n", "Session inconnue ou expirée."},
  };
  // A missing header and the all-capitals scheme both count as no token. A well-formed unknown
  // token and the real one cut to 63 characters both count as unknown.
  for (const auto& row : rows) {
    // Sent raw, so the Authorization line can be written byte for byte or left out.
    const HttpAnswer a = exchange_raw(port_, {"GET /api/wifi/snapshot HTTP/1.1\r\n" + row.header + "\r\n"});
    EXPECT_EQ(a.status, 401);
    EXPECT_EQ(a.json()["erreur"], row.erreur);
  }
  // The lower-case scheme with the real token is accepted.
  EXPECT_EQ(exchange_raw(port_, {"GET /api/wifi/snapshot HTTP/1.1\r\nAuthorization: bearer " + token + "\r\n\r\n"}).status, 200);
}

TEST_F(Sessions, TwoSessionsOfOneAccount) {
  const std::string a = sign_in("marie");
  const std::string b = sign_in("marie");
  // Each sign-in issues its own token, even for the same account.
  EXPECT_NE(a, b);
  EXPECT_EQ(command_json("etat_serveur_wifi")["sessions"].size(), 2u);
  // Signing out one session leaves the other usable.
  post("/api/wifi/logout", Json::object(), a);
  EXPECT_EQ(get("/api/wifi/snapshot", a).status, 401);
  EXPECT_EQ(get("/api/wifi/snapshot", b).status, 200);
  const Json sessions = command_json("etat_serveur_wifi")["sessions"];
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0]["token"], b);
}

TEST_F(Sessions, LogoutAlwaysSucceeds) {
  // Logout answers ok for an absent token and an unknown one alike.
  for (const std::string& token : {std::string(), std::string("inconnu")}) {
    const HttpAnswer a = post("/api/wifi/logout", Json::object(), token);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, R"({"ok":true})");
  }
}

// --- Invitations -------------------------------------------------------------------------------

TEST_F(Sessions, InvitationReservedThenConsumed) {
  const std::string expected =
      R"({"a_mot_de_passe":true,"identifiant":"paul","nom_complet":"Nom de paul","ok":true,"premier_acces":false,"role":"operateur","sel_hex":"00112233445566778899aabbccddeeff"})";
  // Joining twice with the same padded code succeeds both times; the code is trimmed, and the
  // answer describes the account the invitation is for.
  for (int i = 0; i < 2; ++i) {
    const HttpAnswer a = post("/api/wifi/rejoindre", {{"code", " 111111 "}, {"device_label", "x"}});
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, expected);
  }
  pull_invitations();
  // A join only reserves the invitation.
  EXPECT_EQ(invitation("111111")["statut"], "reservee");

  // Signing in with code_invite consumes the invitation, after which joining again is refused.
  const HttpAnswer login = post("/api/wifi/login", {{"identifiant", "paul"},
                                                    {"pin_hash_hex", "pin-paul"},
                                                    {"mot_de_passe_hash_hex", "mdp-paul"},
                                                    {"code_invite", "111111"}});
  ASSERT_EQ(login.status, 200);
  pull_invitations();
  EXPECT_EQ(invitation("111111")["statut"], "consommee");
  EXPECT_EQ(post("/api/wifi/rejoindre", {{"code", "111111"}}).json()["erreur"], "Cette invitation a déjà été utilisée.");
}

TEST_F(Sessions, InvitationExpiry) {
  const struct {
    const char* code;
    std::uint64_t after_ms;
    int status;
    const char* statut;
  } rows[] = {
      {"111111", 900'000, 200, "reservee"},    // at its expiry time: still valid
      {"111111", 900'001, 400, "expiree"},     // one millisecond later
      {"777777", 86'400'000, 200, "reservee"}, // expire_le_ms 0 never expires
      {"888888", 86'400'000, 200, "reservee"}, // no expire_le_ms never expires
      {"999999", 0, 200, "reservee"},          // found by identifier in any case
  };
  // Rows run in order on shared server state. 900'000 ms is 15 minutes, so the first row sits
  // exactly at the invitation's expiry and the second one millisecond past it.
  for (const auto& row : rows) {
    // clock_ is set outright rather than advanced, so the last row can return to kStart.
    clock_ = kStart + row.after_ms;
    EXPECT_EQ(post("/api/wifi/rejoindre", {{"code", row.code}}).status, row.status) << row.code;
    pull_invitations();
    EXPECT_EQ(invitation(row.code)["statut"], row.statut) << row.code;
  }
  // Later checks of an expired invitation stay refused.
  clock_ = kStart + 1'000'000;
  // Once marked expired, the invitation stays refused at any later time.
  EXPECT_EQ(post("/api/wifi/rejoindre", {{"code", "111111"}}).status, 400);
}

// --- First access ------------------------------------------------------------------------------

TEST_F(Sessions, FirstAccess) {
  // The account's current secrets, with first access still pending.
  const Json base = {{"identifiant", "nouveau"}, {"pin_hash_hex", "pin-nouveau"}, {"mot_de_passe_hash_hex", "mdp-nouveau"}};
  // Partial: refused and nothing changed.
  for (const Json& partial : {Json({{"nouveau_sel_hex", "s"}, {"nouveau_pin_hash_hex", "p"}}),
                              Json({{"nouveau_pin_hash_hex", "p"}, {"nouveau_mdp_hash_hex", "m"}}),
                              Json({{"nouveau_sel_hex", "s"}, {"nouveau_pin_hash_hex", ""}, {"nouveau_mdp_hash_hex", "m"}})}) {
    Json body = base;
    body.update(partial);
    EXPECT_EQ(post("/api/wifi/login", body).status, 400);
  }
  const Json nothing = command_json("tirer_mutations_wifi");
  // Refused attempts queue no account change and leave the salt as it was.
  EXPECT_TRUE(nothing["comptes_maj"].is_null());
  EXPECT_EQ(get("/api/wifi/salt?identifiant=nouveau").json()["sel_hex"], "00112233445566778899aabbccddeeff");

  Json complete = base;
  complete.update({{"nouveau_sel_hex", "ffeeddccbbaa99887766554433221100"},
                   {"nouveau_pin_hash_hex", "pin2"},
                   {"nouveau_mdp_hash_hex", "mdp2"}});
  const HttpAnswer ok = post("/api/wifi/login", complete);
  ASSERT_EQ(ok.status, 200) << ok.body;
  // The answer's account already shows first access as done.
  EXPECT_EQ(ok.json()["compte"]["premier_acces"], false);

  // The owner pushes a snapshot built before pulling: the server keeps the new secrets.
  command("maj_snapshot_wifi", {{"snapshotJson", standard_snapshot().dump()}});
  // The snapshot pushed after the change but before any pull still carries the old secrets, yet
  // the salt answer shows the new ones.
  EXPECT_EQ(get("/api/wifi/salt?identifiant=nouveau").json(),
            Json({{"a_mot_de_passe", true}, {"ok", true}, {"premier_acces", false}, {"sel_hex", "ffeeddccbbaa99887766554433221100"}}));
  EXPECT_EQ(post("/api/wifi/login", {{"identifiant", "nouveau"}, {"pin_hash_hex", "pin2"}, {"mot_de_passe_hash_hex", "mdp2"}}).status, 200);

  // The pull returns every account of the snapshot, the changed one carrying its new secrets and
  // keeping its other keys.
  const Json pulled = command_json("tirer_mutations_wifi");
  ASSERT_TRUE(pulled["comptes_maj"].is_array());
  EXPECT_EQ(pulled["comptes_maj"].size(), standard_snapshot()["comptes"].size());
  Json updated;
  for (const auto& a : pulled["comptes_maj"]) if (a["id"] == "c-neuf") updated = a;
  EXPECT_EQ(updated["sel_hex"], "ffeeddccbbaa99887766554433221100");
  EXPECT_EQ(updated["pin_hash_hex"], "pin2");
  EXPECT_EQ(updated["mot_de_passe_hash_hex"], "mdp2");
  EXPECT_EQ(updated["premier_acces"], false);
  EXPECT_EQ(updated["telephone_whatsapp"], "+242060000000");
  // A second pull finds nothing left.
  EXPECT_TRUE(command_json("tirer_mutations_wifi")["comptes_maj"].is_null());

  // Once pulled, the owner's snapshot is authoritative again.
  command("maj_snapshot_wifi", {{"snapshotJson", standard_snapshot().dump()}});
  // After the pull, a pushed snapshot replaces the account again and brings back its first-access
  // flag.
  EXPECT_EQ(get("/api/wifi/salt?identifiant=nouveau").json()["premier_acces"], true);
}

}  // namespace
}  // namespace kalixo::lan
