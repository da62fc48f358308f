/*
 * Speaks the client side of FTP in passive mode, over a control connection kept in m_socket and a
 * separate data connection for each listing or file. Connect logs in; OpenTransfer asks for the
 * file from the wanted offset and passes the data connection to Receive; QueryRemoteInfo tests
 * restart support and reads size and time from a listing. Commands and replies must stay in step,
 * so ReadWholeReply takes in all lines of a reply, lest one be mistaken for the next answer.
 * FinishAttempt deletes the control socket, after which a pointer from Control is no longer
 * usable.
 */
#include "launcher/download/FtpDownloadObject.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "launcher/download/DownloadEvent.h"
#include "launcher/download/DownloadLog.h"
#include "launcher/download/DownloadTimings.h"

namespace {

// Reads one whole reply: the lines of a multi-line reply ("220-...") up to
// its last line ("220 ..."), whose code is the reply's.
int ReadWholeReply(CLogSocket* control, std::string* line = nullptr) {
  std::string text;
  int code = control->ReadReply(&text, true);
  if (code > 0 && text.size() > 3 && text[3] == '-') {
    const std::string tag = text.substr(0, 3);
    // "230-Hello", "230-more", "230 Done" is one reply that ends at the third line. The cap of
    // 1000 ends the loop for a server that never sends a closing line.
    for (int lines = 0; lines < 1000; ++lines) {
      code = control->ReadReply(&text, true);
      if (code < 0 || text.empty()) break;
      if (text.compare(0, 3, tag) == 0 && (text.size() == 3 || text[3] == ' ')) break;
    }
  }
  if (line) *line = text;
  return code;
}

bool Expect(CLogSocket* control, int code, std::string* line = nullptr) { return ReadWholeReply(control, line) == code; }

// A transfer may begin with 150 (opening the data connection) or, when the
// passive data connection is already open, with 125: both mean it starts.
bool TransferStarts(CLogSocket* control) {
  const int code = ReadWholeReply(control);
  return code == 150 || code == 125;
}

}  // namespace

CFtpDownloadObject::CFtpDownloadObject() { m_socket = std::make_unique<CLogSocket>(); }

// Stops the worker while the FTP overrides still exist; once the base destructor runs, the virtual
// calls made by ThreadMain would reach the base versions.
CFtpDownloadObject::~CFtpDownloadObject() { Stop(); }

// The lock covers only the reading of the pointer. Connect replaces the socket, so callers fetch
// the pointer again after connecting.
CLogSocket* CFtpDownloadObject::Control() {
  std::lock_guard<std::mutex> lock(m_socketLock);
  return m_socket.get();
}

bool CFtpDownloadObject::Connect() {
  if (!CDownloadObject::Connect()) return false;
  CLogSocket* control = Control();
  if (Stopping()) return FinishAttempt(false);
  if (ReadWholeReply(control) != 220) DownloadLog(m_id, LOG_WARNING, "连接到 [%s:%u] 失败", m_host.c_str(), m_port);
  if (Stopping()) return FinishAttempt(false);
  if (m_user.empty()) m_user = "anonymous";
  if (!control->SendText("USER %s\r\n", m_user.c_str())) return false;
  int code = ReadWholeReply(control);
  if (Stopping()) return FinishAttempt(false);
  // A server that needs no password answers USER with 230 at once, and PASS is then skipped.
  if (code == 331) {
    if (!control->SendText("PASS %s\r\n", m_password.c_str())) return false;
    code = ReadWholeReply(control);
  }
  if (code != 230) {
    DownloadLog(m_id, LOG_ERROR, "(%d) 登录失败", m_id);
    return false;
  }
  DownloadLog(m_id, LOG_NORMAL, "(%d) Welcome message：--------------------------\r\n%s\r\n", m_id, control->ReceivedText().c_str());
  control->ClearReceivedText();
  return true;
}

