#pragma once
// What the shell needs to open the application: its identity, the window, the content security
// policy of the interface's documents, the asset table and the web view's data folder.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "assets.hpp"
#include "common/produit.hpp"

namespace kalixo {

/// Fixed at build time from produit.json.
struct AppIdentity {
  std::string product_name{produit::kNom};
  std::string identifier{produit::kIdentifiant};
  std::string version{produit::kVersion};
};

struct WindowDescription {
  std::string label = "main";
  std::string title{produit::kNom};
  int width = 1200;
  int height = 800;
  int min_width = 360;
  int min_height = 560;
  std::string start_page = "index.html";
};

/// The scheme through which the web view reads the asset table; pages live at kalixo://app/.
inline constexpr std::string_view kAssetScheme = "kalixo";
inline constexpr std::string_view kAssetOrigin = "kalixo://app/";

/// The policy when the page carries none of its own: no script but the application's files.
inline constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self' data: blob:; script-src 'self'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' kalixo: https://www.kalixo.app "
    "https://boutique.kalixo.app http://127.0.0.1:* http://localhost:*";

/// The policy of the page's own Content-Security-Policy meta element, when it has one. The build
/// writes there the hashes of the page's inline scripts; the window serves the page under that same
/// policy, so that both allow exactly the same scripts.
std::optional<std::string> page_content_security_policy(std::string_view html);

struct AppContext {
  AppIdentity identity;
  WindowDescription window;
  std::string content_security_policy{kContentSecurityPolicy};
  AssetLookup assets;
  /// The web view's persistent profile; nothing means the web view's default folder.
  std::optional<std::filesystem::path> web_data_dir;
  /// The name under which one window per data folder runs (a second start on the same folder
  /// brings the first window forward): the package identifier for the desktop's own data folder,
  /// the identifier and a digest of the folder for any other; empty without a data folder.
  std::string instance_id;

  std::string start_url() const { return std::string(kAssetOrigin) + window.start_page; }
};

/// The instance name for a web view data folder (see AppContext::instance_id); `usual` is the
/// folder the desktop's own data area gives.
std::string instance_id_for(std::string_view identifier, const std::optional<std::filesystem::path>& data_dir,
                            const std::optional<std::filesystem::path>& usual);

/// Builds the context from the build-time values and the user's folders.
AppContext load_app_context();

}  // namespace kalixo
