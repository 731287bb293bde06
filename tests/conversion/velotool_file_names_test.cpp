// The real velotool in batch mode on file names as the file system has them: bytes that are no
// UTF-8 (Latin-1 names), line breaks, and paths longer than the system takes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "conversion_fixtures.h"
#include "core/file_name_bytes.h"
#include "core/message_table.h"
#include "support/byte_names.h"
#include "support/run_program.h"

namespace vt::conversion {
namespace {

using testing::Decode;
using testing::ReadAll;

struct Spawned {
  int ExitCode = -1;
  bool Signalled = false;
  QByteArray Err;
};

class VelotoolFileNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    m_root = QFile::encodeName(m_dir.path());
    m_out = m_root + "/out";
    QFile ini(m_dir.filePath("Velotool.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Preferences]\r\nOpenDestFolder=0\r\nDestFolders=" + m_out + "\r\n");
  }

  // QTemporaryDir's clean-up lists the folder through Qt, which names these files by other names
  // and so cannot remove them.
  void TearDown() override { test::RemoveBelow(m_root); }

  // A 0.3 s mono tone WAV under the very bytes of path.
  void Tone(const QByteArray& path) {
    const QString wav = m_dir.filePath("gen.wav");
    ASSERT_TRUE(testing::MakeSineWav(wav, 0.3, 1));
    const QByteArray bytes = ReadAll(wav);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, bytes.constData(), std::size_t(bytes.size())), bytes.size());
    ::close(fd);
  }

  // velotool started with arguments as bytes (QProcess would take them as text); searchPath
  // replaces $PATH when given.
  Spawned Run(std::vector<QByteArray> args, const QByteArray& searchPath = {}, const QByteArray& cwd = {}) {
    args.insert(args.begin(), {VT_BUILD_DIR "/velotool", "-run"});
    std::vector<char*> argv;
    for (QByteArray& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<QByteArray> env{"HOME=" + m_root, "XDG_CONFIG_HOME=" + m_root + "/config", "LC_ALL=C.UTF-8",
                                "PATH=" + (searchPath.isEmpty() ? qgetenv("PATH") : searchPath)};
    std::vector<char*> envp;
    for (QByteArray& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int err[2];
    EXPECT_EQ(::pipe(err), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.isEmpty() ? m_root.constData() : cwd.constData());
    pid_t pid = -1;
    Spawned result;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(err[1]);
    if (rc != 0) {
      ::close(err[0]);
      ADD_FAILURE() << "cannot start velotool";
      return result;
    }
    char buffer[4096];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;) result.Err.append(buffer, n);
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.Signalled = WIFSIGNALED(status);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
  }

  QString Text(const QByteArray& bytes) const { return core::DecodeFileName(bytes); }



  // The length of the WAV with these bytes as its name, measured through a copy under a
  // plain name, which the measuring tools take.
  double Seconds(const QByteArray& path, const QByteArray& ext = ".wav") {
    QFile copy(m_dir.filePath(QString::fromLatin1("measured" + ext)));
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate)) return -1;
    copy.write(test::FileContent(path));
    copy.close();
    return Decode(copy.fileName()).Seconds();
  }

  static bool IsFolder(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  // The temporary folder cannot remove what lies deeper than the system's path limit.
  static void RemoveDeepTree(const QByteArray& root, const QList<QByteArray>& levels) {
    std::vector<int> fds{::open(root.constData(), O_RDONLY | O_DIRECTORY)};
    for (const QByteArray& level : levels) fds.push_back(::openat(fds.back(), level.constData(), O_RDONLY | O_DIRECTORY));
    ::unlinkat(fds.back(), "deep.wav", 0);
    for (qsizetype i = levels.size() - 1; i >= 0; --i) {
      ::close(fds.back());
      fds.pop_back();
      ::unlinkat(fds.back(), levels[i].constData(), AT_REMOVEDIR);
    }
    ::close(fds.back());
  }

  QTemporaryDir m_dir;
  QByteArray m_root;
  QByteArray m_out;
};

