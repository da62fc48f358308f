// The start-up: update-server addresses, the redirect, the launcher's and the
// server list's versions and the self update, against the fake update server
// and nginx.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "launcher/app/FileUtil.h"
#include "launcher/app/HttpQuery.h"
#include "launcher/app/LauncherFlows.h"
#include "launcher/app/ServerList.h"
#include "launcher/app/SignatureCheck.h"
#include "platform/sys/clock.h"
#include "tests/launcher_flows/FlowsSupport.h"
#include "tests/support/FakeUpdateServer.h"
#include "tests/support/TempDir.h"
#include "tools/formats/patch/PatchWriter.h"
#include "tools/localservers/LocalServers.h"
#include "tests/support/BuiltProgram.h"

namespace {

using flowtest::RecordingView;
using flowtest::StatusEvent;

// The CRC travels as signed decimal text, so a value with the top bit set turns negative:
// 0xCBF43926 becomes -873187034.
std::string CrcText(const std::string& bytes) {
  return std::to_string(static_cast<int32_t>(Crc32(bytes.data(), bytes.size())));
}

std::string Hex(const unsigned char* data, size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    // The high half comes first, so the byte 0x7a gives "7a", the order HexToBytes reads.
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

// A fresh Ed25519 key pair: the public key and a signer, in hex.
struct SigningKey {
  // The initializer sets key to null before this body runs, and EVP_PKEY_keygen allocates a new
  // key because it finds null there. The object owns that key until the destructor frees it.
  SigningKey() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(ctx);
    EVP_PKEY_keygen(ctx, &key);
    EVP_PKEY_CTX_free(ctx);
    unsigned char pub[32];
    // len goes in as the room in the buffer and comes back as the number of bytes written. Sign
    // uses its own len in the same way.
    size_t len = sizeof pub;
    EVP_PKEY_get_raw_public_key(key, pub, &len);
    publicHex = Hex(pub, len);
  }
  ~SigningKey() { EVP_PKEY_free(key); }
  std::string Sign(const std::string& data) const {
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    unsigned char sig[64];
    size_t len = sizeof sig;
    // Ed25519 does its own hashing, so the digest argument must be null, and the data has to be
    // signed by one EVP_DigestSign call instead of in pieces.
    EVP_DigestSignInit(md, nullptr, nullptr, nullptr, key);
    EVP_DigestSign(md, sig, &len, reinterpret_cast<const unsigned char*>(data.data()), data.size());
    EVP_MD_CTX_free(md);
    return Hex(sig, len);
  }
  EVP_PKEY* key = nullptr;
  std::string publicHex;
};

// Escapes text for use inside a JSON string: a"b becomes a\"b. Control characters pass through
// unchanged, so the text must not hold any; the addresses used here do not.
std::string Json(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '"' || ch == '\\') out += '\\';
    out += ch;
  }
  return out;
}

