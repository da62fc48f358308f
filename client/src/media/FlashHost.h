// Plays a Flash movie in a control (FlashControl.h) laid over the game
// window, straight from a file or from the packs through memory files
// named "m:\<file>" (MemoryFiles.h), forwards the movie's events to a
// handler and reads and writes the movie's variables. Main thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "client/src/media/FlashControl.h"

namespace plat { class Window; }
class MemoryFile;

class FlashHost {
 public:
  FlashHost() = default;
  FlashHost(const FlashHost&) = delete;
  FlashHost& operator=(const FlashHost&) = delete;
  ~FlashHost();

  // Texts are GBK. Every failure returns false and leaves the movie closed;
  // the handler (may be null) is released when its events cannot be
  // connected.
  bool CreateControl(plat::Window* parent, const char* movie, FlashEventHandler* handler);
  // A movie found as a loose file or in the packs.
  bool LoadMovie(plat::Window* parent, const char* movie, FlashEventHandler* handler);
  // A movie and its companion files served from memory while it plays.
  bool LoadMovieWithFiles(plat::Window* parent, const char* movie, const std::vector<std::string>& files,
                          FlashEventHandler* handler);
  bool RegisterMovieFile(const char* name);
  // The non-empty lines of a list file.
  static bool ReadFileList(const char* listName, std::vector<std::string>* names);

  void CloseMovie();
  bool IsMovieOpen() const { return open_; }

  // Nothing while no movie is open; a failing call throws FlashError.
  void SetVariable(const char* name, const char* value);
  std::string GetVariable(const char* name);
  std::string CallFunction(const char* request);

 private:
  void DisconnectAndRelease();
  void DestroyMovieFiles();

  std::unique_ptr<FlashControl> control_;  // lives with its host window
  bool open_ = false;
  FlashEventSink* sink_ = nullptr;
  uint32_t cookie_ = 0;
  std::vector<MemoryFile*> files_;
};
