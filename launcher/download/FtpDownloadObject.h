// The download object for "ftp" URLs: logs in on a control connection,
// lists the file for its size and time (information object) or fetches its
// byte range over a passive data connection with a restart offset.
#pragma once
#include <string>

#include "launcher/download/DownloadObject.h"

class CFtpDownloadObject : public CDownloadObject {
 public:
  CFtpDownloadObject();
  ~CFtpDownloadObject() override;

  bool Connect() override;
  bool OpenTransfer() override;
  bool QueryRemoteInfo() override;

  bool EnterPassive(CLogSocket& data);
  void ParseListLine(const std::string& line);
  void ParseListDate(const std::string& month, const std::string& day, const std::string& timeOrYear);

 private:
  CLogSocket* Control();
};
