// Download servers for tests and benchmarks, each started on 127.0.0.1 and a
// free port and stopped when its object goes: nginx (HEAD, Range,
// Last-Modified, a per-connection rate limit), Python's http.server (no
// Range), pyftpdlib run by Debian's own /usr/bin/python3 (PASV, REST, LIST),
// and scripted servers that play a fault.
#pragma once
#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace localservers {

// A port nobody listens on right now.
uint16_t FreePort();
// Waits until something accepts connections on the port.
bool WaitForPort(uint16_t port, int timeoutMs);

// A program started with arguments; its output goes to logPath. Killed
// (and reaped) when destroyed.
class Process {
 public:
  Process(const std::vector<std::string>& argv, const std::string& logPath);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
};

// A scratch folder removed with everything in it when destroyed.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix = "tessaly-srv");
  ~ScratchDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A server program on a free port of 127.0.0.1, with its scratch folder;
// stopped when the object goes.
class ServerProgram {
 public:
  bool ok() const { return ok_; }
  uint16_t port() const { return port_; }

 protected:
  // Up to three free ports are tried: for each, argvFor(port) prepares the
  // run and gives the command line; the program must accept connections on
  // the port within waitMs.
  void Start(const std::function<std::vector<std::string>(uint16_t port)>& argvFor, int waitMs);
  ScratchDir dir_;

 private:
  uint16_t port_ = 0;
  std::unique_ptr<Process> process_;
  bool ok_ = false;
};

struct NginxOptions {
  int slowRate = 262144;  // bytes per second per connection under /slow/
  int skewRate = 131072;  // bytes per second for a range from byte 0 under /skew/; others unlimited
  bool accessLog = false;  // one line per request: "<request line> <status> <body bytes sent>"
};

// nginx serving root at "/" (no limit), "/slow/" (every connection limited
// to slowRate) and "/skew/" (only a request whose range starts at byte 0
// is limited, to skewRate).
class NginxServer : public ServerProgram {
 public:
  explicit NginxServer(const std::string& root, NginxOptions options = {});
  std::string Url(std::string_view path) const;
  // The access log so far (with NginxOptions::accessLog); a request is
  // logged when its connection ends.
  std::string AccessLog() const;
};

// python3 -m http.server: HEAD and GET, no ranges.
class PythonHttpServer : public ServerProgram {
 public:
  explicit PythonHttpServer(const std::string& root);
};

// pyftpdlib with an anonymous login and one user, both reading root.
class FtpServer : public ServerProgram {
 public:
  FtpServer(const std::string& root, const std::string& user = "tess", const std::string& password = "secret");
};

// A TCP server whose every connection is handed to a script on a thread
// of its own.
class ScriptedServer {
 public:
  using Script = std::function<void(int fd)>;
  // On a free port, or on the port given.
  explicit ScriptedServer(Script script, uint16_t port = 0);
  ~ScriptedServer();
  uint16_t port() const { return port_; }
  int connections() const { return connections_; }

 private:
  void AcceptLoop();
  Script script_;
  int listenFd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<int> connections_{0};
  std::thread acceptor_;
  std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<int> fds_;
};

// Helpers for scripts.
bool SendAll(int fd, std::string_view bytes);
// Reads until a blank line ends an HTTP request header ("" on close).
std::string ReadHttpRequest(int fd);
// Reads one line ending in CR LF (without it); "" on close.
std::string ReadLine(int fd);

// A file of `size` pseudo-random bytes, made once and kept in a shared
// folder of the temporary directory for every later test process.
std::string BigFile(uint64_t size);
// The CRC-32 of a file's bytes; 0 when it cannot be read.
uint32_t FileCrc32(const std::string& path);

}  // namespace localservers

namespace localservers {

// The payment site of the top-up window on 127.0.0.1 (a free port, or the
// one given): every GET is answered "ok," and the Base64 text of a sample
// JPEG (a payment code), or the reply set by the test. It keeps the query
// of each request in arrival order.
class PayServer {
 public:
  explicit PayServer(uint16_t port = 0);
  uint16_t port() const { return server_.port(); }
  std::string Url() const;  // "http://127.0.0.1:<port>/pay"
  std::vector<std::string> Queries() const;
  // The queries once there are more than `known` of them, or all so far
  // when ms pass first.
  std::vector<std::string> WaitForQueries(size_t known, int ms) const;
  void SetReply(std::string body);

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable arrived_;
  std::vector<std::string> queries_;
  std::string reply_;
  ScriptedServer server_;
};

// A small JPEG (a 148 x 148 code-like pattern) and its Base64 text.
std::string SamplePayJpeg();
std::string Base64Encode(const std::string& bytes);

}  // namespace localservers
