#include <gtest/gtest.h>

#include <fstream>

#include "platform/gpu.hpp"
#include "test_support.hpp"

namespace {

using kalixo::platform::gpu_render_node_usable;
using kalixo::testing::TempDir;

TEST(GpuRenderNode, OnlyARenderNodeCounts) {
  TempDir dir;
  EXPECT_FALSE(gpu_render_node_usable(dir.path() / "absent"));
  EXPECT_FALSE(gpu_render_node_usable(dir.path()));
  // A display node alone (a card without its render node, or a virtual card) draws nothing.
  std::ofstream(dir.path() / "card0") << "";
  std::filesystem::create_directory(dir.path() / "by-path");
  EXPECT_FALSE(gpu_render_node_usable(dir.path()));
  std::ofstream(dir.path() / "renderD128") << "";
  EXPECT_TRUE(gpu_render_node_usable(dir.path()));
}

}  // namespace
