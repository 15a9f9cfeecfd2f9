#include "host_commands.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base64.hpp"
#include "platform/folders.hpp"
#include "platform/opener.hpp"
#include "sanitize.hpp"

namespace kalixo {

namespace fs = std::filesystem;

HostServices system_host_services() {
  return HostServices{
      [](const std::string& target) {
        auto r = platform::open_with_default_handler(target);
        return OpenOutcome{r.ok, r.error};
      },
      [] { return platform::documents_base_dir(); },
  };
}

bool is_allowed_external_url(std::string_view url) {
  for (auto prefix : kAllowedUrlPrefixes) {
    if (url.starts_with(prefix)) return true;
  }
  return false;
}

namespace {

// Writes the whole buffer, creating or truncating the file. Answers the errno of the first failure.
int write_file(const fs::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return errno;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return err;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0 && errno != EINTR) return errno;
  return 0;
}

}  // namespace

CommandResult save_local_file(const SaveRequest& request, const HostServices& services) {
  const std::string folder = sanitize_name(request.dossier_app, kDefaultAppFolder);
  const std::string file = sanitize_name(request.nom_fichier, kDefaultFileName);
  auto bytes = decode_base64(request.contenu_base64);
  if (!bytes) return CommandResult::Error("Caractère base64 invalide");

  std::error_code ec;
  fs::path base = services.documents_base();
  // An absolute path, so that the opener can never read a name as one of its options.
  if (base.is_relative()) base = fs::absolute(base, ec);
  const fs::path target_dir = base / folder;
  fs::create_directories(target_dir, ec);
  if (ec) return CommandResult::Error("Création dossier impossible : " + ec.message());
  // create_directories accepts an existing non-folder in some cases; a file in the way is a failure.
  if (!fs::is_directory(target_dir, ec)) {
    return CommandResult::Error("Création dossier impossible : " + std::error_code(ENOTDIR, std::generic_category()).message());
  }

  const fs::path target = target_dir / file;
  if (const int err = write_file(target, *bytes); err != 0) {
    return CommandResult::Error("Écriture fichier impossible : " + std::error_code(err, std::generic_category()).message());
  }
  if (request.ouvrir_apres && services.open) {
    (void)services.open(target.string());  // a failure to open does not undo the save
  }
  return CommandResult::Text(target.string());
}

CommandResult open_external_url(const std::string& url, const HostServices& services) {
  if (!is_allowed_external_url(url)) {
    return CommandResult::Error(
        "Seule l'ouverture volontaire de WhatsApp ou des Pass officiels KALIXO est autorisée.");
  }
  if (!services.open) return CommandResult::Error("Ouverture externe impossible : aucun programme d'ouverture.");
  auto outcome = services.open(url);
  if (!outcome.ok) return CommandResult::Error("Ouverture externe impossible : " + outcome.error);
  return CommandResult::Nothing();
}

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

}  // namespace kalixo
