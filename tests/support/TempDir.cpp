/*
 * Creates a unique directory under /tmp, makes it the current one, and on destruction goes back
 * and deletes it. The file helpers join relative paths to the stored absolute path, so they don't
 * depend on the current directory.
 */
#include "tests/support/TempDir.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
  char tmpl[] = "/tmp/tessaly-test-XXXXXX";
  // mkdtemp replaces the X's in place, so tmpl must be a writable array.
  if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
  previous_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::current_path(previous_, ec);
  std::filesystem::remove_all(path_, ec);
}

void TempDir::Write(const std::string& relPath, const std::string& content) const {
  std::filesystem::path p = std::filesystem::path(path_) / relPath;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out << content;
}

std::string TempDir::Read(const std::string& relPath) const {
  std::ifstream in(std::filesystem::path(path_) / relPath, std::ios::binary);
  std::stringstream ss;
  // A missing file gives an empty string, not an error.
  ss << in.rdbuf();
  return ss.str();
}

bool TempDir::Exists(const std::string& relPath) const {
  return std::filesystem::exists(std::filesystem::path(path_) / relPath);
}

}  // namespace testsupport
