#pragma once
// The request reader. The connection code, the tests and the fuzzer all feed it the same way:
// bytes in pieces as a socket delivers them (`receive_request`, `RequestReader`); `read_request`
// is the same reader over the bytes received so far.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kalixo::lan {

struct Request {
  std::string method;        // first word of the request line, case kept
  std::string path;          // second word up to its first "?", not percent-decoded
  std::string query;         // after that "?", empty when none
  std::string bearer_token;  // from "authorization", empty when absent
  std::string accept_encoding;  // every "accept-encoding" line, joined by commas
  std::size_t content_length = 0;  // capped, 0 when absent or unreadable
  std::optional<std::string> host;    // "host", trimmed; nothing when the head has none
  std::optional<std::string> origin;  // "origin", trimmed; nothing when the head has none
  std::string body;
  std::string client_address;  // the peer's IPv4 address in dotted form (set by the connection)
};

/// Stopped: the head was read and the caller chose not to read the body (see `receive_request`).
enum class ReadStatus { Complete, NeedMore, Error, Stopped };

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

/// The request reader as a connection drives it: bytes go in as they arrive, in pieces of any
/// size. The search for the end of the head resumes where it stopped and the head is read once, so
/// a peer sending one byte at a time costs no more than one sending everything at once.
class RequestReader {
 public:
  /// Adds the next bytes received; the status after them. Bytes past the announced body are not
  /// kept, and nothing is added once the status is no longer NeedMore.
  ReadStatus feed(std::string_view bytes);
  /// No more bytes will come (peer closed, read failed or timed out): a body shorter than
  /// announced is taken as it is; a head that never ended is an error.
  ReadStatus finish();
  ReadStatus status() const { return status_; }
  /// On Complete: the request with its body, moved out; the bytes held are released.
  Request take();
  /// The head, once it has been read (everything but the body); nothing before.
  const Request* head() const { return head_read_ && head_.status == ReadStatus::Complete ? &head_.request : nullptr; }

 private:
  ReadStatus settle(bool peer_done);

  std::string received_;
  std::size_t searched_ = 0;  // leading bytes already searched for the end of the head
  bool head_read_ = false;
  HeadOutcome head_;
  ReadStatus status_ = ReadStatus::NeedMore;
};

/// Whole request from the bytes received so far; `peer_done` tells that no more bytes will come.
/// The same as feeding the bytes to a RequestReader (then finishing it when `peer_done`).
struct ReadOutcome {
  ReadStatus status = ReadStatus::NeedMore;
  Request request;
};
ReadOutcome read_request(std::string_view received, bool peer_done);

/// Reads one request from a stream that arrives in pieces, as a connection does: `next` answers
/// the next piece, an empty one when no more bytes will come. Asks for no piece once the request
/// is complete or can no longer be. `head_read`, when given, sees the head as soon as it has been
/// read, body or not; when it answers false nothing more is read and the status is Stopped.
using HeadCheck = std::function<bool(const Request& head)>;
ReadOutcome receive_request(const std::function<std::string_view()>& next, const HeadCheck& head_read = {});

/// The `content-length` value: decimal digits with an optional leading "+"; anything else or an
/// overflow counts as 0; capped at the body limit.
std::size_t parse_content_length(std::string_view value);

/// The value of the query parameter `name` ("+" is a space, "%XX" a byte), empty when missing.
std::string query_value(std::string_view query, std::string_view name);

}  // namespace kalixo::lan
