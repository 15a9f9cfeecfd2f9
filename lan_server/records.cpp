/*
 * Keeps the server's copy of the records consistent. It checks table names against a fixed list of
 * module tables, matches records and tombstones by their text id and erases them in place. Each
 * note_* call takes the next value of the one shared generation_donnees counter and stores it in
 * the slot for what changed, so a slot holding a larger generation changed more recently than
 * anything stamped before it.
 */
#include "records.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace kalixo::lan {

bool is_module_table(std::string_view table) {
  static constexpr std::array<std::string_view, 5> kTables = {
      "vaccinations_bebe", "croissance_eveil_bebe", "alimentation_bebe", "consultations_pediatrie_bebe", "budget_depenses_bebe"};
  return std::find(kTables.begin(), kTables.end(), table) != kTables.end();
}

bool has_id(const Json& record, std::string_view id) {
  if (!record.is_object()) return false;
  const auto it = record.find("id");
  return it != record.end() && it->is_string() && it->get_ref<const std::string&>() == id;
}

// get_ref throws unless `table` is an array, so callers must check is_array first, as
// accept_delete does.
void remove_records_with_id(Json& table, std::string_view id) {
  auto& arr = table.get_ref<Json::array_t&>();
  arr.erase(std::remove_if(arr.begin(), arr.end(), [&](const Json& r) { return has_id(r, id); }), arr.end());
}

void remove_tombstones(WifiState& st, std::string_view table, std::string_view id) {
  // A tombstones value that is not an array is replaced by an empty one, discarding what it held,
  // so the erase below can take the array by reference.
  if (!st.tombstones.is_array()) st.tombstones = Json::array();
  auto& arr = st.tombstones.get_ref<Json::array_t&>();
  arr.erase(std::remove_if(arr.begin(), arr.end(),
                           [&](const Json& t) {
                             return t.is_object() && text_at(t, "table") == table && has_id(t, id);
                           }),
            arr.end());
}

void note_data_changed(WifiState& st) { st.changes.all = ++st.generation_donnees; }

void note_table_changed(WifiState& st, std::string_view table) {
  const std::uint64_t g = ++st.generation_donnees;
  if (const auto it = st.changes.tables.find(table); it != st.changes.tables.end()) {
    it->second = g;
  } else {
    st.changes.tables.emplace(std::string(table), g);
  }
}

void note_structure_changed(WifiState& st) { st.changes.structure = ++st.generation_donnees; }

void note_tombstones_changed(WifiState& st) { st.changes.tombstones = ++st.generation_donnees; }

// Stops at UINT64_MAX instead of wrapping to 0, so a revision never goes backwards.
std::uint64_t saturating_next(std::uint64_t v) { return v == UINT64_MAX ? v : v + 1; }

}  // namespace kalixo::lan
