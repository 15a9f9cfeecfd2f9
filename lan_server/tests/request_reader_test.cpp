// The request reader: over the bytes received so far, and fed in pieces as a socket delivers them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "lan_server/http_request.hpp"
#include "lan_server/limits.hpp"

namespace kalixo::lan {
namespace {

// One row of the table below: the bytes handed to read_request, whether the peer has already
// closed, and the expected status. The request fields after the status are only compared for
// Complete rows, and they default to empty text and a zero length.
struct ReadCase {
  const char* name;
  std::string bytes;
  // True stands for a peer that has finished sending, so a short body is taken as it stands and an
  // unended head becomes Error instead of NeedMore.
  bool peer_done;
  ReadStatus status;
  std::string method = {};
  std::string path = {};
  std::string query = {};
  std::string token = {};
  std::size_t content_length = 0;
  std::string body = {};
};

// Makes gtest print only the row name when a row fails, instead of a byte dump of the whole
// struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

// Builds a request for the snapshot path around the given header lines: head("A: b\r\n") gives
// "GET /api/wifi/snapshot HTTP/1.1\r\nA: b\r\n\r\n", so each line passed in must end in CRLF
// itself.
std::string head(const std::string& lines) { return "GET /api/wifi/snapshot HTTP/1.1\r\n" + lines + "\r\n"; }

// The rows pin down the reader's rules. The query is split at the first question mark, and nothing
// is percent-decoded. The scheme matches as "Bearer" or "bearer" but not "BEARER", and the token
// is trimmed. Among repeated Authorization headers the last usable one wins. A Content-Length that
// is negative, carries letters or overflows reads as zero, and the body is cut to the announced
// length. A head that grows past kMaxHeadBytes without ending is an error, but one whose blank
// line arrives in the same bytes is still read.
const ReadCase kReadCases[] = {
    {"plain_get", "GET / HTTP/1.1\r\nHost: x\r\n\r\n", false, ReadStatus::Complete, "GET", "/"},
    {"query_split_at_first_question_mark", "GET /rejoindre-equipe?invite=123456&x=?y HTTP/1.1\r\n\r\n", false,
     ReadStatus::Complete, "GET", "/rejoindre-equipe", "invite=123456&x=?y"},
    {"path_not_percent_decoded", "GET /a%2e%2e/b HTTP/1.1\r\n\r\n", false, ReadStatus::Complete, "GET", "/a%2e%2e/b"},
    {"method_case_kept", "get / HTTP/1.1\r\n\r\n", false, ReadStatus::Complete, "get", "/"},
    {"words_split_at_runs_of_white_space", "POST \t  /api/wifi/login\r\n\r\n", false, ReadStatus::Complete, "POST",
     "/api/wifi/login"},
    {"bearer_capitalised", head("Authorization: Bearer abc123\r\n"), false, ReadStatus::Complete, "GET",
     "/api/wifi/snapshot", "", "abc123"},
    {"bearer_lower_case", head("authorization: bearer   abc123  \r\n"), false, ReadStatus::Complete, "GET",
     "/api/wifi/snapshot", "", "abc123"},
    {"bearer_all_capitals_gives_no_token", head("Authorization: BEARER abc123\r\n"), false, ReadStatus::Complete, "GET",
     "/api/wifi/snapshot", "", ""},
    {"other_scheme_gives_no_token", head("Authorization: Basic YWJj\r\n"), false, ReadStatus::Complete, "GET",
     "/api/wifi/snapshot", "", ""},
    {"scheme_word_alone_gives_no_token", head("Authorization: Bearer\r\n"), false, ReadStatus::Complete, "GET",
     "/api/wifi/snapshot", "", ""},
    {"header_name_trimmed_and_any_case", head("  AUTHORIZATION  :Bearer t1\r\n"), false, ReadStatus::Complete, "GET",
     "/api/wifi/snapshot", "", "t1"},
    {"repeated_header_last_wins", head("Authorization: Bearer first\r\nAuthorization: Bearer second\r\n"), false,
     ReadStatus::Complete, "GET", "/api/wifi/snapshot", "", "second"},
    {"later_unusable_form_keeps_token", head("Authorization: Bearer first\r\nAuthorization: Basic x\r\n"), false,
     ReadStatus::Complete, "GET", "/api/wifi/snapshot", "", "first"},
    {"line_without_colon_ignored", head("garbage line\r\nAuthorization: Bearer t\r\n"), false, ReadStatus::Complete,
     "GET", "/api/wifi/snapshot", "", "t"},
    {"content_length_with_plus", "POST /x HTTP/1.1\r\nContent-Length: +12\r\n\r\nhello world!", false,
     ReadStatus::Complete, "POST", "/x", "", "", 12, "hello world!"},
    {"content_length_with_letters_is_zero", "POST /x HTTP/1.1\r\nContent-Length: 12abc\r\n\r\nhello", false,
     ReadStatus::Complete, "POST", "/x", "", "", 0, ""},
    {"negative_content_length_is_zero", "POST /x HTTP/1.1\r\nContent-Length: -5\r\n\r\nhello", false,
     ReadStatus::Complete, "POST", "/x", "", "", 0, ""},
    {"overflowing_content_length_is_zero", "POST /x HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\nab",
     false, ReadStatus::Complete, "POST", "/x", "", "", 0, ""},
    {"body_cut_to_content_length", "POST /x HTTP/1.1\r\nContent-Length: 3\r\n\r\nabcdef", false, ReadStatus::Complete,
     "POST", "/x", "", "", 3, "abc"},
    {"body_waits_for_announced_length", "POST /x HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", false,
     ReadStatus::NeedMore},
    {"short_body_used_when_peer_done", "POST /x HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc", true, ReadStatus::Complete,
     "POST", "/x", "", "", 10, "abc"},
    {"head_not_ended_needs_more", "GET / HTTP/1.1\r\nHost: x\r\n", false, ReadStatus::NeedMore},
    {"head_not_ended_peer_done_is_error", "GET / HTTP/1.1\r\nHost: x\r\n", true, ReadStatus::Error},
    {"request_line_of_one_word_is_error", "GET\r\nHost: x\r\n\r\n", false, ReadStatus::Error},
    {"empty_request_line_is_error", "\r\n\r\n", false, ReadStatus::Error},
    {"head_past_limit_is_error", "GET / HTTP/1.1\r\nX: " + std::string(limits::kMaxHeadBytes, 'a'), false,
     ReadStatus::Error},
    {"head_ending_in_last_chunk_past_limit_is_read",
     "GET / HTTP/1.1\r\nX: " + std::string(limits::kMaxHeadBytes, 'a') + "\r\n\r\n", false, ReadStatus::Complete, "GET",
     "/"},
    {"invalid_utf8_in_path_replaced", "GET /\xff\xfe.js HTTP/1.1\r\n\r\n", false, ReadStatus::Complete, "GET",
     "/\xEF\xBF\xBD\xEF\xBF\xBD.js"},
};

class ReadRequest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRequest, ReadsWhatTheBytesSay) {
  const ReadCase& c = GetParam();
  // Reads the whole row in one call, as if all its bytes had already arrived.
  const ReadOutcome out = read_request(c.bytes, c.peer_done);
  ASSERT_EQ(out.status, c.status);
  // NeedMore and Error rows carry no request fields, so nothing more is compared.
  if (c.status != ReadStatus::Complete) return;
  EXPECT_EQ(out.request.method, c.method);
  EXPECT_EQ(out.request.path, c.path);
  EXPECT_EQ(out.request.query, c.query);
  EXPECT_EQ(out.request.bearer_token, c.token);
  EXPECT_EQ(out.request.content_length, c.content_length);
  EXPECT_EQ(out.request.body, c.body);
}

// Names each instance after its row, so a failure reads as Cases/ReadRequest.plain_get rather than
// an index. The names must stay unique and contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ReadRequest, ::testing::ValuesIn(kReadCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Bytes arriving one at a time: nothing is complete until the last byte of the body.
TEST(ReadRequestIncremental, CompleteOnlyWithTheLastByte) {
  // The body {"a":1} is exactly 7 bytes, matching Content-Length, so only the full string
  // completes.
  const std::string full =
      "POST /api/wifi/mutate HTTP/1.1\r\nAuthorization: Bearer tok\r\nContent-Length: 7\r\n\r\n{\"a\":1}";
  // Every strict prefix must ask for more, from the empty one to the one missing only the closing
  // brace. The head ends well before the last byte, so this also checks that a parsed head with a
  // short body keeps waiting. The streamed n names the failing prefix.
  for (std::size_t n = 0; n < full.size(); ++n) {
    ASSERT_EQ(read_request(std::string_view(full).substr(0, n), false).status, ReadStatus::NeedMore) << n;
  }
  const ReadOutcome out = read_request(full, false);
  ASSERT_EQ(out.status, ReadStatus::Complete);
  EXPECT_EQ(out.request.bearer_token, "tok");
  EXPECT_EQ(out.request.body, "{\"a\":1}");
}

// The same requests as a socket delivers them: cut at random points, several cuttings each, read
// through the loop the connection runs. Each gives what the bytes read at once give, and a
// request complete before the peer closes is answered without waiting for more bytes.
class ReadRequestInPieces : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadRequestInPieces, GivesWhatTheWholeBytesGive) {
  const ReadCase& c = GetParam();
  const std::string_view bytes = c.bytes;
  // The piecewise loop below always ends with the peer closing, so the reference reading uses
  // peer_done true to match it.
  const ReadOutcome whole = read_request(bytes, true);
  // Fixed seeds make every cutting reproducible from one run to the next.
  for (const std::uint32_t seed : {1u, 7u, 42u, 1234u, 99991u}) {
    std::mt19937 random(seed);
    std::size_t at = 0;
    bool peer_done = false;
    // The callable stands in for the socket: each call gives the next piece, and an empty view
    // means the peer has closed.
    const ReadOutcome out = receive_request([&]() -> std::string_view {
      // All bytes have been handed out, so this point is reached only when the reader asks once
      // more.
      if (at == bytes.size()) {
        // A complete request must not wait for the peer to close.
        EXPECT_FALSE(c.status == ReadStatus::Complete && !c.peer_done) << "asked for more after the request ended";
        peer_done = true;
        return {};
      }
      // Once the close has been reported, any further request for bytes is a failure.
      EXPECT_FALSE(peer_done);
      // One piece in four may be as large as kReadChunk; the rest hold at most 8 bytes, so heads
      // and blank lines get split often.
      const std::size_t most = random() % 4 == 0 ? limits::kReadChunk : 8;
      // Takes 1 to most bytes, capped at what is left. With most at 8 and a draw of 7 the piece is
      // 8 bytes, or 5 if only 5 remain. Each piece uses two draws from the engine.
      const std::size_t n = std::min(bytes.size() - at, 1 + random() % most);
      const std::string_view piece = bytes.substr(at, n);
      at += n;
      return piece;
    });
    ASSERT_EQ(out.status, whole.status) << "seed " << seed;
    // Fields only mean something on Complete, so any other status moves on to the next seed.
    if (out.status != ReadStatus::Complete) continue;
    EXPECT_EQ(out.request.method, whole.request.method) << "seed " << seed;
    EXPECT_EQ(out.request.path, whole.request.path) << "seed " << seed;
    EXPECT_EQ(out.request.query, whole.request.query) << "seed " << seed;
    EXPECT_EQ(out.request.bearer_token, whole.request.bearer_token) << "seed " << seed;
    EXPECT_EQ(out.request.content_length, whole.request.content_length) << "seed " << seed;
    EXPECT_EQ(out.request.body, whole.request.body) << "seed " << seed;
    // Besides agreeing with the whole reading, Complete rows must still give the table's own path
    // and body.
    if (c.status == ReadStatus::Complete) {
      EXPECT_EQ(out.request.path, c.path) << "seed " << seed;
      EXPECT_EQ(out.request.body, c.body) << "seed " << seed;
    }
  }
}

