#include "platform/sys/proxy.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Saves and restores the proxy variables around each test.
class ProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 2; ++i) {
      if (const char* v = std::getenv(kNames[i])) saved_[i] = v, had_[i] = true;
      unsetenv(kNames[i]);
    }
  }
  void TearDown() override {
    for (int i = 0; i < 2; ++i) {
      if (had_[i]) setenv(kNames[i], saved_[i].c_str(), 1);
      else unsetenv(kNames[i]);
    }
  }
  static constexpr const char* kNames[2] = {"all_proxy", "ALL_PROXY"};
  std::string saved_[2];
  bool had_[2] = {false, false};
};

TEST_F(ProxyTest, NoSettingWithoutTheVariables) {
  std::string server = "untouched";
  uint32_t enable = 7;
  EXPECT_FALSE(plat::sys::ReadProxySetting(&server, &enable));
  setenv("all_proxy", "", 1);
  EXPECT_FALSE(plat::sys::ReadProxySetting(&server, &enable));
  EXPECT_EQ(server, "untouched");
  EXPECT_EQ(enable, 7u);
}

TEST_F(ProxyTest, ParsesTheVariable) {
  struct Case {
    const char* value;
    const char* server;  // null: no setting
  };
  const Case cases[] = {
      {"socks5://127.0.0.1:1080", "socks=127.0.0.1:1080"},
      {"socks5h://proxy.lan:1080/", "socks=proxy.lan:1080"},
      {"socks4://h:1", "socks=h:1"},
      {"SOCKS://h:2", "socks=h:2"},
      {"http://user:secret@proxy:3128/", "http=proxy:3128"},
      {"https://a:b@c@proxy:443", "https=proxy:443"},
      {"proxy.example:8080", "proxy.example:8080"},
      {"  http://proxy:80  ", "http=proxy:80"},
      {"http://", nullptr},
      {"http://user@/", nullptr},
  };
  for (const Case& c : cases) {
    setenv("all_proxy", c.value, 1);
    std::string server;
    uint32_t enable = 0;
    bool ok = plat::sys::ReadProxySetting(&server, &enable);
    if (!c.server) {
      EXPECT_FALSE(ok) << c.value;
      continue;
    }
    ASSERT_TRUE(ok) << c.value;
    EXPECT_EQ(server, c.server) << c.value;
    EXPECT_EQ(enable, 1u) << c.value;
  }
}

TEST_F(ProxyTest, LowerCaseNameFirstThenUpperCase) {
  std::string server;
  uint32_t enable = 0;
  setenv("ALL_PROXY", "socks5://upper:1", 1);
  ASSERT_TRUE(plat::sys::ReadProxySetting(&server, &enable));
  EXPECT_EQ(server, "socks=upper:1");
  setenv("all_proxy", "socks5://lower:2", 1);
  ASSERT_TRUE(plat::sys::ReadProxySetting(&server, &enable));
  EXPECT_EQ(server, "socks=lower:2");
}

}  // namespace
