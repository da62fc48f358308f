/*
 * Wraps one TCP connection with logging, retries and waits that a stop event or a cancel from
 * another thread can end. Connect clears what the previous connection left behind; after that
 * SendText and SendString pass through SendAll, and incoming data passes through Receive. Receive
 * fills a read-ahead buffer that TakeAhead hands out in portions, and ReadReply adds a second
 * store on top, m_queued, for text behind the current reply line. Because of these two stores,
 * data may be at hand although the connection itself is silent.
 */
#include "launcher/download/LogSocket.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

#include "launcher/download/DownloadLog.h"
#include "launcher/download/DownloadTimings.h"

namespace {

std::mutex g_createLock;  // serialises socket creation

bool StartsNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

}  // namespace

void InitThreadSocketSupport() {}

// Works line by line and looks at the start of each line: "PASS abc\r\n" becomes "PASS ", then "
// ****" and the same line end. Other lines are copied unchanged.
std::string MaskSecrets(std::string_view text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    // The line keeps its '\n', so copied lines need no ending added.
    std::string_view line = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos + 1);
    std::string_view prefix;
    if (StartsNoCase(line, "PASS ")) prefix = line.substr(0, 5);
    if (StartsNoCase(line, "Authorization:")) prefix = line.substr(0, 14);
    if (!prefix.empty()) {
      out += prefix;
      out += " ****";
      if (line.size() >= 2 && line.substr(line.size() - 2) == "\r\n") {
        out += "\r\n";
      } else if (!line.empty() && line.back() == '\n') {
        out += "\n";
      }
    } else {
      out += line;
    }
    if (end == std::string_view::npos) break;
    pos = end + 1;
  }
  return out;
}

CLogSocket::CLogSocket() = default;
CLogSocket::~CLogSocket() = default;

bool CLogSocket::Stopped() const { return (m_stop && m_stop->IsSet()) || m_cancel.IsSet(); }

// Closes any earlier connection and opens a new one. False leaves the cause in LastError, except
// for an empty host or port 0, which are refused before anything is changed.
bool CLogSocket::Connect(const std::string& host, uint16_t port) {
  InitThreadSocketSupport();
  if (host.empty() || port == 0) return false;
  const uint32_t tid = plat::sock::CurrentThreadId();
  DownloadLog(m_logId, LOG_NORMAL, "线程：%4d  尝试连接[%s:%d] ...", tid, host.c_str(), port);
  m_socket.Close();
  m_connected = false;
  // Queued text and read-ahead bytes belong to the old connection and must not be read as answers
  // of the new one.
  m_queued.clear();
  DropAhead();
  // A new socket wakes for a single byte, so both values start at 1 again.
  m_expected = m_lowWater = 1;
  {
    std::lock_guard<std::mutex> lock(g_createLock);
    if (!m_socket.Create()) {
      m_lastError = m_socket.error();
      return false;
    }
  }
  int outcome = 0;
  uint32_t address = 0;
  // A dotted address skips the name lookup; for a name the first address found is used.
  if (!plat::sock::ParseDotted(host, &address)) {
    std::vector<uint32_t> found;
    if (plat::sock::Resolve(host, &found) != plat::sock::kResolved) {
      outcome = EHOSTUNREACH;
    } else {
      address = found[0];
    }
  }
  if (outcome == 0) {
    const plat::sock::Event* events[] = {m_stop, &m_cancel};
    outcome = m_socket.Connect(address, port, events, 2);
  }
  m_connected = outcome == 0;
  m_lastError = outcome;
  if (m_connected) {
    DownloadLog(m_logId, LOG_NORMAL, "线程：%4d  连接 [%s:%d] 成功", tid, host.c_str(), port);
  } else {
    DownloadLog(m_logId, LOG_NORMAL, "线程：%4d  连接 [%s:%d] 失败 ERROR[%d]", tid, host.c_str(), port, outcome);
    m_socket.Close();
  }
  return m_connected;
}

bool CLogSocket::SendText(const char* format, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  if (n < 0) return false;
  // vsnprintf returns the length the full text would have: for 5000 the buffer still holds 4095
  // characters and the final zero.
  if (n > 4095) n = 4095;
  return SendString(std::string_view(buffer, n));
}

bool CLogSocket::SendString(std::string_view text) {
  const std::string shown = MaskSecrets(text);
  DownloadLog(m_logId, LOG_DETAIL,
              "线程：%4d  发送数据 : \n\n------------发送数据段 START------------>>>\n%s-----------发送数据段 END------------->>>\n",
              plat::sock::CurrentThreadId(), shown.c_str());
  return SendAll(text.data(), text.size());
}

