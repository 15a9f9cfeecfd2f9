// Fuzz target: the request reader and the router, fed raw bytes as a connection delivers them:
// the input is cut into pieces of arbitrary sizes (chosen from the input itself, so every input
// replays the same way) and read through `receive_request`, the loop the server runs on its
// sockets, with the same judgement of the head before the body (`refusal_before_body`). The same
// bytes read at once must give the same request. A signed-in session with the token "tok" lets
// inputs reach the protected routes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "lan_server/exchange.hpp"
#include "lan_server/http_request.hpp"
#include "lan_server/http_response.hpp"
#include "lan_server/limits.hpp"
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

/// Pieces of the input as a socket could deliver them: mostly small (down to one byte, so the end
/// of the head falls across pieces), sometimes up to a whole read chunk.
class Pieces {
 public:
  explicit Pieces(std::string_view bytes) : bytes_(bytes), state_(0xcbf29ce484222325u) {
    for (const char c : bytes) state_ = (state_ ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
  }
  std::string_view next() {
    if (bytes_.empty()) return {};
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    const std::size_t limit = (state_ >> 60) == 0 ? limits::kReadChunk : 16;
    const std::size_t n = std::min<std::size_t>(bytes_.size(), 1 + (state_ >> 8) % limit);
    const std::string_view piece = bytes_.substr(0, n);
    bytes_.remove_prefix(n);
    return piece;
  }

 private:
  std::string_view bytes_;
  std::uint64_t state_;
};

bool same_head(const Request& a, const Request& b) {
  return a.method == b.method && a.path == b.path && a.query == b.query && a.bearer_token == b.bearer_token &&
         a.content_length == b.content_length && a.host == b.host && a.origin == b.origin &&
         a.accept_encoding == b.accept_encoding;
}

bool same_request(const Request& a, const Request& b) { return same_head(a, b) && a.body == b.body; }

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
  Pieces pieces(bytes);
  std::optional<Response> early;
  const ReadOutcome out = receive_request([&pieces] { return pieces.next(); }, [&early](const Request& head) {
    early = refusal_before_body(head, rt);
    return !early;
  });
  const ReadOutcome whole = read_request(bytes, true);
  const ReadOutcome partial = read_request(bytes, false);
  if (partial.status == ReadStatus::Complete && whole.status != ReadStatus::Complete) std::abort();
  if (out.status == ReadStatus::Stopped) {
    // Refused on its head: the whole input holds the same head, and the refusal is an answer.
    if (!early || whole.status != ReadStatus::Complete || !same_head(out.request, whole.request)) std::abort();
    if (early->status < 400 || serialize_response(*early).size() < early->body.size()) std::abort();
    return 0;
  }
  if (early) std::abort();
  // Cut or whole, the same request. Only an input longer than the head limit may differ: a head
  // still unended past the limit is refused, although it ends in the whole input.
  if (size <= limits::kMaxHeadBytes && out.status != whole.status) std::abort();
  if (out.status != ReadStatus::Complete) return 0;
  if (whole.status != ReadStatus::Complete || !same_request(out.request, whole.request)) std::abort();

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