// A launcher folder whose "Servers.cfg" names the fake update server and
// nginx; the running launcher is "Launcher.exe" of that folder.
struct StartupFixture {
  StartupFixture(const std::string& updateConfig, LauncherSettings settings = {}) {
    // Both servers have to run before the list is composed, because its text contains their
    // addresses.
    update = std::make_unique<testsupport::FakeUpdateServer>(FAKE_UPDATE_SERVER_SCRIPT, updateConfig);
    nginx = std::make_unique<localservers::NginxServer>(www.path());
    servers = "[Main]\r\nUpdateServerUrl=" + update->Url("update") + "\r\nDownLoadServerUrl=" + nginx->Url("") +
              "\r\nHomePage=http://home/\r\n"
              "[Root]\r\nCount=1\r\nRoot0=电信\r\n[Parent]\r\nCount=1\r\nParent0=一区\r\nRoot0=0\r\n"
              "[Common]\r\nVersion=1\r\nBranchCount=0\r\n"
              "[天瑞]\r\nparent=0\r\nVersion=2\r\n";
    dir.Write("Servers.cfg", servers);
    // Plain text is enough while nothing starts it, as only its bytes and CRC count. Tests that
    // expect a restart put a runnable script here or download one.
    dir.Write("Launcher.exe", "the running launcher");
    // Redirect addresses still at their default mean that the test did not choose any. A test that
    // sets its own redirectServer1 keeps both values.
    if (settings.redirectServer1 == LauncherSettings{}.redirectServer1) {
      // No outside address in tests: a redirect server that has nothing to say.
      settings.redirectServer1 = settings.redirectServer2 = update->Url("update", "");
    }
    flows = std::make_unique<CLauncherFlows>(&view, settings);
    // Without this the program CRC would not be taken from the folder's Launcher.exe, which the
    // tests compare and replace.
    flows->urls().SetProgramPath(dir.path() + "/Launcher.exe");
  }
  // Puts a file into the folder nginx serves, replacing one of the same name. Binary mode matters,
  // since sizes, CRCs and signatures are checked on the exact bytes.
  void Serve(const std::string& rel, const std::string& bytes) const {
    FILE* f = fopen((www.path() + "/" + rel).c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  std::string Path(const std::string& rel) const { return dir.path() + "/" + rel; }

  // The order of the members matters. www exists before the constructor starts nginx on it, and on
  // destruction flows goes first, then the view, the folder and the servers.
  localservers::ScratchDir www{"tessaly-www"};
  std::unique_ptr<testsupport::FakeUpdateServer> update;
  std::unique_ptr<localservers::NginxServer> nginx;
  testsupport::TempDir dir;
  // The list as written to the folder, kept so that tests can serve an extended copy or check that
  // the file was left alone.
  std::string servers;
  RecordingView view;
  std::unique_ptr<CLauncherFlows> flows;
};

TEST(UpdateServerUrlsTest, LoadsAddressesInOrderAndAsksWithTheCrcValues) {
  testsupport::FakeUpdateServer server(FAKE_UPDATE_SERVER_SCRIPT,
                                       R"({"servers": [{"name": "a", "pv": "0", "lv": "1"}, {"name": "b", "reply": "0", "delay_ms": 1000}]})");
  ASSERT_TRUE(server.ready());
  testsupport::TempDir dir;
  // The lower-case section and key must be found too. Entry 1 has an empty update address and
  // entry 2 only a download address, so gaps are skipped in each list separately and do not end
  // the count.
  const std::string text = "[main]\r\nupdateserverurl=" + server.Url("a") + "\r\nDownLoadServerUrl=http://dl/\r\n" +
                           "[OtherUpdateURL]\r\nCount=3\r\nUpdateServerURL0=" + server.Url("b") +
                           "\r\nDownLoadServerURL0=http://dl0/\r\nUpdateServerURL1=\r\nDownLoadServerURL2=http://dl2/\r\n";
  dir.Write("Servers.cfg", text);
  dir.Write("self.bin", "123456789");
  CUpdateServerUrls urls;
  urls.SetProgramPath(dir.path() + "/self.bin");
  ASSERT_TRUE(urls.Load("Servers.cfg"));
  // 0xCBF43926 is the standard CRC-32 check value for the text "123456789", so this tests the
  // algorithm without relying on Crc32 itself.
  EXPECT_EQ(urls.programCrc, static_cast<int32_t>(0xCBF43926u));
  EXPECT_EQ(urls.listCrc, static_cast<int32_t>(Crc32(text.data(), text.size())));
  std::vector<std::string> update, download;
  for (int i = 0; i < urls.updateUrls.Count(); ++i) update.push_back(*urls.updateUrls.At(i));
  for (int i = 0; i < urls.downloadUrls.Count(); ++i) download.push_back(*urls.downloadUrls.At(i));
  // The numbered addresses come before the one in [main], although [main] stands first in the
  // file.
  EXPECT_EQ(update, (std::vector<std::string>{server.Url("b"), server.Url("a")}));
  EXPECT_EQ(download, (std::vector<std::string>{"http://dl0/", "http://dl2/", "http://dl/"}));
  // Both servers are asked at once; a answers first and its reply wins.
  EXPECT_EQ(urls.IsGameUpdate(), std::optional<std::string>("0"));
  // This is the check that tells the two servers apart: a says 1 and b says 0, while for the
  // program version both say 0.
  EXPECT_EQ(urls.IsListUpdate(), std::optional<std::string>("1"));
  const std::string asked = server.Requests("a");
  EXPECT_NE(asked.find("/cmp.php?pv=" + std::to_string(static_cast<int32_t>(0xCBF43926u))), std::string::npos) << asked;
  EXPECT_NE(asked.find("/cmp.php?lv=" + std::to_string(urls.listCrc)), std::string::npos) << asked;
  EXPECT_FALSE(urls.Load("missing.cfg"));
}

TEST(ReplyNumberTest, ReadsTheLeadingDecimalNumber) {
  struct Case {
    const char* reply;
    int32_t value;
  };
  // Leading white space is skipped and reading stops at the first character that is no digit, so
  // "-123,45" gives -123. Text without a number gives 0, the same as the reply for "nothing new",
  // and a number too large for 32 bits gives -1.
  for (const Case& c : {Case{"0", 0}, Case{"1", 1}, Case{"-123,45", -123}, Case{"abc", 0}, Case{"", 0},
                        Case{"\r\n7", 7}, Case{"99999999999", -1}}) {
    EXPECT_EQ(ReplyNumber(c.reply), c.value) << c.reply;
  }
  // Sizes are cut down to whole units, so the 5 bytes above 35 MB vanish. Below 1024 the plain
  // byte count is shown.
  EXPECT_EQ(SizeText(35 * 1048576 + 5), "35M");
  EXPECT_EQ(SizeText(512 * 1024), "512K");
  EXPECT_EQ(SizeText(1023), "1023B");
}

TEST(StartupTest, UpdateUrlFileAppliesToOneRunWhenItNamesAnotherServer) {
  struct Case {
    const char* word;  // "%s" is the current UpdateServerUrl
    bool applied;
  };
  // 275 characters in all. The string must outlive the loop, because its Case holds just the
  // pointer from c_str().
  const std::string tooLong = "http://" + std::string(260, 'x') + "/cmp.php";  // does not fit the field
  // Three words are ignored: the server already in use, an address that does not end in cmp.php,
  // and one that is too long. The fourth differs from the current server and is taken.
  for (const Case& c : {Case{"%s", false}, Case{"http://other/gm01/index.php", false}, Case{tooLong.c_str(), false},
                        Case{"http://other:81/gm01/cmp.php", true}}) {
    StartupFixture f(R"({"servers": [{"name": "update"}]})");
    ASSERT_TRUE(f.update->ready());
    std::string word = c.word;
    if (word == "%s") word = f.update->Url("update");
    f.dir.Write("UpdateUrl.upd", word);
    f.dir.Write("old123.upd", "moved aside earlier");
    f.dir.Write("_ClientStarter.upd.bak", "the launcher before the last update");
    // The order counts. The current address must be loaded before the file can be compared with
    // it, and the file must be read before _DelAllBak deletes it.
    ASSERT_TRUE(f.flows->LoadServersCfg());
    f.flows->CheckUpdateUrlFile();
    f.flows->_DelAllBak();
    CUpdateServerUrls& urls = f.flows->urls();
    if (c.applied) {
      EXPECT_EQ(urls.UpdateServerUrl, word);
      EXPECT_EQ(urls.DownLoadServerUrl, "http://other:81/gm01");
      ASSERT_EQ(urls.updateUrls.Count(), 1);
      EXPECT_EQ(*urls.updateUrls.At(0), word);
      ASSERT_EQ(urls.downloadUrls.Count(), 1);
      EXPECT_EQ(*urls.downloadUrls.At(0), "http://other:81/gm01");
    } else {
      EXPECT_EQ(urls.UpdateServerUrl, f.update->Url("update")) << c.word;
    }
    // Every "*.upd" goes: the redirect file too, so it applies to one run.
    EXPECT_FALSE(f.dir.Exists("UpdateUrl.upd"));
    EXPECT_FALSE(f.dir.Exists("old123.upd"));
    // The ".bak" ending is dropped after the "*.upd" files have been deleted, or this copy would
    // go with them. It therefore survives this start and is deleted by the next one.
    EXPECT_EQ(f.dir.Read("_ClientStarter.upd"), "the launcher before the last update");
  }
}

TEST(StartupTest, RedirectReplyNamingAnotherServerRestartsTheLauncher) {
  for (const bool same : {false, true}) {
    testsupport::FakeUpdateServer redirect(FAKE_UPDATE_SERVER_SCRIPT,
                                           R"({"servers": [{"name": "silent", "status": 404}]})");
    ASSERT_TRUE(redirect.ready());
    StartupFixture f(R"({"servers": [{"name": "update", "pv": "0", "lv": "0"}]})");
    // When the reply names the server already in use nothing may happen, otherwise the launcher
    // would restart again at each start.
    const std::string target = same ? f.update->Url("update") : "http://new.example/gm01/cmp.php";
    // The fake answers a fixed text: write the config again with the target.
    testsupport::FakeUpdateServer r2(FAKE_UPDATE_SERVER_SCRIPT,
                                     R"({"servers": [{"name": "r", "redirect": "gm01)" + Json(target) + R"("}]})");
    ASSERT_TRUE(r2.ready());
    LauncherSettings settings;
    settings.redirectServer1 = redirect.Url("silent", "");  // no reply at all: the second is asked
    settings.redirectServer2 = r2.Url("r", "");
    // The fixture built its flows before the redirect servers were known to it, so they are
    // replaced by flows with the new settings. The view stays the same and keeps recording.
    f.flows = std::make_unique<CLauncherFlows>(&f.view, settings);
    // The plain text in Launcher.exe cannot run, so a recording script takes its place before the
    // restart.
    flowtest::WriteRecorder(f.Path("Launcher.exe"), f.Path("restarted.txt"));
    ASSERT_TRUE(f.flows->LoadServersCfg());
    // Called directly instead of through StartStartup, so the check has finished when the call
    // returns.
    f.flows->_ThreadProc_CheckUpdateServer();
    EXPECT_EQ(r2.Requests("r"), "/gm01/cmp.php\n");
    if (same) {
      EXPECT_FALSE(f.dir.Exists("UpdateUrl.upd"));
      EXPECT_FALSE(f.view.Has("close"));
    } else {
      EXPECT_EQ(f.dir.Read("UpdateUrl.upd"), target);  // no line ending
      const std::vector<std::string> record = flowtest::WaitForRecord(f.Path("restarted.txt"), 10000);
      ASSERT_EQ(record.size(), 3u);
      EXPECT_EQ(record[0], "./Launcher.exe");
      EXPECT_EQ(record[1], "0");
      EXPECT_TRUE(f.view.Has("close"));
    }
  }
}

TEST(StartupTest, CurrentLauncherAndListFinishTheStartUpReady) {
  // "0" for both questions means that neither the program nor the list has a newer version.
  StartupFixture f(R"({"servers": [{"name": "update", "pv": "0", "lv": "0"}]})");
  ASSERT_TRUE(f.update->ready());
  f.flows->Update_TheAppStart();
  EXPECT_EQ(f.flows->startupState(), kStartupReady);
  EXPECT_TRUE(f.view.Has("tree:0"));
  // "run" is the request to start a download; with nothing new it must not appear.
  EXPECT_FALSE(f.view.Has("run"));
  ASSERT_NE(f.flows->serverList(), nullptr);
  EXPECT_EQ(f.flows->serverList()->AreaCount(), 1);
  const std::vector<std::string> events = f.view.Events();
  // A fatal check, because the lines below index into the list.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0], "enable:0");
  EXPECT_EQ(events[1], StatusEvent(u"读取配置文件..."));
  EXPECT_TRUE(f.view.Has(StatusEvent(u"验证程序版本...")));
  EXPECT_TRUE(f.view.Has(StatusEvent(u"验证列表版本...")));
}

TEST(StartupTest, UnreadableServerListClosesTheLauncher) {
  StartupFixture f(R"({"servers": [{"name": "update"}]})");
  // The fixture always writes the list, so it has to be deleted afterwards.
  unlink(f.Path("Servers.cfg").c_str());
  f.flows->Update_TheAppStart();
  EXPECT_TRUE(f.view.Has(flowtest::BoxEvent(u"错误", u"读取更新配置文件失败!")));
  EXPECT_TRUE(f.view.Has("close"));
  EXPECT_EQ(f.flows->serverList(), nullptr);
}

TEST(StartupTest, SilentUpdateServerOffersRetryAndCancelClosesTheLauncher) {
  StartupFixture f(R"({"servers": [{"name": "update", "status": 500}]})");
  // One retry and then cancel, which gives the two boxes counted below.
  f.view.AnswerRetry({true, false});
  f.flows->Update_TheAppStart();
  EXPECT_EQ(f.view.Count(flowtest::BoxEvent(u"错误", u"连接更新服务器失败!")), 2);
  EXPECT_TRUE(f.view.Has("close"));
  EXPECT_FALSE(f.view.Has("run"));
  // The state never reaches ready, since the start-up was given up half-way.
  EXPECT_EQ(f.flows->startupState(), kStartupRunning);
  // Two rounds of six tries, each try asking twice before it gives up.
  const std::string asked = f.update->Requests("update");
  int pv = 0;
  // The step past each match is needed, or find would return the same position for ever.
  for (size_t at = 0; (at = asked.find("pv=", at)) != std::string::npos; ++at) ++pv;
  EXPECT_EQ(pv, 24);
}

TEST(StartupTest, NewServerListIsFetchedPlacedAndReadAgain) {
  StartupFixture f(R"({"servers": [{"name": "update", "pv": "0", "lv": "1"}]})");
  ASSERT_TRUE(f.update->ready() && f.nginx->ok());
  // The new list keeps the old sections, server addresses included, and adds one area, so the area
  // count shows which list is in memory.
  const std::string fresh = f.servers + "[万梁]\r\nparent=0\r\nVersion=3\r\n";
  f.Serve("Servers.cfg", fresh);
  f.flows->Update_TheAppStart();
  // Update_TheAppStart only queues the file and asks the view to run. The download itself happens
  // in RunDownloads, which is pointless without this request.
  ASSERT_TRUE(f.view.Has("run"));
  EXPECT_TRUE(f.view.Has(StatusEvent(u"下载更新文件...")));
  EXPECT_EQ(f.flows->taskKind(), kTaskSelfUpdate);
  // A new list can be read again in place; a restart is needed only when the program itself is
  // replaced.
  EXPECT_FALSE(f.flows->restartNeeded());
  ASSERT_TRUE(flowtest::RunDownloads(*f.flows, f.view));
  EXPECT_EQ(f.dir.Read("Servers.cfg"), fresh);
  EXPECT_EQ(f.flows->serverList()->AreaCount(), 2);  // read again
  EXPECT_TRUE(f.view.Has("tree:1"));
  EXPECT_EQ(f.flows->startupState(), kStartupListReloaded);
  EXPECT_EQ(f.dir.Read("Launcher.exe"), "the running launcher");
}

TEST(StartupTest, APageServedAsTheServerListLeavesTheListInUse) {
  StartupFixture f(R"({"servers": [{"name": "update", "pv": "0", "lv": "1"}]})");
  ASSERT_TRUE(f.update->ready() && f.nginx->ok());
  // nginx delivers this page as an ordinary file, so the transfer itself succeeds. Only a look at
  // the content can tell that it is no server list.
  f.Serve("Servers.cfg", "<html><body><h1>502 Bad Gateway</h1></body></html>\r\n");
  f.flows->Update_TheAppStart();
  ASSERT_TRUE(f.view.Has("run"));
  EXPECT_FALSE(flowtest::RunDownloads(*f.flows, f.view));
  EXPECT_EQ(f.dir.Read("Servers.cfg"), f.servers);
  EXPECT_TRUE(f.view.Has(StatusEvent(u"更新失败,请重试！")));
  // The next start reads the list as before.
  RecordingView view;
  // Fresh flows on the same folder play the part of the next start, with nothing left over in
  // memory from the failed run.
  CLauncherFlows again(&view, LauncherSettings{});
  EXPECT_TRUE(again.LoadServersCfg());
  again.CreateServerList();
  EXPECT_EQ(again.serverList()->AreaCount(), 1);
  EXPECT_EQ(again.urls().UpdateServerUrl, f.update->Url("update"));
}

// The new launcher: a program that records its own start.
std::string NewLauncher(const std::string& record) {
  // The script writes its name, argument count and folder to a ".part" file and renames it when
  // complete, so a waiting test never reads half a record. The path stands in single quotes and
  // must not contain one itself.
  return "#!/bin/sh\n{ printf '%s\\n' \"$0\" \"$#\"; pwd; } > '" + record + ".part'\nmv '" + record + ".part' '" +
         record + "'\n";
}

TEST(SelfUpdateTest, NewLauncherIsFetchedCheckedPutInPlaceAndRestarted) {
  struct Case {
    const char* what;
    bool sizeMatches;
    bool crcMatches;
    const char* signature;  // null: no public key set; "good", "bad", "none"
    bool placed;
  };
  // Without a public key, size and CRC decide alone. Once a key is set a valid signature is
  // required as well, so a missing one refuses the program just like a wrong one.
  for (const Case& c : {Case{"size and crc, no key", true, true, nullptr, true},
                        Case{"wrong crc", true, false, nullptr, false},
                        Case{"wrong size", false, true, nullptr, false},
                        Case{"good signature", true, true, "good", true},
                        Case{"bad signature", true, true, "bad", false},
                        Case{"no signature served", true, true, "none", false}}) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir scratch;  // the record lies outside the launcher folder's own TempDir
    const std::string record = scratch.path() + "/restarted.txt";
    const std::string program = NewLauncher(record);
    // The served program is the same in each case; just the announced CRC or size is wrong, the
    // size by a single byte.
    const std::string crc = c.crcMatches ? CrcText(program) : CrcText(program + "x");
    const size_t size = program.size() + (c.sizeMatches ? 0 : 1);
    // otherKey makes a well-formed signature that belongs to the wrong key, so the "bad" case gets
    // past the format checks and must fail in the verification itself.
    SigningKey key, otherKey;
    LauncherSettings settings;
    if (c.signature) settings.launcherPublicKey = key.publicHex;
    // The reply for a new program is "crc,size", with the CRC as signed decimal text. "lv" is 1
    // too, so the list is queued in the same run.
    StartupFixture f(R"({"servers": [{"name": "update", "pv": ")" + crc + "," + std::to_string(size) +
                         R"(", "lv": "1"}]})",
                     settings);
    ASSERT_TRUE(f.update->ready() && f.nginx->ok());
    ASSERT_TRUE(WritePatchFile(f.www.path() + "/Corvane.exe.patch", program));
    f.Serve("Servers.cfg", f.servers);
    if (c.signature && std::string(c.signature) == "good") f.Serve("Corvane.exe.sig", key.Sign(program));
    if (c.signature && std::string(c.signature) == "bad") f.Serve("Corvane.exe.sig", otherKey.Sign(program));
    f.flows->Update_TheAppStart();
    ASSERT_TRUE(f.view.Has("run"));
    EXPECT_TRUE(f.flows->restartNeeded());
    EXPECT_EQ(f.flows->filesQueued(), 2);  // the program and the list, in one run
    const bool ran = flowtest::RunDownloads(*f.flows, f.view);
    // One file that cannot be placed makes the whole run fail, even though the list served beside
    // it is good.
    EXPECT_EQ(ran, c.placed);
    if (c.placed) {
      EXPECT_EQ(f.dir.Read("Launcher.exe"), program);
      struct stat st {};
      ASSERT_EQ(stat(f.Path("Launcher.exe").c_str(), &st), 0);
      // A downloaded file does not get the run bit by itself, and without it the restart would
      // fail.
      EXPECT_TRUE(st.st_mode & S_IXUSR);
      EXPECT_EQ(f.dir.Read("Launcher.old"), "the running launcher");  // kept for a roll-back
      // The second copy of the old program. _DelAllBak renames it to "_ClientStarter.upd" at the
      // next start and deletes it at the one after.
      EXPECT_EQ(f.dir.Read("_ClientStarter.upd.bak"), "the running launcher");
      const std::vector<std::string> started = flowtest::WaitForRecord(record, 10000);
      ASSERT_EQ(started.size(), 3u);
      EXPECT_EQ(started[0], "./Launcher.exe");
      EXPECT_EQ(started[1], "0");
      EXPECT_EQ(started[2], f.dir.path());
    } else {
      EXPECT_EQ(f.dir.Read("Launcher.exe"), "the running launcher");
      // The old program is moved aside only after the new one has passed its checks, so a refusal
      // leaves no trace in the folder.
      EXPECT_FALSE(f.dir.Exists("Launcher.old"));
      // A file that cannot be put in place ends the run without a retry box.
      EXPECT_FALSE(f.view.Has(flowtest::BoxEvent(u"错误", u"下载更新失败!请重新尝试！")));
      EXPECT_TRUE(f.view.Has("enable:1"));
      EXPECT_TRUE(flowtest::WaitForRecord(record, 200).empty());
    }
  }
}

}  // namespace

