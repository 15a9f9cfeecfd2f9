#pragma once
// The LAN collaboration server as the host sees it: one shared runtime object and the six control
// commands registered in the host's command registry.

#include <memory>

#include "common/asset.hpp"
#include "common/command_registry.hpp"

namespace kalixo::lan {

struct WifiRuntime;

/// Creates the runtime with its initial values (server not running, empty state).
std::shared_ptr<WifiRuntime> make_wifi_runtime();

/// Registers demarrer_serveur_wifi, arreter_serveur_wifi, etat_serveur_wifi, maj_snapshot_wifi,
/// maj_snapshot_delta_wifi, tirer_mutations_wifi, acquitter_mutations_wifi and
/// revoquer_session_wifi.
void register_wifi_commands(CommandRegistry& registry, std::shared_ptr<WifiRuntime> runtime,
                            AssetLookup assets);

}  // namespace kalixo::lan
