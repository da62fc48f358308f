// The fake update server (tests/support/fake_update_server.py) run by a
// test: several HTTP servers on 127.0.0.1 described by a JSON text, each on
// a free port, stopped when the object goes.
#pragma once
#include <sys/types.h>

#include <map>
#include <string>

namespace testsupport {

class FakeUpdateServer {
 public:
  // script: the path of fake_update_server.py; config: its JSON text.
  FakeUpdateServer(const std::string& script, const std::string& config);
  ~FakeUpdateServer();
  FakeUpdateServer(const FakeUpdateServer&) = delete;
  FakeUpdateServer& operator=(const FakeUpdateServer&) = delete;

  bool ready() const { return !ports_.empty(); }
  int Port(const std::string& name) const;
  // "http://127.0.0.1:<port><path>"
  std::string Url(const std::string& name, const std::string& path = "/cmp.php") const;
  // The request lines (path and query) the named server received.
  std::string Requests(const std::string& name) const;

 private:
  std::string folder_;
  pid_t pid_ = -1;
  std::map<std::string, int> ports_;
};

}  // namespace testsupport
