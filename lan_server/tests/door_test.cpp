// What stands between the Wi-Fi and the family's record: sign-in and join throttling, requests
// naming another host or sent by another origin, body limits and refusals made before the body is
// read, and the state file's sessions. Over loopback, with a hand-moved clock; several client
// addresses are 127.0.0.x.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lan_server/limits.hpp"
#include "lan_server/throttle.hpp"
#include "test_support.hpp"

namespace kalixo::lan {
namespace {

using namespace std::chrono_literals;
using testing::connect_from;
using testing::exchange_on;
using testing::exchange_raw;
using testing::HttpAnswer;

// Yields "<absent>" instead of throwing as at() would, so a missing header shows as a readable
// mismatch.
std::string header(const HttpAnswer& a, const std::string& name) {
  const auto it = a.headers.find(name);
  return it == a.headers.end() ? std::string("<absent>") : it->second;
}

class Door : public testing::ServerFixture {
 public:
  void SetUp() override {
    ServerFixture::SetUp();
    start(standard_snapshot());
  }
  // Opens the connection from the given 127.0.0.x address, so counts kept per address can be told
  // apart.
  HttpAnswer post_from(const char* from, const std::string& path, const Json& body) {
    return exchange_on(connect_from(from, port_), {testing::http_post(path, body)});
  }
  std::filesystem::path state_file() const {
    return data_dir_.path / "KALIXO" / "com.kalixo.nidora" / "wifi_state.json";
  }
  Json state_file_json() const {
    std::ifstream in(state_file(), std::ios::binary);
    // The third argument turns off parse exceptions, so a bad or missing file does not throw here.
    return Json::parse(std::string(std::istreambuf_iterator<char>(in), {}), nullptr, false);
  }
};

// --- Throttling --------------------------------------------------------------------------------

Json login_body(const std::string& identifiant, bool right) {
  // A wrong attempt differs only in the PIN hash. The password hash is always right, so the PIN
  // alone decides the outcome.
  return {{"identifiant", identifiant},
          {"pin_hash_hex", right ? testing::ServerFixture::pin_of(identifiant) : std::string("faux")},
          {"mot_de_passe_hash_hex", testing::ServerFixture::mdp_of(identifiant)}};
}

/// One attempt of a scenario: wait, then send from an address; the status expected, and for a
/// 429 the seconds announced.
struct Attempt {
  std::uint64_t wait_ms;
  const char* from;
  const char* path;
  Json body;
  int status;
  // Left at zero unless the attempt expects 429.
  std::uint64_t retry_after_s = 0;
};

// The wait comes last, so most attempts need no delay argument.
Attempt login(const char* from, const std::string& who, bool right, int status, std::uint64_t retry = 0,
              std::uint64_t wait = 0) {
  return {wait, from, "/api/wifi/login", login_body(who, right), status, retry};
}
Attempt join(const char* from, const std::string& code, int status, std::uint64_t retry = 0, std::uint64_t wait = 0) {
  return {wait, from, "/api/wifi/rejoindre", {{"code", code}}, status, retry};
}
std::vector<Attempt> times(int n, const Attempt& a) { return std::vector<Attempt>(static_cast<std::size_t>(n), a); }
// Takes a by value and appends b. Nested calls therefore build one sequence in reading order.
std::vector<Attempt> then(std::vector<Attempt> a, const std::vector<Attempt>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct ThrottleCase {
  const char* name;
  std::vector<Attempt> attempts;
};

// Lets the test framework print the case by its name instead of dumping the struct's bytes.
void PrintTo(const ThrottleCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

class Throttle : public Door, public ::testing::WithParamInterface<ThrottleCase> {};

// Each wait moves the hand-moved clock before its attempt is sent. ASSERT stops the scenario at
// the first wrong status, because every later attempt depends on the counts built so far.
TEST_P(Throttle, AnswersEachAttemptInTurn) {
  std::size_t i = 0;
  for (const Attempt& a : GetParam().attempts) {
    advance(a.wait_ms);
    const HttpAnswer answer = post_from(a.from, a.path, a.body);
    ASSERT_EQ(answer.status, a.status) << "attempt " << i << ": " << answer.body;
    if (a.status == 429) {
      // The Retry-After header and the message in the body must announce the same number of
      // seconds.
      EXPECT_EQ(header(answer, "retry-after"), std::to_string(a.retry_after_s)) << "attempt " << i;
      EXPECT_EQ(answer.body, Json({{"erreur", "Trop de tentatives : réessayez dans " + std::to_string(a.retry_after_s) + " s."},
                                   {"ok", false}})
                                 .dump())
          << "attempt " << i;
    } else {
      // No answer other than 429 may carry Retry-After.
      EXPECT_EQ(answer.headers.count("retry-after"), 0u) << "attempt " << i;
    }
    ++i;
  }
}

const char* const kPhone = "127.0.0.1";

// In the first case, five wrong PINs give 401 and the sixth attempt is refused with 30 s, even
// with the right PIN. After 29,999 ms, 1 ms remains and is announced as 1 s. One more millisecond
// ends the lock. In the doubling case the refused attempts add no failure: failure 6 gives 60 s
// and failure 7 gives 120 s. A success then lets the next wrong PIN be answered 401 again.
const ThrottleCase kThrottleCases[] = {
    {"five_failures_then_even_the_right_pin_waits",
     then(times(5, login(kPhone, "marie", false, 401)),
          {login(kPhone, "marie", true, 429, 30), login(kPhone, "marie", false, 429, 1, 29'999),
           login(kPhone, "marie", true, 200, 0, 1)})},
    {"a_success_resets_the_counts",
     then(then(times(4, login(kPhone, "marie", false, 401)), {login(kPhone, "marie", true, 200)}),
          then(times(5, login(kPhone, "marie", false, 401)), {login(kPhone, "marie", true, 429, 30)}))},
    {"the_lock_doubles_with_each_further_failure",
     then(times(5, login(kPhone, "maman", false, 401)),
          {login(kPhone, "maman", false, 429, 30), login(kPhone, "maman", false, 401, 0, 30'000),
           login(kPhone, "maman", true, 429, 60), login(kPhone, "maman", false, 401, 0, 60'000),
           login(kPhone, "maman", true, 429, 120), login(kPhone, "maman", true, 200, 0, 120'000),
           login(kPhone, "maman", false, 401)})},
    {"an_address_is_locked_across_accounts",
     {login(kPhone, "marie", false, 401), login(kPhone, "paul", false, 401), login(kPhone, "lea", false, 401),
      login(kPhone, "sansrole", false, 401), login(kPhone, "stagiaire", false, 401), login(kPhone, "paul", true, 429, 30),
      login("127.0.0.2", "paul", true, 200)}},
    {"an_account_is_locked_across_addresses",
     {login("127.0.0.2", "marie", false, 401), login("127.0.0.3", "marie", false, 401),
      login("127.0.0.4", "marie", false, 401), login("127.0.0.5", "marie", false, 401),
      login("127.0.0.6", "marie", false, 401), login(kPhone, "marie", true, 429, 30), login(kPhone, "paul", true, 200),
      login(kPhone, "marie", true, 200, 0, 30'000)}},
    {"made_up_identifiers_lock_the_address_only",
     then(times(5, login(kPhone, "personne", false, 401)),
          {login(kPhone, "marie", true, 429, 30), login("127.0.0.2", "marie", true, 200)})},
    {"join_codes_are_counted_per_address",
     {join(kPhone, "000001", 404), join(kPhone, "000002", 404), join(kPhone, "222222", 400), join(kPhone, "000004", 404),
      join(kPhone, "444444", 400), join(kPhone, "111111", 429, 30), join("127.0.0.2", "111111", 200),
      join(kPhone, "111111", 200, 0, 30'000), join(kPhone, "000005", 404)}},
    {"joining_and_signing_in_count_apart",
     then(times(5, join(kPhone, "000001", 404)), {login(kPhone, "marie", true, 200), join(kPhone, "111111", 429, 30)})},
};

// Each instance is named after its case, so a failure names its scenario.
INSTANTIATE_TEST_SUITE_P(Cases, Throttle, ::testing::ValuesIn(kThrottleCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Entry n is the lock after n + 1 failures. Four failures lock nothing and five give 30,000 ms,
// which doubles up to 1,920,000 at eleven. At twelve the doubling would give 3,840,000, so the
// one-hour cap of 3,600,000 applies. The cap must also hold at the largest count.
TEST(LockSchedule, ThirtySecondsDoublingUpToOneHour) {
  const std::uint64_t expected[] = {0, 0, 0, 0, 30'000, 60'000, 120'000, 240'000, 480'000, 960'000,
                                    1'920'000, 3'600'000, 3'600'000};
  for (std::uint32_t failures = 0; failures < std::size(expected); ++failures) {
    EXPECT_EQ(FailureCounter::lock_after(failures + 1), expected[failures]) << failures + 1 << " failures";
  }
  EXPECT_EQ(FailureCounter::lock_after(UINT32_MAX), 3'600'000u);
}

// A device spraying keys cannot grow a table past its bound, nor push a locked key out of it.
TEST(LockSchedule, SprayedKeysStayBoundedAndKeepLocks) {
  FailureCounter counter;
  const std::uint64_t now = 1'000'000;
  for (int i = 0; i < 5; ++i) counter.failure("proprietaire", now);
  ASSERT_EQ(counter.lock_left("proprietaire", now), 30'000u);
  // Three times the bound of distinct keys, each failing once at a later time than the locked key.
  for (std::size_t i = 0; i < limits::kMaxThrottleEntries * 3; ++i) counter.failure("k" + std::to_string(i), now + 1 + i);
  EXPECT_LE(counter.size(), limits::kMaxThrottleEntries);
  // The key locked first must still be locked 10 ms later, despite all the newer keys.
  EXPECT_GT(counter.lock_left("proprietaire", now + 10), 0u);
}

// --- Requests naming another host or sent from another origin -----------------------------------

struct HeadCase {
  const char* name;
  std::string request;
  int status;
};

void PrintTo(const HeadCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

class ForeignRequests : public Door, public ::testing::WithParamInterface<HeadCase> {};

TEST_P(ForeignRequests, OnlyAddressesAndTheSameOriginAreServed) {
  const HttpAnswer a = exchange_raw(port_, {GetParam().request});
  ASSERT_TRUE(a.received);
  EXPECT_EQ(a.status, GetParam().status) << a.body;
  // A 403 is JSON with ok false on /api/ paths and plain text on pages.
  if (a.status == 403) {
    const bool api = GetParam().request.find(" /api/") != std::string::npos;
    EXPECT_EQ(header(a, "content-type"), api ? "application/json; charset=utf-8" : "text/plain");
    if (api) {
      EXPECT_EQ(a.json()["ok"], false);
    }
  }
}

// Each header line passed in must end with CRLF. The CRLF added here ends the head.
std::string info_with(const std::string& headers) { return "GET /api/wifi/info HTTP/1.1\r\n" + headers + "\r\n"; }
std::string login_with(const std::string& headers) {
  const std::string body = login_body("marie", true).dump();
  // Content-Length is taken from the serialized body, so the head always matches what follows.
  return "POST /api/wifi/login HTTP/1.1\r\n" + headers + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Host must be an address, optionally with a port: a name is refused even when it ends in an
// address. When Host is repeated the last one counts. A request with no Host is served. On POST,
// an Origin must match the scheme, host and port of Host, while a POST with no Origin is allowed.
// A GET is served whatever its Origin.
const HeadCase kHeadCases[] = {
    {"ipv4", info_with("Host: 192.168.1.20\r\n"), 200},
    {"ipv4_with_port", info_with("Host: 192.168.1.20:47820\r\n"), 200},
    {"localhost_any_case", info_with("Host: LocalHost:47820\r\n"), 200},
    {"ipv6_in_brackets", info_with("Host: [::1]:47820\r\n"), 200},
    {"no_host_at_all", info_with(""), 200},
    {"a_name", info_with("Host: kalixo.example\r\n"), 403},
    {"a_name_with_port", info_with("Host: maison.example:47820\r\n"), 403},
    {"a_name_ending_in_an_address", info_with("Host: 192.168.1.20.nip.io:47820\r\n"), 403},
    {"empty_host", info_with("Host: \r\n"), 403},
    {"port_out_of_range", info_with("Host: 127.0.0.1:99999\r\n"), 403},
    {"port_not_digits", info_with("Host: 127.0.0.1:80a\r\n"), 403},
    {"ipv6_without_brackets", info_with("Host: ::1\r\n"), 403},
    {"last_host_wins", info_with("Host: 127.0.0.1\r\nHost: rebind.example\r\n"), 403},
    {"page_by_a_name", "GET / HTTP/1.1\r\nHost: rebind.example:47820\r\n\r\n", 403},
    {"options_by_a_name", "OPTIONS /api/wifi/mutate HTTP/1.1\r\nHost: rebind.example\r\n\r\n", 403},
    {"post_same_origin", login_with("Host: 192.168.1.20:47820\r\nOrigin: http://192.168.1.20:47820\r\n"), 200},
    {"post_without_origin", login_with("Host: 192.168.1.20:47820\r\n"), 200},
    {"post_other_origin", login_with("Host: 192.168.1.20:47820\r\nOrigin: http://evil.example\r\n"), 403},
    {"post_other_port", login_with("Host: 192.168.1.20:47820\r\nOrigin: http://192.168.1.20:8080\r\n"), 403},
    {"post_https_origin", login_with("Host: 192.168.1.20:47820\r\nOrigin: https://192.168.1.20:47820\r\n"), 403},
    {"post_null_origin", login_with("Host: 192.168.1.20:47820\r\nOrigin: null\r\n"), 403},
    {"post_origin_without_host", login_with("Origin: http://192.168.1.20:47820\r\n"), 403},
    {"get_with_other_origin", info_with("Host: 127.0.0.1\r\nOrigin: http://evil.example\r\n"), 200},
};

INSTANTIATE_TEST_SUITE_P(Cases, ForeignRequests, ::testing::ValuesIn(kHeadCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// --- Body limits and refusals before the body ---------------------------------------------------

std::string padded_body(const Json& body, std::size_t total) {
  // Inserts a "pad" field before the closing brace so the text is exactly total bytes long. The 8
  // counts the characters of "pad":"" around the padding. For "{}" and total 20 there is no comma
  // and 20 - 2 - 8 = 10 x's. total must be at least the dumped size plus 8 plus the comma.
  std::string text = body.dump();
  const std::string comma = text == "{}" ? "" : ",";
  text.insert(text.size() - 1, comma + "\"pad\":\"" + std::string(total - text.size() - 8 - comma.size(), 'x') + "\"");
  return text;
}

struct BodyCase {
  const char* name;
  const char* path;
  Json body;
  std::size_t size;
  int status;
};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

class SmallBodies : public Door, public ::testing::WithParamInterface<BodyCase> {};

TEST_P(SmallBodies, SignInJoinAndSignOutTakeSixteenKibibytesAtMost) {
  const BodyCase& c = GetParam();
  const std::string body = padded_body(c.body, c.size);
  // Checks the padding arithmetic, so the status below is judged at the intended size.
  ASSERT_EQ(body.size(), c.size);
  const HttpAnswer a = exchange_raw(
      port_, {"POST " + std::string(c.path) + " HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body});
  ASSERT_TRUE(a.received);
  EXPECT_EQ(a.status, c.status) << a.body;
  if (c.status == 413) {
    EXPECT_EQ(a.body, R"({"erreur":"Requête trop volumineuse.","ok":false})");
  }
}

// Each route is tried exactly at the limit, which must pass, and one byte over, which must be
// refused. Sign-out is only tried over the limit.
const BodyCase kBodyCases[] = {
    {"login_at_the_limit", "/api/wifi/login", login_body("marie", true), limits::kMaxSmallBodyBytes, 200},
    {"login_over_the_limit", "/api/wifi/login", login_body("marie", true), limits::kMaxSmallBodyBytes + 1, 413},
    {"join_at_the_limit", "/api/wifi/rejoindre", {{"code", "111111"}}, limits::kMaxSmallBodyBytes, 200},
    {"join_over_the_limit", "/api/wifi/rejoindre", {{"code", "111111"}}, limits::kMaxSmallBodyBytes + 1, 413},
    {"logout_over_the_limit", "/api/wifi/logout", Json::object(), limits::kMaxSmallBodyBytes + 1, 413},
};

INSTANTIATE_TEST_SUITE_P(Cases, SmallBodies, ::testing::ValuesIn(kBodyCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Refused on the head alone: the answer comes at once, while the announced body is still unsent.
TEST_F(Door, RefusalsComeBeforeTheBodyIsSent) {
  const std::string token = sign_in("marie");
  const struct {
    std::string head;
    int status;
  } rows[] = {
      {"POST /api/wifi/mutate HTTP/1.1\r\nAuthorization: Bearer faux\r\nContent-Length: 4000000\r\n\r\n", 401},
      {"POST /api/wifi/mutate HTTP/1.1\r\nContent-Length: 4000000\r\n\r\n", 401},
      {"POST /api/wifi/login HTTP/1.1\r\nContent-Length: 20000\r\n\r\n", 413},
      {"POST /api/wifi/mutate HTTP/1.1\r\nHost: rebind.example\r\nAuthorization: Bearer " + token +
           "\r\nContent-Length: 4000000\r\n\r\n", 403},
  };
  for (const auto& row : rows) {
    const auto t0 = std::chrono::steady_clock::now();
    const HttpAnswer a = exchange_raw(port_, {row.head});
    EXPECT_EQ(a.status, row.status) << row.head << a.body;
    // Finishing well before the socket timeout shows the server did not wait for the announced
    // body.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, limits::kSocketTimeout - 2s) << row.head;
  }
  // With a good token the body is awaited and read.
  const std::string change = Json{{"type", "upsert"}, {"table", "vaccinations_bebe"}, {"op_uuid", "op-door-1"},
                                  {"record", {{"id", "v9"}, {"nom_vaccin", "VAR"}}}}.dump();
  // The body is sent as a second piece after the head, so the server must keep reading once the
  // head is accepted.
  const HttpAnswer ok = exchange_raw(port_, {"POST /api/wifi/mutate HTTP/1.1\r\nAuthorization: Bearer " + token +
                                                 "\r\nContent-Length: " + std::to_string(change.size()) + "\r\n\r\n",
                                             change},
                                     300ms);
  EXPECT_EQ(ok.status, 200) << ok.body;
}

// --- Sign-out and the state file ----------------------------------------------------------------

TEST_F(Door, SignOutWritesTheStateFileOnlyWhenItEndedASession) {
  const std::string token = sign_in("marie");
  // Signing in must have written the file, so removing it has to succeed. Any later file can only
  // come from the sign-outs below.
  ASSERT_TRUE(std::filesystem::remove(state_file()));
  // An empty token and an unknown token both get 200 but end no session, so neither may recreate
  // the file.
  for (const std::string& other : {std::string(), std::string("inconnu")}) {
    EXPECT_EQ(post("/api/wifi/logout", Json::object(), other).status, 200);
    EXPECT_FALSE(std::filesystem::exists(state_file())) << "token «" << other << "»";
  }
  EXPECT_EQ(post("/api/wifi/logout", Json::object(), token).status, 200);
  ASSERT_TRUE(std::filesystem::exists(state_file()));
  EXPECT_EQ(state_file_json()["sessions"][0]["revoquee"], true);
}

// Timeline: marie and paul sign in at the start and marie signs out. Lea signs in and out 60 s
// before a day has passed. Moving 60,001 ms more leaves the first two sessions one millisecond
// older than a day. The new sign-in then writes the file.
TEST_F(Door, SessionsPastTheirDayAreDroppedWhenTheFileIsWritten) {
  const std::string old_signed_out = sign_in("marie");
  const std::string old_left = sign_in("paul");
  ASSERT_EQ(post("/api/wifi/logout", Json::object(), old_signed_out).status, 200);
  advance(limits::kSessionLifetimeMs - 60'000);
  const std::string recent_signed_out = sign_in("lea");
  ASSERT_EQ(post("/api/wifi/logout", Json::object(), recent_signed_out).status, 200);
  advance(60'001);  // the first two are now older than a day
  sign_in("marie");

  std::vector<std::string> kept;
  const Json saved = state_file_json();
  for (const auto& s : saved["sessions"]) kept.push_back(s["token"].get<std::string>());
  // Only lea's revoked session and the new one remain. Old sessions go whether they were revoked
  // or not.
  EXPECT_EQ(kept.size(), 2u);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), old_signed_out), 0);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), old_left), 0);
  EXPECT_EQ(std::count(kept.begin(), kept.end(), recent_signed_out), 1);
  // Dropped from memory too; the recent one is still told it was signed out.
  EXPECT_EQ(get("/api/wifi/snapshot", old_signed_out).json()["erreur"], "Session inconnue ou expirée.");
  EXPECT_EQ(get("/api/wifi/snapshot", recent_signed_out).json()["erreur"], "Session révoquée par le Propriétaire.");
}

}  // namespace
}  // namespace kalixo::lan
