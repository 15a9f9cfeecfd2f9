#include "router.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

#include "exchange.hpp"
#include "limits.hpp"
#include "mutation.hpp"
#include "session_handlers.hpp"
#include "sessions.hpp"
#include "text_util.hpp"

namespace kalixo::lan {

namespace {

bool is_page_path(std::string_view path) {
  if (path == "/" || path == "/rejoindre-equipe" || path.starts_with("/rejoindre-equipe/")) return true;
  const std::size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return last.find('.') == std::string_view::npos;
}

}  // namespace

Response page_response(const AssetLookup& assets) {
  const auto asset = assets ? assets("index.html") : std::nullopt;
  if (!asset) return text_response(404, kTypeText, "index.html introuvable");
  const std::string text = to_valid_utf8(asset->body);
  constexpr std::string_view kHeadClose = "</head>";
  std::string out;
  if (text.find(kHeadClose) == std::string::npos) {
    out.reserve(text.size() + kWifiHostMeta.size());
    out += kWifiHostMeta;
    out += text;
  } else {
    out.reserve(text.size() + kWifiHostMeta.size() * 2);
    std::size_t from = 0;
    for (std::size_t at = text.find(kHeadClose); at != std::string::npos; at = text.find(kHeadClose, from)) {
      out.append(text, from, at - from);
      out += kWifiHostMeta;
      out += kHeadClose;
      from = at + kHeadClose.size();
    }
    out.append(text, from);
  }
  return text_response(200, kTypeHtml, std::move(out));
}

Response static_response(std::string_view path, const AssetLookup& assets) {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // "..": no path climbs out of the interface's files; a NUL would name another file.
  if (path.find("..") != std::string_view::npos || path.find('\0') != std::string_view::npos) {
    return text_response(404, kTypeText, "Not Found");
  }
  if (assets) {
    if (auto asset = assets(path)) return text_response(200, asset->mime, std::move(asset->body));
  }
  return text_response(404, kTypeText, "Not Found");
}

namespace {

/// One API route. A route that needs a session gets its handler called by `run_signed_in`, so no
/// protected route can forget the check; the others take the lock themselves when they need it.
/// Built by `open_route` and `session_route` only, so each has the handler its flag calls for.
struct Route {
  std::string_view method;
  std::string_view path;
  bool needs_session;
  Response (*open)(WifiRuntime&, const Request&);  // when !needs_session
  Response (*signed_in)(const SignedIn&);          // when needs_session
};

constexpr Route open_route(std::string_view method, std::string_view path,
                           Response (*handler)(WifiRuntime&, const Request&)) {
  return {method, path, false, handler, nullptr};
}

constexpr Route session_route(std::string_view method, std::string_view path, Response (*handler)(const SignedIn&)) {
  return {method, path, true, nullptr, handler};
}

Response info(WifiRuntime& rt, const Request&) { return handle_info(rt); }

constexpr Route kRoutes[] = {
    open_route("GET", "/api/wifi/info", info),
    open_route("GET", "/api/wifi/salt", handle_salt),
    open_route("POST", "/api/wifi/rejoindre", handle_rejoindre),
    open_route("POST", "/api/wifi/login", handle_login),
    open_route("POST", "/api/wifi/logout", handle_logout),
    session_route("GET", "/api/wifi/snapshot", handle_snapshot_read),
    session_route("POST", "/api/wifi/mutate", handle_mutate),
};

const Route* find_route(std::string_view method, std::string_view path) {
  for (const Route& r : kRoutes) {
    if (r.method == method && r.path == path) return &r;
  }
  return nullptr;
}

/// The session is checked before the body of a POST is parsed, so a stranger's body costs nothing;
/// the parse itself runs outside the lock, so that a large body holds no other request up; then
/// the session is checked again (it may have ended meanwhile) and the handler runs under the lock.
Response run_signed_in(const Route& route, WifiRuntime& rt, const Request& req) {
  Json body = Json::object();
  if (route.method == "POST") {
    {
      std::lock_guard guard(rt.lock);
      SessionCheck first = check_session(rt.state, req.bearer_token, rt.now_ms());
      if (!first.account) return first.refusal;
    }
    body = parse_body_object(req.body);
  }
  std::lock_guard guard(rt.lock);
  const std::uint64_t now = rt.now_ms();
  SessionCheck check = check_session(rt.state, req.bearer_token, now);
  if (!check.account) return check.refusal;
  return route.signed_in(SignedIn{rt.state, *check.account, now, req, body});
}

constexpr std::string_view kApiPrefix = "/api/wifi/";

/// API paths are refused in the API's JSON form, every other path in plain text.
Response refusal(const Request& req, int status, std::string_view erreur, std::string_view plain) {
  if (req.path.starts_with(kApiPrefix)) return api_error(status, erreur);
  return text_response(status, kTypeText, std::string(plain));
}

/// Routes whose body is a few short texts.
bool takes_small_body(const Request& req) {
  return req.method == "POST" &&
         (req.path == "/api/wifi/login" || req.path == "/api/wifi/rejoindre" || req.path == "/api/wifi/logout");
}

/// What the head alone refuses, session aside: a page elsewhere that reaches the server through a
/// name of its own (the browser then sends that name as `Host`), a POST sent by another origin,
/// a body too large for its route.
std::optional<Response> refusal_by_head(const Request& req) {
  if (req.host && !host_names_an_address(*req.host)) {
    return refusal(req, 403, "Adresse du serveur non reconnue : ouvrez l'application par l'adresse IP de l'appareil maître.",
                   "Forbidden");
  }
  if (req.method == "POST" && req.origin && (!req.host || ascii_lower(*req.origin) != "http://" + ascii_lower(*req.host))) {
    return refusal(req, 403, "Requête d'une autre origine refusée.", "Forbidden");
  }
  if (takes_small_body(req) && std::max(req.content_length, req.body.size()) > limits::kMaxSmallBodyBytes) {
    return refusal(req, 413, "Requête trop volumineuse.", "Payload Too Large");
  }
  return std::nullopt;
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool host_names_an_address(std::string_view host) {
  std::string_view name = host;
  std::string_view port;
  if (name.starts_with('[')) {
    const std::size_t close = name.find(']');
    if (close == std::string_view::npos) return false;
    const std::string_view rest = name.substr(close + 1);
    if (!rest.empty() && !rest.starts_with(':')) return false;
    if (!rest.empty()) port = rest.substr(1);
    name = name.substr(1, close - 1);
    in6_addr v6{};
    if (::inet_pton(AF_INET6, std::string(name).c_str(), &v6) != 1) return false;
  } else {
    if (const std::size_t colon = name.rfind(':'); colon != std::string_view::npos) {
      port = name.substr(colon + 1);
      name = name.substr(0, colon);
      if (port.empty()) return false;
    }
    in_addr v4{};
    if (ascii_lower(name) != "localhost" && ::inet_pton(AF_INET, std::string(name).c_str(), &v4) != 1) return false;
  }
  if (host.ends_with(':')) return false;
  if (!port.empty() && (!all_digits(port) || port.size() > 5 || std::stoul(std::string(port)) > 65535)) return false;
  return true;
}

std::optional<Response> refusal_before_body(const Request& head, WifiRuntime& rt) {
  if (auto refused = refusal_by_head(head)) return refused;
  const Route* route = find_route(head.method, head.path);
  if (route == nullptr || !route->needs_session || head.content_length == 0) return std::nullopt;
  std::lock_guard guard(rt.lock);
  SessionCheck check = check_session(rt.state, head.bearer_token, rt.now_ms());
  if (!check.account) return std::move(check.refusal);
  return std::nullopt;
}

Response route_request(const Request& req, WifiRuntime& rt, const AssetLookup& assets) {
  const std::string& m = req.method;
  const std::string& p = req.path;
  if (auto refused = refusal_by_head(req)) return std::move(*refused);
  if (m == "OPTIONS") return text_response(204, kTypeText, "");
  if (const Route* route = find_route(m, p)) {
    return route->needs_session ? run_signed_in(*route, rt, req) : route->open(rt, req);
  }
  if (m == "GET" || m == "HEAD") {
    if (is_page_path(p)) return gzip_if_accepted(page_response(assets), req.accept_encoding);
    return static_response(p, assets);
  }
  return text_response(405, kTypeText, "Method Not Allowed");
}

}  // namespace kalixo::lan
