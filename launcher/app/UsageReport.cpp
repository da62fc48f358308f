/*
 * Sends short usage messages from background threads, so the sending call does not wait for the
 * network; Wait and the destructor do.
 */
#include "launcher/app/UsageReport.h"

#include "launcher/app/HttpQuery.h"

CUsageReport::CUsageReport(const std::string& host) {
  if (host.empty()) return;
  std::string address = host.find("://") == std::string::npos ? "http://" + host : host;
  while (!address.empty() && address.back() == '/') address.pop_back();
  addresses_.push_back(address + "/Wenlo/marklog.php");
}

// Destroying a std::thread that is still joinable ends the process, so the workers are joined
// first.
CUsageReport::~CUsageReport() { Wait(); }

void CUsageReport::ReportWindowOpened() { Send("game=gm01&str=OnInitDialog&log=1"); }

void CUsageReport::ReportClosed(const std::string& totalSizeText, const std::string& fileSizeText) {
  // The size texts hold only digits and M, K or B: they go in as they are.
  Send("game=gm01&str=" + totalSizeText + "AA" + fileSizeText + "&log=3");
}

void CUsageReport::ReportRunGame() { Send("game=gm01&str=RunGame&log=5"); }

void CUsageReport::Send(const std::string& query) {
  if (addresses_.empty()) return;
  std::lock_guard<std::mutex> guard(lock_);
  // The worker holds copies of the addresses and the query and does not touch the object.
  workers_.emplace_back([urls = addresses_, query] { (void)HttpQueryServers(urls, query); });
}

void CUsageReport::Wait() {
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Joining happens outside the lock, so Send is not held up.
    workers.swap(workers_);
  }
  for (std::thread& t : workers) t.join();
}
