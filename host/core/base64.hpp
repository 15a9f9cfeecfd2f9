#pragma once
// Lenient Base64 reading for files handed over by the page.

#include <optional>
#include <string>
#include <string_view>

namespace kalixo {

/// Decodes the standard alphabet (RFC 4648). Tab, line feed, form feed, carriage return and space
/// are ignored anywhere; decoding stops at the first "=" or at the end; padding is optional and
/// leftover bits that do not make a whole byte are dropped. Nothing when another character appears
/// before the first "=".
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace kalixo