// Returns true once all bytes are handed to the system, in as many parts as it takes: if 600 of
// 1000 are accepted, the next turn sends the other 400.
bool CLogSocket::SendAll(const void* bytes, size_t length) {
  const char* p = static_cast<const char*>(bytes);
  int failures = 0;
  const plat::sock::Event* events[] = {m_stop, &m_cancel};
  while (length > 0) {
    long n = m_socket.Send(p, length);
    if (n > 0) {
      // Failures count in a row, so any progress starts the count afresh.
      failures = 0;
      p += n;
      length -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && (m_socket.error() == EAGAIN || m_socket.error() == EWOULDBLOCK)) {
      // The send buffer is full: wait until it drains, as a blocking send does.
      if (m_socket.WaitWritable(Timings().sendRetryWaitMs, events, 2) < 0) return false;
      continue;
    }
    m_lastError = m_socket.error();
    // With a limit of 3 the fourth failure in a row gives up. A full send buffer is handled above
    // and does not count.
    if (++failures > Timings().sendFailures) {
      DownloadLog(m_logId, LOG_WARNING, "线程：%4d  发送数据失败", plat::sock::CurrentThreadId());
      m_connected = false;
      return false;
    }
    // The wait on the stop event is also the pause before the next try.
    if ((m_stop && m_stop->Wait(Timings().sendRetryWaitMs)) || m_cancel.IsSet()) return false;
  }
  DownloadLog(m_logId, LOG_NORMAL, "线程：%4d  发送数据成功", plat::sock::CurrentThreadId());
  return true;
}

void CLogSocket::SetExpected(long bytes) {
  // Keeps the value within 1..131072: 0 becomes 1 and 200000 becomes 131072. It takes effect at
  // the next WaitReadable.
  m_expected = static_cast<int>(bytes < 1 ? 1 : bytes > kReadAhead ? kReadAhead : bytes);
}

int CLogSocket::WaitReadable(const plat::sock::Event* const* events) {
  // The system is asked only when the size has changed. If the call fails, m_lowWater keeps its
  // old value and the next wait tries again.
  if (m_expected != m_lowWater && m_socket.SetReceiveLowWater(m_expected)) m_lowWater = m_expected;
  return m_socket.WaitReadable(Timings().receiveSliceMs, events, 2);
}

// With 250 bytes buffered, calls for 100 give 100, 100 and 50; the last one resets the positions
// but keeps the memory for reuse.
long CLogSocket::TakeAhead(void* buffer, long size) {
  const long n = size < Buffered() ? size : Buffered();
  memcpy(buffer, m_ahead.get() + m_aheadPos, static_cast<size_t>(n));
  m_aheadPos += n;
  if (m_aheadPos == m_aheadEnd) DropAhead();
  return n;
}

// A waiting call makes up to receiveAttempts tries with a wait of at most one slice between them.
// Without wait it tries once.
long CLogSocket::Receive(void* buffer, long size, bool wait, DownloadLogBatch* pendingLog) {
  if (!buffer || size < 0) return -1;
  // Bytes already read ahead are this call's bytes: no need to ask the
  // connection, nor to wait.
  if (size > 0 && Buffered() > 0) return TakeAhead(buffer, size);
  // A small request reads ahead into the socket's buffer; a request as
  // large as that buffer (or an empty one) goes to the connection as is.
  const bool ahead = size > 0 && size < kReadAhead;
  // If there is no memory for the buffer, the data goes straight into the caller's.
  if (ahead && !m_ahead) m_ahead.reset(new (std::nothrow) char[kReadAhead]);
  char* target = ahead && m_ahead ? m_ahead.get() : static_cast<char*>(buffer);
  const long asked = target == buffer ? size : kReadAhead;
  const plat::sock::Event* events[] = {m_stop, &m_cancel};
  const int attempts = wait ? Timings().receiveAttempts : 1;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    // After a short read the socket is most likely empty: wait first rather
    // than ask for nothing.
    if (wait && m_drained && attempt == 0) {
      if (pendingLog) pendingLog->FlushUnlessRecent();
      // A negative result, as for a failed try below, leaves the loop and ends in the time-out
      // exit.
      if (WaitReadable(events) < 0) break;
    }
    long n = m_socket.Receive(target, static_cast<size_t>(asked));
    if (n >= 0) {
      // A full read suggests that more is waiting, so the next call asks the connection at once.
      m_drained = n < asked;
      if (target == buffer || n == 0) return n;
      // The read position is 0 here, because a buffer that runs empty is reset and this point is
      // reached with nothing buffered.
      m_aheadEnd = n;
      return TakeAhead(buffer, size);
    }
    const int error = m_socket.error();
    if (error != EAGAIN && error != EWOULDBLOCK) {
      m_lastError = error;
      m_connected = false;
      return -1;
    }
    if (!wait) return 0;
    // Nothing yet: wait for data (at most one slice), then try again.
    if (attempt + 1 < attempts) {
      // Held lines may wait for a short pause, not for a stall.
      if (pendingLog) attempt == 0 ? pendingLog->FlushUnlessRecent() : pendingLog->Flush();
      if (WaitReadable(events) < 0) break;
    }
  }
  // Reached when the tries run out or a wait ends early; both report ETIMEDOUT and mark the
  // connection as lost.
  m_lastError = ETIMEDOUT;
  m_connected = false;
  return -1;
}

