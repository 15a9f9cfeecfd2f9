// The event stream and the owner's notice, over real loopback sockets.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "lan_server/events.hpp"
#include "lan_server/limits.hpp"
#include "test_support.hpp"

namespace kalixo::lan {
namespace {

using namespace std::chrono_literals;
using testing::http_get;

/// One open event stream, read as its bytes arrive.
class Stream {
 public:
  Stream(std::uint16_t port, const std::string& request, const char* from = "127.0.0.1")
      : fd_(testing::connect_from(from, port)) {
    if (fd_ >= 0) ::send(fd_, request.data(), request.size(), MSG_NOSIGNAL);
  }
  ~Stream() { close(); }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  /// Reads until `text` appears after what earlier calls consumed; true when it did in time.
  /// What came before it and the text itself are consumed.
  bool wait_for(const std::string& text, std::chrono::milliseconds limit = 3s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
      if (const std::size_t at = data_.find(text); at != std::string::npos) {
        data_.erase(0, at + text.size());
        return true;
      }
      if (!read_some(until)) return false;
    }
  }

  /// Reads until the server closes (true) or the limit passes (false).
  bool wait_closed(std::chrono::milliseconds limit = 3s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (read_some(until)) {
    }
    return closed_;
  }

  /// What arrived and is not consumed yet, after reading for `span`.
  std::string pending_after(std::chrono::milliseconds span) {
    const auto until = std::chrono::steady_clock::now() + span;
    while (read_some(until)) {
    }
    return data_;
  }

  const std::string& data() const { return data_; }

 private:
  bool read_some(std::chrono::steady_clock::time_point until) {
    if (fd_ < 0 || closed_) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buf[4096];
    const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    data_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
  bool closed_ = false;
  std::string data_;
};

std::string stream_request(const std::string& token) {
  return "GET /api/wifi/evenements HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\nAuthorization: Bearer " +
         token + "\r\n\r\n";
}

std::string revision_event(std::uint64_t revision) {
  return "event: revision\ndata: " + std::to_string(revision) + "\n\n";
}

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 3s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

class Events : public testing::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    // Long checks: an event that arrives in time was sent because the change woke the stream.
    runtime_->events.timing = {.keep_alive = 60s, .check = 30s};
    start(standard_snapshot());
    token_ = sign_in("marie");
  }
  std::uint64_t revision() {
    std::lock_guard guard(runtime_->lock);
    return runtime_->state.revision;
  }
  Json upsert(const std::string& op, const std::string& nom) {
    return {{"op_uuid", op}, {"type", "upsert"}, {"table", "vaccinations_bebe"}, {"record", {{"id", "ev-" + op}, {"nom_vaccin", nom}}}};
  }
  std::string token_;
};

TEST_F(Events, RevisionAtOnceThenEachTimeTheDataMoves) {
  Stream s(port_, stream_request(token_));
  ASSERT_TRUE(s.wait_for("HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n"))
      << s.data();
  ASSERT_TRUE(s.wait_for(revision_event(revision()))) << s.data();

  // A collaborator's accepted change.
  const auto t0 = std::chrono::steady_clock::now();
  ASSERT_EQ(post("/api/wifi/mutate", upsert("op-1", "BCG"), token_).status, 200);
  ASSERT_TRUE(s.wait_for(revision_event(revision()), 1s)) << s.data();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);

  // The owner's push that changes the data.
  Json snap = standard_snapshot();
  snap["tables"]["vaccinations_bebe"].push_back({{"id", "du-pc"}, {"nom_vaccin", "Polio"}});
  const std::string text = snap.dump();
  ASSERT_EQ(command_json("maj_snapshot_wifi", {{"snapshotJson", text}})["ok"], true);
  ASSERT_TRUE(s.wait_for(revision_event(revision()), 1s)) << s.data();

  // The same text again moves the revision but not the data: the phones have nothing to read.
  const std::uint64_t before = revision();
  ASSERT_EQ(command_json("maj_snapshot_wifi", {{"snapshotJson", text}})["ok"], true);
  EXPECT_GT(revision(), before);
  EXPECT_EQ(s.pending_after(300ms), "");

  // A refused change moves nothing either.
  Json sans_table = upsert("op-2", "x");
  sans_table["table"] = "";
  EXPECT_NE(post("/api/wifi/mutate", sans_table, token_).status, 200);
  EXPECT_EQ(s.pending_after(300ms), "");
}

