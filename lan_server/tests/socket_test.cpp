// The server over real loopback sockets: reading in pieces, time-outs, limits, ports, stop.
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/file.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>
#include <stdexcept>
#include <thread>

#include "lan_server/limits.hpp"
#include "lan_server/listener.hpp"
#include "test_support.hpp"

namespace kalixo::lan {
namespace {

using namespace std::chrono_literals;
using testing::exchange_raw;
using testing::http_get;
using testing::http_post;
using testing::HttpAnswer;

class Socket : public testing::ServerFixture {};

// Compares the whole raw answer byte for byte, so the header order, every CRLF and the
// Content-Length must all match; body.size() counts bytes, not characters.
TEST_F(Socket, AnswerIsExactlyTheAgreedBytes) {
  start(standard_snapshot());
  const HttpAnswer a = get("/api/wifi/info");
  const std::string body =
      R"({"app_nom":"KALIXO Nidora","app_version":"1.0.1","mode_principal":true,"revision":2,"structure_nom":"Crèche Les Lucioles"})";
  EXPECT_EQ(a.raw, "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body);
}

// One way of splitting a request into separately sent pieces, with the status expected; the name
// also becomes the test name.
struct PiecesCase {
  const char* name;
  std::vector<std::string> pieces;
  int status;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const PiecesCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

class SocketPieces : public testing::ServerFixture, public ::testing::WithParamInterface<PiecesCase> {};

// exchange_raw sleeps 40 ms between pieces, so pieces tend to reach the server in separate reads
// and the server must join them.
TEST_P(SocketPieces, ReadsARequestSentInPieces) {
  start(standard_snapshot());
  const HttpAnswer a = exchange_raw(port_, GetParam().pieces, 40ms);
  ASSERT_TRUE(a.received);
  EXPECT_EQ(a.status, GetParam().status) << a.body;
}

// Matches the standard snapshot's account "marie", whose hashes pin_of and mdp_of give as
// "pin-marie" and "mdp-marie".
const std::string kLogin = R"({"identifiant":"marie","pin_hash_hex":"pin-marie","mot_de_passe_hash_hex":"mdp-marie"})";

// The pieces split the head mid-word and mid-CRLF, and send the body after the head.
// Content-Length appears with a plus sign, with trailing letters and with a minus sign; the last
// two expect 401 because the body is not read as the login JSON.
const PiecesCase kPiecesCases[] = {
    {"head_in_small_packets", {"GE", "T /api/wi", "fi/info HTTP/1.1\r", "\nHost: 127.0.0.1\r\n", "\r", "\n"}, 200},
    {"body_after_head", {"POST /api/wifi/login HTTP/1.1\r\nContent-Length: " + std::to_string(kLogin.size()) + "\r\n\r\n",
                         kLogin.substr(0, 10), kLogin.substr(10)}, 200},
    {"content_length_with_plus_sign", {"POST /api/wifi/login HTTP/1.1\r\nContent-Length: +" + std::to_string(kLogin.size()) +
                                       "\r\n\r\n" + kLogin}, 200},
    // Content-Length read as 0: the body is ignored, the sign-in finds no identifier.
    {"content_length_with_letters", {"POST /api/wifi/login HTTP/1.1\r\nContent-Length: " + std::to_string(kLogin.size()) +
                                     "x\r\n\r\n" + kLogin}, 401},
    {"negative_content_length", {"POST /api/wifi/login HTTP/1.1\r\nContent-Length: -5\r\n\r\n" + kLogin}, 401},
};

// Each case name becomes the test name, so names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(Cases, SocketPieces, ::testing::ValuesIn(kPiecesCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST_F(Socket, ClosesWithoutAnswerOnBrokenRequests) {
  start(standard_snapshot());
  // The 70000-byte header line never reaches a blank line, so the server has to give up on size
  // alone.
  const std::vector<std::string> cases[] = {
      {"GET\r\n\r\n"},                                            // one word
      {"GET / HTTP/1.1\r\nX: " + std::string(70'000, 'a')},       // head past its limit
  };
  for (const auto& pieces : cases) {
    const HttpAnswer a = exchange_raw(port_, pieces);
    EXPECT_FALSE(a.received);
    EXPECT_EQ(a.raw, "");
  }
}

// The one real time-out: a head that never ends is closed after 5 seconds of silence.
TEST_F(Socket, SilentPeerClosedAfterTimeout) {
  start(standard_snapshot());
  const auto t0 = std::chrono::steady_clock::now();
  // The head has no closing blank line, so the server keeps waiting for more until its read
  // time-out.
  const HttpAnswer a = exchange_raw(port_, {"GET / HTTP/1.1\r\nHost: x\r\n"});
  const auto waited = std::chrono::steady_clock::now() - t0;
  EXPECT_FALSE(a.received);
  // 100 ms of slack below the time-out allows for clock rounding; 3 s above it allows for a loaded
  // machine.
  EXPECT_GE(waited, limits::kSocketTimeout - 100ms);
  EXPECT_LT(waited, limits::kSocketTimeout + 3s);
}

// After the answer the server drains what the peer still sends for a short while only: a peer
// that keeps trickling bytes does not hold the connection thread.
TEST_F(Socket, TricklingPeerDoesNotHoldTheThreadAfterTheAnswer) {
  start(standard_snapshot());
  // Uses a raw socket rather than exchange_raw because the test must keep writing on the same
  // connection after the answer.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port_);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
  const std::string request = http_get("/api/wifi/info");
  ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  std::string answer;
  char buf[4096];
  // recv returns 0 once the server has shut its sending side; our side stays open, so sending can
  // go on.
  for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
  ASSERT_TRUE(answer.starts_with("HTTP/1.1 200 OK\r\n")) << answer;

  std::atomic<bool> done{false};
  // Sends one byte every 50 ms for at most 3 s, stopping early when done is set or when send fails
  // because the server closed.
  std::thread trickle([&] {
    const auto until = std::chrono::steady_clock::now() + 3s;
    while (!done.load() && std::chrono::steady_clock::now() < until) {
      if (::send(fd, "x", 1, MSG_NOSIGNAL) != 1) break;
      std::this_thread::sleep_for(50ms);
    }
  });
  // The server must finish this connection within 1.5 s even though bytes keep arriving; done then
  // stops the trickle early.
  EXPECT_TRUE(wait_connections_done(*runtime_, 1500ms));
  done.store(true);
  trickle.join();
  ::close(fd);
}

// A body larger than 4 MiB is cut: the change's JSON loses its end and reads as an empty object.
TEST_F(Socket, BodyCutAtFourMebibytes) {
  start(standard_snapshot());
  const std::string token = sign_in("marie");
  // Builds a change of exactly `total` bytes: the opening text, then 'x' padding, then the three
  // closing characters "}}. n keeps each op_uuid distinct.
  auto change_with_padding = [](std::size_t total, int n) {
    const std::string open = R"({"op_uuid":"op-gros-)" + std::to_string(n) +
                             R"(","table":"vaccinations_bebe","type":"upsert","record":{"id":"vgros","pad":")";
    return open + std::string(total - open.size() - 3, 'x') + "\"}}";
  };
  const struct {
    std::size_t size;
    int status;
  } rows[] = {{limits::kMaxBodyBytes, 200}, {limits::kMaxBodyBytes + 2, 400}};
  int n = 0;
  for (const auto& row : rows) {
    const std::string body = change_with_padding(row.size, n++);
    ASSERT_EQ(body.size(), row.size);
    const HttpAnswer a = exchange_raw(port_, {"POST /api/wifi/mutate HTTP/1.1\r\nAuthorization: Bearer " + token +
                                                  "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n",
                                              body});
    ASSERT_TRUE(a.received) << row.size;
    EXPECT_EQ(a.status, row.status) << row.size << " " << a.body;
  }
}

// --- Connection limits --------------------------------------------------------------------------

/// Connections from `from` that each sent the start of a head and then keep silent.
std::vector<int> slow_connections(const char* from, std::uint16_t port, int count) {
  // The 16 bytes sent are only a request line with no blank line, so each connection stays open
  // waiting for the rest of its head. The loop stops at the first failed connect, so callers check
  // the count returned.
  std::vector<int> fds;
  for (int i = 0; i < count; ++i) {
    const int fd = testing::connect_from(from, port);
    if (fd < 0) break;
    ::send(fd, "GET / HTTP/1.1\r\n", 16, MSG_NOSIGNAL);
    fds.push_back(fd);
  }
  return fds;
}

/// Keeps slow connections from falling silent: one more byte of their head on each, every 500 ms.
class Trickle {
 public:
  // The lambda copies fds, so the caller's vector may change later. stop_ is declared before
  // thread_, so it is set up before the thread starts reading it.
  explicit Trickle(const std::vector<int>& fds)
      : thread_([this, fds] {
          while (!stop_.load()) {
            for (int fd : fds) ::send(fd, "a", 1, MSG_NOSIGNAL);
            // The 500 ms wait is taken in 10 ms steps, so a stop takes effect within about 10 ms.
            for (int i = 0; i < 50 && !stop_.load(); ++i) std::this_thread::sleep_for(10ms);
          }
        }) {}
  // Tests reset the Trickle before closing the descriptors, so no byte goes to a closed or reused
  // descriptor.
  ~Trickle() {
    stop_.store(true);
    thread_.join();
  }
  Trickle(const Trickle&) = delete;
  Trickle& operator=(const Trickle&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Checks the condition at least once, then every 5 ms; returns false once `limit` has passed
// without it holding.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5s) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// The other tests rely on these values: four addresses with 16 connections each make exactly 64.
TEST_F(Socket, ConnectionLimitsAreSixtyFourInAllAndSixteenPerAddress) {
  EXPECT_EQ(limits::kMaxConnections, 64);
  EXPECT_EQ(limits::kMaxConnectionsPerAddress, 16);
}

TEST_F(Socket, AnotherAddressIsServedWhileOneHoldsAllItsSlots) {
  start(standard_snapshot());
  std::vector<int> slow = slow_connections("127.0.0.2", port_, limits::kMaxConnectionsPerAddress);
  ASSERT_EQ(slow.size(), static_cast<std::size_t>(limits::kMaxConnectionsPerAddress));
  // optional lets the test stop the trickle at a chosen point, before the sockets are closed.
  std::optional<Trickle> trickle(std::in_place, slow);
  // connect succeeds before the server accepts, so the test waits until the server has counted all
  // 16.
  ASSERT_TRUE(eventually([&] { return runtime_->connections.from("127.0.0.2") == limits::kMaxConnectionsPerAddress; }));

  // One more from the same address is closed at once, unanswered.
  const auto t0 = std::chrono::steady_clock::now();
  const HttpAnswer refused = testing::exchange_on(testing::connect_from("127.0.0.2", port_), {http_get("/api/wifi/info")});
  EXPECT_FALSE(refused.received);
  // Under 2 s shows the connection was closed at once, not after the 5 s read time-out.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 2s);
  // The family's phone is served meanwhile, several times over.
  for (int i = 0; i < 3; ++i) {
    const HttpAnswer phone = get("/api/wifi/info");
    ASSERT_TRUE(phone.received);
    EXPECT_EQ(phone.status, 200);
  }
  trickle.reset();
  for (int fd : slow) ::close(fd);
  ASSERT_TRUE(eventually([&] { return runtime_->connections.total() == 0; }));
  EXPECT_EQ(testing::exchange_on(testing::connect_from("127.0.0.2", port_), {http_get("/api/wifi/info")}).status, 200);
}

TEST_F(Socket, NoMoreThanSixtyFourConnectionsAtOnce) {
  start(standard_snapshot());
  std::vector<int> slow;
  // Four source addresses with 16 each reach the total of 64 without hitting the per-address
  // limit.
  for (const char* from : {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"}) {
    const std::vector<int> fds = slow_connections(from, port_, limits::kMaxConnectionsPerAddress);
    slow.insert(slow.end(), fds.begin(), fds.end());
  }
  ASSERT_EQ(slow.size(), static_cast<std::size_t>(limits::kMaxConnections));
  std::optional<Trickle> trickle(std::in_place, slow);
  ASSERT_TRUE(eventually([&] { return runtime_->connections.total() == limits::kMaxConnections; }));
  EXPECT_FALSE(get("/api/wifi/info").received);
  trickle.reset();
  ::close(slow.back());
  slow.pop_back();
  ASSERT_TRUE(eventually([&] { return runtime_->connections.total() < limits::kMaxConnections; }));
  EXPECT_EQ(get("/api/wifi/info").status, 200);
  for (int fd : slow) ::close(fd);
}

// A peer that never goes silent for the read time-out but never finishes either is closed when
// the whole-request time runs out (shortened here; the production value is checked too).
TEST_F(Socket, WholeRequestMustArriveInTime) {
  // Checks the production value first, then shortens the deadline on runtime_ before start so the
  // server uses 1.5 s.
  EXPECT_EQ(limits::kRequestDeadline, 15s);
  EXPECT_EQ(runtime_->request_deadline, limits::kRequestDeadline);
  runtime_->request_deadline = 1500ms;
  start(standard_snapshot());

  const std::string body = R"({"identifiant":"marie","pin_hash_hex":"pin-marie","mot_de_passe_hash_hex":"mdp-marie"})";
  const std::string head = "POST /api/wifi/login HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  // Splits text into one-byte pieces. The head row is 81 bytes; at 100 ms apart that takes about 8
  // s. Each gap stays far below the read time-out, so only the 1.5 s deadline can close it.
  auto bytes_of = [](const std::string& text) {
    std::vector<std::string> out;
    for (char c : text) out.emplace_back(1, c);
    return out;
  };
  struct Row {
    const char* name;
    std::vector<std::string> pieces;
    std::chrono::milliseconds pause;
    bool answered;
  };
  const Row rows[] = {
      {"head_trickled_past_the_deadline", bytes_of("GET /api/wifi/info HTTP/1.1\r\nX-Lent: " + std::string(40, 'a') + "\r\n\r\n"),
       100ms, false},
      {"body_trickled_past_the_deadline", [&] {
         std::vector<std::string> p{head};
         for (auto& b : bytes_of(body)) p.push_back(b);
         return p;
       }(), 100ms, false},
      {"slow_but_in_time", {head, body.substr(0, 20), body.substr(20)}, 300ms, true},
  };
  for (const Row& row : rows) {
    const auto t0 = std::chrono::steady_clock::now();
    const HttpAnswer a = exchange_raw(port_, row.pieces, row.pause);
    EXPECT_EQ(a.received, row.answered) << row.name << " " << a.raw;
    if (row.answered) {
      EXPECT_EQ(a.status, 200) << row.name;
    } else {
      // Without the deadline the bytes would keep coming for about 8 s; 6 s leaves room above 1.5
      // s for a loaded machine.
      EXPECT_LT(std::chrono::steady_clock::now() - t0, 6s) << row.name;
    }
  }
}

// --- Ports -------------------------------------------------------------------------------------

/// Binds and listens on addr:port; -1 when the port is taken.
int block_port(std::uint32_t addr, std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(addr);
  // A listening socket is what makes the port count as taken; a bind alone with no listen would
  // not test the same thing.
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

/// `count` consecutive ports from `first` that this test could bind right now.
bool range_free(std::uint16_t first, int count) {
  // Binds each port on INADDR_ANY and releases it at once; false only means one port was busy at
  // that moment.
  for (int i = 0; i < count; ++i) {
    const int fd = block_port(INADDR_ANY, static_cast<std::uint16_t>(first + i));
    if (fd < 0) return false;
    ::close(fd);
  }
  return true;
}

/// A base port with ten free ports after it, below the system's ephemeral range.
std::uint16_t free_range_base() {
  // Steps of 37 from 21000 look for 11 free ports in a row; 0 means none was found, which the test
  // turns into a skip.
  for (std::uint16_t base = 21000; base < 30000; base += 37) {
    if (range_free(base, 11)) return base;
  }
  return 0;
}

struct PortCase {
  const char* name;
  bool default_range;   // first port given as 0, meaning 47820
  // Address the blocking sockets bind to; a loopback-only blocker checks that a port taken on one
  // address counts as taken.
  std::uint32_t blocker_addr;
  int blocked;          // how many ports from the first are taken
  int expected_offset;  // -1: a port chosen by the system, outside the ten
};

void PrintTo(const PortCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

class PortFallback : public ::testing::TestWithParam<PortCase> {};

/// Port tests of parallel test processes take turns.
struct PortTestLock {
  // An exclusive flock on a shared file makes port tests in parallel processes take turns; closing
  // the descriptor releases the lock. If open fails, the test runs without waiting.
  PortTestLock() : fd(::open("/tmp/kalixo_lan_server_ports.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0600)) {
    if (fd >= 0) ::flock(fd, LOCK_EX);
  }
  ~PortTestLock() {
    if (fd >= 0) ::close(fd);
  }
  PortTestLock(const PortTestLock&) = delete;
  PortTestLock& operator=(const PortTestLock&) = delete;
  int fd;
};

TEST_P(PortFallback, TakesTheFirstFreePort) {
  const PortTestLock lock;
  const PortCase& c = GetParam();
  const std::uint16_t first = c.default_range ? limits::kDefaultPort : free_range_base();
  // Skips rather than fails when the range is busy, since other programs may hold those ports.
  if (first == 0 || !range_free(first, limits::kPortsTried + 1)) {
    GTEST_SKIP() << "ports from " << first << " are busy on this machine";
  }
  std::vector<int> blockers;
  // Blocks ports from `first` onward; if one is taken meanwhile, the ports already held are
  // released before skipping.
  for (int i = 0; i < c.blocked; ++i) {
    const int fd = block_port(c.blocker_addr, static_cast<std::uint16_t>(first + i));
    if (fd < 0) {
      for (int b : blockers) ::close(b);
      GTEST_SKIP() << "port " << first + i << " was taken meanwhile";
    }
    blockers.push_back(fd);
  }
  // An argument of 0 asks for the default port.
  const BoundListener bound = bind_listener(c.default_range ? 0 : first);
  for (int b : blockers) ::close(b);
  ASSERT_GE(bound.fd, 0) << bound.error;
  ::close(bound.fd);
  if (c.expected_offset < 0) {
    // With every tried port blocked, a system-chosen port is expected, lying outside the tried
    // range.
    EXPECT_TRUE(bound.port < first || bound.port >= first + limits::kPortsTried) << bound.port;
  } else {
    EXPECT_EQ(bound.port, first + c.expected_offset);
  }
}

// For example, nine_taken blocks first to first+8 and expects first+9.
const PortCase kPortCases[] = {
    {"port_zero_means_default", true, INADDR_ANY, 0, 0},
    {"default_taken_on_wildcard", true, INADDR_ANY, 1, 1},
    {"default_taken_on_loopback", true, INADDR_LOOPBACK, 1, 1},
    {"all_ten_default_taken", true, INADDR_ANY, 10, -1},
    {"given_port_free", false, INADDR_ANY, 0, 0},
    {"given_taken_on_loopback", false, INADDR_LOOPBACK, 3, 3},
    {"nine_taken", false, INADDR_ANY, 9, 9},
    {"all_ten_given_taken_on_loopback", false, INADDR_LOOPBACK, 10, -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, PortFallback, ::testing::ValuesIn(kPortCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

TEST(PortFallbackTop, NeverPastTheLastPort) {
  const PortTestLock lock;
  if (!range_free(65530, 6)) GTEST_SKIP() << "top ports busy";
  const BoundListener bound = bind_listener(65530);
  ASSERT_GE(bound.fd, 0);
  ::close(bound.fd);
  EXPECT_EQ(bound.port, 65530);
  // With 65534 and 65535 held, the range starting at 65534 has nothing beyond it, so a system port
  // below it is expected.
  const int b[] = {block_port(INADDR_ANY, 65534), block_port(INADDR_ANY, 65535)};
  const BoundListener fallback = bind_listener(65534);
  for (int fd : b) if (fd >= 0) ::close(fd);
  ASSERT_GE(fallback.fd, 0);
  ::close(fallback.fd);
  EXPECT_LT(fallback.port, 65534);  // 65534 and 65535 taken, nothing tried beyond: system port
}

struct AddressCase {
  const char* address;
  bool usable;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << "\"" << c.address << "\""; }

const AddressCase kAddressCases[] = {
    {"192.168.1.23", true}, {"10.0.0.5", true},       {"172.16.4.2", true},   {"127.0.0.1", false},
    {"127.1.2.3", false},   {"0.0.0.0", false},       {"169.254.10.1", false}, {"169.253.1.1", true},
    {"::1", false},         {"fe80::1", false},       {"", false},            {"300.1.1.1", false},
};

class LanAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(LanAddress, KeepsOnlyReachableIPv4) {
  EXPECT_EQ(usable_lan_address(GetParam().address), GetParam().usable) << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(Cases, LanAddress, ::testing::ValuesIn(kAddressCases));

TEST(LanAddressProbe, GivesAUsableAddressOrLoopback) {
  const std::string address = probe_lan_address();  // UDP connect only: no packet is sent
  EXPECT_TRUE(address == "127.0.0.1" || usable_lan_address(address)) << address;
}

// --- Stop and start ----------------------------------------------------------------------------

TEST_F(Socket, StopRefusesNewConnectionsAndStartKeepsSessions) {
  start(standard_snapshot());
  const std::string token = sign_in("marie");
  ASSERT_EQ(get("/api/wifi/snapshot", token).status, 200);

  // The accept thread may still take a connection shortly after the stop command, so the loop
  // retries every 5 ms for up to 3 s until one goes unanswered.
  command("arreter_serveur_wifi");
  const auto t0 = std::chrono::steady_clock::now();
  bool refused = false;
  while (std::chrono::steady_clock::now() - t0 < 3s) {
    if (!exchange_raw(port_, {http_get("/api/wifi/info")}).received) {
      refused = true;
      break;
    }
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_TRUE(refused);
  // About one wait of the accepting thread; generous for a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
  EXPECT_FALSE(command_json("etat_serveur_wifi")["actif"].get<bool>());

  // Starts again with an empty snapshot on a new free port; the one session left and the old token
  // still working show that sign-ins outlive stop and start.
  const Json again = start(Json::object());
  EXPECT_TRUE(again["actif"].get<bool>());
  EXPECT_EQ(again["sessions"].size(), 1u);
  EXPECT_EQ(get("/api/wifi/snapshot", token).status, 200);
}

// A handler that fails answers 500 and leaves the server usable.
TEST_F(Socket, FailingHandlerAnswersInternalError) {
  // Registers the commands again before start, with an asset lookup that throws; "/" goes through
  // that lookup, while /api/wifi/info still answers 200.
  register_wifi_commands(registry_, runtime_, [](std::string_view) -> std::optional<Asset> {
    throw std::runtime_error("table illisible");
  });
  start(standard_snapshot());
  const HttpAnswer page = get("/");
  EXPECT_EQ(page.status, 500);
  EXPECT_EQ(page.headers.at("content-type"), "text/plain");
  EXPECT_EQ(page.body, "Internal Server Error");
  EXPECT_EQ(get("/api/wifi/info").status, 200);
}

TEST_F(Socket, SecondStartKeepsTheListener) {
  const Json first = start(standard_snapshot());
  // Start while already running, with port 0 and another snapshot: the port and URL stay, the
  // revision goes up by one, and the new snapshot is served at once.
  const Json second = command_json("demarrer_serveur_wifi", {{"port", 0}, {"snapshotJson", "{\"app_nom\":\"Autre\"}"}});
  EXPECT_EQ(second["port"], first["port"]);
  EXPECT_EQ(second["url_base"], first["url_base"]);
  EXPECT_EQ(second["revision"], first["revision"].get<int>() + 1);
  EXPECT_EQ(get("/api/wifi/info").json()["app_nom"], "Autre");
}

}  // namespace
}  // namespace kalixo::lan
