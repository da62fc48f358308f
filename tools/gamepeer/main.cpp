// gamepeer [script file]: listens on 127.0.0.1 and a free port, prints
// "port <n>" on standard output, plays the script (standard input when no
// file is named) and ends when it is done.
// gamepeer --world [port ...]: serves the sample world (the account "demo"
// with password "demo1234" and its characters, and "card" with "card1234"
// behind the sample matrix card) on one line a port until it is stopped.
// The lines share one book of the hero: he takes his sheet along when he
// changes lines.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "tools/gamepeer/GamePeer.h"
#include "tools/gamepeer/LoginMessages.h"

namespace {
volatile bool g_stop = false;
void OnSignal(int) { g_stop = true; }

int RunWorld(const std::vector<uint16_t>& ports) {
  // One peer a line, each filing into the first line's book.
  std::vector<std::unique_ptr<gamepeer::GamePeer>> peers;
  for (uint16_t port : ports) {
    peers.push_back(std::make_unique<gamepeer::GamePeer>());
    gamepeer::GamePeer& peer = *peers.back();
    peer.ShareBook(&peers.front()->book());
    if (!peer.Start(port)) {
      std::fprintf(stderr, "cannot listen on port %u\n", port);
      return 1;
    }
    // The line list's probe goes to the line's port + 1 over UDP; the answer
    // carries the line's load (1 "正常" on odd ports, 0 "空闲" on even ones, so
    // the sample's two lines differ).
    peer.SetLineLoad(peer.port() % 2);
    if (!peer.StartUdp(static_cast<uint16_t>(peer.port() + 1)))
      std::fprintf(stderr, "no line probe: UDP port %u is taken\n", peer.port() + 1);
    std::printf("port %u\n", peer.port());
  }
  std::fflush(stdout);
  // What the lines are asked goes out line by line, also into a log file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);
  std::vector<std::unique_ptr<gamepeer::WorldPeer>> worlds;
  for (auto& peer : peers) {
    worlds.push_back(std::make_unique<gamepeer::WorldPeer>(peer.get()));
    for (const gamepeer::WorldPeer::Account& a : gamepeer::SampleAccounts()) worlds.back()->AddAccount(a);
    worlds.back()->PlayAnnouncements();
  }
  std::vector<std::thread> lines;
  for (size_t i = 1; i < worlds.size(); ++i) lines.emplace_back([&, i] { worlds[i]->Run(&g_stop); });
  worlds.front()->Run(&g_stop);
  for (std::thread& t : lines) t.join();
  for (auto& peer : peers) peer->Stop();
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--world") == 0) {
    std::vector<uint16_t> ports;
    for (int i = 2; i < argc; ++i) ports.push_back(static_cast<uint16_t>(std::atoi(argv[i])));
    if (ports.empty()) ports.push_back(0);
    return RunWorld(ports);
  }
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
