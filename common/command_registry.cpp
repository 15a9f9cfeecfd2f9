/*
 * Turns a named command and its JSON arguments into a checked, exception-free result, and wraps
 * that in one JSON line each way. A request line is parsed without throwing by `dispatch_line`,
 * its shape is checked by `dispatch_request`, then `dispatch` finds the command, checks its
 * arguments against the command's rules with `check_args`, and runs the handler. Every path,
 * failures included, ends in `result_to_line`, so each request answers exactly one line.
 */
#include "common/command_registry.hpp"

#include <exception>

namespace kalixo {

// Assignment through the map's operator[] replaces any command already under that name.
void CommandRegistry::add(std::string name, std::vector<ArgRule> args, CommandHandler handler) {
  commands_[std::move(name)] = Entry{std::move(args), std::move(handler)};
}

bool CommandRegistry::has(std::string_view name) const { return commands_.find(name) != commands_.end(); }

// The map is ordered, so the names come out sorted.
std::vector<std::string> CommandRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, entry] : commands_) out.push_back(name);
  return out;
}

namespace {

// Answers the first problem found, or an empty string when every rule passes; keys with no rule
// are never looked at.
std::string check_args(const std::vector<ArgRule>& rules, const Json& args) {
  if (!args.is_object()) return "Arguments invalides : un objet JSON est attendu.";
  for (const auto& rule : rules) {
    auto it = args.find(rule.name);
    if (it == args.end()) return "Argument manquant : " + rule.name;
    switch (rule.type) {
      case ArgType::Text:
        if (!it->is_string()) return "Argument invalide (texte attendu) : " + rule.name;
        break;
      case ArgType::Boolean:
        if (!it->is_boolean()) return "Argument invalide (booléen attendu) : " + rule.name;
        break;
      case ArgType::Integer: {
        std::int64_t v = 0;
        if (it->is_number_integer()) {
          // Above INT64_MAX, get<std::int64_t> would wrap to a negative number, so 2^63 is refused
          // as out of range here; 3.0 is not an integer and falls to the invalid branch.
          if (it->is_number_unsigned() && it->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            return "Argument hors limites : " + rule.name;
          v = it->get<std::int64_t>();
        } else {
          return "Argument invalide (entier attendu) : " + rule.name;
        }
        if (v < rule.min || v > rule.max) return "Argument hors limites : " + rule.name;
        break;
      }
    }
  }
  return {};
}

}  // namespace

CommandResult CommandRegistry::dispatch(std::string_view name, const Json& args) const {
  auto it = commands_.find(name);
  if (it == commands_.end()) return CommandResult::Error("Commande inconnue : " + std::string(name));
  if (auto problem = check_args(it->second.args, args); !problem.empty()) {
    return CommandResult::Error(problem);
  }
  try {
    return it->second.handler(args);
  } catch (const std::exception& e) {
    return CommandResult::Error(std::string("Erreur interne : ") + e.what());
  } catch (...) {
    return CommandResult::Error("Erreur interne.");
  }
}

std::string result_to_line(const CommandResult& r) {
  Json out = Json::object();
  out["ok"] = r.ok;
  if (r.ok) {
    out["valeur"] = r.value;
  } else {
    out["erreur"] = r.error;
  }
  // One line (no indent), with invalid UTF-8 replaced rather than thrown, so building the answer
  // cannot throw either.
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string CommandRegistry::dispatch_line(std::string_view line) const {
  // With exceptions off, bad JSON parses to a discarded value, which `dispatch_request` turns into
  // an error line.
  return dispatch_request(Json::parse(line, nullptr, false));
}

std::string CommandRegistry::dispatch_request(const Json& request) const {
  if (request.is_discarded() || !request.is_object()) {
    return result_to_line(CommandResult::Error("Requête illisible : JSON attendu."));
  }
  auto cmd = request.find("cmd");
  if (cmd == request.end() || !cmd->is_string()) {
    return result_to_line(CommandResult::Error("Requête invalide : champ « cmd » manquant."));
  }
  Json args = Json::object();
  // Missing or null args become an empty object; a non-object such as an array is left for
  // `check_args` to refuse.
  if (auto a = request.find("args"); a != request.end() && !a->is_null()) args = *a;
  return result_to_line(dispatch(cmd->get<std::string>(), args));
}

}  // namespace kalixo
