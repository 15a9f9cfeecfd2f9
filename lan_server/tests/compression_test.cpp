// gzip answers: the negotiation, the pieces a body is made of, and the snapshot and page answers
// over loopback, which must decompress to exactly the answer sent without gzip.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "lan_server/compression.hpp"
#include "test_support.hpp"

namespace kalixo::lan {
namespace {

using testing::exchange_raw;
using testing::gunzip;
using testing::HttpAnswer;

// One row of the negotiation table: the raw Accept-Encoding value and whether it must be read as
// allowing gzip.
struct NegotiationCase {
  const char* header;
  bool gzip;
};

// The q weight decides a listed coding: any spelling of zero (q=0, q=0.000, Q=0) refuses it, while
// even q=0.001 allows it. A weight that is not a number, as in "gzip;q=nope", also counts as a
// refusal. Empty list items and spaces around names are skipped.
TEST(Compression, NegotiatesFromAcceptEncoding) {
  const NegotiationCase cases[] = {
      {"", false},
      {"gzip", true},
      {"GZip", true},
      {"gzip, deflate, br", true},
      {"br;q=1.0, gzip;q=0.8, *;q=0.1", true},
      {"x-gzip", true},
      {"*", true},
      {"identity", false},
      {"deflate, br", false},
      {"gzip;q=0", false},
      {"gzip; q=0.000", false},
      {"gzip;Q=0", false},
      {"gzip;q=0, *", false},  // an explicit refusal wins over the wildcard
      {"*;q=0", false},
      {"gzip;q=0.001", true},
      {"gzip;q=nope", false},
      {" , ,gzip ,", true},
  };
  // The header is printed between quotes on failure, so the empty case shows as "" rather than as
  // nothing.
  for (const auto& c : cases) EXPECT_EQ(accepts_gzip(c.header), c.gzip) << '"' << c.header << '"';
}

// Two pieces are deflated on their own and then joined. The joined stream must inflate to the two
// texts one after the other. The second piece is always made with true and the first with false.
TEST(Compression, PiecesJoinIntoOneMember) {
  std::string large;
  // The ids vary so the text does not compress trivially: i = 2 gives 2 * 7919 % 100003 = 15838,
  // so "r15838", with poids 2 % 97 = 2.
  for (int i = 0; i < 20000; ++i) large += "{\"id\":\"r" + std::to_string(i * 7919 % 100003) + "\",\"poids\":" + std::to_string(i % 97) + "},";
  const struct {
    const char* name;
    std::string first, second;
  } cases[] = {
      {"small then large", "{\"compte\":{\"id\":\"c1\"},\"revision\":7", large},
      {"empty first piece", "", large},
      {"empty last piece", large, ""},
      {"same bytes on both sides of the join", std::string(70000, 'a'), std::string(70000, 'a')},
  };
  for (const auto& c : cases) {
    const DeflatePiece a = deflate_piece(c.first, false);
    const DeflatePiece b = deflate_piece(c.second, true);
    // The names of the cases cover an empty piece on either side and a run of the same byte across
    // the join. In each case the join must neither drop nor double bytes at the seam.
    EXPECT_EQ(gunzip(gzip_join({&a, &b})), c.first + c.second) << c.name;
  }
  EXPECT_EQ(gunzip(gzip_text(large)), large);
  // The body is about twenty thousand similar records, so gzip_text must shrink it to less than a
  // quarter of its size.
  EXPECT_LT(gzip_text(large).size(), large.size() / 4);
}

class GzipAnswers : public testing::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    start(standard_snapshot());
    token_ = sign_in("marie");
  }
  // Builds the request by hand. An empty accept_encoding leaves the header out entirely rather
  // than sending it empty, and signed_in = false leaves out Authorization.
  HttpAnswer get_with(const std::string& path, const std::string& accept_encoding, bool signed_in = true) {
    std::string req = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (signed_in) req += "Authorization: Bearer " + token_ + "\r\n";
    if (!accept_encoding.empty()) req += "Accept-Encoding: " + accept_encoding + "\r\n";
    return exchange_raw(port_, {req + "\r\n"});
  }
  /// Both forms of one answer agree: the same status and type, and the compressed body holds
  /// exactly the plain one.
  void expect_same_answer(const HttpAnswer& plain, const HttpAnswer& zipped) {
    ASSERT_TRUE(plain.received);
    ASSERT_TRUE(zipped.received);
    // Only the compressed form may name an encoding or vary on Accept-Encoding. The plain answer
    // must carry neither header.
    EXPECT_EQ(plain.headers.count("content-encoding"), 0u);
    EXPECT_EQ(plain.headers.count("vary"), 0u);
    EXPECT_EQ(zipped.status, plain.status);
    EXPECT_EQ(zipped.headers.at("content-type"), plain.headers.at("content-type"));
    EXPECT_EQ(zipped.headers.at("content-encoding"), "gzip");
    EXPECT_EQ(zipped.headers.at("vary"), "Accept-Encoding");
    // Content-Length must count the compressed bytes actually sent, not the size of the plain
    // body.
    EXPECT_EQ(zipped.headers.at("content-length"), std::to_string(zipped.body.size()));
    EXPECT_EQ(gunzip(zipped.body), plain.body);
  }
  std::string token_;
};

