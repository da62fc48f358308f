#include "launcher/download/DownloadModule.h"

#include <cerrno>
#include <cstring>

#include "launcher/download/DownloadEvent.h"
#include "launcher/download/DownloadLog.h"
#include "launcher/download/DownloadTimings.h"
#include "launcher/download/FtpDownloadObject.h"
#include "platform/fs/file.h"
#include "platform/fs/host.h"
#include "launcher/download/HttpDownloadObject.h"
#include "launcher/download/PathUtil.h"
#include "platform/fs/path.h"

namespace {

constexpr int kMinThreads = 1;
constexpr int kMaxThreads = 16;
constexpr int kRecordSize = 12;
constexpr int kSplitFloor = 102400;  // a running object keeps ranges shorter than this
constexpr int kMinRangeBytes = 65536;  // a file gets no more connections than it has pieces of this size

void PutLE32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t GetLE32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// Reads or writes exactly n bytes at an offset.
bool ReadAt(int fd, void* buffer, size_t n, int64_t offset) { return plat::fs::ReadAt(fd, buffer, n, static_cast<uint64_t>(offset)); }
bool WriteAt(int fd, const void* buffer, size_t n, int64_t offset) { return plat::fs::WriteAt(fd, buffer, n, static_cast<uint64_t>(offset)); }

}  // namespace

CDownloadModule::CDownloadModule(const DownloadServerSet* serverSet) : m_serverSet(serverSet) {
  m_startTick = plat::sock::TickCount();
}

CDownloadModule::~CDownloadModule() { Stop(); }

bool CDownloadModule::SetThreadCount(int n) {
  DownloadLogGeneral(LOG_NORMAL, "---设置 %d 条下载线程---", n);
  if (n < kMinThreads || n > kMaxThreads) {
    DownloadLogGeneral(LOG_WARNING, "线程 %d 条是已经超出有效范围[%d-%d]", n, kMinThreads, kMaxThreads);
    return false;
  }
  m_threadCount = n;
  return true;
}

uint32_t CDownloadModule::GetElapsedMs() const { return plat::sock::TickCount() - m_startTick; }

int CDownloadModule::GetFileSize() const { return m_info ? m_info->GetRemoteSize() : -1; }

int CDownloadModule::GetDownloadedBytes() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_received;
}

int CDownloadModule::GetCompletedBytes() const {
  if (!m_info || m_info->GetRemoteSize() < 1) return -1;
  std::lock_guard<std::recursive_mutex> lock(m_objectsLock);
  int64_t remaining = 0;
  for (const auto& o : m_objects) remaining += o->Remaining();
  return static_cast<int>(m_info->GetRemoteSize() - remaining);
}

bool CDownloadModule::WaitFinished(uint32_t ms) const {
  auto thread = m_mainThread;
  return !thread || thread->Wait(ms);
}

std::vector<std::unique_ptr<CDownloadObject>> CDownloadModule::CreateObjects(int n) const {
  std::vector<std::unique_ptr<CDownloadObject>> objects;
  if (n <= 0) return objects;
  const bool http = plat::fs::EqualNoCase(m_scheme, "http");
  const bool ftp = plat::fs::EqualNoCase(m_scheme, "ftp");
  if (!http && !ftp) return objects;
  for (int i = 0; i < n; ++i) {
    if (http) {
      objects.push_back(std::make_unique<CHttpDownloadObject>());
    } else {
      objects.push_back(std::make_unique<CFtpDownloadObject>());
    }
  }
  return objects;
}

