// KALIXO Nidora Pro: the desktop host.
//
//   kalixo-nidora              opens the application window
//   kalixo-nidora --commands   no window: reads one JSON command per line on standard input
//                              ({"cmd":..,"args":{..}}) and answers each with one JSON line
//   kalixo-nidora --automation opens the window and lets a WebDriver session drive it (the
//                              WebKitWebDriver that launched the process; tests only)

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "common/command_registry.hpp"
#include "core/app_context.hpp"
#include "core/assets.hpp"
#include "core/host_commands.hpp"
#include "lan_server/wifi_commands.hpp"
#include "platform/shell.hpp"
#include "platform/thread.hpp"

namespace {

constexpr const char* kStartFailure = "Erreur au démarrage de l'application KALIXO";

int run_command_loop(const kalixo::CommandRegistry& registry) {
  // Lines can be megabytes long (snapshots): read them in blocks, not one C stdio call per byte.
  std::ios::sync_with_stdio(false);
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::cout << registry.dispatch_line(line) << '\n' << std::flush;
  }
  return 0;
}

bool has_argument(int argc, char** argv, std::string_view wanted) {
  for (int i = 1; i < argc; ++i) {
    if (argv[i] != nullptr && wanted == argv[i]) return true;
  }
  return false;
}

bool env_flag(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && std::string_view(v) == "1";
}

}  // namespace

int main(int argc, char** argv) {
  const bool command_mode = argc > 1 && std::string_view(argv[1]) == "--commands";

  // 1. The LAN server's shared runtime, then every command under its name.
  auto runtime = kalixo::lan::make_wifi_runtime();
  kalixo::CommandRegistry registry;
  kalixo::register_host_commands(registry, kalixo::system_host_services());
  kalixo::lan::register_wifi_commands(registry, runtime, kalixo::AssetLookup(&kalixo::lookup_asset));
  auto print_preparation = std::make_shared<kalixo::PrintPreparation>();
  kalixo::register_print_command(registry, print_preparation);

  if (command_mode) return run_command_loop(registry);

  // 2. The application context, prepared on a thread with a large stack.
  kalixo::AppContext context;
  if (!kalixo::platform::run_with_stack(kalixo::platform::kContextThreadStack,
                                        [&context] { context = kalixo::load_app_context(); })) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    return 1;
  }

  kalixo::platform::ShellOptions options;
  options.bench = env_flag("KALIXO_BENCH");
  options.automation = has_argument(argc, argv, "--automation");
  // A script the desktop smoke test runs inside the page (it checks the bridge and the profile).
  if (const char* script = std::getenv("KALIXO_TEST_SCRIPT"); script != nullptr && *script != '\0') {
    std::ifstream in(script, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    options.extra_script = text.str();
  }
  options.print = print_preparation;
  // The desktop smoke test prints to files through the real print dialog; never set otherwise.
  if (const char* folder = std::getenv("KALIXO_TEST_PRINT_DIR"); folder != nullptr && *folder != '\0') {
    options.test_print_dir = folder;
  }

  // 3. The window and its event loop, until the window is closed.
  auto failure = kalixo::platform::run_shell(argc, argv, context, registry, options);
  if (failure) {
    std::fprintf(stderr, "%s : %s\n", kStartFailure, failure->c_str());
    return 1;
  }
  // The window is closed: the process ends here. The LAN server's threads may still be serving;
  // they end with the process rather than racing the destruction of static objects in exit().
  std::fflush(nullptr);
  std::_Exit(0);
}