bool CFtpDownloadObject::EnterPassive(CLogSocket& data) {
  CLogSocket* control = Control();
  if (!control || !control->SendText("PASV\r\n")) return false;
  std::string line;
  if (!Expect(control, 227, &line)) return false;
  std::string host;
  uint16_t port = 0;
  if (!CLogSocket::ParsePasvReply(line, &host, &port)) return false;
  // The data connection goes to the server the control connection reached,
  // whatever address the reply names.
  const uint32_t peer = control->PeerAddress();
  if (peer != 0) host = plat::sock::DottedText(peer);
  return data.Connect(host, port);
}

bool CFtpDownloadObject::OpenTransfer() {
  const int length = GetLength();
  const int done = GetDone();
  // A filled range needs no connection and counts as success.
  if (length > 0 && done >= length) return FinishAttempt(true);
  if (!CDownloadObject::OpenTransfer()) return FinishAttempt(false);
  CLogSocket* control = Control();
  if (!control->SendText("TYPE I\r\n") || !Expect(control, 200)) return FinishAttempt(false);
  if (Stopping()) return FinishAttempt(false);
  CLogSocket data;
  data.SetStopEvent(m_endEvent.get());
  data.SetLogId(m_id);
  if (!EnterPassive(data)) return FinishAttempt(false);
  if (Stopping()) return FinishAttempt(false);
  // The same sum OpenLocalFile seeks to, so network and file begin at the same byte: start 1000000
  // with 32768 done sends REST 1032768. REST has to stand directly before RETR, which is why PASV
  // comes first.
  if (!control->SendText("REST %d\r\n", m_start + done) || !Expect(control, 350)) return FinishAttempt(false);
  if (!control->SendText("RETR %s\r\n", m_path.c_str()) || !TransferStarts(control)) return FinishAttempt(false);
  if (Stopping()) return FinishAttempt(false);
  // RETR names no end position, so the server sends up to the end of the file; Receive stops at
  // the task's length and the disconnect drops the rest.
  const bool outcome = Receive(&data, nullptr, 0);
  data.Disconnect();
  return FinishAttempt(outcome);
}

bool CFtpDownloadObject::QueryRemoteInfo() {
  CLogSocket data;
  if (!m_endEvent) return false;
  data.SetStopEvent(m_endEvent.get());
  data.SetLogId(m_id);
  CDownloadObject::QueryRemoteInfo();
  CLogSocket* control = Control();
  if (!control || !control->IsConnected()) {
    if (!Connect()) return false;
    control = Control();
  }
  if (Stopping()) return false;
  // Restart offsets are asked about in binary type, the one transfers use
  // (servers may refuse REST in ASCII type); the listing is read in ASCII.
  if (!control->SendText("TYPE I\r\n") || !Expect(control, 200)) return false;
  if (Stopping()) return false;
  if (!control->SendText("REST 1\r\n")) return false;
  // 350 means the server accepts an offset. REST 0 then takes back the test offset so that it
  // cannot apply to the LIST below.
  m_rangeSupport = ReadWholeReply(control) == 350;
  if (m_rangeSupport) {
    if (!control->SendText("REST 0\r\n")) return false;
    ReadWholeReply(control);
  }
  if (Stopping()) return false;
  if (!control->SendText("TYPE A\r\n") || !Expect(control, 200)) return false;
  if (Stopping()) return false;
  if (!EnterPassive(data)) return false;
  if (!control->SendText("LIST %s\r\n", m_path.c_str()) || !TransferStarts(control)) return false;
  if (Stopping()) return false;

  std::string listing;
  char buffer[4095];
  for (;;) {
    // Both connections are polled without blocking, since the reply that ends the listing may
    // arrive before its last data is read. No reply yet (0) waits listPollMs, which a stop cuts
    // short; 226 completes the listing.
    long n = data.Receive(buffer, sizeof buffer, false);
    if (n < 0) {
      DownloadLog(m_id, LOG_WARNING, "ERROR(%d) Receive file list info failed", data.LastError());
      break;
    }
    listing.append(buffer, static_cast<size_t>(n));
    const int code = control->ReadReply(nullptr, false);
    if (code == 0) {
      if (m_endEvent->Wait(Timings().listPollMs)) return false;
      continue;
    }
    if (code == 226) break;
    return false;
  }
  // Whatever arrived after the last poll is part of the listing too.
  for (;;) {
    long n = data.Receive(buffer, sizeof buffer, false);
    if (n <= 0) break;
    listing.append(buffer, static_cast<size_t>(n));
  }
  data.Disconnect();
  for (;;) {
    const size_t end = listing.find("\r\n");
    if (end == std::string::npos) break;
    const std::string line = listing.substr(0, end);
    listing.erase(0, end + 2);
    if (!line.empty()) ParseListLine(line);
  }
  return true;
}

