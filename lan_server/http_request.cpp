/*
 * Turns raw bytes into a `Request`. `read_head` cuts the head at the first blank line, takes the
 * method, path and query from the request line, and keeps only a few headers. `RequestReader`
 * gathers pieces, finds the end of the head even when it spans two pieces, then keeps exactly the
 * announced body. `read_request` and `receive_request` each drive one reader; the second pulls
 * pieces from a callback and lets the caller stop once the head is known. `query_value` decodes
 * one query parameter.
 */
#include "http_request.hpp"

#include <vector>

#include "limits.hpp"
#include "text_util.hpp"

namespace kalixo::lan {

namespace {

constexpr std::string_view kHeadEnd = "\r\n\r\n";

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Runs of whitespace separate words and no empty word is kept: "GET  /a HTTP/1.1" gives three
// words.
std::vector<std::string_view> split_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && is_space(line[i])) ++i;
    const std::size_t start = i;
    while (i < line.size() && !is_space(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '%' not followed by two hex digits is kept as it is, so "%4" and "%zz" pass through unchanged.
std::string percent_decode(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] == '+') {
      out.push_back(' ');
    } else if (v[i] == '%' && i + 2 < v.size() && hex_digit(v[i + 1]) >= 0 && hex_digit(v[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_digit(v[i + 1]) * 16 + hex_digit(v[i + 2])));
      i += 2;
    } else {
      out.push_back(v[i]);
    }
  }
  return to_valid_utf8(out);
}

}  // namespace

// One leading '+' is allowed. Text that is empty, holds a non-digit or would overflow gives 0, and
// a value above kMaxBodyBytes is lowered to it.
std::size_t parse_content_length(std::string_view value) {
  if (!value.empty() && value.front() == '+') value.remove_prefix(1);
  if (value.empty()) return 0;
  std::size_t n = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return 0;
    const auto d = static_cast<std::size_t>(c - '0');
    // The check keeps n * 10 + d within SIZE_MAX.
    if (n > (SIZE_MAX - d) / 10) return 0;  // overflow
    n = n * 10 + d;
  }
  return n > limits::kMaxBodyBytes ? limits::kMaxBodyBytes : n;
}

