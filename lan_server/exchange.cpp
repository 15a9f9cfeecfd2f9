#include "exchange.hpp"

#include <algorithm>

#include "limits.hpp"
#include "sessions.hpp"
#include "state_file.hpp"
#include "text_util.hpp"

namespace kalixo::lan {

namespace {

bool has_id(const Json& record, std::string_view id) {
  if (!record.is_object()) return false;
  const auto it = record.find("id");
  return it != record.end() && it->is_string() && it->get_ref<const std::string&>() == id;
}

void remove_records_with_id(Json& table, std::string_view id) {
  auto& arr = table.get_ref<Json::array_t&>();
  arr.erase(std::remove_if(arr.begin(), arr.end(), [&](const Json& r) { return has_id(r, id); }), arr.end());
}

void remove_tombstones(WifiState& st, std::string_view table, std::string_view id) {
  if (!st.tombstones.is_array()) st.tombstones = Json::array();
  auto& arr = st.tombstones.get_ref<Json::array_t&>();
  arr.erase(std::remove_if(arr.begin(), arr.end(),
                           [&](const Json& t) {
                             return t.is_object() && text_at(t, "table") == table && has_id(t, id);
                           }),
            arr.end());
}

/// Lays one queued change over a set of tables.
void overlay(Json& tables, const Json& queued) {
  if (!queued.is_object()) return;
  const std::string type = text_at(queued, "type");
  const std::string table_name = text_at(queued, "table");
  if ((type != "upsert" && type != "delete") || table_name.empty()) return;
  if (!tables.contains(table_name)) tables[table_name] = Json::array();
  Json& table = tables[table_name];
  if (!table.is_array()) return;
  if (type == "upsert") {
    const auto rec = queued.find("record");
    if (rec == queued.end() || !rec->is_object()) return;
    const std::string id = text_at(*rec, "id");
    for (auto& r : table) {
      if (!id.empty() && has_id(r, id)) {
        r = *rec;
        return;
      }
    }
    table.push_back(*rec);
  } else {
    remove_records_with_id(table, text_at(queued, "id"));
  }
}

void data_changed(WifiState& st) { ++st.generation_donnees; }

std::uint64_t saturating_next(std::uint64_t v) { return v == UINT64_MAX ? v : v + 1; }

// An accepted mutation waits in the queue for the owner's page; the copy has changed, so the
// revision moves on and the state file is written.
void queue_applied_mutation(WifiState& st, Json queued) {
  st.file_mutations.push_back(std::move(queued));
  data_changed(st);
  st.revision = saturating_next(st.revision);
  write_state_file(st);
}

Response success_with_revision(const WifiState& st) {
  Json out = Json::object();
  out["ok"] = true;
  out["revision"] = st.revision;
  return json_response(200, out);
}

/// Writes the three shared parts of the snapshot answer once per data generation.
const WifiState::SnapshotCache& snapshot_cache(WifiState& st) {
  if (st.cache.generation != st.generation_donnees) {
    st.cache.structure = std::make_shared<const std::string>(to_json_text(st.structure));
    st.cache.tables = std::make_shared<const std::string>(to_json_text(st.tables));
    st.cache.tombstones = std::make_shared<const std::string>(to_json_text(st.tombstones));
    st.cache.generation = st.generation_donnees;
  }
  return st.cache;
}

/// Write and delete rights: only these roles; any other value counts as a reader.
bool may_write(std::string_view role) { return role == "proprietaire" || role == "gestionnaire" || role == "operateur"; }
bool may_delete(std::string_view role) { return role == "proprietaire" || role == "gestionnaire"; }

}  // namespace

void apply_snapshot(WifiState& st, const Json& snapshot) {
  if (snapshot.is_object()) {
    auto text = [&](const char* key, std::string& field) {
      const auto it = snapshot.find(key);
      if (it != snapshot.end() && it->is_string()) field = it->get<std::string>();
    };
    text("app_nom", st.app_nom);
    text("app_version", st.app_version);
    text("identifiant_paquet", st.identifiant_paquet);
    if (const auto it = snapshot.find("structure"); it != snapshot.end() && it->is_object()) st.structure = *it;
    if (const auto it = snapshot.find("comptes"); it != snapshot.end() && it->is_array() && !st.comptes_modifies) {
      st.comptes = *it;
      for (auto& s : st.sessions) {
        if (!s.is_object()) continue;
        const std::string compte_id = text_at(s, "compte_id");
        bool live = false;
        for (const auto& a : st.comptes) {
          if (a.is_object() && !compte_id.empty() && has_id(a, compte_id)) {
            live = account_active(a);
            break;
          }
        }
        if (!live) s["revoquee"] = true;
      }
    }
    if (const auto it = snapshot.find("invitations"); it != snapshot.end() && it->is_array() && !st.invitations_modifiees) {
      st.invitations = *it;
    }
    if (const auto it = snapshot.find("tables"); it != snapshot.end() && it->is_object()) {
      Json tables = *it;
      for (const auto& queued : st.file_mutations) overlay(tables, queued);
      st.tables = std::move(tables);
    }
    if (const auto it = snapshot.find("tombstones"); it != snapshot.end() && it->is_array()) st.tombstones = *it;
  }
  data_changed(st);
  st.revision = saturating_next(st.revision);
}

Response handle_snapshot_read(WifiRuntime& rt, const Request& req) {
  std::lock_guard guard(rt.lock);
  WifiState& st = rt.state;
  SessionCheck check = check_session(st, req.bearer_token, rt.now_ms());
  if (!check.account) return check.refusal;
  const auto& cache = snapshot_cache(st);
  const std::string compte = to_json_text(public_account(*check.account));
  const std::string revision = std::to_string(st.revision);
  std::string body;
  body.reserve(compte.size() + cache.structure->size() + cache.tables->size() + cache.tombstones->size() + 96);
  body += "{\"compte\":";
  body += compte;
  body += ",\"ok\":true,\"revision\":";
  body += revision;
  body += ",\"structure\":";
  body += *cache.structure;
  body += ",\"tables\":";
  body += *cache.tables;
  body += ",\"tombstones\":";
  body += *cache.tombstones;
  body += '}';
  return Response{200, std::string(kTypeJson), std::move(body)};
}

Response handle_mutate(WifiRuntime& rt, const Request& req) {
  Json body = parse_untrusted_json(req.body);
  if (body.is_discarded() || !body.is_object()) body = Json::object();

  std::lock_guard guard(rt.lock);
  WifiState& st = rt.state;
  const std::uint64_t now = rt.now_ms();
  SessionCheck check = check_session(st, req.bearer_token, now);
  if (!check.account) return check.refusal;
  const Json& account = *check.account;

  const std::string role = text_at(account, "role");
  const std::string type = text_at(body, "type");
  const std::string table_name = text_at(body, "table");
  const std::string op_uuid = text_at(body, "op_uuid");
  if (!may_write(role)) return api_error(403, "Rôle Lecteur : accès strictement en lecture seule.");
  if (type == "delete" && !may_delete(role)) {
    return api_error(403, "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.");
  }
  if (table_name.empty() || op_uuid.empty()) return api_error(400, "Paramètres de mutation incomplets (table/op_uuid).");
  if (std::find(st.operations_appliquees.begin(), st.operations_appliquees.end(), op_uuid) !=
      st.operations_appliquees.end()) {
    Json out = Json::object();
    out["idempotent"] = true;
    out["ok"] = true;
    out["revision"] = st.revision;
    return json_response(200, out);
  }
  if (type != "upsert" && type != "delete") return api_error(400, "Type de mutation inconnu.");

  const std::string now_text = iso_time_text(now);
  std::string utilisateur = text_at(account, "identifiant");
  if (utilisateur.empty()) utilisateur = "collab";

  if (type == "delete") {
    const std::string id = text_at(body, "id");
    if (id.empty()) return api_error(400, "Identifiant à supprimer manquant.");
    if (const auto it = st.tables.find(table_name); it != st.tables.end() && it->is_array()) {
      remove_records_with_id(*it, id);
    }
    remove_tombstones(st, table_name, id);
    Json tombstone = Json::object();
    tombstone["deleted_at"] = now_text;
    tombstone["deleted_by"] = utilisateur;
    tombstone["id"] = id;
    tombstone["table"] = table_name;
    st.tombstones.push_back(std::move(tombstone));
    st.operations_appliquees.push_back(op_uuid);
    Json queued = Json::object();
    queued["id"] = id;
    queued["op_uuid"] = op_uuid;
    queued["table"] = table_name;
    queued["type"] = "delete";
    queued["utilisateur"] = utilisateur;
    queue_applied_mutation(st, std::move(queued));
    return success_with_revision(st);
  }

  const auto rec_it = body.find("record");
  if (rec_it == body.end() || !rec_it->is_object()) return api_error(400, "Enregistrement manquant.");
  Json record = *rec_it;
  const auto id_it = record.find("id");
  if (id_it == record.end() || !id_it->is_string() || id_it->get_ref<const std::string&>().empty()) {
    return api_error(400, "Identifiant d'enregistrement manquant.");
  }
  const std::string id = id_it->get<std::string>();
  if (!st.tables.contains(table_name)) st.tables[table_name] = Json::array();
  Json& table = st.tables[table_name];
  if (!table.is_array()) return api_error(400, "Table illisible sur l'appareil maître : " + table_name + ".");

  std::optional<std::uint64_t> base_version;
  if (const auto it = body.find("base_version"); it != body.end()) base_version = whole_number(*it);
  const auto force_it = body.find("force");
  const bool force = force_it != body.end() && force_it->is_boolean() && force_it->get<bool>();

  Json* found = nullptr;
  for (auto& r : table) {
    if (has_id(r, id)) {
      found = &r;
      break;
    }
  }
  std::uint64_t new_version = 1;
  std::string cree_le = now_text;
  if (found != nullptr) {
    std::uint64_t current = 1;
    if (const auto v = found->find("version_enregistrement"); v != found->end()) current = whole_number(*v).value_or(1);
    if (base_version && !force && *base_version < current) {
      Json out = Json::object();
      out["conflit"] = true;
      out["current"] = *found;
      out["erreur"] = "Conflit de version : cette fiche a été modifiée ailleurs.";
      out["ok"] = false;
      out["revision"] = st.revision;
      return json_response(409, out);
    }
    new_version = saturating_next(std::max(current, base_version.value_or(0)));
    if (const auto c = found->find("cree_le"); c != found->end() && c->is_string()) cree_le = c->get<std::string>();
  }
  record["version_enregistrement"] = new_version;
  record["op_uuid"] = op_uuid;
  record["cree_le"] = cree_le;
  record["modifie_le"] = now_text;
  record["est_formation"] = false;
  if (found != nullptr) {
    *found = record;
  } else {
    table.push_back(record);
  }
  remove_tombstones(st, table_name, id);
  st.operations_appliquees.push_back(op_uuid);
  while (st.operations_appliquees.size() > limits::kAppliedOpsKept) st.operations_appliquees.pop_front();
  Json queued = Json::object();
  queued["op_uuid"] = op_uuid;
  queued["record"] = record;
  queued["table"] = table_name;
  queued["type"] = "upsert";
  queued["utilisateur"] = utilisateur;
  queue_applied_mutation(st, std::move(queued));

  Json out = Json::object();
  out["ok"] = true;
  out["record"] = std::move(record);
  out["revision"] = st.revision;
  return json_response(200, out);
}

}  // namespace kalixo::lan
