#pragma once
// The server's shared state: the running flag and the WifiState behind one lock.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "common/json.hpp"
#include "compression.hpp"
#include "connection_gate.hpp"
#include "events.hpp"
#include "limits.hpp"
#include "throttle.hpp"

namespace kalixo::lan {

/// Everything the server knows, guarded by WifiRuntime::lock. Accounts, invitations, records,
/// tombstones, sessions and queued changes stay generic JSON so unknown keys pass through.
struct WifiState {
  std::string app_nom = "KALIXO";
  std::string app_version = "1.2.0";
  std::string identifiant_paquet = "com.kalixo.app";
  Json structure = Json::object();
  Json comptes = Json::array();
  Json invitations = Json::array();
  Json tables = Json::object();
  Json tombstones = Json::array();
  Json sessions = Json::array();
  Json file_mutations = Json::array();  // pending queue, oldest first
  /// How many queued changes left the queue so far: the first one in it is number file_debut
  /// (counted from 0 since the process started). A pull that keeps its batch answers the number
  /// after its last change, and the owner's acknowledgement names such a number.
  std::uint64_t file_debut = 0;
  /// The queue was restored from the state file (once per process: later starts keep memory).
  bool file_restauree = false;
  /// The accounts and invitations handed over by the last pull that keeps its batch: the
  /// acknowledgement clears a changed flag only when nothing changed since.
  Json comptes_remis;
  Json invitations_remises;
  std::deque<std::string> operations_appliquees;
  std::string adresse = "127.0.0.1";
  std::uint16_t port = limits::kDefaultPort;
  std::uint64_t revision = 1;
  bool comptes_modifies = false;
  bool invitations_modifiees = false;
  /// Consecutive failed sign-ins and joins; not persisted.
  SignInThrottle throttle;

  /// Raised with every change of structure, tables or tombstones; names the cached text below.
  std::uint64_t generation_donnees = 0;
  /// The generation at which each part last changed: the structure, the markers, each table by
  /// name, and every part at once (`all`: a change whose parts were not told).
  struct PartChanges {
    std::uint64_t all = 0;
    std::uint64_t structure = 0;
    std::uint64_t tombstones = 0;
    std::map<std::string, std::uint64_t, std::less<>> tables;
  } changes;
  /// "structure", each table and "tombstones" of the snapshot answer, written again only when
  /// that part changed: one phone's change costs its table, not the whole copy.
  struct SnapshotCache {
    struct Part {
      bool written = false;
      std::uint64_t generation = 0;
      /// The part's JSON (for a table: its name, a colon and its rows).
      std::string text;
      /// The part as gzip data, in its place in the answer, made when first asked for; for a
      /// table, whether it was made as the first of the tables (without a comma before it).
      std::shared_ptr<const DeflatePiece> gzip;
      bool gzip_first = false;
    };
    Part structure, tombstones;
    std::map<std::string, Part, std::less<>> tables;
  } cache;

  /// The owner pushes the same text every two seconds while nothing changes. The owner's data as
  /// last pushed (parsed, in the page's order, without the queue laid over it), the text when it
  /// came whole (empty after a delta), and `generation_donnees` right after it (UINT64_MAX when
  /// queued changes were laid over it): the same text again, with the copy unchanged since, is
  /// applied without being parsed.
  /// The page may name what it pushed with a token (`jeton`), later push "the snapshot named T"
  /// (`memeTexteQue`) instead of sending the same megabytes again, or send only the rows changed
  /// since the snapshot named T (`maj_snapshot_delta_wifi`).
  struct LastSnapshot {
    std::string text;
    std::string token;
    Json snapshot;
    std::uint64_t generation = UINT64_MAX;
  } last_snapshot;
  /// The tables where the server's copy may differ from the owner's copy last applied: those a
  /// queued change was laid over when it was applied, and those collaborators changed since. Every
  /// other table is the owner's exactly, so a delta rebuilds only these and the ones it names.
  std::set<std::string, std::less<>> tables_touchees;
};

using Clock = std::function<std::uint64_t()>;

struct WifiRuntime {
  std::atomic<bool> running{false};
  std::mutex lock;  // guards `state`
  WifiState state;

  /// Now in milliseconds since 1970; replaced by tests. Set before the server starts.
  Clock now_ms;
  /// Finds the LAN address when the listener opens; replaced by tests that must stay local.
  std::function<std::string()> probe_address;

  /// Bridge thread only: the accepting thread of the last start (joined before the next one).
  std::thread accept_thread;
  /// Connection threads still running.
  std::atomic<int> live_connections{0};
  /// Every open connection holds a slot of this gate (in all, and per client address).
  ConnectionGate connections{limits::kMaxConnections, limits::kMaxConnectionsPerAddress};
  /// Time a connection has to deliver its whole request; shortened by tests. Set before start.
  std::chrono::milliseconds request_deadline = limits::kRequestDeadline;
  /// Event streams and the owner's notice of collaborators' changes.
  EventHub events;

  WifiRuntime();
  ~WifiRuntime();
  WifiRuntime(const WifiRuntime&) = delete;
  WifiRuntime& operator=(const WifiRuntime&) = delete;
};

/// A whole number >= 0, else nothing.
std::optional<std::uint64_t> whole_number(const Json& v);
/// The text at `key` when it is one, else empty.
std::string text_at(const Json& obj, std::string_view key);

}  // namespace kalixo::lan
