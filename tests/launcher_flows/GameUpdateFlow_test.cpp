// The game update, repair and START flows against the fake update server and
// nginx, with a stand-in client that records how it was started.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "launcher/app/FileUtil.h"
#include "launcher/app/LauncherFlows.h"
#include "launcher/app/ServerList.h"
#include "launcher/app/UpdateFileList.h"
#include "launcher/download/DownloadTimings.h"
#include "tests/launcher_flows/FlowsSupport.h"
#include "tests/support/FakeUpdateServer.h"
#include "tests/support/TempDir.h"
#include "tools/formats/patch/PatchWriter.h"
#include "tools/localservers/LocalServers.h"
#include "tests/support/BuiltProgram.h"

namespace {

using flowtest::BoxEvent;
using flowtest::RecordingView;
using flowtest::StatusEvent;

// The CRC-32 is written as a signed decimal, so 0xFFFFFFFF becomes "-1". The file lists in these
// tests all use this form.
std::string CrcText(const std::string& bytes) {
  return std::to_string(static_cast<int32_t>(Crc32(bytes.data(), bytes.size())));
}

// Builds one section of a file list. Size and CRC describe the content as installed, even when the
// path names a patch. Without a path the line is left out, which is the form of the list the
// launcher keeps in the branch folder.
std::string Entry(const std::string& name, const std::string& content, int type, const std::string& path = "") {
  return "[" + name + "]\r\nsize=" + std::to_string(content.size()) + "\r\ncrc=" + CrcText(content) +
         "\r\ntype=" + std::to_string(type) + (path.empty() ? "" : "\r\npath=" + path) + "\r\n";
}

// Escapes CR, LF, quotes and backslashes so that a reply fits inside a JSON string. Other bytes
// pass unchanged, so UTF-8 text survives, but further control characters would not be valid JSON.
std::string Json(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\r') {
      out += "\\r";
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '"' || ch == '\\') {
      out += '\\';
      out += ch;
    } else {
      out += ch;
    }
  }
  return out;
}

// A recorder client: records $0, the argument count and its folder in
// "client-started.txt" of the folder it runs in.
std::string Client(const std::string& tag) {
  // The tag sits in a shell comment: two tags give different bytes, and so different CRCs, with
  // the same behaviour. The rename at the end keeps a half-written record from being read.
  return "#!/bin/sh\n# " + tag +
         "\n{ printf '%s\\n' \"$0\" \"$#\"; pwd; } > client-started.part\nmv client-started.part client-started.txt\n";
}

// One area on the common branch, installed version 1.0, server version 2.0;
// its update server answers the "gv=1.0&sv=..." query with `reply`.
struct GameFixture {
  explicit GameFixture(const std::string& reply) : GameFixture(std::vector<std::pair<std::string, std::string>>{{"", reply}}) {}
  // replies: by query ("" for any).
  explicit GameFixture(const std::vector<std::pair<std::string, std::string>>& replies) {
    // Builds for example {"servers": [{"name": "update", "result": "..."}]}. Replies tied to a
    // query are collected apart and added as one "results" object after the loop.
    std::string config = R"({"servers": [{"name": "update")";
    std::string byQuery;
    for (const auto& [query, reply] : replies) {
      if (query.empty()) {
        config += R"(, "result": ")" + Json(reply) + "\"";
      } else {
        // The query becomes a JSON key as it stands; only the reply is escaped.
        byQuery += std::string(byQuery.empty() ? "" : ", ") + "\"" + query + "\": \"" + Json(reply) + "\"";
      }
    }
    if (!byQuery.empty()) config += R"(, "results": {)" + byQuery + "}";
    config += "}]}";
    update = std::make_unique<testsupport::FakeUpdateServer>(FAKE_UPDATE_SERVER_SCRIPT, config);
    // Needs the address of the update server, so that server has to be created first.
    dir.Write("Servers.cfg", "[Main]\r\n[Root]\r\nCount=1\r\nRoot0=电信\r\n[Parent]\r\nCount=1\r\nParent0=一区\r\nRoot0=0\r\n"
                             "[Common]\r\nVersion=1\r\nBranchCount=0\r\n"
                             "[天瑞]\r\nparent=0\r\nUpdateURL=" + update->Url("update") + "\r\nVersion=2.0\r\n");
    dir.Write("config/CFG.ini", "[SYSTEM]\r\n");
    // Older than the area's Version=2.0, which makes an update due unless a test overwrites this
    // file.
    dir.Write("resource/common/GameVersion.cfg", "1.0");
    record = dir.path() + "/client-started.txt";
  }
  // The server list read and the area chosen, as after the start-up.
  void Open() {
    // Reads the files as they are now, so a test that changes the server list or the installed
    // version does so before this call.
    flows = std::make_unique<CLauncherFlows>(&view, LauncherSettings{});
    flows->CreateServerList();
    CServerList* list = flows->serverList();
    list->SetChosenArea(list->FindArea("天瑞"));
  }
  void Serve(const std::string& rel, const std::string& bytes) const {
    const std::string path = www.path() + "/" + rel;
    mkdir(path.substr(0, path.rfind('/')).c_str(), 0777);
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  std::string Path(const std::string& rel) const { return dir.path() + "/" + rel; }
  // The name is lower case while the update lists say "Client.ocx", so replacing it also exercises
  // matching without regard to case. The execute bit is needed because START runs the file.
  void InstallClient(const std::string& bytes) {
    dir.Write("resource/common/client.ocx", bytes);
    chmod(Path("resource/common/client.ocx").c_str(), 0755);
  }

  localservers::ScratchDir www{"tessaly-www"};
  std::unique_ptr<testsupport::FakeUpdateServer> update;
  testsupport::TempDir dir;
  std::string record;
  RecordingView view;
  // Declared last and therefore destroyed first, while the view it points to, the folder and the
  // update server still exist.
  std::unique_ptr<CLauncherFlows> flows;
};

