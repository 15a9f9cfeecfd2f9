#pragma once
// The host's own commands: saving a file the page produced, opening an allowed address, and the
// page set-up of the next print.

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "common/command_registry.hpp"

namespace kalixo {

/// Outcome of handing a file or an address to the system's default program.
struct OpenOutcome {
  bool ok = true;
  std::string error;  // the system's text when !ok
};

/// What the two commands need from the system; tests replace both.
struct HostServices {
  std::function<OpenOutcome(const std::string& target)> open;
  std::function<std::filesystem::path()> documents_base;
};

/// The system's own services: the desktop opener and the user's documents folder.
HostServices system_host_services();

inline constexpr std::string_view kDefaultAppFolder = "KALIXO";
inline constexpr std::string_view kDefaultFileName = "document-kalixo.pdf";

/// Addresses that ouvrir_url_externe may open, matched as exact, case-sensitive prefixes.
inline constexpr std::string_view kAllowedUrlPrefixes[] = {
    "https://wa.me/",
    "https://boutique.kalixo.app/",
    "https://www.kalixo.app/",
};

bool is_allowed_external_url(std::string_view url);

/// The kinds of file the application writes, the only ones enregistrer_fichier_local hands to the
/// system's default program after saving; the extension is compared without regard to case.
inline constexpr std::string_view kOpenableExtensions[] = {".pdf", ".csv", ".json", ".png", ".jpg"};

/// True when a saved file of that name may be opened (its extension is one of kOpenableExtensions).
bool is_openable_file_name(std::string_view file_name);

struct SaveRequest {
  std::string dossier_app;
  std::string nom_fichier;
  std::string contenu_base64;
  bool ouvrir_apres = false;
};

/// enregistrer_fichier_local: answers the full path of the written file, or an error text.
CommandResult save_local_file(const SaveRequest& request, const HostServices& services);

/// ouvrir_url_externe: answers nothing, or an error text.
CommandResult open_external_url(const std::string& url, const HostServices& services);

/// Registers enregistrer_fichier_local and ouvrir_url_externe.
void register_host_commands(CommandRegistry& registry, HostServices services);

enum class PageOrientation { Portrait, Landscape };

/// How the window's print dialog was closed.
enum class PrintOutcome { Printed, Cancelled };

/// The page orientation the page asked for its next print. The window's print dialog does not read
/// the page's own `@page` size, so the page says it first and the window applies it to the print
/// that follows, once.
class PrintPreparation {
 public:
  void prepare(PageOrientation orientation);
  /// The orientation asked for since the last print, if any; the request is used up.
  std::optional<PageOrientation> take();

  /// The window records how its print dialog was closed.
  void record(PrintOutcome outcome);
  /// How the last print dialog was closed, if one closed since the last reading; used up.
  std::optional<PrintOutcome> take_outcome();

 private:
  std::mutex mutex_;
  std::optional<PageOrientation> next_;
  std::optional<PrintOutcome> outcome_;
};

/// preparer_impression: "portrait" or "landscape"; answers nothing, or an error text.
CommandResult prepare_print(const std::string& orientation, PrintPreparation& preparation);

/// resultat_impression: how the last print dialog was closed, "imprimee" or "annulee", or nothing
/// when no dialog closed since the last reading.
CommandResult print_result(PrintPreparation& preparation);

/// Registers preparer_impression and resultat_impression over the given preparation (kept alive by
/// the registry).
void register_print_command(CommandRegistry& registry, std::shared_ptr<PrintPreparation> preparation);

}  // namespace kalixo