bool CDownloadModule::Download(const char* url, const char* folder, const char* fileName, const char* user, const char* password,
                               bool force) {
  const char* shownUrl = url ? url : "";
  DownloadLogGeneral(LOG_NORMAL, " ########################################### ");
  DownloadLogGeneral(LOG_NORMAL, "准备下载[%s]", shownUrl);
  if (m_stopped || !m_hEvtEndModule.valid()) {
    DownloadLogGeneral(LOG_ERROR, "下载文件[%s]失败,m_hEvtEndModule句柄无效", shownUrl);
    return false;
  }
  if (!folder || !*folder) {
    DownloadLogGeneral(LOG_ERROR, "下载文件[%s]失败,保存路径为空", shownUrl);
    return false;
  }
  m_folder = folder;
  m_fileName = fileName ? fileName : "";
  m_force = force;
  std::string host, path;
  uint16_t port = 0;
  if (!url || !ParseDownloadUrl(url, &host, &path, &port, &m_scheme)) {
    DownloadLogGeneral(LOG_ERROR, "下载文件[%s]失败,链接无效", shownUrl);
    return false;
  }
  m_url = url;
  auto info = CreateObjects(1);
  if (info.empty()) {
    DownloadLogGeneral(LOG_ERROR, "下载文件[%s]失败,创建下载对象失败", shownUrl);
    RaiseDownloadEvent(-1, DOWNLOAD_EVENT_FINISHED, ENUM_DOWNLOAD_RESULT_FAILED, this);
    return false;
  }
  m_info = std::move(info[0]);
  m_info->SetCredentials(user, password);
  m_info->SetModule(this);
  m_info->SetURL(m_url.c_str(), nullptr, 0);
  DownloadLogGeneral(LOG_NORMAL, "开启线程下载");
  m_mainThread = plat::sock::Thread::Start([this]() { Run(); });
  if (!m_mainThread) {
    DownloadLogGeneral(LOG_ERROR, "下载文件[%s]失败,创建线程失败", shownUrl);
    return false;
  }
  return true;
}

void CDownloadModule::Run() {
  DownloadLogGeneral(LOG_NORMAL, "下载主线程开启（开始分配任务）");
  const int s = StartFile();
  if (s == 2) {
    FinishFile(ENUM_DOWNLOAD_RESULT_SUCCESS);
  } else if (s == 0) {
    // A stop during the question to the server ends the thread without a result.
    if (m_hEvtEndModule.IsSet()) return;
    FinishFile(ENUM_DOWNLOAD_RESULT_FAILED);
  } else {
    int r = WaitAll();
    if (r == ENUM_DOWNLOAD_RESULT_SUCCESS && !AllObjectsSucceeded()) r = ENUM_DOWNLOAD_RESULT_FAILED;
    FinishFile(r);
  }
}

std::string CDownloadModule::TempFileName() const {
  if (m_targetPath.empty()) return {};
  return m_targetPath + ".~dl~";
}

bool CDownloadModule::BuildTargetPath() {
  std::string folder = m_folder;
  size_t last = FindCharLast(folder, '\\');
  if (last == std::string::npos || last + 1 != folder.size()) folder += '\\';
  NormalizeFolderPath(folder, kPathSize, '\\');
  MakeParentFolders(folder);

  std::string base, extension;
  if (!m_fileName.empty()) {
    std::string urlName, urlFolder;
    SplitPath(m_url, &urlName, &urlFolder);
    if (!plat::fs::EqualNoCase(m_fileName, urlName)) SplitExtension(m_fileName, &base, &extension);
  }
  std::string remoteExtension;
  const std::string remoteName = m_info->GetRemoteFileName(&remoteExtension);
  std::string name;
  if (!base.empty()) {
    if (extension.empty()) extension = remoteExtension;
    name = SanitizePath(base, true) + "." + SanitizePath(extension, true);
  } else {
    name = SanitizePath(remoteName, true);
  }
  // The name comes from the server (the URL): it must name a file inside the folder.
  if (!IsAcceptableFileName(name)) {
    DownloadLogGeneral(LOG_ERROR, "下载文件[%s]失败,文件名无效", m_url.c_str());
    m_targetPath.clear();
    return false;
  }
  m_targetPath = folder + name;
  return true;
}

