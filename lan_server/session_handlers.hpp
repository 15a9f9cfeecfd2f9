#pragma once
// Joining and signing in: server information, salt lookup, invitation check, sign-in with first
// access, sign-out.

#include "http_request.hpp"
#include "http_response.hpp"
#include "wifi_state.hpp"

namespace kalixo::lan {

/// Each takes the lock for its whole work.
Response handle_info(WifiRuntime& rt);
Response handle_salt(WifiRuntime& rt, const Request& req);
Response handle_rejoindre(WifiRuntime& rt, const Request& req);
Response handle_login(WifiRuntime& rt, const Request& req);
Response handle_logout(WifiRuntime& rt, const Request& req);

}  // namespace kalixo::lan
