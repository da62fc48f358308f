// Download URLs, download servers and their name lookup.
#include <gtest/gtest.h>

#include "launcher/download/DownloadServer.h"
#include "launcher/download/DownloadTimings.h"
#include "platform/sock/socket.h"

namespace {

TEST(UrlTest, ParseDownloadUrl) {
  // Host and scheme come out in lower case while the path keeps its case. A missing port follows
  // the scheme, 80 for http and 21 for ftp; outer blanks are dropped, backslashes become slashes,
  // and a URL without a path is refused.
  struct Case {
    const char* url;
    bool ok;
    const char* host;
    const char* path;
    uint16_t port;
    const char* scheme;
  } cases[] = {
      {"Patch.Example.COM/Files/A.pak", true, "patch.example.com", "/Files/A.pak", 80, "http"},
      {"  http://Host:8080/x/Y.bin ", true, "host", "/x/Y.bin", 8080, "http"},
      {"ftp://files.example.com/pub/z.zip", true, "files.example.com", "/pub/z.zip", 21, "ftp"},
      {"FTP://h:2121/a", true, "h", "/a", 2121, "ftp"},
      {"http:\\\\h\\dir\\f.txt", true, "h", "/dir/f.txt", 80, "http"},
      {"https://h/secure", true, "h", "/secure", 80, "https"},
      {"http://host", false, "", "", 0, ""},
      {"", false, "", "", 0, ""},
  };
  for (const Case& c : cases) {
    std::string host = "?", path = "?", scheme;
    uint16_t port = 1;
    EXPECT_EQ(ParseDownloadUrl(c.url, &host, &path, &port, &scheme), c.ok) << c.url;
    if (!c.ok) continue;
    EXPECT_EQ(host, c.host) << c.url;
    EXPECT_EQ(path, c.path) << c.url;
    EXPECT_EQ(port, c.port) << c.url;
    EXPECT_EQ(scheme, c.scheme) << c.url;
  }
}

class ServerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Resolver and timings are shared by the whole process. One test's resolver holds a reference
    // to a local counter, which would dangle if it stayed set after that test.
    plat::sock::SetResolver(nullptr);
    Timings() = DownloadTimings{};
  }
};

TEST_F(ServerTest, ANumericHostIsItsOwnAddress) {
  CDownloadServer server("http://10.1.2.3:8080/patch/");
  // The port stays part of the host, and so of the address text; the path loses its slashes at
  // both ends. SplitAddressText takes the port off again and falls back to 80.
  EXPECT_EQ(server.host(), "10.1.2.3:8080");
  EXPECT_EQ(server.path(), "patch");
  ASSERT_TRUE(server.Resolve());
  EXPECT_EQ(server.addresses(), std::vector<std::string>{"10.1.2.3:8080"});
  std::string host;
  uint16_t port = 0;
  SplitAddressText(server.addresses()[0], &host, &port);
  EXPECT_EQ(host, "10.1.2.3");
  EXPECT_EQ(port, 8080);
  SplitAddressText("10.0.0.9", &host, &port);
  EXPECT_EQ(port, 80);
}

TEST_F(ServerTest, ANameComesFirstThenItsAddresses) {
  // Answers lookups without a network. Addresses are numbers with the first part in the top byte,
  // so 0x0A000001 is 10.0.0.1.
  plat::sock::SetResolver([](const std::string& host, std::vector<uint32_t>* out) {
    if (host != "mirror.example.com") return plat::sock::kNotFound;
    out->push_back(0x0A000001);
    out->push_back(0x0A000002);
    return plat::sock::kResolved;
  });
  CDownloadServer server("http://mirror.example.com/files");
  ASSERT_TRUE(server.Resolve());
  EXPECT_EQ(server.addresses(), (std::vector<std::string>{"mirror.example.com", "10.0.0.1", "10.0.0.2"}));
  CDownloadServer unknown("http://other.example.com/files");
  EXPECT_FALSE(unknown.Resolve());
  CDownloadServer withPort("http://mirror.example.com:81/files");
  EXPECT_FALSE(withPort.Resolve());
}

TEST_F(ServerTest, ALookupThatKeepsSayingTryAgainIsMadeFiftyTimes) {
  int lookups = 0;
  plat::sock::SetResolver([&lookups](const std::string&, std::vector<uint32_t>*) {
    ++lookups;
    return plat::sock::kTryAgain;
  });
  CDownloadServer server("http://busy.example.com/x");
  EXPECT_FALSE(server.Resolve());
  // Resolve gives up after 50 answers of kTryAgain and reports failure, so a busy lookup cannot
  // hold it for ever.
  EXPECT_EQ(lookups, 50);
}

TEST_F(ServerTest, TheSetKeepsItsCurrentFileShort) {
  DownloadServerSet set;
  set.SetCurrentFile(std::string(400, 'f'));
  EXPECT_EQ(set.currentFile.size(), 259u);
}

}  // namespace
