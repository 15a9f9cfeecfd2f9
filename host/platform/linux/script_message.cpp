#include "platform/linux/script_message.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "webkit_compat.hpp"

namespace kalixo::platform {
namespace {

const Json kUnreadable = Json(Json::value_t::discarded);

struct StrvFree {
  void operator()(gchar** v) const { g_strfreev(v); }
};

// The UTF-8 text of a string value, whole (a NUL inside it included).
std::string text_of(JSCValue* value) {
  GBytes* bytes = jsc_value_to_string_as_bytes(value);
  if (bytes == nullptr) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string text(data != nullptr ? data : "", data != nullptr ? size : 0);
  g_bytes_unref(bytes);
  return text;
}

// The value as JSON.stringify gives it; null when it gives nothing (undefined, a function).
std::optional<Json> through_json_text(JSCValue* value) {
  gtk::CString text(jsc_value_to_json(value, 0));
  if (!text) return std::nullopt;
  return Json::parse(text.get(), nullptr, false);
}

// A plain object whose members can be read one by one: not an array, a function, or an object
// that says itself how it turns into JSON.
bool plain_object(JSCValue* value) {
  if (!jsc_value_is_object(value) || jsc_value_is_array(value) || jsc_value_is_function(value)) return false;
  return !jsc_value_object_has_property(value, "toJSON");
}

Json whole(JSCValue* message) { return through_json_text(message).value_or(kUnreadable); }

}  // namespace

Json request_from_message(JSCValue* message) {
  if (message == nullptr) return kUnreadable;
  if (!plain_object(message)) return whole(message);
  gtk::Ref<JSCValue> cmd(jsc_value_object_get_property(message, "cmd"));
  gtk::Ref<JSCValue> args(jsc_value_object_get_property(message, "args"));
  if (!jsc_value_is_string(cmd.get()) || !plain_object(args.get())) return whole(message);
  Json request = Json::object();
  request["cmd"] = text_of(cmd.get());
  Json& out = request["args"] = Json::object();
  std::unique_ptr<gchar*, StrvFree> keys(jsc_value_object_enumerate_properties(args.get()));
  for (gchar** key = keys.get(); key != nullptr && *key != nullptr; ++key) {
    gtk::Ref<JSCValue> value(jsc_value_object_get_property(args.get(), *key));
    if (jsc_value_is_string(value.get())) {
      out[*key] = text_of(value.get());
      continue;
    }
    auto json = through_json_text(value.get());
    if (!json) continue;  // JSON.stringify leaves such a member out
    if (json->is_discarded()) return kUnreadable;
    out[*key] = std::move(*json);
  }
  return request;
}

}  // namespace kalixo::platform
