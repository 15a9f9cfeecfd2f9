/*
 * Checks the compressed asset table built into the host against the interface's build folder, and
 * against small tables made in the test. lookup_asset serves the built-in table and lookup_in any
 * given table of AssetEntry; both restore the Brotli bytes. An entry is chosen by exact path, then
 * by the path with a leading slash added, then with ".html" added, then as a folder's index.html,
 * and last the page itself. page_content_security_policy reads the policy from the page's meta
 * element, and the window's context must carry that same text.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/app_context.hpp"
#include "core/asset_table.hpp"
#include "test_support.hpp"

namespace {

namespace fs = std::filesystem;

// Every file of the built interface comes back byte for byte, with its usual type.
TEST(EmbeddedAssets, RestoreEveryFileOfTheInterfaceExactly) {
  // Keys are formed relative to this folder, so a file at icones/menu.svg below it is looked up as
  // "/icones/menu.svg".
  const fs::path dist = KALIXO_TEST_UI_DIST;
  // Comparing with an interface rebuilt after the table was generated would prove nothing.
  const auto generated = fs::last_write_time(KALIXO_TEST_ASSET_SOURCE);
  // This first pass only compares times. One newer file skips the whole test before any lookup, so
  // a stale table never produces body or count failures.
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    if (entry.last_write_time() > generated) GTEST_SKIP() << "the interface was rebuilt after the table; build again";
  }
  std::size_t files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dist)) {
    // Folders have no entry of their own; only regular files count towards the total checked at
    // the end.
    if (!entry.is_regular_file()) continue;
    ++files;
    // generic_string gives forward slashes on every platform, which matches the table's
    // "/"-prefixed keys.
    const std::string key = "/" + fs::relative(entry.path(), dist).generic_string();
    auto asset = kalixo::lookup_asset(key);
    ASSERT_TRUE(asset.has_value()) << key;
    // lookup_asset falls back to the page, so has_value alone proves little; the byte comparison
    // shows that the file's own entry was served.
    EXPECT_EQ(asset->body, kalixo::testing::read_all(entry.path())) << key;
  }
  // The table must hold exactly as many entries as the folder has files, so a leftover entry also
  // fails.
  EXPECT_EQ(kalixo::embedded_assets().size(), files);
}

// One row: the path asked for, the entry whose bytes must come back, and the type expected with
// them.
struct LookupCase {
  const char* name;
  const char* path;
  const char* served;  // the entry that must come back
  const char* mime;
};

// The entry's own bytes, read without any fall-back.
std::string entry_body(std::string_view key) {
  for (const auto& e : kalixo::embedded_assets()) {
    // brotli_restore takes the packed pointer, its length and the size the bytes must have once
    // restored.
    if (e.path == key) return kalixo::brotli_restore(e.data, e.size, e.raw_size).value_or("(damaged)");
  }
  return "(absent)";
}

class EmbeddedLookup : public ::testing::TestWithParam<LookupCase> {};

// The type is checked as well as the body, so a fall-back to the page must also hand back the html
// type.
TEST_P(EmbeddedLookup, FindsTheEntryOrFallsBackToThePage) {
  const auto& c = GetParam();
  auto asset = kalixo::lookup_asset(c.path);
  ASSERT_TRUE(asset.has_value()) << c.path;
  EXPECT_EQ(asset->mime, c.mime);
  EXPECT_EQ(asset->body, entry_body(c.served)) << c.path;
}

// Rows whose served entry is "/index.html" but whose path differs show the fall-back: "/", "", an
// unknown route, an unknown file with an extension and a folder all get the page. "/index" reaches
// it through the added ".html" step instead.
INSTANTIATE_TEST_SUITE_P(
    Table, EmbeddedLookup,
    ::testing::Values(LookupCase{"icon", "/icones/menu.svg", "/icones/menu.svg", "image/svg+xml"},
                      LookupCase{"icon_without_slash", "icones/menu.svg", "/icones/menu.svg", "image/svg+xml"},
                      LookupCase{"ico", "/favicon.ico", "/favicon.ico", "image/x-icon"},
                      LookupCase{"png", "/icon-192.png", "/icon-192.png", "image/png"},
                      LookupCase{"page", "/index.html", "/index.html", "text/html; charset=utf-8"},
                      LookupCase{"root", "/", "/index.html", "text/html; charset=utf-8"},
                      LookupCase{"empty", "", "/index.html", "text/html; charset=utf-8"},
                      LookupCase{"html_suffix", "/index", "/index.html", "text/html; charset=utf-8"},
                      LookupCase{"page_route", "/rejoindre-equipe", "/index.html", "text/html; charset=utf-8"},
                      LookupCase{"unknown_with_extension", "/icones/inexistant.svg", "/index.html",
                                 "text/html; charset=utf-8"},
                      LookupCase{"folder", "/assets", "/index.html", "text/html; charset=utf-8"}),
    [](const auto& row) { return std::string(row.param.name); });

// Guards against a table that has the right paths but the wrong content: the page must carry its
// root element and language attribute, and the icon must be SVG markup.
TEST(EmbeddedLookup, ThePageAndTheIconAreTheRealFiles) {
  auto page = kalixo::lookup_asset("/index.html");
  auto icon = kalixo::lookup_asset("/icones/menu.svg");
  ASSERT_TRUE(page && icon);
  EXPECT_NE(page->body.find("<div id=\"root\">"), std::string::npos);
  EXPECT_NE(page->body.find("lang=\"fr\""), std::string::npos);
  EXPECT_NE(icon->body.find("<svg"), std::string::npos);
}

// html is the page text; policy is the expected content attribute, or nullptr when no policy may
// be read.
struct PolicyCase {
  const char* name;
  const char* html;
  const char* policy;  // nullptr: none
};

class PagePolicy : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(PagePolicy, IsTheContentOfTheMetaElement) {
  const auto& c = GetParam();
  const auto policy = kalixo::page_content_security_policy(c.html);
  if (c.policy == nullptr) {
    EXPECT_FALSE(policy.has_value()) << *policy;
  } else {
    ASSERT_TRUE(policy.has_value());
    EXPECT_EQ(*policy, c.policy);
  }
}

// The refused rows set the rules. The policy meta element needs its own content attribute, since a
// content attribute on another meta does not count. The value must not be empty, and its closing
// quote must be present.
INSTANTIATE_TEST_SUITE_P(
    Table, PagePolicy,
    ::testing::Values(
        PolicyCase{"meta", R"(<head><meta http-equiv="Content-Security-Policy" content="script-src 'self' 'sha256-AB='" /></head>)",
                   "script-src 'self' 'sha256-AB='"},
        PolicyCase{"none", "<head><title>x</title></head>", nullptr},
        PolicyCase{"no_content", R"(<meta http-equiv="Content-Security-Policy" /><meta name="a" content="b">)", nullptr},
        PolicyCase{"empty", R"(<meta http-equiv="Content-Security-Policy" content="">)", nullptr},
        PolicyCase{"unclosed", R"(<meta http-equiv="Content-Security-Policy" content="script-src)", nullptr}),
    [](const ::testing::TestParamInfo<PolicyCase>& p) { return std::string(p.param.name); });

// The window serves the page under the page's own policy: no eval, and inline scripts only by hash.
TEST(EmbeddedLookup, TheWindowPolicyIsThePagesOwnWithoutEvalOrInlineScripts) {
  auto page = kalixo::lookup_asset("/index.html");
  ASSERT_TRUE(page);
  // load_app_context must take its policy from the served page, so the window and the page's meta
  // element agree.
  const auto policy = kalixo::load_app_context().content_security_policy;
  EXPECT_EQ(kalixo::page_content_security_policy(page->body), policy);
  EXPECT_EQ(policy.find("'unsafe-eval'"), std::string::npos) << policy;
  // The script-src directive must allow the application's own files plus hashes. The search below
  // starts at this position.
  const auto script = policy.find("script-src 'self' 'sha256-");
  ASSERT_NE(script, std::string::npos) << policy;
  // Only the text from script-src to the next ';' is searched, so 'unsafe-inline' in another
  // directive such as style-src does not fail here. When script-src is the last directive, find
  // gives npos and substr takes the rest of the policy.
  EXPECT_EQ(policy.substr(script, policy.find(';', script) - script).find("'unsafe-inline'"), std::string::npos) << policy;
  // Without a policy in the page, scripts come from the application's files only.
  const std::string fallback(kalixo::kContentSecurityPolicy);
  EXPECT_EQ(fallback.find("'unsafe-eval'"), std::string::npos);
  // The trailing ';' requires 'self' to be the whole script-src list, with no hash or other source
  // after it.
  EXPECT_NE(fallback.find("script-src 'self';"), std::string::npos);
}

// The bundle names carry a hash that changes with each build, so they are matched by prefix and
// suffix and only their types are checked. The final check makes sure both kinds were seen.
TEST(EmbeddedLookup, ScriptsAndStyleSheetsHaveTheirTypes) {
  bool script = false, style = false;
  for (const auto& e : kalixo::embedded_assets()) {
    if (e.path.starts_with("/assets/index-") && e.path.ends_with(".js")) {
      script = true;
      EXPECT_EQ(e.mime, "text/javascript; charset=utf-8");
    }
    if (e.path.starts_with("/assets/index-") && e.path.ends_with(".css")) {
      style = true;
      EXPECT_EQ(e.mime, "text/css; charset=utf-8");
    }
  }
  EXPECT_TRUE(script && style);
}

// Every file that the page, the system and the interface's screens ask for is embedded, with its
// type: the page, its four bundles, the browser and system icons, the logos and the line icons.
TEST(EmbeddedAssets, HoldEveryFileOfTheInterface) {
  // Maps each path to its type, built once so that each expectation below is a lookup rather than
  // a scan of the table.
  std::map<std::string, std::string, std::less<>> table;
  for (const auto& e : kalixo::embedded_assets()) table.emplace(e.path, e.mime);
  // Reports a missing path and carries on, so one run names every absent file.
  auto expect = [&](const std::string& path, std::string_view mime) {
    auto it = table.find(path);
    if (it == table.end()) {
      ADD_FAILURE() << "missing " << path;
      return;
    }
    EXPECT_EQ(it->second, mime) << path;
  };
  expect("/index.html", "text/html; charset=utf-8");
  for (const char* png : {"/favicon-16x16.png", "/favicon-32x32.png", "/icon-192.png",
                          "/icon-256.png", "/icon-512.png", "/medias/logos/logo-nidora-512.png"}) {
    expect(png, "image/png");
  }
  expect("/favicon.ico", "image/x-icon");
  for (const char* svg :
       {"/favicon.svg", "/medias/logos/favicon.svg", "/medias/logos/logo-nidora-ziv.svg"}) {
    expect(svg, "image/svg+xml");
  }
  // Only the stems are listed here; each becomes /icones/<stem>.svg below.
  const char* const icons[] = {
      "accueil",     "aide",           "ajouter",        "alerte",      "annuler",     "apercu",
      "archive",     "balance",        "banque",         "billet",      "bouton-plus", "cadenas",
      "calendrier",  "camion",         "carte",          "categorie",   "certificat",  "check",
      "chevron-bas", "chevron-droite", "chevron-gauche", "cle",         "client",      "cloche",
      "code-qr",     "colis",          "compte",         "copier",      "corbeille",   "crayon",
      "dashboard",   "deconnexion",    "diplome",        "document",    "dossier",     "entrepot",
      "equipe",      "exporter",       "facture",        "fermer",      "filtre",      "formation",
      "horloge",     "importer",       "imprimer",       "info",        "inventaire",  "journal",
      "liste",       "menu",           "mode-clair",     "mode-sombre", "paiement",    "parametres",
      "partage",     "recherche"};
  for (const char* icon : icons) expect(std::string("/icones/") + icon + ".svg", "image/svg+xml");

  // One script and one style sheet of the page, the PDF writer and its fonts, each with its hash.
  const std::tuple<const char*, const char*, const char*> bundles[] = {
      {"/assets/index-", ".js", "text/javascript; charset=utf-8"},
      {"/assets/index-", ".css", "text/css; charset=utf-8"},
      {"/assets/pdfmake-", ".js", "text/javascript; charset=utf-8"},
      {"/assets/vfs_fonts-", ".js", "text/javascript; charset=utf-8"}};
  for (auto [prefix, suffix, mime] : bundles) {
    // For "/assets/index-" (14 characters) and ".js" (3), only 25-character paths count: the
    // prefix, an eight-character hash and the suffix.
    std::vector<std::string> found;
    for (const auto& [path, type] : table) {
      // The name, then the build's eight-character hash (another chunk may share the name's start,
      // such as the PDF writer's loader).
      if (path.starts_with(prefix) && path.ends_with(suffix) &&
          path.size() == std::string_view(prefix).size() + 8 + std::string_view(suffix).size()) {
        found.push_back(path);
        EXPECT_EQ(type, mime) << path;
      }
    }
    // Exactly one match per bundle: zero means it is missing, and two means the pattern no longer
    // singles out one file.
    EXPECT_EQ(found.size(), 1u) << prefix << "*" << suffix;
  }
}

// The fall-backs over a small table of our own.
class FixtureTable : public ::testing::Test {
 protected:
  // Compresses body at quality 5 with the default window. The buffer holds the encoder's worst
  // case plus slack, and size comes back as the bytes actually written. A failed ASSERT here
  // returns only from add, and the test is still marked failed.
  void add(std::string path, std::string body) {
    std::string packed(BrotliEncoderMaxCompressedSize(body.size()) + 16, '\0');
    std::size_t size = packed.size();
    ASSERT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, body.size(),
                                      reinterpret_cast<const std::uint8_t*>(body.data()), &size,
                                      reinterpret_cast<std::uint8_t*>(packed.data())));
    packed.resize(size);
    // storage owns the packed bytes, and the entries from table() point into them. After any add,
    // table() must be called again, as the tests below do.
    storage.push_back({std::move(path), std::move(packed), body.size()});
  }
  // Every entry gets the type text/plain, and the entries are sorted by path before lookup_in sees
  // them.
  std::vector<kalixo::AssetEntry> table() const {
    std::vector<kalixo::AssetEntry> t;
    for (const auto& s : storage) {
      t.push_back({s.path, reinterpret_cast<const unsigned char*>(s.packed.data()), s.packed.size(), s.raw,
                   "text/plain"});
    }
    std::sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return t;
  }
  struct Stored {
    std::string path, packed;
    std::size_t raw;
  };
  std::vector<Stored> storage;
};

// Traces the fall-back order. "aide" gains its slash. "/guide" finds "/guide.html" before
// "/guide/index.html". "/equipe" has only the folder's index. "/vide" shows that an empty body is
// still served. With no "/index.html", an unknown path gets nothing; once the page is added, even
// "/inconnu.png" gets it.
TEST_F(FixtureTable, FallBacksInOrderAndNothingWithoutAPage) {
  add("/aide", "exact");
  add("/aide.html", "aide.html");
  add("/guide.html", "guide.html");
  add("/guide/index.html", "guide/index.html");
  add("/equipe/index.html", "equipe/index.html");
  add("/vide", "");
  const auto t = table();
  const std::pair<const char*, const char*> found[] = {
      {"/aide", "exact"}, {"aide", "exact"}, {"/guide", "guide.html"}, {"/equipe", "equipe/index.html"}, {"/vide", ""}};
  for (auto [path, body] : found) {
    auto a = kalixo::lookup_in(t, path);
    ASSERT_TRUE(a.has_value()) << path;
    EXPECT_EQ(a->body, body) << path;
  }
  EXPECT_FALSE(kalixo::lookup_in(t, "/inconnu").has_value());

  add("/index.html", "page");
  const auto with_page = table();
  auto a = kalixo::lookup_in(with_page, "/inconnu.png");
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->body, "page");
}

// The table has a single entry, so front() is the page. Cutting two bytes from the stream, or
// expecting one byte more after restoring, must both stop the page from being served. The intact
// table still serves it, so the refusals come from the damage alone.
TEST_F(FixtureTable, ADamagedStreamIsNotServed) {
  add("/index.html", "une page assez longue pour être compressée, une page assez longue");
  auto truncated = table();
  truncated.front().size -= 2;
  EXPECT_FALSE(kalixo::lookup_in(truncated, "/index.html").has_value());
  auto wrong_size = table();
  wrong_size.front().raw_size += 1;
  EXPECT_FALSE(kalixo::lookup_in(wrong_size, "/index.html").has_value());
  EXPECT_TRUE(kalixo::lookup_in(table(), "/index.html").has_value());
}

}  // namespace
