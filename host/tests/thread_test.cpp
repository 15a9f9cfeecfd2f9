/*
 * Checks that run_with_stack runs its callable on a different thread with at least the requested
 * stack and returns only after it finishes, and that it returns false without running anything
 * when the thread cannot be created.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <thread>

#include "platform/thread.hpp"

namespace {

TEST(ContextThread, RunsTheWorkOnAnotherThreadWithTheRequestedStackAndWaits) {
  std::size_t stack = 0;
  std::thread::id worker;
  const bool started = kalixo::platform::run_with_stack(kalixo::platform::kContextThreadStack, [&] {
    pthread_attr_t attr;
    // pthread_getattr_np reports the running thread's real attributes, including the stack size it
    // was given.
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
    worker = std::this_thread::get_id();
  });
  ASSERT_TRUE(started);
  // 8388608 bytes is 8 MiB.
  EXPECT_EQ(kalixo::platform::kContextThreadStack, 8388608u);
  // GE, because the system may round the requested size up.
  EXPECT_GE(stack, kalixo::platform::kContextThreadStack);
  EXPECT_NE(worker, std::thread::id());
  EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(ContextThread, ReportsAThreadThatCannotBeCreated) {
  bool ran = false;
  // A stack size below the system minimum is refused before any thread starts.
  EXPECT_FALSE(kalixo::platform::run_with_stack(1, [&] { ran = true; }));
  EXPECT_FALSE(ran);
}

}  // namespace
