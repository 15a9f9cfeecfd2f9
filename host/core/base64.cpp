/*
 * Decodes by shifting each 6-bit value into an accumulator and emitting one byte whenever eight or
 * more bits are pending.
 */
#include "base64.hpp"

namespace kalixo {

namespace {

int value_of(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3 + 3);
  unsigned buffer = 0;
  int bits = 0;
  for (char c : text) {
    if (c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ') continue;
    if (c == '=') break;
    const int v = value_of(c);
    if (v < 0) return std::nullopt;
    // At most 13 bits are pending after a shift, so keeping 24 bits loses nothing and keeps the
    // shift from overflowing.
    buffer = ((buffer << 6) | static_cast<unsigned>(v)) & 0xFFFFFFu;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buffer >> bits) & 0xFFu);
    }
  }
  return out;
}

}  // namespace kalixo
