/*
 * Builds the server's HTTP/1.1 answers and reads JSON sent by clients. `serialize_head` writes the
 * status line, the type and a length counted from the body, then the optional encoding and retry
 * headers, and always ends with no-store and `Connection: close`. The body is compressed, when it
 * is, before the head is written. Incoming JSON is first scanned for nesting depth and only then
 * parsed, with exceptions turned off.
 */
#include "http_response.hpp"

#include "compression.hpp"
#include "limits.hpp"

namespace kalixo::lan {

std::string_view reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 503: return "Service Unavailable";
    default: return "Internal Server Error";
  }
}

std::string serialize_response(const Response& r) { return serialize_head(r) + r.body; }

std::string serialize_head(const Response& r) {
  std::string out;
  out.reserve(160);
  out += "HTTP/1.1 ";
  out += std::to_string(r.status);
  out += ' ';
  out += reason_phrase(r.status);
  out += "\r\nContent-Type: ";
  out += r.content_type;
  out += "\r\nContent-Length: ";
  // The length is the body's size at this moment, so after `gzip_if_accepted` it counts the
  // compressed bytes.
  out += std::to_string(r.body.size());
  if (!r.content_encoding.empty()) {
    out += "\r\nContent-Encoding: ";
    out += r.content_encoding;
    out += "\r\nVary: Accept-Encoding";
  }
  if (r.retry_after_s) {
    out += "\r\nRetry-After: ";
    out += std::to_string(*r.retry_after_s);
  }
  out += "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
  return out;
}

std::string to_json_text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

Response gzip_if_accepted(Response r, std::string_view accept_encoding) {
  // An answer that already has an encoding comes back unchanged, so a body is never compressed
  // twice.
  if (!r.content_encoding.empty() || !accepts_gzip(accept_encoding)) return r;
  r.body = gzip_text(r.body);
  r.content_encoding = "gzip";
  return r;
}

Response json_response(int status, const Json& body) {
  return Response{status, std::string(kTypeJson), to_json_text(body)};
}

Response text_response(int status, std::string_view type, std::string body) {
  return Response{status, std::string(type), std::move(body)};
}

Response api_error(int status, std::string_view message) {
  Json body = Json::object();
  body["erreur"] = std::string(message);
  body["ok"] = false;
  return json_response(status, body);
}

namespace {
/// Deepest nesting of arrays and objects in a JSON text, strings skipped.
int nesting_depth(std::string_view text, int stop_at) {
  // A bracket inside a string does not count: `[{"a":"]"}]` gives 2.
  int depth = 0, deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // The backslash skips the next character, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest) deepest = depth;
      // The scan stops once the limit is passed: with a limit of 256, a text that opens 10000
      // arrays stops at the 257th.
      if (deepest > stop_at) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}
}  // namespace

Json parse_untrusted_json(std::string_view text) {
  // The depth is checked before parsing, so the parser never goes deeper than the limit.
  if (nesting_depth(text, limits::kMaxJsonDepth) > limits::kMaxJsonDepth) return Json(Json::value_t::discarded);
  // With `false` the parser does not throw; invalid text gives a discarded value.
  return Json::parse(text, nullptr, false);
}

Json parse_body_object(std::string_view text) {
  Json parsed = parse_untrusted_json(text);
  // Arrays, scalars and invalid text all become an empty object, so callers can look up keys on
  // any result.
  if (parsed.is_discarded() || !parsed.is_object()) return Json::object();
  return parsed;
}

}  // namespace kalixo::lan
