// Every wait and retry delay of the download engine, in one place so that
// tests can shorten them. Set before downloads start.
#pragma once
#include <cstdint>

struct DownloadTimings {
  uint32_t retryWaitMs = 5000;         // between two attempts of an object
  uint32_t objectStopWaitMs = 30000;   // CDownloadObject::Stop waits this long for its thread
  uint32_t moduleStopWaitMs = 100000;  // CDownloadModule::Stop waits this long for its main thread
  uint32_t failedEndWaitMs = 500000;   // a failed download waits this long for its objects
  int receiveAttempts = 1200;          // a waiting receive tries this often ...
  uint32_t receiveSliceMs = 25;        // ... waiting this long each time (about 30 s)
  uint32_t sendRetryWaitMs = 100;      // after a failed send
  int sendFailures = 10;               // failed sends in a row before giving up
  uint32_t connectSliceMs = 100;       // a waiting connect looks at its stop event this often
  uint32_t listPollMs = 100;           // FTP listing: control connection polled this often
  uint32_t raceCleanupMs = 1000;       // the race's cleanup pass
  int resolveAttempts = 50;            // name lookups tried on a temporary failure
  uint32_t resumeRefreshMs = 1000;     // the resume record is rewritten this often while a file runs
};

DownloadTimings& Timings();
