#include "exchange.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

/// The tables that laying the queue over a set of tables acts on.
std::set<std::string, std::less<>> queued_tables(const Json& queue) {
  std::set<std::string, std::less<>> names;
  for (const auto& queued : queue) {
    if (!queued.is_object()) continue;
    const std::string type = text_at(queued, "type");
    std::string name = text_at(queued, "table");
    if ((type == "upsert" || type == "delete") && !name.empty()) names.insert(std::move(name));
  }
  return names;
}

/// The generation at which the cached part was last written is older than its last change.
bool stale(const WifiState::SnapshotCache::Part& part, std::uint64_t changed_at) {
  return !part.written || part.generation < changed_at;
}

void write_part(WifiState::SnapshotCache::Part& part, std::string text, std::uint64_t generation) {
  part.text = std::move(text);
  part.gzip.reset();
  part.generation = generation;
  part.written = true;
}

/// Writes again the parts of the snapshot answer that changed since they were last written.
/// (The tables are always an object: every writer of them keeps them so.)
const WifiState::SnapshotCache& snapshot_cache(WifiState& st) {
  auto& cache = st.cache;
  const auto& changes = st.changes;
  const std::uint64_t now = st.generation_donnees;
  if (stale(cache.structure, std::max(changes.all, changes.structure))) write_part(cache.structure, to_json_text(st.structure), now);
  if (stale(cache.tombstones, std::max(changes.all, changes.tombstones))) write_part(cache.tombstones, to_json_text(st.tombstones), now);
  for (auto it = cache.tables.begin(); it != cache.tables.end();) {
    it = st.tables.contains(it->first) ? std::next(it) : cache.tables.erase(it);
  }
  for (const auto& [name, rows] : st.tables.items()) {
    const auto changed = changes.tables.find(name);
    const std::uint64_t changed_at = std::max(changes.all, changed == changes.tables.end() ? 0 : changed->second);
    auto& part = cache.tables[name];
    if (stale(part, changed_at)) write_part(part, to_json_text(Json(name)) + ":" + to_json_text(rows), now);
  }
  return cache;
}

/// The answer from "structure" to its end as gzip pieces: `,"structure":S,"tables":{`, each
/// table (`"name":rows`, after a comma but the first) and `},"tombstones":T}`, each compressed
/// again only when its part changed.
std::vector<const DeflatePiece*> gzip_tail(WifiState& st) {
  auto& cache = st.cache;
  std::vector<const DeflatePiece*> pieces;
  if (!cache.structure.gzip) {
    cache.structure.gzip = std::make_shared<const DeflatePiece>(deflate_piece(",\"structure\":" + cache.structure.text + ",\"tables\":{", false));
  }
  pieces.push_back(cache.structure.gzip.get());
  bool first = true;
  for (auto& [name, part] : cache.tables) {
    if (!part.gzip || part.gzip_first != first) {
      part.gzip = std::make_shared<const DeflatePiece>(deflate_piece(first ? part.text : "," + part.text, false));
      part.gzip_first = first;
    }
    pieces.push_back(part.gzip.get());
    first = false;
  }
  if (!cache.tombstones.gzip) {
    cache.tombstones.gzip = std::make_shared<const DeflatePiece>(deflate_piece("},\"tombstones\":" + cache.tombstones.text + "}", true));
  }
  pieces.push_back(cache.tombstones.gzip.get());
  return pieces;
}

}  // namespace

