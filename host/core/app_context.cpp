#include "app_context.hpp"

#include "common/platform/folders.hpp"

namespace kalixo {

AppContext load_app_context() {
  AppContext context;
  context.assets = [](std::string_view path) { return lookup_asset(path); };
  if (auto base = platform::local_app_data_dir()) context.web_data_dir = *base / context.identity.identifier;
  return context;
}

}  // namespace kalixo
