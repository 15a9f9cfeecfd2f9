/*
 * Classifies a URI by prefix: the asset origin and a few engine-internal forms stay, allowed
 * external prefixes open outside, anything else is refused.
 */
#include "navigation.hpp"

#include "app_context.hpp"
#include "host_commands.hpp"

namespace kalixo {

Navigation navigation_for(std::string_view uri) {
  if (uri.starts_with(kAssetOrigin)) return Navigation::Stay;
  // A blob stays only when it comes from the interface's own origin; any data: address stays.
  for (std::string_view local : {"about:blank", "about:srcdoc", "blob:kalixo://app/", "data:"}) {
    if (uri.starts_with(local)) return Navigation::Stay;
  }
  if (is_allowed_external_url(uri)) return Navigation::OpenOutside;
  return Navigation::Refuse;
}

}  // namespace kalixo
