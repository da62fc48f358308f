/*
 * Tests how the launcher turns downloaded files into installed ones. A fetched file waits in
 * resource/temp; saving it unpacks a .patch, puts the result in the branch folder or beside the
 * launcher, checks it against its entry in the new list and records that entry in the branch's own
 * list. Several tests put the bytes in the temp folder by hand and call the saving step directly.
 * The last one runs the full path against local servers: query, compare, queue, download, wait for
 * the end event, free the module, save, start the next file.
 */
#include "launcher/app/DownLoadManage.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "launcher/app/FileUtil.h"
#include "launcher/app/ServerList.h"
#include "launcher/app/UpdateFileList.h"
#include "launcher/download/DownloadEvent.h"
#include "platform/window/window.h"
#include "tests/support/FakeUpdateServer.h"
#include "tests/support/TempDir.h"
#include "tools/formats/patch/PatchWriter.h"
#include "tools/localservers/LocalServers.h"
#include "tests/support/BuiltProgram.h"

namespace {

std::string CrcText(const std::string& bytes) {
  // The lists hold the checksum as a signed 32-bit decimal, so 0xFFFFFFFF appears as "-1"; printed
  // unsigned, a checksum with the top bit set would not compare equal.
  return std::to_string(static_cast<int32_t>(Crc32(bytes.data(), bytes.size())));
}

// size and crc describe the unpacked content even where path names a .patch file. An empty path
// leaves its line out.
std::string EntryText(const std::string& name, const std::string& content, int type, const std::string& path) {
  return "[" + name + "]\r\nsize=" + std::to_string(content.size()) + "\r\ncrc=" + CrcText(content) +
         "\r\ntype=" + std::to_string(type) + (path.empty() ? "" : "\r\npath=" + path) + "\r\n";
}

// Answers every box and remembers its text.
struct BoxRecorder {
  BoxRecorder() {
    // The policy keeps a pointer to this object, so the recorder must stay where it was built, and
    // the destructor has to take the policy away.
    plat::SetMessageBoxPolicy([this](const std::string& text, const std::string& caption, plat::MsgBoxButtons) {
      boxes.push_back(caption + ": " + text);
      return plat::kIdOk;
    });
  }
  ~BoxRecorder() { plat::SetMessageBoxPolicy(nullptr); }
  std::vector<std::string> boxes;
};

// A launcher folder with the common branch, its list, and one file queued.
struct PlacingFixture {
  // Servers.cfg is written before CServerList is made, which is why the list sits behind a
  // pointer: a plain member would be built before this body runs. No test with this fixture starts
  // a download, so nothing has to listen at the server's address.
  PlacingFixture() {
    dir.Write("Servers.cfg", "[a]\nVersion=2\n");
    dir.Write("resource/common/GameVersion.cfg", "1");
    servers = std::make_unique<CServerList>();
    servers->SetChosenArea(servers->FirstArea());
    manager.AddServerUrl("http://127.0.0.1:1/");
  }
  void Fetched(const std::string& name, const std::string& bytes) { dir.Write("resource/temp/" + name, bytes); }

