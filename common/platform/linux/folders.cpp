#include <cstdlib>
#include <system_error>

#include "common/platform/folders.hpp"

namespace kalixo::platform {

namespace {

// An unset variable and an empty one both count as absent.
std::optional<std::filesystem::path> env_path(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::filesystem::path(value);
}

}  // namespace

std::optional<std::filesystem::path> local_app_data_dir() {
  if (auto dir = env_path("LOCALAPPDATA")) return dir;
  return desktop_data_dir();
}

std::optional<std::filesystem::path> desktop_data_dir() {
  // The desktop's rule: a relative XDG_DATA_HOME is invalid and ignored (the profile would
  // otherwise follow the working folder from one start to the next).
  if (auto dir = env_path("XDG_DATA_HOME"); dir && dir->is_absolute()) return dir;
  if (auto home = env_path("HOME")) return *home / ".local" / "share";
  return std::nullopt;
}

std::optional<std::filesystem::path> user_profile_dir() {
  if (auto dir = env_path("USERPROFILE")) return dir;
  return env_path("HOME");
}

std::filesystem::path documents_base_dir() {
  if (auto profile = user_profile_dir()) return *profile / "Documents";
  if (auto data = env_path("LOCALAPPDATA")) return *data;
  std::error_code ec;
  auto cwd = std::filesystem::current_path(ec);
  return ec ? std::filesystem::path(".") : cwd;
}

}  // namespace kalixo::platform
