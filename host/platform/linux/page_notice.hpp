#pragma once
// Tells the page in the web view that something happened elsewhere, from any thread.

#include <functional>

#include "webkit_compat.hpp"

namespace kalixo::platform {

/// The name of the event the page's window receives when a collaborator's change waits on the
/// LAN server (a `CustomEvent` without detail).
inline constexpr const char* kCollaboratorChangeEvent = "kalixo-changement-wifi";

/// A function any thread may call: each call dispatches `event_name` on the page's window, from
/// the GTK main loop (WebKit is never touched from the calling thread). Calls made while one still
/// waits for the main loop are merged into it. Once the view is gone, calls do nothing.
std::function<void()> page_event_notifier(WebKitWebView* view, const char* event_name);

}  // namespace kalixo::platform
