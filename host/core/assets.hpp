#pragma once
// The interface's files, embedded in the executable (Brotli-compressed) and restored on lookup.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kalixo {

struct Asset {
  std::string body;  // decompressed bytes
  std::string mime;  // e.g. "text/html; charset=utf-8"
};

/// Looks a path up with the four fall-backs: exact, + ".html", + "/index.html", "index.html".
/// The leading "/" is optional. Nothing only when the table has no "index.html".
std::optional<Asset> lookup_asset(std::string_view path);

/// The same lookup as a value, so the LAN server and tests can be given another table.
using AssetLookup = std::function<std::optional<Asset>(std::string_view)>;

}  // namespace kalixo
