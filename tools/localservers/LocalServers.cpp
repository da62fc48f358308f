/*
 * Runs local servers whose life is tied to a C++ object, either as child programs or as threads of
 * this process. A child server goes through ServerProgram::Start, which picks a port, lets the
 * subclass build a command line and any config in the scratch folder, spawns the program and polls
 * the port until it accepts. ScriptedServer listens in this process instead, with one accepting
 * thread and one thread per connection, and keeps their sockets and threads in lists guarded by a
 * mutex. The other functions move bytes for such scripts, or make and checksum test data.
 */
#include "tools/localservers/LocalServers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// POSIX leaves this declaration to the program; Process passes it on so children inherit the
// caller's environment.
extern char** environ;

namespace localservers {
namespace {

// Port and address go in network byte order. Port 0 makes bind pick a free port, which getsockname
// then reveals.
sockaddr_in Loopback(uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sa;
}

// Replaces any earlier text. The stream closes on return, so a program spawned afterwards reads
// the whole file.
void WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace

// Binds to port 0, reads back the kernel's choice and releases it; 0 means failure. Nothing
// reserves the port after the close, so another process can take it first, which is why Start
// makes several attempts.
uint16_t FreePort() {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in sa = Loopback(0);
  uint16_t port = 0;
  if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
    socklen_t len = sizeof sa;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0) port = ntohs(sa.sin_port);
  }
  if (fd >= 0) close(fd);
  return port;
}

