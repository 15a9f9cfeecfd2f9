// The six control commands and the state file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <vector>

#include "lan_server/text_util.hpp"
#include "test_support.hpp"

namespace kalixo::lan {
namespace {

namespace fs = std::filesystem;
using testing::HttpAnswer;

class Commands : public testing::ServerFixture {
 public:
  std::string token_;

 protected:
  fs::path state_file() const { return data_dir_.path / "KALIXO" / "com.kalixo.nidora" / "wifi_state.json"; }
  Json read_state() const {
    std::ifstream in(state_file());
    return Json::parse(in, nullptr, false);
  }
};

TEST_F(Commands, StatusBeforeAnyStart) {
  EXPECT_EQ(command("etat_serveur_wifi"),
            R"({"actif":false,"ip":"127.0.0.1","port":47820,"revision":1,"sessions":[],"url_base":""})");
  EXPECT_EQ(command("tirer_mutations_wifi"),
            R"({"comptes_maj":null,"invitations_maj":null,"mutations":[],"revision":1,"sessions":[]})");
}

TEST_F(Commands, StartAnswersTheStatus) {
  runtime_->probe_address = [] { return std::string("192.168.1.40"); };
  const std::uint16_t wanted = testing::free_port();
  const std::string status = command("demarrer_serveur_wifi", {{"port", wanted}, {"snapshotJson", standard_snapshot().dump()}});
  port_ = wanted;
  EXPECT_EQ(status, R"({"actif":true,"ip":"192.168.1.40","port":)" + std::to_string(wanted) +
                        R"(,"revision":2,"sessions":[],"url_base":"http://192.168.1.40:)" + std::to_string(wanted) + R"("})");
  EXPECT_EQ(get("/api/wifi/info").status, 200);
  command("arreter_serveur_wifi");
  EXPECT_EQ(command("etat_serveur_wifi"),
            R"({"actif":false,"ip":"192.168.1.40","port":)" + std::to_string(wanted) + R"(,"revision":2,"sessions":[],"url_base":""})");
}

TEST_F(Commands, ArgumentsChecked) {
  const struct {
    const char* name;
    Json args;
  } rows[] = {
      {"demarrer_serveur_wifi", {{"port", 70000}, {"snapshotJson", "{}"}}},
      {"demarrer_serveur_wifi", {{"port", -1}, {"snapshotJson", "{}"}}},
      {"demarrer_serveur_wifi", {{"snapshotJson", "{}"}}},
      {"demarrer_serveur_wifi", {{"port", 0}}},
      {"maj_snapshot_wifi", {{"snapshotJson", 3}}},
      {"revoquer_session_wifi", Json::object()},
  };
  for (const auto& row : rows) EXPECT_TRUE(command(row.name, row.args).starts_with("ERREUR: ")) << row.args;
  EXPECT_FALSE(runtime_->running.load());
}

TEST_F(Commands, StartWithInvalidSnapshotStillStarts) {
  const Json status = command_json("demarrer_serveur_wifi", {{"port", testing::free_port()}, {"snapshotJson", "{pas json"}});
  port_ = status["port"];
  EXPECT_EQ(status["actif"], true);
  EXPECT_EQ(status["revision"], 1);
  EXPECT_EQ(get("/api/wifi/info").json()["app_nom"], "KALIXO");
}

TEST_F(Commands, EverySnapshotRaisesTheRevisionByOne) {
  start(standard_snapshot());
  const char* snapshots[] = {"{}", "[]", R"({"tables":5,"comptes":"x"})", R"({"app_nom":"Nidora"})"};
  std::uint64_t expected = 2;
  for (const char* s : snapshots) {
    ++expected;
    EXPECT_EQ(command("maj_snapshot_wifi", {{"snapshotJson", s}}),
              R"({"ok":true,"revision":)" + std::to_string(expected) + "}") << s;
  }
  // Keys of the wrong type left the fields as they were.
  const std::string token = sign_in("marie");
  EXPECT_EQ(get("/api/wifi/snapshot", token).json()["tables"], standard_snapshot()["tables"]);

  const std::string bad = command("maj_snapshot_wifi", {{"snapshotJson", "{\"app_nom\":"}});
  EXPECT_TRUE(bad.starts_with("ERREUR: Snapshot JSON invalide : ")) << bad;
  EXPECT_EQ(command_json("etat_serveur_wifi")["revision"], expected);
}

TEST_F(Commands, ATokenStandsForTheTextPushedWithIt) {
  start(standard_snapshot());
  const std::string text = standard_snapshot().dump();
  const std::string session = sign_in("marie");
  auto revision = [&] { return command_json("etat_serveur_wifi")["revision"].get<std::uint64_t>(); };
  auto vaccinations = [&] {
    std::vector<std::string> ids;
    const Json read = get("/api/wifi/snapshot", session).json();
    for (const auto& r : read["tables"]["vaccinations_bebe"]) ids.push_back(r["id"]);
    return ids;
  };
  const std::string unknown = "ERREUR: Instantané précédent introuvable : envoyez le texte complet.";

  // Nothing pushed with a token yet.
  EXPECT_EQ(command("maj_snapshot_wifi", {{"snapshotJson", ""}, {"memeTexteQue", "t1"}}), unknown);
  command_json("maj_snapshot_wifi", {{"snapshotJson", text}, {"jeton", "t1"}});
  const std::uint64_t after_full = revision();

  // The token alone moves the revision and puts back a change the owner did not take, as the
  // text itself would.
  const Json change = {{"op_uuid", "o-jeton"}, {"type", "upsert"}, {"table", "vaccinations_bebe"}, {"record", {{"id", "v9"}}}};
  ASSERT_EQ(post("/api/wifi/mutate", change, session).status, 200);
  ASSERT_EQ(command_json("tirer_mutations_wifi")["mutations"].size(), 1u);
  EXPECT_EQ(vaccinations(), (std::vector<std::string>{"v1", "v2", "v9"}));
  const Json ack = command_json("maj_snapshot_wifi", {{"snapshotJson", ""}, {"memeTexteQue", "t1"}});
  EXPECT_EQ(ack["ok"], true);
  EXPECT_EQ(ack["revision"].get<std::uint64_t>(), after_full + 2);  // + the change, + this push
  EXPECT_EQ(vaccinations(), (std::vector<std::string>{"v1", "v2"}));
  EXPECT_EQ(command_json("maj_snapshot_wifi", {{"snapshotJson", ""}, {"memeTexteQue", "t1"}})["revision"].get<std::uint64_t>(),
            after_full + 3);

  // Another token, an empty one, or a later text pushed without a token: refused, nothing moves.
  const std::uint64_t before = revision();
  EXPECT_EQ(command("maj_snapshot_wifi", {{"snapshotJson", ""}, {"memeTexteQue", "t2"}}), unknown);
  EXPECT_EQ(command("maj_snapshot_wifi", {{"snapshotJson", ""}, {"memeTexteQue", ""}}),
            "ERREUR: Argument invalide (texte non vide attendu) : memeTexteQue");
  EXPECT_EQ(revision(), before);
  command_json("maj_snapshot_wifi", {{"snapshotJson", text}});
  EXPECT_EQ(command("maj_snapshot_wifi", {{"snapshotJson", ""}, {"memeTexteQue", "t1"}}), unknown);
}

TEST_F(Commands, SameSnapshotTextAgainGivesWhatAFullApplyGives) {
  start(standard_snapshot());
  const std::string text = standard_snapshot().dump();
  const std::string token = sign_in("marie");
  auto push = [&] { return command_json("maj_snapshot_wifi", {{"snapshotJson", text}})["revision"].get<std::uint64_t>(); };
  auto vaccinations = [&] {
    std::vector<std::string> ids;
    const Json read = get("/api/wifi/snapshot", token).json();
    for (const auto& r : read["tables"]["vaccinations_bebe"]) ids.push_back(r["id"]);
    return ids;
  };
  const std::uint64_t first = push();
  EXPECT_EQ(push(), first + 1);
  EXPECT_EQ(push(), first + 2);

  // A change the owner then refused (never written on its side): the same text puts the
  // server's copy back to the owner's, whether pulled before the push or laid over it first.
  const std::vector<std::string> owner{"v1", "v2"}, with_change{"v1", "v2", "v9"};
  const Json change = {{"op_uuid", "o-refus"}, {"type", "upsert"}, {"table", "vaccinations_bebe"}, {"record", {{"id", "v9"}}}};
  ASSERT_EQ(post("/api/wifi/mutate", change, token).status, 200);
  ASSERT_EQ(command_json("tirer_mutations_wifi")["mutations"].size(), 1u);
  EXPECT_EQ(vaccinations(), with_change);
  push();
  EXPECT_EQ(vaccinations(), owner);

  Json again_change = change;
  again_change["op_uuid"] = "o-refus-2";
  ASSERT_EQ(post("/api/wifi/mutate", again_change, token).status, 200);
  push();
  EXPECT_EQ(vaccinations(), with_change);
  ASSERT_EQ(command_json("tirer_mutations_wifi")["mutations"].size(), 1u);
  push();
  EXPECT_EQ(vaccinations(), owner);
  const std::uint64_t before = push();

  // Accounts changed on the server and pulled but not stored by the owner: the same text
  // gives them back as the owner has them, and a session of an account inactive there ends.
  Json deactivated = standard_snapshot();
  for (auto& a : deactivated["comptes"]) {
    if (a["id"] == "c-gest") a["actif"] = false;
  }
  command("maj_snapshot_wifi", {{"snapshotJson", deactivated.dump()}});
  EXPECT_EQ(get("/api/wifi/snapshot", token).status, 401);
  const std::string again = sign_in("paul");
  EXPECT_EQ(push(), before + 2);
  EXPECT_EQ(get("/api/wifi/snapshot", again).status, 200);
  EXPECT_EQ(get("/api/wifi/snapshot", again).json()["tables"], standard_snapshot()["tables"]);
}

TEST_F(Commands, TwoPullsInARow) {
  start(standard_snapshot());
  const std::string token = sign_in("marie");
  ASSERT_EQ(post("/api/wifi/mutate", {{"op_uuid", "o1"}, {"type", "upsert"}, {"table", "vaccinations_bebe"}, {"record", {{"id", "r"}}}}, token).status, 200);
  ASSERT_EQ(post("/api/wifi/rejoindre", {{"code", "111111"}}).status, 200);
  const Json first = command_json("tirer_mutations_wifi");
  EXPECT_EQ(first["mutations"].size(), 1u);
  EXPECT_TRUE(first["invitations_maj"].is_array());
  EXPECT_TRUE(first["comptes_maj"].is_null());
  EXPECT_EQ(first["revision"], 3);
  EXPECT_EQ(first["sessions"].size(), 1u);
  const Json second = command_json("tirer_mutations_wifi");
  EXPECT_EQ(second["mutations"], Json::array());
  EXPECT_TRUE(second["comptes_maj"].is_null());
  EXPECT_TRUE(second["invitations_maj"].is_null());
  EXPECT_EQ(second["sessions"], first["sessions"]);
}

TEST_F(Commands, RevocationLeavesTheStatus) {
  start(standard_snapshot());
  const std::string a = sign_in("marie");
  const std::string b = sign_in("paul");
  command("revoquer_session_wifi", {{"token", a}});
  const Json sessions = command_json("etat_serveur_wifi")["sessions"];
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0]["token"], b);
  // Written to the file at once, revoked session included.
  const Json saved = read_state();
  ASSERT_TRUE(saved.is_object());
  EXPECT_EQ(saved["sessions"].size(), 2u);
  EXPECT_EQ(saved["sessions"][0]["revoquee"], true);
}

TEST_F(Commands, StateFileIsPrivateAndReplacedWhole) {
  start(standard_snapshot());
  const std::string token = sign_in("marie");
  ASSERT_EQ(post("/api/wifi/mutate", {{"op_uuid", "o1"}, {"type", "delete"}, {"table", "vaccinations_bebe"}, {"id", "r"}}, token).status, 200);

  std::ifstream in(state_file());
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(text.starts_with(R"({"applied_op_uuids":["o1"],"mutations_en_attente":[{"id":"r","op_uuid":"o1","table":"vaccinations_bebe","type":"delete","utilisateur":"marie"}],"revision":3,"sessions":[{"compte_id":"c-gest",)")) << text;
  EXPECT_EQ(testing::canonical(text), text);

  struct stat file_info {}, dir_info {};
  ASSERT_EQ(::stat(state_file().c_str(), &file_info), 0);
  ASSERT_EQ(::stat(state_file().parent_path().c_str(), &dir_info), 0);
  EXPECT_EQ(file_info.st_mode & 0777, 0600u);
  EXPECT_EQ(dir_info.st_mode & 0777, 0700u);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(state_file().parent_path())) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"wifi_state.json"});
}