int CDownloadModule::StartFile() {
  DownloadLogGeneral(LOG_DETAIL, "开始下载[%s]", m_url.c_str());
  m_startTick = plat::sock::TickCount();
  RaiseDownloadEvent(-1, DOWNLOAD_EVENT_STARTED, 0, this);
  DownloadLogGeneral(LOG_DETAIL, "获取远程信息[%s] ", m_url.c_str());
  if (!m_info->QueryWithRetry()) return 0;
  const int size = m_info->GetRemoteSize();
  DownloadLogGeneral(LOG_DETAIL, "下载文件[%s]大小： %d 字节", m_url.c_str(), size);
  if (m_sizeLimit >= 0 && size > m_sizeLimit) {
    DownloadLogGeneral(LOG_ERROR, "下载文件[%s]失败,远程大小 %d 字节超过列表大小 %lld 字节", m_url.c_str(), size,
                       static_cast<long long>(m_sizeLimit));
    return 0;
  }
  if (!BuildTargetPath()) return 0;
  DownloadLogGeneral(LOG_DETAIL, "设定[%s]下载目录[%s]", m_url.c_str(), m_targetPath.c_str());
  const std::string temp = TempFileName();
  const std::string hostTarget = ToHostPath(m_targetPath);
  const std::string hostTemp = ToHostPath(temp);
  const bool ranges = m_info->RangeSupported();
  // The engine writes only files of its own: a link standing for the file
  // or its temporary file is removed, never written through or renamed.
  for (const std::string* host : {&hostTarget, &hostTemp}) {
    if (plat::fs::HostInfo(*host, false).link) {
      DownloadLogGeneral(LOG_WARNING, "link [%s] removed", host->c_str());
      plat::fs::RemoveHostFile(*host);
    }
  }
  // An empty file needs no connection; a small one needs only one.
  if (size == 0 && m_info->RemoteSizeStated()) {
    if (!CreateFileOfLength(temp, 0)) return 0;
    DownloadLogGeneral(LOG_DETAIL, "空文件[%s]", m_url.c_str());
    return 2;
  }
  if (size > 0 && m_threadCount > 1) {
    const int pieces = size / kMinRangeBytes;
    if (pieces < m_threadCount) SetThreadCount(pieces < 1 ? 1 : pieces);
  }
  bool keep = false;
  if (m_force) {
    DownloadLogGeneral(LOG_DETAIL, "强制下载[%s]，删除下载目录[%s]及断点临时文件", m_url.c_str(), m_targetPath.c_str());
    plat::fs::RemoveHostFile(hostTarget);
    plat::fs::RemoveHostFile(hostTemp);
  } else {
    const plat::fs::HostEntry st = plat::fs::HostInfo(hostTarget);
    if (st.exists) {
      const int64_t remoteTime = m_info->GetRemoteTime();
      const int64_t diff = st.modified - remoteTime;
      if (remoteTime != -1 && diff >= -2 && diff <= 2 && st.size == size) {
        DownloadLogGeneral(LOG_DETAIL, "本地时间及大小与远程文件一致，强制下载[%s]，删除下载目录[%s]及断点临时文件", m_url.c_str(),
                           m_targetPath.c_str());
        plat::fs::RemoveHostFile(hostTemp);
        plat::fs::RenameHost(hostTarget, hostTemp, true);
        return 2;
      }
    }
    if (ranges) {
      const int64_t expected = static_cast<int64_t>(size) + kRecordSize * m_threadCount + 4;
      const plat::fs::HostEntry tst = plat::fs::HostInfo(hostTemp);
      if (tst.exists && tst.size == expected && ReadResumeInfo()) {
        if (ResumeRecordFits()) {
          keep = true;
        } else {
          m_ranges.assign(m_ranges.size(), DownloadRange{});
          m_savedCount = 0;
        }
      }
    }
  }
  if (!keep) {
    const int64_t length = (size < 0 || !ranges) ? 0 : static_cast<int64_t>(size) + kRecordSize * m_threadCount + 4;
    if (!CreateFileOfLength(temp, length)) return 0;
  }
  if (!SplitRanges()) {
    DownloadLogGeneral(LOG_WARNING, "Assign task failed");
    return 0;
  }
  // From now on the file always holds a record of its ranges, so a crash
  // loses at most what arrived since the last refresh.
  SaveResumeInfo();
  m_startTick = plat::sock::TickCount();
  return 1;
}

