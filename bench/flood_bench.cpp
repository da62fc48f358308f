// A hostile server's floods against the running game stage on sample map 1,
// over a real loopback connection, each burst in one write: 20,000 monsters,
// then 2,000 whispers each from a new sender; then whispers from 100,000
// senders in bursts of 2,000. A frame is the stage's update and draw, as the
// game runs them. Printed: each burst's longest frame beside the same
// client's quiet frame just before it (the goal is a frame near the 50 ms
// that the frame scheduler logs as slow), and the resident size as the
// senders grow (the goal: flat once the client's bounds are reached).
// Frames are timed on the main thread's processor clock (the network
// threads' work and other programs' are left out); the wall time is
// printed beside it.
// bench-links: client_app tools_gamepeer
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/GameFrames.h"
#include "bench/SampleRun.h"
#include "client/src/app/GameApp.h"
#include "client/src/app/GameStage.h"
#include "client/src/app/StageTransition.h"
#include "client/src/data/MonBase.h"
#include "client/src/data/StateList.h"
#include "client/src/map/EffectStateTables.h"
#include "client/src/map/MapList.h"
#include "client/src/map/MapObjPool.h"
#include "client/src/map/map.h"
#include "client/src/map/tilepak.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/ServerList.h"
#include "client/src/net/protocol.h"
#include "client/src/player/Character.h"
#include "client/src/player/ItemTemplate.h"
#include "client/src/render/Bitmap16.h"
#include "client/src/render/Font.h"
#include "client/src/ui/ScriptState.h"
#include "client/src/ui/interface.h"
#include "client/src/windows/social/PrivateChatWindow.h"
#include "client/src/windows/hud/MainMenu.h"
#include "tools/gamepeer/CharacterMessages.h"
#include "tools/gamepeer/ChatMessages.h"
#include "tools/gamepeer/CreatureMessages.h"
#include "tools/gamepeer/GamePeer.h"

namespace {

namespace gp = gamepeer;
using Bytes = std::vector<uint8_t>;

constexpr int kW = 800, kH = 600;
constexpr uint32_t kHeroId = 7;
constexpr uint16_t kKey = 0x2A2A;

gp::GamePeer g_peer;
int32_t g_marks = 0;

double ThreadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}
double WallMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}
long ResidentMb() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * sysconf(_SC_PAGESIZE) / (1024 * 1024);
}

struct Times {
  double cpu = 0, wall = 0;
  int frames = 0;
  void Take(const Times& t) { cpu = std::max(cpu, t.cpu), wall = std::max(wall, t.wall), frames += t.frames; }
};

// One frame as the game runs it: the stage's update, then its draw.
Times Frame() {
  const double c = ThreadMs(), w = WallMs();
  GameStage::Update();
  GameStage::Draw();
  return {ThreadMs() - c, WallMs() - w, 1};
}

// The marked 64/106 that ends a burst: the client has taken everything
// before it once the HUD value reads the mark.
Bytes Mark(int32_t* mark) {
  *mark = 0x5B000000 + ++g_marks;
  Bytes body(4);
  PutU32(body.data(), static_cast<uint32_t>(*mark));
  return gp::BuildFrame(64, 106, body, kKey);
}

// Frames until the client has taken everything sent so far; the longest of them.
bool FramesUntilMarked(int32_t mark, Times* out) {
  const double end = WallMs() + 600000;
  while (g_character->hudValue != mark) {
    if (WallMs() > end) return false;
    out->Take(Frame());
    usleep(1000);
  }
  return true;
}

// The frames in one write, with the mark after them.
bool Burst(uint8_t main, uint8_t sub, const std::vector<Bytes>& bodies, Times* out) {
  Bytes bytes;
  for (const Bytes& b : bodies) {
    const Bytes f = gp::BuildFrame(main, sub, b, kKey);
    bytes.insert(bytes.end(), f.begin(), f.end());
  }
  int32_t mark = 0;
  const Bytes m = Mark(&mark);
  bytes.insert(bytes.end(), m.begin(), m.end());
  return g_peer.SendRaw(bytes) && FramesUntilMarked(mark, out);
}

bool Deliver(uint8_t main, uint8_t sub, const Bytes& body) {
  Times t;
  return Burst(main, sub, {body}, &t);
}

// The longest of n frames with nothing arriving.
Times Quiet(int n) {
  Times t;
  for (int i = 0; i < n; ++i) t.Take(Frame());
  return t;
}

std::vector<Bytes> Whispers(int firstSender, int n) {
  std::vector<Bytes> out;
  for (int i = 0; i < n; ++i) {
    gp::ChatLine l;
    l.channel = 3, l.senderId = static_cast<uint32_t>(firstSender + i), l.senderName = "P" + std::to_string(firstSender + i);
    l.addresseeId = kHeroId, l.addresseeName = "勇者", l.text = "hi";
    out.push_back(gp::ChatLineBody(l));
  }
  return out;
}

