/*
 * Runs the Python peer as a child process and polls port.txt in the shared folder, 500 tries 10 ms
 * apart, about five seconds; without a readable number port_ stays 0 and ok() is false.
 */
#include "tests/support/HttpPeer.h"

#include "tests/support/BuiltProgram.h"

#include <fstream>
#include <thread>

namespace testsupport {

HttpPeer::HttpPeer(const std::string& folder) {
  std::string script = SourcePath("tests/support/http_peer.py");
  process_ = std::make_unique<ChildProcess>(script, folder, std::vector<std::string>{});
  for (int i = 0; i < 500 && port_ == 0; ++i) {
    std::ifstream in(folder + "/port.txt");
    if (!(in >> port_)) {
      port_ = 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
}

std::string HttpPeer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

}  // namespace testsupport