// The rows longer than the head limit are left out: a head still unended past the limit is
// refused whatever follows, so cut there they fail by design.
std::vector<ReadCase> cases_within_head_limit() {
  std::vector<ReadCase> out;
  for (const ReadCase& c : kReadCases) {
    // Keeps a row only when its whole byte string fits within the head limit. Both rows built with
    // kMaxHeadBytes of filler exceed it and drop out.
    if (c.bytes.size() <= limits::kMaxHeadBytes) out.push_back(c);
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadRequestInPieces, ::testing::ValuesIn(cases_within_head_limit()),
                         [](const auto& tp) { return std::string(tp.param.name); });

// One byte at a time through the reader the connection keeps: the head is read once it has ended,
// even across pieces that split its blank line.
TEST(RequestReader, HeadEndSplitAcrossPieces) {
  const std::string full = "POST /api/wifi/login HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}";
  // The reader keeps the bytes fed so far between calls, so each feed passes only the new byte.
  RequestReader reader;
  // Feeds every byte but the last, one at a time. The blank line's CR, LF, CR and LF each arrive
  // alone, and the first body byte still leaves the status at NeedMore.
  for (std::size_t i = 0; i + 1 < full.size(); ++i) {
    ASSERT_EQ(reader.feed(std::string_view(full).substr(i, 1)), ReadStatus::NeedMore) << i;
  }
  ASSERT_EQ(reader.feed(std::string_view(full).substr(full.size() - 1)), ReadStatus::Complete);
  // take() hands over the request once feed has reported Complete.
  const Request request = reader.take();
  EXPECT_EQ(request.path, "/api/wifi/login");
  EXPECT_EQ(request.body, "{}");
}

struct LengthCase {
  const char* value;
  std::size_t expected;
};

void PrintTo(const LengthCase& c, std::ostream* os) { *os << "\"" << c.value << "\""; }

// Only plain decimal digits with at most one leading plus are read. Anything else gives zero:
// empty text, a sign alone, a doubled plus, an inner space, hex or a minus. Values above
// kMaxBodyBytes are capped at it up to the largest 64-bit unsigned value, and one more than that
// overflows and gives zero instead of the cap.
const LengthCase kLengthCases[] = {
    {"0", 0},        {"12", 12},      {"+12", 12},       {"12abc", 0}, {"-5", 0},
    {"", 0},         {"+", 0},        {"++12", 0},       {"1 2", 0},   {"0x10", 0},
    {"4194304", limits::kMaxBodyBytes}, {"4194305", limits::kMaxBodyBytes},
    {"18446744073709551615", limits::kMaxBodyBytes}, {"18446744073709551616", 0},
};

class ContentLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(ContentLength, ReadsDecimalCappedAtFourMebibytes) {
  // Streams the input text, so a failing row names its value.
  EXPECT_EQ(parse_content_length(GetParam().value), GetParam().expected) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Values, ContentLength, ::testing::ValuesIn(kLengthCases));

struct QueryCase {
  const char* query;
  const char* name;
  std::string expected;
};

void PrintTo(const QueryCase& c, std::ostream* os) { *os << "\"" << c.query << "\""; }

// query_value takes the first piece whose name matches, turns + into a space and decodes %XX
// escapes. A percent sign not followed by two hex digits stays as written, and invalid UTF-8 after
// decoding becomes the replacement sequence. A name with no equals sign, an absent name and an
// empty query all give empty text.
const QueryCase kQueryCases[] = {
    {"identifiant=marie", "identifiant", "marie"},
    {"a=1&identifiant=Jean+Paul&identifiant=second", "identifiant", "Jean Paul"},
    {"identifiant=%C3%A9lodie%20k", "identifiant", "\xC3\xA9lodie k"},
    {"identifiant=100%&x", "identifiant", "100%"},
    {"identifiant=%zz%4", "identifiant", "%zz%4"},
    {"identifiant=%FF", "identifiant", "\xEF\xBF\xBD"},
    {"identifiant", "identifiant", ""},
    {"autre=1", "identifiant", ""},
    {"", "identifiant", ""},
};

class QueryValue : public ::testing::TestWithParam<QueryCase> {};

TEST_P(QueryValue, DecodesTheFirstMatchingPiece) {
  EXPECT_EQ(query_value(GetParam().query, GetParam().name), GetParam().expected) << GetParam().query;
}

INSTANTIATE_TEST_SUITE_P(Values, QueryValue, ::testing::ValuesIn(kQueryCases));

}  // namespace
}  // namespace kalixo::lan
