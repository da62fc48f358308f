// A fresh directory for one test, made the current directory while it lives
// (the game resolves its files against the current directory).
#pragma once
#include <string>

namespace testsupport {

class TempDir {
 public:
  TempDir();   // creates it and changes into it
  ~TempDir();  // changes back and removes it
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes a file (host path relative to the directory, '/' separated).
  void Write(const std::string& relPath, const std::string& content) const;
  std::string Read(const std::string& relPath) const;
  bool Exists(const std::string& relPath) const;

 private:
  std::string path_;
  std::string previous_;
};

}  // namespace testsupport
