// Build-time tool: embeds the built interface (ui/dist) into the host.
//
//   asset_table_gen <dist folder> <output .cpp> <sizes file>
//
// Every regular file under the folder becomes one entry keyed by its absolute path ("/" + its path
// relative to the folder, with "/" separators), compressed with Brotli. Files are compressed in
// parallel. A small text file records the entry count and the raw and compressed totals.

#include <brotli/encode.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/mime.hpp"

namespace fs = std::filesystem;

namespace {

struct Item {
  std::string key;
  fs::path file;
  std::string raw;
  std::string packed;
  bool failed = false;
};

bool read_file(const fs::path& p, std::string& out) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = std::move(ss).str();
  return static_cast<bool>(in) || in.eof();
}

bool compress(Item& item) {
  const bool text = kalixo::mime_for_path(item.key).starts_with("text/") ||
                    kalixo::mime_for_path(item.key) == "image/svg+xml" ||
                    kalixo::mime_for_path(item.key) == "application/json";
  std::size_t bound = BrotliEncoderMaxCompressedSize(item.raw.size());
  if (bound == 0) bound = item.raw.size() + 1024;
  item.packed.assign(bound, '\0');
  std::size_t out_size = bound;
  const int ok = BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW,
                                       text ? BROTLI_MODE_TEXT : BROTLI_MODE_GENERIC, item.raw.size(),
                                       reinterpret_cast<const std::uint8_t*>(item.raw.data()), &out_size,
                                       reinterpret_cast<std::uint8_t*>(item.packed.data()));
  if (ok == BROTLI_FALSE) return false;
  item.packed.resize(out_size);
  return true;
}

std::string cpp_string(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", static_cast<unsigned char>(c));
      out += buf;
      continue;
    }
    out += c;
  }
  return out + "\"";
}

void write_bytes(std::string& out, std::string_view bytes) {
  std::size_t column = 0;
  for (char c : bytes) {
    out += std::to_string(static_cast<unsigned char>(c));
    out += ',';
    if (++column == 40) {
      out += '\n';
      column = 0;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: asset_table_gen <dist folder> <output.cpp> <sizes file>\n";
    return 2;
  }
  const fs::path root = argv[1];
  const fs::path output = argv[2];
  const fs::path sizes = argv[3];

  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    std::cerr << "asset_table_gen: " << root.string()
              << " is missing; build the interface first (cd ui && npm run build)\n";
    return 1;
  }

  std::vector<Item> items;
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    Item item;
    item.file = it->path();
    item.key = "/" + fs::relative(it->path(), root, ec).generic_string();
    items.push_back(std::move(item));
  }
  if (ec) {
    std::cerr << "asset_table_gen: cannot list " << root.string() << ": " << ec.message() << "\n";
    return 1;
  }
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.key < b.key; });
  if (std::none_of(items.begin(), items.end(), [](const Item& i) { return i.key == "/index.html"; })) {
    std::cerr << "asset_table_gen: " << root.string() << " has no index.html; build the interface first\n";
    return 1;
  }

  for (auto& item : items) {
    if (!read_file(item.file, item.raw)) {
      std::cerr << "asset_table_gen: cannot read " << item.file.string() << "\n";
      return 1;
    }
  }

  // Largest first, so that the big scripts start at once and the small files fill the gaps.
  std::vector<std::size_t> order(items.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return items[a].raw.size() > items[b].raw.size(); });
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i = next++; i < order.size(); i = next++) {
      Item& item = items[order[i]];
      item.failed = !compress(item);
    }
  };
  const unsigned count = std::max(1u, std::min(std::thread::hardware_concurrency(), 8u));
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < count; ++t) threads.emplace_back(worker);
  worker();
  for (auto& t : threads) t.join();

  std::size_t raw_total = 0;
  std::size_t packed_total = 0;
  std::string out;
  out.reserve(1 << 22);
  out += "// Generated by asset_table_gen from the built interface. Do not edit.\n";
  out += "#include \"core/asset_table.hpp\"\n\nnamespace kalixo {\nnamespace {\n\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].failed) {
      std::cerr << "asset_table_gen: cannot compress " << items[i].file.string() << "\n";
      return 1;
    }
    raw_total += items[i].raw.size();
    packed_total += items[i].packed.size();
    out += "// " + items[i].key + "\nconst unsigned char kData" + std::to_string(i) + "[] = {\n";
    write_bytes(out, items[i].packed);
    out += "};\n\n";
  }
  out += "constexpr AssetEntry kTable[] = {\n";
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string data = "kData" + std::to_string(i);
    out += "    {" + cpp_string(items[i].key) + ", " + data + ", sizeof " + data + ", " +
           std::to_string(items[i].raw.size()) + "u, " + cpp_string(kalixo::mime_for_path(items[i].key)) + "},\n";
  }
  out += "};\n\n}  // namespace\n\nstd::span<const AssetEntry> embedded_assets() { return kTable; }\n\n"
         "}  // namespace kalixo\n";

  const fs::path temp = output.string() + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file << out;
    if (!file) {
      std::cerr << "asset_table_gen: cannot write " << temp.string() << "\n";
      return 1;
    }
  }
  fs::rename(temp, output, ec);
  if (ec) {
    std::cerr << "asset_table_gen: cannot write " << output.string() << ": " << ec.message() << "\n";
    return 1;
  }

  std::ofstream report(sizes, std::ios::trunc);
  report << "files " << items.size() << "\nraw_bytes " << raw_total << "\ncompressed_bytes " << packed_total << "\n";
  std::cout << "asset table: " << items.size() << " files, " << raw_total << " bytes raw, " << packed_total
            << " bytes compressed\n";
  return report ? 0 : 1;
}
