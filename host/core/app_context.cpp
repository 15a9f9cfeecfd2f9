#include "app_context.hpp"

#include "common/platform/folders.hpp"

namespace kalixo {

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
  if (close == std::string_view::npos || close > end_of_tag || close == start) return std::nullopt;
  return std::string(html.substr(start, close - start));
}

AppContext load_app_context() {
  AppContext context;
  context.assets = [](std::string_view path) { return lookup_asset(path); };
  if (auto page = lookup_asset("/index.html")) {
    if (auto policy = page_content_security_policy(page->body)) context.content_security_policy = *policy;
  }
  if (auto base = platform::local_app_data_dir()) context.web_data_dir = *base / context.identity.identifier;
  return context;
}

}  // namespace kalixo
