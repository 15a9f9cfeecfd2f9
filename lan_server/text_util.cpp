/*
 * Implements the text helpers on top of one UTF-8 decoder. decode_one checks a single sequence
 * against the well-formed byte ranges. to_valid_utf8, trim, lower_identifier and first_code_points
 * all walk the text with it, stepping past an invalid prefix by its `bad` length.
 * append_code_point writes a code point back as UTF-8, both for the replacement character and for
 * lower-cased letters. The byte comparison and the UTC date text stand alone.
 */
#include "text_util.hpp"

#include <chrono>
#include <cstdio>

namespace kalixo::lan {

namespace {

// Encodes cp in 1 to 4 bytes chosen by its range; for example U+00E9 gives C3 A9. Values above
// U+10FFFF are not checked here, so callers pass decoded code points or U+FFFD.
void append_code_point(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

constexpr std::uint32_t kReplacement = 0xFFFD;

/// Decodes one code point at `i`; returns its length, or 0 for an invalid sequence (then the
/// maximal invalid prefix length is in `bad`, at least 1).
std::size_t decode_one(std::string_view s, std::size_t i, std::uint32_t& cp, std::size_t& bad) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  // `bad` starts at 1, so an invalid lead byte alone is skipped as one byte.
  bad = 1;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len = 0;
  std::uint32_t min = 0;
  // For E0, ED, F0 and F4 the range of the first continuation byte is narrowed, so overlong forms,
  // surrogates and code points above U+10FFFF fail here. C0, C1 and F5 to FF never start a
  // sequence.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2; cp = b0 & 0x1Fu; min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3; cp = b0 & 0x0Fu; min = 0x800;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4; cp = b0 & 0x07u; min = 0x10000;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t k = 1; k < len; ++k) {
    // A sequence cut off by the end of the text is invalid, and `bad` then covers the bytes
    // accepted so far.
    if (i + k >= s.size()) return 0;
    const auto b = static_cast<unsigned char>(s[i + k]);
    const unsigned char l = (k == 1) ? lo : 0x80, h = (k == 1) ? hi : 0xBF;
    if (b < l || b > h) return 0;
    cp = (cp << 6) | (b & 0x3Fu);
    // `bad` grows with each accepted byte, so E2 82 followed by 'A' yields one U+FFFD for E2 82
    // and resumes at 'A'.
    bad = k + 1;
  }
  if (cp < min) return 0;
  return len;
}

}  // namespace

// Valid sequences are copied byte for byte. Each maximal invalid prefix becomes one 3-byte U+FFFD,
// so the output can be longer than the input.
std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::uint32_t cp = 0;
    std::size_t bad = 1;
    const std::size_t len = decode_one(bytes, i, cp, bad);
    if (len == 0) {
      append_code_point(out, kReplacement);
      i += bad;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return out;
}

namespace {
bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

/// Length of a Unicode space (NBSP, the U+2000 block, ...) starting at `i`, else 0.
std::size_t unicode_space_at(std::string_view s, std::size_t i) {
  std::uint32_t cp = 0;
  std::size_t bad = 0;
  const std::size_t len = decode_one(s, i, cp, bad);
  // Only multi-byte code points are matched here: ASCII spaces go through is_ascii_space, and an
  // invalid sequence gives 0.
  if (len < 2) return 0;
  const bool space = cp == 0x85 || cp == 0xA0 || cp == 0x1680 || (cp >= 0x2000 && cp <= 0x200A) ||
                     cp == 0x2028 || cp == 0x2029 || cp == 0x202F || cp == 0x205F || cp == 0x3000 ||
                     cp == 0xFEFF;
  return space ? len : 0;
}

/// Length of a space ending at `end` (exclusive), else 0.
std::size_t space_before(std::string_view s, std::size_t end) {
  // Requires end >= 1. Tries the 1-byte ASCII case first, then Unicode spaces of 2 or 3 bytes
  // ending exactly at `end`, since every listed space encodes in 2 or 3 bytes; for example NBSP
  // (C2 A0) gives 2.
  if (is_ascii_space(s[end - 1])) return 1;
  for (std::size_t len = 2; len <= 3 && len <= end; ++len) {
    if (unicode_space_at(s, end - len) == len) return len;
  }
  return 0;
}
}  // namespace

