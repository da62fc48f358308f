// The client's model of "Servers.cfg": web addresses, area groups, areas and
// their lines; the ping worker measures the current area's lines over UDP
// and the web worker fetches their loads.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class xnThread;
struct ServerArea;

struct ServerLine {
  char ip[16] = {};
  uint16_t port = 0;
  int32_t id = 0;
  int position = 0;
  char name[64] = {};
  std::atomic<int32_t> roundTrip{0};  // ms; -1 when the last ping went unanswered
  std::atomic<int32_t> pingLoad{-1};
  std::atomic<int32_t> webLoad{-1};
  uint32_t created = 0;
  ServerArea* area = nullptr;

  int32_t GetLoad() const;
  // The load's text with its colour code, in a 50-byte buffer.
  void GetLoadText(char out[50]) const;
  bool SendProbe(uint32_t cycle) const;
};

struct ServerArea {
  using Callback = void (*)(void* user, int number);

  int groupIndex = -1;
  char groupName[64] = {};
  char section[64] = {};
  int lineCount = 0;  // ordinary lines; war lines follow them
  std::vector<ServerLine*> lines;
  int areaNumber = 0;
  char pingUrl[264] = {};
  std::vector<std::pair<int, int>> webLoads;  // {line id, load}
  char gameTitle[51] = {};
  bool cannotJoin = false;
  std::string cannotJoinText;
  Callback callback = nullptr;
  void* callbackUser = nullptr;
  int callbackNumber = 0;

  ~ServerArea();
  ServerLine* GetLine(int index) const;
  ServerLine* FindLineById(int id) const;
  void SetCallback(Callback function, void* user, int number);
  int GetAreaNumber() const { return areaNumber; }
  void RunCallback();
};

class ServerList {
 public:
  static constexpr uint32_t kMsgPing = 3024;
  static constexpr uint32_t kMsgWebPing = 3025;

  // Reads the file; the area whose section name equals areaSection becomes current.
  static ServerList* Load(const char* file, const char* areaSection);
  static void Free(ServerList* list);

  void StartWorkers();
  void SuspendWorkers();
  void RequestPing(bool force);

  ServerArea* currentArea() const { return current_; }
  const std::vector<ServerArea*>& areas() const { return areas_; }
  ServerLine* selectedLine() const { return selected_; }
  ServerLine* FindLineById(int id) const;
  void SelectLineByIndex(int index);
  void SetCurrentArea(ServerArea* area) { current_ = area; }
  int SelectLineById(int id);
  ServerLine* FindLineByIp(const char* ip) const;

  const char* modifyPswUrl() const { return modifyPswUrl_; }
  const char* officialUrl() const { return officialUrl_; }
  const char* accountManageUrl() const { return accountManageUrl_; }

  // One ping cycle of the current area (the ping worker's job).
  void PingLines();
  // The web loads of the current area from the load query (the web worker's job).
  void WebPing();
  // Reads the web loads of the area from ".//webping.ini" or from the load query.
  void ReadWebPing(ServerArea* area, bool fromFile);

  static uint32_t cycle();

 private:
  ServerList() = default;
  ~ServerList();
  static bool OnWorkerMessage(void* self, const struct xnMessage& m);

  ServerArea* current_ = nullptr;
  int currentGroup_ = -1;
  ServerLine* selected_ = nullptr;
  char modifyPswUrl_[1024] = {};
  char officialUrl_[1024] = {};
  char accountManageUrl_[1024] = {};
  std::vector<ServerArea*> areas_;
  xnThread* pingWorker_ = nullptr;
  xnThread* webWorker_ = nullptr;
  uint32_t nextCycle_ = 0;
  std::vector<ServerLine*> pending_;
  // Set when the list is freed: the ping worker stops polling for answers
  // at its next poll (10 ms at most) instead of after up to 999 of them.
  std::atomic<bool> stopping_{false};
};

extern ServerList* g_serverList;
