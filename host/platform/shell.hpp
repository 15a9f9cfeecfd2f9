#pragma once
// The desktop window: one native window holding a web view that shows the interface from the asset
// table and routes the page's command calls to the registry.

#include <optional>
#include <string>

#include "core/app_context.hpp"
#include "common/command_registry.hpp"

namespace kalixo::platform {

struct ShellOptions {
  /// Print start-up timings on stderr (KALIXO_BENCH=1).
  bool bench = false;
  /// Extra script injected into the page after it loads; used by the desktop smoke test.
  std::string extra_script;
  /// Lets a WebDriver session drive the window (--automation; never on by default).
  bool automation = false;
};

/// Opens the window and runs the event loop until the window is closed. Answers the error text when
/// the shell cannot start, nothing after a normal close.
std::optional<std::string> run_shell(int& argc, char**& argv, const AppContext& context,
                                     const CommandRegistry& registry, const ShellOptions& options);

}  // namespace kalixo::platform
