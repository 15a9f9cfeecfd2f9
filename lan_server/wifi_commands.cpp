// The six commands through which the owner's page drives the server.
#include "wifi_commands.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "exchange.hpp"
#include "http_response.hpp"
#include "limits.hpp"
#include "listener.hpp"
#include "session_record.hpp"
#include "state_file.hpp"
#include "wifi_state.hpp"

namespace kalixo::lan {

namespace {

/// {"actif","ip","port","revision","sessions","url_base"} (caller holds the lock).
Json server_status(const WifiRuntime& rt, const WifiState& st, std::uint64_t now) {
  const bool running = rt.running.load();
  Json out = Json::object();
  out["actif"] = running;
  out["ip"] = st.adresse;
  out["port"] = st.port;
  out["revision"] = st.revision;
  out["sessions"] = active_session_view(st, now);
  out["url_base"] = running ? "http://" + st.adresse + ":" + std::to_string(st.port) : std::string();
  return out;
}

CommandResult status_text(WifiRuntime& rt) {
  std::lock_guard guard(rt.lock);
  return CommandResult::Text(to_json_text(server_status(rt, rt.state, rt.now_ms())));
}

}  // namespace

std::shared_ptr<WifiRuntime> make_wifi_runtime() { return std::make_shared<WifiRuntime>(); }

void register_wifi_commands(CommandRegistry& registry, std::shared_ptr<WifiRuntime> runtime, AssetLookup assets) {
  registry.add("demarrer_serveur_wifi",
               {ArgRule{"port", ArgType::Integer, 0, 65535}, ArgRule{"snapshotJson", ArgType::Text}},
               [runtime, assets](const Json& args) {
                 WifiRuntime& rt = *runtime;
                 const WakeStreamsOnExit wake(rt.events);
                 const std::string& text = args["snapshotJson"].get_ref<const std::string&>();
                 Json snapshot = Json::parse(text, nullptr, false);
                 if (!snapshot.is_discarded()) {
                   std::lock_guard guard(rt.lock);
                   // A start names no copy: a delta or a token from before it asks for the whole text.
                   apply_snapshot_text(rt.state, std::move(snapshot), text, std::string());
                   read_state_file(rt.state, rt.now_ms());
                   // Changes accepted before the host last ended are seen by collaborators again.
                   lay_queue_over_tables(rt.state);
                 }
                 if (!rt.running.load()) {
                   const auto port = static_cast<std::uint16_t>(args["port"].get<std::int64_t>());
                   if (std::string error = open_listener(runtime, port, assets); !error.empty()) {
                     return CommandResult::Error(error);
                   }
                 }
                 return status_text(rt);
               });

  registry.add("arreter_serveur_wifi", {}, [runtime](const Json&) {
    runtime->running.store(false);
    runtime->events.wake();  // open event streams end now rather than at their next check
    return CommandResult::Nothing();
  });

  registry.add("etat_serveur_wifi", {}, [runtime](const Json&) { return status_text(*runtime); });

  registry.add("maj_snapshot_wifi", {ArgRule{"snapshotJson", ArgType::Text}}, [runtime](const Json& args) {
    WifiRuntime& rt = *runtime;
    const WakeStreamsOnExit wake(rt.events);
    auto optional_text = [&args](const char* name) -> std::optional<std::string> {
      const auto it = args.find(name);
      if (it == args.end() || it->is_null()) return std::nullopt;
      if (!it->is_string() || it->get_ref<const std::string&>().empty()) return std::string();
      return it->get<std::string>();
    };
    const auto same_as = optional_text("memeTexteQue");
    const auto token = optional_text("jeton");
    if ((same_as && same_as->empty()) || (token && token->empty())) {
      return CommandResult::Error("Argument invalide (texte non vide attendu) : " + std::string(same_as ? "memeTexteQue" : "jeton"));
    }
    auto acknowledge = [&rt] {
      Json out = Json::object();
      out["ok"] = true;
      out["revision"] = rt.state.revision;
      return CommandResult::Text(to_json_text(out));
    };
    // "The snapshot pushed with this token": the kept copy stands for it, and the command then
    // does exactly what that snapshot pushed again would do.
    if (same_as) {
      std::lock_guard guard(rt.lock);
      if (!apply_kept_snapshot(rt.state, *same_as)) {
        return CommandResult::Error("Instantané précédent introuvable : envoyez le texte complet.");
      }
      return acknowledge();
    }
    const std::string& text = args["snapshotJson"].get_ref<const std::string&>();
    {
      // Mostly the text of two seconds ago: no parse, no comparison of the whole copy.
      std::lock_guard guard(rt.lock);
      if (apply_same_snapshot(rt.state, text, token.value_or(std::string()))) return acknowledge();
    }
    Json snapshot;
    try {
      snapshot = Json::parse(text);
    } catch (const Json::parse_error& e) {
      return CommandResult::Error(std::string("Snapshot JSON invalide : ") + e.what());
    }
    std::lock_guard guard(rt.lock);
    apply_snapshot_text(rt.state, std::move(snapshot), text, token.value_or(std::string()));
    return acknowledge();
  });

  // Only the rows the owner's page wrote since the snapshot it pushed with the token `base`
  // (see apply_snapshot_delta); the result is named `jeton`. When the host has no copy under that
  // name (it restarted, another snapshot came in between) or the delta does not fit it, the
  // answer asks for the whole text: {"ok":false,"revision":n,"texte_complet":true}.
  registry.add("maj_snapshot_delta_wifi",
               {ArgRule{"base", ArgType::Text}, ArgRule{"jeton", ArgType::Text}, ArgRule{"deltaJson", ArgType::Text}},
               [runtime](const Json& args) {
                 WifiRuntime& rt = *runtime;
                 const WakeStreamsOnExit wake(rt.events);
                 const auto& base = args["base"].get_ref<const std::string&>();
                 const auto& token = args["jeton"].get_ref<const std::string&>();
                 const auto& text = args["deltaJson"].get_ref<const std::string&>();
                 if (base.empty() || token.empty()) {
                   return CommandResult::Error("Argument invalide (texte non vide attendu) : " + std::string(base.empty() ? "base" : "jeton"));
                 }
                 auto answer = [&rt](bool applied) {
                   Json out = Json::object();
                   out["ok"] = applied;
                   out["revision"] = rt.state.revision;
                   if (!applied) out["texte_complet"] = true;
                   return CommandResult::Text(to_json_text(out));
                 };
                 if (text.size() > limits::kMaxSnapshotDeltaBytes) {
                   std::lock_guard guard(rt.lock);
                   return answer(false);
                 }
                 const Json delta = parse_untrusted_json(text);
                 if (delta.is_discarded()) return CommandResult::Error("Delta d'instantané invalide : JSON illisible.");
                 std::lock_guard guard(rt.lock);
                 switch (apply_snapshot_delta(rt.state, base, delta, token)) {
                   case DeltaOutcome::Applied:
                     return answer(true);
                   case DeltaOutcome::UnknownBase:
                     return answer(false);
                   case DeltaOutcome::Invalid:
                     break;
                 }
                 return CommandResult::Error("Delta d'instantané invalide : forme inattendue.");
               });

  // Without `conserver`, the batch is handed over once and forgotten. With `conserver` true, the
  // pull hands over every change not yet acknowledged (again after a reload of the page) with
  // `accuse`, the number after its last change; `acquitter_mutations_wifi` then forgets what the
  // owner's page wrote.
  registry.add("tirer_mutations_wifi", {}, [runtime](const Json& args) {
    WifiRuntime& rt = *runtime;
    const auto keep_it = args.find("conserver");
    if (keep_it != args.end() && !keep_it->is_null() && !keep_it->is_boolean()) {
      return CommandResult::Error("Argument invalide (booléen attendu) : conserver");
    }
    const bool keep = keep_it != args.end() && keep_it->is_boolean() && keep_it->get<bool>();
    std::lock_guard guard(rt.lock);
    WifiState& st = rt.state;
    Json out = Json::object();
    out["comptes_maj"] = st.comptes_modifies ? st.comptes : Json(nullptr);
    out["invitations_maj"] = st.invitations_modifiees ? st.invitations : Json(nullptr);
    if (keep) {
      out["accuse"] = st.file_debut + st.file_mutations.size();
      out["mutations"] = st.file_mutations;
      st.comptes_remis = out["comptes_maj"];
      st.invitations_remises = out["invitations_maj"];
    } else {
      const std::size_t handed = st.file_mutations.size();
      out["mutations"] = std::exchange(st.file_mutations, Json::array());
      st.file_debut += handed;
      st.comptes_modifies = false;
      st.invitations_modifiees = false;
      st.comptes_remis = nullptr;
      st.invitations_remises = nullptr;
      if (handed > 0) write_state_file(st, rt.now_ms());  // the kept queue is empty now
    }
    out["revision"] = st.revision;
    out["sessions"] = active_session_view(st, rt.now_ms());
    return CommandResult::Text(to_json_text(out));
  });

  // The owner's page wrote every change before `accuse` (and stored the accounts and invitations
  // of that pull): they leave the queue and the state file. A changed flag stays set when the
  // server changed accounts or invitations again since that pull.
  registry.add("acquitter_mutations_wifi", {ArgRule{"accuse", ArgType::Integer, 0}}, [runtime](const Json& args) {
    WifiRuntime& rt = *runtime;
    const auto mark = static_cast<std::uint64_t>(args["accuse"].get<std::int64_t>());
    std::lock_guard guard(rt.lock);
    WifiState& st = rt.state;
    std::uint64_t written = 0;
    if (mark > st.file_debut) {
      written = std::min<std::uint64_t>(mark - st.file_debut, st.file_mutations.size());
      auto& queue = st.file_mutations.get_ref<Json::array_t&>();
      queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(written));
      st.file_debut += written;
    }
    if (st.comptes_modifies && !st.comptes_remis.is_null() && st.comptes_remis == st.comptes) st.comptes_modifies = false;
    if (st.invitations_modifiees && !st.invitations_remises.is_null() && st.invitations_remises == st.invitations) {
      st.invitations_modifiees = false;
    }
    st.comptes_remis = nullptr;
    st.invitations_remises = nullptr;
    if (written > 0) write_state_file(st, rt.now_ms());
    Json out = Json::object();
    out["en_attente"] = st.file_mutations.size();
    out["ok"] = true;
    return CommandResult::Text(to_json_text(out));
  });

  registry.add("revoquer_session_wifi", {ArgRule{"token", ArgType::Text}}, [runtime](const Json& args) {
    WifiRuntime& rt = *runtime;
    std::lock_guard guard(rt.lock);
    revoke_sessions_holding(rt.state.sessions, args["token"].get_ref<const std::string&>());
    write_state_file(rt.state, rt.now_ms());
    return CommandResult::Nothing();
  });
}

}  // namespace kalixo::lan
