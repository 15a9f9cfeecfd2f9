#pragma once
// Failure counters of sign-in and join: after a few consecutive failures a key (an account's
// identifier or a client's address) is locked, longer with each further failure.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "http_response.hpp"

namespace kalixo::lan {

/// One table of consecutive failures by key. Not thread-safe: kept in the WifiState, under its lock.
class FailureCounter {
 public:
  /// Milliseconds left of the key's lock at `now`; 0 when it is not locked.
  std::uint64_t lock_left(const std::string& key, std::uint64_t now) const;
  /// One more consecutive failure; from the limit on, it locks the key (see `lock_after`).
  void failure(const std::string& key, std::uint64_t now);
  /// A success: the key starts again from no failure.
  void success(const std::string& key);
  std::size_t size() const { return entries_.size(); }

  /// How long the key stays locked after its `failures`-th consecutive failure (0: not locked).
  static std::uint64_t lock_after(std::uint32_t failures);

 private:
  struct Entry {
    std::uint32_t failures = 0;
    std::uint64_t locked_until = 0;
    std::uint64_t last_failure = 0;
  };
  /// Room for one more key in a full table: the entry whose loss matters least goes.
  void make_room(std::uint64_t now);

  std::unordered_map<std::string, Entry> entries_;
};

/// The three tables: sign-in by account identifier and by client address, join by address.
struct SignInThrottle {
  FailureCounter login_accounts;
  FailureCounter login_addresses;
  FailureCounter join_addresses;
};

/// 429 with `Retry-After` and "Trop de tentatives : réessayez dans {n} s." (n rounded up).
Response too_many_attempts(std::uint64_t left_ms);

}  // namespace kalixo::lan
