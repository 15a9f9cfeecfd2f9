#pragma once
// The one JSON type of the host and the LAN server.

#include <nlohmann/json.hpp>

namespace kalixo {

using Json = nlohmann::json;

}  // namespace kalixo
