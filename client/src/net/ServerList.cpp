/*
 * Builds the server list from an INI file and measures the load of the current area's lines in two
 * ways: UDP probes to each line and a web query for the whole area. Load creates the areas, their
 * lines and two workers; StartWorkers resumes the workers, and RequestPing posts one message to
 * each. Results are written into the lines, where GetLoad prefers the probe's figure, and a
 * finished measurement runs the area's callback. The list owns the areas and each area owns its
 * lines.
 */
#include "client/src/net/ServerList.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/src/core/IniFile.h"
#include "client/src/core/xnThread.h"
#include "client/src/net/HttpQuery.h"
#include "client/src/net/INetClientMgr.h"
#include "client/src/net/MainCmd.h"
#include "client/src/net/protocol.h"
#include "platform/sys/clock.h"

ServerList* g_serverList = nullptr;

namespace {

// Number of the current ping round. Each probe carries it and a reply must return it, so a late
// answer to an earlier round is not counted. It is shared by all lists and runs on when one is
// replaced.
std::atomic<uint32_t> g_cycle{0};
constexpr int kLineLimit = 1024;  // lines per area read from the file

void CopyText(char* out, size_t size, const char* text) {
  std::snprintf(out, size, "%s", text ? text : "");
}

int ToInt(const char* text) { return text ? std::atoi(text) : 0; }

}  // namespace

// ---- ServerLine ----

int32_t ServerLine::GetLoad() const {
  // A silent line has pingLoad -1 and falls back to the web figure: -1 with a webLoad of 3 gives
  // 3, while a probe result of 0 wins over it.
  int32_t p = pingLoad.load();
  return p >= 0 ? p : webLoad.load();
}

void ServerLine::GetLoadText(char out[50]) const {
  // The bands are: below 0 not open, 0 idle, 1 normal, 2 to 5 crowded, 6 to 9 full, 10 and above
  // overloaded.
  int32_t v = GetLoad();
  const char* text;
  if (v < 0)
    text = "\x01(100,100,100)(未开放)";
  else if (v == 0)
    text = "\x01(60,255,0)(空闲)";
  else if (v == 1)
    text = "\x01(255,216,0)(正常)";
  else if (v <= 5)
    text = "\x01(255,168,0)(拥挤)";
  else if (v <= 9)
    text = "\x01(255,0,0)(爆满)";
  else
    text = "\x01(130,0,0)(超负荷)";
  std::snprintf(out, 50, "%s", text);
}

bool ServerLine::SendProbe(uint32_t cycle) const {
  if (!g_udpClient || ip[0] == '\0') return false;
  uint8_t frame[kSendBufferSize] = {};
  WriteFrameHeader(frame, 17, static_cast<uint8_t>(MainCmd::Login), kSubLatency);
  uint8_t* body = frame + kFrameHeaderSize;
  // Body layout: bytes 0 to 3 the send time, byte 4 left zero for the load the reply brings, 5 to
  // 8 the line id, 9 to 12 the round number. PingLines reads the reply at the same offsets, so
  // both must change together.
  PutU32(body, plat::TimeGetTime());
  PutU32(body + 5, static_cast<uint32_t>(id));
  PutU32(body + 9, cycle);
  PeerInfo peer;
  CopyText(peer.ip, sizeof peer.ip, ip);
  // Probes go to the port after the line's own, such as 7001 for a line on 7000; PingLines expects
  // the reply from that same port.
  peer.port = static_cast<uint16_t>(port + 1);
  return g_udpClient->sendPacket(peer, frame, true);
}

// ---- ServerArea ----

ServerArea::~ServerArea() {
  for (ServerLine* l : lines) delete l;
}

ServerLine* ServerArea::GetLine(int index) const {
  // lines holds the ordinary lines first and the war lines after them, but lineCount counts only
  // the ordinary ones, so a war line cannot be reached by index.
  if (index < 0 || index >= lineCount || index >= static_cast<int>(lines.size())) return nullptr;
  return lines[index];
}

ServerLine* ServerArea::FindLineById(int id) const {
  // The search covers war lines too; if two lines share an id, the first one is returned.
  for (ServerLine* l : lines)
    if (l->id == id) return l;
  return nullptr;
}

void ServerArea::SetCallback(Callback function, void* user, int number) {
  callback = function;
  callbackUser = user;
  callbackNumber = number;
}