TEST_F(Commands, StateFileFailureIsSilent) {
  // The data folder is a file: nothing can be written, the server works on.
  std::ofstream(data_dir_.path / "KALIXO") << "pas un dossier";
  start(standard_snapshot());
  const std::string token = sign_in("marie");
  EXPECT_EQ(token.size(), 64u);
  EXPECT_EQ(post("/api/wifi/logout", Json::object(), token).status, 200);
}

// Restart of the application: a new runtime reads the file at its first start.
TEST_F(Commands, RestartRestoresOnlyLiveSessions) {
  const auto live = [&](std::string token, std::string compte, std::uint64_t created) {
    return Json({{"token", token}, {"compte_id", compte}, {"identifiant", "x"}, {"nom_complet", "x"}, {"role", "gestionnaire"},
                 {"device_label", "d"}, {"cree_le_ms", created}, {"derniere_activite_ms", now() - 1000},
                 {"expire_le_ms", created + 86'400'000}, {"revoquee", false}});
  };
  Json revoked = live(std::string(64, '2'), "c-gest", now() - 3'600'000);
  revoked["revoquee"] = true;
  Json no_expiry = live(std::string(64, '5'), "c-gest", now());
  no_expiry.erase("expire_le_ms");
  const Json saved = {
      {"applied_op_uuids", {"op-ancien", 7}},
      {"revision", 40},
      {"sessions",
       {live(std::string(64, '1'), "c-gest", now() - 3'600'000), revoked,
        live(std::string(64, '3'), "c-gest", now() - 25 * 3'600'000ull), live(std::string(64, '4'), "c-disparu", now()),
        no_expiry}}};
  fs::create_directories(state_file().parent_path());
  std::ofstream(state_file()) << saved.dump();

  const Json status = start(standard_snapshot());
  EXPECT_EQ(status["revision"], 40);
  ASSERT_EQ(status["sessions"].size(), 2u);
  EXPECT_EQ(status["sessions"][0]["token"], std::string(64, '1'));
  EXPECT_EQ(status["sessions"][1]["token"], std::string(64, '4'));
  EXPECT_EQ(get("/api/wifi/snapshot", std::string(64, '1')).status, 200);
  for (const auto& [token, erreur] : std::vector<std::pair<std::string, std::string>>{
           {std::string(64, '2'), "Session inconnue ou expirée."},
           {std::string(64, '3'), "Session inconnue ou expirée."},
           {std::string(64, '4'), "Compte collaborateur introuvable."}}) {
    EXPECT_EQ(get("/api/wifi/snapshot", token).json()["erreur"], erreur) << token;
  }
  // The session whose account is gone stays as it was.
  EXPECT_EQ(command_json("etat_serveur_wifi")["sessions"].size(), 2u);
  // Applied operations survive: a replay is idempotent.
  const Json replay = post("/api/wifi/mutate", {{"op_uuid", "op-ancien"}, {"type", "upsert"}, {"table", "vaccinations_bebe"}, {"record", {{"id", "r"}}}},
                           std::string(64, '1')).json();
  EXPECT_EQ(replay, Json({{"idempotent", true}, {"ok", true}, {"revision", 40}}));
}

