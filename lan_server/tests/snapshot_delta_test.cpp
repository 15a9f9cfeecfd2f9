// Snapshot deltas from the owner's page: the rows written since the last push, patched into the
// host's copy, must serve phones exactly what the whole snapshot pushed would.
#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "lan_server/limits.hpp"
#include "lan_server/listener.hpp"
#include "test_support.hpp"

namespace kalixo::lan {
namespace {

using testing::HttpAnswer;
using testing::ServerFixture;

/// The owner's page as the host sees it: each module table in key order (the ids here are ASCII,
/// so byte order is the database's), the other parts whole, and what was written since the last
/// push, from which it builds its delta the way the page does.
class Page {
 public:
  explicit Page(const Json& snapshot) {
    for (const auto& [key, value] : snapshot.items()) {
      if (key != "tables") parts_[key] = value;
    }
    for (const auto& [name, rows] : snapshot["tables"].items()) {
      for (const auto& r : rows) tables_[name][r["id"].get<std::string>()] = r;
    }
  }
  void put(const std::string& table, const Json& record) {
    tables_[table][record["id"].get<std::string>()] = record;
    touched_[table].insert(record["id"].get<std::string>());
  }
  void remove(const std::string& table, const std::string& id) {
    tables_[table].erase(id);
    touched_[table].insert(id);
  }
  void set(const std::string& part, const Json& value) {
    parts_[part] = value;
    changed_parts_.insert(part);
  }
  Json snapshot() const {
    Json out = parts_;
    out["tables"] = Json::object();
    for (const auto& [name, rows] : tables_) {
      Json arr = Json::array();
      for (const auto& [id, r] : rows) arr.push_back(r);
      out["tables"][name] = arr;
    }
    return out;
  }
  /// The rows written since the last call (each once, as it now stands, at its index; or its id
  /// when it is gone) and the parts set since.
  Json take_delta() {
    Json out = Json::object();
    for (const auto& part : changed_parts_) out[part] = parts_[part];
    for (const auto& [name, ids] : touched_) {
      const auto& rows = tables_[name];
      Json d = {{"lignes", Json::array()}, {"supprimees", Json::array()}, {"taille", rows.size()}};
      for (const auto& id : ids) {
        const auto it = rows.find(id);
        if (it == rows.end()) {
          d["supprimees"].push_back(id);
        } else {
          d["lignes"].push_back(Json::array({std::distance(rows.begin(), it), it->second}));
        }
      }
      out["tables"][name] = d;
    }
    touched_.clear();
    changed_parts_.clear();
    return out;
  }

