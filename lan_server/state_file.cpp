#include "state_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "host/core/sanitize.hpp"
#include "host/platform/folders.hpp"
#include "http_response.hpp"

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

bool is_revoked(const Json& session) {
  const auto it = session.find("revoquee");
  return it != session.end() && it->is_boolean() && it->get<bool>();
}

/// The first session of the list holding this (non-empty) token.
const Json* session_with_token(const Json& sessions, const std::string& token) {
  if (token.empty() || !sessions.is_array()) return nullptr;
  for (const auto& s : sessions) {
    if (s.is_object() && text_at(s, "token") == token) return &s;
  }
  return nullptr;
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void write_state_file(const WifiState& st) {
  const auto path = state_file_path(st);
  if (!path) return;
  const fs::path dir = path->parent_path();
  if (!make_private_folders(dir)) return;
  ::chmod(dir.c_str(), 0700);

  std::string temp = (dir / ".wifi_state.json.XXXXXX").string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // created 0600
  if (fd < 0) return;
  const std::string text = to_json_text(state_file_content(st));
  const bool written = write_all(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temp.c_str(), path->c_str()) != 0) {
    ::unlink(temp.c_str());
  }
}

void read_state_file(WifiState& st, std::uint64_t now) {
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
      if (is_revoked(s)) continue;
      const auto expiry = s.find("expire_le_ms");
      if (expiry == s.end()) continue;
      const auto ms = whole_number(*expiry);
      if (!ms || *ms <= now) continue;
      Json restored = s;
      // A start within the same run: the session in memory is newer than the file, which is
      // not written on every checked request. A session revoked since stays revoked, and one
      // used since keeps its later activity (else a stop and start would sign out collaborators
      // who were active a moment before).
      if (const Json* live = session_with_token(st.sessions, text_at(s, "token"))) {
        if (is_revoked(*live)) continue;
        const auto live_activity = whole_number(live->value("derniere_activite_ms", Json()));
        const auto saved_activity = whole_number(restored.value("derniere_activite_ms", Json()));
        if (live_activity && (!saved_activity || *live_activity > *saved_activity)) {
          restored["derniere_activite_ms"] = *live_activity;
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
  if (auto it = saved.find("revision"); it != saved.end()) {
    if (const auto rev = whole_number(*it); rev && *rev > st.revision) st.revision = *rev;
  }
}

}  // namespace kalixo::lan
