#pragma once
// The desktop window: one native window holding a web view that shows the interface from the asset
// table and routes the page's command calls to the registry.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/app_context.hpp"
#include "core/host_commands.hpp"
#include "common/command_registry.hpp"

namespace kalixo::platform {

struct ShellOptions {
  /// Print start-up timings on stderr (KALIXO_BENCH=1).
  bool bench = false;
  /// Extra script injected into the page after it loads; used by the desktop smoke test.
  std::string extra_script;
  /// Lets a WebDriver session drive the window (--automation; never on by default).
  bool automation = false;
  /// The page set-up the page asked for before printing (preparer_impression); the print dialog
  /// opens with it. Without it the dialog keeps its own defaults.
  std::shared_ptr<PrintPreparation> print;
  /// Tests only (KALIXO_TEST_PRINT_DIR): the print dialog opens on the file printer, which writes
  /// "impression-<n>.pdf" into this folder (n counts the prints from 1).
  std::string test_print_dir;
  /// Called once the web view exists, with a function any thread may call to tell the page that
  /// a collaborator's change waits on the LAN server.
  std::function<void(std::function<void()>)> watch_collaborators;
};

/// Opens the window and runs the event loop until the window is closed. Answers the error text when
/// the shell cannot start, nothing after a normal close.
std::optional<std::string> run_shell(int& argc, char**& argv, const AppContext& context,
                                     const CommandRegistry& registry, const ShellOptions& options);

}  // namespace kalixo::platform
