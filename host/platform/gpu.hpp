#pragma once
// Whether the web view can draw with a graphics card.

#include <filesystem>

namespace kalixo::platform {

/// True when `dri_dir` holds a render node ("renderD…") that this process may open for reading and
/// writing. Without one, Mesa draws OpenGL in software, which makes the web view's accelerated
/// compositing slower to start (and to draw) than its own CPU painting.
bool gpu_render_node_usable(const std::filesystem::path& dri_dir = "/dev/dri");

}  // namespace kalixo::platform
