// The Flash host and window over a fake control: opening and closing
// movies (from files and from memory files), the event sink's dispatch and
// the movie's variables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/src/core/FileSystem.h"
#include "client/src/media/FlashHost.h"
#include "client/src/media/FlashPlayerWindow.h"
#include "client/src/media/MemoryFiles.h"
#include "platform/window/window.h"
#include "tests/support/TempDir.h"

namespace {

// What the fake controls saw and how they answer.
struct ControlLog {
  // created counts factory calls and is never lowered; alive falls when a control is destroyed.
  // Together they tell a refused load from one that made a control and dropped it.
  int created = 0, alive = 0;
  int width = 0, height = 0;
  std::string progId;
  std::vector<std::u16string> movies;
  int plays = 0;
  // Holds a reference taken in Advise and given back in Unadvise. It stays null while no events
  // are connected.
  FlashEventSink* sink = nullptr;
  int unadvised = 0;
  // A test sets these before the call it wants to fail; until then every answer is success.
  int32_t adviseResult = kFlashOk, movieResult = kFlashOk, callResult = kFlashOk;
  std::vector<std::u16string> calls;
};

// Writes all it sees to a log it does not own. The log belongs to the fixture, so it can still be
// read after the host has destroyed the control.
class FakeControl : public FlashControl {
 public:
  explicit FakeControl(ControlLog* log) : log_(log) { ++log_->alive; }
  ~FakeControl() override { --log_->alive; }
  // The name is recorded before the answer is given, so a refused movie still appears in the list.
  int32_t PutMovie(const std::u16string& movie) override {
    log_->movies.push_back(movie);
    return log_->movieResult;
  }
  // The comma operator counts the call and then yields kFlashOk.
  int32_t Play() override { return ++log_->plays, kFlashOk; }
  // Sets, gets and calls share one list with a prefix each, so a single comparison checks both
  // their order and their text.
  int32_t SetVariable(const std::u16string& name, const std::u16string& value) override {
    log_->calls.push_back(u"set " + name + u"=" + value);
    return log_->callResult;
  }
  // The value is filled in even when callResult is a failure, so a caller that ignored the result
  // would return plausible text.
  int32_t GetVariable(const std::u16string& name, std::u16string* value) override {
    log_->calls.push_back(u"get " + name);
    *value = u"值";
    return log_->callResult;
  }
  int32_t CallFunction(const std::u16string& request, std::u16string* result) override {
    log_->calls.push_back(u"call " + request);
    *result = u"<string>好</string>";
    return log_->callResult;
  }
  // A forced failure returns before the sink is touched, so no reference is left behind. Otherwise
  // QueryInterface supplies the reference kept in the log, and the fixed cookie 7 is what Unadvise
  // expects back.
  int32_t Advise(FlashEventSink* sink, uint32_t* cookie) override {
    if (FlashFailed(log_->adviseResult)) return log_->adviseResult;
    FlashEventSink* held = nullptr;
    if (FlashFailed(sink->QueryInterface(kIidFlashEvents, &held))) return kFlashNoInterface;
    log_->sink = held;
    *cookie = 7;
    return kFlashOk;
  }
  // Refuses a wrong cookie and also a second call, because the first one cleared the sink. The
  // count therefore rises only for a real disconnection.
  int32_t Unadvise(uint32_t cookie) override {
    if (cookie != 7 || !log_->sink) return kFlashFail;
    ++log_->unadvised;
    log_->sink->Release();
    log_->sink = nullptr;
    return kFlashOk;
  }