void ServerArea::RunCallback() {
  // Runs on the thread that finished the measurement, which is a worker for posted pings, so the
  // function must not assume the caller's thread.
  if (callback) callback(callbackUser, callbackNumber);
}

// ---- ServerList ----

uint32_t ServerList::cycle() { return g_cycle.load(); }

ServerList* ServerList::Load(const char* file, const char* wanted) {
  auto* list = new ServerList();
  IniFile* ini = IniFile::Open(file);
  // An unreadable file gives an empty list without workers, not null, which is why the other
  // methods test the worker pointers.
  if (!ini) return list;
  list->pingWorker_ = xnThread::Create(&ServerList::OnWorkerMessage, list);
  list->webWorker_ = xnThread::Create(&ServerList::OnWorkerMessage, list);

  std::string pingUrl = "about:blank";
  // PingURL is fetched ahead of the loop because every area copies it, even one whose section
  // stands before Main.
  if (IniFile::SelectSectionByName(ini, "Main")) pingUrl = IniFile::GetValue(ini, "PingURL", "about:blank");

  std::vector<std::string> groups;
  // Sections are handled in file order, so group names reach only the areas that follow the Parent
  // section.
  for (int s = 0; s < ini->sectionCount; ++s) {
    if (!IniFile::SelectSection(ini, s)) continue;
    const char* name = ini->sectionName ? ini->sectionName : "";
    if (std::strcmp(name, "Main") == 0) {
      CopyText(list->modifyPswUrl_, sizeof list->modifyPswUrl_, IniFile::GetValue(ini, "ModifyPswURL", "about:blank"));
      CopyText(list->officialUrl_, sizeof list->officialUrl_, IniFile::GetValue(ini, "OfficalURL", "about:blank"));
      CopyText(list->accountManageUrl_, sizeof list->accountManageUrl_,
               IniFile::GetValue(ini, "AccountManageURL", "about:blank"));
      continue;
    }
    if (std::strcmp(name, "Parent") == 0) {
      int count = ToInt(IniFile::GetValue(ini, "Count", "0"));
      for (int i = 0; i < count && i < kLineLimit; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "Parent%d", i);
        char group[64];
        CopyText(group, sizeof group, IniFile::GetValue(ini, key, "0"));
        groups.emplace_back(group);
      }
      continue;
    }
    auto* area = new ServerArea();
    CopyText(area->section, sizeof area->section, name);
    int lineCount = ToInt(IniFile::GetValue(ini, "LineCount", "0"));
    int warCount = ToInt(IniFile::GetValue(ini, "WarLineCount", "0"));
    // Counts come from a file: a negative or absurd count gives no lines.
    if (lineCount < 0 || lineCount > kLineLimit) lineCount = 0;
    if (warCount < 0 || warCount > kLineLimit) warCount = 0;
    area->lineCount = lineCount;
    area->cannotJoin = ToInt(IniFile::GetValue(ini, "CannotJoin", "0")) != 0;
    area->cannotJoinText = IniFile::GetValue(ini, "CannotJoinText", "");
    CopyText(area->pingUrl, sizeof area->pingUrl, pingUrl.c_str());
    area->areaNumber = ToInt(IniFile::GetValue(ini, "Area", "0"));
    CopyText(area->gameTitle, sizeof area->gameTitle, IniFile::GetValue(ini, "gametitle", ""));
    area->groupIndex = ToInt(IniFile::GetValue(ini, "Parent", "-1"));
    if (area->groupIndex >= 0 && area->groupIndex < static_cast<int>(groups.size()))
      CopyText(area->groupName, sizeof area->groupName, groups[area->groupIndex].c_str());
    if (wanted && std::strcmp(name, wanted) == 0) {
      list->current_ = area;
      list->currentGroup_ = area->groupIndex;
    }
    // Ordinary and war lines share one numbering: with LineCount 3 and WarLineCount 2, keys 0 to 2
    // are ordinary lines and 3 and 4 are war lines.
    for (int k = 0; k < lineCount + warCount; ++k) {
      char key[32];
      auto* line = new ServerLine();
      std::snprintf(key, sizeof key, "Port%d", k);
      line->port = static_cast<uint16_t>(ToInt(IniFile::GetValue(ini, key, "0")));
      std::snprintf(key, sizeof key, "IP%d", k);
      CopyText(line->ip, sizeof line->ip, IniFile::GetValue(ini, key, ""));
      std::snprintf(key, sizeof key, "Name%d", k);
      CopyText(line->name, sizeof line->name, IniFile::GetValue(ini, key, ""));
      line->id = k;
      line->position = k;
      std::snprintf(key, sizeof key, "ID%d", k);
      int id = ToInt(IniFile::GetValue(ini, key, "-1"));
      // The id stays the line's index unless the file gives one of 0 or more; position keeps the
      // index either way.
      if (id >= 0) line->id = id;
      line->created = plat::TimeGetTime();
      line->area = area;
      area->lines.push_back(line);
    }
    // The local file gives the lines a load figure before any web answer has come in.
    list->ReadWebPing(area, true);
    list->areas_.push_back(area);
  }
  IniFile::Close(ini);
  return list;
}

