#pragma once
// Every limit of the LAN server in one place, each with the reason it exists.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace kalixo::lan::limits {

/// Sockets are read in chunks of this size; memory per connection grows in these steps.
inline constexpr std::size_t kReadChunk = 4096;
/// A head that has not ended after this many bytes is not a browser's request: drop it.
inline constexpr std::size_t kMaxHeadBytes = 65535;
/// Largest body used; a snapshot-sized change fits, a runaway upload does not fill memory.
inline constexpr std::size_t kMaxBodyBytes = 4u * 1024u * 1024u;
/// A silent peer holds a thread at most this long, for each read and each write.
inline constexpr std::chrono::milliseconds kSocketTimeout{5000};
/// Longest accepting-thread wait with no connection waiting: a stop is seen within one wait.
inline constexpr std::chrono::milliseconds kIdleSleep{30};
/// Accepting thread sleep after any other accept error, so a failing listener does not spin.
inline constexpr std::chrono::milliseconds kErrorSleep{60};
/// After the answer, unread bytes are drained this long so closing does not reset the answer.
inline constexpr std::chrono::milliseconds kLingerTimeout{200};
/// At most this many unread bytes are drained after the answer.
inline constexpr std::size_t kLingerMaxBytes = 256u * 1024u;
/// Default port, and how many consecutive ports are tried before asking the system for one.
inline constexpr std::uint16_t kDefaultPort = 47820;
inline constexpr int kPortsTried = 10;
/// Listen backlog: bursts of a few phones polling every 4 s queue here.
inline constexpr int kListenBacklog = 128;
/// Collaborator JSON deeper than this is refused: writing it back recurses once per level.
inline constexpr int kMaxJsonDepth = 256;

/// A session dies this long after its sign-in, whatever its use.
inline constexpr std::uint64_t kSessionLifetimeMs = 86'400'000;
/// A session dies after this long without a checked request.
inline constexpr std::uint64_t kSessionIdleMs = 300'000;
/// Device labels are cut to this many characters; they are shown in the owner's list.
inline constexpr std::size_t kDeviceLabelChars = 80;
/// Accepted operation ids kept for idempotence; a browser's queue replays far fewer.
inline constexpr std::size_t kAppliedOpsKept = 1000;

/// Connections served at once: each holds a thread and a descriptor, which the host's own file
/// saves need too; a family's few phones polling every 4 s use a handful.
inline constexpr int kMaxConnections = 64;
/// Connections served at once for one client address: one device cannot take every slot.
inline constexpr int kMaxConnectionsPerAddress = 16;
/// A connection must deliver its whole request this soon after it was accepted, so a peer
/// trickling bytes holds its slot for a bounded time.
inline constexpr std::chrono::milliseconds kRequestDeadline{15'000};

/// An event stream sends a comment this often when nothing happened, so that the phone's browser
/// and the network between them keep the idle connection open.
inline constexpr std::chrono::milliseconds kStreamKeepAlive{15'000};
/// An event stream looks at its session, at the peer and at the running flag this often, so a
/// revoked session or a stop ends it within about this long.
inline constexpr std::chrono::milliseconds kStreamCheck{1'000};
/// Event streams open at once, in all: each holds a connection slot for as long as its page is
/// open, so streams alone never fill every slot and requests always find one.
inline constexpr int kMaxEventStreams = 32;
/// Event streams open at once for one client address: a page needs one, a few tabs a few.
inline constexpr int kMaxEventStreamsPerAddress = 4;
/// A snapshot delta from the owner's page carries the rows written since its last push; a larger
/// one is refused and the page sends its whole snapshot instead.
inline constexpr std::size_t kMaxSnapshotDeltaBytes = 4u * 1024u * 1024u;

/// Sign-in, join and sign-out carry a few short texts: larger bodies are refused unread.
inline constexpr std::size_t kMaxSmallBodyBytes = 16u * 1024u;

/// Consecutive failed sign-ins (per account, per address) or joins (per address) answered as
/// usual; the next attempts wait for the lock to end.
inline constexpr std::uint32_t kFailuresBeforeLock = 5;
/// First lock, after the last failure answered; it doubles with each further failure.
inline constexpr std::uint64_t kFirstLockMs = 30'000;
/// Longest lock: even a locked-out family member can try again within the hour.
inline constexpr std::uint64_t kLongestLockMs = 3'600'000;
/// Failure counters kept per table: identifiers and addresses sprayed by one device cannot
/// grow the server's memory without bound.
inline constexpr std::size_t kMaxThrottleEntries = 4096;

}  // namespace kalixo::lan::limits
