#pragma once
// Shared pieces of the server's tests: an in-memory asset table, a loopback HTTP client, and a
// fixture that runs the server through its commands with a clock the test moves by hand.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/asset.hpp"
#include "common/command_registry.hpp"
#include "lan_server/wifi_commands.hpp"
#include "lan_server/wifi_state.hpp"

namespace kalixo::lan::testing {

inline constexpr char kIndexHtml[] = "<!doctype html><html><head><title>Nidora</title></head><body></body></html>";

/// A small asset table with the same fall-backs as the real one (exact, + ".html",
/// + "/index.html", then "index.html").
AssetLookup memory_assets(std::map<std::string, Asset> files);
AssetLookup default_assets();

/// One answer as received: status, headers by lower-cased name, body, and the raw bytes.
struct HttpAnswer {
  bool received = false;  // false: the connection closed without an answer
  int status = 0;
  std::map<std::string, std::string> headers;
  std::string body;
  std::string raw;
  Json json() const;
};

/// The content of a gzip member (empty and a test failure when it is not one, or has trailing bytes).
std::string gunzip(const std::string& data);

/// Sends the pieces in turn (pausing between them) to 127.0.0.1:port and reads until close.
HttpAnswer exchange_raw(std::uint16_t port, const std::vector<std::string>& pieces,
                        std::chrono::milliseconds pause = std::chrono::milliseconds(0));
/// A TCP connection to 127.0.0.1:port from the loopback address `from` (127.0.0.x); -1 on failure.
int connect_from(const char* from, std::uint16_t port);
/// The same exchange on a connection already open (closed at the end).
HttpAnswer exchange_on(int fd, const std::vector<std::string>& pieces,
                       std::chrono::milliseconds pause = std::chrono::milliseconds(0));
/// Reads the answer on `fd` until the peer closes (or 20 s pass) and closes it.
HttpAnswer read_answer(int fd);
std::string http_get(std::string_view path, std::string_view token = {});
std::string http_post(std::string_view path, const Json& body, std::string_view token = {});

/// A free TCP port on this machine right now (bound on 0.0.0.0, then released).
std::uint16_t free_port();

/// A temporary folder removed at the end of the test.
struct TempDir {
  TempDir();
  ~TempDir();
  std::filesystem::path path;
};

/// Runs the server on loopback through its six commands, with LOCALAPPDATA in a temporary
/// folder and a hand-moved clock.
class ServerFixture : public ::testing::Test {
 public:
  static constexpr std::uint64_t kStart = 1'790'000'000'000;  // 2026-09-21

  void SetUp() override;
  void TearDown() override;

  /// Runs a command; the text answer, or "ERREUR: <text>".
  std::string command(std::string_view name, const Json& args = Json::object());
  Json command_json(std::string_view name, const Json& args = Json::object());
  /// Starts the server with the snapshot (default: standard_snapshot()).
  Json start(const Json& snapshot);
  void stop();

  HttpAnswer get(std::string_view path, std::string_view token = {});
  HttpAnswer post(std::string_view path, const Json& body, std::string_view token = {});
  /// Signs in with the standard test secrets; the token (test fails when refused).
  std::string sign_in(std::string_view identifiant);

  void advance(std::uint64_t ms) { clock_ += ms; }
  std::uint64_t now() const { return clock_.load(); }

  /// Accounts of every role, invitations in every state, two tables and one tombstone.
  static Json standard_snapshot();
  static std::string pin_of(std::string_view identifiant);
  static std::string mdp_of(std::string_view identifiant);

  TempDir data_dir_;
  std::atomic<std::uint64_t> clock_{kStart};
  std::shared_ptr<WifiRuntime> runtime_;
  CommandRegistry registry_;
  std::uint16_t port_ = 0;
};

/// The compact, key-sorted text of the same value: a body written by the server must equal it.
std::string canonical(const std::string& json_text);

}  // namespace kalixo::lan::testing
