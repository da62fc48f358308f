/*
 * Fetches one byte range of a remote file into a local file on a worker thread, and supplies the
 * steps that protocol subclasses build on. StartThread sets the range and starts ThreadMain, which
 * calls the virtual OpenTransfer up to twice; Receive buffers incoming bytes and hands them to
 * WriteData. The done count moves only after a complete write, so a second attempt resumes from
 * data that was really written. Stop cancels the socket call, sets the end event that the waits
 * watch, and waits for the worker. Separate locks guard the socket, the thread handle and the
 * three counters.
 */
#include "launcher/download/DownloadObject.h"

#include <cerrno>
#include <vector>

#include "launcher/download/DownloadEvent.h"
#include "launcher/download/DownloadLog.h"
#include "launcher/download/DownloadModule.h"
#include "launcher/download/DownloadServer.h"
#include "platform/fs/file.h"
#include "platform/fs/host.h"
#include "launcher/download/DownloadTimings.h"
#include "launcher/download/PathUtil.h"

namespace {

constexpr int kNetRead = 4096;
constexpr int kLocalBuffer = 40960;
// Eight full reads of 4096 reach this mark. A read begins below it, so at most 32767 + 4096 =
// 36863 bytes are held, which fits the 40960 of the buffer.
constexpr int kFlushAt = 32768;

}  // namespace

CDownloadObject::CDownloadObject() : m_endEvent(std::make_unique<plat::sock::Event>()) {}

CDownloadObject::~CDownloadObject() {
  Stop();
  CloseThreadHandle();
  SetSocket(nullptr);
  CloseLocalFile();
}

void CDownloadObject::SetCredentials(const char* user, const char* password) {
  if (!user) {
    m_user.clear();
    m_password.clear();
    return;
  }
  m_user = user;
  m_password = password ? password : "";
}

bool CDownloadObject::SetURL(const char* url, const char* hostOverride, uint16_t portOverride) {
  if (!url) return false;
  m_url = std::string(Trim(url));
  if (!ParseDownloadUrl(m_url, &m_host, &m_path, &m_port, &m_scheme)) return false;
  if (hostOverride) m_host = hostOverride;
  if (portOverride != 0) m_port = portOverride;
  return true;
}

bool CDownloadObject::SetLocalFile(const char* path) {
  if (!path) return false;
  m_localPath = path;
  return !m_localPath.empty();
}

void CDownloadObject::SetProgressCallback(DownloadProgressCallback callback, void* context) {
  m_callback = callback;
  m_callbackContext = context;
}

std::string CDownloadObject::GetRemoteFileName(std::string* extension) const {
  std::string folder, name, ext;
  if (!SplitPathParts(m_path, &folder, &name, &ext)) return {};
  if (extension) *extension = ext;
  if (name.empty()) return {};
  return ext.empty() ? name : name + "." + ext;
}

void CDownloadObject::SetLength(int n) {
  {
    // The lock ends before the event goes out, so a handler that calls GetLength on the same
    // thread cannot deadlock on this non-recursive mutex. SetDone does the same.
    std::lock_guard<std::mutex> lock(m_lockA);
    m_length = n;
  }
  RaiseDownloadEvent(m_id, DOWNLOAD_EVENT_TASK_LENGTH, n, m_module);
}

int CDownloadObject::GetLength() const {
  std::lock_guard<std::mutex> lock(m_lockA);
  return m_length;
}

void CDownloadObject::SetDone(int n) {
  {
    std::lock_guard<std::mutex> lock(m_lockC);
    m_done = n;
  }
  RaiseDownloadEvent(m_id, DOWNLOAD_EVENT_TASK_DONE, n, m_module);
}

int CDownloadObject::GetDone() const {
  std::lock_guard<std::mutex> lock(m_lockC);
  return m_done;
}

void CDownloadObject::SetBuffered(int n) {
  std::lock_guard<std::mutex> lock(m_lockB);
  m_buffered = n;
}

int CDownloadObject::GetBuffered() const {
  std::lock_guard<std::mutex> lock(m_lockB);
  return m_buffered;
}

