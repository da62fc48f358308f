// One connection's worth of work inside a CDownloadModule: fetches one byte
// range of the remote file into the module's temporary file on a thread of
// its own, with a retry, or, as the module's information object (id -1),
// asks the server for the file's size, time and range support.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "launcher/download/LogSocket.h"
#include "platform/sock/sync.h"

class CDownloadModule;

// (id, done count, bytes just written, context)
using DownloadProgressCallback = void (*)(int id, int done, int bytes, void* context);

class CDownloadObject {
 public:
  CDownloadObject();
  virtual ~CDownloadObject();
  CDownloadObject(const CDownloadObject&) = delete;
  CDownloadObject& operator=(const CDownloadObject&) = delete;

  // Starts the attempt loop for the task; a length of 0 starts nothing.
  bool StartThread(int start, int length, int done);
  virtual bool QueryRemoteInfo();
  virtual bool OpenTransfer();
  virtual bool Connect();
  bool Receive(CLogSocket* socket, const char* firstBytes, int count);

  bool QueryWithRetry();
  bool FinishAttempt(bool ok);
  bool OpenLocalFile();
  int WriteData(const char* bytes, int count);

  void SetId(int id) { m_id = id; }
  int GetId() const { return m_id; }
  void SetModule(CDownloadModule* module) { m_module = module; }
  CDownloadModule* GetModule() const { return m_module; }
  void SetCredentials(const char* user, const char* password);
  bool SetURL(const char* url, const char* hostOverride, uint16_t portOverride);
  bool SetLocalFile(const char* path);
  void SetProgressCallback(DownloadProgressCallback callback, void* context);
  std::string GetUser() const { return m_user; }
  std::string GetPassword() const { return m_password; }
  std::string GetHost() const { return m_host; }
  uint16_t GetPort() const { return m_port; }
  const std::string& GetPath() const { return m_path; }
  const std::string& GetScheme() const { return m_scheme; }
  std::string GetRemoteFileName(std::string* extension = nullptr) const;

  void SetLength(int n);
  int GetLength() const;
  void SetDone(int n);
  int GetDone() const;
  void SetBuffered(int n);
  int GetBuffered() const;
  int Remaining() const;
  int GetStart() const { return m_start; }

  bool IsRunning() const;
  void CloseThreadHandle();
  std::shared_ptr<plat::sock::Thread> GetThread() const;
  void Reset();
  void Stop();

  bool GetResult() const { return m_result; }
  bool RangeSupported() const { return m_rangeSupport; }
  int GetRemoteSize() const { return m_remoteSize; }
  // True when the server stated the size (a size of 0 is then an empty file).
  bool RemoteSizeStated() const { return m_remoteSizeStated; }
  int64_t GetRemoteTime() const { return m_remoteTime; }
  const std::string& GetReplyText() const { return m_replyText; }
  const plat::sock::Event* EndEvent() const { return m_endEvent.get(); }
  bool Stopping() const { return m_endEvent->IsSet(); }

 protected:
  void ThreadMain();
  // Replaces the object's socket (null deletes it); safe against Stop.
  void SetSocket(std::unique_ptr<CLogSocket> socket);
  void CloseLocalFile();

  int m_id = -1;
  CDownloadModule* m_module = nullptr;
  std::unique_ptr<CLogSocket> m_socket;
  mutable std::mutex m_socketLock;
  std::unique_ptr<plat::sock::Event> m_endEvent;
  std::atomic<bool> m_stopped{false};
  std::string m_replyText;
  char* m_firstBytes = nullptr;
  int* m_firstCount = nullptr;
  std::string m_host;
  uint16_t m_port = 80;
  int m_file = -1;
  std::string m_url;
  std::string m_scheme = "http";
  std::string m_path;
  std::string m_localPath;
  DownloadProgressCallback m_callback = nullptr;
  void* m_callbackContext = nullptr;
  DownloadLogBatch* m_heldLog = nullptr;  // lines Receive still holds; written before any other line
  bool m_rangeSupport = false;
  std::shared_ptr<plat::sock::Thread> m_thread;
  mutable std::mutex m_threadLock;
  int m_remoteSize = -1;
  bool m_remoteSizeStated = false;
  int m_start = 0;
  int m_length = -1;
  int m_buffered = 0;
  int m_done = 0;
  mutable std::mutex m_lockA, m_lockB, m_lockC;
  int64_t m_remoteTime = -1;
  std::string m_user;
  std::string m_password;
  std::string m_userAgent = "AutoUpdate/1.0";
  bool m_result = false;
};
