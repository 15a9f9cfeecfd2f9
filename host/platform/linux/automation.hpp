#pragma once
// WebDriver automation (--automation only): a session drives the application's one window, and
// reports the application as its browser.

#include "core/app_context.hpp"
#include "webkit_compat.hpp"

namespace kalixo::platform {

/// The window a session drives, as the shell holds it: `view` is read when a session starts, and
/// `window` is destroyed and cleared when the session closes it. It must outlive the main loop.
struct AutomatedWindow {
  const AppContext& context;
  GtkWidget*& window;
  WebKitWebView*& view;
};

/// Lets WebDriver sessions start on `web_context` (before the window's web view is made).
void allow_automation(WebKitWebContext* web_context, AutomatedWindow& target);
/// A session closing its browsing context (end of session, or a "close window" command) closes
/// the window.
void close_window_with_session(WebKitWebView* view, AutomatedWindow& target);

}  // namespace kalixo::platform
