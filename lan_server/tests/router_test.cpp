// Routes, the page and static files, without a network.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "lan_server/http_response.hpp"
#include "lan_server/router.hpp"
#include "test_support.hpp"

namespace kalixo::lan {
namespace {

using testing::default_assets;
using testing::kIndexHtml;
using testing::memory_assets;

// The body every HTML route is expected to serve: the document with the kalixo-wifi-host meta tag
// placed just before its closing head tag.
const std::string kPageWithMeta =
    "<!doctype html><html><head><title>Nidora</title><meta name=\"kalixo-wifi-host\" content=\"1\" /></head><body></body></html>";

struct RouteCase {
  const char* name;
  const char* method;
  const char* path;
  int status;
  const char* type;
  std::string body;  // exact body, or "{json}" for an API answer checked by status and type only
};

void PrintTo(const RouteCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

// The rows fix the routing order. OPTIONS answers 204 on any path. Any method other than GET, HEAD
// or OPTIONS, compared with its case kept, is 405. API paths match exactly, so a trailing slash or
// another case falls to the page. GET or HEAD on a POST-only API path also gets the page, while
// POST on a GET API path is 405. Paths containing ".." are 404, a doubled leading slash still
// finds the file, and an absent file with an extension gets the document without the meta tag.
const RouteCase kRouteCases[] = {
    {"options_anywhere", "OPTIONS", "/api/wifi/mutate", 204, "text/plain", ""},
    {"options_on_page", "OPTIONS", "/", 204, "text/plain", ""},
    {"put_on_api_path", "PUT", "/api/wifi/info", 405, "text/plain", "Method Not Allowed"},
    {"delete_on_page", "DELETE", "/", 405, "text/plain", "Method Not Allowed"},
    {"post_on_page_path", "POST", "/rejoindre-equipe", 405, "text/plain", "Method Not Allowed"},
    {"lower_case_method_not_get", "get", "/", 405, "text/plain", "Method Not Allowed"},
    {"get_of_post_api_path_gives_page", "GET", "/api/wifi/login", 200, "text/html; charset=utf-8", kPageWithMeta},
    {"head_of_api_path_gives_page", "HEAD", "/api/wifi/info", 200, "text/html; charset=utf-8", kPageWithMeta},
    {"post_of_get_api_path", "POST", "/api/wifi/snapshot", 405, "text/plain", "Method Not Allowed"},
    {"api_path_with_trailing_slash_is_page", "GET", "/api/wifi/info/", 200, "text/html; charset=utf-8", kPageWithMeta},
    {"api_path_other_case_is_page", "GET", "/API/wifi/info", 200, "text/html; charset=utf-8", kPageWithMeta},
    {"root_page", "GET", "/", 200, "text/html; charset=utf-8", kPageWithMeta},
    {"head_answers_body_too", "HEAD", "/", 200, "text/html; charset=utf-8", kPageWithMeta},
    {"join_page", "GET", "/rejoindre-equipe", 200, "text/html; charset=utf-8", kPageWithMeta},
    {"join_page_below", "GET", "/rejoindre-equipe/123456", 200, "text/html; charset=utf-8", kPageWithMeta},
    {"screen_path_without_extension", "GET", "/module/module3", 200, "text/html; charset=utf-8", kPageWithMeta},
    {"static_script", "GET", "/assets/app.js", 200, "application/javascript; charset=utf-8", "console.log('ok');"},
    {"static_with_doubled_slashes", "GET", "//assets/app.js", 200, "application/javascript; charset=utf-8",
     "console.log('ok');"},
    {"unknown_file_falls_back_to_document_without_meta", "GET", "/assets/absent.js", 200, "text/html; charset=utf-8",
     kIndexHtml},
    {"dotdot_with_extension_not_found", "GET", "/assets/../index.html", 404, "text/plain", "Not Found"},
    {"dotdot_anywhere_not_found", "GET", "/..%2f/x.js", 404, "text/plain", "Not Found"},
    {"api_info", "GET", "/api/wifi/info", 200, "application/json; charset=utf-8", "{json}"},
};

class Routes : public ::testing::TestWithParam<RouteCase> {};

TEST_P(Routes, AnswerByMethodAndPath) {
  const RouteCase& c = GetParam();
  // Each row gets a fresh runtime, so no state carries over from the row before.
  WifiRuntime rt;
  Request req;
  req.method = c.method;
  req.path = c.path;
  const Response r = route_request(req, rt, default_assets());
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.content_type, c.type);
  // JSON answers depend on the runtime's content, so only their status and type are checked.
  if (c.body != "{json}") {
    EXPECT_EQ(r.body, c.body);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Routes, ::testing::ValuesIn(kRouteCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

struct PageCase {
  const char* name;
  std::string document;
  std::string expected;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << "\"" << c.name << "\""; }

// The meta tag goes before each "</head>", matched case-sensitively, and in front of the whole
// text when there is none. Invalid UTF-8 is replaced as well: the lone lead byte becomes one
// replacement sequence.
const PageCase kPageCases[] = {
    {"meta_before_head_end", "<html><head></head></html>",
     "<html><head><meta name=\"kalixo-wifi-host\" content=\"1\" /></head></html>"},
    {"every_head_end_gets_it", "a</head>b</head>",
     "a<meta name=\"kalixo-wifi-host\" content=\"1\" /></head>b<meta name=\"kalixo-wifi-host\" content=\"1\" /></head>"},
    {"no_head_end_meta_in_front", "<p>x</p>", "<meta name=\"kalixo-wifi-host\" content=\"1\" /><p>x</p>"},
    {"upper_case_head_is_not_matched", "<HEAD></HEAD>", "<meta name=\"kalixo-wifi-host\" content=\"1\" /><HEAD></HEAD>"},
    {"invalid_utf8_replaced", "\xC3(</head>", "\xEF\xBF\xBD(<meta name=\"kalixo-wifi-host\" content=\"1\" /></head>"},
};

class Page : public ::testing::TestWithParam<PageCase> {};

TEST_P(Page, CarriesTheCollaboratorMark) {
  // A table holding only index.html, so page_response has nothing else to draw on.
  const auto assets = memory_assets({{"index.html", {GetParam().document, "text/html"}}});
  const Response r = page_response(assets);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.content_type, "text/html; charset=utf-8");
  EXPECT_EQ(r.body, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Page, ::testing::ValuesIn(kPageCases),
                         [](const auto& tp) { return std::string(tp.param.name); });

// Without an "index.html" in the table: the page is 404, and so is every static file, even with a
// built interface lying in "../dist" beside the working folder: only the table is served.
class DistFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    // Saved so that TearDown can return the process to its starting folder; otherwise later tests
    // would run from inside the temporary tree.
    old_cwd_ = fs::current_path();
    // Lays out dist/assets, dist/favicon.ico and a secret.txt beside dist, then a sibling work
    // folder, so that ../dist from the working folder reaches the built files.
    fs::create_directories(dir_.path / "dist" / "assets");
    fs::create_directories(dir_.path / "work");
    std::ofstream(dir_.path / "dist" / "assets" / "style.CSS") << "body{}";
    std::ofstream(dir_.path / "dist" / "favicon.ico") << "ico";
    std::ofstream(dir_.path / "secret.txt") << "secret";
    // A directory with a file-like name, requested below as /folder.js.
    fs::create_directories(dir_.path / "dist" / "folder.js");
    fs::current_path(dir_.path / "work");
  }
  void TearDown() override { std::filesystem::current_path(old_cwd_); }
  testing::TempDir dir_;
  std::filesystem::path old_cwd_;
};

TEST_F(DistFolder, ServesNothingFromDisk) {
  // An empty table: nothing on disk may stand in for it.
  const auto empty = memory_assets({});
  // Covers files that do exist under dist, paths climbing out of it and a missing file; each must
  // get the same plain 404.
  for (const char* path : {"/assets/style.CSS", "/favicon.ico", "/../secret.txt", "/assets/../../secret.txt",
                           "/missing.js", "/folder.js"}) {
    WifiRuntime rt;
    Request req;
    req.method = "GET";
    req.path = path;
    const Response r = route_request(req, rt, empty);
    EXPECT_EQ(r.status, 404) << path;
    EXPECT_EQ(r.content_type, "text/plain") << path;
    EXPECT_EQ(r.body, "Not Found") << path;
  }
  WifiRuntime rt;
  Request page;
  page.method = "GET";
  page.path = "/";
  // With no index.html the page itself is 404, with its own French text rather than the generic
  // one.
  const Response r = route_request(page, rt, empty);
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.body, "index.html introuvable");
}

// serialize_response writes the status line with its reason, then Content-Type, Content-Length,
// Cache-Control: no-store and Connection: close in that order, a blank line and the body.
// Content-Length counts bytes, so the two-byte é gives 2.
TEST(AnswerFormat, HeadersByteForByte) {
  const struct {
    Response r;
    std::string expected;
  } rows[] = {
      {{200, "application/json; charset=utf-8", "{\"ok\":true}"},
       "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 11\r\n"
       "Cache-Control: no-store\r\nConnection: close\r\n\r\n{\"ok\":true}"},
      {{204, "text/plain", ""},
       "HTTP/1.1 204 No Content\r\nContent-Type: text/plain\r\nContent-Length: 0\r\nCache-Control: no-store\r\n"
       "Connection: close\r\n\r\n"},
      {{418, "text/plain", "\xC3\xA9"},
       "HTTP/1.1 418 Internal Server Error\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n"
       "Cache-Control: no-store\r\nConnection: close\r\n\r\n\xC3\xA9"},
  };
  for (const auto& row : rows) EXPECT_EQ(serialize_response(row.r), row.expected);
  // 302 here and 418 above fall outside the listed codes, and both get "Internal Server Error".
  const std::pair<int, const char*> reasons[] = {{200, "OK"}, {204, "No Content"}, {400, "Bad Request"},
                                                 {401, "Unauthorized"}, {403, "Forbidden"}, {404, "Not Found"},
                                                 {405, "Method Not Allowed"}, {409, "Conflict"},
                                                 {500, "Internal Server Error"}, {302, "Internal Server Error"}};
  for (const auto& [status, reason] : reasons) EXPECT_EQ(reason_phrase(status), reason) << status;
}

}  // namespace
}  // namespace kalixo::lan