std::string_view trim(std::string_view s) {
  std::size_t b = 0;
  while (b < s.size()) {
    if (is_ascii_space(s[b])) { ++b; continue; }
    const std::size_t u = unicode_space_at(s, b);
    if (u == 0) break;
    b += u;
  }
  std::size_t e = s.size();
  while (e > b) {
    const std::size_t n = space_before(s, e);
    // A space found backwards may start before `b`; stopping there keeps the end from crossing the
    // trimmed start.
    if (n == 0 || e - n < b) break;
    e -= n;
  }
  return s.substr(b, e - b);
}

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Unlike to_valid_utf8, invalid bytes are copied unchanged here. Latin-1 capitals C0 to DE (except
// D7, which is not a letter) move up by 0x20, for example U+00C9 to U+00E9. Latin Extended-A pairs
// an upper-case code point with the next one up, even to odd or odd to even by range, and U+0178
// maps to U+00FF.
std::string lower_identifier(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    std::uint32_t cp = 0;
    std::size_t bad = 1;
    const std::size_t len = decode_one(s, i, cp, bad);
    if (len == 0) {
      out.append(s.substr(i, bad));
      i += bad;
      continue;
    }
    if (cp >= 'A' && cp <= 'Z') {
      cp += 0x20;
    } else if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) {
      cp += 0x20;
    } else if (cp >= 0x100 && cp <= 0x137 && cp % 2 == 0) {
      cp += 1;
    } else if (cp >= 0x139 && cp <= 0x148 && cp % 2 == 1) {
      cp += 1;
    } else if (cp >= 0x14A && cp <= 0x177 && cp % 2 == 0) {
      cp += 1;
    } else if (cp == 0x178) {
      cp = 0xFF;
    } else if (cp >= 0x179 && cp <= 0x17E && cp % 2 == 1) {
      cp += 1;
    }
    append_code_point(out, cp);
    i += len;
  }
  return out;
}

// An invalid prefix counts as one code point, as its U+FFFD would in to_valid_utf8. The result is
// a prefix of the original bytes and never cuts inside a valid sequence.
std::string first_code_points(std::string_view s, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t n = 0; n < count && i < s.size(); ++n) {
    std::uint32_t cp = 0;
    std::size_t bad = 1;
    const std::size_t len = decode_one(s, i, cp, bad);
    i += (len == 0) ? bad : len;
  }
  return std::string(s.substr(0, i));
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  // Different lengths return at once; only equal-length contents are compared without an early
  // exit. `volatile` keeps the compiler from shortening the loop.
  if (a.size() != b.size()) return false;
  volatile unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    diff = static_cast<unsigned char>(diff | (static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i])));
  }
  return diff == 0;
}

std::string iso_time_text(std::uint64_t ms) {
  const std::uint64_t days = ms / 86'400'000;
  const std::uint64_t rest = ms % 86'400'000;
  // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
  const std::int64_t z = static_cast<std::int64_t>(days) + 719468;
  // Worked case for ms = 0: z = 719468, era = 4, doe = 135080, yoe = 369, doy = 306, mp = 10, day
  // = 1, month = 1, year = 369 + 1600 + 1 = 1970.
  const std::int64_t era = z / 146097;
  const std::int64_t doe = z - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
  const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  char buf[96];
  // The year is not capped at four digits: %04lld only pads and widens when needed, and the
  // 96-byte buffer holds the widest value a uint64 can give.
  std::snprintf(buf, sizeof buf, "%04lld-%02lld-%02lldT%02llu:%02llu:%02llu.%03lluZ",
                static_cast<long long>(year), static_cast<long long>(month), static_cast<long long>(day),
                static_cast<unsigned long long>(rest / 3'600'000),
                static_cast<unsigned long long>(rest / 60'000 % 60),
                static_cast<unsigned long long>(rest / 1000 % 60), static_cast<unsigned long long>(rest % 1000));
  return buf;
}

std::uint64_t system_now_ms() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
  return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

}  // namespace kalixo::lan