 private:
  ControlLog* log_;
};

// Turns each event into one line of text. Release only counts, since the tests keep handlers on
// the stack and they must not be deleted.
class Handler : public FlashEventHandler {
 public:
  void OnReadyStateChange(int32_t state) override { seen.push_back("ready " + std::to_string(state)); }
  void OnProgress(int32_t percent) override { seen.push_back("progress " + std::to_string(percent)); }
  void OnFSCommand(const char* command, const char* args) override {
    seen.push_back(std::string("fscommand ") + command + " " + args);
  }
  void OnFlashCall(const char* request) override { seen.push_back(std::string("call ") + request); }
  void Release() override { ++released; }
  std::vector<std::string> seen;
  int released = 0;
};

class FlashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitFileSystem();
    // The lambda captures the fixture, so it must not stay installed after the test; the factory
    // it replaces is kept for TearDown.
    previous_ = SetFlashControlFactory(
        [this](plat::Window*, int width, int height, const char* progId, std::unique_ptr<FlashControl>* control) {
          ++log_.created;
          log_.width = width, log_.height = height;
          log_.progId = progId;
          *control = std::make_unique<FakeControl>(&log_);
          return kFlashOk;
        });
    // The window is never shown. Its 400 by 300 size is what the tests expect the factory to be
    // given.
    plat::WindowParams p;
    p.width = 400;
    p.height = 300;
    p.visible = false;
    window_ = plat::Window::Create(p, &plat::DefaultWindowProc);
    ASSERT_NE(window_, nullptr);
  }
  // Hosts are locals of the test body, so they are gone before this runs and no control outlives
  // the window.
  void TearDown() override {
    SetFlashControlFactory(previous_);
    plat::Window::Destroy(window_);
    plat::ResetMessageQueue();
    ShutdownFileSystem();
  }
  // Reads a file by name through the file functions every caller uses.
  static std::string ReadThroughFiles(const char16_t* name) {
    FileHandle h = Files().CreateFileW(name, kGenericRead, 0, kOpenExisting, 0);
    if (h == kInvalidFileHandle) return "<none>";
    char buffer[64];
    uint32_t got = 0;
    Files().ReadFile(h, buffer, sizeof buffer, &got);
    Files().CloseHandle(h);
    return std::string(buffer, got);
  }
  // Fires an event at the sink the control holds, as the control does.
  int32_t Fire(int32_t id, std::vector<FlashVariant> lastFirst) {
    // Parameters go in last first, so an event (command, args) is passed as {args, command}. The
    // block points into the by-value vector, which lives until Invoke returns. The sink must be
    // connected, as it is not checked here.
    FlashParams params{lastFirst.data(), static_cast<uint32_t>(lastFirst.size())};
    return log_.sink->Invoke(id, &params);
  }

  testsupport::TempDir dir_;
  // Shared by all the controls of one test, so counts add up across several loads.
  ControlLog log_;
  FlashControlFactory previous_;
  plat::Window* window_ = nullptr;
};

TEST_F(FlashTest, WithoutAControlNothingOpensAndTheHandlerIsUntouched) {
  // The factory returned here can be dropped, because TearDown puts back the one saved in SetUp.
  SetFlashControlFactory(nullptr);  // the desktop's own answer
  dir_.Write("intro.swf", "FWS");
  FlashHost host;
  Handler handler;
  EXPECT_FALSE(host.CreateControl(window_, "intro.swf", &handler));
  EXPECT_FALSE(host.IsMovieOpen());
  EXPECT_FALSE(host.LoadMovieWithFiles(window_, "intro.swf", {}, &handler));
  EXPECT_FALSE(host.IsMovieOpen());
  EXPECT_EQ(FindMemoryFile(u"m:\\intro.swf"), nullptr);
  // Comparing table addresses shows whether the memory-file hooks are installed; a failed load
  // must leave the host's own table in place.
  EXPECT_EQ(&Files(), &HostFiles());
  // Without a control the handler is not taken over, so it is not released. Once a control has
  // been made, a failure does release it, as a later test checks.
  EXPECT_EQ(handler.released, 0);
  host.CloseMovie();  // closing with nothing open does nothing
  EXPECT_FALSE(host.IsMovieOpen());
}