// Latin-1 names, named directly and met in a named folder, through the list, the probe, lame,
// the WAV writer, the built-in encoder and the playlist: every output carries the source's very
// bytes.
TEST_F(VelotoolFileNameTest, NamesThatAreNotUtf8WorkEndToEnd) {
  ASSERT_EQ(::mkdir((m_root + "/src").constData(), 0755), 0);
  ASSERT_EQ(::mkdir((m_root + "/src/d\xE9j\xE0").constData(), 0755), 0);
  Tone(m_root + "/src/Caf\xE9.wav");
  Tone(m_root + "/src/d\xE9j\xE0/Na\xEFve \xA9.wav");
  for (const char* format : {"WAV", "MP3", "FLAC", "OPUS"}) {
    const Spawned r = Run({"-output_format=" + QByteArray(format), m_root + "/src/Caf\xE9.wav", m_root + "/src/d\xE9j\xE0"});
    ASSERT_FALSE(r.Signalled);
    EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
    EXPECT_FALSE(r.Err.contains("Warning")) << r.Err.toStdString();
    const QByteArray ext = "." + QByteArray(format).toLower();
    for (const QByteArray& name : {QByteArray("Caf\xE9"), QByteArray("Na\xEFve \xA9")}) {
      struct stat st {};
      EXPECT_EQ(::stat((m_out + "/" + name + ext).constData(), &st), 0) << (name + ext).toHex().toStdString();
      EXPECT_GT(st.st_size, 1000);
    }
    EXPECT_EQ(ReadAll(Text(m_out + "/Playlist.m3u")), "Caf\xE9" + ext + "\r\nNa\xEFve \xA9" + ext + "\r\n");
    // Measured through a name without the bytes, which the measuring tools might not take.
    ASSERT_EQ(::rename((m_out + "/Caf\xE9" + ext).constData(), (m_out + "/measured" + ext).constData()), 0);
    EXPECT_NEAR(Decode(Text(m_out + "/measured" + ext)).Seconds(), 0.3, 0.03) << ext.toStdString();
  }
}

// An output folder whose bytes are not UTF-8, from -output_dir=, below a folder that holds
// nothing else: the run uses that very folder (made when missing) for the outputs, the
// preserved tree below it and the playlist, and leaves no folder under another name beside it.
struct OutputFolderCase {
  const char* Label;
  QByteArray Below;   // the output folder, relative to the empty folder "Arbeit-\xE9"
  bool Exists;        // made before the run
  bool FileInTheWay;  // a regular file holds the folder's name: the run cannot start
  const char* Format = "WAV";
  bool Relative = false;  // given relative to "Arbeit-\xE9", the run's current folder
  friend void PrintTo(const OutputFolderCase& c, std::ostream* os) { *os << c.Label; }
};

class VelotoolOutputFolderTest : public VelotoolFileNameTest, public ::testing::WithParamInterface<OutputFolderCase> {};

