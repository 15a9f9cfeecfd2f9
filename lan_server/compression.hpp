#pragma once
// gzip answers for clients that accept them. A body may be put together from pieces compressed
// separately (a small part written per request, a large part compressed once and kept), so the
// large part is never compressed again while it stays the same.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kalixo::lan {

/// Whether an Accept-Encoding value allows gzip: a "gzip" (or "x-gzip") coding, else "*", whose
/// quality is not zero. "gzip;q=0" refuses gzip even when "*" is listed.
bool accepts_gzip(std::string_view accept_encoding);

/// One piece of deflate data (no header), with the CRC-32 and the length of what it holds.
/// Every piece but the last ends on a byte boundary without the final-block mark.
struct DeflatePiece {
  std::string bytes;
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
};

/// Compresses `data` as one piece; `last` marks its final block as the end of the stream.
DeflatePiece deflate_piece(std::string_view data, bool last);

/// A gzip member made of these pieces in order; only the last may be final.
std::string gzip_join(std::span<const DeflatePiece* const> pieces);
std::string gzip_join(std::initializer_list<const DeflatePiece*> pieces);

/// The whole of `data` as a gzip member.
std::string gzip_text(std::string_view data);

}  // namespace kalixo::lan