namespace {

bool is_true(const Json& obj, const char* key) {
  const auto it = obj.find(key);
  return it != obj.end() && it->is_boolean() && it->get<bool>();
}

/// The owner's accounts with what the server itself changed and the owner has not pulled yet:
/// the new salt and hashes of an account whose first access was made here (the owner's copy
/// still says `premier_acces`). Everything else (role, `actif`, new accounts) is the owner's.
Json merge_first_accesses(const Json& owners, const Json& ours) {
  Json merged = owners;
  for (auto& a : merged) {
    if (!a.is_object() || !is_true(a, "premier_acces")) continue;
    const std::string id = text_at(a, "id");
    for (const auto& mine : ours) {
      if (!mine.is_object() || id.empty() || !has_id(mine, id)) continue;
      if (!is_true(mine, "premier_acces")) {
        for (const char* key : {"sel_hex", "pin_hash_hex", "mot_de_passe_hash_hex", "premier_acces"}) {
          if (const auto v = mine.find(key); v != mine.end()) a[key] = *v;
        }
      }
      break;
    }
  }
  return merged;
}

/// An invitation's `statut` only moves forward: active, then reserved, then used or expired;
/// a cancelled one stays cancelled.
int status_rank(std::string_view statut) {
  if (statut == "reservee") return 1;
  if (statut == "consommee" || statut == "expiree") return 2;
  if (statut == "annulee") return 3;
  return 0;
}

/// The owner's invitations with the `statut` the server moved forward and the owner has not
/// pulled yet (the same code for the same collaborator).
Json merge_statuses(const Json& owners, const Json& ours) {
  Json merged = owners;
  for (auto& inv : merged) {
    if (!inv.is_object()) continue;
    const std::string code = text_at(inv, "code");
    const std::string statut = text_at(inv, "statut");
    for (const auto& mine : ours) {
      if (!mine.is_object() || code.empty() || text_at(mine, "code") != code ||
          text_at(mine, "collaborateur_id") != text_at(inv, "collaborateur_id")) {
        continue;
      }
      if (const std::string server = text_at(mine, "statut"); status_rank(server) > status_rank(statut)) inv["statut"] = server;
      break;
    }
  }
  return merged;
}

/// The accounts and invitations of a snapshot. While the server holds changes of its own not
/// yet pulled (a first access, an invitation used), those are laid over the owner's lists, so a
/// revocation or a new invitation made meanwhile on the PC is not undone. A session whose
/// account is gone or inactive is revoked.
void apply_people(WifiState& st, const Json* comptes, const Json* invitations) {
  if (comptes != nullptr && comptes->is_array()) {
    st.comptes = st.comptes_modifies ? merge_first_accesses(*comptes, st.comptes) : *comptes;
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
  if (invitations != nullptr && invitations->is_array()) {
    st.invitations = st.invitations_modifiees ? merge_statuses(*invitations, st.invitations) : *invitations;
  }
}

const Json* member(const Json& snapshot, const char* key) {
  if (!snapshot.is_object()) return nullptr;
  const auto it = snapshot.find(key);
  return it == snapshot.end() ? nullptr : &*it;
}

}  // namespace

namespace {

/// Everything of a snapshot but its tables; notes a change of the structure or the tombstones.
void apply_parts(WifiState& st, const Json& snapshot) {
  if (!snapshot.is_object()) return;
  auto text = [&](const char* key, std::string& field) {
    const auto it = snapshot.find(key);
    if (it != snapshot.end() && it->is_string()) field = it->get<std::string>();
  };
  text("app_nom", st.app_nom);
  text("app_version", st.app_version);
  text("identifiant_paquet", st.identifiant_paquet);
  if (const auto it = snapshot.find("structure"); it != snapshot.end() && it->is_object() && st.structure != *it) {
    st.structure = *it;
    note_structure_changed(st);
  }
  apply_people(st, member(snapshot, "comptes"), member(snapshot, "invitations"));
  if (const auto it = snapshot.find("tombstones"); it != snapshot.end() && it->is_array() && st.tombstones != *it) {
    st.tombstones = *it;
    note_tombstones_changed(st);
  }
}

/// The owner's copy was applied: what a same snapshot or a delta later relies on.
void note_owner_copy_applied(WifiState& st) {
  // Queued changes laid over the tables leave them once pulled: the next push is applied whole.
  st.last_snapshot.generation = st.file_mutations.empty() ? st.generation_donnees : UINT64_MAX;
}

/// The server's tables are the owner's copy's exactly (nothing changed or queued since it was
/// applied, and no queued change was laid over it).
bool tables_are_owner_copy(const WifiState& st) {
  const auto& last = st.last_snapshot;
  return last.generation != UINT64_MAX && last.generation == st.generation_donnees && st.file_mutations.empty();
}

/// One table of a delta has the expected form: {"lignes": [[index, record with a text id]...],
/// "supprimees": [id...], "taille": n}, indexes strictly rising.
bool well_formed_table_delta(const Json& d) {
  if (!d.is_object()) return false;
  const auto rows = d.find("lignes");
  const auto removed = d.find("supprimees");
  const auto size = d.find("taille");
  if (rows == d.end() || !rows->is_array() || removed == d.end() || !removed->is_array() || size == d.end() ||
      !whole_number(*size)) {
    return false;
  }
  for (const auto& id : *removed) {
    if (!id.is_string()) return false;
  }
  std::optional<std::uint64_t> previous;
  for (const auto& row : *rows) {
    if (!row.is_array() || row.size() != 2 || !row[1].is_object() || text_at(row[1], "id").empty()) return false;
    const auto index = whole_number(row[0]);
    if (!index || (previous && *index <= *previous)) return false;
    previous = index;
  }
  return true;
}

/// Patches one table (an array in the page's order) with its delta: the removed ids leave it,
/// then each row, in rising index order, replaces the row with its id found at its index or is
/// inserted there. False when the delta does not fit the table (it was not the one the page
/// had): the table is then left half-patched. `changed` is set when a row moved in or out or
/// differs from the one it replaced.
bool patch_table(Json& table, const Json& delta, bool& changed) {
  auto& rows = table.get_ref<Json::array_t&>();
  const auto& removed = delta["supprimees"];
  if (!removed.empty()) {
    std::set<std::string, std::less<>> ids;
    for (const auto& id : removed) ids.insert(id.get<std::string>());
    const auto before = rows.size();
    rows.erase(std::remove_if(rows.begin(), rows.end(),
                              [&](const Json& r) {
                                const auto it = r.is_object() ? r.find("id") : r.end();
                                return r.is_object() && it != r.end() && it->is_string() && ids.contains(it->get_ref<const std::string&>());
                              }),
               rows.end());
    if (rows.size() != before) changed = true;
  }
  for (const auto& entry : delta["lignes"]) {
    const std::uint64_t index = *whole_number(entry[0]);
    const Json& record = entry[1];
    if (index > rows.size()) return false;
    const auto at = rows.begin() + static_cast<std::ptrdiff_t>(index);
    if (at != rows.end() && has_id(*at, text_at(record, "id"))) {
      if (*at != record) {
        *at = record;
        changed = true;
      }
    } else {
      rows.insert(at, record);
      changed = true;
    }
  }
  return rows.size() == *whole_number(delta["taille"]);
}

/// Makes the server's table `name` what applying the owner's tables whole would make it: the
/// owner's rows, in the owner's order, with the queue laid over them. The server's rows that are
/// equal to the owner's are moved into place rather than copied. True when the table changed.
bool rebuild_table(WifiState& st, const Json& owner_tables, const std::string& name) {
  const auto current_it = st.tables.find(name);
  Json* current = current_it == st.tables.end() ? nullptr : &*current_it;
  Json rebuilt = Json::object();
  bool changed = false;
  if (const auto own = owner_tables.find(name); own != owner_tables.end()) {
    if (own->is_array() && current != nullptr && current->is_array()) {
      auto& old_rows = current->get_ref<Json::array_t&>();
      std::unordered_map<std::string_view, std::size_t> by_id;
      by_id.reserve(old_rows.size());
      for (std::size_t i = 0; i < old_rows.size(); ++i) {
        const Json& r = old_rows[i];
        if (const auto id = r.is_object() ? r.find("id") : r.end(); r.is_object() && id != r.end() && id->is_string()) {
          by_id.emplace(id->get_ref<const std::string&>(), i);
        }
      }
      Json::array_t rows;
      rows.reserve(own->size());
      std::vector<bool> taken(old_rows.size(), false);
      for (const Json& r : *own) {
        const auto id = r.is_object() ? r.find("id") : r.end();
        const auto found = r.is_object() && id != r.end() && id->is_string() ? by_id.find(id->get_ref<const std::string&>()) : by_id.end();
        if (found != by_id.end() && !taken[found->second] && old_rows[found->second] == r) {
          if (found->second != rows.size()) changed = true;
          taken[found->second] = true;
          rows.push_back(std::move(old_rows[found->second]));
        } else {
          changed = true;
          rows.push_back(r);
        }
      }
      if (rows.size() != old_rows.size()) changed = true;
      rebuilt[name] = std::move(rows);
    } else {
      rebuilt[name] = *own;
      changed = true;
    }
  } else if (current != nullptr) {
    changed = true;
  }
  for (const auto& queued : st.file_mutations) {
    if (queued.is_object() && text_at(queued, "table") == name) {
      overlay(rebuilt, queued);
      changed = true;
    }
  }
  if (const auto it = rebuilt.find(name); it != rebuilt.end()) {
    st.tables[name] = std::move(*it);
  } else {
    st.tables.erase(name);
  }
  return changed;
}

}  // namespace

void apply_snapshot(WifiState& st, const Json& snapshot) {
  // The owner pushes its snapshot every two seconds, mostly unchanged: the cached answer texts
  // (and their compressed form) are written again only for the parts that changed.
  apply_parts(st, snapshot);
  if (const auto it = snapshot.find("tables"); it != snapshot.end() && it->is_object()) {
    Json tables = *it;
    for (const auto& queued : st.file_mutations) overlay(tables, queued);
    bool changed = false;
    for (const auto& [name, rows] : tables.items()) {
      if (const auto old = st.tables.find(name); old == st.tables.end() || *old != rows) {
        note_table_changed(st, name);
        changed = true;
      }
    }
    for (const auto& [name, rows] : st.tables.items()) {
      if (!tables.contains(name)) {
        note_table_changed(st, name);
        changed = true;
      }
    }
    if (changed) st.tables = std::move(tables);
    st.tables_touchees = queued_tables(st.file_mutations);
  }
  st.revision = saturating_next(st.revision);
}

void lay_queue_over_tables(WifiState& st) {
  if (st.file_mutations.empty()) return;
  if (!st.tables.is_object()) st.tables = Json::object();
  for (const auto& queued : st.file_mutations) overlay(st.tables, queued);
  st.tables_touchees.merge(queued_tables(st.file_mutations));
  note_data_changed(st);
  st.last_snapshot.generation = UINT64_MAX;
}

void apply_snapshot_text(WifiState& st, Json snapshot, std::string_view text, std::string token) {
  apply_snapshot(st, snapshot);
  auto& last = st.last_snapshot;
  last.text.assign(text);
  last.token = std::move(token);
  last.snapshot = std::move(snapshot);
  note_owner_copy_applied(st);
}

bool apply_same_snapshot(WifiState& st, std::string_view text, std::string token) {
  auto& last = st.last_snapshot;
  if (!tables_are_owner_copy(st) || last.text.empty() || text != last.text) return false;
  // Identity, structure, tables and markers are those of that text already.
  apply_people(st, member(last.snapshot, "comptes"), member(last.snapshot, "invitations"));
  st.revision = saturating_next(st.revision);
  last.token = std::move(token);
  return true;
}

bool apply_kept_snapshot(WifiState& st, std::string_view token) {
  auto& last = st.last_snapshot;
  if (last.token.empty() || last.token != token) return false;
  if (tables_are_owner_copy(st)) {
    apply_people(st, member(last.snapshot, "comptes"), member(last.snapshot, "invitations"));
    st.revision = saturating_next(st.revision);
    return true;
  }
  apply_snapshot(st, last.snapshot);
  note_owner_copy_applied(st);
  return true;
}

DeltaOutcome apply_snapshot_delta(WifiState& st, std::string_view base, const Json& delta, std::string token) {
  auto& last = st.last_snapshot;
  if (!delta.is_object()) return DeltaOutcome::Invalid;
  const auto delta_tables = delta.find("tables");
  if (delta_tables != delta.end()) {
    if (!delta_tables->is_object()) return DeltaOutcome::Invalid;
    for (const auto& [name, d] : delta_tables->items()) {
      if (name.empty() || !well_formed_table_delta(d)) return DeltaOutcome::Invalid;
    }
  }
  if (last.token.empty() || last.token != base || !last.snapshot.is_object()) return DeltaOutcome::UnknownBase;
  const auto owner_tables = last.snapshot.find("tables");
  if (owner_tables == last.snapshot.end() || !owner_tables->is_object()) return DeltaOutcome::UnknownBase;

  // The owner's copy first: a delta that does not fit it leaves no name to build on.
  if (delta_tables != delta.end()) {
    for (const auto& [name, d] : delta_tables->items()) {
      Json& table = (*owner_tables)[name];
      if (table.is_null()) table = Json::array();
      bool ignored = false;
      if (!table.is_array() || !patch_table(table, d, ignored)) {
        last = WifiState::LastSnapshot{};
        return DeltaOutcome::UnknownBase;
      }
    }
  }
  for (const auto& [key, value] : delta.items()) {
    if (key != "tables") last.snapshot[key] = value;
  }

  // Then the server's copy, as the patched snapshot pushed whole would leave it. A table that
  // neither collaborators nor the queue touched since the owner's copy was applied is the owner's
  // exactly: the delta patches it as it patched the owner's. The tables collaborators touched
  // are made again from the owner's (now patched) rows with the queue laid over; the others are
  // left as they are.
  if (st.tables.is_object()) {
    apply_parts(st, last.snapshot);
    if (delta_tables != delta.end()) {
      for (const auto& [name, d] : delta_tables->items()) {
        if (st.tables_touchees.contains(name)) continue;
        Json& table = st.tables[name];
        bool changed = table.is_null();
        if (changed) table = Json::array();
        patch_table(table, d, changed);  // the same rows as the owner's copy: it fits
        if (changed) note_table_changed(st, name);
      }
    }
    for (const auto& name : st.tables_touchees) {
      if (rebuild_table(st, *owner_tables, name)) note_table_changed(st, name);
    }
    st.tables_touchees = queued_tables(st.file_mutations);
    st.revision = saturating_next(st.revision);
  } else {
    apply_snapshot(st, last.snapshot);
  }
  last.text.clear();
  last.token = std::move(token);
  note_owner_copy_applied(st);
  return DeltaOutcome::Applied;
}

Response handle_snapshot_read(const SignedIn& in) {
  WifiState& st = in.st;
  const auto& cache = snapshot_cache(st);
  const std::string compte = to_json_text(public_account(in.account));
  const std::string revision = std::to_string(st.revision);
  if (accepts_gzip(in.req.accept_encoding)) {
    // The account and the revision are written per request; the rest, by far the largest part,
    // is compressed part by part and kept with the parts' texts.
    std::vector<const DeflatePiece*> pieces = gzip_tail(st);
    const DeflatePiece head = deflate_piece("{\"compte\":" + compte + ",\"ok\":true,\"revision\":" + revision, false);
    pieces.insert(pieces.begin(), &head);
    Response r{200, std::string(kTypeJson), gzip_join(pieces)};
    r.content_encoding = "gzip";
    return r;
  }
  std::size_t size = compte.size() + cache.structure.text.size() + cache.tombstones.text.size() + 96;
  for (const auto& [name, part] : cache.tables) size += part.text.size() + 1;
  std::string body;
  body.reserve(size);
  body += "{\"compte\":";
  body += compte;
  body += ",\"ok\":true,\"revision\":";
  body += revision;
  body += ",\"structure\":";
  body += cache.structure.text;
  body += ",\"tables\":{";
  bool first = true;
  for (const auto& [name, part] : cache.tables) {
    if (!first) body += ',';
    body += part.text;
    first = false;
  }
  body += "},\"tombstones\":";
  body += cache.tombstones.text;
  body += '}';
  return Response{200, std::string(kTypeJson), std::move(body)};
}

}  // namespace kalixo::lan
