/*
 * Tests open_with_default_handler by placing a shell script named xdg-open first on PATH. The
 * script writes its argument count, each argument in brackets and any line it could read from
 * standard input to a temporary file, then renames that file to xdg-open.args. A reader therefore
 * never sees a half-written record. The tests check that the target arrives as exactly one
 * argument with shell characters left intact, that nothing comes in on input, that no exited child
 * is left unreaped, and that a missing opener reports the system's text.
 */
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/opener.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;
using kalixo::testing::read_all;
using kalixo::testing::ScopedEnv;
using kalixo::testing::TempDir;

// Children of this process that have exited and were never collected.
int zombie_children() {
  int count = 0;
  const std::string me = std::to_string(::getpid());
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    // The command name sits in parentheses and may itself hold spaces or ')', so the state and
    // parent pid are read after the last ')'.
    if (close == std::string::npos || close + 4 >= text.size()) continue;
    std::istringstream fields(text.substr(close + 2));
    std::string state, ppid;
    fields >> state >> ppid;
    if (ppid == me && state == "Z") ++count;
  }
  return count;
}

// A stand-in for the desktop opener, found first on PATH, that records its arguments.
class Opener : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path script = temp.path() / "xdg-open";
    kalixo::testing::write_all(script,
                               "#!/bin/sh\n"
                               "{ echo \"$#\"; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done; } > \"$0.tmp\"\n"
                               "read -r line && echo \"stdin:$line\" >> \"$0.tmp\"\n"
                               "mv \"$0.tmp\" \"$0.args\"\n");
    ::chmod(script.c_str(), 0755);
    env.set("PATH", temp.path().string() + ":/usr/bin:/bin");
  }

  std::string wait_for_args() {
    const fs::path args = temp.path() / "xdg-open.args";
    // Waits up to 200 × 20 ms = 4 s for the record, which appears in one rename once the script is
    // done.
    for (int i = 0; i < 200 && !fs::exists(args); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return read_all(args);
  }

  TempDir temp;
  ScopedEnv env;
};

TEST_F(Opener, PassesTheTargetAsOneArgumentWithoutAShellAndReapsTheChild) {
  const std::string target = "https://wa.me/?text=a&b c;$(touch pwned)|`id` \"q\" 'r'";
  auto result = kalixo::platform::open_with_default_handler(target);
  ASSERT_TRUE(result.ok) << result.error;
  // Without a "stdin:" line, the script's read found no input from the caller.
  EXPECT_EQ(wait_for_args(), "1\n[" + target + "]\n");  // nothing read from the host's input
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));

  // Polls up to 100 × 20 ms = 2 s, because reaping can happen a little after the opener exits.
  int zombies = 1;
  for (int i = 0; i < 100 && (zombies = zombie_children()) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(zombies, 0);
}

TEST_F(Opener, AMissingOpenerIsReportedWithTheSystemText) {
  fs::remove(temp.path() / "xdg-open");
  // With only the emptied folder on PATH, the opener cannot be found anywhere.
  env.set("PATH", temp.path().string());
  auto result = kalixo::platform::open_with_default_handler("https://wa.me/1");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, std::make_error_code(std::errc::no_such_file_or_directory).message());
}

}  // namespace
