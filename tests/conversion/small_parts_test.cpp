// The scaling step, the playlist file and the encoder lookup.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "conversion/encoder_lookup.h"
#include "conversion/normalize_dsp.h"
#include "conversion/playlist.h"
#include "core/file_name_bytes.h"
#include "tests/support/test_label.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt::conversion {
namespace {

TEST(NormalizeDSP, ScalesToFullLevelWithoutWrappingAround) {
  std::array<std::int16_t, 6> s{16384, -16384, 1, -1, 0, 16383};
  NormalizeDSP(s.data(), s.size(), 16384);
  EXPECT_EQ(s, (std::array<std::int16_t, 6>{32767, -32767, 1, -1, 0, 32765}));

  // A sample above the measured peak is held at the 16-bit limits instead of wrapping.
  std::array<std::int16_t, 2> loud{32000, -32768};
  NormalizeDSP(loud.data(), loud.size(), 1000);
  EXPECT_EQ(loud, (std::array<std::int16_t, 2>{32767, -32768}));
}

TEST(NormalizeDSP, FullLevelAndSilenceLeaveTheSamplesUnchanged) {
  std::array<std::int16_t, 4> s{32767, -32768, 5, -7};
  const auto before = s;
  NormalizeDSP(s.data(), s.size(), 32767);
  EXPECT_EQ(s, before);
  NormalizeDSP(s.data(), s.size(), 0);
  EXPECT_EQ(s, before);
}

// Every sample of -peak..peak against exact integer arithmetic; for these peaks a factor
// 32767 / peak computed first leaves the peak itself one short of full level.
class NormalizeDSPExact : public testing::TestWithParam<int> {};

TEST_P(NormalizeDSPExact, MatchesIntegerArithmeticAndReachesFullLevel) {
  const int peak = GetParam();
  std::vector<std::int16_t> s;
  for (int v = -peak; v <= peak; ++v) s.push_back(static_cast<std::int16_t>(v));
  NormalizeDSP(s.data(), s.size(), peak);
  for (int v = -peak; v <= peak; ++v)
    ASSERT_EQ(s[static_cast<std::size_t>(v + peak)], static_cast<std::int64_t>(v) * 32767 / peak)
        << "sample " << v;
  EXPECT_EQ(s.back(), 32767);
  EXPECT_EQ(s.front(), -32767);
}

INSTANTIATE_TEST_SUITE_P(Peaks, NormalizeDSPExact, testing::Values(1, 3, 49, 95, 98, 109, 1000, 20000));

// The loudness gain in dB: the target's distance unless the true peak would pass the ceiling
// (less a margin of 0.15 dB), which then sets it.
struct LoudnessGainCase {
  const char* label;
  double measured, truePeak, target, ceiling, gainDb;
};
class LoudnessGainTest : public testing::TestWithParam<LoudnessGainCase> {};
TEST_P(LoudnessGainTest, Gives) {
  const LoudnessGainCase& c = GetParam();
  EXPECT_NEAR(20 * std::log10(LoudnessGain(c.measured, c.truePeak, c.target, c.ceiling)), c.gainDb, 1e-9);
}
INSTANTIATE_TEST_SUITE_P(Cases, LoudnessGainTest, testing::Values(
    LoudnessGainCase{"raise", -30, -25, -16, -1, 14},
    LoudnessGainCase{"lower", -8, -5, -16, -1, -8},
    LoudnessGainCase{"ceiling_stops_the_raise", -20, -2, -16, -1, 0.85},
    LoudnessGainCase{"ceiling_lowers_a_loud_peak", -16, 0.5, -16, -1, -1.65},
    LoudnessGainCase{"other_ceiling", -30, -20, -14, -6, 13.85}),
    vt::test::LabelOf());

TEST(ApplyGain, RoundsToTheNearestAndHoldsTheRange) {
  std::array<std::int16_t, 6> s{100, -100, 3, -3, 20000, -20000};
  ApplyGain(s.data(), s.size(), 1.5);
  EXPECT_EQ(s, (std::array<std::int16_t, 6>{150, -150, 4, -4, 30000, -30000}));
  std::array<std::int16_t, 2> loud{30000, -30000};
  ApplyGain(loud.data(), loud.size(), 2.0);
  EXPECT_EQ(loud, (std::array<std::int16_t, 2>{32767, -32768}));
}

TEST(Playlist, IsUtf8WithCrLfAfterEveryLineAndNoHeader) {
  QTemporaryDir dir;
  ASSERT_TRUE(WritePlaylist(dir.path(), {"Björk.mp3", "Rock/Live/Song.mp3"}));
  QFile f(dir.filePath("Playlist.m3u"));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("Bj\xC3\xB6rk.mp3\r\nRock/Live/Song.mp3\r\n"));
  EXPECT_FALSE(WritePlaylist(dir.filePath("missing/folder"), {"a.mp3"}));
}

