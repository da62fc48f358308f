// The cross-fade between two media graphs, over fake graphs.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "client/src/media/GraphMusicPlayer.h"
#include "client/src/media/VideoPlayer.h"
#include "tests/media/FakeVideoGraph.h"

namespace {

using testsupport::FakeGraph;
using testsupport::GraphLog;

// A fake graph that keeps its audio volume.
struct Track : FakeGraph {
  // The log and the volume list belong to the fixture, so they can be inspected after the player
  // has released the track.
  Track(GraphLog* log, std::vector<int32_t>* volume) : FakeGraph(log), volume_(volume) {}
  // Every volume is kept, so back() is the latest one set.
  int32_t SetVolume(int32_t v) override { return volume_->push_back(v), kVideoOk; }
  std::vector<int32_t>* volume_;
};

class GraphMusic : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = SetVideoBackendFactory([this](std::unique_ptr<VideoBackend>* graph) {
      // Each graph made adds one entry to both lists, so index n is the nth graph. The unique_ptr
      // elements keep the addresses given to a Track valid when the vectors grow.
      logs_.push_back(std::make_unique<GraphLog>());
      volumes_.push_back(std::make_unique<std::vector<int32_t>>());
      // Copied when the graph is made, so a later change affects only graphs made afterwards.
      logs_.back()->renderResult = renderResult_;
      *graph = std::make_unique<Track>(logs_.back().get(), volumes_.back().get());
      return kVideoOk;
    });
  }
  void TearDown() override { SetVideoBackendFactory(previous_); }
  VideoBackendFactory previous_;
  std::vector<std::unique_ptr<GraphLog>> logs_;
  std::vector<std::unique_ptr<std::vector<int32_t>>> volumes_;
  int32_t renderResult_ = kVideoOk;
};

TEST(GraphVolumeTest, HundredthsOfADecibel) {
  EXPECT_EQ(-10000, GraphVolume(0, 100));
  EXPECT_EQ(-10000, GraphVolume(255, 0));
  // The figures fit 2000 * log10(volume / 256 * master / 100) with the fraction dropped: 255/256
  // gives -3.4, so -3, and 128/256 gives -602. Silence has no logarithm and takes the floor of
  // -10000.
  EXPECT_EQ(-3, GraphVolume(255, 100));
  EXPECT_EQ(-602, GraphVolume(128, 100));
  EXPECT_EQ(-1204, GraphVolume(128, 50));
}

TEST_F(GraphMusic, CrossFadesTwoTracksAndReleasesTheOldOne) {
  GraphMusicPlayer music;
  music.Play("one.mp3", 255);
  ASSERT_TRUE(music.current());
  EXPECT_EQ(u"Data/Music/one.mp3", logs_[0]->rendered);
  EXPECT_EQ(1, logs_[0]->runs);
  EXPECT_EQ((std::vector<int64_t>{0}), logs_[0]->seeks);  // rewound, then run
  EXPECT_EQ(-3, volumes_[0]->back());
  EXPECT_TRUE(music.current()->IsLooping());

  VideoPlayer* one = music.current();
  music.Play("two.mp3", 0);
  EXPECT_EQ(one, music.old());
  EXPECT_EQ(-10000, volumes_[1]->back());
  // Each tick takes 4 from the old track: 255 - 63 * 4 = 3. The 64th tick reaches 0 and releases
  // it, while the new track rises by 4 a tick and stops at 255.
  for (int i = 0; i < 63; ++i) music.FadeTick();
  EXPECT_EQ(one, music.old());
  EXPECT_EQ(3, music.oldVolume());
  EXPECT_EQ(GraphVolume(3, 100), volumes_[0]->back());
  EXPECT_EQ(0, logs_[0]->stops);
  music.FadeTick();
  EXPECT_EQ(nullptr, music.old());
  EXPECT_EQ(1, logs_[0]->stops);
  EXPECT_EQ(255, music.currentVolume());
  music.SetMaster(50);
  EXPECT_EQ(GraphVolume(255, 50), volumes_[1]->back());
}

TEST_F(GraphMusic, ATrackThatCannotBeRenderedPlaysNothing) {
  GraphMusicPlayer music;
  music.Play("one.mp3", 255);
  renderResult_ = kVideoCannotRender;
  music.Play("missing.mp3", 255);
  EXPECT_EQ(nullptr, music.current());
  // The failed track leaves no current one, but the first still moved to old and can fade out.
  EXPECT_NE(nullptr, music.old());
  EXPECT_EQ(0, logs_[1]->runs);
  SetVideoBackendFactory(nullptr);  // the desktop's graphs: no such file
  // Play moves current to old. Current is already null, so old becomes null and the first track
  // goes.
  music.Play("three.mp3", 255);
  EXPECT_EQ(nullptr, music.current());
  EXPECT_EQ(nullptr, music.old());  // the first track was released
}

}  // namespace