TEST_F(Events, TokenInTheQueryAndRefusalsAtTheStartAreThoseOfTheSnapshot) {
  Stream by_query(port_, "GET /api/wifi/evenements?jeton=" + token_ + " HTTP/1.1\r\n\r\n");
  EXPECT_TRUE(by_query.wait_for(revision_event(revision()))) << by_query.data();

  struct Row {
    const char* name;
    std::string token;
  };
  for (const Row& row : {Row{"none", ""}, Row{"unknown", std::string(64, 'a')}}) {
    const testing::HttpAnswer stream = testing::exchange_raw(port_, {stream_request(row.token)});
    const testing::HttpAnswer snapshot = get("/api/wifi/snapshot", row.token);
    EXPECT_EQ(stream.status, 401) << row.name;
    EXPECT_EQ(stream.body, snapshot.body) << row.name;
    EXPECT_EQ(stream.headers.at("content-type"), "application/json; charset=utf-8") << row.name;
  }
}

TEST_F(Events, KeepAliveCommentsOutliveTheWholeRequestDeadline) {
  EXPECT_EQ(limits::kStreamKeepAlive, 15s);
  runtime_->events.timing = {.keep_alive = 150ms, .check = 50ms};
  runtime_->request_deadline = 300ms;
  Stream s(port_, stream_request(token_));
  ASSERT_TRUE(s.wait_for(revision_event(revision())));
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(s.wait_for(": maintien\n\n", 1s)) << i;
  EXPECT_GE(std::chrono::steady_clock::now() - t0, 1000ms);  // 8 × 150 ms: well past the deadline
  EXPECT_EQ(s.pending_after(0ms).find("event:"), std::string::npos);
}

struct EndCase {
  const char* name;
  std::function<void(testing::ServerFixture&, const std::string& token)> act;
  const char* erreur;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

class SessionEnds : public Events, public ::testing::WithParamInterface<EndCase> {};

TEST_P(SessionEnds, TheStreamSaysWhyThenCloses) {
  runtime_->events.timing = {.keep_alive = 60s, .check = 50ms};
  Stream s(port_, stream_request(token_));
  ASSERT_TRUE(s.wait_for(revision_event(revision())));
  GetParam().act(*this, token_);
  const Json reason = {{"erreur", GetParam().erreur}, {"ok", false}};
  ASSERT_TRUE(s.wait_for("event: fin\ndata: " + reason.dump() + "\n\n")) << s.data();
  EXPECT_TRUE(s.wait_closed());
  EXPECT_EQ(s.data(), "");
  // The same reason as any later request with that token.
  EXPECT_EQ(get("/api/wifi/snapshot", token_).status, 401);
}

const EndCase kEndCases[] = {
    {"revoked_by_the_owner",
     [](testing::ServerFixture& f, const std::string& token) { f.command("revoquer_session_wifi", {{"token", token}}); },
     "Session révoquée par le Propriétaire."},
    {"account_revoked",
     [](testing::ServerFixture& f, const std::string&) {
       Json snap = testing::ServerFixture::standard_snapshot();
       for (auto& c : snap["comptes"]) {
         if (c["identifiant"] == "marie") c["actif"] = false;
       }
       f.command("maj_snapshot_wifi", {{"snapshotJson", snap.dump()}});
     },
     // The push itself revokes the sessions of an account it deactivates.
     "Session révoquée par le Propriétaire."},
    {"past_its_day", [](testing::ServerFixture& f, const std::string&) { f.advance(limits::kSessionLifetimeMs + 1); },
     "Session expirée (durée maximale de 24 heures atteinte)."},
    // The stream itself does not keep the session alive: only the page's requests do.
    {"idle", [](testing::ServerFixture& f, const std::string&) { f.advance(limits::kSessionIdleMs + 1); },
     "Session expirée après 5 minutes d'inactivité."},
};

INSTANTIATE_TEST_SUITE_P(Cases, SessionEnds, ::testing::ValuesIn(kEndCases),
                         [](const ::testing::TestParamInfo<EndCase>& i) { return std::string(i.param.name); });

TEST_F(Events, StreamsHoldConnectionSlotsAndAreBoundedPerAddress) {
  EXPECT_EQ(limits::kMaxEventStreams, 32);
  EXPECT_EQ(limits::kMaxEventStreamsPerAddress, 4);
  runtime_->events.timing = {.keep_alive = 60s, .check = 50ms};
  std::vector<std::unique_ptr<Stream>> open;
  for (int i = 0; i < limits::kMaxEventStreamsPerAddress; ++i) {
    open.push_back(std::make_unique<Stream>(port_, stream_request(token_), "127.0.0.2"));
    ASSERT_TRUE(open.back()->wait_for(revision_event(revision()))) << i;
  }
  EXPECT_EQ(runtime_->connections.from("127.0.0.2"), limits::kMaxEventStreamsPerAddress);
  EXPECT_EQ(runtime_->events.streams.from("127.0.0.2"), limits::kMaxEventStreamsPerAddress);

  // One more from that address is refused; requests from it and streams from another are served.
  const testing::HttpAnswer refused = testing::exchange_on(testing::connect_from("127.0.0.2", port_), {stream_request(token_)});
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.json()["erreur"], "Trop de flux d'événements ouverts depuis cet appareil.");
  EXPECT_EQ(testing::exchange_on(testing::connect_from("127.0.0.2", port_), {http_get("/api/wifi/info")}).status, 200);
  Stream other(port_, stream_request(token_), "127.0.0.3");
  EXPECT_TRUE(other.wait_for(revision_event(revision())));

