#pragma once
// Routes one request to its handler; no socket involved, so tests and the fuzzer call it directly.

#include <optional>
#include <string_view>

#include "common/asset.hpp"
#include "http_request.hpp"
#include "http_response.hpp"
#include "wifi_state.hpp"

namespace kalixo::lan {

/// The meta element that tells the page it runs in a collaborator's browser.
inline constexpr std::string_view kWifiHostMeta = R"(<meta name="kalixo-wifi-host" content="1" />)";

Response route_request(const Request& req, WifiRuntime& rt, const AssetLookup& assets);

/// A `Host` value naming this server by address: an IPv4 literal, a bracketed IPv6 literal or
/// "localhost", each with or without a port.
bool host_names_an_address(std::string_view host);

/// The refusal a request earns from its head alone: a foreign `Host` or `Origin`, a body too large
/// for its route, and (for a route that needs a session and has a body still to come) a session
/// check that fails. Nothing when the body may be read. Connection code, before the body.
std::optional<Response> refusal_before_body(const Request& head, WifiRuntime& rt);

/// The page document with the meta element before every "</head>" (or in front of it all).
Response page_response(const AssetLookup& assets);
/// A static file from the asset table (with the type the table gives it), else 404.
Response static_response(std::string_view path, const AssetLookup& assets);

}  // namespace kalixo::lan
