// The HTTP peer (tests/support/http_peer.py) run for one test in a folder.
#pragma once
#include <memory>
#include <string>

#include "tests/support/ChildProcess.h"

namespace testsupport {

class HttpPeer {
 public:
  // Starts the peer with the folder as its current directory; waits until it listens.
  explicit HttpPeer(const std::string& folder);
  bool ok() const { return port_ != 0; }
  int port() const { return port_; }
  std::string Url(const std::string& path) const;

 private:
  std::unique_ptr<ChildProcess> process_;
  int port_ = 0;
};

}  // namespace testsupport
