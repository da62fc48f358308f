// The download object for "http" URLs: a HEAD for the information object,
// a ranged GET for a range object, each request raced across every address
// of every download server.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "launcher/download/DownloadObject.h"

enum HttpMethod { HTTP_GET = 0, HTTP_HEAD = 1 };

class CHttpDownloadObject : public CDownloadObject {
 public:
  CHttpDownloadObject();
  ~CHttpDownloadObject() override;

  bool QueryRemoteInfo() override;
  bool OpenTransfer() override;

  bool Request(HttpMethod method, char* firstBytes, int* firstCount);
  std::string BuildHttpRequest(HttpMethod method, std::string_view address, std::string_view serverPath,
                               std::string_view currentFile) const;
  bool ParseReply(const std::string& reply);
  bool RaceRequest(HttpMethod method, std::string* replyOut, char* firstBytes, int* firstCount);

  // Called by the winning race entry (under the race's winner lock).
  void AdoptWinner(std::unique_ptr<CLogSocket> socket, const std::string& reply, const std::string& host, uint16_t port,
                   const char* body, int bodyCount);

 private:
  std::unique_ptr<CLogSocket> m_raceSocket;  // handed over by the winner, attached by the requester
  // What the last data request asked for: the first byte wanted, -1 when no range line was sent.
  int64_t m_askedFrom = -1;
};

std::string GetHeaderValue(const std::string& text, std::string_view name);
int ParseHttpStatus(std::string_view line);
int64_t ParseHttpDate(std::string_view text);
std::string Base64Encode(std::string_view text);

// Waits until every race thread of the process has ended (tests, shutdown).
bool WaitForServerRaces(uint32_t ms);
