// The programs of this build and the files of its sources, found from the
// running test program. The build folder is the nearest folder above the
// test program that holds "CMakeCache.txt"; it names its source folder in
// "source_folder.txt". The compile definitions name each program by its
// path inside the build folder (CLIENT_IN_BUILD and the like) and the files
// are named by their path inside the sources, so a test source compiles to the same
// object in every clone of the repository and comes from the shared compile
// cache.
#pragma once

#include <unistd.h>

#include <fstream>
#include <map>
#include <string>

namespace testsupport {

inline const std::string& BuildFolder() {
  static const std::string folder = [] {
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(".");
    while (!dir.empty()) {
      const size_t slash = dir.rfind('/');
      dir = slash == std::string::npos ? std::string() : dir.substr(0, slash);
      if (access(((dir.empty() ? std::string("/") : dir) + "/CMakeCache.txt").c_str(), F_OK) == 0) return dir;
    }
    return std::string(".");
  }();
  return folder;
}

// The full path of a program given by its path inside the build folder;
// the text lives as long as the test program.
inline const char* BuiltProgram(const char* inBuild) {
  static std::map<std::string, std::string> paths;
  auto it = paths.find(inBuild);
  if (it == paths.end()) it = paths.emplace(inBuild, BuildFolder() + "/" + inBuild).first;
  return it->second.c_str();
}

inline const std::string& SourceFolder() {
  static const std::string folder = [] {
    std::ifstream in(BuildFolder() + "/source_folder.txt");
    std::string path;
    std::getline(in, path);
    return path.empty() ? std::string(".") : path;
  }();
  return folder;
}

// The full path of a file given by its path inside the sources.
inline const char* SourcePath(const char* inSources) {
  static std::map<std::string, std::string> paths;
  auto it = paths.find(inSources);
  if (it == paths.end()) it = paths.emplace(inSources, SourceFolder() + "/" + inSources).first;
  return it->second.c_str();
}

}  // namespace testsupport

// The programs a test target names by their path in the build folder
// (CLIENT_IN_BUILD and the like, from its CMakeLists.txt), and the source
// files the tests run.
#ifdef CLIENT_IN_BUILD
#define CLIENT_PROGRAM testsupport::BuiltProgram(CLIENT_IN_BUILD)
#endif
#ifdef SAMPLEDATA_IN_BUILD
#define SAMPLEDATA_PROGRAM testsupport::BuiltProgram(SAMPLEDATA_IN_BUILD)
#endif
#ifdef LAUNCHER_IN_BUILD
#define LAUNCHER_PROGRAM testsupport::BuiltProgram(LAUNCHER_IN_BUILD)
#endif
#ifdef GAMEPEER_IN_BUILD
#define GAMEPEER_PROGRAM testsupport::BuiltProgram(GAMEPEER_IN_BUILD)
#endif
#ifdef TEXTCHECK_IN_BUILD
#define TEXTCHECK_PROGRAM testsupport::BuiltProgram(TEXTCHECK_IN_BUILD)
#endif
#ifdef MAPVIEW_IN_BUILD
#define MAPVIEW_PROGRAM testsupport::BuiltProgram(MAPVIEW_IN_BUILD)
#endif
#ifdef DEMO_IN_BUILD
#define DEMO_PROGRAM testsupport::BuiltProgram(DEMO_IN_BUILD)
#endif
#define FAKE_UPDATE_SERVER_SCRIPT testsupport::SourcePath("tests/support/fake_update_server.py")
#define GOLDEN_FOLDER testsupport::SourcePath("tests/display_e2e/golden")
#define DEMO_SCRIPT testsupport::SourcePath("scripts/demo")
