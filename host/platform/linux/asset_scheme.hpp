#pragma once
// The interface's files, served to the web view through the application's own URI scheme: each
// request is answered from the asset table, with the file's type and the page's policy header.

#include <optional>

#include "core/app_context.hpp"
#include "webkit_compat.hpp"

namespace kalixo::platform {

/// Serves the scheme on `web_context` from the context's asset table. The context must outlive
/// the web context.
void serve_assets(WebKitWebContext* web_context, const char* scheme, const AppContext& context);

/// The file a request of the scheme names, restored from the asset table; nothing when the table
/// has none.
std::optional<Asset> restore_requested_asset(WebKitURISchemeRequest* request, const AppContext& context);

/// Answers the request with the file, or with a "not found" error when there is none.
void answer_asset_request(WebKitURISchemeRequest* request, std::optional<Asset> asset, const AppContext& context);

}  // namespace kalixo::platform
