/*
 * Provides the host's commands and their checks: system services wrapping the platform opener and
 * documents folder, prefix and extension tests, the save and open handlers, and their
 * registration, which reads the JSON arguments. PrintPreparation is a mutex-guarded pair of slots,
 * a pending orientation and a pending dialog outcome. Each is overwritten by its writer and
 * emptied by the first read, so the page sets the orientation before printing and polls the
 * outcome afterwards.
 */
#include "host_commands.hpp"

#include <cerrno>
#include <system_error>
#include <utility>

#include "base64.hpp"
#include "common/platform/folders.hpp"
#include "common/platform/io.hpp"
#include "common/sanitize.hpp"
#include "platform/opener.hpp"

namespace kalixo {

namespace fs = std::filesystem;

HostServices system_host_services() {
  return HostServices{
      [](const std::string& target) {
        // Converts the platform's result into the OpenOutcome that the commands and tests share.
        auto r = platform::open_with_default_handler(target);
        return OpenOutcome{r.ok, r.error};
      },
      [] { return platform::documents_base_dir(); },
  };
}

bool is_allowed_external_url(std::string_view url) {
  for (auto prefix : kAllowedUrlPrefixes) {
    // Each allowed prefix ends with "/", so a host that merely begins with an allowed host name
    // does not match.
    if (url.starts_with(prefix)) return true;
  }
  return false;
}

bool is_openable_file_name(std::string_view file_name) {
  for (auto extension : kOpenableExtensions) {
    // A name no longer than the extension is skipped, so ".pdf" alone is not openable.
    if (file_name.size() <= extension.size()) continue;
    const auto tail = file_name.substr(file_name.size() - extension.size());
    bool same = true;
    for (std::size_t i = 0; i < tail.size() && same; ++i) {
      const char c = tail[i];
      // Only ASCII capitals are folded, and the table holds lowercase extensions; "Rapport.PDF"
      // matches ".pdf".
      same = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == extension[i];
    }
    if (same) return true;
  }
  return false;
}

CommandResult save_local_file(const SaveRequest& request, const HostServices& services) {
  // Both names go through sanitize_name with a default; the content is decoded before any folder
  // is made, so bad Base64 leaves the disk untouched.
  const std::string folder = sanitize_name(request.dossier_app, kDefaultAppFolder);
  const std::string file = sanitize_name(request.nom_fichier, kDefaultFileName);
  auto bytes = decode_base64(request.contenu_base64);
  if (!bytes) return CommandResult::Error("Caractère base64 invalide");

  std::error_code ec;
  fs::path base = services.documents_base();
  // An absolute path, so that the opener can never read a name as one of its options.
  if (base.is_relative()) base = fs::absolute(base, ec);
  const fs::path target_dir = base / folder;
  // An existing folder is not an error; `ec` reports only a real failure.
  fs::create_directories(target_dir, ec);
  if (ec) return CommandResult::Error("Création dossier impossible : " + ec.message());
  // create_directories accepts an existing non-folder in some cases; a file in the way is a failure.
  if (!fs::is_directory(target_dir, ec)) {
    return CommandResult::Error("Création dossier impossible : " + std::error_code(ENOTDIR, std::generic_category()).message());
  }

  const fs::path target = target_dir / file;
  // A nonzero value from write_file is read as an errno code for the message.
  if (const int err = platform::write_file(target, *bytes); err != 0) {
    return CommandResult::Error("Écriture fichier impossible : " + std::error_code(err, std::generic_category()).message());
  }
  // Only a kind of file the application writes is opened: any other name is saved and left shut,
  // so that a page can never have the system run a program or a script it just wrote.
  if (request.ouvrir_apres && services.open && is_openable_file_name(file)) {
    (void)services.open(target.string());  // a failure to open does not undo the save
  }
  // The answer is the written path, absolute when fs::absolute succeeded.
  return CommandResult::Text(target.string());
}

CommandResult open_external_url(const std::string& url, const HostServices& services) {
  // The address is checked before any opener is consulted; a missing opener is an error here but
  // is silently skipped when saving.
  if (!is_allowed_external_url(url)) {
    return CommandResult::Error(
        "Seule l'ouverture volontaire de WhatsApp ou des Pass officiels KALIXO est autorisée.");
  }
  if (!services.open) return CommandResult::Error("Ouverture externe impossible : aucun programme d'ouverture.");
  auto outcome = services.open(url);
  if (!outcome.ok) return CommandResult::Error("Ouverture externe impossible : " + outcome.error);
  return CommandResult::Nothing();
}

// Each handler captures its own copy of the services; the arguments are read with get<> of the
// type declared beside their names.
void register_host_commands(CommandRegistry& registry, HostServices services) {
  registry.add("enregistrer_fichier_local",
               {{"dossierApp", ArgType::Text},
                {"nomFichier", ArgType::Text},
                {"contenuBase64", ArgType::Text},
                {"ouvrirApres", ArgType::Boolean}},
               [services](const Json& args) {
                 SaveRequest request{args["dossierApp"].get<std::string>(), args["nomFichier"].get<std::string>(),
                                     args["contenuBase64"].get<std::string>(), args["ouvrirApres"].get<bool>()};
                 return save_local_file(request, services);
               });
  registry.add("ouvrir_url_externe", {{"url", ArgType::Text}}, [services](const Json& args) {
    return open_external_url(args["url"].get<std::string>(), services);
  });
}

void PrintPreparation::prepare(PageOrientation orientation) {
  std::lock_guard lock(mutex_);
  // A later request replaces an unread one: the last orientation asked for wins.
  next_ = orientation;
}

std::optional<PageOrientation> PrintPreparation::take() {
  std::lock_guard lock(mutex_);
  // std::exchange returns the request and empties the slot in one locked step, so each request
  // applies to one print only.
  return std::exchange(next_, std::nullopt);
}

void PrintPreparation::record(PrintOutcome outcome) {
  std::lock_guard lock(mutex_);
  outcome_ = outcome;
}

std::optional<PrintOutcome> PrintPreparation::take_outcome() {
  std::lock_guard lock(mutex_);
  return std::exchange(outcome_, std::nullopt);
}

CommandResult print_result(PrintPreparation& preparation) {
  const auto outcome = preparation.take_outcome();
  // An empty answer means no dialog has closed since the last reading, which is distinct from
  // "annulee".
  if (!outcome) return CommandResult::Nothing();
  return CommandResult::Text(*outcome == PrintOutcome::Printed ? "imprimee" : "annulee");
}

CommandResult prepare_print(const std::string& orientation, PrintPreparation& preparation) {
  // Only the exact lowercase words are accepted; anything else leaves any pending request
  // unchanged.
  if (orientation == "portrait") {
    preparation.prepare(PageOrientation::Portrait);
  } else if (orientation == "landscape") {
    preparation.prepare(PageOrientation::Landscape);
  } else {
    return CommandResult::Error("Orientation d'impression inconnue : « " + orientation +
                                " » (portrait ou landscape attendu).");
  }
  return CommandResult::Nothing();
}

void register_print_command(CommandRegistry& registry, std::shared_ptr<PrintPreparation> preparation) {
  // Both handlers hold the shared_ptr, so the preparation lives as long as the registry keeps
  // them.
  registry.add("preparer_impression", {{"orientation", ArgType::Text}}, [preparation](const Json& args) {
    return prepare_print(args["orientation"].get<std::string>(), *preparation);
  });
  registry.add("resultat_impression", {}, [preparation](const Json&) { return print_result(*preparation); });
}

}  // namespace kalixo