ServerList::~ServerList() {
  // The flag goes first so that a running PingLines stops waiting. The workers go before the
  // areas, as they read and write the lines.
  stopping_ = true;
  if (pingWorker_) xnThread::Destroy(pingWorker_);
  if (webWorker_) xnThread::Destroy(webWorker_);
  for (ServerArea* a : areas_) delete a;
}

void ServerList::Free(ServerList* list) { delete list; }

bool ServerList::OnWorkerMessage(void* self, const xnMessage& m) {
  auto* list = static_cast<ServerList*>(self);
  // RequestPing posts each message to its own worker, so a slow web query does not hold up the
  // probes.
  if (m.message == kMsgPing) list->PingLines();
  if (m.message == kMsgWebPing) list->WebPing();
  return true;
}

void ServerList::StartWorkers() {
  // A list whose file could not be opened has no workers, and the wait below would dereference
  // null.
  if (!pingWorker_ || !webWorker_) return;
  pingWorker_->Resume();
  webWorker_->Resume();
  while (pingWorker_->state() != xnThread::kRunning || webWorker_->state() != xnThread::kRunning) plat::Sleep(1);
  // Makes the first unforced RequestPing due at once.
  nextCycle_ = plat::TimeGetTime();
}

void ServerList::SuspendWorkers() {
  if (pingWorker_) pingWorker_->Suspend();
  if (webWorker_) webWorker_->Suspend();
}

void ServerList::RequestPing(bool force) {
  uint32_t now = plat::TimeGetTime();
  // The signed difference also works across a clock wrap: with now 1000 and nextCycle_ 1500 it is
  // -500, so the request is too early and dropped.
  if (!force && static_cast<int32_t>(now - nextCycle_) < 0) return;
  if (pingWorker_) pingWorker_->PostMessage(kMsgPing, 0, 0);
  if (webWorker_) webWorker_->PostMessage(kMsgWebPing, 0, 0);
  // The next unforced request is due after 5000 to 5999 ms. A forced one leaves the schedule as it
  // was.
  if (!force) nextCycle_ = now + 5000 + static_cast<uint32_t>(std::rand() % 1000);
}

ServerLine* ServerList::FindLineById(int id) const {
  if (id < 0 || !current_) return nullptr;
  return current_->FindLineById(id);
}

void ServerList::SelectLineByIndex(int index) {
  if (index < 0) return;
  // An index past the ordinary lines clears the selection, since GetLine returns null, while a
  // negative index leaves it alone.
  selected_ = current_ ? current_->GetLine(index) : nullptr;
}

int ServerList::SelectLineById(int id) {
  if (id < 0) return 0;
  if (!current_) {
    selected_ = nullptr;
    return 0;
  }
  for (size_t i = 0; i < current_->lines.size(); ++i) {
    if (current_->lines[i]->id == id) {
      selected_ = current_->lines[i];
      return static_cast<int>(i);
    }
  }
  selected_ = nullptr;
  // An unknown id clears the selection and returns the line count, one past the last index. A
  // negative id returns 0 and keeps the selection.
  return static_cast<int>(current_->lines.size());
}

ServerLine* ServerList::FindLineByIp(const char* ip) const {
  if (!current_ || !ip) return nullptr;
  for (int i = 0; i < current_->lineCount && i < static_cast<int>(current_->lines.size()); ++i)
    if (std::strcmp(current_->lines[i]->ip, ip) == 0) return current_->lines[i];
  return nullptr;
}

