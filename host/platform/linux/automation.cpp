#include "automation.hpp"

#include <charconv>
#include <cstdio>
#include <string>
#include <utility>

namespace kalixo::platform {

namespace {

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
  return static_cast<AutomatedWindow*>(data)->view;
}

// A session begins: it reports the application as its browser (the name a client's browserName
// capability must match) and drives the window's web view.
void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  auto* target = static_cast<AutomatedWindow*>(data);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, target->context.identity.product_name.c_str());
  guint64 version[3];
  version_parts(target->context.identity.version, version);
  webkit_application_info_set_version(info, version[0], version[1], version[2]);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  gtk::connect(session, "create-web-view", on_automation_create_web_view, target);
  std::fprintf(stderr, "Session d'automatisation ouverte : %s\n", webkit_automation_session_get_id(session));
}

// The session closes its browsing context.
void on_automation_close(WebKitWebView*, gpointer data) {
  auto* target = static_cast<AutomatedWindow*>(data);
  GtkWidget* window = std::exchange(target->window, nullptr);
  if (window != nullptr) gtk_widget_destroy(window);
}

}  // namespace

void allow_automation(WebKitWebContext* web_context, AutomatedWindow& target) {
  webkit_web_context_set_automation_allowed(web_context, TRUE);
  gtk::connect(web_context, "automation-started", on_automation_started, &target);
}

void close_window_with_session(WebKitWebView* view, AutomatedWindow& target) {
  gtk::connect(view, "close", on_automation_close, &target);
}

}  // namespace kalixo::platform
