// The launcher's daily log ("log\<name>_<year>_<month>_<day>.txt", purged
// monthly) and its text conversion between UTF-16 and code page 936.
#pragma once
#include <cstdio>
#include <mutex>
#include <string>

class CDebugLog {
 public:
  explicit CDebugLog(bool daily = true) : daily_(daily) {}
  ~CDebugLog();
  CDebugLog(const CDebugLog&) = delete;
  CDebugLog& operator=(const CDebugLog&) = delete;

  // Runs the monthly purge, then opens today's file for appending.
  bool Open(const char* name);
  // One line "yyyy-mm-dd hh:mm:ss text\n"; dropped while no file is open.
  // Outside text only ever travels as a "%s" argument.
  void Write(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void Flush();
  void Close();

 private:
  bool OpenDayFile();

  std::recursive_mutex lock_;
  FILE* file_ = nullptr;
  std::string name_;
  int year_ = 0, month_ = 0, day_ = 0;
  bool daily_;
};

// The launcher's one log, opened by the program under the name "lancher".
extern CDebugLog g_xDebugLog;

// Conversions between UTF-16 and the ANSI code page (936). The texts returned
// belong to the converter and stay valid until it is destroyed.
class TextConverter {
 public:
  TextConverter() = default;
  TextConverter(const TextConverter&) = delete;
  TextConverter& operator=(const TextConverter&) = delete;

  const char* ToNarrow(const char16_t* text);
  const char* ToNarrow(const char16_t* text, size_t units);
  const char16_t* ToWide(const char* text);

 private:
  std::string narrow_;
  std::u16string wide_;
};