TEST_F(FlashTest, MovieFromAFileFillsTheWindowAndPlays) {
  dir_.Write("Data/ui/intro.swf", "FWS");
  FlashHost host;
  EXPECT_FALSE(host.LoadMovie(window_, "Data\\ui\\missing.swf", nullptr));
  // The missing file is noticed before any control is made.
  EXPECT_EQ(log_.created, 0);
  ASSERT_TRUE(host.LoadMovie(window_, "Data\\ui\\intro.swf", nullptr));
  EXPECT_TRUE(host.IsMovieOpen());
  EXPECT_EQ(log_.progId, "ShockwaveFlash.ShockwaveFlash");
  EXPECT_EQ(log_.width, 400);
  EXPECT_EQ(log_.height, 300);
  // A plain load passes the path unchanged, while a load with companion files passes a name under
  // m:\.
  EXPECT_EQ(log_.movies, std::vector<std::u16string>{u"Data\\ui\\intro.swf"});
  EXPECT_EQ(log_.plays, 1);
  EXPECT_EQ(log_.sink, nullptr);  // no handler, no events
  host.CloseMovie();
  EXPECT_FALSE(host.IsMovieOpen());
  EXPECT_EQ(log_.alive, 0);
}

TEST_F(FlashTest, SecondLoadFailsAndChangesNothing) {
  dir_.Write("a.swf", "movie-a");
  dir_.Write("b.xml", "<b/>");
  dir_.Write("c.swf", "movie-c");
  FlashHost host;
  // These are destroyed before the host, being declared after it. The movie must therefore be
  // closed inside the test, while its handler still exists.
  Handler first, second;
  // A companion that cannot be read is skipped; the movie still starts.
  ASSERT_TRUE(host.LoadMovieWithFiles(window_, "a.swf", {"b.xml", "none.png"}, &first));
  EXPECT_EQ(log_.movies, std::vector<std::u16string>{u"m:\\a.swf"});
  EXPECT_EQ(ReadThroughFiles(u"m:\\a.swf"), "movie-a");
  EXPECT_EQ(ReadThroughFiles(u"m:\\b.xml"), "<b/>");
  ASSERT_NE(FindMemoryFile(u"m:\\a.swf"), nullptr);
  EXPECT_EQ(FindMemoryFile(u"m:\\a.swf")->attributes(), 33u);
  EXPECT_EQ(FindMemoryFile(u"m:\\none.png"), nullptr);

  // All three ways of opening are refused while a movie is open. The refusal comes before a
  // control is made or c.swf is registered, and the second handler stays with its caller.
  EXPECT_FALSE(host.LoadMovieWithFiles(window_, "c.swf", {}, &second));
  EXPECT_FALSE(host.LoadMovie(window_, "c.swf", &second));
  EXPECT_FALSE(host.CreateControl(window_, "c.swf", &second));
  EXPECT_EQ(log_.created, 1);
  EXPECT_EQ(log_.movies.size(), 1u);
  EXPECT_EQ(FindMemoryFile(u"m:\\c.swf"), nullptr);
  EXPECT_TRUE(host.IsMovieOpen());
  EXPECT_EQ(ReadThroughFiles(u"m:\\a.swf"), "movie-a");
  EXPECT_EQ(second.released, 0);
  EXPECT_EQ(first.released, 0);

  // Closing undoes the whole load: it disconnects the sink, releases the handler once, unregisters
  // both memory files and restores the host's file table.
  host.CloseMovie();
  EXPECT_FALSE(host.IsMovieOpen());
  EXPECT_EQ(log_.unadvised, 1);
  EXPECT_EQ(first.released, 1);
  EXPECT_EQ(FindMemoryFile(u"m:\\a.swf"), nullptr);
  EXPECT_EQ(FindMemoryFile(u"m:\\b.xml"), nullptr);
  EXPECT_EQ(&Files(), &HostFiles());
}

