#pragma once
// The request reader: a pure function over the bytes received so far. The socket code feeds it
// chunk by chunk; tests and the fuzzer feed it directly.

#include <cstddef>
#include <string>
#include <string_view>

namespace kalixo::lan {

struct Request {
  std::string method;        // first word of the request line, case kept
  std::string path;          // second word up to its first "?", not percent-decoded
  std::string query;         // after that "?", empty when none
  std::string bearer_token;  // from "authorization", empty when absent
  std::size_t content_length = 0;  // capped, 0 when absent or unreadable
  std::string body;
};

enum class ReadStatus { Complete, NeedMore, Error };

/// Result of reading the head: on Complete, `request` holds everything but the body and
/// `head_size` counts the bytes up to and including CR LF CR LF.
struct HeadOutcome {
  ReadStatus status = ReadStatus::NeedMore;
  Request request;
  std::size_t head_size = 0;
};

/// Reads the head from the bytes received so far. Error: the head grew past its limit without
/// ending, or its request line has fewer than two words. The caller turns NeedMore into an error
/// when the peer has closed or a read failed.
HeadOutcome read_head(std::string_view received);

/// Whole request from the bytes received so far; `peer_done` tells that no more bytes will come
/// (peer closed, read failed or timed out). A body shorter than announced is taken as it is once
/// the peer is done; a head that never ended is an error.
struct ReadOutcome {
  ReadStatus status = ReadStatus::NeedMore;
  Request request;
};
ReadOutcome read_request(std::string_view received, bool peer_done);

/// The `content-length` value: decimal digits with an optional leading "+"; anything else or an
/// overflow counts as 0; capped at the body limit.
std::size_t parse_content_length(std::string_view value);

/// The value of the query parameter `name` ("+" is a space, "%XX" a byte), empty when missing.
std::string query_value(std::string_view query, std::string_view name);

}  // namespace kalixo::lan
