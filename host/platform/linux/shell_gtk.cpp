// The desktop window on Linux: GTK 3 and WebKitGTK (webkit2gtk-4.1).

#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "core/navigation.hpp"
#include "platform/gpu.hpp"
#include "platform/linux/page_notice.hpp"
#include "platform/linux/script_message.hpp"
#include "platform/opener.hpp"
#include "platform/shell.hpp"
#include "webkit_compat.hpp"

namespace kalixo::platform {

namespace {

// The program's name, hence its window class (WM_CLASS), named by the desktop entry's StartupWMClass.
constexpr const char* kProgramName = "kalixo-nidora";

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

void bench_mark(const char* what) { bench_print(what, ms_since_process_start()); }

// Tells the host once the interface has drawn its first screen (its frame is in the document and a
// frame has been painted since). The message carries the page's own timings, each as the number of
// milliseconds before the message: "rendu" then one "<name> <ms>" line per timing (navigation, the
// scripts and style sheets received, the interface's "kalixo:" marks, the fonts being ready).
constexpr const char* kFirstRenderProbe = R"JS(
(function () {
  var fonts = -1, screen = -1, frame = -1;
  if (document.fonts && document.fonts.ready) document.fonts.ready.then(function () { fonts = performance.now(); });
  function report() {
    var now = performance.now();
    var lines = ["rendu", "page-origin " + now.toFixed(1)];
    function at(name, t) { if (typeof t === "number" && t > 0) lines.push(name + " " + (now - t).toFixed(1)); }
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
  function painted() {
    screen = performance.now();
    requestAnimationFrame(function () {
      frame = performance.now();
      requestAnimationFrame(function () { window.webkit.messageHandlers.kalixoBench.postMessage(report()); });
    });
  }
  function ready() {
    var root = document.getElementById("root");
    return root && root.querySelector(".cadre, header, main");
  }
  if (ready()) { painted(); return; }
  var observer = new MutationObserver(function () {
    if (ready()) { observer.disconnect(); painted(); }
  });
  observer.observe(document.documentElement, { childList: true, subtree: true });
})();
)JS";

struct Shell {
  const AppContext* context = nullptr;
  const CommandRegistry* registry = nullptr;
  bool bench = false;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  // Start-up timings (bench only): the asset requests served and the time spent restoring them.
  int requests = 0;
  double restore_ms = 0;
  bool rendered = false;
  PrintPreparation* print = nullptr;
  /// A print dialog asked for by the page is open; its response is recorded for the page.
  bool print_dialog_open = false;
  std::string test_print_dir;
  unsigned test_prints = 0;
};

double monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

void delete_string(gpointer text) { delete static_cast<std::string*>(text); }

void on_asset_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  const char* path = webkit_uri_scheme_request_get_path(request);
  if (shell->bench && shell->requests++ == 0) bench_mark("first-asset-request-ms");
  const double restore_start = shell->bench ? monotonic_ms() : 0;
  auto asset = shell->context->assets(path != nullptr ? path : "/");
  if (shell->bench) shell->restore_ms += monotonic_ms() - restore_start;
  if (!asset) {
    GError* error = gtk::not_found_error("Ressource introuvable");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const auto size = static_cast<gint64>(asset->body.size());
  // The stream reads the restored bytes in place; they are freed with the stream.
  auto* body = new std::string(std::move(asset->body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(), delete_string, body);
  gtk::Ref<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  gtk::Ref<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(response.get(), asset->mime.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", asset->mime.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", shell->context->content_security_policy.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-cache");
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

// The page's command calls: {cmd, args} in, the answer line out. Every call is answered.
gboolean on_command(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  const auto* shell = static_cast<const Shell*>(data);
  const std::string line = shell->registry->dispatch_request(request_from_message(message));
  gtk::Ref<JSCValue> answer(jsc_value_new_string(jsc_value_get_context(message), line.c_str()));
  webkit_script_message_reply_return_value(reply, answer.get());
  return TRUE;
}

// The first frame: its time, then each of the page's timings on the same scale (see the probe).
void on_bench_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  const double now = ms_since_process_start();
  if (shell->rendered) return;
  shell->rendered = true;
  bench_print("first-render-ms", now);
  gtk::CString text(jsc_value_to_string(webkit_javascript_result_get_js_value(result)));
  std::istringstream lines(text ? text.get() : "");
  std::string line;
  while (std::getline(lines, line)) {
    const auto space = line.find(' ');
    if (space == std::string::npos) continue;
    bench_print(line.substr(0, space) + "-ms", now - std::strtod(line.c_str() + space + 1, nullptr));
  }
  bench_print("asset-requests-before-render", shell->requests);
  bench_print("asset-restore-total-ms", shell->restore_ms);
}

void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  const auto* shell = static_cast<const Shell*>(data);
  if (shell->bench && event == WEBKIT_LOAD_FINISHED) bench_mark("load-finished-ms");
}

gboolean on_web_process_gone(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
  std::fprintf(stderr, "Le moteur web s'est arrêté (%s).\n",
               reason == WEBKIT_WEB_PROCESS_CRASHED ? "plantage" : "mémoire épuisée");
  return FALSE;
}

// Keeps the web view on the interface; see core/navigation.hpp.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;  // responses: the engine's default
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(gtk::as_navigation_decision(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string target = uri != nullptr ? uri : "";
  switch (navigation_for(target)) {
    case Navigation::Stay:
      if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) break;  // one window only
      webkit_policy_decision_use(decision);
      return TRUE;
    case Navigation::OpenOutside:
      if (webkit_navigation_action_is_user_gesture(action)) (void)open_with_default_handler(target);
      break;
    case Navigation::Refuse:
      std::fprintf(stderr, "Navigation refusée : %s\n", target.c_str());
      break;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

// A print asked for by the page (a frame's print(), or the window's). The print dialog does not read
// the page's `@page` size: the page says the orientation first (preparer_impression) and the dialog
// opens on A4 in that orientation. Returning FALSE lets the engine show its dialog and print the frame
// that asked.
gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  shell->print_dialog_open = shell->print != nullptr;
  if (const auto orientation = shell->print != nullptr ? shell->print->take() : std::nullopt) {
    gtk::Ref<GtkPageSetup> setup(gtk::a4_page_setup(*orientation == PageOrientation::Landscape));
    webkit_print_operation_set_page_setup(operation, setup.get());
  }
  if (!shell->test_print_dir.empty()) {
    // Tests only: the dialog starts on the file printer (named in the user's language), one new
    // file per print.
    const std::string path = shell->test_print_dir + "/impression-" + std::to_string(++shell->test_prints) + ".pdf";
    gtk::CString uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    gtk::Ref<GtkPrintSettings> settings(gtk_print_settings_new());
    gtk_print_settings_set_printer(settings.get(), g_dgettext("gtk30", "Print to File"));
    if (uri) gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    webkit_print_operation_set_print_settings(operation, settings.get());
  }
  return FALSE;
}

// Every dialog's response passes here first. The engine runs its print dialog itself (and prints the
// frame that asked): its response, print or cancel, is kept for the page, which asks for it once
// its print() call returns (resultat_impression).
gboolean on_dialog_response(GSignalInvocationHint*, guint count, const GValue* values, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  if (!shell->print_dialog_open || count < 2) return TRUE;
  if (!gtk::is_print_dialog(g_value_get_object(&values[0]))) return TRUE;
  shell->print_dialog_open = false;
  shell->print->record(g_value_get_int(&values[1]) == GTK_RESPONSE_OK ? PrintOutcome::Printed : PrintOutcome::Cancelled);
  return TRUE;  // stays installed
}

void on_destroy(GtkWidget*, gpointer) { gtk_main_quit(); }

// A second start on the same data folder, forwarded by the session bus: the window comes forward.
void on_activate(GtkApplication*, gpointer data) {
  const auto* shell = static_cast<const Shell*>(data);
  if (shell->window != nullptr) gtk_window_present(gtk::as_window(shell->window));
}

// ---- WebDriver automation (--automation only)

// "1.0.1" -> 1, 0, 1; missing or unreadable parts count as 0.
void version_parts(const std::string& version, guint64 (&parts)[3]) {
  const char* at = version.data();
  const char* end = version.data() + version.size();
  for (auto& part : parts) {
    part = 0;
    const auto read = std::from_chars(at, end, part);
    at = read.ptr;
    if (at < end && *at == '.') ++at;
  }
}

// The driver asks for a browsing context: the application's own window is the only one.
WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  return static_cast<Shell*>(data)->view;
}

// A session begins: it reports the application as its browser (the name a client's browserName
// capability must match) and drives the window's web view.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, shell->context->identity.product_name.c_str());
  guint64 version[3];
  version_parts(shell->context->identity.version, version);
  webkit_application_info_set_version(info, version[0], version[1], version[2]);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  gtk::connect(session, "create-web-view", on_automation_create_web_view, shell);
  std::fprintf(stderr, "Session d'automatisation ouverte : %s\n", webkit_automation_session_get_id(session));
}

// The session closes its browsing context (end of session, or a "close window" command).
void on_automation_close(WebKitWebView*, gpointer data) {
  auto* shell = static_cast<Shell*>(data);
  GtkWidget* window = std::exchange(shell->window, nullptr);
  if (window != nullptr) gtk_widget_destroy(window);
}

// The window's icon, taken from the interface's own icon files.
void set_window_icon(GtkWidget* window, const AppContext& context) {
  auto icon = context.assets("/icon-256.png");
  if (!icon || icon->mime != "image/png") return;
  gtk::Ref<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return;
  const bool read = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(icon->body.data()),
                                            icon->body.size(), nullptr) != FALSE;
  if (gdk_pixbuf_loader_close(loader.get(), nullptr) == FALSE || !read) return;
  if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get())) gtk_window_set_icon(gtk::as_window(window), pixbuf);
}