TEST_F(FlashTest, EveryCreationFailureLeavesTheMovieClosedAndReleasesTheHandlerOnce) {
  dir_.Write("a.swf", "movie-a");
  FlashHost host;
  {
    // The handler's scope is shorter than the host's, so the failed load must have finished with
    // it before this block ends.
    Handler handler;
    log_.adviseResult = kFlashNoInterface;  // the events cannot be connected
    EXPECT_FALSE(host.LoadMovieWithFiles(window_, "a.swf", {}, &handler));
    EXPECT_EQ(handler.released, 1);
    // An empty list shows that events are connected before the movie is handed over.
    EXPECT_EQ(log_.movies.size(), 0u);
  }
  {
    Handler handler;
    log_.adviseResult = kFlashOk;
    // This time the events connect first, so the failure has to undo that connection as well as
    // drop the control.
    log_.movieResult = kFlashFail;  // the control refuses the movie
    EXPECT_FALSE(host.LoadMovieWithFiles(window_, "a.swf", {}, &handler));
    EXPECT_EQ(handler.released, 1);
  }
  EXPECT_FALSE(host.IsMovieOpen());
  EXPECT_EQ(log_.alive, 0);
  EXPECT_EQ(FindMemoryFile(u"m:\\a.swf"), nullptr);
  EXPECT_EQ(&Files(), &HostFiles());
  // And a later load works.
  log_.movieResult = kFlashOk;
  // Loads the same name again, so a registration left over from the failures would clash here.
  EXPECT_TRUE(host.LoadMovieWithFiles(window_, "a.swf", {}, nullptr));
  host.CloseMovie();
}

TEST_F(FlashTest, FileListYieldsOnlyTheNonEmptyNames) {
  dir_.Write("list.txt", "a.swf\r\n\r\nb.xml\n\nc.png\r\rd e.txt\n\r\n");
  // Carriage returns and line feeds both end a name, alone or paired, and the empty pieces between
  // them are dropped. The space inside "d e.txt" is kept.
  std::vector<std::string> names;
  ASSERT_TRUE(FlashHost::ReadFileList("list.txt", &names));
  EXPECT_EQ(names, (std::vector<std::string>{"a.swf", "b.xml", "c.png", "d e.txt"}));
  EXPECT_FALSE(FlashHost::ReadFileList("missing.txt", &names));
  dir_.Write("empty.txt", "\r\n\n");
  // Still holds the four names from the first read, so it must be emptied for the last check to
  // mean anything.
  names.clear();
  EXPECT_TRUE(FlashHost::ReadFileList("empty.txt", &names));
  EXPECT_TRUE(names.empty());
}

