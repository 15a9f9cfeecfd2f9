#pragma once
// Live notices of changes. Phones keep an event stream open ("/api/wifi/evenements") that tells
// them the moment the served data moves, so they read the snapshot then rather than at their next
// 4-second round; the owner's page is told (through the host) the moment a collaborator's request
// changed something it pulls. Polling stays as the fall-back of both.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "connection_gate.hpp"
#include "limits.hpp"

namespace kalixo::lan {

struct WifiRuntime;
struct Request;

inline constexpr std::string_view kEventStreamPath = "/api/wifi/evenements";

/// Timing of the event streams; shortened by tests. Set before the server starts.
struct EventStreamTiming {
  std::chrono::milliseconds keep_alive = limits::kStreamKeepAlive;
  std::chrono::milliseconds check = limits::kStreamCheck;
};

/// Shared by the connection threads, the command bridge and the host. Part of `WifiRuntime`.
class EventHub {
 public:
  /// Wakes every stream, which then compares the data with what it last announced. Any thread;
  /// the state changes it follows were made under `WifiRuntime::lock`.
  void wake() { moved_.notify_all(); }
  /// The function called when a collaborator's request changed what the owner's page pulls. It
  /// runs on a connection thread, outside the lock, and must only hand the news on.
  void set_owner_notice(std::function<void()> notice);
  void notify_owner() const;

  /// Streams wait on this with `WifiRuntime::lock`.
  std::condition_variable& moved() { return moved_; }

  /// Every open stream holds a slot here besides its connection slot.
  ConnectionGate streams{limits::kMaxEventStreams, limits::kMaxEventStreamsPerAddress};
  EventStreamTiming timing;

 private:
  std::condition_variable moved_;
  mutable std::mutex notice_lock_;
  std::function<void()> owner_notice_;
};

/// Wakes the streams when it goes out of scope: for the commands that change the served data.
class WakeStreamsOnExit {
 public:
  explicit WakeStreamsOnExit(EventHub& hub) : hub_(hub) {}
  WakeStreamsOnExit(const WakeStreamsOnExit&) = delete;
  WakeStreamsOnExit& operator=(const WakeStreamsOnExit&) = delete;
  ~WakeStreamsOnExit() { hub_.wake(); }

 private:
  EventHub& hub_;
};

/// A GET of the event stream path: served by `serve_event_stream`, not by the router.
bool is_event_stream_request(const Request& req);

/// Checks the session (bearer token, or the `jeton` query parameter: a browser's EventSource
/// cannot send headers), then keeps the connection open as a `text/event-stream`:
///   "event: revision" with the current revision as data, at once and each time the served data
///   (structure, tables, tombstones) changes;
///   a comment line after each keep-alive period without an event;
///   "event: fin" with the refusal's JSON text as data when the session ends (revoked, expired,
///   account revoked), then the connection closes.
/// It also ends when the server stops or the peer goes away. A session refused at the start gets
/// the same 401 answer as the snapshot; a peer over its stream limit gets 429. The stream does not
/// renew the session's idle window: only the page's own requests do.
void serve_event_stream(int fd, const Request& req, WifiRuntime& rt);

/// What a collaborator's request may change for the owner: read before it is routed.
struct ChangeMark {
  std::uint64_t revision = 0;
  std::uint64_t data_generation = 0;
};

/// Requests after which the owner's page or the streams may have news (collaborators' POSTs).
bool may_announce_changes(const Request& req);
/// Takes the lock. Read before routing a request for which `may_announce_changes`.
ChangeMark change_mark(WifiRuntime& rt);
/// Takes the lock. After the request: wakes the streams when the data moved, and tells the owner
/// when the revision moved or accounts or invitations wait to be pulled.
void announce_changes(WifiRuntime& rt, const ChangeMark& before);

}  // namespace kalixo::lan