TEST_P(VelotoolOutputFolderTest, OutputsLandInTheFolderWithItsVeryBytes) {
  const OutputFolderCase& c = GetParam();
  {
    QFile ini(m_dir.filePath("Velotool.ini"));
    ASSERT_TRUE(ini.open(QIODevice::Append));
    ini.write("PreserveDirStruct=1\r\nCreatePlaylist=1\r\n");
  }
  // Started elsewhere, the run finds the same file as the user's.
  const QByteArray userIni = m_root + "/config/Brenvik/Velotune Pro/Velotool.ini";
  ASSERT_TRUE(QDir().mkpath(QFile::decodeName(m_root + "/config/Brenvik/Velotune Pro")));
  ASSERT_TRUE(QFile::copy(m_dir.filePath("Velotool.ini"), QFile::decodeName(userIni)));
  const QByteArray src = m_root + "/Quelle-\xE9";
  ASSERT_EQ(::mkdir(src.constData(), 0755), 0);
  ASSERT_EQ(::mkdir((src + "/Unter-\xFC").constData(), 0755), 0);
  Tone(src + "/Caf\xE9.wav");
  Tone(src + "/Unter-\xFC/Na\xEFve.wav");
  const QByteArray dest = m_root + "/Arbeit-\xE9";
  ASSERT_EQ(::mkdir(dest.constData(), 0755), 0);
  const QByteArray out = dest + "/" + c.Below;
  if (c.Exists) {
    ASSERT_EQ(::mkdir(out.constData(), 0755), 0);
  }
  if (c.FileInTheWay) Tone(out);

  const Spawned r = Run({"-output_format=" + QByteArray(c.Format), "-jobs=1", "-output_dir=" + (c.Relative ? c.Below : out), src},
                        {}, c.Relative ? dest : QByteArray());
  const QByteArray ext = "." + QByteArray(c.Format).toLower();
  ASSERT_FALSE(r.Signalled);
  // Nothing beside the given folder: a name with "?" or U+FFFD in place of the bytes is
  // another folder.
  EXPECT_EQ(test::FolderEntries(dest), QList<QByteArray>{c.Below.split('/').front()});
  if (c.FileInTheWay) {
    EXPECT_EQ(r.ExitCode, 2);
    const QString expected = "Error: " + core::Message(core::MessageId::CannotCreateDestination).arg(Text(out));
    EXPECT_TRUE(QString::fromUtf8(r.Err).contains(core::DisplayFileName(expected))) << r.Err.toStdString();
    EXPECT_FALSE(r.Err.contains('\xE9')) << r.Err.toStdString();
    return;
  }
  EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  EXPECT_FALSE(r.Err.contains("Warning") || r.Err.contains("Error")) << r.Err.toStdString();
  ASSERT_TRUE(IsFolder(out));
  EXPECT_EQ(test::FolderEntries(out), (QList<QByteArray>{"Caf\xE9" + ext, "Playlist.m3u", "Unter-\xFC"}));
  EXPECT_EQ(test::FolderEntries(out + "/Unter-\xFC"), QList<QByteArray>{"Na\xEFve" + ext});
  EXPECT_EQ(test::FileContent(out + "/Playlist.m3u"), "Caf\xE9" + ext + "\r\nUnter-\xFC/Na\xEFve" + ext + "\r\n");
  EXPECT_NEAR(Seconds(out + "/Unter-\xFC/Na\xEFve" + ext, ext), 0.3, 0.06);
  // The progress lines show the name's bytes escaped.
  EXPECT_TRUE(r.Err.contains("Caf\\xE9.wav")) << r.Err.toStdString();
  EXPECT_FALSE(r.Err.contains('\xE9')) << r.Err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VelotoolOutputFolderTest,
    ::testing::Values(
        OutputFolderCase{"Existing", "Ausgabe-\xE9t\xE9", true, false},
        OutputFolderCase{"MadeByTheRun", "Ausgabe-\xE9t\xE9", false, false},
        OutputFolderCase{"TwoLevelsMadeByTheRun", "neu-\xE9/Ausgabe-\xE9t\xE9", false, false},
        // 200 bytes, but 600 once each became U+FFFD: longer than a name may be.
        OutputFolderCase{"NameLongOnlyAsReplacementCharacters", QByteArray(200, '\xE9'), false, false},
        OutputFolderCase{"AFileInTheWay", "Ausgabe-\xE9t\xE9", false, true},
        OutputFolderCase{"ExistingByLame", "Ausgabe-\xE9t\xE9", true, false, "MP3"},
        OutputFolderCase{"RelativeByLame", "Ausgabe-\xE9t\xE9", false, false, "MP3", true},
        OutputFolderCase{"RelativeByOggenc", "neu-\xE9/Ausgabe-\xE9t\xE9", false, false, "OGG", true}),
    [](const ::testing::TestParamInfo<OutputFolderCase>& param) { return std::string(param.param.Label); });

