// The game side of the Flash movie host: one object (g_flashPlayerWindow)
// that owns a FlashHost bound to the game window and forwards the movie
// operations to it. The host starts with the game window and is freed at
// shutdown; every frame asks whether a movie covers the screen.
#pragma once
#include <string>
#include <vector>

class FlashEventHandler;
class FlashHost;
namespace plat { class Window; }

class FlashPlayerWindow {
 public:
  // Records itself as the current Flash window.
  FlashPlayerWindow();
  FlashPlayerWindow(const FlashPlayerWindow&) = delete;
  FlashPlayerWindow& operator=(const FlashPlayerWindow&) = delete;
  virtual ~FlashPlayerWindow();

  // Starts the host for the window; a second call does nothing.
  void Create(plat::Window* window);
  // Closes any movie and frees the host.
  void Destroy();
  void CloseMovie();
  // False without a host.
  bool IsMovieOpen() const;

  bool LoadMovie(const char* name, FlashEventHandler* handler);
  bool LoadMovieWithFiles(const char* name, const std::vector<std::string>& files, FlashEventHandler* handler);
  bool ReadFileList(const char* listName, std::vector<std::string>* names);
  void SetVariable(const char* name, const char* value);
  std::string CallFunction(const char* request);
  std::string GetVariable(const char* name);

  bool HasHost() const { return host_ != nullptr; }

 private:
  FlashHost* host_ = nullptr;
  plat::Window* owner_ = nullptr;
};

extern FlashPlayerWindow g_flashPlayerWindow;
// The Flash window constructed last and not yet destroyed.
FlashPlayerWindow* CurrentFlashPlayerWindow();