void ServerList::PingLines() {
  if (stopping_.load()) return;
  ServerArea* area = current_;
  if (area) {
    uint32_t cycleNumber = g_cycle.load();
    int count = std::min(area->lineCount, static_cast<int>(area->lines.size()));
    for (int i = 0; i < count; ++i) {
      area->lines[i]->SendProbe(cycleNumber);
      // The line is entered even when SendProbe returned false, so it is marked as silent at the
      // end of the round.
      pending_.push_back(area->lines[i]);
    }
    int remaining = count;
    // Only empty polls sleep, so a round waits roughly ten seconds at most (999 times 10 ms) and
    // ends early once every line has answered.
    for (int polls = 0; polls < 999 && remaining > 0; ++polls) {
      uint8_t* record = g_udpClient ? g_udpClient->popPacket2() : nullptr;
      if (!record) {
        // Ten milliseconds between polls; the list being freed ends the wait
        // at the next poll.
        if (stopping_.load()) {
          // No callback into a login screen being torn down.
          pending_.clear();
          return;
        }
        plat::Sleep(10);
        continue;
      }
      const auto* peer = reinterpret_cast<const PeerInfo*>(record);
      const uint8_t* f = record + kUdpRecordFrameOffset;
      if (FrameMain(f) == static_cast<uint8_t>(MainCmd::Login) && FrameSub(f) == kSubLatency &&
          FrameLength(f) >= 13) {
        const uint8_t* body = FrameBody(f);
        int32_t id = static_cast<int32_t>(GetU32(body + 5));
        ServerLine* line = GetU32(body + 9) == cycleNumber ? area->FindLineById(id) : nullptr;
        // Only the line that was pinged, from its own address, may answer for it.
        auto it = line ? std::find(pending_.begin(), pending_.end(), line) : pending_.end();
        if (it != pending_.end() && std::strncmp(peer->ip, line->ip, sizeof peer->ip) == 0 &&
            peer->port == static_cast<uint16_t>(line->port + 1)) {
          // The reply returns the send time of this machine's own clock, so the two clocks need
          // not agree: sent at 5000 and received at 5042 gives 42 ms.
          line->roundTrip = static_cast<int32_t>(plat::TimeGetTime() - GetU32(body));
          line->pingLoad = body[4];
          // Once erased, the line is no longer found for a repeated reply, so remaining drops only
          // once per line.
          pending_.erase(it);
          --remaining;
        }
      }
      std::free(record);
    }
    for (ServerLine* l : pending_) {
      // Lines still pending gave no valid answer; -1 replaces the last round's figures and lets
      // GetLoad use the web load.
      l->roundTrip = -1;
      l->pingLoad = -1;
    }
    pending_.clear();
    // Late replies and anything else sent to the probes' ports are not kept.
    if (g_udpClient) g_udpClient->endPingRound();
    area->RunCallback();
  }
  ++g_cycle;
}

void ServerList::WebPing() {
  if (current_) ReadWebPing(current_, false);
}

void ServerList::ReadWebPing(ServerArea* area, bool fromFile) {
  area->webLoads.clear();
  std::string text;
  if (fromFile) {
    if (IniFile* ini = IniFile::Open(".//webping.ini")) {
      char key[16];
      std::snprintf(key, sizeof key, "%d", area->areaNumber);
      if (IniFile::SelectSectionByName(ini, "web_ping")) text = IniFile::GetValue(ini, key, "");
      if (text.size() > 30759) text.resize(30759);
      IniFile::Close(ini);
    }
  } else {
    char query[32];
    std::snprintf(query, sizeof query, "area=%d", area->areaNumber);
    char* reply = HttpQuery::Instance().Get(area->pingUrl, query);
    if (reply) text = reply;
    HttpQuery::Instance().Free(reply);
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    int first = 0, second = 0;
    // Line numbers in the text start at 1 and ids at 0: "1=0&2=5" gives id 0 the load 0 and id 1
    // the load 5. An item without two numbers is skipped.
    if (std::sscanf(item.c_str(), "%d=%d", &first, &second) == 2) area->webLoads.emplace_back(first - 1, second);
    start = end + 1;
  }
  for (int i = 0; i < area->lineCount && i < static_cast<int>(area->lines.size()); ++i) {
    ServerLine* line = area->lines[i];
    // The first entry for an id wins. A line without an entry keeps its earlier webLoad, so an
    // empty or failed reply changes no figure.
    for (const auto& entry : area->webLoads) {
      if (entry.first == line->id) {
        line->webLoad = entry.second;
        break;
      }
    }
  }
  area->RunCallback();
}
