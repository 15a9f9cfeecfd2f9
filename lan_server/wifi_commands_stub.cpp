// Placeholder until the server lands: the runtime exists, no command is registered yet.
#include <mutex>

#include "wifi_commands.hpp"

namespace kalixo::lan {

struct WifiRuntime {
  std::mutex lock;
  bool running = false;
};

std::shared_ptr<WifiRuntime> make_wifi_runtime() { return std::make_shared<WifiRuntime>(); }

void register_wifi_commands(CommandRegistry&, std::shared_ptr<WifiRuntime>, AssetLookup) {}

}  // namespace kalixo::lan