TEST(FindEncoder, ProgramFolderFirstThenTheSearchPath) {
  QTemporaryDir dir;
  const auto makeProgram = [&](const QString& folder, bool executable) {
    QDir().mkpath(dir.filePath(folder));
    QFile f(dir.filePath(folder + "/lame"));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    f.setPermissions(executable ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
    return QDir::cleanPath(f.fileName());
  };
  const QString inPath = makeProgram("bin", true);
  const QString notExecutable = makeProgram("prog", false);
  const QString path = dir.filePath("nothing") + ":" + dir.filePath("bin");
  EXPECT_EQ(FindEncoder("lame", dir.filePath("prog"), path), inPath);
  const QString beside = makeProgram("prog2", true);
  EXPECT_EQ(FindEncoder("lame", dir.filePath("prog2"), path), beside);
  EXPECT_EQ(FindEncoder("oggenc", dir.filePath("prog2"), path), QString());
  EXPECT_EQ(FindEncoder("lame", dir.filePath("prog"), QString()), QString());
  (void)notExecutable;
  EXPECT_EQ(EncoderProgramName(core::OutputFormatKind::WAV), QString());
  EXPECT_FALSE(EncoderMissingMessage(core::OutputFormatKind::WAV).has_value());
}

// Folders whose bytes are not UTF-8, beside the program or on the search path: the lookup
// names the very file (Qt's file classes would look for one with U+FFFD in its name).
struct EncoderFolderCase {
  const char* Label;
  QByteArray ProgramDir;  // relative to the temporary folder; the encoder is made in "bin-\xE9"
  QByteArray SearchPath;  // ":"-separated, each entry relative to the temporary folder
  mode_t Mode;            // of the encoder; 0 = a folder named like it
  bool Found;
  friend void PrintTo(const EncoderFolderCase& c, std::ostream* os) { *os << c.Label; }
};

class FindEncoderInFolders : public testing::TestWithParam<EncoderFolderCase> {};

TEST_P(FindEncoderInFolders, NamesTheFileWithItsVeryBytes) {
  const EncoderFolderCase& c = GetParam();
  QTemporaryDir dir;
  const QByteArray root = QFile::encodeName(dir.path());
  const QByteArray folder = root + "/bin-\xE9";
  ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
  const QByteArray lame = folder + "/lame";
  if (c.Mode == 0) {
    ASSERT_EQ(::mkdir(lame.constData(), 0755), 0);
  } else {
    const int fd = ::open(lame.constData(), O_WRONLY | O_CREAT, c.Mode);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "#!/bin/sh\n", 10), 10);
    ::close(fd);
    ASSERT_EQ(::chmod(lame.constData(), c.Mode), 0);
  }
  QByteArrayList entries;
  for (const QByteArray& entry : c.SearchPath.split(':')) entries.append(root + "/" + entry);
  const QString found = FindEncoder("lame", core::DecodeFileName(root + "/" + c.ProgramDir),
                                    core::DecodeFileName(entries.join(':')));
  EXPECT_EQ(found, c.Found ? core::DecodeFileName(lame) : QString()) << core::DisplayFileName(found).toStdString();
  ::remove(lame.constData());
  ::remove(folder.constData());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindEncoderInFolders,
    testing::Values(EncoderFolderCase{"BesideTheProgram", "bin-\xE9", "nothing", 0755, true},
                    EncoderFolderCase{"OnTheSearchPath", "prog", "nothing:bin-\xE9", 0755, true},
                    EncoderFolderCase{"NotExecutable", "bin-\xE9", "bin-\xE9", 0644, false},
                    EncoderFolderCase{"AFolderNamedLikeIt", "bin-\xE9", "bin-\xE9", 0, false}),
    [](const testing::TestParamInfo<EncoderFolderCase>& param) { return std::string(param.param.Label); });

}  // namespace
}  // namespace vt::conversion
