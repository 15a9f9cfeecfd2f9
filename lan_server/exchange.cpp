#include "exchange.hpp"

#include <memory>
#include <string>

#include "compression.hpp"
#include "records.hpp"
#include "session_record.hpp"
#include "text_util.hpp"

namespace kalixo::lan {

namespace {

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

/// Writes the three shared parts of the snapshot answer once per data generation.
const WifiState::SnapshotCache& snapshot_cache(WifiState& st) {
  if (st.cache.generation != st.generation_donnees) {
    st.cache.structure = std::make_shared<const std::string>(to_json_text(st.structure));
    st.cache.tables = std::make_shared<const std::string>(to_json_text(st.tables));
    st.cache.tombstones = std::make_shared<const std::string>(to_json_text(st.tombstones));
    st.cache.gzip_tail.reset();
    st.cache.generation = st.generation_donnees;
  }
  return st.cache;
}

}  // namespace

namespace {

/// The accounts and invitations of a snapshot, unless the server holds changes of its own not
/// yet pulled; a session whose account is gone or inactive is revoked.
void apply_people(WifiState& st, const Json* comptes, const Json* invitations) {
  if (comptes != nullptr && comptes->is_array() && !st.comptes_modifies) {
    st.comptes = *comptes;
    for (auto& s : st.sessions) {
      if (!s.is_object()) continue;
      const std::string compte_id = session_account_id(s);
      bool live = false;
      for (const auto& a : st.comptes) {
        if (a.is_object() && !compte_id.empty() && has_id(a, compte_id)) {
          live = account_active(a);
          break;
        }
      }
      if (!live) revoke_session(s);
    }
  }
  if (invitations != nullptr && invitations->is_array() && !st.invitations_modifiees) st.invitations = *invitations;
}

const Json* member(const Json& snapshot, const char* key) {
  if (!snapshot.is_object()) return nullptr;
  const auto it = snapshot.find(key);
  return it == snapshot.end() ? nullptr : &*it;
}

}  // namespace

void apply_snapshot(WifiState& st, const Json& snapshot) {
  // The owner pushes its snapshot every two seconds, mostly unchanged: the cached answer texts
  // (and their compressed form) are written again only when what they hold changed.
  bool changed = false;
  auto replace = [&changed](Json& field, Json value) {
    if (field == value) return;
    field = std::move(value);
    changed = true;
  };
  if (snapshot.is_object()) {
    auto text = [&](const char* key, std::string& field) {
      const auto it = snapshot.find(key);
      if (it != snapshot.end() && it->is_string()) field = it->get<std::string>();
    };
    text("app_nom", st.app_nom);
    text("app_version", st.app_version);
    text("identifiant_paquet", st.identifiant_paquet);
    if (const auto it = snapshot.find("structure"); it != snapshot.end() && it->is_object()) replace(st.structure, *it);
    apply_people(st, member(snapshot, "comptes"), member(snapshot, "invitations"));
    if (const auto it = snapshot.find("tables"); it != snapshot.end() && it->is_object()) {
      Json tables = *it;
      for (const auto& queued : st.file_mutations) overlay(tables, queued);
      replace(st.tables, std::move(tables));
    }
    if (const auto it = snapshot.find("tombstones"); it != snapshot.end() && it->is_array()) replace(st.tombstones, *it);
  }
  if (changed) note_data_changed(st);
  st.revision = saturating_next(st.revision);
}

void apply_snapshot_text(WifiState& st, const Json& snapshot, std::string_view text) {
  apply_snapshot(st, snapshot);
  auto& last = st.last_snapshot;
  last.text.assign(text);
  const Json* comptes = member(snapshot, "comptes");
  const Json* invitations = member(snapshot, "invitations");
  last.comptes = comptes != nullptr ? *comptes : Json();
  last.invitations = invitations != nullptr ? *invitations : Json();
  // Queued changes laid over the tables leave them once pulled: the next text is applied whole.
  last.generation = st.file_mutations.empty() ? st.generation_donnees : UINT64_MAX;
}

bool apply_same_snapshot(WifiState& st, std::string_view text) {
  const auto& last = st.last_snapshot;
  if (last.generation == UINT64_MAX || last.generation != st.generation_donnees || !st.file_mutations.empty() ||
      text != last.text) {
    return false;
  }
  // Identity, structure, tables and markers are those of that text already.
  apply_people(st, &last.comptes, &last.invitations);
  st.revision = saturating_next(st.revision);
  return true;
}

Response handle_snapshot_read(const SignedIn& in) {
  WifiState& st = in.st;
  const auto& cache = snapshot_cache(st);
  const std::string compte = to_json_text(public_account(in.account));
  const std::string revision = std::to_string(st.revision);
  if (accepts_gzip(in.req.accept_encoding)) {
    // The account and the revision are written per request; the rest, by far the largest part,
    // is compressed once per data generation and kept with the serialised tables.
    if (!st.cache.gzip_tail) {
      std::string tail;
      tail.reserve(cache.structure->size() + cache.tables->size() + cache.tombstones->size() + 48);
      tail += ",\"structure\":";
      tail += *cache.structure;
      tail += ",\"tables\":";
      tail += *cache.tables;
      tail += ",\"tombstones\":";
      tail += *cache.tombstones;
      tail += '}';
      st.cache.gzip_tail = std::make_shared<const DeflatePiece>(deflate_piece(tail, true));
    }
    const DeflatePiece head = deflate_piece("{\"compte\":" + compte + ",\"ok\":true,\"revision\":" + revision, false);
    Response r{200, std::string(kTypeJson), gzip_join({&head, st.cache.gzip_tail.get()})};
    r.content_encoding = "gzip";
    return r;
  }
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

}  // namespace kalixo::lan