// Returns the number at the start of the next line. From "220 Hi\r\n230 Ok\r\n" the first call
// gives 220 and the second gives 230 without receiving.
int CLogSocket::ReadReply(std::string* line, bool wait) {
  std::string got;
  if (line) line->clear();
  auto takeLine = [this, &got]() {
    size_t pos = m_queued.find("\r\n");
    if (pos == std::string::npos) return false;
    got = m_queued.substr(0, pos);
    m_queued.erase(0, pos + 2);
    // An empty line is removed but does not count as a reply.
    return !got.empty();
  };
  if (!takeLine()) {
    char buffer[4095];
    long n = Receive(buffer, sizeof buffer, wait);
    if (n <= 0) {
      if (n < 0) DownloadLog(m_logId, LOG_WARNING, "(%d) 接收响应数据失败，错误代码(%d)", m_logId, m_lastError);
      return static_cast<int>(n);
    }
    m_queued.append(buffer, static_cast<size_t>(n));
    // One receive per call: a line still incomplete gives -1, and its text stays queued for the
    // next call.
    if (!takeLine()) return -1;
  }
  if (line) *line = got;
  DownloadLog(m_logId, LOG_NORMAL, "(%d) FTP 服务器响应数据: %s", m_logId, MaskSecrets(got).c_str());
  std::string_view t = Trim(got);
  int code = 0;
  for (char c : t) {
    // Stops at the first non-digit, so "227 Entering" gives 227 and a line without leading digits
    // gives 0.
    if (c < '0' || c > '9') break;
    code = code * 10 + (c - '0');
    // Ends a long run of digits before code can overflow.
    if (code > 100000) break;
  }
  return code;
}

bool CLogSocket::ExpectReply(int code, std::string* line) { return ReadReply(line, true) == code; }

// Reads the six numbers in the brackets of a passive-mode reply: four for the host, two for the
// port. The outputs are written on success alone.
bool CLogSocket::ParsePasvReply(const std::string& line, std::string* host, uint16_t* port) {
  size_t open = line.find('(');
  if (open == std::string::npos) return false;
  std::string rest = line.substr(open + 1);
  std::string fields[5];
  size_t pos = 0;
  for (int i = 0; i < 5; ++i) {
    size_t comma = rest.find(',', pos);
    if (comma == std::string::npos) return false;
    fields[i] = std::string(Trim(std::string_view(rest).substr(pos, comma - pos)));
    pos = comma + 1;
  }
  // A further comma means more than six numbers, which is refused.
  if (rest.find(',', pos) != std::string::npos) return false;
  size_t close = rest.find(')', pos);
  std::string last(Trim(std::string_view(rest).substr(pos, close == std::string::npos ? 0 : close - pos)));
  *host = fields[0] + "." + fields[1] + "." + fields[2] + "." + fields[3];
  // The port comes as high and low byte: 19 and 137 give 19 * 256 + 137 = 5001.
  const long p1 = std::strtol(fields[4].c_str(), nullptr, 10);
  const long p2 = std::strtol(last.c_str(), nullptr, 10);
  *port = static_cast<uint16_t>(p1 * 256 + p2);
  return true;
}

// Does nothing when not connected. Read-ahead bytes are dropped, while text already in m_queued
// stays readable.
void CLogSocket::Disconnect() {
  if (!m_connected) return;
  m_socket.Close();
  m_connected = false;
  DropAhead();
}
