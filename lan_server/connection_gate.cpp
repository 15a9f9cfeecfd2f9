/*
 * Counts open connections in all and per address under one mutex. Each successful admit hands out
 * a ConnectionSlot that points back at the gate; that slot's destructor or move-assignment calls
 * release. Moving a slot leaves a null gate behind, so each admission is released once.
 */
#include "connection_gate.hpp"

#include <utility>

namespace kalixo::lan {

ConnectionSlot::ConnectionSlot(ConnectionSlot&& other) noexcept
    : gate_(std::exchange(other.gate_, nullptr)), address_(std::move(other.address_)) {}

ConnectionSlot& ConnectionSlot::operator=(ConnectionSlot&& other) noexcept {
  if (this != &other) {
    // Gives back the place this slot already held before taking over the other's.
    if (gate_ != nullptr) gate_->release(address_);
    gate_ = std::exchange(other.gate_, nullptr);
    address_ = std::move(other.address_);
  }
  return *this;
}

ConnectionSlot::~ConnectionSlot() {
  if (gate_ != nullptr) gate_->release(address_);
}

std::optional<ConnectionSlot> ConnectionGate::admit(const std::string& address) {
  std::lock_guard guard(mutex_);
  if (total_ >= max_total_) return std::nullopt;
  // operator[] creates a zero count for a new address.
  int& mine = per_address_[address];
  if (mine >= max_per_address_) return std::nullopt;
  ++mine;
  ++total_;
  return ConnectionSlot(this, address);
}

void ConnectionGate::release(const std::string& address) {
  std::lock_guard guard(mutex_);
  --total_;
  const auto it = per_address_.find(address);
  // Erasing at zero keeps the map to addresses with open connections.
  if (it != per_address_.end() && --it->second <= 0) per_address_.erase(it);
}

int ConnectionGate::total() const {
  std::lock_guard guard(mutex_);
  return total_;
}

int ConnectionGate::from(const std::string& address) const {
  std::lock_guard guard(mutex_);
  const auto it = per_address_.find(address);
  return it == per_address_.end() ? 0 : it->second;
}

}  // namespace kalixo::lan
