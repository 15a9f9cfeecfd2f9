/*
 * Scans the folder for entries named "renderD…" and returns true at the first one that access()
 * reports readable and writable; a missing or unreadable folder gives false.
 */
#include "platform/gpu.hpp"

#include <unistd.h>

#include <system_error>

namespace kalixo::platform {

bool gpu_render_node_usable(const std::filesystem::path& dri_dir) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(dri_dir, error), end; !error && it != end; it.increment(error)) {
    if (!it->path().filename().string().starts_with("renderD")) continue;
    if (::access(it->path().c_str(), R_OK | W_OK) == 0) return true;
  }
  return false;
}

}  // namespace kalixo::platform