// An encoder found only in a folder on $PATH whose bytes are not UTF-8 is found: the run is
// not refused as if the encoder were missing.
TEST_F(VelotoolFileNameTest, AnEncoderInASearchPathFolderThatIsNotUtf8IsFound) {
  const QString lame = QStandardPaths::findExecutable("lame");
  ASSERT_FALSE(lame.isEmpty());
  const QByteArray bin = m_root + "/bin-\xE9";
  ASSERT_EQ(::mkdir(bin.constData(), 0755), 0);
  ASSERT_EQ(::symlink(QFile::encodeName(lame).constData(), (bin + "/lame").constData()), 0);
  ASSERT_EQ(::mkdir((m_root + "/src").constData(), 0755), 0);
  Tone(m_root + "/src/tone.wav");
  const Spawned r = Run({"-output_format=MP3", m_root + "/src/tone.wav"}, m_root + "/nothing:" + bin);
  EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  EXPECT_NEAR(Decode(Text(m_out + "/tone.mp3")).Seconds(), 0.3, 0.06);
}

// A name holding a line break is converted, but its playlist line would be two lines naming
// nothing: it is left out of the playlist with a warning.
TEST_F(VelotoolFileNameTest, ANameWithALineBreakIsLeftOutOfThePlaylist) {
  ASSERT_EQ(::mkdir((m_root + "/src").constData(), 0755), 0);
  Tone(m_root + "/src/two\nlines.wav");
  Tone(m_root + "/src/plain.wav");
  const Spawned r = Run({"-output_format=WAV", m_root + "/src/two\nlines.wav", m_root + "/src/plain.wav"});
  EXPECT_EQ(r.ExitCode, 0) << r.Err.toStdString();
  EXPECT_TRUE(QFile::exists(Text(m_out + "/two\nlines.wav")));
  EXPECT_EQ(ReadAll(Text(m_out + "/Playlist.m3u")), "plain.wav\r\n");
  EXPECT_TRUE(QString::fromUtf8(r.Err).contains(
      "Warning: " + core::Message(core::MessageId::PlaylistLineBreak).arg(Text(m_out + "/two\nlines.wav"))))
      << r.Err.toStdString();
}

// A file whose path is longer than the system takes cannot be opened: it is named in a warning,
// whether named itself or met in a named folder, instead of vanishing without a word.
TEST_F(VelotoolFileNameTest, APathTooLongForTheSystemIsReported) {
  // Made level by level relative to the last one, since the whole path is too long to use.
  int fd = ::open(m_root.constData(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  // The folder's own path stays just below the limit; the file's name takes it over.
  const QByteArray level(200, 'd');
  QByteArray deep = m_root;
  QByteArray top;
  while (deep.size() < 4090) {
    const QByteArray name = deep.size() + 1 + level.size() <= 4090 ? level : level.left(4090 - deep.size() - 1);
    ASSERT_EQ(::mkdirat(fd, name.constData(), 0755), 0);
    const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    ASSERT_GE(next, 0);
    fd = next;
    deep += "/" + name;
    if (top.isEmpty()) top = deep;
  }
  const QString wav = m_dir.filePath("gen.wav");
  ASSERT_TRUE(testing::MakeSineWav(wav, 0.3, 1));
  const QByteArray bytes = ReadAll(wav);
  const int file = ::openat(fd, "deep.wav", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(file, 0);
  ASSERT_EQ(::write(file, bytes.constData(), std::size_t(bytes.size())), bytes.size());
  ::close(file);
  ::close(fd);

  const QString named = Text(deep + "/deep.wav");
  for (const QByteArray& parameter : {deep + "/deep.wav", top}) {
    const Spawned r = Run({"-output_format=WAV", parameter});
    EXPECT_EQ(r.ExitCode, 5);
    // On the terminal the message's CR LF become line breaks.
    QString expected = "Warning: " + core::Message(core::MessageId::PathsTooLong).arg(named + "\r\n") +
                       "Error: " + core::Message(core::MessageId::NothingToConvert) + "\r\n";
    expected.replace("\r\n", "\n");
    EXPECT_EQ(r.Err.toStdString(), expected.toStdString());
  }
  RemoveDeepTree(m_root, deep.mid(m_root.size() + 1).split('/'));
}

}  // namespace
}  // namespace vt::conversion