// Four entries are listed, and keep.txt already matches, so three are queued. One is a replaced
// pack, one a client delivered as a patch, and one a file that was not installed before.
TEST(StartGameTest, ThreeChangedFilesArePlacedRecordedAndTheClientStarts) {
  localservers::ScratchDir www("tessaly-www");
  localservers::NginxServer nginx(www.path());
  ASSERT_TRUE(nginx.ok());
  const std::string oldClient = Client("1.0");
  const std::string newClient = Client("2.0");
  const std::string pak(200000, 'p');
  const std::string dat = "a small data file";
  const std::string list = Entry("keep.txt", "kept", 1, "v2/keep.txt") + Entry("a.pak", pak, 0, "v2/a.pak") +
                           Entry("Client.ocx", newClient, 0, "v2/Client.ocx.patch") + Entry("c.dat", dat, 0, "v2/c.dat");
  // The reply is "result", the base address of the downloads, a comma and then the file list.
  GameFixture f("result" + nginx.Url("/") + "," + list);
  auto serve = [&](const std::string& rel, const std::string& bytes) {
    mkdir((www.path() + "/v2").c_str(), 0777);
    FILE* out = fopen((www.path() + "/" + rel).c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
  };
  serve("v2/a.pak", pak);
  serve("v2/c.dat", dat);
  // The patch carries the new client, while its list entry gives the size and CRC of the client
  // itself, not those of the patch.
  ASSERT_TRUE(WritePatchFile(www.path() + "/v2/Client.ocx.patch", newClient));
  f.dir.Write("resource/common/keep.txt", "kept");
  f.dir.Write("resource/common/a.pak", "old pack");
  f.InstallClient(oldClient);
  // The installed list records the old pack and the old client, so both differ from the server's
  // list; c.dat has no entry here at all.
  f.dir.Write("resource/common/UpdateFile.cfg", Entry("keep.txt", "kept", 1) + Entry("a.pak", "old pack", 0) +
                                                    Entry("Client.ocx", oldClient, 0));
  f.Open();
  f.flows->OnBtnStart();
  // "run" shows that the flow has asked for a download; WaitForFlows then lets the flow finish
  // before its task kind and file count are read.
  ASSERT_TRUE(f.view.WaitFor("run", 20000));
  f.flows->WaitForFlows();
  EXPECT_EQ(f.flows->taskKind(), kTaskStartGame);
  EXPECT_EQ(f.flows->filesQueued(), 3);
  // The total covers the three queued files at their installed size: 200000 bytes of pack, a
  // client of little more than 100 bytes and 17 bytes of data, divided by 1024 and cut down to
  // 195K.
  EXPECT_TRUE(f.view.Has("total:" + std::to_string((pak.size() + newClient.size() + dat.size()) / 1024) + "K"));
  ASSERT_TRUE(flowtest::RunDownloads(*f.flows, f.view));

  EXPECT_EQ(f.dir.Read("resource/common/a.pak"), pak);
  EXPECT_EQ(f.dir.Read("resource/common/c.dat"), dat);
  EXPECT_EQ(f.dir.Read("resource/common/client.ocx"), newClient);  // the installed file's spelling stays
  EXPECT_EQ(f.dir.Read("resource/bak/1.0/Client.ocx"), oldClient);  // the installed client, backed up
  EXPECT_EQ(f.dir.Read("resource/common/GameVersion.cfg"), "2.0");
  // The new list follows the order of the server's list, drops the path lines and gains c.dat.
  EXPECT_EQ(f.dir.Read("resource/common/UpdateFile.cfg"),
            "[keep.txt]\r\nsize=4\r\ncrc=" + CrcText("kept") + "\r\ntype=1\r\n" +
            "[a.pak]\r\nsize=" + std::to_string(pak.size()) + "\r\ncrc=" + CrcText(pak) + "\r\ntype=0\r\n" +
            "[Client.ocx]\r\nsize=" + std::to_string(newClient.size()) + "\r\ncrc=" + CrcText(newClient) + "\r\ntype=0\r\n" +
            "[c.dat]\r\nsize=" + std::to_string(dat.size()) + "\r\ncrc=" + CrcText(dat) + "\r\ntype=0\r\n");
  // Of the updated files only the pack is listed, after data.pak; c.dat and the client are not
  // packs.
  EXPECT_EQ(f.dir.Read("datapak.lst"), "resource\\common\\data.pak\r\nresource\\common\\a.pak\r\n");
  EXPECT_EQ(f.dir.Read("area.lm"), "天瑞");
  EXPECT_FALSE(f.dir.Exists("resource/temp"));
  // The new client, started with no arguments from the launcher's folder.
  const std::vector<std::string> started = flowtest::WaitForRecord(f.record, 10000);
  // The record has three lines: the program as it was called, the number of arguments and the
  // working folder.
  ASSERT_EQ(started.size(), 3u);
  EXPECT_EQ(started[0], "resource/common/client.ocx");
  EXPECT_EQ(started[1], "0");
  EXPECT_EQ(started[2], f.dir.path());
  EXPECT_TRUE(f.view.Has("close"));
}

// The server does not hold c.dat when the run begins, so the first attempt fails. The file is put
// there before the retry, which then has to succeed.
TEST(StartGameTest, FailedFileIsFetchedAgainWithOneThreadAndTheForceFlag) {
  localservers::ScratchDir www("tessaly-www");
  localservers::NginxServer nginx(www.path());
  ASSERT_TRUE(nginx.ok());
  const std::string dat(70000, 'd');
  GameFixture f("result" + nginx.Url("/") + "," + Entry("c.dat", dat, 0, "v2/c.dat"));
  f.InstallClient(Client("installed"));
  f.Open();
  f.flows->OnBtnStart();
  ASSERT_TRUE(f.view.WaitFor("run", 20000));
  f.flows->WaitForFlows();
  EXPECT_EQ(f.flows->manager().threadCount(), 5);
  // Timings() hands out a shared object, so the values are saved here and put back after the run
  // for the tests that follow.
  const DownloadTimings saved = Timings();
  Timings().retryWaitMs = 50;  // the engine's own attempts are not what this test is about
  bool retried = false;
  // Only one Retry is prepared. A second failure would be answered with Cancel and end the run, so
  // the second attempt must work.
  f.view.AnswerRetry({true});
  // This runs after the failure has been reported but before the flows see it, so the file is in
  // place when they start the retry.
  ASSERT_TRUE(flowtest::RunDownloads(*f.flows, f.view, [&] {
    retried = true;
    mkdir((www.path() + "/v2").c_str(), 0777);
    FILE* out = fopen((www.path() + "/v2/c.dat").c_str(), "wb");  // there now
    fwrite(dat.data(), 1, dat.size(), out);
    fclose(out);
  }));
  Timings() = saved;
  EXPECT_TRUE(retried);
  EXPECT_TRUE(f.view.Has(BoxEvent(u"错误", u"下载更新失败!请重新尝试！")));
  // The second try, and every later file of the run: one thread, forced.
  EXPECT_TRUE(f.flows->manager().force());
  EXPECT_EQ(f.flows->manager().threadCount(), 1);
  EXPECT_EQ(f.dir.Read("resource/common/c.dat"), dat);
  EXPECT_FALSE(flowtest::WaitForRecord(f.record, 10000).empty());
}

// The installed list already agrees with the server's list, so comparing lists would find nothing
// to do. Only reading the bytes of a.pak shows that it has to be fetched again.
TEST(RepairTest, CorruptedFileIsFetchedAgain) {
  localservers::ScratchDir www("tessaly-www");
  localservers::NginxServer nginx(www.path());
  ASSERT_TRUE(nginx.ok());
  const std::string pak(50000, 'q');
  mkdir((www.path() + "/v1").c_str(), 0777);
  FILE* out = fopen((www.path() + "/v1/a.pak").c_str(), "wb");
  fwrite(pak.data(), 1, pak.size(), out);
  fclose(out);
  // Repair asks for the installed version again: "gv=1.0&sv=1.0".
  GameFixture f(std::vector<std::pair<std::string, std::string>>{
      {"gv=1.0&sv=1.0", "result" + nginx.Url("/") + "," + Entry("a.pak", pak, 0, "v1/a.pak")}});
  // The installed list below is given the CRC of the intact pack, not of this damaged copy.
  std::string damaged = pak;
  damaged[100] = 'x';  // same size: only the CRC-32 tells
  f.dir.Write("resource/common/a.pak", damaged);
  f.dir.Write("resource/common/UpdateFile.cfg", Entry("a.pak", pak, 0));
  f.Open();
  f.flows->OnBtnClickedBtnRepair();
  ASSERT_TRUE(f.view.WaitFor("run", 20000));
  f.flows->WaitForFlows();
  EXPECT_EQ(f.flows->taskKind(), kTaskRepair);
  EXPECT_TRUE(f.view.Has(StatusEvent(u"修复中...")));
  ASSERT_TRUE(flowtest::RunDownloads(*f.flows, f.view));
  EXPECT_TRUE(f.dir.Read("resource/common/a.pak") == pak);
  EXPECT_EQ(f.dir.Read("resource/common/GameVersion.cfg"), "1.0");  // a repair records no new version
}

// The backup kept for version 2.0 has the size and CRC the server's entry asks for. START puts it
// in place, moves the 1.0 client to its own backup folder and needs no download run.
TEST(StartGameTest, ClientRestoredFromItsBackupIsNotDownloaded) {
  const std::string restored = Client("backup of 2.0");
  // The only changed entry is the client, whose backup of version 2.0 fits.
  GameFixture g("resulthttp://127.0.0.1:9/," + Entry("Client.ocx", restored, 0, "2.0/Client.ocx.patch"));
  g.InstallClient(Client("1.0"));
  g.dir.Write("resource/bak/2.0/Client.ocx", restored);
  chmod(g.Path("resource/bak/2.0/Client.ocx").c_str(), 0755);
  g.dir.Write("resource/common/UpdateFile.cfg", Entry("Client.ocx", Client("1.0"), 0));
  g.Open();
  g.flows->OnBtnStart();
  g.flows->WaitForFlows();
  // The flow has ended by now, so a missing "run" means that no download was asked for, not that
  // it is still to come.
  EXPECT_FALSE(g.view.Has("run"));
  EXPECT_EQ(g.dir.Read("resource/common/client.ocx"), restored);
  EXPECT_FALSE(g.dir.Exists("resource/bak/2.0/Client.ocx"));  // moved, not copied
  EXPECT_EQ(g.dir.Read("resource/bak/1.0/Client.ocx"), Client("1.0"));
  // The list has to name the restored client's CRC, or the next comparison would take the client
  // for outdated.
  EXPECT_NE(g.dir.Read("resource/common/UpdateFile.cfg").find("crc=" + CrcText(restored)), std::string::npos);
  EXPECT_EQ(g.dir.Read("resource/common/GameVersion.cfg"), "2.0");
  EXPECT_FALSE(flowtest::WaitForRecord(g.record, 10000).empty());  // the restored client started
  EXPECT_TRUE(g.view.Has("close"));
}

// Each reply gets a fixture of its own and must lead to exactly the given boxes in the given
// order. "Error Version", for example, brings its own box first and then the one for a lost
// connection.
TEST(StartGameTest, RepliesOfTheUpdateServer) {
  struct Case {
    const char* reply;
    std::vector<std::string> boxes;
    bool clientStarts;
  };
  const std::string lost = BoxEvent(u"错误", u"连接游戏更新服务器失败!");
  for (const Case& c : {Case{"Error Version", {BoxEvent(u"错误", u"错误的版本升级!"), lost}, false},
                        Case{"something else", {lost, lost}, false},
                        Case{"result no comma", {lost}, false},
                        Case{"", {lost}, false},
                        // One empty address and an empty list: no list to reach the new version by.
                        Case{"result,", {BoxEvent(u"错误", u"加载列表失败!")}, false},
                        Case{"resultver,", {BoxEvent(u"错误", u"加载列表失败!")}, false}}) {
    SCOPED_TRACE(c.reply);
    GameFixture f(c.reply);
    f.InstallClient(Client("installed"));
    f.Open();
    f.flows->OnBtnStart();
    f.flows->WaitForFlows();
    std::vector<std::string> boxes;
    for (const std::string& e : f.view.Events()) {
      // Searching backwards from position 0 can match only at the start, so this is a prefix test.
      // Status and button events between the boxes are left out of the comparison.
      if (e.rfind("box:", 0) == 0) boxes.push_back(e);
    }
    EXPECT_EQ(boxes, c.boxes);
    EXPECT_FALSE(f.view.Has("run"));
    if (c.clientStarts) {
      EXPECT_FALSE(flowtest::WaitForRecord(f.record, 10000).empty());
      EXPECT_EQ(f.dir.Read("resource/common/GameVersion.cfg"), "2.0");
      EXPECT_FALSE(f.dir.Exists("resource/temp"));
    } else {
      // The buttons must be the last thing switched on, so that the user can try again, and the
      // installed version must stay 1.0.
      EXPECT_EQ(f.view.Events().back(), "enable:1");
      EXPECT_EQ(f.dir.Read("resource/common/GameVersion.cfg"), "1.0");
    }
  }
}

// Overwrites the fixture's 1.0 with the server's 2.0. The empty request log shows that the
// versions are compared locally, before the update server is contacted.
TEST(UpdateGameTest, CurrentBranchAsksNothing) {
  GameFixture f("result,");
  f.dir.Write("resource/common/GameVersion.cfg", "2.0");
  f.Open();
  f.flows->OnBtnUpd();
  f.flows->WaitForFlows();
  EXPECT_TRUE(f.view.Has(BoxEvent(u"提示", u"没有新的版本更新!")));
  EXPECT_EQ(f.update->Requests("update"), "");
}

// The one listed file already matches, so the version is recorded without a download run. The
// update button leaves the window open, unlike START.
TEST(UpdateGameTest, NothingToFetchRecordsTheVersionAtOnce) {
  GameFixture f("result," + Entry("keep.txt", "kept", 0));
  f.dir.Write("resource/common/keep.txt", "kept");
  f.dir.Write("resource/common/UpdateFile.cfg", Entry("keep.txt", "kept", 0));
  f.Open();
  f.flows->OnBtnUpd();
  f.flows->WaitForFlows();
  // The whole log is compared, so this also proves that just one request was made.
  EXPECT_EQ(f.update->Requests("update"), "/cmp.php?gv=1.0&sv=2.0\n");
  EXPECT_TRUE(f.view.Has(StatusEvent(u"更新完成")));
  EXPECT_TRUE(f.view.Has("version:2.0"));
  EXPECT_EQ(f.dir.Read("resource/common/GameVersion.cfg"), "2.0");
  EXPECT_EQ(f.view.Events().back(), "enable:1");
  EXPECT_FALSE(f.view.Has("close"));
}

// Open is not used here because it would choose an area. Comparing the full event list shows that
// the box is the only thing that happens.
TEST(StartGameTest, NoAreaChosenAsksForOne) {
  GameFixture f("result,");
  f.flows = std::make_unique<CLauncherFlows>(&f.view, LauncherSettings{});
  f.flows->CreateServerList();
  f.flows->OnBtnStart();
  f.flows->WaitForFlows();
  EXPECT_EQ(f.view.Events(), std::vector<std::string>{BoxEvent(u"提示", u"请选择服务器!")});
}

TEST(UpdateGameTest, AListWithoutEntriesWithRefusedOnesOrNamingAFileTwiceFailsAndRecordsNoVersion) {
  localservers::ScratchDir www("tessaly-www");
  localservers::NginxServer nginx(www.path());
  ASSERT_TRUE(nginx.ok());
  const std::string good = Entry("good.dat", "good bytes", 0, "v2/good.dat");
  // The lists are, in order: a page with no entries, an empty text, a name that climbs out of the
  // folder, a path that does so, two names that differ in case, and two that are equal once case,
  // slash direction and the ".patch" ending are ignored. "Sub/x.dat" and "sub\X.dat.patch" are
  // such a pair.
  for (const std::string& list :
       {std::string("<html><body>Service temporarily unavailable</body></html>"), std::string(""),
        good + Entry("../evil.dat", "evil", 0, "v2/evil.dat"), Entry("bad.dat", "bad", 0, "../../bad.dat") + good,
        // Names the game resolves to one file: the second would replace the first.
        good + Entry("Case.dat", "upper", 0, "v2/Case.dat") + Entry("case.dat", "lower", 0, "v2/case.dat"),
        Entry("Sub/x.dat", "one", 0, "v2/Sub/x.dat") + good + Entry("sub\\X.dat.patch", "two", 0, "v2/x.dat.patch")}) {
    SCOPED_TRACE(list);
    GameFixture f("result" + nginx.Url("/") + "," + list);
    f.InstallClient(Client("installed"));
    f.Open();
    f.flows->OnBtnUpd();
    f.flows->WaitForFlows();
    EXPECT_TRUE(f.view.Has(BoxEvent(u"错误", u"加载列表失败!")));
    EXPECT_FALSE(f.view.Has("run"));
    EXPECT_EQ(f.view.Events().back(), "enable:1");
    EXPECT_EQ(f.dir.Read("resource/common/GameVersion.cfg"), "1.0");
    // The valid entry must not be installed either: one bad entry refuses the whole list.
    EXPECT_FALSE(f.dir.Exists("resource/common/good.dat"));
    EXPECT_FALSE(f.dir.Exists("resource/common/Case.dat") || f.dir.Exists("resource/common/case.dat"));
    EXPECT_FALSE(f.dir.Exists("resource/common/UpdateFile.cfg"));
  }
}

// The path of w.dat is a full address and has to be used as it is. Appended to the list's own base
// address it would find nothing, since that server's folder is empty.
TEST(UpdateGameTest, AnEntryGivenByItsWholeAddressIsFetchedFromThere) {
  // The list's download server holds nothing; the entry names another server.
  localservers::ScratchDir empty("tessaly-www");
  localservers::NginxServer mirror(empty.path());
  localservers::ScratchDir www("tessaly-www");
  localservers::NginxServer other(www.path());
  ASSERT_TRUE(mirror.ok() && other.ok());
  const std::string dat(3000, 'w');
  GameFixture f("result" + mirror.Url("/files/") + "," + Entry("w.dat", dat, 0, other.Url("/elsewhere/w.dat")));
  mkdir((www.path() + "/elsewhere").c_str(), 0777);
  std::ofstream(www.path() + "/elsewhere/w.dat", std::ios::binary) << dat;
  f.InstallClient(Client("installed"));
  f.Open();
  f.flows->OnBtnUpd();
  ASSERT_TRUE(f.view.WaitFor("run", 20000));
  f.flows->WaitForFlows();
  ASSERT_TRUE(flowtest::RunDownloads(*f.flows, f.view));
  EXPECT_EQ(f.dir.Read("resource/common/w.dat"), dat);
  EXPECT_EQ(f.dir.Read("resource/common/GameVersion.cfg"), "2.0");
}

// The patch looks right at its start and fails only when its data is unpacked or checked. Pack,
// list and version must then all stay at 1.0.
TEST(UpdateGameTest, AScrambledPatchLeavesTheInstalledFileUntouched) {
  localservers::ScratchDir www("tessaly-www");
  localservers::NginxServer nginx(www.path());
  ASSERT_TRUE(nginx.ok());
  std::string fresh(20000, 0);
  // Fills the file with varied bytes: the first are 0, 7 and 14, and byte 32 is 32 * 7 + 1 = 225.
  for (size_t i = 0; i < fresh.size(); ++i) fresh[i] = static_cast<char>(i * 7 + (i >> 5));
  const std::string installed = "the installed pack, version 1.0";
  mkdir((www.path() + "/v2").c_str(), 0777);
  ASSERT_TRUE(WritePatchFile(www.path() + "/v2/a.pak.patch", fresh));
  {
    // A good header, a good stream length, then scrambled stream bytes.
    std::string patch = flowtest::ReadFile(www.path() + "/v2/a.pak.patch");
    // Leaves the first 16 bytes alone and changes every later one: 0 becomes 17 and 1 becomes 48.
    // No byte can map to itself, because 30 * b + 17 is odd and so never a multiple of 256.
    for (size_t i = 16; i < patch.size(); ++i) patch[i] = static_cast<char>(patch[i] * 31 + 17);
    std::ofstream(www.path() + "/v2/a.pak.patch", std::ios::binary) << patch;
  }
  GameFixture f("result" + nginx.Url("/") + "," + Entry("a.pak", fresh, 0, "v2/a.pak.patch"));
  f.InstallClient(Client("installed"));
  f.dir.Write("resource/common/a.pak", installed);
  f.dir.Write("resource/common/UpdateFile.cfg", Entry("a.pak", installed, 0));
  f.Open();
  f.flows->OnBtnUpd();
  ASSERT_TRUE(f.view.WaitFor("run", 20000));
  f.flows->WaitForFlows();
  // No retry answer is prepared, so the box is answered with Cancel and the run ends.
  EXPECT_FALSE(flowtest::RunDownloads(*f.flows, f.view));
  EXPECT_TRUE(f.dir.Read("resource/common/a.pak") == installed);
  EXPECT_EQ(f.dir.Read("resource/common/UpdateFile.cfg"), Entry("a.pak", installed, 0));
  EXPECT_EQ(f.dir.Read("resource/common/GameVersion.cfg"), "1.0");
  // RunDownloads also returns false on a time-out; this text shows that the run really ended as a
  // failure.
  EXPECT_TRUE(f.view.Has(StatusEvent(u"更新失败,请重试！")));
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// Every file and folder below a folder (links as links), with the files' bytes.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
  // Keyed by relative path and sorted, so two snapshots of a folder can be compared directly.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string rel = fs::relative(e.path(), folder).string();
    // The link test comes first because is_directory follows links and would report a link to a
    // folder as a folder. The iterator does not descend into linked folders by default.
    out[rel] = e.is_symlink() ? "link" : e.is_directory() ? "folder" : flowtest::ReadFile(e.path().string());
  }
  return out;
}

}  // namespace