// Stop and start within one run: the file is re-read, but what the server learnt since its last
// write (a session's later activity, a revocation) is not lost.
TEST_F(Commands, StopAndStartKeepsWhatMemoryKnows) {
  const struct {
    const char* name;
    const char* who;
    std::function<void(Commands&)> before_stop;
    int status;  // of a snapshot read after the new start
    const char* erreur;
  } rows[] = {
      {"used_after_sign_in", "marie",
       [](Commands& t) {
         t.advance(240'000);
         EXPECT_EQ(t.get("/api/wifi/snapshot", t.token_).status, 200);
         t.advance(240'000);
       },
       200, ""},
      // The owner deactivates the account, then the start brings it back: the session that the
      // deactivation ended is not restored.
      {"account_deactivated_by_owner", "paul",
       [](Commands& t) {
         Json snap = standard_snapshot();
         for (auto& a : snap["comptes"]) {
           if (a["id"] == "c-oper") a["actif"] = false;
         }
         t.command("maj_snapshot_wifi", {{"snapshotJson", snap.dump()}});
       },
       401, "Session inconnue ou expirée."},
      {"idle_before_stop", "marie", [](Commands& t) { t.advance(300'001); }, 401,
       "Session expirée après 5 minutes d'inactivité."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    start(standard_snapshot());
    token_ = sign_in(row.who);
    row.before_stop(*this);
    stop();
    const Json status = start(standard_snapshot());
    bool listed = false;
    for (const auto& s : status["sessions"]) listed = listed || s["token"] == token_;
    EXPECT_EQ(listed, row.status == 200);
    const HttpAnswer read = get("/api/wifi/snapshot", token_);
    EXPECT_EQ(read.status, row.status) << read.body;
    if (row.status != 200) {
      EXPECT_EQ(read.json()["erreur"], row.erreur);
    }
    stop();
  }
}

TEST_F(Commands, SmallerSavedRevisionAndBrokenFileIgnored) {
  fs::create_directories(state_file().parent_path());
  const struct {
    std::string content;
    std::uint64_t revision;
  } rows[] = {{R"({"revision":1,"sessions":"x","applied_op_uuids":{}})", 2}, {"{pas du json", 3}, {R"({"revision":-4})", 4}};
  for (const auto& row : rows) {
    std::ofstream(state_file()) << row.content;
    EXPECT_EQ(command_json("demarrer_serveur_wifi", {{"port", testing::free_port()}, {"snapshotJson", "{\"identifiant_paquet\":\"com.kalixo.nidora\"}"}})["revision"],
              row.revision);
  }
}

TEST_F(Commands, PackageIdentifierNamesTheFolder) {
  const struct {
    const char* identifiant;
    const char* folder;
  } rows[] = {{"com.kalixo.nidora", "com.kalixo.nidora"}, {"../..", "_"}, {"..", "com.kalixo.app"}, {"mon paquet/é", "mon paquet__"}};
  for (const auto& row : rows) {
    Json snap = standard_snapshot();
    snap["identifiant_paquet"] = row.identifiant;
    start(snap);
    const std::string token = sign_in("marie");
    post("/api/wifi/logout", Json::object(), token);
    EXPECT_TRUE(fs::exists(data_dir_.path / "KALIXO" / row.folder / "wifi_state.json")) << row.identifiant;
    stop();
  }
}

// --- Accepted changes outlive the host, and the owner's page hands them over in two steps -------

Json upsert_of(const std::string& op, const std::string& id) {
  return {{"op_uuid", op}, {"type", "upsert"}, {"table", "vaccinations_bebe"}, {"record", {{"id", id}, {"nom_vaccin", op}}}};
}

std::vector<std::string> ops_of(const Json& pulled) {
  std::vector<std::string> out;
  for (const auto& m : pulled["mutations"]) out.push_back(m["op_uuid"].get<std::string>());
  return out;
}

// The host is killed (no clean end) right after a collaborator was answered 200: the next start
// of the application hands the change to the owner's page once, and collaborators see it again.
TEST_F(Commands, ChangeAnsweredBeforeTheHostIsKilledIsPulledAfterRestart) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The host: the same server, in a process of its own, until it is killed.
    ::close(ready[0]);
    const CommandResult r = registry_.dispatch(
        "demarrer_serveur_wifi", {{"port", testing::free_port()}, {"snapshotJson", standard_snapshot().dump()}});
    const Json status = r.ok ? Json::parse(r.value.get<std::string>(), nullptr, false) : Json();
    const std::uint16_t port = status.is_object() ? status.value("port", std::uint16_t{0}) : 0;
    if (::write(ready[1], &port, sizeof port) != static_cast<ssize_t>(sizeof port)) ::_exit(1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  // Ends the host on every way out of the test. Only ever a real child's id: kill() with 0 or a
  // negative id would signal whole process groups.
  struct Reaper {
    pid_t pid;
    bool reaped = false;
    ~Reaper() {
      if (reaped || pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{child};
  std::uint16_t host_port = 0;
  ASSERT_EQ(::read(ready[0], &host_port, sizeof host_port), static_cast<ssize_t>(sizeof host_port));
  ::close(ready[0]);
  ASSERT_NE(host_port, 0);

  port_ = host_port;
  const std::string token = sign_in("marie");
  const HttpAnswer accepted = post("/api/wifi/mutate", upsert_of("op-tue", "r-tue"), token);
  ASSERT_EQ(accepted.status, 200) << accepted.body;
  ASSERT_GT(child, 0);
  ASSERT_EQ(::kill(child, SIGKILL), 0);
  int how = 0;
  ASSERT_EQ(::waitpid(child, &how, 0), child);
  reaper.reaped = true;
  ASSERT_TRUE(WIFSIGNALED(how));

  // The application starts again: a fresh server in this process, on the same data folder.
  start(standard_snapshot());
  Json seen;
  const HttpAnswer read = get("/api/wifi/snapshot", token);
  ASSERT_EQ(read.status, 200) << read.body;
  const Json copy = read.json();
  for (const auto& r : copy["tables"]["vaccinations_bebe"]) {
    if (r["id"] == "r-tue") seen = r;
  }
  EXPECT_EQ(seen, accepted.json()["record"]);
  // The phone's replay is answered as already applied, and the owner gets the change once.
  EXPECT_EQ(post("/api/wifi/mutate", upsert_of("op-tue", "r-tue"), token).json()["idempotent"], true);
  const Json pulled = command_json("tirer_mutations_wifi");
  ASSERT_EQ(pulled["mutations"].size(), 1u);
  EXPECT_EQ(pulled["mutations"][0]["record"], accepted.json()["record"]);
  EXPECT_EQ(command_json("tirer_mutations_wifi")["mutations"], Json::array());
  // Handed over: no longer kept, so a later restart does not hand it over again.
  EXPECT_EQ(read_state()["mutations_en_attente"], Json::array());
}

TEST_F(Commands, PullThatKeepsItsBatchUntilAcknowledged) {
  start(standard_snapshot());
  const std::string token = sign_in("marie");
  ASSERT_EQ(post("/api/wifi/mutate", upsert_of("o1", "r1"), token).status, 200);
  ASSERT_EQ(post("/api/wifi/mutate", upsert_of("o2", "r2"), token).status, 200);

  const Json first = command_json("tirer_mutations_wifi", {{"conserver", true}});
  EXPECT_EQ(ops_of(first), (std::vector<std::string>{"o1", "o2"}));
  EXPECT_EQ(first["accuse"], 2);
  // The page reloaded before acknowledging: the same batch again.
  const Json again = command_json("tirer_mutations_wifi", {{"conserver", true}});
  EXPECT_EQ(ops_of(again), ops_of(first));
  EXPECT_EQ(again["accuse"], 2);
  EXPECT_EQ(read_state()["mutations_en_attente"].size(), 2u);

  // A change arrives between the pull and the acknowledgement: it stays queued.
  ASSERT_EQ(post("/api/wifi/mutate", upsert_of("o3", "r3"), token).status, 200);
  // The page wrote only the first change (the second failed for a moment).
  EXPECT_EQ(command_json("acquitter_mutations_wifi", {{"accuse", 1}}), Json({{"en_attente", 2}, {"ok", true}}));
  EXPECT_EQ(read_state()["mutations_en_attente"].size(), 2u);
  const Json next = command_json("tirer_mutations_wifi", {{"conserver", true}});
  EXPECT_EQ(ops_of(next), (std::vector<std::string>{"o2", "o3"}));
  EXPECT_EQ(next["accuse"], 3);
  // An old or repeated mark forgets nothing more; a mark past the end forgets what there is.
  EXPECT_EQ(command_json("acquitter_mutations_wifi", {{"accuse", 1}})["en_attente"], 2);
  EXPECT_EQ(command_json("acquitter_mutations_wifi", {{"accuse", 99}})["en_attente"], 0);
  EXPECT_EQ(read_state()["mutations_en_attente"], Json::array());
  EXPECT_EQ(command_json("tirer_mutations_wifi", {{"conserver", true}})["mutations"], Json::array());

  // Queue positions go on counting after a pull without the argument.
  ASSERT_EQ(post("/api/wifi/mutate", upsert_of("o4", "r4"), token).status, 200);
  EXPECT_EQ(ops_of(command_json("tirer_mutations_wifi")), std::vector<std::string>{"o4"});
  ASSERT_EQ(post("/api/wifi/mutate", upsert_of("o5", "r5"), token).status, 200);
  EXPECT_EQ(command_json("tirer_mutations_wifi", {{"conserver", true}})["accuse"], 5);

  EXPECT_EQ(command("tirer_mutations_wifi", {{"conserver", "oui"}}), "ERREUR: Argument invalide (booléen attendu) : conserver");
  EXPECT_EQ(command("acquitter_mutations_wifi", {{"accuse", -1}}), "ERREUR: Argument hors limites : accuse");
}

TEST_F(Commands, AcknowledgedAccountsAndInvitationsOnlyWhenUnchangedSincePull) {
  start(standard_snapshot());
  ASSERT_EQ(post("/api/wifi/rejoindre", {{"code", "111111"}}).status, 200);
  const Json first = command_json("tirer_mutations_wifi", {{"conserver", true}});
  ASSERT_TRUE(first["invitations_maj"].is_array());
  EXPECT_TRUE(first["comptes_maj"].is_null());
  // Not acknowledged: handed over again.
  EXPECT_TRUE(command_json("tirer_mutations_wifi", {{"conserver", true}})["invitations_maj"].is_array());
  // Another invitation is checked between the pull and the acknowledgement: still to hand over.
  ASSERT_EQ(post("/api/wifi/rejoindre", {{"code", "777777"}}).status, 200);
  command("acquitter_mutations_wifi", {{"accuse", 0}});
  const Json second = command_json("tirer_mutations_wifi", {{"conserver", true}});
  ASSERT_TRUE(second["invitations_maj"].is_array());
  command("acquitter_mutations_wifi", {{"accuse", second["accuse"]}});
  EXPECT_TRUE(command_json("tirer_mutations_wifi", {{"conserver", true}})["invitations_maj"].is_null());
}

// While the server holds a first access the owner has not pulled, the owner's own changes to
// accounts and invitations still reach the server, with the server's changes laid over them.
TEST_F(Commands, OwnersChangesMergedWhileAFirstAccessIsPending) {
  start(standard_snapshot());
  const std::string paul = sign_in("paul");
  const Json first_access = {{"identifiant", "nouveau"}, {"pin_hash_hex", "pin-nouveau"}, {"mot_de_passe_hash_hex", "mdp-nouveau"},
                             {"nouveau_sel_hex", "ffeeddccbbaa99887766554433221100"}, {"nouveau_pin_hash_hex", "pin2"},
                             {"nouveau_mdp_hash_hex", "mdp2"}};
  ASSERT_EQ(post("/api/wifi/login", first_access).status, 200);
  ASSERT_EQ(post("/api/wifi/rejoindre", {{"code", "111111"}}).status, 200);  // reserved
  ASSERT_EQ(post("/api/wifi/rejoindre", {{"code", "777777"}}).status, 200);  // reserved

  // Meanwhile on the PC: paul is revoked, lea becomes a manager, invitation 111111 is validated
  // by hand, 888888 is dropped and a new one is made.
  Json snap = standard_snapshot();
  for (auto& a : snap["comptes"]) {
    if (a["id"] == "c-oper") a["actif"] = false;
    if (a["id"] == "c-lect") a["role"] = "gestionnaire";
  }
  Json invitations = Json::array();
  invitations.push_back({{"code", "123123"}, {"collaborateur_id", "c-lect"}, {"identifiant", "lea"}, {"statut", "active"}});
  for (auto inv : snap["invitations"]) {
    if (inv["code"] == "888888") continue;
    if (inv["code"] == "111111") inv["statut"] = "consommee";
    invitations.push_back(inv);
  }
  snap["invitations"] = invitations;
  command("maj_snapshot_wifi", {{"snapshotJson", snap.dump()}});

  // The revocation holds at once; the first access is kept.
  EXPECT_NE(get("/api/wifi/snapshot", paul).status, 200);
  EXPECT_EQ(post("/api/wifi/login", {{"identifiant", "nouveau"}, {"pin_hash_hex", "pin2"}, {"mot_de_passe_hash_hex", "mdp2"}}).status, 200);
  const Json pulled = command_json("tirer_mutations_wifi");
  Json expected_accounts = snap["comptes"];
  for (auto& a : expected_accounts) {
    if (a["id"] == "c-neuf") {
      a["sel_hex"] = "ffeeddccbbaa99887766554433221100";
      a["pin_hash_hex"] = "pin2";
      a["mot_de_passe_hash_hex"] = "mdp2";
      a["premier_acces"] = false;
    }
  }
  EXPECT_EQ(pulled["comptes_maj"], expected_accounts);
  // The owner's list, with the server's statuses where they moved on (not 111111, which the
  // owner validated by hand meanwhile).
  Json expected_invitations = invitations;
  for (auto& inv : expected_invitations) {
    if (inv["code"] == "777777") inv["statut"] = "reservee";
  }
  EXPECT_EQ(pulled["invitations_maj"], expected_invitations);
}

}  // namespace
}  // namespace kalixo::lan
