// The message cache: bursts of item and money changes become one chat line
// per template and one for the money, printed after 17 quiet ticks or when
// another template comes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/src/data/DataServices.h"
#include "client/src/player/CacheMessage.h"
#include "client/src/windows/chat/ChatSystem.h"

namespace {

constexpr uint32_t kStone = 500, kHerb = 501, kUnknown = 999;

class Cache : public ::testing::Test {
 protected:
  void SetUp() override {
    GetDataServices().itemTemplateName = [](uint32_t id) -> const char* {
      return id == kStone ? "灵石" : id == kHerb ? "草药" : nullptr;
    };
    ChatSystem::ClearSystemLines();
    cache_ = CacheMessage::Create();
    ASSERT_NE(cache_, nullptr);
  }
  void TearDown() override {
    CacheMessage::Free(cache_);
    GetDataServices() = DataServices{};
    ChatSystem::ClearSystemLines();
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) cache_->Add(0, 12345, kHerb);  // a tick ignores its arguments
  }
  std::vector<std::string> Lines() {
    std::vector<std::string> out;
    for (const SystemLine& l : ChatSystem::SystemLines()) {
      EXPECT_EQ(l.kind, 1) << l.text;
      EXPECT_FALSE(l.force) << l.text;
      out.push_back(l.text);
    }
    return out;
  }
  CacheMessage* cache_ = nullptr;
};

TEST_F(Cache, StartsEmpty) {
  EXPECT_EQ(cache_->itemTemplateId, 0xFFFF);
  EXPECT_EQ(cache_->itemDelta, 0);
  EXPECT_EQ(cache_->moneyDelta, 0);
  EXPECT_EQ(cache_->idleTicks, 0);
  CacheMessage::Free(nullptr);
}

TEST_F(Cache, ThreeGainsWithinABurstPrintOneLineOnTheEighteenthQuietTick) {
  cache_->Add(2, 1, kStone);
  Ticks(16);
  cache_->Add(2, 1, kStone);
  Ticks(16);
  cache_->Add(2, 1, kStone);
  Ticks(17);
  EXPECT_TRUE(Lines().empty()) << "17 quiet ticks are not yet enough";
  Ticks(1);
  EXPECT_EQ(Lines(), std::vector<std::string>{"你得到3件灵石。"});
  EXPECT_EQ(cache_->itemTemplateId, 0xFFFF);
  EXPECT_EQ(cache_->idleTicks, 0);
  Ticks(40);
  EXPECT_EQ(Lines().size(), 1u) << "nothing pending prints nothing";
}

TEST_F(Cache, GainThenLossCancelsAndTheNextChangeCountsAfresh) {
  cache_->Add(2, 1, kStone);
  cache_->Add(2, -1, kStone);
  EXPECT_EQ(cache_->itemDelta, 0);
  Ticks(18);
  EXPECT_TRUE(Lines().empty());
  cache_->Add(2, -1, kHerb);
  cache_->Flush();
  EXPECT_EQ(Lines(), std::vector<std::string>{"你失去草药。"});
}

TEST_F(Cache, AnotherTemplateFlushesTheFirstAtOnce) {
  cache_->Add(2, 2, kStone);
  cache_->Add(2, -4, kHerb);
  EXPECT_EQ(Lines(), std::vector<std::string>{"你得到2件灵石。"});
  cache_->Flush();
  EXPECT_EQ(Lines(), (std::vector<std::string>{"你得到2件灵石。", "你失去4件草药。"}));
}

TEST_F(Cache, MoneyPrintsTheNetSum) {
  struct Case {
    std::vector<int32_t> changes;
    std::vector<std::string> lines;
  } cases[] = {{{100, -30}, {"你得到金钱70。"}},
               {{-50, 20}, {"你失去金钱30。"}},
               {{5, -5}, {}},
               {{1}, {"你得到金钱1。"}}};
  for (const Case& c : cases) {
    ChatSystem::ClearSystemLines();
    for (int32_t v : c.changes) cache_->Add(1, v, 0);
    Ticks(18);
    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(cache_->moneyDelta, 0);
  }
}

TEST_F(Cache, UnknownTemplateIsDroppedWithoutALine) {
  cache_->Add(2, 3, kUnknown);
  cache_->Add(1, 7, 0);
  cache_->Flush();
  EXPECT_EQ(Lines(), std::vector<std::string>{"你得到金钱7。"});
  EXPECT_EQ(cache_->itemDelta, 0);
  EXPECT_EQ(cache_->itemTemplateId, 0xFFFF);
}

TEST_F(Cache, OtherKindsDoNothing) {
  cache_->Add(2, 1, kStone);
  cache_->Add(3, 9, kHerb);
  cache_->Add(-1, 9, kHerb);
  EXPECT_EQ(cache_->itemTemplateId, kStone);
  EXPECT_EQ(cache_->itemDelta, 1);
  EXPECT_EQ(cache_->moneyDelta, 0);
}

TEST_F(Cache, NamesReachTheLineAsText) {
  GetDataServices().itemTemplateName = [](uint32_t) -> const char* { return "100%s%n"; };
  cache_->Add(2, 2, kStone);
  cache_->Flush();
  EXPECT_EQ(Lines(), std::vector<std::string>{"你得到2件100%s%n。"});
}

}  // namespace