  // A page that goes away gives both slots back.
  for (auto& s : open) s->close();
  other.close();
  EXPECT_TRUE(eventually([&] { return runtime_->connections.total() == 0 && runtime_->events.streams.total() == 0; }));
}

TEST_F(Events, AStopEndsTheStreams) {
  Stream s(port_, stream_request(token_));
  ASSERT_TRUE(s.wait_for(revision_event(revision())));
  const auto t0 = std::chrono::steady_clock::now();
  stop();
  EXPECT_TRUE(s.wait_closed(2s));
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);  // woken by the stop, not by the 30 s check
}

TEST_F(Events, TheOwnerHearsOfCollaboratorsChanges) {
  std::atomic<int> notices{0};
  runtime_->events.set_owner_notice([&notices] { ++notices; });

  // Reading changes nothing.
  ASSERT_EQ(get("/api/wifi/snapshot", token_).status, 200);
  ASSERT_EQ(get("/api/wifi/info").status, 200);
  EXPECT_EQ(notices.load(), 0);

  ASSERT_EQ(post("/api/wifi/mutate", upsert("op-1", "BCG"), token_).status, 200);
  EXPECT_EQ(notices.load(), 1);
  // The same change again (replayed by the phone) is not news.
  ASSERT_EQ(post("/api/wifi/mutate", upsert("op-1", "BCG"), token_).status, 200);
  EXPECT_EQ(notices.load(), 1);

  // A first access changes the account the owner keeps; a refused one changes nothing.
  Json login = {{"identifiant", "nouveau"}, {"pin_hash_hex", pin_of("nouveau")}, {"mot_de_passe_hash_hex", mdp_of("nouveau")}};
  ASSERT_EQ(post("/api/wifi/login", login).status, 400);
  EXPECT_EQ(notices.load(), 1);
  login["nouveau_sel_hex"] = "00112233";
  login["nouveau_pin_hash_hex"] = "pin-nouveau-2";
  login["nouveau_mdp_hash_hex"] = "mdp-nouveau-2";
  ASSERT_EQ(post("/api/wifi/login", login).status, 200);
  {
    std::lock_guard guard(runtime_->lock);
    ASSERT_TRUE(runtime_->state.comptes_modifies);
  }
  EXPECT_EQ(notices.load(), 2);
}

}  // namespace
}  // namespace kalixo::lan
