#include "listener.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <exception>
#include <optional>
#include <thread>

#include "common/platform/io.hpp"
#include "events.hpp"
#include "http_request.hpp"
#include "http_response.hpp"
#include "limits.hpp"
#include "router.hpp"

namespace kalixo::lan {

namespace {

std::string system_text(int err) { return std::strerror(err); }

sockaddr_in ipv4(std::uint32_t host_order_addr, std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(host_order_addr);
  return a;
}

int bind_at(std::uint16_t port, int& err) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    err = errno;
    return -1;
  }
  // Lets a restart re-bind the port while old connections linger in TIME_WAIT; Linux still
  // refuses a port that another socket listens on.
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  const sockaddr_in addr = ipv4(INADDR_ANY, port);
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(fd, limits::kListenBacklog) != 0) {
    err = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

void set_timeout(int fd, int option, std::chrono::milliseconds t) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(t.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((t.count() % 1000) * 1000);
  ::setsockopt(fd, SOL_SOCKET, option, &tv, sizeof tv);
}

/// One read of at most a chunk into `chunk`; empty when the peer closed, the read failed, the
/// peer stayed silent for the read time-out, or `deadline` passed (then `late` is set).
std::string_view read_chunk(int fd, char (&chunk)[limits::kReadChunk], std::chrono::steady_clock::time_point deadline,
                            bool& late) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      late = true;
      return {};
    }
    pollfd readable{fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(std::min(left, limits::kSocketTimeout).count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return {};
    if (ready == 0) {
      if (left > limits::kSocketTimeout) return {};  // silent for the whole read time-out
      continue;                                       // the deadline: seen at the top
    }
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) return {};
    return {chunk, static_cast<std::size_t>(n)};
  }
}

/// The peer's IPv4 address in dotted form; empty when unknown.
std::string dotted(const sockaddr_in& peer) {
  char text[INET_ADDRSTRLEN] = {};
  if (peer.sin_family != AF_INET || ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text) == nullptr) return {};
  return text;
}

/// Closes after the answer without resetting it: stop sending, drain what the peer still sends
/// for a short while (one deadline for the whole drain, so a peer trickling bytes cannot hold
/// the thread), then close.
void close_gracefully(int fd) {
  ::shutdown(fd, SHUT_WR);
  const auto deadline = std::chrono::steady_clock::now() + limits::kLingerTimeout;
  char sink[limits::kReadChunk];
  std::size_t drained = 0;
  while (drained < limits::kLingerMaxBytes) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd readable{fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) break;
    drained += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

void accept_loop(int listener, std::shared_ptr<WifiRuntime> rt, AssetLookup assets) {
  while (rt->running.load()) {
    sockaddr_in peer{};
    socklen_t peer_len = sizeof peer;
    const int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&peer), &peer_len, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        // Idle: sleep one period, waking early when a connection arrives.
        pollfd waiting{listener, POLLIN, 0};
        ::poll(&waiting, 1, static_cast<int>(limits::kIdleSleep.count()));
      } else if (errno != EINTR) {
        std::this_thread::sleep_for(limits::kErrorSleep);
      }
      continue;
    }
    std::string address = dotted(peer);
    std::optional<ConnectionSlot> slot = rt->connections.admit(address);
    if (!slot) {
      ::close(fd);  // every slot, or every slot of this address, is taken: the peer may try again
      continue;
    }
    try {
      rt->live_connections.fetch_add(1);
      std::thread([fd, rt, assets, address = std::move(address), slot = std::move(*slot)]() mutable {
        {
          const ConnectionSlot held = std::move(slot);  // given back before the runtime may go
          serve_connection(fd, address, *rt, assets);
        }
        rt->live_connections.fetch_sub(1);
      }).detach();
    } catch (...) {
      // No thread for it: the peer sees the connection closed, and may try again.
      rt->live_connections.fetch_sub(1);
      ::close(fd);
    }
  }
  ::close(listener);
}

}  // namespace

BoundListener bind_listener(std::uint16_t first_port) {
  BoundListener out;
  const std::uint32_t first = first_port == 0 ? limits::kDefaultPort : first_port;
  int fd = -1;
  int err = 0;
  for (std::uint32_t p = first; p < first + limits::kPortsTried && p <= 65535 && fd < 0; ++p) {
    fd = bind_at(static_cast<std::uint16_t>(p), err);
  }
  if (fd < 0) fd = bind_at(0, err);
  if (fd < 0) {
    out.error = "Impossible d'ouvrir le port Wi-Fi local : " + system_text(err);
    return out;
  }
  sockaddr_in local{};
  socklen_t len = sizeof local;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
    out.error = "Adresse locale indisponible : " + system_text(errno);
    ::close(fd);
    return out;
  }
  const int flags = ::fcntl(fd, F_GETFL, 0);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
    out.error = "Configuration socket impossible : " + system_text(errno);
    ::close(fd);
    return out;
  }
  out.fd = fd;
  out.port = ntohs(local.sin_port);
  return out;
}

