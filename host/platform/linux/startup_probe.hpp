#pragma once
// The start-up timing probe (KALIXO_BENCH=1): "kalixo-bench <step> <ms>" lines on stderr, each the
// milliseconds since the process started: GTK ready, the first asset request, the window shown, the
// load finished, the first render with the page's own timings, and the asset requests served before
// that render with the time spent restoring them. When the probe is off none of it is installed: the
// window serves its assets through its own handler, which knows nothing of the probe.

#include "core/app_context.hpp"
#include "webkit_compat.hpp"

namespace kalixo::platform {

class StartupProbe {
 public:
  explicit StartupProbe(const AppContext& context) : context_(context) {}
  StartupProbe(const StartupProbe&) = delete;
  StartupProbe& operator=(const StartupProbe&) = delete;

  /// Prints the time since the process started as the step `step`.
  static void mark(const char* step);

  /// Serves the interface's scheme in the window's place, counting the requests and timing the
  /// restoring of each file. The probe must outlive the web context.
  void serve_assets(WebKitWebContext* web_context, const char* scheme);
  /// Injects the script that reports the first render, and prints its report once (and, when that
  /// render was the page's static frame, the interface's own screen after it).
  void watch_first_render(WebKitUserContentManager* content);
  /// Prints the time the page finished loading.
  void watch_load(WebKitWebView* view);

 private:
  static void on_asset_request(WebKitURISchemeRequest* request, gpointer data);
  static void on_first_render(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer);

  const AppContext& context_;
  int requests_ = 0;
  double restore_ms_ = 0;
  bool rendered_ = false;
  bool interface_drawn_ = false;
};

}  // namespace kalixo::platform
