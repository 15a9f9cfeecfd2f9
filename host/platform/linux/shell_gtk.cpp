// The desktop window on Linux: GTK 3 and WebKitGTK (webkit2gtk-4.1).

#include <cstdio>
#include <optional>
#include <string>

#include "asset_scheme.hpp"
#include "automation.hpp"
#include "core/navigation.hpp"
#include "platform/gpu.hpp"
#include "platform/linux/page_notice.hpp"
#include "platform/linux/script_message.hpp"
#include "platform/opener.hpp"
#include "platform/shell.hpp"
#include "startup_probe.hpp"
#include "test_printing.hpp"
#include "webkit_compat.hpp"

namespace kalixo::platform {

namespace {

// The program's name, hence its window class (WM_CLASS), named by the desktop entry's StartupWMClass.
constexpr const char* kProgramName = "kalixo-nidora";

struct Shell {
  const CommandRegistry* registry = nullptr;
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  PrintPreparation* print = nullptr;
  /// A print dialog asked for by the page is open; its response is recorded for the page.
  bool print_dialog_open = false;
  std::optional<TestPrintFolder> test_prints;
};

// The page's command calls: {cmd, args} in, the answer line out. Every call is answered.
gboolean on_command(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  const auto* shell = static_cast<const Shell*>(data);
  const std::string line = shell->registry->dispatch_request(request_from_message(message));
  gtk::Ref<JSCValue> answer(jsc_value_new_string(jsc_value_get_context(message), line.c_str()));
  webkit_script_message_reply_return_value(reply, answer.get());
  return TRUE;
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
  if (shell->test_prints) shell->test_prints->aim(operation);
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

}  // namespace

std::optional<std::string> run_shell(int& argc, char**& argv, const AppContext& context,
                                     const CommandRegistry& registry, const ShellOptions& options) {
  g_set_prgname(kProgramName);
  if (!gtk_init_check(&argc, &argv)) return "impossible d'ouvrir l'affichage (aucun serveur graphique)";
  std::optional<StartupProbe> probe;
  if (options.bench) {
    probe.emplace(context);
    StartupProbe::mark("gtk-ready-ms");
  }

  Shell shell;
  shell.registry = &registry;
  shell.print = options.print.get();
  if (!options.test_print_dir.empty()) shell.test_prints.emplace(options.test_print_dir);
  AutomatedWindow automated{context, shell.window, shell.view};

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
  if (options.automation) allow_automation(web_context.get(), automated);

  const std::string scheme(kAssetScheme);
  if (probe) {
    probe->serve_assets(web_context.get(), scheme.c_str());
  } else {
    serve_assets(web_context.get(), scheme.c_str(), context);
  }
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context.get());
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  gtk::Ref<WebKitUserContentManager> content(webkit_user_content_manager_new());
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), "kalixo", nullptr)) {
    return "pont de commandes indisponible";
  }
  gtk::connect(content.get(), "script-message-with-reply-received::kalixo", on_command, &shell);
  if (probe) probe->watch_first_render(content.get());
  if (!options.extra_script.empty()) gtk::add_top_frame_script(content.get(), options.extra_script.c_str());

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
  if (options.automation) close_window_with_session(view, automated);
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
  if (probe) probe->watch_load(view);
  gtk::connect(view, "web-process-terminated", on_web_process_gone, &shell);
  gtk::connect(view, "decide-policy", on_decide_policy, &shell);
  gtk::connect(view, "print", on_print, &shell);
  gtk::connect(window, "destroy", on_destroy, &shell);

  const std::string start = context.start_url();
  webkit_web_view_load_uri(view, start.c_str());
  gtk_widget_show_all(window);
  if (probe) StartupProbe::mark("window-shown-ms");
  const gulong dialog_hook = gtk::add_dialog_response_hook(on_dialog_response, &shell);
  gtk_main();
  gtk::remove_dialog_response_hook(dialog_hook);
  return std::nullopt;
}

}  // namespace kalixo::platform
