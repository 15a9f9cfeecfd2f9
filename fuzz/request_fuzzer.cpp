// Fuzz target: the request reader and the router, fed raw bytes as they would arrive on a
// connection. A signed-in session with the token "tok" lets inputs reach the protected routes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "lan_server/exchange.hpp"
#include "lan_server/http_request.hpp"
#include "lan_server/http_response.hpp"
#include "lan_server/router.hpp"
#include "lan_server/wifi_state.hpp"

using kalixo::Json;
using namespace kalixo::lan;

namespace {

constexpr std::uint64_t kNow = 1'790'000'000'000;

WifiState make_base_state() {
  WifiState st;
  Json account = {{"id", "c1"}, {"identifiant", "marie"}, {"role", "gestionnaire"}, {"actif", true},
                  {"sel_hex", "00"}, {"pin_hash_hex", "p"}, {"mot_de_passe_hash_hex", "m"}};
  Json reader = {{"id", "c2"}, {"identifiant", "Léa"}, {"role", "lecteur"}, {"actif", true}, {"pin_hash_hex", "p"},
                 {"premier_acces", true}};
  apply_snapshot(st, {{"comptes", {account, reader}},
                      {"invitations", {{{"code", "123456"}, {"collaborateur_id", "c1"}, {"statut", "active"}, {"expire_le_ms", kNow + 1}}}},
                      {"tables", {{"vaccinations_bebe", {{{"id", "v1"}, {"version_enregistrement", 3}}}}}},
                      {"tombstones", Json::array()}});
  for (const char* token : {"tok", "lec"}) {
    st.sessions.push_back({{"token", token}, {"compte_id", token[0] == 't' ? "c1" : "c2"}, {"role", "x"},
                           {"cree_le_ms", kNow}, {"derniere_activite_ms", kNow}, {"expire_le_ms", kNow + 1000},
                           {"revoquee", false}});
  }
  return st;
}

const kalixo::AssetLookup kAssets = [](std::string_view path) -> std::optional<kalixo::Asset> {
  if (path == "app.js") return kalixo::Asset{"js", "application/javascript; charset=utf-8"};
  return kalixo::Asset{"<html><head></head></html>", "text/html; charset=utf-8"};
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // State file writes fail at once and silently: no disk traffic while fuzzing.
  setenv("LOCALAPPDATA", "/dev/null/kalixo-fuzz", 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const WifiState base = make_base_state();
  static WifiRuntime rt;
  rt.now_ms = [] { return kNow; };
  rt.state = base;

  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  read_head(bytes);
  const ReadOutcome partial = read_request(bytes, false);
  const ReadOutcome out = read_request(bytes, true);
  if (partial.status == ReadStatus::Complete && out.status != ReadStatus::Complete) std::abort();
  if (out.status != ReadStatus::Complete) return 0;

  const Request& req = out.request;
  if (req.body.size() > req.content_length) std::abort();
  if (req.method == "SNAPSHOT") {
    // The owner's side: a snapshot from the body, then a collaborator's read.
    const Json snap = parse_untrusted_json(req.body);
    if (!snap.is_discarded()) apply_snapshot(rt.state, snap);
    Request read;
    read.method = "GET";
    read.path = "/api/wifi/snapshot";
    read.bearer_token = "tok";
    serialize_response(route_request(read, rt, kAssets));
    return 0;
  }
  const Response r = route_request(req, rt, kAssets);
  const std::string wire = serialize_response(r);
  if (wire.size() < r.body.size()) std::abort();
  if (r.content_type == kTypeJson && Json::parse(r.body, nullptr, false).is_discarded()) std::abort();
  return 0;
}
