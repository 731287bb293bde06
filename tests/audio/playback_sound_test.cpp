// The SDL output played for real: into a private PulseAudio null sink recorded from its
// monitor, or, where that server cannot start, SDL's disk driver. Each test says which.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <chrono>
#include <thread>

#include "audio/playback.h"
#include "audio/stretch_parameters.h"
#include "tests/audio/audio_fixtures.h"
#include "tests/support/sound_test_route.h"

namespace vt::audio {
namespace {

using namespace std::chrono_literals;
using namespace vt::audio::testing;
using vt::test::SoundRoute;

class PlaybackSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QString why;
    m_route = vt::test::OpenTestSoundRoute(why);
    ASSERT_TRUE(m_route) << why.toStdString();
    ASSERT_TRUE(m_dir.isValid());
  }

  std::unique_ptr<Playback> Open(const QString& path) {
    auto opened = DecodingStream::Open(path);
    if (!opened.Ok()) return nullptr;
    auto created = Playback::Create(TempoStream::Create(std::move(opened).Value()), CreateSdlAudioOutput());
    EXPECT_TRUE(created.Ok()) << created.Reason().toStdString();
    return std::move(created).Value();
  }

  std::unique_ptr<SoundRoute> m_route;
  QTemporaryDir m_dir;
};

TEST_F(PlaybackSoundTest, AnOctaveUpRecordsAtTwiceTheFrequency) {
  const QString path = m_dir.filePath(QStringLiteral("a440.wav"));
  ASSERT_TRUE(WriteTestWav(path, 44100, 2, Sine(440, 3.0, 44100, 2)));
  auto player = Open(path);
  ASSERT_TRUE(player);
  Adjust(*player, [](StretchParameters& p) { p.PitchSemitones = 12; });
  ASSERT_TRUE(m_route->StartCapture());
  player->Play();
  std::this_thread::sleep_for(1500ms);
  player->Stop();
  m_route->StopCapture();
  const auto pcm = m_route->Captured();
  // The middle of what was heard: away from the start and the cut.
  std::uint64_t first = 0;
  while (first * 2 < pcm.size() && std::abs(pcm[first * 2]) < 1000) ++first;
  ASSERT_LT(first * 2 + 44100, pcm.size()) << "too little sound was recorded";
  EXPECT_NEAR(vt::test::ToneFrequency(pcm, 2, 44100, first + 4410, 22050), 880.0, 880.0 * 0.01);
}

}  // namespace
}  // namespace vt::audio
