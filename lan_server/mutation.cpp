// POST /api/wifi/mutate: a collaborator's change, checked and applied in named steps.
#include "mutation.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "limits.hpp"
#include "records.hpp"
#include "state_file.hpp"
#include "text_util.hpp"

namespace kalixo::lan {

namespace {

/// Write and delete rights: only these roles; any other value counts as a reader.
bool may_write(std::string_view role) { return role == "proprietaire" || role == "gestionnaire" || role == "operateur"; }
bool may_delete(std::string_view role) { return role == "proprietaire" || role == "gestionnaire"; }

// An accepted mutation waits in the queue for the owner's page; the copy has changed, so the
// revision moves on and the state file is written.
void queue_applied_mutation(WifiState& st, Json queued, std::uint64_t now) {
  const std::string table = text_at(queued, "table");
  st.tables_touchees.insert(table);
  st.file_mutations.push_back(std::move(queued));
  note_table_changed(st, table);
  note_tombstones_changed(st);
  st.revision = saturating_next(st.revision);
  write_state_file(st, now);
}

Response success_with_revision(const WifiState& st) {
  Json out = Json::object();
  out["ok"] = true;
  out["revision"] = st.revision;
  return json_response(200, out);
}

/// A collaborator's change as sent; a key of the wrong type counts as absent.
struct Mutation {
  std::string type;
  std::string table;
  std::string op_uuid;
  std::string id;                // "delete": the record to remove
  const Json* record = nullptr;  // "upsert": the sent record, when it is an object
  std::optional<std::uint64_t> base_version;
  bool force = false;
};

Mutation read_mutation(const Json& body) {
  Mutation m;
  m.type = text_at(body, "type");
  m.table = text_at(body, "table");
  m.op_uuid = text_at(body, "op_uuid");
  m.id = text_at(body, "id");
  if (const auto it = body.find("record"); it != body.end() && it->is_object()) m.record = &*it;
  if (const auto it = body.find("base_version"); it != body.end()) m.base_version = whole_number(*it);
  const auto force = body.find("force");
  m.force = force != body.end() && force->is_boolean() && force->get<bool>();
  return m;
}

/// Step 1, session and role (the session was checked by the router): the refusal, if any.
std::optional<Response> refuse_by_role(const Json& account, const Mutation& m) {
  const std::string role = text_at(account, "role");
  if (!may_write(role)) return api_error(403, "Rôle Lecteur : accès strictement en lecture seule.");
  if (m.type == "delete" && !may_delete(role)) {
    return api_error(403, "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.");
  }
  return std::nullopt;
}

/// Step 2, parameters: the table and the operation id are required, and the table is one of the
/// five module tables (any other name would be shown to every reader and handed to the owner).
std::optional<Response> refuse_incomplete(const Mutation& m) {
  if (m.table.empty() || m.op_uuid.empty()) return api_error(400, "Paramètres de mutation incomplets (table/op_uuid).");
  if (!is_module_table(m.table)) return api_error(400, "Table inconnue : « " + m.table + " ».");
  return std::nullopt;
}

/// Step 3, repeat check: an operation already applied is answered as a success and not applied again.
std::optional<Response> answer_if_repeated(const WifiState& st, const Mutation& m) {
  const auto& done = st.operations_appliquees;
  if (std::find(done.begin(), done.end(), m.op_uuid) == done.end()) return std::nullopt;
  Json out = Json::object();
  out["idempotent"] = true;
  out["ok"] = true;
  out["revision"] = st.revision;
  return json_response(200, out);
}

/// Step 4, the version decision (pure): `stored` is the version of the record in place, nothing
/// for a new record. A stale base version without `force` is a conflict; otherwise the new
/// version follows the larger of the stored and the base version.
struct VersionDecision {
  bool conflict = false;
  std::uint64_t version = 1;
};

VersionDecision decide_version(std::optional<std::uint64_t> stored, std::optional<std::uint64_t> base, bool force) {
  if (!stored) return {false, 1};
  if (base && !force && *base < *stored) return {true, *stored};
  return {false, saturating_next(std::max(*stored, base.value_or(0)))};
}

/// Step 5, accept: what an accepted change carries besides the mutation.
struct Acceptance {
  std::string now_text;     // now, as an ISO time text
  std::string utilisateur;  // the acting user
  std::uint64_t now = 0;
};

Acceptance acceptance_for(const Json& account, std::uint64_t now) {
  std::string utilisateur = text_at(account, "identifiant");
  if (utilisateur.empty()) utilisateur = "collab";
  return {iso_time_text(now), std::move(utilisateur), now};
}

Response accept_delete(WifiState& st, const Mutation& m, const Acceptance& a) {
  if (m.id.empty()) return api_error(400, "Identifiant à supprimer manquant.");
  if (const auto it = st.tables.find(m.table); it != st.tables.end() && it->is_array()) {
    remove_records_with_id(*it, m.id);
  }
  remove_tombstones(st, m.table, m.id);
  Json tombstone = Json::object();
  tombstone["deleted_at"] = a.now_text;
  tombstone["deleted_by"] = a.utilisateur;
  tombstone["id"] = m.id;
  tombstone["table"] = m.table;
  st.tombstones.push_back(std::move(tombstone));
  st.operations_appliquees.push_back(m.op_uuid);  // no trimming on a delete
  Json queued = Json::object();
  queued["id"] = m.id;
  queued["op_uuid"] = m.op_uuid;
  queued["table"] = m.table;
  queued["type"] = "delete";
  queued["utilisateur"] = a.utilisateur;
  queue_applied_mutation(st, std::move(queued), a.now);
  return success_with_revision(st);
}

/// The first record of the table with this id.
Json* find_record(Json& table, std::string_view id) {
  for (auto& r : table) {
    if (has_id(r, id)) return &r;
  }
  return nullptr;
}

/// The stored record's version: its `version_enregistrement` when a whole number, else 1;
/// nothing when there is no stored record.
std::optional<std::uint64_t> stored_version(const Json* found) {
  if (found == nullptr) return std::nullopt;
  const auto v = found->find("version_enregistrement");
  return v == found->end() ? 1 : whole_number(*v).value_or(1);
}

Response conflict_answer(const WifiState& st, const Json& current) {
  Json out = Json::object();
  out["conflit"] = true;
  out["current"] = current;
  out["erreur"] = "Conflit de version : cette fiche a été modifiée ailleurs.";
  out["ok"] = false;
  out["revision"] = st.revision;
  return json_response(409, out);
}

Response accept_upsert(WifiState& st, const Mutation& m, const Acceptance& a) {
  if (m.record == nullptr) return api_error(400, "Enregistrement manquant.");
  const auto id_it = m.record->find("id");
  if (id_it == m.record->end() || !id_it->is_string() || id_it->get_ref<const std::string&>().empty()) {
    return api_error(400, "Identifiant d'enregistrement manquant.");
  }
  const std::string id = id_it->get<std::string>();
  if (!st.tables.contains(m.table)) st.tables[m.table] = Json::array();
  Json& table = st.tables[m.table];
  if (!table.is_array()) return api_error(400, "Table illisible sur l'appareil maître : " + m.table + ".");

  Json* found = find_record(table, id);
  const VersionDecision decision = decide_version(stored_version(found), m.base_version, m.force);
  if (decision.conflict) return conflict_answer(st, *found);
  std::string cree_le = a.now_text;
  if (found != nullptr) {
    if (const auto c = found->find("cree_le"); c != found->end() && c->is_string()) cree_le = c->get<std::string>();
  }

  Json record = *m.record;
  // Example records are the owner's housekeeping: "Effacer les exemples" removes them without a
  // deletion marker, so a collaborator's record never carries that flag.
  record.erase("est_exemple");
  record["version_enregistrement"] = decision.version;
  record["op_uuid"] = m.op_uuid;
  record["cree_le"] = cree_le;
  record["modifie_le"] = a.now_text;
  record["est_formation"] = false;
  if (found != nullptr) {
    *found = record;
  } else {
    table.push_back(record);
  }
  remove_tombstones(st, m.table, id);
  st.operations_appliquees.push_back(m.op_uuid);
  while (st.operations_appliquees.size() > limits::kAppliedOpsKept) st.operations_appliquees.pop_front();
  Json queued = Json::object();
  // The version the change was made against, so that the owner's page, whose rows may be newer
  // than this copy, can tell an edit of its own made in between. A forced change was made
  // against the version stored here (the collaborator saw it). Without a base version (a
  // creation) the owner writes it as it comes.
  if (m.base_version) queued["base_version"] = found != nullptr ? decision.version - 1 : *m.base_version;
  queued["op_uuid"] = m.op_uuid;
  queued["record"] = record;
  queued["table"] = m.table;
  queued["type"] = "upsert";
  queued["utilisateur"] = a.utilisateur;
  queue_applied_mutation(st, std::move(queued), a.now);

  Json out = Json::object();
  out["ok"] = true;
  out["record"] = std::move(record);
  out["revision"] = st.revision;
  return json_response(200, out);
}

}  // namespace

Response handle_mutate(const SignedIn& in) {
  const Mutation m = read_mutation(in.body);
  if (auto refusal = refuse_by_role(in.account, m)) return std::move(*refusal);
  if (auto refusal = refuse_incomplete(m)) return std::move(*refusal);
  if (auto repeated = answer_if_repeated(in.st, m)) return std::move(*repeated);
  if (m.type != "upsert" && m.type != "delete") return api_error(400, "Type de mutation inconnu.");
  const Acceptance a = acceptance_for(in.account, in.now);
  return m.type == "delete" ? accept_delete(in.st, m, a) : accept_upsert(in.st, m, a);
}

}  // namespace kalixo::lan