bool CDownloadModule::ResumeRecordFits() const {
  // The record must describe ranges inside the remote file as it is now,
  // and the remote file must not have changed since the record was written.
  if (!ResumeRangesFit(m_ranges, m_info->GetRemoteSize())) return false;
  const int64_t remoteTime = m_info->GetRemoteTime();
  if (remoteTime != -1) {
    const plat::fs::HostEntry st = plat::fs::HostInfo(ToHostPath(TempFileName()));
    if (st.exists && remoteTime > st.modified + 2) return false;
  }
  return true;
}

void CDownloadModule::FreeObjects() {
  std::lock_guard<std::recursive_mutex> lock(m_objectsLock);
  for (auto& o : m_objects) o->Stop();
  m_objects.clear();
  m_ranges.clear();
}

bool CDownloadModule::CreateObject() {
  std::lock_guard<std::recursive_mutex> lock(m_objectsLock);
  FreeObjects();
  m_objects = CreateObjects(m_threadCount);
  const std::string temp = TempFileName();
  for (size_t i = 0; i < m_objects.size(); ++i) {
    CDownloadObject* o = m_objects[i].get();
    o->SetId(static_cast<int>(i));
    o->SetModule(this);
    o->SetProgressCallback(&CDownloadModule::OnProgress, this);
    const std::string user = m_info->GetUser(), password = m_info->GetPassword();
    o->SetCredentials(user.c_str(), password.c_str());
    const std::string host = m_info->GetHost();
    o->SetURL(m_url.c_str(), host.c_str(), m_info->GetPort());
    if (!o->SetLocalFile(temp.c_str())) return false;
  }
  m_ranges.assign(m_objects.size(), DownloadRange{});
  if (m_objects.empty()) {
    DownloadLogGeneral(LOG_WARNING, "Create MTR download object or buffer failed");
    return false;
  }
  return true;
}

void CDownloadModule::OnProgress(int id, int done, int bytes, void* context) {
  auto* self = static_cast<CDownloadModule*>(context);
  if (id < 0 || id >= static_cast<int>(self->m_ranges.size())) return;
  self->m_ranges[id].done = done;
  if (done > 0) {
    std::lock_guard<std::mutex> lock(self->m_lock);
    self->m_received += bytes;
  }
}

bool ParseResumeRecord(const uint8_t* tail, size_t size, uint32_t* count, std::vector<DownloadRange>* ranges) {
  if (size < 4) return false;
  const uint32_t saved = GetLE32(tail + size - 4);
  if (saved < kMinThreads || saved > kMaxThreads) return false;
  *count = saved;
  const size_t bytes = static_cast<size_t>(kRecordSize) * saved;
  if (size < bytes + 4) return false;
  const uint8_t* p = tail + size - 4 - bytes;
  ranges->assign(saved, DownloadRange{});
  for (uint32_t i = 0; i < saved; ++i, p += kRecordSize) {
    (*ranges)[i] = DownloadRange{static_cast<int32_t>(GetLE32(p)), static_cast<int32_t>(GetLE32(p + 4)), static_cast<int32_t>(GetLE32(p + 8))};
  }
  return true;
}

bool ResumeRangesFit(const std::vector<DownloadRange>& ranges, int64_t size) {
  for (const DownloadRange& r : ranges) {
    if (r.start < 0 || r.length < 0 || r.done < 0 || r.done > r.length) return false;
    if (static_cast<int64_t>(r.start) + r.length > size) return false;
  }
  return true;
}