HeadOutcome read_head(std::string_view received) {
  HeadOutcome out;
  const std::size_t end = received.find(kHeadEnd);
  if (end == std::string_view::npos) {
    // Without the blank line, more bytes are awaited until the buffer grows past kMaxHeadBytes.
    out.status = received.size() > limits::kMaxHeadBytes ? ReadStatus::Error : ReadStatus::NeedMore;
    return out;
  }
  const std::string head = to_valid_utf8(received.substr(0, end));
  const std::string_view text = head;
  std::size_t line_end = text.find('\n');
  std::string_view request_line = text.substr(0, line_end);
  if (!request_line.empty() && request_line.back() == '\r') request_line.remove_suffix(1);
  const auto words = split_words(request_line);
  // A request line needs a method and a target; a missing version is accepted.
  if (words.size() < 2) {
    out.status = ReadStatus::Error;
    return out;
  }
  Request& r = out.request;
  r.method = std::string(words[0]);
  const std::string_view target = words[1];
  const std::size_t q = target.find('?');
  r.path = std::string(target.substr(0, q));
  if (q != std::string_view::npos) r.query = std::string(target.substr(q + 1));

  // Each later line is read as a header and a line without a colon is skipped. A repeated header
  // overwrites the earlier one, except Accept-Encoding, whose values are joined with commas.
  while (line_end != std::string_view::npos) {
    const std::size_t start = line_end + 1;
    line_end = text.find('\n', start);
    const std::string_view line = text.substr(start, line_end == std::string_view::npos ? std::string_view::npos : line_end - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    const std::string name = ascii_lower(trim(line.substr(0, colon)));
    const std::string_view value = trim(line.substr(colon + 1));
    if (name == "authorization") {
      // The token starts after the seven characters of "Bearer " and is trimmed.
      if (value.size() > 6 && (value.starts_with("Bearer ") || value.starts_with("bearer "))) {
        r.bearer_token = std::string(trim(value.substr(7)));
      }
    } else if (name == "accept-encoding") {
      if (!r.accept_encoding.empty()) r.accept_encoding += ',';
      r.accept_encoding += value;
    } else if (name == "content-length") {
      r.content_length = parse_content_length(value);
    } else if (name == "host") {
      r.host = std::string(value);
    } else if (name == "origin") {
      r.origin = std::string(value);
    }
  }
  // The head size includes the four bytes of the blank line, so the body starts right at it.
  out.head_size = end + kHeadEnd.size();
  out.status = ReadStatus::Complete;
  return out;
}

ReadStatus RequestReader::feed(std::string_view bytes) {
  if (status_ != ReadStatus::NeedMore) return status_;
  if (head_read_) {
    // Only the rest of the announced body is kept.
    const std::size_t wanted = head_.head_size + head_.request.content_length - received_.size();
    received_.append(bytes.substr(0, wanted));
    return settle(false);
  }
  received_.append(bytes);
  // The end of the head may straddle the previous piece and this one.
  const std::size_t from = searched_ >= kHeadEnd.size() - 1 ? searched_ - (kHeadEnd.size() - 1) : 0;
  const std::size_t end = std::string_view(received_).find(kHeadEnd, from);
  if (end == std::string_view::npos) {
    searched_ = received_.size();
    if (received_.size() > limits::kMaxHeadBytes) status_ = ReadStatus::Error;
    return status_;
  }
  head_ = read_head(std::string_view(received_).substr(0, end + kHeadEnd.size()));
  head_read_ = true;
  if (head_.status == ReadStatus::Error) {
    status_ = ReadStatus::Error;
    return status_;
  }
  // Bytes past the announced body, if they came in the same piece as the head, are cut off.
  if (received_.size() > head_.head_size + head_.request.content_length) {
    received_.resize(head_.head_size + head_.request.content_length);
  }
  return settle(false);
}

ReadStatus RequestReader::finish() {
  if (status_ != ReadStatus::NeedMore) return status_;
  return settle(true);
}

// Before the head, a closed peer is an error. After it, the request is complete once the body is
// full or the peer closed, and a short body is then kept as far as it arrived.
ReadStatus RequestReader::settle(bool peer_done) {
  if (!head_read_) {
    status_ = peer_done ? ReadStatus::Error : ReadStatus::NeedMore;
  } else if (received_.size() - head_.head_size >= head_.request.content_length || peer_done) {
    status_ = ReadStatus::Complete;
  }
  return status_;
}

Request RequestReader::take() {
  Request request = std::move(head_.request);
  request.body = received_.substr(head_.head_size, request.content_length);
  // Swapping with an empty string frees the buffer's memory.
  std::string().swap(received_);
  return request;
}

ReadOutcome read_request(std::string_view received, bool peer_done) {
  RequestReader reader;
  reader.feed(received);
  if (peer_done) reader.finish();
  ReadOutcome out;
  out.status = reader.status();
  if (out.status == ReadStatus::Complete) out.request = reader.take();
  return out;
}

ReadOutcome receive_request(const std::function<std::string_view()>& next, const HeadCheck& head_read) {
  RequestReader reader;
  bool head_seen = false;
  // The loop runs once more after Complete so the head check also runs when head and body came in
  // one piece.
  while (reader.status() == ReadStatus::NeedMore || (!head_seen && reader.status() == ReadStatus::Complete)) {
    if (!head_seen && reader.head() != nullptr) {
      head_seen = true;
      if (head_read && !head_read(*reader.head())) {
        ReadOutcome stopped;
        stopped.status = ReadStatus::Stopped;
        stopped.request = *reader.head();
        return stopped;
      }
      continue;
    }
    if (reader.status() != ReadStatus::NeedMore) break;
    const std::string_view piece = next();
    // An empty piece means the peer is done.
    if (piece.empty()) {
      reader.finish();
    } else {
      reader.feed(piece);
    }
  }
  ReadOutcome out;
  out.status = reader.status();
  if (out.status == ReadStatus::Complete) out.request = reader.take();
  return out;
}

// Pieces are split on '&' and the first matching key wins. Keys are compared without decoding; a
// key with no '=' and an absent key both give an empty string.
std::string query_value(std::string_view query, std::string_view name) {
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t amp = query.find('&', start);
    if (amp == std::string_view::npos) amp = query.size();
    const std::string_view piece = query.substr(start, amp - start);
    const std::size_t eq = piece.find('=');
    const std::string_view key = piece.substr(0, eq);
    if (key == name) {
      return eq == std::string_view::npos ? std::string() : percent_decode(piece.substr(eq + 1));
    }
    start = amp + 1;
  }
  return {};
}

}  // namespace kalixo::lan
