// The one write-all loop: short writes resumed until every byte is out, failures reported, a
// closed peer never killing the process.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "common/platform/io.hpp"

namespace {

std::string pattern(std::size_t size) {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return out;
}

std::string read_until_closed(int fd) {
  std::string got;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return got;
    got.append(buf, static_cast<std::size_t>(n));
  }
}

// A pipe holds 64 KiB: the writes come back short and must be resumed where they stopped.
TEST(WriteAll, EveryByteThroughAPipeMuchSmallerThanTheText) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string text = pattern(3 * 1024 * 1024 + 17);
  std::string got;
  std::thread reader([&] { got = read_until_closed(fds[0]); });
  EXPECT_EQ(kalixo::platform::write_all(fds[1], text), 0);
  ::close(fds[1]);
  reader.join();
  ::close(fds[0]);
  EXPECT_EQ(got.size(), text.size());
  EXPECT_TRUE(got == text);
}

TEST(WriteAll, SocketBothWaysAndAClosedPeer) {
  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
  const std::string text = pattern(1024 * 1024);
  std::string got;
  std::thread reader([&] { got = read_until_closed(fds[1]); });
  EXPECT_EQ(kalixo::platform::send_all(fds[0], text, true), 0);
  EXPECT_EQ(kalixo::platform::send_all(fds[0], "fin"), 0);
  ::shutdown(fds[0], SHUT_WR);
  reader.join();
  EXPECT_TRUE(got == text + "fin");

  // The peer is gone: an error number, not a SIGPIPE that would end the test.
  ::close(fds[1]);
  EXPECT_EQ(kalixo::platform::send_all(fds[0], "encore"), EPIPE);
  ::close(fds[0]);
}

TEST(WriteAll, ClosedDescriptorGivesItsErrorNumber) {
  EXPECT_EQ(kalixo::platform::write_all(-1, "x"), EBADF);
  EXPECT_EQ(kalixo::platform::write_all(-1, ""), 0);  // nothing to write, nothing tried
}

}  // namespace
