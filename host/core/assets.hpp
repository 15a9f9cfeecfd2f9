#pragma once
// The interface's files, embedded in the executable (Brotli-compressed) and restored on lookup.

#include <optional>
#include <string_view>

#include "common/asset.hpp"

namespace kalixo {

/// Looks a path up with the four fall-backs: exact, + ".html", + "/index.html", "index.html".
/// The leading "/" is optional. Nothing only when the table has no "index.html".
std::optional<Asset> lookup_asset(std::string_view path);

}  // namespace kalixo
