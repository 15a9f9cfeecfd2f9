#pragma once
// Writing to descriptors: every write of the host and the LAN server goes through the one loop
// behind these functions (short writes resumed, interrupted calls retried).

#include <filesystem>
#include <string_view>

namespace kalixo::platform {

/// Writes every byte to a file or a pipe. 0 when all went out, else the errno of the failure.
int write_all(int fd, std::string_view bytes);

/// The same over a connected socket: a closed peer is an error, never a SIGPIPE; `more` tells the
/// system that more bytes follow at once (the head of an answer before its body). A send timeout
/// set on the socket ends the loop with its errno.
int send_all(int fd, std::string_view bytes, bool more = false);

/// Replaces the file with these bytes without ever leaving it half-written: the bytes go to a new
/// file in the same folder (mode 0644 before the umask), are flushed to the disk, and that file is
/// then renamed over the target. On any failure the target is as it was and the new file is gone.
/// 0, or the errno of the first failure.
int write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kalixo::platform
