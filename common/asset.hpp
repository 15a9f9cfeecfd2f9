#pragma once
// An interface file as the window and the LAN server serve it, and the lookup that finds one by
// path. The host gives the embedded table's lookup; tests give tables of their own.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kalixo {

struct Asset {
  std::string body;  // decompressed bytes
  std::string mime;  // e.g. "text/html; charset=utf-8"
};

using AssetLookup = std::function<std::optional<Asset>(std::string_view)>;

}  // namespace kalixo
