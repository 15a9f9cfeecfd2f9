/*
 * Serves the application's scheme through WebKit. serve_assets registers on_asset_request with the
 * context as user data. Each request's path goes through context.assets, and answer_asset_request
 * either wraps the restored bytes in a memory stream answered with status 200 and type, policy and
 * no-cache headers, or finishes the request with a not-found error.
 */
#include "asset_scheme.hpp"

#include <string>
#include <utility>

namespace kalixo::platform {

namespace {

// The free function handed to GBytes, matching the `new std::string` in answer_asset_request.
void delete_string(gpointer text) { delete static_cast<std::string*>(text); }

void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  const auto& context = *static_cast<const AppContext*>(data);
  answer_asset_request(request, restore_requested_asset(request, context), context);
}

}  // namespace

void serve_assets(WebKitWebContext* web_context, const char* scheme, const AppContext& context) {
  // The destroy notify is null: the context is borrowed, not owned, which is why it must outlive
  // the web context.
  webkit_web_context_register_uri_scheme(web_context, scheme, on_asset_request,
                                         const_cast<AppContext*>(&context), nullptr);
}

std::optional<Asset> restore_requested_asset(WebKitURISchemeRequest* request, const AppContext& context) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  // A request without a path is looked up as "/", which falls back to "/index.html".
  return context.assets(path != nullptr ? path : "/");
}

void answer_asset_request(WebKitURISchemeRequest* request, std::optional<Asset> asset, const AppContext& context) {
  if (!asset) {
    GError* error = gtk::not_found_error("Ressource introuvable");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The size is taken before the body is moved out of the asset.
  const auto size = static_cast<gint64>(asset->body.size());
  // The stream reads the restored bytes in place; they are freed with the stream.
  auto* body = new std::string(std::move(asset->body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(), delete_string, body);
  gtk::Ref<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  // The stream keeps its own reference to the bytes, so the string lives until the stream is
  // freed.
  g_bytes_unref(bytes);
  gtk::Ref<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(response.get(), asset->mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", asset->mime.c_str());
  // Every answered file carries the context's policy header, the same one the index page declares
  // when it has one.
  soup_message_headers_append(headers, "Content-Security-Policy", context.content_security_policy.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace kalixo::platform
