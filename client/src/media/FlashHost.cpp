/*
 * Runs one Flash movie at a time: it builds the control, connects the event sink, starts playback
 * and exchanges variables and calls with the movie as GBK text. A movie plays either from its own
 * path or from registered memory files, which rely on the file hooks. open_ refuses a second movie
 * and makes closing repeatable. Closing lets go of the sink and control first, then the files,
 * then the hooks. Failures of Play, variable access and function calls are thrown as FlashError.
 */
#include "client/src/media/FlashHost.h"

#include <cstdio>
#include <string_view>

#include "client/src/core/FileSystem.h"
#include "client/src/media/MemoryFiles.h"
#include "platform/text/codepage.h"
#include "platform/window/window.h"

namespace {

// Read-only and archive: what a movie's files answer for their attributes.
constexpr uint32_t kMovieFileAttributes = 33;

// For example, "a.swf" becomes "m:\a.swf". The prefix takes three of the 1023 usable bytes, so a
// name beyond 1020 bytes is cut.
std::string MemoryName(const char* name) {
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, "m:\\%s", name);
  return buffer;
}

void Check(int32_t result) {
  if (FlashFailed(result)) throw FlashError{result};
}

}  // namespace

FlashHost::~FlashHost() { CloseMovie(); }

bool FlashHost::CreateControl(plat::Window* parent, const char* movie, FlashEventHandler* handler) {
  if (open_) return false;
  open_ = true;
  int width = 0, height = 0;
  if (parent) parent->GetClientSize(&width, &height);
  // When this fails no sink exists yet, so the handler has not been released.
  if (FlashFailed(CreateFlashControl(parent, width, height, kFlashProgId, &control_))) {
    open_ = false;
    return false;
  }
  if (handler) {
    // From here on the sink releases the handler, exactly once, when the
    // last reference to it goes.
    auto* sink = new FlashEventSink(handler);
    if (FlashFailed(control_->Advise(sink, &cookie_))) {
      // Drops the reference the sink was created with; once it is the last, the sink deletes
      // itself and releases the handler.
      sink->Release();
      control_.reset();
      open_ = false;
      return false;
    }
    sink_ = sink;
  }
  if (FlashFailed(control_->PutMovie(plat::text::GbkToUtf16(movie ? movie : "")))) {
    DisconnectAndRelease();
    open_ = false;
    return false;
  }
  // A failure here throws with open_ still true, so CloseMovie or the destructor does the cleanup.
  Check(control_->Play());
  return true;
}

bool FlashHost::LoadMovie(plat::Window* parent, const char* movie, FlashEventHandler* handler) {
  if (!movie || !FileExists(movie)) return false;
  return CreateControl(parent, movie, handler);
}

bool FlashHost::LoadMovieWithFiles(plat::Window* parent, const char* movie, const std::vector<std::string>& files,
                                   FlashEventHandler* handler) {
  // Tested before anything is touched, since the failure path below would delete the files and
  // hooks of a movie already open.
  if (open_) return false;
  InstallFileHooks();
  if (!RegisterMovieFile(movie)) {
    RemoveFileHooks();
    return false;
  }
  // Only the main movie is required; an extra file that cannot be registered is skipped.
  for (const std::string& file : files) RegisterMovieFile(file.c_str());
  if (CreateControl(parent, MemoryName(movie).c_str(), handler)) return true;
  // Nothing plays: the files go again and the file functions are the host's.
  DestroyMovieFiles();
  RemoveFileHooks();
  return false;
}

bool FlashHost::RegisterMovieFile(const char* name) {
  if (!name || !*name) return false;
  std::u16string wide;
  if (!plat::text::GbkToUtf16Exact(MemoryName(name), &wide)) return false;
  // A name already registered is refused, so a movie that also appears in its own file list is not
  // added twice.
  if (FindMemoryFile(wide)) return false;
  size_t length = 0;
  uint8_t* data = ReadWholeFile(name, &length, false);
  if (!data || length == 0 || length > UINT32_MAX) {
    FreeFileData(data);
    return false;
  }
  MemoryFile* file = nullptr;
  // A thrown unsigned leaves file null, so the loaded data is still freed below before the failure
  // is returned.
  try {
    file = RegisterMemoryFileW(wide, data, static_cast<uint32_t>(length), kMovieFileAttributes);
  } catch (unsigned) {
  }
  FreeFileData(data);
  if (!file) return false;
  files_.push_back(file);
  return true;
}

bool FlashHost::ReadFileList(const char* listName, std::vector<std::string>* names) {
  size_t length = 0;
  uint8_t* data = listName ? ReadWholeFile(listName, &length, false) : nullptr;
  if (!data) return false;
  const std::string_view text(reinterpret_cast<const char*>(data), length);
  size_t start = 0;
  // Runs one step past the end so that a last line without a line break is kept. With "a\r\nb", i
  // = 1 yields "a", i = 2 an empty piece that is dropped, and i = 4 yields "b".
  for (size_t i = 0; i <= text.size(); ++i) {
    // A NUL inside the list ends its line too, as in a terminated buffer.
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    std::string_view piece = text.substr(start, i - start);
    piece = piece.substr(0, piece.find('\0'));
    if (!piece.empty()) names->emplace_back(piece);
    start = i + 1;
  }
  FreeFileData(data);
  return true;
}

void FlashHost::CloseMovie() {
  if (!open_) return;
  DisconnectAndRelease();
  DestroyMovieFiles();
  RemoveFileHooks();
  open_ = false;
}

void FlashHost::DisconnectAndRelease() {
  if (sink_) {
    // Unadvise comes first so that the control gives up its reference; the Release after it then
    // drops the host's own.
    if (control_) control_->Unadvise(cookie_);
    sink_->Release();
    sink_ = nullptr;
    cookie_ = 0;
  }
  control_.reset();
}

void FlashHost::DestroyMovieFiles() {
  for (MemoryFile* file : files_) delete file;
  files_.clear();
}

void FlashHost::SetVariable(const char* name, const char* value) {
  if (!open_ || !control_) return;
  Check(control_->SetVariable(plat::text::GbkToUtf16(name ? name : ""), plat::text::GbkToUtf16(value ? value : "")));
}

std::string FlashHost::GetVariable(const char* name) {
  // An empty result can mean that no movie is open as well as an empty value.
  if (!open_ || !control_) return {};
  std::u16string value;
  Check(control_->GetVariable(plat::text::GbkToUtf16(name ? name : ""), &value));
  return plat::text::Utf16ToGbk(value);
}

std::string FlashHost::CallFunction(const char* request) {
  if (!open_ || !control_) return {};
  std::u16string result;
  Check(control_->CallFunction(plat::text::GbkToUtf16(request ? request : ""), &result));
  return plat::text::Utf16ToGbk(result);
}