// Links planted in the install folder that point outside it: the update and
// the repair write their own files and folders where the links stood and
// leave everything outside as it was.
TEST(PlantedLinkTest, StartAndRepairLeaveEverythingOutsideTheFolderAsItWas) {
  localservers::ScratchDir www("tessaly-www");
  localservers::NginxServer nginx(www.path());
  ASSERT_TRUE(nginx.ok());
  const std::string dat = "the data file of 2.0";
  const std::string x = "a file in a folder of its own";
  const std::string list = Entry("c.dat", dat, 0, "v2/c.dat") + Entry("sub/x.dat", x, 0, "v2/sub/x.dat");
  mkdir((www.path() + "/v2").c_str(), 0777);
  mkdir((www.path() + "/v2/sub").c_str(), 0777);
  std::ofstream(www.path() + "/v2/c.dat", std::ios::binary) << dat;
  std::ofstream(www.path() + "/v2/sub/x.dat", std::ios::binary) << x;
  const std::string reply = "result" + nginx.Url("/") + "," + list;

  struct Case {
    const char* at;    // the link, inside the install folder
    const char* to;    // what it points at, inside the outside folder
    bool folder;       // the target is a folder
  };
  // Each row is a place the launcher writes to or clears. Every one is tested alone, with a fresh
  // outside folder and a fresh install.
  const Case cases[] = {
      {"resource/temp", "stash", true},                         // the download folder
      {"resource/common/UpdateFile.cfg", "list.cfg", false},    // the branch's file list
      {"resource/common/GameVersion.cfg", "version.cfg", false},// the branch's version
      {"resource/common/c.dat", "c.dat", false},                // an installed file of the update
      {"resource/common/sub", "stash", true},                   // a folder of an entry's path
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    localservers::ScratchDir outside("tessaly-outside");
    mkdir((outside.path() + "/stash").c_str(), 0777);
    // Has the same name as the update's sub/x.dat, so a write through the linked "sub" folder
    // would replace these bytes and show in the snapshot. Likewise keep.me would disappear if
    // clearing the download folder went through its link.
    std::ofstream(outside.path() + "/stash/x.dat", std::ios::binary) << "outside x";
    std::ofstream(outside.path() + "/stash/keep.me", std::ios::binary) << "outside file";
    std::ofstream(outside.path() + "/list.cfg", std::ios::binary) << "[c.dat]\r\nsize=3\r\ncrc=1\r\ntype=0\r\n";
    // Read through the link, the version is still 1.0, so START has an update to do in this case
    // too.
    std::ofstream(outside.path() + "/version.cfg", std::ios::binary) << "1.0";
    std::ofstream(outside.path() + "/c.dat", std::ios::binary) << "outside c";
    // Taken once the outside folder is complete; both later snapshots must equal it.
    const auto before = Snapshot(outside.path());

    // The first reply serves START, the second a repair of 2.0. The third is for a repair after
    // the version link is planted again, when the installed version can read 1.0.
    GameFixture f(std::vector<std::pair<std::string, std::string>>{
        {"gv=1.0&sv=2.0", reply}, {"gv=2.0&sv=2.0", reply}, {"gv=1.0&sv=1.0", reply}});
    f.InstallClient(Client("installed"));
    const std::string link = f.Path(c.at);
    auto plant = [&] {
      std::error_code ec;
      // remove_all on a link removes the link and not its target. On the second call it clears
      // away the real file or folder that the launcher has put there.
      fs::remove_all(link, ec);
      fs::create_directories(fs::path(link).parent_path());
      ASSERT_EQ(symlink((outside.path() + "/" + c.to).c_str(), link.c_str()), 0);
    };
    // Planted before Open, so the launcher meets the link from its first look at the folder.
    plant();

    // START: the update completes and the client starts.
    f.Open();
    f.flows->OnBtnStart();
    ASSERT_TRUE(f.view.WaitFor("run", 20000));
    f.flows->WaitForFlows();
    ASSERT_TRUE(flowtest::RunDownloads(*f.flows, f.view));
    EXPECT_FALSE(flowtest::WaitForRecord(f.record, 10000).empty());
    EXPECT_EQ(f.dir.Read("resource/common/c.dat"), dat);
    EXPECT_EQ(f.dir.Read("resource/common/sub/x.dat"), x);
    EXPECT_EQ(f.dir.Read("resource/common/GameVersion.cfg"), "2.0");
    EXPECT_NE(f.dir.Read("resource/common/UpdateFile.cfg").find("[sub/x.dat]"), std::string::npos);
    EXPECT_FALSE(f.dir.Exists("resource/temp"));
    // Also holds for the download folder, which no longer exists: a missing path is not a link.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(Snapshot(outside.path()), before);

    // A later run finds the link planted again; its repair puts the
    // launcher's own file or folder there and fetches what it must.
    f.flows.reset();
    plant();
    f.view.Clear();
    f.Open();
    f.flows->OnBtnClickedBtnRepair();
    f.flows->WaitForFlows();
    // Whether anything must be fetched depends on the row. A link in place of c.dat hides the good
    // file, while one at the download folder damages no installed file, and then the repair has to
    // report that it is done.
    if (f.view.Has("run")) {
      ASSERT_TRUE(flowtest::RunDownloads(*f.flows, f.view));
    } else {
      EXPECT_TRUE(f.view.Has(StatusEvent(u"修复完成")));
    }
    // No box may appear at all, neither an error nor a question.
    for (const std::string& event : f.view.Events()) EXPECT_EQ(event.find("box:"), std::string::npos) << event;
    EXPECT_EQ(f.dir.Read("resource/common/c.dat"), dat);
    EXPECT_EQ(f.dir.Read("resource/common/sub/x.dat"), x);
    // The flows are gone before the last snapshot, so nothing of theirs can still write while it
    // is taken.
    f.flows.reset();
    EXPECT_EQ(Snapshot(outside.path()), before);
  }
}

