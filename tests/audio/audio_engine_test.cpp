/*
 * Checks the comparison of library versions, first on made-up lists and then on the libraries
 * really loaded, and then how the engine starts with and without an audio output. The fixtures put
 * a driver name into SDL_AUDIODRIVER before the test body creates its engine, and put the old
 * state back after that engine is gone. With the driver missing, the start options decide whether
 * StartUp fails or succeeds with OutputAvailable false.
 */
#include "audio/audio_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vt::audio {
namespace {

struct VersionCase {
  const char* label;
  // Each entry is a name, the version required and the version loaded: {kCodec, 59, 58} gives "59
  // is required". A newer library is a mismatch just as an older one is.
  std::vector<LibraryVersion> versions;
  std::optional<QString> message;
};

class LibraryVersionTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(LibraryVersionTest, NamesTheFirstMismatch) {
  EXPECT_EQ(CheckLibraryVersions(GetParam().versions), GetParam().message);
}

const QString kCodec = QStringLiteral("libavcodec");
const QString kTouch = QStringLiteral("SoundTouch");
const QString kSwr = QStringLiteral("libswresample");

INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryVersionTest,
    ::testing::Values(
        VersionCase{"all_match", {{kCodec, 59, 59}, {kTouch, 2, 2}, {kSwr, 4, 4}}, std::nullopt},
        VersionCase{"older_codec", {{kCodec, 59, 58}, {kTouch, 2, 2}, {kSwr, 4, 4}},
                    QStringLiteral("An incorrect version of libavcodec was loaded (59 is required).")},
        VersionCase{"newer_tempo_library", {{kCodec, 59, 59}, {kTouch, 2, 3}, {kSwr, 4, 4}},
                    QStringLiteral("An incorrect version of SoundTouch was loaded (2 is required).")},
        VersionCase{"only_first_named", {{kCodec, 59, 59}, {kTouch, 2, 1}, {kSwr, 4, 5}},
                    QStringLiteral("An incorrect version of SoundTouch was loaded (2 is required).")}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

TEST(AudioEngineTest, LoadedLibrariesMatchTheBuild) {
  const auto versions = AudioEngine::CurrentLibraryVersions();
  // A list cut short could pass the next check with too little compared, so the count is settled
  // first.
  ASSERT_EQ(versions.size(), 3u);
  EXPECT_EQ(CheckLibraryVersions(versions), std::nullopt);
}

// Sets SDL's driver for one test; SDL reads the variable when the audio subsystem starts.
class WithAudioDriver : public ::testing::Test {
 protected:
  void UseDriver(const char* driver) {
    m_old = qgetenv("SDL_AUDIODRIVER");
    // Tells a variable that was unset from one set to an empty value, so that TearDown can remove
    // it again. Both reads must come before the qputenv, which changes the whole process and so
    // would reach later tests.
    m_had = qEnvironmentVariableIsSet("SDL_AUDIODRIVER");
    qputenv("SDL_AUDIODRIVER", driver);
  }
  void TearDown() override {
    if (m_had) {
      qputenv("SDL_AUDIODRIVER", m_old);
    } else {
      qunsetenv("SDL_AUDIODRIVER");
    }
  }
  QByteArray m_old;
  bool m_had = false;
};

class DummyOutput : public WithAudioDriver {
 protected:
  void SetUp() override { UseDriver("dummy"); }
};

TEST_F(DummyOutput, StartsAndFindsTheDecoders) {
  AudioEngine engine;
  const auto result = engine.StartUp();
  EXPECT_TRUE(result.Ok()) << result.Reason().toStdString();
  EXPECT_TRUE(engine.OutputAvailable());
  EXPECT_TRUE(engine.WmaSupported());
  engine.ShutDown();
  EXPECT_FALSE(engine.OutputAvailable());
  engine.ShutDown();  // twice is harmless
}

class NoOutputDevice : public WithAudioDriver {
 protected:
  void SetUp() override { UseDriver("no-such-driver"); }
};

TEST_F(NoOutputDevice, StopsAnInteractiveStartWithTheOutputMessage) {
  AudioEngine engine;
  const auto result = engine.StartUp({.OutputRequired = true});
  EXPECT_FALSE(result.Ok());
  EXPECT_TRUE(result.Reason().startsWith(u"Couldn't initialize digital output. Error code: ")) << result.Reason().toStdString();
  // The prefix alone has 48 characters, so at least three more must follow it as the error code.
  EXPECT_GT(result.Reason().size(), 50);
  EXPECT_FALSE(engine.OutputAvailable());
}

TEST_F(NoOutputDevice, LetsAWindowStartWithoutOutputAndKnowIt) {
  AudioEngine engine;
  // The same missing driver does not fail this start, as output is not required; only
  // OutputAvailable shows the lack.
  const auto result = engine.StartUp({.OutputRequired = false, .ProbeOutput = true});
  EXPECT_TRUE(result.Ok()) << result.Reason().toStdString();
  EXPECT_FALSE(engine.OutputAvailable());
}

TEST_F(NoOutputDevice, LetsABatchRunGoOnWithoutOutput) {
  AudioEngine engine;
  const auto result = engine.StartUp({.OutputRequired = false});
  EXPECT_TRUE(result.Ok()) << result.Reason().toStdString();
  EXPECT_FALSE(engine.OutputAvailable());
}

}  // namespace
}  // namespace vt::audio
