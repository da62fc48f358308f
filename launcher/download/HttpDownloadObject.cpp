/*
 * Sends an HTTP request to the download servers at once, one thread and one connection per
 * address, and keeps the connection whose 2xx reply header arrives first. OpenTransfer and
 * QueryRemoteInfo both go through Request, which runs RaceRequest and then reads the winning
 * header with ParseReply. The race state is held by shared_ptr, because losing threads and the
 * cleanup thread may outlive the request that started them. A winner hands its socket, header and
 * early body bytes to the object through AdoptWinner, and the requester attaches that socket after
 * the race is closed. A ranged GET is also checked against the first byte asked for before its
 * data is used.
 */
#include "launcher/download/HttpDownloadObject.h"

#include <atomic>
#include <functional>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "launcher/download/DownloadEvent.h"
#include "launcher/download/DownloadLog.h"
#include "launcher/download/DownloadModule.h"
#include "launcher/download/DownloadServer.h"
#include "launcher/download/DownloadTimings.h"

namespace {

// Cuts the text up to the next blank (the rest is trimmed); false when no
// blank with more text after it follows.
bool TakeWord(std::string_view& rest, std::string* word) {
  // With "Nov 1994 08:49:37 GMT" the word becomes "Nov" and rest becomes "1994 08:49:37 GMT". The
  // last word of a text yields false, so a caller needs something behind the last word it wants.
  size_t blank = rest.find(' ');
  if (blank == std::string_view::npos) return false;
  *word = std::string(rest.substr(0, blank));
  rest = Trim(rest.substr(blank + 1));
  return !rest.empty();
}

// ---------------------------------------------------------------------------
// The request race: one thread and one connection per server address; the
// first reply header with a status of 200..299 wins.

std::atomic<int> g_raceThreads{0};
constexpr int kMaxEntries = 1024;
// A reply header longer than this is no answer of a download server.
constexpr size_t kMaxReplyHeader = 16384;

struct ServerRace;

// One address in the race. The id, host and request text are copies made by the requester, so the
// racing thread can log and send without reading the download object.
struct ServerRaceEntry {
  CHttpDownloadObject* object = nullptr;
  int objectId = -1;
  std::string host;
  uint16_t port = 80;
  std::unique_ptr<CLogSocket> socket;
  // Set together with the socket under entriesLock; until then CancelEntry has nothing to cancel
  // and reports false.
  bool started = false;
  std::string request;
  // Index in ServerRace::entries, which FinishEntry clears.
  int slot = -1;
};

// Lock order is winnerLock first, then entriesLock, as the winning thread takes them. entriesLock
// guards the slots, each entry's socket pointer and the running count; winnerLock guards the
// decision and the hand-over to the download object.
struct ServerRace {
  ServerRaceEntry* entries[kMaxEntries] = {};
  int running = 0;
  // Fixed once the threads start: finished entries leave an empty slot instead of moving the
  // others.
  int total = 0;
  // Changed under winnerLock but read without it as an early way out, so a thread must look again
  // under the lock before it adopts.
  std::atomic<bool> closed{false};
  // Wakes the requester, either because an entry won or because the last one failed.
  plat::sock::Event done;
  std::mutex winnerLock;
  std::mutex entriesLock;
  char* firstBytes = nullptr;  // the requester's buffer, written only by the winner
  int* firstCount = nullptr;

  ~ServerRace() {
    for (ServerRaceEntry*& e : entries) {
      delete e;
      e = nullptr;
    }
  }

  bool Push(ServerRaceEntry* entry) {
    // A full table leaves ownership with the caller, which must delete the entry.
    if (total >= kMaxEntries) return false;
    entry->slot = total;
    entries[total++] = entry;
    ++running;
    return true;
  }

  // Frees the entry, so the calling thread must not use it or its host text afterwards.
  void FinishEntry(ServerRaceEntry* entry, bool won) {
    std::lock_guard<std::mutex> lock(entriesLock);
    entry->socket.reset();  // a winner's socket was handed over already
    entries[entry->slot] = nullptr;
    delete entry;
    // The last entry to fail wakes the requester, which waits without a time limit and would
    // otherwise hang when no server answers well.
    if (--running == 0 && !closed && !done.IsSet()) done.Set();
  }

