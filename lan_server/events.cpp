/*
 * Streams server-sent events about the Wi-Fi state. serve_event_stream checks the session, takes a
 * per-address stream slot, sends the headers with the current revision, and then waits on
 * rt.events.moved() under rt.lock. It sends a revision event when generation_donnees changes, a
 * comment line as keep-alive, or a "fin" event once the session is refused. Handlers for requests
 * that may_announce_changes accepts take change_mark before running and call announce_changes
 * after. That call wakes the streams when data moved and runs the owner notice when the revision
 * or the account or invitation flags changed.
 */
#include "events.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "common/platform/io.hpp"
#include "http_request.hpp"
#include "http_response.hpp"
#include "session_record.hpp"
#include "sessions.hpp"
#include "wifi_state.hpp"

namespace kalixo::lan {

void EventHub::set_owner_notice(std::function<void()> notice) {
  std::lock_guard guard(notice_lock_);
  owner_notice_ = std::move(notice);
}

// Copies the callback under its lock and calls it afterwards, so the notice runs without
// notice_lock_ held.
void EventHub::notify_owner() const {
  std::function<void()> notice;
  {
    std::lock_guard guard(notice_lock_);
    notice = owner_notice_;
  }
  if (notice) notice();
}

bool is_event_stream_request(const Request& req) { return req.method == "GET" && req.path == kEventStreamPath; }

bool may_announce_changes(const Request& req) {
  return req.method == "POST" &&
         (req.path == "/api/wifi/mutate" || req.path == "/api/wifi/login" || req.path == "/api/wifi/rejoindre");
}

ChangeMark change_mark(WifiRuntime& rt) {
  std::lock_guard guard(rt.lock);
  // Both values come from one locked read, so they describe the same state.
  return {rt.state.revision, rt.state.generation_donnees};
}

void announce_changes(WifiRuntime& rt, const ChangeMark& before) {
  bool data_moved = false;
  bool owner_news = false;
  {
    std::lock_guard guard(rt.lock);
    const WifiState& st = rt.state;
    data_moved = st.generation_donnees != before.data_generation;
    owner_news = st.revision != before.revision || st.comptes_modifies || st.invitations_modifiees;
  }
  // Waking and notifying happen after rt.lock is released.
  if (data_moved) rt.events.wake();
  if (owner_news) rt.events.notify_owner();
}

namespace {

std::string revision_event(std::uint64_t revision) {
  return "event: revision\ndata: " + std::to_string(revision) + "\n\n";
}

/// The session check of every protected request, without moving the session's last activity:
/// an open stream alone must not keep an idle session alive. Caller holds the lock.
std::optional<Response> session_refusal(WifiState& st, std::string_view token, std::uint64_t now) {
  Json* session = find_session(st.sessions, token);
  // Saves the last activity before check_session runs, so it can be put back afterwards.
  const std::optional<std::uint64_t> last = session != nullptr ? session_last_activity(*session) : std::nullopt;
  SessionCheck check = check_session(st, token, now);
  if (!check.account) return std::move(check.refusal);
  // Restores the saved time, leaving the session's idle clock where it was before the check.
  if (session != nullptr && last) touch_session(*session, *last);
  return std::nullopt;
}

/// The peer closed its side, or the connection broke. Bytes it sends are read and dropped.
bool peer_gone(int fd) {
  for (;;) {
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    // A zero time-out makes this a check only; it never blocks the stream.
    const int ready = ::poll(&p, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return true;
    if (ready == 0) return false;
    if ((p.revents & (POLLHUP | POLLERR | POLLRDHUP | POLLNVAL)) != 0) return true;
    char sink[512];
    // Incoming bytes are drained so that POLLIN does not stay set. The loop then polls again until
    // nothing is pending. A read of 0 is an orderly close.
    const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
    if (n == 0) return true;
    // EAGAIN, EWOULDBLOCK or EINTR mean nothing more to read right now; any other error counts as
    // a broken connection.
    if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
  }
}

void send_answer(int fd, const Response& r) {
  // The body is sent only when the whole head went out.
  if (platform::send_all(fd, serialize_head(r), !r.body.empty()) == 0) platform::send_all(fd, r.body);
}

}  // namespace

void serve_event_stream(int fd, const Request& req, WifiRuntime& rt) {
  // A bearer token is used first; the "jeton" query value serves only when none is given.
  const std::string token = !req.bearer_token.empty() ? req.bearer_token : query_value(req.query, "jeton");
  const EventStreamTiming timing = rt.events.timing;

  std::uint64_t generation = 0;
  std::uint64_t revision = 0;
  {
    std::lock_guard guard(rt.lock);
    // This first check goes through check_session directly, unlike the later checks through
    // session_refusal, which leave the session's last activity unchanged.
    SessionCheck check = check_session(rt.state, token, rt.now_ms());
    if (!check.account) {
      send_answer(fd, check.refusal);
      return;
    }
    generation = rt.state.generation_donnees;
    revision = rt.state.revision;
  }
  // The slot is held until the function returns, whatever path ends the stream.
  const std::optional<ConnectionSlot> stream_slot = rt.events.streams.admit(req.client_address);
  if (!stream_slot) {
    Response busy = api_error(429, "Trop de flux d'événements ouverts depuis cet appareil.");
    busy.retry_after_s = 30;
    send_answer(fd, busy);
    return;
  }

  const std::string head =
      "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n";
  // The first event carries the current revision, so the client starts from the state it was
  // admitted on.
  if (platform::send_all(fd, head + revision_event(revision)) != 0) return;

  using Steady = std::chrono::steady_clock;
  auto next_keep_alive = Steady::now() + timing.keep_alive;
  for (;;) {
    std::string out;
    bool last = false;
    {
      std::unique_lock lock(rt.lock);
      // Wakes at the earlier of the next session check and the next keep-alive.
      const auto wake_at = std::min(Steady::now() + timing.check, next_keep_alive);
      rt.events.moved().wait_until(lock, wake_at, [&] {
        // The predicate ignores spurious wake-ups and ends the wait early when the server stops or
        // the data generation moves.
        return !rt.running.load() || rt.state.generation_donnees != generation;
      });
      if (!rt.running.load()) return;
      // The session is checked on every wake, so an expired or revoked session ends the stream
      // with its refusal body.
      if (auto refused = session_refusal(rt.state, token, rt.now_ms())) {
        out = "event: fin\ndata: " + refused->body + "\n\n";
        last = true;
      } else if (rt.state.generation_donnees != generation) {
        generation = rt.state.generation_donnees;
        out = revision_event(rt.state.revision);
      } else if (Steady::now() >= next_keep_alive) {
        out = ": maintien\n\n";
      }
    }
    if (!out.empty()) {
      // A peer that stops reading fails this write after the send time-out and ends the stream.
      if (platform::send_all(fd, out) != 0 || last) return;
      next_keep_alive = Steady::now() + timing.keep_alive;
    }
    // Runs after every wake, so a closed peer is noticed within timing.check.
    if (peer_gone(fd)) return;
  }
}

}  // namespace kalixo::lan
