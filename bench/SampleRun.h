// The sample run folder for a benchmark: the sample data program beside the
// benchmark writes it into a new temporary folder, which becomes the current
// folder; its pack is mounted, with RGB565 pixels and the given screen size.
// The folder's path is written to dir (at least 64 bytes).
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "client/src/core/AppState.h"
#include "client/src/core/FileSystem.h"
#include "client/src/render/PixelOps.h"

inline bool MakeSampleRun(const char* argv0, const char* name, int width, int height, char* dir) {
  std::filesystem::path self = std::filesystem::absolute(argv0).parent_path();
  std::string program = (self / ".." / "tools" / "sampledata" / "sampledata").string();
  std::snprintf(dir, 64, "/tmp/%s_XXXXXX", name);
  if (!mkdtemp(dir)) return false;
  std::string cmd = program + " " + dir + " >/dev/null";
  if (std::system(cmd.c_str()) != 0 || chdir(dir) != 0) {
    std::fprintf(stderr, "%s: cannot run %s\n", name, program.c_str());
    return false;
  }
  g_pixelOps = &g_pixelOps565;
  g_screenWidth = width;
  g_screenHeight = height;
  InitFileSystem();
  return MountPack("data.pak", true);
}