TEST_F(GzipAnswers, SnapshotDecompressesToThePlainAnswer) {
  const HttpAnswer plain = get_with("/api/wifi/snapshot", "");
  // The raw text is compared whole, so any added or reordered header in the plain answer fails
  // here.
  ASSERT_EQ(plain.status, 200);
  // Without gzip the answer is written as it always was: the four headers, nothing else.
  EXPECT_EQ(plain.raw, "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " +
                           std::to_string(plain.body.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" +
                           plain.body);
  expect_same_answer(plain, get_with("/api/wifi/snapshot", "gzip, deflate, br"));
  // Asked again (the kept compressed part), and by another account (its own head).
  expect_same_answer(plain, get_with("/api/wifi/snapshot", "gzip"));
  // This request has no Host header and carries paul's token.
  const std::string other = sign_in("paul");
  const HttpAnswer other_plain = exchange_raw(port_, {"GET /api/wifi/snapshot HTTP/1.1\r\nAuthorization: Bearer " + other + "\r\n\r\n"});
  const HttpAnswer other_zip =
      exchange_raw(port_, {"GET /api/wifi/snapshot HTTP/1.1\r\nAuthorization: Bearer " + other + "\r\nAccept-Encoding: gzip\r\n\r\n"});
  // The two accounts must get different bodies. Only then does the next check show that one
  // account's compressed body is not served to the other.
  EXPECT_NE(other_plain.body, plain.body);
  expect_same_answer(other_plain, other_zip);
}

TEST_F(GzipAnswers, RefusedGzipLeavesTheAnswerByteForByte) {
  // The four refusals are an explicit q=0, identity alone, another coding alone, and the wildcard
  // refused. Each must give the same bytes as a request with no header at all, for the API and for
  // the page.
  for (const char* refused : {"gzip;q=0", "identity", "br", "*;q=0"}) {
    EXPECT_EQ(get_with("/api/wifi/snapshot", refused).raw, get_with("/api/wifi/snapshot", "").raw) << refused;
    EXPECT_EQ(get_with("/rejoindre-equipe", refused, false).raw, get_with("/rejoindre-equipe", "", false).raw) << refused;
  }
}

TEST_F(GzipAnswers, ChangedDataIsCompressedAgain) {
  // Asking for gzip first means a compressed form already exists before the data changes. The
  // later check then catches a stale body being sent again.
  ASSERT_EQ(gunzip(get_with("/api/wifi/snapshot", "gzip").body), get_with("/api/wifi/snapshot", "").body);
  const Json change = {{"op_uuid", "op-gz-1"},
                       {"type", "upsert"},
                       {"table", "vaccinations_bebe"},
                       {"record", {{"id", "gz-1"}, {"poids", "4,2"}}}};
  ASSERT_EQ(post("/api/wifi/mutate", change, token_).status, 200);
  const HttpAnswer plain = get_with("/api/wifi/snapshot", "");
  // The new record must show in the plain answer before the two forms are compared.
  ASSERT_NE(plain.body.find("\"gz-1\""), std::string::npos);
  expect_same_answer(plain, get_with("/api/wifi/snapshot", "gzip"));
  // A pushed snapshot that changes the tables, then one that changes nothing.
  Json snap = standard_snapshot();
  // The pushed snapshot replaces the table with the single row owner-1.
  snap["tables"]["vaccinations_bebe"] = Json::array({{{"id", "owner-1"}}});
  command("maj_snapshot_wifi", {{"snapshotJson", snap.dump()}});
  const HttpAnswer after = get_with("/api/wifi/snapshot", "");
  ASSERT_NE(after.body.find("\"owner-1\""), std::string::npos);
  expect_same_answer(after, get_with("/api/wifi/snapshot", "gzip"));
  // The same snapshot is pushed a second time, so the tables stay as they were.
  command("maj_snapshot_wifi", {{"snapshotJson", snap.dump()}});
  const HttpAnswer same = get_with("/api/wifi/snapshot", "");
  EXPECT_NE(same.body, after.body);  // the revision moved
  expect_same_answer(same, get_with("/api/wifi/snapshot", "gzip"));
}

TEST_F(GzipAnswers, PageDecompressesToThePlainPage) {
  for (const char* path : {"/", "/rejoindre-equipe"}) {
    const HttpAnswer plain = get_with(path, "", false);
    ASSERT_EQ(plain.status, 200);
    // The marker proves the page has content. A comparison of two empty bodies would pass
    // trivially.
    EXPECT_NE(plain.body.find("kalixo-wifi-host"), std::string::npos);
    expect_same_answer(plain, get_with(path, "gzip", false));
  }
}

}  // namespace
}  // namespace kalixo::lan
