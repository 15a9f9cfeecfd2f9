#pragma once
// How many connections the server holds at once, in all and per client address. Every
// connection, whatever it serves and however long it lasts, holds one slot while it is open.

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

namespace kalixo::lan {

class ConnectionGate;

/// One admitted connection; gives its place back when destroyed. Move-only.
class ConnectionSlot {
 public:
  ConnectionSlot() = default;
  ConnectionSlot(ConnectionSlot&& other) noexcept;
  ConnectionSlot& operator=(ConnectionSlot&& other) noexcept;
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;
  ~ConnectionSlot();

 private:
  friend class ConnectionGate;
  ConnectionSlot(ConnectionGate* gate, std::string address) : gate_(gate), address_(std::move(address)) {}
  ConnectionGate* gate_ = nullptr;
  std::string address_;
};

class ConnectionGate {
 public:
  ConnectionGate(int max_total, int max_per_address) : max_total_(max_total), max_per_address_(max_per_address) {}
  /// A slot for one more connection from `address`, or nothing when either limit is reached.
  /// The gate must outlive its slots.
  std::optional<ConnectionSlot> admit(const std::string& address);
  int total() const;
  int from(const std::string& address) const;

 private:
  friend class ConnectionSlot;
  void release(const std::string& address);

  const int max_total_;
  const int max_per_address_;
  mutable std::mutex mutex_;
  int total_ = 0;
  std::unordered_map<std::string, int> per_address_;
};

}  // namespace kalixo::lan
