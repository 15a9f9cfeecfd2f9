#include "app_context.hpp"

#include <cstdint>
#include <cstdio>

#include "common/platform/folders.hpp"

namespace kalixo {

std::string instance_id_for(std::string_view identifier, const std::optional<std::filesystem::path>& data_dir,
                            const std::optional<std::filesystem::path>& usual) {
  if (!data_dir) return "";
  const std::string folder = data_dir->lexically_normal().string();
  if (usual && usual->lexically_normal().string() == folder) return std::string(identifier);
  // FNV-1a over the folder's path: a name element of hexadecimal digits, stable from one start to
  // the next.
  std::uint64_t digest = 14695981039346656037ULL;
  for (const unsigned char c : folder) {
    digest ^= c;
    digest *= 1099511628211ULL;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(digest));
  return std::string(identifier) + ".d" + hex;
}

AppContext load_app_context() {
  AppContext context;
  context.assets = [](std::string_view path) { return lookup_asset(path); };
  if (auto base = platform::local_app_data_dir()) context.web_data_dir = *base / context.identity.identifier;
  std::optional<std::filesystem::path> usual;
  if (auto desktop = platform::desktop_data_dir()) usual = *desktop / context.identity.identifier;
  context.instance_id = instance_id_for(context.identity.identifier, context.web_data_dir, usual);
  return context;
}

}  // namespace kalixo
