// One multi-connection, resumable download of one file: asks the server
// about the file, decides whether the local copy is current or an earlier
// download can continue, splits the file into byte ranges, runs one download
// object per range, moves work to idle objects and turns the temporary file
// into the target with the server's time.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/download/DownloadObject.h"
#include "launcher/download/DownloadServer.h"
#include "platform/sock/sync.h"

enum ENUM_DOWNLOAD_RESULT {
  ENUM_DOWNLOAD_RESULT_SUCCESS = 0,
  ENUM_DOWNLOAD_RESULT_FAILED = 1,
  ENUM_DOWNLOAD_RESULT_CANCEL = 2,
};

// One range of the file, as kept in the resume record: 12 bytes, little-endian.
struct DownloadRange {
  int32_t start = 0;
  int32_t length = 0;  // -1: to the end of the data
  int32_t done = 0;
};

// Reads the resume record from the last bytes of a temporary file: the
// count (1..16) in the last 4 bytes and that many records before it.
bool ParseResumeRecord(const uint8_t* tail, size_t size, uint32_t* count, std::vector<DownloadRange>* ranges);
// True when every range lies inside a file of the size and its done count
// inside the range.
bool ResumeRangesFit(const std::vector<DownloadRange>& ranges, int64_t size);

class CDownloadModule {
 public:
  explicit CDownloadModule(const DownloadServerSet* serverSet);
  virtual ~CDownloadModule();
  CDownloadModule(const CDownloadModule&) = delete;
  CDownloadModule& operator=(const CDownloadModule&) = delete;

  bool SetThreadCount(int n);
  // The most bytes the file may have, as its list gives them (-1: no
  // limit). A server that states a larger size is damaged: the file is not
  // fetched and no temporary file is made.
  void SetSizeLimit(int64_t bytes) { m_sizeLimit = bytes; }
  bool Download(const char* url, const char* folder, const char* fileName, const char* user, const char* password, bool force);
  void Stop();

  uint32_t GetElapsedMs() const;
  int GetFileSize() const;
  int GetDownloadedBytes() const;
  std::string GetFileName() const { return m_fileName; }
  int GetCompletedBytes() const;
  const DownloadServerSet* GetServerSet() const { return m_serverSet; }
  int GetThreadCount() const { return m_threadCount; }
  const std::string& GetTargetPath() const { return m_targetPath; }
  std::string TempFileName() const;
  // True once the main thread has finished with the file.
  bool WaitFinished(uint32_t ms) const;

  // Ranges and the resume record.
  bool SplitRanges();
  bool ReadResumeInfo();
  bool SaveResumeInfo();
  bool IsResumeValid();
  int FindBusiest(int* remaining);
  bool Rebalance(int idle);
  std::vector<DownloadRange> RangeTable() const { return m_ranges; }
  // Held by an object while it writes into the module's file.
  std::mutex& FileWriteLock() { return m_fileWriteLock; }

 private:
  void Run();
  int StartFile();
  bool BuildTargetPath();
  bool FinishFile(int result);
  int WaitAll();
  bool AllObjectsSucceeded();
  bool CreateObject();
  std::vector<std::unique_ptr<CDownloadObject>> CreateObjects(int n) const;
  void FreeObjects();
  bool ResumeRecordFits() const;
  static void OnProgress(int id, int done, int bytes, void* context);

  const DownloadServerSet* m_serverSet;
  int m_received = 0;
  mutable std::mutex m_lock;  // the received count
  std::shared_ptr<plat::sock::Thread> m_mainThread;
  uint32_t m_startTick = 0;
  bool m_force = false;
  int m_threadCount = 4;
  std::string m_folder, m_fileName, m_targetPath, m_url, m_scheme;
  std::unique_ptr<CDownloadObject> m_info;
  std::vector<std::unique_ptr<CDownloadObject>> m_objects;
  mutable std::recursive_mutex m_objectsLock;  // the object array against Stop
  uint32_t m_savedCount = 0;
  std::vector<DownloadRange> m_ranges;
  plat::sock::Event m_hEvtEndModule;
  std::atomic<bool> m_stopped{false};
  int64_t m_sizeLimit = -1;
  std::mutex m_fileWriteLock;
};