bool usable_lan_address(std::string_view dotted) {
  in_addr a{};
  const std::string text(dotted);
  if (::inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
  const std::uint32_t v = ntohl(a.s_addr);
  if (v == 0) return false;
  if ((v >> 24) == 127) return false;
  if ((v >> 16) == ((169u << 8) | 254u)) return false;
  return true;
}

std::string probe_lan_address() {
  static constexpr const char* kDestinations[] = {"192.168.1.1",  "192.168.0.1", "192.168.137.1", "192.168.43.1",
                                                  "10.0.0.1",     "172.16.0.1",  "1.1.1.1"};
  for (const char* dest : kDestinations) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) continue;
    std::string found;
    const sockaddr_in any = ipv4(INADDR_ANY, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(80);
    ::inet_pton(AF_INET, dest, &to.sin_addr);
    sockaddr_in local{};
    socklen_t len = sizeof local;
    char text[INET_ADDRSTRLEN] = {};
    // connect() on UDP only picks the route; nothing is sent.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0 &&
        ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0 && local.sin_family == AF_INET &&
        ::inet_ntop(AF_INET, &local.sin_addr, text, sizeof text) != nullptr) {
      found = text;
    }
    ::close(fd);
    if (usable_lan_address(found)) return found;
  }
  return "127.0.0.1";
}

std::string open_listener(const std::shared_ptr<WifiRuntime>& rt, std::uint16_t port, AssetLookup assets) {
  join_accept_thread(*rt);
  BoundListener bound = bind_listener(port);
  if (bound.fd < 0) return bound.error;
  const std::string address = rt->probe_address ? rt->probe_address() : probe_lan_address();
  {
    std::lock_guard guard(rt->lock);
    rt->state.adresse = address;
    rt->state.port = bound.port;
  }
  rt->running.store(true);
  try {
    rt->accept_thread = std::thread(accept_loop, bound.fd, rt, std::move(assets));
  } catch (const std::exception& e) {
    rt->running.store(false);
    ::close(bound.fd);
    return std::string("Impossible d'ouvrir le port Wi-Fi local : ") + e.what();
  }
  return {};
}

void join_accept_thread(WifiRuntime& rt) {
  if (rt.accept_thread.joinable() && rt.accept_thread.get_id() != std::this_thread::get_id()) rt.accept_thread.join();
}

bool wait_connections_done(WifiRuntime& rt, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (rt.live_connections.load() > 0) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void serve_connection(int fd, const std::string& client_address, WifiRuntime& rt, const AssetLookup& assets) {
  set_timeout(fd, SO_RCVTIMEO, limits::kSocketTimeout);
  set_timeout(fd, SO_SNDTIMEO, limits::kSocketTimeout);
  const auto deadline = std::chrono::steady_clock::now() + rt.request_deadline;
  // The same reader as the tests and the fuzzer, fed as the socket delivers the bytes. The head is
  // judged before the body is read: a refused request's body is never received.
  char chunk[limits::kReadChunk];
  bool late = false;
  std::optional<Response> early;
  ReadOutcome got = receive_request([fd, &chunk, deadline, &late] { return read_chunk(fd, chunk, deadline, late); },
                                    [&rt, &early, &client_address](const Request& head) {
                                      Request with_address = head;
                                      with_address.client_address = client_address;
                                      try {
                                        early = refusal_before_body(with_address, rt);
                                      } catch (...) {
                                        early = text_response(500, kTypeText, "Internal Server Error");
                                      }
                                      return !early;
                                    });
  if (late || (got.status != ReadStatus::Complete && got.status != ReadStatus::Stopped)) {
    // Closed, failed or silent before the head ended, not a request, or not whole in time: no answer.
    ::close(fd);
    return;
  }
  Request request = std::move(got.request);
  request.client_address = client_address;

  if (!early && is_event_stream_request(request)) {
    try {
      serve_event_stream(fd, request, rt);
    } catch (...) {
      // The stream simply ends; the page falls back to its periodic refresh.
    }
    close_gracefully(fd);
    return;
  }
  const bool announce = !early && may_announce_changes(request);
  const ChangeMark before = announce ? change_mark(rt) : ChangeMark{};

  Response response;
  if (early) {
    response = std::move(*early);
  } else {
    try {
      response = route_request(request, rt, assets);
    } catch (...) {
      response = text_response(500, kTypeText, "Internal Server Error");
    }
  }
  if (announce) announce_changes(rt, before);
  // Head and body go out without joining them into one copy; write failures are ignored.
  if (platform::send_all(fd, serialize_head(response), !response.body.empty()) == 0) {
    platform::send_all(fd, response.body);
  }
  close_gracefully(fd);
}

}  // namespace kalixo::lan
