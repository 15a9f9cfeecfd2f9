#pragma once
// Hands a file path or an address to the desktop's default program, without a shell.

#include <string>

namespace kalixo::platform {

struct OpenResult {
  bool ok = true;
  std::string error;  // the system's own text when !ok
};

/// Starts the desktop's opener with `target` as a single argument and does not wait for it; the
/// child is reaped in the background. Fails only when the opener cannot be started.
OpenResult open_with_default_handler(std::string target);

}  // namespace kalixo::platform
