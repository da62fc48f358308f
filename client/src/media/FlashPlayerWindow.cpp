/*
 * Holds at most one FlashHost and passes the movie calls on to it, adding the window kept in
 * owner_. Create has to come first: without a host the load calls return false, SetVariable does
 * nothing and the calls that return text give an empty string. Destroy undoes Create, and a later
 * Create makes a fresh host.
 */
#include "client/src/media/FlashPlayerWindow.h"

#include "client/src/media/FlashHost.h"

namespace {
FlashPlayerWindow* g_current = nullptr;
}  // namespace

FlashPlayerWindow g_flashPlayerWindow;

FlashPlayerWindow* CurrentFlashPlayerWindow() { return g_current; }

FlashPlayerWindow::FlashPlayerWindow() { g_current = this; }

FlashPlayerWindow::~FlashPlayerWindow() {
  Destroy();
  // A window constructed later has already replaced the record, and the check leaves that one in
  // place.
  if (g_current == this) g_current = nullptr;
}

void FlashPlayerWindow::Create(plat::Window* window) {
  if (host_) return;
  owner_ = window;
  host_ = new FlashHost();
}

void FlashPlayerWindow::Destroy() {
  if (!host_) return;
  host_->CloseMovie();
  delete host_;
  host_ = nullptr;
}

void FlashPlayerWindow::CloseMovie() {
  if (host_) host_->CloseMovie();
}

bool FlashPlayerWindow::IsMovieOpen() const { return host_ && host_->IsMovieOpen(); }

bool FlashPlayerWindow::LoadMovie(const char* name, FlashEventHandler* handler) {
  return host_ && host_->LoadMovie(owner_, name, handler);
}

bool FlashPlayerWindow::LoadMovieWithFiles(const char* name, const std::vector<std::string>& files,
                                           FlashEventHandler* handler) {
  return host_ && host_->LoadMovieWithFiles(owner_, name, files, handler);
}

bool FlashPlayerWindow::ReadFileList(const char* listName, std::vector<std::string>* names) {
  // Static in FlashHost, so a list can be read before Create.
  return FlashHost::ReadFileList(listName, names);
}

void FlashPlayerWindow::SetVariable(const char* name, const char* value) {
  if (host_) host_->SetVariable(name, value);
}

std::string FlashPlayerWindow::CallFunction(const char* request) {
  return host_ ? host_->CallFunction(request) : std::string();
}

std::string FlashPlayerWindow::GetVariable(const char* name) {
  return host_ ? host_->GetVariable(name) : std::string();
}