TEST_F(FlashTest, EventsReachTheHandlerOnlyWithTheRightParameters) {
  dir_.Write("a.swf", "movie-a");
  FlashHost host;
  Handler handler;
  ASSERT_TRUE(host.LoadMovie(window_, "a.swf", &handler));
  ASSERT_NE(log_.sink, nullptr);
  using V = FlashVariant;
  // A row gives an event, its parameters last first, the result expected from Invoke and the text
  // the handler should record. An unknown event id succeeds without reaching the handler.
  struct Case {
    int32_t id;
    std::vector<V> lastFirst;
    int32_t result;
    const char* seen;  // null: the handler is not called
  } cases[] = {
      {150, {V::Text(u"参数"), V::Text(u"打开")}, kFlashOk, "fscommand 打开 参数"},
      {150, {V::Text(u"打开")}, kFlashBadParamCount, nullptr},
      {150, {V::Text(u"a"), V::Text(u"b"), V::Text(u"c")}, kFlashBadParamCount, nullptr},
      {150, {V::Int(1), V::Text(u"打开")}, kFlashTypeMismatch, nullptr},
      {197, {V::Text(u"<invoke name=\"go\"/>")}, kFlashOk, "call <invoke name=\"go\"/>"},
      {197, {V::Int(3)}, kFlashTypeMismatch, nullptr},
      {-609, {V::Int(4)}, kFlashOk, "ready 4"},
      {-609, {}, kFlashBadParamCount, nullptr},
      {1958, {V::Int(55)}, kFlashOk, "progress 55"},
      {1958, {V::Text(u"55")}, kFlashTypeMismatch, nullptr},
      {12345, {V::Int(1)}, kFlashOk, nullptr},
  };
  for (const Case& c : cases) {
    // Without this a row that expects no call would see the text of the row before.
    handler.seen.clear();
    EXPECT_EQ(Fire(c.id, c.lastFirst), c.result) << c.id;
    if (c.seen)
      EXPECT_EQ(handler.seen, std::vector<std::string>{c.seen}) << c.id;
    else
      EXPECT_TRUE(handler.seen.empty()) << c.id;
  }
  // A null block is accepted, whereas an empty block for an event that needs a parameter gives
  // kFlashBadParamCount.
  EXPECT_EQ(log_.sink->Invoke(150, nullptr), kFlashOk);  // no parameter block

  FlashEventSink* out = nullptr;
  EXPECT_EQ(log_.sink->QueryInterface(kIidUnknown, &out), kFlashOk);
  // Gives back the reference QueryInterface just added, as Unadvise does in the fake control.
  out->Release();
  const InterfaceId other = {0xD27CDB6C, 0xAE6D, 0x11CF, {0x96, 0xB8, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
  EXPECT_EQ(log_.sink->QueryInterface(other, &out), kFlashNoInterface);
  // out still held the earlier pointer, so null here shows that a refused query overwrites it.
  EXPECT_EQ(out, nullptr);
  uint32_t count = 0;
  EXPECT_EQ(log_.sink->GetTypeInfoCount(&count), kFlashNotImplemented);
  host.CloseMovie();
  EXPECT_EQ(handler.released, 1);
}

TEST_F(FlashTest, VariablesGoToAnOpenMovieOnlyAndFailuresAreRaised) {
  dir_.Write("a.swf", "movie-a");
  FlashHost host;
  // With no movie open these calls are dropped: the results are empty strings and nothing reaches
  // a control.
  host.SetVariable("名字", "值");
  EXPECT_EQ(host.GetVariable("名字"), "");
  EXPECT_EQ(host.CallFunction("go"), "");
  EXPECT_TRUE(log_.calls.empty());
  ASSERT_TRUE(host.LoadMovie(window_, "a.swf", nullptr));
  host.SetVariable("名字", "值");
  EXPECT_EQ(host.GetVariable("名字"), "值");
  EXPECT_EQ(host.CallFunction("<invoke/>"), "<string>好</string>");
  EXPECT_EQ(log_.calls, (std::vector<std::u16string>{u"set 名字=值", u"get 名字", u"call <invoke/>"}));
  log_.callResult = kFlashFail;
  // The same calls that quietly did nothing without a movie throw once an open movie's control
  // reports failure.
  EXPECT_THROW(host.SetVariable("a", "b"), FlashError);
  EXPECT_THROW(host.GetVariable("a"), FlashError);
  EXPECT_THROW(host.CallFunction("a"), FlashError);
  host.CloseMovie();
}

TEST_F(FlashTest, WindowAnswersNoMovieWithoutAHost) {
  FlashPlayerWindow flash;
  // Constructing the window is enough to make it the current one; no host is needed yet.
  EXPECT_EQ(CurrentFlashPlayerWindow(), &flash);
  EXPECT_FALSE(flash.IsMovieOpen());
  EXPECT_FALSE(flash.LoadMovie("a.swf", nullptr));
  flash.CloseMovie();

  dir_.Write("a.swf", "movie-a");
  flash.Create(window_);
  flash.Create(window_);  // a second call keeps the host
  ASSERT_TRUE(flash.HasHost());
  EXPECT_FALSE(flash.IsMovieOpen());
  ASSERT_TRUE(flash.LoadMovie("a.swf", nullptr));
  EXPECT_TRUE(flash.IsMovieOpen());
  EXPECT_EQ(log_.width, 400);
  // The movie is still open here, so destroying the host has to close it and drop the control.
  flash.Destroy();
  EXPECT_FALSE(flash.HasHost());
  EXPECT_FALSE(flash.IsMovieOpen());
  EXPECT_EQ(log_.alive, 0);
}

}  // namespace
