#pragma once
// Per-user folders, resolved from the environment.

#include <filesystem>
#include <optional>

namespace kalixo::platform {

/// The user's local application data area: $LOCALAPPDATA when set, else $XDG_DATA_HOME when it
/// is an absolute path, else ~/.local/share. Nothing when none can be resolved.
std::optional<std::filesystem::path> local_app_data_dir();

/// The desktop's own data area, whatever $LOCALAPPDATA says: $XDG_DATA_HOME when it is an absolute
/// path, else ~/.local/share. Nothing when neither can be resolved.
std::optional<std::filesystem::path> desktop_data_dir();

/// The user's profile folder: $USERPROFILE when set, else $HOME.
std::optional<std::filesystem::path> user_profile_dir();

/// Base folder for saved documents: profile + "Documents"; else $LOCALAPPDATA; else the current
/// working folder.
std::filesystem::path documents_base_dir();

}  // namespace kalixo::platform
