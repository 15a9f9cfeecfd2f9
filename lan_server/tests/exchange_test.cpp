// Snapshot reads and collaborator changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "lan_server/text_util.hpp"
#include "test_support.hpp"

namespace kalixo::lan {
namespace {

using testing::canonical;
using testing::HttpAnswer;
using testing::exchange_raw;

// Fixture that starts the server on the standard snapshot and signs in marie, so every test begins
// with a live token in token_; the helpers all go through HTTP with that token unless another is
// passed.
class Exchange : public testing::ServerFixture {
 protected:
  // Base SetUp runs first, then the server starts with the standard snapshot, and only then is
  // marie signed in.
  void SetUp() override {
    ServerFixture::SetUp();
    start(standard_snapshot());
    token_ = sign_in("marie");
  }
  HttpAnswer mutate(const Json& body, const std::string& token) { return post("/api/wifi/mutate", body, token); }
  HttpAnswer mutate(const Json& body) { return mutate(body, token_); }
  Json snapshot() { return get("/api/wifi/snapshot", token_).json(); }
  // Reads the whole snapshot on each call and scans the table for a matching id; an absent record
  // comes back as a null Json, which callers test with is_null.
  Json record(const std::string& table, const std::string& id) {
    const Json snap = snapshot();
    for (const auto& r : snap["tables"][table]) {
      if (r["id"] == id) return r;
    }
    return nullptr;
  }
  // The client-sent cree_le is set to a throwaway value: the expected records in these tests take
  // cree_le from the stored record or from now(), so this value never appears.
  static Json upsert(const std::string& op, const std::string& table, Json rec) {
    return {{"op_uuid", op}, {"type", "upsert"}, {"table", table}, {"record", std::move(rec)}, {"cree_le", "ignored"}};
  }
  std::string token_;
};

TEST_F(Exchange, SnapshotAnswer) {
  const HttpAnswer a = get("/api/wifi/snapshot", token_);
  ASSERT_EQ(a.status, 200);
  // The served body must already be in canonical form, with keys sorted at every level.
  EXPECT_EQ(canonical(a.body), a.body);
  // The fixed prefix pins key order (compte, ok, revision, structure, tables) and the revision the
  // server reports right after start.
  EXPECT_TRUE(a.body.starts_with(R"({"compte":{"actif":true,"id":"c-gest","identifiant":"marie","nom_complet":"Nom de marie","role":"gestionnaire","telephone_whatsapp":"+242060000000"},"ok":true,"revision":2,"structure":{"devise":"FCFA","nomOrganisme":"Crèche Les Lucioles"},"tables":{)")) << a.body;
  const Json j = a.json();
  EXPECT_EQ(j["tables"], standard_snapshot()["tables"]);
  EXPECT_EQ(j["tombstones"], standard_snapshot()["tombstones"]);
  // Unknown keys pass through, sorted on output.
  EXPECT_NE(a.body.find(R"("extra_cle":{"a":2,"z":1})"), std::string::npos);
}

struct VersionCase {
  const char* name;
  // A number here is stored as version_enregistrement; a non-number such as "missing" stores the
  // record without that key; null leaves the record out of the snapshot.
  Json stored_version;  // null: no record stored; "missing": stored without version
  Json base_version;    // null: not sent
  bool force;
  int status;
  std::uint64_t version;  // stored version after, when 200
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

class Versions : public Exchange, public ::testing::WithParamInterface<VersionCase> {};

// The cases show the rule: a new record gets version 1; otherwise the stored version (1 when
// missing or not whole) conflicts with a smaller base unless forced, and the new version is one
// past the larger of stored and base, e.g. stored 3, base 5 gives 6.
TEST_P(Versions, FollowTheStoredRecord) {
  const VersionCase& c = GetParam();
  Json snap = standard_snapshot();
  Json stored = {{"id", "r1"}, {"nom_vaccin", "ancien"}, {"cree_le", "2026-01-05T10:00:00.000Z"}};
  if (c.stored_version.is_number()) stored["version_enregistrement"] = c.stored_version;
  if (!c.stored_version.is_null()) snap["tables"]["vaccinations_bebe"].push_back(stored);
  command("maj_snapshot_wifi", {{"snapshotJson", snap.dump()}});
  // Taken after the push so a successful change can be checked as exactly one revision later.
  const std::uint64_t revision = snapshot()["revision"];

  // The owner's housekeeping flag never comes from a collaborator.
  Json body = upsert("op-1", "vaccinations_bebe",
                     {{"id", "r1"}, {"nom_vaccin", "nouveau"}, {"version_enregistrement", 99}, {"est_exemple", true}});
  if (!c.base_version.is_null()) body["base_version"] = c.base_version;
  if (c.force) body["force"] = true;
  // Moves the fixture clock so modifie_le, and cree_le for a new record, are built from now()
  // after this point.
  advance(1000);
  const HttpAnswer a = mutate(body);
  ASSERT_EQ(a.status, c.status) << a.body;
  const Json j = a.json();
  // A conflict returns the stored record untouched with the unchanged revision, and queues nothing
  // for the owner.
  if (c.status == 409) {
    EXPECT_EQ(j, Json({{"conflit", true}, {"current", stored}, {"erreur", "Conflit de version : cette fiche a été modifiée ailleurs."},
                       {"ok", false}, {"revision", revision}}));
    EXPECT_EQ(record("vaccinations_bebe", "r1"), stored);
    EXPECT_TRUE(command_json("tirer_mutations_wifi")["mutations"].empty());
    return;
  }
  // The sent version 99 and est_exemple are both dropped; the server sets the version, records
  // op_uuid, and adds est_formation false.
  const Json expected = {{"id", "r1"},
                         {"nom_vaccin", "nouveau"},
                         {"version_enregistrement", c.version},
                         {"op_uuid", "op-1"},
                         {"cree_le", c.stored_version.is_null() ? iso_time_text(now()) : "2026-01-05T10:00:00.000Z"},
                         {"modifie_le", iso_time_text(now())},
                         {"est_formation", false}};
  EXPECT_EQ(j, Json({{"ok", true}, {"record", expected}, {"revision", revision + 1}}));
  EXPECT_EQ(record("vaccinations_bebe", "r1"), expected);
  // The queued change carries the version it was made against: the base sent, or the stored
  // version a forced change overrode; nothing without a base (the owner writes it unchecked).
  Json queued = {{"op_uuid", "op-1"}, {"record", expected}, {"table", "vaccinations_bebe"}, {"type", "upsert"}, {"utilisateur", "marie"}};
  // For an existing record the queued base is version minus one, e.g. forced over stored 3 gives 4
  // - 1 = 3, newer base 5 gives 6 - 1 = 5; a new record keeps the base exactly as sent, here 7.
  if (c.base_version.is_number_integer() && c.base_version.get<std::int64_t>() >= 0) {
    queued["base_version"] = c.stored_version.is_null() ? c.base_version : Json(c.version - 1);
  }
  EXPECT_EQ(command_json("tirer_mutations_wifi")["mutations"], Json::array({queued}));
}

const VersionCase kVersionCases[] = {
    {"new_record_ignores_base", nullptr, 7, false, 200, 1},
    {"stale_base_conflicts", 3, 2, false, 409, 0},
    {"stale_base_forced", 3, 2, true, 200, 4},
    {"equal_base", 3, 3, false, 200, 4},
    {"newer_base", 3, 5, false, 200, 6},
    {"no_base", 3, nullptr, false, 200, 4},
    {"base_not_a_number_counts_as_absent", 3, "2", false, 200, 4},
    {"negative_base_counts_as_absent", 3, -1, false, 200, 4},
    {"stored_without_version_counts_as_1", "missing", 0, false, 409, 0},
    {"stored_without_version_no_base", "missing", nullptr, false, 200, 2},
    {"stored_version_not_whole_counts_as_1", 2.5, 1, false, 200, 2},
};

INSTANTIATE_TEST_SUITE_P(Cases, Versions, ::testing::ValuesIn(kVersionCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

struct RefusalCase {
  const char* name;
  const char* who;
  Json body;
  int status;
  const char* erreur;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

class MutationRefusal : public Exchange, public ::testing::WithParamInterface<RefusalCase> {};

// Signs in the named account unless it is marie, then requires the exact error body, an unchanged
// snapshot and an empty queue.
TEST_P(MutationRefusal, ChangesNothing) {
  const RefusalCase& c = GetParam();
  const std::string token = std::string(c.who) == "marie" ? token_ : sign_in(c.who);
  const Json before = snapshot();
  const HttpAnswer a = mutate(c.body, token);
  EXPECT_EQ(a.status, c.status);
  EXPECT_EQ(a.body, Json({{"erreur", c.erreur}, {"ok", false}}).dump());
  EXPECT_EQ(snapshot(), before);
  const Json pulled = command_json("tirer_mutations_wifi");
  EXPECT_TRUE(pulled["mutations"].empty());
}

// A valid upsert of a record n1 and a delete of v1; the refusal cases patch one field of these.
const Json kUpsert = {{"op_uuid", "op-x"}, {"type", "upsert"}, {"table", "vaccinations_bebe"}, {"record", {{"id", "n1"}}}};
const Json kDelete = {{"op_uuid", "op-d"}, {"type", "delete"}, {"table", "vaccinations_bebe"}, {"id", "v1"}};

// merge_patch follows JSON Merge Patch, so a null in the patch removes that key rather than
// storing null, e.g. {"table": null} yields a body with no table.
Json with(Json base, const Json& patch) {
  base.merge_patch(patch);
  return base;
}

// Missing or unknown roles are treated as Lecteur, and a table name with a trailing space is
// refused with the name echoed as sent.
const RefusalCase kMutationRefusals[] = {
    {"reader_upsert", "lea", kUpsert, 403, "Rôle Lecteur : accès strictement en lecture seule."},
    {"reader_delete", "lea", kDelete, 403, "Rôle Lecteur : accès strictement en lecture seule."},
    {"missing_role_is_reader", "sansrole", kUpsert, 403, "Rôle Lecteur : accès strictement en lecture seule."},
    {"unknown_role_is_reader", "stagiaire", kUpsert, 403, "Rôle Lecteur : accès strictement en lecture seule."},
    {"operator_delete", "paul", kDelete, 403, "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire."},
    {"no_table", "marie", with(kUpsert, {{"table", nullptr}}), 400, "Paramètres de mutation incomplets (table/op_uuid)."},
    {"table_not_text", "marie", with(kUpsert, {{"table", 3}}), 400, "Paramètres de mutation incomplets (table/op_uuid)."},
    {"no_op_uuid", "marie", with(kUpsert, {{"op_uuid", ""}}), 400, "Paramètres de mutation incomplets (table/op_uuid)."},
    {"unknown_type", "marie", with(kUpsert, {{"type", "patch"}}), 400, "Type de mutation inconnu."},
    {"unknown_table_upsert", "marie", with(kUpsert, {{"table", "comptes"}}), 400, "Table inconnue : « comptes »."},
    {"unknown_table_delete", "marie", with(kDelete, {{"table", "journal"}}), 400, "Table inconnue : « journal »."},
    {"table_name_near_a_module", "marie", with(kUpsert, {{"table", "vaccinations_bebe "}}), 400,
     "Table inconnue : « vaccinations_bebe  »."},
    {"delete_without_id", "marie", with(kDelete, {{"id", nullptr}}), 400, "Identifiant à supprimer manquant."},
    {"upsert_without_record", "marie", with(kUpsert, {{"record", nullptr}}), 400, "Enregistrement manquant."},
    {"record_not_object", "marie", with(kUpsert, {{"record", "x"}}), 400, "Enregistrement manquant."},
    {"record_without_id", "marie", with(kUpsert, {{"record", {{"id", nullptr}, {"a", 1}}}}), 400,
     "Identifiant d'enregistrement manquant."},
    {"record_id_not_text", "marie", with(kUpsert, {{"record", {{"id", 5}}}}), 400, "Identifiant d'enregistrement manquant."},
    {"body_not_json", "marie", "pas du json", 400, "Paramètres de mutation incomplets (table/op_uuid)."},
};

INSTANTIATE_TEST_SUITE_P(Cases, MutationRefusal, ::testing::ValuesIn(kMutationRefusals),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Raw requests with an explicit Content-Length send the bytes unmodified; a truncated object and
// 100 000 levels of nesting both get the same 400 as a body with no table or op_uuid.
TEST_F(Exchange, InvalidJsonAndDeepJsonBodiesCountAsEmpty) {
  for (const std::string& text : {std::string("{\"op_uuid\":"), std::string(100'000, '[') + std::string(100'000, ']')}) {
    const HttpAnswer a = exchange_raw(port_, {"POST /api/wifi/mutate HTTP/1.1\r\nAuthorization: Bearer " + token_ +
                                                  "\r\nContent-Length: " + std::to_string(text.size()) + "\r\n\r\n" + text});
    EXPECT_EQ(a.status, 400);
    EXPECT_EQ(a.json()["erreur"], "Paramètres de mutation incomplets (table/op_uuid).");
  }
}

// Operators may upsert, while gestionnaire and Maman may delete; each row has its own op_uuid so
// none is answered as a replay.
TEST_F(Exchange, RolesThatMayChange) {
  const struct {
    const char* who;
    Json body;
  } rows[] = {
      {"paul", with(kUpsert, {{"op_uuid", "op-paul"}})},
      {"marie", with(kDelete, {{"op_uuid", "op-marie"}})},
      {"Maman", with(kDelete, {{"op_uuid", "op-maman"}, {"id", "v2"}})},
  };
  for (const auto& row : rows) {
    const std::string token = std::string(row.who) == "marie" ? token_ : sign_in(row.who);
    EXPECT_EQ(mutate(row.body, token).status, 200) << row.who;
  }
}

// Once an op_uuid is applied, any later body with it, even a delete or an unknown type, gets the
// idempotent answer with the original revision instead of being validated again.
TEST_F(Exchange, SameOperationAppliedOnce) {
  const Json body = upsert("op-rep", "alimentation_bebe", {{"id", "a1"}, {"detail_menu", "Bouillie"}});
  const HttpAnswer first = mutate(body);
  ASSERT_EQ(first.status, 200);
  const std::uint64_t revision = first.json()["revision"];
  for (const Json& again : {body, with(body, {{"type", "delete"}, {"id", "a1"}}), with(body, {{"type", "autre"}})}) {
    const HttpAnswer a = mutate(again);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, Json({{"idempotent", true}, {"ok", true}, {"revision", revision}}).dump());
  }
  const Json pulled = command_json("tirer_mutations_wifi");
  // Replays add nothing to the queue: exactly one upsert remains, with the record as first stored.
  ASSERT_EQ(pulled["mutations"].size(), 1u);
  EXPECT_EQ(pulled["mutations"][0], Json({{"op_uuid", "op-rep"},
                                          {"record", first.json()["record"]},
                                          {"table", "alimentation_bebe"},
                                          {"type", "upsert"},
                                          {"utilisateur", "marie"}}));
  EXPECT_EQ(snapshot()["tables"]["alimentation_bebe"].size(), 1u);
}

// Revision 3 in the answer is one past the revision 2 the server holds after start.
TEST_F(Exchange, DeletesLeaveTombstonesAndUpsertsRemoveThem) {
  // A delete of an unknown id still succeeds, leaves one tombstone and is queued.
  advance(5);
  const HttpAnswer del = mutate({{"op_uuid", "op-del"}, {"type", "delete"}, {"table", "budget_depenses_bebe"}, {"id", "inconnu"}});
  ASSERT_EQ(del.status, 200);
  EXPECT_EQ(del.body, R"({"ok":true,"revision":3})");
  const Json tomb = {{"deleted_at", iso_time_text(now())}, {"deleted_by", "marie"}, {"id", "inconnu"}, {"table", "budget_depenses_bebe"}};
  Json expected_tombs = standard_snapshot()["tombstones"];
  expected_tombs.push_back(tomb);
  EXPECT_EQ(snapshot()["tombstones"], expected_tombs);

  // Deleting an existing record removes it; a second delete of the same id keeps one tombstone.
  ASSERT_EQ(mutate({{"op_uuid", "op-del2"}, {"type", "delete"}, {"table", "vaccinations_bebe"}, {"id", "v1"}}).status, 200);
  // This second delete of v1 finds no record yet still succeeds and is queued, which is why four
  // mutations are pulled at the end.
  ASSERT_EQ(mutate({{"op_uuid", "op-del3"}, {"type", "delete"}, {"table", "vaccinations_bebe"}, {"id", "v1"}}).status, 200);
  Json snap = snapshot();
  EXPECT_TRUE(record("vaccinations_bebe", "v1").is_null());
  int v1_tombs = 0;
  for (const auto& t : snap["tombstones"]) v1_tombs += (t["id"] == "v1" && t["table"] == "vaccinations_bebe");
  EXPECT_EQ(v1_tombs, 1);

  // An upsert brings it back and removes its tombstone.
  ASSERT_EQ(mutate(upsert("op-back", "vaccinations_bebe", {{"id", "v1"}})).status, 200);
  snap = snapshot();
  for (const auto& t : snap["tombstones"]) EXPECT_FALSE(t["id"] == "v1" && t["table"] == "vaccinations_bebe");
  // The returning record gets version 1: nothing from the deleted record's version carries over.
  EXPECT_EQ(record("vaccinations_bebe", "v1")["version_enregistrement"], 1);

  const Json pulled = command_json("tirer_mutations_wifi");
  ASSERT_EQ(pulled["mutations"].size(), 4u);
  EXPECT_EQ(pulled["mutations"][0], Json({{"id", "inconnu"}, {"op_uuid", "op-del"}, {"table", "budget_depenses_bebe"},
                                          {"type", "delete"}, {"utilisateur", "marie"}}));
}

// Changes not yet pulled by the owner are reapplied over each pushed snapshot, so a snapshot built
// before pulling cannot hide them.
TEST_F(Exchange, QueueOverlaysLaterSnapshots) {
  const std::string other = sign_in("paul");
  ASSERT_EQ(mutate(upsert("op-new", "consultations_pediatrie_bebe", {{"id", "c1"}, {"nom_praticien", "Dr Mbemba"}})).status, 200);
  ASSERT_EQ(mutate(upsert("op-edit", "vaccinations_bebe", {{"id", "v2"}, {"nom_vaccin", "modifié"}})).status, 200);
  ASSERT_EQ(mutate({{"op_uuid", "op-del"}, {"type", "delete"}, {"table", "budget_depenses_bebe"}, {"id", "b1"}}).status, 200);

  // Seen at once by another collaborator.
  const Json seen = get("/api/wifi/snapshot", other).json();
  EXPECT_EQ(seen["tables"]["consultations_pediatrie_bebe"][0]["nom_praticien"], "Dr Mbemba");

  // The owner pushes a snapshot built before pulling: the changes stay visible.
  Json snap = standard_snapshot();
  snap["tables"].erase("budget_depenses_bebe");
  snap["tables"]["vaccinations_bebe"].push_back({{"id", "v3"}});
  command("maj_snapshot_wifi", {{"snapshotJson", snap.dump()}});
  const Json after = get("/api/wifi/snapshot", other).json();
  EXPECT_EQ(after["tables"]["consultations_pediatrie_bebe"].size(), 1u);
  // Index 1 is v2 with the collaborator's edit; the pushed v3 follows at index 2.
  EXPECT_EQ(after["tables"]["vaccinations_bebe"][1]["nom_vaccin"], "modifié");
  EXPECT_EQ(after["tables"]["vaccinations_bebe"][2]["id"], "v3");
  EXPECT_EQ(after["tables"]["vaccinations_bebe"].size(), 3u);
  // The pushed snapshot dropped this table entirely, and with b1's delete reapplied it is served
  // as an empty array.
  EXPECT_EQ(after["tables"]["budget_depenses_bebe"], Json::array());

  // Once pulled, the owner's next snapshot is taken as it is.
  EXPECT_EQ(command_json("tirer_mutations_wifi")["mutations"].size(), 3u);
  // After the pull the queue is empty, so the next push is served without any overlay.
  command("maj_snapshot_wifi", {{"snapshotJson", standard_snapshot().dump()}});
  EXPECT_EQ(get("/api/wifi/snapshot", other).json()["tables"], standard_snapshot()["tables"]);
}

// Ops 0 through 1000 fill the applied list past its size, so op-0, the oldest, is forgotten; ids
// cycle over three values so the table stays small.
TEST_F(Exchange, AppliedListKeepsTheNewestThousand) {
  for (int i = 0; i < 1001; ++i) {
    ASSERT_EQ(mutate(upsert("op-" + std::to_string(i), "alimentation_bebe", {{"id", "a" + std::to_string(i % 3)}})).status, 200);
  }
  const struct {
    int op;
    bool idempotent;
  } rows[] = {{1000, true}, {1, true}, {0, false}};
  for (const auto& row : rows) {
    // The record id zz is new each time, so the idempotent flag can only come from the op_uuid
    // being remembered.
    const Json j = mutate(upsert("op-" + std::to_string(row.op), "alimentation_bebe", {{"id", "zz"}})).json();
    EXPECT_EQ(j.contains("idempotent"), row.idempotent) << row.op;
  }
}

// When a table in the pushed snapshot is an object instead of a list, an upsert into it is refused
// and nothing is queued.
TEST_F(Exchange, UpsertIntoCorruptTableRefused) {
  Json snap = standard_snapshot();
  snap["tables"]["alimentation_bebe"] = {{"pas", "une liste"}};
  command("maj_snapshot_wifi", {{"snapshotJson", snap.dump()}});
  const HttpAnswer a = mutate(upsert("op-c", "alimentation_bebe", {{"id", "a1"}}));
  EXPECT_EQ(a.status, 400);
  EXPECT_EQ(a.json()["ok"], false);
  EXPECT_TRUE(command_json("tirer_mutations_wifi")["mutations"].empty());
}

// Collaborators changing the same record at once are served one after the other: the first
// wins, every later one carries a stale base version and gets 409.
TEST_F(Exchange, ConcurrentChangesOfOneRecord) {
  // Writers all send base_version 3, the version v1 holds at start, as a single success leaves it
  // at 4.
  constexpr int kWriters = 8;
  std::vector<int> statuses(kWriters, 0);
  std::vector<std::thread> writers;
  for (int i = 0; i < kWriters; ++i) {
    // Each thread writes only its own element of statuses, and join completes before any is read.
    writers.emplace_back([this, i, &statuses] {
      Json body = upsert("op-w" + std::to_string(i), "vaccinations_bebe", {{"id", "v1"}, {"auteur", i}});
      body["base_version"] = 3;
      statuses[static_cast<std::size_t>(i)] = mutate(body).status;
    });
  }
  for (auto& t : writers) t.join();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 200), 1);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 409), kWriters - 1);
  EXPECT_EQ(record("vaccinations_bebe", "v1")["version_enregistrement"], 4);
  EXPECT_EQ(command_json("tirer_mutations_wifi")["mutations"].size(), 1u);
}

// Each advance is 200 s, under the five-minute idle limit, but their sum is 400 s; the later read
// succeeds only because the refused mutation renewed the session.
TEST_F(Exchange, RefusalStillRenewsTheSession) {
  const std::string reader = sign_in("lea");
  advance(200'000);
  EXPECT_EQ(mutate(kUpsert, reader).status, 403);
  advance(200'000);  // 400 s after sign-in, 200 s after the refused change
  EXPECT_EQ(get("/api/wifi/snapshot", reader).status, 200);
}

}  // namespace
}  // namespace kalixo::lan