bool CDownloadModule::ReadResumeInfo() {
  int fd = plat::fs::OpenHostFile(ToHostPath(TempFileName()), plat::fs::HostOpen::kReadWrite);
  if (fd < 0) return false;
  bool ok = false;
  const int64_t fileSize = plat::fs::OpenFileSize(fd);
  constexpr size_t kTail = 4 + kRecordSize * kMaxThreads;
  uint8_t tail[kTail];
  if (fileSize >= 4) {
    const size_t n = fileSize < static_cast<int64_t>(kTail) ? static_cast<size_t>(fileSize) : kTail;
    uint32_t saved = 0;
    std::vector<DownloadRange> ranges;
    if (ReadAt(fd, tail, n, fileSize - static_cast<int64_t>(n))) {
      const uint32_t count = GetLE32(tail + n - 4);
      // The objects are made for the saved count even when its records turn out short.
      if (count >= kMinThreads && count <= kMaxThreads && SetThreadCount(static_cast<int>(count)) && CreateObject()) {
        m_savedCount = count;
        if (ParseResumeRecord(tail, n, &saved, &ranges)) {
          m_ranges = ranges;
          ok = true;
        } else {
          m_ranges.assign(m_ranges.size(), DownloadRange{});
        }
      }
    }
  }
  plat::fs::CloseFile(fd);
  return ok;
}

bool CDownloadModule::IsResumeValid() {
  if (!m_ranges.empty() && m_savedCount >= kMinThreads && m_savedCount <= kMaxThreads) {
    for (const DownloadRange& r : m_ranges) {
      if (r.length > 0) return true;
    }
  }
  m_ranges.assign(m_ranges.size(), DownloadRange{});
  m_savedCount = 0;
  return false;
}

bool CDownloadModule::SaveResumeInfo() {
  if (!m_info || !m_info->RangeSupported()) return true;
  // Only a table that was handed out describes the file; writing an empty
  // one would spoil the record of an earlier interruption.
  if (m_savedCount < kMinThreads || m_savedCount > kMaxThreads || m_ranges.size() != m_savedCount) return true;
  const std::string temp = TempFileName();
  int fd = temp.empty() ? -1 : plat::fs::OpenHostFile(ToHostPath(temp), plat::fs::HostOpen::kReadWrite);
  bool ok = fd >= 0;
  const int64_t fileSize = ok ? plat::fs::OpenFileSize(fd) : -1;
  const int64_t bytes = static_cast<int64_t>(kRecordSize) * m_savedCount;
  ok = ok && fileSize >= bytes + 4;
  if (ok) {
    uint8_t count[4];
    PutLE32(count, m_savedCount);
    std::vector<uint8_t> records(bytes);
    for (uint32_t i = 0; i < m_savedCount; ++i) {
      PutLE32(&records[i * 12], static_cast<uint32_t>(m_ranges[i].start));
      PutLE32(&records[i * 12 + 4], static_cast<uint32_t>(m_ranges[i].length));
      // A busy object may have read past a range just cut short: those bytes
      // belong to the range that took them over.
      const DownloadRange r = m_ranges[i];
      const int32_t done = r.length >= 0 && r.done > r.length ? r.length : r.done;
      PutLE32(&records[i * 12 + 8], static_cast<uint32_t>(done));
    }
    ok = WriteAt(fd, count, 4, fileSize - 4) && WriteAt(fd, records.data(), bytes, fileSize - bytes - 4);
  }
  const int error = errno;
  if (fd >= 0) plat::fs::CloseFile(fd);
  if (!ok) DownloadLogGeneral(LOG_WARNING, "Save download info failed. %s", FormatSystemError(error).c_str());
  return ok;
}

