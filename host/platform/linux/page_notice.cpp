/*
 * Builds a callback that any thread may call to have the GTK main loop dispatch a named
 * CustomEvent on a web view's window. Each queued dispatch owns its own shared_ptr to the
 * Notifier, which release deletes once dispatch has run. The view is reached through a weak
 * reference, so a destroyed view is skipped. The queued flag merges calls made before that
 * dispatch runs into it.
 */
#include "page_notice.hpp"

#include <atomic>
#include <memory>
#include <string>

namespace kalixo::platform {

namespace {

struct Notifier {
  GWeakRef view;
  std::string script;
  /// A dispatch is queued on the main loop and has not run yet.
  std::atomic<bool> queued{false};

  Notifier() { g_weak_ref_init(&view, nullptr); }
  ~Notifier() { g_weak_ref_clear(&view); }
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;
};

using Held = std::shared_ptr<Notifier>;

gboolean dispatch(gpointer data) {
  Notifier& n = **static_cast<Held*>(data);
  // Cleared before the script runs, so a call arriving from now on queues a new dispatch instead
  // of being merged away.
  n.queued.store(false);
  if (gpointer object = g_weak_ref_get(&n.view); object != nullptr) {
    webkit_web_view_evaluate_javascript(static_cast<WebKitWebView*>(object), n.script.c_str(), -1, nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
    g_object_unref(object);
  }
  return G_SOURCE_REMOVE;
}

void release(gpointer data) { delete static_cast<Held*>(data); }

}  // namespace

std::function<void()> page_event_notifier(WebKitWebView* view, const char* event_name) {
  auto notifier = std::make_shared<Notifier>();
  g_weak_ref_set(&notifier->view, view);
  notifier->script = std::string("window.dispatchEvent(new CustomEvent(\"") + event_name + "\"));";
  return [notifier] {
    if (notifier->queued.exchange(true)) return;  // the one queued will tell the page
    g_main_context_invoke_full(g_main_context_default(), G_PRIORITY_DEFAULT, dispatch, new Held(notifier), release);
  };
}

}  // namespace kalixo::platform