int CDownloadObject::Remaining() const { return GetLength() - GetDone() - GetBuffered(); }

std::shared_ptr<plat::sock::Thread> CDownloadObject::GetThread() const {
  std::lock_guard<std::mutex> lock(m_threadLock);
  return m_thread;
}

bool CDownloadObject::IsRunning() const {
  auto thread = GetThread();
  return thread && thread->Running();
}

void CDownloadObject::CloseThreadHandle() {
  std::shared_ptr<plat::sock::Thread> thread;
  {
    std::lock_guard<std::mutex> lock(m_threadLock);
    // Swapping under the lock and releasing after it keeps a possible join from blocking
    // GetThread.
    thread.swap(m_thread);
  }
  // The last holder joins the (ended or ending) thread.
}

void CDownloadObject::Reset() {
  CloseThreadHandle();
  m_start = 0;
  {
    // Set directly rather than through SetLength and SetDone, so no events are raised. The end
    // event and m_stopped are left alone: a stopped object stays stopped.
    std::lock_guard<std::mutex> lock(m_lockA);
    m_length = -1;
  }
  {
    std::lock_guard<std::mutex> lock(m_lockC);
    m_done = 0;
  }
  SetBuffered(0);
  m_result = false;
}

void CDownloadObject::SetSocket(std::unique_ptr<CLogSocket> socket) {
  std::unique_ptr<CLogSocket> old;
  {
    std::lock_guard<std::mutex> lock(m_socketLock);
    // The old socket is destroyed only after the lock is released, and Stop, which uses m_socket
    // under the same lock, cannot meet a deleted one.
    old.swap(m_socket);
    m_socket = std::move(socket);
  }
}

void CDownloadObject::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_socketLock);
    // Comes before the early return, so a repeated Stop still breaks off a call that is blocking
    // now.
    if (m_socket) m_socket->CancelBlockingCall();
  }
  if (m_stopped.exchange(true)) return;
  // The end event stays set from now on: every later wait on it ends at once.
  m_endEvent->Set();
  auto thread = GetThread();
  if (!WaitThreadOrTerminate(thread.get(), Timings().objectStopWaitMs)) {
    DownloadLog(m_id, LOG_WARNING, "(%d) thread did not stop in time; waiting for it", m_id);
  }
  CloseThreadHandle();
}

bool CDownloadObject::StartThread(int start, int length, int done) {
  if (length == 0) return true;
  // Range and counters are set before the thread starts because OpenLocalFile and Receive read
  // them there. A known remote size caps the length: 1000 asked of a 500 byte file becomes 500.
  m_start = start;
  SetLength(length);
  SetBuffered(0);
  if (m_remoteSize > 0 && m_remoteSize < length) SetLength(m_remoteSize);
  SetDone(done);
  CloseThreadHandle();
  auto thread = plat::sock::Thread::Start([this]() { ThreadMain(); });
  if (!thread) {
    DownloadLog(m_id, LOG_WARNING, "创建下载线程失败");
    return false;
  }
  std::lock_guard<std::mutex> lock(m_threadLock);
  m_thread = std::move(thread);
  return true;
}

void CDownloadObject::ThreadMain() {
  DownloadLog(m_id, LOG_NORMAL, "线程开始");
  bool ok = false;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    if (OpenTransfer()) {
      ok = true;
      break;
    }
    if (attempt < 2) DownloadLog(m_id, LOG_ERROR, "****************\n下载错误,第%d次重试!", attempt);
    // Doubles as the stop check: a set end event ends the wait at once and the loop with it. After
    // a plain timeout the next attempt, if one is left, goes on from the done count.
    if (m_endEvent->Wait(Timings().retryWaitMs)) {
      FinishAttempt(false);
      return;
    }
  }
  DownloadLog(m_id, LOG_NORMAL, "线程结束 %s", ok ? "成功" : "失败");
  FinishAttempt(ok);
}

bool CDownloadObject::QueryWithRetry() {
  for (int attempt = 1; attempt <= 2; ++attempt) {
    if (QueryRemoteInfo()) return true;
    if (m_endEvent->Wait(Timings().retryWaitMs)) return FinishAttempt(false);
  }
  return false;
}

