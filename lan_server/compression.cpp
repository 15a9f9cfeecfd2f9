/*
 * Reads Accept-Encoding values and builds gzip members from pieces that are compressed separately.
 * deflate_piece produces raw deflate data together with the CRC-32 and length of its input.
 * gzip_join writes the gzip header, appends the pieces unchanged, and writes a trailer whose CRC
 * is combined from the pieces' CRCs. A piece that is not the last is sync-flushed, so it ends on a
 * byte boundary without a final block and the next piece's data can follow it directly.
 */
#include "compression.hpp"

#include <zlib.h>

#include <stdexcept>

#include "text_util.hpp"

namespace kalixo::lan {

namespace {

/// The quality of one "coding;q=x" entry: 1 without a q, 0 for an unreadable one.
double quality(std::string_view params) {
  // The first "q=" parameter decides the value. For example, "level=1; Q=0.5" gives 0.5, and
  // "q=0.0001" gives 0 because it is longer than five characters.
  std::size_t at = 0;
  while (at < params.size()) {
    const std::size_t semi = params.find(';', at);
    const std::string_view param = trim(params.substr(at, semi == std::string_view::npos ? std::string_view::npos : semi - at));
    at = semi == std::string_view::npos ? params.size() : semi + 1;
    const std::size_t eq = param.find('=');
    // Skips parameters without '=' or with another name. The name comparison ignores case.
    if (eq == std::string_view::npos || ascii_lower(trim(param.substr(0, eq))) != "q") continue;
    const std::string value(trim(param.substr(eq + 1)));
    if (value.empty() || value.size() > 5) return 0;
    // "0", "0.", "0.000" up to "1.000": digits and one dot only.
    for (char c : value) {
      if ((c < '0' || c > '9') && c != '.') return 0;
    }
    try {
      // A lone "." passes the character check, but stod throws on it, so it counts as 0.
      return std::stod(value);
    } catch (...) {
      return 0;
    }
  }
  return 1;
}

}  // namespace

bool accepts_gzip(std::string_view accept_encoding) {
  double gzip = -1, star = -1;
  std::size_t at = 0;
  // The `<=` lets an empty value, or the empty text after a trailing comma, be read as one empty
  // entry. Setting at to size + 1 after the last entry ends the loop.
  while (at <= accept_encoding.size()) {
    const std::size_t comma = accept_encoding.find(',', at);
    const std::string_view entry = accept_encoding.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
    at = comma == std::string_view::npos ? accept_encoding.size() + 1 : comma + 1;
    const std::size_t semi = entry.find(';');
    const std::string coding = ascii_lower(trim(entry.substr(0, semi)));
    const double q = semi == std::string_view::npos ? 1 : quality(entry.substr(semi + 1));
    // A later entry for the same coding replaces an earlier one. Thus "gzip;q=0, *" gives gzip 0
    // and returns false, while "*;q=0.5" alone returns true.
    if (coding == "gzip" || coding == "x-gzip") gzip = q;
    else if (coding == "*") star = q;
  }
  if (gzip >= 0) return gzip > 0;
  return star > 0;
}

DeflatePiece deflate_piece(std::string_view data, bool last) {
  DeflatePiece piece;
  piece.size = data.size();
  // crc32_z(0, nullptr, 0) yields zlib's starting CRC value, which the data is then run through.
  piece.crc = static_cast<std::uint32_t>(crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), data.size()));
  z_stream z{};
  // Raw deflate (negative window bits): the gzip header and trailer are written by gzip_join.
  if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("compression indisponible");
  }
  // deflateBound plus a little headroom. The loop below still doubles the buffer if deflate fills
  // it.
  piece.bytes.resize(deflateBound(&z, static_cast<uLong>(data.size())) + 16);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.next_out = reinterpret_cast<Bytef*>(piece.bytes.data());
  z.avail_out = static_cast<uInt>(piece.bytes.size());
  std::size_t left = data.size();
  int rc = Z_OK;
  // avail_in is 32 bits wide: feed large texts in slices.
  do {
    // Slices are at most 1 GiB, so each one fits in avail_in.
    const std::size_t slice = left > (1u << 30) ? (1u << 30) : left;
    z.avail_in = static_cast<uInt>(slice);
    left -= slice;
    // Z_SYNC_FLUSH ends a non-last piece on a byte boundary with no final block, which is what
    // lets gzip_join concatenate pieces.
    const int flush = left > 0 ? Z_NO_FLUSH : (last ? Z_FINISH : Z_SYNC_FLUSH);
    while (true) {
      if (z.avail_out == 0) {
        const std::size_t used = piece.bytes.size();
        // Resizing may move the buffer, so next_out is pointed again at the first unused byte.
        piece.bytes.resize(used * 2);
        z.next_out = reinterpret_cast<Bytef*>(piece.bytes.data() + used);
        z.avail_out = static_cast<uInt>(piece.bytes.size() - used);
      }
      rc = deflate(&z, flush);
      if (rc == Z_STREAM_ERROR) break;
      // When finishing, the loop waits for Z_STREAM_END. Otherwise it stops once all input is
      // taken and space is left over, which shows that deflate had room to flush everything.
      if (flush == Z_FINISH ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out > 0)) break;
    }
  } while (left > 0 && rc != Z_STREAM_ERROR);
  // Drops the unused tail of the buffer.
  piece.bytes.resize(piece.bytes.size() - z.avail_out);
  deflateEnd(&z);
  if (rc == Z_STREAM_ERROR) throw std::runtime_error("compression impossible");
  return piece;
}

std::string gzip_join(std::initializer_list<const DeflatePiece*> pieces) {
  return gzip_join(std::span<const DeflatePiece* const>(pieces.begin(), pieces.size()));
}

std::string gzip_join(std::span<const DeflatePiece* const> pieces) {
  std::string out = std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);  // no name, no time, Unix
  // Ten header bytes, eight trailer bytes and every piece, so that the appends below need no
  // reallocation.
  std::size_t total = out.size() + 8;
  for (const DeflatePiece* p : pieces) total += p->bytes.size();
  out.reserve(total);
  std::uint32_t crc = 0;
  std::uint64_t size = 0;
  bool first = true;
  for (const DeflatePiece* p : pieces) {
    out += p->bytes;
    // crc32_combine needs the length of the data behind the second CRC, so each piece's size is
    // passed with it.
    crc = first ? p->crc : static_cast<std::uint32_t>(crc32_combine(crc, p->crc, static_cast<z_off_t>(p->size)));
    size += p->size;
    first = false;
  }
  // The trailer holds the CRC and then the total length modulo 2^32, both little-endian.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((crc >> (8 * i)) & 0xff);
  for (int i = 0; i < 4; ++i) out += static_cast<char>((size >> (8 * i)) & 0xff);
  return out;
}

std::string gzip_text(std::string_view data) {
  const DeflatePiece piece = deflate_piece(data, true);
  return gzip_join({&piece});
}

}  // namespace kalixo::lan
