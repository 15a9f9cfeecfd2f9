#pragma once
// The file and folder name sanitiser: names that come from the page or a peer become safe path
// components.

#include <string>
#include <string_view>

namespace kalixo {

/// Keeps ASCII letters, digits, space, "_", "-" and "."; every other character (each UTF-8 code
/// point) becomes "_"; trims white space, strips leading and trailing dots; an empty result or one
/// still holding ".." gives `fallback`.
std::string sanitize_name(std::string_view name, std::string_view fallback);

}  // namespace kalixo
