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
    if (const auto it = snapshot.find("comptes"); it != snapshot.end() && it->is_array() && !st.comptes_modifies) {
      st.comptes = *it;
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
    if (const auto it = snapshot.find("invitations"); it != snapshot.end() && it->is_array() && !st.invitations_modifiees) {
      st.invitations = *it;
    }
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
