#pragma once
// Answers: status, type and body, written in the one header format every route uses.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"

namespace kalixo::lan {

inline constexpr std::string_view kTypeJson = "application/json; charset=utf-8";
inline constexpr std::string_view kTypeHtml = "text/html; charset=utf-8";
inline constexpr std::string_view kTypeText = "text/plain";

struct Response {
  int status = 200;
  std::string content_type;
  std::string body;
  /// "gzip" when the body is compressed (the head then says so and varies on Accept-Encoding).
  std::string content_encoding{};
  /// Seconds a refused client must wait, sent as `Retry-After` when set.
  std::optional<std::uint64_t> retry_after_s{};
};

/// The answer compressed when the request accepts gzip; as it is otherwise.
Response gzip_if_accepted(Response r, std::string_view accept_encoding);

/// "OK", "No Content", ... and "Internal Server Error" for any status not listed.
std::string_view reason_phrase(int status);

/// Status line, the four headers and the blank line.
std::string serialize_head(const Response& r);
/// The head followed by the body.
std::string serialize_response(const Response& r);

/// Compact JSON text; keys come out in ascending byte order (the JSON type keeps them sorted),
/// invalid UTF-8 inside strings is replaced rather than thrown on.
std::string to_json_text(const Json& value);

Response json_response(int status, const Json& body);
Response text_response(int status, std::string_view type, std::string body);
/// {"erreur": message, "ok": false} with the given status.
Response api_error(int status, std::string_view message);

/// Parses collaborator JSON; nothing (a discarded value) when invalid or nested deeper than the
/// limit.
Json parse_untrusted_json(std::string_view text);
/// A request body read the same way; an empty object when it is not a JSON object.
Json parse_body_object(std::string_view text);

}  // namespace kalixo::lan