bool WaitForPort(uint16_t port, int timeoutMs) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < end) {
    // Each try needs a new socket: after a failed connect, POSIX leaves the old one's state
    // unspecified.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa = Loopback(port);
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    close(fd);
    if (ok) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// The child gets an empty stdin and writes stdout and stderr to one log. If the spawn fails, pid_
// stays -1, so running() is false and the destructor has nothing to stop.
Process::Process(const std::vector<std::string>& argv, const std::string& logPath) {
  std::vector<char*> args;
  // These pointers borrow the caller's strings, which outlive the spawn call; the cast only
  // satisfies the char* signature.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // Appending keeps the output of an earlier attempt when Start tries again with the same log.
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // File actions run in the order added, so descriptor 1 is already the log when 2 becomes its
  // copy.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawn does not search PATH, so argv[0] has to be a path to the program.
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

Process::~Process() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // Gives the child about a second (100 waits of 10 ms) to end by itself. After SIGKILL the wait
  // blocks, so no zombie is left.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

ScratchDir::ScratchDir(const std::string& prefix) {
  std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp overwrites the X's in place, hence the writable buffer. On failure path_ stays empty
  // and the destructor removes nothing.
  if (mkdtemp(tmpl.data())) path_ = tmpl;
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

// argvFor runs once per attempt because the port changes each time. process_ is declared after
// dir_, so it is destroyed first: the program ends before its scratch folder is removed.
void ServerProgram::Start(const std::function<std::vector<std::string>(uint16_t port)>& argvFor, int waitMs) {
  for (int attempt = 0; attempt < 3 && !ok_; ++attempt) {
    port_ = FreePort();
    process_ = std::make_unique<Process>(argvFor(port_), dir_.path() + "/out.log");
    ok_ = process_->running() && WaitForPort(port_, waitMs);
    // Stops a program that missed its deadline before the next attempt starts another.
    if (!ok_) process_.reset();
  }
}

NginxServer::NginxServer(const std::string& root, NginxOptions options) {
  const std::string d = dir_.path();
  Start([&](uint16_t port) {
    std::string conf;
    if (getuid() == 0) conf += "user root root;\n";
    // Without "daemon off" nginx would fork away from the spawned pid, and Process would no longer
    // hold the server it has to stop.
    conf += "worker_processes 1;\nmaster_process off;\ndaemon off;\n";
    conf += "error_log " + d + "/error.log;\npid " + d + "/nginx.pid;\n";
    conf += "events { worker_connections 512; }\n";
    conf += "http {\n  sendfile on;\n  types { application/octet-stream bin; }\n";
    if (options.accessLog) {
      conf += "  log_format bytes '$request $status $body_bytes_sent';\n  access_log " + d + "/access.log bytes;\n";
    } else {
      conf += "  access_log off;\n";
    }
    // nginx creates these folders at start; its built-in locations may not be writable for the
    // current user.
    for (const char* t : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"}) {
      conf += std::string("  ") + t + "_temp_path " + d + "/" + t + ";\n";
    }
    // "bytes=0-1048575" matches and gets skewRate; "bytes=1048576-" or no Range header gets 0,
    // which limit_rate takes as no limit.
    conf += "  map $http_range $skew_rate { \"~^bytes=0-\" " + std::to_string(options.skewRate) + "; default 0; }\n";
    // A small send buffer keeps the rate limits honest from the first byte.
    conf += "  server {\n    listen 127.0.0.1:" + std::to_string(port) + " sndbuf=32k;\n    root " + root + ";\n";
    // With the alias, /slow/a.bin serves a.bin from root, the same file as /a.bin but throttled.
    conf += "    location /slow/ { alias " + root + "/; limit_rate " + std::to_string(options.slowRate) + "; sendfile_max_chunk 16k; }\n";
    conf += "    location /skew/ { alias " + root + "/; limit_rate $skew_rate; sendfile_max_chunk 16k; }\n";
    conf += "  }\n}\n";
    // Start spawns nginx as soon as this lambda returns, so the config must be on disk by then.
    WriteText(d + "/nginx.conf", conf);
    return std::vector<std::string>{"/usr/sbin/nginx", "-p", d, "-c", d + "/nginx.conf"};
  }, 5000);
}

std::string NginxServer::AccessLog() const {
  std::ifstream in(dir_.path() + "/access.log", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string NginxServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port()) + std::string(path);
}

PythonHttpServer::PythonHttpServer(const std::string& root) {
  Start([&](uint16_t port) {
    return std::vector<std::string>{"/usr/bin/python3", "-m", "http.server", std::to_string(port), "--bind", "127.0.0.1", "--directory", root};
  }, 10000);
}

FtpServer::FtpServer(const std::string& root, const std::string& user, const std::string& password) {
  const std::string script = dir_.path() + "/ftpd.py";
  // The port arrives as an argument, so one script serves all attempts. The 'elr' permissions let
  // the user change folder, list and retrieve, but not write.
  WriteText(script,
            "import sys\n"
            "from pyftpdlib.authorizers import DummyAuthorizer\n"
            "from pyftpdlib.handlers import FTPHandler\n"
            "from pyftpdlib.servers import FTPServer\n"
            "port, root, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]\n"
            "auth = DummyAuthorizer()\n"
            "auth.add_user(user, password, root, perm='elr')\n"
            "auth.add_anonymous(root)\n"
            "FTPHandler.authorizer = auth\n"
            "FTPHandler.use_gmt_times = False\n"
            "FTPHandler.banner = 'tessaly test ftp'\n"
            "server = FTPServer(('127.0.0.1', port), FTPHandler)\n"
            "server.max_cons = 256\n"
            "server.serve_forever()\n");
  Start([&](uint16_t port) {
    return std::vector<std::string>{"/usr/bin/python3", script, std::to_string(port), root, user, password};
  }, 10000);
}

// port_ stays 0 when bind or listen fails, which is how a caller learns that the given port is
// taken.
ScriptedServer::ScriptedServer(Script script, uint16_t port) : script_(std::move(script)) {
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in sa = Loopback(port);
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 && listen(listenFd_, 64) == 0) {
    socklen_t len = sizeof sa;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&sa), &len);
    port_ = ntohs(sa.sin_port);
  }
  acceptor_ = std::thread([this]() { AcceptLoop(); });
}

