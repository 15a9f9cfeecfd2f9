#include "common/platform/io.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace kalixo::platform {

namespace {

/// The one write-all loop; `step` makes one system call over what is left and answers its result.
template <typename Step>
int write_loop(std::string_view bytes, Step step) {
  while (!bytes.empty()) {
    const ssize_t n = step(bytes);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // nothing taken although bytes were offered: give up rather than spin
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

int write_all(int fd, std::string_view bytes) {
  return write_loop(bytes, [fd](std::string_view left) { return ::write(fd, left.data(), left.size()); });
}

int send_all(int fd, std::string_view bytes, bool more) {
  const int flags = MSG_NOSIGNAL | (more ? MSG_MORE : 0);
  return write_loop(bytes, [fd, flags](std::string_view left) { return ::send(fd, left.data(), left.size(), flags); });
}

int write_file(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  const int err = write_all(fd, bytes);
  if (err != 0) {
    ::close(fd);
    return err;
  }
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

}  // namespace kalixo::platform