 private:
  Json parts_ = Json::object();
  std::map<std::string, std::map<std::string, Json>> tables_;
  std::map<std::string, std::set<std::string>> touched_;
  std::set<std::string> changed_parts_;
};

/// One server of a pair run side by side through the same history.
struct Server : ServerFixture {
  void TestBody() override {}
  HttpAnswer get_gzip(std::string_view path, std::string_view token) {
    return testing::exchange_raw(port_, {"GET " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " +
                                         std::string(token) + "\r\nAccept-Encoding: gzip\r\n\r\n"});
  }
};

struct Write {
  enum Kind { Put, Delete, Part } kind;
  const char* table;  // the part's key for Part
  const char* id;
  Json fields;  // the record's other keys for Put, the part's value for Part
};

struct DeltaCase {
  const char* name;
  std::vector<Write> writes;
};

void PrintTo(const DeltaCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

void apply(Page& page, const std::vector<Write>& writes) {
  for (const auto& w : writes) {
    if (w.kind == Write::Put) {
      Json rec = w.fields.is_object() ? w.fields : Json::object();
      rec["id"] = w.id;
      page.put(w.table, rec);
    } else if (w.kind == Write::Delete) {
      page.remove(w.table, w.id);
    } else {
      page.set(w.table, w.fields);
    }
  }
}

/// Before the owner's delta: nothing from phones, a phone's change written by the owner (the
/// server's rows no longer follow the owner's order), or one still queued on the host; the
/// change made in a table the delta names, or in one the host's copy never had (the owner's
/// writes then name other tables). After the first delta, a phone's change stays queued in a
/// third table while the owner's next delta names others.
enum class Phone { None, Pulled, Queued, PulledElsewhere, QueuedElsewhere };

const char* phone_table(Phone phone) {
  return phone == Phone::PulledElsewhere || phone == Phone::QueuedElsewhere ? "consultations_pediatrie_bebe" : "vaccinations_bebe";
}

class DeltaEqualsFull : public ::testing::TestWithParam<std::tuple<DeltaCase, Phone>> {
 protected:
  void SetUp() override {
    for (Server* s : {&delta_, &full_}) {
      s->SetUp();
      s->start(ServerFixture::standard_snapshot());
      ASSERT_EQ(s->command_json("maj_snapshot_wifi", {{"snapshotJson", page_.snapshot().dump()}, {"jeton", "t1"}})["ok"], true);
      sessions_.push_back(s->sign_in("marie"));
    }
  }
  void TearDown() override {
    delta_.TearDown();
    full_.TearDown();
  }

  /// Both servers answer phones byte for byte the same, plain and compressed, and what they
  /// answer is their copy as it now stands (no part of it kept from before it changed).
  void expect_same_answers(const char* when) {
    const HttpAnswer a = delta_.get("/api/wifi/snapshot", sessions_[0]);
    const HttpAnswer b = full_.get("/api/wifi/snapshot", sessions_[1]);
    ASSERT_EQ(a.status, 200) << when;
    EXPECT_EQ(a.raw, b.raw) << when;
    const HttpAnswer za = delta_.get_gzip("/api/wifi/snapshot", sessions_[0]);
    const HttpAnswer zb = full_.get_gzip("/api/wifi/snapshot", sessions_[1]);
    EXPECT_EQ(za.headers.at("content-encoding"), "gzip") << when;
    EXPECT_EQ(za.raw, zb.raw) << when;
    EXPECT_EQ(testing::gunzip(za.body), a.body) << when;
    EXPECT_TRUE(a.body.ends_with(copy_as_served(delta_))) << when << "\n" << a.body << "\n" << copy_as_served(delta_);
    EXPECT_TRUE(b.body.ends_with(copy_as_served(full_))) << when;
  }
  /// The server's copy written out now, as the snapshot answer ends.
  static std::string copy_as_served(Server& s) {
    std::lock_guard guard(s.runtime_->lock);
    const WifiState& st = s.runtime_->state;
    return ",\"structure\":" + st.structure.dump() + ",\"tables\":" + st.tables.dump() + ",\"tombstones\":" + st.tombstones.dump() + "}";
  }

  /// The same phone's change on both servers; the record as stored.
  Json phone_change(const char* op, const char* table, const char* id, bool pulled) {
    const Json change = {{"op_uuid", op}, {"type", "upsert"}, {"table", table}, {"record", {{"id", id}, {"dose", 1}}}};
    Json stored;
    for (std::size_t i = 0; i < 2; ++i) {
      Server& s = i == 0 ? delta_ : full_;
      const HttpAnswer a = s.post("/api/wifi/mutate", change, sessions_[i]);
      EXPECT_EQ(a.status, 200);
      stored = a.json()["record"];
      if (pulled) {
        EXPECT_EQ(s.command_json("tirer_mutations_wifi")["mutations"].size(), 1u);
      }
    }
    return stored;
  }

  /// The same round on both: the delta on one, the whole text on the other.
  void push(const std::string& base, const std::string& token) {
    const std::string ack_delta =
        delta_.command("maj_snapshot_delta_wifi", {{"base", base}, {"jeton", token}, {"deltaJson", page_.take_delta().dump()}});
    const std::string ack_full = full_.command("maj_snapshot_wifi", {{"snapshotJson", page_.snapshot().dump()}, {"jeton", token}});
    EXPECT_EQ(ack_delta, ack_full);
    EXPECT_EQ(Json::parse(ack_delta, nullptr, false).value("ok", false), true) << ack_delta;
  }

  Server delta_, full_;
  Page page_{ServerFixture::standard_snapshot()};
  std::vector<std::string> sessions_;
};

TEST_P(DeltaEqualsFull, ServedBytesAndRevision) {
  const auto& [c, phone] = GetParam();
  if (phone != Phone::None) {
    const bool pulled = phone == Phone::Pulled || phone == Phone::PulledElsewhere;
    const Json stored = phone_change("o-tel", phone_table(phone), "v10", pulled);
    // The owner writes it: between v1 and v2 on its side, last in the server's copy.
    if (pulled) page_.put(phone_table(phone), stored);
  }
  apply(page_, c.writes);
  push("t1", "t2");
  expect_same_answers("first delta");
  if (phone != Phone::None) phone_change("o-tel-2", "alimentation_bebe", "a5", false);
  // A delta on a copy that came from a delta.
  page_.put("budget_depenses_bebe", {{"id", "b0"}, {"montant", 1}});
  page_.remove("vaccinations_bebe", "v1");
  push("t2", "t3");
  expect_same_answers("second delta");
  // The copy named by the last delta stands for the snapshot again, as its text would.
  EXPECT_EQ(delta_.command("maj_snapshot_wifi", {{"snapshotJson", ""}, {"memeTexteQue", "t3"}}),
            full_.command("maj_snapshot_wifi", {{"snapshotJson", page_.snapshot().dump()}}));
  expect_same_answers("same snapshot again");
}

const Json kStructure = {{"nomOrganisme", "Crèche Les Étoiles"}, {"devise", "FCFA"}};
const Json kTombstones = Json::array({{{"table", "vaccinations_bebe"}, {"id", "v2"}, {"deleted_at", "2026-09-21T00:00:00.000Z"}, {"deleted_by", "Maman"}}});

INSTANTIATE_TEST_SUITE_P(
    MixedWrites, DeltaEqualsFull,
    ::testing::Combine(
        ::testing::Values(
            DeltaCase{"nothing written", {}},
            DeltaCase{"inserted first, between and last",
                      {{Write::Put, "vaccinations_bebe", "v0", {{"nom_vaccin", "premier"}}},
                       {Write::Put, "vaccinations_bebe", "v15", {{"nom_vaccin", "entre"}}},
                       {Write::Put, "vaccinations_bebe", "v3", {{"nom_vaccin", "dernier"}}}}},
            DeltaCase{"updated in place", {{Write::Put, "vaccinations_bebe", "v1", {{"nom_vaccin", "BCG"}, {"version_enregistrement", 4}}}}},
            DeltaCase{"rewritten unchanged", {{Write::Put, "vaccinations_bebe", "v2", {{"nom_vaccin", "Penta 1 + Polio 1 + PCV13 + Rota (6 sem.)"}}}}},
            DeltaCase{"deleted", {{Write::Delete, "vaccinations_bebe", "v2", nullptr}}},
            DeltaCase{"every row of a table deleted",
                      {{Write::Delete, "vaccinations_bebe", "v1", nullptr}, {Write::Delete, "vaccinations_bebe", "v2", nullptr}}},
            DeltaCase{"several tables, one the host never had",
                      {{Write::Put, "budget_depenses_bebe", "b2", {{"montant", 500}}},
                       {Write::Delete, "budget_depenses_bebe", "b1", nullptr},
                       {Write::Put, "alimentation_bebe", "a1", {{"repas", "biberon"}}},
                       {Write::Put, "vaccinations_bebe", "v2", {{"nom_vaccin", "Penta 1"}}}}},
            DeltaCase{"same row twice",
                      {{Write::Put, "vaccinations_bebe", "v5", {{"nom_vaccin", "a"}}},
                       {Write::Put, "vaccinations_bebe", "v5", {{"nom_vaccin", "b"}}},
                       {Write::Put, "vaccinations_bebe", "v1", {{"nom_vaccin", "c"}}},
                       {Write::Delete, "vaccinations_bebe", "v1", nullptr},
                       {Write::Delete, "vaccinations_bebe", "v2", nullptr},
                       {Write::Put, "vaccinations_bebe", "v2", {{"nom_vaccin", "revenu"}}},
                       {Write::Put, "vaccinations_bebe", "v7", {{"nom_vaccin", "aussitot supprime"}}},
                       {Write::Delete, "vaccinations_bebe", "v7", nullptr}}},
            DeltaCase{"structure, markers and a row",
                      {{Write::Part, "structure", nullptr, kStructure},
                       {Write::Part, "tombstones", nullptr, kTombstones},
                       {Write::Delete, "vaccinations_bebe", "v2", nullptr}}}),
        ::testing::Values(Phone::None, Phone::Pulled, Phone::Queued, Phone::PulledElsewhere, Phone::QueuedElsewhere)));

/// One server, pushed the standard snapshot under the token "t1".
class DeltaBase : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    start(standard_snapshot());
    ASSERT_EQ(command_json("maj_snapshot_wifi", {{"snapshotJson", standard_snapshot().dump()}, {"jeton", "t1"}})["ok"], true);
    session_ = sign_in("marie");
  }
  std::string delta(const std::string& base, const Json& d, const std::string& token = "t2") {
    return command("maj_snapshot_delta_wifi", {{"base", base}, {"jeton", token}, {"deltaJson", d.dump()}});
  }
  std::uint64_t revision() { return command_json("etat_serveur_wifi")["revision"].get<std::uint64_t>(); }
  std::string served() { return get("/api/wifi/snapshot", session_).body; }
  std::string full_text_asked() { return R"({"ok":false,"revision":)" + std::to_string(revision()) + R"(,"texte_complet":true})"; }
  static Json table_delta(Json rows, Json removed, Json size) {
    Json d = Json::object();
    d["tables"]["vaccinations_bebe"] = Json{{"lignes", std::move(rows)}, {"supprimees", std::move(removed)}, {"taille", std::move(size)}};
    return d;
  }
  static Json one_row() {
    return table_delta(Json::array({Json::array({0, Json{{"id", "v0"}}})}), Json::array(), 3);
  }
  std::string session_;
};

TEST_F(DeltaBase, UnknownBaseAsksForTheWholeText) {
  const std::string before = served();
  // Another name, and the name of a copy replaced since by a text pushed without one.
  EXPECT_EQ(delta("t0", one_row()), full_text_asked());
  command_json("maj_snapshot_wifi", {{"snapshotJson", standard_snapshot().dump()}});
  const std::string after_unnamed = served();
  EXPECT_EQ(delta("t1", one_row()), full_text_asked());
  EXPECT_EQ(served(), after_unnamed);
  EXPECT_NE(after_unnamed, before);  // only the revision moved, by that push

  // A new start names nothing, even with the same text.
  command_json("maj_snapshot_wifi", {{"snapshotJson", standard_snapshot().dump()}, {"jeton", "t1"}});
  start(standard_snapshot());
  EXPECT_EQ(delta("t1", one_row()), full_text_asked());
}

TEST_F(DeltaBase, AfterARestartTheWholeTextIsAsked) {
  stop();
  join_accept_thread(*runtime_);
  runtime_ = make_wifi_runtime();
  runtime_->now_ms = [this] { return clock_.load(); };
  runtime_->probe_address = [] { return std::string("127.0.0.1"); };
  registry_ = CommandRegistry();
  register_wifi_commands(registry_, runtime_, testing::default_assets());
  EXPECT_EQ(delta("t1", one_row()), full_text_asked());
}

TEST_F(DeltaBase, ADeltaThatDoesNotFitLeavesNoBase) {
  const std::string before = served();
  const std::uint64_t rev = revision();
  struct {
    const char* name;
    Json delta;
  } const misfits[] = {
      {"wrong row count", table_delta(Json::array(), Json::array(), 5)},
      {"index past the end", table_delta(Json::array({Json::array({7, Json{{"id", "v7"}}})}), Json::array(), 3)},
  };
  for (const auto& m : misfits) {
    ASSERT_EQ(command_json("maj_snapshot_wifi", {{"snapshotJson", standard_snapshot().dump()}, {"jeton", "t1"}})["ok"], true);
    const std::string served_now = served();
    EXPECT_EQ(delta("t1", m.delta), full_text_asked()) << m.name;
    EXPECT_EQ(served(), served_now) << m.name;
    // The copy was left half-patched: its name is gone, a well-formed delta asks for the text too.
    EXPECT_EQ(delta("t1", one_row()), full_text_asked()) << m.name;
  }
  EXPECT_EQ(revision(), rev + 2);  // the two pushes only
  EXPECT_NE(served(), before);
}

TEST_F(DeltaBase, MalformedOrOversizedDeltasChangeNothing) {
  const std::string before = served();
  const std::uint64_t rev = revision();
  const std::string invalid_json = "ERREUR: Delta d'instantané invalide : JSON illisible.";
  const std::string invalid_form = "ERREUR: Delta d'instantané invalide : forme inattendue.";
  struct {
    const char* name;
    std::string text;
    std::string answer;
  } const cases[] = {
      {"not JSON", "{\"tables\":", invalid_json},
      {"nested past the depth limit", std::string(limits::kMaxJsonDepth + 1, '[') + std::string(limits::kMaxJsonDepth + 1, ']'), invalid_json},
      {"not an object", "[]", invalid_form},
      {"tables not an object", R"({"tables":[]})", invalid_form},
      {"row without id", table_delta(Json::array({Json::array({0, Json::object()})}), Json::array(), 3).dump(), invalid_form},
      {"indexes not rising",
       table_delta(Json::array({Json::array({1, Json{{"id", "a"}}}), Json::array({1, Json{{"id", "b"}}})}), Json::array(), 4).dump(),
       invalid_form},
      {"negative index", table_delta(Json::array({Json::array({-1, Json{{"id", "a"}}})}), Json::array(), 3).dump(), invalid_form},
      {"removed id not a text", table_delta(Json::array(), Json::array({1}), 2).dump(), invalid_form},
      {"count not a number", table_delta(Json::array(), Json::array(), nullptr).dump(), invalid_form},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(command("maj_snapshot_delta_wifi", {{"base", "t1"}, {"jeton", "t2"}, {"deltaJson", c.text}}), c.answer) << c.name;
  }
  EXPECT_EQ(command("maj_snapshot_delta_wifi", {{"base", ""}, {"jeton", "t2"}, {"deltaJson", "{}"}}),
            "ERREUR: Argument invalide (texte non vide attendu) : base");
  EXPECT_EQ(command("maj_snapshot_delta_wifi", {{"base", "t1"}, {"deltaJson", "{}"}}), "ERREUR: Argument manquant : jeton");
  std::string oversized = one_row().dump();
  oversized.insert(1, R"("bourrage":")" + std::string(limits::kMaxSnapshotDeltaBytes, 'x') + "\",");
  EXPECT_EQ(command("maj_snapshot_delta_wifi", {{"base", "t1"}, {"jeton", "t2"}, {"deltaJson", oversized}}), full_text_asked());
  EXPECT_EQ(revision(), rev);
  EXPECT_EQ(served(), before);
  // The copy is still there to build on.
  EXPECT_EQ(command_json("maj_snapshot_delta_wifi", {{"base", "t1"}, {"jeton", "t2"}, {"deltaJson", one_row().dump()}})["ok"], true);
  EXPECT_EQ(get("/api/wifi/snapshot", session_).json()["tables"]["vaccinations_bebe"][0]["id"], "v0");
}

}  // namespace
}  // namespace kalixo::lan
