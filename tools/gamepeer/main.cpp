// gamepeer [script file]: listens on 127.0.0.1 and a free port, prints
// "port <n>" on standard output, plays the script (standard input when no
// file is named) and ends when it is done.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/gamepeer/GamePeer.h"

int main(int argc, char** argv) {
  std::stringstream script;
  if (argc > 1) {
    std::ifstream file(argv[1]);
    if (!file) {
      std::fprintf(stderr, "cannot read %s\n", argv[1]);
      return 2;
    }
    script << file.rdbuf();
  } else {
    script << std::cin.rdbuf();
  }
  gamepeer::GamePeer peer;
  if (!peer.Start()) {
    std::fprintf(stderr, "cannot listen\n");
    return 1;
  }
  std::printf("port %u\n", peer.port());
  std::fflush(stdout);
  std::string error;
  if (!peer.RunScript(script.str(), &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  return 0;
}