bool CDownloadModule::SplitRanges() {
  std::lock_guard<std::recursive_mutex> lock(m_objectsLock);
  const int size = m_info->GetRemoteSize();
  const bool ranges = m_info->RangeSupported();
  if (!ranges) {
    FreeObjects();
    DownloadLogGeneral(LOG_WARNING, "Site [%s] not support resume download", m_info->GetHost().c_str());
  }
  if ((size <= 0 || !ranges) && m_threadCount != 1) {
    FreeObjects();
    SetThreadCount(1);
  }
  const bool valid = IsResumeValid();
  if (!valid || m_objects.empty() || m_ranges.empty()) {
    if (!CreateObject()) return false;
  }
  const int n = m_threadCount;
  if (!valid) {
    int length = -1, rest = 0;
    if (size > 0) {
      length = size / n;
      rest = size % n;
    }
    DownloadLogGeneral(LOG_NORMAL, "任务分配如下：--------------------");
    int start = 0;
    for (int i = 0; i < n; ++i) {
      m_ranges[i] = DownloadRange{start, length, 0};
      if (i == 0 && size > 0) m_ranges[i].length += rest;
      const DownloadRange& r = m_ranges[i];
      DownloadLogGeneral(LOG_NORMAL, "线程.%d 从 %d(0x%08x) 下载到 %d(0x%08x) 共 %d(0x%08x) 字节", i, r.start, r.start, r.start + r.length,
                         r.start + r.length, r.length, r.length);
      start += r.length;
    }
  }
  for (int i = 0; i < n; ++i) {
    const DownloadRange r = m_ranges[i];
    DownloadLog(i, LOG_NORMAL, "\n\n\n");
    DownloadLog(i, LOG_NORMAL, "开始下载");
    DownloadLog(i, LOG_NORMAL, "从 %d(0x%08x) 下载到 %d(0x%08x) 共 %d(0x%08x) 字节", r.start, r.start, r.start + r.length, r.start + r.length,
                r.length, r.length);
    if (!m_objects[i]->StartThread(r.start, r.length, r.done)) return false;
  }
  m_savedCount = static_cast<uint32_t>(n);
  return true;
}

int CDownloadModule::FindBusiest(int* remaining) {
  std::lock_guard<std::recursive_mutex> lock(m_objectsLock);
  int best = 0, bestId = -1;
  for (size_t i = 0; i < m_objects.size(); ++i) {
    const int r = m_objects[i]->Remaining();
    if (r > best) {
      best = r;
      bestId = static_cast<int>(i);
    }
  }
  if (remaining) *remaining = best;
  return bestId;
}

bool CDownloadModule::Rebalance(int a) {
  std::lock_guard<std::recursive_mutex> lock(m_objectsLock);
  if (m_threadCount <= 1 || a < 0 || a >= static_cast<int>(m_ranges.size()) || m_ranges[a].length == -1) return false;
  int remaining = 0;
  const int b = FindBusiest(&remaining);
  if (b < 0 || b == a) return false;
  CDownloadObject* busy = m_objects[b].get();
  const bool running = busy->IsRunning();
  if (running && remaining < kSplitFloor) return false;
  DownloadLogGeneral(LOG_NORMAL, ">>下载对象[%d]<<帮>>下载对象[%d](状态:%s)<<减轻负担", a, b, running ? "运行" : "停止");
  // The busy object keeps reading while this runs: its range is cut first,
  // from what it holds at this moment, so the bytes handed over are ones it
  // will not fetch too.
  const int bStart = busy->GetStart();
  const int bLength = busy->GetLength();
  const int left = running ? busy->Remaining() : remaining;
  const int move = running ? left / 2 : left;
  if (move <= 0) return false;
  m_ranges[b].length = bLength - move;
  busy->SetLength(m_ranges[b].length);
  m_ranges[a] = DownloadRange{bStart + bLength - move, move, 0};
  const DownloadRange ra = m_ranges[a];
  DownloadLogGeneral(LOG_NORMAL, "空闲下载对象[%d]分配新任务： %d(0x%08x) - %d(0x%08x) 共 %d(0x%08x)", a, ra.start, ra.start, ra.start + ra.length,
                     ra.start + ra.length, ra.length, ra.length);
  CDownloadObject* idle = m_objects[a].get();
  idle->Reset();
  DownloadLog(a, LOG_NORMAL, "\n\n\t\t\t重新开始\n");
  DownloadLog(a, LOG_NORMAL, "开始下载");
  DownloadLog(a, LOG_NORMAL, "从 %d(0x%08x) 下载到 %d(0x%08x) 共 %d(0x%08x) 字节", ra.start, ra.start, ra.start + ra.length, ra.start + ra.length,
              ra.length, ra.length);
  if (!idle->StartThread(ra.start, ra.length, 0)) {
    // Nobody took the tail over: the busy object keeps its whole range.
    m_ranges[b].length = bLength;
    busy->SetLength(bLength);
    return false;
  }
  const DownloadRange rb = m_ranges[b];
  const int bDone = busy->GetDone();
  for (int log : {-1, b}) {
    DownloadLog(log, LOG_NORMAL,
                "繁忙下载对象[%d] 下载了 %d(0x%08x) 未完 %d(0x%08x) 字节，调整任务为： %d(0x%08x) - %d(0x%08x) 共 %d(0x%08x)", b, bDone, bDone,
                left, left, rb.start, rb.start, rb.start + rb.length, rb.start + rb.length, rb.length, rb.length);
  }
  return true;
}

