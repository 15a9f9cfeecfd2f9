/*
 * Checks `mime_for_path` against a table of paths: usual endings, endings in any letter case,
 * names with no folder, names with no dot and a name that is only an ending. Each failure prints
 * the path that failed.
 */
#include <gtest/gtest.h>

#include <utility>

#include "common/mime.hpp"

namespace {

TEST(MimeTypes, UsualTypesByExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-x1.js", "text/javascript; charset=utf-8"},
      {"/assets/index-x1.CSS", "text/css; charset=utf-8"},
      {"/favicon.svg", "image/svg+xml"},
      {"/icon-192.png", "image/png"},
      {"/favicon.ico", "image/x-icon"},
      {"/manifest.json", "application/json"},
      {"/polices/roboto.woff2", "font/woff2"},
      {"/LICENSE", "application/octet-stream"},
      {"/archive.tar.gz", "application/octet-stream"},
      {"/dossier.v2/fichier", "application/octet-stream"},
      // Names without a folder, endings in any case, a name that is only an ending.
      {"index.html", "text/html; charset=utf-8"},
      {".html", "text/html; charset=utf-8"},
      {"a.HTML", "text/html; charset=utf-8"},
      {"app.js", "text/javascript; charset=utf-8"},
      {"m.mjs", "text/javascript; charset=utf-8"},
      {"s.css", "text/css; charset=utf-8"},
      {"i.jpg", "image/jpeg"},
      {"i.JPEG", "image/jpeg"},
      {"d.json", "application/json"},
      {"a.woff", "font/woff"},
      {"notes.txt", "text/plain; charset=utf-8"},
      {"js", "application/octet-stream"},
  };
  // "/dossier.v2/fichier" shows the dot search starts after the last slash, "js" with no dot gives
  // the default, and "archive.tar.gz" is judged by "gz" alone.
  for (auto [path, mime] : cases) EXPECT_EQ(kalixo::mime_for_path(path), mime) << path;
}

}  // namespace
