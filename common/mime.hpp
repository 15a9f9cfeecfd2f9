#pragma once
// MIME types of the interface's files, chosen by file extension (case-insensitive). The asset table
// generator stamps each embedded file with its type from here; the host's window and the LAN server
// both serve that table, so both answer each file with the same type.

#include <string_view>

namespace kalixo {

constexpr std::string_view mime_for_path(std::string_view path) {
  const auto slash = path.rfind('/');
  const auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return "application/octet-stream";
  const auto ext = name.substr(dot + 1);
  auto is = [ext](std::string_view want) {
    if (ext.size() != want.size()) return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
      char c = ext[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != want[i]) return false;
    }
    return true;
  };
  if (is("html") || is("htm")) return "text/html; charset=utf-8";
  if (is("js") || is("mjs")) return "text/javascript; charset=utf-8";
  if (is("css")) return "text/css; charset=utf-8";
  if (is("svg")) return "image/svg+xml";
  if (is("png")) return "image/png";
  if (is("ico")) return "image/x-icon";
  if (is("json") || is("webmanifest")) return "application/json";
  if (is("woff2")) return "font/woff2";
  if (is("woff")) return "font/woff";
  if (is("ttf")) return "font/ttf";
  if (is("jpg") || is("jpeg")) return "image/jpeg";
  if (is("webp")) return "image/webp";
  if (is("txt")) return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

}  // namespace kalixo