int CDownloadModule::WaitAll() {
  int result = ENUM_DOWNLOAD_RESULT_FAILED;
  for (;;) {
    std::vector<std::shared_ptr<plat::sock::Thread>> threads;
    std::vector<int> ids;
    {
      std::lock_guard<std::recursive_mutex> lock(m_objectsLock);
      for (size_t i = 0; i < m_objects.size(); ++i) {
        if (auto t = m_objects[i]->GetThread()) {
          threads.push_back(t);
          ids.push_back(static_cast<int>(i));
        }
      }
    }
    DownloadLogGeneral(LOG_NORMAL, "设置%d个句柄的数组（总共%d）", static_cast<int>(threads.size()) + 1, m_threadCount + 1);
    if (threads.empty()) {
      DownloadLogGeneral(LOG_NORMAL, "线程都已经关闭");
      if (GetCompletedBytes() < m_info->GetRemoteSize()) {
        DownloadLogGeneral(LOG_NORMAL, "下载失败");
        DownloadLogGeneral(LOG_NORMAL, "ENUM_DOWNLOAD_RESULT_FAILED");
        result = ENUM_DOWNLOAD_RESULT_FAILED;
      } else {
        DownloadLogGeneral(LOG_NORMAL, "下载成功");
        DownloadLogGeneral(LOG_NORMAL, "ENUM_DOWNLOAD_RESULT_SUCCESS");
        result = ENUM_DOWNLOAD_RESULT_SUCCESS;
      }
      break;
    }
    std::vector<const plat::sock::Event*> events;
    for (auto& t : threads) events.push_back(&t->ended());
    events.push_back(&m_hEvtEndModule);
    DownloadLogGeneral(LOG_NORMAL, "等待");
    DownloadLogGeneral(LOG_NORMAL, "..................");
    int index;
    while ((index = plat::sock::WaitAny(events.data(), static_cast<int>(events.size()), Timings().resumeRefreshMs)) < 0) {
      SaveResumeInfo();
    }
    DownloadLogGeneral(LOG_NORMAL, "设置信号量[%d], 处理下载对象", index);
    if (index < 0 || index == static_cast<int>(threads.size())) {
      DownloadLogGeneral(LOG_NORMAL, "模块结束（m_hEvtEndModule被设置）（总共[%d]）", m_threadCount + 1);
      DownloadLogGeneral(LOG_NORMAL, "ENUM_DOWNLOAD_RESULT_CANCEL");
      result = ENUM_DOWNLOAD_RESULT_CANCEL;
      break;
    }
    std::lock_guard<std::recursive_mutex> lock(m_objectsLock);
    const int id = ids[index];
    if (id >= static_cast<int>(m_objects.size()) || m_objects[id]->GetThread() != threads[index]) {
      DownloadLogGeneral(LOG_NORMAL, "不存在的下载对象[%d]", id);
      DownloadLogGeneral(LOG_NORMAL, "ENUM_DOWNLOAD_RESULT_CANCEL");
      result = ENUM_DOWNLOAD_RESULT_CANCEL;
      break;
    }
    DownloadLogGeneral(LOG_NORMAL, "下载对象[%d]完成任务了", id);
    CDownloadObject* o = m_objects[id].get();
    threads[index].reset();
    if (o->GetResult()) {
      if (!Rebalance(id)) o->CloseThreadHandle();
    } else {
      o->CloseThreadHandle();
      for (auto& other : m_objects) other->Stop();
    }
  }
  if (result != ENUM_DOWNLOAD_RESULT_SUCCESS) {
    DownloadLogGeneral(LOG_NORMAL, "下载没有成功，等待所有下载线程结束(500秒)");
    const uint32_t start = plat::sock::TickCount();
    std::vector<std::shared_ptr<plat::sock::Thread>> threads;
    {
      std::lock_guard<std::recursive_mutex> lock(m_objectsLock);
      for (auto& o : m_objects) {
        if (auto t = o->GetThread()) threads.push_back(t);
      }
    }
    for (auto& t : threads) {
      const uint32_t spent = plat::sock::TickCount() - start;
      const uint32_t limit = Timings().failedEndWaitMs;
      t->Wait(spent >= limit ? 0 : limit - spent);
    }
  }
  DownloadLogGeneral(LOG_NORMAL, "等待下载函数结束");
  return result;
}

