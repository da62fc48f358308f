#include "tests/support/Xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace testsupport {

Xvfb::Xvfb() {
  for (int n = 90 + getpid() % 200; n < 400 && pid_ < 0; ++n) {
    std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    struct stat st {};
    if (stat(lock.c_str(), &st) == 0 || stat(socket.c_str(), &st) == 0) continue;
    std::string display = ":" + std::to_string(n);
    pid_t pid = fork();
    if (pid == 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 1);
      dup2(null, 2);
      execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr);
      _exit(127);
    }
    // Ready when its socket appears; a display taken meanwhile makes it exit.
    for (int i = 0; i < 500; ++i) {
      if (stat(socket.c_str(), &st) == 0) {
        pid_ = pid;
        display_ = display;
        break;
      }
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) break;
      usleep(10000);
    }
    if (pid_ < 0 && kill(pid, SIGTERM) == 0) waitpid(pid, nullptr, 0);
  }
}

Xvfb::~Xvfb() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

std::vector<uint8_t> ScreenshotRgb(const std::string& display, const std::string& folder) {
  std::string file = folder + "/root.rgb";
  std::string line = "DISPLAY=" + display + " import -window root -depth 8 rgb:" + file + " >/dev/null 2>&1";
  if (std::system(line.c_str()) != 0) return {};
  std::ifstream in(file, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
