#include "state_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "common/platform/folders.hpp"
#include "common/platform/io.hpp"
#include "common/sanitize.hpp"
#include "http_response.hpp"
#include "session_record.hpp"

namespace kalixo::lan {

namespace fs = std::filesystem;

std::optional<fs::path> state_file_path(const WifiState& st) {
  const auto base = platform::local_app_data_dir();
  if (!base || base->empty()) return std::nullopt;
  return *base / "KALIXO" / sanitize_name(st.identifiant_paquet, "com.kalixo.app") / "wifi_state.json";
}

Json state_file_content(const WifiState& st) {
  Json out = Json::object();
  Json ops = Json::array();
  for (const auto& op : st.operations_appliquees) ops.push_back(op);
  out["applied_op_uuids"] = std::move(ops);
  // Accepted changes the owner's page has not acknowledged yet: a collaborator was told they are
  // saved, so they outlive the process.
  out["mutations_en_attente"] = st.file_mutations;
  out["revision"] = st.revision;
  out["sessions"] = st.sessions;
  return out;
}

namespace {

/// Creates the folders that are missing, each owner-only.
bool make_private_folders(const fs::path& dir) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  if (dir.has_parent_path() && dir.parent_path() != dir && !make_private_folders(dir.parent_path())) return false;
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return fs::is_directory(dir, ec);
}

}  // namespace

void drop_dead_sessions(WifiState& st, std::uint64_t now) {
  if (!st.sessions.is_array()) return;
  Json kept = Json::array();
  for (auto& s : st.sessions) {
    const auto expiry = s.is_object() ? session_expiry(s) : std::nullopt;
    // Past its 24 hours a session is older than a day: whether it was revoked no longer matters.
    if (expiry && now <= *expiry) kept.push_back(std::move(s));
  }
  st.sessions = std::move(kept);
}

void write_state_file(WifiState& st, std::uint64_t now) {
  drop_dead_sessions(st, now);
  const auto path = state_file_path(st);
  if (!path) return;
  const fs::path dir = path->parent_path();
  if (!make_private_folders(dir)) return;
  ::chmod(dir.c_str(), 0700);

  std::string temp = (dir / ".wifi_state.json.XXXXXX").string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // created 0600
  if (fd < 0) return;
  const std::string text = to_json_text(state_file_content(st));
  const bool written = platform::write_all(fd, text) == 0 && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temp.c_str(), path->c_str()) != 0) {
    ::unlink(temp.c_str());
    return;
  }
  // The new name itself is on disk too: the queue it holds was answered as saved.
  if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

void read_state_file(WifiState& st, std::uint64_t now) {
  const bool restore_queue = !st.file_restauree;
  st.file_restauree = true;
  const auto path = state_file_path(st);
  if (!path) return;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const Json saved = Json::parse(text, nullptr, false);
  if (saved.is_discarded() || !saved.is_object()) return;

  if (auto it = saved.find("sessions"); it != saved.end() && it->is_array()) {
    Json kept = Json::array();
    for (const auto& s : *it) {
      if (!s.is_object()) continue;
      if (session_revoked(s)) continue;
      const auto expiry = session_expiry(s);
      if (!expiry || *expiry <= now) continue;
      Json restored = s;
      // A start within the same run: the session in memory is newer than the file, which is
      // not written on every checked request. A session revoked since stays revoked, and one
      // used since keeps its later activity (else a stop and start would sign out collaborators
      // who were active a moment before).
      if (const Json* live = find_session(st.sessions, session_token(s))) {
        if (session_revoked(*live)) continue;
        const auto live_activity = session_last_activity(*live);
        const auto saved_activity = session_last_activity(restored);
        if (live_activity && (!saved_activity || *live_activity > *saved_activity)) {
          touch_session(restored, *live_activity);
        }
      }
      kept.push_back(std::move(restored));
    }
    st.sessions = std::move(kept);
  }
  if (auto it = saved.find("applied_op_uuids"); it != saved.end() && it->is_array()) {
    st.operations_appliquees.clear();
    for (const auto& op : *it) {
      if (op.is_string()) st.operations_appliquees.push_back(op.get<std::string>());
    }
  }
  // The queue of a previous run, at the first start only: within one run memory is newer (a
  // batch acknowledged since the last write must not come back).
  if (auto it = saved.find("mutations_en_attente"); restore_queue && it != saved.end() && it->is_array()) {
    st.file_mutations = Json::array();
    for (const auto& queued : *it) {
      if (queued.is_object()) st.file_mutations.push_back(queued);
    }
  }
  if (auto it = saved.find("revision"); it != saved.end()) {
    if (const auto rev = whole_number(*it); rev && *rev > st.revision) st.revision = *rev;
  }
}

}  // namespace kalixo::lan
