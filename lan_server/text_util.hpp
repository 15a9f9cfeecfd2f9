#pragma once
// Small text helpers shared by the request reader, the router and the handlers.

#include <cstdint>
#include <string>
#include <string_view>

namespace kalixo::lan {

/// The bytes as UTF-8 text, every invalid sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

/// White space (ASCII and the Unicode spaces a browser may send) removed at both ends.
std::string_view trim(std::string_view s);

/// ASCII letters lower-cased, everything else kept.
std::string ascii_lower(std::string_view s);

/// Lower-cases ASCII, Latin-1 and Latin Extended-A letters (names typed with accents compare
/// equal in any case); other characters are kept.
std::string lower_identifier(std::string_view s);

/// The first `count` code points of a UTF-8 text.
std::string first_code_points(std::string_view s, std::size_t count);

/// Equality that reads every byte when the lengths match (no early exit on a difference).
bool constant_time_equal(std::string_view a, std::string_view b);

/// "YYYY-MM-DDTHH:MM:SS.mmmZ" for milliseconds since 1970 (UTC).
std::string iso_time_text(std::uint64_t ms);

/// Milliseconds since 1970 by the system clock, 0 when the clock is earlier.
std::uint64_t system_now_ms();

}  // namespace kalixo::lan