bool CDownloadModule::AllObjectsSucceeded() {
  std::lock_guard<std::recursive_mutex> lock(m_objectsLock);
  for (auto& o : m_objects) {
    if (!o->GetResult()) return false;
  }
  return true;
}

bool CDownloadModule::FinishFile(int result) {
  if (result != ENUM_DOWNLOAD_RESULT_SUCCESS) {
    SaveResumeInfo();
    RaiseDownloadEvent(-1, DOWNLOAD_EVENT_FINISHED, result, this);
    return false;
  }
  const std::string temp = TempFileName();
  const std::string hostTemp = ToHostPath(temp);
  const int size = m_info->GetRemoteSize();
  if (m_info->RangeSupported() && size > 0) {
    int fd = plat::fs::OpenHostFile(hostTemp, plat::fs::HostOpen::kReadWrite);
    const bool ok = fd >= 0 && plat::fs::TruncateFile(fd, size);
    if (fd >= 0) plat::fs::CloseFile(fd);
    if (!ok) {
      DownloadLogGeneral(LOG_WARNING, "Set [%s] length failed", temp.c_str());
      RaiseDownloadEvent(-1, DOWNLOAD_EVENT_FINISHED, ENUM_DOWNLOAD_RESULT_FAILED, this);
      return false;
    }
  }
  bool renamed = false;
  if (!temp.empty() && plat::fs::HostReadable(hostTemp)) {
    // The target gets a host name of its own spelling so that the rename
    // does not depend on a file that is about to go away.
    const std::string hostTarget = ToHostPath(m_targetPath);
    plat::fs::RemoveHostFile(hostTarget);
    if (!plat::fs::RenameHost(hostTemp, hostTarget, true)) {
      DownloadLogGeneral(LOG_WARNING, "Rename [%s] failed. %s", temp.c_str(), FormatSystemError(errno).c_str());
      result = ENUM_DOWNLOAD_RESULT_FAILED;
    } else {
      renamed = true;
      const int64_t remoteTime = m_info->GetRemoteTime();
      bool stamped = plat::fs::SetHostMode(hostTarget, 0644);
      if (stamped && remoteTime != -1) stamped = plat::fs::SetHostModified(hostTarget, remoteTime);
      if (!stamped) {
        DownloadLogGeneral(LOG_WARNING, "Set file [%s] status failed. %s", temp.c_str(), FormatSystemError(errno).c_str());
        result = ENUM_DOWNLOAD_RESULT_FAILED;
      }
    }
  }
  RaiseDownloadEvent(-1, DOWNLOAD_EVENT_FINISHED, result, this);
  return renamed && result == ENUM_DOWNLOAD_RESULT_SUCCESS;
}

void CDownloadModule::Stop() {
  if (m_stopped.exchange(true)) return;
  m_hEvtEndModule.Set();
  {
    std::lock_guard<std::recursive_mutex> lock(m_objectsLock);
    for (auto& o : m_objects) o->Stop();
  }
  if (m_info) m_info->Stop();
  if (m_mainThread) {
    if (!WaitThreadOrTerminate(m_mainThread.get(), Timings().moduleStopWaitMs)) {
      DownloadLogGeneral(LOG_WARNING, "main thread did not stop in time; waiting for it");
    }
    m_mainThread.reset();
  }
  FreeObjects();
  m_info.reset();
}