bool CDownloadObject::FinishAttempt(bool ok) {
  m_result = ok;
  SetSocket(nullptr);
  CloseLocalFile();
  DownloadLog(m_id, LOG_NORMAL, "%s结束一次下载", ok ? "成功" : "!!! 失败 !!!");
  return ok;
}

bool CDownloadObject::QueryRemoteInfo() { return true; }

void CDownloadObject::CloseLocalFile() {
  if (m_file >= 0) plat::fs::CloseFile(m_file);
  m_file = -1;
}

bool CDownloadObject::OpenLocalFile() {
  DownloadLog(m_id, LOG_NORMAL, "打开文件");
  CloseLocalFile();
  // Widened to 64 bits before adding, so a large start plus the done count cannot overflow int. A
  // start of 1000000 with 32768 done seeks to 1032768.
  const int64_t position = static_cast<int64_t>(m_start) + GetDone();
  int fd = plat::fs::OpenHostFile(ToHostPath(m_localPath), plat::fs::HostOpen::kReadWrite);
  if (fd >= 0 && position >= 0 && plat::fs::SeekTo(fd, static_cast<uint64_t>(position))) {
    m_file = fd;
    DownloadLog(m_id, LOG_NORMAL, "打开文件[%s] 移动到%lld", m_localPath.c_str(), static_cast<long long>(position));
    return true;
  }
  // Saved first, since closing the file and logging may change errno.
  const int error = errno;
  if (fd >= 0) plat::fs::CloseFile(fd);
  DownloadLog(m_id, LOG_WARNING, "(%d) 打开文件 [%s] 失败. %s", m_id, m_localPath.c_str(), FormatSystemError(error).c_str());
  return false;
}

bool CDownloadObject::OpenTransfer() {
  if (!OpenLocalFile()) {
    DownloadLog(m_id, LOG_ERROR, "打开下载文件失败");
    return false;
  }
  bool connected;
  {
    std::lock_guard<std::mutex> lock(m_socketLock);
    connected = m_socket && m_socket->IsConnected();
  }
  // Connect runs outside the lock because it stores its new socket through SetSocket, which takes
  // the same mutex. It is virtual, so a subclass can log in here too.
  if (!connected && !Connect()) {
    DownloadLog(m_id, LOG_ERROR, "连接服务器失败");
    return false;
  }
  return true;
}

bool CDownloadObject::Connect() {
  if (!m_endEvent) return false;
  if (m_host.empty()) {
    DownloadLog(m_id, LOG_WARNING, "(%d) Please set download URL", m_id);
    return false;
  }
  auto socket = std::make_unique<CLogSocket>();
  socket->SetStopEvent(m_endEvent.get());
  socket->SetLogId(m_id);
  CLogSocket* raw = socket.get();
  // Stored before connecting so that Stop can cancel a connect that blocks; raw stays valid as
  // long as m_socket is not replaced.
  SetSocket(std::move(socket));
  return raw->Connect(m_host, m_port);
}

// Writes all count bytes, over several writes if the system takes fewer, and returns the new done
// total or -1. A count of 0 writes nothing and returns the present total.
int CDownloadObject::WriteData(const char* bytes, int count) {
  if (!bytes || count < 0) return -1;
  const char* p = bytes;
  int left = count;
  while (left > 0) {
    long n = -1;
    if (m_file >= 0) {
      // The objects of a download write into one file, which the system
      // lets one writer at a time: waiting here sleeps, where the system
      // would spin.
      std::unique_lock<std::mutex> lock;
      if (m_module) lock = std::unique_lock<std::mutex>(m_module->FileWriteLock());
      n = plat::fs::WriteFile(m_file, p, left);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Lines that Receive holds back were logged earlier, so they must go out before this one.
      if (m_heldLog) m_heldLog->Flush();
      DownloadLog(m_id, LOG_WARNING, "(%d) Write data to local file [%s] failed", m_id, m_localPath.c_str());
      return -1;
    }
    p += n;
    left -= static_cast<int>(n);
  }
  // Counted only once the whole block is written. After a failure halfway the next attempt writes
  // the block again from its start.
  const int done = GetDone() + count;
  SetDone(done);
  if (m_callback) m_callback(m_id, done, count, m_callbackContext);
  return done;
}

