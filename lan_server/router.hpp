#pragma once
// Routes one request to its handler; no socket involved, so tests and the fuzzer call it directly.

#include <string_view>

#include "common/asset.hpp"
#include "http_request.hpp"
#include "http_response.hpp"
#include "wifi_state.hpp"

namespace kalixo::lan {

/// The meta element that tells the page it runs in a collaborator's browser.
inline constexpr std::string_view kWifiHostMeta = R"(<meta name="kalixo-wifi-host" content="1" />)";

Response route_request(const Request& req, WifiRuntime& rt, const AssetLookup& assets);

/// The page document with the meta element before every "</head>" (or in front of it all).
Response page_response(const AssetLookup& assets);
/// A static file from the asset table, else from "../dist", else 404.
Response static_response(std::string_view path, const AssetLookup& assets);
/// Type of a file read from "../dist", by the ending of its lower-cased path.
std::string_view mime_for_path(std::string_view path);

}  // namespace kalixo::lan