  // Under entriesLock.
  bool CancelEntry(int i) {
    ServerRaceEntry* e = entries[i];
    // An empty slot belongs to a finished entry and needs no cancelling.
    if (!e) return true;
    if (!e->started) return false;
    // The socket is null here if the entry has won, since it was moved out under the same lock;
    // the adopted connection is therefore not cancelled.
    if (e->socket) e->socket->CancelBlockingCall();
    return true;
  }
};

// Runs one entry from connect to FinishEntry. Each way through sets endLine, and the download
// object is touched at one point alone, under winnerLock with the race still open.
void EntryMain(std::shared_ptr<ServerRace> race, ServerRaceEntry* e) {
  const uint32_t tid = plat::sock::CurrentThreadId();
  const int id = e->objectId;
  const char* host = e->host.c_str();
  {
    // Socket and started flag appear in one step for the cleanup thread, which reads both under
    // this lock.
    std::lock_guard<std::mutex> lock(race->entriesLock);
    e->socket = std::make_unique<CLogSocket>();
    e->socket->SetLogId(id);
    e->started = true;
  }
  DownloadLog(id, LOG_NORMAL, "线程：%4d  选择服务器[%s] 开始", tid, host);
  const char* endLine = nullptr;
  bool won = false;
  // A thread that gets going after the race is decided skips the connect, and one that connects
  // too late does not send.
  if (race->closed || !e->socket->Connect(e->host, e->port)) {
    endLine = "线程：%4d [%s] 结束 连接抛弃●＃●";
  } else if (race->closed || !e->socket->SendString(e->request)) {
    DownloadLog(id, LOG_ERROR, "线程：%4d  [%s] 多线程请求HTTP数据,发送数据失败 ", tid, host);
    endLine = "线程：%4d [%s] 结束 发送抛弃●＃●";
  } else {
    DownloadLog(id, LOG_DETAIL, "线程：%4d  [%s] 多线程请求HTTP数据，接收数据", tid, host);
    std::string reply;
    size_t headerEnd = std::string::npos;
    char piece[4096];
    for (;;) {
      if (race->closed) {
        endLine = "线程：%4d [%s] 结束 别人采纳自己被抛弃●＃●";
        break;
      }
      long n = e->socket->Receive(piece, sizeof piece, true);
      // Data that arrives after the decision is dropped like a failed receive.
      if (n <= 0 || race->closed) {
        DownloadLog(id, LOG_ERROR, "线程：%4d [%s] 多线程接受HTTP失败,接受数据为0 错误代码(%d)，退出接收。", tid, host, e->socket->LastError());
        endLine = "线程：%4d [%s] 结束 接受抛弃●＃●";
        break;
      }
      DownloadLog(id, LOG_NORMAL, "线程：%4d [%s] 多线程接受HTTP,接受数据为大小%d。", tid, host, static_cast<int>(n));
      // The blank line may straddle two pieces: look from just before the new piece.
      const size_t from = reply.size() >= 3 ? reply.size() - 3 : 0;
      reply.append(piece, static_cast<size_t>(n));
      headerEnd = reply.find("\r\n\r\n", from);
      const size_t headerSize = headerEnd == std::string::npos ? reply.size() : headerEnd + 4;
      // The limit counts header bytes, not body bytes that came along: a header ending at 16380 in
      // a reply of 19000 bytes passes, while 16385 bytes without a blank line do not.
      if (headerSize > kMaxReplyHeader) {
        DownloadLog(id, LOG_ERROR, "线程：%4d [%s] 多线程接受HTTP失败,响应头超过%d字节，退出接收。", tid, host,
                    static_cast<int>(kMaxReplyHeader));
        endLine = "线程：%4d [%s] 结束 接受抛弃●＃●";
        // Forgets a blank line found too late, so that the status check below is skipped.
        headerEnd = std::string::npos;
        break;
      }
      if (headerEnd != std::string::npos) break;
    }
    if (headerEnd != std::string::npos) {
      const std::string header = reply.substr(0, headerEnd + 4);
      const std::string statusLine = header.substr(0, header.find("\r\n"));
      const int status = ParseHttpStatus(statusLine);
      if (status < 200 || status > 299) {
        DownloadLog(id, LOG_ERROR, "线程：%4d [%s] 多线程接受HTTP失败，退出接收，HTTPCODE(%d)。", tid, host, status);
        endLine = "线程：%4d [%s] 结束 响应抛弃●＃●";
      } else {
        // Held from the check until done is set. Two good replies can't both be adopted, and the
        // requester, which takes the same lock, sees a complete hand-over or none.
        std::lock_guard<std::mutex> winner(race->winnerLock);
        if (!race->closed && !race->done.IsSet()) {
          // Body bytes that came in with the end of the header; they have left the connection and
          // would be lost if not passed on.
          const std::string body = reply.substr(headerEnd + 4);
          DownloadLog(id, LOG_NORMAL,
                      "线程：%4d [%s] 服务器响应数据：\n\n<<<++++++++++++响应数据++++++++++++\n%s\n<<<++++++++++++响应数据 END++++++++++++\n", tid,
                      host, MaskSecrets(header.substr(0, headerEnd)).c_str());
          std::unique_ptr<CLogSocket> socket;
          {
            // Moving the socket out under entriesLock keeps the cleanup thread from cancelling it
            // halfway.
            std::lock_guard<std::mutex> lock(race->entriesLock);
            socket = std::move(e->socket);
          }
          e->object->AdoptWinner(std::move(socket), header, e->host, e->port, body.data(), static_cast<int>(body.size()));
          race->closed = true;
          race->done.Set();
          won = true;
          endLine = "线程：%4d [%s] 结束 被采纳◎＿◎";
        } else {
          endLine = "线程：%4d [%s] 结束 别人采纳自己被抛弃●＃●";
        }
      }
    }
  }
  // Logged before FinishEntry, because host points into the entry that it deletes.
  DownloadLog(id, LOG_NORMAL, endLine, tid, host);
  int left;
  {
    std::lock_guard<std::mutex> lock(race->entriesLock);
    // This entry is still counted in running, hence the minus one; the figure is a snapshot for
    // the log.
    left = race->running - 1;
  }
  DownloadLog(id, LOG_NORMAL, "线程：%4d [%s] 剩余线程 %d 条", tid, host, left);
  race->FinishEntry(e, won);
}

// Started once the race is closed. It cancels the entries still at work, round after round, until
// the slots are empty; an entry that had no socket in one round is caught in a later one.
void CleanupMain(std::shared_ptr<ServerRace> race) {
  for (;;) {
    // Sleeps before taking the lock, so finishing entries can get at entriesLock between rounds.
    std::this_thread::sleep_for(std::chrono::milliseconds(Timings().raceCleanupMs));
    bool busy = false;
    std::lock_guard<std::mutex> lock(race->entriesLock);
    for (int i = 0; i < race->total; ++i) {
      if (!race->entries[i]) continue;
      if (!race->CancelEntry(i)) busy = true;
      busy = true;  // an entry still in its slot has not finished
    }
    if (!busy) break;
  }
}

void StartRaceThread(std::function<void()> body) {
  // Counted before the thread exists, so WaitForServerRaces can't see zero while one is about to
  // start.
  ++g_raceThreads;
  std::thread([body = std::move(body)]() {
    body();
    --g_raceThreads;
  }).detach();
}

}  // namespace

