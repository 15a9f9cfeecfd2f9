#pragma once
// The raw embedded table (written at build time by tools/asset_table_gen) and the lookup over any
// such table. `lookup_asset` in assets.hpp is this lookup over the embedded table.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "assets.hpp"

namespace kalixo {

struct AssetEntry {
  std::string_view path;       // absolute, begins with "/"; the table is sorted by path
  const unsigned char* data;   // Brotli stream
  std::size_t size;            // compressed size
  std::size_t raw_size;        // size once restored
  std::string_view mime;
};

/// The table compiled into the executable (generated source).
std::span<const AssetEntry> embedded_assets();

/// Restores one Brotli stream whose decoded size is known. Nothing when the stream is damaged or
/// does not decode to exactly `raw_size` bytes.
std::optional<std::string> brotli_restore(const unsigned char* data, std::size_t size, std::size_t raw_size);

/// The lookup with its fall-backs (exact, + ".html", + "/index.html", "index.html") over a table
/// sorted by path.
std::optional<Asset> lookup_in(std::span<const AssetEntry> table, std::string_view path);

}  // namespace kalixo
