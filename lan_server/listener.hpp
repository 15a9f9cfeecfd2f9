#pragma once
// The TCP side: the listener with its port fall-back, the accepting thread and one thread per
// connection that reads one request, answers it and closes.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/asset.hpp"
#include "wifi_state.hpp"

namespace kalixo::lan {

/// A bound, listening IPv4 socket, or the French error text.
struct BoundListener {
  int fd = -1;
  std::uint16_t port = 0;
  std::string error;
};

/// Binds 0.0.0.0 at `first_port` (0 means the default) and the nine ports after it (never past
/// 65535), then at a port chosen by the system; reads the bound port; makes it non-blocking.
BoundListener bind_listener(std::uint16_t first_port);

/// An address the LAN can reach: IPv4, not 127.x, not 0.0.0.0, not 169.254.x.
bool usable_lan_address(std::string_view dotted);

/// Asks the system which interface it would use for a few private and one public destination
/// (UDP connect only: no packet leaves); "127.0.0.1" when none is usable.
std::string probe_lan_address();

/// Opens the listener, stores address and port, sets the running flag and starts the accepting
/// thread. Empty on success, else the error text (the flag stays false). Bridge thread only.
std::string open_listener(const std::shared_ptr<WifiRuntime>& rt, std::uint16_t port, AssetLookup assets);

/// Waits for the accepting thread of a stopped server to close its listener. Bridge thread only.
void join_accept_thread(WifiRuntime& rt);

/// Waits until no connection thread runs; false when `limit` passed first.
bool wait_connections_done(WifiRuntime& rt, std::chrono::milliseconds limit);

/// Serves one accepted connection from `client_address` and closes it (the connection thread's
/// body). The caller holds the connection's slot of `rt.connections` meanwhile.
void serve_connection(int fd, const std::string& client_address, WifiRuntime& rt, const AssetLookup& assets);

}  // namespace kalixo::lan