// An entry in a folder is placed in that folder of the branch, and the next
// run finds it there: nothing is fetched again.
TEST(StartGameTest, AnEntryInAFolderIsPlacedThereAndNotFetchedAgain) {
  localservers::ScratchDir www("tessaly-www");
  localservers::NginxOptions options;
  // The log is what later proves how often the file was requested.
  options.accessLog = true;
  localservers::NginxServer nginx(www.path(), options);
  ASSERT_TRUE(nginx.ok());
  const std::string x = "a file in a folder of its own";
  mkdir((www.path() + "/v2").c_str(), 0777);
  std::ofstream(www.path() + "/v2/x.dat", std::ios::binary) << x;
  // The entry's name says where the file goes and its path where it comes from. They differ here
  // on purpose: "sub/x.dat" is fetched from "v2/x.dat".
  const std::string reply = "result" + nginx.Url("/") + "," + Entry("sub/x.dat", x, 0, "v2/x.dat");
  GameFixture f(std::vector<std::pair<std::string, std::string>>{{"gv=1.0&sv=2.0", reply}, {"gv=2.0&sv=2.0", reply}});
  f.InstallClient(Client("installed"));
  f.Open();
  f.flows->OnBtnStart();
  ASSERT_TRUE(f.view.WaitFor("run", 20000));
  f.flows->WaitForFlows();
  ASSERT_TRUE(flowtest::RunDownloads(*f.flows, f.view));
  EXPECT_EQ(f.dir.Read("resource/common/sub/x.dat"), x);
  // The file must not land under the last part of its download path.
  EXPECT_FALSE(f.dir.Exists("resource/common/x.dat"));
  EXPECT_EQ(f.dir.Read("resource/common/GameVersion.cfg"), "2.0");
  ASSERT_FALSE(flowtest::WaitForRecord(f.record, 10000).empty());
  // Without this the second wait would find the first run's record and pass even if the client had
  // not started.
  fs::remove(f.record);

  // The next run: the client starts at once, with no download.
  f.flows.reset();
  f.view.Clear();
  f.Open();
  f.flows->OnBtnStart();
  f.flows->WaitForFlows();
  EXPECT_FALSE(flowtest::WaitForRecord(f.record, 10000).empty());
  EXPECT_FALSE(f.view.Has("run"));
  EXPECT_EQ(f.flows->filesQueued(), 0);
  const std::string log = nginx.AccessLog();
  // The first and the last match are at the same position only if the request does not occur
  // twice.
  EXPECT_EQ(log.find("GET //v2/x.dat"), log.rfind("GET //v2/x.dat")) << log;  // the first run's only
}