namespace {

TEST(StartupTest, ClosingTheWindowStopsTheStartUpThreadAtItsNextStep) {
  StartupFixture f(R"({"servers": [{"name": "update", "mode": "silent"}]})");
  ASSERT_TRUE(f.update->ready());
  // The limits apply to the whole process, not to one flows object. They are shortened before the
  // thread starts and set to long values again below, so that later tests do not inherit them.
  SetHttpTimeouts(200, 400);
  f.flows->StartStartup();
  // Waiting for this status makes sure the thread has reached the version check; otherwise Stop
  // could come before there is any query to interrupt.
  ASSERT_TRUE(f.view.WaitFor(StatusEvent(u"验证程序版本..."), 10000));
  const uint32_t start = plat::TimeGetTime();
  f.flows->Stop();  // joins: the thread ends by itself within one query's time limit
  // The bound separates stopping after one query from sitting out the retries: six tries of two
  // questions at 400 each would take about 4800. The unsigned difference stays right even if the
  // clock wraps.
  EXPECT_LT(plat::TimeGetTime() - start, 3000u);
  SetHttpTimeouts(10000, 30000);
  // A query that ends because the window closes is no connection failure, so neither the retry box
  // nor a download may follow, and the state stays at running.
  EXPECT_FALSE(f.view.Has(flowtest::BoxEvent(u"错误", u"连接更新服务器失败!")));
  EXPECT_FALSE(f.view.Has("run"));
  EXPECT_EQ(f.flows->startupState(), kStartupRunning);
}

}  // namespace