// Polls the count every 5 ms. With ms at 0 it simply tells whether no race thread is left.
bool WaitForServerRaces(uint32_t ms) {
  const uint32_t start = plat::sock::TickCount();
  while (g_raceThreads.load() > 0) {
    if (plat::sock::TickCount() - start >= ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// Finds the first occurrence of the name, ignoring case, and returns the trimmed text up to the
// line end. Callers include the colon in the name. A missing header, an empty value and a line
// without "\r\n" all give an empty string.
std::string GetHeaderValue(const std::string& text, std::string_view name) {
  const std::string lowerText = AsciiLower(text);
  const std::string lowerName = AsciiLower(name);
  size_t pos = lowerText.find(lowerName);
  if (pos == std::string::npos) return {};
  pos += lowerName.size();
  // The lower-case copy has the same length, so the position also fits the original text and the
  // value keeps its case.
  size_t end = text.find("\r\n", pos);
  if (end == std::string::npos) return {};
  return std::string(Trim(std::string_view(text).substr(pos, end - pos)));
}

// Takes the second word: "HTTP/1.1 206 Partial Content" gives 206. A line without a blank or
// without a number there gives 0, which the race rejects as outside 200..299.
int ParseHttpStatus(std::string_view line) {
  const std::string lower = AsciiLower(line);
  size_t blank = lower.find(' ');
  if (blank == std::string::npos) return 0;
  std::string_view rest = Trim(std::string_view(lower).substr(blank + 1));
  size_t next = rest.find(' ');
  std::string code(rest.substr(0, next));
  return std::atoi(code.c_str());
}

// Reads the form "Sun, 06 Nov 1994 08:49:37 GMT" and rearranges it as year-month-day time for
// ParseDateTime. The weekday is skipped up to the comma; -1 means the text could not be read.
int64_t ParseHttpDate(std::string_view text) {
  size_t comma = text.find(',');
  if (comma == std::string_view::npos || comma + 1 >= text.size()) return -1;
  std::string_view rest = Trim(text.substr(comma + 1));
  std::string day, month, year, time;
  // The zone must follow the time, since TakeWord wants text behind each word, but its value is
  // not used.
  if (!TakeWord(rest, &day) || !TakeWord(rest, &month) || !TakeWord(rest, &year) || !TakeWord(rest, &time)) return -1;
  char joined[96];
  // The cut lengths keep the result within joined: 16 + 16 + 32 characters, three separators and
  // the month number stay below 96.
  snprintf(joined, sizeof joined, "%s-%02d-%s %s", year.substr(0, 16).c_str(), MonthFromName(month), day.substr(0, 16).c_str(),
           time.substr(0, 32).c_str());
  int64_t out = -1;
  if (ParseDateTime(joined, &out) == 0) return -1;
  return out;
}

std::string Base64Encode(std::string_view text) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Each started group of three bytes gives four characters: 4 bytes make (4 + 2) / 3 * 4 = 8.
  out.reserve((text.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < text.size(); i += 3) {
    // The casts to uint8_t stop characters above 127 from being sign-extended into the
    // neighbouring bits.
    uint32_t v = (uint8_t(text[i]) << 16) | (uint8_t(text[i + 1]) << 8) | uint8_t(text[i + 2]);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One byte left over: "a" becomes "YQ==".
  if (i + 1 == text.size()) {
    uint32_t v = uint8_t(text[i]) << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == text.size()) {
    uint32_t v = (uint8_t(text[i]) << 16) | (uint8_t(text[i + 1]) << 8);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

CHttpDownloadObject::CHttpDownloadObject() = default;

// Stop is called here, while m_raceSocket and the other members of this class still exist; the
// base destructor would run after they are gone.
CHttpDownloadObject::~CHttpDownloadObject() { Stop(); }

// Builds the complete header for one address. The slashes around the server path are added here,
// and credentials are sent if a user name is set.
std::string CHttpDownloadObject::BuildHttpRequest(HttpMethod method, std::string_view address, std::string_view serverPath,
                                                  std::string_view currentFile) const {
  std::string host;
  uint16_t port = 80;
  SplitAddressText(address, &host, &port);
  std::string r = method == HTTP_GET ? "GET " : "HEAD ";
  r += "/";
  r += serverPath;
  r += "/";
  r += currentFile;
  r += " HTTP/1.1\r\n";
  if (!m_user.empty()) r += "Authorization: Basic " + Base64Encode(m_user + ":" + m_password) + "\r\n";
  r += "Host: " + host;
  if (port != 80) r += ":" + std::to_string(port);
  r += "\r\n";
  r += "Accept: */*\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n";
  r += "User-Agent: " + m_userAgent + "\r\n";
  r += "Connection: close\r\n";
  const int length = GetLength();
  std::string end;
  // Last byte of the range, inclusive: start 1000 and length 500 give 1499. The sum is made in 64
  // bits because it may exceed an int.
  if (length > 0) end = std::to_string(static_cast<int64_t>(m_start) + length - 1);
  // With neither a length nor a known remote size no Range line is sent. Request repeats this
  // condition for m_askedFrom, so the two must change together.
  if (m_remoteSize != -1 || !end.empty()) {
    if (end.empty()) end = std::to_string(m_remoteSize);
    // Bytes already fetched are skipped: start 1000, length 500 and 200 done ask for
    // "bytes=1200-1499".
    r += "Range: bytes=" + std::to_string(static_cast<int64_t>(m_start) + GetDone()) + "-" + end + "\r\n";
  }
  r += "\r\n";
  return r;
}

bool CHttpDownloadObject::QueryRemoteInfo() {
  CDownloadObject::QueryRemoteInfo();
  int count = 0;
  // No buffer and a count of 0 make AdoptWinner ignore any body bytes.
  return Request(HTTP_HEAD, nullptr, &count);
}

bool CHttpDownloadObject::OpenTransfer() {
  const int length = GetLength();
  const int done = GetDone();
  bool outcome;
  // A range that is already complete needs no connection. A length of 0 has no known end and goes
  // on to the request.
  if (length >= 1 && done >= length) {
    SetDone(done);
    DownloadLog(m_id, LOG_NORMAL, "已经下载%d数据了，不需要重新下载", done);
    outcome = true;
  } else if (!CDownloadObject::OpenTransfer()) {
    outcome = false;
  } else {
    char first[4096] = {};
    // Goes in as the buffer size and comes back as the number of body bytes that arrived with the
    // header.
    int count = sizeof first;
    if (!Request(HTTP_GET, first, &count)) {
      outcome = false;
    } else {
      CLogSocket* socket;
      {
        std::lock_guard<std::mutex> lock(m_socketLock);
        socket = m_socket.get();
      }
      // The early bytes go first, ahead of what is still to come from the socket.
      outcome = Receive(socket, first, count);
    }
  }
  return FinishAttempt(outcome);
}

// Returns true with the winner's socket attached, or false when the race failed or the reply does
// not start at the wanted byte.
bool CHttpDownloadObject::Request(HttpMethod method, char* firstBytes, int* firstCount) {
  DownloadLog(m_id, LOG_DETAIL, "请求HTTP数据，%s。", method == HTTP_GET ? "获取内容" : "获取HTTP头");
  // What a data request asks for, so that the reply can be checked against it.
  m_askedFrom = -1;
  // Stays -1 for a HEAD and for a GET without a Range line; those replies are not checked.
  if (method == HTTP_GET && (m_remoteSize != -1 || GetLength() > 0)) m_askedFrom = static_cast<int64_t>(m_start) + GetDone();
  std::string reply;
  if (!RaceRequest(method, &reply, firstBytes, firstCount)) {
    DownloadLog(m_id, LOG_WARNING, "%s", method == HTTP_GET ? "请求HTTP数据,获取内容失败" : "请求HTTP数据,获取HTTP头失败");
    return false;
  }
  ParseReply(reply);
  if (m_askedFrom >= 0) {
    // A ranged GET must be answered with the bytes asked for: 206 with a
    // Content-Range from that byte, or 200 (the whole file) when the range
    // starts at byte 0. Anything else would land at the wrong offset.
    const int status = ParseHttpStatus(reply.substr(0, reply.find("\r\n")));
    bool fits = status == 200 && m_askedFrom == 0;
    if (status == 206) {
      std::string range = AsciiLower(GetHeaderValue(reply, "content-range:"));
      size_t p = range.find("bytes");
      if (p != std::string::npos) {
        std::string_view rest = Trim(std::string_view(range).substr(p + 5));
        char* endp = nullptr;
        std::string digits(rest.substr(0, rest.find('-')));
        long long first = std::strtoll(digits.c_str(), &endp, 10);
        fits = !digits.empty() && endp && *endp == 0 && first == m_askedFrom;
      }
    }
    // Gives up the connection and reports no early bytes, so the caller can't store data from the
    // wrong place.
    if (!fits) {
      DownloadLog(m_id, LOG_WARNING, "(%d) reply does not hold the bytes from %lld (HTTP %d)", m_id, static_cast<long long>(m_askedFrom), status);
      if (firstCount) *firstCount = 0;
      SetSocket(nullptr);
      return false;
    }
  }
  return true;
}

bool CHttpDownloadObject::ParseReply(const std::string& reply) {
  std::string text = reply;
  const std::string statusLine = CutFirstLine(text);
  ParseHttpStatus(statusLine);
  // An id of -1 marks the information object, which alone takes the size from the reply. The extra
  // flag tells a missing length from a stated length of 0.
  if (m_id == -1) {
    const std::string length = GetHeaderValue(text, "content-length:");
    m_remoteSize = length.empty() ? 0 : std::atoi(length.c_str());
    m_remoteSizeStated = !length.empty();
    RaiseDownloadEvent(-1, DOWNLOAD_EVENT_REMOTE_SIZE, m_remoteSize, m_module);
  }
  const std::string modified = GetHeaderValue(text, "last-modified:");
  // A reply without the header leaves the earlier time in place.
  if (!modified.empty()) m_remoteTime = ParseHttpDate(modified);
  m_rangeSupport = !GetHeaderValue(text, "Accept-Ranges:").empty();
  return true;
}

// Runs on the winning thread while the requester waits or is blocked on winnerLock, so the members
// need no further lock.
void CHttpDownloadObject::AdoptWinner(std::unique_ptr<CLogSocket> socket, const std::string& reply, const std::string& host,
                                      uint16_t port, const char* body, int bodyCount) {
  m_replyText = reply;
  if (m_firstBytes && m_firstCount && *m_firstCount > 0) {
    // The early body comes from one piece of at most 4096 bytes, at least one of them header, so
    // the buffer of OpenTransfer holds it whole. A smaller buffer would lose the rest.
    int n = bodyCount < *m_firstCount ? bodyCount : *m_firstCount;
    if (n > 0) memcpy(m_firstBytes, body, n);
    *m_firstCount = n > 0 ? n : 0;
  }
  socket->SetLogId(m_id);
  // During the race the socket could be ended by cancelling alone; from here on the object's stop
  // event ends its waits too.
  socket->SetStopEvent(m_endEvent.get());
  m_raceSocket = std::move(socket);
  m_host = host;
  m_port = port;
}

// Runs one race and waits for its result. True means the socket is attached and replyOut holds the
// winning header.
bool CHttpDownloadObject::RaceRequest(HttpMethod method, std::string* replyOut, char* firstBytes, int* firstCount) {
  DownloadLog(m_id, LOG_DETAIL, "准备多线程请求HTTP数据");
  SetSocket(nullptr);
  m_raceSocket.reset();
  m_replyText.clear();
  // Must be set before the threads start, as the winner writes through these pointers.
  m_firstBytes = firstBytes;
  m_firstCount = firstCount;
  DownloadLog(m_id, LOG_DETAIL, "设置多服务器");
  auto race = std::make_shared<ServerRace>();

  const DownloadServerSet* set = m_module ? m_module->GetServerSet() : nullptr;
  if (!set || set->servers.empty()) {
    DownloadLog(m_id, LOG_DETAIL, "没有可选下载服务器");
    return false;
  }
  for (const auto& server : set->servers) {
    for (const std::string& address : server->addresses()) {
      auto* e = new ServerRaceEntry();
      e->object = this;
      e->objectId = m_id;
      SplitAddressText(address, &e->host, &e->port);
      // The request is built on this thread, before any racing thread exists, so it reads a steady
      // state of the object.
      e->request = BuildHttpRequest(method, address, server->path(), set->currentFile);
      if (!race->Push(e)) {
        delete e;
        break;
      }
      DownloadLog(m_id, LOG_DETAIL, "添加服务器 %s", address.c_str());
    }
  }
  if (race->total == 0) {
    DownloadLog(m_id, LOG_DETAIL, "设置多服务器失败");
    return false;
  }
  DownloadLog(m_id, LOG_NORMAL, "\n\n\t\t\t开启多线程请求HTTP数据\n");
  InitThreadSocketSupport();
  for (int i = 0; i < race->total; ++i) {
    // Reading the slot without a lock works because just this entry's own thread clears it, and
    // that thread starts on the next line.
    ServerRaceEntry* e = race->entries[i];
    StartRaceThread([race, e]() { EntryMain(race, e); });
  }
  DownloadLog(m_id, LOG_DETAIL, "等待多线程请求HTTP数据结束");
  const plat::sock::Event* events[] = {&race->done, m_endEvent.get()};
  // Ends through a winner, through the last failed entry or through a stop of the download.
  plat::sock::WaitAny(events, 2, plat::sock::kInfinite);
  DownloadLog(m_id, LOG_DETAIL, "关闭多线程请求HTTP数据结束");
  bool won;
  {
    // Waits for a hand-over in progress. Once closed is set here no thread touches this object or
    // the caller's buffer again, so both may go away after the return.
    std::lock_guard<std::mutex> winner(race->winnerLock);
    race->closed = true;
    won = m_raceSocket != nullptr;
  }
  // The losers are cancelled in the background, which spares the caller waiting for slow servers.
  StartRaceThread([race]() { CleanupMain(race); });
  m_firstBytes = nullptr;
  m_firstCount = nullptr;
  // A stop counts more than a winner: a connection adopted at the last moment is dropped.
  if (m_endEvent->IsSet()) {
    m_raceSocket.reset();
    if (firstCount) *firstCount = 0;
    return false;
  }
  DownloadLog(m_id, LOG_NORMAL, "\n\n\t\t\t结束多线程请求HTTP数据\n");
  if (!won) {
    if (firstCount) *firstCount = 0;
    return false;
  }
  SetSocket(std::move(m_raceSocket));
  *replyOut = m_replyText;
  return true;
}
