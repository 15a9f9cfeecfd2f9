#include "wifi_state.hpp"

#include "text_util.hpp"

namespace kalixo::lan {

WifiRuntime::WifiRuntime() : now_ms(system_now_ms) {}

WifiRuntime::~WifiRuntime() {
  // The accepting thread holds a reference to the runtime: when this runs elsewhere it has ended
  // and only needs its join; when it drops the last reference itself, it cannot join itself.
  if (!accept_thread.joinable()) return;
  if (accept_thread.get_id() == std::this_thread::get_id()) {
    accept_thread.detach();
  } else {
    accept_thread.join();
  }
}

std::optional<std::uint64_t> whole_number(const Json& v) {
  if (v.is_number_unsigned()) return v.get<std::uint64_t>();
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    if (n >= 0) return static_cast<std::uint64_t>(n);
  }
  return std::nullopt;
}

std::string text_at(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return {};
  const auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

}  // namespace kalixo::lan
