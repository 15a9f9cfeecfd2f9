#include <gtest/gtest.h>

#include <string>

#include "platform/linux/script_message.hpp"
#include "platform/linux/webkit_compat.hpp"

namespace {

using kalixo::Json;
using kalixo::platform::request_from_message;

// Evaluates `script` in a fresh script engine and reads its value as the bridge does.
Json read(const char* script) {
  kalixo::gtk::Ref<JSCContext> context(jsc_context_new());
  kalixo::gtk::Ref<JSCValue> value(jsc_context_evaluate(context.get(), script, -1));
  return request_from_message(value.get());
}

struct Case {
  const char* script;
  const char* expected;  // the request as JSON text, or "" for unreadable
};

TEST(ScriptMessage, ReadsTheRequestAsJsonStringifyWouldGiveIt) {
  const Case cases[] = {
      {R"(({cmd: "etat_serveur_wifi"}))", R"({"cmd":"etat_serveur_wifi"})"},
      {R"(({cmd: "c", args: {texte: "é \" \\ \n \u0000 fin", n: 3, x: 1.5, b: true, z: null}}))",
       "{\"args\":{\"b\":true,\"n\":3,\"texte\":\"\xC3\xA9 \\\" \\\\ \\n \\u0000 fin\",\"x\":1.5,\"z\":null},\"cmd\":\"c\"}"},
      {R"(({cmd: "c", args: {liste: [1, "a", {k: [true]}], o: {p: "q"}}}))",
       R"({"args":{"liste":[1,"a",{"k":[true]}],"o":{"p":"q"}},"cmd":"c"})"},
      // Members JSON leaves out, and values it writes its own way.
      {R"(({cmd: "c", args: {u: undefined, f() {}, d: new Date(0), nan: NaN, l: [undefined]}}))",
       R"({"args":{"d":"1970-01-01T00:00:00.000Z","l":[null],"nan":null},"cmd":"c"})"},
      // Shapes read whole through JSON text.
      {R"(({cmd: "c", args: {toJSON() { return {via: "toJSON"}; }}}))", R"({"args":{"via":"toJSON"},"cmd":"c"})"},
      {R"(({cmd: "c", args: ["a"]}))", R"({"args":["a"],"cmd":"c"})"},
      {R"(({cmd: 4}))", R"({"cmd":4})"},
      {R"("texte")", R"("texte")"},
      {R"([1, 2])", R"([1,2])"},
      // Nothing JSON can carry.
      {"undefined", ""},
      {"(function () {})", ""},
  };
  for (const auto& c : cases) {
    const Json request = read(c.script);
    if (*c.expected == '\0') {
      EXPECT_TRUE(request.is_discarded()) << c.script << " → " << request.dump();
    } else {
      ASSERT_FALSE(request.is_discarded()) << c.script;
      EXPECT_EQ(request.dump(), c.expected) << c.script;
    }
  }
}

TEST(ScriptMessage, CopiesALargeTextArgumentWhole) {
  // A snapshot-sized text full of characters JSON would have to escape.
  const Json request = read(R"((() => {
    const piece = '{"id":"a\"b","texte":"\u00e9\\n"},';
    return {cmd: "pousser", args: {snapshot: piece.repeat(200000)}};
  })())");
  ASSERT_TRUE(request.is_object());
  const std::string& text = request["args"]["snapshot"].get_ref<const std::string&>();
  const std::string piece = "{\"id\":\"a\"b\",\"texte\":\"\xC3\xA9\\n\"},";
  ASSERT_EQ(text.size(), piece.size() * 200000);
  EXPECT_EQ(text.substr(0, piece.size()), piece);
  EXPECT_EQ(text.substr(text.size() - piece.size()), piece);
}

}  // namespace
