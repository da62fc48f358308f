// gamepeer [script file]: listens on 127.0.0.1 and a free port, prints
// "port <n>" on standard output, plays the script (standard input when no
// file is named) and ends when it is done.
// gamepeer --world [port]: serves one line of the sample world (the account
// "demo" with password "demo1234" and its characters, and "card" with
// "card1234" behind the sample matrix card) until it is stopped.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/LoginMessages.h"

namespace {
volatile bool g_stop = false;
void OnSignal(int) { g_stop = true; }

int RunWorld(uint16_t port) {
  gamepeer::GamePeer peer;
  if (!peer.Start(port)) {
    std::fprintf(stderr, "cannot listen\n");
    return 1;
  }
  // The line list's probe goes to the line's port + 1 over UDP; the answer
  // carries the line's load (1 "正常" on odd ports, 0 "空闲" on even ones, so
  // the sample's two lines differ).
  peer.SetLineLoad(peer.port() % 2);
  if (!peer.StartUdp(static_cast<uint16_t>(peer.port() + 1)))
    std::fprintf(stderr, "no line probe: UDP port %u is taken\n", peer.port() + 1);
  std::printf("port %u\n", peer.port());
  std::fflush(stdout);
  // What the line is asked goes out line by line, also into a log file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  gamepeer::WorldPeer world(&peer);
  for (const gamepeer::WorldPeer::Account& a : gamepeer::SampleAccounts()) world.AddAccount(a);
  world.PlayAnnouncements();
  world.Run(&g_stop);
  peer.Stop();
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--world") == 0)
    return RunWorld(argc > 2 ? static_cast<uint16_t>(std::atoi(argv[2])) : 0);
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
