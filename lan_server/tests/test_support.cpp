/*
 * Shared helpers for the server tests: raw HTTP over loopback TCP, request builders, an in-memory
 * asset lookup, a gzip reader, a temporary data directory and the ServerFixture. Every request
 * goes as plain bytes through exchange_on, which sends the pieces, then read_answer reads until
 * the server closes and splits the reply into status, lowercased headers and body.
 * ServerFixture::SetUp points LOCALAPPDATA at a fresh temporary directory, builds the runtime with
 * a test clock and a fixed loopback address, and registers the commands. start() then sends the
 * start command on a free port, and TearDown stops the server, joins the accept thread and waits
 * for open connections. Command answers are also checked against canonical() so that they are
 * compact JSON.
 */
#include "test_support.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <random>
#include <thread>

#include "lan_server/listener.hpp"

namespace kalixo::lan::testing {

/// The content of a gzip member (empty and a test failure when it is not one, or has trailing bytes).
std::string gunzip(const std::string& data) {
  z_stream z{};
  // 16 + 15 selects a 15-bit window with zlib's gzip header and trailer decoding.
  EXPECT_EQ(inflateInit2(&z, 16 + 15), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  std::string out;
  char buf[65536];
  int rc = Z_OK;
  // Appends each chunk filled by inflate while it returns Z_OK; the loop ends at Z_STREAM_END or
  // on an error such as truncated or corrupt input.
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  }
  EXPECT_EQ(rc, Z_STREAM_END) << "not a whole gzip member";
  // Inflating stops at the end of the first member, so leftover avail_in shows bytes after it.
  EXPECT_EQ(z.avail_in, 0u) << "bytes after the gzip member";
  inflateEnd(&z);
  return out;
}

namespace fs = std::filesystem;

AssetLookup memory_assets(std::map<std::string, Asset> files) {
  // The map is moved into the lambda, so the lookup owns its files.
  return [files = std::move(files)](std::string_view path) -> std::optional<Asset> {
    std::string p(path);
    while (!p.empty() && p.front() == '/') p.erase(0, 1);
    // Tries the exact path, then with ".html", then "/index.html", and last the root index.html.
    // So "" and any unknown path such as "x" resolve to index.html, and nullopt comes only when
    // index.html is absent.
    for (const std::string& candidate : {p, p + ".html", p + "/index.html", std::string("index.html")}) {
      if (auto it = files.find(candidate); it != files.end()) return it->second;
    }
    return std::nullopt;
  };
}

AssetLookup default_assets() {
  return memory_assets({{"index.html", {kIndexHtml, "text/html; charset=utf-8"}},
                        {"assets/app.js", {"console.log('ok');", "application/javascript; charset=utf-8"}},
                        {"icones/logo.png", {std::string("\x89PNG\r\n\x1a\n\0\x01", 10), "image/png"}}});
}

Json HttpAnswer::json() const {
  // Parsing without exceptions turns an invalid body into a discarded value instead of throwing.
  Json v = Json::parse(body, nullptr, false);
  return v;
}

int connect_from(const char* from, std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in source{};
  source.sin_family = AF_INET;
  ::inet_pton(AF_INET, from, &source.sin_addr);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The 20 s receive time-out bounds read_answer when the server never closes.
  timeval tv{20, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0 ||
      ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

HttpAnswer exchange_raw(std::uint16_t port, const std::vector<std::string>& pieces, std::chrono::milliseconds pause) {
  return exchange_on(connect_from("127.0.0.1", port), pieces, pause);
}

HttpAnswer exchange_on(int fd, const std::vector<std::string>& pieces, std::chrono::milliseconds pause) {
  // A failed connect gives an empty answer with received false.
  if (fd < 0) return {};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    // The pause only comes between pieces, never before the first.
    if (i > 0 && pause.count() > 0) std::this_thread::sleep_for(pause);
    std::size_t done = 0;
    while (done < pieces[i].size()) {
      const ssize_t n = ::send(fd, pieces[i].data() + done, pieces[i].size() - done, MSG_NOSIGNAL);
      // When the server has already closed, send fails; what it wrote before closing is still
      // read.
      if (n <= 0) return read_answer(fd);  // the server closed: what did it say?
      done += static_cast<std::size_t>(n);
    }
  }
  return read_answer(fd);
}

HttpAnswer read_answer(int fd) {
  HttpAnswer out;
  if (fd < 0) return out;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    // Reads until close, error or the receive time-out; the descriptor is closed here, so callers
    // must not use it again.
    if (n <= 0) break;
    out.raw.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  const std::size_t end = out.raw.find("\r\n\r\n");
  // Without a blank line, received stays false, but raw keeps whatever arrived.
  if (end == std::string::npos) return out;
  out.received = true;
  const std::string head = out.raw.substr(0, end);
  out.body = out.raw.substr(end + 4);
  std::size_t line_end = head.find("\r\n");
  const std::string status_line = head.substr(0, line_end);
  // Takes the status from a fixed offset: in "HTTP/1.1 200 OK", characters 9 to 11 are "200".
  out.status = std::atoi(status_line.substr(9, 3).c_str());
  // Walks the header lines after the status line; the last line runs to npos.
  while (line_end != std::string::npos) {
    const std::size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    const std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The value starts two characters after the colon, so "Content-Type: text/plain" gives
    // "text/plain"; names are lowercased and a repeated name keeps its last value.
    out.headers[name] = line.substr(colon + 2);
  }
  return out;
}

std::string http_get(std::string_view path, std::string_view token) {
  std::string r = "GET " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  // An empty token adds no Authorization header.
  if (!token.empty()) r += "Authorization: Bearer " + std::string(token) + "\r\n";
  return r + "\r\n";
}

std::string http_post(std::string_view path, const Json& body, std::string_view token) {
  const std::string text = body.dump();
  std::string r = "POST " + std::string(path) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
  if (!token.empty()) r += "Authorization: Bearer " + std::string(token) + "\r\n";
  // Content-Length counts the bytes of the dumped JSON text.
  r += "Content-Length: " + std::to_string(text.size()) + "\r\n\r\n";
  return r + text;
}

std::uint16_t free_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  // Port 0 lets the system choose; getsockname then reads back the number it picked.
  addr.sin_port = 0;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

TempDir::TempDir() {
  std::random_device rd;
  // The process id plus a random number keeps parallel processes and repeated fixtures in separate
  // directories.
  path = fs::temp_directory_path() / ("lan_server_test_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
  fs::create_directories(path);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path, ec);
}

void ServerFixture::SetUp() {
  ::setenv("LOCALAPPDATA", data_dir_.path.c_str(), 1);
  runtime_ = make_wifi_runtime();
  // Tests move time by changing clock_; the lambda reads it through `this`.
  runtime_->now_ms = [this] { return clock_.load(); };
  // A fixed address keeps the reported URL independent of the machine's network.
  runtime_->probe_address = [] { return std::string("127.0.0.1"); };
  register_wifi_commands(registry_, runtime_, default_assets());
}

void ServerFixture::TearDown() {
  // Stopping first lets the accept thread end, so the join can return; connection threads then get
  // up to 10 s.
  stop();
  join_accept_thread(*runtime_);
  EXPECT_TRUE(wait_connections_done(*runtime_, std::chrono::seconds(10)));
}

std::string ServerFixture::command(std::string_view name, const Json& args) {
  const CommandResult r = registry_.dispatch(name, args);
  // An error becomes text starting with "ERREUR: ", which command_json then fails to parse and
  // reports.
  if (!r.ok) return "ERREUR: " + r.error;
  // String results are returned as they are; any other value is dumped as JSON.
  return r.value.is_string() ? r.value.get<std::string>() : r.value.dump();
}

Json ServerFixture::command_json(std::string_view name, const Json& args) {
  const std::string text = command(name, args);
  Json v = Json::parse(text, nullptr, false);
  EXPECT_FALSE(v.is_discarded()) << text;
  if (!v.is_discarded()) {
    // canonical re-dumps the parsed value, so equal text means the command wrote compact JSON in
    // the order dump produces.
    EXPECT_EQ(canonical(text), text) << "not compact or not key-sorted";
  }
  return v;
}

Json ServerFixture::start(const Json& snapshot) {
  const Json status = command_json("demarrer_serveur_wifi", {{"port", free_port()}, {"snapshotJson", snapshot.dump()}});
  // Falls back to port 0 when the answer has no port.
  port_ = status.value("port", std::uint16_t{0});
  return status;
}

void ServerFixture::stop() {
  if (runtime_) command("arreter_serveur_wifi");
}

HttpAnswer ServerFixture::get(std::string_view path, std::string_view token) {
  return exchange_raw(port_, {http_get(path, token)});
}

HttpAnswer ServerFixture::post(std::string_view path, const Json& body, std::string_view token) {
  return exchange_raw(port_, {http_post(path, body, token)});
}

namespace {
std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

// "Maman" gives "pin-maman"; lowercasing makes any spelling of an identifier give the same hash.
std::string ServerFixture::pin_of(std::string_view identifiant) { return "pin-" + lowered(identifiant); }

std::string ServerFixture::mdp_of(std::string_view identifiant) { return "mdp-" + lowered(identifiant); }

std::string ServerFixture::sign_in(std::string_view identifiant) {
  const HttpAnswer a = post("/api/wifi/login", {{"identifiant", identifiant},
                                                {"pin_hash_hex", pin_of(identifiant)},
                                                {"mot_de_passe_hash_hex", mdp_of(identifiant)},
                                                {"device_label", "Téléphone de test"}});
  EXPECT_EQ(a.status, 200) << a.body;
  // Gives an empty token when the answer is not JSON or has no token.
  return a.json().value("token", std::string());
}

Json ServerFixture::standard_snapshot() {
  // A null role leaves out the role key entirely.
  auto account = [](std::string id, std::string identifiant, Json role, bool actif) {
    Json a = {{"id", id},
              {"identifiant", identifiant},
              {"nom_complet", "Nom de " + identifiant},
              {"actif", actif},
              {"sel_hex", "00112233445566778899aabbccddeeff"},
              {"pin_hash_hex", pin_of(identifiant)},
              {"mot_de_passe_hash_hex", mdp_of(identifiant)},
              {"telephone_whatsapp", "+242060000000"}};
    if (!role.is_null()) a["role"] = role;
    return a;
  };
  Json comptes = Json::array();
  comptes.push_back(account("c-prop", "Maman", "proprietaire", true));
  // The owner account is left with no password hash.
  comptes.back().erase("mot_de_passe_hash_hex");
  comptes.push_back(account("c-gest", "marie", "gestionnaire", true));
  comptes.push_back(account("c-oper", "paul", "operateur", true));
  comptes.push_back(account("c-lect", "lea", "lecteur", true));
  comptes.push_back(account("c-sans", "sansrole", nullptr, true));
  comptes.push_back(account("c-autre", "stagiaire", "stagiaire", true));
  comptes.push_back(account("c-rev", "ancien", "operateur", false));
  Json nouveau = account("c-neuf", "nouveau", "operateur", true);
  nouveau["premier_acces"] = true;
  comptes.push_back(nouveau);

  // 900000 ms is 15 minutes after kStart.
  const std::uint64_t soon = kStart + 900'000;
  // Invitations covering different cases: active, consumed, cancelled, expired before kStart, an
  // unknown collaborator, an inactive account, an expiry of 0, no expiry at all, and an empty
  // collaborator id with an uppercase identifier.
  Json invitations = Json::array({
      {{"code", "111111"}, {"collaborateur_id", "c-oper"}, {"identifiant", "paul"}, {"statut", "active"}, {"expire_le_ms", soon}},
      {{"code", "222222"}, {"collaborateur_id", "c-neuf"}, {"identifiant", "nouveau"}, {"statut", "consommee"}, {"expire_le_ms", soon}},
      {{"code", "333333"}, {"collaborateur_id", "c-oper"}, {"identifiant", "paul"}, {"statut", "annulee"}, {"expire_le_ms", soon}},
      {{"code", "444444"}, {"collaborateur_id", "c-oper"}, {"identifiant", "paul"}, {"statut", "active"}, {"expire_le_ms", kStart - 1}},
      {{"code", "555555"}, {"collaborateur_id", "absent"}, {"identifiant", "personne"}, {"statut", "active"}, {"expire_le_ms", soon}},
      {{"code", "666666"}, {"collaborateur_id", "c-rev"}, {"identifiant", "ancien"}, {"statut", "active"}, {"expire_le_ms", soon}},
      {{"code", "777777"}, {"collaborateur_id", "c-oper"}, {"identifiant", "paul"}, {"statut", "active"}, {"expire_le_ms", 0}},
      {{"code", "888888"}, {"collaborateur_id", "c-oper"}, {"identifiant", "paul"}, {"statut", "active"}},
      {{"code", "999999"}, {"collaborateur_id", "", }, {"identifiant", "MARIE"}, {"statut", "active"}, {"expire_le_ms", soon}},
  });
  Json tables = {
      {"vaccinations_bebe",
       Json::array({{{"id", "v1"}, {"nom_vaccin", "BCG + Polio 0 (Naissance)"}, {"version_enregistrement", 3},
                     {"cree_le", "2026-01-02T08:00:00.000Z"}, {"extra_cle", {{"z", 1}, {"a", 2}}}},
                    {{"id", "v2"}, {"nom_vaccin", "Penta 1 + Polio 1 + PCV13 + Rota (6 sem.)"}}})},
      {"budget_depenses_bebe", Json::array({{{"id", "b1"}, {"montant", 25000}, {"version_enregistrement", 1}}})}};
  Json tombstones = Json::array({{{"table", "alimentation_bebe"}, {"id", "a9"}, {"deleted_at", "2026-01-01T00:00:00.000Z"}, {"deleted_by", "Maman"}}});
  return {{"app_nom", "KALIXO Nidora"},
          {"app_version", "1.0.1"},
          {"identifiant_paquet", "com.kalixo.nidora"},
          {"structure", {{"nomOrganisme", "Crèche Les Lucioles"}, {"devise", "FCFA"}}},
          {"comptes", comptes},
          {"invitations", invitations},
          {"tables", tables},
          {"tombstones", tombstones}};
}

std::string canonical(const std::string& json_text) {
  const Json v = Json::parse(json_text, nullptr, false);
  // Invalid input gives a marker text that cannot equal any valid command answer.
  if (v.is_discarded()) return "<invalid JSON>";
  return v.dump();
}

}  // namespace kalixo::lan::testing
