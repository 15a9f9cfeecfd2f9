// KALIXO Nidora Pro: the desktop host.
//
//   kalixo-nidora              opens the application window
//   kalixo-nidora --commands   no window: reads one JSON command per line on standard input
//                              ({"cmd":..,"args":{..}}) and answers each with one JSON line
//   kalixo-nidora --automation opens the window and lets a WebDriver session drive it (the
//                              WebKitWebDriver that launched the process; tests only)
//   kalixo-nidora --version    prints the product's name and version
//   kalixo-nidora --help       prints the options
// Any other argument is refused (status 2) before anything opens.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "common/command_registry.hpp"
#include "common/produit.hpp"
#include "core/app_context.hpp"
#include "core/assets.hpp"
#include "core/host_commands.hpp"
#include "lan_server/wifi_commands.hpp"
#include "lan_server/wifi_state.hpp"
#include "platform/shell.hpp"
#include "platform/thread.hpp"

namespace {

constexpr const char* kStartFailure = "Erreur au démarrage de l'application KALIXO";

int run_command_loop(const kalixo::CommandRegistry& registry, kalixo::lan::WifiRuntime& runtime) {
  // Lines can be megabytes long (snapshots): read them in blocks, not one C stdio call per byte.
  std::ios::sync_with_stdio(false);
  // With KALIXO_EVENEMENTS=1, a collaborator's change waiting on the LAN server is announced on a
  // line of its own between the answers (what the window tells its page), for the browser tests'
  // stand-in bridge.
  static std::mutex out;  // also used by a server thread that may still announce after the loop
  const char* events = std::getenv("KALIXO_EVENEMENTS");
  if (events != nullptr && std::string_view(events) == "1") {
    runtime.events.set_owner_notice([] {
      const std::lock_guard guard(out);
      std::cout << "{\"evenement\":\"changement_wifi\"}\n" << std::flush;
    });
  }
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string answer = registry.dispatch_line(line);
    const std::lock_guard guard(out);
    std::cout << answer << '\n' << std::flush;
  }
  runtime.events.set_owner_notice({});
  return 0;
}

struct CommandLine {
  bool commands = false;
  bool automation = false;
  bool version = false;
  bool help = false;
  /// The first argument that is none of the above.
  std::optional<std::string> unknown;
};

CommandLine read_command_line(int argc, char** argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i] != nullptr ? argv[i] : "";
    if (arg == "--commands") {
      line.commands = true;
    } else if (arg == "--automation") {
      line.automation = true;
    } else if (arg == "--version") {
      line.version = true;
    } else if (arg == "--help") {
      line.help = true;
    } else if (!line.unknown) {
      line.unknown = std::string(arg);
    }
  }
  return line;
}

void print_help() {
  std::cout << "Utilisation : kalixo-nidora [OPTION]\n"
               "Ouvre la fenêtre de " << kalixo::produit::kNom << ".\n"
               "\n"
               "Options :\n"
               "  --commands    sans fenêtre : lit une commande JSON par ligne sur l'entrée standard\n"
               "                ({\"cmd\":…,\"args\":{…}}) et répond à chacune par une ligne JSON\n"
               "  --automation  ouvre la fenêtre pilotable par une session WebDriver (tests)\n"
               "  --version     affiche le nom et la version, puis quitte\n"
               "  --help        affiche cette aide, puis quitte\n";
}

bool env_flag(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && std::string_view(v) == "1";
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine command_line = read_command_line(argc, argv);
  if (command_line.unknown) {
    std::cerr << "kalixo-nidora : option inconnue « " << *command_line.unknown
              << " » (kalixo-nidora --help liste les options).\n";
    return 2;
  }
  if (command_line.help) {
    print_help();
    return 0;
  }
  if (command_line.version) {
    std::cout << kalixo::produit::kNom << ' ' << kalixo::produit::kVersion << '\n';
    return 0;
  }
  const bool command_mode = command_line.commands;

  // 1. The LAN server's shared runtime, then every command under its name.
  auto runtime = kalixo::lan::make_wifi_runtime();
  kalixo::CommandRegistry registry;
  kalixo::register_host_commands(registry, kalixo::system_host_services());
  kalixo::lan::register_wifi_commands(registry, runtime, kalixo::AssetLookup(&kalixo::lookup_asset));
  auto print_preparation = std::make_shared<kalixo::PrintPreparation>();
  kalixo::register_print_command(registry, print_preparation);

  if (command_mode) return run_command_loop(registry, *runtime);

  // 2. The application context, prepared on a thread with a large stack.
  kalixo::AppContext context;
  if (!kalixo::platform::run_with_stack(kalixo::platform::kContextThreadStack,
                                        [&context] { context = kalixo::load_app_context(); })) {
    std::fputs("unable to create thread with 8MiB stack\n", stderr);
    return 1;
  }

  kalixo::platform::ShellOptions options;
  options.bench = env_flag("KALIXO_BENCH");
  options.automation = command_line.automation;
  // A script the desktop smoke test runs inside the page (it checks the bridge and the profile).
  if (const char* script = std::getenv("KALIXO_TEST_SCRIPT"); script != nullptr && *script != '\0') {
    std::ifstream in(script, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    options.extra_script = text.str();
  }
  // A collaborator's change tells the page at once, which then runs its exchange round.
  options.watch_collaborators = [runtime](std::function<void()> tell_page) {
    runtime->events.set_owner_notice(std::move(tell_page));
  };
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
