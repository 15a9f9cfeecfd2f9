/*
 * Runs work on a new thread with the requested stack size and blocks until it ends; false means
 * the thread never started.
 */
#include "../thread.hpp"

#include <pthread.h>

namespace kalixo::platform {

namespace {

void* trampoline(void* arg) {
  (*static_cast<const std::function<void()>*>(arg))();
  return nullptr;
}

}  // namespace

bool run_with_stack(std::size_t stack_bytes, const std::function<void()>& work) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  bool ok = pthread_attr_setstacksize(&attr, stack_bytes) == 0;
  pthread_t thread{};
  // The address of work stays valid for the thread because the thread is joined below before
  // returning.
  if (ok) ok = pthread_create(&thread, &attr, trampoline, const_cast<std::function<void()>*>(&work)) == 0;
  pthread_attr_destroy(&attr);
  if (!ok) return false;
  pthread_join(thread, nullptr);
  return true;
}

}  // namespace kalixo::platform
