#pragma once
// The one place where the host includes GTK and WebKitGTK: version checks, the few C-style macro
// casts turned into typed helpers, and RAII owners for the objects the host creates.

#include <memory>
#include <type_traits>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>
#pragma GCC diagnostic pop

// Script messages answered with a value (the command bridge) appeared in WebKitGTK 2.40.
#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "WebKitGTK 2.40 or later is required"
#endif
#if !GTK_CHECK_VERSION(3, 24, 0)
#error "GTK 3.24 or later is required"
#endif

namespace kalixo::gtk {

struct ObjectUnref {
  void operator()(gpointer object) const {
    if (object != nullptr) g_object_unref(object);
  }
};
/// Owns one reference to a GObject.
template <class T>
using Ref = std::unique_ptr<T, ObjectUnref>;

struct Free {
  void operator()(gpointer p) const { g_free(p); }
};
using CString = std::unique_ptr<char, Free>;

struct UserScriptUnref {
  void operator()(WebKitUserScript* s) const {
    if (s != nullptr) webkit_user_script_unref(s);
  }
};
using UserScript = std::unique_ptr<WebKitUserScript, UserScriptUnref>;

struct PaperSizeFree {
  void operator()(GtkPaperSize* p) const {
    if (p != nullptr) gtk_paper_size_free(p);
  }
};
using PaperSize = std::unique_ptr<GtkPaperSize, PaperSizeFree>;

/// Connects a typed C callback to a signal (what g_signal_connect does with its C casts).
template <class Fn>
gulong connect(gpointer instance, const char* signal, Fn* handler, gpointer data) {
  static_assert(std::is_function_v<Fn>);
  return g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(handler), data, nullptr,
                               static_cast<GConnectFlags>(0));
}

// Unchecked up-casts between GObject types whose relation the host knows statically.
inline GtkWindow* as_window(GtkWidget* w) { return reinterpret_cast<GtkWindow*>(w); }
inline GApplication* as_application(GtkApplication* a) { return reinterpret_cast<GApplication*>(a); }

/// Whether an object is GTK's print dialog (its type is looked up by name: the dialog's own header
/// belongs to another library of GTK).
inline bool is_print_dialog(gpointer object) {
  if (object == nullptr) return false;
  const GType print_dialog = g_type_from_name("GtkPrintUnixDialog");
  return print_dialog != 0 && g_type_is_a(reinterpret_cast<GTypeInstance*>(object)->g_class->g_type, print_dialog);
}

/// Calls `hook` before the handlers of every dialog's "response"; answers the hook's id.
inline gulong add_dialog_response_hook(GSignalEmissionHook hook, gpointer data) {
  g_type_class_unref(g_type_class_ref(gtk_dialog_get_type()));
  const guint signal = g_signal_lookup("response", gtk_dialog_get_type());
  return signal == 0 ? 0 : g_signal_add_emission_hook(signal, 0, hook, data, nullptr);
}

inline void remove_dialog_response_hook(gulong id) {
  if (id != 0) g_signal_remove_emission_hook(g_signal_lookup("response", gtk_dialog_get_type()), id);
}
inline GtkContainer* as_container(GtkWidget* w) { return reinterpret_cast<GtkContainer*>(w); }
inline GtkWidget* as_widget(WebKitWebView* v) { return reinterpret_cast<GtkWidget*>(v); }
inline WebKitNavigationPolicyDecision* as_navigation_decision(WebKitPolicyDecision* d) {
  return reinterpret_cast<WebKitNavigationPolicyDecision*>(d);
}

/// A web view bound to the given web context and user content manager; a WebDriver session may
/// drive it only when it is created as controlled by automation.
inline WebKitWebView* new_web_view(WebKitWebContext* context, WebKitUserContentManager* content,
                                   bool controlled_by_automation = false) {
  return reinterpret_cast<WebKitWebView*>(g_object_new(webkit_web_view_get_type(), "web-context", context,
                                                       "user-content-manager", content,
                                                       "is-controlled-by-automation",
                                                       controlled_by_automation ? TRUE : FALSE, nullptr));
}

/// The persistent website data manager rooted in one folder (data, then caches below it).
inline WebKitWebsiteDataManager* new_data_manager(const char* data_dir, const char* cache_dir) {
  return webkit_website_data_manager_new("base-data-directory", data_dir, "base-cache-directory", cache_dir,
                                         nullptr);
}

/// An A4 page set-up, portrait or landscape. A landscape page is given as a paper of 297 x 210 mm
/// ("A4 paysage") in portrait: the engine draws pages that the set-up marks as landscape turned a
/// second time, off the sheet (blank pages), since it renders print pages through Skia (2.46 and
/// later). The print system then receives wide A4 pages and, for a physical printer, turns them
/// onto its sheets.
inline GtkPageSetup* a4_page_setup(bool landscape) {
  GtkPageSetup* setup = gtk_page_setup_new();
  PaperSize a4(gtk_paper_size_new(GTK_PAPER_NAME_A4));
  if (landscape) {
    const double width = gtk_paper_size_get_width(a4.get(), GTK_UNIT_POINTS);
    const double height = gtk_paper_size_get_height(a4.get(), GTK_UNIT_POINTS);
    PaperSize wide(gtk_paper_size_new_custom("iso_a4_paysage", "A4 paysage", height, width, GTK_UNIT_POINTS));
    gtk_page_setup_set_paper_size_and_default_margins(setup, wide.get());
  } else {
    gtk_page_setup_set_paper_size_and_default_margins(setup, a4.get());
  }
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  return setup;
}

/// Adds a script run in the top frame once its document is parsed.
inline void add_top_frame_script(WebKitUserContentManager* content, const char* source) {
  UserScript script(webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

inline GError* not_found_error(const char* message) {
  return g_error_new_literal(g_io_error_quark(), G_IO_ERROR_NOT_FOUND, message);
}

}  // namespace kalixo::gtk
