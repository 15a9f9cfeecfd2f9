#pragma once
// The host's command bridge: a registry of named commands. The web view's script bridge, the
// line-driven `--commands` mode and the tests all go through `dispatch`. Arguments are checked here,
// once, before a handler runs; handlers are plain functions that answer a value or an error text.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"

namespace kalixo {

/// What a command answers: a JSON value (a string for a text result, null for nothing) or an error.
struct CommandResult {
  bool ok = true;
  Json value;         // meaningful when ok
  std::string error;  // meaningful when !ok

  static CommandResult Value(Json v) { return {true, std::move(v), {}}; }
  static CommandResult Text(std::string s) { return {true, Json(std::move(s)), {}}; }
  static CommandResult Nothing() { return {true, Json(nullptr), {}}; }
  static CommandResult Error(std::string e) { return {false, Json(nullptr), std::move(e)}; }
};

enum class ArgType { Text, Boolean, Integer };

/// What one argument of a command must be: its name, its type and, for an Integer, its bounds.
struct ArgRule {
  std::string name;
  ArgType type;
  std::int64_t min = INT64_MIN;  // bounds, for Integer only
  std::int64_t max = INT64_MAX;
};

using CommandHandler = std::function<CommandResult(const Json& args)>;

class CommandRegistry {
 public:
  /// Registers (or replaces) a command. Its arguments are checked against `args` before it runs.
  void add(std::string name, std::vector<ArgRule> args, CommandHandler handler);
  bool has(std::string_view name) const;
  std::vector<std::string> names() const;

  /// Checks the arguments and runs the command. Never throws: a handler's exception becomes an
  /// error text.
  CommandResult dispatch(std::string_view name, const Json& args) const;

  /// One JSON line in, one JSON line out: {"cmd":..,"args":{..}} →
  /// {"ok":true,"valeur":V} or {"ok":false,"erreur":".."}.
  std::string dispatch_line(std::string_view line) const;

  /// The same for a request already parsed (the web view bridge builds it from the page's value).
  std::string dispatch_request(const Json& request) const;

 private:
  struct Entry {
    std::vector<ArgRule> args;
    CommandHandler handler;
  };
  std::map<std::string, Entry, std::less<>> commands_;
};

/// The answer line for a result, as `dispatch_line` and the web view bridge send it.
std::string result_to_line(const CommandResult& r);

}  // namespace kalixo