bool CDownloadObject::Receive(CLogSocket* socket, const char* firstBytes, int count) {
  int done = GetDone();
  if (firstBytes && count > 0) {
    const int length = GetLength();
    int n = count;
    // Bytes beyond the range are cut off: length 1000 with 900 done takes 100 of 300.
    if (length > 0 && n > length - done) n = length - done;
    if (n > 0) {
      int r = WriteData(firstBytes, n);
      if (r < 0) return false;
      done = r;
    }
    DownloadLog(m_id, LOG_DETAIL, "对象.%d, 获取头文件收到 %d 字节，我的任务是 %d (0x%08x)字节，已经完成 %d (0x%08x)字节", m_id, count,
                length, length, done, done);
  }
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kLocalBuffer]);
  if (!buffer) {
    DownloadLog(m_id, LOG_ERROR, "本地缓冲区(10倍于网络缓冲区)，分配内存失败");
    return false;
  }
  // The loop's lines go out together: when a read has to wait, when the
  // batch is full, and before any other line of the same file.
  DownloadLogBatch log(m_id);
  m_heldLog = &log;
  int buffered = 0;
  SetBuffered(0);
  bool end = false;
  while (!end) {
    log.Add(LOG_DETAIL, "\n一次读取");
    int got = 0;
    bool abandon = false;
    while (!end && got == 0) {
      // Read anew on each pass, so a SetLength from another thread takes effect before the next
      // read.
      const int length = GetLength();
      if ((length > 0 && done + buffered >= length) || m_endEvent->IsSet()) {
        log.Add(LOG_DETAIL, "读取数据结束");
        end = true;
        break;
      }
      int want = kNetRead;
      // Keeps the read inside the range: length 10000 with 8192 already held asks for 1808.
      if (length > 0 && want > length - (done + buffered)) want = length - (done + buffered);
      if (want > kLocalBuffer - buffered) want = kLocalBuffer - buffered;
      if (socket) socket->SetExpected(length > 0 ? length - (done + buffered) : CLogSocket::kReadAhead);
      long n = socket ? socket->Receive(buffer.get() + buffered, want, true, &log) : -1;
      if (n > 0) {
        got = static_cast<int>(n);
        log.Add(LOG_DETAIL, "对象.%d, 收到 %d 字节，我的任务是 %d (0x%08x)字节，已经完成 %d (0x%08x)字节", m_id, got, length, length,
                    done + buffered, done + buffered);
        break;
      }
      log.Add(LOG_WARNING, "读取数据 (nReadSize=%d, nWillDownloadSize=%d) error(%d)", static_cast<int>(n), length,
                  socket ? socket->LastError() : 0);
      // Without a known length a read that brings nothing is taken as the end of the file, and
      // what is buffered is still saved. With one, the transfer is short: the buffered bytes are
      // dropped uncounted and a retry fetches them again.
      if (length <= 0) {
        end = true;
      } else {
        abandon = true;
      }
      break;
    }
    if (abandon) break;
    if (got > 0) {
      log.Add(LOG_DETAIL, "将读取到的%d数据保存到临时缓冲区", got);
      buffered += got;  // the bytes were read straight into the buffer
    }
    if (end || buffered >= kFlushAt) {
      log.Add(LOG_DETAIL, "%s保存文件", end ? "读取结束" : "下载超过80%%缓冲区");
      if (buffered > 0) {
        int r = WriteData(buffer.get(), buffered);
        if (r < 0) break;
        done = r;
      }
      buffered = 0;
    }
    SetBuffered(buffered);
  }
  SetBuffered(0);
  if (socket) socket->SetExpected(1);
  const int length = GetLength();
  // An unknown length can only be judged by whether anything arrived; a known one must be filled,
  // so a stop before that counts as failure.
  const bool ok = length == -1 ? done > 0 : done >= length;
  log.Add(LOG_DETAIL, "读取数据%s", ok ? "成功" : "失败");
  log.Flush();
  m_heldLog = nullptr;
  return ok;
}
