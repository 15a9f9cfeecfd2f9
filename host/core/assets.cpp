/*
 * Restores embedded files: lookup_in builds up to four candidate keys from a path, binary-searches
 * the sorted table for each in turn, and Brotli-decodes the first match; lookup_asset applies this
 * to the embedded table. A matching entry that fails to decode ends the search with nothing
 * instead of trying the next candidate.
 */
#include "assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>

#include "asset_table.hpp"

namespace kalixo {

std::optional<std::string> brotli_restore(const unsigned char* data, std::size_t size, std::size_t raw_size) {
  std::string out(raw_size, '\0');
  std::size_t decoded = raw_size;
  // The decoder wants a non-null output buffer even for an empty file.
  std::array<std::uint8_t, 1> empty{};
  // The output string is sized to raw_size up front and the decoder writes straight into it;
  // `decoded` goes in as the capacity and comes back as the count written.
  auto* dest = raw_size == 0 ? empty.data() : reinterpret_cast<std::uint8_t*>(out.data());
  if (BrotliDecoderDecompress(size, data, &decoded, dest) != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  if (decoded != raw_size) return std::nullopt;
  return out;
}

namespace {

// The binary search relies on the table being sorted by the same string_view ordering; in an
// unsorted table an existing entry can be missed.
const AssetEntry* find_exact(std::span<const AssetEntry> table, std::string_view key) {
  auto it = std::lower_bound(table.begin(), table.end(), key,
                             [](const AssetEntry& e, std::string_view k) { return e.path < k; });
  if (it == table.end() || it->path != key) return nullptr;
  return &*it;
}

}  // namespace

std::optional<Asset> lookup_in(std::span<const AssetEntry> table, std::string_view path) {
  std::string key = "/";
  // "a/b" and "/a/b" both become "/a/b".
  key.append(path.starts_with('/') ? path.substr(1) : path);
  std::string base = key;
  // The trailing slash is stripped except for the root; "/docs/" tries "/docs/", "/docs.html",
  // "/docs/index.html", then "/index.html".
  if (base.size() > 1 && base.ends_with('/')) base.pop_back();
  const std::array<std::string, 4> candidates{key, base + ".html", base == "/" ? "/index.html" : base + "/index.html",
                                              "/index.html"};
  for (const auto& candidate : candidates) {
    const AssetEntry* entry = find_exact(table, candidate);
    if (entry == nullptr) continue;
    auto body = brotli_restore(entry->data, entry->size, entry->raw_size);
    if (!body) return std::nullopt;
    return Asset{std::move(*body), std::string(entry->mime)};
  }
  return std::nullopt;
}

std::optional<Asset> lookup_asset(std::string_view path) { return lookup_in(embedded_assets(), path); }

}  // namespace kalixo
