/*
 * Tracks consecutive failures per key in a bounded table. failure raises the count and, from
 * limits::kFailuresBeforeLock on, sets a lock that doubles with each further failure up to
 * limits::kLongestLockMs. lock_left reads that lock and success erases the key. When the table is
 * full, make_room evicts one entry before a new key is added.
 */
#include "throttle.hpp"

#include <algorithm>

#include "limits.hpp"

namespace kalixo::lan {

std::uint64_t FailureCounter::lock_after(std::uint32_t failures) {
  if (failures < limits::kFailuresBeforeLock) return 0;
  std::uint64_t lock = limits::kFirstLockMs;
  // Doubles once per failure past the limit; for example, failures = limit + 2 gives kFirstLockMs
  // * 4. Stopping at the cap keeps up to UINT32_MAX failures from overflowing `lock`.
  for (std::uint32_t n = limits::kFailuresBeforeLock; n < failures && lock < limits::kLongestLockMs; ++n) lock *= 2;
  return std::min(lock, limits::kLongestLockMs);
}

std::uint64_t FailureCounter::lock_left(const std::string& key, std::uint64_t now) const {
  const auto it = entries_.find(key);
  if (it == entries_.end() || it->second.locked_until <= now) return 0;
  return it->second.locked_until - now;
}

void FailureCounter::failure(const std::string& key, std::uint64_t now) {
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    if (entries_.size() >= limits::kMaxThrottleEntries) make_room(now);
    it = entries_.emplace(key, Entry{}).first;
  }
  Entry& e = it->second;
  // The count saturates instead of wrapping to 0, which would unlock the key.
  if (e.failures < UINT32_MAX) ++e.failures;
  e.last_failure = now;
  const std::uint64_t lock = lock_after(e.failures);
  // Each failure at or past the limit restarts the lock from now, not from the end of the previous
  // lock.
  if (lock > 0) e.locked_until = now + lock;
}

void FailureCounter::success(const std::string& key) { entries_.erase(key); }

void FailureCounter::make_room(std::uint64_t now) {
  // First choice: a key not locked now, the one whose last failure is oldest. When every key is
  // locked, the one whose lock ends first (its owner would be free soonest anyway).
  auto victim = entries_.end();
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (victim == entries_.end()) {
      victim = it;
      continue;
    }
    const bool it_free = it->second.locked_until <= now;
    const bool victim_free = victim->second.locked_until <= now;
    if (it_free != victim_free) {
      if (it_free) victim = it;
    } else if (it_free ? it->second.last_failure < victim->second.last_failure
                       : it->second.locked_until < victim->second.locked_until) {
      victim = it;
    }
  }
  if (victim != entries_.end()) entries_.erase(victim);
}

Response too_many_attempts(std::uint64_t left_ms) {
  // Rounds up, so 1 ms left reads as 1 s and 1001 ms as 2 s.
  const std::uint64_t seconds = (left_ms + 999) / 1000;
  Response r = api_error(429, "Trop de tentatives : réessayez dans " + std::to_string(seconds) + " s.");
  r.retry_after_s = seconds;
  return r;
}

}  // namespace kalixo::lan
