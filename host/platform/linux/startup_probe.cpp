#include "startup_probe.hpp"

#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>

#include "asset_scheme.hpp"

namespace kalixo::platform {

namespace {

// Milliseconds since this process started, read from the kernel's record of its start time.
double ms_since_process_start() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  // After the command name: state is field 3, start time is field 22.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
  }
  const double start_ticks = std::strtod(field.c_str(), nullptr);
  const double ticks_per_second = static_cast<double>(sysconf(_SC_CLK_TCK));
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double now_ms = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
  return now_ms - start_ticks * 1000.0 / ticks_per_second;
}

void bench_print(const std::string& what, double ms) {
  // GTK has switched to the user's locale by now; the figure keeps its "." whatever the locale.
  char figure[32];
  const auto end = std::to_chars(figure, figure + sizeof figure - 1, ms, std::chars_format::fixed, 1);
  *end.ptr = '\0';
  std::fprintf(stderr, "kalixo-bench %s %s\n", what.c_str(), figure);
  std::fflush(stderr);
}


// Tells the host once the first screen is drawn (its frame is in the document and a frame has been
// painted since). The message carries the page's own timings, each as the number of milliseconds
// before the message: "rendu" then one "<name> <ms>" line per timing (navigation, the scripts and
// style sheets received, the interface's "kalixo:" marks, the fonts being ready). When that first
// screen is the page's static frame ([data-coquille], drawn before the interface's scripts run), the
// first line is "rendu-coquille", and a second message follows once the interface has drawn its own
// screen in its place: "interface" then the timings not reported yet.
constexpr const char* kFirstRenderProbe = R"JS(
(function () {
  var fonts = -1, screen = -1, frame = -1, reported = {};
  if (document.fonts && document.fonts.ready) document.fonts.ready.then(function () { fonts = performance.now(); });
  function report(first) {
    var now = performance.now();
    var lines = first === "interface" ? [first] : [first, "page-origin " + now.toFixed(1)];
    function at(name, t) {
      if (typeof t !== "number" || t <= 0 || reported[name]) return;
      reported[name] = true;
      lines.push(name + " " + (now - t).toFixed(1));
    }
    var nav = performance.getEntriesByType("navigation")[0];
    if (nav) {
      at("page-response-end", nav.responseEnd);
      at("dom-interactive", nav.domInteractive);
      at("dom-content-loaded", nav.domContentLoadedEventEnd);
    }
    performance.getEntriesByType("resource").forEach(function (r) {
      var file = r.name.split("/").pop().replace(/-[A-Za-z0-9_-]{8}(\.[a-z]+)$/, "$1");
      if (/\.(js|css)$/.test(file)) at("received-" + file, r.responseEnd);
    });
    performance.getEntriesByType("mark").forEach(function (m) {
      if (m.name.indexOf("kalixo:") === 0) at(m.name.slice(7), m.startTime);
    });
    at("fonts-ready", fonts);
    at("screen-in-document", screen);
    at("first-animation-frame", frame);
    return lines.join("\n");
  }
  function post(text) { window.webkit.messageHandlers.kalixoBench.postMessage(text); }
  function staticFrame() { return document.querySelector("#root [data-coquille]"); }
  function ready() {
    var root = document.getElementById("root");
    return root && root.querySelector(".cadre, header, main");
  }
  function interfaceDrawn() {
    var inDocument = performance.now();
    requestAnimationFrame(function () {
      requestAnimationFrame(function () {
        screen = inDocument;
        reported["screen-in-document"] = false;
        post(report("interface").replace(/\nscreen-in-document /, "\ninterface-in-document "));
      });
    });
  }
  function painted() {
    screen = performance.now();
    requestAnimationFrame(function () {
      frame = performance.now();
      requestAnimationFrame(function () {
        var waiting = staticFrame() !== null;
        post(report(waiting ? "rendu-coquille" : "rendu"));
        if (waiting) watch(function () { return staticFrame() === null && ready(); }, interfaceDrawn);
      });
    });
  }
  function watch(test, then) {
    if (test()) { then(); return; }
    var observer = new MutationObserver(function () {
      if (test()) { observer.disconnect(); then(); }
    });
    observer.observe(document.documentElement, { childList: true, subtree: true });
  }
  watch(ready, painted);
})();
)JS";

double monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

void StartupProbe::mark(const char* step) { bench_print(step, ms_since_process_start()); }

void StartupProbe::serve_assets(WebKitWebContext* web_context, const char* scheme) {
  webkit_web_context_register_uri_scheme(web_context, scheme, on_asset_request, this, nullptr);
}

void StartupProbe::watch_first_render(WebKitUserContentManager* content) {
  webkit_user_content_manager_register_script_message_handler(content, "kalixoBench");
  gtk::connect(content, "script-message-received::kalixoBench", on_first_render, this);
  gtk::add_top_frame_script(content, kFirstRenderProbe);
}

void StartupProbe::watch_load(WebKitWebView* view) { gtk::connect(view, "load-changed", on_load_changed, this); }

void StartupProbe::on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* probe = static_cast<StartupProbe*>(data);
  if (probe->requests_++ == 0) mark("first-asset-request-ms");
  const double restore_start = monotonic_ms();
  auto asset = restore_requested_asset(request, probe->context_);
  probe->restore_ms_ += monotonic_ms() - restore_start;
  answer_asset_request(request, std::move(asset), probe->context_);
}

// The first frame: its time, then each of the page's timings on the same scale (see the script).
void StartupProbe::on_first_render(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* probe = static_cast<StartupProbe*>(data);
  const double now = ms_since_process_start();
  gtk::CString text(jsc_value_to_string(webkit_javascript_result_get_js_value(result)));
  std::istringstream lines(text ? text.get() : "");
  std::string line;
  std::getline(lines, line);
  // The interface's own screen after the page's static frame: its time and the timings reported since.
  const bool interface_after_frame = line == "interface";
  if (interface_after_frame ? !probe->rendered_ || probe->interface_drawn_ : probe->rendered_) return;
  if (interface_after_frame) {
    probe->interface_drawn_ = true;
    bench_print("interface-ready-ms", now);
  } else {
    probe->rendered_ = true;
    bench_print("first-render-ms", now);
    if (line == "rendu-coquille") bench_print("interface-pending", 1);
  }
  while (std::getline(lines, line)) {
    const auto space = line.find(' ');
    if (space == std::string::npos) continue;
    bench_print(line.substr(0, space) + "-ms", now - std::strtod(line.c_str() + space + 1, nullptr));
  }
  if (interface_after_frame) return;
  bench_print("asset-requests-before-render", probe->requests_);
  bench_print("asset-restore-total-ms", probe->restore_ms_);
}

void StartupProbe::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event == WEBKIT_LOAD_FINISHED) mark("load-finished-ms");
}

}  // namespace kalixo::platform