// The order matters: once the acceptor is joined, no connection can be added. Shutting the sockets
// down then wakes scripts blocked in recv, so the joins can finish, and descriptors are closed
// only after no script can use them.
ScriptedServer::~ScriptedServer() {
  stopping_ = true;
  shutdown(listenFd_, SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
  close(listenFd_);
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (int fd : fds_) shutdown(fd, SHUT_RDWR);
    workers.swap(workers_);
  }
  for (auto& t : workers) t.join();
  for (int fd : fds_) close(fd);
}

void ScriptedServer::AcceptLoop() {
  while (!stopping_) {
    pollfd p{listenFd_, POLLIN, 0};
    // The 50 ms timeout lets the loop notice stopping_ even when no client comes.
    if (poll(&p, 1, 50) <= 0) continue;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    std::lock_guard<std::mutex> lock(mutex_);
    fds_.push_back(fd);
    workers_.emplace_back([this, fd]() {
      script_(fd);
      // Ends the connection for the peer but leaves the descriptor open. It is still listed in
      // fds_, and closing it here would let its number be reused while the destructor relies on
      // it.
      shutdown(fd, SHUT_RDWR);
    });
  }
}

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that would
    // end the process. A send may take only part of the bytes; the loop continues with the rest.
    ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads single bytes so that nothing after the blank line is consumed; a request body stays in the
// socket for the script.
std::string ReadHttpRequest(int fd) {
  std::string text;
  char c;
  while (text.find("\r\n\r\n") == std::string::npos) {
    if (recv(fd, &c, 1, 0) != 1) return {};
    text += c;
  }
  return text;
}

std::string ReadLine(int fd) {
  std::string text;
  char c;
  // The size test comes first because size() - 2 would wrap round on shorter text.
  while (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) {
    if (recv(fd, &c, 1, 0) != 1) return {};
    text += c;
  }
  return text.substr(0, text.size() - 2);
}

std::string BigFile(uint64_t size) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "tessaly-download-data";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::string path = (folder / ("big-" + std::to_string(size) + ".bin")).string();
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) == size) return path;
  // The pid keeps processes that make the same file at once from writing into each other's copy.
  const std::string temp = path + "." + std::to_string(getpid());
  FILE* f = fopen(temp.c_str(), "wb");
  if (!f) return {};
  std::vector<uint64_t> block(1 << 17);
  // Seeded from the size alone, so a given size yields the same bytes in every run.
  uint64_t state = 0x9E3779B97F4A7C15ull ^ size;
  uint64_t left = size;
  while (left > 0) {
    for (uint64_t& w : block) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      w = state;
    }
    // The last block may be partial: 1,500,000 bytes are written as 1,048,576 and then 451,424.
    const size_t n = left < block.size() * 8 ? static_cast<size_t>(left) : block.size() * 8;
    fwrite(block.data(), 1, n, f);
    left -= n;
  }
  fclose(f);
  // Tests in other processes may be serving the file already, or have set
  // its time: once made, the file is never replaced by another copy (a new
  // file there would carry the time it was written).
  if (renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
    // A file of the right size means another process finished first, so this copy is dropped.
    // Otherwise the plain rename puts it in place, over a file of the wrong size if there is one.
    if (stat(path.c_str(), &st) == 0 && static_cast<uint64_t>(st.st_size) == size) {
      unlink(temp.c_str());
    } else {
      rename(temp.c_str(), path.c_str());
    }
  }
  return path;
}

// Feeds the file to zlib in 1 MiB blocks, carrying the running value along. An empty file also
// gives 0.
uint32_t FileCrc32(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return 0;
  std::vector<unsigned char> block(1 << 20);
  uLong crc = crc32(0L, Z_NULL, 0);
  size_t n;
  while ((n = fread(block.data(), 1, block.size(), f)) > 0) crc = crc32(crc, block.data(), static_cast<uInt>(n));
  fclose(f);
  return static_cast<uint32_t>(crc);
}

}  // namespace localservers
