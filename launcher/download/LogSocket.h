// The engine's TCP connection: every connect, send and receive is logged to
// the owner's update log, every wait ends when the stop event is set or the
// call is cancelled from another thread, and text replies are read line by
// line.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sock/socket.h"

class DownloadLogBatch;

// Prepares the calling thread for sockets (nothing to prepare here).
void InitThreadSocketSupport();

// The text as it may be logged: an FTP password and an HTTP Authorization
// value are masked.
std::string MaskSecrets(std::string_view text);

class CLogSocket {
 public:
  CLogSocket();
  ~CLogSocket();
  CLogSocket(const CLogSocket&) = delete;
  CLogSocket& operator=(const CLogSocket&) = delete;

  void SetStopEvent(const plat::sock::Event* event) { m_stop = event; }
  void SetLogId(int id) { m_logId = id; }
  int logId() const { return m_logId; }

  bool Connect(const std::string& host, uint16_t port);
  // Formats (at most 4095 bytes), logs and sends the text.
  bool SendText(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // Logs and sends the text unchanged.
  bool SendString(std::string_view text);
  bool SendAll(const void* bytes, size_t length);
  // Bytes received; 0 for nothing yet (without wait) or a closed peer; -1
  // on error or time-out. Lines the caller still holds in pendingLog are
  // written before the call waits longer than a moment (at most a second
  // after the batch last wrote).
  // The socket reads ahead: one system call takes up to kReadAhead bytes
  // into the socket's own buffer, and calls hand them out (at most size at
  // a time) before the connection is asked again. The buffered bytes are
  // part of the connection: they move with the socket object and are
  // dropped when it closes, disconnects or connects anew.
  long Receive(void* buffer, long size, bool wait, DownloadLogBatch* pendingLog = nullptr);
  // How many bytes the caller still expects from the connection (at most
  // kReadAhead count): a waiting receive that finds the connection empty
  // wakes once that many have arrived, the peer closes, or its time slice
  // ends, rather than for every piece that comes in. 1 by default.
  void SetExpected(long bytes);
  // Bytes read ahead and not yet handed out.
  long Buffered() const { return m_aheadEnd - m_aheadPos; }
  static constexpr long kReadAhead = 131072;
  // The code of the next reply line; 0 when nothing arrived; negative on
  // error or when no complete line arrived.
  int ReadReply(std::string* line, bool wait);
  bool ExpectReply(int code, std::string* line = nullptr);
  static bool ParsePasvReply(const std::string& line, std::string* host, uint16_t* port);
  std::string ReceivedText() const { return m_queued; }
  void ClearReceivedText() { m_queued.clear(); }
  void Disconnect();
  // Ends a waiting call from another thread; later waits end at once.
  void CancelBlockingCall() { m_cancel.Set(); }

  bool IsConnected() const { return m_connected; }
  int LastError() const { return m_lastError; }
  uint32_t PeerAddress() const { return m_socket.PeerAddress(); }

 private:
  bool Stopped() const;
  int WaitReadable(const plat::sock::Event* const* events);
  long TakeAhead(void* buffer, long size);
  void DropAhead() { m_aheadPos = m_aheadEnd = 0; }
  plat::sock::Socket m_socket;
  plat::sock::Event m_cancel;
  const plat::sock::Event* m_stop = nullptr;
  int m_logId = -1;
  std::string m_queued;
  bool m_connected = false;
  int m_lastError = 0;
  bool m_drained = false;  // the last receive got less than it asked for
  std::unique_ptr<char[]> m_ahead;  // kReadAhead bytes once the socket first receives
  long m_aheadPos = 0;
  long m_aheadEnd = 0;
  int m_expected = 1;     // the wake-up size asked for
  int m_lowWater = 1;     // the wake-up size the connection has
};
