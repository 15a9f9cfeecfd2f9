/*
 * Builds the shell's start-up context: the lookup bound to the embedded table, the content
 * security policy of the embedded index page when it declares one, the web view's data folder
 * under the local app data area, and an instance name derived from that folder. instance_id_for
 * compares lexically normalized paths, so that "a/./b" and "a/b" give the same name, and hashes
 * any folder other than the desktop's own into a fixed-length suffix.
 */
#include "app_context.hpp"

#include <cstdint>
#include <cstdio>

#include "common/platform/folders.hpp"

namespace kalixo {

std::string instance_id_for(std::string_view identifier, const std::optional<std::filesystem::path>& data_dir,
                            const std::optional<std::filesystem::path>& usual) {
  // Without a data folder there is no single-instance name: the empty string.
  if (!data_dir) return "";
  const std::string folder = data_dir->lexically_normal().string();
  // Only the desktop's own folder gets the bare identifier; every other folder gets a digest
  // suffix.
  if (usual && usual->lexically_normal().string() == folder) return std::string(identifier);
  // FNV-1a over the folder's path: a name element of hexadecimal digits, stable from one start to
  // the next.
  std::uint64_t digest = 14695981039346656037ULL;
  for (const unsigned char c : folder) {
    digest ^= c;
    digest *= 1099511628211ULL;
  }
  // Sixteen hex digits plus the terminator; "%016llx" pads with zeros, so the suffix always has 16
  // digits.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
  // For identifier "x" the result is "x.d" followed by the 16 digits.
  return std::string(identifier) + ".d" + hex;
}

// A plain text scan, not an HTML parser: it takes the first meta element with exactly this
// spelling and attribute order, and a content attribute only if it starts before that tag's '>'.
std::optional<std::string> page_content_security_policy(std::string_view html) {
  constexpr std::string_view kMeta = "<meta http-equiv=\"Content-Security-Policy\"";
  constexpr std::string_view kContent = "content=\"";
  const auto meta = html.find(kMeta);
  if (meta == std::string_view::npos) return std::nullopt;
  const auto end_of_tag = html.find('>', meta);
  const auto content = html.find(kContent, meta);
  if (content == std::string_view::npos || content > end_of_tag) return std::nullopt;
  const auto start = content + kContent.size();
  const auto close = html.find('"', start);
  // An unclosed or empty value yields nothing, so the caller keeps the default policy.
  if (close == std::string_view::npos || close > end_of_tag || close == start) return std::nullopt;
  return std::string(html.substr(start, close - start));
}

AppContext load_app_context() {
  AppContext context;
  context.assets = [](std::string_view path) { return lookup_asset(path); };
  // Restores the whole index page at each start only to read its policy.
  if (auto page = lookup_asset("/index.html")) {
    if (auto policy = page_content_security_policy(page->body)) context.content_security_policy = *policy;
  }
  // Without a local app data folder, web_data_dir stays empty, and so does instance_id.
  if (auto base = platform::local_app_data_dir()) context.web_data_dir = *base / context.identity.identifier;
  std::optional<std::filesystem::path> usual;
  if (auto desktop = platform::desktop_data_dir()) usual = *desktop / context.identity.identifier;
  context.instance_id = instance_id_for(context.identity.identifier, context.web_data_dir, usual);
  return context;
}

}  // namespace kalixo