bool MakeScene(const char* argv0, std::string* dir) {
  char path[64];
  if (!MakeSampleRun(argv0, "flood_bench", kW, kH, path)) return false;
  *dir = path;
  AddGameSearchPaths();
  LoadTilePacks("Tile\\TileInfo.lst");
  ReloadMapList();
  MapObjPool::Instance();
  new ScriptStateManager();
  g_backBuffer = g_defaultBackBuffer = CreateBitmap16(kW, kH, 0);
  if (!LoadInterface("Data\\Interface.IFP")) return false;
  SetGlobalFonts(LoadFont("small.fnt"), LoadFont("smallb.fnt"), LoadFont("middle.fnt"), LoadFont("BigFont.fnt"));
  g_itemTemplates = ItemTemplateTable::Load("data\\ItemClient.txt");
  g_monBase = MonBase::Load("data\\monster\\Mon.clt");
  g_stateClientTable = new StateClientTable();
  g_stateClientTable->Load("data\\Effect\\StateClient.txt");

  if (!g_peer.Start() || !g_peer.StartUdp()) return false;
  std::ofstream("Servers.cfg") << "[Parent]\nCount=1\nParent0=one\n[AreaOne]\nLineCount=1\nArea=1\nParent=0\n"
                                  "gametitle=one\nName0=line\nIP0=127.0.0.1\nPort0="
                               << g_peer.udpPort() - 1 << "\n";
  g_serverList = ServerList::Load("Servers.cfg", "AreaOne");
  if (!g_serverList) return false;
  g_serverList->SelectLineByIndex(0);
  if (!INetClientMgr::init(kProtocolConstant, nullptr)) return false;
  g_tcpClient = INetClientMgr::getInstance().createTCPClient();
  g_udpClient = INetClientMgr::getInstance().createUDPClient();
  if (g_tcpClient->connect("127.0.0.1", g_peer.port()) != 0 || !g_peer.WaitConnected(3000)) return false;
  g_peer.SetKey(kKey);
  g_tcpClient->setKey(kKey);

  Character::Create();
  g_character->id = kHeroId;
  if (!GameStage::Init(0)) return false;
  gp::BaseRecord r;
  r.characterId = kHeroId, r.name = "勇者", r.level = 12;
  gp::MapChange m;
  m.mapIndex = 1, m.x = 1200, m.y = 900;
  if (!Deliver(64, 6, gp::BaseRecordBody(r)) || !Deliver(64, 18, gp::MapChangeBody(m))) return false;
  if (!GameStage::CurrentMap() || !PassMapSplash()) return false;
  g_character->hero = Map::CreatePlayer(GameStage::CurrentMap(), kHeroId, 1);
  return g_character->hero != nullptr;
}

void Report(const char* what, const Times& quiet, const Times& burst) {
  std::printf("%s: %d frames, longest %.1f ms (wall %.1f ms); quiet frame before it %.1f ms (wall %.1f ms)\n", what,
              burst.frames, burst.cpu, burst.wall, quiet.cpu, quiet.wall);
  std::printf("result: %s, longest frame (quiet %.1f ms)\t%.1f ms, %.1fx quiet\tnear 50 ms\n", what, quiet.cpu,
              burst.cpu, quiet.cpu > 0 ? burst.cpu / quiet.cpu : 0);
}

}  // namespace

int main(int argc, char** argv) {
  (void)argc;
  std::string dir;
  if (!MakeScene(argv[0], &dir)) {
    std::fprintf(stderr, "flood_bench: the game stage did not enter map 1\n");
    return 1;
  }
  Quiet(50);  // the loaders and the forms' fading settle

  std::vector<Bytes> monsters;
  for (uint32_t i = 0; i < 20000; ++i) {
    gp::MonsterRecord m;
    m.id = 200000 + i, m.typeId = 3, m.x = static_cast<uint16_t>(900 + i % 600), m.y = static_cast<uint16_t>(600 + i / 600 * 18);
    monsters.push_back(gp::MonsterBody(m));
  }
  Times quiet = Quiet(20), burst;
  if (!Burst(67, 0, monsters, &burst)) return 1;
  Report("20,000 monsters in one write", quiet, burst);

  quiet = Quiet(20), burst = Times();
  if (!Burst(68, 2, Whispers(100000, 2000), &burst)) return 1;
  Report("2,000 whispers from new senders in one write", quiet, burst);

  // Whispers from ever new senders, 2,000 to a write, up to 100,000 senders.
  const long start = ResidentMb();
  long at20k = 0, at100k = 0;
  Times all;
  std::printf("resident size: %ld MB with 2,000 senders", start);
  for (int sent = 2000; sent < 100000; sent += 2000) {
    if (!Burst(68, 2, Whispers(100000 + sent, 2000), &all)) return 1;
    const int senders = sent + 2000;
    const long mb = ResidentMb();
    if (senders == 20000) at20k = mb;
    if (senders == 100000) at100k = mb;
    if (senders % 10000 == 0) std::printf(", %ld MB with %d", mb, senders);
    std::fflush(stdout);
  }
  std::printf("\n");
  PrivateChatWindow* w = PrivateChatWindow::Instance();
  std::printf("conversations kept: %zu; longest frame over the 49 bursts %.1f ms (wall %.1f ms)\n",
              w ? w->conversations.size() : 0, all.cpu, all.wall);
  std::printf("result: resident size after 100,000 whisper senders / after 20,000 (%ld MB)\t%.2fx\tabout 1x\n", at100k,
              at20k > 0 ? static_cast<double>(at100k) / at20k : 0);
  quiet = Quiet(20);
  std::printf("quiet frame after the floods: %.1f ms (wall %.1f ms)\n", quiet.cpu, quiet.wall);
  std::filesystem::remove_all(dir);
  std::fflush(stdout);
  // The stage and the connection are left to the process's end: the
  // measurements are done.
  std::_Exit(0);
}
