/*
 * Points a print operation at GTK's file printer so each print lands in a numbered PDF inside the
 * test folder.
 */
#include "test_printing.hpp"

namespace kalixo::platform {

void TestPrintFolder::aim(WebKitPrintOperation* operation) {
  const std::string path = folder_ + "/impression-" + std::to_string(++prints_) + ".pdf";
  gtk::CString uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  gtk::Ref<GtkPrintSettings> settings(gtk_print_settings_new());
  // The name goes through GTK's gtk30 translations, since the file printer is listed under its
  // translated name.
  gtk_print_settings_set_printer(settings.get(), g_dgettext("gtk30", "Print to File"));
  if (uri) gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  webkit_print_operation_set_print_settings(operation, settings.get());
}

}  // namespace kalixo::platform