void add_script(WebKitUserContentManager* content, const char* source) {
  gtk::UserScript script(webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

}  // namespace

std::optional<std::string> run_shell(int& argc, char**& argv, const AppContext& context,
                                     const CommandRegistry& registry, const ShellOptions& options) {
  g_set_prgname(kProgramName);
  if (!gtk_init_check(&argc, &argv)) return "impossible d'ouvrir l'affichage (aucun serveur graphique)";
  if (options.bench) bench_mark("gtk-ready-ms");

  Shell shell;
  shell.context = &context;
  shell.registry = &registry;
  shell.bench = options.bench;
  shell.print = options.print.get();
  shell.test_print_dir = options.test_print_dir;

  // One window per data folder: a second start on the same folder hands over to the first through
  // the session bus (which brings the window forward) and ends. Automated starts never join another
  // start, and without a session bus (or a data folder) every start runs on its own.
  const bool unique = !options.automation && !context.instance_id.empty();
  gtk::Ref<GtkApplication> application(gtk_application_new(
      context.instance_id.empty() ? nullptr : context.instance_id.c_str(),
      unique ? static_cast<GApplicationFlags>(0) : G_APPLICATION_NON_UNIQUE));
  if (!application) return "application GTK indisponible";
  GApplication* app = gtk::as_application(application.get());
  if (g_application_register(app, nullptr, nullptr) && g_application_get_is_remote(app)) {
    char* program[] = {argv[0], nullptr};  // the options were read already
    g_application_run(app, 1, program);     // activates the first start, and returns once that is sent
    return std::nullopt;
  }
  gtk::connect(application.get(), "activate", on_activate, &shell);

  // The web view's profile lives in the application's own data folder when it can be resolved.
  gtk::Ref<WebKitWebsiteDataManager> data_manager;
  if (context.web_data_dir) {
    const std::string data_dir = context.web_data_dir->string();
    const std::string cache_dir = (*context.web_data_dir / "cache").string();
    data_manager.reset(gtk::new_data_manager(data_dir.c_str(), cache_dir.c_str()));
  }
  gtk::Ref<WebKitWebContext> web_context(data_manager ? webkit_web_context_new_with_website_data_manager(data_manager.get())
                                                      : webkit_web_context_new());
  if (!web_context) return "contexte du moteur web indisponible";
  if (options.automation) {
    webkit_web_context_set_automation_allowed(web_context.get(), TRUE);
    gtk::connect(web_context.get(), "automation-started", on_automation_started, &shell);
  }

  const std::string scheme(kAssetScheme);
  webkit_web_context_register_uri_scheme(web_context.get(), scheme.c_str(), on_asset_request, &shell, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  gtk::Ref<WebKitUserContentManager> content(webkit_user_content_manager_new());
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), "kalixo", nullptr)) {
    return "pont de commandes indisponible";
  }
  gtk::connect(content.get(), "script-message-with-reply-received::kalixo", on_command, &shell);
  if (options.bench) {
    webkit_user_content_manager_register_script_message_handler(content.get(), "kalixoBench");
    gtk::connect(content.get(), "script-message-received::kalixoBench", on_bench_message, &shell);
    add_script(content.get(), kFirstRenderProbe);
  }
  if (!options.extra_script.empty()) add_script(content.get(), options.extra_script.c_str());

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  if (window == nullptr) return "création de la fenêtre refusée";
  gtk_window_set_application(gtk::as_window(window), application.get());
  gtk_window_set_title(gtk::as_window(window), context.window.title.c_str());
  gtk_window_set_role(gtk::as_window(window), context.window.label.c_str());
  gtk_window_set_default_size(gtk::as_window(window), context.window.width, context.window.height);
  GdkGeometry limits{};
  limits.min_width = context.window.min_width;
  limits.min_height = context.window.min_height;
  set_window_icon(window, context);
  gtk_window_set_geometry_hints(gtk::as_window(window), nullptr, &limits, GDK_HINT_MIN_SIZE);

  WebKitWebView* view = gtk::new_web_view(web_context.get(), content.get(), options.automation);
  if (view == nullptr) {
    gtk_widget_destroy(window);
    return "création de la vue web refusée";
  }
  shell.window = window;
  shell.view = view;
  if (options.watch_collaborators) options.watch_collaborators(page_event_notifier(view, kCollaboratorChangeEvent));
  if (options.automation) gtk::connect(view, "close", on_automation_close, &shell);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  // Copy buttons of the interface (invitation links, shared texts) write to the clipboard.
  webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
  // Without a graphics card, OpenGL is drawn in software and compiling its shaders for the first
  // frame costs seconds on a busy machine: the engine's own CPU painting draws the interface sooner.
  if (!gpu_render_node_usable()) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  gtk_widget_set_size_request(gtk::as_widget(view), context.window.min_width, context.window.min_height);
  gtk_container_add(gtk::as_container(window), gtk::as_widget(view));
  gtk::connect(view, "load-changed", on_load_changed, &shell);
  gtk::connect(view, "web-process-terminated", on_web_process_gone, &shell);
  gtk::connect(view, "decide-policy", on_decide_policy, &shell);
  gtk::connect(view, "print", on_print, &shell);
  gtk::connect(window, "destroy", on_destroy, &shell);

  const std::string start = context.start_url();
  webkit_web_view_load_uri(view, start.c_str());
  gtk_widget_show_all(window);
  if (options.bench) bench_mark("window-shown-ms");
  const gulong dialog_hook = gtk::add_dialog_response_hook(on_dialog_response, &shell);
  gtk_main();
  gtk::remove_dialog_response_hook(dialog_hook);
  return std::nullopt;
}

}  // namespace kalixo::platform