  // Declared first, so that the folder goes last, after the objects that work on files in it.
  testsupport::TempDir dir;
  std::unique_ptr<CServerList> servers;
  CDownLoadManage manager;
  BoxRecorder boxes;
};

TEST(CDownLoadManageTest, PlacesPatchesLauncherServerListAndBranchFiles) {
  struct Case {
    const char* queued;
    bool packed;
    const char* placedAt;  // host path relative to the launcher folder
  };
  // Folder and server of a queued name are dropped and .patch is cut off. In the last name the
  // byte 0x5C is the second half of a double-byte character, not a backslash that separates
  // folders, so it has to be accepted.
  for (const Case& c : {Case{"v3/Client.ocx.patch", true, "resource/common/Client.ocx"},
                        Case{"http://elsewhere/v3/Servers.cfg", false, "Servers.cfg"},
                        Case{"Corvane.exe.patch", true, "Launcher.exe"}, Case{"map.pak", false, "resource/common/map.pak"},
                        Case{"v3/\x81\x5C.pak", false, "resource/common/\x81\x5C.pak"}}) {
    PlacingFixture f;
    f.dir.Write("Launcher.exe", "old launcher");
    // A server list must name its servers to be put in place.
    const std::string content = std::string(c.placedAt) == "Servers.cfg"
                                    ? "[Main]\r\nUpdateServerUrl=http://u/cmp.php\r\nDownLoadServerUrl=http://d/\r\n"
                                    : std::string("content of ") + c.queued;
    std::string name = c.queued;
    name = name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
    if (c.packed) {
      // The first attempt fails while resource/temp does not exist; then the folder is made and
      // the patch written again.
      ASSERT_TRUE(WritePatchFile(f.dir.path() + "/resource/temp/" + name, content) ||
                  (mkdir((f.dir.path() + "/resource/temp").c_str(), 0777) == 0 &&
                   WritePatchFile(f.dir.path() + "/resource/temp/" + name, content)));
    } else {
      f.Fetched(name, content);
    }
    // The queued size of 10 does not match the contents, yet SaveDownloadResult places the file
    // all the same.
    f.manager.AddFile(c.queued, 10);
    // The new launcher is plain text here, so the program check is replaced by one that accepts
    // it.
    f.manager.SetProgramCheck([](const char*) { return true; });
    EXPECT_TRUE(f.manager.SaveDownloadResult()) << c.queued;
    EXPECT_EQ(f.dir.Read(c.placedAt), content) << c.queued;
    if (std::string(c.placedAt) == "Launcher.exe") {
      EXPECT_EQ(f.dir.Read("_ClientStarter.upd.bak"), "old launcher");
    }
    EXPECT_TRUE(f.boxes.boxes.empty());
  }
}

TEST(CDownLoadManageTest, RefusesNamesLeavingTheBranchFolderAndBadPatches) {
  // What follows the last slash must be a plain file name: a backslash or ".." could lead out of
  // the branch folder, and "v1/" leaves no name at all.
  for (const char* queued : {"v1/..\\..\\evil.bin", "v1/sub\\x.bin", "..", "v1/"}) {
    PlacingFixture f;
    f.manager.AddFile(queued, 1);
    EXPECT_FALSE(f.manager.SaveDownloadResult()) << queued;
  }
  PlacingFixture f;
  // The header's unpacked size (5) disagrees with the stream's own (6).
  f.Fetched("broken.bin.patch", std::string("pKLa\x05\0\0\0\x09\0\0\0\x06\0\0\0\xff\xff\xff\xff\xff", 21));
  f.manager.AddFile("v1/broken.bin.patch", 5);
  EXPECT_FALSE(f.manager.SaveDownloadResult());
  ASSERT_EQ(f.boxes.boxes.size(), 1u);
  EXPECT_NE(f.boxes.boxes[0].find("更新文件失败"), std::string::npos);
  EXPECT_FALSE(f.dir.Exists("resource/common/broken.bin"));
}

TEST(CDownLoadManageTest, RecordsTheFetchedFilesOwnEntryAfterCheckingIt) {
  PlacingFixture f;
  const std::string good = "the new a.pak";
  f.Fetched("a.pak", good);
  f.manager.AddFile("v2/a.pak", static_cast<int32_t>(good.size()));
  UpdateFileList newList;
  const std::string listText = EntryText("x.bin", "unchanged", 1, "v2/x.bin") + EntryText("a.pak", good, 0, "v2/a.pak");
  newList.ParseBytes(listText.data(), listText.size());
  // The file is at index 1 in the list but at 0 in the queue, so recording by queue position would
  // store x.bin instead of a.pak.
  newList.At(1)->fetch = true;
  UpdateFileList* branch = f.servers->commonBranch()->files.get();
  EXPECT_FALSE(f.manager.SaveAndNext(branch, &newList));  // the last file: nothing more to start
  ASSERT_EQ(branch->Count(), 1);
  EXPECT_EQ(branch->At(0)->name, "a.pak");
  EXPECT_EQ(branch->At(0)->crc, CrcText(good));
  EXPECT_EQ(branch->At(0)->size, static_cast<int32_t>(good.size()));
  EXPECT_NE(f.dir.Read("resource/common/UpdateFile.cfg").find("[a.pak]"), std::string::npos);
  EXPECT_FALSE(f.manager.started());
  EXPECT_EQ(f.manager.FileCount(), 0);
}

TEST(CDownLoadManageTest, PlacedFileThatDiffersFromItsEntryIsNotRecorded) {
  PlacingFixture f;
  f.Fetched("a.pak", "damaged bytes");
  // The queued size of 13 fits the file; it is the list entry, with 18 bytes and another checksum,
  // that differs.
  f.manager.AddFile("v2/a.pak", 13);
  UpdateFileList newList;
  const std::string listText = EntryText("a.pak", "what the list says", 0, "v2/a.pak");
  newList.ParseBytes(listText.data(), listText.size());
  newList.At(0)->fetch = true;
  UpdateFileList* branch = f.servers->commonBranch()->files.get();
  EXPECT_FALSE(f.manager.SaveAndNext(branch, &newList));
  EXPECT_EQ(branch->Count(), 0);
  EXPECT_EQ(f.manager.CurrentIndex(), 0);  // still on the failed file
}

// The most bytes a queued file may be fetched as: its listed size; a packed
// file's list gives the unpacked size, which packing may pass a little.
TEST(CDownLoadManageTest, AQueuedFileIsFetchedNoLargerThanItsListAllows) {
  CDownLoadManage manager;
  manager.AddFile("v1/a.pak", 300000);
  manager.AddFile("v1/b.pak.patch", 300000);
  manager.AddFile("Servers.cfg", CDownLoadManage::kUnknownSize);
  manager.AddFile("v1/empty.txt", 0);
  EXPECT_EQ(manager.FetchLimit(0), 300000);
  // A quarter more and 1024 bytes make 376024. A limit of 0 is a real one, while -1 stands for an
  // unknown size or an index outside the queue.
  EXPECT_EQ(manager.FetchLimit(1), 300000 + 75000 + 1024);
  EXPECT_EQ(manager.FetchLimit(2), -1);
  EXPECT_EQ(manager.FetchLimit(3), 0);
  EXPECT_EQ(manager.FetchLimit(4), -1) << "no such file";
  // The file of unknown size adds nothing to the sum.
  EXPECT_EQ(manager.address().totalSize, 600000);
  manager.ClearFiles();
  EXPECT_EQ(manager.FetchLimit(0), -1);
}

TEST(MoveFileReplaceTest, TargetThatCannotBeReplacedIsMovedAside) {
  testsupport::TempDir dir;
  BoxRecorder boxes;
  dir.Write("new.bin", "new");
  dir.Write("busy/inside.txt", "x");  // a non-empty folder cannot be replaced by a file
  ASSERT_TRUE(MoveFileReplace("new.bin", "busy"));
  EXPECT_EQ(dir.Read("busy"), "new");
  EXPECT_TRUE(boxes.boxes.empty());
  dir.Write("other.bin", "o");
  // A missing source fails and shows a box, whereas moving the folder aside above stays silent.
  EXPECT_FALSE(MoveFileReplace("missing.bin", "other.bin"));
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

// The download engine's events reach the test's thread as the window's
// would: queued, then handled one at a time.
class EventQueue {
 public:
  EventQueue() { SetDownloadEventSink(&EventQueue::Sink, this); }
  ~EventQueue() { SetDownloadEventSink(nullptr, nullptr); }
  bool NextFinished(int* result, int timeoutMs) {
    std::unique_lock<std::mutex> hold(lock_);
    for (int waited = 0; waited < timeoutMs; waited += 50) {
      if (!finished_.empty()) {
        *result = finished_.front();
        finished_.pop_front();
        return true;
      }
      // The lock is let go during the sleep so that Sink can add a result meanwhile. Time is
      // counted in sleeps of 50 ms; on a time-out *result is left as it was.
      hold.unlock();
      usleep(50000);
      hold.lock();
    }
    return false;
  }

 private:
  static int Sink(const DownloadEvent* event, void* self) {
    auto* queue = static_cast<EventQueue*>(self);
    if (event->kind == DOWNLOAD_EVENT_FINISHED && event->threadIndex == -1) {
      std::lock_guard<std::mutex> hold(queue->lock_);
      queue->finished_.push_back(event->value);
    }
    return event->value;
  }
  std::mutex lock_;
  std::deque<int> finished_;
};

TEST(CDownLoadManageTest, FetchesUnpacksPlacesAndRecordsThreeChangedFiles) {
  localservers::ScratchDir www("tessaly-www");
  const std::string pak(300000, 'p');
  std::string bin;
  for (int i = 0; i < 20000; ++i) bin += "line " + std::to_string(i % 37) + "\n";
  const std::string dat = "a small data file";
  mkdir((www.path() + "/v2").c_str(), 0777);
  ASSERT_TRUE(WritePatchFile(www.path() + "/v2/b.bin.patch", bin));
  {
    FILE* out = fopen((www.path() + "/v2/a.pak").c_str(), "wb");
    fwrite(pak.data(), 1, pak.size(), out);
    fclose(out);
    out = fopen((www.path() + "/v2/c.dat").c_str(), "wb");
    fwrite(dat.data(), 1, dat.size(), out);
    fclose(out);
  }
  localservers::NginxServer nginx(www.path());
  ASSERT_TRUE(nginx.ok());

  // keep.txt is listed but not put on the web server: its local record matches, so it is not to be
  // fetched.
  const std::string list = EntryText("keep.txt", "kept", 1, "v2/keep.txt") + EntryText("a.pak", pak, 0, "v2/a.pak") +
                           EntryText("b.bin", bin, 0, "v2/b.bin.patch") + EntryText("c.dat", dat, 2, "v2/c.dat");
  std::string result = "result" + nginx.Url("/") + "," + list;
  std::string escaped;
  // The list goes into a JSON string, where raw line breaks and quotes are not allowed.
  // Backslashes are copied as they are, so the entries must not hold one.
  for (char ch : result) {
    if (ch == '\r') escaped += "\\r";
    else if (ch == '\n') escaped += "\\n";
    else if (ch == '"') escaped += "\\\"";
    else escaped += ch;
  }
  testsupport::FakeUpdateServer update(FAKE_UPDATE_SERVER_SCRIPT,
                                       R"({"servers": [{"name": "update", "result": ")" + escaped + R"("}]})");
  ASSERT_TRUE(update.ready());

  testsupport::TempDir dir;
  BoxRecorder boxes;
  dir.Write("Servers.cfg", "[a]\nUpdateURL=" + update.Url("update") + "\nVersion=2.0\n");
  dir.Write("resource/common/GameVersion.cfg", "1.0");
  dir.Write("resource/common/keep.txt", "kept");
  dir.Write("resource/common/a.pak", "old pack");
  dir.Write("resource/common/c.dat", dat);  // unchanged, but type 2 fetches it anyway (and records it as type 0)
  // keep.txt is recorded as listed, a.pak with an older size and checksum, and b.bin and c.dat not
  // at all; this leads to the three files counted below.
  dir.Write("resource/common/UpdateFile.cfg", EntryText("keep.txt", "kept", 1, "") + EntryText("a.pak", "old pack", 0, ""));
  CServerList servers;
  servers.SetChosenArea(servers.FirstArea());
  CUpdateListComparer comparer;
  comparer.SetBranch(servers.CurrentBranchFolder());

  // The update server's answer: "result", the download servers each ended by
  // ",", then the new list.
  std::optional<std::string> reply = comparer.QueryUpdateInfo(false);
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->rfind("result", 0), 0u);
  // Everything after the last comma is taken as the list, so the list itself must not contain one;
  // 6 is the length of "result".
  const size_t lastComma = reply->rfind(',');
  const std::string serverUrl = reply->substr(6, lastComma - 6);
  auto fresh = std::make_unique<UpdateFileList>();
  const std::string listText = reply->substr(lastComma + 1);
  fresh->ParseBytes(listText.data(), listText.size());
  comparer.SetNewList(std::move(fresh));
  comparer.DropCommonFiles();
  comparer.MarkKnownFiles();
  const int count = comparer.Compare(false);
  std::string names;
  for (int i = 0; i < comparer.newList()->Count(); ++i) names += comparer.newList()->At(i)->name + " ";
  ASSERT_EQ(count, 3) << names << "\n" << *reply;

  // Made before the manager, so the sink is in place when the download starts and stays until the
  // manager has gone.
  EventQueue events;
  CDownLoadManage manager;
  manager.AddServerUrl(serverUrl.c_str());
  for (int i = 0; i < comparer.newList()->Count(); ++i) {
    const UpdateFileEntry* e = comparer.newList()->At(i);
    if (e->fetch) manager.AddFile(e->path.c_str(), e->size);
  }
  ASSERT_EQ(manager.FileCount(), 3);
  ASSERT_TRUE(manager.StartDownload());
  int files = 0;
  for (bool more = true; more;) {
    int result = -1;
    ASSERT_TRUE(events.NextFinished(&result, 30000)) << "no end event for file " << files;
    // The module is freed on the test's thread, after its end event has left the queue, and not
    // inside the event's own callback. SaveAndNext then places and records the file and starts the
    // next one.
    manager.FreeModule();
    ASSERT_EQ(result, 0) << "file " << files;
    ++files;
    more = manager.SaveAndNext(comparer.branch()->files.get(), comparer.newList());
    if (!more) {
      // SaveAndNext also returns false when placing fails; started() still being true tells that
      // case from the end of the queue.
      ASSERT_FALSE(manager.started()) << "a file could not be placed";
    }
  }
  EXPECT_EQ(files, 3);
  EXPECT_TRUE(boxes.boxes.empty());
  // Compared with == inside EXPECT_TRUE, so that a failure does not print hundreds of thousands of
  // bytes.
  EXPECT_TRUE(dir.Read("resource/common/a.pak") == pak);
  EXPECT_TRUE(dir.Read("resource/common/b.bin") == bin);
  EXPECT_EQ(dir.Read("resource/common/c.dat"), dat);
  const UpdateFileList& records = *comparer.branch()->files;
  for (const auto& [name, content] : {std::pair<std::string, std::string>{"a.pak", pak}, {"b.bin", bin}, {"c.dat", dat}}) {
    const UpdateFileEntry* r = records.Find(name);
    ASSERT_NE(r, nullptr) << name;
    // For b.bin this is the unpacked size, not that of the patch that was fetched.
    EXPECT_EQ(r->size, static_cast<int32_t>(content.size())) << name;
    EXPECT_EQ(r->crc, CrcText(content)) << name;
    EXPECT_EQ(r->type, 0) << name;
  }
  EXPECT_EQ(records.Find("keep.txt")->type, 1);
  const std::string saved = dir.Read("resource/common/UpdateFile.cfg");
  EXPECT_NE(saved.find("[b.bin]\r\nsize=" + std::to_string(bin.size()) + "\r\ncrc=" + CrcText(bin)), std::string::npos)
      << saved;
}

}  // namespace