void CFtpDownloadObject::ParseListLine(const std::string& text) {
  const std::string line(Trim(text));
  if (line.empty()) return;
  std::vector<std::string> fields;
  size_t pos = 0;
  // In "-rw-r--r-- 1 ftp ftp 52428 Mar 5 14:30 setup.zip" field 4 is the size and fields 5 to 7
  // the date. Eight fields are enough; the name after them is not needed.
  while (pos < line.size() && fields.size() < 8) {
    size_t start = line.find_first_not_of(' ', pos);
    if (start == std::string::npos) break;
    size_t end = line.find(' ', start);
    if (end == std::string::npos) end = line.size();
    fields.push_back(line.substr(start, end - start));
    pos = end;
  }
  // Only the information object, id -1, takes the size over; the date below is read for any id.
  if (m_id == -1 && fields.size() >= 5) {
    m_remoteSize = std::atoi(fields[4].c_str());
    m_remoteSizeStated = true;
    RaiseDownloadEvent(m_id, DOWNLOAD_EVENT_REMOTE_SIZE, m_remoteSize, m_module);
    const int length = GetLength();
    const int done = GetDone();
    if (m_remoteSize > 0 && m_remoteSize < length - done) SetLength(m_remoteSize - done);
  }
  if (fields.size() < 8) {
    if (fields.size() >= 6) ParseListDate(fields[5], fields.size() > 6 ? fields[6] : "", "");
    return;
  }
  ParseListDate(fields[5], fields[6], fields[7]);
}

void CFtpDownloadObject::ParseListDate(const std::string& monthText, const std::string& dayText, const std::string& timeOrYear) {
  if (monthText.empty()) return;
  char month[16], day[16], year[32], hour[32], minute[32];
  snprintf(month, sizeof month, "%02d", MonthFromName(monthText));
  snprintf(day, sizeof day, "%02d", std::atoi(dayText.c_str()));
  // A listing shows either a time or a year. "Mar 5 14:30" takes the current local year, while
  // "Mar 5 2019" becomes 2019-03-05 00:00:00.
  const size_t colon = timeOrYear.find(':');
  if (colon != std::string::npos) {
    time_t now = time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    snprintf(year, sizeof year, "%04d", tm.tm_year + 1900);
    snprintf(hour, sizeof hour, "%.16s", timeOrYear.substr(0, colon).c_str());
    snprintf(minute, sizeof minute, "%.16s", timeOrYear.substr(colon + 1).c_str());
  } else {
    snprintf(year, sizeof year, "%.16s", timeOrYear.c_str());
    snprintf(hour, sizeof hour, "00");
    snprintf(minute, sizeof minute, "00");
  }
  char text[160];
  snprintf(text, sizeof text, "%s-%s-%s %s:%s:%s", year, month, day, hour, minute, "00");
  int64_t when = -1;
  // A text that does not parse leaves m_remoteTime as it was, -1 at first.
  if (ParseDateTime(text, &when) != 0) m_remoteTime = when;
}
