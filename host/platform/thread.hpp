#pragma once
// Runs one piece of work on a thread with a chosen stack size and waits for it.

#include <cstddef>
#include <functional>

namespace kalixo::platform {

inline constexpr std::size_t kContextThreadStack = 8u * 1024u * 1024u;  // 8 MiB

/// False when the thread cannot be created (the work did not run).
bool run_with_stack(std::size_t stack_bytes, const std::function<void()>& work);

}  // namespace kalixo::platform
