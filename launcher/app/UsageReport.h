// Usage reports: short GET queries to the operator's reporting endpoint
// ("/Wenlo/marklog.php" on the reporting host) when the window opens, when
// the player closes it and when the game client is started. Each report runs
// on a worker of its own; the reply is ignored and a failure is not
// reported. Every wait has the time limits of the launcher's HTTP queries.
#pragma once
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CUsageReport {
 public:
  // host: "http://name[:port]" or "name[:port]"; empty sends no report.
  explicit CUsageReport(const std::string& host);
  ~CUsageReport();  // waits for the reports still on their way
  CUsageReport(const CUsageReport&) = delete;
  CUsageReport& operator=(const CUsageReport&) = delete;

  // Report 1, "game=gm01&str=OnInitDialog&log=1".
  void ReportWindowOpened();
  // Report 3, "game=gm01&str=<total>AA<file>&log=3" with the size texts shown.
  void ReportClosed(const std::string& totalSizeText, const std::string& fileSizeText);
  // Report 5, "game=gm01&str=RunGame&log=5".
  void ReportRunGame();

  // Waits until every report sent so far has its answer or has failed.
  void Wait();
  // The address list the reports go to (empty when reports are off).
  const std::vector<std::string>& addresses() const { return addresses_; }

 private:
  void Send(const std::string& query);

  std::vector<std::string> addresses_;
  std::mutex lock_;
  std::vector<std::thread> workers_;
};
